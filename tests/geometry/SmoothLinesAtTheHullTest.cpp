// Where smooth level lines end on the hull.  The slivers along the hull
// take their values from the blended quadratics of the nodes of their band,
// and along a hull side a few node spacings long the blend bulged where the
// nodes along the side have no bump: a level was drawn as a piece with both
// ends on one hull side, where the nodes and a C1 interpolant of them
// (scipy's Clough-Tocher) stay below it.
//
// The 15 nodes of Franke's function where level 1 was drawn so, and random
// sets of Franke's function of 20, 50 and 100 nodes: runs with a piece that
// has both ends on one hull side where the peer passes the level within a
// node spacing of neither end are no more than before the blend (in those
// left, nodes of the band near the side pass the level).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <locale>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "geometry/ComputeAlgorithm626Contours.h"
#include "geometry/ContourSourceTopology.h"
#include "tests/support/ContourLevels.h"
#include "tests/support/ContourShape.h"
#include "tests/support/NeededTools.h"
#include "tests/support/PythonModule.h"
#include "tests/support/SmoothFields.h"
#include "tests/support/SmoothLines.h"
#include "tests/support/TestData.h"
#include "tests/support/TriangulatedNodes.h"

namespace {

using testsupport::ContourLevel;
using testsupport::ContourLine;

// A node set with its levels, drawn.
struct DrawnSet {
    testsupport::NodeSet nodes;
    std::vector<double> values;
    std::vector<double> levels;
    std::unique_ptr<ATopologyHandler> topology;
    std::vector<ContourLevel> lines;
};

void DrawSet(DrawnSet& set, double first, double last, double step) {
    testsupport::SmoothLines drawn = testsupport::DrawSmoothLines(set.nodes, set.values, first, last, step);
    ASSERT_NE(drawn.topology, nullptr);
    set.topology = std::move(drawn.topology);
    set.lines = std::move(drawn.levels);
    for (std::size_t j = 0; j < set.lines.size(); ++j) set.levels.push_back(first + static_cast<double>(j) * step);
}

// A node set file: the node count n, n lines "x y z", then the levels as
// "first last step".
DrawnSet ReadAndDraw(const std::string& name) {
    DrawnSet set;
    const std::string path = testsupport::DataPath("geometry/" + name);
    std::ifstream in(path);
    in.imbue(std::locale::classic());
    std::int32_t n = 0;
    in >> n;
    for (std::int32_t i = 0; i < n; ++i) {
        double x = 0, y = 0, z = 0;
        in >> x >> y >> z;
        set.nodes.x.push_back(x);
        set.nodes.y.push_back(y);
        set.values.push_back(z);
    }
    double first = 0, last = 0, step = 0;
    in >> first >> last >> step;
    EXPECT_TRUE(in) << path;
    if (in) DrawSet(set, first, last, step);
    return set;
}

using testsupport::HullSide;
using testsupport::HullSides;

// The hull side p lies on, and where along it (0 at a, 1 at b).
std::optional<std::pair<std::size_t, double>> SideOf(const std::vector<HullSide>& sides, const ARealPoint& p) {
    for (std::size_t i = 0; i < sides.size(); ++i) {
        const HullSide& s = sides[i];
        const double ex = s.b.x - s.a.x, ey = s.b.y - s.a.y;
        const double length = std::hypot(ex, ey);
        const double scale = std::abs(p.x) + std::abs(p.y) + 1;
        const double t = ((p.x - s.a.x) * ex + (p.y - s.a.y) * ey) / (length * length);
        if (std::abs(ex * (p.y - s.a.y) - ey * (p.x - s.a.x)) <= 1e-9 * scale * length && t >= -1e-9 &&
            t <= 1 + 1e-9) {
            return std::make_pair(i, t);
        }
    }
    return std::nullopt;
}

// A piece with both ends on one hull side, and the places within a node
// spacing of each end along that side (a hair inside the hull).
struct SidePiece {
    std::size_t set;
    double level;
    ARealPoint from, to;
    std::vector<ARealPoint> near[2];
};

constexpr int kPlacesPerEnd = 41;

std::vector<SidePiece> PiecesOnOneSide(const DrawnSet& set, std::size_t index) {
    std::vector<SidePiece> pieces;
    const std::vector<HullSide> sides = HullSides(*set.topology);
    double area = 0, cx = 0, cy = 0;
    const XTopologyHandler& topology = *set.topology;
    for (std::int32_t t = 0; t < topology.TriangleCount(); ++t) {
        const ARealPoint a = topology.VertexPoint(topology.TriangleVertex(t, 0));
        const ARealPoint b = topology.VertexPoint(topology.TriangleVertex(t, 1));
        const ARealPoint c = topology.VertexPoint(topology.TriangleVertex(t, 2));
        area += 0.5 * std::abs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
    }
    for (std::int32_t i = 0; i < set.nodes.Count(); ++i) {
        cx += set.nodes.x[i] / set.nodes.Count();
        cy += set.nodes.y[i] / set.nodes.Count();
    }
    const double spacing = std::sqrt(area / set.nodes.Count());
    for (std::size_t j = 0; j < set.lines.size(); ++j) {
        for (const ContourLine& line : set.lines[j]) {
            if (line.size() < 2 || line.front() == line.back()) continue;
            const auto start = SideOf(sides, line.front()), end = SideOf(sides, line.back());
            if (!start || !end || start->first != end->first) continue;
            SidePiece piece{index, set.levels[j], line.front(), line.back(), {}};
            const HullSide& side = sides[start->first];
            const double length = std::sqrt(side.a.SquaredDistance(side.b));
            int e = 0;
            for (const double t : {start->second, end->second}) {
                const double t0 = std::max(0.0, t - spacing / length), t1 = std::min(1.0, t + spacing / length);
                for (int k = 0; k < kPlacesPerEnd; ++k) {
                    const double u = t0 + (t1 - t0) * k / (kPlacesPerEnd - 1);
                    const ARealPoint p{side.a.x + u * (side.b.x - side.a.x), side.a.y + u * (side.b.y - side.a.y)};
                    piece.near[e].push_back({p.x + 1e-9 * (cx - p.x), p.y + 1e-9 * (cy - p.y)});
                }
                ++e;
            }
            pieces.push_back(std::move(piece));
        }
    }
    return pieces;
}

// The peer's values at places of several node sets: reads the nodes
// ("set x y z") and the places ("set x y"), writes the value of the set's
// interpolant at each place ("nan" outside its hull).
constexpr const char* kCloughTocherOfSets = R"(
import sys
import numpy as np
from scipy.interpolate import CloughTocher2DInterpolator
nodes = np.loadtxt(sys.argv[1], ndmin=2)
places = np.loadtxt(sys.argv[2], ndmin=2)
values = np.full(len(places), np.nan)
for s in np.unique(places[:, 0]):
    own = nodes[nodes[:, 0] == s]
    at = places[:, 0] == s
    f = CloughTocher2DInterpolator(own[:, 1:3], own[:, 3], rescale=True)
    values[at] = f(places[at, 1], places[at, 2])
np.savetxt(sys.argv[3], values, fmt="%.17g")
)";

// The pieces of the sets with both ends on one hull side where the peer
// passes the level within a node spacing of neither end; false when the
// peer cannot run.
bool UnfoundedPieces(const std::string& python, const std::vector<DrawnSet>& sets, std::vector<SidePiece>& unfounded) {
    std::vector<SidePiece> pieces;
    for (std::size_t i = 0; i < sets.size(); ++i) {
        std::vector<SidePiece> more = PiecesOnOneSide(sets[i], i);
        pieces.insert(pieces.end(), more.begin(), more.end());
    }
    unfounded.clear();
    if (pieces.empty()) return true;
    const std::string nodesFile = testsupport::PeerScratchFile("hull-nodes.txt");
    const std::string placesFile = testsupport::PeerScratchFile("hull-places.txt");
    const std::string valuesFile = testsupport::PeerScratchFile("hull-values.txt");
    {
        std::ofstream nodes(nodesFile), places(placesFile);
        nodes.imbue(std::locale::classic());
        places.imbue(std::locale::classic());
        nodes.precision(17);
        places.precision(17);
        for (std::size_t i = 0; i < sets.size(); ++i) {
            for (std::int32_t k = 0; k < sets[i].nodes.Count(); ++k) {
                nodes << i << " " << sets[i].nodes.x[k] << " " << sets[i].nodes.y[k] << " " << sets[i].values[k] << "\n";
            }
        }
        for (const SidePiece& piece : pieces) {
            for (const auto& near : piece.near) {
                for (const ARealPoint& p : near) places << piece.set << " " << p.x << " " << p.y << "\n";
            }
        }
    }
    const bool ran = testsupport::RunPeerScript(python, kCloughTocherOfSets, {nodesFile, placesFile, valuesFile});
    const std::vector<double> values = testsupport::ReadNumbers(valuesFile);
    for (const std::string& file : {nodesFile, placesFile, valuesFile}) std::remove(file.c_str());
    if (!ran || values.size() != pieces.size() * 2 * kPlacesPerEnd) return false;
    std::size_t next = 0;
    for (const SidePiece& piece : pieces) {
        bool passes = false;
        for (int e = 0; e < 2; ++e) {
            double low = HUGE_VAL, high = -HUGE_VAL;
            for (int k = 0; k < kPlacesPerEnd; ++k, ++next) {
                if (!std::isfinite(values[next])) continue;
                low = std::min(low, values[next]);
                high = std::max(high, values[next]);
            }
            passes = passes || (low <= piece.level && piece.level <= high);
        }
        if (!passes) unfounded.push_back(piece);
    }
    return true;
}

// The 15 nodes of Franke's function: along the hull side from (0.8995,
// 0.8331) to (0.3429, 0.9959) the nodes and the peer rise steadily from
// 0.062 to 0.195; level 1 (0.193) was drawn from (0.644, 0.908) to (0.519,
// 0.944) along it.  It has one end there, near the upper node.
TEST(SmoothLinesAtTheHull, AHullSideWhoseNodesRiseSteadilyHoldsOneEndOfTheLevel) {
    const DrawnSet set = ReadAndDraw("smooth-hull-bump-15.txt");
    ASSERT_GE(set.lines.size(), 2u);
    const HullSide side{{0.8995, 0.8331}, {0.3429, 0.9959}};
    const std::vector<HullSide> sides{side};
    int ends = 0;
    for (const ContourLine& line : set.lines[1]) {
        if (line.front() == line.back()) continue;
        for (const ARealPoint& end : {line.front(), line.back()}) {
            const auto on = SideOf(sides, end);
            if (!on) continue;
            ++ends;
            EXPECT_GT(on->second, 0.9) << end.x << " " << end.y;
        }
    }
    EXPECT_EQ(ends, 1);
    // Nor does any level have a piece with both ends on one hull side.
    for (const SidePiece& piece : PiecesOnOneSide(set, 0)) {
        ADD_FAILURE() << "level " << piece.level << " from " << piece.from.x << " " << piece.from.y << " to "
                      << piece.to.x << " " << piece.to.y;
    }
}

// Random sets of Franke's function, 200 of each size: the runs with a piece
// on a hull side that the peer does not found are no more than the 45, 48
// and 40 of the code before the blend along the hull (the blend bulging
// made 91, 100 and 71; now 21, 13 and 10).
struct FrankeFamily {
    std::int32_t nodes;
    int mostRuns;
};

class FrankeSetsAtTheHull : public testing::TestWithParam<FrankeFamily> {};

TEST_P(FrankeSetsAtTheHull, DrawAPieceAlongAHullSideOnlyWhereTheSurfacePassesTheLevel) {
    const std::string python = testsupport::PythonWithModule("scipy.interpolate");
    if (python.empty()) VELMO_SKIP_WITHOUT_TOOL() << "python3-scipy is not installed";
    const FrankeFamily family = GetParam();
    std::vector<DrawnSet> sets(200);
    for (std::size_t i = 0; i < sets.size(); ++i) {
        DrawnSet& set = sets[i];
        set.nodes = testsupport::RandomNodes(family.nodes, 1000 + i);
        for (std::int32_t k = 0; k < set.nodes.Count(); ++k) {
            set.values.push_back(testsupport::Franke(set.nodes.x[k], set.nodes.y[k]));
        }
        const auto [low, high] = std::minmax_element(set.values.begin(), set.values.end());
        const double step = (*high - *low) / 11;
        DrawSet(set, *low + 0.5 * step, *high, step);
    }
    std::vector<SidePiece> unfounded;
    ASSERT_TRUE(UnfoundedPieces(python, sets, unfounded));
    std::vector<std::size_t> runs;
    for (const SidePiece& piece : unfounded) {
        if (runs.empty() || runs.back() != piece.set) runs.push_back(piece.set);
    }
    std::ostringstream first;
    for (std::size_t k = 0; k < std::min<std::size_t>(unfounded.size(), 5); ++k) {
        const SidePiece& p = unfounded[k];
        first << "\n  seed " << 1000 + p.set << " level " << p.level << " from " << p.from.x << " " << p.from.y
              << " to " << p.to.x << " " << p.to.y;
    }
    EXPECT_LE(static_cast<int>(runs.size()), family.mostRuns) << first.str();
}

INSTANTIATE_TEST_SUITE_P(Nodes, FrankeSetsAtTheHull,
                         testing::Values(FrankeFamily{20, 45}, FrankeFamily{50, 48}, FrankeFamily{100, 40}),
                         [](const testing::TestParamInfo<FrankeFamily>& info) {
                             return "Of" + std::to_string(info.param.nodes);
                         });

}  // namespace
