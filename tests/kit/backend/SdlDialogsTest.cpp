// The kit's dialogs and its waiting on a real display (a private Xvfb):
// a click made by the X server enters a folder of the file dialog, the bell
// says nothing on standard error, and waiting takes no processor time.
#include "kit/backend/SdlBackend.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>

#include "../TempFolder.h"
#include "Xvfb.h"
#include "kit/core/time.h"
#include "kit/dialogs/alrtw.h"
#include "kit/dialogs/filew.h"
#include "kit/events/event.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"
#include "kit/res/res.h"
#include "kit/testing/testing.h"
#include "kit/widgets/lbox.h"
#include "kit/widgets/ted.h"
#include "tests/support/NeededTools.h"
#include "tests/support/Polling.h"

namespace {

using kit::testsupport::FakeInput;
using kit::testsupport::HaveProgram;
using kit::testsupport::ScopedDisplayEnv;
using kit::testsupport::XvfbServer;

// The SDL backend, with every request for input counted and a hook that
// runs before each.
class WatchedSdl : public kit::Backend {
public:
    explicit WatchedSdl(std::unique_ptr<kit::SdlBackend> sdl) : sdl_(std::move(sdl)) {}
    std::string Name() const override { return sdl_->Name(); }
    bool Interactive() const override { return true; }
    void OpenWindow(kit::Window& w) override { sdl_->OpenWindow(w); }
    void CloseWindow(kit::Window& w) override { sdl_->CloseWindow(w); }
    void ShowWindow(kit::Window& w, bool shown) override { sdl_->ShowWindow(w, shown); }
    void RaiseWindow(kit::Window& w) override { sdl_->RaiseWindow(w); }
    void MoveResizeWindow(kit::Window& w) override { sdl_->MoveResizeWindow(w); }
    void SetWindowTitle(kit::Window& w) override { sdl_->SetWindowTitle(w); }
    void Present(kit::Window& w) override { sdl_->Present(w); }
    bool PollInput(int timeoutMs) override {
        ++polls;
        if (beforePoll) beforePoll();
        return sdl_->PollInput(timeoutMs);
    }
    kit::Point ScreenSize() const override { return sdl_->ScreenSize(); }
    void Beep() override { sdl_->Beep(); }

    kit::SdlBackend& Sdl() { return *sdl_; }
    int polls = 0;
    std::function<void()> beforePoll;

private:
    std::unique_ptr<kit::SdlBackend> sdl_;
};

class SdlDialogs : public testing::Test {
protected:
    void SetUp() override {
        if (!HaveProgram("Xvfb")) VELMO_SKIP_WITHOUT_TOOL() << "Xvfb is not installed: the SDL backend is not tested";
        kit::testing::Reset();
        std::string why;
        ASSERT_TRUE(server.Start(800, 600, &why)) << why;
        env = std::make_unique<ScopedDisplayEnv>(server.Display());
        auto sdl = kit::SdlBackend::Make(&why);
        ASSERT_NE(sdl, nullptr) << why;
        auto watched = std::make_unique<WatchedSdl>(std::move(sdl));
        backend = watched.get();
        kit::InstallBackend(std::move(watched));
        kit::clock::UseReal();
    }
    void TearDown() override {
        kit::testing::Reset();
        kit::res::CloseLibrary("SdlDialogsTest");
        env.reset();
        server.Stop();
    }

    // Once the window `name` shows on the server and is `ready`, `act` runs
    // once with its frame on the screen; `watch` runs at every poll while
    // the window is open, told when ten seconds have gone by.
    void ActOnceShown(FakeInput& input, const std::string& name, std::function<bool(kit::Window*)> ready,
                      std::function<void(kit::Rect)> act, std::function<void(kit::Window*, bool late)> watch) {
        const auto start = std::chrono::steady_clock::now();
        backend->beforePoll = [this, &input, name, ready, act, watch, start, acted = false]() mutable {
            kit::Window* window = WIN_FindOpen(name);
            if (!window) return;
            const auto elapsed = std::chrono::steady_clock::now() - start;
            if (!acted && ready(window) && ShownOnServer(input, *window)) {
                act(backend->Sdl().Display().GetFrame(backend->Sdl().WindowId(*window)));
                acted = true;
            }
            watch(window, elapsed > std::chrono::seconds(10));
        };
    }

    // Whether the X server shows the kit's window where the kit has it, so
    // that input made now at a point of its frame reaches it.
    bool ShownOnServer(FakeInput& input, kit::Window& window) {
        const std::uint32_t id = backend->Sdl().WindowId(window);
        const kit::Rect frame = backend->Sdl().Display().GetFrame(id);
        return input.ShowsSdlWindow(id, kit::Point{frame.x, frame.y});
    }

    XvfbServer server;
    std::unique_ptr<ScopedDisplayEnv> env;
    WatchedSdl* backend = nullptr;

};

// Processes events until the alarm of a widget fires, one second ahead, and
// answers the polls it took.
int WaitASecond(WatchedSdl* backend) {
    static bool fired = false;
    fired = false;
    auto timer = kit::MakeWidget("widget");
    WGT_SetNfyProc(timer.get(), [](kit::Object* o, int code) -> std::intptr_t {
        if (code == kit::kNfyAlarm) fired = true;
        return o->DefaultNotify(code);
    });
    EVENT_ProcessPending();
    WGT_StartAlarm(timer.get(), 1, 1000);
    backend->polls = 0;
    const auto start = std::chrono::steady_clock::now();
    while (!fired && std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) EVENT_ProcessNext();
    EXPECT_TRUE(fired);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(990));
    kit::ForgetObject(timer.get());
    return backend->polls;
}

TEST_F(SdlDialogs, WaitingBlocksWithNoWindowAndWithAQuietWindow) {
    // The polls tell a blocking wait from a busy one; processor time would
    // too, but only on a quiet machine (a wait that looks every millisecond
    // makes some 1 000 polls a second).
    const int pollsAlone = WaitASecond(backend);
    EXPECT_LE(pollsAlone, 8);

    kit::res::OpenLibraryText("SdlDialogsTest", "module SdlDialogsTest\nwindow wQuiet box 40 40 200 100 label \"Quiet\" {\n}\n",
                              "sdldialogs.dat");
    kit::Window* window = WIN_Load("SdlDialogsTest", "wQuiet");
    ASSERT_NE(window, nullptr);
    WIN_Show(window);
    // The window's first events (mapping, exposure) come and are drawn.
    FakeInput view;
    std::string why;
    if (!view.Open(server.Display(), &why)) VELMO_SKIP_WITHOUT_TOOL() << why;
    ASSERT_TRUE(::testsupport::PollUntil([&] { return ShownOnServer(view, *window); }, [] { EVENT_ProcessPending(); }))
        << "the window never showed";
    EVENT_ProcessPending();
    EXPECT_LE(WaitASecond(backend), 12);
}

TEST_F(SdlDialogs, TheBellSaysNothingOnStandardError) {
    testing::internal::CaptureStderr();
    for (int i = 0; i < 3; ++i) backend->Beep();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);  // no sound device is opened for it
}

TEST_F(SdlDialogs, ARealDoubleClickOnAFolderRowEntersIt) {
    FakeInput input;
    std::string why;
    if (!input.Open(server.Display(), &why)) VELMO_SKIP_WITHOUT_TOOL() << why;
    kittest::TempFolder tree;
    std::filesystem::create_directory(tree.Path() / "Alpha");
    std::filesystem::create_directory(tree.Path() / "Beta");
    FILEW_SetCurrentDir(tree.Path().string());

    std::string entered;
    // The dialog lists the folder once it shows: the rows must be there.
    const auto listed = [](kit::Window* dialog) {
        return LBOX_GetUsedRows(PANEL_FindChild(dialog, "Files*LBox")) >= 2;
    };
    ActOnceShown(
        input, "FileDialog", listed,
        [&](kit::Rect frame) {
            // The second row, "Beta/": the list lies at (16, 72) in the dialog.
            input.Click(frame.x + 16 + 40, frame.y + 72 + kit::kListRowHeight + 9, 2);
        },
        [&](kit::Window* dialog, bool late) {
            const std::string folder = TED_GetStr(PANEL_FindChild(dialog, "Folder*TField"));
            if (folder != tree.Path().string() || late) {
                entered = folder;
                kit::testing::Click(PANEL_FindChild(dialog, "Cancel*TButton"));
            }
        });
    EXPECT_EQ(FILEW_GetFileName("Choose file to open:", "", nullptr), std::nullopt);
    EXPECT_EQ(entered, tree / "Beta");
}

}  // namespace

namespace {

struct RealKeyCase {
    const char* name;
    unsigned long keysym;
    int answer;
};

class SdlAlertKeys : public SdlDialogs, public testing::WithParamInterface<RealKeyCase> {};

TEST_P(SdlAlertKeys, ARealKeyPressesTheAlertsButton) {
    FakeInput input;
    std::string why;
    if (!input.Open(server.Display(), &why)) VELMO_SKIP_WITHOUT_TOOL() << why;
    ActOnceShown(
        input, "Alert", [](kit::Window*) { return true; },
        [&](kit::Rect frame) {
            // The pointer rests on the alert's icon, as a person's might.
            input.Click(frame.x + 30, frame.y + 30, 1);
            input.Key(GetParam().keysym);
        },
        [&](kit::Window* alert, bool late) {
            if (late) WIN_ModalReturn(alert, -1);
        });
    EXPECT_EQ(ALRTW_Process(ALRTW_DefConfirmAlrtW, "Save changes?"), GetParam().answer);
}

INSTANTIATE_TEST_SUITE_P(Table, SdlAlertKeys,
                         testing::Values(RealKeyCase{"Return", 0xff0d, 2}, RealKeyCase{"Escape", 0xff1b, 3}),
                         [](const testing::TestParamInfo<RealKeyCase>& info) { return std::string(info.param.name); });

}  // namespace
