/*
 * Keeps menus and menu bars, moves a cursor over a menu's items and carries out choices. The
 * program reaches an item by making it current and then calling the MENU_Cur functions, which all
 * go through Cur and so share its handling of a missing menu or item. A pop-up menu is run by an
 * installed runner, and the outcome is copied into the menu for the MENU_ChosenGet functions. A
 * choice in a menu bar goes from MBAR_Choose, which tells the menu that it opens, to
 * ChooseOpenedItem, which checks the item, records its number and tells the window. Menus and
 * items own what is below them and point back through parent, which the ownership and enabled
 * checks rely on.
 */
#include "kit/objects/menu.h"

#include "kit/core/keys.h"
#include "kit/objects/internal.h"
#include "kit/objects/wgt.h"

using kit::Menu;
using kit::MenuBar;
using kit::MenuItem;

namespace kit::detail {
namespace {
PopUpRunner gPopUpRunner = nullptr;
}  // namespace

void InstallPopUpRunner(PopUpRunner runner) { gPopUpRunner = runner; }

MenuItem* RunPopUp(Menu& menu) { return gPopUpRunner ? gPopUpRunner(menu) : nullptr; }

}  // namespace kit::detail

namespace {

// Folds "no menu" and "no current item" into one null, so callers need a single test.
MenuItem* Cur(Menu* m) { return m ? m->Current() : nullptr; }

int ItemHeight(const MenuItem& item) {
    // A hidden item takes no room, so the items below it move up.
    if (!item.visible) return 0;
    return item.separator ? kit::kMenuSeparatorHeight : kit::kMenuItemHeight;
}

void MakeReady(kit::Object* object) {
    if (object->flags & kit::kFlagReady) return;
    // Set before the notification, so that a handler leading back here does not cause a second
    // one.
    object->flags |= kit::kFlagReady;
    object->Notify(kit::kNfyCreated);
}

}  // namespace

Menu* MENU_Create() {
    auto* m = new Menu();
    m->owned = true;
    return m;
}

Menu* MENU_Load(const std::string& module, const std::string& name) {
    const kit::res::Resource* r = kit::res::Find(module, name);
    // A resource of another kind under that name, such as a menu bar, counts as missing.
    if (!r || r->node.kind != "menu") return nullptr;
    return kit::detail::BuildPopUpMenu(*r).release();
}

void MENU_Terminate(Menu* m) {
    // A menu with a parent belongs to an item or a bar, which frees it; deleting it here as well
    // would free it twice.
    if (m && m->owned && !m->parent) delete m;
}

std::intptr_t MENU_DefNfy(Menu* m, int code) { return m ? m->DefaultNotify(code) : 0; }

void MENU_SetPosMode(Menu* m, int mode) {
    if (m) m->posMode = mode;
}
int MENU_GetPosMode(Menu* m) { return m ? m->posMode : 0; }
void MENU_SetMenuOrigin(Menu* m, kit::Point origin) {
    if (m) m->origin = origin;
}
kit::Point MENU_GetMenuOrigin(Menu* m) { return m ? m->origin : kit::Point{}; }

void MENU_OpenProcess(Menu* m) {
    if (!m) return;
    MakeReady(m);
    // Cleared before the run, so a dismissed menu does not answer with the choice of an earlier
    // opening.
    m->chosenId = -1;
    m->chosenLabel.clear();
    m->chosenData = 0;
    // Told before the runner starts, so the handler can still set the position mode and origin.
    m->Notify(kit::kNfyMenuPlace);
    if (MenuItem* item = kit::detail::RunPopUp(*m)) {
        // The outcome is copied into the opened menu, even when the item sits in a submenu. It
        // stays readable after the program removes the item.
        m->chosenId = item->id;
        m->chosenLabel = item->label;
        m->chosenData = item->clientData;
    }
}

int MENU_ChosenGetId(Menu* m) { return m ? m->chosenId : -1; }
std::string MENU_ChosenGetLabel(Menu* m) { return m ? m->chosenLabel : std::string(); }
std::intptr_t MENU_ChosenGetClientData(Menu* m) { return m ? m->chosenData : 0; }

int MENU_GetNumItems(Menu* m) { return m ? static_cast<int>(m->items.size()) : 0; }

void MENU_GoIndex(Menu* m, int index) {
    if (!m) return;
    // Unlike the searches below, this can also make a separator current.
    m->current = index >= 0 && index < static_cast<int>(m->items.size()) ? index : -1;
}

// Looks only at this menu's own items, not into submenus. A miss leaves the cursor where it was,
// whereas MENU_GoIndex clears it.
bool MENU_GoLabel(Menu* m, const std::string& label) {
    if (!m) return false;
    for (std::size_t i = 0; i < m->items.size(); ++i) {
        if (!m->items[i]->separator && m->items[i]->label == label) {
            m->current = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

bool MENU_GoId(Menu* m, int id) {
    if (!m) return false;
    for (std::size_t i = 0; i < m->items.size(); ++i) {
        // Separators are skipped because MENU_CurMakeSeparator leaves them with number 0, which a
        // search for 0 would otherwise hit.
        if (!m->items[i]->separator && m->items[i]->id == id) {
            m->current = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

int MENU_GetCurIndex(Menu* m) { return m ? m->current : -1; }
bool MENU_IsCurOk(Menu* m) { return Cur(m) != nullptr; }

void MENU_AddItem(Menu* m, const std::string& label, int id) {
    if (m) MENU_InsertItem(m, static_cast<int>(m->items.size()), label, id);
}

void MENU_InsertItem(Menu* m, int index, const std::string& label, int id) {
    if (!m) return;
    auto item = std::make_unique<MenuItem>();
    item->label = label;
    item->id = static_cast<std::uint16_t>(id);
    m->Insert(index, std::move(item));
}

void MENU_AddSeparator(Menu* m) {
    if (!m) return;
    const bool hadCurrent = m->Current() != nullptr;
    // With items A, B, C and B current at 1, the separator goes in at 1 and the list becomes A,
    // separator, B, C. B is then at 2, hence the step of one below.
    const int at = hadCurrent ? m->current : static_cast<int>(m->items.size());
    auto separator = std::make_unique<MenuItem>();
    separator->separator = true;
    m->Insert(at, std::move(separator));
    // The item that was current stays current; with none, none stays.
    m->current = hadCurrent ? at + 1 : -1;
}

void MENU_RemoveElt(Menu* m) {
    if (!Cur(m)) return;
    m->items.erase(m->items.begin() + m->current);
    // Erasing moves the next item into the same index, so the cursor needs no change: removing B
    // from A, B, C leaves 1, now C. Removing C next leaves 1 past the end, and no item is current.
    if (m->current >= static_cast<int>(m->items.size())) m->current = -1;
}

void MENU_RemoveAll(Menu* m) {
    if (!m) return;
    // Destroys the items along with their submenus, so pointers obtained from MENU_CurGetSubMenu
    // are no longer valid.
    m->items.clear();
    m->current = -1;
}

// Stores the text as it is, with any "&" in it, and leaves the mnemonic alone;
// MENU_CurSetMarkedLabel sets both.
void MENU_CurSetLabel(Menu* m, const std::string& label) {
    if (MenuItem* i = Cur(m)) i->label = label;
}
void MENU_CurSetMarkedLabel(Menu* m, const std::string& marked) {
    if (MenuItem* i = Cur(m)) i->label = MENU_UnmarkLabel(marked, &i->mnemonic);
}
// The mnemonic pointer must not be null, as it is written even when the label has no mark.
std::string MENU_UnmarkLabel(const std::string& marked, char* mnemonic) {
    kit::MarkedLabel parsed = kit::ParseMarkedLabel(marked);
    *mnemonic = parsed.Mnemonic();
    return std::move(parsed.text);
}
std::string MENU_CurGetLabel(Menu* m) {
    MenuItem* i = Cur(m);
    return i ? i->label : std::string();
}
void MENU_CurSetId(Menu* m, int id) {
    if (MenuItem* i = Cur(m)) i->id = static_cast<std::uint16_t>(id);
}
int MENU_CurGetId(Menu* m) {
    MenuItem* i = Cur(m);
    // Stored numbers run from 0 to 65535, so -1 cannot be mistaken for one.
    return i ? i->id : -1;
}
void MENU_CurSetIcon(Menu* m, kit::Icon* icon) {
    if (MenuItem* i = Cur(m)) i->icon = icon;
}
kit::Icon* MENU_CurGetIcon(Menu* m) {
    MenuItem* i = Cur(m);
    return i ? i->icon : nullptr;
}
void MENU_CurSetUncheckedIcon(Menu* m, kit::Icon* icon) {
    if (MenuItem* i = Cur(m)) i->uncheckedIcon = icon;
}
kit::Icon* MENU_CurGetUncheckedIcon(Menu* m) {
    MenuItem* i = Cur(m);
    return i ? i->uncheckedIcon : nullptr;
}
void MENU_CurSetFont(Menu* m, kit::Font* font) {
    if (MenuItem* i = Cur(m)) i->itemFont = font;
}
kit::Font* MENU_CurGetFont(Menu* m) {
    MenuItem* i = Cur(m);
    return i ? i->itemFont : nullptr;
}
void MENU_CurSetEnabled(Menu* m, int enabled) {
    if (MenuItem* i = Cur(m)) i->enabled = enabled != 0;
}
bool MENU_CurIsEnabled(Menu* m) {
    MenuItem* i = Cur(m);
    return i && i->enabled;
}
void MENU_CurSetVisibility(Menu* m, int visible) {
    if (MenuItem* i = Cur(m)) i->visible = visible != 0;
}
bool MENU_CurIsVisible(Menu* m) {
    MenuItem* i = Cur(m);
    return i && i->visible;
}
void MENU_CurSetCheckedMode(Menu* m, int mode) {
    if (MenuItem* i = Cur(m)) i->checkMode = mode;
}
int MENU_CurGetCheckedMode(Menu* m) {
    MenuItem* i = Cur(m);
    return i ? i->checkMode : 0;
}
void MENU_CurSetChecked(Menu* m, int checked) {
    if (MenuItem* i = Cur(m)) i->checked = checked != 0;
}
bool MENU_CurIsChecked(Menu* m) {
    MenuItem* i = Cur(m);
    return i && i->checked;
}
void MENU_CurSetClientData(Menu* m, std::intptr_t data) {
    if (MenuItem* i = Cur(m)) i->clientData = data;
}
std::intptr_t MENU_CurGetClientData(Menu* m) {
    MenuItem* i = Cur(m);
    return i ? i->clientData : 0;
}
bool MENU_CurIsSeparator(Menu* m) {
    MenuItem* i = Cur(m);
    return i && i->separator;
}
// Drops what would make the item something to choose: number, label, submenu, check mark, client
// value and key. The submenu is destroyed, so pointers to it must not be used afterwards.
// Visibility stays, and a hidden item becomes a hidden separator.
void MENU_CurMakeSeparator(Menu* m, int style) {
    MenuItem* i = Cur(m);
    if (!i) return;
    i->separator = true;
    i->sepStyle = style;
    i->id = 0;
    i->label.clear();
    i->submenu.reset();
    i->checked = false;
    i->clientData = 0;
    i->key.reset();
}
void MENU_CurSetSepStyle(Menu* m, int style) {
    if (MenuItem* i = Cur(m)) i->sepStyle = style;
}
int MENU_CurGetSepStyle(Menu* m) {
    MenuItem* i = Cur(m);
    return i ? i->sepStyle : 0;
}
Menu* MENU_CurGetSubMenu(Menu* m) {
    MenuItem* i = Cur(m);
    return i ? i->submenu.get() : nullptr;
}
void MENU_CurSetSubMenu(Menu* m, Menu* submenu) {
    MenuItem* i = Cur(m);
    // A menu that already has a parent is refused, since two owners would both free it, and so is
    // the menu itself. Passing null does nothing; it does not remove the present submenu.
    if (!i || !submenu || submenu->parent || submenu == m) return;
    // From here on MENU_Terminate ignores the submenu, and it is freed with its item. The reset
    // below destroys the submenu the item had before.
    submenu->owned = false;
    submenu->parent = i;
    i->submenu.reset(submenu);
}
bool MENU_CurGetKey(Menu* m, int& keyCode, int& ch, int& mods) {
    MenuItem* i = Cur(m);
    // On false the three outputs are left untouched.
    if (!i || !i->key) return false;
    keyCode = i->key->code;
    ch = i->key->ch;
    mods = i->key->mods;
    return true;
}

kit::Rect MENU_CurGetBox(Menu* m) {
    MenuItem* cur = Cur(m);
    if (!cur) return {};
    int y = 0;
    // Adds up the heights above the current item. After a visible item and a separator, y is 20 +
    // 8 = 28, so an item there has the box 0, 28, 200, 20. A hidden current item gets height 0.
    for (int k = 0; k < m->current; ++k) y += ItemHeight(*m->items[static_cast<std::size_t>(k)]);
    return {0, static_cast<std::int16_t>(y), static_cast<std::int16_t>(kit::kMenuWidth),
            static_cast<std::int16_t>(ItemHeight(*cur))};
}

std::string MENU_GetTitle(Menu* m) { return m ? m->label : std::string(); }

int MBAR_GetNumMenus(MenuBar* bar) { return bar ? static_cast<int>(bar->menus.size()) : 0; }

Menu* MBAR_GetNthMenu(MenuBar* bar, int index) {
    if (!bar || index < 0 || index >= static_cast<int>(bar->menus.size())) return nullptr;
    return bar->menus[static_cast<std::size_t>(index)].get();
}

int MBAR_ChosenGetId(MenuBar* bar) { return bar ? bar->chosenId : -1; }

namespace {

// Searches depth first, testing an item's own number before its submenu. The index is a position
// in the returned menu, which may be a submenu, and it is written only on success.
Menu* FindIn(Menu* menu, int id, int* index) {
    for (std::size_t i = 0; i < menu->items.size(); ++i) {
        MenuItem& item = *menu->items[i];
        if (item.separator) continue;
        if (item.id == id) {
            if (index) *index = static_cast<int>(i);
            return menu;
        }
        if (item.submenu)
            if (Menu* found = FindIn(item.submenu.get(), id, index)) return found;
    }
    return nullptr;
}

}  // namespace

Menu* MBAR_FindMenuOfId(MenuBar* bar, int id, int* index) {
    if (!bar) return nullptr;
    for (auto& menu : bar->menus)
        if (Menu* found = FindIn(menu.get(), id, index)) return found;
    return nullptr;
}

bool MBAR_Choose(MenuBar* bar, int id) {
    // Negative numbers are refused; -1 stands for "nothing chosen" in chosenId.
    if (!bar || id < 0) return false;
    kit::Window* window = bar->parent && bar->parent->AsWidget() ? bar->parent->AsWidget()->AsWindow() : nullptr;
    // A window shut out from input, for instance by a modal run elsewhere, refuses the choice
    // before any menu is told. A bar without a window skips this test.
    if (window && !kit::detail::Events().inputAllowed(window)) return false;
    Menu* top = nullptr;
    for (auto& menu : bar->menus)
        if (FindIn(menu.get(), id, nullptr)) top = menu.get();
    if (!top) return false;
    top->Notify(kit::kNfyMenuOpen);  // lets the program bring the menu up to date
    // Passes the number and not an item found earlier, because the handler just called may have
    // removed, disabled or replaced items.
    return kit::detail::ChooseOpenedItem(bar, id);
}

namespace kit::detail {

bool ChooseOpenedItem(MenuBar* bar, int id) {
    int index = -1;
    Menu* menu = MBAR_FindMenuOfId(bar, id, &index);
    if (!menu) return false;
    MenuItem* item = menu->items[static_cast<std::size_t>(index)].get();
    if (!item->visible || !item->enabled) return false;
    // Climbs from the menu holding the item to the bar, passing submenus and their head items in
    // turn, so one hidden or disabled head blocks everything below it.
    for (kit::Object* o = menu; o && o != bar; o = o->parent) {
        if (auto* head = dynamic_cast<MenuItem*>(o)) {
            if (!head->visible || !head->enabled) return false;
        } else if (auto* m = dynamic_cast<Menu*>(o)) {
            // A menu's own visible and enabled fields count only directly on the bar; for a
            // submenu its head item decides.
            if (m->parent == bar && (!m->visible || !m->enabled)) return false;
        }
    }
    kit::Window* window = bar->parent && bar->parent->AsWidget() ? bar->parent->AsWidget()->AsWindow() : nullptr;
    bar->chosenId = id;
    // The holding menu records the choice too, so MENU_ChosenGetId works on a submenu as well.
    menu->chosenId = id;
    menu->chosenLabel = item->label;
    // Comes after the fields are set, so the window's handler can read the choice from the bar.
    // Nothing of the bar or menu is touched after it.
    if (window) window->Notify(kit::kNfyMenuChosen);
    return true;
}

}  // namespace kit::detail
