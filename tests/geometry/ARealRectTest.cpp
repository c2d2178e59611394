/*
 * Exercises the point and rectangle value types with fixed inputs and hand-computed results. The
 * point tests cover angles, arithmetic, distance and rotation. The rectangle tests go from
 * construction and the emptiness rule to growing, querying and clipping. That rule carries the
 * rest: a negative or NaN extent is empty, while a zero extent is still a point or a line, so
 * growth starts afresh from the former and extends the latter.
 */
#include "geometry/ARealRect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

TEST(ARealPointTest, PseudoAngleOrdersDirectionsCounterClockwiseFromEast) {
    struct Case {
        ARealPoint to;
        double expected;
    };
    const ARealPoint from(2, 3);
    // The -1 marks the target that coincides with the start, where no direction exists; the angle
    // there is expected to be 0, the same as due east.
    for (const Case& c : {Case{{0, 0}, -1}, Case{{1, 0}, 0}, Case{{1, 1}, kPi / 4},
                          Case{{0, 1}, kPi / 2}, Case{{-1, 0}, kPi}, Case{{0, -1}, 3 * kPi / 2},
                          Case{{1, -1}, 7 * kPi / 4}}) {
        double expected = c.expected < 0 ? 0.0 : c.expected;
        EXPECT_NEAR(from.PseudoAngle(from + c.to), expected, 1e-12) << c.to.x << "," << c.to.y;
    }
    // Monotonic in the true angle over a full turn.
    double previous = -1;
    // Starting previous at -1 lets the first angle, 0, pass the strict comparison. The last, 359
    // degrees, must stay below a full turn and not wrap to 0.
    for (int i = 0; i < 360; ++i) {
        double a = i * kPi / 180;
        double v = from.PseudoAngle(from + ARealPoint(std::cos(a), std::sin(a)));
        EXPECT_GT(v, previous) << i;
        EXPECT_LT(v, 2 * kPi);
        previous = v;
    }
}

TEST(ARealPointTest, ArithmeticDistanceAndRotation) {
    ARealPoint p(1, 2);
    p += ARealPoint(3, -1);
    EXPECT_EQ(p, ARealPoint(4, 1));
    p.AddInPlace({1, 1});
    EXPECT_EQ(p - ARealPoint(1, 1), ARealPoint(4, 1));
    EXPECT_NE(p, ARealPoint(5, 2.0000001));
    EXPECT_EQ(ARealPoint(0, 0).SquaredDistance({3, 4}), 25);
    // A positive angle turns clockwise with the y axis up.
    ARealPoint r = ARealPoint(2, 1).RotatedAbout({1, 1}, kPi / 2);
    EXPECT_NEAR(r.x, 1, 1e-12);
    EXPECT_NEAR(r.y, 0, 1e-12);
}

TEST(ARealRectTest, CornersAndEmptiness) {
    // The first corner stays the origin, so the extents are signed: 2 - 5 = -3 and 4 - 1 = 3. The
    // normalized form takes the smaller coordinates as origin instead.
    ARealRect r = ARealRect::ARealRectCorners({5, 1}, {2, 4});
    EXPECT_EQ(r, ARealRect(5, 1, -3, 3));
    EXPECT_TRUE(r.IsEmpty());
    EXPECT_EQ(ARealRect::ARealRectNormalized({5, 1}, {2, 4}), ARealRect(2, 1, 3, 3));
    EXPECT_FALSE(ARealRect(1, 1, 0, 0).IsEmpty());
    EXPECT_TRUE(ARealRect().IsEmpty());
    EXPECT_TRUE(ARealRect(0, 0, std::numeric_limits<double>::quiet_NaN(), 1).IsEmpty());
    // A negative width is empty to IncludePoint, which starts afresh.
    r.IncludePoint({7, 7});
    EXPECT_EQ(r, ARealRect(7, 7, 0, 0));
}

TEST(ARealRectTest, IncludePointAndRect) {
    ARealRect r;
    r.IncludePoint({3, 4});
    EXPECT_EQ(r, ARealRect(3, 4, 0, 0));
    r.IncludePoint({1, 6});
    EXPECT_EQ(r, ARealRect(1, 4, 2, 2));
    r.IncludePoint({2, 5});
    EXPECT_EQ(r, ARealRect(1, 4, 2, 2));
    // The height of -1 makes this rectangle empty, so it adds nothing, although its origin (0, 0)
    // lies outside r.
    r.IncludeRect(ARealRect(0, 0, 5, -1));
    EXPECT_EQ(r, ARealRect(1, 4, 2, 2));
    // In x the union runs from -1 to 9, in y from 4 to 8, hence the extents 10 and 4.
    r.IncludeRect(ARealRect(-1, 5, 10, 3));
    EXPECT_EQ(r, ARealRect(-1, 4, 10, 4));
}

TEST(ARealRectTest, IntersectsAndContainsIncludeBorders) {
    ARealRect a(0, 0, 10, 10);
    struct Case {
        ARealRect other;
        bool intersects, contains;
    };
    for (const Case& c : {Case{a, true, true}, Case{ARealRect(10, 0, 5, 5), true, false},
                          Case{ARealRect(10, 10, 1, 1), true, false},
                          Case{ARealRect(10.001, 0, 5, 5), false, false},
                          Case{ARealRect(2, 2, 3, 3), true, true},
                          Case{ARealRect(-1, 2, 3, 3), true, false}}) {
        EXPECT_EQ(a.Intersects(c.other), c.intersects) << c.other.x << "," << c.other.y;
        EXPECT_EQ(a.Contains(c.other), c.contains) << c.other.x << "," << c.other.y;
    }
}

TEST(ARealRectTest, IntersectWithGivesTheCommonPartOrAZeroExtent) {
    struct Case {
        ARealRect other, expected;
    };
    // Touching rectangles count as intersecting for Intersects, yet their common part here has
    // zero extents.
    for (const Case& c : {
             Case{ARealRect(5, 5, 15, 15), ARealRect(5, 5, 5, 5)},
             Case{ARealRect(-5, 2, 10, 3), ARealRect(0, 2, 5, 3)},
             Case{ARealRect(2, 3, 4, 5), ARealRect(2, 3, 4, 5)},
             Case{ARealRect(-5, -5, 30, 30), ARealRect(0, 0, 10, 10)},
             Case{ARealRect(10, 10, 10, 10), ARealRect(0, 0, 0, 0)},  // touching at a corner
             Case{ARealRect(10, 0, 10, 10), ARealRect(0, 0, 0, 0)},   // sharing an edge
             Case{ARealRect(-10, 0, 10, 10), ARealRect(0, 0, 0, 0)},
             Case{ARealRect(20, 20, 5, 5), ARealRect(0, 0, 0, 0)},    // apart
         }) {
        ARealRect r(0, 0, 10, 10);
        r.IntersectWith(c.other);
        EXPECT_EQ(r, c.expected) << c.other.x << "," << c.other.y << " " << c.other.width;
    }
    // An origin other than (0, 0) is needed to tell a kept origin from one reset to zero.
    ARealRect moved(3, 3, 2, 2);
    moved.IntersectWith(ARealRect(8, 8, 1, 1));
    EXPECT_EQ(moved, ARealRect(3, 3, 0, 0));  // the origin stays
}

}  // namespace
