/*
 * Follows the pointer along a ruler and shows its position as a line across the scroller.
 * ConstrainPoint holds the point between fMinimum and fMaximum, which a derived tracker such as
 * APrintAreaTracker sets, and TrackStep decides when a press has become a drag. DrawFeedback
 * depends on that decision for where it puts the line.
 */
#include "document/tools/ARulerTracker.h"

#include <algorithm>
#include <cstdlib>

#include "framework/ARulerBase.h"
#include "framework/AScroller.h"
#include "kit/draw/draw.h"
#include "kit/draw/pen.h"

namespace {

constexpr int kFeedbackPen = 2;
// How far the feedback line reaches across the scroller.
constexpr std::int16_t kLineReach = 4096;

}  // namespace

ARulerTracker::ARulerTracker() { fSingleClipPart = 0; }

void ARulerTracker::InitForRuler(ACommandHandler* context, ARulerBase* ruler, AScroller* scroller,
                                 AScaleManagerBase* manager, ALocalPoint start, bool canUndo, bool causesChange) {
    InitTracker(0, context, canUndo, causesChange, context, scroller, scroller, start);
    fConstrainEnabled = 1;
    fRuler = ruler;
    fScaleManager = manager;
    // Without a ruler the orientation falls back to 0, which ARuler treats as horizontal.
    fOrientation = ruler != nullptr ? ruler->GetOrientation() : 0;
    fDragStarted = 0;
}

// The caller receives a reference to the pen and must release it, as DrawFeedback does.
kit::Pen* ARulerTracker::GetFeedbackPen() { return PEN_LoadById(kFeedbackPen); }

void ARulerTracker::ConstrainPoint(std::int32_t, const ALocalPoint&, const ALocalPoint&, ALocalPoint& current,
                                   int) {
    if (fRuler == nullptr) return;
    ALocalPoint content;
    // The limits are in content pixels, so the point is converted, clamped and converted back.
    fRuler->RulerToContent(content, kit::Point{static_cast<std::int16_t>(current.x), static_cast<std::int16_t>(current.y)});
    std::int32_t& along = Horizontal() ? content.x : content.y;
    // std::clamp requires its lower limit not to exceed the upper. If the limits cross, say 120
    // and 100, the point is pinned to 120.
    along = std::clamp(along, fMinimum, std::max(fMinimum, fMaximum));
    kit::Point ruler;
    fRuler->ContentToRuler(ruler, content);
    current = ALocalPoint{ruler.x, ruler.y};
}

ATracker* ARulerTracker::TrackStep(std::int32_t, ALocalPoint& anchor, ALocalPoint&, ALocalPoint& current, int) {
    if (fDragStarted == 0) {
        // Widened before subtracting, so that coordinates far apart cannot overflow.
        const std::int64_t moved = Horizontal() ? std::int64_t{anchor.x} - current.x : std::int64_t{anchor.y} - current.y;
        // Once set, the flag stays set even if the pointer returns to the anchor.
        if (std::llabs(moved) > kDragThreshold) fDragStarted = 1;
    }
    return this;
}

void ARulerTracker::DrawFeedback(std::int32_t, const ALocalPoint& anchor, const ALocalPoint&,
                                 const ALocalPoint& current, int, int) {
    AView* scroller = GetScroller();
    kit::Widget* port = scroller != nullptr ? scroller->GetPort() : nullptr;
    if (port == nullptr) return;
    kit::Point at;
    // Until the drag has started the line stays at the anchor, so small jitters do not move it.
    scroller->LocalToPort(fDragStarted != 0 ? current : anchor, at);
    kit::Pen* pen = GetFeedbackPen();
    DRAW_SetPen(port, pen);
    kit::Unref(pen);
    // The line runs across the ruler's axis: a horizontal ruler gets a vertical line.
    if (Horizontal()) {
        DRAW_Line(port, kit::Point{at.x, 0}, kit::Point{at.x, kLineReach});
    } else {
        DRAW_Line(port, kit::Point{0, at.y}, kit::Point{kLineReach, at.y});
    }
}
