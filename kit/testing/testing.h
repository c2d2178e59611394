// The test driver: what tests (and the script player) use instead of a
// person.  Input goes into the event queue like the backend's; the program
// takes it when it processes events.
#pragma once

#include "kit/dialogs/answers.h"
#include "kit/objects/object.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace kit::testing {

// Puts the kit in a known state: every window closed and freed, the queue,
// the answers, the records and the beep count emptied, the headless backend
// installed, the hand-driven clock at 0 and no script.
void Reset();

// The open window with that resource name (topmost first); none when absent.
Window* FindWindow(const std::string& name);
// A child of a window (depth first) by resource name; none when absent.
Widget* FindChild(Widget* parent, const std::string& name);

// Pointer input at a widget: at `at` in the widget's coordinates, or its centre.
struct Pointer {
    int button = 1;
    int mods = 0;  // 0x08 Shift, 0x10 Control, 0x20 Alt
    std::optional<Point> at;
    bool doubleClick = false;
};
void Press(Widget* w, const Pointer& p = {});
void Release(Widget* w, const Pointer& p = {});
void Move(Widget* w, const Pointer& p = {});
// One notch of the wheel over the widget: kWheelUp, kWheelDown, kWheelLeft
// or kWheelRight (the pointer's button is not used).
void Wheel(Widget* w, int way, const Pointer& p = {});
// A press and a release.
void Click(Widget* w, const Pointer& p = {});
// A key press for the widget (a window: for its focus).
void Key(Widget* w, int keyCode, int ch = 0, int mods = 0);
// One character key per character of the text.
void Type(Widget* w, const std::string& text, int mods = 0);
// Chooses a command of the window's menu bar (or its parent window's);
// answers whether it was chosen (the item exists, is visible and enabled).
bool ChooseMenu(Window* window, int id);
// A quit request of the display.
void Quit();
// Processes events until none is queued and no alarm is due.
void Drain();
// Advances the hand-driven clock; alarms that come due fire on the way.
void StepClock(int milliseconds);

// Answers for the next alert, file dialog and pop-up menu.
void AnswerAlert(int value);
void AnswerAlertButton(const std::string& label);
void AnswerFile(const std::string& path, const std::string& prompt = {});
void CancelFile(const std::string& prompt = {});
void ChoosePopUp(const std::string& label);
void ChoosePopUpId(int id);
void DismissPopUp();
const std::vector<dialogs::AlertRecord>& Alerts();
const std::vector<dialogs::FileRecord>& FileDialogs();
const std::vector<dialogs::PopUpRecord>& PopUps();

int Beeps();

// Makes a PTR_New call answer null, as when memory runs out: the next one, or
// the one after `succeeding` more calls.  A negative count, or Reset, cancels
// a failure not yet met.
void FailNextPtrNew(int succeeding = 0);
// Makes print jobs fail to write their PDF (as on a full disk) once `bytes`
// bytes went out.  A negative count, or Reset, cancels it.
void FailPrintWritesAfter(std::int64_t bytes);

// Plays a script file (the KIT_SCRIPT syntax) as the source of input.
// Throws kit::StartupError on a syntax error.
void PlayScript(const std::string& path);
void PlayScriptText(const std::string& text, const std::string& name);
void StopScript();

}  // namespace kit::testing
