// The drawn menu bar: its place in the window's frame, what it shows closed
// and open (compared with stored pictures), and choosing with the pointer.
#include "MenuBarFixture.h"

#include "kit/core/keys.h"
#include "kit/objects/menu.h"
#include "kit/objects/wgt.h"
#include "kit/testing/Capture.h"
#include "kit/widgets/mbar.h"

namespace {

using kittest::At;
using menubar_test::MenuBarTest;
using namespace menubar_test;

// Works the bar mostly with the pointer and checks where it lies, how it looks and which clicks
// choose an item or merely close a menu. Pointer positions are in client coordinates, while
// captures and the absolute frame include the bar above the client area. The tests take title and
// item boxes from the kit, move or click at their centres and drain before they check. Item boxes
// are meaningful just while their menu is open, so a title is opened first. What was chosen is
// read from the event list that the fixture's handlers fill.
TEST_F(MenuBarTest, TheBarLiesInTheFrameAboveAnUnmovedClientArea) {
    EXPECT_EQ(WGT_GetBox(window), (kit::Rect{40, 60, 480, 260})) << "the resource box stays the client area";
    EXPECT_EQ(WIN_QueryAbsFrame(window), (kit::Rect{40, 40, 480, 280}));
    // The bar takes 20 rows off the top of the frame. A frame at y 20 with height 300 therefore
    // leaves a client area at y 40 with height 280.
    WIN_ConfigureAbsFrame(window, 10, 20, 400, 300);
    EXPECT_EQ(WIN_QueryAbsFrame(window), (kit::Rect{10, 20, 400, 300})) << "the frame set is the frame read";
    EXPECT_EQ(WGT_GetBox(window), (kit::Rect{10, 40, 400, 280}));

    // A press on the field, in client coordinates, still reaches the field.
    kit::Widget* name = kit::testing::FindChild(window, "Name*TField");
    EXPECT_EQ(WGT_GetBox(name), (kit::Rect{10, 10, 120, 22}));
    kit::testing::Click(name);
    kit::testing::Drain();
    EXPECT_TRUE(WGT_HasFocus(name, 0));

    // The field is drawn 20 rows lower on the surface than in the client area.
    const kit::CairoSurface shot = kit::testing::CaptureWindow(window);
    // The capture covers the whole frame, 280 client rows and 20 of the bar.
    EXPECT_EQ(shot.Height(), 300);
    // The field begins at 10, 10 in the client area; 11 is one pixel further in on both axes, and
    // the bar's height turns the client row into a surface row.
    EXPECT_EQ(shot.Pixel(11, kit::kMenuBarHeight + 11), 0xFFFFFFFFu) << "inside the field";
    EXPECT_NE(shot.Pixel(11, 11), 0xFFFFFFFFu) << "the bar, not the field";
}

TEST_F(MenuBarTest, SnapshotsOfTheClosedAndTheOpenBarMatchTheStoredPictures) {
    ExpectLikeStored(kit::testing::CaptureWindow(window), "MenuBarClosed.png");

    OpenTitle(0);
    // The pointer rests on the submenu head: its submenu opens beside it.
    kit::Menu* file = Menu(0);
    // A move without a click is enough to open the submenu.
    kit::testing::Move(window, AtPoint(Centre(kit::OpenMenuItemBox(file, kExportHead))));
    kit::testing::Drain();
    ASSERT_EQ(kit::OpenMenus(window).size(), 2u);
    ExpectLikeStored(kit::testing::CaptureWindow(window), "MenuBarOpen.png");

    // One Escape closes both levels here, where the pointer opened them. A menu walked by keyboard
    // closes one level per press instead.
    kit::testing::Key(window, kit::kKeyEscape);
    kit::testing::Drain();
    EXPECT_TRUE(kit::OpenMenus(window).empty());
    // Comparing with the same closed picture again shows that the open menus left no traces on the
    // window.
    ExpectLikeStored(kit::testing::CaptureWindow(window), "MenuBarClosed.png");
}

TEST_F(MenuBarTest, AClickOnATitleThenOnAnItemPerformsItsCommandAfterTheRefresh) {
    OpenTitle(0);
    EXPECT_EQ(Events(), (std::vector<std::string>{"158 File"})) << "refreshed before it opened";
    ClickItem(Menu(0), kSave);
    EXPECT_EQ(Events(), (std::vector<std::string>{"158 File", "194 1530"}));
    // The number of the chosen item can still be read after the menus have closed.
    EXPECT_EQ(MBAR_ChosenGetId(WIN_GetMenuBar(window)), 1530);
    EXPECT_TRUE(kit::OpenMenus(window).empty());

    // An item of a submenu, reached through its head.
    Events().clear();
    OpenTitle(0);
    kit::testing::Move(window, AtPoint(Centre(kit::OpenMenuItemBox(Menu(0), kExportHead))));
    kit::testing::Drain();
    // Open menus are listed from the outermost inwards, so the last one is the submenu.
    kit::Menu* exports = kit::OpenMenus(window).back();
    // Index 1 is "Export by Template...", number 15352. Opening the submenu adds no "158" entry,
    // because the fixture's handler sits on the menus of the bar.
    ClickItem(exports, 1);
    EXPECT_EQ(Events(), (std::vector<std::string>{"158 File", "194 15352"}));
}

TEST_F(MenuBarTest, MovingAcrossTheTitlesSwitchesMenus) {
    OpenTitle(0);
    const std::vector<kit::Rect> titles = kit::MenuBarTitleBoxes(window);
    // With a menu open, moving onto another title switches without a click, and the new menu is
    // refreshed like a clicked one.
    kit::testing::Move(window, AtPoint(Centre(titles[1])));
    kit::testing::Drain();
    EXPECT_EQ(kit::OpenMenus(window), (std::vector<kit::Menu*>{Menu(1)}));
    EXPECT_EQ(Events(), (std::vector<std::string>{"158 File", "158 View"}));
}

TEST_F(MenuBarTest, AnOpenSubmenuThatTheProgramRemovesCloses) {
    OpenTitle(0);
    kit::testing::Move(window, AtPoint(Centre(kit::OpenMenuItemBox(Menu(0), kExportHead))));
    kit::testing::Drain();
    ASSERT_EQ(kit::OpenMenus(window).size(), 2u);
    // MENU_RemoveElt works on the current item, so the head has to be made current first.
    MENU_GoIndex(Menu(0), kExportHead);
    MENU_RemoveElt(Menu(0));
    // The program changed the menu behind the open submenu's back. Invalidating and capturing
    // makes the window draw again before the open menus are checked.
    WGT_Inval(window, nullptr);
    kit::testing::CaptureWindow(window);
    EXPECT_EQ(kit::OpenMenus(window), (std::vector<kit::Menu*>{Menu(0)}));
    // Return must not choose anything from the submenu that is gone.
    kit::testing::Key(window, kit::kKeyReturn);
    kit::testing::Drain();
    EXPECT_EQ(Events(), (std::vector<std::string>{"158 File"})) << "nothing chosen";
}

TEST_F(MenuBarTest, BackOnTheHeadOfTheOpenSubmenuTheSubmenuStaysAsItIs) {
    OpenTitle(0);
    const kit::Point head = Centre(kit::OpenMenuItemBox(Menu(0), kExportHead));
    kit::testing::Move(window, AtPoint(head));
    kit::testing::Drain();
    ASSERT_EQ(kit::OpenMenus(window).size(), 2u);
    kit::Menu* exports = kit::OpenMenus(window).back();
    // Item 1 of the submenu is highlighted to serve as a mark: if it is still highlighted after
    // the pointer returns to the head, the submenu was left alone. The list of open menus alone
    // could not tell, since a reopened submenu would be the same object.
    kit::testing::Move(window, AtPoint(Centre(kit::OpenMenuItemBox(exports, 1))));
    kit::testing::Drain();
    ASSERT_EQ(kit::HotMenuItem(exports), 1);

    kit::testing::Move(window, AtPoint(head));
    kit::testing::Drain();
    EXPECT_EQ(kit::OpenMenus(window), (std::vector<kit::Menu*>{Menu(0), exports}));
    EXPECT_EQ(kit::HotMenuItem(Menu(0)), kExportHead);
    EXPECT_EQ(kit::HotMenuItem(exports), 1) << "the submenu was closed and opened again";
}

// `act` is a plain function pointer, so its lambdas capture nothing and get the fixture as an
// argument. `staysOpen` says whether a menu must still be open after the act.
struct NothingChosenCase {
    const char* what;
    void (*act)(MenuBarTest& t);
    bool staysOpen;
};

TEST_F(MenuBarTest, DisabledAndHiddenItemsCannotBeChosenAndEscapeOrAClickOutsideCloses) {
    const NothingChosenCase cases[] = {
        {"a disabled item", [](MenuBarTest& t) { t.ClickItem(t.Menu(0), kRevert); }, true},
        {"where a hidden item would be: the separator",
         [](MenuBarTest& t) { t.ClickItem(t.Menu(0), kSeparator); }, true},
        {"a submenu head", [](MenuBarTest& t) { t.ClickItem(t.Menu(0), kExportHead); }, true},
        {"Escape",
         [](MenuBarTest& t) {
             kit::testing::Key(t.window, kit::kKeyEscape);
             kit::testing::Drain();
         },
         false},
        {"a click outside the menu",
         [](MenuBarTest& t) {
             // The point lies in the client area, clear of the menu and of both the window's
             // children.
             kit::testing::Click(t.window, At(340, 240));
             kit::testing::Drain();
         },
         false},
        {"a click on the open title",
         [](MenuBarTest& t) {
             kit::testing::Click(t.window, t.AtPoint(t.Centre(kit::MenuBarTitleBoxes(t.window)[0])));
             kit::testing::Drain();
         },
         false},
    };
    for (const NothingChosenCase& c : cases) {
        SCOPED_TRACE(c.what);
        OpenTitle(0);
        // Drops the "158 File" from opening the title, so an empty list afterwards means that the
        // act itself caused nothing.
        Events().clear();
        c.act(*this);
        EXPECT_TRUE(Events().empty());
        EXPECT_EQ(kit::OpenMenus(window).empty(), !c.staysOpen);
        // Closes what the first three cases leave open. Otherwise the next OpenTitle would click
        // an open title and close the menu instead of opening it.
        kit::testing::Key(window, kit::kKeyEscape);
        kit::testing::Drain();
    }
    // The hidden item shows nowhere, so no point of the menu chooses it.
    EXPECT_TRUE(kit::OpenMenuItemBox(Menu(0), kHidden).Empty());
}

TEST_F(MenuBarTest, KeyEquivalentsAreShownAsTheyAreTyped) {
    struct Case {
        int code, ch, mods;
        const char* text;
    };
    // A letter is typed small but shown as a capital, and Ctrl stands before Shift. In "Ctrl++"
    // the first plus joins and the second is the key. Escape has no character, so its name is
    // shown.
    const Case cases[] = {
        {kit::kKeyChar, 's', kit::kModControl, "Ctrl+S"},
        {kit::kKeyChar, 'e', kit::kModControl | kit::kModShift, "Ctrl+Shift+E"},
        {kit::kKeyChar, '+', kit::kModControl, "Ctrl++"},
        {kit::kKeyEscape, 0, 0, "Escape"},
    };
    for (const Case& c : cases) EXPECT_EQ(kit::KeyEquivalentText(c.code, c.ch, c.mods), c.text);
}

}  // namespace
