/*
 * Leads a triangle tracker through its three points with a scripted button and checks that points
 * which form no triangle are refused. A refusal is thrown as a failure, and the layer is asked to
 * repaint the area of the points given so far.
 */
#include <gtest/gtest.h>

#include "ToolsTestSupport.h"
#include "framework/AStretchTriangle.h"

namespace tools_test {
namespace {

// A layer that logs what it is asked to repaint.
class RepaintLayer : public TestLayer {
public:
    void InvalidateRect(const ALocalRect& r) override {
        Log().push_back("invalidate " + Pt(ALocalPoint{r.x, r.y}) + " " + Pt(ALocalPoint{r.width, r.height}));
        TestLayer::InvalidateRect(r);
    }
};

// A triangle whose button the test presses and releases.
class ScriptedTriangle : public AStretchTriangle {
public:
    // The tracker asks this while it handles a step, so the test sets the flag before each one.
    int IsButtonReleased() override { return released ? 1 : 0; }
    bool released = false;
};

struct TriangleCase {
    const char* name;
    ALocalPoint second;
    ALocalPoint third;
    bool done;
    const char* repainted;  // "" when nothing fails
};

void PrintTo(const TriangleCase& c, std::ostream* os) { *os << c.name; }

class AStretchTriangleTest : public ToolsTest, public testing::WithParamInterface<TriangleCase> {
protected:
    void SetUp() override {
        ToolsTest::SetUp();
        // The standard layer is taken out of the scroller before it is deleted, and the recording
        // one is put in its place.
        scroller->RemoveSubView(layer);
        delete layer;
        layer = new RepaintLayer;
        layer->InitView(document, scroller, ALocalPoint{});
    }
};

TEST_P(AStretchTriangleTest, RefusedPointsFailSilentlyAndRepaint) {
    const TriangleCase& c = GetParam();
    ScriptedTriangle triangle;
    ALocalPoint p1{10, 10}, previous = p1, current = p1;
    triangle.InitForLayer(layer, p1, true, true);
    const auto step = [&](std::int32_t phase, ALocalPoint at, bool released) {
        triangle.released = released;
        current = at;
        triangle.TrackStep(phase, p1, previous, current, 1);
    };
    bool failed = false;
    try {
        step(0, p1, false);
        // Letting the button go sets the second point; pressing it again at the last step sets the
        // third.
        step(1, c.second, true);
        step(1, c.third, true);  // the pointer moves with the button up
        step(1, c.third, false);
    } catch (const kit::Failure& failure) {
        failed = true;
        EXPECT_EQ(failure.Record().severity, 0);
        EXPECT_EQ(failure.Record().code, -998);
    }
    EXPECT_EQ(triangle.IsTrackingDone(), c.done ? 1 : 0);
    EXPECT_EQ(failed, !std::string(c.repainted).empty());
    EXPECT_EQ(triangle.HasFailed(), failed);
    if (failed) {
        // The area reaches 3 pixels beyond the points. A lone point at 10 gives 7 to 13, so 6
        // wide; points from 10 to 30 give 7 to 33, so 26.
        EXPECT_EQ(Log().back(), c.repainted);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AStretchTriangleTest,
    testing::Values(TriangleCase{"ThreePoints", {30, 10}, {20, 30}, true, ""},
                    TriangleCase{"SecondEqualsFirst", {10, 10}, {20, 30}, false, "invalidate 7,7 6,6"},
                    TriangleCase{"ThirdOnTheLine", {20, 20}, {30, 30}, false, "invalidate 7,7 26,26"}),
    [](const testing::TestParamInfo<TriangleCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tools_test
