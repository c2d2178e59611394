#include "dialogs/ADialogServices.h"

#include "dialogs/AColorsList.h"
#include "dialogs/AExprDialog.h"
#include "dialogs/ALayersDialog.h"
#include "dialogs/ALayersWindow.h"
#include "dialogs/APrefsDialog.h"
#include "dialogs/ASearchCommand.h"
#include "document/layers/AColorRange.h"
#include "document/layers/ALayer.h"
#include "document/layers/ALayerManager.h"
#include "document/layers/LayerRoles.h"

#include <vector>

namespace {

[[maybe_unused]] const bool sInstalled = (ADialogServices::InstallOnce(), true);

}  // namespace

void ADialogServices::InstallOnce() {
    static ADialogServices services;
    XDialogServices::Install(&services);
}

bool ADialogServices::EditExpression(AExpressionEditRequest& request) {
    std::vector<ALayer*> layers;
    ALayer* root = nullptr;
    if (request.layers != nullptr) {
        root = request.layers->GetRootLayer();
        for (std::int32_t i = 0; i < request.layers->CountLayers(); ++i) {
            if (ALayer* layer = request.layers->GetLayer(i)) layers.push_back(layer);
        }
    }
    std::int32_t chosen = -1;
    for (std::size_t i = 0; i < layers.size(); ++i) {
        if (layers[i] == request.layer) chosen = static_cast<std::int32_t>(i);
    }
    // A layer outside the list (the root, or a layer of a template editor)
    // still gives its functions.
    if (chosen < 0 && request.layer != nullptr && request.layer != root) {
        layers.push_back(request.layer);
        chosen = static_cast<std::int32_t>(layers.size()) - 1;
    }
    if (root == nullptr) root = request.layer;
    std::int32_t chosenOut = chosen;
    auto* dialog = new AExprDialog(layers, request.text, chosen, request.editedParameter, request.kinds, root,
                                   request.resultHandler, request.layerChoice, &chosenOut);
    dialog->OpenWindow();
    const bool confirmed = dialog->RunModal() == 1;
    if (confirmed) {
        request.text = dialog->GetExpressionText();
        if (request.layerChoice)
            request.chosenLayer = chosenOut >= 0 ? layers[static_cast<std::size_t>(chosenOut)] : nullptr;
    }
    dialog->Close(0);
    return confirmed;
}

// The layers dialog.
ADialogBox* ADialogServices::NewLayersDialog(AMeshDocument* document) { return new ALayersDialog(document); }

// --- Search commands
ACommand* ADialogServices::NewSearchCommand(ALayer* layer, XSelectionHandler* owner, std::int32_t layerKind) {
    constexpr std::int32_t kFind = 120;
    const bool known = layerKind == ASearchCommand::kSearchMeshObjects || layerKind == ASearchCommand::kSearchBlocks ||
                       layerKind == ASearchCommand::kSearchContours;
    if (!known || owner == nullptr || ObjectContextOf(layer) == nullptr) return nullptr;
    return new ASearchCommand(kFind, layer, owner, layerKind);
}

// --- Preferences dialog and colour table ---

bool ADialogServices::EditPreferences(AMeshDocument& document) {
    auto* dialog = new APrefsDialog(&document);
    dialog->OpenWindow();
    const bool confirmed = dialog->RunModal() == 1;
    dialog->Close(0);
    return confirmed;
}

bool ADialogServices::EditColorTable(AColorRangeBlock& rows) {
    auto* dialog = new ADialogBox(nullptr, 0, AColorsList::kModule, "dColorsRangeDBox");
    dialog->OpenWindow();
    auto* list = dynamic_cast<AColorsList*>(dialog->FindChild("Colors*ColorsList"));
    if (list != nullptr) list->SetRanges(&rows);
    const bool confirmed = dialog->RunModal() == 1;
    if (confirmed && list != nullptr) rows = list->GetRows();
    dialog->Close(0);
    return confirmed;
}

// --- Layers window ---

AWindow* ADialogServices::NewLayersWindow(AMeshDocument* document, AWindow* mainWindow) {
    return new ALayersWindow(document, mainWindow);
}
