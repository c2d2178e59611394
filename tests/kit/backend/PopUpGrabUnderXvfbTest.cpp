// On a real display (a private Xvfb, with and without Openbox) an open menu
// holds the pointer: a click on another program's window closes it, whether
// it is a menu of the bar or a pop-up menu run by the program; and a window
// the window manager never maps does not stop the program.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include "../widgets/MenuBarFixture.h"
#include "Xvfb.h"
#include "kit/backend/SdlBackend.h"
#include "kit/backend/XMapWait.h"
#include "tests/support/NeededTools.h"
#include "tests/support/Polling.h"

// Xlib last: its macros (None, Bool, Status) would clash with the headers above.
#include <X11/Xlib.h>

namespace {

using kit::testsupport::FakeInput;
using kit::testsupport::HaveProgram;
using kit::testsupport::ScopedDisplayEnv;
using kit::testsupport::XvfbServer;

// Another program's window: a plain X window of its own connection, shown
// (framed and placed by the window manager when there is one).
class OtherProgramsWindow {
public:
    bool Open(const std::string& display) {
        display_ = XOpenDisplay(display.c_str());
        if (!display_) return false;
        window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 500, 330, 120, 100, 0, 0, 0xFFFFFF);
        XMapRaised(display_, window_);
        XSync(display_, False);
        return true;
    }
    ~OtherProgramsWindow() {
        if (display_) XCloseDisplay(display_);
    }
    // Its middle on the screen once it is shown.
    bool Middle(int* x, int* y) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display_, window_, &attributes) || attributes.map_state != IsViewable) return false;
        ::Window child = 0;
        XTranslateCoordinates(display_, window_, DefaultRootWindow(display_), 60, 50, x, y, &child);
        return true;
    }

private:
    ::Display* display_ = nullptr;
    ::Window window_ = 0;
};

class PopUpGrabUnderXvfb : public menubar_test::MenuBarTest {
public:
    void SetUp() override {
        if (!HaveProgram("Xvfb")) VELMO_SKIP_WITHOUT_TOOL() << "Xvfb is not installed: the pointer grab is not tried";
        std::string why;
        ASSERT_TRUE(server.StartDesktop(800, 600, &why)) << why;
        env = std::make_unique<ScopedDisplayEnv>(server.Display());
        input = std::make_unique<FakeInput>();
        if (!input->Open(server.Display(), &why)) VELMO_SKIP_WITHOUT_TOOL() << why;
        other = std::make_unique<OtherProgramsWindow>();
        ASSERT_TRUE(other->Open(server.Display()));
        MenuBarTest::SetUp();
        ASSERT_TRUE(Await([&] { return other->Middle(&otherX, &otherY); })) << "the other program's window never showed";
        ASSERT_TRUE(Await([&] {
            const kit::Rect frame = WIN_QueryAbsFrame(window);
            return input->ShowsSdlWindow(sdl->WindowId(*window), {frame.x, frame.y});
        })) << "the window never showed";
    }
    void TearDown() override {
        MenuBarTest::TearDown();
        // The connections close while their server lives.
        other.reset();
        input.reset();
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
    }
    bool Await(const std::function<bool()>& done) {
        return ::testsupport::PollUntil(done, [] { kit::testing::Drain(); });
    }
    // A click at a client point of the bar's window.
    void ClickWindow(kit::Point client) {
        const kit::Rect frame = WIN_QueryAbsFrame(window);
        input->Click(frame.x + client.x, frame.y + kit::kMenuBarHeight + client.y, 1);
    }

    XvfbServer server;
    std::unique_ptr<ScopedDisplayEnv> env;
    std::unique_ptr<FakeInput> input;
    std::unique_ptr<OtherProgramsWindow> other;
    int otherX = 0, otherY = 0;
    kit::SdlBackend* sdl = nullptr;
};

TEST_F(PopUpGrabUnderXvfb, AClickOnAnotherProgramsWindowClosesTheOpenMenuOfTheBar) {
    ClickWindow(Centre(kit::MenuBarTitleBoxes(window)[0]));
    ASSERT_TRUE(Await([&] { return !kit::OpenMenus(window).empty(); })) << "the click did not open the menu";
    kit::Window* popUp = kit::OpenMenuWindow(Menu(0));
    ASSERT_NE(popUp, nullptr);
    EXPECT_TRUE(Await([&] { return sdl->Display().PointerHolder() == sdl->WindowId(*popUp); }))
        << "the open menu does not hold the pointer";

    input->Click(otherX, otherY, 1);
    EXPECT_TRUE(Await([&] { return kit::OpenMenus(window).empty(); })) << "the menu stayed open";
    EXPECT_EQ(Events(), (std::vector<std::string>{"158 File"})) << "nothing was chosen";
    EXPECT_EQ(sdl->Display().PointerHolder(), 0u) << "the closed menu let the pointer go";
}

TEST_F(PopUpGrabUnderXvfb, AClickOnAnotherProgramsWindowEndsAPopUpMenuWithNoChoice) {
    kit::Menu* menu = MENU_Create();
    for (int i = 1; i <= 5; ++i) MENU_AddItem(menu, "Entry " + std::to_string(i), i);
    const kit::Rect frame = WIN_QueryAbsFrame(window);
    MENU_SetPosMode(menu, 4);
    MENU_SetMenuOrigin(menu, {static_cast<std::int16_t>(frame.x + 40), static_cast<std::int16_t>(frame.y + 60)});
    // The menu runs in this thread until it ends; another clicks on the
    // other program's window meanwhile, again and again, until it has.
    std::atomic<bool> ended{false};
    std::atomic<int> clicks{0};
    std::thread clicker([&] {
        FakeInput fake;
        std::string why;
        if (!fake.Open(server.Display(), &why)) return;
        auto last = std::chrono::steady_clock::time_point{};
        ::testsupport::PollUntil(
            [&] {
                if (ended) return true;
                const auto now = std::chrono::steady_clock::now();
                if (now - last < std::chrono::milliseconds(250)) return false;
                last = now;
                fake.Click(otherX, otherY, 1);
                ++clicks;
                return false;
            },
            [] {}, std::chrono::seconds(15));
    });
    const auto start = std::chrono::steady_clock::now();
    MENU_OpenProcess(menu);
    const auto took = std::chrono::steady_clock::now() - start;
    ended = true;
    clicker.join();
    EXPECT_GT(clicks, 0);
    EXPECT_EQ(MENU_ChosenGetId(menu), -1) << "the click outside chose nothing";
    EXPECT_LT(took, std::chrono::seconds(20));
    EXPECT_EQ(sdl->Display().PointerHolder(), 0u);
    MENU_Terminate(menu);
}

// A "window manager" that takes the screen and never maps what it is asked
// to: the program shows a window, goes on without waiting for ever, and
// the window is left as it is.
class NeverMappedUnderXvfb : public testing::Test {
protected:
    void SetUp() override {
        if (!HaveProgram("Xvfb")) VELMO_SKIP_WITHOUT_TOOL() << "Xvfb is not installed: the lost map is not tried";
        kit::testing::Reset();
        std::string why;
        ASSERT_TRUE(server.Start(640, 480, &why)) << why;
        env = std::make_unique<ScopedDisplayEnv>(server.Display());
        manager = XOpenDisplay(server.Display().c_str());
        ASSERT_NE(manager, nullptr);
        XSelectInput(manager, DefaultRootWindow(manager), SubstructureRedirectMask | SubstructureNotifyMask);
        XSync(manager, False);
        auto made = kit::SdlBackend::Make(&why);
        ASSERT_NE(made, nullptr) << why;
        sdl = made.get();
        kit::InstallBackend(std::move(made));
        kit::res::OpenLibraryText("NeverMapped", R"(module NeverMapped
window wFirst box 40 40 300 200 label "First" mode modeless {
}
window wSecond box 80 80 300 200 label "Second" mode modeless {
}
)",
                                  "nevermapped.dat");
    }
    void TearDown() override {
        kit::testing::Reset();
        kit::res::CloseLibrary("NeverMapped");
        if (manager) XCloseDisplay(manager);
        env.reset();
        server.Stop();
    }
    // How many map requests the window manager got (and left unanswered).
    int MapRequests() {
        int requests = 0;
        XEvent e;
        while (XCheckTypedEvent(manager, MapRequest, &e)) ++requests;
        return requests;
    }

    XvfbServer server;
    std::unique_ptr<ScopedDisplayEnv> env;
    ::Display* manager = nullptr;
    kit::SdlBackend* sdl = nullptr;
};

TEST_F(NeverMappedUnderXvfb, TheProgramGoesOnWithTheWindowAsItIs) {
    const auto start = std::chrono::steady_clock::now();
    kit::Window* first = WIN_Load("NeverMapped", "wFirst");
    ASSERT_NE(first, nullptr);
    WIN_Show(first);
    kit::Window* second = WIN_Load("NeverMapped", "wSecond");
    WIN_Show(second);
    kit::testing::Drain();
    const auto took = std::chrono::steady_clock::now() - start;
    // Each show waits its bound at most.
    EXPECT_LT(took, std::chrono::milliseconds(2 * kit::kMapWaitMs + 3000));
    XSync(manager, False);
    EXPECT_EQ(MapRequests(), 2) << "the window manager was asked to map both and did not";
    EXPECT_NE(sdl->WindowId(*first), 0u);
    EXPECT_NE(sdl->WindowId(*second), 0u);
    EXPECT_EQ(WIN_GetNumOpen(), 2) << "both windows are the program's, open";
    // The program still draws and takes its input.
    WIN_SelfTerminate(second);
    kit::testing::Drain();
    EXPECT_EQ(WIN_GetNumOpen(), 1);
}

}  // namespace
