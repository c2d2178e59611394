// The rulers: the step for a zoom, the first tick, the labels and where
// their digits go, the drawing of both margins, and the drag of the print
// area's edges.
#include <gtest/gtest.h>

#include <limits>

#include "ScrollTestSupport.h"
#include "tests/framework/ToolsTestSupport.h"
#include "document/tools/APrintAreaTracker.h"
#include "document/tools/ARuler.h"
#include "kit/testing/Capture.h"

namespace scroll_test {
namespace {

// ---- step, first tick and labels

struct StepCase {
    const char* name;
    double pixelsPerUnit;
    double step;
    std::int32_t subdivisions;
};

void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class RulerStepTest : public testing::TestWithParam<StepCase> {};

TEST_P(RulerStepTest, TheLabelsComeAbout100PixelsApart) {
    std::int32_t n = -7;
    EXPECT_DOUBLE_EQ(ComputeRulerStep(kRulerSpacing, GetParam().pixelsPerUnit, n), GetParam().step);
    EXPECT_EQ(n, GetParam().subdivisions);
}

INSTANTIATE_TEST_SUITE_P(Cases, RulerStepTest,
                         testing::Values(StepCase{"OnePixelPerUnit", 1, 100, 5}, StepCase{"Three", 3, 50, 5},
                                         StepCase{"Half", 0.5, 200, 2}, StepCase{"Small", 0.037, 2000, 2},
                                         StepCase{"Large", 150, 0.5, 5},
                                         // No step: the subdivisions are left alone.
                                         StepCase{"Zero", 0, -1, -7}, StepCase{"Negative", -2, -1, -7},
                                         StepCase{"NotANumber", std::nan(""), -1, -7}),
                         [](const testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

TEST(RulerTickTest, TheFirstTickIsOneStepBeforeTheStartRoundedTowardZero) {
    struct Case {
        double start, step, first;
    };
    for (const Case& c : {Case{0, 100, -100}, Case{250, 100, 100}, Case{-250, 100, -300}, Case{300, 100, 100}}) {
        EXPECT_DOUBLE_EQ(FirstRulerTick(c.start, c.step), c.first) << c.start;
    }
}

TEST(RulerTickTest, LabelsAreSevenSignificantDigits) {
    struct Case {
        double value;
        const char* label;
    };
    for (const Case& c : {Case{100, "100"}, Case{0.5, "0.5"}, Case{0.00001, "1e-05"}, Case{12345678, "1.234568e+07"},
                          Case{-250, "-250"}}) {
        EXPECT_EQ(RulerLabel(c.value), c.label);
    }
}

// ---- drawing

class ARulerTest : public ScrollTest {
protected:
    ARuler* Horizontal() { return dynamic_cast<ARuler*>(scroller->GetHorizontalRuler()); }
    ARuler* Vertical() { return dynamic_cast<ARuler*>(scroller->GetVerticalRuler()); }
    kit::CairoSurface Capture() { return kit::testing::CaptureWindow(WGT_GetWindow(area)); }
    static bool Black(std::uint32_t pixel) { return pixel == 0xFF000000u; }
};

TEST_F(ARulerTest, TheScrollerHasOneRulerOfEachOrientation) {
    ASSERT_NE(Horizontal(), nullptr);
    ASSERT_NE(Vertical(), nullptr);
    EXPECT_EQ(Horizontal()->GetOrientation(), 0);
    EXPECT_EQ(Vertical()->GetOrientation(), 1);
}

TEST_F(ARulerTest, ALabelsDigitsLieInBoxesSixPixelsApartAroundTheTick) {
    // At one pixel per unit, with the content's origin at the left of the
    // drawing, the tick of 100 lies at x = 16 + 100 and its three digits in
    // the boxes at 107, 113 and 119 ("1" is a column at the box's x + 2).
    const kit::CairoSurface shot = Capture();
    const kit::Rect part = SAREA_PartToRect(area, 2);
    const int tickX = part.x + 100;
    const int bottom = part.y + part.h;
    EXPECT_TRUE(Black(shot.Pixel(tickX, bottom - 1)));
    EXPECT_TRUE(Black(shot.Pixel(tickX, bottom - 3)));
    EXPECT_FALSE(Black(shot.Pixel(tickX, bottom - 4)));
    const int boxTop = bottom - 11;
    // "1": the stem in column 2 of the first box, rows 0 to 6.
    for (int row = 0; row < 7; ++row) EXPECT_TRUE(Black(shot.Pixel(tickX - 9 + 2, boxTop + row))) << row;
    // "0" twice: the left side in column 0 of the second and third boxes.
    for (int box : {1, 2}) EXPECT_TRUE(Black(shot.Pixel(tickX - 9 + 6 * box, boxTop + 3))) << box;
    // A minor tick (20 units on) is 2 long.
    EXPECT_TRUE(Black(shot.Pixel(tickX + 20, bottom - 2)));
    EXPECT_FALSE(Black(shot.Pixel(tickX + 20, bottom - 3)));
}

TEST_F(ARulerTest, ThePrintAreaEdgesAreMarkedInBlue) {
    const kit::CairoSurface shot = Capture();
    const kit::Rect part = SAREA_PartToRect(area, 2);
    // The left edge at 100: a triangle pointing right, filled with the
    // checker; its left side is a solid blue line.
    const std::uint32_t blue = 0xFF0000FFu;
    EXPECT_EQ(shot.Pixel(part.x + 100, part.y + 1), blue);
    EXPECT_EQ(shot.Pixel(part.x + 100, part.y + 3), blue);
    EXPECT_NE(shot.Pixel(part.x + 99, part.y + 3), blue);
    // The vertical ruler marks the top edge at y 100 (y grows downwards here).
    const kit::Rect left = SAREA_PartToRect(area, 3);
    EXPECT_EQ(shot.Pixel(left.x + 1, left.y + 100), blue);
}

TEST_F(ARulerTest, WithoutAStepOnlyTheMarkersAreDrawn) {
    manager.unitX = std::numeric_limits<double>::infinity();  // no pixels per unit: no step
    scroller->InvalidateRulerParts();
    kit::testing::Drain();
    const kit::CairoSurface shot = Capture();
    const kit::Rect part = SAREA_PartToRect(area, 2);
    for (int x = part.x + 20; x < part.x + part.w; ++x) {
        EXPECT_FALSE(Black(shot.Pixel(x, part.y + part.h - 1))) << x;
    }
}

TEST_F(ARulerTest, FarFromTheOriginTheTicksStillEnd) {
    // At 150 pixels per unit the step is 0.5; around 1.2e16 doubles lie 2
    // apart, so v + 0.5 is v again while the end of the ruler, 2.65 units
    // on, is not: counting the ticks up to it would never arrive.
    manager.unitX = 1.0 / 150.0;
    manager.offsetX = 1.8e18;
    scroller->InvalidateRulerParts();
    kit::testing::Drain();
    // The drawing came back, and went on to the vertical ruler, whose ticks
    // are where they were.
    const kit::CairoSurface shot = Capture();
    const kit::Rect left = SAREA_PartToRect(area, 3);
    int ticks = 0;
    for (int y = left.y; y < left.y + left.h; ++y) ticks += Black(shot.Pixel(left.x + left.w - 1, y)) ? 1 : 0;
    EXPECT_GT(ticks, 2);
}

// ---- the print area

struct EdgeCase {
    const char* name;
    int pressX;  // content pixels
    const char* edge;
    std::int32_t minimum, maximum;
};

void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.name; }

class PrintAreaEdgeTest : public ARulerTest, public testing::WithParamInterface<EdgeCase> {};

// The print area from 100 to 299 (pixels 100, 200 wide) in bounds from 0 to
// 999 (pixels 0, 1000 wide), a tolerance of 4 units and a span of 10.
TEST_P(PrintAreaEdgeTest, APressGrabsTheEdgeWithinTheTolerance) {
    const EdgeCase& c = GetParam();
    APrintAreaTracker tracker(document, Horizontal(), scroller, &manager, ALocalPoint{c.pressX, 5});
    const std::string edge = tracker.DragsLeft() ? "left" : tracker.DragsRight() ? "right" : "none";
    EXPECT_EQ(edge, c.edge);
    EXPECT_EQ(tracker.HasEdge() != 0, edge != "none");
    if (tracker.HasEdge() == 0) return;
    EXPECT_EQ(tracker.GetMinimum(), c.minimum);
    EXPECT_EQ(tracker.GetMaximum(), c.maximum);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrintAreaEdgeTest,
    testing::Values(EdgeCase{"LeftEdge", 102, "left", -1, 290}, EdgeCase{"RightEdge", 297, "right", 110, 1001},
                    EdgeCase{"ExactlyTheToleranceBeforeGrabsNothing", 96, "none", 0, 0},
                    EdgeCase{"ExactlyTheToleranceAfterGrabsNothing", 304, "none", 0, 0},
                    EdgeCase{"AwayFromTheEdgesGrabsNothing", 200, "none", 0, 0}),
    [](const testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.name); });

TEST_F(ARulerTest, APressNearBothEdgesGrabsTheLeftOne) {
    manager.printArea = ARealRect{100, 100, 5, 5};
    APrintAreaTracker tracker(document, Horizontal(), scroller, &manager, ALocalPoint{103, 5});
    EXPECT_TRUE(tracker.DragsLeft());
    EXPECT_FALSE(tracker.DragsRight());
}

TEST_F(ARulerTest, TheDragStartsOnTheEdge) {
    APrintAreaTracker tracker(document, Horizontal(), scroller, &manager, ALocalPoint{102, 5});
    // Content 100 lies at ruler x 16 + 100.
    EXPECT_EQ(tracker.GetStartPoint().x, 116);
}

// A drag on the horizontal ruler from the left edge (the feedback starts on
// it, at ruler x 116), run as the main loop runs it: the area changes only
// past 5 pixels, and within the bounds.
struct DragCase {
    const char* name;
    int toX;  // ruler pixels
    double left, width;
};

void PrintTo(const DragCase& c, std::ostream* os) { *os << c.name; }

class PrintAreaDragTest : public ARulerTest, public testing::WithParamInterface<DragCase> {};

TEST_P(PrintAreaDragTest, TheLeftEdgeFollowsThePointer) {
    const DragCase& c = GetParam();
    scroller->TakeFocus();
    kit::testing::Press(area, At(117, 5));
    kit::testing::Drain();  // the press posts the tracker
    ASSERT_FALSE(application->QueueIsEmpty());
    using Step = tools_test::StepSupplier::Action;
    tools_test::StepSupplier input(area, {{Step::Move, c.toX, 5}, {Step::Release, c.toX, 5}});
    application->RunNextEvent();
    EXPECT_DOUBLE_EQ(manager.printArea.x, c.left);
    EXPECT_DOUBLE_EQ(manager.printArea.width, c.width);
}

INSTANTIATE_TEST_SUITE_P(Cases, PrintAreaDragTest,
                         testing::Values(DragCase{"FivePixelsChangeNothing", 121, 100, 199},
                                         DragCase{"SixPixelsMoveTheEdge", 123, 107, 192},
                                         DragCase{"StopsTheSpanBeforeTheRightEdge", 400, 290, 9},
                                         // The bounds begin at 0; the drag stops at -1, cut to 0.
                                         DragCase{"StopsAtTheBounds", 2, 0, 299}),
                         [](const testing::TestParamInfo<DragCase>& info) { return std::string(info.param.name); });

TEST_F(ARulerTest, APressAwayFromTheEdgesPostsNothing) {
    scroller->TakeFocus();
    kit::testing::Press(area, At(216, 5));
    kit::testing::Release(area, At(216, 5));
    kit::testing::Drain();
    EXPECT_TRUE(application->QueueIsEmpty());
}

TEST_F(ARulerTest, ADoubleClickPostsThePrintAreaDialog) {
    scroller->TakeFocus();
    kit::testing::Pointer p = At(216, 5);
    p.doubleClick = true;
    kit::testing::Press(area, p);
    kit::testing::Release(area, At(216, 5));
    kit::testing::Drain();
    std::unique_ptr<PrintAreaDialogCommand> command = Posted<PrintAreaDialogCommand>();
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->GetCommandNumber(), 1111);
    EXPECT_EQ(command->GetContext(), document);
}

}  // namespace
}  // namespace scroll_test
