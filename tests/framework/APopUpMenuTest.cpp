// Menu wrappers: pop-up menus from the resource file or built by the
// program, where they open, what they answer, and the pop-up style widget.
#include "framework/APopUpMenu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/draw/font.h"
#include "kit/events/event.h"
#include "kit/objects/menu.h"
#include "kit/objects/wgt.h"
#include "kit/res/res.h"
#include "kit/testing/testing.h"

namespace {

constexpr const char* kMenus = R"(
module PopMod
menu mPick label "Pick" {
  item "First" id 11
  item "Second" id 12
  separator
  item "Third" id 13
}
font fPop family "DejaVu Sans" size 90
color cPop rgb 65535 0 0
)";

class PopUpMenuTest : public testing::Test {
protected:
    void SetUp() override {
        kit::testing::Reset();
        kit::res::OpenLibraryText("PopUpTest", kMenus, "popup.dat");
    }
    void TearDown() override {
        kit::res::CloseLibrary("PopUpTest");
        kit::testing::Reset();
    }
};

// Records the code-0 hooks in the order they run.
class RecordingPopUp : public APopUpMenu {
public:
    using APopUpMenu::APopUpMenu;
    void MenuReady() override { calls.push_back("ready"); }
    void SetPositionMode() override {
        calls.push_back("mode");
        APopUpMenu::SetPositionMode();
    }
    std::vector<std::string> calls;
};

TEST_F(PopUpMenuTest, TheItemOfTheIndexOpensUnderTheOrigin) {
    struct Case {
        std::int16_t index;
        std::int16_t y;
    };
    // Items are kit::kMenuItemHeight (20) high.
    const Case cases[] = {{-1, 300}, {0, 300}, {1, 280}, {3, 240}};
    for (const Case& c : cases) {
        APopUpMenu menu(nullptr, "PopMod", "mPick");
        kit::testing::DismissPopUp();
        menu.PopUp(kit::Point{100, 300}, c.index);
        EXPECT_EQ(MENU_GetPosMode(menu.GetKitMenu()), 4);
        EXPECT_EQ(MENU_GetMenuOrigin(menu.GetKitMenu()), (kit::Point{100, c.y})) << c.index;
    }
}

TEST_F(PopUpMenuTest, ChoiceIsAnsweredAndTheMouseEventCountsAsHandled) {
    APopUpMenu menu(nullptr, "PopMod", "mPick");
    EXPECT_FALSE(WGT_IsMouseHandled(nullptr));
    kit::testing::ChoosePopUp("Third");
    menu.PopUp(kit::Point{10, 10}, -1);
    EXPECT_EQ(menu.GetChosenId(), 13);
    EXPECT_EQ(menu.GetChosenLabel(), "Third");
    EXPECT_TRUE(WGT_IsMouseHandled(nullptr));

    kit::testing::DismissPopUp();
    menu.PopUp(kit::Point{10, 10}, -1);
    EXPECT_EQ(menu.GetChosenId(), -1);
    EXPECT_EQ(menu.GetChosenLabel(), "");
}

TEST_F(PopUpMenuTest, ReadyHookRunsOnceBeforeThePositionModeIsSetAgain) {
    RecordingPopUp menu(nullptr);
    MENU_AddItem(menu.GetKitMenu(), "Only", 7);
    kit::testing::ChoosePopUpId(7);
    menu.PopUp(kit::Point{0, 50}, -1);
    // PopUp sets the mode; the kit's code 0 on first opening runs the menu's
    // hook and then the mode again.
    EXPECT_EQ(menu.calls, (std::vector<std::string>{"mode", "ready", "mode"}));
    EXPECT_EQ(menu.GetChosenId(), 7);

    menu.calls.clear();
    kit::testing::DismissPopUp();
    menu.PopUp(kit::Point{0, 50}, -1);
    EXPECT_EQ(menu.calls, (std::vector<std::string>{"mode"}));
}

TEST_F(PopUpMenuTest, ResourceMenuIsACopyAndANewMenuStartsEmpty) {
    AMenu first(nullptr, "PopMod", "mPick");
    AMenu second(nullptr, "PopMod", "mPick");
    ASSERT_NE(first.GetKitMenu(), nullptr);
    EXPECT_NE(first.GetKitMenu(), second.GetKitMenu());
    EXPECT_EQ(MENU_GetNumItems(first.GetKitMenu()), 4);
    first.RemoveAllItems();
    EXPECT_EQ(MENU_GetNumItems(first.GetKitMenu()), 0);
    EXPECT_EQ(MENU_GetNumItems(second.GetKitMenu()), 4);

    AMenu fresh(nullptr);
    ASSERT_NE(fresh.GetKitMenu(), nullptr);
    EXPECT_EQ(MENU_GetNumItems(fresh.GetKitMenu()), 0);
    EXPECT_EQ(static_cast<AEventHandler*>(WGT_GetClientData(fresh.GetKitMenu())), &fresh);

    // A name the resource file lacks gives a wrapper without a kit menu
    // that can still be popped up and deleted.
    APopUpMenu missing(nullptr, "PopMod", "mNoSuchMenu");
    EXPECT_EQ(missing.GetKitMenu(), nullptr);
    missing.PopUp(kit::Point{0, 0}, 2);
    EXPECT_EQ(missing.GetChosenId(), -1);
}

TEST_F(PopUpMenuTest, StyleWidgetKeepsTheFontAndColourGiven) {
    kit::Widget* style = PopUpMenuStyle();
    ASSERT_NE(style, nullptr);
    {
        AFont font("PopMod", "fPop");
        AColor color("PopMod", "cPop");
        ASSERT_FALSE(font.IsEmpty());
        ASSERT_FALSE(color.IsEmpty());
        SetPopUpMenuFont(font);
        SetPopUpMenuColor(color);
        EXPECT_EQ(WGT_GetFont(style), font.Get());
        EXPECT_EQ(WGT_GetFgColor(style), color.Get());
    }
    // The widget holds on to them after the caller's wrappers are gone, and
    // the same widget serves every later call.
    EXPECT_EQ(PopUpMenuStyle(), style);
    ASSERT_NE(WGT_GetFont(style), nullptr);
    EXPECT_EQ(FONT_QueryPtSize(WGT_GetFont(style)), 90);
    SetPopUpMenuFont(AFont());
    EXPECT_EQ(WGT_GetFont(style), nullptr);
}

}  // namespace
