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

// The layers dialog.
ADialogBox* XDialogServices::MakeLayersDialog(AMeshDocument* document) {
    return gServices != nullptr ? gServices->NewLayersDialog(document) : nullptr;
}
