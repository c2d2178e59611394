// Menus that do not fit inside their window: the menus of a bar open as
// pop-up windows of their own, kept on the 1280 x 1024 screen of the
// headless backend (flipped above their title or left of their menu at its
// edges) and scrolling when taller than the screen; pop-up menus and combo
// menus flip about where they open from.
#include "MenuBarFixture.h"

#include "kit/dialogs/answers.h"
#include "kit/draw/MenuLook.h"
#include "kit/testing/Capture.h"
#include "kit/widgets/cbox.h"

namespace menubar_test {
namespace {

constexpr int kScreenW = 1280, kScreenH = 1024;

class MenuBeyondWindowTest : public MenuBarTest {
protected:
    // The menu's box on the screen.
    kit::Rect OnScreen(kit::Menu* menu) {
        const kit::Rect r = kit::OpenMenuBox(menu);
        return {static_cast<std::int16_t>(window->box.x + r.x), static_cast<std::int16_t>(window->box.y + r.y), r.w,
                r.h};
    }
    int Bottom(const kit::Rect& r) { return r.y + r.h; }
    int Right(const kit::Rect& r) { return r.x + r.w; }
    // Appends `count` items "Item N" (numbers 2000 + N) to the menu "View".
    void GrowView(int count) {
        for (int i = 1; i <= count; ++i) MENU_AddItem(Menu(1), "Item " + std::to_string(i), 2000 + i);
    }
};

TEST_F(MenuBeyondWindowTest, AMenuTallerThanTheWindowOpensInAPopUpPastItsEdgeAndItsItemsAreChosen) {
    WIN_ConfigureAbsFrame(window, 40, 40, 480, 120);  // 100 rows of client area
    kit::testing::Drain();
    const int windows = WIN_GetNumOpen();
    OpenTitle(0);
    kit::Menu* file = Menu(0);
    kit::Window* popUp = kit::OpenMenuWindow(file);
    ASSERT_NE(popUp, nullptr) << "the menu does not fit: it has a window of its own";
    EXPECT_EQ(WIN_GetNumOpen(), windows + 1);
    EXPECT_EQ(popUp->box, OnScreen(file)) << "the pop-up is where the menu lies";
    EXPECT_EQ(popUp->box.y, window->box.y) << "just under its title";
    EXPECT_GT(Bottom(popUp->box), Bottom(window->box)) << "past the window's lower edge";
    EXPECT_EQ(WIN_GetActiveWin(), window) << "a pop-up never becomes the active window";
    EXPECT_NE(kit::OpenMenuItemBox(file, MENU_GetNumItems(file) - 1), kit::Rect{}) << "nothing scrolls";

    // A click on the pop-up's own window chooses as one on the menu.
    const kit::Rect quit = kit::OpenMenuItemBox(file, MENU_GetNumItems(file) - 1);
    const kit::Point inPopUp{static_cast<std::int16_t>(window->box.x + quit.x + quit.w / 2 - popUp->box.x),
                             static_cast<std::int16_t>(window->box.y + quit.y + quit.h / 2 - popUp->box.y)};
    kit::testing::Move(popUp, AtPoint(inPopUp));
    kit::testing::Click(popUp, AtPoint(inPopUp));
    kit::testing::Drain();
    EXPECT_EQ(Events(), (std::vector<std::string>{"158 File", "194 999"}));
    EXPECT_EQ(kit::OpenMenuWindow(file), nullptr);
    EXPECT_EQ(WIN_GetNumOpen(), windows) << "the pop-up closed with the menu";
}

TEST_F(MenuBeyondWindowTest, AMenuFittingItsWindowStaysInsideIt) {
    OpenTitle(0);
    EXPECT_EQ(kit::OpenMenuWindow(Menu(0)), nullptr);
    EXPECT_EQ(kit::OpenMenuBox(Menu(0)).y, 0);
}

TEST_F(MenuBeyondWindowTest, AtTheScreensEdgesMenusFlipAboveTheirTitleAndLeftOfTheirMenu) {
    // A short window at the bottom right of the screen.
    WIN_ConfigureAbsFrame(window, kScreenW - 70, kScreenH - 60, 70, 60);
    kit::testing::Drain();
    OpenTitle(0);
    kit::Menu* file = Menu(0);
    ASSERT_NE(kit::OpenMenuWindow(file), nullptr);
    const kit::Rect menu = OnScreen(file);
    const kit::Rect title = kit::MenuBarTitleBoxes(window)[0];
    EXPECT_EQ(Bottom(menu), WIN_QueryAbsFrame(window).y) << "above the bar";
    EXPECT_EQ(Right(menu), window->box.x + title.x + title.w) << "ending at its title's right";

    // Its submenu does not fit at the right of the screen: left of the menu.
    ClickItem(file, kExportHead);
    MENU_GoIndex(file, kExportHead);
    kit::Menu* exportMenu = MENU_CurGetSubMenu(file);
    ASSERT_NE(kit::OpenMenuWindow(exportMenu), nullptr) << "a pop-up's submenu opens in a pop-up";
    const kit::Rect sub = OnScreen(exportMenu);
    EXPECT_EQ(Right(sub), menu.x + 2);
    EXPECT_LE(Bottom(sub), kScreenH);
    EXPECT_GE(sub.x, 0);
    ClickItem(exportMenu, 0);
    EXPECT_EQ(Events(), (std::vector<std::string>{"158 File", "194 15351"}));
}

TEST_F(MenuBeyondWindowTest, AMenuOfSixtyItemsInASmallWindowScrollsAndEveryItemIsReached) {
    GrowView(60);
    WIN_ConfigureAbsFrame(window, 40, 40, 300, 120);
    kit::testing::Drain();
    OpenTitle(1);
    kit::Menu* view = Menu(1);
    ASSERT_EQ(kit::OpenMenus(window), std::vector<kit::Menu*>{view});
    kit::Window* popUp = kit::OpenMenuWindow(view);
    ASSERT_NE(popUp, nullptr);
    EXPECT_EQ(popUp->box.y, window->box.y);
    EXPECT_EQ(Bottom(popUp->box), kScreenH) << "cut at the screen's lower edge";
    const int last = MENU_GetNumItems(view) - 1;
    EXPECT_EQ(kit::OpenMenuItemBox(view, last), kit::Rect{}) << "the last item lies below the view";

    const std::string shot = testing::TempDir() + "/menubar-long.png";
    ASSERT_TRUE(kit::testing::CaptureWindow(popUp).WritePng(shot));
    testsupport::ExpectLikeStored(shot, "kit/snapshots/MenuBarLongMenu.png");

    // The pointer over the lower arrow scrolls an item a move; the wheel three.
    const kit::Rect box = kit::OpenMenuBox(view);
    const kit::Point arrow{static_cast<std::int16_t>(box.x + box.w / 2),
                           static_cast<std::int16_t>(box.y + box.h - kit::menulook::kScrollArrowHeight / 2)};
    const kit::Rect second = kit::OpenMenuItemBox(view, 1);
    kit::testing::Move(window, AtPoint(arrow));
    kit::testing::Drain();
    EXPECT_EQ(kit::OpenMenuItemBox(view, 1).y, second.y - kit::kMenuItemHeight);
    kit::testing::Wheel(window, kit::kWheelDown, AtPoint(Centre(box)));
    kit::testing::Drain();
    EXPECT_EQ(kit::OpenMenuItemBox(view, 1), kit::Rect{}) << "scrolled out above";

    // The keyboard walks to the last item, which scrolls into view.
    kit::testing::Key(window, kit::kKeyUp);
    kit::testing::Drain();
    EXPECT_EQ(kit::HotMenuItem(view), last);
    const kit::Rect lastBox = kit::OpenMenuItemBox(view, last);
    ASSERT_NE(lastBox, kit::Rect{});
    EXPECT_EQ(lastBox.h, kit::kMenuItemHeight) << "whole";
    ClickItem(view, last);
    EXPECT_EQ(Events(), (std::vector<std::string>{"158 View", "194 2060"}));
}

TEST_F(MenuBeyondWindowTest, ThePointerRestingOnAScrollArrowKeepsTheMenuScrollingUntilItLeaves) {
    GrowView(60);
    WIN_ConfigureAbsFrame(window, 40, 40, 300, 120);
    kit::testing::Drain();
    OpenTitle(1);
    kit::Menu* view = Menu(1);
    ASSERT_NE(kit::OpenMenuWindow(view), nullptr);
    const kit::Rect box = kit::OpenMenuBox(view);
    const kit::Point arrow{static_cast<std::int16_t>(box.x + box.w / 2),
                           static_cast<std::int16_t>(box.y + box.h - kit::menulook::kScrollArrowHeight / 2)};
    const int top = kit::OpenMenuItemBox(view, 10).y;
    const auto scrolled = [&] { return (top - kit::OpenMenuItemBox(view, 10).y) / kit::kMenuItemHeight; };
    kit::testing::Move(window, AtPoint(arrow));
    kit::testing::Drain();
    EXPECT_EQ(scrolled(), 1) << "the move onto the arrow";
    kit::testing::StepClock(250);
    kit::testing::Drain();
    EXPECT_EQ(scrolled(), 2) << "a pause, then the arrow repeats";
    kit::testing::StepClock(3 * 60);
    kit::testing::Drain();
    EXPECT_EQ(scrolled(), 5) << "an item every 60 ms";

    // Off the arrow, onto an item: the menu stays where it is.
    const kit::Rect item = kit::OpenMenuItemBox(view, 10);
    kit::testing::Move(window, AtPoint(Centre(item)));
    kit::testing::Drain();
    kit::testing::StepClock(600);
    kit::testing::Drain();
    EXPECT_EQ(scrolled(), 5);
}

// A pop-up menu opened at a point near the screen's corner, and a combo box's
// menu at the screen's lower edge.
class PopUpPlacementTest : public kittest::KitTest {
protected:
    void TearDown() override {
        MENU_Terminate(menu);
        KitTest::TearDown();
    }
    kit::Menu* MakeMenu(int items) {
        menu = MENU_Create();
        for (int i = 1; i <= items; ++i) MENU_AddItem(menu, "Entry " + std::to_string(i), i);
        return menu;
    }
    kit::Rect Shown() { return kit::testing::PopUps().back().box; }
    kit::Menu* menu = nullptr;
};

TEST_F(PopUpPlacementTest, APopUpMenuFlipsAboveAndLeftOfItsOriginAtTheScreensEdges) {
    struct Case {
        const char* what;
        kit::Point origin;
        bool flipsUp, flipsLeft;
    };
    const Case cases[] = {
        {"room everywhere", {100, 100}, false, false},
        {"at the lower edge", {100, kScreenH - 30}, true, false},
        {"at the right edge", {kScreenW - 30, 100}, false, true},
        {"in the corner", {kScreenW - 30, kScreenH - 30}, true, true},
    };
    MakeMenu(5);
    MENU_SetPosMode(menu, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MENU_SetMenuOrigin(menu, c.origin);
        kit::testing::ChoosePopUp("Entry 5");
        MENU_OpenProcess(menu);
        EXPECT_EQ(MENU_ChosenGetId(menu), 5);
        const kit::Rect r = Shown();
        EXPECT_EQ(c.flipsUp ? r.y + r.h : r.y, c.origin.y);
        EXPECT_EQ(c.flipsLeft ? r.x + r.w : r.x, c.origin.x);
    }
}

TEST_F(PopUpPlacementTest, APopUpMenuTallerThanTheScreenScrollsToTheItemAnswered) {
    MakeMenu(80);
    MENU_SetPosMode(menu, 4);
    MENU_SetMenuOrigin(menu, {200, 300});
    kit::testing::ChoosePopUp("Entry 80");
    MENU_OpenProcess(menu);
    EXPECT_EQ(MENU_ChosenGetLabel(menu), "Entry 80");
    EXPECT_EQ(Shown().y, 300) << "below its origin, where there is more room";
    EXPECT_EQ(Shown().y + Shown().h, kScreenH) << "cut at the screen's edge";
    // A script's keys walk it too: Up from none is the last item.
    kit::testing::PlayScriptText("key PopUp Up\nkey PopUp Return\n", "long.kit");
    MENU_OpenProcess(menu);
    kit::testing::StopScript();
    EXPECT_EQ(MENU_ChosenGetLabel(menu), "Entry 80");
}

TEST_F(PopUpPlacementTest, AComboMenuAtTheScreensLowerEdgeOpensAboveTheBox) {
    const char* const resources = R"(
module ComboEdge
window wCombo box 100 964 300 40 label "Combo" {
  combo Kind*CBox box 10 10 150 20 style 0
}
)";
    kit::res::OpenLibraryText("ComboEdge", resources, "comboedge.dat");
    kit::Window* window = WIN_Load("ComboEdge", "wCombo");
    kit::Widget* combo = kit::testing::FindChild(window, "Kind*CBox");
    for (const char* label : {"Sink", "Source", "Well"}) {
        CBOX_GoIndex(combo, -1);
        CBOX_CurAddElt(combo);
        CBOX_CurSetLabel(combo, label);
    }
    WIN_Show(window);
    kit::testing::Drain();
    kit::testing::ChoosePopUp("Well");
    kit::testing::Click(combo);
    kit::testing::Drain();
    EXPECT_EQ(CBOX_ChosenGetLabel(combo), "Well");
    const kit::Point at = combo->AbsOrigin();
    EXPECT_EQ(Shown().y + Shown().h, at.y) << "its bottom at the box's top";
    EXPECT_EQ(Shown().x, at.x);
}

}  // namespace
}  // namespace menubar_test
