// A test window with the menu bar "MainMenuBar" (a checked item with an
// icon, a disabled and a hidden item, separators, a submenu and key
// equivalents, underlined letters), and what its window and menus were told: "158 <title>" when
// a menu of the bar was about to open, "194 <number>" when an item was
// chosen.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../KitFixture.h"
#include "kit/core/keys.h"
#include "kit/draw/CairoSurface.h"
#include "kit/draw/icon.h"
#include "kit/objects/menu.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"
#include "kit/res/res.h"
#include "kit/testing/testing.h"
#include "kit/widgets/mbar.h"
#include "tests/support/StoredSnapshots.h"

namespace menubar_test {

inline const char* const kResources = R"(
module MenuBarTest
window wMenus box 40 60 480 260 label "Menus" menubar MainMenuBar {
  textfield Name*TField box 10 10 120 22 text "client"
  button Ok*TButton box 140 10 70 22 label "OK"
}
menubar MainMenuBar {
  menu "&File" {
    item "&New" id 1520 key Ctrl+N
    item "&Save" id 1530 key Ctrl+S
    item "Save &As..." id 1540
    item "&Revert" id 1570 enabled 0
    separator
    item "Hidden" id 1580 visible 0
    menu "&Export" id 1535 {
      item "Export &Layer..." id 15351
      item "Export by &Template..." id 15352 key Ctrl+Shift+E
    }
    separator
    item "&Drawing Options" id 1110 checkmode 1 checked 1
    item "Quit" id 999 key Ctrl+Q
  }
  menu "&View" {
    item "Zoom &In" id 601 key Ctrl+Plus
    item "Zoom &Out" id 602 key Ctrl+-
  }
}
)";

// Items of the menu "File" by index.
inline constexpr int kNew = 0;
inline constexpr int kSave = 1;
inline constexpr int kSaveAs = 2;
inline constexpr int kRevert = 3;
inline constexpr int kSeparator = 4;
inline constexpr int kHidden = 5;
inline constexpr int kExportHead = 6;

inline std::vector<std::string>& SeenEvents() {
    static std::vector<std::string> seen;
    return seen;
}

inline std::intptr_t RecordChoice(kit::Object* object, int code) {
    if (code == kit::kNfyMenuChosen)
        SeenEvents().push_back("194 " + std::to_string(MBAR_ChosenGetId(WIN_GetMenuBar(WIN_AsWindow(object->AsWidget())))));
    return object->DefaultNotify(code);
}

inline std::intptr_t RecordRefresh(kit::Object* object, int code) {
    SeenEvents().push_back("158 " + MENU_GetTitle(static_cast<kit::Menu*>(object)));
    return WGT_CallNfyProc(object, code);
}

class MenuBarTest : public testing::Test {
public:
    void SetUp() override {
        kit::testing::Reset();
        kit::res::OpenLibraryText("MenuBarTest", kResources, "menubartest.dat");
        SeenEvents().clear();
        window = WIN_Load("MenuBarTest", "wMenus");
        ASSERT_NE(window, nullptr);
        WGT_SetNfyProc(window, &RecordChoice);
        kit::MenuBar* bar = WIN_GetMenuBar(window);
        for (int i = 0; i < MBAR_GetNumMenus(bar); ++i)
            WIN_SetWgtNfyHandler(MBAR_GetNthMenu(bar, i), kit::kNfyMenuOpen, &RecordRefresh);
        // An icon beside "New".
        icon = ICON_Create();
        kit::Image image;
        image.pixels = kit::CairoSurface(12, 12);
        image.pixels.Fill(0xFF3060C0);
        ICON_SetResImage(icon, &image);
        MENU_GoIndex(Menu(0), kNew);
        MENU_CurSetIcon(Menu(0), icon);
        ShowWindow();
    }
    void TearDown() override {
        kit::testing::Reset();
        kit::res::CloseLibrary("MenuBarTest");
        kit::Unref(icon);
    }

    // Opens the window through the backend installed now.
    virtual void ShowWindow() {
        WIN_Show(window);
        kit::testing::Drain();
    }

    kit::Menu* Menu(int index) { return MBAR_GetNthMenu(WIN_GetMenuBar(window), index); }
    std::vector<std::string>& Events() { return SeenEvents(); }

    static kit::testing::Pointer AtPoint(kit::Point p) { return kittest::At(p.x, p.y); }
    static kit::Point Centre(const kit::Rect& r) {
        return {static_cast<std::int16_t>(r.x + r.w / 2), static_cast<std::int16_t>(r.y + r.h / 2)};
    }
    // A click on a title of the bar.
    void OpenTitle(int index) {
        kit::testing::Click(window, AtPoint(Centre(kit::MenuBarTitleBoxes(window)[static_cast<std::size_t>(index)])));
        kit::testing::Drain();
    }
    // The pointer moves onto an item of an open menu and clicks there.
    void ClickItem(kit::Menu* menu, int index) {
        kit::Rect box = kit::OpenMenuItemBox(menu, index);
        if (box.Empty()) {
            // Where the item would lie: just below the item before it.
            box = kit::OpenMenuItemBox(menu, index - 1);
            box.y = static_cast<std::int16_t>(box.y + box.h);
            box.h = 2;
        }
        kit::testing::Move(window, AtPoint(Centre(box)));
        kit::testing::Click(window, AtPoint(Centre(box)));
        kit::testing::Drain();
    }

    // Compares a capture with its stored picture (scripts/store-expected
    // stores it again on purpose).
    static void ExpectLikeStored(const kit::CairoSurface& shot, const std::string& name) {
        const std::string file = testing::TempDir() + "/menubar-" + name;
        ASSERT_TRUE(shot.WritePng(file));
        testsupport::ExpectLikeStored(file, "kit/snapshots/" + name);
    }

    kit::Window* window = nullptr;
    kit::Icon* icon = nullptr;
};

}  // namespace menubar_test
