// A contour drawn with the palette's tool on a real display: clicks on an
// SDL window under a private Xvfb server, the rubber band back to the first
// vertex captured from the screen while the pointer rests, then the values
// dialog accepted.
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <vector>

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "document/layers/ALayerManager.h"
#include "document/layers/AScaleManager.h"
#include "framework/AToolManager.h"
#include "infolayers/AContourLayer.h"
#include "infolayers/AGraphicContour.h"
#include "kit/events/event.h"
#include "kit/objects/wgt.h"
#include "kit/testing/testing.h"
#include "tests/document/ProjectUnderXvfb.h"
#include "tests/infolayers/ContourLayerFixture.h"

namespace {

// Clicks on the drawing area, then OK of the values dialog once it is up.
class ClickSupplier : public kit::InputSupplier {
public:
    struct Step {
        enum Kind { Move, Press, Release, Idle } kind;
        ALocalPoint at;
    };
    ClickSupplier(kit::Widget* area, std::vector<Step> steps) : area_(area), steps_(std::move(steps)) {
        kit::SetInputSupplier(this);
    }
    ~ClickSupplier() override { kit::SetInputSupplier(nullptr); }
    bool Supply(kit::Need need) override {
        if (need != kit::Need::Input) return false;
        if (next_ < steps_.size()) {
            if (beforeStep && next_ == hookAt) beforeStep();
            const Step s = steps_[next_++];
            kit::testing::Pointer p;
            p.at = kit::Point{static_cast<std::int16_t>(s.at.x), static_cast<std::int16_t>(s.at.y)};
            if (s.kind == Step::Move) kit::testing::Move(area_, p);
            if (s.kind == Step::Press) kit::testing::Press(area_, p);
            if (s.kind == Step::Release) kit::testing::Release(area_, p);
            kit::clock::Advance(kit::kDefaultTrackDelayMs);
            return true;
        }
        if (!answered_) {
            if (kit::Window* dialog = kit::testing::FindWindow("dGetValuesDBox1")) {
                answered_ = true;
                kit::testing::Click(kit::testing::FindChild(dialog, "Ok*TButton"));
                return true;
            }
        }
        return false;
    }
    std::function<void()> beforeStep;
    std::size_t hookAt = 0;

private:
    kit::Widget* area_;
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    bool answered_ = false;
};

// Without a window manager, and with openbox managing the window (when it
// is installed).
class ContourCreateUnderXvfb : public projecttest::ProjectUnderXvfb, public testing::WithParamInterface<bool> {
protected:
    const char* WhatIsTried() const override { return "drawing a contour with the mouse"; }
    void SetUp() override {
        if (GetParam()) {
            if (!kit::testsupport::HaveProgram("openbox")) {
                VELMO_SKIP_WITHOUT_TOOL() << "openbox is not installed: the drawing is not tried under it";
            }
        }
        ProjectUnderXvfb::SetUp();
        if (IsSkipped() || !GetParam()) return;
        const std::string display = server.Display();
        windowManager_ = fork();
        if (windowManager_ == 0) {
            setenv("DISPLAY", display.c_str(), 1);
            execlp("openbox", "openbox", static_cast<char*>(nullptr));
            _exit(127);
        }
        ASSERT_GT(windowManager_, 0);
        // Openbox takes the window over once it runs.
        usleep(700000);
        kit::testing::Drain();
    }
    void TearDown() override {
        if (windowManager_ > 0) {
            kill(windowManager_, SIGTERM);
            waitpid(windowManager_, nullptr, 0);
        }
        ProjectUnderXvfb::TearDown();
    }

private:
    pid_t windowManager_ = -1;
};

INSTANTIATE_TEST_SUITE_P(WindowManager, ContourCreateUnderXvfb, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Openbox" : "None");
                         });

TEST_P(ContourCreateUnderXvfb, ClicksDrawAClosedContourWithItsClosingRubberBand) {
    AContourLayer* layer = contourtest::ShowDensityLayer(*document);
    ASSERT_NE(layer, nullptr);
    document->GetToolManager()->SelectToolButton("ContourCreateButton");
    ASSERT_EQ(document->GetToolManager()->GetButtonVariant(), 1);
    kit::testing::Drain();
    auto port = [&](double x, double y) { return projecttest::PortPointOf(*layer, x, y); };
    kit::Widget* area = layer->GetPort();
    const ALocalPoint a = port(3, 3), b = port(9, 3), c = port(9, 9), d = port(3, 9), rest = port(1, 11);
    using S = ClickSupplier::Step;
    ClickSupplier input(area, {{S::Release, a},
                               {S::Move, b},
                               {S::Press, b},
                               {S::Release, b},
                               {S::Move, c},
                               {S::Press, c},
                               {S::Release, c},
                               {S::Move, d},
                               {S::Press, d},
                               {S::Release, d},
                               {S::Move, rest},
                               {S::Idle, rest},
                               {S::Idle, rest},
                               {S::Move, a},
                               {S::Press, a},
                               {S::Release, a},
                               {S::Idle, a}});
    const kit::CairoSurface before = Screen();
    kit::CairoSurface during;
    input.hookAt = 13;
    input.beforeStep = [&] { during = Screen(); };
    kit::testing::Pointer press;
    press.at = kit::Point{static_cast<std::int16_t>(a.x), static_cast<std::int16_t>(a.y)};
    kit::testing::Press(area, press);
    ProcessQueue();
    const kit::CairoSurface after = Screen();
    ASSERT_FALSE(during.IsNull());

    AGraphicContourFamily* family = layer->GetContourFamily();
    ASSERT_EQ(family->ContourCount(), 1);
    AGraphicContour* contour = family->GraphicContourAt(0);
    EXPECT_TRUE(contour->IsClosed());
    EXPECT_EQ(contour->VertexCount(), 5);
    // While the pointer rests: the rubber band from the first vertex to the
    // pointer, and the clicked sides.
    const ALocalPoint midClosing{(a.x + rest.x) / 2, (a.y + rest.y) / 2};
    const ALocalPoint midFirst{(a.x + b.x) / 2, (a.y + b.y) / 2};
    EXPECT_TRUE(DiffersAround(during, before, area, midClosing, 1));
    EXPECT_TRUE(DiffersAround(during, before, area, midFirst, 1));
    // Done: the closing side runs to the first vertex, the rubber band to
    // the resting point is gone.
    const ALocalPoint midLast{(d.x + a.x) / 2, (d.y + a.y) / 2};
    EXPECT_TRUE(DiffersAround(after, before, area, midLast, 1));
    EXPECT_FALSE(DiffersAround(after, before, area, midClosing, 1));
    // Nothing is left of the sides that closed the polygon while it was
    // drawn: the diagonal back from the third vertex.
    const ALocalPoint centre = port(6, 6);
    EXPECT_FALSE(DiffersAround(during, before, area, centre, 2));
    EXPECT_FALSE(DiffersAround(after, before, area, centre, 2));
}

}  // namespace
