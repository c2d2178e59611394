#include "geometry/ANode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <numbers>
#include <vector>

#include "geometry/APolygon.h"
#include "geometry/MeshCheck.h"
#include "tests/support/TestMesh.h"

namespace {

using testmesh::Diagonals;
using testmesh::Mesh;

// A node at `centre` with a fan of triangles to the ring of points, which
// must be star-shaped about it.
void BuildFan(Mesh& mesh, const ARealPoint& centre, const std::vector<ARealPoint>& ring) {
    mesh.AddNode(centre.x, centre.y);
    for (const ARealPoint& p : ring) mesh.AddNode(p.x, p.y);
    const auto n = static_cast<std::int32_t>(ring.size());
    for (std::int32_t k = 0; k < n; ++k) mesh.AddTriangle(0, 1 + k, 1 + (k + 1) % n);
}

std::vector<ARealPoint> RegularRing(int n, double radius) {
    std::vector<ARealPoint> ring;
    for (int k = 0; k < n; ++k) {
        const double a = 2.0 * std::numbers::pi * k / n;
        ring.emplace_back(radius * std::cos(a), radius * std::sin(a));
    }
    return ring;
}

TEST(ANodeTest, BoundaryAndNeighbours) {
    Mesh mesh;
    testmesh::BuildQuadGrid(mesh, 2, 2);
    struct Case {
        std::int32_t node;
        bool boundary;
        std::int32_t neighbours, withDiagonals, elements;
    };
    for (const Case& c : {Case{0, true, 2, 3, 1}, Case{1, true, 3, 5, 2}, Case{4, false, 4, 8, 4}}) {
        SCOPED_TRACE(c.node);
        EXPECT_EQ(mesh.IsBoundaryNode(c.node), c.boundary);
        EXPECT_EQ(mesh.NeighbourCount(c.node), c.neighbours);
        ANodePtrBlock all;
        mesh.GetNode(c.node)->GatherNeighbours(all, true);
        EXPECT_EQ(all.Count(), c.withDiagonals);
        EXPECT_EQ(mesh.NodeElementCount(c.node), c.elements);
    }
    EXPECT_TRUE(mesh.IsBoundaryElement(0)) << "every square touches the boundary";
}

TEST(ANodeTest, SmoothMovesToTheCentroidOfTheRing) {
    // The area-weighted centroid of the fan is the centroid of the ring's
    // polygon, wherever the node starts.  The second ring holds 150
    // neighbours, dense on the left where the node moves to, so that no
    // narrow gap narrows.
    std::vector<ARealPoint> crowded;
    for (int k = 0; k < 146; ++k) {
        const double a = (100.0 + 160.0 * k / 145.0) * std::numbers::pi / 180.0;
        crowded.emplace_back(std::cos(a), std::sin(a));
    }
    for (double degrees : {300.0, 340.0, 20.0, 60.0}) {
        const double a = degrees * std::numbers::pi / 180.0;
        crowded.emplace_back(std::cos(a), std::sin(a));
    }
    for (const auto& [start, ring] : {std::pair{ARealPoint(0.2, -0.1), RegularRing(6, 1.0)},
                                      std::pair{ARealPoint(0.3, 0.0), crowded}}) {
        SCOPED_TRACE(ring.size());
        Mesh mesh;
        BuildFan(mesh, start, ring);
        APolygon outline;
        for (const ARealPoint& p : ring) outline.AppendVertex(p);
        outline.AppendVertex(ring.front());
        const ARealPoint centroid = outline.InteriorPoint();
        mesh.SmoothAll();
        EXPECT_NEAR(mesh.Nodes(0)->Position().x, centroid.x, 1e-12);
        EXPECT_NEAR(mesh.Nodes(0)->Position().y, centroid.y, 1e-12);
        EXPECT_EQ(mesh.Nodes(1)->Position(), ring[0]) << "the boundary stays";
    }
}

// The fixed flag is a bit of the object's flags word: it answers 0 or 1,
// leaves the other bits as they were (kNoDependents among them) and is
// left alone by them.
TEST(ANodeTest, FixedFlagKeepsTheOtherFlagsBits) {
    struct Case {
        std::uint32_t flags;
        std::int32_t set;
        std::int32_t fixed;
    };
    const Case cases[] = {
        {0, 1, 1},
        {0, 0, 0},
        {AObject::kNoDependents, 1, 1},
        {AObject::kNoDependents, 0, 0},
        {0xF0u, 1, 1},
        {AObject::kNoDependents | 0xF0u, -1, 1},
    };
    for (const Case& c : cases) {
        testmesh::Node node(ARealPoint(0, 0));
        node.SetFlags(c.flags);
        node.SetFixed(c.set);
        EXPECT_EQ(node.IsFixed(), c.fixed) << c.flags << " " << c.set;
        EXPECT_EQ(node.GetFlags() & ~ANode::kFixed, c.flags) << c.flags << " " << c.set;
        EXPECT_EQ(node.MayHaveDependents(), (c.flags & AObject::kNoDependents) == 0) << c.flags << " " << c.set;
        node.SetFixed(0);
        EXPECT_EQ(node.IsFixed(), 0) << c.flags;
        EXPECT_EQ(node.GetFlags(), c.flags) << c.flags;
    }
    testmesh::Node node(ARealPoint(0, 0));
    EXPECT_EQ(node.IsFixed(), 0) << "a new node is free";
}

TEST(ANodeTest, SmoothLeavesNodesThatMayNotMove) {
    {
        Mesh mesh;
        BuildFan(mesh, {0.2, -0.1}, RegularRing(6, 1.0));
        mesh.Nodes(0)->SetFixed(1);
        mesh.Nodes(0)->Smooth();
        EXPECT_EQ(mesh.Nodes(0)->Position(), ARealPoint(0.2, -0.1)) << "fixed";
    }
    {
        // Boundary nodes of a jittered grid, interior ones move.
        Mesh mesh;
        testmesh::BuildTriangleGrid(mesh, 3, 3, Diagonals::kRising, 0.2, 7);
        std::vector<ARealPoint> before;
        for (std::int32_t i = 0; i < mesh.NodeCount(); ++i) before.push_back(mesh.Nodes(i)->Position());
        mesh.SmoothAll();
        for (std::int32_t i = 0; i < mesh.NodeCount(); ++i) {
            EXPECT_EQ(mesh.Nodes(i)->Position() == before[i], mesh.IsBoundaryNode(i)) << i;
        }
    }
    {
        // A node with two neighbours (two triangles folded onto each other
        // share both edges, so it counts as interior).
        Mesh mesh;
        mesh.AddNode(0.1, 0.1);
        mesh.AddNode(1.0, 0.0);
        mesh.AddNode(0.0, 1.0);
        mesh.AddTriangle(0, 1, 2);
        mesh.AddTriangle(0, 2, 1);
        ASSERT_FALSE(mesh.IsBoundaryNode(0));
        mesh.Nodes(0)->Smooth();
        EXPECT_EQ(mesh.Nodes(0)->Position(), ARealPoint(0.1, 0.1));
    }
    {
        // Twenty neighbours, every gap below 22.5 degrees: moving to the
        // centre would narrow the gaps on the near side.
        Mesh mesh;
        BuildFan(mesh, {0.2, 0.0}, RegularRing(20, 1.0));
        mesh.Nodes(0)->Smooth();
        EXPECT_EQ(mesh.Nodes(0)->Position(), ARealPoint(0.2, 0.0));
    }
    {
        // A deep notch at (-0.5, 0) just right of the node: the centroid
        // lies beyond it, so the move would fold the ring.
        Mesh mesh;
        BuildFan(mesh, {-0.7, 0.0}, {{-0.5, 0.0}, {1.0, 1.0}, {-1.0, 1.0}, {-1.0, -1.0}, {1.0, -1.0}});
        ASSERT_EQ(CheckMesh(mesh), "");
        mesh.Nodes(0)->Smooth();
        EXPECT_EQ(mesh.Nodes(0)->Position(), ARealPoint(-0.7, 0.0));
    }
    {
        // Four quadrilaterals about the node, the ring stretched to the
        // right: the centroid (2/3, 0) keeps the ring's order but would
        // turn the lower left quadrilateral inward at (0, -1).
        Mesh mesh;
        mesh.AddNode(0.0, 0.0);
        for (const ARealPoint& p : {ARealPoint(3.0, 0.0), ARealPoint(0.0, 1.0), ARealPoint(-1.0, 0.0),
                                    ARealPoint(0.0, -1.0), ARealPoint(2.0, 1.2), ARealPoint(-0.8, 0.8),
                                    ARealPoint(-0.15, -1.3), ARealPoint(2.0, -1.2)}) {
            mesh.AddNode(p.x, p.y);
        }
        mesh.AddQuad(0, 1, 5, 2);
        mesh.AddQuad(0, 2, 6, 3);
        mesh.AddQuad(0, 3, 7, 4);
        mesh.AddQuad(0, 4, 8, 1);
        ASSERT_EQ(CheckMesh(mesh), "");
        mesh.Nodes(0)->Smooth();
        EXPECT_EQ(CheckMesh(mesh), "");
        EXPECT_EQ(mesh.Nodes(0)->Position(), ARealPoint(0.0, 0.0));
    }
}

TEST(ANodeTest, SmoothMakesNoQuadrilateralWorse) {
    // Four quadrilaterals about node 0, the ring reaching up to (0, 3): the
    // centroid (0, 2/3) keeps the ring's order.  With its far corner at
    // (0.3, 0.3) the first quadrilateral is turned inward there already;
    // the move would turn its corner at (1, 0) inward too, so the node
    // stays.  With that corner at (1, 1) every quadrilateral stays convex
    // and the node moves.
    struct Case {
        ARealPoint farCorner;
        bool moves;
    };
    for (const Case& c : {Case{{0.3, 0.3}, false}, Case{{1.0, 1.0}, true}}) {
        SCOPED_TRACE(c.farCorner.x);
        Mesh mesh;
        for (const ARealPoint& p : {ARealPoint(0.0, 0.0), ARealPoint(1.0, 0.0), ARealPoint(0.0, 3.0),
                                    ARealPoint(-1.0, 0.0), ARealPoint(0.0, -1.0), c.farCorner, ARealPoint(-1.0, 3.0),
                                    ARealPoint(-1.0, -1.0), ARealPoint(1.0, -1.0)}) {
            mesh.AddNode(p.x, p.y);
        }
        mesh.AddQuad(0, 1, 5, 2);
        mesh.AddQuad(0, 2, 6, 3);
        mesh.AddQuad(0, 3, 7, 4);
        mesh.AddQuad(0, 4, 8, 1);
        ASSERT_EQ(CheckMesh(mesh), "");
        mesh.Nodes(0)->Smooth();
        EXPECT_EQ(mesh.Nodes(0)->Position() != ARealPoint(0.0, 0.0), c.moves);
        EXPECT_EQ(CheckMesh(mesh), "");
    }
}

double ShoelaceArea(const APolygon& polygon) {
    double sum = 0.0;
    for (int i = 0; i + 1 < polygon.VertexCount(); ++i) {
        const ARealPoint a = polygon.GetVertex(i);
        const ARealPoint b = polygon.GetVertex(i + 1);
        sum += a.x * b.y - b.x * a.y;
    }
    return sum / 2.0;
}

TEST(ANodeTest, CellPolygonsShareTheMeshArea) {
    std::deque<Mesh> meshes(6);
    for (unsigned seed = 0; seed < 3; ++seed) {
        ASSERT_TRUE(testmesh::BuildDelaunayMesh(meshes[seed], 100 + 50 * seed, seed + 1));
        testmesh::BuildQuadGrid(meshes[3 + seed], 7 + seed, 5, 0.2, seed + 1);
    }
    testmesh::BuildTriangleGrid(meshes.emplace_back(), 4, 3);
    for (const Mesh& mesh : meshes) {
        double sum = 0.0;
        APolygon cell;
        for (std::int32_t i = 0; i < mesh.NodeCount(); ++i) {
            mesh.GetNode(i)->BuildCellPolygon(cell);
            ASSERT_GE(cell.VertexCount(), 4);
            EXPECT_EQ(cell.GetVertex(0), cell.GetVertex(cell.VertexCount() - 1));
            sum += ShoelaceArea(cell);
        }
        EXPECT_NEAR(sum, mesh.Area(), 1e-9 * mesh.Area());
    }
    // An interior node of the triangle grid: six elements, a ring of twelve.
    APolygon cell;
    meshes.back().Nodes(6)->BuildCellPolygon(cell);
    EXPECT_EQ(cell.VertexCount(), 13);
    EXPECT_DOUBLE_EQ(ShoelaceArea(cell), 1.0);
    // The grid's corner (0, 0): the node, three midpoints and the interior
    // points of its two triangles.
    meshes.back().Nodes(0)->BuildCellPolygon(cell);
    EXPECT_EQ(cell.VertexCount(), 7);
    EXPECT_EQ(cell.GetVertex(cell.NearestVertex({0.0, 0.0})), ARealPoint(0.0, 0.0))
        << "the node closes the open ring";
    EXPECT_DOUBLE_EQ(ShoelaceArea(cell), 1.0 / 3.0);
}

TEST(ANodeTest, CellPolygonEndsAmongDegenerateElements) {
    // Flat and pinched triangles at the node: the walk still closes the
    // polygon.
    Mesh mesh;
    BuildFan(mesh, {0.0, 0.0}, RegularRing(5, 1.0));
    mesh.AddNode(0.0, 0.0);  // 6: on the node
    mesh.AddNode(2.0, 0.0);  // 7: beyond node 1, on one line with it
    mesh.AddTriangle(0, 1, 7);
    mesh.AddTriangle(0, 6, 2);
    mesh.AddTriangle(0, 6, 3);
    APolygon cell;
    mesh.Nodes(0)->BuildCellPolygon(cell);
    EXPECT_GE(cell.VertexCount(), 2);
    EXPECT_EQ(cell.GetVertex(0), cell.GetVertex(cell.VertexCount() - 1));

    // A corner without a position (not a number) gives an interior point
    // that equals nothing, not even itself.
    mesh.AddNode(std::nan(""), 0.0);
    mesh.AddTriangle(0, 4, 8);
    mesh.Nodes(0)->BuildCellPolygon(cell);
    EXPECT_GE(cell.VertexCount(), 2);

    Mesh lonely;
    lonely.AddNode(1.0, 1.0);
    lonely.Nodes(0)->BuildCellPolygon(cell);
    EXPECT_EQ(cell.VertexCount(), 0) << "a node without elements has no cell";
}

}  // namespace
