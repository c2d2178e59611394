#include "document/project/XDialogServices.h"

namespace {

XDialogServices* gServices = nullptr;

}  // namespace

XDialogServices::~XDialogServices() = default;

XDialogServices* XDialogServices::Installed() { return gServices; }

XDialogServices* XDialogServices::Install(XDialogServices* services) {
    XDialogServices* previous = gServices;
    gServices = services;
    return previous;
}

bool XDialogServices::RunExpressionEditor(AExpressionEditRequest& request) {
    return gServices != nullptr && gServices->EditExpression(request);
}

// --- Preferences dialog and colour table ---

bool XDialogServices::RunPreferencesDialog(AMeshDocument& document) {
    return gServices != nullptr && gServices->EditPreferences(document);
}

bool XDialogServices::RunColorTable(AColorRangeBlock& rows) {
    return gServices != nullptr && gServices->EditColorTable(rows);
}
