// MENU_ menus and MBAR_ menu bars.
//
// A menu holds items; each item has a 16-bit command number, a label,
// visibility, enabled state, a pointer-sized client value, a check mode and
// check mark, an optional submenu, icon and key equivalent, or it is a
// separator (with a style).  A menu has a current-item cursor: the MENU_Cur
// functions act on the current item and do nothing (or answer 0, "" or none)
// when there is none.
//
// The menus of a window's menu bar come from the resource file.  Choosing an
// item of a menu bar (by the user, a key equivalent or the test driver) tells
// the menu that holds it 158 (about to open); when the item is then visible
// and enabled, the bar's chosen number is set and the window is told 194.
#pragma once

#include "kit/objects/object.h"

#include <cstdint>
#include <string>

// ---- menus

kit::Menu* MENU_Create();
// A copy of a pop-up menu resource of the resource file; none when missing.
// The caller terminates it.
kit::Menu* MENU_Load(const std::string& module, const std::string& name);
// Disposes a menu made by MENU_Create or MENU_Load.
void MENU_Terminate(kit::Menu* m);
// Default menu handling of a notification.
std::intptr_t MENU_DefNfy(kit::Menu* m, int code);

// Mode 4: the menu opens with its top-left at the origin.
void MENU_SetPosMode(kit::Menu* m, int mode);
int MENU_GetPosMode(kit::Menu* m);
void MENU_SetMenuOrigin(kit::Menu* m, kit::Point origin);
kit::Point MENU_GetMenuOrigin(kit::Menu* m);
// Opens the menu and tracks it until an item is chosen or the menu is
// dismissed.  The menu is told 152 (placement) first.  Headless, the test
// driver chooses (kit/testing); without a choice the menu is dismissed.
void MENU_OpenProcess(kit::Menu* m);
// Id of the chosen item, -1 when none; its label.
int MENU_ChosenGetId(kit::Menu* m);
std::string MENU_ChosenGetLabel(kit::Menu* m);
// The client value of the chosen item (an item of a submenu too); 0 when none.
std::intptr_t MENU_ChosenGetClientData(kit::Menu* m);

int MENU_GetNumItems(kit::Menu* m);
// Makes item `index` current (an index outside the items leaves none current).
void MENU_GoIndex(kit::Menu* m, int index);
// Makes the first item with that label current; false when none has it.
bool MENU_GoLabel(kit::Menu* m, const std::string& label);
// Makes the first item with that number current (separators excluded).
bool MENU_GoId(kit::Menu* m, int id);
int MENU_GetCurIndex(kit::Menu* m);
bool MENU_IsCurOk(kit::Menu* m);

// Appends an item and makes it current.
void MENU_AddItem(kit::Menu* m, const std::string& label, int id);
// Inserts an item at `index` (0 first; beyond the end appends) and makes it current.
void MENU_InsertItem(kit::Menu* m, int index, const std::string& label, int id);
// Adds a separator before the current item, or at the end when none is
// current.  The current item stays current.
void MENU_AddSeparator(kit::Menu* m);
// Removes the current item; the item after it becomes current.
void MENU_RemoveElt(kit::Menu* m);
void MENU_RemoveAll(kit::Menu* m);

// A label marked as the resource file marks menu labels: "&" before the
// letter that the keyboard chooses the item by (underlined when the keyboard
// walks the menus), "&&" for an ampersand.  Answers the label as shown and
// sets the letter (0: none).
std::string MENU_UnmarkLabel(const std::string& marked, char* mnemonic);

// The current item.
void MENU_CurSetLabel(kit::Menu* m, const std::string& label);
// Sets the label and the letter of a marked label (MENU_UnmarkLabel).
void MENU_CurSetMarkedLabel(kit::Menu* m, const std::string& marked);
std::string MENU_CurGetLabel(kit::Menu* m);
void MENU_CurSetId(kit::Menu* m, int id);
int MENU_CurGetId(kit::Menu* m);
void MENU_CurSetIcon(kit::Menu* m, kit::Icon* icon);
kit::Icon* MENU_CurGetIcon(kit::Menu* m);
void MENU_CurSetUncheckedIcon(kit::Menu* m, kit::Icon* icon);
kit::Icon* MENU_CurGetUncheckedIcon(kit::Menu* m);
void MENU_CurSetFont(kit::Menu* m, kit::Font* font);
kit::Font* MENU_CurGetFont(kit::Menu* m);
void MENU_CurSetEnabled(kit::Menu* m, int enabled);
bool MENU_CurIsEnabled(kit::Menu* m);
void MENU_CurSetVisibility(kit::Menu* m, int visible);
bool MENU_CurIsVisible(kit::Menu* m);
void MENU_CurSetCheckedMode(kit::Menu* m, int mode);
int MENU_CurGetCheckedMode(kit::Menu* m);
void MENU_CurSetChecked(kit::Menu* m, int checked);
bool MENU_CurIsChecked(kit::Menu* m);
void MENU_CurSetClientData(kit::Menu* m, std::intptr_t data);
std::intptr_t MENU_CurGetClientData(kit::Menu* m);
bool MENU_CurIsSeparator(kit::Menu* m);
// Turns the current item into a separator of that style.
void MENU_CurMakeSeparator(kit::Menu* m, int style);
void MENU_CurSetSepStyle(kit::Menu* m, int style);
int MENU_CurGetSepStyle(kit::Menu* m);
// The current item's submenu (none when it has none); setting one passes
// its ownership to the item.
kit::Menu* MENU_CurGetSubMenu(kit::Menu* m);
void MENU_CurSetSubMenu(kit::Menu* m, kit::Menu* submenu);
// The current item's key equivalent; false when it has none.
bool MENU_CurGetKey(kit::Menu* m, int& keyCode, int& ch, int& mods);
// Box of the current item in the menu's coordinates (items stack from the top,
// kit::kMenuItemHeight high, separators kit::kMenuSeparatorHeight).
kit::Rect MENU_CurGetBox(kit::Menu* m);
// The label of a menu of a menu bar.
std::string MENU_GetTitle(kit::Menu* m);

namespace kit {
inline constexpr int kMenuItemHeight = 20;
inline constexpr int kMenuSeparatorHeight = 8;
inline constexpr int kMenuWidth = 200;
// Height of the menu bar drawn across the top of a window's frame.
inline constexpr int kMenuBarHeight = 20;
}  // namespace kit

// ---- menu bars

int MBAR_GetNumMenus(kit::MenuBar* bar);
kit::Menu* MBAR_GetNthMenu(kit::MenuBar* bar, int index);
// Command number of the chosen menu-bar item; -1 when none.
int MBAR_ChosenGetId(kit::MenuBar* bar);
// Finds the menu (of the bar or of a submenu) that holds an item with that
// number, and the item's index in it; none when no item has it.
kit::Menu* MBAR_FindMenuOfId(kit::MenuBar* bar, int id, int* index);
// Chooses the item with that number as the user would: 158 to its menu,
// then, when the item is visible and enabled (the head of a submenu too),
// the chosen number and 194 to the window.  Answers whether it was chosen.
bool MBAR_Choose(kit::MenuBar* bar, int id);
