#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "geometry/APolygon.h"

namespace {

// The two overlapping squares: S from (0,0) to (2,2), U from (1,1) to (3,3).
APolygon SquareS() { return APolygon{{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}}; }
APolygon SquareU() { return APolygon{{1, 1}, {3, 1}, {3, 3}, {1, 3}, {1, 1}}; }

APolygon Box(double x0, double y0, double x1, double y1) {
    return APolygon{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
}

std::vector<AEdgeHitRecord> Hits(const AIntersectionLists& lists, int k) {
    if (lists[k] == nullptr) return {};
    return {lists[k]->begin(), lists[k]->end()};
}

TEST(APolygonIntersectTest, EdgeContactsOfTheTwoSquares) {
    AIntersectionLists a;
    AIntersectionLists b;
    ASSERT_EQ(SquareS().EdgeIntersectionParameters(SquareU(), a, b), 1);
    ASSERT_EQ(a.Count(), 5);
    ASSERT_EQ(b.Count(), 5);
    EXPECT_EQ(Hits(a, 1), (std::vector<AEdgeHitRecord>{{0.5, 0, 0, 0}}));
    EXPECT_EQ(Hits(a, 2), (std::vector<AEdgeHitRecord>{{0.5, 3, 0, 0}}));
    EXPECT_EQ(Hits(b, 0), (std::vector<AEdgeHitRecord>{{0.5, 1, 0, 0}}));
    EXPECT_EQ(Hits(b, 3), (std::vector<AEdgeHitRecord>{{0.5, 2, 0, 0}}));
    for (int k : {0, 3, 4}) EXPECT_EQ(a[k], nullptr) << k;
    for (int k : {1, 2, 4}) EXPECT_EQ(b[k], nullptr) << k;
    a.DeleteAll();
    b.DeleteAll();

    EXPECT_EQ(SquareS().EdgeIntersectionParameters(Box(5, 5, 6, 6), a, b), 0);
    EXPECT_EQ(a.Count(), 0);
}

TEST(APolygonIntersectTest, TouchingAndOverlappingEdgesAreRecorded) {
    AIntersectionLists a;
    AIntersectionLists b;
    // A square standing on S's top edge, sharing the stretch x = 1 .. 2.
    APolygon top = Box(1, 2, 3, 4);
    ASSERT_EQ(SquareS().EdgeIntersectionParameters(top, a, b), 1);
    // S's edge 1 ends on top's edge 0; S's edge 2, (2,2) -> (0,2), runs along
    // top's edge 0, (1,2) -> (3,2), for half its length; top's edge 3 ends on
    // S's edge 2.
    EXPECT_EQ(Hits(a, 1), (std::vector<AEdgeHitRecord>{{1.0, 0, 0, 0}}));
    EXPECT_EQ(Hits(a, 2),
              (std::vector<AEdgeHitRecord>{{0.0, 0, 0, 0}, {0.5, 0, 0, 0}, {0.5, 3, 0, 0}}));
    EXPECT_EQ(Hits(b, 0),
              (std::vector<AEdgeHitRecord>{{0.0, 2, 0, 0}, {0.5, 1, 0, 0}, {0.5, 2, 0, 0}}));
    EXPECT_EQ(Hits(b, 3), (std::vector<AEdgeHitRecord>{{1.0, 2, 0, 0}}));
    for (int k : {0, 3, 4}) EXPECT_EQ(a[k], nullptr) << k;
    for (int k : {1, 2, 4}) EXPECT_EQ(b[k], nullptr) << k;
    a.DeleteAll();
    b.DeleteAll();
}

TEST(APolygonIntersectTest, AugmentedSquare) {
    AIntersectionLists a;
    AIntersectionLists b;
    SquareS().EdgeIntersectionParameters(SquareU(), a, b);
    APolygon augmented;
    AVertexMarks marks;
    BuildAugmentedPolygon(SquareS(), a, augmented, marks);
    const std::vector<ARealPoint> expected = {{0, 0}, {2, 0}, {2, 1}, {2, 2},
                                              {1, 2}, {0, 2}, {0, 0}};
    ASSERT_EQ(augmented.VertexCount(), static_cast<int>(expected.size()));
    for (int i = 0; i < augmented.VertexCount(); ++i) {
        EXPECT_EQ(augmented.GetVertex(i), expected[static_cast<std::size_t>(i)]) << i;
    }
    EXPECT_EQ(std::vector<int>(marks.begin(), marks.end()),
              (std::vector<int>{-1, -1, 0, -1, 3, -1, -1}));

    BuildAugmentedPolygon(SquareU(), b, augmented, marks);
    EXPECT_EQ(augmented.VertexCount(), 7);
    EXPECT_EQ(augmented.GetVertex(1), ARealPoint(2, 1));
    EXPECT_EQ(augmented.GetVertex(5), ARealPoint(1, 2));
    EXPECT_EQ(std::vector<int>(marks.begin(), marks.end()),
              (std::vector<int>{-1, 1, -1, -1, -1, 2, -1}));
    a.DeleteAll();
    b.DeleteAll();
}

TEST(APolygonIntersectTest, IntersectionAreas) {
    struct Case {
        const char* name;
        APolygon p;
        APolygon q;
        double area;
    };
    // A U-shaped polygon whose arms a bar crosses: two separate pieces.
    APolygon cup{{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}, {0, 0}};
    APolygon bar = Box(-1, 2, 4, 2.5);
    const Case cases[] = {
        {"overlapping squares", SquareS(), SquareU(), 1.0},
        {"the other way round", SquareU(), SquareS(), 1.0},
        {"square inside", SquareS(), Box(0.5, 0.5, 1.5, 1.5), 1.0},
        {"inside a square", Box(0.5, 0.5, 1.5, 1.5), SquareS(), 1.0},
        {"far apart", SquareS(), Box(5, 5, 6, 6), 0.0},
        {"open polyline", SquareS(), APolygon{{-1, 1}, {3, 1}, {3, 3}}, 0.0},
        {"cup and bar", cup, bar, 1.0},
        {"bar and cup", bar, cup, 1.0},
        {"triangle over square", SquareS(), APolygon{{1, -1}, {4, 1}, {1, 3}, {1, -1}}, 2.0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(c.p.IntersectionArea(c.q), c.area, 1e-12) << c.name;
    }
}

// Regions whose boundaries share stretches, and pieces of the common region
// that meet at one vertex.
TEST(APolygonIntersectTest, IntersectionAreasWithSharedStretchesAndTouchingPieces) {
    struct Case {
        const char* name;
        APolygon p;
        APolygon q;
        double area;
    };
    APolygon l{{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}, {0, 2}, {0, 0}};
    APolygon r{{0, 0}, {2, 0}, {2, 1}, {0, 1}, {0, 0}};
    APolygon triangle{{-89, -7}, {55, -55}, {28, -28}, {-89, -7}};
    APolygon comb{{16, -31}, {13, -78}, {27, -30}, {43, -75}, {31, -31}, {44, -71}, {72, 10}, {16, -31}};
    // Two squares in the corners of a larger one, touching at (1, 1).
    APolygon corners{{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}, {1, 2}, {1, 1}, {0, 1}, {0, 0}};
    // The same square starting elsewhere, with a straight vertex on an edge.
    APolygon square2{{2, 1}, {2, 2}, {0, 2}, {0, 0}, {2, 0}, {2, 1}};
    APolygon lClockwise = l;
    lClockwise.Reverse();
    APolygon rClockwise = r;
    rClockwise.Reverse();
    const Case cases[] = {
        {"shared stretches", l, r, 1.0},
        {"shared stretches, both clockwise", lClockwise, rClockwise, -1.0},
        {"shared stretches, swapped", r, l, 1.0},
        {"the same square", SquareS(), SquareS(), 4.0},
        {"the same square from another vertex", SquareS(), square2, 4.0},
        {"side by side", SquareS(), Box(2, 0, 4, 2), 0.0},
        {"sharing part of an edge from inside", SquareS(), Box(0, 0.5, 1, 1.5), 1.0},
        {"sharing two edges from inside", SquareS(), Box(0, 0, 1, 1), 1.0},
        {"pieces touching at a vertex", triangle, comb, 340.1141513990716},
        {"pieces touching at a vertex, swapped", comb, triangle, 340.1141513990716},
        {"two corner squares in a square", SquareS(), corners, 2.0},
        {"a square in two corner squares", corners, SquareS(), 2.0},
        {"corner squares and a square across their vertex", corners, Box(0.5, 0.5, 1.5, 1.5), 0.5},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(c.p.IntersectionArea(c.q), c.area, 1e-9) << c.name;
    }
}

// Every entry point treats an empty polygon as one that meets nothing.
TEST(APolygonIntersectTest, EmptyPolygonsMeetNothing) {
    const APolygon empty;
    const APolygon s = SquareS();
    const APolygon line{{-1, 1}, {3, 1}};
    EXPECT_EQ(empty.ClassifySegment(ARealSegment(ARealPoint(0, 0), ARealPoint(1, 1))), 1);
    EXPECT_EQ(empty.ClassifySegmentContact(ARealSegment(ARealPoint(0, 0), ARealPoint(1, 1))), 1);
    EXPECT_EQ(empty.ClassifyPoint({0, 0}), APolygon::kOutside);
    EXPECT_EQ(empty.RelationTo(s), 0);
    EXPECT_EQ(s.RelationTo(empty), 0);
    EXPECT_EQ(empty.ClassifyPolygon(s), 1);
    EXPECT_EQ(s.ClassifyPolygon(empty), 1);
    EXPECT_EQ(empty.ContainmentByFirstVertex(s), 0);
    EXPECT_DOUBLE_EQ(empty.LengthInside(line), 0.0);
    EXPECT_DOUBLE_EQ(s.LengthInside(empty), 0.0);
    EXPECT_DOUBLE_EQ(empty.LengthInsideRectangle(line), 0.0);
    EXPECT_DOUBLE_EQ(empty.IntersectionArea(s), 0.0);
    EXPECT_DOUBLE_EQ(s.IntersectionArea(empty), 0.0);
    ARealPoint p(-7, -7);
    EXPECT_EQ(empty.FindCommonPoint(s, p), 0);
    EXPECT_EQ(s.FindCommonPoint(empty, p), 0);
    AIntersectionLists a;
    AIntersectionLists b;
    EXPECT_EQ(empty.EdgeIntersectionParameters(s, a, b), 0);
    a.DeleteAll();
    b.DeleteAll();
    EXPECT_EQ(empty.IsSimple(), 1);
}

// A vertex that is not a finite number spoils the answers, but no search,
// sort or sweep over the caches may leave its arrays or fail to end.
TEST(APolygonIntersectTest, NonFiniteVerticesKeepEveryEntryPointInBounds) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<APolygon> odd;
    for (ARealPoint bad : {ARealPoint(nan, 1), ARealPoint(1, nan), ARealPoint(inf, 1), ARealPoint(-inf, -inf)}) {
        APolygon p{{0, 0}, {2, 0}, {2, 2}, {1, 3}, {0, 2}, {0.5, 1}, {0, 0}};
        p.InsertVertex(bad, 3);
        odd.push_back(p);
    }
    const APolygon s = SquareS();
    for (const APolygon& p : odd) {
        for (const APolygon* a : {&p, &s}) {
            const APolygon& b = a == &p ? s : p;
            int code = a->ClassifyPoint({1, 1});
            EXPECT_TRUE(code >= 0 && code <= 3);
            code = a->ClassifySegment(ARealSegment(ARealPoint(-1, 1), ARealPoint(3, 1)));
            EXPECT_TRUE(code >= 0 && code <= 4);
            code = a->RelationTo(b);
            EXPECT_TRUE(code >= 0 && code <= 3);
            code = a->ClassifyPolygon(b);
            EXPECT_TRUE(code >= 0 && code <= 5);
            a->IntersectionArea(b);
            a->LengthInside(b);
            a->IsSimple();
            ARealPoint common;
            a->FindCommonPoint(b, common);
            ASortedBlock near;
            a->EdgeIndicesNear(ARealSegment(ARealPoint(0, 0), ARealPoint(1, 1)), near);
            for (int k : near) EXPECT_TRUE(k >= 1 && k < a->VertexCount());
        }
    }
}

TEST(APolygonIntersectTest, CommonPoints) {
    ARealPoint p(-7, -7);
    // Neither interior point lies strictly inside the other square, so the
    // point is the first crossing along S.
    ASSERT_EQ(SquareS().FindCommonPoint(SquareU(), p), 1);
    EXPECT_EQ(p, ARealPoint(2, 1));
    ASSERT_EQ(SquareS().FindCommonPoint(Box(0.5, 0.5, 1, 1), p), 1);
    EXPECT_EQ(p, ARealPoint(0.75, 0.75));
    ASSERT_EQ(Box(0.5, 0.5, 1, 1).FindCommonPoint(SquareS(), p), 1);
    EXPECT_EQ(p, ARealPoint(0.75, 0.75));
    p = ARealPoint(-7, -7);
    EXPECT_EQ(SquareS().FindCommonPoint(Box(5, 5, 6, 6), p), 0);
    EXPECT_EQ(SquareS().FindCommonPoint(Box(2, 0, 4, 2), p), 0);  // sharing an edge only
    EXPECT_EQ(SquareS().FindCommonPoint(APolygon{{1, 1}, {3, 3}}, p), 0);  // open
    EXPECT_EQ(p, ARealPoint(-7, -7));
}

TEST(APolygonIntersectTest, CommonPointOfAConcavePolygonLiesInIt) {
    // The C's centroid, (9.5/7, 1.5), lies in its notch, inside the box.
    APolygon c{{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 2}, {3, 2}, {3, 3}, {0, 3}, {0, 0}};
    ASSERT_EQ(c.ClassifyPoint(c.InteriorPoint()), APolygon::kOutside);
    APolygon box = Box(1.2, 0.5, 2.5, 2.5);
    ARealPoint p;
    ASSERT_EQ(box.FindCommonPoint(c, p), 1);
    EXPECT_EQ(p, ARealPoint(2.5, 1));  // the first crossing along the box
    ASSERT_EQ(c.FindCommonPoint(box, p), 1);
    EXPECT_NE(c.ClassifyPoint(p), APolygon::kOutside);
    EXPECT_NE(box.ClassifyPoint(p), APolygon::kOutside);
}

TEST(APolygonIntersectTest, AxisEdgeContacts) {
    struct Case {
        const char* name;
        ARealPoint u, s, p, q;
        int axis;
        int result;
        double value;
    };
    const Case cases[] = {
        {"vertical edge crossed", {0, 0}, {0, 1}, {1, 0.5}, {-1, 0.5}, 1, 1, 0.5},
        {"along the vertical edge", {0, 0}, {0, 1}, {0, 2}, {0, 0.5}, 1, 3, 0.5},
        {"measured from the given P", {0, 0}, {1, 0}, {1, -1}, {0, 3}, 2, 1, 0.25},
        {"crossing off the edge", {0, 0}, {1, 0}, {2, -1}, {2, 1}, 1, 0, 0.0},
        {"segment ends short of the edge", {0, 0}, {1, 0}, {0.5, 2}, {0.5, 3}, 1, 0, 0.0},
        {"segment beyond on the other side", {0, 0}, {0, 1}, {-3, 0.5}, {-2, 0.5}, 2, 0, 0.0},
        {"parallel apart", {0, 0}, {1, 0}, {0, 1}, {1, 1}, 1, 0, 0.0},
        {"edge without length", {0, 0}, {0, 0}, {-1, 0}, {1, 0}, 1, 0, 0.0},
        {"segment without length", {0, 0}, {1, 0}, {0.5, 0}, {0.5, 0}, 1, 0, 0.0},
    };
    APolygon any;
    for (const Case& c : cases) {
        double value = 0.0;
        EXPECT_EQ(any.IntersectAxisEdge(c.u, c.s, c.p, c.q, c.axis, value), c.result) << c.name;
        if (c.result != 0) {
            EXPECT_DOUBLE_EQ(value, c.value) << c.name;
        }
    }
}

TEST(APolygonIntersectTest, LengthInsideCell) {
    struct Case {
        const char* name;
        APolygon line;
        double length;
    };
    const Case cases[] = {
        {"across", APolygon{{-1, 0.5}, {2, 0.5}}, 1.0},
        {"along the left edge", APolygon{{0, -1}, {0, 2}}, 1.0},
        {"along the right edge", APolygon{{1, -1}, {1, 2}}, 0.0},
        {"along the upper edge", APolygon{{-1, 1}, {2, 1}}, 1.0},
        {"along the lower edge", APolygon{{2, 0}, {-1, 0}}, 0.0},
        {"diagonal", APolygon{{-1, -1}, {2, 2}}, std::sqrt(2.0)},
        {"starting inside", APolygon{{0.5, 0.5}, {0.5, 3}}, 0.5},
        {"above, straight up", APolygon{{0.5, 3}, {0.5, 4}}, 0.0},
        {"beside, straight across", APolygon{{3, 0.5}, {4, 0.5}}, 0.0},
        {"bent", APolygon{{-1, 0.5}, {0.5, 0.5}, {0.5, 2}}, 1.0},
        {"single vertex", APolygon{{0.5, 0.5}}, 0.0},
    };
    // The same cell in both orientations and from another first corner.
    const APolygon cells[] = {Box(0, 0, 1, 1), APolygon{{1, 1}, {1, 0}, {0, 0}, {0, 1}, {1, 1}}};
    for (const APolygon& cell : cells) {
        for (const Case& c : cases) {
            EXPECT_NEAR(cell.LengthInsideRectangle(c.line), c.length, 1e-12) << c.name;
        }
    }
    // A line between two neighbouring cells counts for one of them only.
    APolygon shared{{1, -1}, {1, 2}};
    EXPECT_DOUBLE_EQ(Box(0, 0, 1, 1).LengthInsideRectangle(shared) +
                         Box(1, 0, 2, 1).LengthInsideRectangle(shared),
                     1.0);
}

TEST(APolygonIntersectTest, LengthInsidePolygon) {
    APolygon cup{{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}, {0, 0}};
    struct Case {
        const char* name;
        APolygon p;
        APolygon line;
        double length;
    };
    const Case cases[] = {
        {"across", SquareS(), APolygon{{-1, 1}, {3, 1}}, 2.0},
        {"on an edge", SquareS(), APolygon{{0, 1}, {0, 3}}, 0.0},
        {"inside", SquareS(), APolygon{{0.5, 0.5}, {1.5, 0.5}, {1.5, 1.5}}, 2.0},
        {"in and out", SquareS(), APolygon{{-1, 1}, {1, 1}, {1, 3}}, 2.0},
        {"outside", SquareS(), APolygon{{3, 3}, {4, 5}}, 0.0},
        {"through both arms", cup, APolygon{{-1, 2}, {4, 2}}, 2.0},
        {"single vertex", SquareS(), APolygon{{1, 1}}, 0.0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(c.p.LengthInside(c.line), c.length, 1e-12) << c.name;
    }
}

// --- Random pairs against an independent area computation ---

struct Pt {
    double x, y;
};

double Cross(Pt a, Pt b) { return a.x * b.y - a.y * b.x; }
Pt Sub(Pt a, Pt b) { return {a.x - b.x, a.y - b.y}; }
Pt Lerp(Pt a, Pt b, double t) { return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)}; }

bool InsideEvenOdd(Pt p, const std::vector<Pt>& ring) {
    bool in = false;
    std::size_t n = ring.size();
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        Pt a = ring[i];
        Pt b = ring[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) {
            in = !in;
        }
    }
    return in;
}

// The part of the boundary integral of x dy - y dx over the stretches of a's
// edges that lie inside b.  The area of the intersection is the sum of both
// parts (Green's theorem), without tracing any loop.
double BoundaryPart(const std::vector<Pt>& a, const std::vector<Pt>& b) {
    double sum = 0.0;
    std::size_t n = a.size();
    std::size_t m = b.size();
    for (std::size_t i = 0; i < n; ++i) {
        Pt p = a[i];
        Pt q = a[(i + 1) % n];
        std::vector<double> ts = {0.0, 1.0};
        for (std::size_t j = 0; j < m; ++j) {
            Pt c = b[j];
            Pt d = b[(j + 1) % m];
            double denom = Cross(Sub(q, p), Sub(d, c));
            if (denom == 0.0) continue;
            double t = Cross(Sub(c, p), Sub(d, c)) / denom;
            double s = Cross(Sub(c, p), Sub(q, p)) / denom;
            if (t > 0.0 && t < 1.0 && s > 0.0 && s < 1.0) ts.push_back(t);
        }
        std::sort(ts.begin(), ts.end());
        for (std::size_t k = 1; k < ts.size(); ++k) {
            if (!InsideEvenOdd(Lerp(p, q, (ts[k - 1] + ts[k]) / 2.0), b)) continue;
            Pt u = Lerp(p, q, ts[k - 1]);
            Pt v = Lerp(p, q, ts[k]);
            sum += Cross(u, v) / 2.0;
        }
    }
    return sum;
}

// A polygon star-shaped about its centre (every angular gap below pi), hence
// simple and counter-clockwise.
std::vector<Pt> RandomStar(std::mt19937& rng) {
    std::uniform_real_distribution<double> centre(-1.0, 1.0);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::uniform_real_distribution<double> radius(0.2, 1.6);
    std::uniform_int_distribution<int> corners(3, 12);
    Pt c{centre(rng), centre(rng)};
    int k = corners(rng);
    double turn = 2.0 * std::numbers::pi * unit(rng);
    double jitter = k == 3 ? 0.4 : 0.8;
    std::vector<Pt> ring;
    for (int i = 0; i < k; ++i) {
        double a = turn + 2.0 * std::numbers::pi * (i + jitter * unit(rng)) / k;
        double r = radius(rng);
        ring.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
    }
    return ring;
}

APolygon Closed(const std::vector<Pt>& ring) {
    APolygon p;
    for (Pt v : ring) p.AppendVertex({v.x, v.y});
    p.AppendVertex({ring[0].x, ring[0].y});
    return p;
}

// An axis-parallel rectangle, counter-clockwise: a grid cell.
std::vector<Pt> RandomCell(std::mt19937& rng) {
    std::uniform_real_distribution<double> corner(-1.5, 1.5);
    std::uniform_real_distribution<double> side(0.05, 2.0);
    double x = corner(rng);
    double y = corner(rng);
    double w = side(rng);
    double h = side(rng);
    return {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
}

void ExpectAreaAgreement(const std::vector<Pt>& a, const std::vector<Pt>& b, const char* what,
                         int trial) {
    APolygon pa = Closed(a);
    APolygon pb = Closed(b);
    ASSERT_EQ(pa.IsSimple(), 1);
    ASSERT_EQ(pb.IsSimple(), 1);
    ASSERT_GT(pa.Area(), 0.0);
    ASSERT_GT(pb.Area(), 0.0);
    double expected = BoundaryPart(a, b) + BoundaryPart(b, a);
    double tolerance = 1e-9 * std::max({pa.Area(), pb.Area(), 1e-3});
    EXPECT_NEAR(pa.IntersectionArea(pb), expected, tolerance) << what << " trial " << trial;
    EXPECT_NEAR(pb.IntersectionArea(pa), expected, tolerance)
        << what << " trial " << trial << " (swapped)";
}

TEST(APolygonIntersectTest, RandomPairsAgreeWithBoundaryIntegral) {
    std::mt19937 rng(20240611u);
    for (int trial = 0; trial < 800; ++trial) {
        std::vector<Pt> a = RandomStar(rng);
        std::vector<Pt> b = RandomStar(rng);
        ExpectAreaAgreement(a, b, "stars", trial);
    }
}

// Crossing points on an edge parallel to an axis share their coordinate with
// the edge's corners, so the walk's inside tests meet them head on.
TEST(APolygonIntersectTest, RandomCellsAgreeWithBoundaryIntegral) {
    std::mt19937 rng(7u);
    for (int trial = 0; trial < 800; ++trial) {
        std::vector<Pt> cell = RandomCell(rng);
        std::vector<Pt> star = RandomStar(rng);
        ExpectAreaAgreement(cell, star, "cell and star", trial);
    }
}

// --- Random lattice pairs against cell counting ---

// Outlines along the lines of an integer grid share whole stretches of
// boundary with each other and with grid cells, and meet at vertices; every
// unit cell lies wholly inside or outside each of them, so the area of the
// common region is the number of unit cells whose centres both hold.
struct Lattice {
    std::vector<Pt> ring;  // counter-clockwise, without the repeated vertex
};

Lattice Rectangle(std::mt19937& rng) {
    std::uniform_int_distribution<int> corner(0, 6);
    std::uniform_int_distribution<int> side(1, 5);
    double x = corner(rng);
    double y = corner(rng);
    double w = side(rng);
    double h = side(rng);
    return {{{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}};
}

// A histogram standing on the x axis, turned a quarter, a half or three
// quarters about the centre of the grid; some of its straight vertices are
// kept and its first vertex is chosen at random.
Lattice Histogram(std::mt19937& rng) {
    std::uniform_int_distribution<int> start(0, 4);
    std::uniform_int_distribution<int> columns(1, 6);
    std::uniform_int_distribution<int> height(1, 5);
    std::uniform_int_distribution<int> coin(0, 1);
    double x0 = start(rng);
    double y0 = start(rng);
    int count = columns(rng);
    std::vector<Pt> ring{{x0, y0}};
    for (int c = 1; c <= count; ++c) {
        if (c == count || coin(rng) == 1) ring.push_back({x0 + c, y0});
    }
    for (int c = count; c > 0; --c) {
        double h = y0 + height(rng);
        if (ring.back().y != h || coin(rng) == 1) ring.push_back({x0 + c, h});
        ring.push_back({x0 + c - 1, h});
    }
    // Drop straight vertices that repeat a point, and the doubled start.
    std::vector<Pt> clean;
    for (Pt p : ring) {
        if (clean.empty() || clean.back().x != p.x || clean.back().y != p.y) clean.push_back(p);
    }
    if (clean.back().x == x0 && clean.back().y == y0) clean.pop_back();
    // Rotations by quarter turns about (5, 5) keep the orientation.
    int turns = std::uniform_int_distribution<int>(0, 3)(rng);
    for (Pt& p : clean) {
        for (int t = 0; t < turns; ++t) p = {10 - p.y, p.x};
    }
    std::rotate(clean.begin(), clean.begin() + std::uniform_int_distribution<int>(0, int(clean.size()) - 1)(rng),
                clean.end());
    return {clean};
}

int CommonCells(const std::vector<Pt>& a, const std::vector<Pt>& b) {
    int count = 0;
    for (int i = -1; i < 12; ++i) {
        for (int j = -1; j < 12; ++j) {
            Pt centre{i + 0.5, j + 0.5};
            if (InsideEvenOdd(centre, a) && InsideEvenOdd(centre, b)) ++count;
        }
    }
    return count;
}

APolygon Shifted(const std::vector<Pt>& ring, Pt shift) {
    APolygon p;
    for (Pt v : ring) p.AppendVertex({v.x + shift.x, v.y + shift.y});
    p.AppendVertex({ring[0].x + shift.x, ring[0].y + shift.y});
    return p;
}

std::string LatticeText(const std::vector<Pt>& ring) {
    std::string text;
    for (Pt p : ring) text += "(" + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)) + ")";
    return text;
}

TEST(APolygonIntersectTest, RandomLatticePairsAgreeWithCellCounting) {
    std::mt19937 rng(46u);
    // Near the origin and at map coordinates, where the shift is exact.
    const Pt shifts[] = {{0, 0}, {500000, 5700000}};
    for (int trial = 0; trial < 1500; ++trial) {
        int kind = trial % 3;
        Lattice a = kind == 2 ? Rectangle(rng) : Histogram(rng);
        Lattice b = kind == 0 ? Rectangle(rng) : Histogram(rng);
        int expected = CommonCells(a.ring, b.ring);
        Pt shift = shifts[trial % 2];
        APolygon pa = Shifted(a.ring, shift);
        APolygon pb = Shifted(b.ring, shift);
        ASSERT_EQ(pa.IsSimple(), 1) << LatticeText(a.ring);
        ASSERT_EQ(pb.IsSimple(), 1) << LatticeText(b.ring);
        EXPECT_NEAR(pa.IntersectionArea(pb), expected, 1e-9)
            << "trial " << trial << " " << LatticeText(a.ring) << " with " << LatticeText(b.ring);
        EXPECT_NEAR(pb.IntersectionArea(pa), expected, 1e-9)
            << "trial " << trial << " " << LatticeText(b.ring) << " with " << LatticeText(a.ring);
    }
}

// --- Contacts found for polygons of every size ---

// A closed star of the given number of corners, its radius waving.
APolygon WavyStar(int corners, ARealPoint centre, double radius, unsigned seed, double phase) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    APolygon p;
    for (int i = 0; i < corners; ++i) {
        double a = (i + 0.9 * unit(random)) * 2 * std::numbers::pi / corners;
        double r = radius * (1 + 0.3 * std::sin(7 * a + phase) + 0.01 * unit(random));
        p.AppendVertex({centre.x + r * std::cos(a), centre.y + r * std::sin(a)});
    }
    p.AppendVertex(p.GetVertex(0));
    return p;
}

TEST(APolygonIntersectTest, ContactListsHoldEveryCrossingPairWhateverTheSize) {
    // Few edges are paired one by one, more are found through the other
    // polygon's edge bins: every pair of edges that cross is recorded, and
    // every record names a pair that meets.
    for (int corners : {5, 30, 400, 1500}) {
        for (bool map : {false, true}) {
            SCOPED_TRACE(std::to_string(corners) + (map ? " at map coordinates" : ""));
            ARealPoint c = map ? ARealPoint(500000, 5700000) : ARealPoint(0, 0);
            APolygon a = WavyStar(corners, c, 5000, 1, 0.0);
            APolygon b = WavyStar(corners + 3, {c.x + 1500, c.y + 1000}, 5000, 2, 1.0);
            AIntersectionLists mine;
            AIntersectionLists theirs;
            ASSERT_EQ(a.EdgeIntersectionParameters(b, mine, theirs), 1);
            const ARealPointBlock& v = a.Vertices();
            const ARealPointBlock& w = b.Vertices();
            int crossings = 0;
            for (int k = 0; k + 1 < v.Count(); ++k) {
                for (int i = 0; i + 1 < w.Count(); ++i) {
                    const ARealPoint o = v[k];
                    int code = ARealSegment(ARealPoint(0, 0), v[k + 1] - o).Intersect(ARealSegment(w[i] - o, w[i + 1] - o));
                    bool recorded = false;
                    for (const AEdgeHitRecord& hit : Hits(mine, k)) recorded = recorded || hit.tag == i;
                    if (code == ARealSegment::kCross) {
                        ++crossings;
                        ASSERT_TRUE(recorded) << "edges " << k << " and " << i;
                    } else if (code == ARealSegment::kNoContact) {
                        ASSERT_FALSE(recorded) << "edges " << k << " and " << i;
                    }
                }
            }
            EXPECT_GT(crossings, 0);
            mine.DeleteAll();
            theirs.DeleteAll();
        }
    }
}

}  // namespace
