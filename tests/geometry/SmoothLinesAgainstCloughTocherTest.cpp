// The lines that smooth contouring draws near the edge of the data, beside
// those of the peer: scipy's CloughTocher2DInterpolator on the same nodes,
// sampled on a grid of a quarter of the nodes' spacing and contoured by
// matplotlib's contour generator (contourpy), which leaves out the cells at
// the hull.  On random and jittered nodes the triangles along the hull are
// long slivers; a level drawn across one joined its crossings along the
// hull, for up to 28 node spacings where the field is far from the level,
// and joined two pieces of a level into one.
//
// For each level of Franke's function and of a steep front, at 1 000 and
// 10 000 random and jittered nodes, near the origin and at map
// coordinates: no segment that runs along a side of the hull (within half a
// node spacing of it and within 30 degrees of its direction) lies where the
// field is farther from the level than 1/100 of the field's range; the
// number of pieces is the peer's; and no vertex lies farther from the true
// level line than twice the peer's farthest plus a tenth of the nodes'
// spacing (the peer stops short of the hull, where ours go on to it).
//
// Beside it the surface along the hull sides of 100 random nodes, whose
// slope at a hull node came from a fit to nodes on one side only: its
// errors there are within those of the peer's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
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

using testsupport::ContourLevel;
using testsupport::ContourLine;

// The peer's lines: reads the nodes (x y z), the levels and the grid's
// cells per side; writes per level "level <count>", then one line per piece:
// its number of points and their coordinates.
constexpr const char* kPeerLines = R"(
import sys
import numpy as np
import contourpy
from scipy.interpolate import CloughTocher2DInterpolator
nodes = np.loadtxt(sys.argv[1], ndmin=2)
levels = np.loadtxt(sys.argv[2], ndmin=1)
cells = int(sys.argv[3])
f = CloughTocher2DInterpolator(nodes[:, :2], nodes[:, 2], rescale=True)
xs = np.linspace(nodes[:, 0].min(), nodes[:, 0].max(), cells + 1)
ys = np.linspace(nodes[:, 1].min(), nodes[:, 1].max(), cells + 1)
X, Y = np.meshgrid(xs, ys)
lines = contourpy.contour_generator(xs, ys, np.ma.masked_invalid(f(X, Y)))
with open(sys.argv[4], "w") as out:
    for level in levels:
        pieces = [p for p in lines.lines(level) if len(p) > 1]
        out.write("level %d\n" % len(pieces))
        for p in pieces:
            out.write("%d %s\n" % (len(p), " ".join("%.17g %.17g" % (x, y) for x, y in p)))
)";

using Field = std::function<double(double, double)>;

// The nodes of a case on a topology, and as the contouring's arrays.
struct Triangulated {
    std::unique_ptr<ATopologyHandler> topology;
    std::vector<double> x, y, z;
    std::vector<std::int32_t> ipt;
    std::int32_t nt = 0;
    double x0 = 0, y0 = 0;
};

Triangulated Triangulate(const testsupport::NodeSet& unit, const Field& field, bool map) {
    Triangulated t;
    t.x0 = map ? 5e5 : 0;
    t.y0 = map ? 5.7e6 : 0;
    testsupport::NodeSet nodes = unit;
    for (double& x : nodes.x) x += t.x0;
    for (double& y : nodes.y) y += t.y0;
    std::int32_t next = 0;
    t.topology = testsupport::DelaunayTopology(nodes, [&](double, double) {
        const auto i = static_cast<std::size_t>(next++);
        return field(unit.x[i], unit.y[i]);
    });
    if (!t.topology) return t;
    for (std::int32_t i = 0; i < t.topology->VertexCount(); ++i) {
        const ARealPoint p = t.topology->VertexPoint(i);
        t.x.push_back(p.x);
        t.y.push_back(p.y);
        t.z.push_back(*t.topology->VertexValue(i, 1));
    }
    for (std::int32_t k = 0; k < t.topology->TriangleCount(); ++k) {
        for (std::int32_t c = 0; c < 3; ++c) t.ipt.push_back(t.topology->TriangleVertex(k, c) + 1);
    }
    t.nt = DropFlatTrianglesAtTheHull(t.topology->VertexCount(), t.x.data(), t.y.data(), t.topology->TriangleCount(),
                                      t.ipt.data());
    return t;
}

void WriteNodes(const Triangulated& t, const std::string& file) {
    std::ofstream out(file);
    out.precision(17);
    for (std::size_t i = 0; i < t.x.size(); ++i) out << t.x[i] << " " << t.y[i] << " " << t.z[i] << "\n";
}

std::vector<ContourLevel> ReadPeerLines(const std::string& file) {
    std::vector<ContourLevel> levels;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (first == "level") {
            levels.emplace_back();
            continue;
        }
        if (levels.empty()) break;
        ContourLine points(static_cast<std::size_t>(std::stoi(first)));
        for (ARealPoint& p : points) words >> p.x >> p.y;
        levels.back().push_back(std::move(points));
    }
    return levels;
}

// How far p lies from the field's level line: Newton's steps along the
// gradient to the line, in unit coordinates.
double DistanceToLevel(const Field& field, double level, double px, double py) {
    constexpr double kStep = 1e-7;
    double x = px, y = py;
    for (int k = 0; k < 50; ++k) {
        const double v = field(x, y) - level;
        const double gx = (field(x + kStep, y) - field(x - kStep, y)) / (2 * kStep);
        const double gy = (field(x, y + kStep) - field(x, y - kStep)) / (2 * kStep);
        const double g2 = gx * gx + gy * gy;
        if (!(g2 > 0)) break;
        double dx = v * gx / g2, dy = v * gy / g2;
        // Far from the line a step of the front's flat parts could fly off.
        const double length = std::hypot(dx, dy);
        if (length > 0.02) {
            dx *= 0.02 / length;
            dy *= 0.02 / length;
        }
        x -= dx;
        y -= dy;
        if (length < 1e-12) break;
    }
    return std::hypot(x - px, y - py);
}

using testsupport::HullSide;
using testsupport::HullSides;

double DistanceToSide(const HullSide& side, const ARealPoint& p) {
    const double ex = side.b.x - side.a.x, ey = side.b.y - side.a.y;
    const double length2 = ex * ex + ey * ey;
    const double t = length2 > 0 ? std::clamp(((p.x - side.a.x) * ex + (p.y - side.a.y) * ey) / length2, 0.0, 1.0) : 0;
    return std::hypot(side.a.x + t * ex - p.x, side.a.y + t * ey - p.y);
}

struct LinesCase {
    const char* name;
    testsupport::NodeLayout layout;
    std::int32_t nodes;
    bool franke;
    bool map;
};

class SmoothLinesAgainstCloughTocher : public testing::TestWithParam<LinesCase> {};

TEST_P(SmoothLinesAgainstCloughTocher, NoLevelRunsAlongTheHullAndThePiecesAreThePeers) {
    const LinesCase& c = GetParam();
    const std::string python = testsupport::PythonWithModule("contourpy, scipy.interpolate");
    if (python.empty()) VELMO_SKIP_WITHOUT_TOOL() << "python3-scipy and python3-matplotlib are not installed";
    const Field field = c.franke ? Field(testsupport::Franke) : Field(testsupport::Front);
    const Triangulated t = Triangulate(testsupport::NodesOf(c.layout, c.nodes), field, c.map);
    ASSERT_NE(t.topology, nullptr);
    const double spacing = 1 / std::sqrt(static_cast<double>(c.nodes));
    const auto [low, high] = std::minmax_element(t.z.begin(), t.z.end());
    const double range = *high - *low;

    // Ours: 20 levels across the field's range.
    const double min = c.franke ? 0.05 : -0.95;
    const double step = c.franke ? 0.06 : 0.1;
    ContourSourceTopology = t.topology.get();
    APtrBlock result;
    EXPECT_EQ(ComputeAlgorithm626Contours(min, min + 19.5 * step, step, result, 1, testsupport::AcceptAllValues(),
                                          nullptr),
              kSmoothContoursDone);
    ContourSourceTopology = nullptr;
    const std::vector<ContourLevel> ours = testsupport::TakeContourLevels(result);
    ASSERT_EQ(ours.size(), 20u);

    // The peer's.
    const std::string nodesFile = testsupport::PeerScratchFile("nodes.txt");
    const std::string levelsFile = testsupport::PeerScratchFile("levels.txt");
    const std::string linesFile = testsupport::PeerScratchFile("lines.txt");
    WriteNodes(t, nodesFile);
    {
        std::ofstream out(levelsFile);
        out.precision(17);
        for (int j = 0; j < 20; ++j) out << min + j * step << "\n";
    }
    const auto cells = static_cast<int>(std::lround(4 / spacing));
    ASSERT_TRUE(testsupport::RunPeerScript(python, kPeerLines, {nodesFile, levelsFile, std::to_string(cells), linesFile}));
    const std::vector<ContourLevel> peer = ReadPeerLines(linesFile);
    for (const std::string& file : {nodesFile, levelsFile, linesFile}) std::remove(file.c_str());
    ASSERT_EQ(peer.size(), 20u);

    const std::vector<HullSide> hull = HullSides(*t.topology);
    auto unit = [&](const ARealPoint& p) { return ARealPoint(p.x - t.x0, p.y - t.y0); };
    auto farthest = [&](const ContourLevel& lines, double level) {
        double most = 0;
        for (const ContourLine& line : lines) {
            for (const ARealPoint& p : line) {
                const ARealPoint u = unit(p);
                most = std::max(most, DistanceToLevel(field, level, u.x, u.y));
            }
        }
        return most;
    };
    double oursFarthest = 0, peerFarthest = 0, worstAlongHull = 0, alongHull = 0;
    const double cosine30 = std::cos(M_PI / 6);
    for (std::size_t j = 0; j < ours.size(); ++j) {
        const double level = min + static_cast<double>(j) * step;
        EXPECT_EQ(ours[j].size(), peer[j].size()) << "pieces of level " << j << " (" << level << ")";
        oursFarthest = std::max(oursFarthest, farthest(ours[j], level));
        peerFarthest = std::max(peerFarthest, farthest(peer[j], level));
        for (const ContourLine& line : ours[j]) {
            for (std::size_t i = 0; i + 1 < line.size(); ++i) {
                const ARealPoint& p = line[i];
                const ARealPoint& q = line[i + 1];
                const double length = std::sqrt(p.SquaredDistance(q));
                if (!(length > 0)) continue;
                for (const HullSide& side : hull) {
                    const double sideLength = std::sqrt(side.a.SquaredDistance(side.b));
                    const double along = std::abs((q.x - p.x) * (side.b.x - side.a.x) + (q.y - p.y) * (side.b.y - side.a.y));
                    if (!(along > cosine30 * length * sideLength) || DistanceToSide(side, p) > 0.5 * spacing ||
                        DistanceToSide(side, q) > 0.5 * spacing) {
                        continue;
                    }
                    const ARealPoint middle = unit({(p.x + q.x) / 2, (p.y + q.y) / 2});
                    const double off = std::abs(field(middle.x, middle.y) - level) / range;
                    worstAlongHull = std::max(worstAlongHull, off);
                    alongHull += length;
                    EXPECT_LE(off, 0.01) << "level " << j << " along the hull at " << middle.x << " " << middle.y;
                    break;
                }
            }
        }
    }
    // The row of the comparison's table.
    std::cout << "| " << c.name << " | " << oursFarthest << " / " << peerFarthest << " | " << alongHull / spacing
              << " spacings, " << worstAlongHull << " |\n";
    EXPECT_LE(oursFarthest, 2 * peerFarthest + 0.1 * spacing);
}

const LinesCase kLinesCases[] = {
    {"FrankeAt1000Random", testsupport::NodeLayout::kRandom, 1000, true, false},
    {"FrankeAt1000Jittered", testsupport::NodeLayout::kJittered, 1000, true, false},
    {"FrankeAt10000Random", testsupport::NodeLayout::kRandom, 10000, true, false},
    {"FrankeAt10000Jittered", testsupport::NodeLayout::kJittered, 10000, true, false},
    {"FrontAt1000Random", testsupport::NodeLayout::kRandom, 1000, false, false},
    {"FrontAt1000Jittered", testsupport::NodeLayout::kJittered, 1000, false, false},
    {"FrontAt10000Random", testsupport::NodeLayout::kRandom, 10000, false, false},
    {"FrontAt10000Jittered", testsupport::NodeLayout::kJittered, 10000, false, false},
    {"FrankeAt1000RandomOnTheMap", testsupport::NodeLayout::kRandom, 1000, true, true},
    {"FrankeAt1000JitteredOnTheMap", testsupport::NodeLayout::kJittered, 1000, true, true},
    {"FrankeAt10000RandomOnTheMap", testsupport::NodeLayout::kRandom, 10000, true, true},
    {"FrankeAt10000JitteredOnTheMap", testsupport::NodeLayout::kJittered, 10000, true, true},
    {"FrontAt1000RandomOnTheMap", testsupport::NodeLayout::kRandom, 1000, false, true},
    {"FrontAt1000JitteredOnTheMap", testsupport::NodeLayout::kJittered, 1000, false, true},
    {"FrontAt10000RandomOnTheMap", testsupport::NodeLayout::kRandom, 10000, false, true},
    {"FrontAt10000JitteredOnTheMap", testsupport::NodeLayout::kJittered, 10000, false, true},
};

INSTANTIATE_TEST_SUITE_P(Fields, SmoothLinesAgainstCloughTocher, testing::ValuesIn(kLinesCases),
                         [](const testing::TestParamInfo<LinesCase>& info) { return std::string(info.param.name); });

// The surface along the hull sides of 100 random nodes (two draws), near the
// origin and on the map: its largest and RMS errors there at most 1.15
// times the peer's (they were up to twice as large).
struct HullCase {
    const char* name;
    std::uint64_t seed;
    bool map;
};

class SmoothSurfaceAlongTheHull : public testing::TestWithParam<HullCase> {};

TEST_P(SmoothSurfaceAlongTheHull, ErrorsAreWithinThePeers) {
    const HullCase& c = GetParam();
    const std::string python = testsupport::PythonWithModule("scipy.interpolate");
    if (python.empty()) VELMO_SKIP_WITHOUT_TOOL() << "python3-scipy is not installed";
    const Triangulated t =
        Triangulate(testsupport::NodesOf(testsupport::NodeLayout::kRandom, 100, c.seed), testsupport::Franke, c.map);
    ASSERT_NE(t.topology, nullptr);
    const auto n = static_cast<std::int32_t>(t.x.size());
    std::vector<double> pd(5 * t.x.size());
    ASSERT_TRUE(EstimateSmoothSurfaceDerivatives(n, t.x.data(), t.y.data(), t.z.data(), t.nt, t.ipt.data(), pd.data()));
    const std::vector<std::uint8_t> hull = FindHullSides(n, t.nt, t.ipt.data());
    struct Place {
        double x, y, mine;
    };
    std::vector<Place> places;
    for (std::int32_t k = 0; k < t.nt; ++k) {
        for (int corner = 1; corner <= 3; ++corner) {
            if ((hull[static_cast<std::size_t>(k)] & HullSideBit(corner)) == 0) continue;
            const std::int32_t a = t.ipt[3 * static_cast<std::size_t>(k) + corner % 3] - 1;
            const std::int32_t b = t.ipt[3 * static_cast<std::size_t>(k) + (corner + 1) % 3] - 1;
            const std::int32_t opposite = t.ipt[3 * static_cast<std::size_t>(k) + corner - 1] - 1;
            for (int s = 1; s < 50; ++s) {
                // On the side, a millionth of the way to the opposite
                // corner, so that rounding at map coordinates keeps the
                // place inside the peer's hull.
                const double u = s / 50.0, inward = 1e-6;
                const double sx = t.x[a] + u * (t.x[b] - t.x[a]), sy = t.y[a] + u * (t.y[b] - t.y[a]);
                const double px = sx + inward * (t.x[opposite] - sx), py = sy + inward * (t.y[opposite] - sy);
                const std::int32_t it = k + 1;
                places.push_back({px, py,
                                  EvaluateTriangleQuintic(t.x.data(), t.y.data(), t.z.data(), t.ipt.data(), pd.data(),
                                                          it, px, py, hull.data())});
            }
        }
    }
    const std::string nodesFile = testsupport::PeerScratchFile("nodes.txt");
    const std::string placesFile = testsupport::PeerScratchFile("places.txt");
    const std::string valuesFile = testsupport::PeerScratchFile("values.txt");
    WriteNodes(t, nodesFile);
    {
        std::ofstream out(placesFile);
        out.precision(17);
        for (const Place& p : places) out << p.x << " " << p.y << "\n";
    }
    ASSERT_TRUE(testsupport::RunPeerScript(python, testsupport::kCloughTocherValues, {nodesFile, placesFile, valuesFile}));
    const std::vector<double> theirs = testsupport::ReadNumbers(valuesFile);
    for (const std::string& file : {nodesFile, placesFile, valuesFile}) std::remove(file.c_str());
    ASSERT_EQ(theirs.size(), places.size());
    double oursLargest = 0, peerLargest = 0, oursSquares = 0, peerSquares = 0;
    std::size_t count = 0;
    for (std::size_t k = 0; k < places.size(); ++k) {
        if (std::isnan(theirs[k])) continue;
        const double truth = testsupport::Franke(places[k].x - t.x0, places[k].y - t.y0);
        const double e = std::abs(places[k].mine - truth), f = std::abs(theirs[k] - truth);
        oursLargest = std::max(oursLargest, e);
        peerLargest = std::max(peerLargest, f);
        oursSquares += e * e;
        peerSquares += f * f;
        ++count;
    }
    ASSERT_GT(count, 500u);
    std::cout << "| " << c.name << " | " << oursLargest << " / " << peerLargest << " | "
              << std::sqrt(oursSquares / count) << " / " << std::sqrt(peerSquares / count) << " |\n";
    EXPECT_LE(oursLargest, 1.15 * peerLargest);
    EXPECT_LE(oursSquares, 1.15 * 1.15 * peerSquares);
}

const HullCase kHullCases[] = {
    {"FrankeAt100Random", 119, false},
    {"FrankeAt100RandomOnTheMap", 119, true},
    {"FrankeAt100RandomOtherDraw", 31337, false},
};

INSTANTIATE_TEST_SUITE_P(Draws, SmoothSurfaceAlongTheHull, testing::ValuesIn(kHullCases),
                         [](const testing::TestParamInfo<HullCase>& info) { return std::string(info.param.name); });

}  // namespace
