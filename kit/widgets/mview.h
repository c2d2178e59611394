// The open pop-up menu: a widget that shows a menu's items with the look of
// the menu bar's menus (check marks, icons, key equivalents, submenu arrows,
// greyed disabled items) and ends the modal run of its window with the
// index of the item chosen.
//
// Default handling:
//  - the pointer over an item highlights it; a press and a release on an
//    enabled item or submenu head chooses it (the run ends with its index),
//    and so does a release there of a button held since before the menu
//    opened (pressed on what opened it, then dragged onto the item; let go
//    where it went down, it was a click that opened the menu);
//  - Up and Down walk the items (skipping separators, hidden and disabled
//    items), Return, Enter or, on a submenu head, Right choose the
//    highlighted item, and an item's underlined letter (or, without one, its
//    first letter) chooses it.  Escape and a press outside are the window's.
//  - a menu cut shorter than its items (FitHeight) scrolls: the pointer on
//    the arrow strip at its top or bottom scrolls an item at a time (while
//    the button is held too), the wheel three items, and the keyboard
//    scrolls the highlighted item into view.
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
    // Cuts the widget to at most `room` high; a menu taller scrolls.
    void FitHeight(int room);
    // The box of item `index` in the widget as shown; empty for a hidden
    // item or one scrolled out of view.
    Rect ItemBox(int index) const;
    // Scrolls the least that shows the item.
    void ShowItem(int index);
    // Pixel rows of the items scrolled out at the top.
    int Scrolled() const { return layout_.scroll; }
    // The highlighted item; -1 when none.
    int Hot() const { return hot_; }

    void Draw() override;
    std::intptr_t HandleInput(int code) override;
    bool Wheel(int dx, int dy) override;

private:
    // The item under a point that can be chosen, or -1; on an arrow strip
    // the menu scrolls an item that way.
    int ItemAt(Point p);
    void Scroll(int pixels);
    void SetHot(int index);
    void Choose(int index);
    // Follows the pointer while the button is down and chooses the item
    // under it at the release: after a press in the menu, or one before it
    // opened when the pointer was let go elsewhere than it went down.
    void TrackHeldButton(bool pressedHere);

    Menu* menu_ = nullptr;
    menulook::Layout layout_;
    int hot_ = -1;
};

}  // namespace kit
