/*
 * Checks how a rectangle stretch limits a dragged point to given proportions and which corner of
 * the rectangle a drag moves. A subclass answers the Shift query from a flag, so no keyboard is
 * needed, and the constraint rewrites the point passed to it. The last test takes its scale from
 * the shared fixture, where two pixels make one real unit.
 */
#include <gtest/gtest.h>

#include "SelectionTestSupport.h"
#include "document/layers/XRectStretchInformation.h"

namespace selection_test {
namespace {

// A stretch whose Shift key the test holds.
class ShiftStretch : public XRectStretchInformation {
public:
    using XRectStretchInformation::XRectStretchInformation;
    int ShiftHeld() override { return shift ? 1 : 0; }
    bool shift = true;
};

struct StretchCase {
    const char* name;
    ALocalPoint drag;
    ALocalPoint constrained;
};

void PrintTo(const StretchCase& c, std::ostream* os) { *os << c.name; }

class XRectStretchConstrain : public testing::TestWithParam<StretchCase> {};

TEST_P(XRectStretchConstrain, ShiftKeepsTheProportionsInsideTheDraggedBox) {
    ShiftStretch stretch(nullptr, 1, ARealRect(0, 0, 1, 2));
    // The height must be twice the width. A box of 10 by 30 loses height to 10 by 20, and one of
    // 40 by -10 loses width to 5 by -10.
    stretch.SetAspectRatio(2.0);
    ALocalPoint current = GetParam().drag;
    stretch.ConstrainStretch(1, ALocalPoint{}, ALocalPoint{}, current, 1);
    EXPECT_EQ(current, GetParam().constrained);
}

INSTANTIATE_TEST_SUITE_P(Cases, XRectStretchConstrain,
                         testing::Values(StretchCase{"TallBoxLosesHeight", {10, 30}, {10, 20}},
                                         StretchCase{"SquareBoxLosesWidth", {10, 10}, {5, 10}},
                                         StretchCase{"SignsAreKept", {-10, 30}, {-10, 20}},
                                         StretchCase{"FlatBoxLosesWidth", {40, -10}, {5, -10}}),
                         [](const testing::TestParamInfo<StretchCase>& info) { return std::string(info.param.name); });

// A zero width gives the ratio 0 instead of a division, so the height becomes 10 * 0 = 0.
TEST(XRectStretchInformation, ARectangleWithoutWidthHasNoProportionsToKeep) {
    ShiftStretch stretch(nullptr, 1, ARealRect(0, 0, 0, 2));
    EXPECT_EQ(stretch.GetAspectRatio(), 0.0);
    ALocalPoint current{10, 30};
    stretch.ConstrainStretch(1, ALocalPoint{}, ALocalPoint{}, current, 1);
    EXPECT_EQ(current, (ALocalPoint{10, 0}));
}

class XRectStretchTest : public SelectionTest {};

TEST_F(XRectStretchTest, TheGrabbedCornerMovesAndTheOtherStays) {
    sel->scale.ratio = 1.5;
    ShiftStretch stretch(sel, 4, ARealRect(10, 20, 30, 40));
    EXPECT_DOUBLE_EQ(stretch.GetAspectRatio(), 1.5 * 40 / 30);
    EXPECT_EQ(stretch.GetMovingCorner(), ARealPoint(40, 60));
    EXPECT_EQ(stretch.GetFixedCorner(), ARealPoint(10, 20));
    // The moving corner (40, 60) lies at pixel (80, 120), and the handle reaches one pixel to each
    // side of it.
    EXPECT_EQ(stretch.GetHandleRect(), (ALocalRect{79, 119, 2, 2}));
    // 10 pixels are 5 real units.
    EXPECT_EQ(stretch.MoveCorner(sel, ALocalPoint{10, -100}), ARealRect(10, 10, 35, 10));
    stretch.shift = false;
    ALocalPoint current{3, 4};
    stretch.ConstrainStretch(1, ALocalPoint{}, ALocalPoint{}, current, 1);
    EXPECT_EQ(current, (ALocalPoint{3, 4}));
}

}  // namespace
}  // namespace selection_test
