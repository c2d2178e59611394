/*
 * Drives the kit without a person: pointer, key and quit actions become events in the queue,
 * dialog answers are queued ahead of the dialogs, and a script can be installed as the input
 * supplier. The event functions only post; nothing is handled until the program or Drain processes
 * the queue. This code owns the current script player, while the event side holds just a plain
 * pointer to it, so the two must change together.
 */
#include "kit/testing/testing.h"

#include "kit/objects/Backend.h"
#include "kit/backend/dsply.h"
#include "kit/core/err.h"
#include "kit/core/ptr.h"
#include "kit/core/time.h"
#include "kit/draw/Look.h"
#include "kit/platform/clipboard.h"
#include "kit/dialogs/internal.h"
#include "kit/events/event.h"
#include "kit/objects/internal.h"
#include "kit/objects/menu.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"
#include "kit/testing/ScriptPlayer.h"

#include <fstream>
#include <sstream>

namespace kit::testing {
namespace {

std::unique_ptr<ScriptPlayer>& Player() {
    // The holder is allocated and never freed, so no player is destroyed by static destruction at
    // exit; StopScript is what ends one.
    static auto* player = new std::unique_ptr<ScriptPlayer>;
    return *player;
}

void PostPointer(int type, Widget* w, const Pointer& p) {
    if (!w) return;
    Window* window = w->GetWindow();
    if (!window) return;
    // A widget of 80 by 20 is hit at 40, 10 by default. The point is then converted from widget to
    // absolute to window coordinates, the form in which the event carries it.
    Point at = p.at ? *p.at : Point{static_cast<std::int16_t>(w->box.w / 2), static_cast<std::int16_t>(w->box.h / 2)};
    WGT_ConvertWgtToAbs(w, at);
    WGT_ConvertAbsToWgt(window, at);
    Event ev;
    ev.type = type;
    ev.window = window;
    ev.pos = at;
    ev.button = p.button;
    ev.mods = p.mods;
    // The mark is kept on presses only, whatever the caller passes for other types.
    ev.doubleClick = p.doubleClick && type == kEvPress;
    PostEvent(ev);
}

}  // namespace

// Windows are disposed of while their old backend is still installed, and events are emptied after
// that, before the new headless backend and a clock at 0 come in.
void Reset() {
    StopScript();
    detail::DisposeAll();
    ResetEvents();
    detail::ResetDialogs();
    InstallBackend(std::make_unique<HeadlessBackend>());
    clock::UseManual(0);
    ResetBeepCount();
    DSPLY_SetLook(look::kStartLook);
    detail::FailPtrNewAfter(-1);
    detail::FailPrintWritesAfter(-1);
}

void FailPrintWritesAfter(std::int64_t bytes) { detail::FailPrintWritesAfter(bytes); }

void FailNextPtrNew(int succeeding) { detail::FailPtrNewAfter(succeeding); }

Window* FindWindow(const std::string& name) { return WIN_FindOpen(name); }

Widget* FindChild(Widget* parent, const std::string& name) { return PANEL_FindChild(parent, name); }

void Press(Widget* w, const Pointer& p) { PostPointer(kEvPress, w, p); }
void Release(Widget* w, const Pointer& p) { PostPointer(kEvRelease, w, p); }
void Move(Widget* w, const Pointer& p) { PostPointer(kEvMove, w, p); }

void Wheel(Widget* w, int way, const Pointer& p) {
    Pointer notch = p;
    // A wheel event carries its direction in the button field, so a button set by the caller is
    // overwritten.
    notch.button = way;
    PostPointer(kEvWheel, w, notch);
}

void Click(Widget* w, const Pointer& p) {
    Press(w, p);
    Pointer release = p;
    release.doubleClick = false;
    Release(w, release);
}

void Key(Widget* w, int keyCode, int ch, int mods) {
    if (!w) return;
    Event ev;
    ev.type = kEvKey;
    ev.window = w->GetWindow();
    // A key sent to a window itself names no target widget. The character is kept only with
    // kKeyChar and is 0 for other key codes.
    ev.target = w->AsWindow() ? nullptr : w;
    ev.keyCode = keyCode;
    ev.ch = keyCode == kKeyChar ? ch : 0;
    ev.mods = mods;
    if (ev.window) {
        // Key events also carry the last mouse position, relative to the window: a mouse at 130,
        // 90 and a window at 100, 50 give 30, 40.
        const Point abs = EventQueryLastMouseAbsLoc();
        ev.pos = {static_cast<std::int16_t>(abs.x - ev.window->box.x),
                  static_cast<std::int16_t>(abs.y - ev.window->box.y)};
    }
    PostEvent(ev);
}

void Type(Widget* w, const std::string& text, int mods) {
    // Goes byte by byte, unsigned, so that a byte of 0xE9 arrives as 233 and not as a negative
    // number.
    for (unsigned char c : text) Key(w, kKeyChar, c, mods);
}

bool ChooseMenu(Window* window, int id) {
    // Climbs from the window to its parents and stops at the first menu bar, even when that bar
    // refuses the command.
    for (Window* w = window; w; w = w->parentWindow)
        if (MenuBar* bar = WIN_GetMenuBar(w)) return MBAR_Choose(bar, id);
    return false;
}

void Quit() {
    Event ev;
    ev.type = kEvQuit;
    PostEvent(ev);
}

// The queue is asked anew each time, so events posted by a handler are processed as well.
void Drain() {
    while (EVENT_IsPending()) EVENT_ProcessNext();
}

void StepClock(int milliseconds) { EVENT_WaitDelay(milliseconds); }

void AnswerAlert(int value) { dialogs::QueueAlertAnswer({value, {}}); }
void AnswerAlertButton(const std::string& label) { dialogs::QueueAlertAnswer({0, label}); }
void AnswerFile(const std::string& path, const std::string& prompt) { dialogs::QueueFileAnswer({prompt, path}); }
void CancelFile(const std::string& prompt) { dialogs::QueueFileAnswer({prompt, std::nullopt}); }
void ChoosePopUp(const std::string& label) { dialogs::QueuePopUpAnswer({label, std::nullopt}); }
void ChoosePopUpId(int id) { dialogs::QueuePopUpAnswer({std::nullopt, id}); }
void DismissPopUp() { dialogs::QueuePopUpAnswer({}); }
const std::vector<dialogs::AlertRecord>& Alerts() { return dialogs::Alerts(); }
const std::vector<dialogs::FileRecord>& FileDialogs() { return dialogs::FileDialogs(); }
const std::vector<dialogs::PopUpRecord>& PopUps() { return dialogs::PopUps(); }

int Beeps() { return BeepCount(); }


void PlayScriptText(const std::string& text, const std::string& name) {
    // Built first, so a syntax error leaves the earlier script in place. The supplier is then
    // switched before the old player is destroyed, and so never points to a deleted one.
    auto player = std::make_unique<ScriptPlayer>(text, name);
    SetInputSupplier(player.get());
    Player() = std::move(player);
}

void PlayScript(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw StartupError("the script \"" + path + "\" (KIT_SCRIPT) cannot be read");
    std::stringstream text;
    text << in.rdbuf();
    PlayScriptText(text.str(), path);
}

void StopScript() {
    // Detaches the player before deleting it, and leaves a supplier that someone else has set
    // alone.
    if (GetInputSupplier() == Player().get()) SetInputSupplier(nullptr);
    Player().reset();
}

}  // namespace kit::testing
