// The wrapper of one kit menu: a pop-up menu of the resource file or an
// empty menu that the program fills.  The wrapper owns its kit menu and
// disposes of it when it goes.
#pragma once

#include <cstdint>
#include <string>

#include "framework/AOIWidget.h"
#include "kit/objects/object.h"

class AMenu : public AOIWidget {
public:
    // The menu `name` of a module (a copy of the resource that the wrapper
    // owns); no kit menu when the resource file has none of that name.
    AMenu(ACommandHandler* nextHandler, const std::string& module, const std::string& name);
    // A new, empty menu.
    explicit AMenu(ACommandHandler* nextHandler);
    // Takes the notification procedure back and disposes of the kit menu.
    ~AMenu() override;
    AMenu(const AMenu&) = delete;
    AMenu& operator=(const AMenu&) = delete;

    // Code 0 (the kit menu is ready): the widget handling, then MenuReady.
    std::intptr_t Notify(int code) override;
    // Called when the kit menu is notified with code 0; nothing here.
    virtual void MenuReady() {}

    // Removes every item of the kit menu.
    void RemoveAllItems();
    kit::Menu* GetKitMenu() const;
};
