/*
 * Checks scattered-point interpolation, where the value at a position is a mean of nearby points'
 * source values weighted by inverse squared distance. The small tests compare with sums worked out
 * directly, and also cover how points are added, removed and replaced. For larger sets BruteForce
 * repeats the neighbourhood search by plain scanning and must agree exactly with ValueAt, and the
 * last test holds ValueAt against SweptValueAt bit by bit. Such exact agreement needs the same
 * neighbours added in the same order, so the order in which equally near points are met is part of
 * what is tested.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "geometry/AInterpolate.h"

namespace {

// Values and sources of the tests: a source's value is a fixed function of
// its index; sources of one group (index / 4) count as one source.
double SourceValue(std::int32_t source) { return 10.0 + 3.0 * std::sin(0.7 * source) + 0.25 * source; }

// Ignores the user pointer and the position, so an expected value can be computed from the source
// index alone.
double Value(void*, std::int32_t source, AEvaluatePosition&) { return SourceValue(source); }

// Integer division makes the groups: sources 4 to 7 are one, 3 and 4 are not.
int SameGroup(void*, std::int32_t a, std::int32_t b) { return a / 4 == b / 4 ? 1 : 0; }

struct Interpolator : AInterpolate {
    Interpolator() { SetCallbacks(nullptr, Value, SameGroup); }
};

double ValueAt(AInterpolate& interpolator, double x, double y) {
    AEvaluatePosition at(x, y);
    return interpolator.ValueAt(at);
}

TEST(AInterpolateTest, EmptyAndSinglePoint) {
    Interpolator interpolator;
    EXPECT_EQ(ValueAt(interpolator, 1, 2), 0.0);
    interpolator.AppendPoint({3, 4}, 5);
    // With one point the weight cancels out, so its value holds at any distance.
    for (auto [x, y] : {std::pair{3.0, 4.0}, {-100.0, 7.0}, {1e6, -1e6}}) {
        EXPECT_DOUBLE_EQ(ValueAt(interpolator, x, y), SourceValue(5)) << x << " " << y;
    }
    EXPECT_EQ(interpolator.CharacteristicLength(), 1e10);
}

TEST(AInterpolateTest, AQueryAtAPointTakesExactlyItsValue) {
    // Both ways of listing points: all of them (below 8) and the sweep.
    for (int n : {5, 40}) {
        Interpolator interpolator;
        for (int i = 0; i < n; ++i) interpolator.AppendPoint({i * 0.5, std::sin(i * 1.3)}, i);
        const double y = std::sin(3 * 1.3);
        EXPECT_EQ(ValueAt(interpolator, 1.5 + 5e-26, y - 5e-26), SourceValue(3)) << n;
        // At 1e-3 away the squared distance is 1e-6 and the point weighs 1e6: it dominates, but
        // the other points still shift the result.
        EXPECT_NE(ValueAt(interpolator, 1.5 + 1e-3, y), SourceValue(3)) << n;
    }
}

TEST(AInterpolateTest, BelowEightPointsEveryPointWeighsInverseSquaredDistance) {
    Interpolator interpolator;
    const std::vector<ARealPoint> points = {{0, 0}, {4, 1}, {-3, 2}, {1, 9}, {7, -5}, {2, 2}, {-6, -6}};
    for (int i = 0; i < 7; ++i) interpolator.AppendPoint(points[i], i);
    // Not on any of the points, so no squared distance is zero; the point (0, 0), for instance, is
    // at 0.3125 and weighs 3.2.
    const ARealPoint q(0.5, 0.25);
    double sum = 0;
    double weight = 0;
    for (int i = 0; i < 7; ++i) {
        const double d2 = q.SquaredDistance(points[i]);
        sum += SourceValue(i) / d2;
        weight += 1 / d2;
    }
    EXPECT_DOUBLE_EQ(ValueAt(interpolator, q.x, q.y), sum / weight);
}

TEST(AInterpolateTest, SegmentPoints) {
    // n is the number of inner points, and added lists the records expected in order. The far end
    // b is not stored: a length of 3.5 at spacing 1 gives 3 inner points at steps of 3.5 / 4 =
    // 0.875.
    struct Case {
        double spacing;
        ARealPoint b;
        int n;
        std::vector<AInterpolatePoint> added;
    };
    const std::vector<Case> cases = {
        // Shorter than the spacing: the first end alone.
        {2.0, {1.5, 0}, 0, {{0, 0, 7}}},
        // Spacing 0 counts as 1; one inner point carries the second index.
        {0.0, {1.5, 0}, 1, {{0, 0, 7}, {0.75, 0, 9}}},
        // n = 3: the first inner point (3 / 2 = 1) carries the first index.
        {1.0, {0, 3.5}, 3, {{0, 0, 7}, {0, 0.875, 7}, {0, 1.75, 9}, {0, 2.625, 9}}},
    };
    for (const Case& c : cases) {
        Interpolator interpolator;
        interpolator.SetSpacing(c.spacing);
        // The return value leaves out the first end, so the point count is one higher.
        EXPECT_EQ(interpolator.AddSegmentPoints({0, 0}, c.b, 7, 9), c.n) << c.spacing;
        ASSERT_EQ(interpolator.PointCount(), static_cast<int>(c.added.size())) << c.spacing;
        for (int i = 0; i < interpolator.PointCount(); ++i) {
            EXPECT_EQ(interpolator.PointRecord(i), c.added[i]) << c.spacing << " point " << i;
        }
    }
}

TEST(AInterpolateTest, RemoveAndReplaceFindTheRecordInTheSortedOrder) {
    Interpolator interpolator;
    for (int i = 0; i < 20; ++i) interpolator.AppendPoint({std::cos(i * 2.1), std::sin(i * 0.9)}, i);
    interpolator.RemovePoint({std::cos(5 * 2.1), std::sin(5 * 0.9)}, 6);  // wrong source: kept
    EXPECT_EQ(interpolator.PointCount(), 20);
    // Position and source must both match for a record to be found; the replacement leaves the
    // count at 20 but makes the prepared order stale.
    interpolator.ReplacePoint({std::cos(5 * 2.1), std::sin(5 * 0.9)}, 5, {50, 50}, 42);
    EXPECT_EQ(interpolator.PointCount(), 20);
    EXPECT_TRUE(interpolator.IsDirty());
    EXPECT_EQ(ValueAt(interpolator, 50, 50), SourceValue(42));
    EXPECT_TRUE(interpolator.CheckPrepared());
    // The other points lie within -1 to 1 in both coordinates, so (50, 50) sorts last.
    EXPECT_EQ(interpolator.PointRecord(19), (AInterpolatePoint{50, 50, 42}));
    for (int i = 0; i < 19; ++i) EXPECT_NE(interpolator.PointRecord(i).source, 5);
}

TEST(AInterpolateTest, ManyPointsAtOnePlaceQueriedLevelWithThemGiveTheirMean) {
    for (bool oneSource : {false, true}) {
        Interpolator interpolator;
        double sum = 0;
        for (int i = 0; i < 9; ++i) {
            interpolator.AppendPoint({2, 3}, oneSource ? 0 : i * 4);
            sum += SourceValue(oneSource ? 0 : i * 4);
        }
        // The query shares the points' x and is 5 above them, so the nine weights are all 1 / 25
        // and the result is the plain mean. Sources i * 4 fall into nine different groups.
        EXPECT_DOUBLE_EQ(ValueAt(interpolator, 2, 8), sum / 9) << oneSource;
        EXPECT_EQ(interpolator.CharacteristicLength(), 0.0);
    }
}

// The evaluation object reaches the value callback unchanged.
struct TaggedPosition : AEvaluatePosition {
    TaggedPosition(double x, double y, int tag) : AEvaluatePosition(x, y), fTag(tag) {}
    int fTag;
};

double TagValue(void* user, std::int32_t source, AEvaluatePosition& context) {
    // The cast to a reference throws std::bad_cast if the interpolator hands over a plain
    // AEvaluatePosition copy instead of the caller's object.
    auto& tagged = dynamic_cast<TaggedPosition&>(context);
    *static_cast<const AEvaluatePosition**>(user) = &context;
    return tagged.fTag * 100.0 + source;
}

TEST(AInterpolateTest, TheCallbackReceivesTheCallersObject) {
    AInterpolate interpolator;
    const AEvaluatePosition* seen = nullptr;
    interpolator.SetCallbacks(&seen, TagValue, nullptr);
    for (int i = 0; i < 12; ++i) interpolator.AppendPoint({1.0 * i, 0}, 1);
    TaggedPosition at(3.3, 0.1, 7);
    // The points all have source 1, so whichever are taken the mean is 7 * 100 + 1 = 701.
    EXPECT_DOUBLE_EQ(interpolator.ValueAt(at), 701.0);
    EXPECT_EQ(seen, &at);
    EXPECT_EQ(interpolator.ValueOfPoint(0, at), 701.0);
}

// The neighbourhood search without the sweep: every pass looks at every
// point (in the order the sweep would meet them), within the same sequence
// of radii.
double BruteForce(AInterpolate& interpolator, const ARealPoint& p) {
    // Must come before the records are read: k and the walk below are indexes into the sorted
    // order.
    interpolator.Prepare();
    const int n = interpolator.PointCount();
    AEvaluatePosition at(p.x, p.y);
    // Ends as the number of records that do not sort after the query, so k - 1 and k are its
    // neighbours in the order.
    int k = 0;
    while (k < n && BlockOrder(interpolator.PointRecord(k), AInterpolatePoint{p.x, p.y, 0}) <= 0) ++k;
    struct Entry {
        double d2;
        int i;
        std::int32_t source;
    };
    // Sorted by distance, nearest first, and never longer than 64 between insertions.
    std::vector<Entry> list;
    // 0 while nothing is listed, 1 while the listed sources belong to one group, 2 once a source
    // of another group than first has been kept.
    int state = 0;
    std::int32_t first = 0;
    auto other = [&](std::int32_t a, std::int32_t b) { return a != b && a / 4 != b / 4; };
    double r = interpolator.InitialRadius(p);
    if (!(r > 0)) {
        // When the query sorts after every record, k equals n and the last record stands in.
        const AInterpolatePoint& q = interpolator.PointRecord(std::min(k, n - 1));
        r = std::sqrt(p.SquaredDistance({q.x, q.y}));
    }
    // Backwards from the query to the first record, then forwards to the last. This order decides
    // which of several equally near points is listed first.
    std::vector<int> walk;
    for (int i = k - 1; i >= 0; --i) walk.push_back(i);
    for (int i = k; i < n; ++i) walk.push_back(i);
    for (;;) {
        for (int i : walk) {
            const AInterpolatePoint& q = interpolator.PointRecord(i);
            const double d2 = p.SquaredDistance({q.x, q.y});
            if (!(d2 <= r * r)) continue;
            if (d2 < 1e-50) return SourceValue(q.source);
            if (std::any_of(list.begin(), list.end(), [&](const Entry& e) { return e.i == i; })) continue;
            // The upper bound puts a point behind those already listed at the same distance, so
            // ties stay in walk order.
            auto place = std::upper_bound(list.begin(), list.end(), d2,
                                          [](double d, const Entry& e) { return d < e.d2; });
            // Place 64 means the list is full of points at least as near: the new one is dropped
            // again and must not change state.
            const bool kept = place - list.begin() < 64;
            list.insert(place, {d2, i, q.source});
            if (list.size() > 64) list.pop_back();
            if (!kept) continue;
            if (state == 0) {
                state = 1;
                first = q.source;
            } else if (state == 1 && other(first, q.source)) {
                state = 2;
            }
        }
        const int entries = static_cast<int>(list.size());
        if (entries < 8) {
            // The fewer the entries, the faster the radius grows: 3 entries double it, 7 enlarge
            // it by a fifth.
            r *= 1 + 0.2 * (8 - entries);
        } else {
            r *= 1.2;
            // With eight or more entries the search ends once two groups are present. If only one
            // group turns up, it goes on until 64 points, or all of them, are listed.
            if (state == 2 || entries >= std::min(n, 64)) break;
        }
    }
    double sum = 0;
    double weight = 0;
    for (int j = 0; j < static_cast<int>(list.size()); ++j) {
        sum += interpolator.ValueOfSource(list[j].source, at) / list[j].d2;
        weight += 1 / list[j].d2;
        // With two groups present the sum is cut short, but not before the tenth entry (j = 9):
        // the first entry from there on that is not of first's group is still added, then the loop
        // stops.
        if (state == 2 && j > 8 && other(first, list[j].source)) break;
    }
    return sum / weight;
}

TEST(AInterpolateTest, TheSweepFindsTheNeighbourhoodOfAPlainSearch) {
    std::mt19937 random(22);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int n : {8, 9, 30, 200, 1000, 5000}) {
        for (int layout = 0; layout < 3; ++layout) {
            Interpolator interpolator;
            for (int i = 0; i < n; ++i) {
                double x = 100 * unit(random);
                double y = 60 * unit(random);
                // Layout 1: a few columns of equal x; layout 2: tight clusters.
                if (layout == 1) x = std::floor(x / 10) * 10;
                // Four columns by three rows of clusters, each only 1e-3 wide.
                if (layout == 2) {
                    x = std::floor(x / 25) * 25 + 1e-3 * unit(random);
                    y = std::floor(y / 20) * 20 + 1e-3 * unit(random);
                }
                // In layout 0 the first 200 points draw from sources 0 to 3 at most, which are one
                // group, so sets up to that size must list min(n, 64) points; larger ones can end
                // early.
                const int sources = layout == 0 ? 1 + i / 50 : 1 + n / 7;
                interpolator.AppendPoint({x, y}, static_cast<std::int32_t>(random() % sources));
            }
            for (int q = 0; q < 40; ++q) {
                ARealPoint p(120 * unit(random) - 10, 80 * unit(random) - 10);
                if (q % 4 == 0) p.x = interpolator.PointRecord(0).x;  // level with a column
                const double expected = BruteForce(interpolator, p);
                // Exact equality, so the summation order must match too.
                EXPECT_EQ(ValueAt(interpolator, p.x, p.y), expected) << n << " " << layout << " " << q;
            }
        }
    }
}

}  // namespace

// The value through the buckets is the sweep's to the bit, for points laid
// out in ways that make the sweep's order matter (equal distances on a
// lattice, columns of equal x, points on a line, clusters, repeated
// positions) and for queries inside, outside, far away, on points and
// between them, with sources that are all different (a data layer's) or
// shared in groups (a contour family's).
TEST(AInterpolateTest, TheBucketsGiveTheSweepsValueToTheBit) {
    // kLayouts is no layout but the bound of the loop; kUniform takes the default branch and keeps
    // the random point.
    enum Layout { kUniform, kLattice, kColumns, kRow, kColumn, kClusters, kRepeated, kRings, kLayouts };
    // Whole offsets at squared distances 25 and 50: twelve points each,
    // equally near their centre, so that which of them the weighting takes
    // depends on the order in which equally near points are listed.
    std::vector<ARealPoint> ring;
    for (int a = -7; a <= 7; ++a) {
        for (int b = -7; b <= 7; ++b) {
            // For 25 these are (5, 0), (3, 4), (4, 3) and the like with all signs; for 50, (1, 7),
            // (7, 1) and (5, 5). No offset needs a coordinate beyond 7.
            if (a * a + b * b == 25 || a * a + b * b == 50) ring.emplace_back(a, b);
        }
    }
    std::mt19937 random(31);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int n : {8, 40, 700, 6000}) {
        for (int layout = 0; layout < kLayouts; ++layout) {
            for (bool grouped : {false, true}) {
                AInterpolate interpolator;
                interpolator.SetCallbacks(nullptr, Value, grouped ? SameGroup : nullptr);
                const int side = static_cast<int>(std::ceil(std::sqrt(n)));
                std::vector<ARealPoint> points;
                for (int i = 0; i < n; ++i) {
                    ARealPoint p(100 * unit(random), 60 * unit(random));
                    switch (layout) {
                        case kLattice: p = {2.0 * (i % side), 2.0 * (i / side)}; break;
                        case kColumns: p.x = std::floor(p.x / 10) * 10; break;
                        case kRow: p.y = 7.0; break;
                        case kColumn: p.x = 3.0; break;
                        case kClusters:
                            p = {std::floor(p.x / 25) * 25 + 1e-3 * unit(random),
                                 std::floor(p.y / 20) * 20 + 1e-3 * unit(random)};
                            break;
                        case kRepeated:
                            // Two points in three reuse an earlier position, if there is one.
                            if (i % 3 != 0 && !points.empty()) p = points[random() % points.size()];
                            break;
                        case kRings: {
                            // Centres 20 apart, the rings filled in turn.
                            const auto count = static_cast<int>(ring.size());
                            // A ring set has 24 offsets, so point 30 is offset 6 about centre 1.
                            // From point 360 on the 15 centres are used again and positions
                            // repeat.
                            const int centre = (i / count) % 15;
                            const ARealPoint& offset = ring[static_cast<std::size_t>(i % count)];
                            p = {20.0 * (centre % 5) + offset.x, 20.0 * (centre / 5) + offset.y};
                            break;
                        }
                        default: break;
                    }
                    points.push_back(p);
                    // Ungrouped, the point's own index is its source, so no two points share one.
                    interpolator.AppendPoint(p, grouped ? static_cast<std::int32_t>(random() % (1 + n / 5)) : i);
                }
                std::vector<ARealPoint> queries;
                for (int q = 0; q < 60; ++q) queries.emplace_back(120 * unit(random) - 10, 80 * unit(random) - 10);
                for (int q = 0; q < 10; ++q) {
                    const ARealPoint& on = points[random() % points.size()];
                    queries.push_back(on);
                    // Half-way between lattice nodes: four equally near.
                    queries.emplace_back(on.x + 1.0, on.y + 1.0);
                    queries.emplace_back(on.x + 1.0, on.y);
                }
                if (layout == kRings) {
                    for (int centre = 0; centre < 15; ++centre) queries.emplace_back(20.0 * (centre % 5), 20.0 * (centre / 5));
                }
                queries.emplace_back(1e6, -3e5);
                // Positions that are not finite must also end the search, with the same result
                // both ways.
                queries.emplace_back(std::nan(""), 1.0);
                queries.emplace_back(HUGE_VAL, 1.0);
                for (const ARealPoint& p : queries) {
                    // Separate objects, so neither evaluation can see what the other may leave in
                    // its position.
                    AEvaluatePosition fast(p.x, p.y);
                    AEvaluatePosition swept(p.x, p.y);
                    const double a = interpolator.ValueAt(fast);
                    const double b = interpolator.SweptValueAt(swept);
                    // Comparing bytes lets equal NaN patterns match, which == would not, and tells
                    // 0.0 from -0.0.
                    EXPECT_TRUE(std::memcmp(&a, &b, sizeof a) == 0)
                        << "n " << n << " layout " << layout << " grouped " << grouped << " at (" << p.x << ", "
                        << p.y << "): " << a << " against " << b;
                }
            }
        }
    }
}
