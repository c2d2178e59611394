// InvDistSq: inverse distance squared weighting over every point.
#include "plugins/kdxinterp/AInvDistSq.h"
#include "tests/plugins/kdxinterp/KdxInterpTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using kdx::AInvDistSq;
using kdxtest::Points;
using kdxtest::RandomPoints;

// The weighting in point order, in long double.
double ClosedForm(const Points& p, double x, double y) {
    long double weights = 0.0L, sum = 0.0L;
    for (std::size_t i = 0; i < p.x.size(); ++i) {
        const long double dx = x - p.x[i], dy = y - p.y[i];
        long double d = dx * dx + dy * dy;
        if (d < AInvDistSq::kLeastDistance) d = AInvDistSq::kLeastDistance;
        weights += 1.0L / d;
        sum += p.v[i] / d;
    }
    return static_cast<double>(sum / weights);
}

TEST(InvDistSq, AtADataPointTheValueIsThePointsValue) {
    // The point's own weight is 2^26; the others' are at most about 1 / 100.
    Points p = RandomPoints(20, 1000.0, 3);
    for (double& v : p.v) v += 100.0;
    AInvDistSq idw(p.Count(), p.x.data(), p.y.data(), p.v.data());
    for (std::size_t i : {0u, 1u, 10u, 19u}) {
        EXPECT_NEAR(idw.Evaluate(p.x[i], p.y[i]), p.v[i], 1e-6 * p.v[i]) << i;
    }
}

TEST(InvDistSq, OnePointGivesItsValueEverywhere) {
    const double x[] = {2.0}, y[] = {3.0}, v[] = {-4.25};
    AInvDistSq idw(1, x, y, v);
    for (double at : {-1e6, 0.0, 2.0, 3.0, 1e6}) {
        EXPECT_DOUBLE_EQ(idw.Evaluate(at, 3.0), -4.25) << at;
        EXPECT_DOUBLE_EQ(idw.Evaluate(2.0, at), -4.25) << at;
    }
}

// Counts around the vector lanes: fewer points than a lane group, one more
// and many.
TEST(InvDistSq, EqualsTheClosedFormWithin1e12) {
    for (std::int32_t n : {1, 2, 7, 8, 9, 17, 1001}) {
        const Points p = RandomPoints(n, 50.0, static_cast<std::uint32_t>(100 + n));
        const Points q = RandomPoints(200, 70.0, 5);
        AInvDistSq idw(p.Count(), p.x.data(), p.y.data(), p.v.data());
        for (std::size_t k = 0; k < q.x.size(); ++k) {
            const double expected = ClosedForm(p, q.x[k] - 10.0, q.y[k] - 10.0);
            EXPECT_NEAR(idw.Evaluate(q.x[k] - 10.0, q.y[k] - 10.0), expected, 1e-12 * std::fabs(expected))
                << n << " points, position " << k;
        }
    }
}

TEST(InvDistSq, WithoutPointsTheValueIsNaN) {
    AInvDistSq idw(0, nullptr, nullptr, nullptr);
    EXPECT_TRUE(std::isnan(idw.Evaluate(0.0, 0.0)));
}

}  // namespace
