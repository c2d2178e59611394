#include "geometry/Predicates.h"

#include <gtest/gtest.h>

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

}  // namespace
