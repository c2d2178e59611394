/*
 * Asks for a block and makes it the sole selection. DoIt runs the dialog and, on OK, passes the
 * typed numbers to GoTo.
 */
#include "grid/AGotoCellCommand.h"

#include "grid/AGotoCellDialog.h"
#include "grid/AGraphicGrid.h"
#include "grid/AGridLayer.h"
#include "framework/DialogFrame.h"

AGotoCellCommand::AGotoCellCommand(AGridLayer* layer)
    : ASelectionCommand(layer, layer != nullptr ? layer->GetGraphicGrid() : nullptr), fGridLayer(layer) {}

void AGotoCellCommand::GoTo(AGridLayer& layer, std::int32_t column, std::int32_t row) {
    AGraphicGrid* grid = layer.GetGraphicGrid();
    if (grid == nullptr) return;
    layer.DeselectAll(&layer, 0);
    auto c = static_cast<std::int16_t>(column);
    auto r = static_cast<std::int16_t>(row);
    // Changes c and r in place from the user's numbering to the grid's own, so it must come before
    // both uses of the key.
    layer.ApplyNumberingDirection(c, r);
    grid->SetBlockSelected(&layer, {c, r}, true);
    layer.ShowPosition(grid->GetBlockCentre({c, r}), 1);
}

void AGotoCellCommand::DoIt() {
    ASelectionCommand::DoIt();
    AGraphicGrid* grid = fGridLayer != nullptr ? fGridLayer->GetGraphicGrid() : nullptr;
    if (grid == nullptr) return;
    auto* dialog = new AGotoCellDialog(nullptr, grid->NumColumns(), grid->NumRows());
    int answer = 0;
    std::int32_t column = 0;
    std::int32_t row = 0;
    // Answer and numbers are copied out while the dialog is open, and not read from it afterwards.
    WithOpenDialog(*dialog, [&](ADialogBox&) {
        answer = dialog->RunModal();
        column = dialog->GetColumn();
        row = dialog->GetRow();
    });
    if (answer == 1) GoTo(*fGridLayer, column, row);
}
