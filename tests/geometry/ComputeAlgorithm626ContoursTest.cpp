#include "geometry/ComputeAlgorithm626Contours.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "geometry/AContourPieceCollector.h"
#include "geometry/ComputeLinearContours.h"
#include "geometry/ContourSourceTopology.h"
#include "geometry/TriangleNeighbourhood.h"
#include "geometry/XValueFilter.h"
#include "tests/support/ContourLevels.h"
#include "tests/support/SmoothFields.h"
#include "tests/support/TriangulatedNodes.h"

namespace {

using Line = testsupport::ContourLine;
using Level = testsupport::ContourLevel;
using AcceptAll = testsupport::AcceptAllValues;

class RejectAll : public XValueFilter {
public:
    bool Accepts(const double*) const override { return false; }
};

struct Smooth {
    std::int32_t code = -99;
    std::vector<Level> levels;
};

Smooth Contour(XTopologyHandler& topology, double min, double max, double step, std::int32_t layerTriangles = 1,
               const XValueFilter& filter = AcceptAll()) {
    ContourSourceTopology = &topology;
    APtrBlock result;
    Smooth run;
    run.code = ComputeAlgorithm626Contours(min, max, step, result, layerTriangles, filter, nullptr);
    run.levels = testsupport::TakeContourLevels(result);
    ContourSourceTopology = nullptr;
    return run;
}

TEST(SmoothContoursTest, LevelsStepFromMinWhileBelowMax) {
    auto topology = testsupport::GridTopology(0, 1, 4, [](double x, double) { return x; });
    const Smooth run = Contour(*topology, 0, 1 + 1e-6, 0.25);
    EXPECT_EQ(run.code, kSmoothContoursDone);
    EXPECT_EQ(run.levels.size(), 5u);
    const Smooth none = Contour(*topology, 0, 1 + 1e-6, 0.25, 1, RejectAll());
    EXPECT_EQ(none.code, kSmoothContoursNoNode);
    ASSERT_EQ(none.levels.size(), 5u);
    for (const Level& level : none.levels) EXPECT_TRUE(level.empty());
    for (double step : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_EQ(Contour(*topology, 0, 1, step).code, kSmoothContoursFailed) << step;
    }
}

// The joining compares points relatively, the root search absolutely (at
// most 0.001): the meshes below lie where map coordinates do.
TEST(SmoothContoursTest, APlaneGivesOneStraightLinePerLevel) {
    testsupport::NodeSet nodes = testsupport::RandomNodes(300, 626);
    for (double& x : nodes.x) x = 1000 + 100 * x;
    for (double& y : nodes.y) y = 1000 + 100 * y;
    auto topology = testsupport::DelaunayTopology(nodes, [](double x, double y) { return 2 * x - 3 * y + 1; });
    ASSERT_NE(topology, nullptr);
    // With the layer's triangles and with the routine's own.
    for (std::int32_t layerTriangles : {1, 0}) {
        const Smooth run = Contour(*topology, -1250, -849, 50, layerTriangles);
        ASSERT_EQ(run.code, kSmoothContoursDone);
        ASSERT_EQ(run.levels.size(), 9u);
        const double tolerance = 2 * 0.001 * std::sqrt(13.0);
        for (std::size_t j = 0; j < run.levels.size(); ++j) {
            const double level = -1250 + 50 * static_cast<double>(j);
            ASSERT_EQ(run.levels[j].size(), 1u) << j << " " << layerTriangles;
            for (const ARealPoint& p : run.levels[j][0]) {
                ASSERT_NEAR(2 * p.x - 3 * p.y + 1, level, tolerance) << j << " " << layerTriangles;
            }
        }
    }
}

// The algorithm's own triangulation takes one node at each place.  Where
// nodes repeat a place (a mesh whose parts were detached along a line keeps
// a node of each part there), it drew nothing and reported the run done.
// Nodes at one place with one value are one node; with different values
// the run stops naming the place, and the levels stay empty.
TEST(SmoothContoursTest, NodesAtOnePlaceAreOneNodeOrNamed) {
    for (const double offset : {0.0, 5e5}) {
        SCOPED_TRACE(offset);
        testsupport::NodeSet nodes = testsupport::RandomNodes(60, 17);
        for (double& x : nodes.x) x += offset;
        auto field = [offset](double x, double y) { return std::sin(5 * (x - offset)) + y * y; };
        auto single = testsupport::DelaunayTopology(nodes, field);
        ASSERT_NE(single, nullptr);
        const Smooth alone = Contour(*single, -1, 2, 0.25, 0);
        ASSERT_EQ(alone.code, kSmoothContoursDone);
        std::size_t lines = 0;
        for (const Level& level : alone.levels) lines += level.size();
        ASSERT_GT(lines, 0u);
        // Nodes 7 and 30 again, with their own values: the same lines.
        auto twice = testsupport::DelaunayTopology(nodes, field);
        for (const std::int32_t k : {7, 30}) twice->AddNode({nodes.x[k], nodes.y[k]}, field(nodes.x[k], nodes.y[k]));
        const Smooth merged = Contour(*twice, -1, 2, 0.25, 0);
        EXPECT_EQ(merged.code, kSmoothContoursDone);
        EXPECT_EQ(merged.levels, alone.levels);
        EXPECT_EQ(LastRepeatedContourNodes().places, 0);
        // Node 30 again with another value, and node 7 with its own.
        auto differ = testsupport::DelaunayTopology(nodes, field);
        differ->AddNode({nodes.x[7], nodes.y[7]}, field(nodes.x[7], nodes.y[7]));
        differ->AddNode({nodes.x[30], nodes.y[30]}, 4.5);
        const Smooth named = Contour(*differ, -1, 2, 0.25, 0);
        EXPECT_EQ(named.code, kSmoothContoursRepeatedNodes);
        ASSERT_EQ(named.levels.size(), 12u);
        for (const Level& level : named.levels) EXPECT_TRUE(level.empty());
        const ARepeatedContourNodes& repeated = LastRepeatedContourNodes();
        EXPECT_EQ(repeated.places, 1);
        EXPECT_EQ(repeated.at, ARealPoint(nodes.x[30], nodes.y[30]));
        EXPECT_EQ(repeated.first, field(nodes.x[30], nodes.y[30]));
        EXPECT_EQ(repeated.second, 4.5);
        // Over the layer's triangles the repeated nodes are simply not used.
        EXPECT_EQ(Contour(*differ, -1, 2, 0.25, 1).code, kSmoothContoursDone);
        EXPECT_EQ(LastRepeatedContourNodes().places, 0);
    }
}

struct Triangulated {
    std::int32_t nt = -1;
    std::int32_t nl = -1;
    std::vector<std::int32_t> ipt;
};

Triangulated Triangulate(const std::vector<double>& x, const std::vector<double>& y) {
    const auto n = static_cast<std::int32_t>(x.size());
    const auto size = static_cast<std::size_t>(n);
    Triangulated t;
    t.ipt.assign(std::max<std::size_t>(6 * size, 15) - 15 + 1, 0);
    std::vector<std::int32_t> ipl(6 * size + 1), iwl(18 * size + 1), iwp(size + 1);
    std::vector<double> wk(size + 1);
    TriangulateAkima(n, x.data(), y.data(), t.nt, t.ipt.data(), t.nl, ipl.data(), iwl.data(), iwp.data(), wk.data());
    return t;
}

TEST(TriangulateAkimaTest, RandomNodesGiveALocallyMaxMinAngleTriangulation) {
    for (std::int32_t n : {4, 50, 400}) {
        const testsupport::NodeSet nodes = testsupport::RandomNodes(n, 526 + n);
        const Triangulated t = Triangulate(nodes.x, nodes.y);
        ASSERT_EQ(t.nt, 2 * n - t.nl - 2) << n;
        // Every edge, with the apexes of the triangles on it.
        std::map<std::pair<std::int32_t, std::int32_t>, std::vector<std::int32_t>> apexes;
        for (std::int32_t k = 0; k < t.nt; ++k) {
            const std::int32_t* c = &t.ipt[3 * static_cast<std::size_t>(k)];
            const double area = (nodes.x[c[1] - 1] - nodes.x[c[0] - 1]) * (nodes.y[c[2] - 1] - nodes.y[c[0] - 1]) -
                                (nodes.x[c[2] - 1] - nodes.x[c[0] - 1]) * (nodes.y[c[1] - 1] - nodes.y[c[0] - 1]);
            ASSERT_GT(area, 0) << n << " " << k;
            for (int e = 0; e < 3; ++e) {
                const std::int32_t a = c[e], b = c[(e + 1) % 3];
                apexes[{std::min(a, b), std::max(a, b)}].push_back(c[(e + 2) % 3]);
            }
        }
        std::int32_t border = 0;
        for (const auto& [edge, sides] : apexes) {
            ASSERT_LE(sides.size(), 2u);
            if (sides.size() == 1) {
                ++border;
                continue;
            }
            EXPECT_EQ(ExchangeTest(nodes.x.data(), nodes.y.data(), sides[0], sides[1], edge.first, edge.second), 0);
        }
        EXPECT_EQ(border, t.nl) << n;
    }
}

TEST(SmoothContoursTest, TheSurfaceOfThePublishedTestDataGivesThePrintedValues) {
    // The 30 nodes of Akima's test program; the surface that the contouring
    // builds on its own triangulation, evaluated at the program's 6 × 5 grid,
    // gives the values it prints, to their two decimals.
    const std::vector<double> x = {11.16, 24.20, 19.85, 10.35, 19.72, 0.00,  20.87, 19.99, 10.28, 4.51,
                                   0.00,  16.70, 6.08,  25.00, 14.90, 0.00,  9.66,  5.22,  11.77, 15.10,
                                   25.00, 25.00, 14.59, 15.20, 5.23,  2.14,  0.51,  25.00, 21.67, 3.31};
    const std::vector<double> y = {1.24,  16.23, 10.72, 4.11,  1.39, 20.00, 20.00, 4.62,  15.16, 20.00,
                                   4.48,  19.65, 4.58,  11.87, 3.12, 0.00,  20.00, 14.66, 10.47, 17.19,
                                   3.87,  0.00,  8.71,  0.00,  10.72, 15.03, 8.37,  20.00, 14.36, 0.13};
    const std::vector<double> z = {22.15, 2.83,  7.97,  22.33, 16.83, 34.60, 5.74,  14.72, 21.59, 15.61,
                                   61.77, 6.31,  35.74, 4.40,  21.70, 58.20, 4.73,  40.36, 13.62, 12.57,
                                   8.74,  12.00, 14.81, 21.60, 26.50, 53.10, 49.43, 0.60,  5.52,  44.08};
    const double printed[5][6] = {{58.20, 39.55, 26.90, 21.71, 17.68, 12.00},
                                  {61.58, 39.39, 22.04, 21.29, 14.36, 8.04},
                                  {59.18, 27.39, 16.78, 13.25, 8.59, 5.36},
                                  {52.82, 40.27, 22.76, 16.61, 7.40, 2.88},
                                  {34.60, 14.05, 4.12, 3.17, 6.31, 0.60}};
    const auto n = static_cast<std::int32_t>(x.size());
    std::vector<double> wk(5 * x.size());
    std::vector<std::int32_t> iwk(31 * x.size());
    const double level = 1000;  // crosses nothing: only the preparation runs
    APtrBlock lists;
    lists.InsertAt(new APtrBlock, -1);
    AContourPieceCollector collector(lists);
    ContourTriangulatedData(x.data(), y.data(), z.data(), n, &level, 1, wk.data(), iwk.data(), 0, collector);
    testsupport::TakeContourLevels(lists);
    const std::int32_t nt = iwk[0];
    ASSERT_GT(nt, 0);
    const std::int32_t* ipt = iwk.data() + 1;
    for (int j = 0; j < 5; ++j) {
        for (int i = 0; i < 6; ++i) {
            const double px = 5.0 * i;
            const double py = 5.0 * j;
            // The first triangle holding the point (borders included).
            std::int32_t holder = 0;
            for (std::int32_t t = 1; t <= nt && holder == 0; ++t) {
                const std::int32_t* c = ipt + 3 * (t - 1);
                bool inside = true;
                for (int e = 0; e < 3 && inside; ++e) {
                    const std::int32_t a = c[e] - 1, b = c[(e + 1) % 3] - 1;
                    inside = (x[b] - x[a]) * (py - y[a]) - (y[b] - y[a]) * (px - x[a]) >= -1e-9;
                }
                if (inside) holder = t;
            }
            ASSERT_NE(holder, 0) << px << " " << py;
            const double value = EvaluateTriangleQuintic(x.data(), y.data(), z.data(), ipt, wk.data(), holder, px, py);
            EXPECT_NEAR(value, printed[j][i], 0.005 + 1e-9) << "at (" << px << ", " << py << ")";
        }
    }
}

TEST(TriangulateAkimaTest, TheFastSearchesGiveThePublishedTriangulation) {
    // Random nodes, and grids (rotated a little or not) where many
    // distances tie, against the published scans: the same triangles and
    // border lines, entry for entry.
    std::mt19937_64 engine(1978);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int kind = 0; kind < 3; ++kind) {
        for (std::int32_t n : {7, 60, 500}) {
            std::vector<double> x, y;
            const auto side = static_cast<std::int32_t>(std::ceil(std::sqrt(static_cast<double>(n))));
            for (std::int32_t i = 0; i < n; ++i) {
                if (kind == 0) {
                    x.push_back(unit(engine));
                    y.push_back(unit(engine));
                } else {
                    const double gx = i % side, gy = i / side;
                    const double turn = kind == 2 ? 0.1 : 0.0;
                    x.push_back(gx * std::cos(turn) - gy * std::sin(turn));
                    y.push_back(gx * std::sin(turn) + gy * std::cos(turn));
                }
            }
            const auto size = static_cast<std::size_t>(n);
            std::vector<std::int32_t> ipt[2], ipl[2], iwl(18 * size), iwp(size);
            std::vector<double> wk(size);
            std::int32_t nt[2] = {}, nl[2] = {};
            for (int scans = 0; scans < 2; ++scans) {
                ipt[scans].assign(6 * size, 0);
                ipl[scans].assign(6 * size, 0);
                akima_detail::TriangulateAkima(n, x.data(), y.data(), nt[scans], ipt[scans].data(), nl[scans],
                                               ipl[scans].data(), iwl.data(), iwp.data(), wk.data(), scans == 1);
            }
            ASSERT_GT(nt[1], 0) << kind << " " << n;
            EXPECT_EQ(nt[0], nt[1]) << kind << " " << n;
            EXPECT_EQ(nl[0], nl[1]) << kind << " " << n;
            EXPECT_EQ(ipt[0], ipt[1]) << kind << " " << n;
            EXPECT_EQ(ipl[0], ipl[1]) << kind << " " << n;
        }
    }
}

TEST(TriangulateAkimaTest, RefusesTooFewCoincidingOrCollinearNodes) {
    struct Case {
        const char* name;
        std::vector<double> x, y;
    };
    const Case cases[] = {
        {"three nodes", {0, 1, 0}, {0, 0, 1}},
        {"coinciding", {0, 1, 0, 1, 0.5}, {0, 0, 1, 0, 0.5}},
        {"collinear", {0, 1, 2, 3, 4}, {0, 2, 4, 6, 8}},
        {"not a number", {0, 1, 0, 1, std::numeric_limits<double>::quiet_NaN()}, {0, 0, 1, 1, 0.5}},
    };
    for (const Case& c : cases) EXPECT_EQ(Triangulate(c.x, c.y).nt, 0) << c.name;
}

TEST(SmoothContoursTest, AClosedContourIsOneLine) {
    // Far enough from the rim for the estimated derivatives to be exact.
    auto topology = testsupport::GridTopology(1000, 200, 16, [](double x, double y) {
        return -((x - 1100) * (x - 1100) + (y - 1100) * (y - 1100));
    });
    const Smooth run = Contour(*topology, -900, -899, 1);
    ASSERT_EQ(run.levels.size(), 1u);
    ASSERT_EQ(run.levels[0].size(), 1u);
    const Line& line = run.levels[0][0];
    EXPECT_NEAR(line.front().x, line.back().x, 0.01);
    EXPECT_NEAR(line.front().y, line.back().y, 0.01);
    EXPECT_GT(line.size(), 20u);
    for (const ARealPoint& p : line) EXPECT_NEAR(std::hypot(p.x - 1100, p.y - 1100), 30, 0.001);
}

using testsupport::Franke;

TEST(SmoothContoursTest, ContoursOfFrankesFunctionConvergeWithTheSampling) {
    // At map coordinates: the unit square scaled to 1000 m.  The mean error
    // of the contour points inside at least halves as the nodes quadruple.
    auto value = [](double x, double y) { return Franke((x - 500000) / 1000, (y - 6000000) / 1000); };
    double lastError = 0;
    for (std::int32_t count : {500, 2000, 8000}) {
        testsupport::NodeSet nodes = testsupport::RandomNodes(count, 1984);
        for (double& x : nodes.x) x = 500000 + 1000 * x;
        for (double& y : nodes.y) y = 6000000 + 1000 * y;
        auto topology = testsupport::DelaunayTopology(nodes, value);
        ASSERT_NE(topology, nullptr);
        const Smooth run = Contour(*topology, 0.1, 1.15, 0.1);
        ASSERT_EQ(run.levels.size(), 11u);
        double sum = 0;
        std::size_t points = 0;
        for (std::size_t j = 0; j < run.levels.size(); ++j) {
            const double level = 0.1 + 0.1 * static_cast<double>(j);
            for (const Line& line : run.levels[j]) {
                for (const ARealPoint& p : line) {
                    // Near the hull the derivatives are extrapolated and the
                    // triangles thin: the interior shows the method's order.
                    const double u = (p.x - 500000) / 1000;
                    const double v = (p.y - 6000000) / 1000;
                    if (u < 0.1 || u > 0.9 || v < 0.1 || v > 0.9) continue;
                    sum += std::abs(value(p.x, p.y) - level);
                    ++points;
                }
            }
        }
        ASSERT_GT(points, 100u) << count;
        const double error = sum / static_cast<double>(points);
        if (lastError > 0) {
            EXPECT_LT(error, lastError / 2) << count;
        }
        lastError = error;
    }
}

// Accepts the values up to a bound.
class AtMost : public XValueFilter {
public:
    explicit AtMost(double bound) : bound_(bound) {}
    bool Accepts(const double* value) const override { return *value <= bound_; }

private:
    double bound_;
};

std::size_t CountPoints(const Level& level) {
    std::size_t count = 0;
    for (const Line& line : level) count += line.size();
    return count;
}

TEST(SmoothContoursTest, TheLayersTrianglesAreTurnedAndFiltered) {
    // The value x on a grid at map coordinates, one node holding an outlier.
    auto value = [](double x, double y) { return x == 1050 && y == 1050 ? 1e6 : x; };
    auto counterClockwise = testsupport::GridTopology(1000, 100, 4, value);
    auto clockwise = std::make_unique<ATopologyHandler>();
    for (std::int32_t i = 0; i < counterClockwise->VertexCount(); ++i) {
        const ARealPoint p = counterClockwise->VertexPoint(i);
        clockwise->AddNode(p, *counterClockwise->VertexValue(i, 1));
    }
    for (std::int32_t t = 0; t < counterClockwise->TriangleCount(); ++t) {
        clockwise->AddTriangle(counterClockwise->TriangleVertex(t, 0), counterClockwise->TriangleVertex(t, 2),
                               counterClockwise->TriangleVertex(t, 1));
    }
    // Without the outlier's triangles the line x = 1040 stops at them.
    const Smooth turned = Contour(*clockwise, 1040, 1041, 10, 1, AtMost(2000));
    const Smooth kept = Contour(*counterClockwise, 1040, 1041, 10, 1, AtMost(2000));
    ASSERT_EQ(turned.levels.size(), 1u);
    ASSERT_EQ(kept.levels.size(), 1u);
    EXPECT_EQ(turned.levels[0].size(), 2u);
    EXPECT_EQ(kept.levels[0].size(), 2u);
    EXPECT_EQ(CountPoints(turned.levels[0]), CountPoints(kept.levels[0]));
    for (const Line& line : turned.levels[0]) {
        for (const ARealPoint& p : line) EXPECT_NEAR(p.x, 1040, 1e-3);
    }
}

TEST(SmoothContoursTest, DegenerateTrianglesAndMissingValuesGiveNoPoints) {
    // A value that is not a number spoils the derivatives around it, and a
    // triangle without area has no quintic: neither may give points that
    // are not numbers, nor stall the walk.
    auto topology = testsupport::GridTopology(1000, 100, 6, [](double x, double y) {
        return x == 1050 && y == 1050 ? std::numeric_limits<double>::quiet_NaN() : x + 0.5 * y;
    });
    const std::int32_t a = topology->AddNode({1000, 1200}, 0);
    const std::int32_t b = topology->AddNode({1050, 1200}, 100);
    const std::int32_t c = topology->AddNode({1100, 1200}, 200);
    topology->AddTriangle(a, b, c);
    ContourSourceTopology = topology.get();
    APtrBlock result;
    EXPECT_EQ(ComputeAlgorithm626Contours(1510, 1600, 20, result, 1, AcceptAll(), nullptr), kSmoothContoursDone);
    EXPECT_TRUE(ContourLevelsAreValid(result));
    EXPECT_EQ(result.Count(), 5);
    DeleteContourLevels(result);
    ContourSourceTopology = nullptr;
}

TEST(SmoothContoursTest, ACubicWithExactDerivativesIsContouredWithinTheTolerance) {
    // f = x³ - 2 x y² + y on a grid of the unit square, MODE 3.
    auto f = [](double x, double y) { return x * x * x - 2 * x * y * y + y; };
    const std::int32_t cells = 6;
    std::vector<double> x, y, z, wk;
    for (std::int32_t j = 0; j <= cells; ++j) {
        for (std::int32_t i = 0; i <= cells; ++i) {
            const double px = static_cast<double>(i) / cells;
            const double py = static_cast<double>(j) / cells;
            x.push_back(px);
            y.push_back(py);
            z.push_back(f(px, py));
            const double d[5] = {3 * px * px - 2 * py * py, -4 * px * py + 1, 6 * px, -4 * py, -4 * px};
            wk.insert(wk.end(), d, d + 5);
        }
    }
    std::vector<std::int32_t> iwk = {0};
    auto node = [cells](std::int32_t i, std::int32_t j) { return j * (cells + 1) + i + 1; };
    for (std::int32_t j = 0; j < cells; ++j) {
        for (std::int32_t i = 0; i < cells; ++i) {
            iwk.insert(iwk.end(), {node(i, j), node(i + 1, j), node(i + 1, j + 1)});
            iwk.insert(iwk.end(), {node(i, j), node(i + 1, j + 1), node(i, j + 1)});
        }
    }
    iwk[0] = 2 * cells * cells;
    const std::vector<double> levels = {-0.3, 0.1, 0.45, 0.8};
    APtrBlock lists;
    for (std::size_t j = 0; j < levels.size(); ++j) lists.InsertAt(new APtrBlock, -1);
    AContourPieceCollector collector(lists);
    const auto n = static_cast<std::int32_t>(x.size());
    ContourTriangulatedData(x.data(), y.data(), z.data(), n, levels.data(), static_cast<std::int32_t>(levels.size()),
                            wk.data(), iwk.data(), 3, collector);
    const std::vector<Level> result = testsupport::TakeContourLevels(lists);
    // Every triangle has the legs 1/6: hmin = 1/(6 sqrt 2), Lmax = sqrt 2 / 6.
    const double h = 1.0 / cells;
    const double epsilon = std::min(0.001, 0.001 * (h * h / 2) / (h * std::sqrt(2.0)));
    std::size_t points = 0;
    for (std::size_t j = 0; j < levels.size(); ++j) {
        for (const Line& line : result[j]) {
            for (const ARealPoint& p : line) {
                ++points;
                const double gradient = std::hypot(3 * p.x * p.x - 2 * p.y * p.y, -4 * p.x * p.y + 1);
                ASSERT_LE(std::abs(f(p.x, p.y) - levels[j]), 2 * epsilon * gradient) << p.x << " " << p.y;
            }
        }
    }
    EXPECT_GT(points, 40u);
}

TEST(SmoothContoursTest, SidesOnTheHullCarryCubicsAndTheSurfaceStaysC1) {
    // A square around node 5, in four triangles whose corners are listed so
    // that their sides on the hull are each of the three sides in turn, with
    // derivatives that no one field has.
    const std::vector<double> x = {0, 1, 1, 0, 0.45}, y = {0, 0, 1, 1, 0.55}, z = {0.3, -0.2, 0.5, 0.1, 0.9};
    const std::vector<double> pd = {0.7,  -0.4, 2.5,  -1.1, 0.8, -0.3, 0.9, -1.7, 0.6,  1.3,  0.2, 0.5, 1.9,
                                    0.4,  -2.2, -0.6, -0.1, 0.3, -0.9, 1.1, 1.2, -0.8, -1.4, 0.35, 0.6};
    const std::vector<std::int32_t> ipt = {1, 2, 5, 5, 2, 3, 4, 5, 3, 4, 1, 5};
    const std::vector<std::uint8_t> hull = FindHullSides(5, 4, ipt.data());
    ASSERT_EQ(hull, (std::vector<std::uint8_t>{HullSideBit(3), HullSideBit(1), HullSideBit(2), HullSideBit(3)}));
    auto value = [&](std::int32_t it, double px, double py, bool onHull) {
        return EvaluateTriangleQuintic(x.data(), y.data(), z.data(), ipt.data(), pd.data(), it, px, py,
                                       onHull ? hull.data() : nullptr);
    };
    // Along each hull side, from node a to node b, in triangle it: the
    // cubic through the values and the slopes along it, which the quintic
    // is not.
    const struct {
        std::int32_t it, a, b;
    } hullSides[] = {{1, 1, 2}, {2, 2, 3}, {3, 3, 4}, {4, 4, 1}};
    for (const auto& side : hullSides) {
        const std::size_t a = static_cast<std::size_t>(side.a - 1), b = static_cast<std::size_t>(side.b - 1);
        const double ex = x[b] - x[a], ey = y[b] - y[a];
        const double m0 = ex * pd[5 * a] + ey * pd[5 * a + 1], m1 = ex * pd[5 * b] + ey * pd[5 * b + 1];
        double apart = 0;
        for (const double t : {0.2, 0.5, 0.8}) {
            const double cubic = z[a] * (2 * t * t * t - 3 * t * t + 1) + z[b] * (-2 * t * t * t + 3 * t * t) +
                                 m0 * (t * t * t - 2 * t * t + t) + m1 * (t * t * t - t * t);
            const double px = x[a] + t * ex, py = y[a] + t * ey;
            EXPECT_NEAR(value(side.it, px, py, true), cubic, 1e-12) << side.it << " " << t;
            apart = std::max(apart, std::abs(value(side.it, px, py, false) - cubic));
        }
        EXPECT_GT(apart, 1e-3) << side.it;
    }
    // Across each side shared by two triangles (node 5 to a corner) the
    // value and the slope across it are those without the hull's cubics,
    // and the same from both triangles.
    const struct {
        std::int32_t corner, left, right;  // triangles on either side of 5 -> corner
    } shared[] = {{1, 1, 4}, {2, 2, 1}, {3, 3, 2}, {4, 4, 3}};
    const double h = 1e-5;
    for (const auto& side : shared) {
        const std::size_t c = static_cast<std::size_t>(side.corner - 1);
        const double ex = x[c] - x[4], ey = y[c] - y[4];
        const double length = std::hypot(ex, ey);
        const double nx = ey / length, ny = -ex / length;  // into the right-hand triangle
        for (const double t : {0.15, 0.5, 0.85}) {
            const double px = x[4] + t * ex, py = y[4] + t * ey;
            auto slope = [&](std::int32_t it, double sign, bool onHull) {
                return sign *
                       (-3 * value(it, px, py, onHull) + 4 * value(it, px + sign * h * nx, py + sign * h * ny, onHull) -
                        value(it, px + 2 * sign * h * nx, py + 2 * sign * h * ny, onHull)) /
                       (2 * h);
            };
            const double plain = value(side.left, px, py, false);
            const double across = slope(side.right, 1, false);
            for (const bool onHull : {false, true}) {
                EXPECT_NEAR(value(side.left, px, py, onHull), plain, 1e-12) << side.corner << " " << t;
                EXPECT_NEAR(value(side.right, px, py, onHull), plain, 1e-12) << side.corner << " " << t;
                EXPECT_NEAR(slope(side.left, -1, onHull), across, 1e-6) << side.corner << " " << t << " " << onHull;
                EXPECT_NEAR(slope(side.right, 1, onHull), across, 1e-6) << side.corner << " " << t << " " << onHull;
            }
        }
    }
}

TEST(SmoothContoursTest, APlaceOutsideItsTriangleTakesTheClosestPlaceInside) {
    // Outside the triangle, and in a triangle without area, the value stays
    // that of the triangle's own data.
    const std::vector<double> x = {0, 1, 0}, y = {0, 0, 1}, z = {1, 2, 3};
    const std::vector<double> pd = {1, 2, 0, 0, 0, 1, 2, 0, 0, 0, 1, 2, 0, 0, 0};
    const std::vector<std::int32_t> ipt = {1, 2, 3};
    const std::int32_t it = 1;
    // The plane 1 + x + 2y is reproduced inside; at (2, 0) the value is
    // that at (1, 0), at (-1, -1) that at (0, 0).
    EXPECT_NEAR(EvaluateTriangleQuintic(x.data(), y.data(), z.data(), ipt.data(), pd.data(), it, 0.25, 0.25), 1.75,
                1e-12);
    EXPECT_NEAR(EvaluateTriangleQuintic(x.data(), y.data(), z.data(), ipt.data(), pd.data(), it, 2.0, 0.0), 2.0, 1e-12);
    EXPECT_NEAR(EvaluateTriangleQuintic(x.data(), y.data(), z.data(), ipt.data(), pd.data(), it, -1.0, -1.0), 1.0,
                1e-12);
    // Corners on one line: the value along the longest side, from node 1
    // to node 3, of the plane 1 + x on it.
    const std::vector<double> flatX = {0, 1, 2}, flatY = {0, 0, 0};
    EXPECT_NEAR(EvaluateTriangleQuintic(flatX.data(), flatY.data(), z.data(), ipt.data(), pd.data(), it, 0.5, 0.0),
                1.5, 1e-12);
}

}  // namespace
