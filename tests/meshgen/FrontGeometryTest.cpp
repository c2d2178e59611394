// The generator's front angles, point tests, clearances and estimate, on
// small states built by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

#include "geometry/ARealPoint.h"
#include "meshgen/AQuendAMG.h"
#include "meshgen/AQuendMWAMG.h"
#include "meshgen/FrontGeometry.h"

using frontgeometry::DirectionAngle;
using frontgeometry::kPi;

namespace {

struct DirectionCase {
    double x1, y1, x2, y2, expected;
};

TEST(FrontGeometry, DirectionAngles) {
    const DirectionCase cases[] = {
        {0, 0, 0, 0, 3 * kPi / 2},  // equal points
        {0, 0, 0, 1, kPi / 2},      // straight up
        {0, 0, 0, -1, 3 * kPi / 2},  // straight down
        {0, 0, 1, -1, 7 * kPi / 4},  // down to the right
        {0, 0, 1, 0, 0.0},
        {0, 0, -1, 0, kPi},
        {0, 0, -1, 1, 3 * kPi / 4},
        {0, 0, 1, 1, kPi / 4},
        {0, 0, -1, -1, 5 * kPi / 4},
    };
    for (const DirectionCase& c : cases) {
        const double a = DirectionAngle(c.x1, c.y1, c.x2, c.y2);
        EXPECT_NEAR(a, c.expected, 1e-12) << c.x2 << "," << c.y2;
        EXPECT_GE(a, 0.0);
        EXPECT_LT(a, 2 * kPi);
    }
}

// A state holding the nodes as a front, slot i holding node i, with room
// for bridges.
struct FrontState {
    explicit FrontState(std::initializer_list<MeshPoint> points) {
        s.nodes.New(sizeof(MeshPoint));
        s.front.New(sizeof(std::int32_t));
        for (const MeshPoint& p : points) {
            s.nodes.Append(p);
            s.front.Append<std::int32_t>(s.nodeCount++);
        }
        s.frontLength = s.nodeCount;
        s.frontNodeCount = s.nodeCount;
    }
    void AddBridge(std::int32_t slot, std::int32_t kind) {
        if (!s.bridges.IsAllocated()) s.bridges.New(sizeof(BridgeRecord));
        BridgeRecord b;
        b.firstNode = slot;
        b.kind = kind;
        s.bridges.Append(b);
        s.bridgeCount = s.bridges.Count();
    }
    AMGState s;
};

TEST(FrontGeometry, FrontAngles) {
    AQuendAMG& plain = TheQuendAMG();
    AQuendMWAMG& crossing = TheQuendMWAMG();
    // The front runs clockwise, the domain on its right: a square's corner
    // is 90 degrees inside.
    FrontState square({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}});
    for (std::int32_t slot = 0; slot < 4; ++slot) EXPECT_EQ(plain.FrontAngle(square.s, slot), 90) << slot;
    EXPECT_EQ(plain.FrontEdgeAngle(square.s, 0, 1), 90);
    EXPECT_EQ(plain.FrontEdgeAngle(square.s, 1, 2), 0);
    EXPECT_EQ(plain.FrontEdgeAngle(square.s, 1, 0), 270);
    // Both neighbours in one direction: a slit's end.
    FrontState slit({{0, 0, 0}, {1, 0, 0}, {0, 0, 0}});
    EXPECT_EQ(plain.FrontAngle(slit.s, 1), 0);
    slit.AddBridge(1, BridgeRecord::kSlitSide);
    EXPECT_EQ(plain.FrontAngle(slit.s, 1), 0) << "only a kind-2 bridge end turns full circle";
    slit.AddBridge(1, BridgeRecord::kSlitEnd);
    EXPECT_EQ(plain.FrontAngle(slit.s, 1), 360);
    EXPECT_EQ(crossing.FrontAngle(slit.s, 1), 0) << "the second generator has no bridge rule";
    // Empty slots are passed over, wrapping at both ends.
    FrontState gaps({{0, 0, 0}, {5, 5, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}});
    gaps.s.front.At<std::int32_t>(1) = AMGState::kEmptySlot;
    EXPECT_EQ(plain.NextFrontSlot(gaps.s, 0, 1), 2);
    EXPECT_EQ(plain.NextFrontSlot(gaps.s, 0, -1), 4);
    EXPECT_EQ(plain.FrontAngle(gaps.s, 0), 90);
    plain.ComputeFrontAngles(gaps.s);
    for (std::int32_t slot : {0, 2, 3, 4}) EXPECT_EQ(gaps.s.frontAngles.At<std::int32_t>(slot), 90) << slot;
}

TEST(FrontGeometry, PointsOnTheEdgeAreInsideAndCornersOutside) {
    AQuendAMG& g = TheQuendAMG();
    // Slots 0-2 the triangle, slot 3 the point under test.
    FrontState t({{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {0, 0, 0}});
    t.s.outlineWidth = 10.0;
    struct Case {
        double x, y;
        std::int32_t outside;  // of IsOutsideFrontTriangle
        std::int32_t inside;   // of IsPointInTriangle
    };
    const Case cases[] = {
        {1, 1, 0, 1},     // inside
        {2, 0, 0, 1},     // on the bottom edge
        {2, 2, 0, 1},     // on the long edge
        {0, 2, 0, 1},     // on the vertical edge
        {3, 3, 1, 0},     // outside, within the bounding box
        {5, 1, 1, 0},     // outside the box
        {0, 0, 1, 1},     // a corner: outside for the front test
        {4, 0, 1, 1},
    };
    for (const Case& c : cases) {
        t.s.Node(3) = {c.x, c.y, 0};
        EXPECT_EQ(g.IsOutsideFrontTriangle(t.s, 0, 1, 2, 3), c.outside) << c.x << "," << c.y;
        EXPECT_EQ(g.IsPointInTriangle(t.s, c.x, c.y, 0, 0, 4, 0, 0, 4), c.inside) << c.x << "," << c.y;
    }
    // Within the area tolerance a point just off an edge still counts.
    t.s.Node(3) = {2, -1e-7, 0};
    EXPECT_EQ(g.IsOutsideFrontTriangle(t.s, 0, 1, 2, 3), 0);
}

TEST(FrontGeometry, APointAtTheHeightOfACornerIsJudgedAsAnyOther) {
    // A triangle of the front over a well whose neighbour, 4 cm to its left
    // at the same height, is already a corner: a horizontal ray from the
    // well meets the edges only at that corner.
    struct Case {
        ARealPoint point;
        std::int32_t inside;
    };
    const ARealPoint a{2204.748588, 2473.446061};
    const ARealPoint b{2204.748588, 2473.468388};
    const ARealPoint c{2204.672446, 2473.447808};
    const Case cases[] = {
        {{2204.714494, 2473.447808}, 1},  // the well, inside
        {{2204.748588, 2473.447808}, 1},  // on the vertical edge at the corner's height
        {{2204.672446, 2473.447808}, 1},  // the corner itself
        {{2204.700000, 2473.447000}, 0},  // below the edge from the corner
        {{2204.760000, 2473.447808}, 0},  // beyond the vertical edge
    };
    AQuendAMG& g = TheQuendAMG();
    AMGState s;
    for (const Case& k : cases) {
        // Every order of the corners, both ways round.
        const ARealPoint orders[][3] = {{a, b, c}, {b, c, a}, {c, a, b}, {a, c, b}, {c, b, a}, {b, a, c}};
        for (const auto& o : orders) {
            EXPECT_EQ(g.IsPointInTriangle(s, k.point.x, k.point.y, o[0].x, o[0].y, o[1].x, o[1].y, o[2].x, o[2].y),
                      k.inside)
                << k.point.x << ", " << k.point.y;
        }
    }
    // A flat triangle holds the points of its segment only.
    EXPECT_EQ(g.IsPointInTriangle(s, 1, 1, 0, 0, 2, 2, 3, 3), 1);
    EXPECT_EQ(g.IsPointInTriangle(s, 1, 1.5, 0, 0, 2, 2, 3, 3), 0);
}

TEST(FrontGeometry, SegmentTests) {
    AQuendAMG& g = TheQuendAMG();
    struct Case {
        double s[8];
        std::int32_t meets;
    };
    const Case cases[] = {
        {{0, 0, 2, 2, 0, 2, 2, 0}, 1},      // crossing
        {{0, 0, 1, 1, 2, 0, 3, 1}, 0},      // parallel
        {{0, 0, 2, 0, 1, -1, 1, 1}, 1},     // the second vertical
        {{0, 0, 2, 0, 3, -1, 3, 1}, 0},     // vertical beyond the end
        {{0, 0, 2, 0, 2, 0, 3, 1}, 1},      // touching at an end
        {{0, 0, 2, 2, 3, 0, 4, -1}, 0},     // apart
    };
    for (const Case& c : cases) {
        const double* s = c.s;
        EXPECT_EQ(g.SegmentsIntersect(s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7]), c.meets);
        EXPECT_EQ(g.SegmentsCross(s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7]), c.meets);
    }
    // The first segment vertical.
    EXPECT_EQ(g.SegmentsCross(1, -1, 1, 1, 0, 0, 2, 0), 1);
    EXPECT_EQ(g.SegmentsCross(1, -1, 1, 1, 2, 0, 3, 0), 0);
    EXPECT_EQ(g.SegmentsCross(1, -1, 1, 1, 1, 2, 1, 3), 0) << "both vertical never meet";
}

// Geometry contours given as point lists.
void SetContours(AMGState& s, const std::vector<std::vector<MeshPoint>>& contours) {
    s.contourPointCounts.New(sizeof(std::int32_t));
    for (const auto& points : contours) {
        AMGArray table;
        table.New(sizeof(MeshPoint));
        for (const MeshPoint& p : points) table.Append(p);
        s.contourPointCounts.Append<std::int32_t>(table.Count());
        s.contourPoints.push_back(std::move(table));
    }
    s.contourCount = static_cast<std::int32_t>(contours.size());
}

TEST(FrontGeometry, ContourPointClearance) {
    AQuendAMG& g = TheQuendAMG();
    AMGState s;
    // An open line of unit steps: its own nearby segments never count.
    SetContours(s, {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}}});
    EXPECT_EQ(g.ContourPointClearance(s, 2, 0, 0, 2), 1e10) << "nothing counts";
    // A second contour counts whatever its distance.
    AMGState two;
    SetContours(two, {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{0, 3, 0}, {5, 3, 0}}});
    EXPECT_DOUBLE_EQ(g.ContourPointClearance(two, 1, 0, 0, 1), 3.0);
    // A U-shaped open line: point 0's far arm (index distance beyond 3)
    // counts, the segments within 2 do not.
    AMGState u;
    SetContours(u, {{{0, 0, 0}, {0, -1, 0}, {0, -2, 0}, {1, -2, 0}, {2, -2, 0}, {2, -1, 0}, {2, 0, 0}}});
    EXPECT_DOUBLE_EQ(g.ContourPointClearance(u, 0, 0, 0, 0), 2.0);
}

TEST(FrontGeometry, ClosedContourClearanceLooksInwardOnly) {
    AQuendAMG& g = TheQuendAMG();
    // A long thin rectangle, 10 by 1, walked clockwise as the generator
    // orients outlines, with points every unit along the long sides: from
    // point (5, 0) the top side, 1 away across the inside, counts; the own
    // side beyond index distance 3 lies behind the point and does not.
    std::vector<MeshPoint> ring{{0, 0, 0}};
    for (int x = 0; x <= 10; ++x) ring.push_back({double(x), 1, 0});
    for (int x = 10; x >= 0; --x) ring.push_back({double(x), 0, 0});
    AMGState s;
    SetContours(s, {ring});
    EXPECT_DOUBLE_EQ(g.ContourPointClearance(s, 5, 0, 0, 17), 1.0);
    // Walked the other way the top side lies outside the point's view; of
    // its own side only the segments from index distance 3 on count, the
    // nearest 3 away.
    std::vector<MeshPoint> reversed(ring.rbegin(), ring.rend());
    AMGState back;
    SetContours(back, {reversed});
    EXPECT_DOUBLE_EQ(g.ContourPointClearance(back, 5, 0, 0, 5), 3.0);
}

TEST(FrontGeometry, BoundaryDistance) {
    AQuendAMG& g = TheQuendAMG();
    AMGState s;
    s.boundaryPoints.New(sizeof(MeshPoint));
    for (const MeshPoint& p : {MeshPoint{0, 0, 0}, MeshPoint{4, 0, 0}, MeshPoint{4, 4, 0}, MeshPoint{0, 4, 0},
                               MeshPoint{0, 0, 0}}) {
        s.boundaryPoints.Append(p);
    }
    s.boundaryPointCount = 5;
    EXPECT_DOUBLE_EQ(g.BoundaryDistance(s, 1, 2, -1), 1.0);
    // A boundary point skips its own two segments (point 0 also the last).
    EXPECT_DOUBLE_EQ(g.BoundaryDistance(s, 0, 0, 0), 4.0);
    // A well on a bridge edge is measured against the other segments only.
    s.bridges.New(sizeof(BridgeRecord));
    BridgeRecord bridge;
    bridge.back = 0;
    bridge.out = 3;
    s.bridges.Append(bridge);
    s.bridgeCount = 1;
    EXPECT_DOUBLE_EQ(g.BoundaryDistance(s, 2, 0, -1), 2.0);
    // Nothing qualifies: -1.
    AMGState single;
    single.boundaryPoints.New(sizeof(MeshPoint));
    single.boundaryPoints.Append(MeshPoint{0, 0, 0});
    single.boundaryPoints.Append(MeshPoint{1, 0, 0});
    single.boundaryPointCount = 2;
    EXPECT_EQ(g.BoundaryDistance(single, 5, 5, 0), -1.0);
}

TEST(FrontGeometry, ElementCountEstimate) {
    AQuendAMG& g = TheQuendAMG();
    AMGState s;
    EXPECT_EQ(g.EstimateElementCount(s), 0) << "no grid";
    s.gridColumns = 1;
    s.gridRows = 1;
    s.cellSize = 2.0;
    s.sizeGrid.New(sizeof(double));
    s.gridMask.New(sizeof(std::int32_t));
    s.sizeGrid.SetCount(4);
    s.gridMask.SetCount(4);
    for (int i = 0; i < 4; ++i) {
        s.sizeGrid.At<double>(i) = 1.0;
        s.gridMask.At<std::int32_t>(i) = 1;
    }
    EXPECT_EQ(g.EstimateElementCount(s), 0) << "every cell masked";
    s.gridMask.At<std::int32_t>(0) = 0;
    s.gridMask.At<std::int32_t>(3) = 0;
    // Two cells of 4 / 0.433 each, times 0.85.
    EXPECT_EQ(g.EstimateElementCount(s), static_cast<std::int32_t>(0.85 * 2 * 4.0 / 0.433));
}

TEST(FrontGeometry, IsOnBridgedContour) {
    AQuendAMG& g = TheQuendAMG();
    FrontState t({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}});
    t.s.boundaryFirstNode.New(sizeof(std::int32_t));
    for (std::int32_t first : {0, 2, 4, 6}) t.s.boundaryFirstNode.Append(first);
    t.AddBridge(0, BridgeRecord::kHoleBridge);
    t.s.Bridge(0).back = 1;
    t.s.Bridge(0).out = 1;
    EXPECT_EQ(g.IsOnBridgedContour(t.s, 1), 0);
    EXPECT_EQ(g.IsOnBridgedContour(t.s, 2), 1);
    EXPECT_EQ(g.IsOnBridgedContour(t.s, 4), 1);
    EXPECT_EQ(g.IsOnBridgedContour(t.s, 5), 0);
}

TEST(FrontGeometry, CornerAndSweepAngles) {
    // At the origin, from (1, 0) to the given point: the angle either way,
    // and the turn counter-clockwise, which passes 180 on the far side.
    struct Case {
        double x, y, corner, sweep;
    };
    const Case cases[] = {
        {1, 1, 45, 45}, {0, 1, 90, 90}, {-1, 0, 180, 180}, {0, -1, 90, 270}, {1, -1, 45, 315}, {2, 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(frontgeometry::CornerAngle(0, 0, 1, 0, c.x, c.y), c.corner, 1e-12) << c.x << ", " << c.y;
        EXPECT_NEAR(frontgeometry::SweepAngle(0, 0, 1, 0, c.x, c.y), c.sweep, 1e-12) << c.x << ", " << c.y;
        EXPECT_NEAR(frontgeometry::SweepAngle(0, 0, c.x, c.y, 1, 0), c.sweep == 0 ? 0 : 360 - c.sweep, 1e-12);
    }
    // Either turn of a triangle, and a flat one.
    EXPECT_NEAR(frontgeometry::SmallestAngle(0, 0, 2, 0, 0, 1), std::atan(0.5) * 180 / frontgeometry::kPi, 1e-12);
    EXPECT_NEAR(frontgeometry::SmallestAngle(0, 0, 0, 1, 2, 0), std::atan(0.5) * 180 / frontgeometry::kPi, 1e-12);
    EXPECT_EQ(frontgeometry::SmallestAngle(0, 0, 1, 0, 3, 0), 0.0);
}

}  // namespace
