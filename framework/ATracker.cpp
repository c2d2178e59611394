/*
 * Drives a mouse gesture from press to release and draws its feedback. Run gives the tracker to
 * the application's TrackMouse. Each phase settles the current point and lets StepAndSwitch call
 * TrackStep, which answers the tracker that goes on. StepAndSwitch deletes this tracker when the
 * answer is another tracker or null, so afterwards only the returned pointer may be used. Feedback
 * is drawn in inverting colours, so the points last drawn are remembered and erased before the
 * view scrolls. The button state is read from globals shared with the tracking loop.
 */
#include "framework/ATracker.h"

#include <cstdlib>

#include "framework/AApplication.h"
#include "framework/ACommandHandler.h"
#include "framework/ALayerBase.h"
#include "framework/AMenuManager.h"
#include "framework/AScroller.h"
#include "kit/core/keys.h"
#include "kit/draw/color.h"
#include "kit/draw/draw.h"
#include "kit/draw/patt.h"
#include "kit/draw/pen.h"
#include "kit/events/event.h"
#include "kit/objects/wgt.h"
#include "kit/widgets/sarea.h"

// Both button flags start equal, so ButtonChanged answers 0 until one of them is changed.
std::int32_t gButtonUp = 1;
std::int32_t gButtonUpBefore = 1;
std::int32_t gKeyEventSeen = 0;
std::int32_t gKeyHeld = 0;
std::int32_t gStopTracking = 0;
ATracker* gTrackerInHand = nullptr;

namespace {

// The pen of the feedback: the toolkit's pen number 2.
constexpr int kFeedbackPen = 2;

// Answers null for a null view and for a view that is no scroller, so callers treat both as having
// nothing to scroll.
AScroller* AsScroller(AView* view) { return dynamic_cast<AScroller*>(view); }

}  // namespace

// The comparison keeps a late deletion from clearing a successor that has already registered with
// the same layer.
ATracker::~ATracker() {
    if (fRegisteredLayer != nullptr && fRegisteredLayer->GetCurrentTracker() == this) {
        fRegisteredLayer->SetCurrentTracker(nullptr);
    }
}

void ATracker::InitTracker(std::int32_t number, ACommandHandler* context, bool canUndo, bool causesChange,
                           AObject* objectToNotify, AView* view, AView* scroller, ALocalPoint startPoint) {
    InitCommand(number, context, canUndo, causesChange, objectToNotify);
    fTrackView = view;
    fScroller = scroller;
    fStartPoint = startPoint;
    // The field starts at 0, so a tracker that was never initialised here does not scroll by
    // itself.
    fAutoScroll = 1;
}

int ATracker::IsTrackingDone() { return IsButtonReleased(); }

void ATracker::ConstrainPoint(std::int32_t, const ALocalPoint&, const ALocalPoint&, ALocalPoint& current,
                              int) {
    // MouseMoved takes the point by reference, so a view snaps by changing it in place; AView's
    // own version leaves it alone.
    if (fTrackView != nullptr) fTrackView->MouseMoved(current, 0, 0, 0, 0);
}

void ATracker::DrawFeedback(std::int32_t, const ALocalPoint&, const ALocalPoint&, const ALocalPoint&, int,
                            int) {}

// A null answer makes StepAndSwitch delete the tracker, so a subclass that wants to go on must
// answer itself.
ATracker* ATracker::TrackStep(std::int32_t, ALocalPoint&, ALocalPoint&, ALocalPoint&, int) { return nullptr; }

void ATracker::AutoScroll(ALocalPoint delta) {
    if (fScroller == nullptr || fAutoScroll == 0) return;
    if (AScroller* scroller = AsScroller(fScroller)) scroller->ScrollBy(delta, 1);
}

void ATracker::DrawFixedFeedback(AView*, const ALocalRect&) {}

void ATracker::RedrawFeedback() {
    // Draws without erasing first, which fits an area that was just repainted; over feedback still
    // on screen, the inverting colours would remove it.
    if (fFeedbackShown != 0) ShowFeedback(1, 1);
}

ATracker* ATracker::BeginTracking(ALocalPoint point, ALocalPoint hysteresis) {
    fPhase = kBegin;
    fMoved = 0;
    fAnchor = fPrevious = fCurrent = point;
    fHysteresis = hysteresis;
    // With no predecessor this copies nothing and only registers the tracker with its layer.
    TakeOver(nullptr);
    ConstrainCurrent(1);
    // The anchor is taken after constraining, so the hysteresis is measured from the snapped point
    // and not from the raw press.
    fAnchor = fPrevious = fCurrent;
    ATracker* next = StepAndSwitch(1);
    if (next != nullptr) {
        next->fAnchor = next->fPrevious = next->fCurrent;
        next->ShowFeedback(1, 1);
    }
    return next;
}

ATracker* ATracker::ContinueTracking() {
    fPhase = kContinue;
    if (fTrackView != nullptr) {
        kit::Widget* port = fTrackView->GetPort();
        const kit::Point at = port != nullptr ? WGT_QueryUserEventLoc(port) : kit::Point{};
        fTrackView->PortToLocal(at, fCurrent);
    } else {
        const kit::Point at = EventQueryLastMouseAbsLoc();
        fCurrent = ALocalPoint{at.x, at.y};
    }
    if (fMoved == 0) {
        ConstrainCurrent(fCurrent != fPrevious ? 1 : 0);
        // One axis is enough: with anchor (10, 10) and hysteresis (4, 4), the point (13, 12) is
        // not yet a move, but (14, 10) is. A hysteresis of 0 is met at the first step.
        if (std::abs(fCurrent.x - fAnchor.x) >= fHysteresis.x || std::abs(fCurrent.y - fAnchor.y) >= fHysteresis.y) {
            fMoved = 1;
        }
    }
    ALocalPoint delta;
    if (fMoved != 0 || fTrackBeforeMove != 0) {
        AScroller* scroller = AsScroller(fScroller);
        // A press of a gesture of clicks asks for no scrolling: off the
        // drawing it ends the gesture.
        const bool press = fClickMode != 0 && EVENT_GetType() == kit::kEvPress;
        if (scroller != nullptr && fTrackView != nullptr && fAutoScroll != 0 && !press) {
            // The visible rectangle is in the scroller's coordinates, so a copy of the point goes
            // there by way of absolute coordinates.
            ALocalPoint there = fCurrent;
            fTrackView->LocalToAbs(there);
            scroller->AbsToLocal(there);
            ALocalRect visible;
            scroller->GetVisibleRect(visible);
            if (there.x < visible.x || there.y < visible.y || there.x >= visible.x + visible.width ||
                there.y >= visible.y + visible.height) {
                scroller->ComputeAutoScroll(there, delta);
                // The point moves ahead by the coming scroll distance, while the scroll itself
                // waits until the old feedback is erased.
                fCurrent.x += delta.x;
                fCurrent.y += delta.y;
                EVENT_CxtCurSetBlocking(1);
            }
        }
        ConstrainCurrent(fCurrent != fPrevious ? 1 : 0);
    }
    const bool scrolled = delta != ALocalPoint{};
    int changed = 1;
    if (fCurrent == fPrevious && !scrolled) {
        int code = 0, character = 0, modifiers = 0;
        // With the point at rest, only a button change or a key event is worth a step; otherwise
        // the feedback stays on screen untouched.
        if (ButtonChanged() == 0 && GetKeyEvent(code, character, modifiers) == 0) return this;
        changed = 0;
    } else if (fCurrent == fPrevious) {
        changed = 0;
    }
    // The order matters: erase at the old place, scroll, step, then draw. Scrolling first would
    // shift the drawn pixels away from the remembered points.
    ShowFeedback(changed != 0 || scrolled ? 1 : 0, 0);
    if (scrolled) AutoScroll(delta);
    ATracker* next = StepAndSwitch(changed);
    if (next != nullptr) {
        next->ShowFeedback(changed != 0 || scrolled ? 1 : 0, 1);
        next->fPrevious = next->fCurrent;
    }
    return next;
}

ATracker* ATracker::EndTracking() {
    fPhase = kEnd;
    // A gesture that never passed the hysteresis ends at the point of its last step, dropping any
    // small movement since.
    if (fMoved == 0) fCurrent = fPrevious;
    ShowFeedback(1, 0);
    ALayerBase* layer = fRegisteredLayer;
    ATracker* result = StepAndSwitch(1);
    // This tracker may be gone now; the layer is told through the result or
    // through the saved pointer.
    if (result != nullptr) layer = result->fRegisteredLayer;
    if (layer != nullptr) {
        layer->SetCurrentTracker(nullptr);
        // The finished tracker may live on as a command, so its destructor must have no layer left
        // to reach for.
        if (result != nullptr) result->fRegisteredLayer = nullptr;
    }
    return result;
}

void ATracker::TakeOver(ATracker* previous) {
    // fMoved is not copied, so a successor has to pass the hysteresis by its own count.
    if (previous != nullptr) {
        fPhase = previous->fPhase;
        fHysteresis = previous->fHysteresis;
        fAnchor = previous->fAnchor;
        fPrevious = previous->fPrevious;
        fCurrent = previous->fCurrent;
        fDrawnAnchor = previous->fDrawnAnchor;
        fDrawnPrevious = previous->fDrawnPrevious;
        fDrawnCurrent = previous->fDrawnCurrent;
        fRegisteredLayer = previous->fRegisteredLayer;
    }
    if (fRegisteredLayer != nullptr) fRegisteredLayer->SetCurrentTracker(this);
}

int ATracker::IsButtonReleased() { return gButtonUp; }

int ATracker::ButtonChanged() { return gButtonUp != gButtonUpBefore ? 1 : 0; }

// Answers 1 with a clip pushed, which the caller must pop with EndFeedbackClip. On 0 nothing is
// left pushed, because an empty clip is popped here.
int ATracker::BeginFeedbackClip() {
    if (fTrackView == nullptr) return 0;
    kit::Widget* port = fTrackView->GetPort();
    if (port == nullptr) return 0;
    AScroller* scroller = AsScroller(fScroller);
    bool inside = false;
    if (scroller == nullptr) {
        inside = DRAW_ClipWgt(port);
    } else {
        kit::Widget* area = scroller->GetScrollArea();
        if (fSingleClipPart != 0) {
            inside = DRAW_ClipRect(port, SAREA_PartToRect(area, 1));
        } else {
            std::vector<kit::Rect> parts;
            for (int part : {1, 2, 3}) {
                const kit::Rect r = SAREA_PartToRect(area, part);
                if (r.w != 0 && r.h != 0) parts.push_back(r);
            }
            inside = DRAW_ClipRects(port, parts);
        }
    }
    if (!inside) DRAW_ClipEnd(port);
    return inside ? 1 : 0;
}

void ATracker::EndFeedbackClip() {
    if (fTrackView != nullptr) {
        if (kit::Widget* port = fTrackView->GetPort()) DRAW_ClipEnd(port);
    }
}

int ATracker::ModifierBit3() { return (EVENT_KbUserGetMods() & kit::kModShift) != 0 ? 1 : 0; }
int ATracker::ModifierBit4() { return (EVENT_KbUserGetMods() & kit::kModControl) != 0 ? 1 : 0; }
int ATracker::ModifierBit5() { return (EVENT_KbUserGetMods() & kit::kModAlt) != 0 ? 1 : 0; }

int ATracker::PressedButton() {
    const int mods = EVENT_KbUserGetMods();
    // The lowest button number wins when several are held: left and right together give 1.
    if ((mods & kit::kModButton1) != 0) return 1;
    if ((mods & kit::kModButton2) != 0) return 2;
    if ((mods & kit::kModButton3) != 0) return 3;
    return 0;
}

int ATracker::GetKeyEvent(int& code, int& character, int& modifiers) {
    // For any other event the three outputs keep the values the caller gave them.
    if (EVENT_GetType() != kit::kEvKey) return 0;
    code = EVENT_KbUserGetCode();
    character = EVENT_KbUserGetAsciiChar();
    modifiers = EVENT_KbUserGetMods();
    return 1;
}

void ATracker::ShowFeedback(int remember, int show) {
    if (BeginFeedbackClip() != 0) {
        if (fTrackView != nullptr) {
            if (kit::Widget* port = fTrackView->GetPort()) {
                DRAW_SetPattern(port, PATT_Empty());
                kit::Pen* pen = PEN_LoadById(kFeedbackPen);
                DRAW_SetPen(port, pen);
                kit::Unref(pen);
                DRAW_SetColors(port, COLOR_Invert(COLOR_Transparent), COLOR_Transparent);
            }
        }
        if (show != 0) {
            DrawFeedback(fPhase, fAnchor, fPrevious, fCurrent, remember, 1);
            if (remember != 0) {
                fDrawnAnchor = fAnchor;
                fDrawnPrevious = fPrevious;
                fDrawnCurrent = fCurrent;
            }
        } else {
            // Erasing uses the remembered points, because fCurrent may have moved since the
            // feedback was drawn.
            DrawFeedback(fPhase, fDrawnAnchor, fDrawnPrevious, fDrawnCurrent, remember, 0);
        }
        EndFeedbackClip();
    }
    fFeedbackShown = show;
}

void ATracker::ConstrainCurrent(int changed) {
    if (fClipToView != 0 && fTrackView != nullptr) {
        ALocalRect visible;
        fTrackView->GetVisibleRect(visible);
        // With a visible x of 0 and a width of 100, 120 becomes 100 and -5 becomes 0. The
        // constraint hook runs afterwards, and its result is not clamped again.
        fCurrent.x = std::max(visible.x, std::min(fCurrent.x, visible.x + visible.width));
        fCurrent.y = std::max(visible.y, std::min(fCurrent.y, visible.y + visible.height));
    }
    if (fConstrainEnabled != 0) {
        ALocalPoint point = fCurrent;
        ConstrainPoint(fPhase, fAnchor, fPrevious, point, changed);
        fCurrent = point;
    }
}

ATracker* ATracker::StepAndSwitch(int changed) {
    // TrackStep works on copies that are written back before the hand-over, so a successor
    // inherits the adjusted points.
    ALocalPoint anchor = fAnchor, previous = fPrevious, current = fCurrent;
    ATracker* result = TrackStep(fPhase, anchor, previous, current, changed);
    fAnchor = anchor;
    fPrevious = previous;
    fCurrent = current;
    if (result == this) return this;
    if (result != nullptr) result->TakeOver(this);
    // The registration passed to the successor; this one must not clear it.
    if (result != nullptr && result->fRegisteredLayer == fRegisteredLayer) fRegisteredLayer = nullptr;
    if (gTrackerInHand == this) gTrackerInHand = result;
    delete this;
    return result;
}

void ATracker::Run() {
    AApplication* application = gApplication;
    // A null answer means that there is nothing to perform. A finished tracker without a context
    // is deleted here only if it says it is to be freed.
    ATracker* finished = application != nullptr ? application->TrackMouse(fStartPoint, fHysteresis, this) : nullptr;
    // Tracking may have deleted this tracker: only the finished one is used.
    if (finished != nullptr) {
        if (ACommandHandler* context = finished->GetContext()) {
            context->PerformCommand(finished);
        } else if (finished->FreeOnCompletion()) {
            delete finished;
        }
    }
    MarkMenusDirty();
}
