/*
 * Collects a free-hand path while the pointer is dragged. TrackStep adds points and draws the
 * whole path again when one is added, DrawFeedback draws the loose line from the last point to the
 * pointer, and the end of the gesture invalidates the covered area. The constructor puts the press
 * point into the path, so the path has a first element when TrackStep measures it.
 */
#include "framework/AStretchLasso.h"

#include <algorithm>
#include <cstdlib>

#include "framework/AGraphicContext.h"
#include "framework/ALayerBase.h"
#include "framework/AStretchRect.h"
#include "kit/draw/color.h"
#include "kit/draw/draw.h"
#include "kit/draw/patt.h"
#include "kit/draw/pen.h"
#include "kit/events/event.h"

AStretchLasso::AStretchLasso(ALayerBase* layer, ALocalPoint startPoint, bool canUndo, bool causesChange)
    : fLayer(layer) {
    ACommandHandler* context = layer != nullptr ? layer->GetNextHandler() : nullptr;
    InitTracker(0, context, canUndo, causesChange, context, layer, layer != nullptr ? layer->FindScroller(0) : nullptr,
                startPoint);
    RegisterLayer(layer);
    fPath.push_back(startPoint);
    fLastPoint = startPoint;
}

ATracker* AStretchLasso::TrackStep(std::int32_t phase, ALocalPoint&, ALocalPoint&, ALocalPoint& current, int) {
    EVENT_CxtCurSetMouseMoveCmprsn(1);
    // The larger of the two moves counts: from (10, 10), (14, 13) is skipped and (15, 10) is
    // added. The final position is skipped too when it is nearer than that.
    if (std::max(std::abs(current.x - fLastPoint.x), std::abs(current.y - fLastPoint.y)) >= kPointSpacing) {
        fPath.push_back(current);
        fLastPoint = current;
        if (BeginFeedbackClip() != 0) {
            ALocalRect visible;
            if (fLayer != nullptr) fLayer->GetVisibleRect(visible);
            DrawFixedFeedback(fLayer, visible);
            EndFeedbackClip();
        }
    }
    if (phase == kEnd && fLayer != nullptr) {
        ALocalPoint low = fPath.front(), high = fPath.front();
        for (const ALocalPoint& p : fPath) {
            low = ALocalPoint{std::min(low.x, p.x), std::min(low.y, p.y)};
            high = ALocalPoint{std::max(high.x, p.x), std::max(high.y, p.y)};
        }
        // Points (10, 10) and (4, 20) give a rectangle at (4, 10), 7 by 11, with both edge points
        // inside.
        fLayer->InvalidateRect(SpanRect(low, high));
    }
    return this;
}

void AStretchLasso::DrawFeedback(std::int32_t, const ALocalPoint&, const ALocalPoint&, const ALocalPoint& current,
                                 int remember, int) {
    if (fLayer == nullptr) return;
    ShowLayerStatus(fLayer, current);
    // Calls without remember reuse the stored start, so their line begins at the same point even
    // after TrackStep has moved fLastPoint.
    if (remember != 0) {
        fSegmentStart = fLastPoint;
        fSegmentCount = static_cast<std::int32_t>(fPath.size());
    }
    fLayer->DrawLine(fSegmentStart, current);
}

void AStretchLasso::DrawFixedFeedback(AView*, const ALocalRect&) {
    if (fLayer == nullptr) return;
    kit::Widget* port = fLayer->GetPort();
    if (port == nullptr) return;
    AGraphicContext saved(fLayer);
    DRAW_SetColors(port, COLOR_Black, COLOR_Transparent);
    fLayer->SetPen(PEN_Solid());
    DRAW_SetPattern(port, PATT_Empty());
    fLayer->DrawPolygon(fPath);
    saved.Restore(fLayer);
}
