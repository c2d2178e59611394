#include "geometry/AElement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "geometry/APolygon.h"
#include "geometry/MeshCheck.h"
#include "tests/support/TestMesh.h"

namespace {

using testmesh::Diagonals;
using testmesh::Mesh;

std::vector<ANode*> Corners(const AElement& element) {
    std::vector<ANode*> corners;
    for (std::int16_t i = 0; i < element.NodeCount(); ++i) corners.push_back(element.GetNode(i));
    return corners;
}

double Degrees(double cosine) { return std::acos(cosine) * 180.0 / std::numbers::pi; }

TEST(AElementTest, SetNodesStoresTheCornersCounterClockwise) {
    Mesh mesh;
    for (auto [x, y] : {std::pair{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}, {0.0, 1.0}}) mesh.AddNode(x, y);
    auto n = [&mesh](int i) -> ANode* { return mesh.Nodes(i); };
    const AElement* ccwTriangle = mesh.AddTriangle(0, 1, 2);
    const AElement* cwTriangle = mesh.AddTriangle(0, 2, 1);
    const AElement* ccwQuad = mesh.AddQuad(0, 1, 2, 3);
    const AElement* cwQuad = mesh.AddQuad(0, 3, 2, 1);
    EXPECT_EQ(Corners(*ccwTriangle), (std::vector{n(0), n(1), n(2)}));
    EXPECT_EQ(Corners(*cwTriangle), (std::vector{n(2), n(0), n(1)})) << "corners 0 and 1 exchanged";
    EXPECT_EQ(Corners(*ccwQuad), (std::vector{n(0), n(1), n(2), n(3)}));
    EXPECT_EQ(Corners(*cwQuad), (std::vector{n(0), n(1), n(2), n(3)})) << "corners 1 and 3 exchanged";
    EXPECT_EQ(CheckMesh(mesh), "");
    EXPECT_DOUBLE_EQ(mesh.Area(), 3.0);

    // Moved nodes: the element turns round only when told to.
    AElement* moved = mesh.GetElement(0);
    mesh.Nodes(2)->SetPosition({1.0, -1.0}, 0);
    moved->NodesMoved(false);
    EXPECT_LT(moved->Area(), 0.0);
    moved->NodesMoved(true);
    EXPECT_DOUBLE_EQ(moved->Area(), 0.5);
}

// A flat element whose rounded area is negative whichever way round its
// corners go (0.1, 0.4 and 0.7 are not exact in binary) keeps its corners:
// turning it again on every read of a project changed the saved file.
TEST(AElementTest, AFlatElementIsNotTurnedAgainAndAgain) {
    const struct {
        const char* name;
        std::vector<std::pair<double, double>> corners;
    } cases[] = {
        {"flat triangle", {{0.1, 0.1}, {0.3, 0.7}, {0.2, 0.4}}},
        {"flat triangle the other way", {{0.3, 0.7}, {0.1, 0.1}, {0.2, 0.4}}},
        {"flat quadrilateral", {{0.1, 0.1}, {0.2, 0.4}, {0.3, 0.7}, {0.9, 2.5}}},
        {"clockwise triangle", {{0.0, 0.0}, {0.0, 1.0}, {1.0, 0.0}}},
        {"clockwise quadrilateral", {{0.0, 0.0}, {0.0, 1.0}, {1.0, 1.0}, {1.0, 0.0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh mesh;
        for (auto [x, y] : c.corners) mesh.AddNode(x, y);
        AElement* element = c.corners.size() == 3 ? static_cast<AElement*>(mesh.AddTriangle(0, 1, 2))
                                                  : static_cast<AElement*>(mesh.AddQuad(0, 1, 2, 3));
        const std::vector<ANode*> once = Corners(*element);
        EXPECT_GE(element->Area(), -1e-15);
        element->FixOrientation();
        EXPECT_EQ(Corners(*element), once);
    }
}

TEST(AElementTest, CornerCosines) {
    Mesh mesh;
    // A right isosceles triangle, a dart with a reflex corner at (1, 1), and
    // a triangle with two corners at one place.
    for (auto [x, y] : {std::pair{0.0, 0.0}, {2.0, 0.0}, {0.0, 2.0}, {1.0, 1.0 / 3.0}, {0.0, 0.0}}) {
        mesh.AddNode(x, y);
    }
    mesh.AddNode(2.0, 2.0);
    const AElement* right = mesh.AddTriangle(0, 1, 2);
    const AElement* dart = mesh.AddQuad(0, 1, 5, 3);  // (0,0) (2,0) (2,2) (1,1/3)... reflex at 3
    const AElement* pinched = mesh.AddTriangle(0, 4, 1);

    bool reflex = true;
    EXPECT_NEAR(right->CornerCosine(0, reflex), 0.0, 1e-15);
    EXPECT_FALSE(reflex);
    EXPECT_NEAR(right->MaxCornerCosine(), std::sqrt(0.5), 1e-15);
    EXPECT_NEAR(right->MinCornerCosine(reflex), 0.0, 1e-15);
    EXPECT_FALSE(reflex);

    // Corner 3 of the dart turns clockwise.
    ASSERT_EQ(dart->GetNode(3), mesh.Nodes(3));
    const double cosine = dart->CornerCosine(3, reflex);
    EXPECT_TRUE(reflex);
    EXPECT_NEAR(dart->MinCornerCosine(reflex), cosine, 1e-15);
    EXPECT_TRUE(reflex) << "a reflex corner outweighs every convex one";
    EXPECT_GT(Degrees(cosine), 0.0);
    // The convex corners: the smallest angle is at (0, 0) or (2, 2).
    double convexLargest = -1.0;
    for (std::int16_t i = 0; i < 3; ++i) convexLargest = std::max(convexLargest, dart->CornerCosine(i, reflex));
    EXPECT_EQ(dart->MaxCornerCosine(), convexLargest);

    EXPECT_EQ(pinched->CornerCosine(0, reflex), 1.0);
    EXPECT_FALSE(reflex);
    EXPECT_EQ(pinched->MaxCornerCosine(), 1.0);

    struct Case {
        const AElement* element;
        double minTriangle, minQuad, maxQuad;  // degrees
        bool distorted;
    };
    const double reflexAngle = 360.0 - Degrees(dart->CornerCosine(3, reflex));
    const Case cases[] = {
        {right, 44.0, 0.0, 0.0, false},
        {right, 46.0, 0.0, 0.0, true},
        {dart, 90.0, 1.0, reflexAngle + 1.0, false},
        {dart, 0.0, 1.0, reflexAngle - 1.0, true},
        {dart, 0.0, 89.0, 359.0, true},
    };
    for (const Case& c : cases) {
        const double k = std::numbers::pi / 180.0;
        EXPECT_EQ(c.element->IsDistorted(c.minTriangle * k, c.minQuad * k, c.maxQuad * k), c.distorted)
            << c.minTriangle << " " << c.minQuad << " " << c.maxQuad;
    }
}

// Two triangles over the quadrilateral a (0,0), b (4,0), c (4 + dx, h),
// d (dx, h), split by the diagonal a-c; the first has corners a, b, c.
struct Pair {
    Mesh mesh;
    AElement* first = nullptr;
    AElement* second = nullptr;

    Pair(double dx, double h) {
        for (auto [x, y] : {std::pair{0.0, 0.0}, {4.0, 0.0}, {4.0 + dx, h}, {dx, h}}) mesh.AddNode(x, y);
        first = mesh.AddTriangle(0, 1, 2);
        second = mesh.AddTriangle(0, 2, 3);
    }
    bool Swapped() const { return !first->HasNode(mesh.Nodes(0)) || !first->HasNode(mesh.Nodes(2)); }
};

TEST(AElementTest, ImproveBySwapTakesOnlyGoodSwaps) {
    {
        // A long parallelogram leaning right: the short diagonal b-d is better.
        Pair pair(6.0, 1.0);
        pair.first->ImproveBySwap();
        EXPECT_TRUE(pair.Swapped());
        EXPECT_TRUE(pair.first->HasNode(pair.mesh.Nodes(1)) && pair.first->HasNode(pair.mesh.Nodes(3)));
        EXPECT_EQ(CheckMesh(pair.mesh), "");
        EXPECT_DOUBLE_EQ(pair.mesh.Area(), 4.0);
    }
    {
        // The same with the edge's ends fixed.
        Pair pair(6.0, 1.0);
        pair.mesh.Nodes(0)->SetFixed(1);
        pair.mesh.Nodes(2)->SetFixed(1);
        pair.first->ImproveBySwap();
        EXPECT_FALSE(pair.Swapped());
        pair.mesh.Nodes(2)->SetFixed(0);
        pair.first->ImproveBySwap();
        EXPECT_TRUE(pair.Swapped()) << "one fixed end does not stop the swap";
    }
    {
        // Leaning left the diagonal a-c is already the short one: swapping
        // would make the worse triangle worse, so it is undone.
        Pair pair(-6.0, 1.0);
        const std::vector<ANode*> before = Corners(*pair.first);
        ASSERT_GE(pair.first->MaxCornerCosine(), 0.8660254037844385);
        pair.first->ImproveBySwap();
        EXPECT_FALSE(pair.Swapped());
        EXPECT_EQ(Corners(*pair.first), before);
        EXPECT_EQ(CheckMesh(pair.mesh), "");
    }
    {
        // A square has no angle of 30 degrees or less: nothing happens.
        Pair pair(0.0, 4.0);
        pair.first->ImproveBySwap();
        EXPECT_FALSE(pair.Swapped());
    }
    {
        // An arrowhead: the other diagonal runs outside, the swapped
        // triangles would overlap.
        Mesh mesh;
        for (auto [x, y] : {std::pair{0.0, 0.0}, {4.0, 0.2}, {1.0, 0.4}, {4.0, 0.6}}) mesh.AddNode(x, y);
        AElement* first = mesh.AddTriangle(0, 1, 2);
        mesh.AddTriangle(0, 2, 3);
        const std::vector<ANode*> before = Corners(*first);
        first->ImproveBySwap();
        EXPECT_EQ(Corners(*first), before);
    }
}

// The smallest angle of the triangles that changed in one call, before and
// after: a swap never makes the worse of its pair worse.
void ExpectSwapsNeverWorsen(Mesh& mesh, int& swaps) {
    std::vector<std::vector<ANode*>> before(static_cast<std::size_t>(mesh.ElementCount()));
    std::vector<double> worstBefore(before.size());
    for (std::int32_t e = 0; e < mesh.ElementCount(); ++e) {
        before[e] = Corners(*mesh.GetElement(e));
        worstBefore[e] = mesh.GetElement(e)->MaxCornerCosine();
    }
    for (std::int32_t e = 0; e < mesh.ElementCount(); ++e) {
        // Only elements at this one's corners can take part in its swap.
        std::vector<AElement*> near;
        for (ANode* corner : Corners(*mesh.GetElement(e))) {
            for (std::int32_t k = 0; k < corner->ElementCount(); ++k) {
                if (std::find(near.begin(), near.end(), corner->GetElement(k)) == near.end()) {
                    near.push_back(corner->GetElement(k));
                }
            }
        }
        mesh.GetElement(e)->ImproveBySwap();
        double oldWorst = -1.0;
        double newWorst = -1.0;
        int changed = 0;
        for (AElement* element : near) {
            const std::int32_t k = element->GetNumber() - 1;
            std::vector<ANode*> now = Corners(*element);
            if (now == before[k]) continue;
            ++changed;
            oldWorst = std::max(oldWorst, worstBefore[k]);
            newWorst = std::max(newWorst, element->MaxCornerCosine());
            before[k] = now;
            worstBefore[k] = element->MaxCornerCosine();
        }
        if (changed == 0) continue;
        // Undone swaps may leave a pair's corners in another order.
        if (newWorst == oldWorst) continue;
        ++swaps;
        ASSERT_EQ(changed, 2) << "element " << e;
        EXPECT_LE(newWorst, oldWorst) << "element " << e;
    }
}

TEST(AElementTest, ImproveTrianglesOverRandomMeshes) {
    int swaps = 0;
    for (unsigned seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE(seed);
        Mesh grid;
        testmesh::BuildTriangleGrid(grid, 12, 10, Diagonals::kRandom, 0.2, seed);
        ASSERT_NEAR(grid.Area(), 120.0, 1e-12 * 120.0) << "no triangle folds over";
        Mesh delaunay;
        ASSERT_TRUE(testmesh::BuildDelaunayMesh(delaunay, 120, seed));
        for (Mesh* mesh : {&grid, &delaunay}) {
            const double area = mesh->Area();
            ExpectSwapsNeverWorsen(*mesh, swaps);
            EXPECT_EQ(mesh->ImproveTriangles(), mesh->ElementCount());
            EXPECT_EQ(CheckMesh(*mesh), "");
            EXPECT_NEAR(mesh->Area(), area, 1e-12 * area);
        }
    }
    EXPECT_GT(swaps, 20) << "the random grids offer swaps";
}

TEST(AElementTest, NeighboursAndNodeReplacement) {
    Mesh mesh;
    testmesh::BuildQuadGrid(mesh, 2, 1);
    AElement* left = mesh.GetElement(0);
    AElement* right = mesh.GetElement(1);
    // Corners of the left square: 0 (0,0), 1 (1,0), 4 (1,1), 3 (0,1).
    EXPECT_EQ(left->NeighbourAcrossEdge(1), right);
    EXPECT_EQ(left->NeighbourAcrossEdge(0), nullptr);
    ANode* next = nullptr;
    ANode* previous = nullptr;
    left->AdjacentNodes(mesh.Nodes(1), next, previous);
    EXPECT_EQ(next, mesh.Nodes(4));
    EXPECT_EQ(previous, mesh.Nodes(0));
    left->AdjacentNodes(mesh.Nodes(2), next, previous);
    EXPECT_EQ(next, mesh.Nodes(4)) << "untouched for a node that is no corner";

    // A twin of node 5 takes its place in the right square, then node 5
    // absorbs the twin again.
    testmesh::Node* twin = mesh.AddNode(2.0, 1.0);
    right->ReplaceNode(mesh.Nodes(5), twin);
    EXPECT_EQ(mesh.Nodes(5)->ElementCount(), 0);
    EXPECT_EQ(CheckMesh(mesh), "");
    mesh.Nodes(5)->AbsorbNode(twin);
    EXPECT_EQ(twin->ElementCount(), 0);
    EXPECT_TRUE(right->HasNode(mesh.Nodes(5)));
    mesh.Nodes(5)->AbsorbNode(mesh.Nodes(5));
    EXPECT_EQ(mesh.Nodes(5)->ElementCount(), 1) << "a node absorbing itself keeps its elements";
    EXPECT_EQ(CheckMesh(mesh), "");
}

TEST(AElementTest, ReleaseNodesDeletesOnlyUnusedNodes) {
    Mesh mesh;
    testmesh::BuildTriangleGrid(mesh, 1, 1);
    // A free-standing triangle over two nodes of its own and one of the mesh.
    auto* own = new testmesh::Node({5.0, 0.0});
    auto* alsoOwn = new testmesh::Node({6.0, 0.0});
    testmesh::Tri lonely;
    lonely.SetNodes(own, alsoOwn, mesh.Nodes(3));
    lonely.DetachFromNodes();
    lonely.ReleaseNodes();  // deletes the two detached nodes; ASan sees any leak
    EXPECT_EQ(Corners(lonely), (std::vector<ANode*>{nullptr, nullptr, nullptr}));
    EXPECT_EQ(mesh.Nodes(3)->ElementCount(), 2);
}

// A triangle's interior point is that of its closed corner polygon, bit for
// bit: the ordinary triangle, one at map coordinates, thin, flat (no area:
// the box's centre), every corner at one place (not closed: the first
// corner), tiny and huge, and many at random.
TEST(AElementTest, TriangleInteriorPointIsThePolygonsBitForBit) {
    std::vector<std::vector<std::pair<double, double>>> cases = {
        {{0, 0}, {1, 0}, {0, 1}},
        {{3203970.4, 5712345.6}, {3203980.1, 5712345.9}, {3203975.3, 5712351.2}},
        {{0, 0}, {1e6, 1e-3}, {2e6, 0}},
        {{0.1, 0.1}, {0.3, 0.7}, {0.2, 0.4}},
        {{0, 0}, {1, 1}, {2, 2}},
        {{5, 5}, {5, 5}, {5, 5}},
        {{0, 0}, {0, 0}, {0, 3}},
        {{1e-300, 0}, {0, 1e-300}, {1e-300, 1e-300}},
        {{1e150, 0}, {0, 1e150}, {-1e150, -1e150}},
        {{-0.0, 0.0}, {0.0, -0.0}, {-0.0, -0.0}},
    };
    std::mt19937 random(7);
    std::uniform_real_distribution<double> coordinate(-1000.0, 1000.0);
    for (int i = 0; i < 200; ++i) {
        cases.push_back({{coordinate(random), coordinate(random)},
                         {coordinate(random), coordinate(random)},
                         {coordinate(random), coordinate(random)}});
    }
    const auto bits = [](double value) { return std::bit_cast<std::uint64_t>(value); };
    for (const auto& corners : cases) {
        Mesh mesh;
        for (const auto& [x, y] : corners) mesh.AddNode(x, y);
        const AElement* triangle = mesh.AddTriangle(0, 1, 2);
        APolygon polygon(4);
        triangle->BuildPolygon(polygon);
        const ARealPoint expected = polygon.IsClosed() != 0 ? polygon.InteriorPoint() : triangle->CornerPosition(0);
        ARealPoint point;
        triangle->InteriorPoint(point);
        EXPECT_EQ(bits(point.x), bits(expected.x)) << corners[0].first << " " << corners[1].first;
        EXPECT_EQ(bits(point.y), bits(expected.y)) << corners[0].second << " " << corners[1].second;
    }
}

}  // namespace
