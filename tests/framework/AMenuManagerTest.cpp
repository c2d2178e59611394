/*
 * Checks menu upkeep on a kit menu bar loaded from resource text. The fixture gives the manager
 * the bar, an owner handler that enables and logs commands, and a window wrapper. In the refresh
 * direction a test sets what the owner enables, marks the menus dirty, lets the application idle
 * and reads the items back from the kit's bar. In the other direction a choice on the bar is
 * notified to the wrapper, which hands it to the manager, and the number arrives at the owner's
 * DoMenuCommand. The command records are reached through free functions, so the fixture forgets
 * the bar after each test.
 */
#include "framework/AMenuManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "TestApplication.h"
#include "framework/base/AErrorState.h"
#include "kit/backend/dsply.h"
#include "kit/events/event.h"
#include "kit/objects/menu.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"
#include "kit/res/res.h"
#include "kit/testing/testing.h"
#include "kit/widgets/mbar.h"

namespace {

using velmo_test::TestApplication;

// Positions count here as well as numbers. The tests take Edit as menu 0, File as menu 1 and "New"
// as item 1 of Edit, and they rely on Edit having five items. Moving or adding an entry means
// adjusting them.
constexpr const char* kMenus = R"(
module TestMod
menubar TestBar {
  menu "Edit" {
    item "Undo" id 100
    item "New" id 1520
    item "New Anchor" id 420 visible 0
    item "Look 1" id 301 checkmode 1
    item "Look 2" id 302 checkmode 1
  }
  menu "File" {
    separator
    item "A" id 10
    separator
    separator
    item "B" id 11
    separator
    item "Hidden" id 12 visible 0
  }
  menu "Sub" {
    menu "Head" id 20 {
      item "S1" id 21
      item "S2" id 22
    }
    item "Other" id 23
    item "Anchor" id 800 visible 0
  }
}
window TestWin box 0 0 200 100 label "Test" menubar TestBar
window Plain box 0 0 100 50 label "Plain"
)";

// The handler that owns the window's commands: it enables what it is told
// and logs the commands it receives.
class OwnerHandler : public ACommandHandler {
public:
    // extra runs after the enabling, so a test can change, insert or remove records once the plain
    // set-up is done.
    void SetUpMenus() override {
        for (int n : enable) EnableMenuCommand(n, true);
        if (extra) extra();
    }
    // The number is logged before the error is raised, so a command that fails still appears in
    // received.
    void DoMenuCommand(std::int32_t number) override {
        received.push_back(number);
        if (failOn == number) AErrorState::Raise(3, 5, 0);
    }
    std::set<int> enable;
    std::function<void()> extra;
    std::vector<int> received;
    int failOn = -1;
};

// A window wrapper that passes the menu-bar choice on, as windows do.
class WindowWrapper : public AEventHandler {
public:
    // Only code 194 goes to the manager. The others are answered with 0 and have no effect.
    std::intptr_t Notify(int code) override {
        if (code == 194 && gMenuManager != nullptr) gMenuManager->DispatchMenuBarChoice();
        return 0;
    }
};

// The defaults describe an item that was not found. A missing item therefore also reads as
// disabled and hidden, so check exists where its presence matters.
struct ItemState {
    bool exists = false;
    bool visible = false;
    bool enabled = false;
    int index = -1;
};

// The kit answers for a menu's current item, so the item is made current before its state is read.
// The search also reaches into submenus: 21 is found inside "Head".
ItemState Item(kit::MenuBar* bar, int id) {
    ItemState state;
    int index = -1;
    kit::Menu* menu = MBAR_FindMenuOfId(bar, id, &index);
    if (menu == nullptr) return state;
    MENU_GoIndex(menu, index);
    state.exists = true;
    state.visible = MENU_CurIsVisible(menu);
    state.enabled = MENU_CurIsEnabled(menu);
    state.index = index;
    return state;
}

// Visibility of the separators of a menu, top to bottom.
std::vector<bool> Separators(kit::Menu* menu) {
    std::vector<bool> shown;
    for (int i = 0; i < MENU_GetNumItems(menu); ++i) {
        MENU_GoIndex(menu, i);
        if (MENU_CurIsSeparator(menu)) shown.push_back(MENU_CurIsVisible(menu));
    }
    return shown;
}

class MenuManagerTest : public testing::Test {
protected:
    // The library is opened before the window is loaded from it. The wrapper and the notify
    // procedure are set before the window shows, so choices on its bar have a way to the manager
    // from the start.
    void SetUp() override {
        kit::res::OpenLibraryText("Test", kMenus, "menus.dat");
        window = WIN_Load("TestMod", "TestWin");
        ASSERT_NE(window, nullptr);
        SetWrapperOf(window, &wrapper);
        WGT_SetNfyProc(window, DispatchKitNotify);
        WIN_Show(window);
        bar = WIN_GetMenuBar(window);
        ASSERT_NE(bar, nullptr);
        app.MenuManager().SetMenuBar(bar, &owner, &wrapper);
    }
    // The manager lets go of the bar while the window that carries it still exists, and the
    // windows go before the libraries. Clearing the error state at the end keeps an error raised
    // through failOn from reaching the next test.
    void TearDown() override {
        app.MenuManager().ForgetMenuBar(bar);
        for (kit::Window* w : extraWindows) WIN_SelfTerminate(w);
        WIN_SelfTerminate(window);
        kit::ResetEvents();
        kit::res::CloseAllLibraries();
        AErrorState::Clear();
    }
    // Marking alone changes no item; the idle pass does the work.
    void Refresh() {
        MarkMenusDirty();
        app.Idle();
    }

    TestApplication app;
    OwnerHandler owner;
    WindowWrapper wrapper;
    kit::Window* window = nullptr;
    kit::MenuBar* bar = nullptr;
    // TearDown terminates each of these, so a test that terminates one itself must take it off the
    // list.
    std::vector<kit::Window*> extraWindows;
};

TEST_F(MenuManagerTest, ItemsThatNoHandlerEnablesEndDisabled) {
    owner.enable = {10};
    Refresh();
    EXPECT_TRUE(Item(bar, 10).enabled);
    EXPECT_FALSE(Item(bar, 11).enabled);
    EXPECT_FALSE(Item(bar, 23).enabled);
    // The application's own items follow its set-up.
    EXPECT_FALSE(MenusNeedUpdate());
    // Nothing disables 10 explicitly. It goes dark because enabling from the previous refresh does
    // not carry over.
    owner.enable = {11};
    Refresh();
    EXPECT_FALSE(Item(bar, 10).enabled);
    EXPECT_TRUE(Item(bar, 11).enabled);
}

TEST_F(MenuManagerTest, RefreshRunsOnlyWhenDirty) {
    owner.enable = {10};
    Refresh();
    owner.enable = {11};
    app.Idle();  // not dirty: nothing changes
    EXPECT_TRUE(Item(bar, 10).enabled);
    EXPECT_FALSE(Item(bar, 11).enabled);
}

TEST_F(MenuManagerTest, SeparatorsAtTopDoubledOrBeforeOnlyHiddenItemsAreHidden) {
    Refresh();
    // In order these are the separator at the top, the two after "A" and the one after "B". The
    // first has nothing above it, the pair keeps only its first, and the last has only the hidden
    // 12 below it.
    EXPECT_EQ(Separators(MBAR_GetNthMenu(bar, 1)), (std::vector<bool>{false, true, false, false}));
    // Showing the hidden item brings its separator back.
    owner.extra = [] { SetMenuCommandVisible(12, true); };
    Refresh();
    EXPECT_EQ(Separators(MBAR_GetNthMenu(bar, 1)), (std::vector<bool>{false, true, false, true}));
}

TEST_F(MenuManagerTest, SubmenuHeadIsEnabledExactlyWhenOneOfItsItemsIs) {
    // 23 sits beside the submenu and not in it, so it must not light up the head. The owner never
    // enables 20 itself; that state comes from 21 and 22.
    owner.enable = {23};
    Refresh();
    EXPECT_FALSE(Item(bar, 20).enabled);
    EXPECT_FALSE(Item(bar, 21).enabled);
    owner.enable = {22};
    Refresh();
    EXPECT_TRUE(Item(bar, 20).enabled);
    EXPECT_FALSE(Item(bar, 21).enabled);
    EXPECT_TRUE(Item(bar, 22).enabled);
}

TEST_F(MenuManagerTest, InsertedRecordAppearsAfterItsAnchorAndRemovedRangeGoes) {
    owner.extra = [] {
        InsertMenuCommandAfter(850, 23, "New", true, true, 0, 0, false);
        EnableMenuCommand(23, true);
    };
    Refresh();
    ASSERT_TRUE(Item(bar, 850).exists);
    EXPECT_EQ(Item(bar, 850).index, Item(bar, 23).index + 1);
    EXPECT_TRUE(Item(bar, 850).enabled);
    // 23 and 800 are neighbours in the resource, so the new item has to push 800 down by one.
    EXPECT_LT(Item(bar, 850).index, Item(bar, 800).index);

    owner.extra = [] { RemoveMenuCommandRange(23, 850, 850); };
    Refresh();
    EXPECT_FALSE(Item(bar, 850).exists);
    EXPECT_TRUE(Item(bar, 800).exists);
}

TEST_F(MenuManagerTest, RecordOperationsIgnoreUnknownNumbers) {
    Refresh();
    EnableMenuCommand(4242, true);
    SetMenuCommandLabel(4242, "x");
    InsertMenuCommandAfter(4243, 4242, "y", true, true, 0, 0, false);
    // The range covers every number on the bar. Since 4242 is unknown nothing may go, which the
    // check on 10 confirms.
    RemoveMenuCommandRange(4242, 0, 65535);
    EXPECT_FALSE(HasMenuCommand(4242));
    EXPECT_FALSE(HasMenuCommand(4243));
    EXPECT_TRUE(HasMenuCommand(10));
}

TEST_F(MenuManagerTest, WindowListNamesOpenWindowsAfter800AndStopsAt899) {
    // With the test window there are 121 open windows, which would take the numbers 801 to 921.
    // The list ends at 899, so 99 of them are named.
    for (int i = 0; i < 120; ++i) {
        kit::Window* w = WIN_Load("TestMod", "Plain");
        SetWrapperOf(w, &wrapper);
        WIN_Show(w);
        extraWindows.push_back(w);
    }
    Refresh();
    // Window i of the kit's order is item 801 + i; the test window is first.
    EXPECT_TRUE(Item(bar, 801).exists);
    EXPECT_TRUE(Item(bar, 899).exists);
    EXPECT_FALSE(Item(bar, 900).exists);
    EXPECT_EQ(MBAR_FindMenuOfId(bar, 899, nullptr), MBAR_FindMenuOfId(bar, 800, nullptr));
    std::set<int> numbers;
    kit::Menu* menu = MBAR_FindMenuOfId(bar, 800, nullptr);
    for (int i = 0; i < MENU_GetNumItems(menu); ++i) {
        MENU_GoIndex(menu, i);
        numbers.insert(MENU_CurGetId(menu));
    }
    // The set is sorted, so its last element is the highest number in the menu. This rules out any
    // number past 899, not just 900.
    EXPECT_EQ(*numbers.rbegin(), 899);
}

TEST_F(MenuManagerTest, ChoosingAMenuBarItemMarksTheMenusDirtyEvenWhenItFails) {
    owner.enable = {10, 11};
    Refresh();
    // Starts from a clean mark, so that a dirty one afterwards can only come from the choice.
    ClearMenusDirty();
    EXPECT_TRUE(MBAR_Choose(bar, 10));
    EXPECT_TRUE(MenusNeedUpdate());
    EXPECT_EQ(owner.received, (std::vector<int>{10}));

    Refresh();
    owner.failOn = 11;
    ClearMenusDirty();
    // The error raised by the owner leaves MBAR_Choose as a kit::Failure. The menus must be marked
    // dirty all the same, since a command may have changed something before it failed.
    EXPECT_THROW(MBAR_Choose(bar, 11), kit::Failure);
    EXPECT_TRUE(MenusNeedUpdate());
}

TEST_F(MenuManagerTest, OpeningAMenuRefreshesItFirst) {
    owner.enable = {10};
    Refresh();
    owner.enable = {10, 11};
    MarkMenusDirty();
    // Item 11 is disabled until the menu is about to open; the refresh on
    // opening enables it, so the choice goes through.
    EXPECT_TRUE(MBAR_Choose(bar, 11));
    EXPECT_EQ(owner.received, (std::vector<int>{11}));
}

// What an item follows may change outside the program (the clipboard that
// Paste reads) with nothing marking the menus dirty: opening the menu
// brings it up to date all the same.
TEST_F(MenuManagerTest, OpeningAMenuRefreshesItWhenNothingMarkedItDirty) {
    owner.enable = {10};
    Refresh();
    owner.enable = {10, 11};
    EXPECT_FALSE(MenusNeedUpdate());
    EXPECT_TRUE(MBAR_Choose(bar, 11));
    EXPECT_EQ(owner.received, (std::vector<int>{11}));
}

TEST_F(MenuManagerTest, AClickOnTheDrawnBarRefreshesTheMenuThenPerformsTheChosenCommand) {
    Refresh();
    owner.enable = {1520};
    MarkMenusDirty();
    // "New" is disabled until the menu opens: the click on the title
    // refreshes it, so that the click on the item performs it.
    const kit::Rect title = kit::MenuBarTitleBoxes(window)[0];
    kit::testing::Pointer at;
    at.at = kit::Point{static_cast<std::int16_t>(title.x + 4), static_cast<std::int16_t>(title.y + 4)};
    kit::testing::Click(window, at);
    kit::testing::Drain();
    ASSERT_EQ(kit::OpenMenus(window).size(), 1u);
    // Item 1 of Edit is "New". Its box is asked for only after the queued events are drained and
    // the menu is known to be open. The offset of 4 puts the pointer inside the box, away from its
    // corner.
    const kit::Rect item = kit::OpenMenuItemBox(MBAR_GetNthMenu(bar, 0), 1);
    at.at = kit::Point{static_cast<std::int16_t>(item.x + 4), static_cast<std::int16_t>(item.y + 4)};
    kit::testing::Click(window, at);
    kit::testing::Drain();
    EXPECT_EQ(owner.received, (std::vector<int>{1520}));
    EXPECT_TRUE(kit::OpenMenus(window).empty());
}

// Gives "(none)" for a missing item, a text no test expects, so a lost item fails with a readable
// message.
std::string Label(kit::MenuBar* bar, int id) {
    int index = -1;
    kit::Menu* menu = MBAR_FindMenuOfId(bar, id, &index);
    if (menu == nullptr) return "(none)";
    MENU_GoIndex(menu, index);
    return MENU_CurGetLabel(menu);
}

// An undoable command with a name, run in the owner's context.
class NamedCommand : public ACommand {
public:
    NamedCommand(std::string name, ACommandHandler* context) : name_(std::move(name)) {
        // Every NamedCommand has the number 616, so two of them can be told apart only by name.
        InitCommand(616, context, true, true, nullptr);
    }
    void GetName(std::string& name, bool) const override { name = name_; }

private:
    std::string name_;
};

TEST_F(MenuManagerTest, UndoItemNamesTheCommandItWillUndoOrRedo) {
    Refresh();
    EXPECT_EQ(Label(bar, 100), "Cant Undo");
    EXPECT_FALSE(Item(bar, 100).enabled);

    owner.PerformCommand(new NamedCommand("Move", &owner));
    Refresh();
    EXPECT_EQ(Label(bar, 100), "Undo Move");
    EXPECT_TRUE(Item(bar, 100).enabled);

    // The qualified call passes by OwnerHandler's override, which would only log the 100, and
    // reaches the base handler that undoes or redoes. Draining before the refresh makes sure that
    // work is finished when the label is read.
    owner.ACommandHandler::DoMenuCommand(100);
    app.Drain();
    Refresh();
    EXPECT_EQ(Label(bar, 100), "Redo Move");
    owner.ACommandHandler::DoMenuCommand(100);
    app.Drain();
    Refresh();
    EXPECT_EQ(Label(bar, 100), "Undo Move");

    // Another command of the same number, done like the first one.
    owner.PerformCommand(new NamedCommand("Rotate", &owner));
    Refresh();
    EXPECT_EQ(Label(bar, 100), "Undo Rotate");
}

TEST_F(MenuManagerTest, UndoLabelFollowsTheNameEvenForTheSameNumberAndState) {
    // Both calls fall within one refresh and differ only in the name. A label kept because number
    // and state are unchanged would stay at "Undo Move".
    owner.extra = [this] {
        app.SetUndoMenuText(true, 616, "Move");
        app.SetUndoMenuText(true, 616, "Rotate");
    };
    Refresh();
    EXPECT_EQ(Label(bar, 100), "Undo Rotate");
}

TEST_F(MenuManagerTest, PlugInDocumentTypesAreInsertedAfter420Once) {
    app.plugInTypes = {"Alpha", "Beta"};
    Refresh();
    ASSERT_TRUE(Item(bar, 4200).exists);
    ASSERT_TRUE(Item(bar, 4201).exists);
    EXPECT_EQ(Label(bar, 4200), "Alpha");
    // Each goes right after 420, so the later one comes first.
    EXPECT_EQ(Item(bar, 4201).index, Item(bar, 420).index + 1);
    EXPECT_EQ(Item(bar, 4200).index, Item(bar, 420).index + 2);
    EXPECT_TRUE(Item(bar, 4200).enabled);
    EXPECT_FALSE(Item(bar, 420).visible);
    Refresh();
    // Five items from the resource and two types make 7. Inserting them again on the second
    // refresh would make 9.
    EXPECT_EQ(MENU_GetNumItems(MBAR_FindMenuOfId(bar, 420, nullptr)), 7);
    EXPECT_TRUE(Item(bar, 4201).enabled);
}

TEST_F(MenuManagerTest, LookCommandsSetTheLookAndMoveTheCheckMark) {
    Refresh();
    app.DoMenuCommand(302);
    EXPECT_EQ(DSPLY_GetLook(), 4);
    EXPECT_TRUE(IsMenuCommandEnabled(302));
    app.DoMenuCommand(301);
    EXPECT_EQ(DSPLY_GetLook(), 3);
    // The look changes as soon as the command runs, while the check marks are read after a
    // refresh.
    Refresh();
    int index = -1;
    kit::Menu* menu = MBAR_FindMenuOfId(bar, 301, &index);
    MENU_GoIndex(menu, index);
    EXPECT_TRUE(MENU_CurIsChecked(menu));
    // Both look items are in Edit, so the menu found for 301 serves again and only the index is
    // replaced.
    MBAR_FindMenuOfId(bar, 302, &index);
    MENU_GoIndex(menu, index);
    EXPECT_FALSE(MENU_CurIsChecked(menu));
}

TEST_F(MenuManagerTest, WindowItemShowsItsWindowWhileItIsOpen) {
    kit::Window* other = WIN_Load("TestMod", "Plain");
    SetWrapperOf(other, &wrapper);
    WIN_Show(other);
    extraWindows.push_back(other);
    Refresh();
    // The test window is 801, so the second window opened is 802.
    EXPECT_EQ(Label(bar, 802), "Plain");
    WIN_Minimize(other);
    app.DoMenuCommand(802);
    EXPECT_FALSE(WIN_IsMinimized(other));
    // A window closed since the last refresh is left alone.
    WIN_SelfTerminate(other);
    extraWindows.clear();
    // No refresh has run since the window went, so 802 still refers to it. The command must
    // neither fail nor change the number of open windows.
    app.DoMenuCommand(802);
    EXPECT_EQ(WIN_GetNumOpen(), 1);
}

TEST_F(MenuManagerTest, ForgettingTheBarDropsTheRecords) {
    Refresh();
    // TearDown forgets the same bar once more, so forgetting has to put up with a bar that is
    // already gone from the manager.
    app.MenuManager().ForgetMenuBar(bar);
    EXPECT_FALSE(HasMenuCommand(10));
    EXPECT_EQ(app.FrontWindowHandler(), nullptr);
    EXPECT_FALSE(MenusNeedUpdate());
}

}  // namespace
