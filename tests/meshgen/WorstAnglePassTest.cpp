// The last pass over a generated mesh: swaps and moves that raise the
// worst angle, never over an edge along a drawn line, never turning an
// element, and mending quadrilaterals left flat or turned.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "geometry/Predicates.h"
#include "meshgen/WorstAnglePass.h"

namespace {

using worstangle::Mesh;

double Worst(const Mesh& mesh) {
    double worst = 180.0;
    for (std::size_t e = 0; e < mesh.elements.size(); ++e) {
        worst = std::min(worst, worstangle::Measure(mesh, static_cast<std::int32_t>(e)));
    }
    return worst;
}

bool Holds(const std::array<std::int32_t, 4>& element, std::int32_t node) {
    return std::find(element.begin(), element.end(), node) != element.end();
}

// Two needles along A-C (5.7 degrees at A and C); across B-D the worse
// angle is twice that.
Mesh Needles(bool fixedEnds) {
    Mesh mesh;
    mesh.nodes = {{0, 0}, {5, -0.5}, {10, 0}, {5, 0.5}};  // A, D, C, B
    const std::uint8_t end = fixedEnds ? 1 : 0;
    mesh.fixed = {end, 1, end, 1};
    mesh.elements = {{0, 1, 2, -1}, {0, 2, 3, -1}};
    return mesh;
}

TEST(WorstAnglePass, ANeedlePairIsSwappedAcrossItsOtherDiagonal) {
    Mesh mesh = Needles(false);
    const double before = Worst(mesh);
    EXPECT_NEAR(before, std::atan(0.1) * 57.29577951308232, 1e-9);
    EXPECT_GT(worstangle::Raise(mesh), 0);
    EXPECT_GT(Worst(mesh), 2.0 * before - 1e-9);
    for (const auto& element : mesh.elements) {
        EXPECT_TRUE(Holds(element, 1) && Holds(element, 3)) << "both triangles lie on B-D";
    }
}

TEST(WorstAnglePass, AnEdgeBetweenFixedNodesIsNeverSwapped) {
    Mesh mesh = Needles(true);
    const Mesh before = mesh;
    EXPECT_EQ(worstangle::Raise(mesh), 0);
    EXPECT_EQ(mesh.elements, before.elements);
}

TEST(WorstAnglePass, AnEdgeBetweenFixedNodesIsSwappedOnlyOffTheDrawnLines) {
    // A-C between fixed nodes: kept when it lies along a drawn line (or no
    // lines are known), swapped when the lines are known and it is none of
    // them, as across a channel narrower than an element.
    struct Case {
        bool known;
        std::vector<std::array<std::int32_t, 2>> lines;
        bool swapped;
    };
    const Case cases[] = {
        {false, {}, false},
        {true, {{0, 2}}, false},
        {true, {{2, 0}, {0, 1}}, false},
        {true, {}, true},
        {true, {{0, 1}, {1, 2}, {2, 3}, {3, 0}}, true},
    };
    for (const Case& c : cases) {
        Mesh mesh = Needles(true);
        mesh.linesKnown = c.known;
        mesh.lines = c.lines;
        const double before = Worst(mesh);
        const std::int32_t changes = worstangle::Raise(mesh);
        EXPECT_EQ(changes > 0, c.swapped) << c.known << " " << c.lines.size();
        for (const auto& element : mesh.elements) {
            EXPECT_EQ(Holds(element, 1) && Holds(element, 3), c.swapped);
        }
        EXPECT_GE(Worst(mesh), before);
    }
}

TEST(WorstAnglePass, AFreeNodeMovesWhereItsWorstAngleIsBest) {
    // A fan of four triangles in a unit square around a free node set far
    // off the middle.
    Mesh mesh;
    mesh.nodes = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.9, 0.15}};
    mesh.fixed = {1, 1, 1, 1, 0};
    mesh.elements = {{0, 1, 4, -1}, {1, 2, 4, -1}, {2, 3, 4, -1}, {3, 0, 4, -1}};
    EXPECT_LT(Worst(mesh), 15.0);
    EXPECT_GT(worstangle::Raise(mesh), 0);
    EXPECT_GT(Worst(mesh), 44.0);
    EXPECT_NEAR(mesh.nodes[4].x, 0.5, 0.02);
    EXPECT_NEAR(mesh.nodes[4].y, 0.5, 0.02);
}

TEST(WorstAnglePass, ATurnedQuadrilateralIsMendedByItsFreeNode) {
    // Two quadrilaterals of a 2 x 1 strip sharing the edge of the free node
    // 4, which sits beyond its neighbour's corner so that one of them turns
    // inward there.
    Mesh mesh;
    mesh.nodes = {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {1.6, 0.2}, {0, 1}};
    mesh.fixed = {1, 1, 1, 1, 0, 1};
    mesh.elements = {{0, 1, 4, 5}, {1, 2, 3, 4}};
    EXPECT_LE(Worst(mesh), 0.0);
    EXPECT_GT(worstangle::Raise(mesh), 0);
    EXPECT_GT(Worst(mesh), 0.0);
}

TEST(WorstAnglePass, AStraightCornerOnTheBoundaryIsSplitAway) {
    // The quadrilateral a, w1, w2, w3 runs straight through the fixed
    // boundary node w2: only joining it with its neighbour a, c, e, w1 and
    // splitting the hexagon along another diagonal, with a moved, bends it.
    Mesh mesh;
    mesh.nodes = {{0, 0}, {0, 1}, {0, 2}, {1, 1}, {2, 1}, {2, 2}};  // w3 w2 w1 a c e
    mesh.fixed = {1, 1, 1, 0, 1, 1};
    mesh.elements = {{3, 2, 1, 0}, {2, 3, 4, 5}};
    EXPECT_EQ(Worst(mesh), 0.0);
    EXPECT_GT(worstangle::Raise(mesh), 0);
    EXPECT_GT(Worst(mesh), 0.0);
    for (const auto& element : mesh.elements) {
        EXPECT_TRUE(Holds(element, 1) && !(Holds(element, 0) && Holds(element, 2))) << "w2 is a corner, not on a side";
    }
}

// The nodes of an n x n grid of unit squares, the inner ones jittered and
// free, the boundary fixed; node (i, j) at j (n + 1) + i.
Mesh JitteredGrid(int n, std::mt19937& random) {
    std::uniform_real_distribution<double> jitter(-0.3, 0.3);
    Mesh mesh;
    for (int j = 0; j <= n; ++j) {
        for (int i = 0; i <= n; ++i) {
            const bool edge = i == 0 || j == 0 || i == n || j == n;
            mesh.nodes.push_back({i + (edge ? 0.0 : jitter(random)), j + (edge ? 0.0 : jitter(random))});
            mesh.fixed.push_back(edge ? 1 : 0);
        }
    }
    return mesh;
}

// A quadrilateral that is no valid element (geo::IsValidQuadrilateral)
// measures nothing, and an edge nearly gone counts like a small angle: a
// quadrilateral with a node slid onto its neighbour is a triangle with a
// node doubled, whatever its angles.
TEST(WorstAnglePass, AQuadrilateralIsMeasuredByItsEdgesBesideItsCorners) {
    const struct {
        const char* what;
        std::vector<ARealPoint> corners;
        double low;
        double high;
    } cases[] = {
        {"a square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 84.28, 84.30},
        {"a rectangle of 1 by 0.05", {{0, 0}, {1, 0}, {1, 0.05}, {0, 0.05}}, 26.56, 26.57},
        {"a node slid onto the next", {{0, 0}, {1, 0}, {1.0001, 0.0001}, {0, 1}}, -1.0, 0.0},
        {"straight at a corner to 0.5 degrees", {{0, 0}, {1, 0}, {2, std::tan(0.5 / 57.29577951308232)}, {0, 1}}, -1.0, 0.0},
    };
    for (const auto& c : cases) {
        Mesh mesh;
        mesh.nodes = c.corners;
        mesh.fixed = {1, 1, 1, 1};
        mesh.elements = {{0, 1, 2, 3}};
        const double measure = worstangle::Measure(mesh, 0);
        EXPECT_GE(measure, c.low) << c.what;
        EXPECT_LE(measure, c.high) << c.what;
    }
}

// Jittered grids of quadrilaterals, the boundary fixed, with one free node
// slid to within a two-hundredth of a neighbour: the pass moves it off
// again, and slides no node onto another (it left edges of a thousandth
// of their quadrilateral's longest near narrow tips, its angles fine).
TEST(WorstAnglePass, ACollapsedQuadrilateralIsMendedAndNoneIsMade) {
    std::mt19937 random(7);
    const int n = 6;
    const auto at = [n](int i, int j) { return j * (n + 1) + i; };
    for (int round = 0; round < 20; ++round) {
        Mesh mesh = JitteredGrid(n, random);
        for (int j = 0; j < n; ++j) {
            for (int i = 0; i < n; ++i) mesh.elements.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
        }
        // A free node next to its right-hand neighbour.
        const int i = 1 + round % (n - 2);
        const int j = 1 + (round / 3) % (n - 1);
        ARealPoint& slid = mesh.nodes[static_cast<std::size_t>(at(i, j))];
        const ARealPoint& next = mesh.nodes[static_cast<std::size_t>(at(i + 1, j))];
        slid = {next.x - 0.005 * (next.x - slid.x), next.y - 0.005 * (next.y - slid.y)};
        EXPECT_LE(Worst(mesh), 0.0);
        worstangle::Raise(mesh);
        EXPECT_GT(Worst(mesh), 0.0) << round;
        for (const auto& e : mesh.elements) {
            std::array<ARealPoint, 4> corners;
            for (std::size_t k = 0; k < 4; ++k) corners[k] = mesh.nodes[static_cast<std::size_t>(e[k])];
            EXPECT_TRUE(geo::IsValidQuadrilateral(corners, 1)) << round;
        }
    }
}

TEST(WorstAnglePass, TheWorstAngleNeverFallsAndNothingTurns) {
    // Jittered grids of right triangles, the boundary fixed.
    std::mt19937 random(123);
    for (int round = 0; round < 20; ++round) {
        const int n = 8;
        Mesh mesh = JitteredGrid(n, random);
        const auto at = [n](int i, int j) { return j * (n + 1) + i; };
        for (int j = 0; j < n; ++j) {
            for (int i = 0; i < n; ++i) {
                mesh.elements.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1), -1});
                mesh.elements.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1), -1});
            }
        }
        const double before = Worst(mesh);
        ASSERT_GT(before, 0.0);
        worstangle::Raise(mesh);
        EXPECT_GE(Worst(mesh), before) << round;
        double area = 0.0;
        for (const auto& e : mesh.elements) {
            const ARealPoint& a = mesh.nodes[static_cast<std::size_t>(e[0])];
            const ARealPoint& b = mesh.nodes[static_cast<std::size_t>(e[1])];
            const ARealPoint& c = mesh.nodes[static_cast<std::size_t>(e[2])];
            area += ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / 2.0;
        }
        EXPECT_NEAR(area, n * n, 1e-9) << "the triangles still tile the square";
    }
}

}  // namespace
