// Mouse trackers: commands that follow the mouse from a press until the
// gesture is complete, draw rubber-band feedback in inverting colours while
// they run, and are then performed like any command.
//
// A tool (or a layer) makes a tracker with its view and the press point,
// initialises it (InitTracker) and posts it; the main loop runs it (Run):
// the application's tracking loop drives its three phases, begin, continue
// (one step per event) and end, and the tracker's context then performs it.
// A phase answers the tracker that goes on: a tracker may hand the gesture
// over to another one (TakeOver), and the one it replaces is deleted then,
// once.  Points are in the coordinates of the tracker's view.
#pragma once

#include <cstdint>

#include "framework/ACommand.h"
#include "framework/AView.h"

class ALayerBase;

class ATracker : public ACommand {
public:
    enum Phase : std::int32_t { kBegin = 0, kContinue = 1, kEnd = 2 };

    ATracker() = default;
    // Tells the registered layer that it has no current tracker any more.
    ~ATracker() override;

    // Runs the tracking loop, then has the context perform the finished
    // tracker.
    void Dispatch() override { Run(); }

    virtual void InitTracker(std::int32_t number, ACommandHandler* context, bool canUndo, bool causesChange,
                             AObject* objectToNotify, AView* view, AView* scroller, ALocalPoint startPoint);
    // True ends the gesture; the base answers IsButtonReleased.
    virtual int IsTrackingDone();
    // Offers the current point to the view's constraint hook (a layer's
    // snapping tool).
    virtual void ConstrainPoint(std::int32_t phase, const ALocalPoint& anchor, const ALocalPoint& previous,
                                ALocalPoint& current, int changed);
    // Draws the feedback for these points; a second identical call erases it.
    virtual void DrawFeedback(std::int32_t phase, const ALocalPoint& anchor, const ALocalPoint& previous,
                              const ALocalPoint& current, int remember, int show);
    // Reacts to one step and answers the tracker that goes on (the base: none).
    virtual ATracker* TrackStep(std::int32_t phase, ALocalPoint& anchor, ALocalPoint& previous,
                                ALocalPoint& current, int changed);
    virtual void AutoScroll(ALocalPoint delta);
    virtual void DrawFixedFeedback(AView* view, const ALocalRect& area);
    virtual void RedrawFeedback();
    virtual int AllowsSnapping() { return 1; }
    virtual ATracker* BeginTracking(ALocalPoint point, ALocalPoint hysteresis);
    virtual ATracker* ContinueTracking();
    virtual ATracker* EndTracking();
    virtual void TakeOver(ATracker* previous);
    virtual AView* GetTrackView() { return fTrackView; }
    virtual int IsClickMode() { return fClickMode; }
    virtual int IsButtonReleased();
    virtual int ButtonChanged();
    virtual int BeginFeedbackClip();
    virtual void EndFeedbackClip();
    // Shift, Control and Alt held.
    virtual int ModifierBit3();
    virtual int ModifierBit4();
    virtual int ModifierBit5();
    // 1 left, 2 middle, 3 right button down; 0 none.
    virtual int PressedButton();
    // A key event during tracking: its code, character and modifiers.
    virtual int GetKeyEvent(int& code, int& character, int& modifiers);
    virtual void ShowFeedback(int remember, int show);
    virtual void ConstrainCurrent(int changed);
    virtual ATracker* StepAndSwitch(int changed);

    // Runs the tracker (the main loop's dispatch).
    virtual void Run();

    // The layer whose current tracker this is while it runs.
    void RegisterLayer(ALayerBase* layer) { fRegisteredLayer = layer; }
    ALayerBase* GetRegisteredLayer() const { return fRegisteredLayer; }

    std::int32_t GetPhase() const { return fPhase; }
    ALocalPoint GetStartPoint() const { return fStartPoint; }
    ALocalPoint GetHysteresis() const { return fHysteresis; }
    const ALocalPoint& GetAnchor() const { return fAnchor; }
    const ALocalPoint& GetPrevious() const { return fPrevious; }
    const ALocalPoint& GetCurrent() const { return fCurrent; }
    bool HasMoved() const { return fMoved != 0; }
    bool FeedbackShown() const { return fFeedbackShown != 0; }
    AView* GetScroller() const { return fScroller; }

protected:
    AView* fTrackView = nullptr;
    ALocalPoint fStartPoint;
    std::int32_t fConstrainEnabled = 0;
    std::int32_t fClipToView = 1;
    std::int32_t fTrackBeforeMove = 0;
    std::int32_t fAutoScroll = 0;
    AView* fScroller = nullptr;
    std::int32_t fPhase = kBegin;
    ALocalPoint fAnchor;
    ALocalPoint fPrevious;
    ALocalPoint fCurrent;
    ALocalPoint fDrawnAnchor;
    ALocalPoint fDrawnPrevious;
    ALocalPoint fDrawnCurrent;
    // x then y (16-bit values kept in the point).
    ALocalPoint fHysteresis;
    std::int32_t fMoved = 0;
    ALayerBase* fRegisteredLayer = nullptr;
    std::int32_t fClickMode = 0;
    std::int32_t fFeedbackShown = 0;
    std::int32_t fSingleClipPart = 1;
};

// The flags that the application's tracking loop keeps for the trackers:
// no button is down, its value at the last step, and a key event was seen.
extern std::int32_t gButtonUp;
extern std::int32_t gButtonUpBefore;
extern std::int32_t gKeyEventSeen;
extern std::int32_t gKeyHeld;
extern std::int32_t gStopTracking;
// The tracker that the tracking loop holds: a hand-over moves it to the
// successor as the superseded tracker is deleted, so that a failure deletes
// the one alive, once.
extern ATracker* gTrackerInHand;
