// ALRTW_ alerts.
//
// An alert is a modal window with its icon, a text and one button per
// answer.  It beeps when it opens and shows its text literally (a "%s" in it
// is shown as "%s"); long lines wrap and the alert grows to hold them.  Its
// answer is the value of the button that ended it; Return or Enter choose
// the default button, Escape and the close box the cancel button.
//
// Headless (and whenever the test driver has queued an answer) the next
// queued answer presses its button; with a script playing, the script's next
// line must be the answer, or a line of input at the alert, which then runs
// as for a person.  With no answer and no script, the cancel button ends the
// alert (the only button when it has no cancel button), and the record says
// that nobody answered.  Every alert is recorded (kit/testing).
#pragma once

#include <string>
#include <vector>

namespace kit {

struct AlertButton {
    std::string label;
    int answer = 0;
};

class AlertWindow {
public:
    int kind = 0;          // 0 information, 1 warning, 2 confirmation, 3 made by ALRTW_Create
    int icon = 0;          // 0 information, 1 question, 2 warning, 3 critical
    std::vector<AlertButton> buttons;
    int defaultAnswer = 0;  // Return, Enter
    int cancelAnswer = 0;   // Escape, close box, nobody answering
    int lastAnswer = 0;
    bool stock = false;
};

}  // namespace kit

// Stock alerts: information (one "OK", answer 1), warning ("OK" 4, "Cancel"
// 3), confirmation ("Yes" 2, "No" 1, "Cancel" 3, with the question icon).
extern kit::AlertWindow* const ALRTW_DefInfoAlrtW;
extern kit::AlertWindow* const ALRTW_DefWarningAlrtW;
extern kit::AlertWindow* const ALRTW_DefConfirmAlrtW;

// Runs the alert modally with the text and answers the pressed button's value.
int ALRTW_Process(kit::AlertWindow* alert, const std::string& text);
// A new alert; ALRTW_SetInfo gives it one button (answer 1) and an icon kind,
// which also titles it: "Information", "Question", "Warning" or "Error".
kit::AlertWindow* ALRTW_Create();
void ALRTW_SetInfo(kit::AlertWindow* alert, const std::string& button, int iconKind);
// Disposes an alert made by ALRTW_Create and answers its last answer.
int ALRTW_Terminate(kit::AlertWindow* alert);
