// Pop-up menus run as modal windows of the kit: one button per visible item;
// a press outside, Escape or the close box dismiss the menu.
#include "kit/dialogs/DialogWindow.h"
#include "kit/objects/internal.h"
#include "kit/objects/menu.h"
#include "kit/objects/win.h"

#include <stdexcept>

namespace kit::detail {
namespace {

// Whether a menu or one of its submenus holds a visible item the answer names.
bool Holds(const Menu& menu, const dialogs::PopUpAnswer& answer) {
    for (const auto& item : menu.items) {
        if (!item->visible || item->separator) continue;
        if ((answer.label && item->label == *answer.label) || (answer.id && item->id == *answer.id)) return true;
        if (item->submenu && Holds(*item->submenu, answer)) return true;
    }
    return false;
}

MenuItem* Run(Menu& menu) {
    namespace d = dialogs::detail;
    auto& records = d::DS().popUps;
    const std::size_t recordIndex = records.size();
    dialogs::PopUpRecord record;
    std::vector<MenuItem*> shown;
    for (auto& item : menu.items) {
        if (!item->visible) continue;
        shown.push_back(item.get());
        record.labels.push_back(item->separator ? "-" : item->label);
    }
    records.push_back(record);

    int height = 0;
    for (MenuItem* item : shown) height += item->separator ? kMenuSeparatorHeight : kMenuItemHeight;
    const Rect box{menu.origin.x, menu.origin.y, static_cast<std::int16_t>(kMenuWidth),
                   static_cast<std::int16_t>(std::max(height, 1))};
    d::DialogBuilder builder("PopUp", menu.label, box, {-1, -1, true, {}});
    std::vector<Widget*> buttons(shown.size(), nullptr);
    int y = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        MenuItem* item = shown[i];
        const int h = item->separator ? kMenuSeparatorHeight : kMenuItemHeight;
        if (!item->separator)
            buttons[i] = builder.Button(item->label + "*MItem", item->label, static_cast<int>(i),
                                        {0, static_cast<std::int16_t>(y), static_cast<std::int16_t>(kMenuWidth),
                                         static_cast<std::int16_t>(h)},
                                        item->enabled);
        y += h;
    }
    Window* window = builder.window;
    // Shown before it asks for its answer, so that a script can take a
    // snapshot of the open menu.
    WIN_Show(window);

    int value = -1;
    try {
        std::optional<dialogs::PopUpAnswer> answer = d::TakePopUpAnswer();
        if (!answer && d::AskScript(Need::PopUp, "the pop-up menu \"" + menu.label + "\""))
            answer = d::TakePopUpAnswer();
        if (answer) {
            records[recordIndex].answered = true;
            if (!answer->label && !answer->id) {
                d::ClickOutside(window);
            } else {
                Widget* pressed = nullptr;
                for (std::size_t i = 0; i < shown.size() && !pressed; ++i) {
                    if (!buttons[i]) continue;
                    if ((answer->label && shown[i]->label == *answer->label) ||
                        (answer->id && shown[i]->id == *answer->id))
                        pressed = buttons[i];
                }
                // An answer that names an item of a submenu opens the
                // submenu, which takes the same answer.
                for (std::size_t i = 0; i < shown.size() && !pressed; ++i) {
                    if (buttons[i] && shown[i]->submenu && Holds(*shown[i]->submenu, *answer)) {
                        pressed = buttons[i];
                        d::DS().popUpAnswers.push_front(*answer);
                    }
                }
                const std::string name = answer->label ? "\"" + *answer->label + "\"" : std::to_string(*answer->id);
                if (!pressed) throw std::invalid_argument("the pop-up menu has no item " + name);
                if (!pressed->enabled) throw std::invalid_argument("the pop-up item " + name + " is disabled");
                d::Click(window, pressed);
            }
        } else if (d::Headless()) {
            d::ClickOutside(window);
        }
        value = d::Run(window);
        d::Close(window);
        if (!d::Headless()) records[recordIndex].answered = true;
    } catch (...) {
        d::Close(window);
        throw;
    }
    if (value < 0 || value >= static_cast<int>(shown.size())) return nullptr;
    MenuItem* chosen = shown[static_cast<std::size_t>(value)];
    records[recordIndex].chosenId = chosen->id;
    records[recordIndex].chosenLabel = chosen->label;
    if (chosen->submenu) {
        int offset = 0;
        for (int i = 0; i < value; ++i)
            offset += shown[static_cast<std::size_t>(i)]->separator ? kMenuSeparatorHeight : kMenuItemHeight;
        chosen->submenu->origin = {static_cast<std::int16_t>(menu.origin.x + kMenuWidth),
                                   static_cast<std::int16_t>(menu.origin.y + offset)};
        return Run(*chosen->submenu);
    }
    return chosen;
}

[[maybe_unused]] const bool gInstalled = (InstallPopUpRunner(&Run), true);

}  // namespace
}  // namespace kit::detail
