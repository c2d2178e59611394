/*
 * Moves one interior grid line by exchanging two absolute positions. The constructor records where
 * the line stands; each DoIt writes fPosition to the grid, redraws the band around the line and
 * swaps the pair, so the next call goes the other way.
 */
#include "grid/ASetLinePosCommand.h"

#include "framework/ACommandHandler.h"
#include "grid/AGraphicGrid.h"
#include "grid/AGridLayer.h"

#include <algorithm>

ASetLinePosCommand::ASetLinePosCommand(AGridLayer* layer, std::int32_t axis, std::int32_t index, double position)
    : fLayer(layer), fAxis(axis), fIndex(static_cast<std::int16_t>(index)), fPosition(position) {
    // The document hears it done, undone and redone: it is marked changed.
    ACommandHandler* document = layer != nullptr ? layer->GetNextHandler() : nullptr;
    InitCommand(0, document, true, true, document);
    AGraphicGrid* grid = layer != nullptr ? layer->GetGraphicGrid() : nullptr;
    if (grid == nullptr) return;
    const bool column = axis != AGraphicGrid::kRowAxis;
    // Read now, so the line must not move between construction and the first DoIt, or undo would
    // restore an outdated position.
    fOther = column ? grid->GetColumnLine(index) + grid->GetExtent().x : grid->GetRowLine(index) + grid->GetExtent().y;
}

void ASetLinePosCommand::DoIt() {
    AGraphicGrid* grid = fLayer != nullptr ? fLayer->GetGraphicGrid() : nullptr;
    if (grid == nullptr) return;
    const bool column = fAxis != AGraphicGrid::kRowAxis;
    const ARealRect extent = grid->GetExtent();
    const std::int32_t count = column ? grid->CountColumnLines() : grid->CountRowLines();
    // The first and last lines are the grid's borders and stay put. This also guarantees that the
    // neighbours read below exist.
    if (fIndex <= 0 || fIndex >= count - 1) return;
    if (column) {
        // Stored lines are relative to the origin: position 130 in a grid starting at 100 is
        // written as 30.
        grid->SetColumnLine(fIndex, fPosition - extent.x);
    } else {
        grid->SetRowLine(fIndex, fPosition - extent.y);
    }
    // The band between the neighbours, across the whole grid.
    const std::vector<double>& lines = column ? grid->ColumnLines() : grid->RowLines();
    const double low = lines[static_cast<std::size_t>(fIndex - 1)];
    const double high = lines[static_cast<std::size_t>(fIndex + 1)];
    const ARealRect band = column ? ARealRect(extent.x + low, extent.y, high - low, extent.height)
                                  : ARealRect(extent.x, extent.y + low, extent.width, high - low);
    // A band from neighbour to neighbour covers both the old and the new place of a line that
    // stays between them.
    fLayer->InvalidateRealRect(grid->GridRectToWorldBounds(band));
    std::swap(fOther, fPosition);
}

void ASetLinePosCommand::GetName(std::string& name, bool) const { name = "Set Line Pos"; }
