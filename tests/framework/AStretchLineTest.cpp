/*
 * Checks how the end of a stretched line is turned to the nearest 15 degree step, first through
 * the snapping function alone and then through a line on a layer, where Shift decides whether it
 * applies.
 */
#include <gtest/gtest.h>

#include "ToolsTestSupport.h"
#include "framework/AStretchLine.h"

namespace tools_test {
namespace {

struct SnapCase {
    const char* name;
    ALocalPoint current;
    ALocalPoint snapped;
};

void PrintTo(const SnapCase& c, std::ostream* os) { *os << c.name; }

class AStretchLineSnap : public testing::TestWithParam<SnapCase> {};

TEST_P(AStretchLineSnap, ShiftTurnsTheLineToSteps) {
    EXPECT_EQ(SnapDirection(ALocalPoint{0, 0}, GetParam().current, 15.0), GetParam().snapped);
}

// The point (10, 4) lies at 21.8 degrees, below the midpoint of 22.5, so it goes to 15; at x 10
// that is y 2.7, rounded to 3.
INSTANTIATE_TEST_SUITE_P(Cases, AStretchLineSnap,
                         testing::Values(SnapCase{"SeventeenDegreesToFifteen", {10, 3}, {10, 3}},
                                         SnapCase{"ThirtyOneDegreesToThirty", {10, 6}, {10, 6}},
                                         SnapCase{"TwentyTwoDegreesToFifteen", {10, 4}, {10, 3}},
                                         SnapCase{"StraightUp", {1, -20}, {0, -20}}),
                         [](const testing::TestParamInfo<SnapCase>& info) { return std::string(info.param.name); });

// A line whose Shift key the test holds.
class ShiftLine : public AStretchLine {
public:
    // Replaces the state of the keyboard with a flag.
    int ModifierBit3() override { return shift ? 1 : 0; }
    bool shift = false;
};

class AStretchLineTest : public ToolsTest {};

TEST_F(AStretchLineTest, OnlyShiftSnapsTheEndPoint) {
    ShiftLine line;
    line.InitForLayer(layer, ALocalPoint{0, 0}, false, false);
    EXPECT_EQ(line.GetContext(), document);
    ALocalPoint current{10, 4};
    line.ConstrainPoint(1, ALocalPoint{0, 0}, ALocalPoint{0, 0}, current, 1);
    // The point is changed in place, so it must still be (10, 4) for the second call.
    EXPECT_EQ(current, (ALocalPoint{10, 4}));
    line.shift = true;
    line.ConstrainPoint(1, ALocalPoint{0, 0}, ALocalPoint{0, 0}, current, 1);
    EXPECT_EQ(current, (ALocalPoint{10, 3}));
}

}  // namespace
}  // namespace tools_test
