/*
 * Runs alerts as modal windows and keeps the three stock ones. ALRTW_Process records the alert,
 * sizes a window to its text, shows it, and then finds who answers: a queued answer, a script or a
 * person. A queued answer becomes a click on its button, so it ends through the same modal run as
 * a person's press. The result goes into the record, into the alert's lastAnswer and back to the
 * caller; ALRTW_Terminate can still hand out lastAnswer afterwards.
 */
#include "kit/dialogs/alrtw.h"

#include "kit/backend/dsply.h"
#include "kit/dialogs/AlertIcon.h"
#include "kit/draw/TextWrap.h"
#include "kit/dialogs/DialogWindow.h"
#include "kit/draw/Look.h"
#include "kit/draw/Port.h"
#include "kit/draw/font.h"
#include "kit/objects/win.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace {

// Marked as stock, the alert is left alone by ALRTW_SetInfo and not deleted by ALRTW_Terminate,
// since it is a static object. `def` and `cancel` are answer values, not positions in `buttons`.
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
kit::AlertWindow gConfirm = MakeStock(2, kit::dialogs::kIconQuestion, {{"Cancel", 3}, {"No", 1}, {"Yes", 2}}, 2, 3);

constexpr int kMinWidth = 360;
constexpr int kMaxWidth = 560;

// The stock alerts are titled by their kind; one made by ALRTW_Create by its
// icon, so that an error says so in its title as well as in its icon.
const char* Title(const kit::AlertWindow& alert) {
    switch (alert.kind) {
        case 1: return "Warning";
        case 2: return "Confirm";
        case 3: break;
        default: return "Information";
    }
    switch (alert.icon) {
        case kit::dialogs::kIconQuestion: return "Question";
        case kit::dialogs::kIconWarning: return "Warning";
        case kit::dialogs::kIconCritical: return "Error";
        default: return "Information";
    }
}

}  // namespace

// These hold plain addresses, so they are set before any dynamic initialization runs; the alerts
// they point to are filled during it.
kit::AlertWindow* const ALRTW_DefInfoAlrtW = &gInfo;
kit::AlertWindow* const ALRTW_DefWarningAlrtW = &gWarning;
kit::AlertWindow* const ALRTW_DefConfirmAlrtW = &gConfirm;

int ALRTW_Process(kit::AlertWindow* alert, const std::string& text) {
    namespace d = kit::dialogs::detail;
    // No alert or no buttons gives 0 at once, before the beep and without a record.
    if (!alert || alert->buttons.empty()) return 0;
    DSPLY_Beep();

    auto& records = d::DS().alerts;
    // Kept as an index: a later push_back may move the records, which would leave a reference
    // dangling.
    const std::size_t recordIndex = records.size();
    kit::dialogs::AlertRecord record;
    record.kind = alert->kind;
    record.icon = alert->icon;
    record.title = Title(*alert);
    record.text = text;
    for (const auto& b : alert->buttons) record.buttons.push_back(b.label);
    records.push_back(record);

    // The alert is as wide as its longest line needs, within bounds; longer
    // lines wrap, and the alert grows to hold them (within the screen).
    const kit::Point screen = DSPLY_QueryExt();
    const int textLeft = 16 + kit::dialogs::kAlertIconSize + 14;
    const int buttonsWidth = 16 + 80 * static_cast<int>(alert->buttons.size()) + 8;
    const kit::Font* font = kit::DefaultFont();
    int natural = 0;
    // A wrap width of 1048576 keeps ordinary lines whole, so `natural` is the width of the longest
    // line as written. Rounding up keeps a fraction of a pixel from forcing a wrap later.
    for (const std::string& line : kit::WrapText(text, font, 1 << 20))
        natural = std::max(natural, static_cast<int>(std::ceil(kit::TextWidth(font, line))));
    // On a screen 1280 wide the width stays between 360 and 560; one 500 wide lowers the upper
    // bound to 460. The same textLeft and 16 are added here and taken off again for the wrap
    // below.
    const int width = std::clamp(std::max(textLeft + natural + 16, buttonsWidth), kMinWidth,
                                 std::min<int>(kMaxWidth, screen.x - 40));
    const std::vector<std::string> lines = kit::WrapText(text, font, width - textLeft - 16);
    const int lineHeight = static_cast<int>(std::ceil(kit::look::LineHeight(font)));
    const int textHeight = std::max<int>(kit::dialogs::kAlertIconSize, lineHeight * static_cast<int>(lines.size()));
    const int height = std::min<int>(16 + textHeight + 56, screen.y - 40);
    std::string shown;
    for (const std::string& line : lines) shown += (shown.empty() ? "" : "\n") + line;

    const kit::Rect box{static_cast<std::int16_t>((screen.x - width) / 2),
                        static_cast<std::int16_t>((screen.y - height) / 2), static_cast<std::int16_t>(width),
                        static_cast<std::int16_t>(height)};
    d::DialogBuilder builder("Alert", record.title, box, {alert->defaultAnswer, alert->cancelAnswer, false, {}});
    auto icon = std::make_unique<kit::dialogs::AlertIcon>(alert->icon);
    icon->resName = "Icon*IArea";
    icon->box = icon->resBox = {16, 16, kit::dialogs::kAlertIconSize, kit::dialogs::kAlertIconSize};
    builder.window->Add(std::move(icon));
    // The area takes height - 68, so it is 4 higher than the text unless the screen limits the
    // height.
    builder.Area("Text*TArea", shown,
                 {static_cast<std::int16_t>(textLeft), 16, static_cast<std::int16_t>(width - textLeft - 16),
                  static_cast<std::int16_t>(height - 16 - 52)});
    std::vector<kit::Widget*> buttons;
    int x = width - 16;
    // Placed from the right edge, the last button first: at a width of 360, three buttons stand at
    // x 264, 176 and 88. Each is inserted at the front, so `buttons` ends up in the order of
    // alert->buttons, and the index loops below can pair the two by position.
    for (auto it = alert->buttons.rbegin(); it != alert->buttons.rend(); ++it) {
        x -= 80;
        buttons.insert(buttons.begin(),
                       builder.Button(it->label + "*TButton", it->label, it->answer,
                                      {static_cast<std::int16_t>(x), static_cast<std::int16_t>(height - 38), 72, 24}));
        x -= 8;
    }
    kit::Window* window = builder.window;

    try {
        WIN_Show(window);  // a script's snapshots and lines find it open
        std::optional<kit::dialogs::AlertAnswer> answer = d::TakeAlertAnswer();
        bool operated = false;
        if (!answer && d::AskScript(kit::Need::Alert, "the alert \"" + text + "\"")) {
            answer = d::TakeAlertAnswer();
            operated = !answer;  // the script works the alert as a person would
        }
        if (answer) {
            kit::Widget* pressed = nullptr;
            for (std::size_t i = 0; i < buttons.size(); ++i) {
                const auto& b = alert->buttons[i];
                // An answer with a label is compared by label alone, any other by value. The loop
                // runs on after a match, so of equal buttons the last is pressed.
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
        } else if (d::Headless() && !operated) {
            // Nobody will answer, so the cancel button is clicked before the run starts; the
            // record's `answered` stays false.
            for (std::size_t i = 0; i < buttons.size(); ++i)
                if (alert->buttons[i].answer == alert->cancelAnswer) d::Click(window, buttons[i]);
        }
        const int value = d::Run(window);
        d::Close(window);
        if (!d::Headless() || operated) records[recordIndex].answered = true;  // a person answered
        records[recordIndex].answer = value;
        alert->lastAnswer = value;
        return value;
    } catch (...) {
        // Also closes the window when the queued answer names no button.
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
    // Read before the delete, which ends the alert's life; a stock alert stays usable.
    const int answer = alert->lastAnswer;
    if (!alert->stock) delete alert;
    return answer;
}
