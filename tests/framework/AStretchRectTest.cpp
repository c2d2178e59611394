/*
 * Checks the rectangles worked out from two corners, then runs a whole gesture and compares images
 * of the window to see the frame appear and vanish.
 */
#include <gtest/gtest.h>

#include "ToolsTestSupport.h"
#include "framework/AStretchRect.h"
#include "kit/objects/wgt.h"
#include "kit/testing/Capture.h"

namespace tools_test {
namespace {

using Step = StepSupplier::Action;

TEST(AStretchRect, TheSpannedRectangleHoldsBothCorners) {
    // Both corner pixels count here: x from 7 to 10 is 4 wide, and equal corners give 1 by 1.
    // CornerRect takes the plain differences, 3 and 2.
    EXPECT_EQ(SpanRect(ALocalPoint{10, 10}, ALocalPoint{7, 12}), (ALocalRect{7, 10, 4, 3}));
    EXPECT_EQ(SpanRect(ALocalPoint{5, 5}, ALocalPoint{5, 5}), (ALocalRect{5, 5, 1, 1}));
    EXPECT_EQ(CornerRect(ALocalPoint{10, 10}, ALocalPoint{7, 12}), (ALocalRect{7, 10, 3, 2}));
}

// Logs the rectangle it spans when performed.
class RectTracker : public AStretchRect {
public:
    RectTracker(ALayerBase* layer, ALocalPoint start) : AStretchRect(0, layer, false, false, layer, start) {}
    void DoIt() override { Log().push_back("rect " + Pt(GetAnchor()) + " " + Pt(GetCurrent())); }
};

class AStretchRectTest : public ToolsTest {};

TEST_F(AStretchRectTest, AGestureDrawsTheFrameAndErasesIt) {
    kit::Window* kitWindow = WGT_GetWindow(area);
    // Pressed before the first image, so that the press itself makes no difference between the
    // images.
    PressAt(40, 40);
    const kit::CairoSurface before = kit::testing::CaptureWindow(kitWindow);
    auto* tracker = new RectTracker(layer, ALocalPoint{40, 40});
    StepSupplier input(area, {{Step::Move, 120, 90}, {Step::Move, 130, 100}, {Step::Release, 130, 100}});
    kit::CairoSurface during;
    // The hook takes its image in mid-gesture, while the frame is on show.
    input.hookAt = 2;
    input.beforeAction = [&] { during = kit::testing::CaptureWindow(kitWindow); };
    tracker->Run();
    EXPECT_EQ(Log().back(), "rect 40,40 130,100");
    EXPECT_GT(during.CountDifferences(before), 100);
    EXPECT_EQ(kit::testing::CaptureWindow(kitWindow).CountDifferences(before), 0);
}

}  // namespace
}  // namespace tools_test
