// EVENT_ events, track passes and the main loop's services.
//
// One queue of input events (press, release, move, key, key release,
// update, close, quit), fed by the display backend or by the test driver.
// EVENT_ProcessNext dispatches one thing: a widget alarm that has come due,
// else the end of watched programs (kit/platform/process.h), else the next
// queued event.  With nothing to do it waits: with a script
// playing (KIT_SCRIPT) the script supplies the next actions; otherwise a
// display backend waits for input, and headless a pending alarm (or the next
// idle step of a track pass) is reached by advancing the hand-driven clock.
// When no input can ever come (headless, nothing queued, no alarm, no script
// left) it throws kit::NoInput instead of waiting for ever.  A wait also ends,
// with nothing dispatched, when a watched program has ended, so that the
// next EVENT_ProcessNext reports it.
//
// Dispatch:
//  - press (5): the widget under the pointer (the deepest visible child, or
//    the window itself where no child is) is told 104; a disabled widget
//    takes no input.  The button's bit is set in the modifier word.
//  - release (6): the button's bit is cleared; nobody is told (widgets follow
//    their presses with track passes).
//  - move (7): 103 to the widget the pointer left, 100 to the one it entered,
//    then 101 and 102 to the widget under the pointer.  Consecutive queued
//    moves are compressed to the last one (unless the current track pass
//    switched compression off).
//  - key (9): a key that is not a character (key code other than 1) is first
//    told as 106 to the focused widget (or the event's target), then to its
//    window when still not handled; then, still not handled, as 108 in the
//    same way.  A character key only as 108.  A key nobody handled is matched
//    against the key equivalents of the window's menu bar.
//  - update (11): 109 to the window and every shown widget in it.
//  - close (12): 171 to the window.
//  - quit (13): the main-loop exit procedure.
// What is drawn outside the draw pass of an update (tracker feedback, a
// progress bar) is given to the display whenever the kit looks at events:
// EVENT_IsPending, EVENT_ProcessPending, EVENT_Update, EVENT_WaitDelay, each
// step of a track pass and every wait for input.
// While a modal run is active, only the modal window, its child windows and
// windows opened during the run take input: a press on another window is
// told to the modal window itself (so that a pop-up can close on a press
// outside it), keys go to the modal window, moves and close requests for the
// other windows are dropped.  While events are
// seized (EVENT_SeizeEvents), pointer and key events go to the seizing widget.
#pragma once

#include "kit/core/keys.h"
#include "kit/objects/object.h"

#include <cstdint>
#include <stdexcept>
#include <string>

namespace kit {

struct Event {
    int type = kEvIdle;
    Window* window = nullptr;  // the window the event belongs to
    Widget* target = nullptr;  // key events: the widget to tell (none: the focus)
    Point pos;                 // pointer position in the window
    Point abs;                 // pointer position on the screen (set by the kit)
    int button = 0;            // 1 left, 2 middle, 3 right
    int mods = 0;              // key modifiers (0x08 Shift, 0x10 Control, 0x20 Alt, 0x40 Super);
                               // the kit adds the button bits when it dispatches
    int keyCode = 0;
    int ch = 0;
    bool doubleClick = false;  // set by the kit for a second press in time and place
    std::int64_t time = 0;     // kit clock; set when posted
    Rect area;                 // update: the area to draw (window coordinates)
    // Handled flags, set while the event is delivered.
    bool keyHandled = false;
    bool mouseHandled = false;
    bool cursorHandled = false;
    bool focusHandled = false;
};

// Appends an event to the queue (the backend and the test driver feed it).
void PostEvent(const Event& event);
// Number of queued events.
std::size_t QueuedEventCount();
// Empties the queue and forgets the current event, the pointer state and the
// modal and track contexts (tests).
void ResetEvents();

// Thrown when the kit would wait for input that cannot come.
class NoInput : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Two presses of the same button within this time and distance make a double click.
inline constexpr int kDoubleClickMs = 500;
inline constexpr int kDoubleClickDistance = 4;
// The default delay between idle steps of a track pass.
inline constexpr int kDefaultTrackDelayMs = 50;

// Time comes from the kit clock (kit/core/time.h: TIME_GetCurMillisecs,
// kit::clock).  Headless it is the hand-driven clock.

// Something that can supply input headless when the kit would wait for it
// (the script player).  Supply answers false when it has nothing left to
// give for that need; it may throw NoInput with its own message.
enum class Need {
    Input,   // events or time: the queue ran dry
    Alert,   // an answer for the alert that is opening
    File,    // an answer for the file dialog that is opening
    PopUp,   // a choice for the pop-up menu that is opening
};
class InputSupplier {
public:
    virtual ~InputSupplier() = default;
    virtual bool Supply(Need need) = 0;
};
void SetInputSupplier(InputSupplier* supplier);
InputSupplier* GetInputSupplier();

// Fires the alarms that are due now; answers how many fired.
int FireDueAlarms();
// Removes every trace of an object about to be destroyed (queued events,
// alarms, the current event, focus, pointer and seize state).
void ForgetObject(Object* object);

}  // namespace kit

// The procedure that stops the main loop (a quit request of the display).
void EVENT_SetMainLoopExitProc(void (*proc)());

// Whether an event waits (or an alarm is due).
bool EVENT_IsPending();
// Dispatches one event, due alarm or watched program's end, waiting for one
// when none is there.
void EVENT_ProcessNext();
// Dispatches every queued event and due alarm now, without waiting.
void EVENT_ProcessPending();
// Delivers the queued update events only.
void EVENT_Update();
// Waits on the kit clock; alarms that come due meanwhile fire.  The
// hand-driven clock is advanced instead of sleeping.
void EVENT_WaitDelay(int milliseconds);

// The current event: the one being dispatched or the step of a track pass.
int EVENT_GetType();
const kit::Event* EVENT_GetCurEvent();
std::int64_t EVENT_GetTime(const kit::Event* event);
int EVENT_KbUserGetMods();
// The modifier word as it is now (buttons held and keys).
int EVENT_KbGetMods();
int EVENT_KbUserGetCode();
int EVENT_KbUserGetAsciiChar();
bool EVENT_MouseUserIsClickDouble();
int EVENT_MouseUserGetButton();
// Pointer position of the current event on the screen; the last position;
// the position of the last press.
kit::Point EVENT_GetCurAbsLoc();
kit::Point EventQueryLastMouseAbsLoc();
kit::Point EventQueryLastPressAbsLoc();

// The next queued user event (press, release, move, key), left in the queue.
const kit::Event* EVENT_PeekUserEvent();
// The next queued key press; the next queued button event (press or release).
const kit::Event* EVENT_PeekKbEvent();
const kit::Event* EVENT_PeekMouseEvent();
// 1: removes the event last peeked (a key or a press) so that it reaches nobody.
void EVENT_CxtCurSetKbEvHandled(int handled);
// Marks the current mouse event handled.
void EVENT_CxtCurSetMouseEvHandled(int handled);

// A track pass while the button is down: every EVENT_TrackDown waits for one
// event (or an idle step after the track delay) and makes it current; it
// answers true for every step up to and including the release and false
// afterwards.  A track-down procedure, when installed, sees every step and
// alone ends the pass (its false), so that one pass can run across several
// clicks, even one begun with no button down.  An update event is dispatched without ending the
// pass; a close or quit event ends it and stays queued.
void EVENT_TrackDownBegin(kit::Widget* w);
bool EVENT_TrackDown();
void EVENT_TrackDownEnd();
// The same while the button is up, ending with the next press.
void EVENT_TrackUpBegin(kit::Widget* w);
bool EVENT_TrackUp();
void EVENT_TrackUpEnd();
// Settings of the current track pass.  Idle steps come in every pass (one
// track delay after the last step when no event came), so the blocking flag
// is kept but changes nothing.
void EVENT_CxtCurSetTrackDownProc(int (*proc)());
void EVENT_CxtCurSetMouseMoveCmprsn(int on);
void EVENT_CxtCurSetBlocking(int on);
void EVENT_CxtCurSetTrackDelay(int milliseconds);
// Whether a track pass is running.
bool EVENT_IsTracking();
// Queues the current event again, first, to be dispatched as if it had not
// been seen: a press that ends a gesture reaches what it was made on.
void EVENT_RepostCurrent();
// Follows a press on the widget until the button comes up: true when it came
// up over the widget and the widget takes input (how buttons activate).
bool EVENT_TrackPressOver(kit::Widget* w);

// Routes every pointer and key event to one widget (on = 1) or stops it (on = 0).
void EVENT_SeizeEvents(kit::Widget* w, int on, int keys);
void EVENT_ReleaseEvents();
