#include "kit/backend/SdlDisplay.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdlib>

#include "Xvfb.h"
#include "kit/backend/XErrors.h"
#include "kit/draw/Port.h"
#include "tests/support/NeededTools.h"

// SDL's X11 part and Xlib last: Xlib's macros (None, Bool, Status) would
// clash with the headers above.
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace {

using kit::testsupport::CaptureScreen;
using kit::testsupport::Crop;
using kit::testsupport::ScopedDisplayEnv;
using kit::testsupport::HaveProgram;
using kit::testsupport::XvfbServer;

TEST(SdlKeys, MapToKitKeyCodes) {
    struct Case {
        std::int32_t sym;
        std::uint16_t mods;
        kit::KitKey key;
    };
    const Case cases[] = {
        {SDLK_ESCAPE, 0, {3, 27}},
        {SDLK_BACKSPACE, 0, {4, 8}},
        {SDLK_DELETE, 0, {5, 127}},
        {SDLK_TAB, 0, {7, 9}},
        {SDLK_KP_ENTER, 0, {8, 13}},
        {SDLK_RETURN, 0, {10, 13}},
        {SDLK_RETURN, KMOD_LCTRL, {34, 13}},
        {SDLK_UP, 0, {21, 0}},
        {SDLK_PAGEDOWN, 0, {26, 0}},
        {SDLK_c, KMOD_LCTRL, {1, 3}},          // Ctrl-C is character 3
        {SDLK_MINUS, KMOD_RCTRL, {1, '-'}},    // Ctrl and "-" redraws
        {SDLK_3, KMOD_LCTRL, {1, '3'}},
        {SDLK_d, KMOD_LALT | KMOD_LSHIFT, {1, 'D'}},
        {SDLK_a, 0, {0, 0}},                   // the character comes as text input
        {SDLK_F5, 0, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sym);
        EXPECT_EQ(kit::MapSdlKey(c.sym, c.mods), c.key);
    }
    EXPECT_EQ(kit::MapSdlMods(KMOD_LSHIFT | KMOD_RCTRL | KMOD_LALT | KMOD_LGUI), 0x78);
}

// Drawn into a surface: a frame, a filled polygon, text and a dashed line.
kit::CairoSurface DrawSample(int w, int h) {
    kit::CairoSurface surface(w, h);
    kit::Port port([&] { return kit::PortTarget{surface.Get(), 0, 0, kit::Rect{0, 0, std::int16_t(w), std::int16_t(h)}}; });
    kit::Color* bg = COLOR_LoadById(4);
    port.SetColors(bg, COLOR_White);
    port.FillRect(kit::Rect{0, 0, std::int16_t(w), std::int16_t(h)});
    port.SetColors(COLOR_Black, COLOR_White);
    port.SetPattern(PATT_LoadById(4));
    const kit::Point tri[] = {{10, 10}, {120, 30}, {40, 90}};
    port.Polygon(tri, 3, 0);
    port.SetPattern(PATT_Empty());
    port.SetPen(PEN_LoadById(2));
    port.Line(kit::Point{0, 0}, kit::Point{std::int16_t(w - 1), std::int16_t(h - 1)});
    port.SetColors(COLOR_Black, COLOR_Transparent);
    port.Text(20, 110, "Velmo 4.20");
    port.SetPen(PEN_Solid());
    port.Rectangle(kit::Rect{0, 0, std::int16_t(w), std::int16_t(h)});
    kit::Unref(bg);
    return surface;
}

class SdlUnderXvfb : public testing::Test {
protected:
    void SetUp() override {
        if (!HaveProgram("Xvfb") || !HaveProgram("xwd")) {
            VELMO_SKIP_WITHOUT_TOOL() << "Xvfb or xwd is not installed: the SDL display is not tested";
        }
        std::string why;
        ASSERT_TRUE(server.Start(640, 480, &why)) << why;
        env = std::make_unique<ScopedDisplayEnv>(server.Display());
        ASSERT_TRUE(display.Start()) << display.Error();
    }
    void TearDown() override {
        display.Stop();
        env.reset();
        server.Stop();
    }

    XvfbServer server;
    std::unique_ptr<ScopedDisplayEnv> env;
    kit::SdlDisplay display;
};

TEST_F(SdlUnderXvfb, PresentedSurfaceIsWhatTheScreenShows) {
    const kit::CairoSurface sample = DrawSample(160, 120);
    const kit::Rect frame{20, 30, 160, 120};
    const std::uint32_t id = display.OpenWindow("sample", frame, true);
    ASSERT_NE(id, 0u);
    // The server maps the window asynchronously: present and look again
    // until the screen shows it, for at most ten seconds.
    kit::CairoSurface seen;
    long differences = -1;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
        display.Poll(0);
        display.Present(id, sample.Get());
        kit::CairoSurface screen;
        std::string why;
        ASSERT_TRUE(CaptureScreen(server.Display(), &screen, &why)) << why;
        seen = Crop(screen, display.GetFrame(id));
        differences = seen.CountDifferences(sample);
        if (differences == 0) break;
    }
    EXPECT_EQ(differences, 0) << "window frame " << display.GetFrame(id).x << ","
                              << display.GetFrame(id).y;
    display.CloseWindow(id);
}

TEST_F(SdlUnderXvfb, ClipboardAndLocaleSurviveSdl) {
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    const std::uint32_t id = display.OpenWindow("clip", kit::Rect{0, 0, 50, 50}, true);
    display.Poll(50);
    display.SetClipboardText("1.5\tx");
    EXPECT_EQ(display.ClipboardText(), "1.5\tx");
    EXPECT_EQ(std::setlocale(LC_NUMERIC, nullptr), before);
    EXPECT_STREQ(std::localeconv()->decimal_point, ".");
    const kit::Rect screen = display.ScreenBounds();
    EXPECT_EQ(screen.w, 640);
    EXPECT_EQ(screen.h, 480);
    display.CloseWindow(id);
}

TEST_F(SdlUnderXvfb, AProtocolErrorOnAVanishedWindowDoesNotEndTheProgram) {
    // Xlib's own handler would exit here; the display's keeps the program up.
    kit::testsupport::FakeInput x;
    std::string why;
    if (!x.Open(server.Display(), &why)) VELMO_SKIP_WITHOUT_TOOL() << why;
    const unsigned long before = kit::XProtocolErrorCount();
    testing::internal::CaptureStderr();
    x.MapAWindowNobodyMade();
    x.MapAWindowNobodyMade();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(kit::XProtocolErrorCount(), before + 2);
    // One line at most, however many errors follow.
    EXPECT_LE(std::count(said.begin(), said.end(), '\n'), 1);
    // Where this was the process's first error, the line names the request
    // (MapWindow, a core request without minor code) and the window.
    if (!said.empty()) {
        EXPECT_NE(said.find("BadWindow"), std::string::npos) << said;
        EXPECT_NE(said.find("(request 8.0, resource 0x"), std::string::npos) << said;
    }
}

// The X connection of SDL's windows (a Display*); null on other drivers.
void* ConnectionOf(void* sdlWindow) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(static_cast<SDL_Window*>(sdlWindow), &info) || info.subsystem != SDL_SYSWM_X11)
        return nullptr;
    return info.info.x11.display;
}

// SDL puts back the X error handler it found at start-up just before it
// closes its connection, which reads the errors the server still owes.  A
// request that the server refuses (one naming a window already gone), sent
// after the last window closed and not waited for, must not end the
// program with Xlib's status 1.
TEST(SdlStopUnderXvfb, AnErrorStillOwedAtTheEndLeavesTheExitStatusAlone) {
    if (!HaveProgram("Xvfb")) VELMO_SKIP_WITHOUT_TOOL() << "Xvfb is not installed: SDL's ending is not tried";
    XvfbServer server;
    std::string why;
    ASSERT_TRUE(server.Start(320, 240, &why)) << why;
    ScopedDisplayEnv env(server.Display());
    const auto endWithAnErrorOwed = [] {
        kit::SdlDisplay display;
        if (!display.Start()) std::_Exit(3);
        const std::uint32_t id = display.OpenWindow("owed", kit::Rect{0, 0, 60, 40}, true);
        display.Poll(20);
        auto* connection = static_cast<Display*>(ConnectionOf(display.NativeWindow(id)));
        if (connection == nullptr) std::_Exit(4);
        display.CloseWindow(id);
        XMapWindow(connection, 0x3fffffe);
        XFlush(connection);
        display.Stop();
        std::_Exit(0);
    };
    EXPECT_EXIT(endWithAnErrorOwed(), testing::ExitedWithCode(0), "");
}

}  // namespace
