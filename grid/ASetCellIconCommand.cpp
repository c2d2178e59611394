/*
 * Gives the selected blocks one icon and remembers what each had before. DoIt walks the selection
 * and fills two parallel lists, former icon and block word; undo and redo work from those lists
 * alone, so a selection changed in the meantime does not matter. All three change blocks through
 * SetIcon.
 */
#include "grid/ASetCellIconCommand.h"

#include "grid/AGraphicGrid.h"
#include "grid/AGridLayer.h"

ASetCellIconCommand::ASetCellIconCommand(AGridLayer* layer, std::int32_t icon)
    : ASelectionCommand(layer, layer != nullptr ? layer->GetGraphicGrid() : nullptr), fGridLayer(layer),
      fIcon(icon) {
    SetCanUndo(true);
    // The icons are saved with the project: changing them changes it.
    SetCausesChange(true);
}

void ASetCellIconCommand::SetIcon(std::int32_t word, std::int32_t icon) {
    // Callers have already checked that the layer and its grid exist.
    AGraphicGrid* grid = fGridLayer->GetGraphicGrid();
    const ABlockKey block(ABlockIdentifier::FromWord(word));
    // The block is invalidated on both sides of the change, so the areas of the old and the new
    // icon are both redrawn.
    grid->InvalidateBlock(fGridLayer, block);
    grid->SetBlockIcon(block, icon);
    grid->InvalidateBlock(fGridLayer, block);
}

void ASetCellIconCommand::DoIt() {
    ASelectionCommand::DoIt();
    // Both lists are emptied together, as entry i of one belongs to entry i of the other.
    fOldIcons.clear();
    fBlocks.clear();
    AGraphicGrid* grid = fGridLayer != nullptr ? fGridLayer->GetGraphicGrid() : nullptr;
    if (grid == nullptr) return;
    for (std::int32_t c = 1; c <= grid->NumColumns(); ++c) {
        for (std::int32_t r = 1; r <= grid->NumRows(); ++r) {
            if (grid->IsBlockSelected({c, r}) == 0) continue;
            fOldIcons.push_back(grid->GetBlockIcon({c, r}));
            // Column 3, row 5 is kept as 3 × 65536 + 5 = 196613.
            fBlocks.push_back(ABlockIdentifier(c, r).Word());
            SetIcon(fBlocks.back(), fIcon);
        }
    }
}

void ASetCellIconCommand::UndoIt() {
    ASelectionCommand::UndoIt();
    if (fGridLayer == nullptr || fGridLayer->GetGraphicGrid() == nullptr) return;
    for (std::size_t i = 0; i < fBlocks.size(); ++i) SetIcon(fBlocks[i], fOldIcons[i]);
}

void ASetCellIconCommand::RedoIt() {
    ASelectionCommand::RedoIt();
    if (fGridLayer == nullptr || fGridLayer->GetGraphicGrid() == nullptr) return;
    for (const std::int32_t word : fBlocks) SetIcon(word, fIcon);
}

void ASetCellIconCommand::GetName(std::string& name, bool) const { name = "Cell Icon Change"; }
