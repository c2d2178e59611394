#include "geometry/APolygon.h"
#include "geometry/AXformMatrix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

APolygon UnitSquare() { return APolygon{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}; }

TEST(APolygonTest, UnitSquareMeasures) {
    APolygon s = UnitSquare();
    EXPECT_EQ(s.IsClosed(), 1);
    EXPECT_EQ(s.IsCounterClockwise(), 1);
    EXPECT_DOUBLE_EQ(s.Area(), 1.0);
    EXPECT_DOUBLE_EQ(s.Length(), 4.0);
    EXPECT_EQ(s.InteriorPoint(), ARealPoint(0.5, 0.5));
    EXPECT_EQ(s.ClassifyPoint(s.InteriorPoint()), APolygon::kInside);
    EXPECT_EQ(s.Bounds(), ARealRect(0, 0, 1, 1));
    EXPECT_EQ(s.IsSimple(), 1);
}

TEST(APolygonTest, ClockwiseSquareIsTurnedOnce) {
    APolygon s{{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}};
    EXPECT_DOUBLE_EQ(s.Area(), -1.0);
    EXPECT_EQ(s.IsCounterClockwise(), 0);
    EXPECT_EQ(s.MakeCounterClockwise(), 1);
    EXPECT_DOUBLE_EQ(s.Area(), 1.0);  // the cached area went with the change
    EXPECT_EQ(s.IsCounterClockwise(), 1);
    EXPECT_EQ(s.MakeCounterClockwise(), 0);
    EXPECT_EQ(s.GetVertex(1), ARealPoint(1, 0));
}

// A polygon whose last vertex only comes near the first (closed within the
// tolerance of its size) has that vertex as a corner of its own: the
// polygon and its reverse have opposite orientations, so that making one
// counter-clockwise and reversing it never turns it again.  So too for a
// polygon with a spike at its leftmost vertex.
TEST(APolygonTest, NearlyClosedPolygonAndItsReverseHaveOppositeOrientations) {
    const std::vector<std::vector<ARealPoint>> shapes = {
        // Tall and thin: the last vertex lies 20 from the first, well
        // within a height of 2e11.
        {{0, 25}, {0, 211111111111}, {10, 20}, {20, 19}},
        {{20, 19}, {10, 20}, {0, 211111111111}, {0, 25}},
        // An ordinary square whose last vertex misses the first by 1e-9.
        {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 1e-9}},
        // A spike at the leftmost corner: both its neighbours lie on one
        // ray from it, so the turn there says nothing.
        {{20, 20}, {21, 211111111111}, {21, 20}, {0, 20}},
        {{0, 0}, {2, 0}, {3, 3}, {4, 0}, {0, 0}},
        {{0, 0}, {4, 0}, {3, 3}, {2, 0}, {0, 0}},
    };
    for (const std::vector<ARealPoint>& vertices : shapes) {
        APolygon polygon;
        for (const ARealPoint& p : vertices) polygon.AppendVertex(p);
        ASSERT_EQ(polygon.IsClosed(), 1);
        APolygon reversed = polygon;
        reversed.Reverse();
        EXPECT_NE(polygon.IsCounterClockwise(), reversed.IsCounterClockwise()) << vertices[1].y;
        EXPECT_EQ(polygon.IsCounterClockwise(), polygon.Area() > 0.0 ? 1 : 0) << vertices[1].y;
        polygon.MakeCounterClockwise();
        reversed.MakeCounterClockwise();
        EXPECT_EQ(polygon.GetVertex(0), reversed.GetVertex(0)) << vertices[1].y;
    }
}

// The leftmost vertex may be a straight vertex of a vertical edge, or
// doubled: the turn is taken at the leftmost corner between neighbours that
// differ from it.
TEST(APolygonTest, OrientationSkipsStraightAndDoubledLeftmostVertices) {
    struct Case {
        const char* name;
        APolygon p;
    };
    const Case cases[] = {
        {"straight leftmost vertex", APolygon{{0, 0.5}, {0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0.5}}},
        {"doubled leftmost vertex", APolygon{{0, 0}, {0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}},
        {"doubled at the wrap", APolygon{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}, {0, 0}}},
        {"straight and doubled", APolygon{{0, 0.5}, {0, 0.5}, {0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0.5}}},
    };
    for (const Case& c : cases) {
        APolygon p = c.p;
        ASSERT_DOUBLE_EQ(p.Area(), 1.0) << c.name;
        EXPECT_EQ(p.IsCounterClockwise(), 1) << c.name;
        EXPECT_EQ(p.MakeCounterClockwise(), 0) << c.name;
        EXPECT_DOUBLE_EQ(p.IntersectionArea(UnitSquare()), 1.0) << c.name;
        p.Reverse();
        EXPECT_EQ(p.IsCounterClockwise(), 0) << c.name;
        EXPECT_EQ(p.MakeCounterClockwise(), 1) << c.name;
        EXPECT_DOUBLE_EQ(p.Area(), 1.0) << c.name;
    }
}

// A ring closed within the tolerance but not exactly keeps its closing edge
// in the area: a 10 km outline at map coordinates with a 1 mm gap.
TEST(APolygonTest, AreaTakesInTheClosingGap) {
    const double x = 500000.25;
    const double y = 5700000.75;
    const double side = 2500;
    const double gap = 0.001;
    APolygon p{{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}, {x + gap, y}};
    ASSERT_EQ(p.IsClosed(), 1);
    // The shoelace sum with the closing edge from (gap, 0) back to (0, 0).
    EXPECT_NEAR(p.Area(), side * side - side * gap / 2, 1e-6);
}

TEST(APolygonTest, SamplingAlongNonFiniteVerticesListsTheStartVertexOnly) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const APolygon& p : {APolygon{{0, 0}, {inf, 0}, {1, 1}, {0, 0}},
                              APolygon{{0, 0}, {nan, 0}, {1, 1}, {0, 0}},
                              APolygon{{0, 0}, {10, nan}, {20, 0}}}) {
        ASortedBlock indices;
        p.SampleIndices(indices, 0.1);
        ASSERT_EQ(indices.Count(), 1);
        EXPECT_GE(indices[0], 0);
        EXPECT_LT(indices[0], p.VertexCount());
    }
}

TEST(APolygonTest, OpenPolylinesAreNeverTurned) {
    APolygon open{{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    EXPECT_EQ(open.IsClosed(), 0);
    EXPECT_DOUBLE_EQ(open.Area(), 0.0);
    EXPECT_EQ(open.MakeCounterClockwise(), 0);
}

TEST(APolygonTest, InteriorPointOfConcaveQuadrilateralsLiesInside) {
    // The reflex corner is vertex 2; the diagonal from it lies inside.
    APolygon ccw{{0, 0}, {4, 0}, {1, 1}, {0, 4}, {0, 0}};
    EXPECT_EQ(ccw.InteriorPoint(), ARealPoint(0.5, 0.5));
    EXPECT_EQ(ccw.ClassifyPoint(ccw.InteriorPoint()), APolygon::kInside);
    // Given clockwise, starting next to the reflex corner: the first flagged
    // corner is then a convex one whose diagonal runs outside.
    APolygon cw{{4, 0}, {0, 0}, {0, 4}, {1, 1}, {4, 0}};
    ASSERT_LT(cw.Area(), 0);
    EXPECT_EQ(cw.InteriorPoint(), ARealPoint(0.5, 0.5));
    EXPECT_EQ(cw.ClassifyPoint(cw.InteriorPoint()), APolygon::kInside);
    // An L-shaped hexagon uses the centroid.
    APolygon l{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}, {0, 0}};
    ARealPoint c = l.InteriorPoint();
    EXPECT_NEAR(c.x, 5.0 / 6.0, 1e-12);
    EXPECT_NEAR(c.y, 5.0 / 6.0, 1e-12);
    EXPECT_EQ(l.ClassifyPoint(c), APolygon::kInside);
}

TEST(APolygonTest, ClosingNeedsARepeatedFirstVertexWithinTolerance) {
    EXPECT_EQ((APolygon{{0, 0}, {1, 0}, {0, 1}, {0, 0}}).IsClosed(), 1);
    APolygon three{{0, 0}, {1, 0}, {0, 1}};
    EXPECT_EQ(three.IsClosed(), 0);
    EXPECT_DOUBLE_EQ(three.Area(), 0.0);
    EXPECT_EQ(three.InteriorPoint(), ARealPoint(0, 0));
    // Extent 1 + 1: the tolerance is 2e-6.
    EXPECT_EQ((APolygon{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {1e-7, 0}}).IsClosed(), 1);
    EXPECT_EQ((APolygon{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {3e-6, 0}}).IsClosed(), 0);
    APolygon s = UnitSquare();
    ASSERT_EQ(s.IsClosed(), 1);
    s.Clear();
    EXPECT_EQ(s.IsClosed(), 0);
    EXPECT_EQ(s.VertexCount(), 0);
}

TEST(APolygonTest, VertexEditsInvalidateTheCaches) {
    APolygon s = UnitSquare();
    ASSERT_DOUBLE_EQ(s.Area(), 1.0);
    s.SetVertex(2, {2, 2});
    EXPECT_DOUBLE_EQ(s.Area(), 2.0);
    s.RemoveLastVertex();
    EXPECT_EQ(s.IsClosed(), 0);
    s.InsertVertex({0, 0}, -1);
    EXPECT_EQ(s.IsClosed(), 1);
    s.InsertVertex({0.5, -1}, 1);
    EXPECT_DOUBLE_EQ(s.Area(), 2.5);
    s.RemoveVertex(1);
    EXPECT_DOUBLE_EQ(s.Area(), 2.0);
    APolygon copy = s;
    EXPECT_DOUBLE_EQ(copy.Area(), 2.0);
    copy = UnitSquare();
    EXPECT_DOUBLE_EQ(copy.Area(), 1.0);
}

TEST(APolygonTest, BoundsFromTheCachesMatchTheVertices) {
    APolygon empty;
    EXPECT_EQ(empty.Bounds(), ARealRect(0, 0, 0, 0));
    std::mt19937 random(11);
    std::uniform_real_distribution<double> coordinate(-50, 50);
    for (int n = 1; n < 12; ++n) {
        APolygon p;
        double xmin = 1e9, xmax = -1e9, ymin = 1e9, ymax = -1e9;
        for (int i = 0; i < n; ++i) {
            ARealPoint v(coordinate(random), coordinate(random));
            p.AppendVertex(v);
            xmin = std::min(xmin, v.x);
            xmax = std::max(xmax, v.x);
            ymin = std::min(ymin, v.y);
            ymax = std::max(ymax, v.y);
        }
        EXPECT_EQ(p.Bounds(), ARealRect(xmin, ymin, xmax - xmin, ymax - ymin)) << n;
    }
}

TEST(APolygonTest, DistancesAndNearestVertex) {
    APolygon s = UnitSquare();
    int edge = -1;
    double fraction = -1;
    EXPECT_DOUBLE_EQ(s.SquaredDistanceToPoint({0.25, -2}, 0, &edge, &fraction), 4.0);
    EXPECT_EQ(edge, 1);  // edges are named by their end vertex
    EXPECT_DOUBLE_EQ(fraction, 0.25);
    // Nearest to a vertex: the first edge reaching that distance wins.
    EXPECT_DOUBLE_EQ(s.SquaredDistanceToPoint({2, 2}, 0, &edge, &fraction), 2.0);
    EXPECT_EQ(edge, 2);
    EXPECT_DOUBLE_EQ(s.DistanceToPoint({3, 0.75}, &edge, &fraction), 2.0);
    EXPECT_EQ(edge, 2);
    EXPECT_DOUBLE_EQ(fraction, 0.75);
    // A limit below the squared gap to the box answers at once.
    edge = 99;
    EXPECT_DOUBLE_EQ(s.SquaredDistanceToPoint({5, 0.5}, 1.0, &edge, &fraction), 2.0);
    EXPECT_EQ(edge, 99);
    EXPECT_DOUBLE_EQ(s.SquaredDistanceToPoint({5, 0.5}, 100.0), 16.0);
    // Scaled: y differences count sx / sy = 2 times.
    EXPECT_DOUBLE_EQ(s.SquaredDistanceToPointScaled({0.5, 3}, {2, 1}, &edge, &fraction), 16.0);
    EXPECT_EQ(edge, 3);
    EXPECT_EQ(s.NearestVertex({0.9, 0.8}), 2);
    EXPECT_EQ(s.NearestVertex({0.5, 0}), 0);  // tie between vertices 0 and 1
    EXPECT_EQ(APolygon().NearestVertex({1, 1}), 0);
    EXPECT_EQ(s.NearestVertexScaled({0.6, 0.45}, {1, 10}), 1);
}

TEST(APolygonTest, AnglesAtCorners) {
    APolygon concave{{0, 0}, {4, 0}, {1, 1}, {0, 4}, {0, 0}};
    int flag = -1;
    EXPECT_NEAR(concave.CosAngleAt(0, flag), 0.0, 1e-12);
    EXPECT_EQ(flag, 0);
    concave.CosAngleAt(2, flag);
    EXPECT_EQ(flag, 1);
    EXPECT_GT(concave.AngleAt(2), kPi);
    EXPECT_NEAR(concave.AngleAt(0), kPi / 2, 1e-12);
    // The smallest unflagged angle and the reflex angle.
    EXPECT_NEAR(concave.AngleOfMaxCosine(), concave.AngleAt(1), 1e-12);
    EXPECT_NEAR(concave.AngleOfMinCosine(), concave.AngleAt(2), 1e-12);
    int found = 0;
    concave.MinCosineFlaggedFirst(found);
    EXPECT_EQ(found, 1);
    EXPECT_NEAR(UnitSquare().AngleOfMinCosine(), kPi / 2, 1e-12);
    // A straight vertex and a doubled one give -1.
    APolygon straight{{0, 0}, {1, 0}, {2, 0}, {2, 0}, {3, 5}};
    EXPECT_DOUBLE_EQ(straight.CosAngleAt(1, flag), -1.0);
    EXPECT_DOUBLE_EQ(straight.CosAngleAt(2, flag), -1.0);
}

TEST(APolygonTest, SampleIndicesSpreadAroundTheStartVertex) {
    APolygon square{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    ASortedBlock indices;
    square.SampleIndices(indices, 5.0);  // one step is longer than the polygon
    ASSERT_EQ(indices.Count(), 1);
    EXPECT_EQ(indices[0], 2);  // the highest vertex
    square.SampleIndices(indices, 1.0);  // length 40, steps of 10: c = 4
    ASSERT_EQ(indices.Count(), 5);
    EXPECT_EQ(indices[0], 2);
    for (int i : indices) {
        EXPECT_GE(i, 0);
        EXPECT_LT(i, square.VertexCount());
    }
    // An open polyline starts near its middle and stops at its ends.
    APolygon line{{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}};
    line.SampleIndices(indices, 0.5);
    EXPECT_EQ(indices[0], 1);
    for (int i : indices) {
        EXPECT_GE(i, 0);
        EXPECT_LT(i, line.VertexCount());
    }
}

// Every edge whose intervals meet a segment's box must be a candidate.
TEST(APolygonTest, EdgeIndicesNearHoldEveryEdgeNearTheSegment) {
    std::mt19937 random(5);
    std::uniform_int_distribution<int> grid(-20, 20);
    for (int trial = 0; trial < 300; ++trial) {
        APolygon p;
        int n = 2 + trial % 30;
        for (int i = 0; i < n; ++i) p.AppendVertex({double(grid(random)), double(grid(random))});
        ARealSegment s(ARealPoint(grid(random), grid(random)), ARealPoint(grid(random), grid(random)));
        ASortedBlock near;
        p.EdgeIndicesNear(s, near);
        for (int i = 1; i < near.Count(); ++i) ASSERT_LT(near[i - 1], near[i]);
        double sx0 = std::min(s.X1(), s.X2()), sx1 = std::max(s.X1(), s.X2());
        double sy0 = std::min(s.Y1(), s.Y2()), sy1 = std::max(s.Y1(), s.Y2());
        for (int k = 1; k < n; ++k) {
            ARealPoint a = p.GetVertex(k - 1);
            ARealPoint b = p.GetVertex(k);
            bool meets = std::min(a.x, b.x) <= sx1 && std::max(a.x, b.x) >= sx0 &&
                         std::min(a.y, b.y) <= sy1 && std::max(a.y, b.y) >= sy0;
            if (meets) {
                ASSERT_GE(near.FindSorted(k), 0) << "trial " << trial << " edge " << k;
            }
        }
    }
}

// The edge caches hold both ends of every edge in (coordinate, id) order,
// ties included: lattice vertices share coordinates, at map coordinates too,
// and negative coordinates and -0 sort among the rest.
TEST(APolygonTest, EdgeCachesAreInCoordinateAndIdOrder) {
    std::mt19937 random(3);
    std::uniform_int_distribution<int> grid(-6, 6);
    for (double offset : {0.0, 5700000.0}) {
        for (int trial = 0; trial < 50; ++trial) {
            APolygon p;
            int n = 2 + trial;
            for (int i = 0; i < n; ++i) {
                double x = grid(random);
                p.AppendVertex({x == 0 ? -0.0 : x + offset, grid(random) + offset});
            }
            for (const ASortedRecordBlock* cache : {&p.XEdgeCache(), &p.YEdgeCache()}) {
                ASSERT_EQ(cache->Count(), 2 * (n - 1));
                std::vector<int> seen(static_cast<std::size_t>(n), 0);
                for (int i = 0; i < cache->Count(); ++i) {
                    const AEdgeEndRecord& r = (*cache)[i];
                    if (i > 0) {
                        ASSERT_LT(BlockOrder((*cache)[i - 1], r), 0) << trial << " " << i;
                    }
                    seen[static_cast<std::size_t>(std::abs(r.tag))] += r.tag < 0 ? 1 : 10;
                }
                for (int k = 1; k < n; ++k) ASSERT_EQ(seen[static_cast<std::size_t>(k)], 11) << k;
            }
        }
    }
}

// The candidate search reaches only the tolerance band around the query,
// wherever the polygon lies: at map coordinates it lists the same edges as
// near the origin (the shift is exact on these dyadic coordinates).
TEST(APolygonTest, EdgeIndicesNearDoNotGrowWithTheCoordinates) {
    std::mt19937 random(8);
    std::uniform_real_distribution<double> unit(0, 1);
    const int corners = 400;
    APolygon here;
    APolygon there;
    const ARealPoint shift(500000, 5700000);
    for (int i = 0; i <= corners; ++i) {
        double a = (i % corners + 0.5 * unit(random)) * 2 * kPi / corners;
        double r = 5000 * (1 + 0.3 * std::sin(7 * a));
        ARealPoint v(std::round(r * std::cos(a) * 64) / 64, std::round(r * std::sin(a) * 64) / 64);
        if (i == corners) v = here.GetVertex(0);
        here.AppendVertex(v);
        there.AppendVertex(v + shift);
    }
    int listed = 0;
    for (int trial = 0; trial < 200; ++trial) {
        ARealPoint p(std::round((unit(random) - 0.5) * 13000), std::round((unit(random) - 0.5) * 13000));
        ARealPoint d(std::round((unit(random) - 0.5) * 200), std::round((unit(random) - 0.5) * 200));
        ASortedBlock near;
        ASortedBlock far;
        here.EdgeIndicesNear(ARealSegment(p, p + d), near);
        there.EdgeIndicesNear(ARealSegment(p + shift, p + d + shift), far);
        ASSERT_EQ(std::vector<int>(far.begin(), far.end()), std::vector<int>(near.begin(), near.end()))
            << "trial " << trial;
        EXPECT_EQ(there.ClassifyPoint(p + shift), here.ClassifyPoint(p)) << "trial " << trial;
        listed += near.Count();
    }
    // Short segments meet few of the 400 edges.
    EXPECT_LT(listed, 200 * 40);
}

TEST(APolygonTest, TransformMovesTheVerticesAndAnswersTheirBounds) {
    APolygon s = UnitSquare();
    ASSERT_DOUBLE_EQ(s.Area(), 1.0);
    AXformMatrix m;
    m.SetScalingAbout(AHomogeneousPoint::AHomogeneousPointXYZ(2, 3, 1),
                      AHomogeneousPoint::AHomogeneousPointXYZ(1, 1, 0));
    EXPECT_EQ(s.Transform(m), ARealRect(-1, -2, 2, 3));
    EXPECT_EQ(s.GetVertex(2), ARealPoint(1, 1));  // the centre stays
    EXPECT_DOUBLE_EQ(s.Area(), 6.0);              // the caches followed
    // A quarter turn about z maps (1, 0) to (0, 1).
    APolygon segment{{0, 0}, {1, 0}};
    m.SetRotationZ(kPi / 2);
    ARealRect box = segment.Transform(m);
    EXPECT_NEAR(segment.GetVertex(1).x, 0, 1e-12);
    EXPECT_NEAR(segment.GetVertex(1).y, 1, 1e-12);
    EXPECT_NEAR(box.height, 1, 1e-12);
    APolygon empty;
    EXPECT_EQ(empty.Transform(m), ARealRect(0, 0, -1, -1));
}

TEST(APolygonTest, PolygonArraysDeleteTheirPolygons) {
    APolygonPtrBlock polygons;
    polygons.InsertAt(new APolygon(UnitSquare()), -1);
    polygons.InsertAt(new APolygon(4), -1);
    polygons.DeleteAll();
    EXPECT_EQ(polygons.Count(), 0);
}

}  // namespace
