#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "geometry/APolygon.h"
#include "geometry/Predicates.h"

namespace {

APolygon Square(double x, double y, double side) {
    return APolygon{{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}, {x, y}};
}

TEST(APolygonClassifyTest, ClassifyPointOnTheUnitSquare) {
    struct Case {
        const char* name;
        ARealPoint p;
        int code, edge;
        double fraction;
    };
    const Case cases[] = {
        {"inside", {0.5, 0.5}, 0, -1, -1},
        {"outside right", {2, 0.5}, 3, -1, -1},
        {"outside beside the box", {-0.5, 0.5}, 3, -1, -1},
        {"upper right vertex", {1, 1}, 1, 2, 1.0},
        {"first vertex", {0, 0}, 1, 0, 1.0},
        {"bottom edge", {0.5, 0}, 2, 1, 0.5},
        {"right edge", {1, 0.25}, 2, 2, 0.25},
        {"top edge", {0.25, 1}, 2, 3, 0.75},
        {"1e-7 off an edge", {1 + 1e-7, 0.5}, 2, 2, 0.5},
        {"1e-7 inside an edge", {0.5, 1e-7}, 2, 1, 0.5},
        {"beyond the tolerance outside", {1 + 3e-6, 0.5}, 3, -1, -1},
        {"beyond the tolerance inside", {1 - 3e-6, 0.5}, 0, -1, -1},
        {"near a vertex", {1 + 1e-7, 1 - 1e-7}, 1, 2, 1.0},
    };
    APolygon s = Square(0, 0, 1);
    for (const Case& c : cases) {
        int edge = -1;
        double fraction = -1;
        EXPECT_EQ(s.ClassifyPoint(c.p, &edge, &fraction), c.code) << c.name;
        EXPECT_EQ(edge, c.edge) << c.name;
        EXPECT_NEAR(fraction, c.fraction, 1e-6) << c.name;
    }
}

// Points the ray test once got wrong: level with a vertex within an edge's
// tolerance band but far from the edge, and near a short edge at map
// coordinates.
TEST(APolygonClassifyTest, ClassifyPointJustAboveAVertexAndAtMapCoordinates) {
    APolygon q{{0, 0}, {10, 1}, {10, 10}, {0, 10}, {0, 0}};
    EXPECT_EQ(q.ClassifyPoint({1, 1.000005}), APolygon::kInside);
    EXPECT_EQ(q.ClassifyPoint({1, 0.999995}), APolygon::kInside);
    EXPECT_EQ(q.ClassifyPoint({10.5, 1.000005}), APolygon::kOutside);

    // A triangle whose first edge is 3 m long, at x ~ 500 000, y ~ 5 700 000;
    // points 0.4 mm either side of that edge, along its length.
    const ARealPoint a(500569.31132579007, 5700437.0619402947);
    const ARealPoint b(500572.29055661836, 5700437.4143373324);
    APolygon t{a, b, {a.x, b.y + 2}, a};
    ASSERT_EQ(t.IsClosed(), 1);
    ASSERT_GT(t.Area(), 0.0);
    for (int i = 1; i < 10; ++i) {
        ARealPoint on(a.x + i / 10.0 * (b.x - a.x), a.y + i / 10.0 * (b.y - a.y));
        EXPECT_EQ(t.ClassifyPoint({on.x - 4e-4, on.y}), APolygon::kInside) << i;
        EXPECT_EQ(t.ClassifyPoint({on.x + 4e-4, on.y}), APolygon::kOutside) << i;
    }
}

TEST(APolygonClassifyTest, AnUnclosedPolygonHasNoInside) {
    APolygon open{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    EXPECT_EQ(open.ClassifyPoint({0.5, 0.5}), APolygon::kOutside);
    EXPECT_EQ(open.ClassifyPoint({0.5, 0}), APolygon::kOnEdge);
    EXPECT_EQ((APolygon{{0, 0}}).ClassifyPoint({0, 0}), APolygon::kOutside);
}

TEST(APolygonClassifyTest, ClassifySegmentAgainstTheSquare) {
    struct Case {
        ARealSegment s;
        int expected;
    };
    APolygon s = Square(0, 0, 1);
    for (const Case& c : {Case{{{0.2, 0.2}, {0.8, 0.8}}, 2}, Case{{{2, 2}, {3, 3}}, 1},
                          Case{{{0.5, 0.5}, {2, 0.5}}, 0}, Case{{{-1, 0.5}, {2, 0.5}}, 0},
                          Case{{{1, 1}, {2, 2}}, 0}}) {
        EXPECT_EQ(s.ClassifySegment(c.s), c.expected) << c.s.X1() << "," << c.s.Y1();
    }
}

TEST(APolygonClassifyTest, AddVertexCheckedGrowsOnlyWithoutSelfContact) {
    APolygon p;
    EXPECT_EQ(p.AddVertexChecked({0, 0}), 1);
    EXPECT_EQ(p.AddVertexChecked({0, 0}), 0);  // the same as the last vertex
    EXPECT_EQ(p.AddVertexChecked({1, 0}), 1);
    EXPECT_EQ(p.AddVertexChecked({1, 1}), 1);
    EXPECT_EQ(p.ClassifySegment({{1, 1}, {0, 1}}), 3);
    EXPECT_EQ(p.AddVertexChecked({0.5, -1}), 0);  // would cross the first edge
    EXPECT_EQ(p.VertexCount(), 3);
    EXPECT_EQ(p.AddVertexChecked({0, 1}), 1);
    EXPECT_EQ(p.ClassifySegment({{0, 1}, {0, 0}}), 4);
    EXPECT_EQ(p.AddVertexChecked({0, 0}), 1);  // closes it
    EXPECT_EQ(p.IsClosed(), 1);
    EXPECT_DOUBLE_EQ(p.Area(), 1.0);
    EXPECT_EQ(p.AddVertexChecked({2, 2}), 0);  // nothing continues a closed polygon
}

TEST(APolygonClassifyTest, IsSimple) {
    EXPECT_EQ((APolygon{{0, 0}, {1, 1}, {1, 0}, {0, 1}, {0, 0}}).IsSimple(), 0);  // bow-tie
    EXPECT_EQ(Square(0, 0, 1).IsSimple(), 1);
    EXPECT_EQ((APolygon{{0, 0}, {5, 5}}).IsSimple(), 1);
    // Two loops through one shared vertex.
    EXPECT_EQ((APolygon{{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}, {1, 2}, {1, 1}, {0, 1}, {0, 0}})
                  .IsSimple(),
              0);
    // An open zigzag and one that doubles back on itself.
    EXPECT_EQ((APolygon{{0, 0}, {1, 1}, {2, 0}, {3, 1}}).IsSimple(), 1);
    EXPECT_EQ((APolygon{{0, 0}, {2, 0}, {1, 0}}).IsSimple(), 0);
}

// Whether a polygon crosses itself does not hang on where it lies: far out
// (up to the largest coordinate a project keeps) or tiny, a square, a ring
// inside it, a slit polygon touching itself and a bow-tie get the answers
// they get near 1.
TEST(APolygonClassifyTest, IsSimpleAnswersAlikeAtEveryScale) {
    const struct Shape {
        const char* name;
        std::vector<ARealPoint> points;
        int simple;
    } shapes[] = {
        {"square", {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}}, 1},
        {"ring off the origin", {{1, 1}, {2, 1}, {2, 2}, {1, 2}, {1, 1}}, 1},
        {"bow-tie", {{0, 0}, {2, 2}, {2, 0}, {0, 2}, {0, 0}}, 0},
        {"touching itself", {{0, 0}, {4, 0}, {4, 4}, {2, 0}, {0, 4}, {0, 0}}, 0},
        {"open zigzag", {{0, 0}, {1, 1}, {2, 0}, {3, 1}}, 1},
    };
    for (int e = -300; e <= 307; e += 7) {
        const double scale = std::pow(10.0, e);
        for (const Shape& shape : shapes) {
            APolygon polygon;
            for (const ARealPoint& p : shape.points) polygon.AppendVertex({p.x * scale, p.y * scale});
            EXPECT_EQ(polygon.IsSimple(), shape.simple) << shape.name << " at 1e" << e;
        }
    }
}

APolygon Reversed(const APolygon& polygon) {
    APolygon reversed(polygon);
    reversed.Reverse();
    return reversed;
}

APolygon Scaled(const APolygon& polygon, double factor) {
    APolygon scaled;
    for (int i = 0; i < polygon.VertexCount(); ++i) {
        const ARealPoint p = polygon.GetVertex(i);
        scaled.AppendVertex({p.x * factor, p.y * factor});
    }
    return scaled;
}

// Every test is relative to the figure's own size, so a figure and its copy
// scaled by a power of two (which changes no digit) get the same answers,
// however near the largest coordinate a project keeps the copy reaches:
// the tests' products of coordinates do not overflow on the way.
TEST(APolygonClassifyTest, AnswersDoNotChangeWithTheSizeOfTheFigure) {
    struct Case {
        const char* name;
        APolygon polygon;
    };
    const Case cases[] = {
        {"square", Square(-1, -1, 2)},
        {"bow-tie", APolygon{{0, 0}, {1, 1}, {1, 0}, {0, 1}, {0, 0}}},
        {"two loops through a vertex",
         APolygon{{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}, {1, 2}, {1, 1}, {0, 1}, {0, 0}}},
        {"touch within the long side's tolerance", APolygon{{0, 0}, {1e9, 0}, {1e9, 10}, {5e8, 1}, {5e8, 100}}},
        {"miss beyond it", APolygon{{0, 0}, {1e9, 0}, {1e9, 10}, {5e8, 5000}, {5e8, 100}}},
        {"doubling back", APolygon{{0, 0}, {2, 0}, {1, 0}}},
    };
    // Up to 2^980: the largest coordinates of the figures (1e9 < 2^30)
    // then stay within a quarter of the largest double.
    const int exponents[] = {256, 300, 340, 400, 600, 800, 980};
    const ARealPoint probes[] = {{0.5, 0.5}, {0.5, 0}, {1, 1}, {3, 0.5}, {5e8, 0.5}};
    for (const Case& c : cases) {
        const APolygon closedSquare = Square(0, 0, 1);
        for (const int e : exponents) {
            const double f = std::ldexp(1.0, e);
            SCOPED_TRACE(std::string(c.name) + " times 2^" + std::to_string(e));
            const APolygon big = Scaled(c.polygon, f);
            EXPECT_EQ(big.IsSimple(), c.polygon.IsSimple());
            EXPECT_EQ(Reversed(big).IsSimple(), c.polygon.IsSimple());
            for (const ARealPoint& p : probes) {
                EXPECT_EQ(big.ClassifyPoint({p.x * f, p.y * f}), c.polygon.ClassifyPoint(p)) << p.x << ", " << p.y;
            }
            EXPECT_EQ(big.RelationTo(Scaled(closedSquare, f)), c.polygon.RelationTo(closedSquare));
        }
    }
}

// Squares of any size up to the largest coordinate a project keeps are
// simple (from about 1e103 on, the crossing test overflowed and took every
// such square for one that crosses itself).
TEST(APolygonClassifyTest, SquaresUpToTheLargestCoordinateAreSimple) {
    for (const double half : {1e100, 1e103, 1e105, 1e154, 1e200, 1e300, 1e307, geo::kLargestCoordinate}) {
        const APolygon square{{-half, -half}, {half, -half}, {half, half}, {-half, half}, {-half, -half}};
        EXPECT_EQ(square.IsSimple(), 1) << half;
        EXPECT_EQ(Reversed(square).IsSimple(), 1) << half;
        EXPECT_EQ(square.ClassifyPoint({0, 0}), 0) << half;
        EXPECT_EQ(square.ClassifyPoint({half, 0}), 2) << half;
        const APolygon bowTie{{-half, -half}, {half, half}, {half, -half}, {-half, half}, {-half, -half}};
        EXPECT_EQ(bowTie.IsSimple(), 0) << half;
    }
}

TEST(APolygonClassifyTest, IsSimpleReadsAPolygonAndItsReverseAlike) {
    struct Case {
        const char* name;
        APolygon polygon;
        int simple;
    };
    const Case cases[] = {
        // A long, nearly flat side crossed far from its ends by a short one.
        {"far crossing", APolygon{{123460, 1e-07}, {-0.0001, 741}, {356789012345, 420}, {5, 12.25}}, 0},
        {"far crossing, closed",
         APolygon{{123460, 1e-07}, {-0.0001, 741}, {356789012345, 420}, {5, 12.25}, {123460, 1e-07}}, 0},
        // The same long side passing clear of the short one, farther than
        // its own tolerance.
        {"far miss", APolygon{{123460, 1e-07}, {-0.0001, 741}, {356789012345, 420}, {5, 1e6}}, 1},
        {"touch within the long side's tolerance", APolygon{{0, 0}, {1e9, 0}, {1e9, 10}, {5e8, 1}, {5e8, 100}},
         0},
        {"spike back along the last side", APolygon{{0, 0}, {10, 0}, {10, 10}, {10, 5}}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.polygon.IsSimple(), c.simple) << c.name;
        EXPECT_EQ(Reversed(c.polygon).IsSimple(), c.simple) << c.name << ", reversed";
    }
    // Polylines with sides of very different lengths and slopes: whatever
    // the answer, the reverse gets the same one.
    std::mt19937 random(20261215);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int trial = 0; trial < 20000; ++trial) {
        APolygon polygon;
        const int n = 4 + trial % 4;
        for (int i = 0; i < n; ++i) {
            const double scale = std::pow(10.0, std::floor(unit(random) * 12) - 2);
            polygon.AppendVertex({(unit(random) - 0.2) * scale, unit(random) * 1000});
        }
        ASSERT_EQ(polygon.IsSimple(), Reversed(polygon).IsSimple()) << "trial " << trial;
    }
}

TEST(APolygonClassifyTest, ClassifyPolygonTellsNeighboursFromNested) {
    struct Case {
        const char* name;
        APolygon a, b;
        int expected;
    };
    const Case cases[] = {
        {"side by side", Square(0, 0, 1), Square(1, 0, 1), 5},
        {"corner to corner", Square(0, 0, 1), Square(1, 1, 1), 4},
        {"other inside", Square(0, 0, 4), Square(1, 1, 1), 2},
        {"this inside", Square(1, 1, 1), Square(0, 0, 4), 3},
        {"apart", Square(0, 0, 1), Square(3, 0, 1), 1},
        {"apart within the bounds", APolygon{{0, 0}, {3, 0}, {0, 3}, {0, 0}}, Square(2, 2, 1), 1},
        {"overlapping", Square(0, 0, 2), Square(1, 1, 2), 0},
        {"inner square sharing an edge part", Square(0, 0, 4), Square(0, 1, 1), 0},
        // An empty polygon's bounds are the point (0, 0), inside the square.
        {"empty other", Square(-1, -1, 2), APolygon(), 1},
        {"empty this", APolygon(), Square(-1, -1, 2), 1},
    };
    for (const Case& c : cases) EXPECT_EQ(c.a.ClassifyPolygon(c.b), c.expected) << c.name;
}

TEST(APolygonClassifyTest, RelationToAndContainmentByFirstVertex) {
    APolygon big = Square(0, 0, 4);
    APolygon small = Square(1, 1, 1);
    EXPECT_EQ(small.RelationTo(big), 3);
    EXPECT_EQ(big.RelationTo(small), 2);
    EXPECT_EQ(Square(0, 0, 1).RelationTo(Square(1, 0, 1)), 1);
    EXPECT_EQ(Square(0, 0, 1).RelationTo(Square(5, 5, 1)), 0);
    EXPECT_EQ((APolygon{{2, 2}}).RelationTo(big), 3);
    EXPECT_EQ((APolygon{{4, 2}}).RelationTo(big), 1);
    EXPECT_EQ(big.ContainmentByFirstVertex(small), 2);
    EXPECT_EQ(small.ContainmentByFirstVertex(big), 3);
    EXPECT_EQ(big.ContainmentByFirstVertex(APolygon()), 0);
}

// A point and a polygon get one answer whichever asks (mirrored: this
// contains q is 2, this inside q is 3), also where the point lies beyond
// the polygon's bounds but within its tolerance.
TEST(APolygonClassifyTest, RelationOfAPointIsTheSameEitherWay) {
    const APolygon square = Square(0, 0, 4);  // tolerance 8e-6
    const APolygon open{{0, 0}, {4, 0}, {4, 4}};
    // Reaches y = 1.2e14: its tolerance is over 1e8.
    const APolygon tall{{0.5, 1.2346e14}, {0, 1.23456789012345e14}, {30, 30}, {25, 30}};
    struct Case {
        const char* name;
        APolygon polygon;
        ARealPoint point;
        int pointToPolygon;
    };
    const Case cases[] = {
        {"inside", square, {2, 2}, 3},
        {"outside", square, {9, 2}, 0},
        {"on an edge", square, {4, 2}, 1},
        {"on a vertex", square, {4, 4}, 1},
        {"beyond the bounds within the tolerance", square, {4 + 4e-6, 2}, 1},
        {"beyond the bounds and the tolerance", square, {4 + 1e-4, 2}, 0},
        {"on an open polyline", open, {4, 2}, 1},
        {"inside the bend of an open polyline", open, {3, 1}, 0},
        {"below a tall polygon within its tolerance", tall, {7, 8.125}, 1},
    };
    for (const Case& c : cases) {
        const APolygon point{c.point};
        EXPECT_EQ(point.RelationTo(c.polygon), c.pointToPolygon) << c.name;
        const int mirrored = c.pointToPolygon == 3 ? 2 : c.pointToPolygon;
        EXPECT_EQ(c.polygon.RelationTo(point), mirrored) << c.name;
    }
}

TEST(APolygonClassifyTest, SegmentContact) {
    APolygon s = Square(0, 0, 1);
    struct Case {
        ARealSegment seg;
        int expected;
    };
    for (const Case& c : {Case{{{0, 0}, {1, 0}}, 4},          // an edge
                          Case{{{1, 0}, {0, 0}}, 4},          // reversed
                          Case{{{1, 1}, {2, 2}}, 3},          // from a corner outwards
                          Case{{{0.5, 0}, {0.5, -1}}, 0},     // from inside an edge
                          Case{{{0.5, 0.5}, {2, 0.5}}, 0},    // crossing
                          Case{{{2, 2}, {3, 3}}, 1},          // outside
                          Case{{{0.2, 0.2}, {0.4, 0.4}}, 2},  // inside
                          Case{{{0, 0}, {0.5, 0}}, 0}}) {     // part of an edge
        EXPECT_EQ(s.ClassifySegmentContact(c.seg), c.expected) << c.seg.X1() << "," << c.seg.Y1()
                                                                << " " << c.seg.X2() << ","
                                                                << c.seg.Y2();
    }
}

TEST(APolygonClassifyTest, LocateOnEdge) {
    APolygon s = Square(0, 0, 2);
    int edge = -1;
    double fraction = -1;
    EXPECT_EQ(s.LocateOnEdge({2, 0.5}, 1e-6, edge, fraction), 1);
    EXPECT_EQ(edge, 2);
    EXPECT_DOUBLE_EQ(fraction, 0.25);
    EXPECT_EQ(s.LocateOnEdge({1.5, 2.01}, 0.1, edge, fraction), 1);
    EXPECT_EQ(edge, 3);
    EXPECT_DOUBLE_EQ(fraction, 0.25);
    EXPECT_EQ(s.LocateOnEdge({1, 1}, 1e-6, edge, fraction), 0);
    EXPECT_EQ((APolygon{{1, 1}}).LocateOnEdge({1, 1}, 1, edge, fraction), 0);
}

// --- Random simple polygons against a plain point-in-polygon test ---

bool ReferenceInside(const std::vector<ARealPoint>& v, const ARealPoint& p) {
    bool inside = false;
    for (std::size_t i = 1; i < v.size(); ++i) {
        const ARealPoint& a = v[i - 1];
        const ARealPoint& b = v[i];
        if ((a.y > p.y) != (b.y > p.y)) {
            double x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
            if (p.x < x) inside = !inside;
        }
    }
    return inside;
}

double BoundaryDistance(const std::vector<ARealPoint>& v, const ARealPoint& p) {
    double best = 1e300;
    for (std::size_t i = 1; i < v.size(); ++i) {
        best = std::min(best, ARealSegment(v[i - 1], v[i]).SquaredDistanceTo(p));
    }
    return std::sqrt(best);
}

// A star-shaped polygon: vertices at increasing angles around a centre, no
// two more than pi apart, so that it is simple.
std::vector<ARealPoint> StarPolygon(std::mt19937& random) {
    std::uniform_real_distribution<double> unit(0, 1);
    int corners = 5 + static_cast<int>(random() % 40);
    std::vector<double> angles;
    for (int i = 0; i < corners; ++i) {
        angles.push_back((i + 0.9 * unit(random)) * 2 * std::numbers::pi / corners);
    }
    ARealPoint centre(unit(random) * 200 - 100, unit(random) * 200 - 100);
    double scale = std::pow(10.0, unit(random) * 4 - 2);
    std::vector<ARealPoint> v;
    for (double a : angles) {
        double r = scale * (0.2 + unit(random));
        v.push_back({centre.x + r * std::cos(a), centre.y + r * std::sin(a)});
    }
    v.push_back(v.front());
    return v;
}

// A histogram on an integer grid: many horizontal edges and vertices at the
// height of the points tested.
std::vector<ARealPoint> HistogramPolygon(std::mt19937& random) {
    int columns = 1 + static_cast<int>(random() % 12);
    std::vector<ARealPoint> v{{0, 0}, {double(columns), 0}};
    for (int c = columns - 1; c >= 0; --c) {
        double h = 1 + static_cast<double>(random() % 6);
        if (v.back() != ARealPoint(c + 1, h)) v.push_back({double(c + 1), h});
        v.push_back({double(c), h});
    }
    v.push_back({0, 0});
    return v;
}

TEST(APolygonClassifyTest, AgreesWithAPlainPointInPolygonTestAwayFromTheBoundary) {
    std::mt19937 random(20240607);
    std::uniform_real_distribution<double> unit(0, 1);
    int compared = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        bool grid = trial % 3 == 0;
        std::vector<ARealPoint> v = grid ? HistogramPolygon(random) : StarPolygon(random);
        if (trial % 2 == 1) std::reverse(v.begin(), v.end());
        APolygon polygon;
        for (const ARealPoint& p : v) polygon.AppendVertex(p);
        ASSERT_EQ(polygon.IsClosed(), 1);
        ASSERT_EQ(polygon.IsSimple(), 1) << "trial " << trial;
        ARealRect box = polygon.Bounds();
        double tol = 1e-6 * (box.width + box.height);
        for (int i = 0; i < 20; ++i) {
            ARealPoint p;
            if (grid) {
                // Half-integer and integer positions: rays through vertices.
                p = {std::round((box.x - 1 + unit(random) * (box.width + 2)) * 2) / 2,
                     std::round((box.y - 1 + unit(random) * (box.height + 2)) * 2) / 2};
            } else {
                p = {box.x + (unit(random) * 1.4 - 0.2) * box.width,
                     box.y + (unit(random) * 1.4 - 0.2) * box.height};
            }
            if (BoundaryDistance(v, p) <= tol) continue;
            int expected = ReferenceInside(v, p) ? APolygon::kInside : APolygon::kOutside;
            ASSERT_EQ(polygon.ClassifyPoint(p), expected)
                << "trial " << trial << " point " << p.x << "," << p.y;
            ++compared;
        }
    }
    EXPECT_GT(compared, 40000);
}

// --- Point classification against the walk through the y cache ---

// The answer of a walk through the whole y cache in its order, as the
// classification is defined: the first edge level with the point (within
// the tolerance) that holds it answers, else the parity of the crossings.
int WalkTheYCache(const APolygon& polygon, const ARealPoint& p, int& edge, double& fraction) {
    const ARealPointBlock& v = polygon.Vertices();
    int n = v.Count();
    if (n <= 1) return APolygon::kOutside;
    ARealRect box = polygon.Bounds();
    double tol = 1e-6 * (box.width + box.height);
    if (polygon.NearBounds(p) == 0) return APolygon::kOutside;
    auto within = [tol](const ARealPoint& a, const ARealPoint& b) {
        return std::fabs(a.x - b.x) < tol && std::fabs(a.y - b.y) < tol;
    };
    auto answer = [&](int code, int k, double f) {
        edge = k;
        fraction = f;
        return code;
    };
    if (within(p, v[0])) return answer(APolygon::kOnVertex, 0, 1.0);
    const ASortedRecordBlock& ys = polygon.YEdgeCache();
    int crossings = 0;
    for (const AEdgeEndRecord& r : ys) {
        if (r.tag >= 0) continue;
        int k = -r.tag;
        const ARealPoint& a = v[k - 1];
        const ARealPoint& b = v[k];
        if (std::max(a.y, b.y) < p.y - tol) continue;
        if (r.key > p.y + tol) break;
        if (within(p, b)) return answer(APolygon::kOnVertex, k, 1.0);
        int c = ARealSegment(a, b).RayCrossing(p);
        if (c == ARealSegment::kRayOnSegment) {
            double ax = std::fabs(p.x - a.x);
            double ay = std::fabs(p.y - a.y);
            double bx = std::fabs(b.x - a.x);
            double by = std::fabs(b.y - a.y);
            double f = ax > ay && bx != 0.0 ? ax / bx : (ay > 0.0 && by != 0.0 ? ay / by : 0.0);
            return answer(APolygon::kOnEdge, k, f);
        }
        if (c == ARealSegment::kRayCrosses) ++crossings;
    }
    return polygon.IsClosed() != 0 && crossings % 2 == 1 ? APolygon::kInside : APolygon::kOutside;
}

// Histograms joined side by side, with straight and doubled vertices and a
// random first vertex: many vertices level with each other and with the
// points tested, so that several edges hold a point and the order decides.
std::vector<ARealPoint> LatticeOutline(std::mt19937& random, int pieces) {
    std::vector<ARealPoint> v{{0, 0}};
    int columns = pieces * 4;
    for (int c = 1; c <= columns; ++c) v.push_back({double(c), 0});
    for (int c = columns - 1; c >= 0; --c) {
        double h = 1 + static_cast<double>(random() % 6);
        if (v.back().y != h) v.push_back({double(c + 1), h});
        v.push_back({double(c), h});
        if (random() % 5 == 0) v.push_back(v.back());
    }
    v.push_back({0, 0});
    // Start at another vertex: drop the repeated one, turn, close again.
    v.pop_back();
    std::rotate(v.begin(), v.begin() + static_cast<long>(random() % v.size()), v.end());
    v.push_back(v.front());
    return v;
}

TEST(APolygonClassifyTest, ClassifyPointAnswersAsTheWalkThroughTheYCache) {
    // Small outlines are tested edge by edge, larger ones through the edge
    // bins; both must name the edge the walk meets first.
    std::mt19937 random(57);
    std::uniform_real_distribution<double> unit(0, 1);
    int onBoundary = 0;
    for (int trial = 0; trial < 120; ++trial) {
        int pieces = 1 + trial % 40;
        std::vector<ARealPoint> v = LatticeOutline(random, pieces);
        if (trial % 2 == 1) std::reverse(v.begin(), v.end());
        bool open = trial % 7 == 3;
        if (open) v.pop_back();
        double scale = trial % 3 == 0 ? 0.1 : 1.0;
        ARealPoint shift = trial % 4 < 2 ? ARealPoint(0, 0) : ARealPoint(500000, 5700000);
        APolygon polygon;
        for (const ARealPoint& p : v) polygon.AppendVertex({p.x * scale + shift.x, p.y * scale + shift.y});
        ARealRect box = polygon.Bounds();
        std::vector<ARealPoint> queries;
        for (int i = 0; i < polygon.VertexCount(); ++i) {
            ARealPoint a = polygon.GetVertex(i);
            ARealPoint b = polygon.GetVertex((i + 1) % polygon.VertexCount());
            queries.push_back(a);
            queries.push_back({(a.x + b.x) / 2, (a.y + b.y) / 2});
            queries.push_back({a.x + 1e-7 * scale, a.y});
        }
        for (int i = 0; i < 60; ++i) {
            // Lattice and half-lattice positions: rays along horizontal edges.
            queries.push_back({box.x + std::round((unit(random) * 1.2 - 0.1) * box.width / scale * 2) / 2 * scale,
                               box.y + std::round((unit(random) * 1.2 - 0.1) * box.height / scale * 2) / 2 * scale});
        }
        for (const ARealPoint& p : queries) {
            int edge = -1;
            double fraction = -1;
            int expectedEdge = -1;
            double expectedFraction = -1;
            int expected = WalkTheYCache(polygon, p, expectedEdge, expectedFraction);
            ASSERT_EQ(polygon.ClassifyPoint(p, &edge, &fraction), expected)
                << "trial " << trial << " point " << p.x << "," << p.y;
            ASSERT_EQ(edge, expectedEdge) << "trial " << trial << " point " << p.x << "," << p.y;
            ASSERT_EQ(fraction, expectedFraction) << "trial " << trial;
            if (expected == APolygon::kOnVertex || expected == APolygon::kOnEdge) ++onBoundary;
        }
    }
    EXPECT_GT(onBoundary, 10000);
    // A comb whose teeth all span the whole height: every band lists every
    // edge, so the bins thin out to few bands.
    APolygon comb;
    for (int i = 0; i <= 600; ++i) comb.AppendVertex({double(i), i % 2 == 0 ? 0.0 : 10.0});
    comb.AppendVertex({600, -1});
    comb.AppendVertex({0, -1});
    comb.AppendVertex({0, 0});
    for (double x = -0.5; x <= 601; x += 0.25) {
        for (double y : {-1.0, -0.5, 0.0, 2.5, 5.0, 10.0}) {
            int edge = -1;
            double fraction = -1;
            int expectedEdge = -1;
            double expectedFraction = -1;
            ASSERT_EQ(comb.ClassifyPoint({x, y}, &edge, &fraction),
                      WalkTheYCache(comb, {x, y}, expectedEdge, expectedFraction))
                << x << "," << y;
            ASSERT_EQ(edge, expectedEdge) << x << "," << y;
        }
    }
}

}  // namespace
