/*
 * Forwards each dialog request to the one installed services object, and gives a fallback answer
 * when there is none. The static Run and Make functions are the callers' way in; each tests
 * gServices and then calls the matching virtual. The fallback is false or null, except for the
 * layers window, which is still made in a plain form.
 */
#include "document/project/XDialogServices.h"

#include "document/project/AMeshDocument.h"
#include "framework/AWindow.h"

namespace {

// Not owned: Install only swaps the pointer, so the object must live for as long as it is
// installed.
XDialogServices* gServices = nullptr;

}  // namespace

XDialogServices::~XDialogServices() = default;

XDialogServices* XDialogServices::Installed() { return gServices; }

// Keeping the answer lets a caller put the earlier services back later.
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

// --- Search commands
ACommand* XDialogServices::NewSearchCommand(ALayer*, XSelectionHandler*, std::int32_t) { return nullptr; }

// Null has two sources here: no services, or services that do not override NewSearchCommand.
ACommand* XDialogServices::MakeSearchCommand(ALayer* layer, XSelectionHandler* owner, std::int32_t layerKind) {
    return gServices != nullptr ? gServices->NewSearchCommand(layer, owner, layerKind) : nullptr;
}

// --- Preferences dialog and colour table ---

bool XDialogServices::RunPreferencesDialog(AMeshDocument& document) {
    return gServices != nullptr && gServices->EditPreferences(document);
}

bool XDialogServices::RunColorTable(AColorRangeBlock& rows, ALayer* layer) {
    return gServices != nullptr && gServices->EditColorTable(rows, layer);
}

// --- Layers window ---

namespace {

// Shared by the base class's NewLayersWindow and the case without services, so both give the same
// window.
AWindow* PlainLayersWindow(AMeshDocument* document) {
    return new AWindow(document, nullptr, 0, "LayersMod", "LayersWindow");
}

}  // namespace

AWindow* XDialogServices::NewLayersWindow(AMeshDocument* document, AWindow*) { return PlainLayersWindow(document); }

AWindow* XDialogServices::MakeLayersWindow(AMeshDocument* document, AWindow* mainWindow) {
    return gServices != nullptr ? gServices->NewLayersWindow(document, mainWindow) : PlainLayersWindow(document);
}
