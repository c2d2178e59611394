// A post-processing frame drawn in a project window: headless through the
// kit's own drawing, and on a real display under Xvfb.
#include "kit/testing/Capture.h"
#include "tests/document/ProjectUnderXvfb.h"
#include "tests/overlays/FrameProjectSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using frametest::AddFramedOverlay;
using frametest::ObjectsLayer;
using frametest::WindowPixel;

// Red, green and blue of a captured pixel.
struct Rgb {
    int r, g, b;
};
Rgb RgbOf(std::uint32_t argb) {
    return {static_cast<int>((argb >> 16) & 0xff), static_cast<int>((argb >> 8) & 0xff),
            static_cast<int>(argb & 0xff)};
}

class FrameDrawingTest : public projecttest::NewProjectTest {
protected:
    frametest::ObjectsLayerKind kind;
};

TEST_F(FrameDrawingTest, TheOverlayDrawsInsideItsFrameAndTheFrameAroundIt) {
    APictPostProc* frame = nullptr;
    ObjectsLayer* layer = AddFramedOverlay(*document, ARealRect(2.0, 2.0, 8.0, 6.0), frame);
    ASSERT_NE(layer, nullptr);
    auto* overlay = dynamic_cast<overlaytest::ATestOverlay*>(frame->GetOverlay());
    ASSERT_NE(overlay, nullptr);
    EXPECT_GT(overlay->draws, 0);
    kit::Window* window = document->GetMainWindow()->GetKitWindow();
    const kit::CairoSurface shot = kit::testing::CaptureWindow(window);
    kit::testing::SaveWindowPng(window, testing::TempDir() + "frame-headless.png");

    // The plot's middle takes the colour of the middle value (green, hue
    // of entry 25), the frame's edge is black, and beyond it the paper.
    const ARealRect plot = overlay->GetPlotRect();
    const kit::Point middle = WindowPixel(*document, *layer, plot.x + plot.width / 2, plot.y + plot.height / 2);
    const Rgb fill = RgbOf(shot.Pixel(middle.x, middle.y));
    EXPECT_GT(fill.g, 200);
    EXPECT_LT(fill.r, 100);
    EXPECT_LT(fill.b, 100);
    const kit::Point edge = WindowPixel(*document, *layer, 2.0, 5.0);
    const Rgb ink = RgbOf(shot.Pixel(edge.x, edge.y));
    EXPECT_LT(ink.r + ink.g + ink.b, 100);
    const kit::Point outside = WindowPixel(*document, *layer, 1.0, 5.0);
    const Rgb paper = RgbOf(shot.Pixel(outside.x, outside.y));
    EXPECT_GT(paper.r + paper.g + paper.b, 600);
}

class FrameUnderXvfb : public projecttest::ProjectUnderXvfb {
protected:
    const char* WhatIsTried() const override { return "the post-processing frame's drawing"; }
    frametest::ObjectsLayerKind kind;
};

TEST_F(FrameUnderXvfb, AFrameShowsItsChartAndItsHandlesWhenSelected) {
    static_cast<AScaleManager*>(document->GetScaleManager())->SetDrawingArea(ARealRect(0.0, 0.0, 14.0, 12.0));
    document->GetMainWindow()->Show();
    ProcessQueue();
    const kit::CairoSurface empty = Screen();
    APictPostProc* frame = nullptr;
    ObjectsLayer* layer = AddFramedOverlay(*document, ARealRect(2.0, 2.0, 8.0, 6.0), frame);
    ASSERT_NE(layer, nullptr);
    ProcessQueue();
    const kit::CairoSurface drawn = Screen();
    kit::Widget* area = layer->GetPort();
    auto* overlay = dynamic_cast<overlaytest::ATestOverlay*>(frame->GetOverlay());
    const ARealRect plot = overlay->GetPlotRect();
    const ALocalPoint middle = projecttest::PortPointOf(*layer, plot.x + plot.width / 2, plot.y + plot.height / 2);
    EXPECT_TRUE(DiffersAround(drawn, empty, area, middle, 2)) << "the chart's plot";
    EXPECT_TRUE(DiffersAround(drawn, empty, area, projecttest::PortPointOf(*layer, 2.0, 5.0), 0)) << "the frame";

    // Selected, the frame shows its four handles; the corner is already
    // ink, so the handle's pixels outside it show it.
    frame->Select(layer);
    ProcessQueue();
    const kit::CairoSurface selected = Screen();
    const ALocalPoint corner = projecttest::PortPointOf(*layer, 10.0, 8.0);
    EXPECT_TRUE(DiffersAround(selected, drawn, area, ALocalPoint{corner.x + 1, corner.y - 1}, 0));
    EXPECT_TRUE(selected.WritePng(testing::TempDir() + "frame-xvfb.png"));
}

}  // namespace
