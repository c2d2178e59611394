// Smooth level lines where node values sit exactly on a level, as data
// rounded to the contour interval do: a value at a level counts as above
// it, so a level crosses a triangle's sides at such a node, and its line
// goes on through the node into the next triangle.
//
// A triangle drawn straight (a sliver, or one whose walks touched) whose
// side ran between two nodes at a level did not: that side is not crossed,
// but its values between dip below the level, so the ladder of the triangle
// found crossings the side does not have and was refused; the last ladder
// tried, counting places at a level below it, then found no crossing of the
// level at all and drew nothing for it, and the level's line ended at the
// node, inside the hull.  Where the ladders were refused, the straight
// joins paired the crossings around the border by a middle falling on a
// node at the level, leaving two crossings unjoined (another end inside),
// or joined the two nodes along that side, over the lines of the lower
// levels crossing it (levels meeting).
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/ContourShape.h"
#include "tests/support/SmoothFields.h"
#include "tests/support/SmoothLines.h"
#include "tests/support/TriangulatedNodes.h"
#include "tests/support/ValuesOnLevels.h"

namespace {

using testsupport::ContourLine;

// Seven nodes, two of them at level 8 (counting from 0): the level ended at
// the node (0.989, 0.7669), 0.0032 inside the hull, where the sliver
// between the two nodes at the level drew nothing of it.
TEST(SmoothLinesThroughLevelNodes, ALevelThroughTwoNodesGoesOnThroughBoth) {
    testsupport::NodeSet nodes;
    nodes.x = {0.9955, 0.9890, 0.9671, 0.9716, 0.3106, 0.9383, 0.5384};
    nodes.y = {0.8628, 0.7669, 0.6412, 0.1763, 0.1658, 0.9195, 0.5966};
    const double first = -1.0142274456276144, step = 0.15565312218394226;
    double level8 = first;
    for (int k = 0; k < 8; ++k) level8 += step;
    ASSERT_EQ(level8, 0.23099753184392358);
    const std::vector<double> values{0.2223917082830721, level8, 0.07018655480165661, level8,
                                     -0.2255378323572772, 0.23843416110759807, -0.12083811569907404};
    const testsupport::SmoothLines drawn = testsupport::DrawSmoothLines(nodes, values, first, 0.3, step);
    ASSERT_NE(drawn.topology, nullptr);
    ASSERT_EQ(drawn.levels.size(), 9u);
    const testsupport::ContourShape shape = testsupport::InspectContours(drawn.levels, *drawn.topology);
    EXPECT_EQ(shape.openEndsOffHull, 0);
    EXPECT_EQ(shape.contactsBetweenLevels, 0) << shape.firstFault;
    // The inner node at the level lies on a line of the level, not at its end.
    const ARealPoint inner{0.9890, 0.7669};
    bool passes = false;
    for (const ContourLine& line : drawn.levels[8]) {
        const bool closed = line.front() == line.back();
        for (std::size_t k = 0; k < line.size(); ++k) {
            if (!(line[k] == inner)) continue;
            EXPECT_TRUE(closed || (k > 0 && k + 1 < line.size())) << "a line of the level ends at the node";
            passes = true;
        }
    }
    EXPECT_TRUE(passes);
}

// Franke's function and a terrain of nine hills on 200 and 1 000 random
// nodes, a share of the values moved onto the nearest level: no line ends
// inside the hull and no two levels meet.  On the old code, 200 nodes: a
// line ending inside the hull (Franke, 10 % on levels, seed 16; 50 %, seed
// 6; the hills, 30 %, seed 19; 50 %, seeds 8 and 19), levels meeting along
// a side between two nodes at a level (Franke, 30 %, seed 13; the hills,
// 50 %, seed 8); 1 000 nodes: two ends inside (Franke, 10 %, seed 6; 30 %,
// seed 19, with 18 contacts between levels; the hills, 30 %, seed 8), one
// (the hills, 10 %, seed 16), six (the hills, 50 %, seed 24).
struct OnLevels {
    const char* field;
    std::int32_t nodes;
    double share;
    std::uint64_t seed;
};

void PrintTo(const OnLevels& c, std::ostream* os) {
    *os << c.field << " on " << c.nodes << " nodes, " << c.share * 100 << " % on levels, seed " << c.seed;
}

class SmoothLinesOnLevelValues : public testing::TestWithParam<OnLevels> {};

TEST_P(SmoothLinesOnLevelValues, EndOnTheHullAndKeepTheLevelsApart) {
    const OnLevels c = GetParam();
    const testsupport::NodeSet nodes = testsupport::RandomNodes(c.nodes, c.seed);
    const bool franke = std::string(c.field) == "Franke";
    std::vector<double> values;
    for (std::int32_t i = 0; i < nodes.Count(); ++i) {
        values.push_back(franke ? testsupport::Franke(nodes.x[i], nodes.y[i])
                                : testsupport::NineHills(nodes.x[i], nodes.y[i]));
    }
    const testsupport::LevelRange range = testsupport::LevelsOverTheRange(values);
    testsupport::MoveOntoLevels(values, testsupport::LevelsOf(range), c.share, c.seed);
    const testsupport::SmoothLines drawn =
        testsupport::DrawSmoothLines(nodes, values, range.first, range.last, range.step);
    ASSERT_NE(drawn.topology, nullptr);
    const testsupport::ContourShape shape = testsupport::InspectContours(drawn.levels, *drawn.topology);
    EXPECT_EQ(shape.openEndsOffHull, 0);
    EXPECT_EQ(shape.contactsBetweenLevels, 0) << shape.firstFault;
}

INSTANTIATE_TEST_SUITE_P(
    Sets, SmoothLinesOnLevelValues,
    testing::Values(OnLevels{"Franke", 200, 0.1, 16}, OnLevels{"Franke", 200, 0.3, 13}, OnLevels{"Franke", 200, 0.5, 6},
                    OnLevels{"NineHills", 200, 0.3, 19}, OnLevels{"NineHills", 200, 0.5, 8},
                    OnLevels{"NineHills", 200, 0.5, 19}, OnLevels{"Franke", 1000, 0.1, 6},
                    OnLevels{"Franke", 1000, 0.3, 19}, OnLevels{"NineHills", 1000, 0.1, 16},
                    OnLevels{"NineHills", 1000, 0.3, 8}, OnLevels{"NineHills", 1000, 0.5, 24}),
    [](const testing::TestParamInfo<OnLevels>& info) {
        return std::string(info.param.field) + "On" + std::to_string(info.param.nodes) + "Nodes" +
               std::to_string(static_cast<int>(info.param.share * 100)) + "PercentSeed" +
               std::to_string(info.param.seed);
    });

}  // namespace
