// The surface that smooth contouring draws, over the whole convex hull of
// its nodes, beside scipy's CloughTocher2DInterpolator on the same nodes: a
// steep front and Franke's function at 1 000 and 10 000 random and jittered
// nodes, near the origin and at map coordinates, nodes along survey
// transects and few nodes.  Our largest error over the hull (or, on
// transects, the RMS error) is at most 1.5 times the peer's, and the lines
// of two levels never cross or meet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "geometry/ComputeAlgorithm626Contours.h"
#include "geometry/ContourSourceTopology.h"
#include "geometry/TriangleNeighbourhood.h"
#include "tests/support/ContourLevels.h"
#include "tests/support/ContourShape.h"
#include "tests/support/NeededTools.h"
#include "tests/support/PythonModule.h"
#include "tests/support/SmoothFields.h"
#include "tests/support/TriangulatedNodes.h"

namespace {

using testsupport::Franke;
using testsupport::Front;
using Layout = testsupport::NodeLayout;

// One row of the table below. The flag for the field picks Franke's function when true and the
// steep front when false; the last flag may be left off a row and then means the largest error is
// compared.
struct SurfaceCase {
    const char* name;
    Layout layout;
    std::int32_t nodes;
    bool franke;
    bool map;
    // Compared by the RMS error instead of the largest.
    bool byRms = false;
};

// The largest error covers all compared places, while rms first gathers a sum of squares over the
// grid points alone and is turned into a root mean square in place after the loop.
struct Errors {
    double largest = 0;
    double rms = 0;
};

class SmoothSurfaceAgainstCloughTocher : public testing::TestWithParam<SurfaceCase> {};

// Our surface is evaluated in process and the peer's by a script that exchanges text files with
// the test. The same topology is contoured afterwards, so the error and the line checks concern
// one set of nodes and values.
TEST_P(SmoothSurfaceAgainstCloughTocher, TheErrorOverTheHullIsNearThePeersAndNoLevelsMeet) {
    const SurfaceCase& c = GetParam();
    const std::string python = testsupport::PythonWithModule("scipy.interpolate");
    if (python.empty()) VELMO_SKIP_WITHOUT_TOOL() << "python3-scipy is not installed";
    const std::function<double(double, double)> field = c.franke ? Franke : Front;
    const double x0 = c.map ? 5e5 : 0;
    const double y0 = c.map ? 5.7e6 : 0;
    // The unshifted nodes are kept because the values are computed from them: near 5.7e6 a double
    // resolves about 1e-9, so subtracting the shift again would not give back the exact
    // coordinate.
    testsupport::NodeSet unit = testsupport::NodesOf(c.layout, c.nodes);
    testsupport::NodeSet nodes = unit;
    for (double& x : nodes.x) x += x0;
    for (double& y : nodes.y) y += y0;
    // The callback ignores the coordinates it is given and counts its calls instead, so it relies
    // on being asked once per node, in node order.
    std::int32_t next = 0;
    auto topology = testsupport::DelaunayTopology(nodes, [&](double, double) {
        const auto i = static_cast<std::size_t>(next++);
        return field(unit.x[i], unit.y[i]);
    });
    ASSERT_NE(topology, nullptr);
    const std::int32_t n = topology->VertexCount();
    std::vector<double> x(static_cast<std::size_t>(n)), y(x.size()), z(x.size());
    for (std::int32_t i = 0; i < n; ++i) {
        const ARealPoint p = topology->VertexPoint(i);
        x[i] = p.x;
        y[i] = p.y;
        z[i] = *topology->VertexValue(i, 1);
    }
    // Corners are stored flat, three per triangle, and numbered from 1: triangle t has its corners
    // at 3t to 3t + 2. Code that indexes x, y or z with them must subtract 1 first.
    std::vector<std::int32_t> ipt;
    for (std::int32_t t = 0; t < topology->TriangleCount(); ++t) {
        for (std::int32_t k = 0; k < 3; ++k) ipt.push_back(topology->TriangleVertex(t, k) + 1);
    }
    // The triangles that the contouring keeps.
    const std::int32_t nt = DropFlatTrianglesAtTheHull(n, x.data(), y.data(), topology->TriangleCount(), ipt.data());
    // Five numbers per node. They are estimated from the list left after the flat triangles are
    // dropped, so from here on nt, not the topology's own count, bounds the triangles.
    std::vector<double> pd(5 * x.size());
    ASSERT_TRUE(EstimateSmoothSurfaceDerivatives(n, x.data(), y.data(), z.data(), nt, ipt.data(), pd.data()));

    const std::vector<std::uint8_t> hull = FindHullSides(n, nt, ipt.data());

    // Where both are compared: a grid over the hull (its points in the
    // triangle that holds them), which weighs every area alike, and points
    // in every triangle, near its corners and sides too, which reach the
    // thin triangles along the hull.
    struct Place {
        // Coordinates include the map shift, as the evaluator and the peer need them; the triangle
        // is counted from 0.
        double x, y;
        std::int32_t triangle;
        bool onGrid;
    };
    std::vector<Place> places;
    const int cells = 300;
    // One flag per grid point, 301 by 301, set when a triangle has claimed the point.
    std::vector<char> taken(static_cast<std::size_t>((cells + 1) * (cells + 1)), 0);
    // Weights of the three corners: the centre, three points near corners, three near sides, and
    // five on the sides themselves, where one weight is 0.
    const double bary[][3] = {{1 / 3.0, 1 / 3.0, 1 / 3.0}, {0.8, 0.1, 0.1}, {0.1, 0.8, 0.1}, {0.1, 0.1, 0.8},
                              {0.45, 0.45, 0.1}, {0.1, 0.45, 0.45}, {0.45, 0.1, 0.45}, {0.5, 0.5, 0.0},
                              {0.0, 0.5, 0.5}, {0.5, 0.0, 0.5}, {0.25, 0.75, 0}, {0.75, 0.25, 0}};
    for (std::int32_t t = 0; t < nt; ++t) {
        const std::int32_t a = ipt[3 * t] - 1, b = ipt[3 * t + 1] - 1, d = ipt[3 * t + 2] - 1;
        // In unit coordinates: the triangle's grid points.
        const double ux[3] = {x[a] - x0, x[b] - x0, x[d] - x0};
        const double uy[3] = {y[a] - y0, y[b] - y0, y[d] - y0};
        // A triangle without width (nodes in line along the hull) covers no
        // area; its points are those of its neighbours' sides.
        const double area = (ux[1] - ux[0]) * (uy[2] - uy[0]) - (ux[2] - ux[0]) * (uy[1] - uy[0]);
        double longest2 = 0;
        for (int k = 0; k < 3; ++k) {
            const int k1 = (k + 1) % 3;
            longest2 = std::max(longest2, (ux[k1] - ux[k]) * (ux[k1] - ux[k]) + (uy[k1] - uy[k]) * (uy[k1] - uy[k]));
        }
        // The area here is twice the triangle's, that is, longest side times height, so the test
        // asks for a height above 1e-9 of the longest side, whatever the triangle's size. It also
        // leaves only counterclockwise corners, which the inside test below depends on.
        if (!(area > 1e-9 * longest2)) continue;
        for (const auto& w : bary) {
            places.push_back({w[0] * x[a] + w[1] * x[b] + w[2] * x[d], w[0] * y[a] + w[1] * y[b] + w[2] * y[d], t,
                              false});
        }
        // The first and last grid columns within the triangle's extent: x from 0.101 to 0.109
        // gives 30.3 up to 31 and 32.7 down to 32. With no column between, the first exceeds the
        // last and the loop is empty. The clamps keep the index into the flags in range.
        const int i0 = std::max(0, static_cast<int>(std::ceil(std::min({ux[0], ux[1], ux[2]}) * cells)));
        const int i1 = std::min(cells, static_cast<int>(std::floor(std::max({ux[0], ux[1], ux[2]}) * cells)));
        const int j0 = std::max(0, static_cast<int>(std::ceil(std::min({uy[0], uy[1], uy[2]}) * cells)));
        const int j1 = std::min(cells, static_cast<int>(std::floor(std::max({uy[0], uy[1], uy[2]}) * cells)));
        for (int j = j0; j <= j1; ++j) {
            for (int i = i0; i <= i1; ++i) {
                const double px = static_cast<double>(i) / cells, py = static_cast<double>(j) / cells;
                bool inside = true;
                for (int k = 0; k < 3; ++k) {
                    const int k1 = (k + 1) % 3;
                    // A negative cross product puts the point to the right of side k, outside.
                    // Zero counts as inside, so a point on a shared side passes in both triangles.
                    if ((ux[k1] - ux[k]) * (py - uy[k]) - (uy[k1] - uy[k]) * (px - ux[k]) < 0) inside = false;
                }
                // The first triangle in the list to hold a point keeps it, so a point on a shared
                // side is not weighed twice in the RMS error.
                char& seen = taken[static_cast<std::size_t>(j * (cells + 1) + i)];
                if (!inside || seen != 0) continue;
                seen = 1;
                places.push_back({px + x0, py + y0, t, true});
            }
        }
    }

    const std::string nodesFile = testsupport::PeerScratchFile("nodes.txt");
    const std::string placesFile = testsupport::PeerScratchFile("places.txt");
    const std::string valuesFile = testsupport::PeerScratchFile("values.txt");
    {
        // The block closes both streams, and so flushes them, before the script reads the files.
        std::ofstream out(nodesFile);
        // Seventeen digits bring a double back exactly; the default six would write 5700000.123 as
        // 5.7e+06 and merge the map nodes.
        out.precision(17);
        for (std::int32_t i = 0; i < n; ++i) out << x[i] << " " << y[i] << " " << z[i] << "\n";
        std::ofstream at(placesFile);
        at.precision(17);
        for (const Place& p : places) at << p.x << " " << p.y << "\n";
    }
    ASSERT_TRUE(testsupport::RunPeerScript(python, testsupport::kCloughTocherValues, {nodesFile, placesFile, valuesFile}));
    const std::vector<double> theirs = testsupport::ReadNumbers(valuesFile);
    for (const std::string& file : {nodesFile, placesFile, valuesFile}) std::remove(file.c_str());
    // Values are matched to places by position alone, so the counts must agree.
    ASSERT_EQ(theirs.size(), places.size());

    Errors ours, peer;
    std::size_t gridPoints = 0;
    for (std::size_t k = 0; k < places.size(); ++k) {
        const Place& p = places[k];
        // The peer answers NaN outside its hull, which rounding can cause for a place on the
        // border. Such a place is left out for both sides, so the errors compare like with like.
        if (std::isnan(theirs[k])) continue;
        const double truth = field(p.x - x0, p.y - y0);
        const std::int32_t it = p.triangle + 1;
        const double mine =
            EvaluateTriangleQuintic(x.data(), y.data(), z.data(), ipt.data(), pd.data(), it, p.x, p.y, hull.data());
        const double e = std::abs(mine - truth);
        const double f = std::abs(theirs[k] - truth);
        ours.largest = std::max(ours.largest, e);
        peer.largest = std::max(peer.largest, f);
        if (p.onGrid) {
            ours.rms += e * e;
            peer.rms += f * f;
            ++gridPoints;
        }
    }
    // Also keeps the divisions below away from zero.
    ASSERT_GT(gridPoints, 1000u);
    ours.rms = std::sqrt(ours.rms / static_cast<double>(gridPoints));
    peer.rms = std::sqrt(peer.rms / static_cast<double>(gridPoints));
    // The row of the comparison's table.
    std::cout << "| " << c.name << " | " << ours.largest << " / " << peer.largest << " = "
              << ours.largest / peer.largest << " | " << ours.rms << " / " << peer.rms << " = " << ours.rms / peer.rms
              << " |\n";
    if (c.byRms) {
        EXPECT_LE(ours.rms, 1.5 * peer.rms);
    } else {
        EXPECT_LE(ours.largest, 1.5 * peer.largest);
    }

    // The lines of 20 levels across the field's range.
    const double min = c.franke ? 0.05 : -0.95;
    // Twenty levels run from 0.05 to 1.19 for Franke's function and from -0.95 to 0.95 for the
    // front.
    const double step = c.franke ? 0.06 : 0.1;
    // The contouring reads its source from this global, which must be cleared before the topology
    // is destroyed at the end of the test. The check on the call is an EXPECT, so a failure still
    // reaches the reset.
    ContourSourceTopology = topology.get();
    APtrBlock result;
    // The upper limit lies half a step past the twentieth level, so rounding in the sums can
    // neither lose that level nor add another.
    EXPECT_EQ(ComputeAlgorithm626Contours(min, min + 19.5 * step, step, result, 1, testsupport::AcceptAllValues(),
                                          nullptr),
              kSmoothContoursDone);
    ContourSourceTopology = nullptr;
    const std::vector<testsupport::ContourLevel> lines = testsupport::TakeContourLevels(result);
    const testsupport::ContourShape shape = testsupport::InspectContours(lines, *topology);
    EXPECT_EQ(shape.crossingsWithinLevel, 0);
    EXPECT_EQ(shape.contactsBetweenLevels, 0);
    EXPECT_EQ(shape.openEndsOffHull, 0);
    EXPECT_EQ(shape.segmentsTwice, 0);
}

// Names become part of the test names, so they must be unique and hold only letters, digits and
// underscores. The transects and the 100-node set are judged by RMS error.
const SurfaceCase kCases[] = {
    {"FrontAt1000Random", Layout::kRandom, 1000, false, false},
    {"FrontAt1000Jittered", Layout::kJittered, 1000, false, false},
    {"FrontAt10000Random", Layout::kRandom, 10000, false, false},
    {"FrontAt10000Jittered", Layout::kJittered, 10000, false, false},
    {"FrankeAt1000Random", Layout::kRandom, 1000, true, false},
    {"FrankeAt1000Jittered", Layout::kJittered, 1000, true, false},
    {"FrankeAt10000Random", Layout::kRandom, 10000, true, false},
    {"FrankeAt10000Jittered", Layout::kJittered, 10000, true, false},
    {"FrontAt1000RandomOnTheMap", Layout::kRandom, 1000, false, true},
    {"FrontAt1000JitteredOnTheMap", Layout::kJittered, 1000, false, true},
    {"FrontAt10000RandomOnTheMap", Layout::kRandom, 10000, false, true},
    {"FrontAt10000JitteredOnTheMap", Layout::kJittered, 10000, false, true},
    {"FrankeAt1000RandomOnTheMap", Layout::kRandom, 1000, true, true},
    {"FrankeAt1000JitteredOnTheMap", Layout::kJittered, 1000, true, true},
    {"FrankeAt10000RandomOnTheMap", Layout::kRandom, 10000, true, true},
    {"FrankeAt10000JitteredOnTheMap", Layout::kJittered, 10000, true, true},
    {"FrankeOnTransects", Layout::kTransects, 960, true, false, true},
    {"FrontOnTransects", Layout::kTransects, 960, false, false, true},
    {"FrankeOnTransectsOnTheMap", Layout::kTransects, 960, true, true, true},
    {"FrankeAt100Jittered", Layout::kJittered, 100, true, false, true},
};

INSTANTIATE_TEST_SUITE_P(Fields, SmoothSurfaceAgainstCloughTocher, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<SurfaceCase>& info) { return std::string(info.param.name); });

}  // namespace
