// The open pop-up menu: a widget that shows a menu's items with the look of
// the menu bar's menus (check marks, icons, key equivalents, submenu arrows,
// greyed disabled items) and ends the modal run of its window with the
// index of the item chosen.
//
// Default handling:
//  - the pointer over an item highlights it; a press and a release on an
//    enabled item or submenu head chooses it (the run ends with its index);
//  - Up and Down walk the items (skipping separators, hidden and disabled
//    items), Return, Enter or, on a submenu head, Right choose the
//    highlighted item, and an item's underlined letter (or, without one, its
//    first letter) chooses it.  Escape and a press outside are the window's.
#pragma once

#include "kit/draw/MenuLook.h"
#include "kit/objects/object.h"

namespace kit {

class MenuView : public Widget {
public:
    MenuView();

    // Shows the menu (not owned), at least `minWidth` wide; the widget takes
    // the menu's size.
    void SetMenu(Menu* shown, int minWidth);
    Menu* GetMenu() const { return menu_; }
    // The box of item `index` in the widget; empty for a hidden item.
    Rect ItemBox(int index) const;
    // The highlighted item; -1 when none.
    int Hot() const { return hot_; }

    void Draw() override;
    std::intptr_t HandleInput(int code) override;

private:
    int ItemAt(Point p) const;
    void SetHot(int index);
    void Choose(int index);

    Menu* menu_ = nullptr;
    menulook::Layout layout_;
    int hot_ = -1;
};

}  // namespace kit
