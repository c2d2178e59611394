// The drawn lines of smooth contouring are level lines of one surface: no
// line crosses or touches itself or another line of its level, no two
// levels meet (CheckContourLines), every open line ends on the hull, and a
// level that closes in the surface is drawn closed.
//
// Node sets where they did: a strip along the hull whose lowest level closes
// a few hundredths of its width below the long side (the slivers under the
// long hull sides were left out and the level cut open there), a long strip
// whose lines reached the hull where the field does not reach their level,
// small sets whose walks across large triangles jumped across other levels,
// and sets of many shapes drawn at random.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "geometry/ComputeAlgorithm626Contours.h"
#include "geometry/ContourLinesCheck.h"
#include "geometry/ContourSourceTopology.h"
#include "tests/support/ContourLevels.h"
#include "tests/support/ContourShape.h"
#include "tests/support/SmoothFields.h"
#include "tests/support/TriangulatedNodes.h"

namespace {

using testsupport::ContourLevel;
using testsupport::ContourLine;
using Field = std::function<double(double, double)>;

struct Drawn {
    std::vector<ContourLevel> levels;
    std::unique_ptr<ATopologyHandler> topology;
};

// The smooth lines of the nodes at min, min + step, ... up to max.
Drawn Draw(const testsupport::NodeSet& nodes, const std::vector<double>& values, double min, double max, double step) {
    Drawn drawn;
    std::size_t next = 0;
    drawn.topology = testsupport::DelaunayTopology(nodes, [&](double, double) { return values[next++]; });
    if (!drawn.topology) return drawn;
    ContourSourceTopology = drawn.topology.get();
    APtrBlock result;
    EXPECT_EQ(ComputeAlgorithm626Contours(min, max + 1e-6 * step, step, result, 1, testsupport::AcceptAllValues(),
                                          nullptr),
              kSmoothContoursDone);
    ContourSourceTopology = nullptr;
    drawn.levels = testsupport::TakeContourLevels(result);
    return drawn;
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

// n nodes uniform at random on [x0, x0 + length] × [0, 1].
testsupport::NodeSet Strip(std::uint64_t seed, double x0, double length, std::int32_t n) {
    std::mt19937_64 engine(seed);
    std::uniform_real_distribution<double> along(x0, x0 + length), across(0, 1);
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
// function).
struct SmallSet {
    const char* name;
    std::vector<double> xyz;
    double min, max, step;
};

const SmallSet kSmallSets[] = {
    {"Hill8",
     {0.63696168732145431,  0.54362499146542287, 0.0675747787758052,    0.26978671376387031,  0.93507242378776823,
      8.4454183594500932e-05, 0.040973523936194689, 0.81585355412153215, 0.00011864256878369262, 0.016527635528529094,
      0.0027385001701480949, 0.047831704659534631, 0.81327023920027242, 0.85740427658756935, 0.00022543165837660695,
      0.91275557727772172,  0.033585575305464355, 0.11250860968111817,   0.60663577576717986,  0.72965544642994407,
      0.0061091683765013048, 0.7294965609839984,   0.17565562060255901,  0.4819545059398887},
     0.021987638354335148, 0.43814813759840743, 0.043806368341481293},
    {"Franke20",
     {0.86479758701658649, 0.24827919488667194, 0.48306416820357345,  0.855302514932059,   0.77668615600086843,
      0.080305655603157139, 0.81102339878434215, 0.97922828918956262, 0.069036413019003248, 0.26144636141647659,
      0.53834323407629003, 0.42925525978735535,  0.077199457718421405, 0.73715022262078356, 0.33192522966508042,
      0.94646578044606333, 0.99276068884836266,  0.043757109987844468, 0.61379169104710185, 0.03012749637532397,
      0.33808307591508541, 0.00263075362629972,  0.59897765236677125, 0.40340492653422999,  0.91040717806583782,
      0.96729527779158664, 0.050731978277675525, 0.9848034752375554,  0.11733657384331686,  0.16546963068665976,
      0.28629660416617042, 0.22310149499392029,  1.1207031235309497,  0.81366112303897953,  0.5502283889833729,
      0.28857115010891554, 0.082407943881308232, 0.72232731071979595, 0.33616269656118336,  0.43828004730342141,
      0.55275241539482933, 0.29742238598484189,  0.81770377474480749, 0.5477017956423661,   0.29055812967976802,
      0.40873333268977363, 0.051538829474361503, 0.62636187328012982, 0.5177497071869771,   0.73922971219474332,
      0.071811601374714401, 0.11703988347506633, 0.32070150992281876, 0.95921421568090093,  0.8140065192501118,
      0.073961873791405175, 0.27935513745492424, 0.4978674083325122,  0.9584683194126471,   0.14391750908198803},
     0.092709201512531064, 1.0227989404815765, 0.097904183049373206},
    {"OtherFranke20",
     {0.39930576921757277, 0.12627089153186732, 0.73515493571376167,   0.71741467928821612, 0.62616611101644282,
      0.20610980578472263, 0.28082332803600341, 0.78709181068609657,   0.23767753531004907, 0.082724917998116321,
      0.0074010393245597106, 0.83217522990693349, 0.96977131929285976, 0.92104382721437483, 0.043159376353693699,
      0.56392674536795206, 0.13063117741306152,  0.42974923213179594,  0.64432096215124646, 0.37570607272285461,
      0.53717792726805369, 0.57687146350260909,  0.5506985468849066,   0.27973311530213135, 0.47536096972993602,
      0.60825544382182128, 0.23126329763896558,  0.122401989847857,    0.54942860884312239, 0.44836467730872775,
      0.31359612122321812, 0.38771987661228691,  0.72500799902341129,  0.73620858268499201, 0.88031621716893915,
      0.094824706255368638, 0.90738903304833163, 0.3966226006308633,   0.41361231803190446, 0.8886019451763878,
      0.87351565823839739, 0.060310488062215797, 0.9483208818699419,   0.32988337239472598, 0.35626506022954951,
      0.025403921371643712, 0.62571952336855408, 0.38736190251570013,  0.73803858519912102, 0.84981782193918731,
      0.09796081814414942, 0.67260007656848797,  0.11982762900615784,  0.38947835391021002, 0.62518764048902176,
      0.17089799748489698, 0.44689228405681414,  0.63762418791306563,  0.7282635027404526,  0.14590173338647502},
     0.079023733333386414, 0.76044651594754797, 0.071728713959385432},
};

class SmallSets : public testing::TestWithParam<SmallSet> {};

TEST_P(SmallSets, DrawNoCrossingOrMeeting) {
    const SmallSet& c = GetParam();
    testsupport::NodeSet nodes;
    std::vector<double> values;
    for (std::size_t k = 0; k + 2 < c.xyz.size(); k += 3) {
        nodes.x.push_back(c.xyz[k]);
        nodes.y.push_back(c.xyz[k + 1]);
        values.push_back(c.xyz[k + 2]);
    }
    ExpectLevelLines(Draw(nodes, values, c.min, c.max, c.step), c.name);
}

INSTANTIATE_TEST_SUITE_P(Sets, SmallSets, testing::ValuesIn(kSmallSets),
                         [](const testing::TestParamInfo<SmallSet>& info) { return std::string(info.param.name); });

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
