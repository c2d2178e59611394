// A grid stretched and dragged whole on a real display: under a private Xvfb
// server, with no window manager and (on request) with Openbox managing the
// project window, the arrow pulls the grid's top-right handle and shows the dotted
// frame, the grid is drawn again at its new size, and Undo gives back the
// old one; the band inside the frame drags the whole grid.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "document/layers/ALayerManager.h"
#include "document/layers/AScaleManager.h"
#include "document/project/ALoomwrightWindow.h"
#include "framework/Commands.h"
#include "grid/AGraphicGrid.h"
#include "grid/AGridLayer.h"
#include "tests/document/ProjectUnderXvfb.h"
#include "tests/grid/GridTestSupport.h"
#include "tests/support/NeededTools.h"
#include "tests/support/Polling.h"

extern char** environ;

namespace {

// Openbox on the display that DISPLAY names, until the object goes.
class WindowManager {
public:
    bool Start(std::string* why) {
        char program[] = "openbox";
        char* argv[] = {program, nullptr};
        // In a session of its own: what Openbox signals stays with it.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
        const int failed = posix_spawnp(&pid_, program, nullptr, &attributes, argv, environ);
        posix_spawnattr_destroy(&attributes);
        if (failed != 0) {
            *why = "openbox did not start";
            pid_ = 0;
            return false;
        }
        // Openbox names itself on the root window once it manages it.
        const bool up = testsupport::PollUntil([] { return RootNamesAWindowManager(); });
        if (!up) *why = "openbox did not take the display";
        return up;
    }
    ~WindowManager() {
        if (pid_ == 0) return;
        // Asked to end, Openbox may stay stuck on its display: it is then
        // ended for good.
        kill(pid_, SIGTERM);
        int status = 0;
        const bool ended = testsupport::PollUntil([&] { return waitpid(pid_, &status, WNOHANG) == pid_; },
                                                  std::chrono::milliseconds(5000));
        if (!ended) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
        }
    }

private:
    static bool RootNamesAWindowManager() {
        FILE* out = popen("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null", "r");
        if (out == nullptr) return false;
        char line[256] = {};
        const bool named = std::fgets(line, sizeof line, out) != nullptr && std::strstr(line, "window id") != nullptr;
        pclose(out);
        return named;
    }

    pid_t pid_ = 0;
};

class GridStretchUnderXvfb : public projecttest::ProjectUnderXvfb, public ::testing::WithParamInterface<bool> {
protected:
    const char* WhatIsTried() const override { return "the grid's stretch and drag"; }
    void SetUp() override {
        // Openbox on the private server now and then breaks the test's own
        // display connection (an X I/O error, EINTR) while it takes over:
        // tried on request only.
        if (GetParam() && std::getenv("VELMO_TRY_OPENBOX") == nullptr) {
            GTEST_SKIP() << "set VELMO_TRY_OPENBOX=1 to try the grid under Openbox";
        }
        ProjectUnderXvfb::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (GetParam()) {
            if (!kit::testsupport::HaveProgram("openbox")) {
                VELMO_SKIP_WITHOUT_TOOL() << "openbox is not installed: the grid is not tried under a window manager";
            }
            std::string why;
            manager = std::make_unique<WindowManager>();
            ASSERT_TRUE(manager->Start(&why)) << why;
        }
        layer = dynamic_cast<AGridLayer*>(document->GetLayerManager()->FindLayerByName("Grid"));
        ASSERT_NE(layer, nullptr);
        layer->SetGraphicGrid(gridtest::MakeGrid({0, 2, 4, 6, 8}, {0, 3, 6}, 0, {2.0, 2.0}, layer).release());
        grid = layer->GetGraphicGrid();
        grid->Select(nullptr);
        ALayerManager* layers = document->GetLayerManager();
        layers->SetCurrentLayer(layer);
        layer->SetVisible(1);
        static_cast<AScaleManager*>(document->GetScaleManager())->SetDrawingArea(ARealRect(0.0, 0.0, 14.0, 12.0));
        document->GetMainWindow()->Show();
        layers->InvalidateDrawing();
        kit::testing::Drain();
    }
    void TearDown() override {
        // The window manager goes before its display.
        manager.reset();
        ProjectUnderXvfb::TearDown();
    }
    ALocalPoint Port(double x, double y) { return projecttest::PortPointOf(*layer, x, y); }

    std::unique_ptr<WindowManager> manager;
    AGridLayer* layer = nullptr;
    AGraphicGrid* grid = nullptr;
};

TEST_P(GridStretchUnderXvfb, TheTopRightHandleStretchesWithItsFrameAndUndoes) {
    kit::Widget* area = layer->GetPort();
    // The grid spans x 2-10 and y 2-8; its top-right handle, just outside
    // the corner, goes to (12, 9).
    const ALocalPoint corner = Port(10.0, 8.0);
    const ALocalPoint from{corner.x + 2, corner.y - 2};
    const ALocalPoint target = Port(12.0, 9.0);
    const ALocalPoint to{target.x + 2, target.y - 2};
    const kit::CairoSurface before = Screen();
    const kit::CairoSurface during = DragOnScreen(area, from, to);
    const kit::CairoSurface after = Screen();
    ASSERT_FALSE(during.IsNull());
    // The dotted frame's right edge at the pointer, where nothing was.
    EXPECT_TRUE(DiffersAround(during, before, area, Port(12.0, 5.0), 1));
    EXPECT_NEAR(grid->GetExtent().width, 10.0, 0.1);
    EXPECT_NEAR(grid->GetExtent().height, 7.0, 0.1);
    EXPECT_EQ(grid->GetExtent().x, 2.0) << "the opposite corner stays";
    EXPECT_EQ(grid->GetExtent().y, 2.0);
    // Drawn again at its new size: its new right edge shows.
    EXPECT_TRUE(DiffersAround(after, before, area, Port(12.0, 5.0), 1));
    application->DoMenuCommand(cmd::kUndo);
    ProcessQueue();
    EXPECT_EQ(grid->GetExtent().width, 8.0);
    EXPECT_EQ(grid->GetExtent().height, 6.0);
    EXPECT_EQ(grid->NumColumns(), 4);
    const kit::CairoSurface undone = Screen();
    EXPECT_FALSE(DiffersAround(undone, before, area, Port(12.0, 5.0), 1));
}

TEST_P(GridStretchUnderXvfb, TheBandInsideTheFrameDragsTheWholeGrid) {
    kit::Widget* area = layer->GetPort();
    ALocalRect frame;
    layer->RealRectToScreen(grid->GetExtent(), frame);
    // Two pixels inside the left edge, halfway up.
    ALocalPoint local{frame.x + 2, frame.y + frame.height / 2};
    kit::Rect port;
    layer->LocalRectToPort(ALocalRect{local.x, local.y, 1, 1}, port);
    const ALocalPoint from{port.x, port.y};
    const ALocalPoint shift = Port(3.0, 1.0);
    const ALocalPoint origin = Port(2.0, 2.0);
    const ALocalPoint to{from.x + shift.x - Port(2.0, 2.0).x, from.y + shift.y - origin.y};
    const kit::CairoSurface before = Screen();
    DragOnScreen(area, from, to);
    EXPECT_NEAR(grid->GetExtent().x, 3.0, 0.1);
    EXPECT_NEAR(grid->GetExtent().y, 1.0, 0.1);
    EXPECT_EQ(grid->GetExtent().width, 8.0) << "a drag does not stretch";
    application->DoMenuCommand(cmd::kUndo);
    ProcessQueue();
    EXPECT_EQ(grid->GetExtent().x, 2.0);
    EXPECT_EQ(grid->GetExtent().y, 2.0);
    EXPECT_FALSE(DiffersAround(Screen(), before, area, Port(10.0, 5.0), 1));
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, GridStretchUnderXvfb, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("Openbox") : std::string("NoWindowManager");
                         });

}  // namespace
