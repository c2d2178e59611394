// Storing scattered points: exact duplicates removed with one alert, the
// Delaunay triangles kept unless they are slivers, triangulations that
// cannot be made, and what the layer's topology receives.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "geometry/DelaunayTriangulation.h"
#include "geometry/Predicates.h"
#include "tests/infolayers/DataContainerFixture.h"

namespace {

using datatest::AlertTexts;
using geo::InCircleSign;
using geo::OrientationSign;
using Triangle = std::array<std::int32_t, 3>;

// The tests compare the whole list of alerts with this one text, so a second alert, or a different
// one, fails them.
constexpr const char* kDuplicates = "Some duplicated points in the data were removed.";

// The triangle turned so that its smallest corner comes first.
Triangle Turned(Triangle t) {
    // Rotation keeps the cyclic order, and with it the direction of turning: {5, 2, 7} becomes {2,
    // 7, 5}. Sorting the corners would lose that, and clockwise triangles could pass as equal.
    std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
    return t;
}

std::set<Triangle> StoredTriangles(const AScatteredDataCont& container) {
    std::set<Triangle> triangles;
    for (std::int32_t t = 0; t < container.CountTriangles(); ++t) {
        triangles.insert(Turned(
            {container.TriangleCorner(t, 0), container.TriangleCorner(t, 1), container.TriangleCorner(t, 2)}));
    }
    return triangles;
}

// Every counter-clockwise triangle of the points whose circumcircle holds
// no other point, by trying them all (exact predicates).
std::set<Triangle> BruteForceDelaunay(const ARealBlock& x, const ARealBlock& y) {
    std::set<Triangle> triangles;
    const std::int32_t n = x.Count();
    for (std::int32_t a = 0; a < n; ++a) {
        for (std::int32_t b = a + 1; b < n; ++b) {
            // The third corner starts from a + 1, not b + 1, because either order of b and c may
            // be the counter-clockwise one. Since a is the smallest index, the triples already
            // have the form Turned produces.
            for (std::int32_t c = a + 1; c < n; ++c) {
                if (c == b || OrientationSign(x[a], y[a], x[b], y[b], x[c], y[c]) <= 0) continue;
                bool empty = true;
                for (std::int32_t d = 0; d < n && empty; ++d) {
                    if (d == a || d == b || d == c) continue;
                    // A point exactly on the circle does not count as inside. Four points on one
                    // circle would therefore yield the triangles of both diagonals, so this suits
                    // only points in general position.
                    empty = InCircleSign(x[a], y[a], x[b], y[b], x[c], y[c], x[d], y[d]) <= 0;
                }
                if (empty) triangles.insert({a, b, c});
            }
        }
    }
    return triangles;
}

// The smallest angle of the triangle by the law of cosines at every corner.
double SmallestAngle(const ARealBlock& x, const ARealBlock& y, const Triangle& t) {
    double smallest = M_PI;
    for (int k = 0; k < 3; ++k) {
        const std::int32_t p = t[static_cast<std::size_t>(k)];
        const std::int32_t q = t[static_cast<std::size_t>((k + 1) % 3)];
        const std::int32_t r = t[static_cast<std::size_t>((k + 2) % 3)];
        const double a = std::hypot(x[q] - x[p], y[q] - y[p]);
        const double b = std::hypot(x[r] - x[p], y[r] - y[p]);
        const double c = std::hypot(x[r] - x[q], y[r] - y[q]);
        // A side of length zero would make the divisor below zero.
        if (a == 0.0 || b == 0.0) return 0.0;
        // Rounding can push the cosine of a nearly flat corner slightly past 1 or -1, where acos
        // gives no number; the clamp prevents that.
        smallest = std::min(smallest, std::acos(std::clamp((a * a + b * b - c * c) / (2 * a * b), -1.0, 1.0)));
    }
    return smallest;
}

// Stores points through the layer and keeps the container for inspection; derived parameterised
// tests share the same setup.
class ScatteredDataTest : public datatest::DataContainerTest {
protected:
    // Stores the points with one parameter whose value at point i is
    // values[i] (i + 1 when not given).
    void Store(std::vector<double> x, std::vector<double> y, std::vector<double> values = {}) {
        if (values.empty()) {
            for (std::size_t i = 0; i < x.size(); ++i) values.push_back(static_cast<double>(i + 1));
        }
        // There is one pointer for each parameter, and each leads to as many values as there are
        // points.
        const double* columns[] = {values.data()};
        container.SetScatteredData(layer, static_cast<std::int32_t>(x.size()), x.data(), y.data(), 1, nullptr, columns,
                                   nullptr);
    }

    AScatteredDataCont container;
};

TEST_F(ScatteredDataTest, AnExactDuplicateIsDroppedWithOneAlertAndTheLaterOneSurvives) {
    // Which of the two coinciding points comes later after the sort by x
    // decides whose value survives.
    std::vector<double> x{0.0, 1.0, 0.0};
    std::vector<double> y{0.0, 0.0, 0.0};
    std::vector<double> sortedX = x;
    std::vector<double> sortedY = y;
    std::vector<std::int32_t> order(3);
    // The sort rearranges its arrays in place, so it runs on copies and the originals can still be
    // stored. Points 0 and 2 coincide and fill the first two places in an order that only the sort
    // determines.
    ReorderNodesByX(3, 2, sortedX.data(), sortedY.data(), nullptr, order.data());
    // The order array numbers the original points from one. A 1 in the second place means the
    // first point, with value 10, came later; otherwise it was the third, with value 30.
    const double later = order[1] == 1 ? 10.0 : 30.0;

    Store(x, y, {10.0, 20.0, 30.0});
    EXPECT_EQ(AlertTexts(), std::vector<std::string>{kDuplicates});
    ASSERT_EQ(container.CountPoints(), 2);
    EXPECT_EQ(container.PointAt(0), ARealPoint(0.0, 0.0));
    EXPECT_EQ(container.GetValue(0, 0), later);
    EXPECT_EQ(container.PointAt(1), ARealPoint(1.0, 0.0));
    EXPECT_EQ(container.GetValue(0, 1), 20.0);
    // Two distinct points: no triangle, but the values interpolate.
    EXPECT_EQ(container.CountTriangles(), 0);
    // Ready does not mean triangulated: two points have no triangle, yet values can be asked for.
    EXPECT_EQ(container.IsReady(), 1);
    EXPECT_EQ(ValueAt(container, 0, 1.0, 0.0), 20.0);
}

TEST_F(ScatteredDataTest, PointsOfOneXButAnotherYAllStay) {
    // Three points share x = 1 but differ in y. Equal x alone must neither drop a point nor raise
    // the alert.
    Store({1.0, 1.0, 0.0, 1.0}, {0.0, 2.0, 0.0, 1.0});
    EXPECT_TRUE(AlertTexts().empty());
    EXPECT_EQ(container.CountPoints(), 4);
}

TEST_F(ScatteredDataTest, ManyCoincidingPointsOfOneXLeaveOneEach) {
    std::vector<double> x;
    std::vector<double> y;
    for (int i = 0; i < 50; ++i) {
        x.push_back(5.0);
        // The remainders give seven different points at x = 5, so 43 of the 50 are duplicates.
        // With the extra point at (0, 0), 8 remain, and the many removals still raise one alert. A
        // sort by x alone need not bring equal points next to each other.
        y.push_back(static_cast<double>(i % 7));
    }
    x.push_back(0.0);
    y.push_back(0.0);
    Store(x, y);
    EXPECT_EQ(AlertTexts(), std::vector<std::string>{kDuplicates});
    EXPECT_EQ(container.CountPoints(), 8);
}

struct UntriangulatedCase {
    const char* name;
    std::vector<double> x;
    std::vector<double> y;
};

// The first base brings Store and the container, the second the test cases.
class Untriangulated : public ScatteredDataTest, public testing::WithParamInterface<UntriangulatedCase> {};

TEST_P(Untriangulated, KeepsThePointsAndValuesWithoutTriangles) {
    const UntriangulatedCase& c = GetParam();
    Store(c.x, c.y);
    EXPECT_EQ(container.CountPoints(), static_cast<std::int32_t>(c.x.size()));
    EXPECT_EQ(container.CountTriangles(), 0);
    EXPECT_EQ(layer->Topology().TriangleCount(), 0);
    // The topology still receives the points when there are no triangles to go with them.
    EXPECT_EQ(layer->Topology().VertexCount(), static_cast<std::int32_t>(c.x.size()));
    EXPECT_EQ(container.IsReady(), 1);
    // Point 0 is the first after sorting, which need not be the first one given, so its value is
    // taken from the container too.
    const ARealPoint first = container.PointAt(0);
    EXPECT_EQ(ValueAt(container, 0, first.x, first.y), container.GetValue(0, 0));
}

INSTANTIATE_TEST_SUITE_P(Cases, Untriangulated,
                         testing::Values(UntriangulatedCase{"OnePoint", {3.0}, {4.0}},
                                         UntriangulatedCase{"TwoPoints", {0.0, 1.0}, {0.0, 1.0}},
                                         UntriangulatedCase{"OnALine", {0.0, 1.0, 2.0, 3.0}, {0.0, 2.0, 4.0, 6.0}},
                                         UntriangulatedCase{"OnAVerticalLine", {2.0, 2.0, 2.0}, {0.0, 1.0, 5.0}}),
                         [](const testing::TestParamInfo<UntriangulatedCase>& info) { return info.param.name; });

TEST_F(ScatteredDataTest, KeptTrianglesAreTheDelaunayTrianglesWithoutSlivers) {
    // The fixed seed repeats the same points on each run, so a failing round can be reproduced.
    std::mt19937_64 engine(65);
    std::uniform_real_distribution<double> unit(0.0, 100.0);
    for (int round = 0; round < 4; ++round) {
        std::vector<double> x;
        std::vector<double> y;
        for (int i = 0; i < 60; ++i) {
            x.push_back(unit(engine));
            y.push_back(unit(engine));
        }
        // A nearly flat triangle along the hull makes a sliver for sure.
        x.insert(x.end(), {-50.0, 150.0, 50.0});
        y.insert(y.end(), {-1.0, -1.0, -1.5});
        AScatteredDataCont fresh;
        std::vector<double> values(x.size(), 1.0);
        const double* columns[] = {values.data()};
        fresh.SetScatteredData(layer, static_cast<std::int32_t>(x.size()), x.data(), y.data(), 1, nullptr, columns,
                               nullptr);
        // Triangle corners index the container's own points, which the sort has reordered. Using
        // the input arrays would pair corners with the wrong coordinates.
        const ARealBlock& px = fresh.Xs();
        const ARealBlock& py = fresh.Ys();
        std::set<Triangle> expected;
        int slivers = 0;
        for (const Triangle& t : BruteForceDelaunay(px, py)) {
            // The comparison is strict: a triangle whose smallest angle equals the limit counts as
            // a sliver.
            if (SmallestAngle(px, py, t) > AScatteredDataCont::kSmallestAngle) {
                expected.insert(t);
            } else {
                ++slivers;
            }
        }
        // Without a sliver in the data, the comparison below would pass even if none were ever
        // filtered out.
        EXPECT_GT(slivers, 0);
        const std::set<Triangle> stored = StoredTriangles(fresh);
        EXPECT_EQ(stored, expected) << "round " << round;
        // A set swallows repeats, so only the container's own count reveals a triangle stored
        // twice.
        EXPECT_EQ(static_cast<std::int32_t>(stored.size()), fresh.CountTriangles()) << "a triangle came twice";
        for (std::int32_t t = 0; t < fresh.CountTriangles(); ++t) {
            const std::int32_t a = fresh.TriangleCorner(t, 0);
            const std::int32_t b = fresh.TriangleCorner(t, 1);
            const std::int32_t c = fresh.TriangleCorner(t, 2);
            // The set comparison covers direction too, but this check names the property directly:
            // every stored triangle turns counter-clockwise.
            EXPECT_GT(OrientationSign(px[a], py[a], px[b], py[b], px[c], py[c]), 0);
            EXPECT_GT(SmallestAngle(px, py, {a, b, c}), AScatteredDataCont::kSmallestAngle);
        }
    }
}

TEST_F(ScatteredDataTest, TheTopologyReceivesThePointsTheFirstParametersValuesAndTheTriangles) {
    std::vector<double> x{0.0, 4.0, 0.0, 4.0};
    std::vector<double> y{0.0, 0.0, 3.0, 3.0};
    std::vector<double> first{1.0, 2.0, 3.0, 4.0};
    std::vector<double> second{5.0, 6.0, 7.0, 8.0};
    const double* columns[] = {first.data(), second.data()};
    container.SetScatteredData(layer, 4, x.data(), y.data(), 2, nullptr, columns, nullptr);
    ATopologyHandler& topology = layer->Topology();
    ASSERT_EQ(topology.VertexCount(), 4);
    // The corners of a rectangle lie on one circle, so either diagonal is a valid split. The test
    // fixes the number of triangles and compares their corners with the container instead of with
    // set indices.
    ASSERT_EQ(topology.TriangleCount(), 2);
    for (std::int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(topology.VertexPoint(i), container.PointAt(i));
        // The value comes as a pointer, so it is checked for null before it is read.
        ASSERT_NE(topology.VertexValue(i, 0), nullptr);
        EXPECT_EQ(*topology.VertexValue(i, 0), container.GetValue(0, i));
        // The values follow their points through the sort.
        const ARealPoint p = container.PointAt(i);
        // Rebuilds the second parameter's value from the position alone: (0, 0) gives 5, (4, 0)
        // gives 6, (0, 3) gives 7 and (4, 3) gives 5 + 1 + 2 = 8. A value left behind by the sort
        // would not match.
        EXPECT_EQ(container.GetValue(1, i), 5.0 + (p.x > 0 ? 1 : 0) + (p.y > 0 ? 2 : 0));
    }
    for (std::int32_t t = 0; t < 2; ++t) {
        for (int k = 0; k < 3; ++k) EXPECT_EQ(topology.TriangleVertex(t, k), container.TriangleCorner(t, k));
    }
    const ARealRect bounds = container.Bounds();
    EXPECT_EQ(bounds, ARealRect(0.0, 0.0, 4.0, 3.0));
    EXPECT_EQ(container.HasData(), 1);
}

}  // namespace
