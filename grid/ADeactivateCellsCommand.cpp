/*
 * Flips the active state of the selected blocks and remembers which ones it flipped. DoIt records
 * the blocks while toggling them; undo and redo both replay that record through Toggle, since
 * flipping twice restores the first state. The replay does not look at the selection, which may
 * have changed in between.
 */
#include "grid/ADeactivateCellsCommand.h"

#include "grid/AGraphicGrid.h"
#include "grid/AGridLayer.h"
#include "kit/events/event.h"

ADeactivateCellsCommand::ADeactivateCellsCommand(AGridLayer* layer)
    : ASelectionCommand(layer, layer != nullptr ? layer->GetGraphicGrid() : nullptr), fGridLayer(layer) {
    fModifiers = EVENT_KbUserGetMods();
    SetCanUndo(true);
    // The blocks' states are saved with the project: toggling them changes
    // it.
    SetCausesChange(true);
}

void ADeactivateCellsCommand::DoIt() {
    // A repeated DoIt must start with an empty record, or undo would flip blocks of an earlier run
    // as well.
    fToggled.clear();
    AGraphicGrid* grid = fGridLayer != nullptr ? fGridLayer->GetGraphicGrid() : nullptr;
    if (grid == nullptr) return;
    for (std::int32_t c = 1; c <= grid->NumColumns(); ++c) {
        for (std::int32_t r = 1; r <= grid->NumRows(); ++r) {
            if (grid->IsBlockSelected({c, r}) == 0) continue;
            fToggled.push_back(ABlockIdentifier(c, r).Word());
            grid->ToggleBlockActive({c, r});
            grid->InvalidateBlock(fGridLayer, {c, r});
        }
    }
}

void ADeactivateCellsCommand::Toggle() {
    AGraphicGrid* grid = fGridLayer != nullptr ? fGridLayer->GetGraphicGrid() : nullptr;
    if (grid == nullptr) return;
    for (const std::int32_t word : fToggled) {
        // The words name blocks by column and row, so they fit as long as the grid's lines are
        // numbered as they were in DoIt.
        const ABlockKey block(ABlockIdentifier::FromWord(word));
        grid->ToggleBlockActive(block);
        grid->InvalidateBlock(fGridLayer, block);
    }
}

void ADeactivateCellsCommand::GetName(std::string& name, bool) const { name = "Deactivate"; }
