// Free nodes the front left against an edge across their own triangles are
// lifted off it before the triangles are paired; nodes at sound triangles,
// and fixed nodes, stay.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "geometry/Predicates.h"
#include "meshgen/AMGState.h"
#include "meshgen/FrontGeometry.h"
#include "meshgen/SliverNodes.h"
#include "tests/meshgen/GeneratorStateSupport.h"

namespace {

// A line along y = 0 (nodes 0 to 2), a fixed row above it at y = 10 (3 to
// 5), and one free node (6) between them at the given height over the
// line's first segment, in counter-clockwise triangles.
void LoadStrip(AMGState& s, double height) {
    meshgentest::LoadState(s,
                           {{0, 0, false}, {10, 0, false}, {20, 0, false}, {0, 10, false}, {10, 10, false},
                            {20, 10, false}, {5, height, true}},
                           {{0, 1, 6}, {0, 6, 3}, {6, 4, 3}, {6, 1, 4}, {1, 2, 5}, {1, 5, 4}});
}

// The smallest angle of the state's triangles, degrees, and whether any
// no longer turns counter-clockwise.
double SmallestAngle(const AMGState& s, bool& turned) {
    double smallest = 180.0;
    turned = false;
    for (std::int32_t t = 0; t < s.triangleCount; ++t) {
        const TriangleNodes& tri = s.triangles.At<TriangleNodes>(t);
        const MeshPoint& a = s.Node(tri.node[0]);
        const MeshPoint& b = s.Node(tri.node[1]);
        const MeshPoint& c = s.Node(tri.node[2]);
        turned = turned || geo::OrientationSign(a.x, a.y, b.x, b.y, c.x, c.y) <= 0;
        smallest = std::min(smallest, frontgeometry::SmallestAngle(a.x, a.y, b.x, b.y, c.x, c.y));
    }
    return smallest;
}

TEST(SliverNodes, ANodeAgainstTheLineIsLiftedOffIt) {
    AMGState s;
    LoadStrip(s, 0.25);
    bool turned = false;
    ASSERT_LT(SmallestAngle(s, turned), 3.0);
    EXPECT_GT(slivernodes::LiftSliverNodes(s), 0);
    EXPECT_GT(SmallestAngle(s, turned), 40.0);
    EXPECT_FALSE(turned);
    EXPECT_GT(s.Node(6).y, 4.0);
    // The line and the row above stay where they were drawn.
    EXPECT_EQ(s.Node(0).y, 0.0);
    EXPECT_EQ(s.Node(1).x, 10.0);
    EXPECT_EQ(s.Node(4).y, 10.0);
}

TEST(SliverNodes, ANodeAtSoundTrianglesStays) {
    AMGState s;
    LoadStrip(s, 3.0);
    EXPECT_EQ(slivernodes::LiftSliverNodes(s), 0);
    EXPECT_EQ(s.Node(6).x, 5.0);
    EXPECT_EQ(s.Node(6).y, 3.0);
}

TEST(SliverNodes, AFixedNodeAtASliverStays) {
    AMGState s;
    LoadStrip(s, 0.25);
    s.nodeFlags.At<std::int32_t>(6) = 0;
    EXPECT_EQ(slivernodes::LiftSliverNodes(s), 0);
    EXPECT_EQ(s.Node(6).y, 0.25);
}

}  // namespace
