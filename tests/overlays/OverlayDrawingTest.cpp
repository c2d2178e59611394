// The base drawing of every chart: the tick marks that UpdateLayout lays
// out, and the legend, head title, frame and labels that Draw adds, on a
// picture layer of its own and in a project window (headless).
#include "kit/objects/wgt.h"
#include "kit/testing/Capture.h"
#include "overlays/AOverlayKindRegistry.h"
#include "picture/APictPostProc.h"
#include "tests/document/ProjectUnderXvfb.h"
#include "tests/overlays/FrameProjectSupport.h"
#include "tests/overlays/TestOverlayKind.h"
#include "tests/picture/PictureTestSupport.h"
#include "tests/support/ExpectedFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

using picturetest::RecordingLayer;

// The tick segments split by axis and length.
struct Ticks {
    std::vector<std::vector<ALocalPoint>> minorX, majorX, minorY, majorY;
};

Ticks SplitTicks(const AOverlay& overlay) {
    Ticks ticks;
    int longest = 0;
    for (const auto& s : overlay.GetAxisTicks())
        longest = std::max({longest, std::abs(s[1].x - s[0].x), std::abs(s[1].y - s[0].y)});
    for (const auto& s : overlay.GetAxisTicks()) {
        const bool vertical = s[0].x == s[1].x;
        const int length = vertical ? std::abs(s[1].y - s[0].y) : std::abs(s[1].x - s[0].x);
        const bool major = length == longest;
        (vertical ? (major ? ticks.majorX : ticks.minorX) : (major ? ticks.majorY : ticks.minorY)).push_back(s);
    }
    return ticks;
}

class OverlayTicksTest : public ::testing::Test {
protected:
    void SetUp() override {
        overlay.SetLayer(&layer);
        overlay.SetShowLegend(0);
        overlay.SetKeepRatio(0);
    }
    // The plot on the screen, its origin and size positive.
    ALocalRect Plot() {
        ALocalRect r;
        layer.RealRectToScreen(overlay.GetPlotRect(), r);
        if (r.height < 0) {
            r.y += r.height;
            r.height = -r.height;
        }
        return r;
    }
    // A bound rectangle whose plot is about `pixels` wide and high.
    void PlaceForPlotOf(int pixels) {
        const double f = layer.scale.PointsPerRealUnit(1);
        overlay.StoreBoundRect(ARealRect(0.0, 0.0, pixels / f / 0.8, pixels / f / 0.85));
    }
    ALayerManager manager;
    RecordingLayer layer{&manager};
    overlaytest::ATestOverlay overlay;
};

struct TickCase {
    const char* name;
    ARealRect extent;
    int minorX, majorX;
    double firstMajorX;   // data value of the first major x tick
    double secondMajorX;  // and of the second
};

TEST_F(OverlayTicksTest, StepsAndTicksFollowTheDataRangeAndThePlotSize) {
    const TickCase cases[] = {
        // 10^floor(3 - 0.2) = 100; 0.5 pixels a unit: minor steps as major.
        {"0..1000", ARealRect(0.0, 0.0, 1000.0, 1000.0), 10, 10, 0.0, 100.0},
        // Step 1; 50 pixels a unit: minor steps of 0.1.
        {"0..10", ARealRect(0.0, 0.0, 10.0, 10.0), 100, 10, 0.0, 1.0},
        // Step 10 (10^floor(1.3 - 0.2)); 20 < 25 pixels a unit: minor steps of 2.
        {"0..20", ARealRect(0.0, 0.0, 20.0, 20.0), 10, 2, 0.0, 10.0},
        // Ticks start at the first multiple inside the range.
        {"-35..65", ARealRect(-35.0, 0.0, 100.0, 100.0), 10, 10, -30.0, -20.0},
        // A zero extent width counts as 1: step 0.1, minor steps of 0.01.
        {"width 0", ARealRect(3.0, 0.0, 0.0, 10.0), 100, 10, 3.0, 3.1},
    };
    PlaceForPlotOf(500);
    for (const TickCase& c : cases) {
        SCOPED_TRACE(c.name);
        overlay.SetExtent(c.extent);
        overlay.UpdateLayout(&layer, 0);
        const Ticks ticks = SplitTicks(overlay);
        EXPECT_EQ(static_cast<int>(ticks.minorX.size()), c.minorX);
        ASSERT_EQ(static_cast<int>(ticks.majorX.size()), c.majorX);
        const ALocalRect plot = Plot();
        const double width = c.extent.width == 0.0 ? 1.0 : c.extent.width;
        const double ppu = plot.width / width;
        EXPECT_EQ(ticks.majorX[0][0].x, plot.x + static_cast<int>(std::floor((c.firstMajorX - c.extent.x) * ppu)));
        EXPECT_EQ(ticks.majorX[1][0].x, plot.x + static_cast<int>(std::floor((c.secondMajorX - c.extent.x) * ppu)));
        // Below the plot: minor ticks L long, major ones 2L.
        const int bottom = plot.y + plot.height;
        EXPECT_EQ(ticks.majorX[0][1].y, bottom);
        EXPECT_GT(ticks.majorX[0][0].y, bottom);
        if (!ticks.minorX.empty()) {
            EXPECT_EQ(ticks.minorX[0][0].y, bottom);
            EXPECT_LT(ticks.minorX[0][1].y - bottom, ticks.majorX[0][0].y - bottom);
        }
        // No tick at the end of the range.
        for (const auto& tick : ticks.majorX) EXPECT_LT(tick[0].x, plot.x + plot.width);
    }
}

TEST_F(OverlayTicksTest, TheYTicksLieLeftOfThePlotFromItsBottomUp) {
    PlaceForPlotOf(500);
    overlay.SetExtent(ARealRect(0.0, 0.0, 1000.0, 1000.0));
    overlay.UpdateLayout(&layer, 0);
    const Ticks ticks = SplitTicks(overlay);
    ASSERT_EQ(ticks.majorY.size(), 10u);
    const ALocalRect plot = Plot();
    EXPECT_EQ(ticks.majorY[0][1].x, plot.x);
    EXPECT_LT(ticks.majorY[0][0].x, plot.x);
    EXPECT_EQ(ticks.majorY[0][0].y, plot.y + plot.height) << "the value 0 at the bottom";
    EXPECT_LT(ticks.majorY[1][0].y, ticks.majorY[0][0].y);
}

TEST_F(OverlayTicksTest, RevertedXRunsTheTicksFromTheRight) {
    PlaceForPlotOf(500);
    overlay.SetExtent(ARealRect(0.0, 0.0, 1000.0, 1000.0));
    overlay.SetRevertX(1);
    overlay.UpdateLayout(&layer, 0);
    const Ticks ticks = SplitTicks(overlay);
    ASSERT_FALSE(ticks.majorX.empty());
    const ALocalRect plot = Plot();
    EXPECT_EQ(ticks.majorX[0][0].x, plot.x + plot.width);
    EXPECT_LT(ticks.majorX[1][0].x, ticks.majorX[0][0].x);

    // On a layer whose x axis points left, revert X runs them from the left.
    layer.scale.SetDirections(-2, 1);
    overlay.UpdateLayout(&layer, 0);
    const Ticks left = SplitTicks(overlay);
    ASSERT_FALSE(left.majorX.empty());
    EXPECT_EQ(left.majorX[0][0].x, Plot().x);
}

class AxislessOverlay : public overlaytest::ATestOverlay {
public:
    bool HasAxes() override { return false; }
};

TEST_F(OverlayTicksTest, NoAxesNoTicks) {
    PlaceForPlotOf(500);
    overlay.SetExtent(ARealRect(0.0, 0.0, 10.0, 10.0));
    overlay.UpdateLayout(&layer, 0);
    EXPECT_FALSE(overlay.GetAxisTicks().empty());
    overlay.SetDrawAxes(0);
    overlay.UpdateLayout(&layer, 0);
    EXPECT_TRUE(overlay.GetAxisTicks().empty());

    AxislessOverlay axisless;
    axisless.SetLayer(&layer);
    axisless.StoreBoundRect(overlay.GetBoundRect());
    axisless.SetExtent(ARealRect(0.0, 0.0, 10.0, 10.0));
    axisless.UpdateLayout(&layer, 0);
    EXPECT_TRUE(axisless.GetAxisTicks().empty());
}

TEST_F(OverlayTicksTest, AZeroDataRangeGivesStepTenAndNoEndlessTicks) {
    PlaceForPlotOf(500);
    // 1e17 + 1 is 1e17: the range has no width left.
    overlay.SetExtent(ARealRect(1e17, 0.0, 1.0, 10.0));
    overlay.UpdateLayout(&layer, 0);
    const Ticks ticks = SplitTicks(overlay);
    EXPECT_TRUE(ticks.majorX.empty());
    EXPECT_TRUE(ticks.minorX.empty());
    EXPECT_EQ(ticks.majorY.size(), 10u);
}

// ---- drawing in a project window

class OverlayDrawingTest : public projecttest::NewProjectTest {
protected:
    frametest::ObjectsLayerKind kind;
};

class OneEntryLegend : public overlaytest::ATestOverlay {
public:
    std::int32_t LegendEntryCount(std::int32_t) override { return 0; }
};

// The pixel of the captured window (menu bar included) at a real point.
kit::Point ShotPixel(AMeshDocument& document, ALayer& layer, const kit::CairoSurface& shot, double x, double y) {
    kit::Point p = frametest::WindowPixel(document, layer, x, y);
    const int bar = shot.Height() - WGT_GetBox(document.GetMainWindow()->GetKitWindow()).h;
    p.y = static_cast<std::int16_t>(p.y + bar);
    return p;
}

// The number of pixels of the window inside the real rectangle that are
// not the paper's white.
int InkIn(AMeshDocument& document, ALayer& layer, const kit::CairoSurface& shot, const ARealRect& r) {
    const kit::Point a = ShotPixel(document, layer, shot, r.x, r.y + r.height);
    const kit::Point b = ShotPixel(document, layer, shot, r.x + r.width, r.y);
    int ink = 0;
    for (int y = std::min(a.y, b.y); y < std::max(a.y, b.y); ++y)
        for (int x = std::min(a.x, b.x); x < std::max(a.x, b.x); ++x)
            if ((shot.Pixel(x, y) & 0xffffff) != 0xffffff) ++ink;
    return ink;
}

TEST_F(OverlayDrawingTest, TheChartShowsLegendTitleAndLabelsWhereTheyBelong) {
    APictPostProc* frame = nullptr;
    frametest::ObjectsLayer* layer =
        frametest::AddFramedOverlay(*document, ARealRect(1.0, 1.0, 12.0, 10.0), frame);
    ASSERT_NE(layer, nullptr);
    auto* overlay = dynamic_cast<overlaytest::ATestOverlay*>(frame->GetOverlay());
    ASSERT_NE(overlay, nullptr);
    const ARealRect b = overlay->GetBoundRect();
    kit::Window* window = document->GetMainWindow()->GetKitWindow();
    overlay->SetShowHeadTitle(1);
    overlay->SetHeadTitle("Heads");
    overlay->UpdateLayout(layer, 0);
    document->GetLayerManager()->InvalidateDrawing();
    kit::testing::Drain();
    const kit::CairoSurface shot = kit::testing::CaptureWindow(window);
    kit::testing::SaveWindowPng(window, testing::TempDir() + "overlay-drawing.png");
    const ARealRect plot = overlay->GetPlotRect();

    // The title in the top tenth, the tick labels below and left of the plot.
    EXPECT_GT(InkIn(*document, *layer, shot, ARealRect(b.x, b.y + 0.9 * b.height, b.width, 0.09 * b.height)), 0);
    EXPECT_GT(InkIn(*document, *layer, shot, ARealRect(plot.x, b.y + 0.01, plot.width, plot.y - b.y - 0.05)), 0);
    EXPECT_GT(InkIn(*document, *layer, shot, ARealRect(b.x + 0.01, plot.y, plot.x - b.x - 0.05, plot.height)), 0);

    // The legend: eleven swatches up the right fifth, the minimum's blue at
    // the bottom and the maximum's red at the top, the values beside them.
    EXPECT_EQ(overlay->GetLegendEntryCount(), AOverlay::kDefaultLegendEntries);
    const double boxH = 0.4 * b.height;
    const double entry = boxH * 0.08181818181818182;
    const double swatchX = b.x + 0.8 * b.width + 0.02 * b.width;
    const double firstY = b.y + 0.1 * b.height + 0.05 * boxH + 0.1 * entry + entry / 2.0;
    const kit::Point low = ShotPixel(*document, *layer, shot, swatchX, firstY);
    const kit::Point high = ShotPixel(*document, *layer, shot, swatchX, firstY + 10 * entry);
    const std::uint32_t blue = shot.Pixel(low.x, low.y);
    const std::uint32_t red = shot.Pixel(high.x, high.y);
    EXPECT_GT(blue & 0xff, 200u);
    EXPECT_LT((blue >> 16) & 0xff, 100u);
    EXPECT_GT((red >> 16) & 0xff, 200u);
    EXPECT_LT(red & 0xff, 100u);
    EXPECT_GT(InkIn(*document, *layer, shot,
                    ARealRect(b.x + 0.88 * b.width, b.y + 0.1 * b.height, 0.1 * b.width, boxH)),
              0);
}

TEST_F(OverlayDrawingTest, ALegendOfNoEntriesShowsOne) {
    APictPostProc* frame = nullptr;
    frametest::ObjectsLayer* layer = frametest::AddFramedOverlay(*document, ARealRect(1.0, 1.0, 12.0, 10.0), frame);
    ASSERT_NE(layer, nullptr);
    auto* legend = new OneEntryLegend;
    legend->SetLayer(layer);
    legend->StoreBoundRect(ARealRect(1.0, 1.0, 12.0, 10.0));
    legend->SetExtent(ARealRect(0.0, 0.0, 10.0, 5.0));
    legend->SetValueRange(0.0, 100.0);
    layer->objects.push_back(NewPictPostProcForOverlay(layer, legend));
    document->GetLayerManager()->InvalidateDrawing();
    kit::testing::Drain();
    EXPECT_GT(legend->draws, 0);
    EXPECT_EQ(legend->GetLegendEntryCount(), 1);
}

// ---- the stored picture of a chart

constexpr const char* kStoredChart = "overlays/FramedChart.png";

// A framed chart of the test kind with every part of the base drawing:
// axes, ticks, labels, head title and an 11-swatch legend.
frametest::ObjectsLayer* AddFullChart(AMeshDocument& document, APictPostProc*& frame) {
    // Small enough to stay clear of the layers window under a window manager.
    frametest::ObjectsLayer* layer = frametest::AddFramedOverlay(document, ARealRect(1.0, 1.0, 6.0, 5.0), frame);
    if (layer == nullptr) return nullptr;
    auto* overlay = dynamic_cast<AOverlay*>(frame->GetOverlay());
    if (overlay == nullptr) return nullptr;
    overlay->SetShowHeadTitle(1);
    overlay->SetHeadTitle("Heads [m]");
    overlay->UpdateLayout(layer, 0);
    document.GetLayerManager()->InvalidateDrawing();
    return layer;
}

// The chart's box cut out of a picture of the window's client area.
kit::CairoSurface ChartOf(AMeshDocument& document, ALayer& layer, const kit::CairoSurface& client) {
    const kit::Point a = frametest::WindowPixel(document, layer, 1.0, 6.0);
    const kit::Point b = frametest::WindowPixel(document, layer, 7.0, 1.0);
    return kit::testsupport::Crop(client, kit::Rect{static_cast<std::int16_t>(a.x - 2), static_cast<std::int16_t>(a.y - 2),
                                                    static_cast<std::int16_t>(b.x - a.x + 5),
                                                    static_cast<std::int16_t>(b.y - a.y + 5)});
}

TEST_F(OverlayDrawingTest, AFramedChartLooksAsStored) {
    APictPostProc* frame = nullptr;
    frametest::ObjectsLayer* layer = AddFullChart(*document, frame);
    ASSERT_NE(layer, nullptr);
    kit::testing::Drain();
    kit::Window* window = document->GetMainWindow()->GetKitWindow();
    const kit::CairoSurface shot = kit::testing::CaptureWindow(window);
    // The capture holds the menu bar above the client area.
    const kit::Rect box = WGT_GetBox(window);
    const kit::CairoSurface client = kit::testsupport::Crop(
        shot, kit::Rect{0, static_cast<std::int16_t>(shot.Height() - box.h), static_cast<std::int16_t>(shot.Width()),
                        box.h});
    testsupport::ExpectPictureLikeStored(ChartOf(*document, *layer, client), testsupport::DataPath(kStoredChart));
}

class ChartUnderXvfb : public projecttest::ProjectUnderXvfb {
protected:
    const char* WhatIsTried() const override { return "a chart's drawing on a display"; }
    int ScreenWidth() const override { return 1024; }
    int ScreenHeight() const override { return 768; }
    frametest::ObjectsLayerKind kind;
};

TEST_F(ChartUnderXvfb, AFramedChartOnADisplayIsTheStoredPicture) {
    APictPostProc* frame = nullptr;
    frametest::ObjectsLayer* layer = AddFullChart(*document, frame);
    ASSERT_NE(layer, nullptr);
    ProcessQueue();
    testsupport::ExpectPictureLikeStored(ChartOf(*document, *layer, Screen()), testsupport::DataPath(kStoredChart));
}

}  // namespace
