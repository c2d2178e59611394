// SCANN2D/v1: classes of values, the scaling range, the winning unit, and the
// random offsets of the units.
#include "plugins/kdxinterp/AScannNetwork.h"
#include "tests/plugins/kdxinterp/KdxInterpTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using kdx::AScannNetwork;
using kdx::ScannClassOf;
using kdx::ScannDistance;
using kdx::ScannNorm;
using kdx::ScannNormOf;
using kdx::ScannScale;
using kdxtest::Points;
using kdxtest::RandomPoints;

// Without a source of its own a test gets the default seed, so the unit offsets, and with them the
// answers, repeat from run to run.
AScannNetwork Network(const Points& p, AScannNetwork::RandomSource random = nullptr) {
    if (!random) random = AScannNetwork::SeededSource(AScannNetwork::kDefaultSeed);
    return AScannNetwork(p.Count(), p.x.data(), p.y.data(), p.v.data(), std::move(random));
}

// The first unit with the smallest squared distance to the scaled position.
std::int32_t BruteForceWinner(const AScannNetwork& network, float sx, float sy) {
    std::int32_t winner = -1;
    float best = 0.0f;
    const float position[] = {sx, sy};
    for (std::int32_t k = 0; k < network.UnitCount(); ++k) {
        const float unit[] = {network.WeightX(k), network.WeightY(k)};
        // The distance is computed in float on scaled positions. Doubles could separate two units
        // that tie in float, and the expected winner would then differ.
        const float d = ScannDistance(ScannNorm::kL2, position, unit, 2);
        if (winner < 0 || d < best) {
            winner = k;
            best = d;
        }
    }
    return winner;
}

// Fractions are cut, not rounded: 3.9 gives 3 and 23.99 gives 23. Values below 1 rise to class 1,
// values above 24 fall to 24, and NaN becomes 1.
TEST(ScannNetwork, ValuesFallIntoClassesOneToTwentyFour) {
    const struct {
        double value;
        std::int32_t expected;
    } cases[] = {{0.5, 1}, {3.9, 3}, {-2.0, 1}, {30.0, 24}, {1.0, 1}, {24.0, 24}, {23.99, 23}, {NAN, 1}};
    for (const auto& c : cases) EXPECT_EQ(ScannClassOf(c.value), c.expected) << c.value;

    // Through a network: each point's own place answers its class.
    const Points p{{0, 10, 0, 10}, {0, 0, 10, 10}, {0.5, 3.9, -2.0, 30.0}};
    // The corners are 10 apart in a range 30 wide, so 1/3 apart once scaled. A unit's offset is a
    // tenth of the squared distance at r = 0, here about 0.011, too little to let a neighbour win
    // at a point's own place.
    const AScannNetwork network = Network(p);
    const double expected[] = {1, 3, 1, 24};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(network.Evaluate(p.x[i], p.y[i]), expected[i]) << i;
}

// The range reaches one extent beyond the data on each side: x from -10 to 20, y from 80 to 140.
// So -10.5 is outside and -9.5 inside, and a NaN coordinate counts as outside.
TEST(ScannNetwork, BeyondTheDataByMoreThanItsExtentTheValueIs9999) {
    // x from 0 to 10, y from 100 to 120.
    const Points p{{0, 10, 5}, {100, 120, 110}, {2, 5, 7}};
    const AScannNetwork network = Network(p);
    const struct {
        double x, y;
        bool outside;
    } cases[] = {{-10.5, 110, true}, {20.5, 110, true}, {5, 79, true}, {5, 141, true}, {-9.5, 110, false},
                 {19.5, 110, false}, {5, 81, false},   {5, 139, false}, {NAN, 110, true}};
    for (const auto& c : cases) {
        const double value = network.Evaluate(c.x, c.y);
        if (c.outside) {
            EXPECT_EQ(value, 9999.0) << c.x << ", " << c.y;
        } else {
            // Which unit wins here depends on distances that are not the subject, so each class
            // present in the data is accepted.
            EXPECT_TRUE(value == 2 || value == 5 || value == 7) << c.x << ", " << c.y << ": " << value;
        }
    }
}

TEST(ScannNetwork, TwoPointsOfDifferentClassesEachWinNearThemselves) {
    const Points p{{0, 1}, {0, 1}, {4, 17}};
    const AScannNetwork network = Network(p);
    EXPECT_EQ(network.Evaluate(0.05, 0.1), 4.0);
    EXPECT_EQ(network.Evaluate(0.9, 0.95), 17.0);
    // The range runs from -1 to 2 on both axes, so this position is still inside. Its squared
    // distances are 1.06 to the first point and 3.86 to the second, hence 4.
    EXPECT_EQ(network.Evaluate(-0.9, 0.5), 4.0);
}

// A single point answers even at a position a billion away: the 9999 rule does not apply to it.
// The value 12.7 still passes through the classes and comes out as 12.
TEST(ScannNetwork, OnePointGivesItsClassEverywhere) {
    const Points p{{3}, {4}, {12.7}};
    const AScannNetwork network = Network(p);
    EXPECT_EQ(network.Evaluate(3, 4), 12.0);
    EXPECT_EQ(network.Evaluate(-1e9, 1e9), 12.0);
}

TEST(ScannNetwork, WithoutPointsTheValueIsNaN) {
    const AScannNetwork network(0, nullptr, nullptr, nullptr);
    EXPECT_TRUE(std::isnan(network.Evaluate(0, 0)));
}

// The range is the data's extent widened by its own width at both ends: x from 2 to 8 is 6 wide,
// giving 2 - 6 = -4 and 8 + 6 = 14. The smallest x then scales to (2 + 4) / 18 = 1/3.
TEST(ScannNetwork, TheDataFillsTheMiddleThirdOfTheScalingRange) {
    const Points p{{2, 8, 5}, {-3, 3, 0}, {1, 2, 3}};
    const AScannNetwork network = Network(p);
    EXPECT_EQ(network.LowX(), -4.0f);
    EXPECT_EQ(network.HighX(), 14.0f);
    EXPECT_EQ(network.LowY(), -9.0f);
    EXPECT_EQ(network.HighY(), 9.0f);
    EXPECT_FLOAT_EQ(ScannScale(2.0, -4.0f, 14.0f), 1.0f / 3.0f);
}

// A zero-width range would divide by zero: it becomes ±1 around the value.
TEST(ScannNetwork, ARangeOfOneCoordinateIsWidenedToPlusMinusOne) {
    const Points sameX{{5, 5, 5}, {0, 10, 20}, {1, 2, 3}};
    const AScannNetwork network = Network(sameX);
    EXPECT_EQ(network.LowX(), 4.0f);
    EXPECT_EQ(network.HighX(), 6.0f);
    EXPECT_EQ(network.Evaluate(5, 0), 1.0);
    EXPECT_EQ(network.Evaluate(5.5, 20), 3.0);
    // The widened range ends at 6, so 6.5 is outside although 5.5 above was inside.
    EXPECT_EQ(network.Evaluate(6.5, 10), 9999.0);

    const Points samePlace{{7, 7}, {7, 7}, {1, 2}};
    // Each point has its nearest other point at distance 0, so the random offsets vanish and both
    // units lie exactly on one place. That makes the tie below certain.
    const AScannNetwork twice = Network(samePlace);
    EXPECT_EQ(twice.LowY(), 6.0f);
    EXPECT_EQ(twice.HighY(), 8.0f);
    EXPECT_EQ(twice.Evaluate(7, 7), 1.0);  // the first of two units at one place
}

TEST(ScannNetwork, UnitsLieOffTheirPointsByTheRandomSource) {
    const Points p = RandomPoints(50, 10.0, 31);
    // r = 0.5 places every unit on its point.
    const AScannNetwork centred = Network(p, [] { return 0.5; });
    // r = 0 moves it by a tenth of the squared distance to the nearest other
    // point, down and left.
    const AScannNetwork moved = Network(p, [] { return 0.0; });
    for (std::int32_t k = 0; k < p.Count(); ++k) {
        const auto i = static_cast<std::size_t>(k);
        const float sx = ScannScale(p.x[i], centred.LowX(), centred.HighX());
        const float sy = ScannScale(p.y[i], centred.LowY(), centred.HighY());
        // Exact equality is meant: at r = 0.5 the offset is zero, and both sides come from the
        // same scaling.
        EXPECT_EQ(centred.WeightX(k), sx);
        EXPECT_EQ(centred.WeightY(k), sy);
        float m = INFINITY;
        for (std::int32_t j = 0; j < p.Count(); ++j) {
            // Without this the point would be its own nearest neighbour and m would be 0.
            if (j == k) continue;
            const auto o = static_cast<std::size_t>(j);
            const float a[] = {sx, sy};
            const float b[] = {ScannScale(p.x[o], centred.LowX(), centred.HighX()),
                               ScannScale(p.y[o], centred.LowY(), centred.HighY())};
            m = std::min(m, ScannDistance(ScannNorm::kL2, a, b, 2));
        }
        // The same m moves the unit on both axes. The order of the float operations may differ
        // from the network's, so a few units in the last place are allowed.
        EXPECT_FLOAT_EQ(moved.WeightX(k), sx - 0.1f * m) << k;
        EXPECT_FLOAT_EQ(moved.WeightY(k), sy - 0.1f * m) << k;
    }
    // The same seed makes the same network.
    const AScannNetwork a = Network(p, AScannNetwork::SeededSource(99));
    // Each network gets a fresh source, since a shared one would go on with its sequence and give
    // the second network other offsets.
    const AScannNetwork b = Network(p, AScannNetwork::SeededSource(99));
    for (std::int32_t k = 0; k < p.Count(); ++k) EXPECT_EQ(a.WeightX(k), b.WeightX(k));
}

TEST(ScannNetwork, WinnersAreTheNearestUnitsOfABruteForceSearch) {
    Points p = RandomPoints(3000, 100.0, 41);
    for (std::size_t i = 0; i < p.v.size(); ++i) p.v[i] = 1 + static_cast<double>(i % 24);
    // A tenth of the points twice, so that units tie.
    for (std::size_t i = 0; i < 300; ++i) {
        // The index i * 7 reaches 2093 at most, so copies are taken from the 3000 original points.
        // Their nearest other point is at distance 0, so twins get no offset and tie exactly.
        p.x.push_back(p.x[i * 7]);
        p.y.push_back(p.y[i * 7]);
        // The value comes from five points further on, so a twin has another class than its
        // original: point 0 has class 1 and its twin class 6. Choosing the wrong one of two tied
        // units then shows in Evaluate as well.
        p.v.push_back(p.v[(i * 7 + 5) % p.v.size()]);
    }
    const AScannNetwork network = Network(p, AScannNetwork::SeededSource(1234));
    const Points q = RandomPoints(3000, 300.0, 42);
    for (std::size_t k = 0; k < q.x.size(); ++k) {
        // Positions run from -100 to 200, about the whole scaling range of data between 0 and 100,
        // so those near the rim can fall on either side of it.
        const double x = q.x[k] - 100.0, y = q.y[k] - 100.0;
        const float sx = ScannScale(x, network.LowX(), network.HighX());
        const float sy = ScannScale(y, network.LowY(), network.HighY());
        const std::int32_t expected = BruteForceWinner(network, sx, sy);
        // Winner answers for scaled positions outside 0 to 1 too; the limit is applied by
        // Evaluate, and both ends belong to the inside.
        ASSERT_EQ(network.Winner(sx, sy), expected) << k;
        const bool inside = sx >= 0 && sx <= 1 && sy >= 0 && sy <= 1;
        EXPECT_EQ(network.Evaluate(x, y), inside ? network.ClassOf(expected) : 9999.0) << k;
    }
}

// The differences are 3 and 4. L2 is the sum of squares without a root, 9 + 16 = 25; L1 is the
// sum, 7; Ln is the larger one, 4. An unknown code falls back to L2.
TEST(ScannNetwork, DistancesOfTheThreeNorms) {
    const float a[] = {1.0f, 5.0f}, b[] = {4.0f, 1.0f};
    const struct {
        const char* code;
        float expected;
    } cases[] = {{"L2", 25.0f}, {"L1", 7.0f}, {"Ln", 4.0f}, {"??", 25.0f}};
    for (const auto& c : cases) EXPECT_EQ(ScannDistance(ScannNormOf(c.code), a, b, 2), c.expected) << c.code;
}

}  // namespace
