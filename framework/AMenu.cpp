/*
 * Ties a kit menu, loaded or newly created, to a wrapper that terminates it in its destructor, and
 * turns the kit's created notification into a MenuReady call.
 */
#include "framework/AMenu.h"

#include "kit/core/keys.h"
#include "kit/objects/menu.h"

AMenu::AMenu(ACommandHandler* nextHandler, const std::string& module, const std::string& name) {
    kit::Menu* menu = MENU_Load(module, name);
    fOwnKitObject = menu != nullptr ? 1 : 0;
    AttachKitWidget(nextHandler, nullptr, menu);
}

AMenu::AMenu(ACommandHandler* nextHandler) {
    kit::Menu* menu = MENU_Create();
    fOwnKitObject = 1;
    AttachKitWidget(nextHandler, nullptr, menu);
}

AMenu::~AMenu() {
    kit::Menu* menu = GetKitMenu();
    if (menu == nullptr) return;
    // The procedure is taken out while the menu still exists, so that terminating it sends no
    // notification to this half-destroyed wrapper.
    InstallNotifyProc(0);
    MENU_Terminate(menu);
    // The widget part must not reach the disposed menu.
    fKitWidget = nullptr;
}

std::intptr_t AMenu::Notify(int code) {
    const std::intptr_t answer = AOIWidget::Notify(code);
    if (code == kit::kNfyCreated) MenuReady();
    return answer;
}

void AMenu::RemoveAllItems() {
    if (kit::Menu* menu = GetKitMenu()) MENU_RemoveAll(menu);
}

kit::Menu* AMenu::GetKitMenu() const { return static_cast<kit::Menu*>(fKitWidget); }
