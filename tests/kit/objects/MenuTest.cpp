#include "../KitFixture.h"

#include "kit/events/event.h"
#include "kit/objects/menu.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"

namespace {

using kittest::KitTest;
using kittest::Seen;

std::vector<std::string> Labels(kit::Menu* m) {
    std::vector<std::string> out;
    for (int i = 0; i < MENU_GetNumItems(m); ++i) {
        MENU_GoIndex(m, i);
        out.push_back(MENU_CurIsSeparator(m) ? "-" : MENU_CurGetLabel(m));
    }
    return out;
}

class MenuTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        Seen().clear();
    }
};

TEST_F(MenuTest, MenuBarOfAWindowComesFromTheResourceFile) {
    kit::Window* w = WIN_Load("TestMod", "wMain");
    kit::MenuBar* bar = WIN_GetMenuBar(w);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(WIN_GetMenuBar(WIN_Load("TestMod", "wOther")), nullptr);
    ASSERT_EQ(MBAR_GetNumMenus(bar), 2);
    kit::Menu* file = MBAR_GetNthMenu(bar, 0);
    // "&" marks the letter that the keyboard walks by; the labels are without it.
    EXPECT_EQ(MENU_GetTitle(file), "File");
    EXPECT_EQ(Labels(file), (std::vector<std::string>{"New", "Open...", "-", "Import", "Hidden", "Quit"}));

    ASSERT_TRUE(MENU_GoId(file, 1510));
    int code = 0, ch = 0, mods = 0;
    ASSERT_TRUE(MENU_CurGetKey(file, code, ch, mods));
    EXPECT_EQ(code, kit::kKeyChar);
    EXPECT_EQ(ch, 'o');
    EXPECT_EQ(mods, kit::kModControl);
    ASSERT_TRUE(MENU_GoId(file, 420));
    EXPECT_FALSE(MENU_CurIsVisible(file));

    int index = -1;
    kit::Menu* import = MBAR_FindMenuOfId(bar, 15151, &index);
    ASSERT_NE(import, nullptr);
    EXPECT_EQ(index, 1);
    MENU_GoIndex(import, index);
    EXPECT_FALSE(MENU_CurIsEnabled(import));
    ASSERT_TRUE(MENU_GoId(file, 1515));
    EXPECT_EQ(MENU_CurGetSubMenu(file), import);

    kit::Menu* edit = MBAR_GetNthMenu(bar, 1);
    ASSERT_TRUE(MENU_GoId(edit, 304));
    EXPECT_EQ(MENU_CurGetCheckedMode(edit), 1);
    EXPECT_TRUE(MENU_CurIsChecked(edit));
    EXPECT_EQ(MBAR_FindMenuOfId(bar, 4242, nullptr), nullptr);
}

TEST_F(MenuTest, ItemsCarryPointerSizedClientData) {
    kit::Menu* m = MENU_Create();
    MENU_AddItem(m, "Window", 801);
    kit::Window* w = WIN_Load("TestMod", "wOther");
    MENU_CurSetClientData(m, reinterpret_cast<std::intptr_t>(w));
    MENU_GoIndex(m, 0);
    EXPECT_EQ(reinterpret_cast<kit::Window*>(MENU_CurGetClientData(m)), w);
    MENU_Terminate(m);
}

TEST_F(MenuTest, SeparatorTakesThePlaceOfTheRemovedEntry) {
    // An icon menu of twelve entries whose entry 11 (index 10) is replaced
    // by a separator: entry 12 ("None") stays last and keeps index 11.
    kit::Menu* m = MENU_Create();
    for (int i = 1; i <= 12; ++i) MENU_AddItem(m, i == 12 ? "None" : "Icon " + std::to_string(i), i);
    MENU_GoIndex(m, MENU_GetNumItems(m) - 2);
    MENU_RemoveElt(m);
    EXPECT_EQ(MENU_CurGetLabel(m), "None");  // the item after the removed one is current
    MENU_AddSeparator(m);
    ASSERT_EQ(MENU_GetNumItems(m), 12);
    EXPECT_EQ(MENU_CurGetLabel(m), "None");
    MENU_GoIndex(m, 10);
    EXPECT_TRUE(MENU_CurIsSeparator(m));
    MENU_GoIndex(m, 11);
    EXPECT_EQ(MENU_CurGetId(m), 12);
    // With no current item the separator goes to the end.
    MENU_GoIndex(m, 99);
    EXPECT_FALSE(MENU_IsCurOk(m));
    MENU_AddSeparator(m);
    MENU_GoIndex(m, 12);
    EXPECT_TRUE(MENU_CurIsSeparator(m));
    MENU_Terminate(m);
}

TEST_F(MenuTest, RemovingTheLastItemLeavesNoneCurrentAndCurrentFunctionsIgnoreIt) {
    kit::Menu* m = MENU_Create();
    MENU_AddItem(m, "a", 1);
    MENU_AddItem(m, "b", 2);
    MENU_RemoveElt(m);  // "b" was current
    EXPECT_FALSE(MENU_IsCurOk(m));
    MENU_CurSetLabel(m, "x");  // no current item: nothing happens
    EXPECT_EQ(MENU_CurGetId(m), -1);
    EXPECT_EQ(Labels(m), (std::vector<std::string>{"a"}));
    MENU_InsertItem(m, 0, "first", 3);
    EXPECT_EQ(Labels(m), (std::vector<std::string>{"first", "a"}));
    EXPECT_TRUE(MENU_GoLabel(m, "a"));
    EXPECT_FALSE(MENU_GoLabel(m, "zz"));
    MENU_RemoveAll(m);
    EXPECT_EQ(MENU_GetNumItems(m), 0);
    MENU_Terminate(m);
}

TEST_F(MenuTest, CurrentItemBoxStacksTheVisibleItems) {
    kit::Menu* m = MENU_Load("TestMod", "mPop");
    ASSERT_NE(m, nullptr);
    MENU_GoIndex(m, 3);  // after two items and a separator
    EXPECT_EQ(MENU_CurGetBox(m),
              (kit::Rect{0, 2 * kit::kMenuItemHeight + kit::kMenuSeparatorHeight, kit::kMenuWidth,
                         kit::kMenuItemHeight}));
    MENU_GoIndex(m, 2);
    EXPECT_EQ(MENU_CurGetSepStyle(m), 3);
    MENU_Terminate(m);
    EXPECT_EQ(MENU_Load("TestMod", "mbMain"), nullptr);
}

// Records the menu-open notification of menus and the choice on the window.
std::intptr_t MenuRecorder(kit::Object* o, int code) {
    Seen().push_back((o->resName.empty() ? MENU_GetTitle(static_cast<kit::Menu*>(o)) : o->resName) + ":" +
                     std::to_string(code));
    if (code == kit::kNfyMenuChosen) Seen().push_back("chosen " + std::to_string(MBAR_ChosenGetId(WIN_GetMenuBar(o->AsWidget()->AsWindow()))));
    return o->DefaultNotify(code);
}

// A menu handler that enables the hidden item when the menu opens.
std::intptr_t RefreshingProc(kit::Object* o, int code) {
    if (code == kit::kNfyMenuOpen) {
        auto* m = static_cast<kit::Menu*>(o);
        if (MENU_GoId(m, 420)) MENU_CurSetVisibility(m, 1);
    }
    return MenuRecorder(o, code);
}

TEST_F(MenuTest, ChoosingTellsTheMenuFirstAndTheWindowTheChosenNumber) {
    kit::Window* w = WIN_Load("TestMod", "wMain");
    WIN_Show(w);
    kit::MenuBar* bar = WIN_GetMenuBar(w);
    WGT_SetNfyProc(w, &MenuRecorder);
    WGT_SetNfyProc(MBAR_GetNthMenu(bar, 0), &RefreshingProc);
    Seen().clear();

    EXPECT_TRUE(MBAR_Choose(bar, 1510));
    EXPECT_EQ(Seen(), (std::vector<std::string>{"File:158", "wMain:194", "chosen 1510"}));
    Seen().clear();
    // The menu's refresh on opening decides: the hidden item becomes visible.
    EXPECT_TRUE(MBAR_Choose(bar, 420));
    EXPECT_EQ(MBAR_ChosenGetId(bar), 420);
    // Disabled, or in a submenu under a disabled head, or unknown: refused.
    EXPECT_FALSE(MBAR_Choose(bar, 15151));
    EXPECT_FALSE(MBAR_Choose(bar, 4242));
    kit::Menu* file = MBAR_GetNthMenu(bar, 0);
    MENU_GoId(file, 1515);
    MENU_CurSetEnabled(file, 0);
    EXPECT_FALSE(MBAR_Choose(bar, 15152));
    EXPECT_EQ(MBAR_ChosenGetId(bar), 420);
}

TEST_F(MenuTest, UnhandledKeyChoosesTheItemWithThatKeyEquivalent) {
    kit::Window* w = WIN_Load("TestMod", "wMain");
    WIN_Show(w);
    WGT_SetNfyProc(w, &MenuRecorder);
    // Control with a letter comes as the control character.
    kit::testing::Key(w, kit::kKeyChar, 'o' - 'a' + 1, kit::kModControl);
    kit::testing::Key(w, kit::kKeyChar, '0', kit::kModControl);
    kit::testing::Key(w, kit::kKeyChar, 'o', 0);  // no Control: no equivalent
    kit::testing::Drain();
    std::vector<std::string> chosen;
    for (const std::string& s : Seen())
        if (s.rfind("chosen", 0) == 0) chosen.push_back(s);
    EXPECT_EQ(chosen, (std::vector<std::string>{"chosen 1510", "chosen 304"}));
}

// A key the window handles never reaches the menu bar.
std::intptr_t KeyEater(kit::Object* o, int code) {
    if (code == kit::kNfyKey) WGT_KeyHandled(o->AsWidget());
    return MenuRecorder(o, code);
}

TEST_F(MenuTest, HandledKeyIsNotAKeyEquivalent) {
    kit::Window* w = WIN_Load("TestMod", "wMain");
    WIN_Show(w);
    WGT_SetNfyProc(w, &KeyEater);
    kit::testing::Key(w, kit::kKeyChar, 'q' - 'a' + 1, kit::kModControl);
    kit::testing::Drain();
    EXPECT_EQ(MBAR_ChosenGetId(WIN_GetMenuBar(w)), -1);
}

}  // namespace
