// Pop-up menus run as modal windows of the kit, their own undecorated
// top-level windows placed at the menu's origin and kept on the screen
// (flipped above or left of where they open from at the screen's edges; a
// menu taller than the screen scrolls): one menu view shows the items with
// the look of the menu bar's menus; a press outside, Escape or the close
// box dismiss the menu.
#include "kit/dialogs/DialogWindow.h"
#include "kit/draw/MenuLook.h"
#include "kit/objects/Backend.h"
#include "kit/objects/internal.h"
#include "kit/objects/menu.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"
#include "kit/widgets/mview.h"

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

bool Names(const MenuItem& item, const dialogs::PopUpAnswer& answer) {
    return (answer.label && item.label == *answer.label) || (answer.id && item.id == *answer.id);
}

Point Centre(const Rect& r) {
    return {static_cast<std::int16_t>(r.x + r.w / 2), static_cast<std::int16_t>(r.y + r.h / 2)};
}

// Queues the script's or the test driver's answer as a person's click on the
// item it names (or outside the menu); an answer naming an item of a
// submenu clicks its head and stays for the submenu.
void ClickAnswer(Window* window, MenuView* view, const dialogs::PopUpAnswer& answer) {
    namespace d = dialogs::detail;
    if (!answer.label && !answer.id) {
        d::ClickOutside(window);
        return;
    }
    const Menu& menu = *view->GetMenu();
    int pressed = -1;
    for (std::size_t i = 0; i < menu.items.size() && pressed < 0; ++i) {
        const MenuItem& item = *menu.items[i];
        if (item.visible && !item.separator && Names(item, answer)) pressed = static_cast<int>(i);
    }
    for (std::size_t i = 0; i < menu.items.size() && pressed < 0; ++i) {
        const MenuItem& item = *menu.items[i];
        if (item.visible && !item.separator && item.submenu && Holds(*item.submenu, answer)) {
            pressed = static_cast<int>(i);
            d::DS().popUpAnswers.push_front(answer);
        }
    }
    const std::string name = answer.label ? "\"" + *answer.label + "\"" : std::to_string(*answer.id);
    if (pressed < 0) throw std::invalid_argument("the pop-up menu has no item " + name);
    if (!menu.items[static_cast<std::size_t>(pressed)]->enabled)
        throw std::invalid_argument("the pop-up item " + name + " is disabled");
    // An item scrolled out of a long menu is scrolled to first, as a person would.
    view->ShowItem(pressed);
    d::ClickAt(window, Centre(view->ItemBox(pressed)));
}

MenuItem* Run(Menu& menu) {
    namespace d = dialogs::detail;
    auto& records = d::DS().popUps;
    const std::size_t recordIndex = records.size();
    dialogs::PopUpRecord record;
    for (auto& item : menu.items)
        if (item->visible) record.labels.push_back(item->separator ? "-" : item->label);
    records.push_back(record);

    auto made = MakeWidget("menuview");
    auto* view = dynamic_cast<MenuView*>(made.get());
    if (!view) throw std::logic_error("the menu view is not registered");
    view->resName = "Menu*MenuView";
    view->SetMenu(&menu, kMenuWidth);
    // Where it would leave the screen it flips above or left of what it
    // opens from (its anchor, or else its origin).
    const Rect& anchor = menu.anchor;
    const int flipBottom = anchor.Empty() ? menu.origin.y : anchor.y;
    const int flipRight = anchor.Empty() ? menu.origin.x : anchor.x + anchor.w;
    const Rect box = menulook::PlaceOnScreen(view->box, menu.origin, flipBottom, flipRight, CurrentBackend().ScreenSize());
    view->FitHeight(box.h);
    d::DialogBuilder builder("PopUp", menu.label, box, {-1, -1, true, {}});
    Window* window = builder.window;
    window->popUp = true;
    records[recordIndex].box = box;
    window->Add(std::move(made));
    WGT_GainFocus(view);
    // Shown before it asks for its answer, so that a script can take a
    // snapshot of the open menu.
    WIN_Show(window);

    int value = -1;
    Rect chosenBox;
    Rect placed;
    try {
        std::optional<dialogs::PopUpAnswer> answer = d::TakePopUpAnswer();
        // A script answers with a "popup" line, or works the menu with its
        // input lines as a person would.
        const bool scripted = !answer && d::AskScript(Need::PopUp, "the pop-up menu \"" + menu.label + "\"");
        if (scripted) answer = d::TakePopUpAnswer();
        if (answer) {
            records[recordIndex].answered = true;
            ClickAnswer(window, view, *answer);
        } else if (scripted) {
            records[recordIndex].answered = true;
        } else if (d::Headless()) {
            d::ClickOutside(window);
        }
        value = d::Run(window);
        chosenBox = view->ItemBox(value);
        placed = window->box;
        d::Close(window);
        if (!d::Headless()) records[recordIndex].answered = true;
    } catch (...) {
        d::Close(window);
        throw;
    }
    if (value < 0 || value >= static_cast<int>(menu.items.size())) return nullptr;
    MenuItem* chosen = menu.items[static_cast<std::size_t>(value)].get();
    records[recordIndex].chosenId = chosen->id;
    records[recordIndex].chosenLabel = chosen->label;
    if (chosen->submenu) {
        // The submenu opens beside its head, or left of the menu where the
        // screen ends.
        Menu& submenu = *chosen->submenu;
        submenu.origin = {static_cast<std::int16_t>(placed.x + placed.w - 2),
                          static_cast<std::int16_t>(placed.y + chosenBox.y - 1)};
        // Flipped, it ends at its head's bottom and at the menu's left.
        const int headBottom = placed.y + chosenBox.y + chosenBox.h + 1;
        submenu.anchor = {static_cast<std::int16_t>(placed.x + 2 - placed.w), static_cast<std::int16_t>(headBottom),
                          placed.w, 1};
        MenuItem* picked = Run(submenu);
        submenu.anchor = {};
        return picked;
    }
    return chosen;
}

[[maybe_unused]] const bool gInstalled = (InstallPopUpRunner(&Run), true);

}  // namespace
}  // namespace kit::detail
