// Alt and a letter on a real SDL window under a private Xvfb, through the X
// server (xdotool): the letter opens the menu whose title it marks, and
// nothing more.  The X server also brings the letter as text: it must not
// choose the item that begins with it in the menu just opened ("&Project"
// and its "Preferences...").
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Xvfb.h"
#include "kit/backend/SdlBackend.h"
#include "kit/core/keys.h"
#include "kit/objects/menu.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"
#include "kit/res/res.h"
#include "kit/testing/testing.h"
#include "kit/widgets/mbar.h"
#include "tests/support/NeededTools.h"
#include "tests/support/Polling.h"

namespace {

using kit::testsupport::HaveProgram;
using kit::testsupport::ScopedDisplayEnv;
using kit::testsupport::XvfbServer;

constexpr const char* kResources = R"(
module AltLetterTest
window wBar box 40 60 420 200 label "Letters" menubar Bar {
  textfield Name*TField box 10 10 120 22 text "client"
}
menubar Bar {
  menu "&File" {
    item "&New" id 1520
  }
  menu "&Project" {
    item "Drawing Size..." id 613
    item "Preferences..." id 615
  }
}
)";

std::vector<int>& Chosen() {
    static std::vector<int> chosen;
    return chosen;
}

std::intptr_t RecordChoice(kit::Object* object, int code) {
    if (code == kit::kNfyMenuChosen) Chosen().push_back(MBAR_ChosenGetId(WIN_GetMenuBar(WIN_AsWindow(object->AsWidget()))));
    return object->DefaultNotify(code);
}

struct Desktop {
    const char* name;
    bool windowManager;
};

class AltLetterUnderXvfb : public testing::TestWithParam<Desktop> {
protected:
    void SetUp() override {
        if (!HaveProgram("Xvfb") || !HaveProgram("xdotool") || (GetParam().windowManager && !HaveProgram("openbox"))) {
            VELMO_SKIP_WITHOUT_TOOL() << "Xvfb, xdotool or openbox is not installed: Alt and a letter are not tried";
        }
        std::string why;
        ASSERT_TRUE(server.Start(640, 480, &why)) << why;
        env = std::make_unique<ScopedDisplayEnv>(server.Display());
        if (GetParam().windowManager) {
            ASSERT_TRUE(server.StartWindowManager(&why)) << why;
        }
        kit::testing::Reset();
        Chosen().clear();
        std::unique_ptr<kit::SdlBackend> made = kit::SdlBackend::Make(&why);
        ASSERT_NE(made, nullptr) << why;
        kit::InstallBackend(std::move(made));
        kit::res::OpenLibraryText("AltLetterTest", kResources, "altletter.dat");
        window = WIN_Load("AltLetterTest", "wBar");
        ASSERT_NE(window, nullptr);
        WGT_SetNfyProc(window, &RecordChoice);
        WIN_Show(window);
        Settle();
    }
    void TearDown() override {
        kit::testing::Reset();
        kit::res::CloseLibrary("AltLetterTest");
        env.reset();
        server.Stop();
    }
    bool Await(const std::function<bool()>& done) {
        return ::testsupport::PollUntil(done, [] { kit::testing::Drain(); });
    }
    // Half a second of what the server sends.
    static void Settle() {
        ::testsupport::PollUntil([] { return false; }, [] { kit::testing::Drain(); }, std::chrono::milliseconds(500));
    }
    void X(const std::string& commands) {
        const std::string command = "xdotool " + commands + " >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    XvfbServer server;
    std::unique_ptr<ScopedDisplayEnv> env;
    kit::Window* window = nullptr;
};

TEST_P(AltLetterUnderXvfb, AltAndALetterOpensTheMenuItMarksAndChoosesNothing) {
    const kit::Rect frame = WIN_QueryAbsFrame(window);
    // A click in the window gives it the keyboard.
    X("mousemove " + std::to_string(frame.x + 300) + " " + std::to_string(frame.y + 150) + " click 1");
    Settle();
    X("key alt+p");
    kit::Menu* project = MBAR_GetNthMenu(WIN_GetMenuBar(window), 1);
    ASSERT_TRUE(Await([&] { return kit::OpenMenuWindow(project) != nullptr; })) << "Alt+P did not open the menu";
    // What the server sends after the key has come, and the menu is still open.
    Settle();
    EXPECT_NE(kit::OpenMenuWindow(project), nullptr) << "the menu closed on an item";
    EXPECT_TRUE(Chosen().empty()) << "an item was chosen: " << Chosen().front();
    X("key Escape");
    Await([&] { return kit::OpenMenuWindow(project) == nullptr; });
}

INSTANTIATE_TEST_SUITE_P(Desktops, AltLetterUnderXvfb,
                         testing::Values(Desktop{"Openbox", true}, Desktop{"NoWindowManager", false}),
                         [](const testing::TestParamInfo<Desktop>& info) { return std::string(info.param.name); });

}  // namespace
