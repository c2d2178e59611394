// The event queue, dispatch, waiting, the kit clock, widget alarms, the
// current event and its handled flags.
#include "kit/events/event.h"

#include "kit/objects/Backend.h"
#include "kit/core/time.h"
#include "kit/draw/Paint.h"
#include "kit/draw/WindowSurface.h"
#include "kit/platform/msw.h"
#include "kit/platform/process.h"
#include "kit/events/state.h"
#include "kit/events/internal.h"
#include "kit/objects/internal.h"
#include "kit/objects/menu.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"

#include <algorithm>
#include <cstdlib>

namespace kit::detail {

EventState& ES() {
    // Made on first use and never freed, so code running during static setup or at exit can still
    // reach it.
    static auto* state = new EventState;
    return *state;
}

namespace {

// Headless track passes without any input give up after this much kit time.
constexpr std::int64_t kIdleLimitMs = 10 * 60 * 1000;
// A display backend's wait for input is cut into pieces this long.
constexpr std::int64_t kRequestPollMs = 250;

int ButtonBit(int button) {
    switch (button) {
        case 1: return kModButton1;
        case 2: return kModButton2;
        case 3: return kModButton3;
        default: return 0;
    }
}

// A hook that sees user events ahead of normal dispatch while no widget has seized them; null
// until InstallMenuInput sets it.
MenuInput gMenuInput = nullptr;

bool IsPointer(int type) { return type == kEvPress || type == kEvRelease || type == kEvMove || type == kEvWheel; }
bool IsUser(int type) { return IsPointer(type) || type == kEvKey || type == kEvKeyUp; }

// Adds the window's origin to the position in it: a window at (100, 50) and a position of (5, 7)
// give (105, 57). Without a window the position already counts as a screen position.
Point AbsOf(const Event& ev) {
    if (!ev.window) return ev.pos;
    return {static_cast<std::int16_t>(ev.window->box.x + ev.pos.x),
            static_cast<std::int16_t>(ev.window->box.y + ev.pos.y)};
}

int ToLowerKeyChar(int ch, int mods) {
    // Control with a letter can arrive as a control code: 3 becomes 'a' + 3 - 1 = 'c'. Without
    // Control the codes 1 to 26 are left alone, since Tab and Backspace lie among them.
    if ((mods & kModControl) && ch >= 1 && ch <= 26) return 'a' + ch - 1;
    if (ch >= 'A' && ch <= 'Z') return ch - 'A' + 'a';
    return ch;
}

// The first shown widget of the panel (depth first, in child order) that
// takes the keyboard mark.
bool TakeMnemonic(Panel* panel, int ch) {
    // A hidden child hides its whole subtree from the search. Nested windows are asked themselves,
    // but the search does not go down into them.
    for (const auto& child : panel->children) {
        if (!child->visible) continue;
        if (child->TakeMnemonic(ch)) return true;
        if (Panel* inner = child->AsPanel(); inner && !inner->AsWindow() && TakeMnemonic(inner, ch)) return true;
    }
    return false;
}

Widget* HitTest(Window* window, Point pos) {
    Widget* hit = window->WidgetAt(pos);
    return hit ? hit : window;
}

MenuBar* BarFor(Window* window) {
    // Climbs the parent windows, so a child window without a bar uses the key equivalents of the
    // nearest owner that has one. A null window gives null.
    for (Window* w = window; w; w = w->parentWindow)
        if (w->menuBar) return w->menuBar.get();
    return nullptr;
}

}  // namespace

// Searches depth first in item order and the first match wins. The answer for no match is -1,
// which leaves 0 usable as an item id.
int FindKeyEquivalent(Menu* menu, int code, int ch, int mods) {
    for (auto& item : menu->items) {
        if (item->separator) continue;
        // Both sides are masked with kModKeys, so a held mouse button does not spoil a match. The
        // typed character is lowered first, so an item must store its letter in lower case to be
        // found.
        if (item->key && item->key->code == code && (item->key->mods & kModKeys) == (mods & kModKeys) &&
            (code != kKeyChar || item->key->ch == ToLowerKeyChar(ch, mods)))
            return item->id;
        if (item->submenu)
            if (int id = FindKeyEquivalent(item->submenu.get(), code, ch, mods); id >= 0) return id;
    }
    return -1;
}

void InstallMenuInput(MenuInput input) { gMenuInput = input; }

// Sets the pointer and modifier state from an event that becomes current.
void ApplyState(Event& ev) {
    // Runs before the event is copied into the current slot, so handlers see the finished screen
    // position, modifiers and double-click flag. The handled flags are cleared too, which gives an
    // event that is queued again a fresh start.
    EventState& s = ES();
    ev.abs = AbsOf(ev);
    ev.keyHandled = ev.mouseHandled = ev.cursorHandled = ev.focusHandled = false;
    // Events that are not user input carry no key state worth keeping, so the last known modifiers
    // stay in force.
    if (IsUser(ev.type)) s.keyMods = ev.mods & kModKeys;
    if (ev.type == kEvPress) {
        s.buttons |= ButtonBit(ev.button);
        s.downAbs = ev.abs;
        const bool near = std::abs(ev.abs.x - s.lastPressAbs.x) <= kDoubleClickDistance &&
                          std::abs(ev.abs.y - s.lastPressAbs.y) <= kDoubleClickDistance;
        // Both limits are inclusive and the distance counts per axis: a second press 500 ms later
        // and 4 pixels off in x and in y still makes a double click, one after 501 ms does not.
        if (!ev.doubleClick && s.havePress && ev.button == s.lastPressButton && ev.window == s.lastPressWindow &&
            ev.time - s.lastPressTime <= kDoubleClickMs && near)
            ev.doubleClick = true;
        if (ev.doubleClick) {
            // Forgetting the press here makes a third quick press a single one again: presses at
            // 0, 200 and 400 ms give single, double, single.
            s.havePress = false;
        } else {
            s.havePress = true;
            s.lastPressButton = ev.button;
            s.lastPressTime = ev.time;
            s.lastPressAbs = ev.abs;
            s.lastPressWindow = ev.window;
        }
    } else if (ev.type == kEvRelease) {
        s.buttons &= ~ButtonBit(ev.button);
    }
    if (IsPointer(ev.type)) {
        s.lastAbs = ev.abs;
        s.lastWindow = ev.window;
    }
    if (IsUser(ev.type)) {
        // The buttons were updated above, so a press carries its own button's bit and a release no
        // longer does.
        ev.mods = s.keyMods | s.buttons;
        // WaitForInput measures from this time how long a headless track pass has gone without
        // input.
        s.lastInputTime = ev.time;
    } else {
        ev.mods = s.keyMods | s.buttons;
    }
}

Event& CurrentEvent() { return ES().current; }

void PresentDrawing() {
    // Loops over a copy, so a change to the list of open windows during Present does not
    // invalidate the iteration.
    for (Window* window : std::vector<Window*>(OpenWindows())) {
        if (TakeUnshownDrawing(window) && !window->minimized) CurrentBackend().Present(*window);
    }
}

Event IdleEvent() {
    EventState& s = ES();
    Event ev;
    ev.type = kEvIdle;
    ev.window = s.lastWindow;
    ev.abs = s.lastAbs;
    // The reverse of AbsOf, worked out from the window's place now, so the position stays right
    // when the window has moved since the last pointer event.
    if (ev.window)
        ev.pos = {static_cast<std::int16_t>(s.lastAbs.x - ev.window->box.x),
                  static_cast<std::int16_t>(s.lastAbs.y - ev.window->box.y)};
    ev.mods = s.keyMods | s.buttons;
    ev.time = clock::Now();
    return ev;
}

std::int64_t NextAlarmDue() {
    // INT64_MAX stands for no alarm; callers test for it or let std::min drop it.
    std::int64_t due = INT64_MAX;
    for (const Alarm& a : ES().alarms) due = std::min(due, a.due);
    return due;
}

bool FireOneDueAlarm() {
    EventState& s = ES();
    const std::int64_t now = clock::Now();
    auto best = s.alarms.end();
    // Picks the earliest due alarm; of two due at the same time, the one started first goes first
    // by its sequence number.
    for (auto it = s.alarms.begin(); it != s.alarms.end(); ++it)
        if (it->due <= now && (best == s.alarms.end() || it->due < best->due ||
                               (it->due == best->due && it->seq < best->seq)))
            best = it;
    if (best == s.alarms.end()) return false;
    Widget* w = best->widget;
    NotifyRecord record;
    record.alarmId = best->id;
    // The alarm goes before its widget is told, so it fires once and the handler may start the
    // same id again. Widget and id were copied above because the erase invalidates best.
    s.alarms.erase(best);
    w->Notify(kNfyAlarm, record);
    return true;
}

// Waits until there is something to do and answers what, leaving the dispatch to the caller. A
// negative idleAfterMs means the caller wants no idle steps; otherwise Waited::Idle also comes
// once that many milliseconds have passed.
Waited WaitForInput(int idleAfterMs) {
    EventState& s = ES();
    PresentDrawing();
    Backend& backend = CurrentBackend();
    backend.PollInput(0);
    const std::int64_t start = clock::Now();
    for (;;) {
        requests::Poll();  // requests from other processes are handled as they come
        if (!s.queue.empty()) return Waited::Event;
        // A watched program has ended: EVENT_ProcessNext reports it.
        if (CollectEndedPrograms() > 0) return Waited::Idle;
        const std::int64_t now = clock::Now();
        const std::int64_t due = NextAlarmDue();
        if (due <= now) return Waited::Alarm;
        // With a script playing, the script supplies input (whatever the
        // backend); it lets time pass with its waits.
        if (s.supplier) {
            // A true answer may mean that the script only let time pass, so the queue and the
            // alarms are looked at again. If neither has anything, Idle sends the caller round
            // once more.
            if (!s.supplier->Supply(Need::Input))
                throw NoInput("the script has no more input for the program (it ended without \"quit\")");
            if (!s.queue.empty()) return Waited::Event;
            if (NextAlarmDue() <= clock::Now()) return Waited::Alarm;
            return Waited::Idle;
        }
        if (backend.Interactive()) {
            // Waits are cut into short pieces so that requests are seen in time.
            std::int64_t timeout = due == INT64_MAX ? kRequestPollMs : std::min(due - now, kRequestPollMs);
            if (idleAfterMs >= 0) {
                // Counted from start and not from this piece of the wait, so cutting the wait up
                // does not stretch the idle delay: with a delay of 400 ms, 150 are left after a
                // first piece of 250.
                const std::int64_t idleLeft = std::max<std::int64_t>(0, start + idleAfterMs - now);
                timeout = std::min(timeout, idleLeft);
            }
            const bool got = backend.PollInput(static_cast<int>(std::min<std::int64_t>(timeout, INT32_MAX)));
            // A timeout may only be the end of one piece. Idle is reported once the full delay has
            // passed; otherwise the loop looks at requests, ended programs and alarms again.
            if (!got && idleAfterMs >= 0 && clock::Now() >= start + idleAfterMs && s.queue.empty()) return Waited::Idle;
            continue;
        }
        // Headless without a script: time moves on to the next alarm or the
        // next idle step of a track pass.
        if (due != INT64_MAX) {
            // The nearer of the two wins: with a delay of 50 ms, an alarm 200 ms away gives an
            // idle step after 50, while one 30 ms away is reached first.
            if (idleAfterMs >= 0 && due - now > idleAfterMs) {
                clock::WaitUntil(now + idleAfterMs);
                return Waited::Idle;
            }
            clock::WaitUntil(due);
            return Waited::Alarm;
        }
        if (idleAfterMs >= 0) {
            // Without this limit a pass waiting for a release that nobody can send would take idle
            // steps for ever.
            if (now - s.lastInputTime > kIdleLimitMs)
                throw NoInput("headless: a track pass has waited ten minutes of kit time for input that cannot come");
            // Moves at least 1 ms even for a delay of 0, so kit time keeps advancing towards the
            // limit above.
            clock::WaitUntil(now + std::max(idleAfterMs, 1));
            return Waited::Idle;
        }
        throw NoInput(
            "headless: the program waits for input, but nothing is queued, no alarm is pending and no script "
            "is playing");
    }
}

// The queue must not be empty.
Event Dequeue(bool compress) {
    EventState& s = ES();
    Event ev = s.queue.front().ev;
    s.queue.pop_front();
    // A run of moves ends at another window, at changed key modifiers or at any other type of
    // event, so no move is carried past a press. From move (1,1), move (2,2), press, move (3,3)
    // the first call answers move (2,2) and leaves the press at the front.
    if (compress && ev.type == kEvMove) {
        while (!s.queue.empty() && s.queue.front().ev.type == kEvMove && s.queue.front().ev.window == ev.window &&
               (s.queue.front().ev.mods & kModKeys) == (ev.mods & kModKeys)) {
            ev = s.queue.front().ev;
            s.queue.pop_front();
        }
    }
    return ev;
}

bool CompressionOn() {
    EventState& s = ES();
    // The innermost track pass decides; outside a pass, moves are compressed.
    return s.tracks.empty() ? true : s.tracks.back().compress;
}

void Dispatch(Event ev) {
    EventState& s = ES();
    // The finished event goes into the shared current slot, from which the EVENT_ and WGT_
    // functions read and in which they set the handled flags. cur refers to that slot, so a
    // dispatch nested in a handler changes what it shows.
    ApplyState(ev);
    s.current = ev;
    Event& cur = s.current;
    Window* window = cur.window;
    // Help and then the menus may swallow user input before any widget sees it, but a widget that
    // has seized events comes ahead of both.
    if (IsUser(cur.type) && !s.seized && TakeHelpInput(cur)) return;
    if (gMenuInput && IsUser(cur.type) && !s.seized && gMenuInput(cur)) return;

    switch (cur.type) {
        case kEvPress: {
            // A seizing widget gets the press whatever window it fell in, without the open and
            // modal tests below.
            Widget* target = s.seized;
            if (!target) {
                if (!window || !window->open) return;
                if (InputAllowed(window)) {
                    target = HitTest(window, cur.pos);
                } else {
                    // A press outside the modal window goes to the modal window.
                    target = ModalWindow();
                    if (!target) return;
                }
            }
            if (!target->IsEffectivelyEnabled()) return;
            target->Notify(kNfyPress);
            return;
        }
        case kEvRelease:
            return;
        case kEvWheel: {
            if (s.seized || !window || !window->open || !InputAllowed(window)) return;
            const int dx = cur.button == kWheelLeft ? -1 : cur.button == kWheelRight ? 1 : 0;
            const int dy = cur.button == kWheelUp ? -1 : cur.button == kWheelDown ? 1 : 0;
            // Offers the turn to the widget under the pointer and then outwards through its
            // parents until one takes it. A disabled widget is passed over and does not end the
            // walk.
            for (Object* o = HitTest(window, cur.pos); o; o = o->parent) {
                Widget* w = o->AsWidget();
                if (!w) break;
                if (w->IsEffectivelyEnabled() && w->Wheel(dx, dy)) return;
            }
            return;
        }
        case kEvMove: {
            Widget* target = s.seized;
            if (!target) {
                if (!window || !window->open || !InputAllowed(window)) return;
                target = HitTest(window, cur.pos);
            }
            if (s.hover != target) {
                Widget* old = s.hover;
                // Set before anyone is told, because the leave and enter handlers can run code
                // that moves the pointer state on or destroys the target, in which case
                // ForgetObject clears hover. Comparing hover with target after each step detects
                // this without touching the target.
                s.hover = target;
                if (old) old->Notify(kNfyLeave);
                if (s.hover == target) target->Notify(kNfyEnter);
            }
            if (s.hover != target) return;
            target->Notify(kNfyCursor);
            target->Notify(kNfyMouseOver);
            return;
        }
        case kEvKey: {
            // The order of choice is the seizing widget, the event's own target, the window's
            // focused widget, then the window itself. An event without a window goes to the active
            // one.
            Widget* target = s.seized ? s.seized : cur.target;
            if (!target) {
                if (!window) window = WIN_GetActiveWin();
                if (!window) return;
                target = window->focus ? window->focus : window;
            }
            Window* keyWindow = target->GetWindow();
            if (!s.seized && keyWindow && !InputAllowed(keyWindow)) {
                // Keys for a window shut out by a modal run are turned over to the modal window's
                // focus, or to that window when it has none.
                keyWindow = ModalWindow();
                if (!keyWindow) return;
                target = keyWindow->focus ? keyWindow->focus : keyWindow;
            }
            // A key meant for a disabled widget still reaches its window, so window-wide keys go
            // on working.
            if (!target->IsEffectivelyEnabled()) target = keyWindow ? keyWindow : target;
            const auto deliver = [&](int code) {
                target->Notify(code);
                // The window is the second chance and is skipped when it was the target, so that
                // it is not told twice. Handlers report through WGT_KeyHandled, which sets the
                // flag in s.current.
                if (!s.current.keyHandled && keyWindow && keyWindow != target) keyWindow->Notify(code);
                return s.current.keyHandled;
            };
            if (cur.keyCode != kKeyChar && deliver(kNfyNavKey)) return;
            if (deliver(kNfyKey)) return;
            // Alt and a letter that no widget took: the button whose label
            // marks that letter.
            if (keyWindow && cur.keyCode == kKeyChar && (cur.mods & (kModAlt | kModControl)) == kModAlt &&
                TakeMnemonic(keyWindow, cur.ch)) {
                // Reached with Alt held and Control up; a character typed with both, as AltGr
                // gives on some systems, goes on to the menu bar's key equivalents.
                s.current.keyHandled = true;
                return;
            }
            if (MenuBar* bar = BarFor(keyWindow)) {
                for (auto& menu : bar->menus) {
                    const int id = FindKeyEquivalent(menu.get(), s.current.keyCode, s.current.ch, s.current.mods);
                    if (id < 0) continue;
                    // Set before the command runs, so code it calls already finds the key handled.
                    // The return straight after matters too: the command may change the menus this
                    // loop walks.
                    s.current.keyHandled = true;
                    MBAR_Choose(bar, id);
                    return;
                }
            }
            return;
        }
        case kEvKeyUp:
            return;
        case kEvUpdate: {
            if (!window || !window->open) return;
            // Every shown widget draws the invalid area, clipped to it.
            if (!PaintInvalid(window)) return;
            // Present below shows everything drawn so far, so the mark is taken here to keep
            // PresentDrawing from presenting the same drawing again.
            TakeUnshownDrawing(window);
            // Tested again because painting runs widget code, which may have closed the window.
            if (window->open) CurrentBackend().Present(*window);
            return;
        }
        case kEvClose:
            // A close request for a window shut out by a modal run is dropped, not kept for later.
            if (window && window->open && InputAllowed(window)) window->Notify(kNfyClose);
            return;
        case kEvQuit:
            if (s.exitProc) s.exitProc();
            return;
        default:
            return;
    }
}

void PostEventFront(const Event& event) {
    EventState& s = ES();
    Event ev = event;
    ev.time = clock::Now();
    // Ahead of everything queued, so the next dequeue takes it first. Its time is set anew, like
    // that of any posted event.
    s.queue.push_front({ev, ++s.seq});
}

void QueueUpdate(Window* window) {
    EventState& s = ES();
    // One waiting update per window is enough, so several invalidations in a row lead to a single
    // paint.
    for (const Queued& q : s.queue)
        if (q.ev.type == kEvUpdate && q.ev.window == window) return;
    Event ev;
    ev.type = kEvUpdate;
    ev.window = window;
    ev.time = clock::Now();
    s.queue.push_back({ev, ++s.seq});
}

namespace {

// What the object room asks of the event loop.
[[maybe_unused]] const bool gInstalled = [] {
    // Runs during static setup and hands the object code its callbacks; the variable exists only
    // for this effect. The entries are matched by position, so their order must follow the
    // receiving struct.
    InstallWindowEvents({
        &QueueUpdate,
        &InputAllowed,
        &EndModalOf,
        &ForgetObject,
        [] { return EVENT_GetCurAbsLoc(); },
        [] { return EVENT_IsTracking(); },
        [] { return WIN_GetModalDepth(); },
    });
    return true;
}();

}  // namespace

}  // namespace kit::detail

namespace kit {

using detail::ES;

void PostEvent(const Event& event) {
    detail::EventState& s = ES();
    Event ev = event;
    ev.time = clock::Now();
    // Events and alarms draw their sequence numbers from one counter, so a number names a single
    // queue entry.
    s.queue.push_back({ev, ++s.seq});
}

std::size_t QueuedEventCount() { return ES().queue.size(); }

void ResetEvents() {
    detail::EventState& s = ES();
    // The supplier outlives the reset, so a script can go on feeding the next run. The rest of the
    // state, including the exit procedure, returns to its defaults; gMenuInput lies outside it and
    // stays installed.
    InputSupplier* supplier = s.supplier;
    s = detail::EventState{};
    s.supplier = supplier;
}

void SetInputSupplier(InputSupplier* supplier) { ES().supplier = supplier; }
InputSupplier* GetInputSupplier() { return ES().supplier; }

int FireDueAlarms() {
    // An alarm that a handler starts and that is already due fires in the same call and is
    // counted.
    int fired = 0;
    while (detail::FireOneDueAlarm()) ++fired;
    return fired;
}

// Must be called while the object is still alive, since AsWidget is called on it. The other state
// is matched by address alone.
void ForgetObject(Object* object) {
    detail::EventState& s = ES();
    std::erase_if(s.queue, [&](const detail::Queued& q) { return q.ev.window == object || q.ev.target == object; });
    std::erase_if(s.alarms, [&](const detail::Alarm& a) { return a.widget == object; });
    if (s.current.window == object) s.current.window = nullptr;
    if (s.current.target == object) s.current.target = nullptr;
    if (s.hover == object) s.hover = nullptr;
    if (s.seized == object) s.seized = nullptr;
    if (s.lastWindow == object) s.lastWindow = nullptr;
    // The press is forgotten as well, so a later window at the same address cannot complete its
    // double click.
    if (s.lastPressWindow == object) {
        s.lastPressWindow = nullptr;
        s.havePress = false;
    }
    // The entry stays in place without a widget, which leaves the nesting of track passes intact.
    for (detail::Track& t : s.tracks)
        if (t.widget == object) t.widget = nullptr;
    if (Widget* w = object->AsWidget()) detail::ForgetFocus(w);
    detail::ForgetHelpMode(object);
}

}  // namespace kit

using namespace kit::detail;

void EVENT_SetMainLoopExitProc(void (*proc)()) { ES().exitProc = proc; }

bool EVENT_IsPending() {
    // Looking also presents waiting drawing and polls for input, but nothing is dispatched.
    PresentDrawing();
    kit::requests::Poll();
    kit::CurrentBackend().PollInput(0);
    return !ES().queue.empty() || NextAlarmDue() <= kit::clock::Now();
}

void EVENT_ProcessNext() {
    FlushDisposed();
    // Each call dispatches at most one thing and then returns, with alarms ahead of ended programs
    // and those ahead of events, so a full queue cannot hold up a due alarm.
    if (FireOneDueAlarm()) return;
    if (kit::RunEndedProgramProcs() > 0) return;
    if (ES().queue.empty()) {
        const Waited waited = WaitForInput(-1);
        if (waited == Waited::Alarm) FireOneDueAlarm();
        // After an alarm or an idle wake-up there may be no event to dequeue; the caller's loop
        // simply calls again.
        if (waited != Waited::Event) return;
    }
    Dispatch(Dequeue(CompressionOn()));
}

void EVENT_ProcessPending() {
    PresentDrawing();
    FlushDisposed();
    kit::CurrentBackend().PollInput(0);
    // Only what is there now: dispatching may queue more (updates).
    std::size_t count = ES().queue.size();
    while (FireOneDueAlarm()) {
    }
    // Both tests are needed: one dequeue may take several compressed moves and a handler may drain
    // the queue itself, so the queue can run dry before count reaches 0.
    while (count > 0 && !ES().queue.empty()) {
        --count;
        Dispatch(Dequeue(CompressionOn()));
    }
}

void EVENT_Update() {
    EventState& s = ES();
    std::vector<kit::Event> updates;
    // All updates are taken out before the first is dispatched, so those that painting queues wait
    // for a later call. Other events keep their order.
    for (auto it = s.queue.begin(); it != s.queue.end();) {
        if (it->ev.type == kit::kEvUpdate) {
            updates.push_back(it->ev);
            it = s.queue.erase(it);
        } else {
            ++it;
        }
    }
    // Dispatch overwrites the current event. Putting it back lets a handler call this in the
    // middle of its work and still read its own event afterwards.
    const kit::Event saved = s.current;
    for (const kit::Event& ev : updates) Dispatch(ev);
    s.current = saved;
    PresentDrawing();
}

void EVENT_WaitDelay(int milliseconds) {
    PresentDrawing();  // what was drawn before the wait is seen during it
    if (milliseconds <= 0) return;
    const std::int64_t target = kit::clock::Now() + milliseconds;
    for (;;) {
        while (FireOneDueAlarm()) {
        }
        const std::int64_t now = kit::clock::Now();
        if (now >= target) return;
        // Sleeps to the nearer of the end and the next alarm: in a wait of 100 ms with an alarm
        // after 30, it wakes at 30, fires the alarm and goes on to 100. Queued events are left for
        // later.
        kit::clock::WaitUntil(std::min(target, NextAlarmDue()));
    }
}

int EVENT_GetType() { return ES().current.type; }
const kit::Event* EVENT_GetCurEvent() { return &ES().current; }
std::int64_t EVENT_GetTime(const kit::Event* event) { return event ? event->time : 0; }
int EVENT_KbUserGetMods() { return ES().current.mods; }
// The live state, where EVENT_KbUserGetMods gives the word as it was when the current event was
// dispatched.
int EVENT_KbGetMods() { return ES().keyMods | ES().buttons; }
int EVENT_KbUserGetCode() { return ES().current.keyCode; }
int EVENT_KbUserGetAsciiChar() { return ES().current.ch; }
bool EVENT_MouseUserIsClickDouble() { return ES().current.doubleClick; }
int EVENT_MouseUserGetButton() { return ES().current.button; }
kit::Point EVENT_GetCurAbsLoc() { return ES().current.abs; }
kit::Point EventQueryLastMouseAbsLoc() { return ES().lastAbs; }
// Every press sets downAbs, the second of a double click included; the double-click test keeps its
// own lastPressAbs.
kit::Point EventQueryLastPressAbsLoc() { return ES().downAbs; }

namespace {

const kit::Event* PeekFirst(bool (*match)(int type)) {
    EventState& s = ES();
    for (const Queued& q : s.queue) {
        if (match(q.ev.type)) {
            // Remembers the sequence number and not the place in the queue, so
            // EVENT_CxtCurSetKbEvHandled finds the event even after others were added or removed.
            // The pointer answered is good only while the event stays queued.
            s.lastPeeked = q.seq;
            return &q.ev;
        }
    }
    return nullptr;
}

}  // namespace

const kit::Event* EVENT_PeekUserEvent() {
    return PeekFirst([](int t) {
        // Wheel events are not reported here, although IsUser counts them as user input.
        return t == kit::kEvPress || t == kit::kEvRelease || t == kit::kEvMove || t == kit::kEvKey ||
               t == kit::kEvKeyUp;
    });
}

const kit::Event* EVENT_PeekKbEvent() {
    return PeekFirst([](int t) { return t == kit::kEvKey; });
}

const kit::Event* EVENT_PeekMouseEvent() {
    return PeekFirst([](int t) { return t == kit::kEvPress || t == kit::kEvRelease; });
}

void EVENT_CxtCurSetKbEvHandled(int handled) {
    EventState& s = ES();
    // A lastPeeked of 0 means that nothing is marked, so a second call without a new peek removes
    // nothing.
    if (!handled || s.lastPeeked == 0) return;
    std::erase_if(s.queue, [&](const Queued& q) { return q.seq == s.lastPeeked; });
    s.lastPeeked = 0;
}

void EVENT_CxtCurSetMouseEvHandled(int handled) { ES().current.mouseHandled = handled != 0; }

// This and the functions below work on the current event whichever widget is passed; ApplyState
// clears the flags for the next one.
void WGT_FocusHandled(kit::Widget*) { ES().current.focusHandled = true; }
void WGT_KeyHandled(kit::Widget*) { ES().current.keyHandled = true; }
bool WGT_IsKeyHandled(kit::Widget*) { return ES().current.keyHandled; }
void WGT_MouseHandled(kit::Widget*) { ES().current.mouseHandled = true; }
bool WGT_IsMouseHandled(kit::Widget*) { return ES().current.mouseHandled; }
void WGT_CursorHandled(kit::Widget*) { ES().current.cursorHandled = true; }
bool WGT_IsCursorHandled(kit::Widget*) { return ES().current.cursorHandled; }

void WGT_StartAlarm(kit::Widget* w, int id, int milliseconds) {
    if (!w) return;
    EventState& s = ES();
    // Starting an alarm that is already running replaces it, so a widget has at most one alarm per
    // id and the delay counts from now. A negative delay is taken as 0 and is due at once.
    std::erase_if(s.alarms, [&](const Alarm& a) { return a.widget == w && a.id == id; });
    s.alarms.push_back({w, id, kit::clock::Now() + std::max(milliseconds, 0), ++s.seq});
}

void WGT_StopAlarm(kit::Widget* w, int id) {
    std::erase_if(ES().alarms, [&](const Alarm& a) { return a.widget == w && a.id == id; });
}

void EVENT_SeizeEvents(kit::Widget* w, int on, int) {
    // Only one widget can hold the seizure: a new one replaces the old, and switching off ends it
    // whoever holds it. The last argument is not used, so keys are seized along with the pointer.
    ES().seized = on ? w : nullptr;
}

void EVENT_ReleaseEvents() { ES().seized = nullptr; }
