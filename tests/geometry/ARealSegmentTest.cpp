/*
 * Pins down the integer codes and numeric results of the segment type, mostly through tables of
 * named cases. The intersection, ray and containment tests centre on the tolerance: by default it
 * is one millionth scaled by the segment's extent, and a tolerance passed in replaces it. The
 * later tests show that the line coefficients have a state: EnsureLine can normalize them, and the
 * same query then gives a different number.
 */
#include "geometry/ARealSegment.h"

#include <gtest/gtest.h>

namespace {

ARealSegment S(double x1, double y1, double x2, double y2) { return {x1, y1, x2, y2}; }

struct IntersectCase {
    const char* name;
    ARealSegment a, b;
    // In the table below 0 means no meeting, 1 that the end of a meets the start of b, 2 another
    // touch at an end, 3 a proper crossing and 4 a collinear overlap.
    int expected;
};

TEST(ARealSegmentTest, IntersectCodes) {
    // The same distance can give different codes. A crossing line that misses the end by 5e-7
    // still touches (2), but a collinear piece starting 5e-7 after the end does not (0). The 3e9
    // coordinates exceed a 32-bit signed integer, so they show that the result does not depend on
    // such a range.
    const IntersectCase cases[] = {
        {"end meets start", S(0, 0, 1, 0), S(1, 0, 1, 1), 1},
        {"start meets end", S(1, 0, 1, 1), S(0, 0, 1, 0), 2},
        {"proper crossing", S(0, 0, 2, 2), S(0, 2, 2, 0), 3},
        {"collinear overlap", S(0, 0, 2, 2), S(1, 1, 3, 3), 4},
        {"collinear chained", S(0, 0, 2, 2), S(2, 2, 3, 3), 1},
        {"collinear apart", S(0, 0, 2, 2), S(3, 3, 4, 4), 0},
        {"opposite directions overlap", S(0, 0, 2, 0), S(3, 0, 1, 0), 4},
        {"T at a middle", S(0, 0, 2, 0), S(1, 0, 1, 1), 2},
        // Crossing point 1e-7 from an end: inside the tolerance 1e-6.
        {"crossing within tol of end", S(0, 0, 1, 0), S(1 - 1e-7, -1, 1 - 1e-7, 1), 2},
        {"crossing beyond tol of end", S(0, 0, 1, 0), S(1 - 1e-5, -1, 1 - 1e-5, 1), 3},
        {"near miss within tol", S(0, 0, 1, 0), S(1 + 5e-7, -1, 1 + 5e-7, 1), 2},
        {"miss beyond tol", S(0, 0, 1, 0), S(1 + 2e-6, -1, 1 + 2e-6, 1), 0},
        // Collinear pieces: a gap is never bridged, a short overlap is an end.
        {"collinear gap within tol", S(0, 0, 1, 0), S(1 + 5e-7, 0, 2, 0), 0},
        {"collinear overlap within tol", S(0, 0, 1, 0), S(1 - 5e-7, 0, 2, 0), 1},
        {"parallel beyond tol", S(0, 0, 1, 0), S(0, 1e-5, 1, 1e-5), 0},
        {"parallel within tol", S(0, 0, 1, 0), S(0, 5e-7, 1, 5e-7), 4},
        {"outside the integer range", S(3e9, 0, 3e9 + 2, 2), S(3e9, 2, 3e9 + 2, 0), 3},
    };
    for (const IntersectCase& c : cases) {
        EXPECT_EQ(c.a.Intersect(c.b), c.expected) << c.name;
    }
}

TEST(ARealSegmentTest, IntersectWithAGivenTolerance) {
    // A tolerance of 0.1 makes a crossing 0.05 from the end a touch.
    EXPECT_EQ(S(0, 0, 1, 0).Intersect(S(0.95, -1, 0.95, 1), 0.1), 2);
    // The crossing is 0.05 from the end, more than 0.01, so it counts as a proper one.
    EXPECT_EQ(S(0, 0, 1, 0).Intersect(S(0.95, -1, 0.95, 1), 0.01), 3);
}

// The ray runs from p towards positive x: 0 means it crosses the segment, 1 that p lies on it, 2
// no crossing. The upper end counts and the lower does not, so a vertex between two rising edges
// is counted once: for (1, -1), (1, 0), (1, 1) at height 0 the first edge gives 0 and the second
// 2. A horizontal edge ahead gives 2.
TEST(ARealSegmentTest, RayCrossingCodes) {
    struct Case {
        const char* name;
        ARealPoint p;
        ARealSegment s;
        int expected;
    };
    // The segment from (0, 0) to (10, 1) has a tolerance of about 1e-5, so a height of 1.000005 is
    // inside the band. Only the point at x = 10 is also near the upper end and gets 1; at x = 1 it
    // is 9 units away and gets 2.
    const Case cases[] = {
        {"lower end at ray height", {0, 0}, S(1, 0, 1, 1), 2},
        {"upper end at ray height", {0, 0}, S(1, -1, 1, 0), 0},
        {"segment behind", {0, 0}, S(-1, -1, -1, 1), 2},
        {"on the segment", {1, 0.5}, S(1, 0, 1, 1), 1},
        {"within tol right", {1 + 5e-7, 0.5}, S(1, 0, 1, 1), 1},
        {"within tol left", {1 - 5e-7, 0.5}, S(1, 0, 1, 1), 1},
        {"beyond tol right", {1 + 2e-6, 0.5}, S(1, 0, 1, 1), 2},
        {"beyond tol left", {1 - 2e-6, 0.5}, S(1, 0, 1, 1), 0},
        {"above beyond tol", {0, 1 + 2e-6}, S(1, 0, 1, 1), 2},
        {"slanted ahead", {0.5, 1}, S(0, 0, 2, 2), 0},
        {"slanted behind", {1.5, 1}, S(0, 0, 2, 2), 2},
        {"slanted on", {1, 1}, S(0, 0, 2, 2), 1},
        {"horizontal on", {0.5, 0}, S(0, 0, 1, 0), 1},
        {"horizontal ahead", {-1, 0}, S(0, 0, 1, 0), 2},
        {"lower vertex itself", {1, 0}, S(1, 0, 2, 1), 2},
        // Within the band of the segment's tolerance above its upper end,
        // but far from it: the line goes on there, the segment does not.
        {"just above the upper end's level", {1, 1.000005}, S(0, 0, 10, 1), 2},
        {"just below the lower end's level", {1, -0.000005}, S(0, 0, 10, 1), 2},
        {"just above the upper end itself", {10, 1.000005}, S(0, 0, 10, 1), 1},
        // 0.4 mm either side of a 3 m edge at map coordinates.
        {"map coordinates, left of the edge",
         {500569.60964887292 - 8e-4, 5700437.0971799986},
         S(500569.31132579007, 5700437.0619402947, 500572.29055661836, 5700437.4143373324), 0},
        {"map coordinates, right of the edge",
         {500569.60964887292, 5700437.0971799986},
         S(500569.31132579007, 5700437.0619402947, 500572.29055661836, 5700437.4143373324), 2},
    };
    for (const Case& c : cases) EXPECT_EQ(c.s.RayCrossing(c.p), c.expected) << c.name;
}

TEST(ARealSegmentTest, ContainsPointTreatsExactlyOneMillionthAsTheDefault) {
    ARealSegment s = S(0, 0, 1000, 0);
    EXPECT_EQ(s.ContainsPoint({500, 5e-4}, 1e-6), 1);  // 1e-3 of the extent
    // Only the exact value 1e-6 is scaled by the extent, to 1e-3 here. This slightly larger one is
    // taken as an absolute distance, and 5e-4 is far outside it.
    EXPECT_EQ(s.ContainsPoint({500, 5e-4}, 1.0000001e-6), 0);
    EXPECT_EQ(s.ContainsPoint({500, 5e-4}), 1);
    EXPECT_EQ(s.ContainsPoint({1000.0009, 0}), 1);
    EXPECT_EQ(s.ContainsPoint({1000.0011, 0}), 0);
    // A segment of no length has no tolerance of its own.
    EXPECT_EQ(S(1, 1, 1, 1).ContainsPoint({1, 1}), 0);
    // A tolerance given explicitly is not scaled, so it also works where the extent is zero.
    EXPECT_EQ(S(1, 1, 1, 1).ContainsPoint({1, 1}, 0.5), 1);
}

TEST(ARealSegmentTest, Distances) {
    EXPECT_DOUBLE_EQ(S(0, 0, 1, 0).SquaredDistanceTo({2, 1}), 2);   // beyond P2
    EXPECT_DOUBLE_EQ(S(0, 0, 1, 0).SquaredDistanceTo({-1, 1}), 2);  // beyond P1
    EXPECT_DOUBLE_EQ(S(0, 0, 1, 0).SquaredDistanceTo({0.5, 2}), 4);
    EXPECT_DOUBLE_EQ(S(1, 1, 1, 1).SquaredDistanceTo({4, 5}), 25);
    // The direction (3, 4) is perpendicular to (4, -3), so the nearest point of the line is the
    // origin, 5 away.
    EXPECT_DOUBLE_EQ(S(0, 0, 3, 4).DistanceToLine({4, -3}), 5);
    EXPECT_DOUBLE_EQ(S(0, 0, 3, 4).SquaredLength(), 25);
}

TEST(ARealSegmentTest, LineValueFollowsTheCurrentScaleOfTheCoefficients) {
    ARealSegment s = S(0, 0, 3, 4);
    ARealSegment at = S(4, -3, 9, 9);
    // The value is taken at the first point of the argument, (4, -3): 4 * 4 + 3 * 3 = 25, the
    // distance 5 times the length 5. Normalizing divides the length out and leaves 5.
    EXPECT_DOUBLE_EQ(s.LineValueAt(at), 25);
    s.EnsureLine(ARealSegment::kLine | ARealSegment::kNormalized);
    EXPECT_DOUBLE_EQ(s.LineValueAt(at), 5);
    ARealPoint p = S(0, 0, 2, 2).LineIntersection(S(0, 2, 2, 0));
    EXPECT_DOUBLE_EQ(p.x, 1);
    EXPECT_DOUBLE_EQ(p.y, 1);
}

TEST(ARealSegmentTest, NormalisingMakesIsParallelCompareTheSine) {
    ARealSegment a = S(0, 0, 1000, 0);
    ARealSegment b = S(0, 0, 1000, 0.5);  // sine about 5e-4
    EXPECT_EQ(a.IsParallel(b, 0.03), 0);  // raw cross product 500 > 9e-4
    // Both lines must be normalized: dividing 500 by the two lengths of about 1000 gives 5e-4,
    // which is under 9e-4, the square of 0.03.
    a.EnsureLine(ARealSegment::kLine | ARealSegment::kNormalized);
    b.EnsureLine(ARealSegment::kLine | ARealSegment::kNormalized);
    EXPECT_EQ(a.IsParallel(b, 0.03), 1);
    EXPECT_EQ(a.CompareLines(S(5, 5, 6, 6), 1e-6), 1);
}

TEST(ARealSegmentTest, OverlapLengthAndDirection) {
    EXPECT_DOUBLE_EQ(S(0, 0, 2, 0).OverlapLength(S(1, 0, 3, 0)), 1);
    // The second segment runs backwards; its span 1 to 3 still counts as a positive overlap of 2.
    EXPECT_DOUBLE_EQ(S(0, 0, 4, 0).OverlapLength(S(3, 0, 1, 0)), 2);
    EXPECT_DOUBLE_EQ(S(0, 0, 1, 0).OverlapLength(S(2, 0, 3, 0)), 0);
    struct Case {
        ARealSegment s;
        int descending;
    };
    // The x coordinates decide first, and y only when they are equal. A segment of no length
    // counts as descending.
    for (const Case& c : {Case{S(1, 0, 0, 0), 1}, Case{S(0, 0, 1, 0), 0}, Case{S(0, 1, 0, 0), 1},
                          Case{S(0, 0, 0, 0), 1}, Case{S(0, 0, 0, 1), 0}}) {
        EXPECT_EQ(c.s.IsDescending(), c.descending) << c.s.X1() << "," << c.s.Y1();
    }
}

TEST(ARealSegmentTest, IntegerRangeOfLargeCoordinatesNeverRejects) {
    // One coordinate beyond the integer range opens both bounds, even though the other end is only
    // 5. A quick comparison of bounds then cannot rule the segment out.
    ARealSegment s = S(-3e9, 0, 5, 0);
    s.EnsureLine(ARealSegment::kIntegerRange);
    EXPECT_EQ(s.IntegerXMin(), -2147483647);
    EXPECT_EQ(s.IntegerXMax(), 2147483647);
    // Within range both halves go upwards, as floor(v + 0.5) would give: -1.5 becomes -1 and 2.5
    // becomes 3.
    ARealSegment t = S(-1.5, 0, 2.5, 0);
    t.EnsureLine(ARealSegment::kIntegerRange);
    EXPECT_EQ(t.IntegerXMin(), -1);
    EXPECT_EQ(t.IntegerXMax(), 3);
}

}  // namespace
