// The drawn lines of smooth contouring are level lines of one surface: no
// line crosses or touches itself or another line of its level, no two
// levels meet (CheckContourLines), every open line ends on the hull, and a
// level that closes in the surface is drawn closed.
//
// Node sets where they did: a strip along the hull whose lowest level closes
// a few hundredths of its width below the long side (the slivers under the
// long hull sides were left out and the level cut open there), a long strip
// whose lines reached the hull where the field does not reach their level,
// strips a thousand times longer than wide whose levels met along needles
// under the hull or folded back on themselves inside them or where a walk
// met a side at a glancing angle, small sets whose walks across large triangles jumped
// across other levels, and sets of many shapes drawn at random.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <locale>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "geometry/ComputeAlgorithm626Contours.h"
#include "geometry/ContourLinesCheck.h"
#include "geometry/ContourSourceTopology.h"
#include "tests/support/ContourLevels.h"
#include "tests/support/ContourShape.h"
#include "tests/support/SmoothFields.h"
#include "tests/support/SmoothLines.h"
#include "tests/support/TestData.h"
#include "tests/support/TriangulatedNodes.h"

namespace {

using testsupport::ContourLevel;
using testsupport::ContourLine;
using Field = std::function<double(double, double)>;

using Drawn = testsupport::SmoothLines;

// The smooth lines of the nodes at min, min + step, ... up to max.
Drawn Draw(const testsupport::NodeSet& nodes, const std::vector<double>& values, double min, double max, double step) {
    return testsupport::DrawSmoothLines(nodes, values, min, max, step);
}

Drawn Draw(const testsupport::NodeSet& nodes, const Field& field, double min, double max, double step) {
    std::vector<double> values;
    for (std::int32_t i = 0; i < nodes.Count(); ++i) values.push_back(field(nodes.x[i], nodes.y[i]));
    return Draw(nodes, values, min, max, step);
}

// No crossing, no meeting, every open end on the hull.
void ExpectLevelLines(const Drawn& drawn, const std::string& what) {
    ASSERT_NE(drawn.topology, nullptr) << what;
    const testsupport::ContourShape shape = testsupport::InspectContours(drawn.levels, *drawn.topology);
    EXPECT_EQ(shape.crossingsWithinLevel, 0) << what << ": " << shape.firstFault;
    EXPECT_EQ(shape.contactsBetweenLevels, 0) << what << ": " << shape.firstFault;
    EXPECT_EQ(shape.openEndsOffHull, 0) << what;
}

testsupport::NodeSet SortedByX(testsupport::NodeSet nodes) {
    std::vector<std::int32_t> order(nodes.x.size());
    ReorderNodesByX(nodes.Count(), 2, nodes.x.data(), nodes.y.data(), nullptr, order.data());
    return nodes;
}

// n nodes uniform at random on [x0, x0 + length] × [0, width].
testsupport::NodeSet Strip(std::uint64_t seed, double x0, double length, std::int32_t n, double width = 1) {
    std::mt19937_64 engine(seed);
    std::uniform_real_distribution<double> along(x0, x0 + length), across(0, width);
    testsupport::NodeSet nodes;
    for (std::int32_t i = 0; i < n; ++i) {
        nodes.x.push_back(along(engine));
        nodes.y.push_back(across(engine));
    }
    return SortedByX(nodes);
}

double StripField(double x, double y) { return std::sin(x / 6) + 0.8 * std::cos(2.5 * y + x / 20); }

// The strip's levels: the lowest closes round the field's least value,
// 0.07 below the long side at y = 1.
constexpr double kStripLowest = -1.66153, kStripHighest = 1.5, kStripStep = 0.27692;

class StripOfTenToOne : public testing::TestWithParam<std::uint64_t> {};

TEST_P(StripOfTenToOne, KeepsTheClosedLevelClosed) {
    const Drawn drawn = Draw(Strip(GetParam(), 23.3, 10, 200), StripField, kStripLowest, kStripHighest, kStripStep);
    ExpectLevelLines(drawn, "strip");
    ASSERT_FALSE(drawn.levels.empty());
    const ContourLevel& lowest = drawn.levels[0];
    ASSERT_EQ(lowest.size(), 1u);
    EXPECT_GE(lowest[0].size(), 4u);
    EXPECT_TRUE(lowest[0].front() == lowest[0].back());
}

INSTANTIATE_TEST_SUITE_P(Seeds, StripOfTenToOne, testing::Range<std::uint64_t>(1, 16));

// On many more seeds the lowest level is never cut open.  A few seeds leave
// a hole in the nodes where the level's loop is narrowest (seeds 58, 164
// and 173 of the first 300: no node below the level across 0.4 to 0.8 of
// the loop's length), and the surface there rises above the level and
// draws it as two closed loops; those are still closed.
TEST(StripOfTenToOneOnMoreSeeds, NeverCutsTheClosedLevelOpen) {
    for (std::uint64_t seed = 16; seed <= 200; ++seed) {
        const Drawn drawn = Draw(Strip(seed, 23.3, 10, 200), StripField, kStripLowest, kStripHighest, kStripStep);
        ASSERT_FALSE(drawn.levels.empty()) << seed;
        ASSERT_FALSE(drawn.levels[0].empty()) << seed;
        for (const ContourLine& line : drawn.levels[0]) {
            EXPECT_TRUE(line.size() >= 4 && line.front() == line.back())
                << seed << ": a piece from " << line.front().x << " " << line.front().y << " to " << line.back().x
                << " " << line.back().y;
        }
    }
}

// A strip 100 long and 1 wide with 200 nodes, about as far apart as the
// strip is wide: the lowest level closes round (28.27, 0.69), 0.03 below the
// long side, and Clough-Tocher closes it too.  The blend along the long hull
// side above it came from the quadratics of nodes 0.2 to 0.3 below, which
// fall under the level there, and one such node's own quadratic was taken
// as showing that the surface passes the level on the side: the loop was
// drawn open, its two ends on the side 3 units apart.
// With 400 nodes (seed 5), and with 2 000 nodes on a strip 1000 long (seed
// 4, the loop round (782.26, 0.69)), the node taken as showing it lay above
// the level, 0.41 and 0.46 below the side; its quadratic, whose curvature
// across the strip the fit underestimates (3.2 for 4.4 at seed 4), fell
// under the level on the side, where the field stays at least 0.01 and 0.07
// above it.  At seed 17 (the loop 0.06 below the side, over a hull side 7
// long) every node below the side there had its quadratic under the level
// on the side, the nodes being too few across the strip for a cubic by the
// fit's old measure: the slope across at the node 0.2 below the side came
// out 0.09 for 0.29, the curvature 3.8 for 5.0, and the loop ran out to the
// side.
struct LoopUnderTheSide {
    std::uint64_t seed;
    double x0, length;
    std::int32_t nodes;
    ARealPoint inside;
};

TEST(StripOfHundredToOne, KeepsTheLoopUnderTheLongSideClosed) {
    const LoopUnderTheSide cases[] = {{3, 23.3, 100, 200, {28.27, 0.69}},
                                      {4, 23.3, 100, 200, {28.27, 0.69}},
                                      {17, 23.3, 100, 200, {28.27, 0.69}},
                                      {5, 23.3, 100, 400, {28.27, 0.69}},
                                      {4, 0, 1000, 2000, {782.26, 0.69}}};
    for (const LoopUnderTheSide& c : cases) {
        const std::string what = "seed " + std::to_string(c.seed) + ", " + std::to_string(c.nodes) + " nodes";
        const Drawn drawn = Draw(Strip(c.seed, c.x0, c.length, c.nodes), StripField, kStripLowest, kStripHighest,
                                 kStripStep);
        ExpectLevelLines(drawn, what);
        ASSERT_FALSE(drawn.levels.empty()) << what;
        const ARealPoint& inside = c.inside;
        bool around = false;
        for (const ContourLine& line : drawn.levels[0]) {
            if (line.size() < 4 || !(line.front() == line.back())) continue;
            bool odd = false;
            for (std::size_t k = 1; k < line.size(); ++k) {
                const ARealPoint& a = line[k - 1];
                const ARealPoint& b = line[k];
                if ((a.y > inside.y) != (b.y > inside.y) &&
                    inside.x < a.x + (inside.y - a.y) * (b.x - a.x) / (b.y - a.y)) {
                    odd = !odd;
                }
            }
            around = around || odd;
        }
        EXPECT_TRUE(around) << what << ": the lowest level is not closed round (" << inside.x << ", " << inside.y
                            << ")";
    }
}

// Strips 1000 long and 1 wide: the long hull sides run hundreds of units
// over needles a thousandth high or less, and stacks of slivers under them.
// Levels were drawn along such needles, within their height of one another
// and of the hull, and met or crossed (seeds where they did, at 200 nodes
// near the origin and at map coordinates, and at 2 000 nodes); and a level
// zigzagging through a stack of needles folded back on itself where it
// turned, in steps far shorter than its lines across the needles (seeds 3,
// 31 and 11 at map coordinates).  Walks that lost the contour: seed 79,
// where a level turns about the end of a ridge 0.02 wide in a triangle 30
// long and 0.4 high, crawled there for 1 700 steps, drew a knot of points
// within 1e-11 of one another and ran straight to a crossing a unit away;
// seed 340 from x = 0, whose level leaves a side at a few degrees, stopped
// a step from it and ran straight to a crossing 4.5 units away, the line
// turning back on itself at the side.
struct ThousandToOne {
    std::uint64_t seed;
    double x0;
    std::int32_t nodes;
};

void PrintTo(const ThousandToOne& c, std::ostream* os) {
    *os << "seed " << c.seed << ", " << c.nodes << " nodes from x = " << c.x0;
}

class StripOfAThousandToOne : public testing::TestWithParam<ThousandToOne> {};

TEST_P(StripOfAThousandToOne, DrawsNoMeetingOrCrossing) {
    const ThousandToOne& c = GetParam();
    ExpectLevelLines(Draw(Strip(c.seed, c.x0, 1000, c.nodes), StripField, kStripLowest, kStripHighest, kStripStep),
                     "strip");
}

INSTANTIATE_TEST_SUITE_P(Seeds, StripOfAThousandToOne,
                         testing::Values(ThousandToOne{5, 23.3, 200}, ThousandToOne{45, 23.3, 200},
                                         ThousandToOne{48, 23.3, 200}, ThousandToOne{10, 5e5, 200},
                                         ThousandToOne{1, 0, 2000}, ThousandToOne{3, 23.3, 200},
                                         ThousandToOne{31, 23.3, 200}, ThousandToOne{11, 5e5, 200},
                                         ThousandToOne{79, 23.3, 200}, ThousandToOne{340, 0, 200}),
                         [](const testing::TestParamInfo<ThousandToOne>& info) {
                             return "Seed" + std::to_string(info.param.seed) + "Nodes" +
                                    std::to_string(info.param.nodes) + (info.param.x0 > 1000 ? "AtMapCoordinates" : "");
                         });

// Two levels of a strip 1000 long kept apart where a narrow triangle's
// ladder was refused and straight joins along one of its sides drew them
// within 3e-5 of each other: seed 91, 1 wide, a triangle 128 long and 0.05
// high whose ladder had a line pass a hundredth of a short rung beside a
// place at its level, in a corner where another line of the level ends,
// within the check's reach of it; seed 5, 0.1 wide (the field rising
// across it as across the others), a needle whose ladder had a line pass
// through such a place on a rung 4 units long, out along it and back along
// the next; seed 257, 1 wide, and seed 96, 0.1 wide, needles under the hull
// (one 51 long and 9e-5 high) whose sides shared with slivers took the
// band's values and those shared with other triangles the quintics of their
// ends, which crossed the levels up to 20 units farther along: the levels
// ran lengthwise through the needles within 4e-6 of one another (at seed 96
// the ladder was refused also where its lines folded back over a few
// millionths of a unit, and the straight joins drew two levels along each
// other for a hundred units);
// seed 81, 3000 long from x = 0, a triangle 360 long whose quintic
// side had a root of a level across the rungs from a place of a blended
// side 2e-4 above that level, where the level's two lines ran within 3e-6
// of each other around the strip above it between the two; seed 33, 0.1
// wide from x = 0, a triangle 285 long and 6e-4 high along the hull, left
// out of the slivers under it since its far corner was one of a sliver
// under the other hull side, whose quintic side rose to 7.8 between nodes
// at -0.5 and -0.9 and squeezed three levels within 1.5e-5 of one another;
// seed 7, 300 long and 0.03 wide with 3 000 nodes, slivers stacked under a
// hull side whose band's nodes lie so densely that the long sides'
// samples, at a spacing that is a power of two, were more than the cap:
// those sides were sampled evenly instead, at places drifting from those
// of the short sides beside them, and a level crossed two sides 6e-8
// apart at places a hundredth of a unit apart lengthwise; a ladder's two
// lines of one level touched, and the straight joins drew every level
// along the sides of a sliver 66 long;
// seed 249, 0.1 wide and turned by 45 degrees, a triangle 375 long and
// 1.4e-3 high beside a sliver under the hull: a level crossed one of its
// sides twice 2e-5 apart, and the ladder's two lines into those crossings,
// arriving all but lengthwise, came within 3e-9 of each other; with the
// ladder refused, the straight joins drew the levels on one another along
// its long side, too low for lines bent off it to keep apart.
struct NarrowStrip {
    std::uint64_t seed;
    double width;
    double length = 1000;
    double x0 = 23.3;
    std::int32_t nodes = 200;
    // Degrees the strip is turned by, anticlockwise about (x0, 0).
    double angle = 0;
};

void PrintTo(const NarrowStrip& c, std::ostream* os) {
    *os << "seed " << c.seed << ", " << c.width << " wide, " << c.length << " long from x = " << c.x0 << ", "
        << c.nodes << " nodes, turned by " << c.angle;
}

class StripOfAThousandLevelsApart : public testing::TestWithParam<NarrowStrip> {};

// The strip of `c`, the field rising across it as across a strip 1 wide;
// turned, with its values, and its nodes sorted by x again.
Drawn DrawNarrowStrip(const NarrowStrip& c) {
    const testsupport::NodeSet strip = Strip(c.seed, c.x0, c.length, c.nodes, c.width);
    std::vector<double> values;
    for (std::int32_t i = 0; i < strip.Count(); ++i) {
        values.push_back(std::sin(strip.x[i] / 6) + 0.8 * std::cos(2.5 * strip.y[i] / c.width + strip.x[i] / 20));
    }
    if (c.angle == 0) return Draw(strip, values, kStripLowest, kStripHighest, kStripStep);
    const double a = c.angle * 3.14159265358979323846 / 180, cosine = std::cos(a), sine = std::sin(a);
    std::vector<double> x, y;
    std::vector<std::size_t> order;
    for (std::int32_t i = 0; i < strip.Count(); ++i) {
        const double u = strip.x[i] - c.x0, w = strip.y[i];
        x.push_back(c.x0 + u * cosine - w * sine);
        y.push_back(u * sine + w * cosine);
        order.push_back(static_cast<std::size_t>(i));
    }
    std::sort(order.begin(), order.end(), [&](std::size_t p, std::size_t q) { return x[p] < x[q]; });
    testsupport::NodeSet turned;
    std::vector<double> turnedValues;
    for (const std::size_t i : order) {
        turned.x.push_back(x[i]);
        turned.y.push_back(y[i]);
        turnedValues.push_back(values[i]);
    }
    return Draw(turned, turnedValues, kStripLowest, kStripHighest, kStripStep);
}

std::string NarrowStripName(const testing::TestParamInfo<NarrowStrip>& info) {
    const double width = info.param.width;
    return "Seed" + std::to_string(info.param.seed) +
           (width < 0.05 ? "HundredthsWide" : width < 0.2 ? "TenthWide" : width < 1 ? "ThirdWide" : "OneWide") +
           (info.param.length > 1000 ? "ThreeTimesLonger" : info.param.length < 1000 ? "ThreeTimesShorter" : "") +
           (info.param.x0 == 0 ? "FromNought" : "") + (info.param.nodes > 200 ? "Dense" : "") +
           (info.param.angle != 0 ? "Turned" : "");
}

// The strip drawn with no line touching itself and no two levels meeting.
void ExpectNoLineTouchingItself(const NarrowStrip& strip) {
    const Drawn drawn = DrawNarrowStrip(strip);
    ASSERT_NE(drawn.topology, nullptr);
    const testsupport::ContourShape shape = testsupport::InspectContours(drawn.levels, *drawn.topology);
    EXPECT_EQ(shape.crossingsWithinLevel, 0) << shape.firstFault;
    EXPECT_EQ(shape.contactsBetweenLevels, 0) << shape.firstFault;
}

TEST_P(StripOfAThousandLevelsApart, WhereALadderPassesAPlaceAtItsLevel) {
    const Drawn drawn = DrawNarrowStrip(GetParam());
    ASSERT_NE(drawn.topology, nullptr);
    const testsupport::ContourShape shape = testsupport::InspectContours(drawn.levels, *drawn.topology);
    EXPECT_EQ(shape.contactsBetweenLevels, 0) << shape.firstFault;
    EXPECT_EQ(shape.openEndsOffHull, 0);
}

INSTANTIATE_TEST_SUITE_P(Seeds, StripOfAThousandLevelsApart,
                         testing::Values(NarrowStrip{91, 1}, NarrowStrip{5, 0.1}, NarrowStrip{257, 1},
                                         NarrowStrip{96, 0.1}, NarrowStrip{81, 1, 3000, 0},
                                         NarrowStrip{33, 0.1, 1000, 0}, NarrowStrip{7, 0.03, 300, 23.3, 3000},
                                         NarrowStrip{249, 0.1, 1000, 23.3, 200, 45}),
                         NarrowStripName);

// In a needle the rungs of the ladder run lengthwise, and the value on its
// small triangles turned a line about a rung's crossing a few millionths
// to a hundredth of a unit past the line's crossing of the border, or
// between two rungs, in a triangle tens of units long: out along the line
// and back, where the line of the next triangle went on, so that the level
// touched itself (seeds 5, 44 and 73, 0.1 wide: 5e-5 past the border at
// x = 80.4, 4e-6 at x = 372, 0.02 between rungs at x = 166.5; seed 20,
// 0.3 wide; seed 89, 1 wide).  And where a line came along a side of a
// sliver under the hull to its crossing of the side, closing a thin loop or
// turning back there, the needle across the side turned its line about a
// place next to that crossing and kept a point less than a millionth of a
// unit off its way, as near the line along the side, which the level
// touched (seeds 46 and 99, 0.1 wide, needles 2e-4 and 5e-5 high at
// x = 966 and 670; seeds 3 and 84, 0.1 wide from x = 0, one a loop 1 long
// closing at x = 745; seed 17, 0.3 wide from x = 0).
class StripOfAThousandFoldedNowhere : public testing::TestWithParam<NarrowStrip> {};

TEST_P(StripOfAThousandFoldedNowhere, WhereALadderLineTurnsAboutARung) {
    ExpectNoLineTouchingItself(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Seeds, StripOfAThousandFoldedNowhere,
                         testing::Values(NarrowStrip{5, 0.1}, NarrowStrip{44, 0.1}, NarrowStrip{73, 0.1},
                                         NarrowStrip{20, 0.3}, NarrowStrip{89, 1}, NarrowStrip{46, 0.1},
                                         NarrowStrip{99, 0.1}, NarrowStrip{3, 0.1, 1000, 0},
                                         NarrowStrip{84, 0.1, 1000, 0}, NarrowStrip{17, 0.3, 1000, 0}),
                         NarrowStripName);

// A walk finds its points to within a tolerance across the line, and where
// the level leaves or reaches a side at a glancing angle, the first point
// of a walk lay a hair behind the root it started from (seed 46, 3000 long
// from x = 0: 2e-4 behind and 3e-6 across at x = 645.2, in a triangle 26
// long) or the last a hair past the root it ended at (seed 33, 0.3 wide:
// 7e-7 past it at x = 586.1): the line ran out and back along itself, and
// the level touched itself (also seed 215, 1 wide; seeds 58, 1 wide, and
// 21, 0.1 wide, from x = 0).
class StripOfAThousandWalkedWithoutFolds : public testing::TestWithParam<NarrowStrip> {};

TEST_P(StripOfAThousandWalkedWithoutFolds, WhereAWalkMeetsASideAtAGlancingAngle) {
    ExpectNoLineTouchingItself(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Seeds, StripOfAThousandWalkedWithoutFolds,
                         testing::Values(NarrowStrip{46, 1, 3000, 0}, NarrowStrip{33, 0.3}, NarrowStrip{215, 1},
                                         NarrowStrip{58, 1, 1000, 0}, NarrowStrip{21, 0.1, 1000, 0}),
                         NarrowStripName);

// Along the hull sides of a strip 100 long and 1 wide, 2 000 nodes: each
// open line ends within two node spacings of a place where the field on the
// hull crosses the line's level, and each such place has an end of that
// level as near (before, 38 ends had no such place near).
TEST(SmoothLinesAtTheHull, EndWhereTheFieldCrossesTheLevel) {
    for (const std::uint64_t seed : {1u, 2u}) {
        const Drawn drawn = Draw(Strip(seed, 23.3, 100, 2000), StripField, kStripLowest, kStripHighest, kStripStep);
        ExpectLevelLines(drawn, "long strip");
        const double spacing = std::sqrt(100.0 / 2000);
        // The places on the hull where the field crosses each level.
        std::vector<std::vector<ARealPoint>> crossings(drawn.levels.size());
        const XTopologyHandler& topology = *drawn.topology;
        for (std::int32_t t = 0; t < topology.TriangleCount(); ++t) {
            for (std::int32_t k = 0; k < 3; ++k) {
                if (topology.TriangleNeighbour(t, k) >= 0) continue;
                const ARealPoint a = topology.VertexPoint(topology.TriangleVertex(t, (k + 1) % 3));
                const ARealPoint b = topology.VertexPoint(topology.TriangleVertex(t, (k + 2) % 3));
                const int steps = static_cast<int>(std::ceil(std::sqrt(a.SquaredDistance(b)) / (0.01 * spacing)));
                for (int i = 0; i < steps; ++i) {
                    const ARealPoint p{a.x + (b.x - a.x) * i / steps, a.y + (b.y - a.y) * i / steps};
                    const ARealPoint q{a.x + (b.x - a.x) * (i + 1) / steps, a.y + (b.y - a.y) * (i + 1) / steps};
                    for (std::size_t j = 0; j < drawn.levels.size(); ++j) {
                        const double level = kStripLowest + static_cast<double>(j) * kStripStep;
                        if ((StripField(p.x, p.y) >= level) != (StripField(q.x, q.y) >= level)) crossings[j].push_back(q);
                    }
                }
            }
        }
        auto near = [&](const std::vector<ARealPoint>& places, const ARealPoint& p) {
            return std::any_of(places.begin(), places.end(),
                               [&](const ARealPoint& q) { return p.SquaredDistance(q) <= 4 * spacing * spacing; });
        };
        int ends = 0;
        for (std::size_t j = 0; j < drawn.levels.size(); ++j) {
            std::vector<ARealPoint> lineEnds;
            for (const ContourLine& line : drawn.levels[j]) {
                if (line.front() == line.back()) continue;
                for (const ARealPoint& end : {line.front(), line.back()}) {
                    lineEnds.push_back(end);
                    EXPECT_TRUE(near(crossings[j], end)) << seed << " level " << j << " ends at " << end.x << " " << end.y;
                }
            }
            for (const ARealPoint& place : crossings[j]) {
                EXPECT_TRUE(near(lineEnds, place)) << seed << " level " << j << " misses " << place.x << " " << place.y;
            }
            ends += static_cast<int>(lineEnds.size());
        }
        EXPECT_GT(ends, 60) << seed;
    }
}

// The smallest node sets found where lines crossed or met: one level drawn
// straight across four others (8 nodes of a hill), two levels ending at one
// hull point and a closed loop crossing its own level (20 nodes of Franke's
// function), and two levels drawn along one side of a long thin triangle,
// over each other (6 nodes on a hull 86 long and 0.94 wide).  Each file
// holds the node count n, n lines "x y z", then the levels as "first last
// step".
class SmallSets : public testing::TestWithParam<const char*> {};

TEST_P(SmallSets, DrawNoCrossingOrMeeting) {
    const std::string path = testsupport::DataPath(std::string("geometry/") + GetParam());
    std::ifstream in(path);
    in.imbue(std::locale::classic());
    ASSERT_TRUE(in) << path;
    std::int32_t n = 0;
    in >> n;
    testsupport::NodeSet nodes;
    std::vector<double> values;
    for (std::int32_t i = 0; i < n; ++i) {
        double x = 0, y = 0, z = 0;
        in >> x >> y >> z;
        nodes.x.push_back(x);
        nodes.y.push_back(y);
        values.push_back(z);
    }
    double first = 0, last = 0, step = 0;
    in >> first >> last >> step;
    ASSERT_TRUE(in) << path;
    ExpectLevelLines(Draw(nodes, values, first, last, step), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Sets, SmallSets,
                         testing::Values("smooth-hill-8.txt", "smooth-franke-20a.txt", "smooth-franke-20b.txt",
                                         "smooth-thin-hull-6.txt"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             name = name.substr(0, name.find('.'));
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// Node sets of many shapes drawn at random, near the origin and at map
// coordinates: strips of 1, 10 and 100 to 1, nodes in clusters around a
// large empty hole, and a few nodes only.
enum class Shape { kSquare, kStrip10, kStrip100, kHole, kFew };

struct RandomCase {
    const char* name;
    Shape shape;
    std::int32_t nodes;
};

testsupport::NodeSet Nodes(Shape shape, std::int32_t n, std::uint64_t seed) {
    switch (shape) {
        case Shape::kSquare:
        case Shape::kFew:
            return Strip(seed, 0, 1, n);
        case Shape::kStrip10:
            return Strip(seed, 0, 10, n);
        case Shape::kStrip100:
            return Strip(seed, 0, 100, n);
        case Shape::kHole:
            break;
    }
    // Clusters on a ring of radius 0.35 around (0.5, 0.5).
    std::mt19937_64 engine(seed);
    std::normal_distribution<double> spread(0, 0.04);
    std::uniform_real_distribution<double> turn(0, 2 * M_PI);
    testsupport::NodeSet nodes;
    const int clusters = 12;
    for (std::int32_t i = 0; i < n; ++i) {
        const double angle = 2 * M_PI * (i % clusters) / clusters + 0.1 * turn(engine) / (2 * M_PI);
        nodes.x.push_back(0.5 + 0.35 * std::cos(angle) + spread(engine));
        nodes.y.push_back(0.5 + 0.35 * std::sin(angle) + spread(engine));
    }
    return SortedByX(nodes);
}

class RandomShapes : public testing::TestWithParam<RandomCase> {};

TEST_P(RandomShapes, DrawLevelLines) {
    const RandomCase& c = GetParam();
    for (std::uint64_t seed = 1; seed <= 4; ++seed) {
        for (const double shift : {0.0, 5e5}) {
            testsupport::NodeSet nodes = Nodes(c.shape, c.nodes, seed);
            const double length = c.shape == Shape::kStrip100 ? 100 : c.shape == Shape::kStrip10 ? 10 : 1;
            std::vector<double> values;
            for (std::int32_t i = 0; i < nodes.Count(); ++i) {
                // Franke's function stretched along the strip, with a ripple.
                const double u = nodes.x[i] / length, v = nodes.y[i];
                values.push_back(testsupport::Franke(u, v) + 0.05 * std::sin(7 * nodes.x[i] + 3 * v));
            }
            for (double& x : nodes.x) x += shift;
            for (double& y : nodes.y) y += shift;
            const auto [low, high] = std::minmax_element(values.begin(), values.end());
            const double step = (*high - *low) / 13;
            ExpectLevelLines(Draw(nodes, values, *low + 0.5 * step, *high, step),
                             std::string(c.name) + " seed " + std::to_string(seed) + " shift " + std::to_string(shift));
        }
    }
}

const RandomCase kRandomCases[] = {
    {"Square", Shape::kSquare, 300},     {"StripOfTen", Shape::kStrip10, 300}, {"StripOfAHundred", Shape::kStrip100, 600},
    {"AroundAHole", Shape::kHole, 600}, {"Few", Shape::kFew, 9},              {"Some", Shape::kFew, 25},
};

INSTANTIATE_TEST_SUITE_P(Shapes, RandomShapes, testing::ValuesIn(kRandomCases),
                         [](const testing::TestParamInfo<RandomCase>& info) { return std::string(info.param.name); });

}  // namespace
