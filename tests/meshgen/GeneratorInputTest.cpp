// Reading the contour lists and wells into the generator's tables, removing
// collinear vertices, orienting the contours, and the minimal element size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "framework/ACommandHandler.h"
#include "meshgen/AQuendAMG.h"
#include "tests/meshgen/GeneratorInputsFixture.h"

namespace {

using meshgentest::Box;
using meshgentest::GeneratorInputs;
using meshgentest::Switches;

// Copies contour c's vertices out of the state tables with x and y alone, so the tests compare
// positions and nothing else a MeshPoint carries. A closed contour's repeated end vertex is
// included, which is why the expected lists spell it out.
std::vector<ARealPoint> Points(const AMGState& s, std::int32_t c) {
    std::vector<ARealPoint> points;
    for (std::int32_t k = 0; k < s.ContourPointCount(c); ++k) points.push_back({s.ContourPoint(c, k).x, s.ContourPoint(c, k).y});
    return points;
}

// The expected list is compared vertex by vertex, so it also fixes which vertex the contour starts
// at and whether it is still closed.
struct CollinearCase {
    const char* what;
    APolygon contour;
    std::vector<ARealPoint> expected;
};

TEST(GeneratorInput, RemovingCollinearVertices) {
    // Worked directions: (0,0)-(10,0.2)-(20,0.3) turns from about 0.02 to 0.01 radians, a bend of
    // 0.01, and merges; (0,0)-(10,0.6)-(20,0.6) turns by about 0.06 and stays. With (10,-0.01) the
    // directions are about 2 pi - 0.001 and 0.001: the real bend is 0.002, but as plain numbers
    // they lie nearly 2 pi apart, so the vertex stays.
    const CollinearCase cases[] = {
        {"a closed square loses its mid-side vertex",
         {{0, 0}, {10, 0}, {20, 0}, {20, 20}, {0, 20}, {0, 0}},
         {{0, 0}, {20, 0}, {20, 20}, {0, 20}, {0, 0}}},
        {"an open polyline keeps it", {{0, 0}, {10, 0}, {20, 0}, {20, 20}}, {{0, 0}, {10, 0}, {20, 0}, {20, 20}}},
        {"a collinear start vertex gives way to the last kept one",
         {{10, 0}, {20, 0}, {20, 20}, {0, 20}, {0, 0}, {10, 0}},
         {{0, 0}, {20, 0}, {20, 20}, {0, 20}, {0, 0}}},
        {"directions just below 2 pi and just above 0 are not merged",
         {{0, 0}, {10, -0.01}, {20, 0}, {20, 20}, {0, 20}, {0, 0}},
         {{0, 0}, {10, -0.01}, {20, 0}, {20, 20}, {0, 20}, {0, 0}}},
        {"a bend under 0.05 radians is merged",
         {{0, 0}, {10, 0.2}, {20, 0.3}, {20, 20}, {0, 20}, {0, 0}},
         {{0, 0}, {20, 0.3}, {20, 20}, {0, 20}, {0, 0}}},
        {"a bend over 0.05 radians stays",
         {{0, 0}, {10, 0.6}, {20, 0.6}, {20, 20}, {0, 20}, {0, 0}},
         {{0, 0}, {10, 0.6}, {20, 0.6}, {20, 20}, {0, 20}, {0, 0}}},
    };
    for (const CollinearCase& c : cases) {
        // Each case needs its own inputs: the fixture's lists only grow, so with a shared one
        // contour 0 would remain the first case's polygon.
        GeneratorInputs in;
        in.Geometry(c.contour);
        ASSERT_EQ(TheQuendAMG().ReadGeometryContours(in.s), 0);
        ASSERT_EQ(TheQuendAMG().RemoveCollinearPoints(in.s), 0);
        EXPECT_EQ(Points(in.s, 0), c.expected) << c.what;
    }
}

// Projects p on the line through a and b and clamps the foot to the segment. For a = (0,0), b =
// (10,0): p = (5,3) gives t = 0.5 and distance 3; p = (13,4) gives t = 1.3, clamped to 1, and
// distance 5 to b.
double SegmentDistance(const ARealPoint& p, const ARealPoint& a, const ARealPoint& b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double l2 = dx * dx + dy * dy;
    // A segment of zero length takes t = 0, the distance to a, instead of dividing by zero.
    const double t = l2 > 0.0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / l2, 0.0, 1.0) : 0.0;
    return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

// The distance from p to the closed ring or polyline.
double RingDistance(const ARealPoint& p, const std::vector<ARealPoint>& ring) {
    double best = 1e300;
    // Walks consecutive pairs only, so a ring must repeat its first vertex to have its last side
    // measured. Writing k + 1 < size() keeps an empty list from wrapping the unsigned size; with
    // fewer than two points the result stays 1e300.
    for (std::size_t k = 0; k + 1 < ring.size(); ++k) best = std::min(best, SegmentDistance(p, ring[k], ring[k + 1]));
    return best;
}

// The deviation is measured from the drawn vertices to the kept ring, and bounded on both sides:
// too much removal breaks the upper limit, too little the lower limit or the vertex count.
TEST(GeneratorInput, RemovedVerticesLieNearTheChordThatReplacesThem) {
    // A circle of 1 000 vertices, radius 1 000, density 10: by the angle
    // alone chords of about 100 would cut 1.25 off the curve.  Each drawn
    // vertex stays within the share of its local size of the ring that is
    // left: the density, or beside the island 1.5-2 away, its distance to
    // the island.
    std::vector<ARealPoint> drawn;
    APolygon circle;
    for (int i = 0; i <= 1000; ++i) {
        // The modulo makes vertex 1000 the same doubles as vertex 0. The sine of a rounded 2 pi is
        // not exactly 0, so without it the ring would not close exactly.
        const double a = 2.0 * 3.14159265358979323846 * (i % 1000) / 1000.0;
        drawn.push_back({1000.0 * std::cos(a), 1000.0 * std::sin(a)});
        circle.AppendVertex(drawn.back());
    }
    // The left side is at x = -998: the circle passes it at x = -1000 for y = 0, a gap of 2, and
    // at about -999.55 for y = 30 or -30, a gap of about 1.55.
    const std::vector<ARealPoint> island = {{-998, -30}, {-958, -30}, {-958, 30}, {-998, 30}, {-998, -30}};
    APolygon islandPolygon;
    for (const ARealPoint& p : island) islandPolygon.AppendVertex(p);
    for (const bool withIsland : {false, true}) {
        GeneratorInputs in;
        in.Geometry(circle);
        if (withIsland) in.Geometry(islandPolygon);
        in.Density(circle, 10.0);
        ASSERT_EQ(TheQuendAMG().ReadGeometryContours(in.s), 0);
        ASSERT_EQ(TheQuendAMG().RemoveCollinearPoints(in.s), 0);
        const std::vector<ARealPoint> kept = Points(in.s, 0);
        EXPECT_LT(kept.size(), 700u) << withIsland << ": vertices still go";
        double worstShare = 0.0;
        for (const ARealPoint& p : drawn) {
            // The island lowers the local size only where it is nearer than the density of 10; a
            // vertex 2 away from it may be cut off by a fifth of what is allowed elsewhere.
            const double local = withIsland ? std::min(10.0, RingDistance(p, island)) : 10.0;
            worstShare = std::max(worstShare, RingDistance(p, kept) / local);
        }
        EXPECT_LE(worstShare, AQuendAMG::kOutlineDeviationShare) << withIsland;
        EXPECT_GT(worstShare, AQuendAMG::kOutlineDeviationShare / 4.0) << withIsland << ": near vertices go";
    }
}

TEST(GeneratorInput, OutlineRunsClockwiseAndHolesTheOtherWay) {
    GeneratorInputs in;
    in.Geometry(Box(0, 0, 10, 10));                                      // outline, counter-clockwise
    in.Geometry(Box(2, 2, 2, 2));                                        // hole, counter-clockwise
    in.Geometry(APolygon{{6, 6}, {6, 8}, {8, 8}, {8, 6}, {6, 6}});       // hole, clockwise
    AQuendAMG& g = TheQuendAMG();
    ASSERT_EQ(g.ReadGeometryContours(in.s), 0);
    // Asked before OrientContours, so these answers describe the contours as drawn; afterwards
    // contours 0 and 2 are reversed and contour 1 is left as it was.
    EXPECT_EQ(g.IsClockwise(in.s, 0), 0);
    EXPECT_EQ(g.IsClockwise(in.s, 1), 0);
    EXPECT_EQ(g.IsClockwise(in.s, 2), 1);
    ASSERT_EQ(g.OrientContours(in.s), 0);
    // Reversing the whole list, closing vertex included, keeps (0,0) as the start.
    EXPECT_EQ(Points(in.s, 0), (std::vector<ARealPoint>{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}));
    EXPECT_EQ(Points(in.s, 1), (std::vector<ARealPoint>{{2, 2}, {4, 2}, {4, 4}, {2, 4}, {2, 2}}));
    EXPECT_EQ(Points(in.s, 2), (std::vector<ARealPoint>{{6, 6}, {8, 6}, {8, 8}, {6, 8}, {6, 6}}));
    // The leftmost vertex decides, the lower one among equals.
    GeneratorInputs notch;
    // (0,5) and (0,10) share the smallest x, and the lower one is also the start and closing
    // vertex, so its predecessor is (0,10) across the closure. Coming down from there and leaving
    // to (5,0) is a left turn: counter-clockwise.
    notch.Geometry(APolygon{{0, 5}, {5, 0}, {10, 5}, {0, 10}, {0, 5}});
    ASSERT_EQ(g.ReadGeometryContours(notch.s), 0);
    EXPECT_EQ(g.IsClockwise(notch.s, 0), 0);
}

TEST(GeneratorInput, AContourWithoutVerticesIsReportedAndTheRunGoesOn) {
    GeneratorInputs in;
    in.Geometry(Box(0, 0, 10, 10));
    in.Geometry(APolygon{});
    in.Geometry(Box(2, 2, 1, 1));
    // Only the read runs while stdout is captured, since a failure message printed in between
    // would land in the compared text.
    testing::internal::CaptureStdout();
    const std::int32_t r = TheQuendAMG().ReadGeometryContours(in.s);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error: pointsCount = 0!\n");
    EXPECT_EQ(r, 0);
    // The empty contour keeps its number, so the box after it is still contour 2 and the bridge
    // and joined tables keep one entry per contour.
    EXPECT_EQ(in.s.contourCount, 3);
    EXPECT_EQ(in.s.ContourPointCount(1), 0);
    EXPECT_EQ(in.s.ContourPointCount(2), 5);
    EXPECT_EQ(in.s.bridges.Count(), 3);
    EXPECT_EQ(in.s.contourJoined.Count(), 3);
    // The later stages must accept a contour with a count of 0 too.
    EXPECT_EQ(TheQuendAMG().OrientContours(in.s), 0);
    EXPECT_EQ(TheQuendAMG().RemoveCollinearPoints(in.s), 0);
}

TEST(GeneratorInput, VerticesAndWellsAreMappedAndShifted) {
    GeneratorInputs in;
    // Set before the reads, which apply the mapping: the box corner (4,1) becomes (8,1) and the
    // well's x goes from 2 to 4, while its size stays 0.5.
    in.s.toLocal.SetScaling(2.0, 1.0, 1.0);
    in.Geometry(Box(1, 1, 3, 3));
    in.Well(2, 3, 0.5);
    AQuendAMG& g = TheQuendAMG();
    ASSERT_EQ(g.ReadGeometryContours(in.s), 0);
    ASSERT_EQ(g.LoadWells(in.s), 0);
    EXPECT_EQ(in.s.ContourPoint(0, 1).x, 8.0);
    ASSERT_EQ(in.s.wellCount, 1);
    EXPECT_EQ(in.s.wells.At<WellRecord>(0).x, 4.0);
    EXPECT_EQ(in.s.wells.At<WellRecord>(0).s, 0.5);
    // The origin is in mapped coordinates: the corner (1,1) is mapped to (2,1) and shifted by
    // (1,2) to (1,-1).
    in.s.originX = 1.0;
    in.s.originY = 2.0;
    g.ShiftToLocalOrigin(in.s);
    g.ShiftContoursToLocalOrigin(in.s);
    EXPECT_EQ(in.s.wells.At<WellRecord>(0).y, 1.0);
    EXPECT_EQ(in.s.ContourPoint(0, 0).x, 1.0);
    EXPECT_EQ(in.s.ContourPoint(0, 0).y, -1.0);
    // Without a well list the run cannot go on.
    in.s.input.wellPositions = nullptr;
    EXPECT_EQ(g.LoadWells(in.s), -1);
    // The earlier load left a count of 1, so this shows that a failed load clears it.
    EXPECT_EQ(in.s.wellCount, 0);
}

struct MinimalCase {
    const char* what;
    ASizeTerms terms;
    double quality;
    double expected;
};

TEST(GeneratorInput, MinimalSize) {
    // Two wells of size 100 lying 10 apart; an open contour whose shortest
    // segment is 2 long beside a closed outline with sides of 100 and 40.
    const auto run = [](const ASizeTerms& terms, double quality, bool wells, bool contours) {
        GeneratorInputs in;
        if (contours) {
            // The outline goes in first because contour 0 is taken as the outer boundary.
            in.Geometry(Box(0, 0, 100, 40));
            in.Geometry(APolygon{{10, 10}, {12, 10}, {12, 30}});
        }
        if (wells) {
            in.Well(50, 20, 100);
            in.Well(60, 20, 100);
        }
        in.s.qualityFactor = quality;
        AQuendAMG& g = TheQuendAMG();
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and this
        // lambda returns a double.
        EXPECT_EQ(g.ReadGeometryContours(in.s), 0);
        EXPECT_EQ(g.LoadWells(in.s), 0);
        // No joined boundary yet: every well's boundary distance is -1.
        return g.ComputeMinimalSize(in.s, terms);
    };
    // Switches leaves the wells term on, so turning everything off needs the extra line below.
    ASizeTerms none = Switches(0, 0, 0, 0);
    none.wells = 0;
    // The result is the smallest offer of the enabled terms. Wells 10 apart offer 2.5, divided by
    // the quality factor: 2.5 / 1.5 is about 1.67. The 2 long segment offers 1.04 at either
    // quality. With nothing to offer, the result stays at 1e19.
    const MinimalCase cases[] = {
        {"every switch off, no wells", none, 1.0, 1e19},
        {"only the wells' own sizes", Switches(0, 0, 0, 0), 1.0, 100.0},
        {"well to well, triangles", Switches(1, 0, 0, 0), 1.0, 2.5},
        {"well to well, quadrilaterals", Switches(1, 0, 0, 0), 1.5, 2.5 / 1.5},
        {"a well without a boundary distance changes nothing", Switches(0, 1, 0, 0), 1.0, 100.0},
        {"an open contour's short segment counts 0.52 of its length", Switches(0, 0, 0, 1), 1.0, 0.52 * 2.0},
        {"segments are not divided by the quality factor", Switches(0, 0, 0, 1), 1.5, 0.52 * 2.0},
        {"contour to contour: the open contour lies 10 from the outline", Switches(0, 0, 1, 0), 1.0, 0.6 * 10.0},
    };
    for (const MinimalCase& c : cases) {
        const bool wells = c.terms.wells != 0;
        EXPECT_DOUBLE_EQ(run(c.terms, c.quality, wells, true), c.expected) << c.what;
    }
    EXPECT_EQ(run(none, 1.0, false, false), 1e19);
    // A closed contour's segments count whole.
    GeneratorInputs closed;
    closed.Geometry(Box(0, 0, 3, 40));
    ASSERT_EQ(TheQuendAMG().ReadGeometryContours(closed.s), 0);
    // LoadWells is not called here, so the empty well table is made by hand with its record size.
    closed.s.wells.New(sizeof(WellRecord));
    EXPECT_DOUBLE_EQ(TheQuendAMG().ComputeMinimalSize(closed.s, Switches(0, 0, 0, 1)), 1.3 * 3.0);
}

TEST(GeneratorInput, ABoundaryDistanceAndANegativeWellSize) {
    GeneratorInputs in;
    in.Geometry(Box(0, 0, 100, 40));
    in.Well(50, 8, 100);
    // Were the negative size taken as an offer, the last expectation would give -3 instead of 100.
    in.Well(80, 20, -3);  // not a size: offers nothing
    AQuendAMG& g = TheQuendAMG();
    ASSERT_EQ(g.ReadGeometryContours(in.s), 0);
    ASSERT_EQ(g.LoadWells(in.s), 0);
    // The joined boundary is the outline alone.
    in.s.boundaryPoints.New(sizeof(MeshPoint));
    // The closing vertex is copied too, so the joined boundary has all four sides. The well at
    // (50,8) is 8 from the bottom one and offers 2, less than the 5 of the well 20 away.
    for (std::int32_t k = 0; k < in.s.ContourPointCount(0); ++k) in.s.boundaryPoints.Append(in.s.ContourPoint(0, k));
    in.s.boundaryPointCount = in.s.boundaryPoints.Count();
    EXPECT_DOUBLE_EQ(g.ComputeMinimalSize(in.s, Switches(0, 1, 0, 0)), 0.25 * 8.0);
    EXPECT_DOUBLE_EQ(g.ComputeMinimalSize(in.s, Switches(0, 0, 0, 0)), 100.0);
}

TEST(GeneratorInput, ACancelEndsTheMinimalSizeWithTheTablesFreed) {
    GeneratorInputs in;
    in.Geometry(Box(0, 0, 100, 40));
    in.Well(50, 20, 1);
    AQuendAMG& g = TheQuendAMG();
    // Tables exist before the cancel, so finding none afterwards means that they were freed.
    ASSERT_EQ(g.AllocateArrays(in.s), 0);
    ASSERT_EQ(g.ReadGeometryContours(in.s), 0);
    ASSERT_EQ(g.LoadWells(in.s), 0);
    gAbortRequested = 1;
    const double r = g.ComputeMinimalSize(in.s, Switches(1, 1, 1, 1));
    // The flag is global; left set, it would cancel later tests in the same process.
    gAbortRequested = 0;
    EXPECT_EQ(r, -9.0);
    EXPECT_FALSE(in.s.HoldsAnyTable());
}

TEST(GeneratorInput, PointsOnOpenContours) {
    GeneratorInputs in;
    in.Geometry(Box(0, 0, 10, 10));
    in.Geometry(APolygon{{2, 2}, {8, 2}});
    AQuendAMG& g = TheQuendAMG();
    // No contour has been read into the state, so the answer comes from the input's geometry list.
    EXPECT_EQ(g.IsOnOpenContour(in.s, {5, 2}), 1);
    EXPECT_EQ(g.IsOnOpenContour(in.s, {5, 0}), 0) << "the closed outline does not count";
    EXPECT_EQ(g.IsOnOpenContour(in.s, {5, 3}), 0);
}

}  // namespace
