// Hole bridging and boundary discretisation on small hand-made domains.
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

struct ExpectedRecord {
    std::int32_t back;
    std::int32_t out;
    std::int32_t kind;
};

struct BridgingCase {
    std::string name;
    std::vector<Ring> contours;
    std::int32_t addedPoints;
    std::vector<ExpectedRecord> records;
};

bool Same(const MeshPoint& a, const MeshPoint& b) { return a.x == b.x && a.y == b.y; }

std::vector<BridgingCase> BridgingCases() {
    // The outline runs (1,1) (1,11) (11,11) (11,1) once oriented; point 0
    // is (1,1) and point 3 is (11,1).
    return {
        // A square hole of n = 5 points nearest to point 3: back = n + b.
        {"SquareHole", {Rectangle(1, 1, 11, 11), Rectangle(8, 2, 10, 4)}, 6, {{8, 3, 0}}},
        // The second hole is bridged at point 1, before the first bridge's
        // fields, which grow by n + 1 = 6.
        {"SecondHoleShiftsTheFirstBridge",
         {Rectangle(1, 1, 11, 11), Rectangle(8, 2, 10, 4), Rectangle(2.5, 7.5, 4.5, 9.5)},
         12,
         {{14, 9, 0}, {6, 1, 0}}},
        // A polyline of 3 points met at its middle vertex: both slit
        // records are slit ends.  (Point 0 is never a bridge end: the
        // outline's last segment ends there.)
        {"SlitAtItsMiddle", {Rectangle(1, 1, 11, 11), {{9, 2.5, 0}, {10, 2, 0}, {9.5, 3, 0}}}, 6,
         {{8, 3, 0}, {5, 4, 2}, {7, 6, 2}}},
        // Met at vertex 0: a slit side and a slit end.
        {"SlitAtItsStart", {Rectangle(1, 1, 11, 11), {{10, 2, 0}, {8, 3, 0}, {6, 3, 0}}}, 6,
         {{8, 3, 0}, {7, 4, 1}, {6, 5, 2}}},
    };
}

class HoleBridging : public testing::TestWithParam<BridgingCase> {};

TEST_P(HoleBridging, SplicesEveryContourThroughCoincidentOppositeSegments) {
    const BridgingCase& c = GetParam();
    AQuendAMG g;
    AMGState s;
    meshgentest::StartRun(g, s);
    meshgentest::LoadContours(s, c.contours);
    const std::int32_t outlinePoints = s.ContourPointCount(0);
    ASSERT_EQ(g.BridgeHoles(s), 0);
    EXPECT_EQ(s.boundaryPointCount, outlinePoints + c.addedPoints);
    ASSERT_EQ(s.bridgeCount, static_cast<std::int32_t>(c.records.size()));
    for (std::int32_t i = 0; i < s.bridgeCount; ++i) {
        const BridgeRecord& r = s.Bridge(i);
        EXPECT_EQ(r.back, c.records[i].back) << "record " << i;
        EXPECT_EQ(r.out, c.records[i].out) << "record " << i;
        EXPECT_EQ(r.kind, c.records[i].kind) << "record " << i;
        // The out segment and the back segment lie on each other and run
        // opposite ways.
        EXPECT_TRUE(Same(s.BoundaryPoint(r.out), s.BoundaryPoint(r.back + 1))) << "record " << i;
        EXPECT_TRUE(Same(s.BoundaryPoint(r.out + 1), s.BoundaryPoint(r.back))) << "record " << i;
    }
    // The boundary encloses the outline less the holes.
    Ring boundary;
    for (std::int32_t i = 0; i < s.boundaryPointCount; ++i) boundary.push_back(s.BoundaryPoint(i));
    double expected = std::fabs(triangulationcheck::SignedArea(c.contours[0]));
    for (std::size_t i = 1; i < c.contours.size(); ++i) {
        if (meshgentest::IsClosed(c.contours[i])) expected -= std::fabs(triangulationcheck::SignedArea(c.contours[i]));
    }
    EXPECT_NEAR(std::fabs(triangulationcheck::SignedArea(boundary)), expected, 1e-12);
    EXPECT_TRUE(Same(s.BoundaryPoint(0), s.BoundaryPoint(s.boundaryPointCount - 1)));
}

INSTANTIATE_TEST_SUITE_P(Domains, HoleBridging, testing::ValuesIn(BridgingCases()),
                         [](const testing::TestParamInfo<BridgingCase>& info) { return info.param.name; });

TEST(HoleBridgingTest, APointWhereMoreThanTwoBridgesEndIsCrowded) {
    // Boundary points 0, 2 and 4 share a place; records end there by their
    // out or their back point.
    struct Case {
        const char* name;
        std::vector<BridgeRecord> records;
        std::int32_t crowded;
    };
    const auto record = [](std::int32_t back, std::int32_t out) {
        BridgeRecord r;
        r.back = back;
        r.out = out;
        return r;
    };
    for (const Case& c : {Case{"two", {record(1, 2), record(3, 4)}, 0},
                          Case{"three by out", {record(1, 2), record(3, 4), record(5, 0)}, 1},
                          Case{"three, one by back", {record(1, 2), record(3, 4), record(2, 5)}, 1},
                          Case{"three, one elsewhere", {record(1, 2), record(3, 4), record(5, 1)}, 0}}) {
        SCOPED_TRACE(c.name);
        AQuendAMG g;
        AMGState s;
        meshgentest::StartRun(g, s);
        s.boundaryPoints.SetCount(7);
        for (std::int32_t i = 0; i < 7; ++i) s.BoundaryPoint(i) = i % 2 == 0 ? MeshPoint{5, 5, 0} : MeshPoint{static_cast<double>(i), 1, 0};
        s.boundaryPointCount = 7;
        s.bridges.New(sizeof(BridgeRecord));
        for (const BridgeRecord& r : c.records) s.bridges.Append(r);
        s.bridgeCount = static_cast<std::int32_t>(c.records.size());
        EXPECT_EQ(g.IsCrowdedBridgeEnd(s, 0), c.crowded);
        EXPECT_EQ(g.IsCrowdedBridgeEnd(s, 6), c.crowded);
        EXPECT_EQ(g.IsCrowdedBridgeEnd(s, 1), 0);
    }
}

TEST(HoleBridgingTest, HolesAroundOneCornerAllGetBridges) {
    // Four small holes around the reflex corner (5,5) of an L, each nearer
    // to the corner than to the others.
    const auto hole = [](double degrees, double r) {
        const double a = degrees * 3.14159265358979323846 / 180;
        const double ux = std::cos(a);
        const double uy = std::sin(a);
        const MeshPoint tip{5 + r * ux, 5 + r * uy, 0};
        return Ring{tip, {tip.x + 0.3 * ux - 0.1 * uy, tip.y + 0.3 * uy + 0.1 * ux, 0},
                    {tip.x + 0.3 * ux + 0.1 * uy, tip.y + 0.3 * uy - 0.1 * ux, 0}, tip};
    };
    AQuendAMG g;
    AMGState s;
    meshgentest::StartRun(g, s);
    meshgentest::LoadContours(s, {{{1, 1, 0}, {11, 1, 0}, {11, 5, 0}, {5, 5, 0}, {5, 11, 0}, {1, 11, 0}, {1, 1, 0}},
                                  hole(130, 1.0), hole(200, 1.05), hole(270, 1.1), hole(340, 1.15)});
    ASSERT_EQ(g.BridgeHoles(s), 0);
    ASSERT_EQ(s.bridgeCount, 4);
    const MeshPoint corner{5, 5, 0};
    // The nearest hole is bridged first, at the corner.
    EXPECT_TRUE(Same(s.BoundaryPoint(s.Bridge(0).out), corner));
    for (std::int32_t b = 0; b < s.boundaryPointCount - 1; ++b) EXPECT_EQ(g.IsCrowdedBridgeEnd(s, b), 0);
}

TEST(HoleBridgingTest, AContourNoBridgeCanReachEndsTheRunWithCannotMesh) {
    AQuendAMG g;
    AMGState s;
    meshgentest::StartRun(g, s);
    // The hole lies outside the outline.
    meshgentest::LoadContours(s, {Rectangle(1, 1, 11, 11), Rectangle(14, 5, 15, 6)});
    EXPECT_EQ(g.BridgeHoles(s), AQuendAMG::kCannotMesh);
}

// ---------------------------------------------------------------- discretisation

std::vector<MeshPoint> SegmentNodes(const AMGState& s, std::int32_t k) {
    std::vector<MeshPoint> nodes;
    const std::int32_t first = s.boundaryFirstNode.At<std::int32_t>(k);
    const std::int32_t last = s.boundaryFirstNode.At<std::int32_t>(k + 1);
    for (std::int32_t n = first; n <= last; ++n) nodes.push_back(s.Node(n < s.frontLength ? n : 0));
    return nodes;
}

TEST(BoundaryDiscretisationTest, TheWalkBySizeIsFittedToTheSegmentAtItsEnd) {
    struct Case {
        const char* name;
        double size;
        std::vector<double> xs;  // the nodes on the bottom side, from (1,1) to (11,1)
    };
    // The outline's bottom side runs from (11,1) to (1,1) once oriented.
    // The walk overshoots the side's end, and the last steps, spanning at
    // least four times the overshoot, take it up; the steps before keep
    // their size.  A 10 long side at size 3 walks 0, 3, 6, 9 to 12: the
    // steps from 3 on shrink to 7/9.  At size 1.5 it walks to 10.5 and
    // only the last two steps shrink; at size 20 it keeps its start only.
    for (const Case& c : {Case{"size 3", 3.0, {11, 8, 11 - 3 - 3 * 7.0 / 9.0, 11 - 3 - 6 * 7.0 / 9.0}},
                          Case{"size 1.5", 1.5, {11, 9.5, 8, 6.5, 5, 3.5, 2.25}},
                          Case{"size 20", 20.0, {11}}}) {
        SCOPED_TRACE(c.name);
        AQuendAMG g;
        AMGState s;
        meshgentest::StartRun(g, s);
        meshgentest::LoadContours(s, {Rectangle(1, 1, 11, 11)});
        meshgentest::UniformSizeGrid(s, 12, 12, c.size);
        ASSERT_EQ(g.BridgeHoles(s), 0);
        ASSERT_EQ(g.DiscretiseBoundary(s), 0);
        // Segment 2 runs from (11,11) to (11,1), segment 3 from (11,1) to (1,1).
        const std::vector<MeshPoint> nodes = SegmentNodes(s, 3);
        ASSERT_EQ(nodes.size(), c.xs.size() + 1);
        for (std::size_t i = 0; i < c.xs.size(); ++i) {
            EXPECT_DOUBLE_EQ(nodes[i].x, c.xs[i]);
            EXPECT_EQ(nodes[i].y, 1.0);
        }
        EXPECT_EQ(s.frontLength, s.nodeCount);
        EXPECT_EQ(s.frontLength, s.frontNodeCount);
        for (std::int32_t i = 0; i < s.frontLength; ++i) EXPECT_EQ(s.FrontNode(i), i);
    }
}

TEST(BoundaryDiscretisationTest, AShortSegmentGetsANodeAtItsStart) {
    AQuendAMG g;
    AMGState s;
    meshgentest::StartRun(g, s);
    // The side from (11,1) to (10.5,1) is shorter than the size.
    meshgentest::LoadContours(s, {{{1, 1, 0}, {10.5, 1, 0}, {11, 1, 0}, {11, 11, 0}, {1, 11, 0}, {1, 1, 0}}});
    meshgentest::UniformSizeGrid(s, 12, 12, 2.0);
    ASSERT_EQ(g.BridgeHoles(s), 0);
    ASSERT_EQ(g.DiscretiseBoundary(s), 0);
    bool found = false;
    for (std::int32_t k = 0; k + 1 < s.boundaryPointCount; ++k) {
        if (s.BoundaryPoint(k).x != 11 || s.BoundaryPoint(k).y != 1) continue;
        const std::vector<MeshPoint> nodes = SegmentNodes(s, k);
        ASSERT_EQ(nodes.size(), 2u);
        EXPECT_TRUE(Same(nodes[0], s.BoundaryPoint(k)));
        found = true;
    }
    EXPECT_TRUE(found);
}

TEST(BoundaryDiscretisationTest, BackSegmentsCopyTheirOutSegmentsInReverse) {
    struct Case {
        const char* name;
        std::vector<Ring> contours;
        double size;
    };
    for (const Case& c : {Case{"short bridge", {Rectangle(1, 1, 11, 11), Rectangle(8, 2, 10, 4)}, 3.0},
                          Case{"long bridge", {Rectangle(1, 1, 11, 11), Rectangle(6, 5, 8, 7)}, 0.7},
                          Case{"slit", {Rectangle(1, 1, 11, 11), {{4, 4, 0}, {6, 5, 0}, {8, 7.5, 0}}}, 0.7}}) {
        SCOPED_TRACE(c.name);
        AQuendAMG g;
        AMGState s;
        meshgentest::StartRun(g, s);
        meshgentest::LoadContours(s, c.contours);
        meshgentest::UniformSizeGrid(s, 12, 12, c.size);
        ASSERT_EQ(g.BridgeHoles(s), 0);
        ASSERT_EQ(g.DiscretiseBoundary(s), 0);
        for (std::int32_t i = 0; i < s.bridgeCount; ++i) {
            const BridgeRecord& r = s.Bridge(i);
            const std::vector<MeshPoint> out = SegmentNodes(s, r.out);
            const std::vector<MeshPoint> back = SegmentNodes(s, r.back);
            // An out segment has its start and at least its midpoint.
            ASSERT_GE(out.size(), 3u) << "record " << i;
            ASSERT_EQ(out.size(), back.size()) << "record " << i;
            for (std::size_t j = 0; j < out.size(); ++j) {
                EXPECT_TRUE(Same(out[j], back[back.size() - 1 - j])) << "record " << i << " node " << j;
            }
            EXPECT_EQ(r.firstNode, s.boundaryFirstNode.At<std::int32_t>(r.back));
            EXPECT_EQ(r.endNode, s.boundaryFirstNode.At<std::int32_t>(r.back + 1));
        }
        // The short bridge is shorter than the size: start and midpoint.
        if (std::string(c.name) == "short bridge") {
            const BridgeRecord& r = s.Bridge(0);
            const std::vector<MeshPoint> out = SegmentNodes(s, r.out);
            ASSERT_EQ(out.size(), 3u);
            EXPECT_DOUBLE_EQ(out[1].x, (out[0].x + out[2].x) / 2);
            EXPECT_DOUBLE_EQ(out[1].y, (out[0].y + out[2].y) / 2);
        }
    }
}

}  // namespace
