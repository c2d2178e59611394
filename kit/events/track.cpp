// Track passes: the pointer followed while a button is down (or up).
#include "kit/events/event.h"
#include "kit/events/state.h"

using namespace kit::detail;

namespace {

bool IsUserType(int type) {
    return type == kit::kEvPress || type == kit::kEvRelease || type == kit::kEvMove || type == kit::kEvKey ||
           type == kit::kEvKeyUp;
}

void Begin(kit::Widget* w, bool down) {
    EventState& s = ES();
    Track t;
    t.widget = w;
    t.down = down;
    // A pass while the button is down has nothing to follow when no button
    // is, unless a track-down procedure (installed next) keeps it going.
    t.noButton = down && (s.buttons & kit::kModButtons) == 0;
    s.tracks.push_back(t);
}

// The step that has just become current: the procedure's say, and the end of
// the pass at the release (down) or the press (up).
bool Step(std::size_t index) {
    EventState& s = ES();
    if (s.tracks[index].proc && !s.tracks[index].proc()) {
        s.tracks[index].ended = true;
        return false;
    }
    Track& t = s.tracks[index];
    const int type = s.current.type;
    // With a procedure installed, the procedure decides when the pass ends.
    if (t.down && !t.proc && type == kit::kEvRelease && (s.buttons & kit::kModButtons) == 0) t.ended = true;
    if (!t.down && type == kit::kEvPress) t.ended = true;
    return true;
}

bool Next() {
    EventState& s = ES();
    if (s.tracks.empty()) return false;
    const std::size_t index = s.tracks.size() - 1;
    PresentDrawing();  // the feedback of the last step
    if (s.tracks[index].noButton && !s.tracks[index].proc) s.tracks[index].ended = true;
    s.tracks[index].noButton = false;
    if (s.tracks[index].ended) return false;
    for (;;) {
        if (FireOneDueAlarm()) continue;
        if (s.queue.empty()) {
            const Waited waited = WaitForInput(s.tracks[index].delay);
            if (waited == Waited::Alarm) continue;
            if (waited == Waited::Idle) {
                s.current = IdleEvent();
                return Step(index);
            }
        }
        const int type = s.queue.front().ev.type;
        if (type == kit::kEvUpdate) {
            // Drawing goes on while tracking; the step stays current.
            const kit::Event saved = s.current;
            Dispatch(Dequeue(false));
            s.current = saved;
            continue;
        }
        if (!IsUserType(type)) {
            // A close or quit request ends the pass and waits in the queue.
            s.tracks[index].ended = true;
            return false;
        }
        kit::Event ev = Dequeue(s.tracks[index].compress);
        ApplyState(ev);
        s.current = ev;
        return Step(index);
    }
}

void End() {
    EventState& s = ES();
    if (!s.tracks.empty()) s.tracks.pop_back();
}

Track* Top() {
    EventState& s = ES();
    return s.tracks.empty() ? nullptr : &s.tracks.back();
}

}  // namespace

void EVENT_TrackDownBegin(kit::Widget* w) { Begin(w, true); }
bool EVENT_TrackDown() { return Next(); }
void EVENT_TrackDownEnd() { End(); }
void EVENT_TrackUpBegin(kit::Widget* w) { Begin(w, false); }
bool EVENT_TrackUp() { return Next(); }
void EVENT_TrackUpEnd() { End(); }

void EVENT_CxtCurSetTrackDownProc(int (*proc)()) {
    if (Track* t = Top()) t->proc = proc;
}

void EVENT_CxtCurSetMouseMoveCmprsn(int on) {
    if (Track* t = Top()) t->compress = on != 0;
}

void EVENT_CxtCurSetBlocking(int on) {
    if (Track* t = Top()) t->blocking = on != 0;
}

void EVENT_CxtCurSetTrackDelay(int milliseconds) {
    if (Track* t = Top()) t->delay = milliseconds > 0 ? milliseconds : 1;
}

bool EVENT_IsTracking() { return !ES().tracks.empty(); }

void EVENT_RepostCurrent() {
    EventState& s = ES();
    const kit::Event ev = s.current;
    if (ev.type == kit::kEvIdle) return;
    // Seen again, a press must not make a double click with itself.
    if (ev.type == kit::kEvPress && !ev.doubleClick) s.havePress = false;
    s.queue.push_front({ev, ++s.seq});
}

bool EVENT_TrackPressOver(kit::Widget* w) {
    auto over = [w] {
        const kit::Point p = EVENT_GetCurAbsLoc();
        const kit::Point o = w->AbsOrigin();
        return p.x >= o.x && p.y >= o.y && p.x < o.x + w->box.w && p.y < o.y + w->box.h;
    };
    bool released = false;
    bool inside = over();
    EVENT_TrackDownBegin(w);
    while (EVENT_TrackDown()) {
        inside = over();
        released = (EVENT_KbUserGetMods() & kit::kModButtons) == 0;
    }
    EVENT_TrackDownEnd();
    return released && inside && w->IsEffectivelyEnabled();
}
