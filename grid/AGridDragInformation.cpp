/*
 * Shows and carries out the drag of a whole grid. During the drag only a dashed outline moves and
 * the grid stays as it is; MoveObjects then changes it, and serves undo and redo too, working from
 * the shapes kept before and after the move.
 */
#include "grid/AGridDragInformation.h"

#include "document/layers/ALayer.h"
#include "framework/AOIResource.h"
#include "framework/AScaleManagerBase.h"
#include "geometry/APolygon.h"
#include "grid/GridResources.h"
#include "kit/draw/pen.h"

namespace {

// The kit's dashed stock pen.
constexpr int kFeedbackPen = 2;

ARealPoint RealOffsetOf(ALayer& layer, ALocalPoint offset) {
    ARealPoint real;
    if (AScaleManagerBase* scale = layer.GetScaleManager()) scale->PixelDeltaToReal(offset, real);
    return real;
}

}  // namespace

// The shape for undo is copied here, so the record has to be made before the drag changes the
// grid.
AGridDragInformation::AGridDragInformation(AGraphicGrid* grid) : fGrid(grid), fBefore(grid->GetShape()) {}

void AGridDragInformation::DrawDragged(AView* view, ALocalPoint offset) {
    auto* layer = dynamic_cast<ALayer*>(view);
    if (layer == nullptr) return;
    const ACursor moving(gridres::kModule, gridres::kMovingGridCursor);
    layer->SetCursor(moving.Get());
    const ARealPoint d = RealOffsetOf(*layer, offset);
    APolygon outline;
    fGrid->BuildOutline(outline);
    std::vector<ALocalPoint> points;
    for (std::int32_t i = 0; i < outline.VertexCount(); ++i) {
        const ARealPoint p = outline.GetVertex(i);
        ALocalPoint pixel;
        layer->RealToScreen({p.x + d.x, p.y + d.y}, pixel);
        points.push_back(pixel);
    }
    // The first corner is added again so that the line closes.
    if (!points.empty()) points.push_back(points.front());
    const APen dashed = APen::APenById(kFeedbackPen);
    layer->SetPen(dashed.Get());
    layer->DrawPolyline(points);
    layer->SetPen(PEN_Solid());
}

ALocalRect AGridDragInformation::GetBounds(AView* view) {
    auto* layer = dynamic_cast<ALayer*>(view);
    if (layer == nullptr) return {};
    APolygon outline;
    fGrid->BuildOutline(outline);
    ALocalRect bounds;
    layer->RealRectToScreen(outline.Bounds(), bounds);
    return bounds;
}

int AGridDragInformation::Accepts(AView*, ALocalPoint) { return 1; }

void AGridDragInformation::MoveObjects(AView* view, ALocalPoint, const ARealPoint& realOffset, int undoing) {
    auto* layer = dynamic_cast<ALayer*>(view);
    if (undoing != 0) {
        fGrid->SetShape(layer, fBefore);
        return;
    }
    // Redo sets the kept shape instead of moving again, so repeated undo and redo cannot gather
    // rounding errors.
    if (fMoved) {
        fGrid->SetShape(layer, fAfter);
        return;
    }
    fGrid->MoveBy(layer, realOffset);
    fAfter = fGrid->GetShape();
    fMoved = true;
}
