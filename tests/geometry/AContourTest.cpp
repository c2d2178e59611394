/*
 * Checks a contour's area, length, orientation, distances and relation codes on small shapes whose
 * answers can be worked out by hand. Box supplies the closed squares, while open lines and a
 * single point cover the kinds without an inside. The distance and relation tests run tables
 * through several methods that answer one question, so a row also fails when two of them disagree.
 */
#include <gtest/gtest.h>

#include <vector>

#include "geometry/AContour.h"

namespace {

// The first corner is repeated at the end, which closes the polygon; the corners run
// counterclockwise as long as x0 < x1 and y0 < y1.
APolygon Box(double x0, double y0, double x1, double y1) {
    return APolygon{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
}

TEST(AContourTest, MeasuresAndOrientation) {
    AContour clockwise(APolygon{{0, 0}, {0, 2}, {3, 2}, {3, 0}, {0, 0}});
    EXPECT_TRUE(clockwise.IsClosed());
    EXPECT_DOUBLE_EQ(clockwise.Area(), 6.0);
    // The corners go up the y axis first, so they run clockwise: the first call turns them and
    // returns true, the second finds nothing to turn.
    EXPECT_TRUE(clockwise.MakeCounterClockwise());
    EXPECT_FALSE(clockwise.MakeCounterClockwise());
    EXPECT_TRUE(clockwise.GetPolygon().IsCounterClockwise());
    // Without a repeated first point there is no area and nothing to turn, but still a length: 4 +
    // 3 = 7.
    AContour open(APolygon{{0, 0}, {4, 0}, {4, 3}});
    EXPECT_FALSE(open.IsClosed());
    EXPECT_EQ(open.Area(), 0.0);
    EXPECT_FALSE(open.MakeCounterClockwise());
    EXPECT_DOUBLE_EQ(open.Length(), 7.0);
    AContour point(ARealPoint(1, 2));
    EXPECT_TRUE(point.IsPoint());
    EXPECT_FALSE(point.IsClosed());
    EXPECT_EQ(point.GetParent(), nullptr);
}

TEST(AContourTest, SignedDistances) {
    AContour square(Box(0, 0, 4, 4));
    AContour line(APolygon{{0, 0}, {4, 0}});
    struct Case {
        const AContour* contour;
        ARealPoint p;
        double distance;
        double signedDistance;
    };
    // The sign is negative inside a closed contour: (1, 2) is 1 from the side x = 0, hence -1. The
    // open line has no inside, so points on both sides of it get positive distances.
    const std::vector<Case> cases = {
        {&square, {1, 2}, 1, -1},  {&square, {6, 2}, 2, 2}, {&square, {4, 1}, 0, 0},
        {&square, {0, 0}, 0, 0},   {&line, {1, 2}, 2, 2},   {&line, {1, -3}, 3, 3},
    };
    for (const Case& c : cases) {
        int edge = -1;
        double position = -1;
        EXPECT_DOUBLE_EQ(c.contour->Distance(c.p, false), c.distance) << c.p.x << " " << c.p.y;
        EXPECT_DOUBLE_EQ(c.contour->Distance(c.p, true, &edge, &position), c.signedDistance) << c.p.x << " " << c.p.y;
        EXPECT_GE(edge, 0);
        // Squaring keeps the sign, so the expected value is d * |d|: -1 stays -1 and 2 becomes 4.
        EXPECT_DOUBLE_EQ(c.contour->SquaredDistance(c.p, true, 0.0),
                         c.signedDistance * (c.signedDistance < 0 ? -c.signedDistance : c.signedDistance));
        // Scaled with a unit scale: the same.
        EXPECT_DOUBLE_EQ(c.contour->ScaledDistance(c.p, {1, 1}, true, 0.0), c.signedDistance);
    }
    // Beyond a positive limit the squared distance comes back unsigned.
    EXPECT_GT(square.SquaredDistance({20, 2}, true, 1.0), 1.0);
    EXPECT_LT(square.SquaredDistance({1, 2}, true, 100.0), 0.0);
    // y scaled by 2 / 1: a point 1 above the line counts 2 away.
    EXPECT_DOUBLE_EQ(line.ScaledDistance({2, 1}, {2, 1}, false, 0.0), 2.0);
}

TEST(AContourTest, ClassificationCodes) {
    AContour outer(Box(0, 0, 10, 10));
    AContour inner(Box(2, 2, 4, 4));
    AContour crossing(Box(8, 8, 12, 12));
    AContour apart(Box(20, 0, 22, 2));
    // The codes say what a is to b, so exchanging inner and outer turns kInside into kContains.
    struct Relation {
        const AContour* a;
        const AContour* b;
        int contour;
        int firstVertex;
    };
    const std::vector<Relation> relations = {
        {&inner, &outer, AContour::kInside, AContour::kInside},
        {&outer, &inner, AContour::kContains, AContour::kContains},
        // The first-vertex test sees only the crossing square's first corner.
        {&outer, &crossing, AContour::kCrossing, AContour::kContains},
        {&outer, &apart, AContour::kApart, AContour::kApart},
    };
    for (const Relation& r : relations) {
        EXPECT_EQ(r.a->RelationToContour(*r.b), r.contour) << r.contour;
        EXPECT_EQ(r.a->RelationToPolygon(r.b->GetPolygon()), r.contour) << r.contour;
        EXPECT_EQ(r.a->FirstVertexRelation(*r.b), r.firstVertex) << r.contour;
        EXPECT_EQ(r.a->FirstVertexRelation(r.b->GetPolygon()), r.firstVertex) << r.contour;
    }
    int edge = -1;
    double position = -1;
    EXPECT_EQ(outer.ClassifyPoint({0, 0}), AContour::kOnVertex);
    EXPECT_EQ(outer.ClassifyPoint({10, 5}, &edge, &position), AContour::kOnEdge);
    // The side from (10, 0) to (10, 10) is the second one and is reported as 2; y = 5 lies
    // half-way along it.
    EXPECT_EQ(edge, 2);
    EXPECT_DOUBLE_EQ(position, 0.5);
    EXPECT_EQ(outer.ClassifyPoint({5, 5}), AContour::kPointInside);
    EXPECT_EQ(outer.ClassifyPoint({15, 5}), AContour::kPointOutside);
    EXPECT_EQ(outer.ClassifySegment(ARealSegment({1, 1}, {2, 2})), AContour::kSegmentInside);
    EXPECT_EQ(outer.ClassifySegment(ARealSegment({11, 1}, {12, 2})), AContour::kSegmentOutside);
    // One end inside and one outside counts as touching.
    EXPECT_EQ(outer.ClassifySegment(ARealSegment({5, 5}, {15, 5})), AContour::kSegmentTouches);
}

}  // namespace
