// Pop-up menus: a loaded menu shows its items' icons and check marks with
// the look of the menu bar's menus (compared with a stored picture), the
// keyboard walks and chooses as in the bar's menus, and a button held down
// since before the menu opened chooses the item it is let go on.
#include <gtest/gtest.h>

#include <string>

#include "../KitFixture.h"
#include "kit/core/keys.h"
#include "kit/objects/menu.h"
#include "kit/objects/wgt.h"
#include "kit/res/res.h"
#include "kit/testing/testing.h"
#include "tests/support/StoredSnapshots.h"

namespace {

class PopUpMenuTest : public kittest::KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        // The program's own resource file: its icons menu.
        kit::res::OpenLibrary("Loomwright", std::string(VELMO_SOURCE_DIR) + "/resources/Velmo.dat");
        menu = MENU_Load("DialogMod", "mIconsMenu");
        ASSERT_NE(menu, nullptr);
        MENU_SetPosMode(menu, 4);
        MENU_SetMenuOrigin(menu, {100, 80});
    }
    void TearDown() override {
        MENU_Terminate(menu);
        KitTest::TearDown();
    }

    // Opens the menu while a script plays its lines.
    void OpenWithScript(const std::string& lines) {
        kit::testing::PlayScriptText(lines, "popup.kit");
        MENU_OpenProcess(menu);
        kit::testing::StopScript();
    }

    kit::Menu* menu = nullptr;
};

TEST_F(PopUpMenuTest, ALoadedMenuShowsItsIconsAndACheckedItemShowsItsIconAndItsMark) {
    MENU_GoIndex(menu, 0);
    EXPECT_NE(MENU_CurGetIcon(menu), nullptr) << "the item's icon comes from the resource file";
    MENU_GoIndex(menu, 1);  // "Sink": checked, with its icon
    MENU_CurSetCheckedMode(menu, 1);
    MENU_CurSetChecked(menu, 1);
    MENU_GoLabel(menu, "Other...");  // checked, without an icon
    MENU_CurSetCheckedMode(menu, 1);
    MENU_CurSetChecked(menu, 1);
    MENU_GoLabel(menu, "Dump");
    MENU_CurSetEnabled(menu, 0);

    const std::string shot = testing::TempDir() + "/popup-icons.png";
    OpenWithScript("snapshot PopUp \"" + shot + "\"\npopup Sink\n");
    EXPECT_EQ(MENU_ChosenGetLabel(menu), "Sink");
    testsupport::ExpectLikeStored(shot, "kit/snapshots/PopUpMenuIcons.png");
}

TEST_F(PopUpMenuTest, TheKeyboardWalksPastDisabledItemsAndChooses) {
    MENU_GoLabel(menu, "Sink");
    MENU_CurSetEnabled(menu, 0);
    struct Case {
        const char* what;
        const char* lines;
        const char* chosen;  // "" when dismissed
    };
    const Case cases[] = {
        {"Down twice: past the disabled item", "key PopUp Down\nkey PopUp Down\nkey PopUp Return\n", "Source"},
        {"Up from none: the last item", "key PopUp Up\nkey PopUp Enter\n", "No icon"},
        {"Up past the separator", "key PopUp Up\nkey PopUp Up\nkey PopUp Up\nkey PopUp Return\n", "Transient"},
        {"a first letter", "key PopUp h\n", "Head"},
        {"a first letter, past the disabled item", "key PopUp s\n", "Source"},
        {"a letter of no item", "key PopUp z\nkey PopUp Escape\n", ""},
        {"Escape", "key PopUp Down\nkey PopUp Escape\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenWithScript(c.lines);
        EXPECT_EQ(MENU_ChosenGetLabel(menu), c.chosen);
    }
}

TEST_F(PopUpMenuTest, AButtonHeldSinceBeforeTheMenuOpenedChoosesTheItemItIsLetGoOn) {
    // The press that opened the menu was on another window, and the button
    // is still down when the menu comes up.
    kit::Window* pressed = WIN_Load("TestMod", "dTest");
    ASSERT_NE(pressed, nullptr);
    WIN_SetMode(pressed, 0);
    WIN_Show(pressed);
    kit::testing::Drain();
    kit::Point down{5, 5};
    WGT_ConvertWgtToAbs(pressed, down);
    MENU_GoLabel(menu, "Dump");
    MENU_CurSetEnabled(menu, 0);
    // Items stack 20 high from the top; "Sink" is the second, "Source" the
    // third, "Dump" the seventh, and the separator follows the tenth.
    struct Case {
        const char* what;
        kit::Point origin;  // the menu's, from where the button went down
        const char* lines;
        const char* chosen;  // "" when dismissed
    };
    const Case cases[] = {
        {"let go on an item", {40, 40}, "move PopUp at 50 49\nrelease PopUp at 50 49\nkey PopUp Escape\n", "Source"},
        {"dragged down the items and let go on the last", {40, 40},
         "move PopUp at 50 29\nmove PopUp at 50 49\nmove PopUp at 50 29\nrelease PopUp at 50 29\nkey PopUp Escape\n",
         "Sink"},
        {"let go on a disabled item: the menu stays open", {40, 40},
         "move PopUp at 50 129\nrelease PopUp at 50 129\nkey PopUp Escape\n", ""},
        {"let go on the separator: the menu stays open", {40, 40},
         "move PopUp at 50 203\nrelease PopUp at 50 203\nkey PopUp Escape\n", ""},
        {"a click that opened the menu under the pointer: the menu stays open", {-50, -49},
         "move PopUp at 50 49\nrelease PopUp at 50 49\nkey PopUp Escape\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MENU_SetMenuOrigin(menu, {static_cast<std::int16_t>(down.x + c.origin.x),
                                  static_cast<std::int16_t>(down.y + c.origin.y)});
        kit::testing::Press(pressed, kittest::At(5, 5));
        kit::testing::Drain();
        OpenWithScript(c.lines);
        EXPECT_EQ(MENU_ChosenGetLabel(menu), c.chosen);
        kit::testing::Release(pressed, kittest::At(5, 5));
        kit::testing::Drain();
    }
    WIN_SelfTerminate(pressed);
}

}  // namespace
