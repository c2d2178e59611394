/*
 * Keeps the active menu bar in step with what the command handlers want. RefreshMenus reads the
 * kit menus into records keyed by command number, lets the application's handlers edit a copy
 * through the free functions below, writes the differences back, then reads the menus again and
 * tidies separators and submenu heads. The free functions reach the records through gMenuManager,
 * and gMenusDirty tells whether a refresh is due. Records form one chain per menu, linked by
 * number with 0 as the end, so an insertion or removal must mend both neighbours.
 */
#include "framework/AMenuManager.h"

#include <vector>

#include "framework/AApplication.h"
#include "framework/ACommandHandler.h"
#include "framework/ADocument.h"
#include "framework/base/AScopeGuard.h"
#include "kit/core/keys.h"
#include "kit/objects/menu.h"
#include "kit/objects/wgt.h"

AMenuManager* gMenuManager = nullptr;
std::int32_t gMenusDirty = 0;

namespace {

AMenuItemRecord* Record(std::int32_t number) {
    // The range is checked before the cast, since 65537 would otherwise wrap to command 1. Number
    // 0 passes here, but FindRecord answers null for it.
    if (gMenuManager == nullptr || number < 0 || number > 0xFFFF) return nullptr;
    return gMenuManager->FindRecord(static_cast<std::uint16_t>(number));
}

// The menus of a bar, each followed by the submenus of its items (one level).
std::vector<kit::Menu*> MenusOfBar(kit::MenuBar* bar) {
    std::vector<kit::Menu*> menus;
    if (bar == nullptr) return menus;
    const int count = MBAR_GetNumMenus(bar);
    for (int i = 0; i < count; ++i) {
        kit::Menu* menu = MBAR_GetNthMenu(bar, i);
        if (menu == nullptr) continue;
        menus.push_back(menu);
        const int items = MENU_GetNumItems(menu);
        for (int j = 0; j < items; ++j) {
            // This walk moves the current item of each menu, so callers must select an item again
            // before they use a MENU_Cur function.
            MENU_GoIndex(menu, j);
            if (kit::Menu* sub = MENU_CurGetSubMenu(menu)) menus.push_back(sub);
        }
    }
    return menus;
}

// Makes the item of that number current in the menu; false when it has none.
bool GoToNumber(kit::Menu* menu, std::uint16_t number) {
    return menu != nullptr && MENU_GoId(menu, number);
}

}  // namespace

AMenuManager::AMenuManager() { gMenuManager = this; }

AMenuManager::~AMenuManager() {
    // A manager created later has taken over the global pointer, and the end of an older one must
    // not clear it.
    if (gMenuManager == this) gMenuManager = nullptr;
}

void AMenuManager::SetMenuBar(kit::MenuBar* menuBar, ACommandHandler* owner,
                              AEventHandler* window) {
    fMenuBar = menuBar;
    fOwner = owner;
    fWindow = window;
    if (menuBar != nullptr) {
        const int count = MBAR_GetNumMenus(menuBar);
        for (int i = 0; i < count; ++i) {
            // Each top menu reports to MenuBarNotifyProc, which is how the opening of a menu leads
            // to an update.
            if (kit::Menu* menu = MBAR_GetNthMenu(menuBar, i)) WGT_SetNfyProc(menu, MenuBarNotifyProc);
        }
    }
    fIndex.clear();
    fIndexDirty = 1;
}

void AMenuManager::ForgetMenuBar(kit::MenuBar* menuBar) {
    if (menuBar == nullptr || menuBar != fMenuBar) return;
    fMenuBar = nullptr;
    fOwner = nullptr;
    fWindow = nullptr;
    // The records point into the bar's menus, which go with their window.
    fRecords.clear();
    fHeads.clear();
    fIndex.clear();
    fIndexDirty = 1;
}

void AMenuManager::ForgetWindow(AEventHandler* window) {
    if (window == nullptr || window != fWindow) return;
    // With a bar present, ForgetMenuBar clears the owner and window as well as the records.
    // Without one, only those two pointers are left to drop.
    if (fMenuBar != nullptr) {
        ForgetMenuBar(fMenuBar);
        return;
    }
    fOwner = nullptr;
    fWindow = nullptr;
}

void AMenuManager::ReadKitMenus(RecordMap& records, HeadMap& heads) const {
    for (kit::Menu* menu : MenusOfBar(fMenuBar)) {
        AMenuItemRecord head;
        head.menu = menu;
        // The local head stands in as the previous item until the first numbered one is found, so
        // the same assignment fills head.next and later links. Afterwards the pointer refers to
        // map entries, which stay in place as a std::map grows.
        AMenuItemRecord* previous = &head;
        bool separatorSeen = false;
        const int count = MENU_GetNumItems(menu);
        for (int i = 0; i < count; ++i) {
            MENU_GoIndex(menu, i);
            if (MENU_CurIsSeparator(menu)) {
                // Only a visible separator counts, and it is remembered until the next numbered
                // item. For items 10, separator, 11 the result is 10.next = 11, 10.separatorAfter
                // = 1 and 11.previous = 10; a separator at the top or the bottom leaves no trace.
                if (MENU_CurIsVisible(menu)) separatorSeen = true;
                continue;
            }
            const int id = MENU_CurGetId(menu);
            // Items without a number cannot be addressed; they stay as they are.
            if (id <= 0 || id > 0xFFFF || records.count(static_cast<std::uint16_t>(id)) != 0) {
                continue;
            }
            AMenuItemRecord record;
            record.menu = menu;
            record.number = static_cast<std::uint16_t>(id);
            record.previous = previous == &head ? 0 : previous->number;
            record.label = MENU_CurGetLabel(menu);
            record.visible = MENU_CurIsVisible(menu) ? 1 : 0;
            record.enabled = MENU_CurIsEnabled(menu) ? 1 : 0;
            record.clientData = MENU_CurGetClientData(menu);
            record.checkMode = static_cast<std::int16_t>(MENU_CurGetCheckedMode(menu));
            record.checked = MENU_CurIsChecked(menu) ? 1 : 0;
            previous->next = record.number;
            if (previous != &head && separatorSeen) previous->separatorAfter = 1;
            separatorSeen = false;
            previous = &records.emplace(record.number, std::move(record)).first->second;
        }
        // The head is moved only after the loop, because previous may point at it until then.
        heads.emplace(menu, std::move(head));
    }
}

void AMenuManager::TellOwner(std::uint16_t number, bool visible, bool enabled, bool checked) {
    // The cast gives null for a missing owner as well as for one that is not a document, and then
    // nobody is told.
    if (auto* document = dynamic_cast<ADocument*>(fOwner)) {
        document->MenuItemChanged(number, visible, enabled, checked);
    }
}

void AMenuManager::ApplyToKit(RecordMap& current) {
    // Menu by menu, walk the wanted chain: change what differs on items the
    // kit has, add the items it lacks after their previous item.
    for (auto& [menuKey, head] : fHeads) {
        kit::Menu* menu = head.menu;
        std::uint16_t number = head.next;
        // A chain never holds more links than there are records.
        for (std::size_t steps = 0; number != 0 && steps <= fRecords.size(); ++steps) {
            auto wanted = fRecords.find(number);
            // A link to a number without a record ends the walk of this menu.
            if (wanted == fRecords.end()) break;
            const AMenuItemRecord& w = wanted->second;
            // The record's own menu comes first; the menu of the head serves only when the record
            // names none.
            kit::Menu* target = w.menu != nullptr ? w.menu : menu;
            auto have = current.find(number);
            if (have != current.end() && GoToNumber(target, number)) {
                const AMenuItemRecord& c = have->second;
                // ReadKitMenus never sets markedLabel, so there is no earlier marked state to
                // compare with and the label is set without a test.
                if (w.markedLabel != 0) {
                    MENU_CurSetMarkedLabel(target, w.label);
                } else if (c.label != w.label) {
                    MENU_CurSetLabel(target, w.label);
                }
                if (c.visible != w.visible) MENU_CurSetVisibility(target, w.visible);
                if (c.enabled != w.enabled) MENU_CurSetEnabled(target, w.enabled);
                if (c.clientData != w.clientData) MENU_CurSetClientData(target, w.clientData);
                if (c.checkMode != w.checkMode) MENU_CurSetCheckedMode(target, w.checkMode);
                if (c.checked != w.checked) MENU_CurSetChecked(target, w.checked);
                // The owner hears of changes in visibility, enabling and checking, not of a new
                // label, client data or check mode.
                if (c.visible != w.visible || c.enabled != w.enabled || c.checked != w.checked) {
                    TellOwner(number, w.visible != 0, w.enabled != 0, w.checked != 0);
                }
                // Erasing the entry marks the number as handled, since what remains in current is
                // removed at the end. It has to come after the comparisons because c refers to
                // this entry.
                current.erase(have);
            } else {
                // A new item goes directly behind its previous item: with that one at index 3 it
                // lands at 4. If there is no previous item in the menu, it goes to the top.
                int index = 0;
                if (w.previous != 0 && GoToNumber(target, w.previous)) {
                    index = MENU_GetCurIndex(target) + 1;
                }
                MENU_InsertItem(target, index, w.label, number);
                // The calls from here on act on the current item, so they count on the insertion
                // having made the new item current.
                if (w.markedLabel != 0) MENU_CurSetMarkedLabel(target, w.label);
                MENU_CurSetVisibility(target, w.visible);
                MENU_CurSetEnabled(target, w.enabled);
                MENU_CurSetClientData(target, w.clientData);
                MENU_CurSetCheckedMode(target, w.checkMode);
                MENU_CurSetChecked(target, w.checked);
                // The snapshot knew the number but the target menu did not have it. Dropping the
                // entry keeps the last loop from removing the item just inserted.
                if (have != current.end()) current.erase(have);
            }
            number = w.next;
        }
    }
    // ReadKitMenus fills the heads with emplace, which would keep an old head for the same menu.
    fHeads.clear();
    // Whatever the wanted state no longer holds leaves the kit.
    for (const auto& [number, record] : current) {
        if (GoToNumber(record.menu, number)) MENU_RemoveElt(record.menu);
    }
}

// Shows a separator only between visible items and sets the enabled state of submenu heads. With
// separator, A, separator, separator, hidden B, the first and third separators are hidden at once
// for lack of a visible item before them; the second is shown, then hidden at the end because
// nothing visible follows it.
void AMenuManager::TidyMenu(kit::Menu* menu) {
    const int count = MENU_GetNumItems(menu);
    bool visibleSince = false;  // a visible item since the top or the last shown separator
    int lastShown = -1;
    for (int i = 0; i < count; ++i) {
        MENU_GoIndex(menu, i);
        if (MENU_CurIsSeparator(menu)) {
            MENU_CurSetVisibility(menu, visibleSince ? 1 : 0);
            if (visibleSince) lastShown = i;
            visibleSince = false;
            continue;
        }
        if (!MENU_CurIsVisible(menu)) continue;
        visibleSince = true;
        kit::Menu* sub = MENU_CurGetSubMenu(menu);
        if (sub == nullptr) continue;
        // A submenu's head is enabled exactly when one of its visible items is.
        bool any = false;
        const int subCount = MENU_GetNumItems(sub);
        // The states are saved before the head is switched, and they include hidden items and
        // separators so that each index matches its place in the submenu.
        std::vector<bool> states(static_cast<std::size_t>(subCount));
        for (int j = 0; j < subCount; ++j) {
            MENU_GoIndex(sub, j);
            states[static_cast<std::size_t>(j)] = MENU_CurIsEnabled(sub);
            if (!MENU_CurIsSeparator(sub) && MENU_CurIsVisible(sub) && MENU_CurIsEnabled(sub)) {
                any = true;
            }
        }
        MENU_GoIndex(menu, i);
        // RefreshMenus starts all records off as disabled, so a head that no handler enabled gets
        // its state back here.
        if (MENU_CurIsEnabled(menu) != any) {
            MENU_CurSetEnabled(menu, any ? 1 : 0);
            // Switching the head must not change its items.
            for (int j = 0; j < subCount; ++j) {
                MENU_GoIndex(sub, j);
                MENU_CurSetEnabled(sub, states[static_cast<std::size_t>(j)] ? 1 : 0);
            }
            // The record is brought into line with the kit, so that IsMenuCommandEnabled gives the
            // same answer as the menu.
            if (AMenuItemRecord* r = FindRecord(static_cast<std::uint16_t>(MENU_CurGetId(menu)))) {
                r->enabled = any ? 1 : 0;
            }
        }
    }
    // The last shown separator goes when no visible item follows it.
    if (lastShown >= 0 && !visibleSince) {
        MENU_GoIndex(menu, lastShown);
        MENU_CurSetVisibility(menu, 0);
    }
}

void AMenuManager::RefreshMenus() {
    fRecords.clear();
    fHeads.clear();
    if (fMenuBar == nullptr) {
        ClearMenusDirty();
        return;
    }
    RecordMap current;
    HeadMap currentHeads;
    ReadKitMenus(current, currentHeads);
    // The handlers edit the copy in fRecords, while current stays as the kit's state for
    // ApplyToKit to compare against.
    fRecords = current;
    fHeads = currentHeads;
    // Whatever no handler enables ends disabled.
    for (auto& [number, record] : fRecords) record.enabled = 0;
    // The handlers switch on, relabel, insert or remove commands here, through the free functions
    // that edit fRecords.
    if (gApplication != nullptr) gApplication->UpdateMenus();
    // A handler's set-up may have replaced or dropped the bar.
    if (fMenuBar == nullptr) {
        ClearMenusDirty();
        return;
    }
    ApplyToKit(current);
    // ReadKitMenus skips numbers that already have a record, so without this the edited records
    // would stay in place of what the kit now holds.
    fRecords.clear();
    ReadKitMenus(fRecords, fHeads);
    for (kit::Menu* menu : MenusOfBar(fMenuBar)) TidyMenu(menu);
    // The document is told only after tidying, when separators and submenu heads have their final
    // state.
    if (auto* document = dynamic_cast<ADocument*>(fOwner)) document->MenuItemsRefreshed();
    // InsertAfter and RemoveRange mark the index too, but a lookup made before the kit was changed
    // would have rebuilt it from the old menus.
    fIndexDirty = 1;
    ClearMenusDirty();
}

void AMenuManager::RebuildIndex() {
    if (fIndexDirty == 0) return;
    fIndex.clear();
    fIndexDirty = 0;
    for (kit::Menu* menu : MenusOfBar(fMenuBar)) {
        const int count = MENU_GetNumItems(menu);
        for (int i = 0; i < count; ++i) {
            MENU_GoIndex(menu, i);
            if (MENU_CurIsSeparator(menu)) continue;
            const int id = MENU_CurGetId(menu);
            // As in ReadKitMenus, the first menu found keeps a number that occurs twice.
            if (id > 0 && id <= 0xFFFF) fIndex.emplace(static_cast<std::uint16_t>(id), menu);
        }
    }
}

// Looks in an index built from the kit menus, not from the records, so a command inserted since
// the last refresh is not found yet.
kit::Menu* AMenuManager::FindKitMenuOfCommand(std::uint16_t number) {
    RebuildIndex();
    auto it = fIndex.find(number);
    return it == fIndex.end() ? nullptr : it->second;
}

void AMenuManager::DispatchMenuBarChoice() {
    if (fMenuBar == nullptr) return;
    const int number = MBAR_ChosenGetId(fMenuBar);
    // The menus are marked dirty whatever the command did, failures included.
    MarkMenusDirty();
    if (number < 0 || gApplication == nullptr) return;
    // The command may run a refresh that clears the mark, so it is set once more on leaving.
    AScopeGuard markAfter([] { MarkMenusDirty(); });
    gApplication->DoMenuCommandAgain(number);
}

std::intptr_t MenuBarNotifyProc(kit::Object* object, int code) {
    auto* menu = static_cast<kit::Menu*>(object);
    // The default handling runs first and its answer is returned unchanged, whatever the update
    // does.
    const std::intptr_t answer = MENU_DefNfy(menu, code);
    // A menu of the bar is about to open: show it up to date, also in what
    // changes outside the program (the clipboard that Paste reads).
    if (code == kit::kNfyMenuOpen && gApplication != nullptr) {
        MarkMenusDirty();
        gApplication->Idle();
    }
    return answer;
}

AMenuItemRecord* AMenuManager::FindRecord(std::uint16_t number) {
    if (number == 0) return nullptr;
    auto it = fRecords.find(number);
    return it == fRecords.end() ? nullptr : &it->second;
}

const AMenuItemRecord* AMenuManager::FindHead(const kit::Menu* menu) const {
    auto it = fHeads.find(menu);
    return it == fHeads.end() ? nullptr : &it->second;
}

bool AMenuManager::InsertAfter(std::uint16_t number, std::uint16_t after, const std::string& label,
                               bool visible, bool enabled, std::intptr_t clientData,
                               std::int16_t checkMode, bool checked) {
    // The anchor must have a record, which rules out 0, and the new number must be unused;
    // otherwise nothing changes. Putting 7 between 5 and 9 gives 7.previous = 5 and 7.next = 9,
    // then 5.next = 7 and 9.previous = 7.
    AMenuItemRecord* anchor = FindRecord(after);
    if (anchor == nullptr || number == 0 || FindRecord(number) != nullptr) return false;
    AMenuItemRecord record;
    record.menu = anchor->menu;
    record.number = number;
    record.previous = after;
    record.next = anchor->next;
    // The kit item is placed right behind the anchor and so before any separator there, which
    // means the separator now follows the new item.
    record.separatorAfter = anchor->separatorAfter;
    record.label = label;
    record.visible = visible ? 1 : 0;
    record.enabled = enabled ? 1 : 0;
    record.clientData = clientData;
    record.checkMode = checkMode;
    record.checked = checked ? 1 : 0;
    anchor->separatorAfter = 0;
    anchor->next = number;
    if (AMenuItemRecord* following = FindRecord(record.next)) following->previous = number;
    fRecords.emplace(number, std::move(record));
    fIndexDirty = 1;
    return true;
}

bool AMenuManager::RemoveRange(std::uint16_t after, std::uint16_t first, std::uint16_t last) {
    AMenuItemRecord* anchor = FindRecord(after);
    if (anchor == nullptr) return false;
    std::uint16_t next = anchor->next;
    // The walk stops at the first number outside the range, even if later ones lie within it. With
    // the chain 800, 801, 802, 900 and the range 801 to 899, it erases 801 and 802 and links 800
    // to 900.
    while (next != 0 && next >= first && next <= last) {
        AMenuItemRecord* record = FindRecord(next);
        if (record == nullptr) break;
        // The link is read before the erase destroys the record that holds it.
        const std::uint16_t following = record->next;
        fRecords.erase(next);
        next = following;
    }
    anchor = FindRecord(after);
    anchor->next = next;
    if (AMenuItemRecord* stays = FindRecord(next)) stays->previous = after;
    fIndexDirty = 1;
    return true;
}

void EnableMenuCommand(std::int32_t number, bool on) {
    if (AMenuItemRecord* r = Record(number)) r->enabled = on ? 1 : 0;
}

void SetMenuCommandVisible(std::int32_t number, bool on) {
    if (AMenuItemRecord* r = Record(number)) r->visible = on ? 1 : 0;
}

void SetMenuCommandSeparatorAfter(std::int32_t number, bool on) {
    if (AMenuItemRecord* r = Record(number)) r->separatorAfter = on ? 1 : 0;
}

void SetMenuCommandChecked(std::int32_t number, bool on) {
    if (AMenuItemRecord* r = Record(number)) r->checked = on ? 1 : 0;
}

void SetMenuCommandLabel(std::int32_t number, const std::string& label) {
    if (AMenuItemRecord* r = Record(number)) {
        r->label = label;
        // The label is to be shown as it is, so a mark left by an earlier
        // SetMenuCommandMarkedLabel in the same round must go.
        r->markedLabel = 0;
    }
}

void SetMenuCommandMarkedLabel(std::int32_t number, const std::string& label) {
    if (AMenuItemRecord* r = Record(number)) {
        r->label = label;
        r->markedLabel = 1;
    }
}

bool IsMenuCommandEnabled(std::int32_t number) {
    const AMenuItemRecord* r = Record(number);
    return r != nullptr && r->enabled != 0;
}

bool HasMenuCommand(std::int32_t number) { return Record(number) != nullptr; }

std::intptr_t MenuCommandClientData(std::int32_t number) {
    const AMenuItemRecord* r = Record(number);
    return r != nullptr ? r->clientData : 0;
}

void InsertMenuCommandAfter(std::int32_t number, std::int32_t after, const std::string& label,
                            bool visible, bool enabled, std::intptr_t clientData,
                            std::int16_t checkMode, bool checked) {
    if (gMenuManager == nullptr || number <= 0 || number > 0xFFFF || after <= 0 ||
        after > 0xFFFF) {
        return;
    }
    gMenuManager->InsertAfter(static_cast<std::uint16_t>(number),
                              static_cast<std::uint16_t>(after), label, visible, enabled,
                              clientData, checkMode, checked);
}

void RemoveMenuCommandRange(std::int32_t after, std::int32_t first, std::int32_t last) {
    if (gMenuManager == nullptr || after <= 0 || after > 0xFFFF) return;
    // Bounds are clamped, not cast alone: 70000 becomes 65535, where a plain cast would wrap it to
    // 4464 and cut the range short.
    const auto clamp = [](std::int32_t v) {
        return static_cast<std::uint16_t>(v < 0 ? 0 : (v > 0xFFFF ? 0xFFFF : v));
    };
    gMenuManager->RemoveRange(static_cast<std::uint16_t>(after), clamp(first), clamp(last));
}

void MarkMenusDirty() { gMenusDirty = 1; }

void ClearMenusDirty() { gMenusDirty = 0; }

bool MenusNeedUpdate() {
    return gMenuManager != nullptr && gMenuManager->GetMenuBar() != nullptr && gMenusDirty != 0;
}
