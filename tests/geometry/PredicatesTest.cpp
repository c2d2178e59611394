#include "geometry/Predicates.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <random>

namespace {

int Sign(std::int64_t v) { return (v > 0) - (v < 0); }

// The determinants of small integer points, exactly in integers.
int IntOrientation(const std::int64_t p[3][2]) {
    return Sign((p[1][0] - p[0][0]) * (p[2][1] - p[0][1]) - (p[2][0] - p[0][0]) * (p[1][1] - p[0][1]));
}

int IntInCircle(const std::int64_t p[4][2]) {
    std::int64_t m[3][3];
    for (int i = 0; i < 3; ++i) {
        const std::int64_t dx = p[i][0] - p[3][0];
        const std::int64_t dy = p[i][1] - p[3][1];
        m[i][0] = dx;
        m[i][1] = dy;
        m[i][2] = dx * dx + dy * dy;
    }
    return Sign(m[0][2] * (m[1][0] * m[2][1] - m[2][0] * m[1][1]) +
                m[1][2] * (m[2][0] * m[0][1] - m[0][0] * m[2][1]) +
                m[2][2] * (m[0][0] * m[1][1] - m[1][0] * m[0][1]));
}

// Small integers, a third of them on one circle or line, scaled by powers of
// two over the whole range of doubles: the signs never change.
TEST(PredicatesTest, SignsAreExactAtEveryMagnitude) {
    std::mt19937_64 engine(3);
    // Points of the circle x^2 + y^2 = 25^2 with integer coordinates.
    const std::int64_t circle[][2] = {{25, 0}, {24, 7}, {20, 15}, {15, 20}, {7, 24}, {0, 25},
                                      {-7, 24}, {-15, 20}, {-24, 7}, {-25, 0}, {-20, -15}, {0, -25}};
    auto coordinate = [&engine] { return static_cast<std::int64_t>(engine() % 201) - 100; };
    for (int round = 0; round < 900; ++round) {
        std::int64_t p[4][2];
        for (auto& q : p) {
            if (round % 3 == 0) {
                const auto& c = circle[engine() % 12];
                q[0] = c[0] + 3;
                q[1] = c[1] - 2;
            } else if (round % 3 == 1) {
                const std::int64_t t = coordinate();
                q[0] = 2 * t + 1;
                q[1] = -3 * t + 4;
            } else {
                q[0] = coordinate();
                q[1] = coordinate();
            }
        }
        const int orientation = IntOrientation(p);
        const int inCircle = IntInCircle(p);
        for (int scale : {-1060, -700, -160, 0, 150, 700, 960}) {
            double d[4][2];
            for (int i = 0; i < 4; ++i) {
                for (int j = 0; j < 2; ++j) d[i][j] = std::ldexp(static_cast<double>(p[i][j]), scale);
            }
            ASSERT_EQ(geo::OrientationSign(d[0][0], d[0][1], d[1][0], d[1][1], d[2][0], d[2][1]), orientation)
                << round << " at 2^" << scale;
            ASSERT_EQ(geo::InCircleSign(d[0][0], d[0][1], d[1][0], d[1][1], d[2][0], d[2][1], d[3][0], d[3][1]),
                      inCircle)
                << round << " at 2^" << scale;
            ASSERT_EQ(geo::ExactInCircleSign(d[0][0], d[0][1], d[1][0], d[1][1], d[2][0], d[2][1], d[3][0],
                                             d[3][1]),
                      inCircle)
                << round << " at 2^" << scale;
        }
    }
}

TEST(PredicatesTest, MixedMagnitudesAndSmallestDifferences) {
    // Terms of 2^1000 cancel; a difference of one subnormal step decides.
    const double big = std::ldexp(1.0, 1000);
    const double y = std::ldexp(1.0, -1070);
    const double step = std::ldexp(1.0, -1074);
    EXPECT_EQ(geo::OrientationSign(0, 0, big, y + step, 2 * big, 2 * y), -1);
    EXPECT_EQ(geo::OrientationSign(0, 0, big, y, 2 * big, 2 * y), 0);
    EXPECT_EQ(geo::OrientationSign(0, 0, big, y - step, 2 * big, 2 * y), 1);
    // The unit circle and a point one unit in the last place off it.
    const double inside = std::nextafter(1.0, 0.0);
    const double outside = std::nextafter(1.0, 2.0);
    EXPECT_EQ(geo::InCircleSign(1, 0, 0, 1, -1, 0, 0, -1), 0);
    EXPECT_EQ(geo::InCircleSign(1, 0, 0, 1, -1, 0, 0, -inside), 1);
    EXPECT_EQ(geo::InCircleSign(1, 0, 0, 1, -1, 0, 0, -outside), -1);
    // Clockwise: the signs swap.
    EXPECT_EQ(geo::InCircleSign(1, 0, -1, 0, 0, 1, 0, -inside), -1);
    // Coordinates at the ends of the range of doubles.
    const double huge = 0x1.fffffffffffffp1023;
    EXPECT_EQ(geo::OrientationSign(-huge, -huge, huge, huge, huge, -huge), -1);
    EXPECT_EQ(geo::InCircleSign(huge, 0, 0, huge, -huge, 0, 0, -std::nextafter(huge, 0.0)), 1);
    EXPECT_EQ(geo::InCircleSign(step, 0, 0, step, -step, 0, 0, 0), 1);
}

TEST(PredicatesTest, IntegerShortcutAgreesWithTheSumOfTerms) {
    // Differences that are integers times a common power of two are
    // decided in 128-bit integers up to a limit of bits; just below and just
    // above it, and with differences that the subtraction rounds, the signs
    // must be those of the general sum.
    std::mt19937_64 engine(57);
    auto below = [&engine](std::int64_t n) {
        return static_cast<std::int64_t>(engine() % static_cast<std::uint64_t>(n));
    };
    // Points of x^2 + y^2 = 65^2.
    const std::int64_t circle[][2] = {{65, 0}, {63, 16}, {60, 25}, {56, 33}, {52, 39}, {39, 52},
                                      {33, 56}, {25, 60}, {16, 63}, {0, 65}, {-33, 56}, {-63, -16}};
    struct Frame {
        double scale;   // of the circle, up to where the differences need 30 bits and more
        double offset;  // added to every coordinate
        double unit;    // of the differences
    };
    const Frame frames[] = {{1, 0, 1},           {1 << 20, 0, 1},         {1 << 23, 0, 1},  {1 << 24, 0, 1},
                            {1 << 23, 0x1p40, 1}, {1 << 25, -0x1p45, 1},   {3, 0.1, 1},      {1, 0, 0x1p-30},
                            {1 << 22, 352500, 0.25}, {1 << 24, 0, 0x1p-1000}, {1, 0x1p60, 1}};
    for (const Frame& f : frames) {
        for (int round = 0; round < 400; ++round) {
            double q[4][2];
            for (auto& point : q) {
                const auto& c = circle[below(12)];
                point[0] = f.offset + f.unit * f.scale * static_cast<double>(c[0]);
                point[1] = f.offset + f.unit * f.scale * static_cast<double>(c[1]);
            }
            // Off the circle by a unit now and then, or anywhere in its
            // square, where the determinant itself needs most of 128 bits.
            if (round % 3 == 1) q[3][below(2)] += f.unit * static_cast<double>(below(3) - 1);
            if (round % 3 == 2) {
                for (auto& point : q) {
                    for (double& v : point) v = f.offset + f.unit * f.scale * static_cast<double>(below(131) - 65);
                }
            }
            SCOPED_TRACE(testing::Message() << "scale " << f.scale << " offset " << f.offset << " unit "
                                            << f.unit << " round " << round);
            ASSERT_EQ(geo::ExactInCircleSign(q[0][0], q[0][1], q[1][0], q[1][1], q[2][0], q[2][1], q[3][0], q[3][1]),
                      geo::ExactInCircleSignOfTerms(q[0][0], q[0][1], q[1][0], q[1][1], q[2][0], q[2][1], q[3][0],
                                                    q[3][1]));
        }
    }
    // Lines through integer points whose differences span 55 to 66 bits:
    // the products of two of them fit 128 bits only below 2^61.
    for (int round = 0; round < 4000; ++round) {
        const int spread = 55 + round % 12;
        const double x1 = 0;
        const double y1 = static_cast<double>(below(1000));
        const double dx = std::ldexp(static_cast<double>(1 + below(15)), spread - 4);
        const double dy = static_cast<double>(1 + below(1000));
        const double t = static_cast<double>(1 + below(3));
        double x0 = x1 + t * dx;
        double y0 = y1 + t * dy;
        if (round % 3 == 1) y0 += 1;
        if (round % 3 == 2) x0 += std::ldexp(1.0, spread - 50);
        // Or far off the line on the other side, where the two products
        // have opposite signs.
        if (round % 5 == 4) x0 = -x0;
        SCOPED_TRACE(testing::Message() << "round " << round);
        ASSERT_EQ(geo::ExactOrientationSign(x1, y1, x1 + dx, y1 + dy, x0, y0, 7),
                  geo::ExactOrientationSignOfTerms(x1, y1, x1 + dx, y1 + dy, x0, y0, 7));
        if (round % 15 == 0) {
            EXPECT_EQ(geo::ExactOrientationSign(x1, y1, x1 + dx, y1 + dy, x0, y0, 7), 0);
        }
    }
}

struct Point {
    double x;
    double y;
};

// Valid elements turn one way at every corner; a straight corner, one
// turned inward, a crossed outline or a repeated corner does not.  Far
// from the origin the corners of a straight one stay exactly straight.
TEST(PredicatesTest, AnElementTurnsStrictlyOnlyWhenItIsValid) {
    const double far = 4100000.0;
    struct Case {
        const char* what;
        std::array<Point, 4> corners;
        bool counterClockwise;
        bool clockwise;
    };
    const Case cases[] = {
        {"a square", {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}, true, false},
        {"the square the other way", {{{0, 0}, {0, 1}, {1, 1}, {1, 0}}}, false, true},
        {"a triangle with a node on a side", {{{0, 0}, {1, 0}, {2, 0}, {1, 1}}}, false, false},
        {"a dart", {{{0, 0}, {2, 1}, {0, 2}, {0.5, 1}}}, false, false},
        {"a bow-tie", {{{0, 0}, {1, 1}, {1, 0}, {0, 1}}}, false, false},
        {"a repeated corner", {{{0, 0}, {1, 0}, {1, 0}, {0, 1}}}, false, false},
        {"a sliver far from the origin", {{{far, far}, {far + 3, far}, {far + 3, far + 1e-9}, {far, far + 1e-9}}}, true,
         false},
        {"straight far from the origin",
         {{{far, far}, {far + 0.125, far + 0.375}, {far + 0.375, far + 1.125}, {far, far + 1}}}, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(geo::TurnsStrictly(c.corners, 1), c.counterClockwise) << c.what;
        EXPECT_EQ(geo::TurnsStrictly(c.corners, -1), c.clockwise) << c.what;
    }
    const std::array<Point, 3> triangle{{{0, 0}, {1, 0}, {0, 1}}};
    const std::array<Point, 3> flat{{{0, 0}, {1, 1}, {3, 3}}};
    EXPECT_TRUE(geo::TurnsStrictly(triangle, 1));
    EXPECT_FALSE(geo::TurnsStrictly(flat, 1));
    EXPECT_FALSE(geo::TurnsStrictly(flat, -1));
}

// A valid quadrilateral element is decided by its angles and edges, not by
// the sign of a rounded product: a node on a straight side (exactly, or to
// the rounding of map coordinates, where the exact sign calls it convex)
// or a corner nearly straight makes none, nor does an edge nearly gone.
TEST(PredicatesTest, AValidQuadrilateralTurnsClearlyAtEveryCornerAndKeepsItsEdges) {
    // Short of straight by the given number of degrees at its second corner.
    const auto bent = [](double degrees) {
        const double a = degrees * 3.14159265358979323846 / 180.0;
        return std::array<Point, 4>{{{0, 0}, {1, 0}, {1 + std::cos(a), std::sin(a)}, {0, 1}}};
    };
    struct Case {
        const char* what;
        std::array<Point, 4> corners;
        bool valid;
    };
    const Case cases[] = {
        {"a square", {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}, true},
        {"a thin rectangle", {{{0, 0}, {1, 0}, {1, 0.02}, {0, 0.02}}}, true},
        {"a kite with a corner of 2 degrees", {{{0, 0}, {10, -0.17}, {20, 0}, {10, 0.17}}}, true},
        {"bent by 1.5 degrees", bent(1.5), true},
        {"bent by 0.5 degrees", bent(0.5), false},
        {"straight", bent(0.0), false},
        {"turned inward", bent(-3.0), false},
        // A node halfway along a side, rounded at map coordinates: the exact
        // sign finds it 2e-10 to the left, the angle 180 degrees.
        {"a node on a side at map coordinates",
         {{{512000.1, 4100000.37}, {512002.3029, 4100004.0912}, {512004.5058, 4100007.8124}, {511997.1, 4100001.37}}},
         false},
        {"an edge of a thousandth", {{{0, 0}, {1, 0}, {1.0007, 0.0007}, {0, 1}}}, false},
        {"an edge of a twentieth", {{{0, 0}, {1, 0}, {1.035, 0.035}, {0, 1}}}, true},
        {"a repeated corner", {{{0, 0}, {1, 0}, {1, 0}, {0, 1}}}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(geo::IsValidQuadrilateral(c.corners, 1), c.valid) << c.what;
        const std::array<Point, 4> reversed{c.corners[3], c.corners[2], c.corners[1], c.corners[0]};
        EXPECT_EQ(geo::IsValidQuadrilateral(reversed, -1), c.valid) << c.what << ", clockwise";
        EXPECT_FALSE(geo::IsValidQuadrilateral(reversed, 1)) << c.what << ", the wrong way";
    }
    // The straight corner at map coordinates that the exact sign takes
    // for a convex one.
    EXPECT_TRUE(geo::TurnsStrictly(cases[7].corners, 1)) << cases[7].what;
}

}  // namespace
