// Menus driven by 16-bit command numbers.  Handlers never touch the kit's
// menu items while they decide what is enabled: they edit one record per
// command number, and a refresh applies only the differences to the kit.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>

#include "framework/base/AObject.h"
#include "kit/objects/menu.h"

class ACommandHandler;
class AEventHandler;

// One item of a menu, or (number 0) the head of a menu's chain.
struct AMenuItemRecord {
    kit::Menu* menu = nullptr;
    std::uint16_t number = 0;
    // The nearest non-separator items before and after (0: none).  In a head
    // record `next` is the menu's first item.
    std::uint16_t previous = 0;
    std::uint16_t next = 0;
    // A visible separator stands between this item and the next one.
    std::int32_t separatorAfter = 0;
    std::string label;
    // The label marks the letter that the keyboard chooses the item by with
    // "&" ("&&" is an ampersand), as the resource file's labels do.
    std::int32_t markedLabel = 0;
    std::int32_t visible = 1;
    std::int32_t enabled = 1;
    std::intptr_t clientData = 0;
    std::int16_t checkMode = 0;
    std::int32_t checked = 0;
};

class AMenuManager : public AObject {
public:
    // Becomes the global menu manager.
    AMenuManager();
    ~AMenuManager() override;
    AMenuManager(const AMenuManager&) = delete;
    AMenuManager& operator=(const AMenuManager&) = delete;

    // Called by a window when it becomes active: its menu bar, the handler
    // that owns its commands (its next handler) and the window itself.
    void SetMenuBar(kit::MenuBar* menuBar, ACommandHandler* owner, AEventHandler* window);
    // Called by a closing window: forgets the bar when it is the current one.
    void ForgetMenuBar(kit::MenuBar* menuBar);
    // Called by a window that goes: forgets the bar, its owner and the window
    // when they are this window's (a window without a menu bar included).
    void ForgetWindow(AEventHandler* window);
    kit::MenuBar* GetMenuBar() const { return fMenuBar; }
    ACommandHandler* GetOwner() const { return fOwner; }
    AEventHandler* GetWindow() const { return fWindow; }

    // Applies what the handlers want to the kit's menus (see the .cpp).
    void RefreshMenus();
    // The kit menu that holds the number, or none.
    kit::Menu* FindKitMenuOfCommand(std::uint16_t number);
    // Hands the chosen menu-bar item to the application.
    void DispatchMenuBarChoice();

    AMenuItemRecord* FindRecord(std::uint16_t number);
    const AMenuItemRecord* FindHead(const kit::Menu* menu) const;
    bool InsertAfter(std::uint16_t number, std::uint16_t after, const std::string& label,
                     bool visible, bool enabled, std::intptr_t clientData, std::int16_t checkMode,
                     bool checked);
    bool RemoveRange(std::uint16_t after, std::uint16_t first, std::uint16_t last);

private:
    using RecordMap = std::map<std::uint16_t, AMenuItemRecord>;
    using HeadMap = std::map<const kit::Menu*, AMenuItemRecord>;

    void ReadKitMenus(RecordMap& records, HeadMap& heads) const;
    void ApplyToKit(RecordMap& current);
    void TidyMenu(kit::Menu* menu);
    void TellOwner(std::uint16_t number, bool visible, bool enabled, bool checked);
    void RebuildIndex();

    kit::MenuBar* fMenuBar = nullptr;
    ACommandHandler* fOwner = nullptr;
    AEventHandler* fWindow = nullptr;
    std::unordered_map<std::uint16_t, kit::Menu*> fIndex;
    std::int32_t fIndexDirty = 1;
    RecordMap fRecords;
    HeadMap fHeads;
};

extern AMenuManager* gMenuManager;
// Set when something may have changed what the menus show.
extern std::int32_t gMenusDirty;

// Operations on the record of a command number; each does nothing (or
// answers false) when there is no manager or no record for the number.
void EnableMenuCommand(std::int32_t number, bool on);
void SetMenuCommandVisible(std::int32_t number, bool on);
void SetMenuCommandSeparatorAfter(std::int32_t number, bool on);
void SetMenuCommandChecked(std::int32_t number, bool on);
void SetMenuCommandLabel(std::int32_t number, const std::string& label);
// A label of the program's own, marked as the resource file marks them: "&"
// before the letter that the keyboard chooses the item by, "&&" for an
// ampersand.  (SetMenuCommandLabel shows its label as it is: a layer's or a
// file's name may hold an "&".)
void SetMenuCommandMarkedLabel(std::int32_t number, const std::string& label);
bool IsMenuCommandEnabled(std::int32_t number);
bool HasMenuCommand(std::int32_t number);
// The client data of the number's item (a window for items 801-899).
std::intptr_t MenuCommandClientData(std::int32_t number);
// Inserts a record after `after` in the same menu; the kit item appears at
// the next refresh.  Nothing happens when `after` has no record.
void InsertMenuCommandAfter(std::int32_t number, std::int32_t after, const std::string& label,
                            bool visible, bool enabled, std::intptr_t clientData,
                            std::int16_t checkMode, bool checked);
// Deletes the records that follow `after` while their numbers lie in
// [first, last]; the kit items go at the next refresh.
void RemoveMenuCommandRange(std::int32_t after, std::int32_t first, std::int32_t last);

void MarkMenusDirty();
void ClearMenusDirty();
// True when a manager holds a menu bar and the menus are dirty.
bool MenusNeedUpdate();

// The notification procedure of every menu of the active menu bar.
std::intptr_t MenuBarNotifyProc(kit::Object* menu, int code);
