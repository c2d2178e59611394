// State of the event module, shared by its source files.
#pragma once

#include "kit/events/event.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace kit::detail {

struct Queued {
    Event ev;
    std::uint64_t seq = 0;
};

struct Alarm {
    Widget* widget = nullptr;
    int id = 0;
    std::int64_t due = 0;
    std::uint64_t seq = 0;
};

struct Track {
    Widget* widget = nullptr;
    bool down = true;
    bool ended = false;
    bool noButton = false;  // begun with no button down
    int (*proc)() = nullptr;
    bool compress = true;
    bool blocking = false;
    int delay = kDefaultTrackDelayMs;
};

struct Modal {
    Window* window = nullptr;
    std::uint64_t openSerial = 0;  // windows opened after this took input too
    bool done = false;
    int value = 0;
};

struct EventState {
    std::deque<Queued> queue;
    std::uint64_t seq = 0;
    std::uint64_t lastPeeked = 0;
    Event current;
    int buttons = 0;
    int keyMods = 0;
    Point lastAbs;
    // Where the last press of any button was, double clicks included.
    Point downAbs;
    Window* lastWindow = nullptr;
    Widget* hover = nullptr;
    Widget* seized = nullptr;
    std::int64_t lastInputTime = 0;
    bool havePress = false;
    int lastPressButton = 0;
    std::int64_t lastPressTime = 0;
    Point lastPressAbs;
    Window* lastPressWindow = nullptr;
    std::vector<Alarm> alarms;
    void (*exitProc)() = nullptr;
    InputSupplier* supplier = nullptr;
    std::vector<std::unique_ptr<Modal>> modals;
    std::vector<Track> tracks;
};

EventState& ES();

enum class Waited { Event, Alarm, Idle };

// Gives the display what was drawn in open windows outside the draw pass of
// an update (tracker feedback, a progress bar), before the kit waits or goes
// on with other events.
void PresentDrawing();
// Makes the event current input: pointer position, buttons, modifiers,
// double click.
void ApplyState(Event& ev);
// An idle step at the last pointer position.
Event IdleEvent();
// Waits until an event is queued, an alarm is due, or (idleAfterMs >= 0)
// an idle step is due.
Waited WaitForInput(int idleAfterMs);
Event Dequeue(bool compress);
bool CompressionOn();
void Dispatch(Event ev);
bool FireOneDueAlarm();
std::int64_t NextAlarmDue();

}  // namespace kit::detail
