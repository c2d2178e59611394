/*
 * Runs the program's dialogs for libraries that know only the XDialogServices interface. One
 * static instance registers itself during static initialization, and calls then arrive through
 * that interface. The modal editors share one course: create the dialog with new, open it, run it,
 * take a modal result of 1 as OK, and end with Close(0), after which the dialog is no longer
 * touched. EditExpression and EditColorTable therefore read the edited values before Close and
 * hand them back only when the person confirmed.
 */
#include "dialogs/ADialogServices.h"

#include "dialogs/AColorsList.h"
#include "dialogs/AExprDialog.h"
#include "dialogs/ALayersDialog.h"
#include "dialogs/ALayersWindow.h"
#include "dialogs/APrefsDialog.h"
#include "dialogs/ASearchCommand.h"
#include "framework/APaletteWindow.h"
#include "document/layers/AColorRange.h"
#include "document/layers/ALayer.h"
#include "document/layers/ALayerManager.h"
#include "document/layers/LayerRoles.h"

#include <vector>

namespace {

// The comma expression calls InstallOnce for its effect and yields true, which gives the
// initializer a value; nothing reads the constant.
[[maybe_unused]] const bool sInstalled = (ADialogServices::InstallOnce(), true);

}  // namespace

void ADialogServices::InstallOnce() {
    // Constructed on the first call, so installing does not depend on the order in which the
    // program's source files are initialized. Later calls register the same object.
    static ADialogServices services;
    XDialogServices::Install(&services);
}

bool ADialogServices::EditExpression(AExpressionEditRequest& request) {
    std::vector<ALayer*> layers;
    ALayer* root = nullptr;
    if (request.layers != nullptr) {
        root = request.layers->GetRootLayer();
        // Null layers are skipped, so an index into `layers` can differ from the manager's: with
        // A, null, C the layer C has index 1, not 2. That is why the chosen layer is looked up by
        // pointer below.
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
    // Holds the starting index because the dialog's OpenWindow reads it to preselect the combo.
    // The dialog keeps the address, so this variable must live until Close.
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

namespace {

void DrawLayerPaletteCell(AObject* layer, kit::Widget* palette, int index, const kit::Rect& rect) {
    // The callback passes a plain AObject; one that is not a layer draws nothing.
    if (auto* owner = dynamic_cast<ALayer*>(layer)) owner->DrawPaletteCell(palette, index, rect);
}

// The layer's palette of colours at a point: a cell picks its colour, a
// transparent cell no colour.
bool ChooseLayerColor(ALayer& layer, kit::Point at, AColor& chosen) {
    auto* window = new APaletteWindow(layer.GetNextHandler(), nullptr, 0, AColorsList::kModule, "ColorsPalette");
    window->SetDrawCallback(&layer, &DrawLayerPaletteCell);
    window->OpenPalette();
    const int cell = window->RunAt(at, 0);
    const bool picked = window->GetModalResult() == 1;
    window->Close(0);
    if (!picked) return false;
    std::uint16_t red = 0;
    std::uint16_t green = 0;
    std::uint16_t blue = 0;
    // No colour behind the cell still counts as a choice: an empty colour with true, whereas a
    // cancelled palette returned false above.
    if (!ALayer::PaletteColor(cell, red, green, blue)) {
        chosen = AColor();
        return true;
    }
    chosen = AColor::AColorNew();
    chosen.SetRgb(red, green, blue);
    return true;
}

}  // namespace

bool ADialogServices::EditColorTable(AColorRangeBlock& rows, ALayer* layer) {
    auto* dialog = new ADialogBox(nullptr, 0, AColorsList::kModule, "dColorsRangeDBox");
    dialog->OpenWindow();
    auto* list = dynamic_cast<AColorsList*>(dialog->FindChild("Colors*ColorsList"));
    if (list != nullptr) list->SetRanges(&rows);
    if (list != nullptr && layer != nullptr) {
        // The lambda holds the bare layer pointer, so the layer must outlive the modal run.
        // Without a layer the list gets no chooser.
        list->SetColorChooser([layer](kit::Point at, AColor& chosen) { return ChooseLayerColor(*layer, at, chosen); });
    }
    const bool confirmed = dialog->RunModal() == 1;
    if (confirmed && list != nullptr) rows = list->GetRows();
    dialog->Close(0);
    return confirmed;
}

// --- Layers window ---

AWindow* ADialogServices::NewLayersWindow(AMeshDocument* document, AWindow* mainWindow) {
    return new ALayersWindow(document, mainWindow);
}
