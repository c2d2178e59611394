/*
 * Lets the user drag one edge of the print area along a ruler. The constructor finds which edge
 * the press hit, and sets that edge's flag, its pixel limits and the start point of the feedback.
 * DoIt later turns the final ruler position back into a real coordinate and moves the flagged
 * edge. At most one flag is set, and with none set HasEdge answers 0.
 */
#include "document/APrintAreaTracker.h"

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
    // The press is compared with the edges in real coordinates, while the drag limits below are in
    // pixels; hence both forms of the rectangles.
    manager->PixelToReal(press, real);
    const ARealPoint tolerance = manager->GetPrintAreaTolerance();
    const ARealRect area = manager->GetPrintArea();
    const ARealRect bounds = manager->GetPrintAreaBounds();
    ALocalRect pixelArea, pixelBounds;
    manager->RealRectToPixel(area, pixelArea);
    manager->RealRectToPixel(bounds, pixelBounds);
    const std::int32_t span = manager->GetMinPrintAreaSpan();
    double edge = 0.0;
    if (Horizontal()) {
        // The condition also stores the edge it tests, so edge holds the position of the one that
        // was hit. When both edges lie within the tolerance, the left one wins.
        if (Hits(edge = manager->PrintAreaLeft(area), tolerance.x, real.x)) {
            fDragLeft = 1;
            fMinimum = pixelBounds.x - 1;
            // The left edge must stay span pixels short of the right one. With an area at 100 that
            // is 400 wide and a span of 20, the maximum is 480; for the right edge, the minimum is
            // 120.
            fMaximum = pixelArea.x + pixelArea.width - span;
        } else if (Hits(edge = manager->PrintAreaRight(area), tolerance.x, real.x)) {
            fDragRight = 1;
            fMinimum = pixelArea.x + span;
            fMaximum = pixelBounds.x + pixelBounds.width + 1;
        }
    } else {
        if (Hits(edge = manager->PrintAreaTop(area), tolerance.y, real.y)) {
            fDragTop = 1;
            fMinimum = pixelBounds.y - 1;
            fMaximum = pixelArea.y + pixelArea.height - span;
        } else if (Hits(edge = manager->PrintAreaBottom(area), tolerance.y, real.y)) {
            fDragBottom = 1;
            fMinimum = pixelArea.y + span;
            fMaximum = pixelBounds.y + pixelBounds.height + 1;
        }
    }
    // Without a hit the start point stays as InitForRuler left it.
    if (HasEdge() == 0 || ruler == nullptr) return;
    // The feedback starts exactly on the edge.
    ALocalPoint pixel;
    manager->RealToPixel(Horizontal() ? ARealPoint{edge, 0.0} : ARealPoint{0.0, edge}, pixel);
    kit::Point onRuler;
    ruler->ContentToRuler(onRuler, pixel);
    if (Horizontal()) {
        fStartPoint.x = onRuler.x;
    } else {
        fStartPoint.y = onRuler.y;
    }
}

int APrintAreaTracker::HasEdge() { return fDragLeft != 0 || fDragRight != 0 || fDragTop != 0 || fDragBottom != 0; }

void APrintAreaTracker::DoIt() {
    // Nothing changes unless a drag really started.
    if (fDragStarted == 0 || fScaleManager == nullptr || fRuler == nullptr) return;
    ARealRect area = fScaleManager->GetPrintArea();
    ALocalPoint content;
    // Undoes the constructor's conversion: ruler to content pixels, then pixels to real
    // coordinates.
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
    // The area was changed only as a local copy; this call puts it into effect.
    fScaleManager->SetPrintArea(area, dynamic_cast<AScroller*>(GetScroller()));
}
