// A menu that pops up at a point, for instance under the mouse, and runs
// until the user chooses an item or dismisses it.
#pragma once

#include <cstdint>
#include <string>

#include "framework/AMenu.h"
#include "framework/AKitResources.h"
#include "kit/objects/object.h"

class APopUpMenu : public AMenu {
public:
    APopUpMenu(ACommandHandler* nextHandler, const std::string& module, const std::string& name);
    explicit APopUpMenu(ACommandHandler* nextHandler);

    // Code 0: the menu handling, then SetPositionMode; code 152 (the menu is
    // about to be placed): PlaceMenu.
    std::intptr_t Notify(int code) override;
    // The menu opens with its top-left at a given origin (kit mode 4).
    virtual void SetPositionMode();
    // Sets the menu's origin: the origin given to PopUp, moved up by the
    // height of the first item times the item index, so that the item of
    // that index opens under the origin (no move for index -1).
    virtual void PlaceMenu();

    // Opens the menu at a screen point and runs it until it closes; the item
    // of `itemIndex` (-1: none in particular) lies under the point.  The
    // mouse event that opened it counts as handled.
    void PopUp(kit::Point origin, std::int16_t itemIndex);
    // The item chosen last: its number (-1 none) and its label ("" none).
    int GetChosenId();
    std::string GetChosenLabel();

private:
    kit::Point fOrigin;
    std::int16_t fItemIndex = -1;
};

// Pop-up menus take their font and text colour from one hidden kit widget,
// made on first use and kept for the rest of the run.  Callers set the font
// ("fStdTextFont") before they pop a menu up.
void SetPopUpMenuFont(const AFont& font);
void SetPopUpMenuColor(const AColor& color);
// The hidden widget that carries them.
kit::Widget* PopUpMenuStyle();
