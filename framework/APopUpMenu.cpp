/*
 * Opens a menu at a given point and lets the caller ask afterwards what was chosen. PopUp stores
 * the point and the item index and then runs the menu; when the kit announces the placing, Notify
 * calls PlaceMenu, which works from those stored values. The font and colour functions stand apart
 * from this and change one shared hidden widget.
 */
#include "framework/APopUpMenu.h"

#include "kit/events/event.h"
#include "kit/core/keys.h"
#include "kit/objects/menu.h"
#include "kit/objects/wgt.h"

namespace {

constexpr int kOpenAtOrigin = 4;

// What the hidden style widget carries: the wrappers hold the references,
// the widget only points at their kit objects.
struct PopUpStyle {
    kit::Widget* widget = nullptr;
    AFont font;
    AColor color;
};

PopUpStyle& Style() {
    static PopUpStyle style;
    if (style.widget == nullptr) style.widget = WGT_Create();
    return style;
}

}  // namespace

APopUpMenu::APopUpMenu(ACommandHandler* nextHandler, const std::string& module,
                       const std::string& name)
    : AMenu(nextHandler, module, name) {}

APopUpMenu::APopUpMenu(ACommandHandler* nextHandler) : AMenu(nextHandler) {}

std::intptr_t APopUpMenu::Notify(int code) {
    // Placing is answered here alone; the base class does not see this code.
    if (code == kit::kNfyMenuPlace) {
        PlaceMenu();
        return 0;
    }
    const std::intptr_t answer = AMenu::Notify(code);
    if (code == kit::kNfyCreated) SetPositionMode();
    return answer;
}

void APopUpMenu::SetPositionMode() {
    if (kit::Menu* menu = GetKitMenu()) MENU_SetPosMode(menu, kOpenAtOrigin);
}

void APopUpMenu::PlaceMenu() {
    kit::Menu* menu = GetKitMenu();
    if (menu == nullptr) return;
    kit::Point origin = fOrigin;
    if (fItemIndex != -1) {
        // The box is asked of the current item, so the first item is made current before its
        // height is taken.
        MENU_GoIndex(menu, 0);
        const int itemHeight = MENU_CurGetBox(menu).h;
        // With origin y 200, an item height of 18 and index 3 the menu starts at 146, which puts
        // the fourth item's top at 200 if the items are equally high.
        origin.y = static_cast<std::int16_t>(origin.y - itemHeight * fItemIndex);
    }
    MENU_SetMenuOrigin(menu, origin);
}

void APopUpMenu::PopUp(kit::Point origin, std::int16_t itemIndex) {
    // Both values must be stored before the menu opens, since PlaceMenu reads them while it is
    // opening.
    fOrigin = origin;
    fItemIndex = itemIndex;
    SetPositionMode();
    if (kit::Menu* menu = GetKitMenu()) MENU_OpenProcess(menu);
    EVENT_CxtCurSetMouseEvHandled(1);
    Invalidate(nullptr);
}

int APopUpMenu::GetChosenId() {
    kit::Menu* menu = GetKitMenu();
    return menu != nullptr ? MENU_ChosenGetId(menu) : -1;
}

std::string APopUpMenu::GetChosenLabel() {
    kit::Menu* menu = GetKitMenu();
    return menu != nullptr ? MENU_ChosenGetLabel(menu) : std::string();
}

void SetPopUpMenuFont(const AFont& font) {
    PopUpStyle& style = Style();
    // The static style keeps its own wrapper, so the kit font outlives the caller's argument.
    style.font = font;
    WGT_SetFont(style.widget, style.font.Get());
}

void SetPopUpMenuColor(const AColor& color) {
    PopUpStyle& style = Style();
    style.color = color;
    WGT_SetFgColor(style.widget, style.color.Get());
}

kit::Widget* PopUpMenuStyle() { return Style().widget; }
