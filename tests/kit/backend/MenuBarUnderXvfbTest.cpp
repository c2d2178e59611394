// The menu bar of a real SDL window under a private Xvfb: clicks that go
// through the X server (xdotool) open a menu and choose an item, the pointer
// moved over the open menus highlights the item under it, and the screen
// shows what the kit draws headless.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include "../widgets/MenuBarFixture.h"
#include "Xvfb.h"
#include "kit/backend/SdlBackend.h"
#include "kit/testing/Capture.h"
#include "tests/support/NeededTools.h"
#include "tests/support/Polling.h"

namespace {

using kit::testsupport::CaptureScreen;
using kit::testsupport::Crop;
using kit::testsupport::HaveProgram;
using kit::testsupport::ScopedDisplayEnv;
using kit::testsupport::XvfbServer;

class MenuBarUnderXvfb : public menubar_test::MenuBarTest {
public:
    void SetUp() override {
        if (!HaveProgram("Xvfb") || !HaveProgram("xwd") || !HaveProgram("xdotool")) {
            VELMO_SKIP_WITHOUT_TOOL() << "Xvfb, xwd or xdotool is not installed: the menu bar is not tried on a real display";
        }
        std::string why;
        ASSERT_TRUE(server.Start(640, 480, &why)) << why;
        env = std::make_unique<ScopedDisplayEnv>(server.Display());
        MenuBarTest::SetUp();
    }
    void TearDown() override {
        MenuBarTest::TearDown();  // back to headless: SDL stops
        env.reset();
        server.Stop();
    }

    void ShowWindow() override {
        std::string why;
        std::unique_ptr<kit::SdlBackend> made = kit::SdlBackend::Make(&why);
        ASSERT_NE(made, nullptr) << why;
        sdl = made.get();
        kit::InstallBackend(std::move(made));
        MenuBarTest::ShowWindow();
        // The server maps the window on its own time.
        ASSERT_TRUE(Await([&] { return ScreenDifferences() == 0; })) << "the window never showed";
    }

    // Processes what comes from the server until the condition holds, for
    // at most ten seconds.
    bool Await(const std::function<bool()>& done) {
        return ::testsupport::PollUntil(done, [] { kit::testing::Drain(); });
    }

    // Pixels of the window's place on the screen that differ from the kit's
    // drawing of the window (the bar's window, or a pop-up).
    long ScreenDifferences() { return ScreenDifferencesOf(window); }
    long ScreenDifferencesOf(kit::Window* shown) {
        const kit::CairoSurface drawn = kit::testing::CaptureWindow(shown);
        sdl->Present(*shown);
        kit::CairoSurface screen;
        std::string why;
        if (!CaptureScreen(server.Display(), &screen, &why)) {
            ADD_FAILURE() << why;
            return -1;
        }
        return Crop(screen, sdl->Display().GetFrame(sdl->WindowId(*shown))).CountDifferences(drawn);
    }

    // A click of the X server's pointer at a client point of the window.
    void XClick(kit::Point client) {
        const kit::Rect frame = WIN_QueryAbsFrame(window);
        const int x = frame.x + client.x, y = frame.y + kit::kMenuBarHeight + client.y;
        const std::string command =
            "xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1 >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    // xdotool's commands (mousemove, mousedown, mouseup) at a client point
    // of the window.
    void XPointer(const std::string& commands, kit::Point client) {
        const kit::Rect frame = WIN_QueryAbsFrame(window);
        const int x = frame.x + client.x, y = frame.y + kit::kMenuBarHeight + client.y;
        const std::string command =
            "xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " " + commands + " >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    XvfbServer server;
    std::unique_ptr<ScopedDisplayEnv> env;
    kit::SdlBackend* sdl = nullptr;
};

// While a menu is open its pop-up holds the pointer: the moves still reach
// the menus, at the pointer's true place.
TEST_F(MenuBarUnderXvfb, TheRealPointerMovedOverTheOpenMenusHighlightsTheItemUnderIt) {
    XClick(Centre(kit::MenuBarTitleBoxes(window)[0]));
    ASSERT_TRUE(Await([&] { return kit::OpenMenuWindow(Menu(0)) != nullptr; })) << "the click did not open the menu";
    XPointer("", Centre(kit::OpenMenuItemBox(Menu(0), menubar_test::kSaveAs)));
    EXPECT_TRUE(Await([&] { return kit::HotMenuItem(Menu(0)) == menubar_test::kSaveAs; }))
        << "the item under the pointer is not highlighted";

    const kit::Point head = Centre(kit::OpenMenuItemBox(Menu(0), menubar_test::kExportHead));
    XPointer("", head);
    ASSERT_TRUE(Await([&] { return kit::OpenMenus(window).size() == 2; })) << "the submenu did not open";
    kit::Menu* exports = kit::OpenMenus(window).back();
    kit::Window* shown = kit::OpenMenuWindow(exports);
    XPointer("", Centre(kit::OpenMenuItemBox(exports, 1)));
    EXPECT_TRUE(Await([&] { return kit::HotMenuItem(exports) == 1; }));
    // Back on its head, the submenu stays open in the same pop-up.
    XPointer("", head);
    EXPECT_TRUE(Await([&] { return kit::HotMenuItem(Menu(0)) == menubar_test::kExportHead; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kit::testing::Drain();
    EXPECT_EQ(kit::OpenMenuWindow(exports), shown);
    EXPECT_EQ(kit::OpenMenus(window), (std::vector<kit::Menu*>{Menu(0), exports}));
    EXPECT_EQ(Events(), (std::vector<std::string>{"158 File"})) << "nothing was chosen";
}

TEST_F(MenuBarUnderXvfb, APressOnATitleDraggedOntoAnItemAndLetGoThereChoosesIt) {
    XPointer("mousedown 1", Centre(kit::MenuBarTitleBoxes(window)[0]));
    ASSERT_TRUE(Await([&] { return kit::OpenMenuWindow(Menu(0)) != nullptr; })) << "the press did not open the menu";
    XPointer("", Centre(kit::OpenMenuItemBox(Menu(0), menubar_test::kSave)));
    EXPECT_TRUE(Await([&] { return kit::HotMenuItem(Menu(0)) == menubar_test::kSave; }))
        << "the item under the pointer is not highlighted while the button is held";
    XPointer("mouseup 1", Centre(kit::OpenMenuItemBox(Menu(0), menubar_test::kSave)));
    ASSERT_TRUE(Await([&] { return kit::OpenMenus(window).empty(); })) << "the release did not choose";
    EXPECT_EQ(Events(), (std::vector<std::string>{"158 File", "194 1530"}));
}

TEST_F(MenuBarUnderXvfb, ARealClickOpensTheMenuAndAnotherChoosesAndTheScreenShowsTheKitsDrawing) {
    EXPECT_EQ(sdl->Display().GetFrame(sdl->WindowId(*window)), WIN_QueryAbsFrame(window))
        << "the SDL window is the whole frame, bar included";

    XClick(Centre(kit::MenuBarTitleBoxes(window)[0]));
    ASSERT_TRUE(Await([&] { return !kit::OpenMenus(window).empty(); })) << "the click did not open the menu";
    EXPECT_EQ(kit::OpenMenus(window), (std::vector<kit::Menu*>{Menu(0)}));
    // On a real display the menu is a window of its own, above whatever
    // covers the bar's window.
    kit::Window* popUp = kit::OpenMenuWindow(Menu(0));
    ASSERT_NE(popUp, nullptr) << "the menu did not open in a pop-up";
    EXPECT_TRUE(Await([&] { return ScreenDifferencesOf(popUp) == 0; })) << "the screen does not show the open menu";

    XClick(Centre(kit::OpenMenuItemBox(Menu(0), menubar_test::kSave)));
    ASSERT_TRUE(Await([&] { return kit::OpenMenus(window).empty(); }));
    EXPECT_EQ(Events(), (std::vector<std::string>{"158 File", "194 1530"}));
    EXPECT_TRUE(Await([&] { return ScreenDifferences() == 0; })) << "the screen does not show the closed menu";
}

TEST_F(MenuBarUnderXvfb, RealKeysWalkToSaveAsAndTheScreenShowsTheUnderlinesAndTheHighlight) {
    const auto keys = [](const std::string& names) {
        const std::string command = "xdotool key --delay 30 " + names + " >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    };
    XClick({300, 200});  // the window takes the keyboard
    keys("alt Down Down Down");
    ASSERT_TRUE(Await([&] { return kit::HotMenuItem(Menu(0)) == menubar_test::kSaveAs; }))
        << "Alt and Down did not walk the menu";
    EXPECT_EQ(kit::KeyboardTitle(window), 0);
    kit::Window* popUp = kit::OpenMenuWindow(Menu(0));
    ASSERT_NE(popUp, nullptr) << "the menu did not open in a pop-up";
    EXPECT_TRUE(Await([&] { return ScreenDifferencesOf(popUp) == 0; })) << "the screen does not show the walked menu";
    keys("Return");
    ASSERT_TRUE(Await([&] { return kit::OpenMenus(window).empty(); }));
    EXPECT_EQ(Events(), (std::vector<std::string>{"158 File", "194 1540"}));
}

TEST_F(MenuBarUnderXvfb, AMenuTallerThanItsWindowShowsInAnUndecoratedPopUpPastTheWindowsEdge) {
    WIN_ConfigureAbsFrame(window, 40, 40, 480, 120);  // 100 rows of client area
    ASSERT_TRUE(Await([&] { return ScreenDifferences() == 0; })) << "the window did not take its new size";
    XClick(Centre(kit::MenuBarTitleBoxes(window)[0]));
    kit::Window* popUp = nullptr;
    ASSERT_TRUE(Await([&] { return (popUp = kit::OpenMenuWindow(Menu(0))) != nullptr; }))
        << "the menu did not open in a pop-up";
    const std::uint32_t id = sdl->WindowId(*popUp);
    ASSERT_NE(id, 0u) << "the pop-up has an SDL window";
    // Undecorated: the SDL window is the menu's box on the screen, below the
    // window's frame.
    EXPECT_TRUE(Await([&] { return sdl->Display().GetFrame(id) == popUp->box; }));
    EXPECT_GT(popUp->box.y + popUp->box.h, WIN_QueryAbsFrame(window).y + WIN_QueryAbsFrame(window).h);
    EXPECT_TRUE(Await([&] { return ScreenDifferencesOf(popUp) == 0; })) << "the screen does not show the menu";

    // A real click on "Quit", over the pop-up past the window's edge.
    XClick(Centre(kit::OpenMenuItemBox(Menu(0), MENU_GetNumItems(Menu(0)) - 1)));
    ASSERT_TRUE(Await([&] { return kit::OpenMenus(window).empty(); }));
    EXPECT_EQ(Events(), (std::vector<std::string>{"158 File", "194 999"}));
    EXPECT_EQ(WIN_GetActiveWin(), window);
}

}  // namespace
