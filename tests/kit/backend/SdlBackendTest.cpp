// The SDL2 backend under a private Xvfb: what a real window shows is what
// the same window draws headless.
#include "kit/backend/SdlBackend.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <vector>

#include "Xvfb.h"
#include "kit/draw/WindowSurface.h"
#include "kit/events/event.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"
#include "kit/platform/clipboard.h"
#include "kit/res/res.h"
#include "kit/testing/Capture.h"
#include "kit/testing/testing.h"
#include "tests/support/NeededTools.h"

namespace {

using kit::testsupport::CaptureScreen;
using kit::testsupport::Crop;
using kit::testsupport::HaveProgram;
using kit::testsupport::ScopedDisplayEnv;
using kit::testsupport::XvfbServer;

// Both buttons with a style start at value 1, so their marked state is part of the picture that
// gets compared.
const char* const kResources = R"(
module SdlTest
window wShown box 30 40 220 130 label "Shown" status 1 {
  textfield Name*TField box 10 10 120 22 text "Velmo 4.20"
  button Ok*TButton box 140 10 70 22 label "OK"
  button Check*TButton box 10 40 120 18 label "Checked" style 1 value 1
  button Radio*TButton box 10 62 120 18 label "Radio" style 2 value 1
  textarea Note*TArea box 10 84 200 16 text "A text area"
}
)";

TEST(SdlBackend, WithoutADisplayThereIsNone) {
    const char* names[] = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    std::vector<std::optional<std::string>> saved;
    for (const char* n : names) {
        const char* v = std::getenv(n);
        // Copied into a string because the pointer from getenv may not outlive the unsetenv below;
        // nullopt keeps "not set" apart from "set but empty".
        saved.push_back(v ? std::optional<std::string>(v) : std::nullopt);
        unsetenv(n);
    }
    std::string why;
    EXPECT_EQ(kit::SdlBackend::Make(&why), nullptr);
    EXPECT_FALSE(why.empty());
    // A variable that was unset before stays unset, so later tests in this process find the
    // environment as it was.
    for (std::size_t i = 0; i < saved.size(); ++i)
        if (saved[i]) setenv(names[i], saved[i]->c_str(), 1);
}

// The X server and its display variable are ready before a test body runs, but the kit is still
// headless: each test calls InstallSdl when it wants SDL, which lets one test draw both ways.
class SdlBackendUnderXvfb : public testing::Test {
protected:
    void SetUp() override {
        if (!HaveProgram("Xvfb") || !HaveProgram("xwd")) {
            VELMO_SKIP_WITHOUT_TOOL() << "Xvfb or xwd is not installed: the SDL backend is not tested";
        }
        kit::testing::Reset();
        kit::res::OpenLibraryText("SdlTest", kResources, "sdltest.dat");
        std::string why;
        ASSERT_TRUE(server.Start(640, 480, &why)) << why;
        env = std::make_unique<ScopedDisplayEnv>(server.Display());
    }
    // The order matters: SDL has to close its connection while the server still runs, and the
    // display variable is put back before that server goes.
    void TearDown() override {
        kit::testing::Reset();  // back to headless: SDL stops
        kit::res::CloseLibrary("SdlTest");
        env.reset();
        server.Stop();
    }

    // Makes the SDL backend the kit's backend; null (with a failure) when
    // SDL cannot start.
    kit::SdlBackend* InstallSdl() {
        std::string why;
        std::unique_ptr<kit::SdlBackend> made = kit::SdlBackend::Make(&why);
        // EXPECT and not ASSERT, since ASSERT returns without a value and cannot be used in a
        // function that returns one. Callers check the result for null themselves.
        EXPECT_NE(made, nullptr) << why;
        // The kit owns the backend after the move; this plain pointer only borrows it and is good
        // until the next Reset.
        kit::SdlBackend* sdl = made.get();
        if (made != nullptr) kit::InstallBackend(std::move(made));
        return sdl;
    }
    // A test window loaded and shown through the installed backend.
    kit::Window* ShowTestWindow() {
        kit::Window* window = WIN_Load("SdlTest", "wShown");
        WIN_Show(window);
        kit::testing::Drain();
        return window;
    }

    // Declared before env so that it is destroyed after it, even when SetUp stops halfway.
    XvfbServer server;
    std::unique_ptr<ScopedDisplayEnv> env;
};

TEST_F(SdlBackendUnderXvfb, ShownWindowIsPixelIdenticalToTheHeadlessOne) {
    // Headless first.
    kit::Window* headless = ShowTestWindow();
    ASSERT_NE(headless, nullptr);
    // The capture is a surface of its own, still needed after the window it came from is closed.
    const kit::CairoSurface expected = kit::testing::CaptureWindow(headless);
    WIN_SelfTerminate(headless);
    kit::testing::Drain();

    // The same window through SDL.
    kit::SdlBackend* sdl = InstallSdl();
    ASSERT_NE(sdl, nullptr);
    kit::Window* window = ShowTestWindow();
    const std::uint32_t id = sdl->WindowId(*window);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(window->native, sdl->Display().NativeWindow(id));

    // The server maps the window on its own time: look until the screen
    // shows it, for at most ten seconds.
    std::string why;
    // Starts at -1 so that a loop which never compared anything fails the final check instead of
    // passing as 0.
    long differences = -1;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
        kit::testing::Drain();
        kit::CairoSurface screen;
        ASSERT_TRUE(CaptureScreen(server.Display(), &screen, &why)) << why;
        // The capture covers the whole screen, so it is cut to the window's frame first; 0 means
        // that no pixel differs.
        differences = Crop(screen, sdl->Display().GetFrame(id)).CountDifferences(expected);
        if (differences == 0) break;
        // Draws again before the next look, because a picture presented before the server mapped
        // the window may be lost.
        sdl->Present(*window);
    }
    EXPECT_EQ(differences, 0);
}

TEST_F(SdlBackendUnderXvfb, InputReachesTheEventQueueInKitTerms) {
    kit::SdlBackend* sdl = InstallSdl();
    ASSERT_NE(sdl, nullptr);
    kit::Window* window = ShowTestWindow();
    const std::uint32_t id = sdl->WindowId(*window);
    ASSERT_NE(id, 0u);

    // What the X server would deliver, put straight into SDL's queue.
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = id;
    e.button.button = SDL_BUTTON_RIGHT;
    e.button.state = SDL_PRESSED;
    e.button.x = 17;
    e.button.y = 23;
    SDL_PushEvent(&e);
    // SDL_Event is a union: without clearing it, bytes of the mouse event would show up as fields
    // of the key event.
    e = SDL_Event{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = id;
    e.key.keysym.sym = SDLK_c;
    e.key.keysym.mod = KMOD_LCTRL;
    SDL_PushEvent(&e);
    e = SDL_Event{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = id;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&e);

    // Empties the kit's queue of what showing the window left there. The three events still wait
    // in SDL's queue, so the count at the end is theirs alone.
    kit::ResetEvents();
    // A timeout of 0 does not wait, and this single call must bring over all three events.
    ASSERT_TRUE(sdl->PollInput(0));
    const kit::Event* press = EVENT_PeekMouseEvent();
    ASSERT_NE(press, nullptr);
    EXPECT_EQ(press->type, kit::kEvPress);
    EXPECT_EQ(press->window, window);
    // SDL numbers the right button 3 as well.
    EXPECT_EQ(press->button, 3);
    EXPECT_EQ(press->pos, (kit::Point{17, 23}));
    const kit::Event* key = EVENT_PeekKbEvent();
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->keyCode, 1);
    // C is the third letter, so Ctrl turns it into control character 3.
    EXPECT_EQ(key->ch, 3);  // Ctrl-C
    // 0x78 covers the four modifier bits 0x08, 0x10, 0x20 and 0x40; exactly the Ctrl bit, 0x10,
    // may be set among them.
    EXPECT_EQ(key->mods & 0x78, 0x10);
    // Peeking removes nothing, so the press and the key are still counted.
    EXPECT_EQ(kit::QueuedEventCount(), 3u);  // and the close request
}

// The object's client must point to an int before this is installed, as it is used unchecked. Each
// code, a move included, still goes on to the default handling.
std::intptr_t RecordMoves(kit::Object* o, int code) {
    if (code == kit::kNfyMoved) ++*static_cast<int*>(o->client);
    return o->DefaultNotify(code);
}

TEST_F(SdlBackendUnderXvfb, WindowMovedByThePersonHasItsNewFrame) {
    kit::SdlBackend* sdl = InstallSdl();
    ASSERT_NE(sdl, nullptr);
    kit::Window* window = ShowTestWindow();
    int moves = 0;
    // Set before the notify procedure that reads it, and after the window was shown, so moves made
    // while showing are not counted.
    window->client = &moves;
    WGT_SetNfyProc(window, &RecordMoves);
    const kit::Rect before = WIN_QueryAbsFrame(window);

    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = sdl->WindowId(*window);
    e.window.event = SDL_WINDOWEVENT_MOVED;
    // For a move, data1 and data2 carry the new x and y. The offsets differ so that swapped axes
    // would be noticed: a frame at 30, 40 goes to 67, 51.
    e.window.data1 = before.x + 37;
    e.window.data2 = before.y + 11;
    SDL_PushEvent(&e);
    sdl->PollInput(0);
    EXPECT_EQ(WIN_QueryAbsFrame(window), (kit::Rect{static_cast<std::int16_t>(before.x + 37),
                                                    static_cast<std::int16_t>(before.y + 11), before.w, before.h}));
    // Exactly one notice: neither lost nor repeated when the kit takes over the new position.
    EXPECT_EQ(moves, 1);
}

TEST_F(SdlBackendUnderXvfb, WindowThePersonActivatesIsTheActiveWindow) {
    kit::SdlBackend* sdl = InstallSdl();
    ASSERT_NE(sdl, nullptr);
    kit::Window* first = WIN_Load("SdlTest", "wShown");
    kit::Window* second = WIN_Load("SdlTest", "wShown");
    WIN_Show(first);
    WIN_Show(second);
    kit::testing::Drain();
    // The second window has to be active first, or the focus event below would prove nothing.
    ASSERT_EQ(WIN_GetActiveWin(), second);

    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = sdl->WindowId(*first);
    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    SDL_PushEvent(&e);
    sdl->PollInput(0);
    EXPECT_EQ(WIN_GetActiveWin(), first);
    // Activation also changes the stacking: the first window, shown earlier, now comes before the
    // second.
    EXPECT_EQ(WIN_GetNthOpen(1), first) << "the topmost of the open windows";
}

TEST_F(SdlBackendUnderXvfb, ClipboardGoesThroughTheSystemWhileInstalled) {
    ASSERT_NE(InstallSdl(), nullptr);
    // The local text differs from the system's, so a mix-up of the two stores shows in the checks
    // below.
    kit::clipboard::local::SetText("local");
    ASSERT_TRUE(kit::clipboard::SetText("2.5\r\nx"));
    EXPECT_EQ(kit::clipboard::GetText(), std::optional<std::string>("2.5\r\nx"));
    EXPECT_EQ(kit::clipboard::local::GetText(), std::optional<std::string>("local"));
    // Removes the SDL backend, after which the same call answers from the local store, untouched
    // in the meantime.
    kit::testing::Reset();
    EXPECT_EQ(kit::clipboard::GetText(), std::optional<std::string>("local"));
}

}  // namespace
