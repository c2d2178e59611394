/*
 * Picks up a print-area edge from a press on a ruler and moves it. The constructor chooses the
 * edge, sets the limits that ARulerTracker clamps to, and shifts the start point onto the edge;
 * DoIt stores the result. Hit testing is done in real coordinates, the limits are in content
 * pixels, and the tracked points are in ruler coordinates. Callers ask HasEdge after construction,
 * before posting the tracker.
 */
#include "document/tools/APrintAreaTracker.h"

#include "framework/ARulerBase.h"
#include "framework/AScaleManagerBase.h"
#include "framework/AScroller.h"
#include "geometry/ARealRect.h"

namespace {

// Strictly within the tolerance of the edge.
bool Hits(double edge, double tolerance, double at) { return edge - tolerance < at && at < edge + tolerance; }

}  // namespace

APrintAreaTracker::APrintAreaTracker(ACommandHandler* context, ARulerBase* ruler, AScroller* scroller,
                                     AScaleManagerBase* manager, ALocalPoint press) {
    InitForRuler(context, ruler, scroller, manager, press, false, false);
    if (manager == nullptr) return;
    ARealPoint real;
    manager->PixelToReal(press, real);
    const ARealPoint tolerance = manager->GetPrintAreaTolerance();
    const ARealRect area = manager->GetPrintArea();
    const ARealRect bounds = manager->GetPrintAreaBounds();
    ALocalRect pixelArea, pixelBounds;
    manager->RealRectToPixel(area, pixelArea);
    manager->RealRectToPixel(bounds, pixelBounds);
    const std::int32_t span = manager->GetMinPrintAreaSpan();
    // Along the ruler's axis: the edge tried first (left or top), then the
    // opposite one, each moving between the bounds and the other edge.
    const bool horizontal = Horizontal();
    const double at = horizontal ? real.x : real.y;
    const double within = horizontal ? tolerance.x : tolerance.y;
    const std::int32_t areaFrom = horizontal ? pixelArea.x : pixelArea.y;
    const std::int32_t areaTo = areaFrom + (horizontal ? pixelArea.width : pixelArea.height);
    const std::int32_t boundsFrom = horizontal ? pixelBounds.x : pixelBounds.y;
    const std::int32_t boundsTo = boundsFrom + (horizontal ? pixelBounds.width : pixelBounds.height);
    const double first = horizontal ? manager->PrintAreaLeft(area) : manager->PrintAreaTop(area);
    const double second = horizontal ? manager->PrintAreaRight(area) : manager->PrintAreaBottom(area);
    double edge = 0.0;
    // The comparison is strict and the first edge wins. With edges at 10 and 12 and a tolerance of
    // 2, a press at 11 hits both and takes 10, while a press at exactly 12 misses the first and
    // takes the second.
    if (Hits(first, within, at)) {
        (horizontal ? fDragLeft : fDragTop) = 1;
        // For an area from 100 to 500, bounds from 0 to 600 and a span of 20, the first edge may
        // move from -1 to 480 and the second from 120 to 601.
        fMinimum = boundsFrom - 1;
        fMaximum = areaTo - span;
        edge = first;
    } else if (Hits(second, within, at)) {
        (horizontal ? fDragRight : fDragBottom) = 1;
        fMinimum = areaFrom + span;
        fMaximum = boundsTo + 1;
        edge = second;
    }
    if (HasEdge() == 0 || ruler == nullptr) return;
    // The feedback starts exactly on the edge.
    ALocalPoint pixel;
    manager->RealToPixel(horizontal ? ARealPoint{edge, 0.0} : ARealPoint{0.0, edge}, pixel);
    kit::Point onRuler;
    ruler->ContentToRuler(onRuler, pixel);
    // Only the coordinate along the ruler is replaced; the other keeps its value from the press.
    if (horizontal) {
        fStartPoint.x = onRuler.x;
    } else {
        fStartPoint.y = onRuler.y;
    }
}

int APrintAreaTracker::HasEdge() { return fDragLeft != 0 || fDragRight != 0 || fDragTop != 0 || fDragBottom != 0; }

void APrintAreaTracker::DoIt() {
    // TrackStep sets fDragStarted once the pointer has moved far enough, so a mere click on an
    // edge leaves the area alone.
    if (fDragStarted == 0 || fScaleManager == nullptr || fRuler == nullptr) return;
    ARealRect area = fScaleManager->GetPrintArea();
    ALocalPoint content;
    // The current point is in ruler coordinates and must pass through content pixels before it can
    // become a real position.
    fRuler->RulerToContent(content, kit::Point{static_cast<std::int16_t>(fCurrent.x), static_cast<std::int16_t>(fCurrent.y)});
    ARealPoint real;
    fScaleManager->PixelToReal(content, real);
    if (fDragLeft != 0) {
        fScaleManager->MovePrintAreaLeft(area, real.x);
    } else if (fDragRight != 0) {
        fScaleManager->MovePrintAreaRight(area, real.x);
    } else if (fDragTop != 0) {
        fScaleManager->MovePrintAreaTop(area, real.y);
    } else if (fDragBottom != 0) {
        fScaleManager->MovePrintAreaBottom(area, real.y);
    }
    fScaleManager->SetPrintArea(area, dynamic_cast<AScroller*>(GetScroller()));
}
