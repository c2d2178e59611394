/*
 * Finds the blocks of a grid that pass the request's tests and changes the selection to match.
 * Search hands RunSearch two closures that share one list of keys. The walk tests each block and
 * only collects matches; the apply step then works through that list, so the walk itself never
 * touches the selection.
 */
#include "dialogs/ASearchGridCommand.h"

#include "dialogs/ASearchDialog.h"
#include "document/layers/XGraphicGridAccess.h"
#include "expression/AEvaluateContext.h"
#include "framework/base/XProgress.h"
#include "grid/AGraphicGrid.h"
#include "grid/AGridLayer.h"

#include <vector>

ASearchGridCommand::ASearchGridCommand(std::int32_t menuCommand, AGridLayer* layer, AGraphicGrid* grid)
    : ASearchCommand(menuCommand, layer, grid, kLayerKind), fGridLayer(layer), fGrid(grid) {}

ASearchDialog* ASearchGridCommand::CreateSearchDialog(ALayer* layer) {
    return new ASearchGridDialog("DialogMod", "dSearchDBox", layer, kBlocks, &GetRequest());
}

// Columns and rows count from 1, so the first block is (1, 1).
void ASearchGridCommand::RestartFindNext() { fGridLayer->SetSearchPosition(1, 1); }

std::int32_t ASearchGridCommand::Search() {
    const std::int16_t mode = GetRequest().selectionMode;
    AEvaluateContext context(fGridLayer->GetEvaluateContext());
    fGrid->LinkValues(context);
    const std::int32_t columns = fGrid->NumColumns();
    const std::int32_t rows = fGrid->NumRows();
    // The blocks in the selection's order (row in the high half).
    std::vector<ABlockKey> found;
    const auto walk = [&](XProgress* progress) {
        for (std::int32_t c = 1; c <= columns; ++c) {
            // Tested once per column; after a break the matches collected so far are still
            // counted.
            if (BreakRequested(progress)) break;
            if (progress != nullptr) progress->SetValue(c, 0);
            for (std::int32_t r = 1; r <= rows; ++r) {
                const ABlockKey block(c, r);
                // The tests run left to right and the first failure skips the rest, so the context
                // is filled only for blocks that pass them all.
                if (!PassesBoundary([&] { return fGrid->BlockOnBoundary(block) != 0; }) ||
                    !PassesIcon([&] { return fGrid->GetBlockIcon(block); }) || !PassesNumber(c) || !PassesNumber2(r)) {
                    continue;
                }
                const ARealPoint position = fGrid->GetBlockCentre(block);
                context.fX = position.x;
                context.fY = position.y;
                // Column 3, row 5 gives 3 x 65536 + 5 = 196613.
                context.fKey0 = 0;
                // Contexts and tables know a block by column x 65536 + row.
                context.fKey1 = ABlockIdentifier(block).Word();
                if (PassesCriteria(context)) found.push_back(block);
            }
        }
        return found.size();
    };
    const auto apply = [&] {
        // Mode 0 clears first and then selects below like any mode other than 2.
        if (mode == 0) fGrid->DeselectAll(fGridLayer, 0);
        for (const ABlockKey& block : found) {
            if (mode == 2) {
                fGrid->DeselectBlock(block);
            } else {
                fGrid->SelectBlock(block);
            }
        }
    };
    return RunSearch(1, columns, walk, apply);
}
