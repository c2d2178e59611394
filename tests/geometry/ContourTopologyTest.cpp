// The shape of both contouring methods' lines on analytic fields: closed
// lines closed exactly, the number of lines per level that of the true
// field, no segment twice, no crossing within a level, no contact between
// levels and open ends on the hull, near the origin and at map coordinates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "geometry/ComputeAlgorithm626Contours.h"
#include "geometry/ComputeLinearContours.h"
#include "geometry/ContourSourceTopology.h"
#include "tests/support/ContourLevels.h"
#include "tests/support/ContourShape.h"
#include "tests/support/TriangulatedNodes.h"

namespace {

using Line = testsupport::ContourLine;
using Level = testsupport::ContourLevel;

std::vector<Level> Linear(XTopologyHandler& topology, double min, double max, double step) {
    ContourSourceTopology = &topology;
    APtrBlock result;
    EXPECT_EQ(ComputeLinearContours(min, max, step, result, testsupport::AcceptAllValues(), nullptr), kContoursDone);
    ContourSourceTopology = nullptr;
    return testsupport::TakeContourLevels(result);
}

std::vector<Level> Smooth(XTopologyHandler& topology, double min, double max, double step) {
    ContourSourceTopology = &topology;
    APtrBlock result;
    EXPECT_EQ(ComputeAlgorithm626Contours(min, max, step, result, 1, testsupport::AcceptAllValues(), nullptr),
              kSmoothContoursDone);
    ContourSourceTopology = nullptr;
    return testsupport::TakeContourLevels(result);
}

double Hill(double x, double y) { return std::exp(-((x - 0.5) * (x - 0.5) + (y - 0.45) * (y - 0.45)) / 0.05); }

// A field, its levels (each method's own rule for them) and how many closed
// and open lines the true field has at each.
struct FieldCase {
    const char* name;
    std::int32_t nodes;
    // The field at (x, y) of the unit square, given the level values the
    // method will use (to put values exactly on them).
    std::function<double(double, double, const std::vector<double>&)> field;
    double min, max, step;
    int closedPerLevel, openPerLevel;
    // Only the levels up to the middle one have lines.
    bool upToTheMiddle = false;
    // Values on the levels over areas: the smooth method's quintic rises
    // and dips between such nodes, and its own level sets hold small extra
    // rings there; only their closure is checked.
    bool smoothClosureOnly = false;
    // 50 more nodes rounded onto a slanted line, which makes slivers.
    bool slantedLine = false;
};

// The levels ComputeLinearContours and ComputeAlgorithm626Contours use.
std::vector<double> LinearLevels(double min, double max, double step) {
    std::vector<double> levels;
    const auto count = static_cast<std::int32_t>((max - min) / step + 1);
    for (std::int32_t j = 0; j < count; ++j) levels.push_back(min + 0.01 * step + j * step);
    return levels;
}

std::vector<double> SmoothLevels(double min, double max, double step) {
    std::vector<double> levels;
    for (double level = min; level < max; level += step) levels.push_back(level);
    return levels;
}

// The hill with every value within a third of a step of a level put on it.
double SnappedHill(double x, double y, const std::vector<double>& levels) {
    const double value = Hill(x, y);
    for (double level : levels) {
        if (std::abs(value - level) < 0.025) return level;
    }
    return value;
}

// The hill cut flat at its middle level.
double ClippedHill(double x, double y, const std::vector<double>& levels) {
    return std::min(Hill(x, y), levels[levels.size() / 2]);
}

class ContourTopologyTest : public testing::TestWithParam<std::tuple<FieldCase, bool, bool>> {};

TEST_P(ContourTopologyTest, LinesHaveTheShapeOfTheTrueField) {
    const auto& [field, smooth, map] = GetParam();
    const double x0 = map ? 5e5 : 0;
    const double y0 = map ? 5.7e6 : 0;
    testsupport::NodeSet nodes = testsupport::RandomNodes(field.nodes, 2026);
    if (field.slantedLine) {
        for (int k = 0; k < 50; ++k) {
            const double x = 0.1 + 0.016 * k + 0.0003;
            nodes.x.push_back(x);
            nodes.y.push_back(std::round((0.3 + 0.37 * x) * 1000) / 1000);
        }
    }
    const std::vector<double> levels =
        smooth ? SmoothLevels(field.min, field.max, field.step) : LinearLevels(field.min, field.max, field.step);
    std::vector<double> values;
    for (std::int32_t i = 0; i < nodes.Count(); ++i) values.push_back(field.field(nodes.x[i], nodes.y[i], levels));
    for (double& x : nodes.x) x += x0;
    for (double& y : nodes.y) y += y0;
    std::int32_t next = 0;
    auto topology = testsupport::DelaunayTopology(nodes, [&](double, double) { return values[next++]; });
    ASSERT_NE(topology, nullptr);
    const std::vector<Level> lines = smooth ? Smooth(*topology, field.min, field.max, field.step)
                                            : Linear(*topology, field.min, field.max, field.step);
    ASSERT_EQ(lines.size(), levels.size());
    const testsupport::ContourShape shape = testsupport::InspectContours(lines, *topology);
    EXPECT_EQ(shape.openEndsOffHull, 0);
    EXPECT_EQ(shape.segmentsTwice, 0);
    if (smooth && field.smoothClosureOnly) {
        for (std::size_t j = 0; j < levels.size(); ++j) EXPECT_EQ(shape.open[j], field.openPerLevel) << levels[j];
        return;
    }
    for (std::size_t j = 0; j < levels.size(); ++j) {
        const bool lines = !field.upToTheMiddle || j <= levels.size() / 2;
        EXPECT_EQ(shape.closed[j], lines ? field.closedPerLevel : 0) << "level " << levels[j];
        EXPECT_EQ(shape.open[j], lines ? field.openPerLevel : 0) << "level " << levels[j];
    }
    EXPECT_EQ(shape.crossingsWithinLevel, 0);
    EXPECT_EQ(shape.contactsBetweenLevels, 0);
}

const FieldCase kFields[] = {
    // Twelve rings, well inside the square.
    {"Hill", 2000, [](double x, double y, const std::vector<double>&) { return Hill(x, y); }, 0.1, 0.92, 0.075, 1,
     0},
    {"HillAt10000Nodes", 10000, [](double x, double y, const std::vector<double>&) { return Hill(x, y); }, 0.1,
     0.92, 0.075, 1, 0},
    // Many nodes exactly at a level: each ring stays whole and is traced
    // once.
    {"NodesAtLevels", 2000, SnappedHill, 0.1, 0.92, 0.075, 1, 0, false, true},
    // A flat top at the middle level: its boundary, once.
    {"FlatTopAtALevel", 2000, ClippedHill, 0.1, 0.92, 0.075, 1, 0, true, true},
    // Slivers along a line of nearly collinear nodes through the rings.
    {"NearlyCollinearNodes", 2000, [](double x, double y, const std::vector<double>&) { return Hill(x, y); }, 0.1,
     0.92, 0.075, 1, 0, false, false, true},
    // A saddle: two open lines per level, none closed.
    {"Saddle", 2000, [](double x, double y, const std::vector<double>&) { return (x - 0.5) * (y - 0.47); }, 0.02,
     0.2, 0.04, 0, 2},
};

std::string CaseName(const testing::TestParamInfo<std::tuple<FieldCase, bool, bool>>& info) {
    return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "Smooth" : "Linear") +
           (std::get<2>(info.param) ? "AtMapCoordinates" : "");
}

INSTANTIATE_TEST_SUITE_P(Fields, ContourTopologyTest,
                         testing::Combine(testing::ValuesIn(kFields), testing::Bool(), testing::Bool()), CaseName);

}  // namespace

namespace {

TEST(ContourTopologyTest, NodesRoundedOntoASlantedLineGiveLinesThatNeitherCrossNorTouch) {
    // 50 nodes alone, rounded onto a slanted line: a strip of slivers, some
    // without width.  Neither method's lines cross or touch.
    for (const double shift : {0.0, 5e5}) {
        testsupport::NodeSet nodes;
        for (int k = 0; k < 50; ++k) {
            const double x = 0.1 + 0.016 * k + 0.0003;
            nodes.x.push_back(x + shift);
            nodes.y.push_back(std::round((0.3 + 0.37 * x) * 1000) / 1000 + 11.4 * shift);
        }
        auto topology = testsupport::DelaunayTopology(
            nodes, [shift](double x, double y) { return Hill(x - shift, y - 11.4 * shift); });
        ASSERT_NE(topology, nullptr);
        const testsupport::ContourShape linear =
            testsupport::InspectContours(Linear(*topology, 0.1, 0.92, 0.075), *topology);
        const testsupport::ContourShape smooth =
            testsupport::InspectContours(Smooth(*topology, 0.1, 0.92, 0.075), *topology);
        for (const testsupport::ContourShape& shape : {linear, smooth}) {
            EXPECT_EQ(shape.crossingsWithinLevel, 0) << shift;
            EXPECT_EQ(shape.contactsBetweenLevels, 0) << shift;
            EXPECT_EQ(shape.openEndsOffHull, 0) << shift;
            EXPECT_EQ(shape.segmentsTwice, 0) << shift;
        }
        // Each ring of the hill crosses the strip: one or two open lines
        // (one where a long side on the hull, which knows only its ends'
        // data, stays below the level), none closed.
        ASSERT_EQ(smooth.open.size(), 11u);
        for (std::size_t j = 0; j < smooth.open.size(); ++j) {
            EXPECT_GE(smooth.open[j], 1) << shift << " level " << j;
            EXPECT_LE(smooth.open[j], 2) << shift << " level " << j;
            EXPECT_EQ(smooth.closed[j], 0) << shift << " level " << j;
        }
    }
}

// The largest distance of the lines' points inside [0.1, 0.9]² from the true
// level sets, to first order (the value's error over the slope).
double LargestDistance(const std::vector<Level>& lines, const std::vector<double>& levels,
                       const std::function<double(double, double)>& f) {
    double largest = 0;
    for (std::size_t j = 0; j < lines.size(); ++j) {
        for (const Line& line : lines[j]) {
            for (const ARealPoint& p : line) {
                if (p.x < 0.1 || p.x > 0.9 || p.y < 0.1 || p.y > 0.9) continue;
                const double h = 1e-6;
                const double slope = std::hypot((f(p.x + h, p.y) - f(p.x - h, p.y)) / (2 * h),
                                                (f(p.x, p.y + h) - f(p.x, p.y - h)) / (2 * h));
                largest = std::max(largest, std::abs(f(p.x, p.y) - levels[j]) / slope);
            }
        }
    }
    return largest;
}

TEST(ContourAccuracyTest, SmoothLinesAreCloserToTheTrueOnesThanStraightOnes) {
    // A hill and a saddle at 1 000 and 10 000 random nodes: the smooth
    // lines' largest distance from the true level set falls at least as
    // fast as the straight lines', and is at least three times smaller.
    const std::function<double(double, double)> fields[] = {
        Hill, [](double x, double y) { return (x - 0.5) * (y - 0.47); }};
    const double ranges[][3] = {{0.1, 0.9, 0.075}, {-0.18, 0.2, 0.04}};
    for (int which = 0; which < 2; ++which) {
        const auto& f = fields[which];
        const double* range = ranges[which];
        double last[2] = {0, 0};
        for (const std::int32_t count : {1000, 10000}) {
            auto topology = testsupport::DelaunayTopology(testsupport::RandomNodes(count, 56), f);
            ASSERT_NE(topology, nullptr);
            const double linear = LargestDistance(Linear(*topology, range[0], range[1], range[2]),
                                                  LinearLevels(range[0], range[1], range[2]), f);
            const double smooth = LargestDistance(Smooth(*topology, range[0], range[1], range[2]),
                                                  SmoothLevels(range[0], range[1], range[2]), f);
            EXPECT_LT(3 * smooth, linear) << which << " " << count;
            if (last[0] > 0) {
                EXPECT_LT(smooth / last[1], linear / last[0]) << which << " " << count;
            }
            last[0] = linear;
            last[1] = smooth;
        }
    }
}

}  // namespace
