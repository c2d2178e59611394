// Regions of small domains: which faces become regions, which contours hold
// them, how holes and pinched faces are cut, and which edges were added.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "meshgen/RegionCheck.h"
#include "meshgen/RegionPreprocessor.h"
#include "tests/meshgen/RegionTestSupport.h"

namespace {

using regiontest::Closed;
using regiontest::Domain;
using regiontest::Open;

const APolygon kSquare = Closed({{0, 0}, {0, 10}, {10, 10}, {10, 0}});

int KindCount(const std::vector<std::int32_t>& kinds, std::int32_t kind) {
    return static_cast<int>(std::count(kinds.begin(), kinds.end(), kind));
}

// Every domain below: the regions pass the checker and cover the outline
// unless a face is expected to be left out.
void ExpectSoundRegions(const Domain& d, double uncovered = 0.0) {
    double sum = 0.0;
    EXPECT_EQ(d.Check(&sum), "");
    EXPECT_NEAR(sum, 100.0 - uncovered, 1e-9);
    ASSERT_EQ(d.containers.size(), std::size_t(d.Count()));
    for (int r = 0; r < d.Count(); ++r) EXPECT_GE(d.CountOf(r, &d.outline), 1) << "region " << r;
}

TEST(RegionFaces, AContourCrossingTheOutlineKeepsOnlyItsInsidePart) {
    Domain d(kSquare, {Closed({{8, 2}, {8, 6}, {12, 6}, {12, 2}})});
    ASSERT_EQ(d.Run(), regions::kDone);
    ExpectSoundRegions(d);
    ASSERT_EQ(d.Count(), 2);
    const int inside = d.RegionAt({9, 4});
    ASSERT_GE(inside, 0);
    EXPECT_DOUBLE_EQ(d.Area(inside), 8.0);
    EXPECT_GE(d.CountOf(inside, d.Inner(0)), 1);
    const int rest = d.RegionAt({2, 2});
    EXPECT_EQ(d.CountOf(rest, d.Inner(0)), 0);
    EXPECT_EQ(d.RegionAt({11, 4}), -1);
}

TEST(RegionFaces, AContourWhollyInsideIsAHoleCutAlongBridges) {
    Domain d(kSquare, {Closed({{3, 3}, {3, 6}, {6, 6}, {6, 3}})});
    ASSERT_EQ(d.Run(), regions::kDone);
    ExpectSoundRegions(d);
    ASSERT_EQ(d.Count(), 3);
    const int inner = d.RegionAt({4.5, 4.5});
    ASSERT_GE(inner, 0);
    EXPECT_DOUBLE_EQ(d.Area(inner), 9.0);
    EXPECT_GE(d.CountOf(inner, d.Inner(0)), 1);
    EXPECT_EQ(KindCount(d.kinds[std::size_t(inner)], 0), 0);
    for (int r = 0; r < 3; ++r) {
        if (r == inner) continue;
        // The ring's two halves: two bridges each, and the outline alone
        // holds them.
        EXPECT_EQ(KindCount(d.kinds[std::size_t(r)], 0), 2) << "region " << r;
        EXPECT_EQ(d.CountOf(r, d.Inner(0)), 0);
    }
}

TEST(RegionFaces, TheLensOfTwoCrossingContoursIsHeldByBoth) {
    Domain d(kSquare, {Closed({{2, 2}, {2, 6}, {6, 6}, {6, 2}}), Closed({{4, 4}, {4, 8}, {8, 8}, {8, 4}})});
    ASSERT_EQ(d.Run(), regions::kDone);
    ExpectSoundRegions(d);
    const int lens = d.RegionAt({5, 5});
    ASSERT_GE(lens, 0);
    EXPECT_DOUBLE_EQ(d.Area(lens), 4.0);
    EXPECT_GE(d.CountOf(lens, d.Inner(0)), 1);
    EXPECT_GE(d.CountOf(lens, d.Inner(1)), 1);
    const int first = d.RegionAt({3, 3});
    EXPECT_DOUBLE_EQ(d.Area(first), 12.0);
    EXPECT_GE(d.CountOf(first, d.Inner(0)), 1);
    EXPECT_EQ(d.CountOf(first, d.Inner(1)), 0);
    // The lens, the two crescents and the ring cut in two.
    EXPECT_EQ(d.Count(), 5);
}

TEST(RegionFaces, AnOpenContourAcrossTheDomainSplitsItWithItsOwnEdgesOfKindOne) {
    const APolygon outline = Closed({{0, 0}, {0, 5}, {0, 10}, {10, 10}, {10, 5}, {10, 0}});
    Domain d(outline, {Open({{3, 5}, {5, 6}, {7, 5}})});
    ASSERT_EQ(d.Run(), regions::kDone);
    ExpectSoundRegions(d);
    ASSERT_EQ(d.Count(), 2);
    for (int r = 0; r < 2; ++r) {
        const APolygon& region = d.Region(r);
        const std::vector<std::int32_t>& kinds = d.kinds[std::size_t(r)];
        for (int k = 0; k + 1 < region.VertexCount(); ++k) {
            const ARealPoint a = region.GetVertex(k), b = region.GetVertex(k + 1);
            const bool joining = (std::min(a.x, b.x) == 0 && std::max(a.x, b.x) == 3 && a.y == 5 && b.y == 5) ||
                                 (std::min(a.x, b.x) == 7 && std::max(a.x, b.x) == 10 && a.y == 5 && b.y == 5);
            EXPECT_EQ(kinds[std::size_t(k)], joining ? 0 : 1) << "region " << r << " edge " << k;
        }
        EXPECT_EQ(KindCount(kinds, 0), 2);
    }
}

TEST(RegionFaces, AFaceBoundedOnlyByOpenContoursGivesNoRegion) {
    // Three lines across the square enclose the triangle (3, 2) (7, 2)
    // (5, 5) in the middle.
    Domain d(kSquare, {Open({{-1, 2}, {11, 2}}), Open({{1, -1}, {9, 11}}), Open({{9, -1}, {1, 11}})});
    ASSERT_EQ(d.Run(), regions::kDone);
    ExpectSoundRegions(d, 6.0);
    EXPECT_EQ(d.RegionAt({5, 3}), -1);
}

TEST(RegionFaces, APinchedRegionIsSplitAlongAnInnerDiagonal) {
    // The triangle touches the outline at (0, 5) only: the face around it
    // passes that point twice.
    const APolygon outline = Closed({{0, 0}, {0, 5}, {0, 10}, {10, 10}, {10, 0}});
    Domain d(outline, {Closed({{0, 5}, {4, 7}, {4, 3}})});
    ASSERT_EQ(d.Run(), regions::kDone);
    ExpectSoundRegions(d);
    const int triangle = d.RegionAt({3, 5});
    ASSERT_GE(triangle, 0);
    EXPECT_DOUBLE_EQ(d.Area(triangle), 8.0);
    int diagonals = 0;
    for (int r = 0; r < d.Count(); ++r) diagonals += r == triangle ? 0 : KindCount(d.kinds[std::size_t(r)], 0);
    EXPECT_EQ(d.Count(), 3);
    EXPECT_EQ(diagonals, 2);
}

TEST(RegionFaces, ContoursTouchingAtAPointLeaveNoRegionPassingItTwice) {
    Domain d(kSquare, {Closed({{2, 2}, {2, 4}, {4, 4}, {4, 2}}), Closed({{4, 4}, {4, 6}, {6, 6}, {6, 4}})});
    ASSERT_EQ(d.Run(), regions::kDone);
    ExpectSoundRegions(d);
    EXPECT_DOUBLE_EQ(d.Area(d.RegionAt({3, 3})), 4.0);
    EXPECT_DOUBLE_EQ(d.Area(d.RegionAt({5, 5})), 4.0);
}

TEST(RegionFaces, APocketThatContoursEncloseWithoutHoldingItIsARegion) {
    // Four bars of a frame, overlapping at the corners along shared lines:
    // the middle lies outside every bar.
    Domain d(kSquare, {Closed({{1, 1}, {1, 3}, {9, 3}, {9, 1}}), Closed({{1, 7}, {1, 9}, {9, 9}, {9, 7}}),
                       Closed({{1, 1}, {1, 9}, {3, 9}, {3, 1}}), Closed({{7, 1}, {7, 9}, {9, 9}, {9, 1}})});
    ASSERT_EQ(d.Run(), regions::kDone);
    ExpectSoundRegions(d);
    const int pocket = d.RegionAt({5, 5});
    ASSERT_GE(pocket, 0);
    EXPECT_DOUBLE_EQ(d.Area(pocket), 16.0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(d.CountOf(pocket, d.Inner(i)), 0);
    // Where two bars overlap, both hold the corner square.
    const int corner = d.RegionAt({2, 2});
    EXPECT_DOUBLE_EQ(d.Area(corner), 4.0);
    EXPECT_GE(d.CountOf(corner, d.Inner(0)), 1);
    EXPECT_GE(d.CountOf(corner, d.Inner(2)), 1);
}

TEST(RegionFaces, TwoCombsCrossingManyTimes) {
    // Two closed combs whose teeth cross 16 times: a lens held by both at
    // each of the lower comb's eight peaks.
    APolygon lower, upper;
    lower.AppendVertex({1, 1});
    upper.AppendVertex({1, 9});
    for (int k = 0; k <= 16; ++k) {
        lower.AppendVertex({1 + 0.5 * k, k % 2 == 0 ? 4.0 : 6.0});
        upper.AppendVertex({1.25 + 0.5 * k, k % 2 == 0 ? 4.5 : 5.5});
    }
    lower.AppendVertex({9, 1});
    lower.AppendVertex({1, 1});
    upper.AppendVertex({9.5, 9});
    upper.AppendVertex({1, 9});
    Domain d(kSquare, {lower, upper});
    ASSERT_EQ(d.Run(), regions::kDone);
    ExpectSoundRegions(d);
    int both = 0;
    for (int r = 0; r < d.Count(); ++r) both += d.CountOf(r, d.Inner(0)) > 0 && d.CountOf(r, d.Inner(1)) > 0 ? 1 : 0;
    EXPECT_EQ(both, 8);
}

TEST(RegionFaces, ALargeOffsetChangesNothingButTheCoordinates) {
    // At map coordinates the computed crossings are off by more than
    // 1e-12; they are crossings all the same.
    const double ox = 512345.678, oy = 6543210.123;
    auto moved = [&](const APolygon& p) {
        APolygon q;
        for (int i = 0; i < p.VertexCount(); ++i) q.AppendVertex(p.GetVertex(i) + ARealPoint(ox, oy));
        return q;
    };
    const APolygon a = Closed({{1.1, 1.3}, {2.9, 7.7}, {6.3, 6.1}, {5.7, 1.9}});
    const APolygon b = Closed({{3.3, 3.1}, {4.1, 9.7}, {9.3, 8.9}, {8.7, 2.3}});
    Domain near(kSquare, {a, b});
    Domain far(moved(kSquare), {moved(a), moved(b)});
    ASSERT_EQ(near.Run(), regions::kDone);
    ASSERT_EQ(far.Run(), regions::kDone);
    ASSERT_EQ(near.Count(), far.Count());
    double sum = 0.0;
    EXPECT_EQ(far.Check(&sum), "");
    EXPECT_NEAR(sum, 100.0, 1e-6);
    for (int r = 0; r < near.Count(); ++r) EXPECT_NEAR(near.Area(r), far.Area(r), 1e-6);
}

TEST(RegionHoles, TheNearestVisibleVertexComparesTrueDistances) {
    // Squared distances 0.25 and 0.49 (both 0 as whole numbers), and
    // 65537^2 and 70000^2 (beyond 32 bits).
    const APolygon outer = Closed({{-1e6, -1e6}, {-1e6, 1e6}, {1e6, 1e6}, {1e6, -1e6}});
    const APolygon small = Closed({{0.5, 0}, {0.5, 5}, {0.7, 0}});
    const APolygon large = Closed({{65537, 0}, {65537, 5}, {70000, 0}});
    const regions::AVisibleTest always = [](const ARealPoint&, const ARealPoint&) { return true; };
    double d = 0.0;
    const std::vector<const APolygon*> t{&outer, &small, &large};
    EXPECT_EQ(regions::NearestVisibleVertex(t, {0, 0}, 1, always, -1, 1e49, d), 0);
    EXPECT_DOUBLE_EQ(d, 0.25);
    EXPECT_EQ(regions::NearestVisibleVertex(t, {0, 0}, 2, always, -1, 1e49, d), 0);
    EXPECT_DOUBLE_EQ(d, 65537.0 * 65537.0);
    // Of two at the same distance the last wins, and an excluded vertex
    // of the outer polygon is never taken.
    const APolygon tie = Closed({{1, 0}, {0, 5}, {-1, 0}});
    EXPECT_EQ(regions::NearestVisibleVertex({&outer, &tie}, {0, 0}, 1, always, -1, 1e49, d), 2);
    EXPECT_EQ(regions::NearestVisibleVertex({&outer, &tie}, {0, 0}, 0, always, 0, 1e49, d), 3);
}

TEST(RegionHoles, AHoleNoBridgeReachesIsReportedAndNothingIsCut) {
    // The "hole" lies outside the region: every bridge would leave it.
    regions::RegionWorkspace w;
    ARegionEdgeKinds kinds;
    const APolygon region = Closed({{0, 0}, {0, 4}, {4, 4}, {4, 0}});
    const APolygon hole = Closed({{6, 1}, {6, 2}, {7, 2}, {7, 1}});
    EXPECT_FALSE(regions::CutRegionThroughHoles(w, {&region, &hole}, kinds));
    EXPECT_TRUE(w.regionPolygons.empty());
    EXPECT_TRUE(kinds.empty());
}

TEST(RegionHoles, ManyHolesAreCutUntilNoneIsLeft) {
    std::vector<APolygon> holes;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            const double x = 1 + 2.2 * i, y = 1 + 2.2 * j;
            holes.push_back(Closed({{x, y}, {x, y + 1}, {x + 1, y + 1}, {x + 1, y}}));
        }
    }
    Domain d(kSquare, holes);
    ASSERT_EQ(d.Run(), regions::kDone);
    ExpectSoundRegions(d);
    int squares = 0;
    for (int r = 0; r < d.Count(); ++r) squares += std::fabs(d.Area(r) - 1.0) < 1e-12 ? 1 : 0;
    EXPECT_EQ(squares, 16);
}

TEST(RegionTermination, CoordinatesThatAreNoNumbersAreRefused) {
    for (double bad : {std::nan(""), HUGE_VAL}) {
        Domain d(kSquare, {Closed({{2, 2}, {2, bad}, {6, 6}, {6, 2}})});
        EXPECT_EQ(d.Run(), regions::kCannotMesh);
        EXPECT_EQ(d.Count(), 0);
    }
}

// Degenerate sets end, whatever they give.
TEST(RegionTermination, DegenerateSetsEndInBoundedSteps) {
    const std::vector<std::vector<APolygon>> sets = {
        // Flat "polygons" along one line.
        {Closed({{1, 5}, {5, 5}, {9, 5}}), Closed({{2, 5}, {7, 5}})},
        // Coincident contours.
        {Closed({{2, 2}, {2, 6}, {6, 6}, {6, 2}}), Closed({{2, 2}, {2, 6}, {6, 6}, {6, 2}})},
        // A contour along the outline and touching it.
        {Closed({{0, 0}, {0, 10}, {5, 5}}), Closed({{10, 10}, {5, 5}, {10, 0}})},
        // Repeated vertices and a spike.
        {Closed({{2, 2}, {2, 2}, {2, 6}, {6, 6}, {6, 6}, {6, 2}}), Open({{1, 1}, {3, 3}, {1, 1}, {3, 3}})},
        // An open contour crossing itself many times.
        {Open({{1, 1}, {9, 9}, {1, 9}, {9, 1}, {1, 1}, {9, 9}})},
    };
    for (std::size_t i = 0; i < sets.size(); ++i) {
        Domain d(kSquare, sets[i]);
        const std::int32_t result = d.Run();
        EXPECT_TRUE(result == regions::kDone || result == regions::kCannotMesh) << "set " << i;
        EXPECT_EQ(d.containers.size(), std::size_t(d.Count())) << "set " << i;
        EXPECT_EQ(d.kinds.size(), std::size_t(d.Count())) << "set " << i;
    }
}

}  // namespace
