#include "geometry/TriangleNeighbourhood.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Nodes 1..9 on a 3 × 3 grid (node 5 in the middle), each square split by
// its rising diagonal.
std::vector<std::int32_t> GridTriangles() {
    std::vector<std::int32_t> ipt;
    auto node = [](int i, int j) { return 3 * j + i + 1; };
    for (int j = 0; j < 2; ++j) {
        for (int i = 0; i < 2; ++i) {
            ipt.insert(ipt.end(), {node(i, j), node(i + 1, j), node(i + 1, j + 1)});
            ipt.insert(ipt.end(), {node(i, j), node(i + 1, j + 1), node(i, j + 1)});
        }
    }
    return ipt;
}

TEST(TriangleNeighbourhoodTest, HullSidesAreThoseOfOneTriangle) {
    const std::vector<std::int32_t> ipt = GridTriangles();
    std::vector<char> onHull;
    const std::vector<std::uint8_t> marks = FindHullSides(9, 8, ipt.data(), &onHull);
    ASSERT_EQ(marks.size(), 8u);
    // Triangle (1, 2, 5): its side 1-2 (opposite corner 3) is on the hull;
    // (1, 5, 4): its side 4-1 (opposite corner 2).
    EXPECT_EQ(marks[0], HullSideBit(3));
    EXPECT_EQ(marks[1], HullSideBit(2));
    // (2, 3, 6): 2-3 and 3-6; (2, 6, 5): none.
    EXPECT_EQ(marks[2], HullSideBit(3) | HullSideBit(1));
    EXPECT_EQ(marks[3], 0);
    int sides = 0;
    for (std::uint8_t mark : marks) {
        for (int corner = 1; corner <= 3; ++corner) sides += (mark & HullSideBit(corner)) != 0;
    }
    EXPECT_EQ(sides, 8);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(onHull[static_cast<std::size_t>(i)] != 0, i != 4) << i;

    const ANodeNeighbours neighbours = FindNodeNeighbours(9, 8, ipt.data());
    // The middle node is joined to all but the two corners off the
    // diagonals; a corner on the diagonal to two nodes and the middle.
    const std::vector<std::int32_t> middle(neighbours.list.begin() + neighbours.start[4],
                                           neighbours.list.begin() + neighbours.start[5]);
    EXPECT_EQ(middle, (std::vector<std::int32_t>{0, 1, 3, 5, 7, 8}));
    const std::vector<std::int32_t> corner(neighbours.list.begin() + neighbours.start[0],
                                           neighbours.list.begin() + neighbours.start[1]);
    EXPECT_EQ(corner, (std::vector<std::int32_t>{1, 3, 4}));
}

TEST(TriangleNeighbourhoodTest, FlatTrianglesReachingTheHullAreLeftOut) {
    // Nodes 1-4 along the bottom, in line to within rounding, and node 5
    // above: three real triangles under node 5, and below them a stack of
    // two triangles without width, the lower one on the hull.  Near the
    // origin and at map coordinates, where the rounding is coarser.
    for (const double shift : {0.0, 5e5}) {
        std::vector<double> x = {shift + 0.0, shift + 0.1, shift + 0.2, shift + 0.3, shift + 0.15};
        std::vector<double> y = {0.0, 1e-17, 0.0, 0.0, 0.1};
        if (shift != 0) {
            for (double& v : y) v += 5.7e6;
            y[1] += 1e-9;
        }
        std::vector<std::int32_t> ipt = {1, 2, 5, 2, 3, 5, 3, 4, 5,
                                         // without width: 1-3 with 2 on it, 1-4 with 3 on it
                                         1, 3, 2, 1, 4, 3};
        EXPECT_EQ(DropFlatTrianglesAtTheHull(5, x.data(), y.data(), 5, ipt.data()), 3) << shift;
        EXPECT_EQ(std::vector<std::int32_t>(ipt.begin(), ipt.begin() + 9),
                  (std::vector<std::int32_t>{1, 2, 5, 2, 3, 5, 3, 4, 5}));
        // A thin triangle that has width stays.
        std::vector<double> raised = y;
        raised[1] += 1e-4;
        std::vector<std::int32_t> thin = {1, 2, 5, 2, 3, 5, 1, 3, 2};
        EXPECT_EQ(DropFlatTrianglesAtTheHull(5, x.data(), raised.data(), 3, thin.data()), 3) << shift;
    }
}

TEST(TriangleNeighbourhoodTest, SliversUnderALongHullSideAreFoundFromItInwards) {
    // The hull side A-B, 1 long, with C and D 0.02 and 0.025 above it, and
    // E well above: A-B-D and A-D-C are slivers in the band of A-B, whose
    // nodes are theirs and their neighbours' (all five); D-B-E, C-D-E and
    // A-C-E are no slivers.  A-B and A-D
    // take their values from the band, the sides shared with the other
    // triangles do not.  Near the origin and at map coordinates.
    for (const double shift : {0.0, 5e5}) {
        std::vector<double> x = {0.0, 1.0, 0.4, 0.75, 0.5};
        std::vector<double> y = {0.0, 0.0, 0.02, 0.025, 0.5};
        for (double& v : x) v += shift;
        const std::vector<std::int32_t> ipt = {1, 2, 4, 1, 4, 3, 4, 2, 5, 3, 4, 5, 1, 3, 5};
        const AHullSlivers slivers = FindHullSlivers(5, x.data(), y.data(), 5, ipt.data());
        EXPECT_EQ(slivers.sliver, (std::vector<std::int32_t>{0, 1, -1, -1, -1})) << shift;
        EXPECT_EQ(slivers.count, 2);
        // The bands of the hull sides A-B, B-E and E-A, in that order.
        ASSERT_EQ(slivers.bandStart, (std::vector<std::int32_t>{0, 5, 7, 9})) << shift;
        EXPECT_EQ(slivers.bandNodes, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 2, 5, 1, 5})) << shift;
        // E is a neighbour of the band of A-B, not one of its own.
        EXPECT_EQ(slivers.bandCore, (std::vector<char>{1, 1, 1, 1, 0, 1, 1, 1, 1})) << shift;
        ASSERT_EQ(slivers.sides.size(), 2u);
        auto bands = [&](int sliver, int side) {
            const std::int32_t* b = slivers.sides[static_cast<std::size_t>(sliver)].bands[side];
            return std::vector<std::int32_t>{b[0], b[1]};
        };
        // A-B-D: B-D borders D-B-E, D-A the sliver A-D-C, A-B the hull.
        EXPECT_EQ(bands(0, 0), (std::vector<std::int32_t>{-1, -1}));
        EXPECT_EQ(bands(0, 1), (std::vector<std::int32_t>{0, 0}));
        EXPECT_EQ(bands(0, 2), (std::vector<std::int32_t>{0, 0}));
        // A-D-C: D-C and C-A border kept triangles, A-D the sliver A-B-D.
        EXPECT_EQ(bands(1, 0), (std::vector<std::int32_t>{-1, -1}));
        EXPECT_EQ(bands(1, 1), (std::vector<std::int32_t>{-1, -1}));
        EXPECT_EQ(bands(1, 2), (std::vector<std::int32_t>{0, 0}));
        // Raised to 0.15 and 0.2 above the hull side, C and D make no
        // slivers.
        std::vector<double> moved = x, raised = y;
        moved[3] = shift + 0.65;
        raised[2] = 0.15;
        raised[3] = 0.2;
        const AHullSlivers none = FindHullSlivers(5, moved.data(), raised.data(), 5, ipt.data());
        EXPECT_EQ(none.count, 0) << shift;
        EXPECT_EQ(none.sliver, std::vector<std::int32_t>(5, -1)) << shift;
    }
}

TEST(TriangleNeighbourhoodTest, ANeedleUnderTheHullGivesItsBandToTheNarrowTriangleBesideIt) {
    // The hull A-B-F-E: A-B 1 long, D above it at x = 0.75, F 0.5 beyond B
    // and a little up, E well above.  A-B-D is a sliver; D-B-F, whose far
    // corner F lies beyond B along the hull, is none.  Where A-B-D is a
    // needle and D-B-F narrow, both take the values along B-D from the band
    // of A-B; the fat A-D-E keeps its quintic along A-D.
    struct Case {
        double d, f;  // D's and F's heights
        bool taken;
    };
    const Case cases[] = {
        {5e-5, 0.002, true},   // a needle beside a narrow triangle
        {0.002, 0.002, false}, // no needle: levels pass through it apart
        {5e-5, 0.3, false},    // beside a triangle that is not narrow
    };
    for (const double shift : {0.0, 5e5}) {
        for (const Case& c : cases) {
            std::vector<double> x = {0.0, 1.0, 1.5, 0.75, 0.5};
            const std::vector<double> y = {0.0, 0.0, c.f, c.d, 0.5};
            for (double& v : x) v += shift;
            const std::vector<std::int32_t> ipt = {1, 2, 4, 4, 2, 3, 1, 4, 5, 4, 3, 5};
            const AHullSlivers slivers = FindHullSlivers(5, x.data(), y.data(), 4, ipt.data());
            const std::string what = "D " + std::to_string(c.d) + ", F " + std::to_string(c.f) + ", shift " +
                                     std::to_string(shift);
            ASSERT_EQ(slivers.sliver, (std::vector<std::int32_t>{0, -1, -1, -1})) << what;
            ASSERT_EQ(slivers.sides.size(), 1u);
            auto bands = [&](int side) {
                const std::int32_t* b = slivers.sides[0].bands[side];
                return std::vector<std::int32_t>{b[0], b[1]};
            };
            // A-B-D: B-D (opposite A) borders D-B-F, D-A (opposite B) the
            // fat A-D-E, A-B the hull.
            EXPECT_EQ(bands(2), (std::vector<std::int32_t>{0, 0})) << what;
            EXPECT_EQ(bands(1), (std::vector<std::int32_t>{-1, -1})) << what;
            if (c.taken) {
                EXPECT_EQ(bands(0), (std::vector<std::int32_t>{0, 0})) << what;
                ASSERT_EQ(slivers.needleSides.size(), 1u) << what;
                EXPECT_EQ(slivers.needleSides[0].low, 2) << what;
                EXPECT_EQ(slivers.needleSides[0].high, 4) << what;
                EXPECT_EQ(slivers.needleSides[0].band, 0) << what;
            } else {
                EXPECT_EQ(bands(0), (std::vector<std::int32_t>{-1, -1})) << what;
                EXPECT_TRUE(slivers.needleSides.empty()) << what;
            }
        }
    }
}

TEST(TriangleNeighbourhoodTest, SliversOfAStripNarrowerThanItsHullSidesMeetAtACorner) {
    // A strip 10 long and 0.5 wide, hull sides A-B below and P-Q above, with
    // C 0.02 and X 0.01 above A-B.  P-Q-C spans the strip and is a sliver of
    // the band of P-Q (C within a tenth of P-Q's length of it); A-B-X is one
    // of the band of A-B, and so is one of X-B-C and A-X-C beyond it, though
    // C is a corner of the other band's sliver already: lying along A-B, its
    // long sides take their values from the nodes along it.  The other has
    // its corner C on the band's edge then.  B-Q-C and P-A-C, under the
    // short ends, are no slivers.
    for (const double shift : {0.0, 5e5}) {
        std::vector<double> x = {0.0, 10.0, 0.0, 10.0, 5.0, 3.0};
        const std::vector<double> y = {0.0, 0.0, 0.5, 0.5, 0.02, 0.01};
        for (double& v : x) v += shift;
        // A-B-X, X-B-C, B-Q-C, Q-P-C, P-A-C, A-X-C.
        const std::vector<std::int32_t> ipt = {1, 2, 6, 6, 2, 5, 2, 4, 5, 4, 3, 5, 3, 1, 5, 1, 6, 5};
        const AHullSlivers slivers = FindHullSlivers(6, x.data(), y.data(), 6, ipt.data());
        ASSERT_EQ(slivers.sliver.size(), 6u);
        auto sliver = [&](int t) { return slivers.sliver[static_cast<std::size_t>(t - 1)] >= 0; };
        EXPECT_TRUE(sliver(1)) << shift;
        EXPECT_TRUE(sliver(4)) << shift;
        EXPECT_NE(sliver(2), sliver(6)) << shift;
        EXPECT_FALSE(sliver(3)) << shift;
        EXPECT_FALSE(sliver(5)) << shift;
        EXPECT_EQ(slivers.count, 3) << shift;
    }
}

}  // namespace
