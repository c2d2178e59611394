// The drawn menu bar of a window and the menus that open from it.
//
// A window with a menu bar of its own shows it across the top of its frame
// (kit::kMenuBarHeight high, above the client area): the titles of its menus
// from the left.  A press on a title tells that menu 158 (so that the
// program brings it up to date) and opens it under the title: its visible
// items with their labels, key equivalents at the right, check marks, icons,
// greyed disabled items, separators and submenus, which open when the
// pointer rests on their head.  While a menu is open, moving over another
// title opens that title's menu instead; a release (or a press and release)
// on an enabled item chooses it, which sets the bar's chosen number and tells
// the window 194 (MBAR_ChosenGetId); Escape, a press outside the menus or on
// the open title closes the menu with nothing chosen.  Headless, the test
// driver presses and moves at client points above the client area (negative
// y) to reach the bar.
//
// The keyboard walks the bar too: F10 or Alt (pressed and released alone)
// takes the bar, its first title highlighted; Left and Right walk the
// titles, Down, Up or Return open the menu, Up and Down walk its items
// (skipping separators and disabled items), Right opens a submenu, Left
// closes it, Return chooses, Escape closes one level; the underlined letter
// of a title or item ("&File" in the resource file) opens or chooses it, and
// Alt with a title's letter opens its menu.  While the keyboard is in use
// the labels show their underlined letters.
//
// A menu that does not fit inside its window's client area opens as a
// pop-up window of its own (Window::popUp), which may reach past the
// window's edges and is kept on the screen: where the screen ends below it
// flips above its title (a submenu: it ends at its head), where it ends at
// the right it flips left; a menu taller than the screen scrolls (the
// pointer on the arrow strips at its top and bottom, the wheel, and the
// keyboard walking its items).  The submenus of such a menu open in pop-ups
// too.  Input to a pop-up counts as the window's at the same place of the
// screen, so the boxes below stay in the window's client coordinates.
#pragma once

#include "kit/draw/MenuLook.h"
#include "kit/objects/object.h"

#include <string>
#include <vector>

namespace kit {

// The boxes of the titles of a window's bar, in client coordinates (their y
// is -kMenuBarHeight); empty for a window without a drawn bar.
std::vector<Rect> MenuBarTitleBoxes(Window* window);
// The menu open on a window's bar and its submenus open under it, outermost
// first; empty when none is open.
std::vector<Menu*> OpenMenus(Window* window);
// The box of an open menu in the client coordinates of its window; empty
// when the menu is not open.
Rect OpenMenuBox(Menu* menu);
// The box of item `index` of an open menu as shown, in client coordinates;
// empty when the menu is not open, the item is hidden or scrolled out.
Rect OpenMenuItemBox(Menu* menu, int index);
// The pop-up window that shows an open menu beyond its window; none when
// the menu lies inside its window or is not open.
Window* OpenMenuWindow(Menu* menu);
// The highlighted item of an open menu; -1 when none or not open.
int HotMenuItem(Menu* menu);
// The title that the keyboard stands on in a window's bar (with its menu
// open or not); -1 when the keyboard does not walk that bar.
int KeyboardTitle(Window* window);

}  // namespace kit
