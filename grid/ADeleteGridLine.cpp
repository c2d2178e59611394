/*
 * Deletes the interior grid lines covered by a dragged band or lying near a click. DoIt takes a
 * snapshot of the grid, lets DeleteBetween remove the lines, and takes a second snapshot if any
 * went; undo and redo put back one snapshot or the other instead of repeating the work. The band
 * is measured in the grid frame, so on a turned grid it lies parallel to the lines.
 */
#include "grid/ADeleteGridLine.h"

#include "framework/AOIResource.h"
#include "grid/AGraphicGrid.h"
#include "grid/AGridLayer.h"

namespace {

// A rectangle narrower and lower than this together is a click, which is
// grown by kClickReach pixels on every side.
constexpr std::int32_t kClickSize = 6;
constexpr std::int32_t kClickReach = 3;
// The toolkit's dotted pen.
constexpr int kBandPen = 2;

// Deletes the interior lines of one axis within [low, high], from the last
// to the first, recording their positions.
template <class Line, class Remove>
void DeleteWithin(std::int32_t count, double low, double high, Line line, Remove remove,
                  std::vector<double>& deleted) {
    // Going downwards keeps the remaining indices valid, because a removal shifts just the lines
    // above it; the count can therefore be taken once. With 5 lines n runs 3, 2, 1, leaving
    // borders 0 and 4 alone.
    for (std::int32_t n = count - 2; n >= 1; --n) {
        const double position = line(n);
        if (low <= position && position <= high) {
            deleted.push_back(position);
            remove(n);
        }
    }
}

}  // namespace

void DrawGridBand(AGridLayer* layer, AGraphicGrid* grid, const ALocalPoint& gridAnchor, const ALocalPoint& current) {
    if (layer == nullptr || grid == nullptr) return;
    ShowLayerStatus(layer, current);
    const APen dotted = APen::APenById(kBandPen);
    layer->SetPen(dotted.Get());
    // The band is squared up in the grid frame, and its corners are then turned back one by one: a
    // plain screen rectangle could not show the tilt of a rotated grid.
    const ALocalRect band = CornerRect(gridAnchor, grid->ScreenToGridScreen(layer, current));
    const ALocalPoint corners[4] = {{band.x, band.y},
                                    {band.x + band.width, band.y},
                                    {band.x + band.width, band.y + band.height},
                                    {band.x, band.y + band.height}};
    std::vector<ALocalPoint> outline;
    for (const ALocalPoint& corner : corners) outline.push_back(grid->GridScreenToScreen(layer, corner));
    layer->DrawPolygon(outline);
}

ADeleteGridLine::ADeleteGridLine(AGridLayer* layer, AGraphicGrid* grid, ALocalPoint startPoint,
                                 std::int32_t keepTracking)
    : AStretchRect(0, layer != nullptr ? layer->GetNextHandler() : nullptr, true, true, layer, startPoint),
      fGridLayer(layer),
      fGrid(grid),
      fKeepTracking(keepTracking) {}

void ADeleteGridLine::GetName(std::string& name, bool) const { name = "Delete"; }

void ADeleteGridLine::DrawFeedback(std::int32_t, const ALocalPoint& anchor, const ALocalPoint&,
                                   const ALocalPoint& current, int, int) {
    if (fGrid == nullptr) return;
    // The anchor arrives here as a raw screen point, while DrawGridBand expects it in the grid
    // frame.
    DrawGridBand(fGridLayer, fGrid, fGrid->ScreenToGridScreen(fGridLayer, anchor), current);
}

void ADeleteGridLine::DoIt() {
    fDeletedRows.clear();
    fDeletedColumns.clear();
    if (fGridLayer == nullptr || fGrid == nullptr) return;
    // Has to come before the deletion, as undo restores exactly this state.
    fBefore.Take(*fGrid);
    // A click passes its press point twice, giving a band small enough for DeleteBetween to widen.
    DeleteBetween(GetAnchor(), fKeepTracking != 0 ? GetAnchor() : GetCurrent());
    // With no line removed there is nothing to undo and the document counts as unchanged; fAfter
    // is not taken in that case.
    if (fDeletedRows.empty() && fDeletedColumns.empty()) {
        SetCanUndo(false);
        SetCausesChange(false);
        return;
    }
    fAfter.Take(*fGrid);
    fGrid->InvalidateBounds(fGridLayer);
}

void ADeleteGridLine::DeleteBetween(const ALocalPoint& anchor, const ALocalPoint& current) {
    ALocalRect band = SpanRect(fGrid->ScreenToGridScreen(fGridLayer, anchor),
                               fGrid->ScreenToGridScreen(fGridLayer, current));
    // A band of 2 by 3 pixels sums to 5 and grows to 8 by 9, reaching 3 pixels out on each side;
    // one of 6 by 0 stays as it is.
    if (band.width + band.height < kClickSize) {
        band.x -= kClickReach;
        band.y -= kClickReach;
        band.width += 2 * kClickReach;
        band.height += 2 * kClickReach;
    }
    ARealRect real;
    fGridLayer->ScreenRectToReal(band, real);
    const ARealRect extent = fGrid->GetExtent();
    // Line positions are relative to the grid's origin. With the origin at 100, a band from 120 to
    // 140 looks for lines from 20 to 40.
    real.x -= extent.x;
    real.y -= extent.y;
    DeleteWithin(
        fGrid->CountColumnLines(), real.x, real.x + real.width, [this](std::int32_t k) { return fGrid->GetColumnLine(k); },
        [this](std::int32_t k) { fGrid->RemoveColumnLine(k); }, fDeletedColumns);
    DeleteWithin(
        fGrid->CountRowLines(), real.y, real.y + real.height, [this](std::int32_t k) { return fGrid->GetRowLine(k); },
        [this](std::int32_t k) { fGrid->RemoveRowLine(k); }, fDeletedRows);
}

void ADeleteGridLine::UndoIt() {
    if (fGrid != nullptr) fBefore.Put(fGridLayer, *fGrid);
}

void ADeleteGridLine::RedoIt() {
    if (fGrid != nullptr) fAfter.Put(fGridLayer, *fGrid);
}
