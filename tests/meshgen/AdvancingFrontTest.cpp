// The advancing front's decisions on hand-made fronts, and the joining of
// bridge nodes, node flags and the triangle test after it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "meshgen/AQuendAMG.h"
#include "meshgen/TriangulationCheck.h"
#include "tests/meshgen/GeneratorStateSupport.h"

namespace {

using meshgentest::Rectangle;
using meshgentest::Ring;

// Records what the front chose to do, and whether it had re-activated.
class RecordingGenerator : public AQuendAMG {
public:
    // One decision of the front, noted before it is carried out. Since trianglesBefore is the
    // count at that moment, the triangles that actions[0] produced are read from
    // actions[1].trianglesBefore; a refused step leaves that count unchanged.
    struct Action {
        std::string what;
        std::int32_t reactivated;
        std::int32_t trianglesBefore;
    };
    std::vector<Action> actions;
    // Every triangle made before re-activation joins boundary nodes only
    // when they are boundary neighbours.
    std::int32_t chordsBeforeReactivation = 0;

    // The entry is pushed before the base method runs, so it describes the state the decision was
    // made in, and it is kept even when the base method then fails. The result is passed on
    // untouched, so recording does not change the run.
    std::int32_t CloseFrontTriangle(AMGState& s, std::int32_t slot) override {
        actions.push_back({"close", s.reactivated, s.triangleCount});
        return AQuendAMG::CloseFrontTriangle(s, slot);
    }
    std::int32_t AddFrontNode(AMGState& s, std::int32_t& slot) override {
        actions.push_back({"add", s.reactivated, s.triangleCount});
        return AQuendAMG::AddFrontNode(s, slot);
    }
    // The base method runs first because the check reads the triangle back from the table, where a
    // successful call leaves it at triangleCount - 1. A failed call is not inspected, since the
    // last entry would then be an older triangle.
    std::int32_t AddTriangle(AMGState& s, std::int32_t a, std::int32_t b, std::int32_t c) override {
        const std::int32_t result = AQuendAMG::AddTriangle(s, a, b, c);
        if (result == 0 && s.reactivated == 0) {
            const TriangleNodes& t = s.triangles.At<TriangleNodes>(s.triangleCount - 1);
            // The three sides are the node pairs 0-1, 1-2 and 2-0. Numbers below boundaryNodeCount
            // are boundary nodes, so a side with an added node at either end is passed over. A
            // chord shared by two triangles is counted once for each of them.
            for (std::int32_t i = 0; i < 3; ++i) {
                const std::int32_t m = t.node[i];
                const std::int32_t n = t.node[(i + 1) % 3];
                if (m < s.boundaryNodeCount && n < s.boundaryNodeCount && AreBoundaryNeighbours(s, m, n) == 0) {
                    ++chordsBeforeReactivation;
                }
            }
        }
        return result;
    }
};

// A front whose boundary is the closed polygon, one node per corner (the
// size is larger than every side), ready for the advancing front.
void FrontOfCorners(AQuendAMG& g, AMGState& s, const Ring& polygon, double size) {
    // The steps build on each other: contours and size grid come first, then holes are bridged,
    // the boundary is divided into nodes, and the front is allocated before its angles are
    // computed. A failed ASSERT returns from this helper only, and the calling test carries on.
    meshgentest::StartRun(g, s);
    meshgentest::LoadContours(s, {polygon});
    meshgentest::UniformSizeGrid(s, 12, 12, size);
    ASSERT_EQ(g.BridgeHoles(s), 0);
    ASSERT_EQ(g.DiscretiseBoundary(s), 0);
    ASSERT_EQ(g.AllocateFront(s), 0);
    g.ComputeFrontAngles(s);
}

// With size 4 on sides of length 4 the front has just the four corners, each at 90 degrees. The
// first step must place a node and leave two triangles behind. Once the front is re-activated,
// closing is the one step still allowed.
TEST(AdvancingFrontTest, ARightAngledSquareFirstAddsANodeAndOnlyClosesAfterReactivation) {
    RecordingGenerator g;
    AMGState s;
    FrontOfCorners(g, s, Rectangle(2, 2, 6, 6), 4.0);
    ASSERT_EQ(s.frontLength, 4);
    for (std::int32_t slot = 0; slot < 4; ++slot) EXPECT_EQ(s.frontAngles.At<std::int32_t>(slot), 90);
    ASSERT_EQ(g.AdvanceFront(s), 0);
    ASSERT_FALSE(g.actions.empty());
    EXPECT_EQ(g.actions[0].what, "add");
    ASSERT_GE(g.actions.size(), 2u);
    EXPECT_EQ(g.actions[1].trianglesBefore, 2);
    for (const auto& action : g.actions) {
        if (action.reactivated != 0) {
            EXPECT_EQ(action.what, "close");
        }
    }
}

// The corner is closed when the shorter side is at least half the longer: 1 / 2 = 0.5 closes,
// while 1 / 2.01 = 0.4975 asks for a new node. The two cases sit on either side of that limit.
TEST(AdvancingFrontTest, AFortyFiveDegreeCornerClosesWhenItsSidesAreAtMostTwiceEachOther) {
    // The corner (1,3) has 45 degrees, the smallest angle of the front; its
    // side back to the previous node is 1 long, the side to the next node
    // 2 or 2.01.
    struct Case {
        const char* name;
        double next;
        const char* first;
        std::int32_t trianglesAfter;
    };
    // (The node added is then refused: the size is larger than the front,
    // and the clamp only narrows the wells' snapping.)
    for (const Case& c : {Case{"ratio 0.5", 2.0, "close", 1}, Case{"ratio below 0.5", 2.01, "add", 0}}) {
        SCOPED_TRACE(c.name);
        RecordingGenerator g;
        AMGState s;
        // The fifth point is 1 + sqrt(2)/2, 3 - sqrt(2)/2, so it lies at distance 1 from (1,3) on
        // the diagonal. The next side runs along y = 3, which makes the angle between them 45
        // degrees. The first point is repeated to close the ring.
        const Ring polygon = {{1, 3, 0}, {1 + c.next, 3, 0}, {1 + c.next, 1, 0}, {1, 0.5, 0},
                              {1.7071067811865477, 2.292893218813452, 0}, {1, 3, 0}};
        // Given clockwise; the loader keeps an outline that runs clockwise.
        FrontOfCorners(g, s, polygon, 5.0);
        // Slot 0 holds the corner (1,3). If its angle were not 45, the decision checked below
        // would belong to another situation.
        ASSERT_EQ(s.frontAngles.At<std::int32_t>(0), 45);
        // The result is left unchecked because just the first two decisions matter here, not
        // whether this front can be meshed to the end.
        g.AdvanceFront(s);
        ASSERT_GE(g.actions.size(), 2u);
        EXPECT_EQ(g.actions[0].what, std::string(c.first));
        // One triangle stands after the close. After the add there is none, which shows that the
        // new node was refused and the front had to choose again.
        EXPECT_EQ(g.actions[1].trianglesBefore, c.trianglesAfter);
    }
}

TEST(AdvancingFrontTest, AWellNearTheNewPointBecomesItsNodeOnce) {
    AQuendAMG g;
    AMGState s;
    FrontOfCorners(g, s, Rectangle(2, 2, 6, 6), 4.0);
    // The first new node would lie at (2,2) + 4 (cos 45, sin 45); the well
    // lies 0.58 from there, nearer than 0.65 x 4.
    const double q = 2 + 4 * std::cos(45 * 0.017453292519943295);
    meshgentest::LoadWells(s, {{q + 0.5, q - 0.3, 0}});
    ASSERT_EQ(g.AdvanceFront(s), 0);
    const WellRecord& well = s.wells.At<WellRecord>(0);
    ASSERT_GT(well.s, 0.0);
    const auto node = static_cast<std::int32_t>(well.s);
    // The comparison is exact on purpose: the node must take over the well's own coordinates, not
    // lie close to them.
    EXPECT_EQ(s.Node(node).x, well.x);
    EXPECT_EQ(s.Node(node).y, well.y);
    // Counting over the whole node table catches a second node placed on the same spot, which the
    // check of the single node above would miss.
    std::int32_t atWell = 0;
    for (std::int32_t n = 0; n < s.nodeCount; ++n) atWell += s.Node(n).x == well.x && s.Node(n).y == well.y ? 1 : 0;
    EXPECT_EQ(atWell, 1);
    triangulationcheck::Domain domain;
    domain.edges = {Rectangle(2, 2, 6, 6)};
    domain.area = 16;
    domain.wells = {{well.x, well.y, 0}};
    EXPECT_EQ(triangulationcheck::Check(s, domain), "");
}

TEST(AdvancingFrontTest, BoundaryNodesOfFarSegmentsAreNotJoinedBeforeReactivation) {
    // A narrow strip, where closing a corner across it would join the two
    // long sides.
    struct Case {
        const char* name;
        Ring outline;
        double size;
    };
    // The strip is 1.2 wide at size 1.0, and the arms of the L are 1 and 1.5 wide at size 0.8, so
    // opposite sides are within reach of one triangle. Closing at a corner is still allowed,
    // because its two sides are adjacent segments and their nodes count as neighbours.
    for (const Case& c : {Case{"strip", Rectangle(1, 1, 11, 2.2), 1.0}, Case{"narrow L",
                                                                          {{1, 1, 0},
                                                                           {11, 1, 0},
                                                                           {11, 2, 0},
                                                                           {2.5, 2, 0},
                                                                           {2.5, 9, 0},
                                                                           {1, 9, 0},
                                                                           {1, 1, 0}},
                                                                          0.8}}) {
        SCOPED_TRACE(c.name);
        RecordingGenerator g;
        AMGState s;
        meshgentest::StartRun(g, s);
        meshgentest::LoadContours(s, {c.outline});
        meshgentest::UniformSizeGrid(s, 12, 12, c.size);
        ASSERT_EQ(meshgentest::MeshFromContours(g, s), 0);
        EXPECT_EQ(g.chordsBeforeReactivation, 0);
        triangulationcheck::Domain domain;
        domain.edges = {c.outline};
        // The sign of the area depends on the direction of the outline, so its absolute value is
        // used: 12 for the strip and 20.5 for the L.
        domain.area = std::fabs(triangulationcheck::SignedArea(c.outline));
        EXPECT_EQ(triangulationcheck::Check(s, domain), "");
    }
}

TEST(AdvancingFrontTest, AFrontWithEveryAngleAboveHalfATurnCannotBeClosed) {
    // The boundary runs counter-clockwise, so the front sees the outside:
    // every corner is 270 degrees.
    AQuendAMG g;
    AMGState s;
    meshgentest::StartRun(g, s);
    const Ring square = Rectangle(2, 2, 6, 6);
    // The points are written straight into the table instead of through LoadContours, which would
    // not keep this direction. BridgeHoles is not run either, so the bridge table is created by
    // hand below.
    s.boundaryPoints.SetCount(static_cast<std::int32_t>(square.size()));
    for (std::size_t i = 0; i < square.size(); ++i) s.BoundaryPoint(static_cast<std::int32_t>(i)) = square[i];
    s.boundaryPointCount = static_cast<std::int32_t>(square.size());
    s.bridges.New(sizeof(BridgeRecord));
    meshgentest::UniformSizeGrid(s, 12, 12, 4.0);
    ASSERT_EQ(g.DiscretiseBoundary(s), 0);
    ASSERT_EQ(g.AllocateFront(s), 0);
    g.ComputeFrontAngles(s);
    // Seen from outside, each right-angled corner measures 360 - 90 = 270 degrees.
    for (std::int32_t slot = 0; slot < 4; ++slot) EXPECT_EQ(s.frontAngles.At<std::int32_t>(slot), 270);
    EXPECT_EQ(g.AdvanceFront(s), AQuendAMG::kCannotMesh);
    // The front must have tried re-activation before giving up, and the failed attempt must leave
    // no triangle behind.
    EXPECT_EQ(s.reactivated, 1);
    EXPECT_EQ(s.triangleCount, 0);
}

TEST(AdvancingFrontTest, InsertingASlotUsesTheNearestEmptySlotOrGrowsTenAtOnce) {
    struct Case {
        const char* name;
        std::vector<std::int32_t> front;
        std::int32_t slot;
        std::vector<std::int32_t> after;
        std::int32_t slotAfter;
    };
    // In "full" ten empty slots open at slot 2, so the node there moves to slot 12 and the length
    // grows from 4 to 14. In "empty slot below" slot 1 is free: node 1 moves down into it, slot 2
    // becomes empty, and the requested node stays at slot 3. With a free slot directly before,
    // nothing moves.
    for (const Case& c :
         {Case{"full", {0, 1, 2, 3}, 2, {0, 1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 2, 3}, 12},
          Case{"empty slot below", {0, -1, 1, 2, 3}, 3, {0, 1, -1, 2, 3}, 3},
          Case{"empty slot just before", {0, 1, -1, 2, 3}, 3, {0, 1, -1, 2, 3}, 3},
          Case{"at the first slot", {0, 1, 2}, 0, {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 1, 2}, 10}}) {
        SCOPED_TRACE(c.name);
        AQuendAMG g;
        AMGState s;
        meshgentest::StartRun(g, s);
        s.frontLength = static_cast<std::int32_t>(c.front.size());
        s.frontAngles.New(sizeof(std::int32_t));
        ASSERT_EQ(g.AllocateFront(s), 0);
        for (std::int32_t i = 0; i < s.frontLength; ++i) {
            s.front.At<std::int32_t>(i) = c.front[static_cast<std::size_t>(i)];
            // Each angle is derived from its node number, node 2 getting 102, so an angle that did
            // not travel with its node shows up at once.
            s.frontAngles.At<std::int32_t>(i) = 100 + c.front[static_cast<std::size_t>(i)];
        }
        std::int32_t slot = c.slot;
        // The slot is passed by reference and is updated to where its node ends up, so callers
        // must use the new value and not the one they passed in.
        ASSERT_EQ(g.InsertFrontSlot(s, slot), 1);
        EXPECT_EQ(slot, c.slotAfter);
        ASSERT_EQ(s.frontLength, static_cast<std::int32_t>(c.after.size()));
        for (std::int32_t i = 0; i < s.frontLength; ++i) {
            EXPECT_EQ(s.front.At<std::int32_t>(i), c.after[static_cast<std::size_t>(i)]) << "slot " << i;
            if (c.after[static_cast<std::size_t>(i)] >= 0) {
                // The angles moved with their nodes.
                EXPECT_EQ(s.frontAngles.At<std::int32_t>(i), 100 + c.after[static_cast<std::size_t>(i)]);
            } else {
                EXPECT_EQ(s.frontEdgeTriangle.At<std::int32_t>(i), -1);
            }
        }
        // This is the guarantee the insertion exists for: the slot directly before the returned
        // one is empty and can take the new node.
        EXPECT_EQ(s.front.At<std::int32_t>(slot - 1), -1);
    }
}

TEST(AdvancingFrontTest, BoundaryNeighboursLieOnTheSameOrOnAdjacentSegments) {
    // Five boundary points, four segments with the node ranges [0,2],
    // [2,2] (no node of its own), [2,5] and [5,8]; node 0 also lies on the
    // last segment.  A node is counted on its first two segments only.
    AQuendAMG g;
    AMGState s;
    meshgentest::StartRun(g, s);
    s.boundaryPointCount = 5;
    s.boundaryFirstNode.SetCount(5);
    const std::int32_t first[] = {0, 2, 2, 5, 8};
    for (std::int32_t k = 0; k < 5; ++k) s.boundaryFirstNode.At<std::int32_t>(k) = first[k];
    struct Case {
        std::int32_t m, n, neighbours;
    };
    // Nodes 1 and 4 lie on segments 0 and 2, which do not touch, so they are no neighbours. Nodes
    // 1 and 6 lie on segments 0 and 3, which meet because the boundary is closed. Node 2 counts on
    // segments 0 and 1, and node 5 on 2 and 3, so 1 and 2 make them neighbours.
    for (const Case& c : {Case{0, 7, 1}, Case{1, 1, 1}, Case{2, 5, 1}, Case{1, 4, 0}, Case{1, 6, 1}, Case{3, 7, 1},
                          Case{4, 0, 1}, Case{2, 7, 1}}) {
        EXPECT_EQ(g.AreBoundaryNeighbours(s, c.m, c.n), c.neighbours) << c.m << " and " << c.n;
        // The answer must not depend on the order of the two nodes, so each case is also asked the
        // other way round.
        EXPECT_EQ(g.AreBoundaryNeighbours(s, c.n, c.m), c.neighbours) << c.n << " and " << c.m;
    }
}

// ---------------------------------------------------------------- joining

// The side of the line a-b a point lies on: 1 left, -1 right, 0 on it.
int Side(const MeshPoint& a, const MeshPoint& b, const MeshPoint& p) {
    // The cross product is positive to the left of the direction from a to b: for (0,0), (1,0) and
    // the point (0,1) it is 1. The small tolerance keeps rounding from giving a side to points on
    // the line.
    const double cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    return cross > 1e-12 ? 1 : (cross < -1e-12 ? -1 : 0);
}

TEST(BridgeJoiningTest, BridgeNodesAreSharedByBothSidesAndOnlyItsEndsStayFixed) {
    AQuendAMG g;
    AMGState s;
    meshgentest::StartRun(g, s);
    meshgentest::LoadContours(s, {Rectangle(1, 1, 11, 11), Rectangle(6, 5, 8, 7)});
    meshgentest::UniformSizeGrid(s, 12, 12, 0.9);
    ASSERT_EQ(meshgentest::MeshFromContours(g, s), 0);
    ASSERT_EQ(s.bridgeCount, 1);
    const BridgeRecord& r = s.Bridge(0);
    // The entries at r.out and r.out + 1 are the first and last node of the bridge's segment, both
    // included, so a difference of 2 means one node between the ends.
    const std::int32_t first = s.boundaryFirstNode.At<std::int32_t>(r.out);
    const std::int32_t last = s.boundaryFirstNode.At<std::int32_t>(r.out + 1);
    ASSERT_GE(last - first, 2) << "the bridge has nodes between its ends";
    const MeshPoint a = s.Node(first);
    const MeshPoint b = s.Node(last);
    for (std::int32_t node = first; node <= last; ++node) {
        const bool end = node == first || node == last;
        EXPECT_EQ(s.nodeFlags.At<std::int32_t>(node) & AMGState::kInteriorNode, end ? 0 : AMGState::kInteriorNode)
            << "node " << node;
        if (end) continue;
        // The triangles at the node reach both sides of the bridge.
        bool left = false;
        bool right = false;
        // Both flags gather over the triangles that have this node as a corner. Corners on the
        // bridge line give 0 and set neither flag, so each side needs a real corner off the line.
        for (std::int32_t t = 0; t < s.triangleCount; ++t) {
            const TriangleNodes& tri = s.triangles.At<TriangleNodes>(t);
            if (std::find(tri.node, tri.node + 3, node) == tri.node + 3) continue;
            for (const std::int32_t corner : tri.node) {
                left = left || Side(a, b, s.Node(corner)) > 0;
                right = right || Side(a, b, s.Node(corner)) < 0;
            }
        }
        EXPECT_TRUE(left && right) << "node " << node;
    }
    // The copies on the back segment are used by no triangle any more.
    ASSERT_EQ(g.MarkUsedNodes(s), 0);
    for (std::int32_t node = r.firstNode; node < r.endNode; ++node) {
        EXPECT_EQ(s.nodeFlags.At<std::int32_t>(node) & AMGState::kUsedNode, 0) << "node " << node;
    }
    triangulationcheck::Domain domain;
    domain.edges = {Rectangle(1, 1, 11, 11), Rectangle(6, 5, 8, 7)};
    // The outline covers 10 x 10 = 100 and the hole takes away 2 x 2 = 4.
    domain.area = 96;
    EXPECT_EQ(triangulationcheck::Check(s, domain), "");
}

TEST(BridgeJoiningTest, SlitNodesAndWellNodesStayFixed) {
    AQuendAMG g;
    AMGState s;
    meshgentest::StartRun(g, s);
    // The second contour does not return to its first point, so it is an open line inside the
    // square, a slit and not a hole.
    meshgentest::LoadContours(s, {Rectangle(1, 1, 11, 11), {{4, 4, 0}, {6, 5, 0}, {8, 7.5, 0}}});
    meshgentest::UniformSizeGrid(s, 12, 12, 0.7);
    meshgentest::LoadWells(s, {{3.1, 8.2, 0}, {8.4, 3.3, 0}});
    ASSERT_EQ(meshgentest::MeshFromContours(g, s), 0);
    ASSERT_EQ(g.MarkUsedNodes(s), 0);
    for (std::int32_t i = 0; i < s.bridgeCount; ++i) {
        const BridgeRecord& r = s.Bridge(i);
        // Nodes inside a hole bridge do become interior nodes, so these bridges are left out; the
        // rule tested here is for the slit's segments, ends included.
        if (r.kind == BridgeRecord::kHoleBridge) continue;
        for (std::int32_t node = s.boundaryFirstNode.At<std::int32_t>(r.out);
             node <= s.boundaryFirstNode.At<std::int32_t>(r.out + 1); ++node) {
            EXPECT_EQ(s.nodeFlags.At<std::int32_t>(node) & AMGState::kInteriorNode, 0) << "slit node " << node;
        }
    }
    for (std::int32_t i = 0; i < s.wellCount; ++i) {
        const auto node = static_cast<std::int32_t>(s.wells.At<WellRecord>(i).s);
        ASSERT_GT(node, 0) << "well " << i;
        // Comparing the whole flag word, not one bit, also shows that the interior flag is not set
        // on a well's node.
        EXPECT_EQ(s.nodeFlags.At<std::int32_t>(node), AMGState::kUsedNode) << "well " << i;
    }
    triangulationcheck::Domain domain;
    domain.edges = {Rectangle(1, 1, 11, 11)};
    // The slit encloses nothing, so the area stays that of the full square.
    domain.area = 100;
    domain.wells = {{3.1, 8.2, 0}, {8.4, 3.3, 0}};
    EXPECT_EQ(triangulationcheck::Check(s, domain), "");
}

TEST(BridgeJoiningTest, MergingANodeOfManyTrianglesLinksTheirEdgeNeighbours) {
    // A fan of 40 triangles around node 0, the second half of them around
    // its copy, node 1: merging the copy away joins the fan.
    AQuendAMG g;
    AMGState s;
    meshgentest::StartRun(g, s);
    const std::int32_t spokes = 40;
    s.nodes.SetCount(spokes + 2);
    s.Node(0) = {0, 0, 0};
    s.Node(1) = {0, 0, 0};
    for (std::int32_t i = 0; i < spokes; ++i) {
        const double a = 2 * 3.14159265358979323846 * i / spokes;
        s.Node(i + 2) = {std::cos(a), std::sin(a), 0};
    }
    s.nodeCount = spokes + 2;
    for (std::int32_t i = 0; i < spokes; ++i) {
        s.triangleCount = i + 1;
        s.triangles.SetCount(i + 1);
        s.triangleNeighbours.SetCount(i + 1);
        s.triangleFlags.SetCount(i + 1);
        // Triangle i spans the rim nodes i + 2 and i + 3, and the remainder makes the last one
        // return to rim node 2. Triangles 0 to 19 use node 0 as hub and 20 to 39 use node 1.
        s.triangles.At<TriangleNodes>(i) = {{i < spokes / 2 ? 0 : 1, i + 2, (i + 1) % spokes + 2}};
        // Neighbour entries start without links, so every link counted after the merge was made by
        // MergeNodes.
        s.triangleNeighbours.At<TriangleNeighbours>(i) = {};
    }
    g.MergeNodes(s, 0, 1);
    for (std::int32_t t = 0; t < spokes; ++t) {
        EXPECT_EQ(s.triangles.At<TriangleNodes>(t).node[0], 0);
        const TriangleNeighbours& n = s.triangleNeighbours.At<TriangleNeighbours>(t);
        // Linked are the triangles where the two halves meet, on both
        // sides of the fan.
        const bool seam = t == 0 || t == spokes / 2 - 1 || t == spokes / 2 || t == spokes - 1;
        // Triangles 19 and 20 share rim node 22, and 39 and 0 share rim node 2. With a common hub
        // each pair gains a full common edge, so these four have one link each. The others already
        // shared their hub before the merge and get none.
        EXPECT_EQ(n.count, seam ? 1 : 0) << "triangle " << t;
    }
    EXPECT_EQ(g.CheckTriangles(s), 0);
}

TEST(BridgeJoiningTest, ATriangleWithARepeatedNodeFailsTheTest) {
    struct Case {
        TriangleNodes triangle;
        std::int32_t result;
    };
    // The three failing cases repeat a node in each possible pair of positions: first and second,
    // second and third, first and third.
    for (const Case& c : {Case{{{0, 1, 2}}, 0}, Case{{{0, 0, 2}}, -2}, Case{{{0, 1, 1}}, -2}, Case{{{2, 1, 2}}, -2}}) {
        AQuendAMG g;
        AMGState s;
        meshgentest::StartRun(g, s);
        s.triangles.SetCount(2);
        // A valid triangle comes first, so the test has to look past the first entry to find the
        // bad one.
        s.triangles.At<TriangleNodes>(0) = {{3, 4, 5}};
        s.triangles.At<TriangleNodes>(1) = c.triangle;
        s.triangleCount = 2;
        EXPECT_EQ(g.CheckTriangles(s), c.result);
    }
}

}  // namespace
