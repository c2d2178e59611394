#include "kit/dialogs/alrtw.h"

#include "kit/backend/dsply.h"
#include "kit/dialogs/DialogWindow.h"

#include <algorithm>
#include <stdexcept>

namespace {

kit::AlertWindow MakeStock(int kind, int icon, std::vector<kit::AlertButton> buttons, int def, int cancel) {
    kit::AlertWindow a;
    a.kind = kind;
    a.icon = icon;
    a.buttons = std::move(buttons);
    a.defaultAnswer = def;
    a.cancelAnswer = cancel;
    a.stock = true;
    return a;
}

kit::AlertWindow gInfo = MakeStock(0, 0, {{"OK", 1}}, 1, 1);
kit::AlertWindow gWarning = MakeStock(1, 2, {{"Cancel", 3}, {"OK", 4}}, 4, 3);
kit::AlertWindow gConfirm = MakeStock(2, 2, {{"Cancel", 3}, {"No", 1}, {"Yes", 2}}, 2, 3);

const char* Title(int kind) {
    switch (kind) {
        case 1: return "Warning";
        case 2: return "Confirm";
        default: return "Information";
    }
}

}  // namespace

kit::AlertWindow* const ALRTW_DefInfoAlrtW = &gInfo;
kit::AlertWindow* const ALRTW_DefWarningAlrtW = &gWarning;
kit::AlertWindow* const ALRTW_DefConfirmAlrtW = &gConfirm;

int ALRTW_Process(kit::AlertWindow* alert, const std::string& text) {
    namespace d = kit::dialogs::detail;
    if (!alert || alert->buttons.empty()) return 0;
    DSPLY_Beep();

    auto& records = d::DS().alerts;
    const std::size_t recordIndex = records.size();
    kit::dialogs::AlertRecord record;
    record.kind = alert->kind;
    record.icon = alert->icon;
    record.text = text;
    for (const auto& b : alert->buttons) record.buttons.push_back(b.label);
    records.push_back(record);

    // Size: the text's lines (long ones wrap at about 50 characters), the buttons below.
    int lines = 1;
    int run = 0;
    for (char c : text) {
        if (c == '\n' || ++run > 50) {
            ++lines;
            run = 0;
        }
    }
    const int width = 360;
    const int height = std::min(700, 76 + 16 * lines);
    const kit::Point screen = DSPLY_QueryExt();
    const kit::Rect box{static_cast<std::int16_t>((screen.x - width) / 2),
                        static_cast<std::int16_t>((screen.y - height) / 2), static_cast<std::int16_t>(width),
                        static_cast<std::int16_t>(height)};
    d::DialogBuilder builder("Alert", Title(alert->kind), box,
                             {alert->defaultAnswer, alert->cancelAnswer, false});
    builder.Area("Text*TArea", text, {16, 12, static_cast<std::int16_t>(width - 32), static_cast<std::int16_t>(16 * lines)});
    std::vector<kit::Widget*> buttons;
    int x = width - 16;
    for (auto it = alert->buttons.rbegin(); it != alert->buttons.rend(); ++it) {
        x -= 80;
        buttons.insert(buttons.begin(),
                       builder.Button(it->label + "*TButton", it->label, it->answer,
                                      {static_cast<std::int16_t>(x), static_cast<std::int16_t>(height - 36), 72, 24}));
        x -= 8;
    }
    kit::Window* window = builder.window;

    try {
        std::optional<kit::dialogs::AlertAnswer> answer = d::TakeAlertAnswer();
        if (!answer && d::AskScript(kit::Need::Alert, "the alert \"" + text + "\""))
            answer = d::TakeAlertAnswer();
        if (answer) {
            kit::Widget* pressed = nullptr;
            for (std::size_t i = 0; i < buttons.size(); ++i) {
                const auto& b = alert->buttons[i];
                if (answer->button.empty() ? b.answer == answer->value : b.label == answer->button)
                    pressed = buttons[i];
            }
            if (!pressed) {
                std::string names;
                for (const auto& b : alert->buttons)
                    names += (names.empty() ? "" : ", ") + b.label + " (" + std::to_string(b.answer) + ")";
                throw std::invalid_argument(
                    "the queued answer " +
                    (answer->button.empty() ? std::to_string(answer->value) : "\"" + answer->button + "\"") +
                    " is not a button of the alert \"" + text + "\": " + names);
            }
            records[recordIndex].answered = true;
            d::Click(window, pressed);
        } else if (d::Headless()) {
            for (std::size_t i = 0; i < buttons.size(); ++i)
                if (alert->buttons[i].answer == alert->cancelAnswer) d::Click(window, buttons[i]);
        }
        const int value = d::Run(window);
        d::Close(window);
        if (!d::Headless()) records[recordIndex].answered = true;  // a person answered
        records[recordIndex].answer = value;
        alert->lastAnswer = value;
        return value;
    } catch (...) {
        d::Close(window);
        throw;
    }
}

kit::AlertWindow* ALRTW_Create() {
    auto* alert = new kit::AlertWindow;
    alert->kind = 3;
    alert->buttons = {{"OK", 1}};
    alert->defaultAnswer = alert->cancelAnswer = 1;
    return alert;
}

void ALRTW_SetInfo(kit::AlertWindow* alert, const std::string& button, int iconKind) {
    if (!alert || alert->stock) return;
    alert->buttons = {{button, 1}};
    alert->defaultAnswer = alert->cancelAnswer = 1;
    alert->icon = iconKind;
}

int ALRTW_Terminate(kit::AlertWindow* alert) {
    if (!alert) return 0;
    const int answer = alert->lastAnswer;
    if (!alert->stock) delete alert;
    return answer;
}
