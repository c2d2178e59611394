// The quadrilateral clean-up on pairs of quadrilaterals built by hand, and
// the two templates checked for what any tiling must keep.
#include "meshlayers/QuadCleanUp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "geometry/APolygon.h"
#include "geometry/MeshCheck.h"
#include "meshlayers/AGraphicMesh.h"
#include "meshlayers/AGraphicQuadElement.h"
#include "meshlayers/AKeptEdges.h"
#include "tests/meshlayers/MeshTestSupport.h"

using meshtest::Node;

namespace {

using namespace quadclean;

constexpr double kDegree = std::numbers::pi / 180.0;

ARealPoint Polar(double degrees, double radius = 1.0) {
    return ARealPoint(radius * std::cos(degrees * kDegree), radius * std::sin(degrees * kDegree));
}

AGraphicNode* NodeAt(const ARealPoint& p) { return Node(p.x, p.y); }

// A quadrilateral q of the four corners and, across its edge `edge`, a
// neighbour whose far nodes are f1 (next to q's node `edge`) and f2.
struct Pair {
    AGraphicQuadElement* q = nullptr;
    AGraphicQuadElement* n = nullptr;
    std::vector<AGraphicNode*> nodes;
};

Pair BuildPair(AGraphicMesh& mesh, const std::vector<ARealPoint>& corners, int edge, const ARealPoint& f1,
               const ARealPoint& f2) {
    Pair pair;
    for (const ARealPoint& p : corners) pair.nodes.push_back(NodeAt(p));
    pair.q = new AGraphicQuadElement(pair.nodes[0], pair.nodes[1], pair.nodes[2], pair.nodes[3]);
    mesh.AddElement(pair.q);
    AGraphicNode* a = pair.nodes[edge % 4];
    AGraphicNode* b = pair.nodes[(edge + 1) % 4];
    pair.nodes.push_back(NodeAt(f1));
    pair.nodes.push_back(NodeAt(f2));
    pair.n = new AGraphicQuadElement(b, a, pair.nodes[4], pair.nodes[5]);
    mesh.AddElement(pair.n);
    return pair;
}

double Area(const AGraphicMesh& mesh) {
    double area = 0.0;
    for (std::int32_t i = 0; i < mesh.ElementCount(); ++i) area += mesh.GetElement(i)->Area();
    return area;
}

double WorstAngle(const AGraphicMesh& mesh) {
    double worst = 0.0;
    for (std::int32_t i = 0; i < mesh.ElementCount(); ++i) worst = std::max(worst, LargestAngle(*mesh.GetElement(i)));
    return worst;
}

// What every re-meshing must keep: a consistent mesh of simple (with
// `valid`, strictly convex) counter-clockwise quadrilaterals that do not
// overlap, covering the same
// area, using every former node, with new numbers after the former ones.
void ExpectSoundTiling(const AGraphicMesh& mesh, double area, const std::vector<AGraphicNode*>& formerNodes,
                       std::int32_t lastNode, std::int32_t lastElement, bool valid = true) {
    EXPECT_EQ(CheckMesh(mesh), "");
    EXPECT_NEAR(Area(mesh), area, 1e-12 * area);
    for (std::int32_t i = 0; i < mesh.ElementCount(); ++i) {
        const AElement* element = mesh.GetElement(i);
        AQuadCorners corners;
        for (std::int16_t k = 0; k < 4; ++k) corners[k] = element->CornerPosition(k);
        EXPECT_TRUE(IsSimpleOutline(corners)) << "element " << element->GetNumber();
        if (valid) {
            EXPECT_TRUE(IsValidQuad(corners)) << "element " << element->GetNumber() << " is not strictly convex";
        }
        EXPECT_GT(element->Area(), 0.0) << "element " << element->GetNumber();
        for (std::int32_t j = i + 1; j < mesh.ElementCount(); ++j) {
            EXPECT_FALSE(element->Overlaps(*mesh.GetElement(j)))
                << element->GetNumber() << " overlaps " << mesh.GetElement(j)->GetNumber();
        }
    }
    for (AGraphicNode* node : formerNodes) EXPECT_GT(node->ElementCount(), 0) << "a former node left unused";
    std::set<std::int32_t> seen;
    for (std::int32_t i = 0; i < mesh.NodeCount(); ++i) {
        const ANode* node = mesh.GetNode(i);
        if (std::find(formerNodes.begin(), formerNodes.end(), node) == formerNodes.end()) {
            EXPECT_GT(node->GetNumber(), lastNode);
        }
        EXPECT_TRUE(seen.insert(node->GetNumber()).second) << "node number " << node->GetNumber() << " twice";
    }
    for (std::int32_t i = 0; i < mesh.ElementCount(); ++i) {
        const std::int32_t number = mesh.GetElement(i)->GetNumber();
        if (i >= 2) {
            EXPECT_GT(number, lastElement);
        }
    }
}

// q with a 150-degree corner at node 0 and a well-shaped neighbour across
// edge 1.
std::vector<ARealPoint> Corner150() { return {{0, 0}, {1, 0}, {0.6, 1.0}, Polar(150)}; }

TEST(QuadCleanUp, AnElementOfExactly140DegreesIsLeftAlone) {
    AGraphicMesh mesh;
    // Two mirror-image corners of 140 degrees: on neither side of the
    // threshold by rounding.
    Pair pair = BuildPair(mesh, {{0, 0}, {1, 0}, {0.5, 1.2}, Polar(140)}, 1, {2, 0}, {1.8, 1.2});
    const double largest = LargestAngle(*pair.q->GetElement());
    ASSERT_LE(largest, kLargeAngle) << "the fixture's corner must not round above 140 degrees";
    EXPECT_EQ(mesh.CleanUpQuads(1), 1);
    EXPECT_EQ(mesh.ElementCount(), 2);
    EXPECT_EQ(pair.q->TestUserFlag(1), 0);
}

TEST(QuadCleanUp, A150DegreeCornerBesideAGoodNeighbourBecomesThreeQuads) {
    AGraphicMesh mesh;
    Pair pair = BuildPair(mesh, Corner150(), 1, {1.6, 0.6}, {1.5, 1.4});
    const AElement& q = *pair.q->GetElement();
    const AElement& n = *pair.n->GetElement();
    ASSERT_NEAR(LargestAngle(q), 150 * kDegree, 1e-9);
    ASSERT_LT(ScoreThreeQuads(q, n, 0, 1), ScoreFourQuads(q, n, 0, 1));
    const double area = Area(mesh);
    const std::vector<AGraphicNode*> former = pair.nodes;
    mesh.CleanUpQuads(0);
    ASSERT_EQ(mesh.ElementCount(), 3);
    EXPECT_EQ(mesh.NodeCount(), 7);
    EXPECT_LT(WorstAngle(mesh), 150 * kDegree);
    EXPECT_TRUE(pair.q->InMesh());
    EXPECT_TRUE(pair.n->InMesh());
    EXPECT_EQ(pair.q->TestUserFlag(1), 1);
    EXPECT_EQ(pair.n->TestUserFlag(1), 1);
    EXPECT_EQ(mesh.GetElementHandle(2)->TestUserFlag(1), 1) << "the new quadrilateral is marked";
    ExpectSoundTiling(mesh, area, former, 6, 2);
}

// q with a straight corner at node 0 (or, lifted, one of 179.2 degrees) and
// a neighbour across edge 1 whose far nodes are f1 and f2.
std::vector<ARealPoint> StraightCorner(double lift) { return {{0, 0}, {1, 0}, {0.2, 1.0}, {-1, lift}}; }

TEST(QuadCleanUp, ANearlyStraightCornerIsReMeshedWithTheFlagEvenWithoutImprovement) {
    struct Case {
        const char* name;
        double lift;
        ARealPoint f1, f2;
        std::int32_t flag;
        bool valid;  // template 2 makes valid elements
        std::int32_t elements;
    };
    // Template 1 is worse than template 2 with every neighbour.  Beside the
    // first, template 2 makes a corner of 179.5 degrees; beside the second
    // one of 185, which no element may have; beside the third one of 157.
    const double lift = std::tan(0.8 * kDegree);
    const Case cases[] = {
        {"no improvement, flag", lift, {1.25, 0.15}, {1.6, 2.2}, 1, true, 4},
        {"no improvement, no flag", lift, {1.25, 0.15}, {1.6, 2.2}, 0, true, 2},
        {"a corner turned inward, flag", 0.0, {1.2, 0.2}, {1.6, 2.4}, 1, false, 2},
        {"improvement, no flag", 0.0, {1.4, -0.2}, {0.6, 1.2}, 0, true, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AGraphicMesh mesh;
        Pair pair = BuildPair(mesh, StraightCorner(c.lift), 1, c.f1, c.f2);
        const AElement& q = *pair.q->GetElement();
        const AElement& n = *pair.n->GetElement();
        ASSERT_GT(LargestAngle(q), kStraightLow);
        ASSERT_GE(ScoreThreeQuads(q, n, 0, 1), ScoreFourQuads(q, n, 0, 1));
        const ATemplateLayout four = LayOutFourQuads(q, n, 0, 1);
        ASSERT_TRUE(four.fits);
        ASSERT_EQ(std::all_of(four.quads.begin(), four.quads.end(), IsValidQuad), c.valid);
        EXPECT_EQ(ScoreFourQuads(q, n, 0, 1) == kOutside, !c.valid);
        const double area = Area(mesh);
        mesh.CleanUpQuads(c.flag);
        EXPECT_EQ(mesh.ElementCount(), c.elements);
        if (c.elements == 4) {
            ExpectSoundTiling(mesh, area, pair.nodes, 6, 2);
            EXPECT_EQ(mesh.GetElementHandle(2)->TestUserFlag(1), 1) << "the corner quadrilateral is marked";
            EXPECT_EQ(mesh.GetElementHandle(3)->TestUserFlag(1), 0);
        }
    }
}

TEST(QuadCleanUp, MarkedHeldBackOrLonelyElementsStayAsTheyAre) {
    {
        SCOPED_TRACE("marked earlier in the pass");
        AGraphicMesh mesh;
        Pair pair = BuildPair(mesh, Corner150(), 1, {1.6, 0.6}, {1.5, 1.4});
        pair.q->SetUserFlag(1);
        mesh.CleanUpQuads(1);
        EXPECT_EQ(mesh.ElementCount(), 2);
    }
    {
        SCOPED_TRACE("neighbour across an edge of two fixed interior nodes");
        // A neighbour an earlier step made is held back all the same: the
        // edge may be a slit's, which the mesh has to keep.
        for (const auto& [fixed, neighbourMarked] : {std::pair{false, false}, std::pair{true, false},
                                                    std::pair{true, true}}) {
            AGraphicMesh mesh;
            Pair pair = BuildPair(mesh, Corner150(), 1, {1.6, 0.6}, {1.5, 1.4});
            // Rings of elements around the far corners of q make them
            // interior: both candidate edges run between interior nodes.
            AGraphicNode* s = pair.nodes[1];
            AGraphicNode* t = pair.nodes[2];
            AGraphicNode* u = pair.nodes[3];
            AGraphicNode* below = Node(1.5, -1);
            AGraphicNode* above = Node(1.0, 2.0);
            AGraphicNode* upLeft = Node(-0.8, 1.6);
            AGraphicNode* left = Node(-1.5, 0.3);
            mesh.AddElement(new AGraphicQuadElement(pair.nodes[0], Node(0.5, -1), below, s));
            mesh.AddElement(new AGraphicQuadElement(s, below, Node(2.5, -0.5), pair.nodes[4]));
            mesh.AddElement(new AGraphicQuadElement(t, pair.nodes[5], Node(2.2, 2.0), above));
            mesh.AddElement(new AGraphicQuadElement(u, t, above, upLeft));
            mesh.AddElement(new AGraphicQuadElement(u, upLeft, Node(-1.8, 1.0), left));
            mesh.AddElement(new AGraphicQuadElement(pair.nodes[0], u, left, Node(-0.5, -1)));
            for (AGraphicNode* node : {s, t, u}) {
                ASSERT_FALSE(node->IsOnBoundary());
                node->SetFixed(fixed ? 1 : 0);
            }
            if (neighbourMarked) pair.n->SetUserFlag(1);
            mesh.CleanUpQuads(1);
            EXPECT_EQ(pair.q->TestUserFlag(1), fixed ? 0 : 1) << (fixed ? "fixed" : "free");
            if (fixed) {
                EXPECT_EQ(pair.n->TestUserFlag(1), neighbourMarked ? 1 : 0);
                EXPECT_TRUE(pair.q->GetElement()->HasNode(s) && pair.q->GetElement()->HasNode(u));
            }
        }
    }
    {
        SCOPED_TRACE("no neighbour on either edge");
        AGraphicMesh mesh;
        // The only neighbour lies across edge 0, which touches the corner.
        Pair pair = BuildPair(mesh, Corner150(), 0, {1, -1}, {0, -1});
        mesh.CleanUpQuads(1);
        EXPECT_EQ(mesh.ElementCount(), 2);
        EXPECT_EQ(mesh.NodeCount(), 6);
    }
}

// An edge between two fixed nodes may be a drawn line even where it meets
// the mesh's boundary: a slit from an outline corner (its first edge was
// merged across, and the mesh refused).  What the generator knows of its
// drawn lines decides; without it, no such edge is crossed.
TEST(QuadCleanUp, AnEdgeBetweenFixedNodesIsCrossedOnlyWhenKnownToBeNoDrawnLine) {
    struct Case {
        const char* what;
        bool fixed;
        int kept;  // 0 none given, 1 given without the edge, 2 given with it
        bool remeshed;
    };
    const Case cases[] = {
        {"free ends", false, 0, true},
        {"fixed ends, no lines known", true, 0, false},
        {"fixed ends, the edge a drawn line", true, 2, false},
        {"fixed ends, the edge no drawn line", true, 1, true},
    };
    for (const Case& c : cases) {
        for (const bool boundaryCleanUp : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (boundaryCleanUp ? ", boundary clean-up" : ""));
            AGraphicMesh mesh;
            Pair pair = BuildPair(mesh, Corner150(), 1, {1.6, 0.6}, {1.5, 1.4});
            AGraphicNode* from = pair.nodes[1];
            AGraphicNode* to = pair.nodes[2];
            ASSERT_TRUE(from->IsOnBoundary() && to->IsOnBoundary());
            from->SetFixed(c.fixed ? 1 : 0);
            to->SetFixed(c.fixed ? 1 : 0);
            AKeptEdges kept;
            if (c.kept == 2) kept.Add(to, from);
            const AKeptEdges* given = c.kept == 0 ? nullptr : &kept;
            if (boundaryCleanUp) {
                mesh.CleanUpBoundaryQuads(given);
            } else {
                mesh.CleanUpQuads(1, given);
            }
            EXPECT_EQ(mesh.ElementCount() > 2, c.remeshed);
        }
    }
}

// Both templates with the neighbour across either edge: the pair's outline
// tiled soundly.
TEST(QuadCleanUp, BothTemplatesTileThePairSoundlyWithEitherNeighbour) {
    struct Case {
        int edge;
        bool four;
    };
    for (const Case c : {Case{1, false}, Case{2, false}, Case{1, true}, Case{2, true}}) {
        SCOPED_TRACE(testing::Message() << "edge a + " << c.edge << (c.four ? ", four" : ", three"));
        AGraphicMesh mesh;
        // The same pair turned so that the neighbour lies across edge a + 1
        // or a + 2 of a corner at node 0.
        const std::vector<ARealPoint> corners = Corner150();
        Pair pair = c.edge == 1 ? BuildPair(mesh, corners, 1, {1.6, 0.6}, {1.5, 1.4})
                                : BuildPair(mesh, corners, 2, {0.4, 2.0}, {-0.9, 1.6});
        const double area = Area(mesh);
        const std::vector<AGraphicNode*> former = pair.nodes;
        const ATemplateLayout layout = c.four ? LayOutFourQuads(*pair.q, *pair.n, 0, c.edge)
                                              : LayOutThreeQuads(*pair.q, *pair.n, 0, c.edge);
        ASSERT_TRUE(layout.fits);
        double laidOut = 0.0;
        for (const AQuadCorners& quad : layout.quads) {
            APolygon polygon;
            for (const ARealPoint& p : quad) polygon.AppendVertex(p);
            polygon.AppendVertex(quad[0]);
            laidOut += polygon.ComputeSignedArea();
        }
        EXPECT_NEAR(laidOut, area, 1e-12 * area) << "the scored polygons tile the pair";
        if (c.four) {
            mesh.ApplyFourQuads(pair.q, pair.n, 0, c.edge);
        } else {
            mesh.ApplyThreeQuads(pair.q, pair.n, 0, c.edge);
        }
        EXPECT_EQ(mesh.ElementCount(), c.four ? 4 : 3);
        EXPECT_EQ(mesh.NodeCount(), c.four ? 8 : 7);
        // Template 2 of this pair turns a corner inward, so the clean-up
        // would not choose it; applied by hand it still tiles the pair.
        ExpectSoundTiling(mesh, area, former, 6, 2, !c.four);
    }
}

// A boundary corner whose neighbour continues the corner's edge in a
// straight line: no split around the pair's centre lowers the corner (the
// straight ring node makes a 180-degree corner), so the pair becomes four
// quadrilaterals with two new nodes when a rotation of the ring allows.
struct BoundaryCase {
    const char* name;
    std::vector<ARealPoint> corners;
    ARealPoint f1, f2;
    bool replaced;
};

TEST(QuadCleanUp, ABoundaryCornerBesideAStraightRingNodeBecomesFourQuads) {
    const BoundaryCase cases[] = {
        {"a rotation of four simple outlines", Corner150(), {2, 0}, {1.8, 1.1}, true},
        {"no rotation of four simple outlines", {{0, 0}, {1, 0}, {-0.4, 0.6}, {-1.6, 1.1}}, {2.5, 0},
         {-2.9, 2}, false},
    };
    for (const BoundaryCase& c : cases) {
        SCOPED_TRACE(c.name);
        AGraphicMesh mesh;
        Pair pair = BuildPair(mesh, c.corners, 1, c.f1, c.f2);
        const std::vector<ANode*> ring = HexagonRing(*pair.q, *pair.n);
        ASSERT_TRUE(pair.nodes[0]->IsOnBoundary());
        ASSERT_GT(LargestAngle(*pair.q->GetElement()), kLargeAngle);
        ASSERT_TRUE(StraightRingNode(ring, 1));
        ASSERT_GE(WorstWholeDegrees(ThreeAroundCentre(ring, 0, RingMean(ring))), 180);
        int best = kNotSimple;
        for (int m = 0; m < 3; ++m) best = std::min(best, WorstWholeDegrees(LayOutTwoNodeRotation(ring, m).quads));
        ASSERT_EQ(best < kNotSimple, c.replaced);
        const double area = Area(mesh);
        std::vector<ARealPoint> positions;
        for (AGraphicNode* node : pair.nodes) positions.push_back(node->Position());

        mesh.CleanUpBoundaryQuads();
        if (c.replaced) {
            // q and n are gone (ASan sees them freed).
            ASSERT_EQ(mesh.ElementCount(), 4);
            EXPECT_EQ(mesh.NodeCount(), 8);
            ExpectSoundTiling(mesh, area, pair.nodes, 6, 2);
        } else {
            EXPECT_EQ(mesh.ElementCount(), 2);
            EXPECT_EQ(mesh.NodeCount(), 6);
            EXPECT_TRUE(pair.q->InMesh() && pair.n->InMesh());
            for (std::size_t i = 0; i < positions.size(); ++i) EXPECT_EQ(pair.nodes[i]->Position(), positions[i]);
        }
    }
}

TEST(QuadCleanUp, ABoundaryCornerSplitAroundThePairsCentreWhenThatHelps) {
    // The neighbour's far nodes leave no straight ring node: three
    // quadrilaterals around the ring's mean replace the pair when their
    // worst corner is below the corner's 150 degrees.
    AGraphicMesh mesh;
    Pair pair = BuildPair(mesh, Corner150(), 1, {1.6, 0.6}, {1.5, 1.4});
    const std::vector<ANode*> ring = HexagonRing(*pair.q, *pair.n);
    const int worst = WorstWholeDegrees(ThreeAroundCentre(ring, 0, RingMean(ring)));
    ASSERT_LT(worst, 150);
    const double area = Area(mesh);
    mesh.CleanUpBoundaryQuads();
    ASSERT_EQ(mesh.ElementCount(), 3);
    EXPECT_EQ(mesh.NodeCount(), 7);
    ExpectSoundTiling(mesh, area, pair.nodes, 6, 2);
    EXPECT_LT(WholeDegrees(WorstAngle(mesh)), 150);
}

TEST(QuadCleanUp, AnOutlineTurnedInwardScoresAsNotSimple) {
    const AQuadCorners square{ARealPoint(0, 0), ARealPoint(1, 0), ARealPoint(1, 1), ARealPoint(0, 1)};
    const AQuadCorners dart{ARealPoint(0, 0), ARealPoint(2, 1), ARealPoint(0, 2), ARealPoint(0.5, 1)};
    const AQuadCorners straight{ARealPoint(0, 0), ARealPoint(1, 0), ARealPoint(2, 0), ARealPoint(1, 1)};
    EXPECT_TRUE(IsSimpleOutline(dart));
    EXPECT_EQ(WorstWholeDegrees({square}), 90);
    EXPECT_EQ(WorstWholeDegrees({square, dart}), kNotSimple);
    EXPECT_EQ(WorstWholeDegrees({straight}), kNotSimple);
}

TEST(QuadCleanUp, HexagonRingAndCommonNodes) {
    AGraphicMesh mesh;
    Pair pair = BuildPair(mesh, Corner150(), 1, {1.6, 0.6}, {1.5, 1.4});
    EXPECT_EQ(CountCommonNodes(*pair.q, *pair.n), 2);
    EXPECT_EQ(CountCommonNodes(*pair.q, *pair.q), 4);
    const std::vector<ANode*> ring = HexagonRing(*pair.q, *pair.n);
    const std::vector<AGraphicNode*>& v = pair.nodes;
    EXPECT_EQ(ring, (std::vector<ANode*>{v[0], v[1], v[4], v[5], v[2], v[3], v[0]}));
}

}  // namespace
