// Shared set-up of the tests that run windows on a real display: the
// windows test set-up with an SDL backend on a private Xvfb server, and the
// pointer events of that display.  Tests are skipped where Xvfb is missing.
#pragma once

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>

#include "WindowsTestSupport.h"
#include "kit/backend/SdlBackend.h"
#include "tests/kit/backend/Xvfb.h"
#include "tests/support/NeededTools.h"

namespace windows_test {

class WindowsUnderXvfb : public WindowsTest {
protected:
    // A subclass goes on with its own set-up only when this one ran through:
    // if (!Ready()) return;
    void SetUp() override {
        if (!kit::testsupport::HaveProgram("Xvfb")) VELMO_SKIP_WITHOUT_TOOL() << "Xvfb is not installed: nothing is tried on a display";
        WindowsTest::SetUp();
        std::string why;
        ASSERT_TRUE(server.StartDesktop(800, 600, &why)) << why;
        env = std::make_unique<kit::testsupport::ScopedDisplayEnv>(server.Display());
        std::unique_ptr<kit::SdlBackend> made = kit::SdlBackend::Make(&why);
        ASSERT_NE(made, nullptr) << why;
        sdl = made.get();
        kit::InstallBackend(std::move(made));
    }
    void TearDown() override {
        WindowsTest::TearDown();  // back to headless: SDL stops
        env.reset();
        server.Stop();
    }
    bool Ready() const { return sdl != nullptr && !IsSkipped() && !HasFatalFailure(); }

    kit::testsupport::XvfbServer server;
    std::unique_ptr<kit::testsupport::ScopedDisplayEnv> env;
    kit::SdlBackend* sdl = nullptr;
};

// A left-button press or release at a point of a display window.
inline void PushButton(std::uint32_t window, Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.windowID = window;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

inline void PushMotion(std::uint32_t window, int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = window;
    e.motion.x = x;
    e.motion.y = y;
    SDL_PushEvent(&e);
}

}  // namespace windows_test
