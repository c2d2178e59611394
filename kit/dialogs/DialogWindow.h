// The modal windows that the kit builds for its own dialogs (alerts, file
// dialogs, pop-up menus), and the queues of answers for them.
#pragma once

#include "kit/dialogs/answers.h"
#include "kit/events/event.h"
#include "kit/objects/object.h"

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kit::dialogs::detail {

struct DialogKeys {
    int defaultValue = 0;      // Return, Enter
    int cancelValue = 0;       // Escape, the close box
    bool outsideCancels = false;  // a press outside the window cancels (pop-up menus)
    std::vector<Widget*> tabOrder;  // Tab and Shift+Tab move the keyboard focus along it
};

struct DialogState {
    std::deque<AlertAnswer> alertAnswers;
    std::deque<FileAnswer> fileAnswers;
    std::deque<PopUpAnswer> popUpAnswers;
    std::vector<AlertRecord> alerts;
    std::vector<FileRecord> files;
    std::vector<PopUpRecord> popUps;
    std::map<Window*, DialogKeys> keys;
    std::string currentDir;
};

DialogState& DS();

// Builds a modal window of the kit's own, placed at `box` on the screen.
class DialogBuilder {
public:
    DialogBuilder(const std::string& name, const std::string& title, Rect box, const DialogKeys& keys);
    Widget* Area(const std::string& name, const std::string& text, Rect box);
    Widget* Field(const std::string& name, const std::string& text, Rect box);
    // A button whose click ends the run with `value`.
    Widget* Button(const std::string& name, const std::string& label, int value, Rect box, bool enabled = true);
    Window* window = nullptr;
};

// The widgets that Tab (forward) and Shift+Tab (back) give the keyboard
// focus to, in order; a text field that gets it has its text selected.
void SetTabOrder(Window* window, std::vector<Widget*> order);

// Queues a click on the widget (press and release at its centre) at the head
// of the event queue.
void Click(Window* window, Widget* widget);
// Queues a click at a point of the window's client area.
void ClickAt(Window* window, Point pos);
// Queues a press and a release just outside the window.
void ClickOutside(Window* window);
// Runs the window modally; the caller closes it with Close.
int Run(Window* window);
void Close(Window* window);

// Whether no person can answer (the backend is not interactive).
bool Headless();
// Asks the script (whatever the backend) for an answer of that kind; answers
// whether it gave one.  Without a script, false.  With a script that does not answer, throws
// NoInput with `what` in the message.
bool AskScript(Need need, const std::string& what);

std::optional<AlertAnswer> TakeAlertAnswer();
std::optional<FileAnswer> TakeFileAnswer(const std::string& prompt);
std::optional<PopUpAnswer> TakePopUpAnswer();

}  // namespace kit::dialogs::detail
