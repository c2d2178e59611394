// Odd polygons the pairing leaves among quadrilaterals, carried through
// them to the boundary or to one another: what comes out is a conforming
// mesh of convex clockwise quadrilaterals over the same area.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "meshgen/AQuadTable.h"
#include "meshgen/AQuendAMG.h"
#include "meshgen/OddPolygonCarry.h"
#include "meshgen/QuadConversion.h"

namespace {

struct Point {
    double x;
    double y;
};

class OddPolygonCarry : public ::testing::Test {
protected:
    void SetUp() override {
        s.nodes.New(sizeof(MeshPoint));
        s.nodeFlags.New(sizeof(std::int32_t));
        s.nodeCount = 0;
    }

    std::int32_t AddNode(Point p, bool free) {
        s.nodes.Append(MeshPoint{p.x, p.y, 0.0});
        s.nodeFlags.Append<std::int32_t>(free ? AMGState::kInteriorNode : 0);
        return s.nodeCount++;
    }
    // A clockwise triangle as the pairing leaves it: corners, the first
    // repeated.
    static quadmesh::MergePolygon Triangle(std::int32_t a, std::int32_t b, std::int32_t c) {
        quadmesh::MergePolygon p;
        p.node[0] = a;
        p.node[1] = b;
        p.node[2] = c;
        p.node[3] = a;
        p.count = 4;
        return p;
    }
    double Area(const std::vector<std::int32_t>& corners) const {
        double sum = 0.0;
        for (std::size_t i = 0; i < corners.size(); ++i) {
            const MeshPoint& u = s.Node(corners[i]);
            const MeshPoint& v = s.Node(corners[(i + 1) % corners.size()]);
            sum += u.x * v.y - v.x * u.y;
        }
        return -sum / 2.0;  // clockwise counts positive
    }
    bool OnOutline(std::int32_t n) const {
        const MeshPoint& p = s.Node(n);
        for (std::size_t i = 0; i < outline.size(); ++i) {
            const Point& a = outline[i];
            const Point& b = outline[(i + 1) % outline.size()];
            const double cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
            const double length = std::hypot(b.x - a.x, b.y - a.y);
            const double along = ((p.x - a.x) * (b.x - a.x) + (p.y - a.y) * (b.y - a.y)) / length;
            if (std::abs(cross) / length < 1e-9 && along >= -1e-9 && along <= length + 1e-9) return true;
        }
        return false;
    }
    // Faults of the table as a mesh of the outline: every quadrilateral
    // convex and clockwise, no edge twice the same way, an edge of one
    // quadrilateral only on the outline, and the outline's area covered.
    std::vector<std::string> Faults() const {
        std::vector<std::string> faults;
        std::map<std::pair<std::int32_t, std::int32_t>, int> edges;
        double area = 0.0;
        for (std::int32_t q = 0; q < quads.End(); ++q) {
            if (!quads.IsLive(q)) continue;
            const QuadNodes& n = quads.Nodes(q);
            const std::int32_t corners[4] = {n.node[0], n.node[1], n.node[2], n.node[3]};
            if (!(quadmesh::QuadAngle(s, corners) < 180.0F)) {
                faults.push_back("quadrilateral " + std::to_string(q) + " not convex");
            }
            area += Area({n.node[0], n.node[1], n.node[2], n.node[3]});
            for (std::int32_t c = 0; c < 4; ++c) {
                if (++edges[{n.node[c], n.node[(c + 1) % 4]}] > 1) faults.push_back("an edge is used twice one way");
            }
        }
        for (const auto& [edge, count] : edges) {
            (void)count;
            if (edges.count({edge.second, edge.first}) != 0) continue;
            if (!OnOutline(edge.first) || !OnOutline(edge.second)) {
                faults.push_back("edge " + std::to_string(edge.first) + "-" + std::to_string(edge.second) +
                                 " has one side open inside");
            }
        }
        double whole = 0.0;
        for (std::size_t i = 0; i < outline.size(); ++i) {
            const Point& u = outline[i];
            const Point& v = outline[(i + 1) % outline.size()];
            whole += u.x * v.y - v.x * u.y;
        }
        if (std::abs(area - -whole / 2.0) > 1e-9 * std::abs(whole)) faults.push_back("the area is not covered");
        return faults;
    }

    // A strip of unit squares, fixed nodes along its lower and upper
    // sides, and the squares given (by their left side) as
    // quadrilaterals.
    void MakeStrip(int squares, const std::vector<int>& quadrilaterals) {
        for (int i = 0; i <= squares; ++i) {
            low.push_back(AddNode({static_cast<double>(i), 0.0}, false));
            high.push_back(AddNode({static_cast<double>(i), 1.0}, false));
        }
        outline = {{0.0, 0.0}, {0.0, 1.0}, {static_cast<double>(squares), 1.0}, {static_cast<double>(squares), 0.0}};
        for (const int i : quadrilaterals) quads.Add(low[i], high[i], high[i + 1], low[i + 1]);
    }

    AMGState s;
    AQuadTable quads;
    std::vector<Point> outline;  // clockwise
    std::vector<std::int32_t> low;
    std::vector<std::int32_t> high;
    const quadmesh::EdgeSplitRule free = [](std::int32_t, std::int32_t) { return false; };
};

// A triangle in the middle of a ring of quadrilaterals (rectangles on its
// sides, kites at its corners), with a second ring outside (rectangles on
// the first ring's sides, rhombi at its corners) or not; the inner nodes
// free, the outline's fixed.  Its odd count has to cross the rings to the
// outline.
class OddPolygonCarryRings : public OddPolygonCarry, public ::testing::WithParamInterface<bool> {
protected:
    std::int32_t AddClockwise(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) {
        if (Area({a, b, c, d}) < 0.0) return quads.Add(d, c, b, a);
        return quads.Add(a, b, c, d);
    }
};

TEST_P(OddPolygonCarryRings, TheTriangleReachesTheOutline) {
    const bool twoRings = GetParam();
    const double c = std::cos(M_PI / 6.0);
    const Point unit[3] = {{0.0, 1.0}, {c, -0.5}, {-c, -0.5}};  // clockwise
    const auto at = [](Point p, double k) { return Point{p.x * k, p.y * k}; };
    const auto plus = [](Point p, Point q) { return Point{p.x + q.x, p.y + q.y}; };
    std::int32_t inner[3];
    std::int32_t corner[3];
    std::int32_t side[3][2];  // the outer side from corner i to corner i + 1, a third and two thirds along
    for (int i = 0; i < 3; ++i) {
        inner[i] = AddNode(unit[i], true);
        corner[i] = AddNode(at(unit[i], 3.0), !twoRings);
    }
    for (int i = 0; i < 3; ++i) {
        const Point a = at(unit[i], 3.0);
        const Point b = at(unit[(i + 1) % 3], 3.0);
        for (int k = 0; k < 2; ++k) {
            const double t = (k + 1) / 3.0;
            side[i][k] = AddNode({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)}, !twoRings);
        }
    }
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        AddClockwise(inner[i], side[i][0], side[i][1], inner[j]);
        AddClockwise(inner[i], side[(i + 2) % 3][1], corner[i], side[i][0]);
    }
    // The outward unit normal of side i.
    const auto normal = [&](int i) {
        const Point a = unit[i];
        const Point b = unit[(i + 1) % 3];
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        return Point{-(b.y - a.y) / length, (b.x - a.x) / length};
    };
    if (twoRings) {
        std::map<std::int32_t, std::int32_t> out[3];  // per side: a first-ring node -> the node outside it
        for (int i = 0; i < 3; ++i) {
            const Point n = normal(i);
            for (const std::int32_t node : {corner[i], side[i][0], side[i][1], corner[(i + 1) % 3]}) {
                const MeshPoint& p = s.Node(node);
                out[i][node] = AddNode(plus({p.x, p.y}, n), false);
            }
            const std::int32_t row[4] = {corner[i], side[i][0], side[i][1], corner[(i + 1) % 3]};
            for (int k = 0; k < 3; ++k) AddClockwise(row[k], out[i][row[k]], out[i][row[k + 1]], row[k + 1]);
        }
        for (int i = 0; i < 3; ++i) {
            const int before = (i + 2) % 3;
            const MeshPoint& p = s.Node(corner[i]);
            const std::int32_t tip = AddNode(plus(plus({p.x, p.y}, normal(before)), normal(i)), false);
            AddClockwise(corner[i], out[before][corner[i]], tip, out[i][corner[i]]);
        }
        for (int i = 0; i < 3; ++i) {
            const Point p = at(unit[i], 3.0);
            outline.push_back(plus(p, normal((i + 2) % 3)));
            outline.push_back(plus(plus(p, normal((i + 2) % 3)), normal(i)));
            outline.push_back(plus(p, normal(i)));
        }
    } else {
        for (const Point& p : unit) outline.push_back(at(p, 3.0));
    }
    const std::int32_t before = s.nodeCount;
    std::vector<quadmesh::MergePolygon> odd{Triangle(inner[0], inner[1], inner[2])};

    ASSERT_EQ(quadmesh::CarryOddPolygons(s, quads, odd, free), AQuendAMG::kDone);
    EXPECT_TRUE(odd.empty());
    for (const std::string& fault : Faults()) ADD_FAILURE() << fault;
    // A node made on the outline stays there; one made inside moves.
    bool onOutline = false;
    for (std::int32_t n = before; n < s.nodeCount; ++n) {
        const bool stays = (s.nodeFlags.At<std::int32_t>(n) & quadmesh::kSplitNode) != 0;
        EXPECT_EQ(stays, OnOutline(n)) << "node " << n;
        onOutline = onOutline || OnOutline(n);
    }
    EXPECT_TRUE(onOutline);
}

INSTANTIATE_TEST_SUITE_P(OneAndTwo, OddPolygonCarryRings, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "TwoRings" : "OneRing");
                         });

TEST_F(OddPolygonCarry, TwoOddTrianglesAcrossAnEdgeBecomeOneQuadrilateral) {
    // A 3 x 1 strip of squares, the last cut along its diagonal.
    MakeStrip(3, {0, 1});
    const std::int32_t nodes = s.nodeCount;
    std::vector<quadmesh::MergePolygon> odd{Triangle(low[2], high[2], high[3]), Triangle(low[2], high[3], low[3])};

    ASSERT_EQ(quadmesh::CarryOddPolygons(s, quads, odd, free), AQuendAMG::kDone);
    EXPECT_TRUE(odd.empty());
    EXPECT_EQ(s.nodeCount, nodes);
    EXPECT_EQ(quads.LiveCount(), 3);
    for (const std::string& fault : Faults()) ADD_FAILURE() << fault;
}

// The same across a line between two regions: the strip's third square
// is cut along a line (its diagonal, between fixed nodes), so the two
// triangles lie in two regions.  They are never joined across the line,
// which one quadrilateral would span: each is carried out through the
// squares on its own side, and the line stays an edge of the mesh.
TEST_F(OddPolygonCarry, TwoOddTrianglesAcrossALineAreEachCarriedOnTheirOwnSide) {
    MakeStrip(4, {0, 1, 3});
    const std::int32_t from = low[2];
    const std::int32_t to = high[3];
    const quadmesh::EdgeSplitRule line = [&](std::int32_t a, std::int32_t b) {
        return (a == from && b == to) || (a == to && b == from);
    };
    std::vector<quadmesh::MergePolygon> odd{Triangle(low[2], high[2], high[3]), Triangle(low[2], high[3], low[3])};

    ASSERT_EQ(quadmesh::CarryOddPolygons(s, quads, odd, line), AQuendAMG::kDone);
    EXPECT_TRUE(odd.empty());
    for (const std::string& fault : Faults()) ADD_FAILURE() << fault;
    int sides = 0;
    for (std::int32_t q = 0; q < quads.End(); ++q) {
        if (!quads.IsLive(q)) continue;
        const QuadNodes& n = quads.Nodes(q);
        for (std::int32_t c = 0; c < 4; ++c) {
            const std::int32_t a = n.node[c];
            const std::int32_t b = n.node[(c + 1) % 4];
            if ((a == from && b == to) || (a == to && b == from)) ++sides;
        }
    }
    EXPECT_EQ(sides, 2) << "the line is an edge of a quadrilateral on each side";
}

TEST_F(OddPolygonCarry, ATriangleWithNothingAroundItHasNoWayOut) {
    const std::int32_t a = AddNode({0.0, 0.0}, false);
    const std::int32_t b = AddNode({0.0, 1.0}, false);
    const std::int32_t c = AddNode({1.0, 0.0}, false);
    std::vector<quadmesh::MergePolygon> odd{Triangle(a, b, c)};
    EXPECT_EQ(quadmesh::CarryOddPolygons(s, quads, odd, free), AQuendAMG::kCannotMesh);
    ASSERT_EQ(odd.size(), 1U);
    EXPECT_EQ(odd[0].node[0], a);
    EXPECT_EQ(quads.LiveCount(), 0);
}

}  // namespace
