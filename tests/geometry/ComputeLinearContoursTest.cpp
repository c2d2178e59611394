/*
 * Exercises ComputeLinearContours and the ContourTopo accessors, both of which read their
 * triangulation from the global ContourSourceTopology instead of taking it as an argument. A test
 * builds a topology, points the global at it, makes its calls and clears the global again;
 * Contour() bundles those steps and copies the lines out for comparison. Results are held against
 * hand-computed points for small shapes, against known areas and planes, and against a plain
 * triangle-by-triangle computation on random triangulations. Further tests cover refused
 * arguments, failed allocations and the values sent to the progress display.
 */
#include "geometry/ComputeLinearContours.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "framework/base/XProgress.h"
#include "geometry/ATopologyHandler.h"
#include "geometry/ContourSourceTopology.h"
#include "geometry/XValueFilter.h"
#include "kit/testing/testing.h"
#include "tests/support/ContourLevels.h"
#include "tests/support/TriangulatedNodes.h"

namespace {

using Line = testsupport::ContourLine;
using Level = testsupport::ContourLevel;
using AcceptAll = testsupport::AcceptAllValues;

// Accepts the values from low to high.
class RangeFilter : public XValueFilter {
public:
    RangeFilter(double low, double high) : low_(low), high_(high) {}
    // Both bounds are inclusive, so an upper bound of infinity accepts an infinite value. A NaN
    // fails both comparisons and is rejected.
    bool Accepts(const double* value) const override { return *value >= low_ && *value <= high_; }

private:
    double low_;
    double high_;
};

struct Contoured {
    std::int32_t code = -1;
    std::vector<Level> levels;
};

// Contours the topology and copies the result out of the owned arrays.
Contoured Contour(XTopologyHandler& topology, double min, double max, double step,
            const XValueFilter& filter = AcceptAll(), XProgress* progress = nullptr) {
    // The contouring call has no topology parameter, so the global must be set before it. It is
    // cleared before returning because the caller owns the topology and may destroy it while the
    // global would still point there.
    ContourSourceTopology = &topology;
    APtrBlock result;
    Contoured run;
    run.code = ComputeLinearContours(min, max, step, result, filter, progress);
    // An EXPECT rather than an ASSERT, because a fatal assertion can only be used in a function
    // returning void. The caller therefore gets its levels even after a failure here.
    EXPECT_TRUE(ContourLevelsAreValid(result));
    run.levels = testsupport::TakeContourLevels(result);
    ContourSourceTopology = nullptr;
    return run;
}

struct Node {
    double x, y, value;
};

// A node's index is its position in the list, and the triangles name their corners by that index,
// so the nodes are added first.
std::unique_ptr<ATopologyHandler> Build(const std::vector<Node>& nodes,
                                        const std::vector<std::array<std::int32_t, 3>>& triangles) {
    auto topology = std::make_unique<ATopologyHandler>();
    for (const Node& n : nodes) topology->AddNode({n.x, n.y}, n.value);
    for (const auto& t : triangles) topology->AddTriangle(t[0], t[1], t[2]);
    return topology;
}

void ExpectNear(const Line& actual, const Line& expected, const std::string& what) {
    // Guards the indexing below when the lengths differ. The fatal assertion leaves only this
    // helper; the calling test goes on.
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-12) << what << " point " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-12) << what << " point " << i;
    }
}

// The value x at the corners of the triangle (0, 0), (10, 0), (0, 1).
std::unique_ptr<ATopologyHandler> Ramp() { return Build({{0, 0, 0}, {10, 0, 10}, {0, 1, 0}}, {{0, 1, 2}}); }

TEST(LinearContoursTest, LevelsStartAHundredthOfAStepAboveEachStep) {
    auto topology = Ramp();
    // The number of levels is (max - min) / step + 1, cut to an integer: 10.000001 + 1 gives 11.
    // The small excess in max keeps the quotient clear of the whole number, where rounding could
    // lose a level.
    const Contoured run = Contour(*topology, 0, 10 + 1e-6, 1);
    ASSERT_EQ(run.code, kContoursDone);
    ASSERT_EQ(run.levels.size(), 11u);
    for (std::size_t j = 0; j < 10; ++j) {
        ASSERT_EQ(run.levels[j].size(), 1u) << j;
        for (const ARealPoint& p : run.levels[j][0]) EXPECT_NEAR(p.x, 0.01 + static_cast<double>(j), 1e-12) << j;
    }
    EXPECT_TRUE(run.levels[10].empty());  // 10.01 is above the data, and still there
}

TEST(LinearContoursTest, RefusedArgumentsAppendNothing) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        double min, max, step;
        std::int32_t code;
    };
    // Only an empty range counts as done: 5 to 4 by 1 gives (4 - 5) / 1 + 1 = 0 levels. The last
    // case gives 2147483647 + 1 = 2^31 levels, one more than a 32-bit signed count can hold.
    const Case cases[] = {
        {"max below min", 5, 4, 1, kContoursDone},
        {"zero step", 0, 10, 0, kContoursFailed},
        {"negative step", 0, 10, -1, kContoursFailed},
        {"step not a number", 0, 10, nan, kContoursFailed},
        {"min not a number", nan, 10, 1, kContoursFailed},
        {"infinite max", 0, inf, 1, kContoursFailed},
        {"2^31 levels", 0, 2147483647.0, 1, kContoursFailed},
    };
    auto topology = Ramp();
    // Set by hand here, since Contour() starts from an empty result and this test needs one that
    // already holds an entry.
    ContourSourceTopology = topology.get();
    for (const Case& c : cases) {
        APtrBlock result;
        // An index of -1 appends. This placeholder makes the count 1 beforehand, so a count of 1
        // afterwards shows that nothing was added and that the existing entry was not dropped.
        result.InsertAt(nullptr, -1);
        EXPECT_EQ(ComputeLinearContours(c.min, c.max, c.step, result, AcceptAll(), nullptr), c.code) << c.name;
        EXPECT_EQ(result.Count(), 1) << c.name;
    }
    ContourSourceTopology = nullptr;
}

TEST(LinearContoursTest, AFailedAllocationAppendsNothing) {
    auto topology = testsupport::GridTopology(0, 1, 4, [](double x, double y) { return x + y; });
    ContourSourceTopology = topology.get();
    // Starts as failed so that the loop is entered. Each round lets one more allocation succeed
    // than the last, until the whole contouring gets through, so every point of failure on the way
    // is visited once.
    std::int32_t code = kContoursFailed;
    for (int succeeding = 0; code == kContoursFailed; ++succeeding) {
        // Bounds the loop in case the contouring keeps failing for another reason than the
        // injected one.
        ASSERT_LT(succeeding, 100);
        kit::testing::FailNextPtrNew(succeeding);
        APtrBlock result;
        result.InsertAt(nullptr, -1);
        code = ComputeLinearContours(0, 2, 0.25, result, AcceptAll(), nullptr);
        // Switches the injected failure off before the checks and the clean-up, which should not
        // run into it.
        kit::testing::FailNextPtrNew(-1);
        if (code == kContoursFailed) {
            EXPECT_EQ(result.Count(), 1) << succeeding;
        } else {
            // The placeholder plus (2 - 0) / 0.25 + 1 = 9 levels.
            EXPECT_EQ(result.Count(), 1 + 9) << succeeding;
            // The placeholder is no level list, so it goes before the levels are deleted.
            result.RemoveAt(0);
            DeleteContourLevels(result);
        }
    }
    ContourSourceTopology = nullptr;
}

// The cases of one level through small hand-made topologies.
struct Shape {
    const char* name;
    std::vector<Node> nodes;
    std::vector<std::array<std::int32_t, 3>> triangles;
    double min, step;  // one level, at min + 0.01 step
    // Upper bound of the filter. Nodes with a larger value are rejected; kBig lets all the finite
    // values used in the cases through.
    double rejectAbove;
    std::vector<Line> lines;
};

// The name becomes part of the test's name, so it must be unique within the suite and made of
// letters and digits.
std::string ShapeName(const testing::TestParamInfo<Shape>& info) { return info.param.name; }

class LinearContourShapes : public testing::TestWithParam<Shape> {};

TEST_P(LinearContourShapes, GiveTheLinesOfTheLevel) {
    const Shape& shape = GetParam();
    auto topology = Build(shape.nodes, shape.triangles);
    // With max equal to min the count is 0 / step + 1 = 1, which leaves the single level min +
    // 0.01 step.
    const Contoured run = Contour(*topology, shape.min, shape.min, shape.step,
                            RangeFilter(-std::numeric_limits<double>::max(), shape.rejectAbove));
    ASSERT_EQ(run.code, kContoursDone);
    ASSERT_EQ(run.levels.size(), 1u);
    const Level& level = run.levels[0];
    ASSERT_EQ(level.size(), shape.lines.size());
    for (std::size_t i = 0; i < level.size(); ++i) ExpectNear(level[i], shape.lines[i], "line " + std::to_string(i));
}

constexpr double kBig = 1e300;

// Min 0 with step 100 puts the level at 0 + 0.01 * 100 = 1, exactly on node values; 0.49 with step
// 1 gives 0.5. In the first case the level is 1.01: on edge 1-2 it lies 0.01 of the way from value
// 1 to 2, at (0.99, 0.01), and on edge 2-0 it lies 1.01 / 2 = 0.505 up from node 0. The order of
// lines and of points within a line is part of the expectation, as both are compared by index.
INSTANTIATE_TEST_SUITE_P(
    Cases, LinearContourShapes,
    testing::Values(
        // Values 0, 1, 2 at level 1.01: the edges 2-0 and 1-2; the line runs
        // back from the second crossing to the first.
        Shape{"EdgeToEdge", {{0, 0, 0}, {1, 0, 1}, {0, 1, 2}}, {{0, 1, 2}}, 1, 1, kBig,
              {{{0.99, 0.01}, {0, 0.505}}}},
        // The level passes the node (1, 1), which counts as above it: the
        // triangle with both other values below meets it from two edges at
        // the node, and the point is kept once.
        Shape{"ThroughANode",
              {{0, 0, 0}, {2, 0, 2}, {1, 1, 1}, {2, 2, 2}, {0, 2, 0}},
              {{0, 1, 2}, {1, 3, 2}, {3, 4, 2}, {4, 0, 2}}, 0, 100, kBig,
              {{{1, 0}, {1, 1}, {1, 2}}}},
        // The level runs along the shared edge 0-1, whose nodes count as
        // above: only the triangle below it crosses, so it is traced once.
        Shape{"AlongAnEdge", {{0, 0, 1}, {1, 0, 1}, {0, 1, 2}, {1, -1, 0}}, {{0, 1, 2}, {1, 0, 3}}, 0, 100,
              kBig, {{{0, 0}, {1, 0}}}},
        // A peak exactly at the level, all around it below: the ring
        // shrinks to the node and is no line.
        Shape{"PeakAtTheLevel",
              {{0, 0, 1}, {2, 0, 0}, {1, 1.5, 0}, {-1, 1.5, 0}, {-2, 0, 0}, {-1, -1.5, 0}, {1, -1.5, 0}},
              {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 5}, {0, 5, 6}, {0, 6, 1}}, 0, 100, kBig, {}},
        // A pit at the level, all around it above: no line either.
        Shape{"PitAtTheLevel",
              {{0, 0, 1}, {2, 0, 2}, {1, 1.5, 2}, {-1, 1.5, 2}, {-2, 0, 2}, {-1, -1.5, 2}, {1, -1.5, 2}},
              {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 5}, {0, 5, 6}, {0, 6, 1}}, 0, 100, kBig, {}},
        Shape{"FlatTriangle", {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}}, {{0, 1, 2}}, 0, 100, kBig, {}},
        // A hexagon of values 0 around a peak of 1 at level 0.5.
        Shape{"ClosedAroundAPeak",
              {{0, 0, 1}, {2, 0, 0}, {1, 1.5, 0}, {-1, 1.5, 0}, {-2, 0, 0}, {-1, -1.5, 0}, {1, -1.5, 0}},
              {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 5}, {0, 5, 6}, {0, 6, 1}}, 0.495, 0.5, kBig,
              {{{0.5, 0.75}, {-0.5, 0.75}, {-1, 0}, {-0.5, -0.75}, {0.5, -0.75}, {1, 0}, {0.5, 0.75}}}},
        // Value x on three squares; the filter rejects the node (0, 1),
        // whose triangles go: the line at x = 0.5 stops at their edges.
        Shape{"RejectedNode",
              {{0, 0, 0}, {1, 0, 1}, {0, 1, 100}, {1, 1, 1}, {0, 2, 0}, {1, 2, 1}, {0, 3, 0}, {1, 3, 1}},
              {{0, 1, 3}, {0, 3, 2}, {2, 3, 5}, {2, 5, 4}, {4, 5, 7}, {4, 7, 6}}, 0.49, 1, 10,
              {{{0.5, 0}, {0.5, 0.5}}, {{0.5, 2}, {0.5, 2.5}, {0.5, 3}}}},
        // An infinite value (which the filter lets through) crosses nothing:
        // interpolating towards it would give points that are not numbers.
        Shape{"InfiniteValue",
              {{0, 0, 0}, {1, 0, 1}, {1, 1, 1}, {0, 1, std::numeric_limits<double>::infinity()}},
              {{0, 1, 2}, {0, 2, 3}}, 0.49, 1, std::numeric_limits<double>::infinity(),
              {{{0.5, 0}, {0.5, 0.5}}}}),
    ShapeName);

// Twice the signed area of a closed line.
double ShoelaceArea(const Line& line) {
    double sum = 0;
    // Takes each pair of neighbouring points, so the line must repeat its first point at the end
    // for the closing side to count. An empty line gives 0.
    for (std::size_t i = 0; i + 1 < line.size(); ++i) sum += line[i].x * line[i + 1].y - line[i + 1].x * line[i].y;
    // Halving the sum gives the signed area: the unit square walked counterclockwise sums to 2 and
    // returns 1, and walked clockwise it returns -1.
    return sum / 2;
}

TEST(ContourSourceTopologyTest, TheAccessorsReadTheStoredTopology) {
    auto topology = Build({{0, 0, 1}, {1, 0, 2}, {0, 1, 3}, {1, 1, 4}}, {{0, 1, 2}, {2, 1, 3}});
    ARealBlock xs, ys;
    xs.InsertAt(5, -1);
    ys.InsertAt(6, -1);
    topology->AddNodes(xs, ys);  // a node without a value
    ContourSourceTopology = topology.get();
    // The node added without a value still counts and gets the next index, 4; its value reads as
    // NaN below.
    EXPECT_EQ(ContourTopoVertexCount(), 5);
    EXPECT_EQ(ContourTopoTriangleCount(), 2);
    EXPECT_EQ(ContourTopoVertexValue(3, 1), 4);
    EXPECT_TRUE(std::isnan(ContourTopoVertexValue(4, 1)));
    ARealPoint point;
    // Comparing addresses shows that the accessor fills the caller's point and returns a reference
    // to that same object.
    EXPECT_EQ(&ContourTopoVertexPoint(point, 4), &point);
    EXPECT_EQ(point, ARealPoint(5, 6));
    EXPECT_EQ(ContourTopoTrianglesAroundVertex(1, 1), 2);  // node 1 is in both
    // The triangle added last comes first here, and a position past the last triangle gives -1.
    EXPECT_EQ(ContourTopoNthTriangleAroundVertex(1, 1, 0), 1);
    EXPECT_EQ(ContourTopoNthTriangleAroundVertex(1, 1, 1), 0);
    EXPECT_EQ(ContourTopoNthTriangleAroundVertex(1, 1, 2), -1);
    // Neighbour k lies across the side opposite corner k. Triangle 0 is (0, 1, 2), so neighbour 0
    // is across side 1-2, shared with triangle 1, and neighbour 1 is across side 2-0, which has
    // nothing beyond it.
    EXPECT_EQ(ContourTopoTriangleNeighbour(0, 0), 1);
    EXPECT_EQ(ContourTopoTriangleNeighbour(0, 1), -1);
    EXPECT_EQ(ContourTopoTriangleVertex(1, 2), 3);
    ContourSourceTopology = nullptr;
}

TEST(LinearContoursTest, CirclesOfAParaboloidApproachTheirArea) {
    const double levels[] = {0.25, 0.5};
    // Errors are relative, so 1 means 100 percent and the coarsest grid only has to beat that.
    double lastError[] = {1, 1};
    for (std::int32_t cells : {8, 16, 32, 64}) {
        auto topology = testsupport::GridTopology(-1, 2, cells, [](double x, double y) { return x * x + y * y; });
        // The start is lowered by 0.01 * 0.25 = 0.0025 so that the levels land on 0.25 and 0.5.
        // The count is 0.3025 / 0.25 + 1 = 2.21, cut to 2.
        const Contoured run = Contour(*topology, 0.25 - 0.0025, 0.55, 0.25);
        ASSERT_EQ(run.levels.size(), 2u);
        for (std::size_t j = 0; j < 2; ++j) {
            ASSERT_EQ(run.levels[j].size(), 1u) << cells;
            const Line& line = run.levels[j][0];
            EXPECT_NEAR(line.front().x, line.back().x, 1e-12) << cells;
            EXPECT_NEAR(line.front().y, line.back().y, 1e-12) << cells;
            // The level set x² + y² = level is a circle whose squared radius is the level, so its
            // area is pi times the level.
            const double exact = std::numbers::pi * levels[j];
            // The inner absolute value drops the sign of the area, so the direction in which the
            // line was traced does not matter.
            const double error = std::abs(std::abs(ShoelaceArea(line)) - exact) / exact;
            EXPECT_LT(error, lastError[j]) << cells;
            lastError[j] = error;
        }
    }
    EXPECT_LT(lastError[0], 2e-3);
    EXPECT_LT(lastError[1], 2e-3);
}

// Records what the contouring shows.
class RecordingProgress : public XProgress {
public:
    void SetRange(double, double, double) override {}
    void SetValue(double value, int force) override { values.emplace_back(value, force); }
    void Step(double) override {}
    void Close(int) override {}
    // Never asks for an abort, so the contouring can run through all its levels.
    bool AbortRequested() const override { return false; }
    std::vector<std::pair<double, int>> values;
};

TEST(LinearContoursTest, TheProgressDisplayGetsOneValuePerLevel) {
    auto topology = Ramp();
    RecordingProgress progress;
    ASSERT_EQ(Contour(*topology, 0, 3, 1, AcceptAll(), &progress).code, kContoursDone);
    std::vector<std::pair<double, int>> expected;
    // The levels 0.01, 1.01, 2.01 and 3.01, each with force 0. The vectors are compared with exact
    // equality, so regrouping this sum could change a last bit and fail the test.
    for (int j = 0; j < 4; ++j) expected.emplace_back(0 + 0.01 * 1 + j * 1.0, 0);
    EXPECT_EQ(progress.values, expected);
}

// --- Properties on Delaunay triangulations of random nodes

// Whether p lies on a boundary edge of the topology (an edge without a
// neighbour), within a tolerance.
bool OnBoundary(const XTopologyHandler& topology, const ARealPoint& p) {
    for (std::int32_t t = 0; t < topology.TriangleCount(); ++t) {
        for (std::int32_t k = 0; k < 3; ++k) {
            if (topology.TriangleNeighbour(t, k) >= 0) continue;
            // Side k is opposite corner k, so its ends are the two other corners.
            const ARealPoint a = topology.VertexPoint(topology.TriangleVertex(t, (k + 1) % 3));
            const ARealPoint b = topology.VertexPoint(topology.TriangleVertex(t, (k + 2) % 3));
            // The cross product is the distance of p from the line through a and b times the
            // side's length, which is why its tolerance grows with the squared length. The dot
            // product runs from 0 at a to the squared length at b, so it tells whether p lies
            // between the ends.
            const double cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
            const double dot = (p.x - a.x) * (b.x - a.x) + (p.y - a.y) * (b.y - a.y);
            const double length2 = a.SquaredDistance(b);
            if (std::abs(cross) <= 1e-12 * length2 + 1e-15 && dot >= -1e-12 && dot <= length2 * (1 + 1e-12)) return true;
        }
    }
    return false;
}

class LinearContourProperties : public testing::TestWithParam<std::int32_t> {};

// Linear interpolation reproduces a plane on each triangle, so the pieces of a level join into one
// straight line that runs from hull to hull, whatever the triangulation.
TEST_P(LinearContourProperties, APlaneGivesOneStraightLinePerLevel) {
    const std::int32_t n = GetParam();
    // A seed derived from the node count gives the same plane on each run, so a failure can be
    // repeated.
    std::mt19937_64 engine(static_cast<std::uint64_t>(n) * 7919);
    std::uniform_real_distribution<double> coefficient(-3, 3);
    const double a = coefficient(engine);
    const double b = coefficient(engine);
    const double c = coefficient(engine);
    auto topology = testsupport::DelaunayTopology(testsupport::RandomNodes(n, static_cast<std::uint64_t>(n)),
                                                  [&](double x, double y) { return a * x + b * y + c; });
    ASSERT_NE(topology, nullptr);
    // Levels inside the range of the plane over the unit square.
    const double low = c + std::min(a, 0.0) + std::min(b, 0.0);
    // A plane takes its extremes over the square at corners: a = 2, b = -1, c = 0 gives low -1 and
    // high 2.
    const double high = c + std::max(a, 0.0) + std::max(b, 0.0);
    const double step = (high - low) / 7;
    // The range from low + 0.5 step to low + 6 step gives 5.5 + 1 = 6.5, cut to 6 levels, well
    // away from a whole number. They lie from 0.51 to 5.51 steps above low, which keeps them off
    // the extreme corners, where random nodes may not reach.
    const Contoured run = Contour(*topology, low + step / 2, high - step, step);
    ASSERT_EQ(run.code, kContoursDone);
    ASSERT_EQ(run.levels.size(), 6u);
    for (std::size_t j = 0; j < run.levels.size(); ++j) {
        const double level = low + step / 2 + 0.01 * step + static_cast<double>(j) * step;
        ASSERT_EQ(run.levels[j].size(), 1u) << "level " << j;
        const Line& line = run.levels[j][0];
        // Rounding errors grow with the size of the terms, so the tolerance is scaled by their
        // sum; x and y are at most 1 here.
        const double scale = std::abs(a) + std::abs(b) + std::abs(c) + std::abs(level);
        for (const ARealPoint& p : line) ASSERT_NEAR(a * p.x + b * p.y + c, level, 1e-12 * scale) << j;
        EXPECT_TRUE(OnBoundary(*topology, line.front())) << j;
        EXPECT_TRUE(OnBoundary(*topology, line.back())) << j;
    }
}

struct Segment {
    ARealPoint p, q;
    // Swapping the ends gives the same value, so it can serve as a sort key for segments of
    // unknown direction.
    double MidX() const { return (p.x + q.x) / 2; }
};

bool Close(const ARealPoint& a, const ARealPoint& b) {
    return std::abs(a.x - b.x) <= 1e-12 && std::abs(a.y - b.y) <= 1e-12;
}

// A traced line may run through a triangle in either direction, so both pairings of the ends count
// as equal.
bool SameSegment(const Segment& a, const Segment& b) {
    return (Close(a.p, b.p) && Close(a.q, b.q)) || (Close(a.p, b.q) && Close(a.q, b.p));
}

TEST_P(LinearContourProperties, RandomValuesGiveTheSegmentsOfEveryCrossedTriangle) {
    const std::int32_t n = GetParam();
    std::mt19937_64 engine(static_cast<std::uint64_t>(n) * 104729);
    std::uniform_real_distribution<double> unit(0, 1);
    auto topology = testsupport::DelaunayTopology(testsupport::RandomNodes(n, static_cast<std::uint64_t>(n) + 1),
                                                  [&](double, double) { return unit(engine); });
    ASSERT_NE(topology, nullptr);
    // 0.95 / 0.1 + 1 = 10.5 is cut to 10 levels, 0.001 to 0.901.
    const Contoured run = Contour(*topology, 0, 0.95, 0.1);
    ASSERT_EQ(run.levels.size(), 10u);
    std::vector<Segment> traced;
    for (const Level& level : run.levels) {
        for (const Line& line : level) {
            for (std::size_t i = 0; i + 1 < line.size(); ++i) traced.push_back({line[i], line[i + 1]});
        }
    }
    // Each triangle crossed by a level, on its own.
    std::vector<Segment> plain;
    for (std::int32_t j = 0; j < 10; ++j) {
        const double level = 0 + 0.01 * 0.1 + j * 0.1;
        for (std::int32_t t = 0; t < topology->TriangleCount(); ++t) {
            std::vector<ARealPoint> crossings;
            for (std::int32_t k = 0; k < 3; ++k) {
                const std::int32_t na = topology->TriangleVertex(t, k);
                const std::int32_t nb = topology->TriangleVertex(t, (k + 1) % 3);
                const double za = *topology->VertexValue(na, 1);
                const double zb = *topology->VertexValue(nb, 1);
                // A value equal to the level counts as above it, the same rule the hand-made
                // shapes expect. Past this line za and zb differ, so the division below is never
                // by zero. For za = 0.2, zb = 0.6 and level 0.301, s is 0.101 / 0.4 = 0.2525.
                if ((za < level) == (zb < level)) continue;
                const double s = (level - za) / (zb - za);
                const ARealPoint pa = topology->VertexPoint(na);
                const ARealPoint pb = topology->VertexPoint(nb);
                crossings.push_back({pa.x + s * (pb.x - pa.x), pa.y + s * (pb.y - pa.y)});
            }
            // Going once around three corners the side changes an even number of times, so a
            // triangle has either no crossing or two.
            if (crossings.size() == 2) plain.push_back({crossings[0], crossings[1]});
        }
    }
    // Every traced segment matches a plain one not matched before.
    ASSERT_EQ(traced.size(), plain.size());
    auto byMidX = [](const Segment& a, const Segment& b) { return a.MidX() < b.MidX(); };
    std::sort(plain.begin(), plain.end(), byMidX);
    // Each plain segment may be used once. With the equal sizes asserted above, this makes the
    // matching one to one, so neither a doubled nor a missing segment can slip through.
    std::vector<bool> used(plain.size(), false);
    for (const Segment& segment : traced) {
        // The ordering looks only at MidX, so the probe's y values are irrelevant. Ends that agree
        // within 1e-12 have midpoints that do too, so the search starts that far below and stops
        // that far above.
        auto it = std::lower_bound(plain.begin(), plain.end(), Segment{{segment.MidX() - 1e-12, 0}, {segment.MidX() - 1e-12, 0}}, byMidX);
        bool matched = false;
        for (; it != plain.end() && it->MidX() <= segment.MidX() + 1e-12 && !matched; ++it) {
            const auto i = static_cast<std::size_t>(it - plain.begin());
            matched = !used[i] && SameSegment(*it, segment);
            if (matched) used[i] = true;
        }
        ASSERT_TRUE(matched) << segment.p.x << " " << segment.p.y << " " << segment.q.x << " " << segment.q.y;
    }
}

std::string NodeCountName(const testing::TestParamInfo<std::int32_t>& info) {
    return std::to_string(info.param) + "Nodes";
}

// Both property tests run at each of these node counts.
INSTANTIATE_TEST_SUITE_P(Sizes, LinearContourProperties, testing::Values(100, 1000, 20000), NodeCountName);

}  // namespace
