// On a real display (a private Xvfb, with and without Openbox) the program
// may close a window on the very input that has just come (a menu on its
// choice, a dialog on its OK).  Waiting for that input sends nothing to the
// program's windows: a message sent meanwhile, over a connection of its own,
// could reach the server after the window is gone, and the server would
// refuse it (BadWindow on SendEvent).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Xvfb.h"
#include "kit/backend/SdlDisplay.h"
#include "kit/backend/XErrors.h"
#include "tests/support/NeededTools.h"

// SDL's X11 part and Xlib last: Xlib's macros (None, Bool, Status) would
// clash with the headers above.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace {

using kit::testsupport::FakeInput;
using kit::testsupport::HaveProgram;
using kit::testsupport::ScopedDisplayEnv;
using kit::testsupport::XvfbServer;
using namespace std::chrono_literals;

struct Case {
    const char* name;
    bool windowManager;
    kit::WindowRole::Kind kind;
};

// Every client message that reaches the program's windows other than the
// window manager's (WM_PROTOCOLS), by the name of its type, as SDL takes it
// from the server.
class OwnMessages {
public:
    OwnMessages() {
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
        SDL_AddEventWatch(&OwnMessages::Watch, this);
    }
    ~OwnMessages() {
        SDL_DelEventWatch(&OwnMessages::Watch, this);
        SDL_EventState(SDL_SYSWMEVENT, SDL_IGNORE);
    }
    OwnMessages(const OwnMessages&) = delete;
    OwnMessages& operator=(const OwnMessages&) = delete;

    const std::vector<std::string>& Names() const { return names_; }

private:
    static int Watch(void* self, SDL_Event* e) {
        if (e->type != SDL_SYSWMEVENT || e->syswm.msg->subsystem != SDL_SYSWM_X11) return 0;
        XEvent& x = e->syswm.msg->msg.x11.event;
        if (x.type != ClientMessage) return 0;
        char* name = XGetAtomName(x.xclient.display, x.xclient.message_type);
        const std::string type = name ? name : "?";
        if (name) XFree(name);
        if (type != "WM_PROTOCOLS") static_cast<OwnMessages*>(self)->names_.push_back(type);
        return 0;
    }

    std::vector<std::string> names_;
};

class ClosingUnderXvfb : public testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        if (!HaveProgram("Xvfb") || (GetParam().windowManager && !HaveProgram("openbox"))) {
            VELMO_SKIP_WITHOUT_TOOL() << "Xvfb or openbox is not installed: closing windows is not tried";
        }
        std::string why;
        ASSERT_TRUE(server.Start(640, 480, &why)) << why;
        env = std::make_unique<ScopedDisplayEnv>(server.Display());
        if (GetParam().windowManager) {
            ASSERT_TRUE(server.StartWindowManager(&why)) << why;
        }
        input = std::make_unique<FakeInput>();
        if (!input->Open(server.Display(), &why)) VELMO_SKIP_WITHOUT_TOOL() << why;
        ASSERT_TRUE(display.Start()) << display.Error();
    }
    void TearDown() override {
        display.Stop();
        input.reset();
        env.reset();
        server.Stop();
    }

    // Takes what the display reports for a while: the windows' first events
    // (mapping, exposure, the window manager's placing) are over then.
    void Settle() {
        const auto end = std::chrono::steady_clock::now() + 300ms;
        while (std::chrono::steady_clock::now() < end) display.Poll(20);
    }

    XvfbServer server;
    std::unique_ptr<ScopedDisplayEnv> env;
    std::unique_ptr<FakeInput> input;
    kit::SdlDisplay display;
};

TEST_P(ClosingUnderXvfb, WaitingForTheInputThatClosesAWindowSendsNothingToIt) {
    const std::uint32_t owner = display.OpenWindow("main", kit::Rect{20, 40, 300, 200}, true);
    kit::WindowRole role;
    role.kind = GetParam().kind;
    role.modal = role.kind == kit::WindowRole::Kind::Dialog;
    role.owner = owner;
    const std::uint32_t id = display.OpenWindow("closing", kit::Rect{380, 60, 160, 120}, true, role);
    ASSERT_NE(owner, 0u);
    ASSERT_NE(id, 0u);
    Settle();
    const kit::Rect frame = display.GetFrame(id);
    input->MovePointer(frame.x + 10, frame.y + 10);
    Settle();
    const unsigned long errorsBefore = kit::XProtocolErrorCount();
    auto messages = std::make_unique<OwnMessages>();

    // While the display waits, the person moves the pointer in the window,
    // and the window closes on that move, once what came with it is taken.
    std::thread person([&] {
        std::this_thread::sleep_for(200ms);
        input->MovePointer(frame.x + frame.w / 2, frame.y + frame.h / 2);
    });
    bool moved = false;
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (!moved && std::chrono::steady_clock::now() < end) {
        for (const kit::SdlInput& in : display.Poll(50)) {
            moved = moved || (in.kind == kit::SdlInput::Kind::Move && in.window == id && in.x == frame.w / 2);
        }
    }
    person.join();
    for (int i = 0; i < 5; ++i) display.Poll(20);
    display.CloseWindow(id);
    EXPECT_TRUE(moved) << "the pointer's move in the window was not reported";
    EXPECT_EQ(messages->Names(), std::vector<std::string>{});
    messages.reset();
    // Closing its connections, the display waits for the answer to every
    // request it made: one refused has been counted by then.
    display.Stop();
    EXPECT_EQ(kit::XProtocolErrorCount(), errorsBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, ClosingUnderXvfb,
    testing::Values(Case{"PopUpOnOpenbox", true, kit::WindowRole::Kind::PopUp},
                    Case{"DialogOnOpenbox", true, kit::WindowRole::Kind::Dialog},
                    Case{"PopUpWithoutWindowManager", false, kit::WindowRole::Kind::PopUp},
                    Case{"DialogWithoutWindowManager", false, kit::WindowRole::Kind::Dialog}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
