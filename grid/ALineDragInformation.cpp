/*
 * Drags a single grid line between its two neighbours. The constructor finds the line and its
 * pixel limits, and CoordinateAt turns a drag offset into a coordinate in the grid's own frame.
 * Feedback, acceptance and the first move all test that coordinate against the limits. The first
 * move also fixes the new position for redo, while undo returns to the one found at the start.
 */
#include "grid/ALineDragInformation.h"

#include "document/layers/ALayer.h"
#include "grid/AGraphicGrid.h"
#include "kit/draw/pen.h"

#include "framework/AOIResource.h"

#include <algorithm>

namespace {

// The kit's dashed stock pen.
constexpr int kFeedbackPen = 2;

}  // namespace

ALineDragInformation::ALineDragInformation(ALayer* layer, AGraphicGrid* grid, std::int32_t axis, ALocalPoint point)
    : fGrid(grid), fAxis(axis) {
    ALocalRect frame;
    grid->GetScreenFrame(layer, frame);
    grid->FindLineNear(layer, point, axis, fIndex, fScreen, fPosition);
    fBefore = fPosition;
    const bool column = axis != AGraphicGrid::kRowAxis;
    fLineStart = column ? frame.y + 1 : frame.x + 1;
    fLineEnd = column ? frame.y + frame.height : frame.x + frame.width;
    // Without an inner line the limits stay unset, and drawing, accepting and moving all refuse
    // such an index. Both neighbours are read below, so an index above 0 must also stay below the
    // last line.
    if (fIndex <= 0) return;
    const std::vector<double>& lines = column ? grid->ColumnLines() : grid->RowLines();
    const ARealRect extent = grid->GetExtent();
    // The neighbours' grid-frame screen coordinates; the line keeps one
    // pixel inside each, whichever way the screen axis runs.
    auto screenOf = [&](double position) {
        ALocalPoint pixel;
        const ARealPoint at = column ? ARealPoint(extent.x + position, extent.y) : ARealPoint(extent.x, extent.y + position);
        layer->RealToScreen(at, pixel);
        return column ? pixel.x : pixel.y;
    };
    const std::int32_t a = screenOf(lines[static_cast<std::size_t>(fIndex - 1)]);
    const std::int32_t b = screenOf(lines[static_cast<std::size_t>(fIndex + 1)]);
    // Neighbours at pixels 100 and 140 give 101 and 139, in either order. At 100 and 101 the lower
    // limit exceeds the upper, so the line has no room.
    fLower = std::min(a, b) + 1;
    fUpper = std::max(a, b) - 1;
}

std::int32_t ALineDragInformation::CoordinateAt(AView* view, ALocalPoint offset) const {
    auto* layer = dynamic_cast<ALayer*>(view);
    if (layer == nullptr) return fScreen;
    ALocalPoint origin;
    layer->RealToScreen(fGrid->GetExtent().Origin(), origin);
    // The conversion takes points, not distances, so the offset is added to the extent's origin
    // and the origin subtracted again. In an unturned grid an offset of 7 across moves a column
    // line by 7.
    const ALocalPoint moved = fGrid->ScreenToGridScreen(layer, {origin.x + offset.x, origin.y + offset.y});
    const ALocalPoint delta{moved.x - origin.x, moved.y - origin.y};
    return fScreen + (fAxis != AGraphicGrid::kRowAxis ? delta.x : delta.y);
}

void ALineDragInformation::DrawDragged(AView* view, ALocalPoint offset) {
    auto* layer = dynamic_cast<ALayer*>(view);
    if (layer == nullptr || fIndex <= 0) return;
    const std::int32_t c = CoordinateAt(view, offset);
    if (!IsWithinLimits(c)) return;
    const bool column = fAxis != AGraphicGrid::kRowAxis;
    const ALocalPoint from = column ? ALocalPoint{c, fLineStart} : ALocalPoint{fLineStart, c};
    const ALocalPoint to = column ? ALocalPoint{c, fLineEnd} : ALocalPoint{fLineEnd, c};
    const APen dashed = APen::APenById(kFeedbackPen);
    layer->SetPen(dashed.Get());
    layer->DrawPolyline({fGrid->GridScreenToScreen(layer, from), fGrid->GridScreenToScreen(layer, to)});
    // The solid pen is put back so that later drawing in the layer is not dashed.
    layer->SetPen(PEN_Solid());
}

ALocalRect ALineDragInformation::GetBounds(AView* view) {
    auto* layer = dynamic_cast<ALayer*>(view);
    if (layer == nullptr) return {};
    // The feedback's grid-frame rectangle, turned onto the screen.
    const bool column = fAxis != AGraphicGrid::kRowAxis;
    const ALocalRect r = column ? ALocalRect{fScreen, fLineStart, 1, fLineEnd - fLineStart}
                                : ALocalRect{fLineStart, fScreen, fLineEnd - fLineStart, 1};
    // A turned line needs the box around all four turned corners, since any of them may be
    // outermost.
    if (fGrid->GetAngle() == 0.0) return r;
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool first = true;
    for (const ALocalPoint& p : {ALocalPoint{r.x, r.y}, ALocalPoint{r.x + r.width, r.y},
                                 ALocalPoint{r.x, r.y + r.height}, ALocalPoint{r.x + r.width, r.y + r.height}}) {
        const ALocalPoint s = fGrid->GridScreenToScreen(layer, p);
        left = first ? s.x : std::min(left, s.x);
        right = first ? s.x : std::max(right, s.x);
        top = first ? s.y : std::min(top, s.y);
        bottom = first ? s.y : std::max(bottom, s.y);
        first = false;
    }
    return {left, top, right - left + 1, bottom - top + 1};
}

int ALineDragInformation::Accepts(AView* view, ALocalPoint offset) {
    return fIndex > 0 && IsWithinLimits(CoordinateAt(view, offset)) ? 1 : 0;
}

void ALineDragInformation::MoveObjects(AView* view, ALocalPoint offset, const ARealPoint&, int undoing) {
    auto* layer = dynamic_cast<ALayer*>(view);
    if (layer == nullptr || fIndex <= 0) return;
    if (undoing != 0) {
        fGrid->MoveLine(layer, fAxis, fIndex, fBefore);
        return;
    }
    // A redo skips this and uses the stored position, whatever offset it is given.
    if (!fMoved) {
        const std::int32_t c = CoordinateAt(view, offset);
        if (!IsWithinLimits(c)) return;
        const bool column = fAxis != AGraphicGrid::kRowAxis;
        ARealPoint real;
        // Only the coordinate across the line is used, so the other may be 0.
        layer->ScreenToReal(column ? ALocalPoint{c, 0} : ALocalPoint{0, c}, real);
        // Line positions count from the extent's origin: a real x of 130 with the extent at 100
        // gives 30.
        fAfter = column ? real.x - fGrid->GetExtent().x : real.y - fGrid->GetExtent().y;
        fMoved = true;
    }
    fGrid->MoveLine(layer, fAxis, fIndex, fAfter);
}
