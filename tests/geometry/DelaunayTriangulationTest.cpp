#include "geometry/DelaunayTriangulation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "geometry/ADelaunayBuilder.h"
#include "geometry/ASpatialDelaunayBuilder.h"
#include "geometry/Predicates.h"

namespace {

using Ints = std::vector<std::int32_t>;

struct Points {
    std::vector<double> x;
    std::vector<double> y;
    std::int32_t Count() const { return static_cast<std::int32_t>(x.size()); }
};

struct Result {
    std::int32_t ier = -1;
    Ints iadj;
    Ints iend;
};

// Triangulates with arrays of the size the data layers allot (6N and N).
Result Triangulate(const Points& p, std::int64_t walkBudget = ADelaunayBuilder::kDefaultWalkBudget,
                  bool perNodeLists = true) {
    const std::int32_t n = p.Count();
    Result r;
    r.iadj.assign(6 * static_cast<std::size_t>(n) + 1, -7);
    r.iend.assign(static_cast<std::size_t>(n) + 1, -7);
    delaunay_detail::TriangulateWithWalkBudget(n, p.x.data(), p.y.data(), r.iadj.data(),
                                               r.iend.data(), r.ier, nullptr, walkBudget, perNodeLists);
    return r;
}

Result TriangulateInPlace(const Points& p) {
    const std::int32_t n = p.Count();
    Result r;
    r.iadj.assign(6 * static_cast<std::size_t>(n) + 1, -7);
    r.iend.assign(static_cast<std::size_t>(n) + 1, -7);
    TriangulateDelaunayInPlace(n, p.x.data(), p.y.data(), r.iadj.data(), r.iend.data(), r.ier);
    return r;
}

// The neighbour lists, node by node (index 0 unused).
std::vector<Ints> ListsOf(const Result& r, std::int32_t n) {
    std::vector<Ints> lists(static_cast<std::size_t>(n) + 1);
    std::int32_t start = 0;
    for (std::int32_t k = 1; k <= n; ++k) {
        const std::int32_t end = r.iend[k - 1];
        lists[k].assign(r.iadj.begin() + start, r.iadj.begin() + end);
        start = end;
    }
    return lists;
}

// The side of c with respect to the directed line a -> b, exactly: 1 left.
// (The predicates' exact signs are tested against integer arithmetic.)
int Side(const Points& p, std::int32_t a, std::int32_t b, std::int32_t c) {
    return geo::OrientationSign(p.x[a - 1], p.y[a - 1], p.x[b - 1], p.y[b - 1], p.x[c - 1],
                                p.y[c - 1]);
}

// Whether d lies strictly inside the circumcircle of the counter-clockwise
// triangle (a, b, c), decided exactly.
bool InCircumcircle(const Points& p, std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) {
    return geo::InCircleSign(p.x[a - 1], p.y[a - 1], p.x[b - 1], p.y[b - 1], p.x[c - 1], p.y[c - 1],
                             p.x[d - 1], p.y[d - 1]) > 0;
}

// Checks everything a Delaunay triangulation in the packed form must be.
void ExpectDelaunay(const Points& p, const Result& r, const std::string& what) {
    SCOPED_TRACE(what);
    const std::int32_t n = p.Count();
    ASSERT_EQ(r.ier, 0);
    ASSERT_LE(r.iend[n - 1], 6 * n - 9);
    const std::vector<Ints> lists = ListsOf(r, n);

    std::int32_t boundary = 0;
    std::int64_t entries = 0;
    std::vector<std::array<std::int32_t, 3>> seen;  // Each triangle once per vertex.
    for (std::int32_t k = 1; k <= n; ++k) {
        const Ints& list = lists[k];
        ASSERT_FALSE(list.empty()) << "node " << k;
        const bool onBoundary = list.back() == 0;
        if (onBoundary) ++boundary;
        Ints nonzero(list.begin(), list.end() - (onBoundary ? 1 : 0));
        ASSERT_GE(nonzero.size(), 2u) << "node " << k;
        entries += static_cast<std::int64_t>(nonzero.size());
        Ints distinct = nonzero;
        std::sort(distinct.begin(), distinct.end());
        ASSERT_EQ(std::adjacent_find(distinct.begin(), distinct.end()), distinct.end()) << "node " << k;
        for (std::int32_t nb : nonzero) {
            ASSERT_TRUE(nb >= 1 && nb <= n && nb != k) << "node " << k << " lists " << nb;
            const Ints& back = lists[nb];
            ASSERT_NE(std::find(back.begin(), back.end(), k), back.end()) << nb << " lacks " << k;
        }
        const std::size_t m = nonzero.size();
        const std::size_t pairs = onBoundary ? m - 1 : m;
        for (std::size_t i = 0; i < pairs; ++i) {
            const std::int32_t a = nonzero[i];
            const std::int32_t b = nonzero[(i + 1) % m];
            ASSERT_EQ(Side(p, k, a, b), 1) << "triangle " << k << " " << a << " " << b;
            std::array<std::int32_t, 3> key{k, a, b};
            std::sort(key.begin(), key.end());
            seen.push_back(key);
            // The arc k-b is locally Delaunay: the vertex across it from a
            // lies outside the circumcircle of (k, a, b).
            if (!onBoundary || i + 1 < pairs) {
                const std::int32_t c = nonzero[(i + 2) % m];
                EXPECT_FALSE(InCircumcircle(p, k, a, b, c))
                    << "arc " << k << "-" << b << " of " << k << " " << a << " " << b << " / " << c;
            }
        }
    }
    std::sort(seen.begin(), seen.end());
    std::vector<std::array<std::int32_t, 3>> triangles;
    for (std::size_t i = 0; i < seen.size(); i += 3) {
        const auto& key = seen[i];
        ASSERT_TRUE(i + 2 < seen.size() && seen[i + 2] == key && (i + 3 == seen.size() || seen[i + 3] != key))
            << "triangle " << key[0] << " " << key[1] << " " << key[2] << " not in all three lists";
        triangles.push_back(key);
    }
    EXPECT_EQ(static_cast<std::int64_t>(triangles.size()), 2 * n - boundary - 2);
    EXPECT_EQ(entries / 2, 3 * n - boundary - 3);

    // The boundary is convex, exactly: it turns left or runs straight at
    // every node, and goes round once (one lowest node by y, then x).  With
    // every triangle counter-clockwise and in the lists of its three nodes,
    // the triangles then cover the convex hull exactly once.
    std::int32_t start = 1;
    while (lists[start].back() != 0) ++start;
    Ints cycle;
    std::int32_t u = start;
    do {
        cycle.push_back(u);
        u = lists[u].front();
        ASSERT_LE(static_cast<std::int32_t>(cycle.size()), boundary);
    } while (u != start);
    EXPECT_EQ(static_cast<std::int32_t>(cycle.size()), boundary);
    auto below = [&p](std::int32_t a, std::int32_t b) {
        return p.y[a - 1] < p.y[b - 1] || (p.y[a - 1] == p.y[b - 1] && p.x[a - 1] < p.x[b - 1]);
    };
    std::int32_t lowest = 0;
    const std::size_t m = cycle.size();
    for (std::size_t i = 0; i < m; ++i) {
        const std::int32_t before = cycle[(i + m - 1) % m];
        const std::int32_t at = cycle[i];
        const std::int32_t after = cycle[(i + 1) % m];
        EXPECT_GE(Side(p, before, at, after), 0) << "boundary at " << at;
        if (below(at, before) && below(at, after)) ++lowest;
    }
    EXPECT_EQ(lowest, 1);

    // Small sets: no node strictly inside any circumcircle.  (For larger
    // ones the test of every arc above shows the same: a triangulation
    // whose every arc is locally Delaunay is Delaunay.)
    if (n <= 60) {
        for (const auto& key : triangles) {
            std::int32_t a = key[0], b = key[1], c = key[2];
            if (Side(p, a, b, c) < 0) std::swap(b, c);
            for (std::int32_t d = 1; d <= n; ++d) {
                if (d == a || d == b || d == c) continue;
                EXPECT_FALSE(InCircumcircle(p, a, b, c, d)) << a << " " << b << " " << c << " / " << d;
            }
        }
    }
}

// Deterministic uniform numbers in [0, 1).
class Random {
public:
    explicit Random(std::uint64_t seed) : fEngine(seed) {}
    double Unit() { return static_cast<double>(fEngine() >> 11) * 0x1.0p-53; }
    std::int32_t Below(std::int32_t n) { return static_cast<std::int32_t>(Unit() * n); }

private:
    std::mt19937_64 fEngine;
};

enum class Kind { Uniform, IntegerGrid, DecimalGrid, RepeatedX, RepeatedY, Clustered, TurnedGrid, Ring };

const char* NameOf(Kind kind) {
    switch (kind) {
    case Kind::Uniform: return "uniform";
    case Kind::IntegerGrid: return "integer grid";
    case Kind::DecimalGrid: return "decimal grid";
    case Kind::RepeatedX: return "repeated x";
    case Kind::RepeatedY: return "repeated y";
    case Kind::Clustered: return "clustered";
    case Kind::TurnedGrid: return "turned grid";
    case Kind::Ring: return "ring";
    }
    return "";
}

// n distinct points of the kind, in random order.
Points Generate(Kind kind, std::int32_t n, std::uint64_t seed) {
    Random random(seed);
    Points p;
    std::set<std::pair<double, double>> seen;
    const std::int32_t side = static_cast<std::int32_t>(std::ceil(std::sqrt(2.0 * n))) + 1;
    // A grid turned by a whole number of degrees, far from the origin, and a
    // circle, for the kinds that need them.
    const double turn = (1 + random.Below(89)) * std::acos(-1.0) / 180.0;
    const double ox = random.Below(2) == 0 ? 0.0 : 3.5e5 + random.Unit();
    const double oy = random.Below(2) == 0 ? 0.0 : 5.8e6 + random.Unit();
    const double radius = 0.5 + random.Unit() * 100.0;
    while (p.Count() < n) {
        double x = 0;
        double y = 0;
        switch (kind) {
        case Kind::Uniform:
            x = random.Unit();
            y = random.Unit();
            break;
        case Kind::IntegerGrid:
            x = random.Below(side);
            y = random.Below(side);
            break;
        case Kind::DecimalGrid:
            x = 0.1 * random.Below(side) + 3.0;
            y = 0.1 * random.Below(side) - 7.0;
            break;
        case Kind::RepeatedX:
            x = 0.7 * random.Below(12);
            y = random.Unit();
            break;
        case Kind::RepeatedY:
            x = random.Unit() * 1000.0;
            y = 1.3 * random.Below(12);
            break;
        case Kind::Clustered:
            if (random.Below(10) == 0) {
                x = random.Unit() * 1e4;
                y = random.Unit() * 1e4;
            } else {
                x = 5000.0 + random.Unit() * 1e-2;
                y = 5000.0 + random.Unit() * 1e-2;
            }
            break;
        case Kind::TurnedGrid: {
            const double i = random.Below(side);
            const double j = random.Below(side);
            x = ox + 2.5 * (i * std::cos(turn) - j * std::sin(turn));
            y = oy + 2.5 * (i * std::sin(turn) + j * std::cos(turn));
            break;
        }
        case Kind::Ring: {
            const double t = 2.0 * std::acos(-1.0) * random.Unit();
            x = ox + radius * std::cos(t);
            y = oy + radius * std::sin(t);
            break;
        }
        }
        if (!seen.insert({x, y}).second) continue;
        p.x.push_back(x);
        p.y.push_back(y);
    }
    return p;
}

// The same points sorted by x, as the data layers prepare them.
Points SortedByX(Points p) {
    const std::int32_t n = p.Count();
    Ints ind(static_cast<std::size_t>(n));
    ReorderNodesByX(n, 2, p.x.data(), p.y.data(), nullptr, ind.data());
    return p;
}

bool AllCollinear(const Points& p) {
    for (std::int32_t k = 3; k <= p.Count(); ++k) {
        if (Side(p, 1, 2, k) != 0) return false;
    }
    return true;
}

constexpr Kind kKinds[] = {Kind::Uniform,   Kind::IntegerGrid, Kind::DecimalGrid, Kind::RepeatedX,
                           Kind::RepeatedY, Kind::Clustered,   Kind::TurnedGrid,  Kind::Ring};

TEST(DelaunayTriangulationTest, FewerThanThreeNodesLeaveTheArraysUnchanged) {
    const double x[] = {0.0, 1.0};
    const double y[] = {0.0, 0.0};
    for (std::int32_t n : {0, 1, 2}) {
        Ints iadj(6, 99);
        Ints iend(2, 99);
        std::int32_t ier = -1;
        TriangulateDelaunay(n, x, y, iadj.data(), iend.data(), ier);
        EXPECT_EQ(ier, kDelaunayTooFewNodes) << n;
        EXPECT_EQ(iadj, Ints(6, 99));
        EXPECT_EQ(iend, Ints(2, 99));
    }
}

TEST(DelaunayTriangulationTest, CollinearNodesAreOrderedAlongTheLine) {
    struct Case {
        Points points;
        Ints order;
    };
    const Case cases[] = {
        {{{0, 2, 1}, {0, 2, 1}}, {1, 3, 2}},              // between
        {{{0, 2, -1}, {0, 2, -1}}, {3, 1, 2}},            // before node 1
        {{{0, 2, 3}, {0, 2, 3}}, {1, 2, 3}},              // beyond node 2
        {{{5, 1, 3, 0, 4}, {0, 0, 0, 0, 0}}, {1, 5, 3, 2, 4}},  // right to left
    };
    for (const Case& c : cases) {
        const std::int32_t n = c.points.Count();
        Ints iadj(6 * n, 99);
        Ints iend(n, 99);
        std::int32_t ier = -1;
        TriangulateDelaunay(n, c.points.x.data(), c.points.y.data(), iadj.data(), iend.data(), ier);
        EXPECT_EQ(ier, kDelaunayCollinear);
        EXPECT_EQ(iend, c.order);
        EXPECT_EQ(iadj, Ints(6 * n, 99));
    }
}

TEST(DelaunayTriangulationTest, ThreeNodesGetTheirTwoNeighboursCounterClockwise) {
    // Counter-clockwise and clockwise input give the same kind of lists:
    // two neighbours counter-clockwise, then the boundary.
    const Points ccw{{0, 1, 0}, {0, 0, 1}};
    Result r = Triangulate(ccw);
    ASSERT_EQ(r.ier, 0);
    EXPECT_EQ(Ints(r.iadj.begin(), r.iadj.begin() + 9), (Ints{2, 3, 0, 3, 1, 0, 1, 2, 0}));
    EXPECT_EQ(Ints(r.iend.begin(), r.iend.begin() + 3), (Ints{3, 6, 9}));

    const Points cw{{0, 0, 1}, {0, 1, 0}};
    r = Triangulate(cw);
    ASSERT_EQ(r.ier, 0);
    EXPECT_EQ(Ints(r.iadj.begin(), r.iadj.begin() + 9), (Ints{3, 2, 0, 1, 3, 0, 2, 1, 0}));
}

// The unit square's corners in order: 1-2-3 first, then 4 outside.
const Points kSquare{{0, 1, 1, 0}, {0, 0, 1, 1}};
const Ints kSquareAdj{2, 3, 4, 0, 3, 1, 0, 4, 1, 2, 0, 1, 3, 0};
const Ints kSquareEnd{4, 7, 11, 14};

TEST(DelaunayTriangulationTest, UnitSquareKeepsTheDiagonalFromNodeOneToThree) {
    // For node 4 against the arc 1-3 both angles are right angles: the
    // cosines are 0, not negative, so no swap.
    EXPECT_FALSE(SwapTest(2, 4, 3, 1, kSquare.x.data(), kSquare.y.data()));
    for (const Result& r : {Triangulate(kSquare), TriangulateInPlace(kSquare)}) {
        ASSERT_EQ(r.ier, 0);
        EXPECT_EQ(Ints(r.iadj.begin(), r.iadj.begin() + 14), kSquareAdj);
        EXPECT_EQ(Ints(r.iend.begin(), r.iend.begin() + 4), kSquareEnd);
    }
}

TEST(DelaunayTriangulationTest, SwapTestComparesTheOppositeAngles) {
    // Nodes 1 (in1) and 4 (in2) face the arc 2-3 (io1-io2) from either side.
    struct Case {
        std::array<double, 4> x;
        std::array<double, 4> y;
        bool swap;
    };
    const Case cases[] = {
        // 53 degrees at node 1; 157 at node 4: 210 in all, swap.
        {{0, 1, 1, 1.1}, {0, -0.5, 0.5, 0}, true},
        // 53 and 103 degrees: 156, keep.
        {{0, 1, 1, 1.4}, {0, -0.5, 0.5, 0}, false},
        // Both acute.
        {{0, 1, 1, 3}, {0, -0.5, 0.5, 0}, false},
        // Both obtuse.
        {{0, 0.3, 0.3, 0.6}, {0, -1, 1, 0}, true},
        // 90 and 90 degrees (cocircular): cosines 0, keep.
        {{0, 1, 1, 2}, {0, -1, 1, 0}, false},
        // 90 and 127 degrees.
        {{0, 1, 1, 1.5}, {0, -1, 1, 0}, true},
        // 90 degrees and an acute angle.
        {{0, 2, 0, 5}, {0, 0, 2, 5}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SwapTest(1, 4, 2, 3, c.x.data(), c.y.data()), c.swap) << c.x[3] << "," << c.y[3];
    }
}

TEST(DelaunayTriangulationTest, SwapDiagonalReplacesTheArcInAllFourLists) {
    Ints iadj = kSquareAdj;
    Ints iend = kSquareEnd;
    SwapDiagonal(2, 4, 3, 1, iadj.data(), iend.data());
    EXPECT_EQ(iadj, (Ints{2, 4, 0, 3, 4, 1, 0, 4, 2, 0, 1, 2, 3, 0}));
    EXPECT_EQ(iend, (Ints{3, 7, 10, 14}));
}

TEST(DelaunayTriangulationTest, LocatesPointsInsideAndOutsideTheSquare) {
    struct Case {
        double px, py;
        std::int32_t nst;
        std::array<std::int32_t, 3> expected;
    };
    const Case cases[] = {
        // Inside, the vertices start where the walk entered the triangle.
        {0.7, 0.2, 4, {1, 2, 3}},    // in triangle 1-2-3, reached from node 4
        {0.2, 0.7, 2, {4, 1, 3}},    // in triangle 1-3-4, reached from node 2
        {0.5, -1.0, 3, {2, 1, 0}},   // below: only the arc 1-2 is visible
        {2.0, 2.0, 1, {4, 2, 0}},    // beyond the corner 3: from 2 round to 4
        {0.5, 1.0, 1, {4, 3, 0}},    // on the boundary arc 3-4
    };
    for (const Case& c : cases) {
        std::int32_t i1 = -1, i2 = -1, i3 = -1;
        FindTriangle(c.nst, c.px, c.py, kSquare.x.data(), kSquare.y.data(), kSquareAdj.data(),
                     kSquareEnd.data(), i1, i2, i3);
        EXPECT_EQ((std::array<std::int32_t, 3>{i1, i2, i3}), c.expected) << c.px << "," << c.py;
    }
    EXPECT_EQ(NeighbourIndex(3, 2, kSquareAdj.data(), kSquareEnd.data()), 10);
    EXPECT_EQ(NeighbourIndex(1, 4, kSquareAdj.data(), kSquareEnd.data()), 3);
    EXPECT_EQ(NeighbourIndex(2, 4, kSquareAdj.data(), kSquareEnd.data()), 0);
}

TEST(DelaunayTriangulationTest, CollinearStartIsJoinedToTheFirstNodeOffTheLine) {
    // Four nodes on the x axis in scrambled order, then one above them.
    const Points p{{0, 3, 1, 2, 1.5}, {0, 0, 0, 0, 1}};
    const Result r = Triangulate(p);
    ASSERT_EQ(r.ier, 0);
    const std::vector<Ints> lists = ListsOf(r, 5);
    // The fan before any swap is Delaunay here; node 5 sees the whole line.
    EXPECT_EQ(lists[5], (Ints{1, 3, 4, 2, 0}));
    EXPECT_EQ(lists[1], (Ints{3, 5, 0}));
    EXPECT_EQ(lists[3], (Ints{4, 5, 1, 0}));
    EXPECT_EQ(lists[4], (Ints{2, 5, 3, 0}));
    EXPECT_EQ(lists[2], (Ints{5, 4, 0}));
    ExpectDelaunay(p, r, "fan");
}

TEST(DelaunayTriangulationTest, NonFiniteCoordinatesAreRefused) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (double bad : {nan, inf, -inf}) {
        const double x[] = {0, 1, 0, 1, bad};
        const double y[] = {0, 0, 1, 1, 0.5};
        Ints iadj(30, 99);
        Ints iend(5, 99);
        std::int32_t ier = -1;
        TriangulateDelaunay(5, x, y, iadj.data(), iend.data(), ier);
        EXPECT_EQ(ier, kDelaunayNotFinite);
        EXPECT_EQ(iadj, Ints(30, 99));
        EXPECT_EQ(iend, Ints(5, 99));
        TriangulateDelaunay(5, y, x, iadj.data(), iend.data(), ier);
        EXPECT_EQ(ier, kDelaunayNotFinite);
    }
}

TEST(DelaunayTriangulationTest, NodesInLineWithDecimalCoordinatesStayInTheirTriangles) {
    // Walking from node 5 to node 6 runs along nodes 4 and 3: all four lie
    // on one line in decimal but not quite in binary, where products rounded
    // either way put node 6 into the triangle 3-4-5 it lies outside of.
    const Points p{{4.6, 4.2, 3.8, 3.7, 3.1, 4.0}, {-5.4, -6.7, -6.1, -6.0, -5.4, -6.3}};
    ExpectDelaunay(p, Triangulate(p), "located");
    ExpectDelaunay(p, TriangulateInPlace(p), "in place");
}

TEST(DelaunayTriangulationTest, DuplicateNodesAreRefused) {
    const Points cases[] = {
        {{0, 0, 1, 2}, {0, 0, 1, 0}},           // nodes 1 and 2
        {{0, 2, 0, 1, 1}, {0, 0, 0, 1, 0}},     // on the first line
        {{0, 1, 1, 0, 1}, {0, 0, 1, 1, 0}},     // a corner of the square
        {{0, 1, 1, 0, 0.5, 0.5}, {0, 0, 1, 1, 0.5, 0.5}},  // inside
        {{0, 2, 2, 0, 1, 1}, {0, 0, 2, 2, 2, 2}},  // on the boundary
    };
    for (const Points& p : cases) {
        EXPECT_EQ(Triangulate(p).ier, kDelaunayDuplicate) << p.Count();
        EXPECT_EQ(TriangulateInPlace(p).ier, kDelaunayDuplicate) << p.Count();
    }
    // Found by a walk from a nearby node, too.
    Points p = Generate(Kind::Uniform, 3000, 11);
    p.x.push_back(p.x[1234]);
    p.y.push_back(p.y[1234]);
    EXPECT_EQ(Triangulate(p, 0).ier, kDelaunayDuplicate);
    // All nodes on one line, one of them twice: still collinear.
    const Points line{{0, 1, 2, 1}, {0, 1, 2, 1}};
    EXPECT_EQ(Triangulate(line).ier, kDelaunayCollinear);
}

// Nodes (i, j), i < columns and j < rows, a spacing apart, turned by
// `degrees` about the origin and moved by (ox, oy); sorted by x.
Points TurnedGrid(std::int32_t columns, std::int32_t rows, double degrees, double ox, double oy,
                  double spacing = 1.0) {
    const double turn = degrees * std::acos(-1.0) / 180.0;
    Points p;
    for (std::int32_t j = 0; j < rows; ++j) {
        for (std::int32_t i = 0; i < columns; ++i) {
            p.x.push_back(ox + spacing * (i * std::cos(turn) - j * std::sin(turn)));
            p.y.push_back(oy + spacing * (i * std::sin(turn) + j * std::cos(turn)));
        }
    }
    return SortedByX(std::move(p));
}

// n nodes evenly on a circle; sorted by x.
Points Ring(std::int32_t n, double radius, double cx, double cy) {
    Points p;
    for (std::int32_t i = 0; i < n; ++i) {
        const double t = 2.0 * std::acos(-1.0) * i / n;
        p.x.push_back(cx + radius * std::cos(t));
        p.y.push_back(cy + radius * std::sin(t));
    }
    return SortedByX(std::move(p));
}

Points Scaled(Points p, double factor) {
    for (double& v : p.x) v *= factor;
    for (double& v : p.y) v *= factor;
    return p;
}

// The code a set must give, and with code 0 a triangulation checked exactly.
void ExpectTriangulated(const Points& p, const std::string& what) {
    for (bool inPlace : {false, true}) {
        const Result r = inPlace ? TriangulateInPlace(p) : Triangulate(p);
        const std::string how = what + (inPlace ? " in place" : "");
        if (AllCollinear(p)) {
            EXPECT_EQ(r.ier, kDelaunayCollinear) << how;
        } else {
            ExpectDelaunay(p, r, how);
        }
    }
}

TEST(DelaunayTriangulationTest, AwkwardSetsGiveExactDelaunayTriangulations) {
    struct Fixture {
        const char* name;
        Points points;
    };
    const Fixture fixtures[] = {
        {"row of five turned by 8 degrees", TurnedGrid(5, 1, 8, 0, 0)},
        {"row of 40 turned by 31 degrees far out", TurnedGrid(40, 1, 31, 351234.5, 5812345.25, 2.5)},
        {"grid turned by 27 degrees", TurnedGrid(9, 7, 27, 0, 0)},
        {"grid turned by 57 degrees far out", TurnedGrid(8, 8, 57, 351234.5, 5812345.25, 10)},
        {"four points of the unit circle", {{1, 0, -1, 0}, {0, 1, 0, -1}}},
        {"ring of 500", Ring(500, 1.0, 0.0, 0.0)},
        {"ring of 1000 far out", Ring(1000, 250.0, 351234.5, 5812345.25)},
        {"uniform at 1e-300", Scaled(Generate(Kind::Uniform, 300, 41), 1e-300)},
        {"uniform at 1e-160", Scaled(SortedByX(Generate(Kind::Uniform, 2000, 42)), 1e-160)},
        {"uniform at 1e150", Scaled(Generate(Kind::Uniform, 300, 43), 1e150)},
        {"uniform at 1e300", Scaled(SortedByX(Generate(Kind::Uniform, 300, 44)), 1e300)},
        {"grid turned by 45 degrees at 1e300", Scaled(TurnedGrid(6, 6, 45, 0, 0), 1e300)},
        {"grid turned by 45 degrees at 1e-300", Scaled(TurnedGrid(6, 6, 45, 0, 0), 1e-300)},
        {"triangle at 1e-300", {{0, 1e-300, 0}, {0, 0, 1e-300}}},
        {"smallest and largest doubles", {{-1.7e308, 1.7e308, 0, 4.9e-324, 0}, {-1.7e308, -1.7e308, 1.7e308, 0, 0}}},
    };
    for (const Fixture& f : fixtures) ExpectTriangulated(f.points, f.name);
}

TEST(DelaunayTriangulationTest, TurnedRowsGridsAndRingsGiveExactDelaunayTriangulations) {
    Random random(77);
    for (int degrees = 1; degrees <= 89; ++degrees) {
        for (bool far : {false, true}) {
            const double ox = far ? 350000.0 + random.Unit() * 1000.0 : 0.0;
            const double oy = far ? 5800000.0 + random.Unit() * 1000.0 : 0.0;
            const double spacing = 0.5 + random.Unit() * 20.0;
            const std::string what = std::to_string(degrees) + " degrees" + (far ? " far out" : "");
            ExpectTriangulated(TurnedGrid(7, 1, degrees, ox, oy, spacing), "row " + what);
            ExpectTriangulated(TurnedGrid(5, 4, degrees, ox, oy, spacing), "grid " + what);
        }
    }
    for (int ring = 0; ring < 20; ++ring) {
        const std::int32_t n = 4 + random.Below(300);
        const bool far = ring % 2 == 1;
        ExpectTriangulated(Ring(n, 0.1 + random.Unit() * 500.0, far ? 3e5 : 0.0, far ? 5e6 : 0.0),
                           "ring of " + std::to_string(n));
    }
}

TEST(DelaunayTriangulationTest, HostileSetsEndWithACode) {
    Random random(99);
    auto make = [&random](std::int32_t n, auto point) {
        Points p;
        for (std::int32_t i = 0; i < n; ++i) {
            const auto [x, y] = point(i);
            p.x.push_back(x);
            p.y.push_back(y);
        }
        return p;
    };
    struct Case {
        const char* name;
        Points points;
        std::int32_t code;  // -1: 0 or 2 by the points
    };
    const Case cases[] = {
        {"left end twice", {{0, 1, 0, 2, 0.5}, {0, 0, 0, 0, 1}}, kDelaunayDuplicate},
        {"left end twice, far", {{1e300, 2e300, 1e300, 3e300, 1.5e300}, {0, 0, 0, 0, 1e300}}, kDelaunayDuplicate},
        {"many duplicates", make(2000, [&](std::int32_t) {
             return std::pair{static_cast<double>(random.Below(7)), static_cast<double>(random.Below(7))};
         }), kDelaunayDuplicate},
        {"subnormal", make(500, [&](std::int32_t) {
             return std::pair{random.Unit() * 1e-310, random.Unit() * 1e-310};
         }), -1},
        {"huge of both signs", make(500, [&](std::int32_t) {
             return std::pair{(2 * random.Unit() - 1) * 1.7e308, (2 * random.Unit() - 1) * 1.7e308};
         }), -1},
        {"nearly collinear", make(800, [&](std::int32_t i) {
             const double t = 0.1 * i + 0.1 * random.Below(3);
             return std::pair{t, 0.3 * t};
         }), -1},
        {"tiny and huge together", make(600, [&](std::int32_t i) {
             const double scale = i % 2 == 0 ? 1e-300 : 1e300;
             return std::pair{random.Unit() * scale, random.Unit() * scale};
         }), -1},
    };
    for (const Case& c : cases) {
        for (bool sorted : {false, true}) {
            const Points p = sorted ? SortedByX(c.points) : c.points;
            const std::string what = std::string(c.name) + (sorted ? " sorted" : "");
            if (c.code >= 0) {
                EXPECT_EQ(Triangulate(p).ier, c.code) << what;
                EXPECT_EQ(TriangulateInPlace(p).ier, c.code) << what;
                continue;
            }
            // Duplicates among the random points are refused; otherwise the
            // result must be right.
            std::set<std::pair<double, double>> distinct;
            for (std::int32_t i = 0; i < p.Count(); ++i) distinct.insert({p.x[i], p.y[i]});
            if (static_cast<std::int32_t>(distinct.size()) < p.Count()) {
                // Nodes all on one line are that, unless the first two
                // coincide and give no line.
                const std::int32_t code = AllCollinear(p) && (p.x[0] != p.x[1] || p.y[0] != p.y[1])
                                              ? kDelaunayCollinear
                                              : kDelaunayDuplicate;
                EXPECT_EQ(Triangulate(p).ier, code) << what;
                EXPECT_EQ(TriangulateInPlace(p).ier, code) << what;
                continue;
            }
            ExpectTriangulated(p, what);
        }
    }
}

struct Recorder {
    std::vector<double> values;
    double stopAt = -1;
    static bool Report(void* context, double value) {
        auto* self = static_cast<Recorder*>(context);
        self->values.push_back(value);
        return value != self->stopAt;
    }
};

TEST(DelaunayTriangulationTest, ProgressIsReportedEveryHundredNodes) {
    for (bool inPlace : {false, true}) {
        for (std::int32_t n : {99, 250}) {
            const Points p = SortedByX(Generate(Kind::Uniform, n, 7));
            Recorder recorder;
            const DelaunayProgress progress{&Recorder::Report, &recorder};
            Ints iadj(6 * n);
            Ints iend(n);
            std::int32_t ier = -1;
            if (inPlace) {
                TriangulateDelaunayInPlace(n, p.x.data(), p.y.data(), iadj.data(), iend.data(), ier,
                                           &progress);
            } else {
                TriangulateDelaunay(n, p.x.data(), p.y.data(), iadj.data(), iend.data(), ier,
                                    &progress);
            }
            EXPECT_EQ(ier, 0);
            const std::vector<double> expected =
                n == 99 ? std::vector<double>{} : std::vector<double>{100, 200};
            EXPECT_EQ(recorder.values, expected);
        }
    }
    // A hook without a function reports nothing.
    const Points p = Generate(Kind::Uniform, 150, 8);
    const DelaunayProgress empty;
    Ints iadj(900);
    Ints iend(150);
    std::int32_t ier = -1;
    TriangulateDelaunay(150, p.x.data(), p.y.data(), iadj.data(), iend.data(), ier, &empty);
    EXPECT_EQ(ier, 0);
}

TEST(DelaunayTriangulationTest, HookCanStopTheTriangulation) {
    const std::int32_t n = 450;
    const Points p = Generate(Kind::Uniform, n, 9);
    Points first = p;
    first.x.resize(300);
    first.y.resize(300);
    const Result expected = Triangulate(first);
    for (bool inPlace : {false, true}) {
        Recorder recorder;
        recorder.stopAt = 300;
        const DelaunayProgress progress{&Recorder::Report, &recorder};
        Ints iadj(6 * n);
        Ints iend(n);
        std::int32_t ier = -1;
        if (inPlace) {
            TriangulateDelaunayInPlace(n, p.x.data(), p.y.data(), iadj.data(), iend.data(), ier,
                                       &progress);
        } else {
            TriangulateDelaunay(n, p.x.data(), p.y.data(), iadj.data(), iend.data(), ier, &progress);
        }
        EXPECT_EQ(ier, kDelaunayStopped);
        EXPECT_EQ(recorder.values, (std::vector<double>{100, 200, 300}));
        // What is there is the triangulation of the first 300 nodes.
        EXPECT_EQ(Ints(iend.begin(), iend.begin() + 300), Ints(expected.iend.begin(), expected.iend.begin() + 300));
        EXPECT_EQ(Ints(iadj.begin(), iadj.begin() + iend[299]),
                  Ints(expected.iadj.begin(), expected.iadj.begin() + iend[299]));
    }
}

TEST(DelaunayTriangulationTest, StopInPerNodeListsGivesTheListsOfTheFirstNodes) {
    // Nodes in no order go on in per-node lists that number the nodes their
    // own way; a stop there must still give InsertNode's lists of the nodes
    // so far, in the caller's numbers.  Grids and rings meet the swaps that
    // break ties by node numbers.
    const std::int32_t n = 700;
    const std::int32_t stop = 500;
    for (Kind kind : {Kind::Uniform, Kind::IntegerGrid, Kind::Clustered, Kind::Ring}) {
        SCOPED_TRACE(NameOf(kind));
        const Points p = Generate(kind, n, 40 + static_cast<std::uint64_t>(kind));
        Points first = p;
        first.x.resize(stop);
        first.y.resize(stop);
        const Result expected = TriangulateInPlace(first);
        ASSERT_EQ(expected.ier, 0);
        Recorder recorder;
        recorder.stopAt = stop;
        const DelaunayProgress progress{&Recorder::Report, &recorder};
        Ints iadj(6 * n);
        Ints iend(n);
        std::int32_t ier = -1;
        delaunay_detail::TriangulateWithWalkBudget(n, p.x.data(), p.y.data(), iadj.data(), iend.data(), ier,
                                                   &progress, 0);
        ASSERT_EQ(ier, kDelaunayStopped);
        EXPECT_EQ(Ints(iend.begin(), iend.begin() + stop), Ints(expected.iend.begin(), expected.iend.begin() + stop));
        EXPECT_EQ(Ints(iadj.begin(), iadj.begin() + iend[stop - 1]),
                  Ints(expected.iadj.begin(), expected.iadj.begin() + iend[stop - 1]));
    }
}

TEST(DelaunayTriangulationTest, RandomSetsGiveDelaunayTriangulations) {
    std::uint64_t seed = 1;
    bool largeSorted = false;
    for (Kind kind : kKinds) {
        // The largest sets once per kind, in either order by turns.
        largeSorted = !largeSorted;
        for (std::int32_t n : {3, 4, 7, 60, 400, 3000, 20000}) {
            for (bool sorted : {false, true}) {
                if (n == 20000 && sorted != largeSorted) continue;
                // Nearly cocircular nodes take the exact in-circle sign at
                // almost every test: smaller sets suffice.
                if (n == 20000 && (kind == Kind::Ring || kind == Kind::TurnedGrid)) continue;
                Points p = Generate(kind, n, seed++);
                if (sorted) p = SortedByX(std::move(p));
                const std::string what = std::string(NameOf(kind)) + " n=" + std::to_string(n) +
                                         (sorted ? " sorted" : " unsorted");
                const Result r = Triangulate(p);
                if (r.ier == kDelaunayCollinear) {
                    EXPECT_TRUE(AllCollinear(p)) << what;
                    continue;
                }
                ExpectDelaunay(p, r, what);
            }
        }
    }
}

TEST(DelaunayTriangulationTest, BuilderMakesExactlyTheListsOfInsertNode) {
    // The builder's triangles, its per-node lists and its nearby walk starts
    // must give the very arrays that insertion into the packed arrays gives,
    // whatever the walk budget (0: per-node lists and a nearby start from
    // the first node on) and with the triangles kept to the end.
    std::uint64_t seed = 100;
    for (Kind kind : kKinds) {
        for (std::int32_t n : {40, 300, 1500}) {
            for (bool sorted : {false, true}) {
                Points p = Generate(kind, n, seed++);
                if (sorted) p = SortedByX(std::move(p));
                const Result expected = TriangulateInPlace(p);
                for (std::int64_t budget : {std::int64_t{0}, std::int64_t{3}, ADelaunayBuilder::kDefaultWalkBudget}) {
                    for (bool perNodeLists : {true, false}) {
                        SCOPED_TRACE(std::string(NameOf(kind)) + " n=" + std::to_string(n) +
                                     (sorted ? " sorted" : " unsorted") + " budget " + std::to_string(budget) +
                                     (perNodeLists ? "" : " triangles only"));
                        const Result r = Triangulate(p, budget, perNodeLists);
                        ASSERT_EQ(r.ier, expected.ier);
                        ASSERT_EQ(r.iend, expected.iend);
                        ASSERT_EQ(r.iadj, expected.iadj);
                    }
                }
            }
        }
    }
}

Result TriangulateInAnyOrder(const Points& p, const DelaunayProgress* progress = nullptr) {
    const std::int32_t n = p.Count();
    Result r;
    r.iadj.assign(6 * static_cast<std::size_t>(n) + 1, -7);
    r.iend.assign(static_cast<std::size_t>(n) + 1, -7);
    TriangulateDelaunayInAnyOrder(n, p.x.data(), p.y.data(), r.iadj.data(), r.iend.data(), r.ier, progress);
    return r;
}

// The triangles of the lists, each as its nodes in increasing order.
std::set<std::array<std::int32_t, 3>> TrianglesOf(const Result& r, std::int32_t n) {
    std::set<std::array<std::int32_t, 3>> triangles;
    const std::vector<Ints> lists = ListsOf(r, n);
    for (std::int32_t k = 1; k <= n; ++k) {
        const Ints& list = lists[k];
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::int32_t a = list[i];
            const std::int32_t b = list[(i + 1) % list.size()];
            if (a == 0 || b == 0) continue;
            std::array<std::int32_t, 3> key{k, a, b};
            std::sort(key.begin(), key.end());
            triangles.insert(key);
        }
    }
    return triangles;
}

TEST(DelaunayTriangulationTest, AnyOrderGivesTheTrianglesOfTheCallersOrder) {
    // With no four nodes on a circle the Delaunay triangulation is unique:
    // the triangles of insertion in the caller's order, in the caller's
    // numbers.  Repeated coordinates make ties in the sort and nodes in
    // line on the hull.
    std::uint64_t seed = 300;
    for (Kind kind : {Kind::Uniform, Kind::Clustered, Kind::RepeatedX, Kind::RepeatedY}) {
        for (std::int32_t n : {3, 4, 60, 3000}) {
            for (bool sorted : {false, true}) {
                Points p = Generate(kind, n, seed++);
                if (sorted) p = SortedByX(std::move(p));
                const std::string what = std::string(NameOf(kind)) + " n=" + std::to_string(n) +
                                         (sorted ? " sorted" : " unsorted");
                const Result expected = Triangulate(p);
                const Result r = TriangulateInAnyOrder(p);
                if (expected.ier == kDelaunayCollinear) {
                    EXPECT_EQ(r.ier, kDelaunayCollinear) << what;
                    continue;
                }
                ExpectDelaunay(p, r, what);
                EXPECT_EQ(TrianglesOf(r, n), TrianglesOf(expected, n)) << what;
            }
        }
    }
}

TEST(DelaunayTriangulationTest, AnyOrderTriangulatesNodesOnCommonCircles) {
    // Grids and rings have many Delaunay triangulations; any one will do.
    std::uint64_t seed = 400;
    for (Kind kind : {Kind::IntegerGrid, Kind::DecimalGrid, Kind::TurnedGrid, Kind::Ring}) {
        for (std::int32_t n : {60, 1500}) {
            const Points p = Generate(kind, n, seed++);
            ExpectDelaunay(p, TriangulateInAnyOrder(p), std::string(NameOf(kind)) + " n=" + std::to_string(n));
        }
    }
}

TEST(DelaunayTriangulationTest, AnyOrderEndsWithTheCodesOfTheCallersOrder) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        Points points;
        std::int32_t code;
    };
    const Case cases[] = {
        {"two nodes", {{0, 1}, {0, 0}}, kDelaunayTooFewNodes},
        {"not finite", {{0, 1, inf, 0.5}, {0, 0, 1, 1}}, kDelaunayNotFinite},
        {"not a number", {{0, 1, 0.5}, {0, 0, std::nan("")}}, kDelaunayNotFinite},
        {"duplicate inside", {{0, 1, 1, 0, 0.5, 0.5}, {0, 0, 1, 1, 0.5, 0.5}}, kDelaunayDuplicate},
        {"duplicate corner", {{1, 0, 1, 0, 1}, {1, 0, 0, 1, 1}}, kDelaunayDuplicate},
    };
    for (const Case& c : cases) {
        const Result r = TriangulateInAnyOrder(c.points);
        EXPECT_EQ(r.ier, c.code) << c.name;
        EXPECT_EQ(r.ier, Triangulate(c.points).ier) << c.name;
        // Nothing usable, and nothing written.
        EXPECT_TRUE(std::all_of(r.iadj.begin(), r.iadj.end(), [](std::int32_t v) { return v == -7; })) << c.name;
        EXPECT_TRUE(std::all_of(r.iend.begin(), r.iend.end(), [](std::int32_t v) { return v == -7; })) << c.name;
    }

    // All on one line: the nodes in their order along it, from either end.
    const Points line{{3, 1, 2, 0, 4}, {3, 1, 2, 0, 4}};
    const Result r = TriangulateInAnyOrder(line);
    EXPECT_EQ(r.ier, kDelaunayCollinear);
    const Ints along(r.iend.begin(), r.iend.begin() + 5);
    EXPECT_TRUE(along == (Ints{4, 2, 3, 1, 5}) || along == (Ints{5, 1, 3, 2, 4}));

    // Progress every hundred nodes; a stop leaves the arrays alone.
    const Points p = Generate(Kind::Uniform, 450, 12);
    Recorder recorder;
    recorder.stopAt = 300;
    const DelaunayProgress progress{&Recorder::Report, &recorder};
    const Result stopped = TriangulateInAnyOrder(p, &progress);
    EXPECT_EQ(stopped.ier, kDelaunayStopped);
    EXPECT_EQ(recorder.values, (std::vector<double>{100, 200, 300}));
    EXPECT_TRUE(std::all_of(stopped.iend.begin(), stopped.iend.end(), [](std::int32_t v) { return v == -7; }));
}

Result TriangulateInSpatialOrder(const Points& p, bool& built) {
    const std::int32_t n = p.Count();
    Result r;
    r.iadj.assign(6 * static_cast<std::size_t>(n) + 1, -7);
    r.iend.assign(static_cast<std::size_t>(n) + 1, -7);
    built = delaunay_detail::TriangulateInSpatialOrder(n, p.x.data(), p.y.data(), r.iadj.data(), r.iend.data(),
                                                       r.ier, nullptr);
    return r;
}

// Whether b is a turn of a: the same cycle from another start.
bool SameCycle(const Ints& a, const Ints& b) {
    if (a.size() != b.size()) return false;
    if (a.empty()) return true;
    const auto at = std::find(b.begin(), b.end(), a.front());
    if (at == b.end()) return false;
    Ints turned(at, b.end());
    turned.insert(turned.end(), b.begin(), at);
    return turned == a;
}

TEST(DelaunayTriangulationTest, SpatialOrderGivesTheListsOfTheCallersOrder) {
    // Where the Delaunay triangulation is unique, the lists of insertion in
    // the caller's order: a hull node's list exactly (it starts after the
    // boundary), an interior node's list from any neighbour.  Nodes in line
    // inside and on the hull go in on arcs; a strip and a convex curve
    // leave long thin triangles; extreme magnitudes try the predicates.
    struct Case {
        std::string name;
        Points points;
    };
    std::vector<Case> cases;
    std::uint64_t seed = 500;
    for (Kind kind : {Kind::Uniform, Kind::Clustered, Kind::RepeatedX, Kind::RepeatedY}) {
        for (std::int32_t n : {3, 5, 60, 3000}) {
            cases.push_back({std::string(NameOf(kind)) + " n=" + std::to_string(n), Generate(kind, n, seed++)});
        }
    }
    Random random(501);
    Points strip;
    Points curve;
    Points sides{{0, 1, 0}, {0, 0, 1}};
    std::set<std::pair<double, double>> onSides;
    for (int i = 0; i < 2000; ++i) {
        strip.x.push_back(random.Unit());
        strip.y.push_back(1e-9 * random.Unit());
        const double t = random.Unit();
        curve.x.push_back(t);
        curve.y.push_back(t * t);
        // On the three sides of the triangle, and inside it.
        const double s = random.Below(1 << 20) * 0x1p-20;
        const std::array<std::pair<double, double>, 4> where{std::pair{s, 0.0}, std::pair{0.0, s},
                                                             std::pair{s, 1.0 - s},
                                                             std::pair{s / 3.0 + 0.01, random.Unit() / 2.0}};
        const auto [x, y] = where[random.Below(4)];
        if (x + y > 1.0 || (x == 0 && y == 0) || (x == 1 && y == 0) || (x == 0 && y == 1) ||
            !onSides.insert({x, y}).second) {
            continue;
        }
        sides.x.push_back(x);
        sides.y.push_back(y);
    }
    cases.push_back({"strip", strip});
    cases.push_back({"convex curve", curve});
    cases.push_back({"nodes on the sides of a triangle", sides});
    cases.push_back({"uniform at 1e-160", Scaled(Generate(Kind::Uniform, 2000, 42), 1e-160)});
    cases.push_back({"uniform at 1e300", Scaled(Generate(Kind::Uniform, 300, 44), 1e300)});
    cases.push_back({"smallest and largest doubles",
                     {{-1.7e308, 1.7e308, 0, 4.9e-324, 0}, {-1.7e308, -1.7e308, 1.7e308, 0, 0}}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int32_t n = c.points.Count();
        const Result expected = Triangulate(c.points);
        bool built = false;
        const Result r = TriangulateInSpatialOrder(c.points, built);
        if (expected.ier == kDelaunayCollinear) {
            EXPECT_FALSE(built);
            continue;
        }
        ASSERT_EQ(expected.ier, kDelaunayDone);
        ASSERT_TRUE(built);
        ExpectDelaunay(c.points, r, c.name);
        const std::vector<Ints> lists = ListsOf(r, n);
        const std::vector<Ints> expectedLists = ListsOf(expected, n);
        for (std::int32_t k = 1; k <= n; ++k) {
            if (expectedLists[k].back() == 0) {
                ASSERT_EQ(lists[k], expectedLists[k]) << "node " << k;
            } else {
                ASSERT_TRUE(SameCycle(lists[k], expectedLists[k])) << "node " << k;
            }
        }
    }
}

TEST(DelaunayTriangulationTest, SpatialOrderGivesUpWhereTheOrderMatters) {
    // Duplicates and nodes all in line have no triangulation: nothing is
    // written.  Nodes on common circles have several, and which one comes
    // out depends on the order.
    struct Case {
        const char* name;
        Points points;
        bool untouched;
    };
    const Case cases[] = {
        {"duplicate inside", {{0, 1, 1, 0, 0.5, 0.3, 0.5}, {0, 0, 1, 1, 0.5, 0.6, 0.5}}, true},
        {"duplicate of the first nodes", {{0, 0, 0, 1, 0}, {0, 0, 0, 0, 1}}, true},
        {"all in line", {{3, 1, 2, 0, 4}, {3, 1, 2, 0, 4}}, true},
        {"integer grid", Generate(Kind::IntegerGrid, 400, 7), false},
        {"square", {{0, 1, 1, 0}, {0, 0, 1, 1}}, false},
        // Four nodes on an empty circle among nodes outside it (the
        // powers of the origin agree: 2 * 6 = 3 * 4).
        {"empty circle through four nodes",
         {{2, 6, 0, 0, -3, 12, 10, -5}, {0, 0, 3, 4, 10, 8, -5, -4}},
         false},
    };
    for (const Case& c : cases) {
        bool built = true;
        const Result r = TriangulateInSpatialOrder(c.points, built);
        EXPECT_FALSE(built) << c.name;
        if (!c.untouched) continue;
        auto untouched = [](const Ints& a) {
            return std::all_of(a.begin(), a.end(), [](std::int32_t v) { return v == -7; });
        };
        EXPECT_TRUE(untouched(r.iadj)) << c.name;
        EXPECT_TRUE(untouched(r.iend)) << c.name;
    }
}

TEST(DelaunayTriangulationTest, AnyOrderTriangulatesCommonCirclesSortedByX) {
    // Where the order matters, the nodes go in sorted by x, then y, as
    // ever, and the progress, reported again from the start, never goes
    // back.
    std::uint64_t seed = 600;
    for (Kind kind : {Kind::IntegerGrid, Kind::DecimalGrid, Kind::TurnedGrid}) {
        SCOPED_TRACE(NameOf(kind));
        const std::int32_t n = 1000;
        const Points p = Generate(kind, n, seed++);
        Ints ind(static_cast<std::size_t>(n));
        for (std::int32_t i = 0; i < n; ++i) ind[i] = i + 1;
        std::sort(ind.begin(), ind.end(), [&p](std::int32_t a, std::int32_t b) {
            return std::pair{p.x[a - 1], p.y[a - 1]} < std::pair{p.x[b - 1], p.y[b - 1]};
        });
        Points sorted;
        for (std::int32_t i : ind) {
            sorted.x.push_back(p.x[i - 1]);
            sorted.y.push_back(p.y[i - 1]);
        }
        const Result bySorted = Triangulate(sorted);
        ASSERT_EQ(bySorted.ier, kDelaunayDone);
        // The triangles of the sorted nodes, in the caller's numbers.
        std::set<std::array<std::int32_t, 3>> expected;
        for (auto triangle : TrianglesOf(bySorted, n)) {
            for (std::int32_t& v : triangle) v = ind[v - 1];
            std::sort(triangle.begin(), triangle.end());
            expected.insert(triangle);
        }
        Recorder recorder;
        const DelaunayProgress progress{&Recorder::Report, &recorder};
        const Result r = TriangulateInAnyOrder(p, &progress);
        ExpectDelaunay(p, r, NameOf(kind));
        EXPECT_EQ(TrianglesOf(r, n), expected);
        std::vector<double> hundreds;
        for (int v = 100; v <= n; v += 100) hundreds.push_back(v);
        EXPECT_EQ(recorder.values, hundreds);
    }
}

TEST(DelaunayTriangulationTest, ShiftIntegersMovesOverlappingRanges) {
    struct Case {
        std::int32_t first, last, by;
        Ints expected;
    };
    const Ints start{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    const Case cases[] = {
        // Seven entries (one unrolled step of five, two single ones) by +2.
        {2, 8, 2, {1, 2, 3, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 14}},
        {6, 13, -4, {1, 6, 7, 8, 9, 10, 11, 12, 13, 10, 11, 12, 13, 14}},
        {3, 3, 1, {1, 2, 3, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
        {5, 4, 3, start},  // empty range
        {2, 9, 0, start},  // no move
    };
    for (const Case& c : cases) {
        Ints a = start;
        ShiftIntegers(c.first, c.last, c.by, a.data());
        EXPECT_EQ(a, c.expected) << c.first << ".." << c.last << " by " << c.by;
    }
}

TEST(DelaunayTriangulationTest, SortIndicesGivesTheSortingPermutation) {
    Random random(5);
    for (std::int32_t n : {0, 1, 2, 3, 11, 12, 13, 100, 5000}) {
        std::vector<double> a(static_cast<std::size_t>(n));
        for (double& v : a) v = std::floor(random.Unit() * n / 3.0);  // many ties
        const std::vector<double> before = a;
        Ints ind(static_cast<std::size_t>(n) + 1, -1);
        SortIndicesByValue(n, a.data(), ind.data());
        EXPECT_EQ(a, before);
        Ints seen(ind.begin(), ind.begin() + n);
        std::sort(seen.begin(), seen.end());
        for (std::int32_t i = 0; i < n; ++i) ASSERT_EQ(seen[i], i + 1) << n;
        for (std::int32_t i = 1; i < n; ++i) ASSERT_LE(a[ind[i - 1] - 1], a[ind[i] - 1]) << n;
        EXPECT_EQ(ind[n], -1);
    }
    // Sorted and reversed input, the usual worst cases of a quicksort.
    for (bool reversed : {false, true}) {
        std::vector<double> a(3000);
        for (int i = 0; i < 3000; ++i) a[i] = reversed ? 3000 - i : i;
        Ints ind(3000);
        SortIndicesByValue(3000, a.data(), ind.data());
        for (int i = 0; i < 3000; ++i) ASSERT_EQ(ind[i], reversed ? 3000 - i : i + 1);
    }
}

TEST(DelaunayTriangulationTest, PermuteAndReorderApplyTheSamePermutation) {
    std::vector<double> a{30, 10, 50, 20, 40};
    Ints ind{2, 4, 1, 5, 3};
    PermuteByIndex(5, ind.data(), a.data());
    EXPECT_EQ(a, (std::vector<double>{10, 20, 30, 40, 50}));
    EXPECT_EQ(ind, (Ints{2, 4, 1, 5, 3}));
    std::vector<double> one{7};
    Ints oneInd{1};
    PermuteByIndex(1, oneInd.data(), one.data());
    EXPECT_EQ(one, std::vector<double>{7});

    for (std::int32_t flag : {0, 1, 2, 3}) {
        std::vector<double> x{3, 1, 2};
        std::vector<double> y{30, 10, 20};
        std::vector<double> z{300, 100, 200};
        Ints order(3);
        ReorderNodesByX(3, flag, x.data(), y.data(), flag >= 3 ? z.data() : nullptr, order.data());
        EXPECT_EQ(order, (Ints{2, 3, 1}));
        using V = std::vector<double>;
        EXPECT_EQ(x, (flag >= 1 ? V{1, 2, 3} : V{3, 1, 2}));
        EXPECT_EQ(y, (flag >= 2 ? V{10, 20, 30} : V{30, 10, 20}));
        EXPECT_EQ(z, (flag >= 3 ? V{100, 200, 300} : V{300, 100, 200}));
    }
}

}  // namespace

namespace {

// A grid of columns.size() columns at the given x, column i holding rows
// y0, y0 + dy, ... of the count columns[i]; listed row by row as a file
// of gridded data lists them, then sorted as the data layers sort them
// (by x alone) or by x, then y.
Points GridOfColumns(const std::vector<double>& xs, const Ints& counts, double y0, double dy, bool byXThenY) {
    Points p;
    std::int32_t rows = 0;
    for (std::int32_t c : counts) rows = std::max(rows, c);
    for (std::int32_t j = 0; j < rows; ++j) {
        for (std::size_t i = 0; i < xs.size(); ++i) {
            if (j >= counts[i]) continue;
            p.x.push_back(xs[i]);
            p.y.push_back(y0 + dy * j);
        }
    }
    if (!byXThenY) return SortedByX(std::move(p));
    const std::int32_t n = p.Count();
    Ints ind(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) ind[i] = i;
    std::sort(ind.begin(), ind.end(), [&p](std::int32_t a, std::int32_t b) {
        return std::pair{p.x[a], p.y[a]} < std::pair{p.x[b], p.y[b]};
    });
    Points sorted;
    for (std::int32_t i : ind) {
        sorted.x.push_back(p.x[i]);
        sorted.y.push_back(p.y[i]);
    }
    return sorted;
}

std::vector<double> Columns(std::int32_t count, double x0, double dx) {
    std::vector<double> xs;
    for (std::int32_t i = 0; i < count; ++i) xs.push_back(x0 + dx * i);
    return xs;
}

// FNV-1a over the code and the lists as the caller reads them.
std::uint64_t HashOf(const Result& r, std::int32_t n) {
    std::uint64_t h = 14695981039346656037ull;
    auto add = [&h](std::int32_t v) {
        for (int b = 0; b < 4; ++b) {
            h ^= static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * b));
            h *= 1099511628211ull;
        }
    };
    add(r.ier);
    for (std::int32_t k = 0; k < n; ++k) add(r.iend[k]);
    for (std::int32_t i = 0; i < r.iend[n - 1]; ++i) add(r.iadj[i]);
    return h;
}

}  // namespace

TEST(DelaunayTriangulationTest, GridsKeepTheirListsOnEveryPath) {
    // On a grid every cell's corners share a circle, so which diagonal each
    // cell gets, and where each list starts, follow from the order of
    // insertion and the swaps made on the way.  These lists are those the
    // data layers have always stored: their hashes were taken from the
    // insertion into the packed arrays, and every path must keep them.
    struct Case {
        const char* what;
        Points points;
        std::uint64_t hash;
    };
    Ints ragged;
    for (std::int32_t i = 0; i < 23; ++i) ragged.push_back(5 + (i * 7) % 13);
    const Case cases[] = {
        {"square 7 x 7, sorted by x", GridOfColumns(Columns(7, 0, 1), Ints(7, 7), 0, 1, false), 0x6ad62bb289e6bacbull},
        {"square 40 x 40, by x then y",
         GridOfColumns(Columns(40, 0, 1), Ints(40, 40), 0, 1, true), 0x81bdfabaa1fab095ull},
        {"25 m by 10 m at map coordinates, sorted by x",
         GridOfColumns(Columns(30, 352500, 25), Ints(30, 20), 5812300, 10, false), 0x889351b4710a8096ull},
        {"25 m by 10 m at map coordinates, by x then y",
         GridOfColumns(Columns(30, 352500, 25), Ints(30, 20), 5812300, 10, true), 0x4ee0831627fcab97ull},
        {"columns of different length, halves, sorted by x",
         GridOfColumns(Columns(23, -4, 0.5), ragged, 2, 0.5, false), 0x8d84bcab48483109ull},
        {"columns of different length, halves, by x then y",
         GridOfColumns(Columns(23, -4, 0.5), ragged, 2, 0.5, true), 0x163f660f0e6bbbe1ull},
        {"tenths, 25 x 25, sorted by x",
         GridOfColumns(Columns(25, 3, 0.1), Ints(25, 25), -7, 0.1, false), 0x945337dd9c9b5624ull},
        {"tall 12 x 150, by x then y",
         GridOfColumns(Columns(12, 0, 3), Ints(12, 150), 0, 2, true), 0xe0a25567464cb380ull},
        {"wide 120 x 30, sorted by x",
         GridOfColumns(Columns(120, 0, 1), Ints(120, 30), 0, 1, false), 0xa7855d41d258c95eull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::int32_t n = c.points.Count();
        const Result inPlace = TriangulateInPlace(c.points);
        ASSERT_EQ(inPlace.ier, kDelaunayDone);
        EXPECT_EQ(HashOf(inPlace, n), c.hash);
        for (std::int64_t budget : {std::int64_t{0}, std::int64_t{3}, ADelaunayBuilder::kDefaultWalkBudget}) {
            for (bool perNodeLists : {true, false}) {
                const Result r = Triangulate(c.points, budget, perNodeLists);
                EXPECT_EQ(HashOf(r, n), c.hash) << "budget " << budget << (perNodeLists ? "" : " triangles only");
            }
        }
    }
}

TEST(DelaunayTriangulationTest, SpatialOrderSettlesCommonCirclesAsSortedInsertion) {
    // Asked to, the builder settles nodes on common circles itself, and
    // must come to the triangles of insertion sorted by x, then y, however
    // many nodes share a circle: a cell of a grid, a ring of hundreds, a
    // few on the circle of a Pythagorean triple among others.  The caller's
    // order is the reverse of the sorted one.
    struct Case {
        const char* what;
        Points points;
    };
    Ints ragged;
    for (std::int32_t i = 0; i < 31; ++i) ragged.push_back(3 + (i * 11) % 17);
    Points pythagorean;
    for (const auto& [x, y] : std::vector<std::pair<double, double>>{
             {65, 0}, {63, 16}, {60, 25}, {56, 33}, {52, 39}, {39, 52}, {33, 56}, {0, 65}, {-16, 63},
             {-39, -52}, {-65, 0}, {33, -56}, {0, 0}, {10, 3}, {-20, 7}, {90, 90}, {-80, 10}, {5, -100}}) {
        pythagorean.x.push_back(x);
        pythagorean.y.push_back(y);
    }
    // All 108 integer points of the circle of radius 1105 = 5 * 13 * 17,
    // with its centre and a few nodes outside.
    Points circle{{0, 2000, -1500, 30}, {0, 40, 900, -1800}};
    for (std::int32_t x = -1105; x <= 1105; ++x) {
        const std::int64_t rest = 1105 * 1105 - static_cast<std::int64_t>(x) * x;
        const auto y = static_cast<std::int64_t>(std::llround(std::sqrt(static_cast<double>(rest))));
        if (y * y != rest) continue;
        for (std::int64_t v : y == 0 ? std::vector<std::int64_t>{0} : std::vector<std::int64_t>{y, -y}) {
            circle.x.push_back(x);
            circle.y.push_back(static_cast<double>(v));
        }
    }
    ASSERT_EQ(circle.Count(), 112);
    const Case cases[] = {
        {"108 nodes on one circle", circle},
        {"square grid 30 x 30", GridOfColumns(Columns(30, 0, 1), Ints(30, 30), 0, 1, true)},
        {"25 m by 10 m at map coordinates", GridOfColumns(Columns(40, 352500, 25), Ints(40, 25), 5812300, 10, true)},
        {"columns of different length", GridOfColumns(Columns(31, -4, 0.5), ragged, 2, 0.5, true)},
        {"tenths", GridOfColumns(Columns(20, 3, 0.1), Ints(20, 30), -7, 0.1, true)},
        {"integer grid with holes", Generate(Kind::IntegerGrid, 2000, 71)},
        {"decimal grid with holes", Generate(Kind::DecimalGrid, 1500, 72)},
        {"turned grid", Generate(Kind::TurnedGrid, 1500, 73)},
        {"ring", Generate(Kind::Ring, 400, 74)},
        {"circle of 65 among others", pythagorean},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::int32_t n = c.points.Count();
        // Sorted by x, then y, and the reverse of that for the caller.
        Ints ind(static_cast<std::size_t>(n));
        for (std::int32_t i = 0; i < n; ++i) ind[i] = i;
        std::sort(ind.begin(), ind.end(), [&c](std::int32_t a, std::int32_t b) {
            return std::pair{c.points.x[a], c.points.y[a]} < std::pair{c.points.x[b], c.points.y[b]};
        });
        Points sorted;
        Points reversed;
        for (std::int32_t i = 0; i < n; ++i) {
            sorted.x.push_back(c.points.x[ind[i]]);
            sorted.y.push_back(c.points.y[ind[i]]);
            reversed.x.push_back(c.points.x[ind[n - 1 - i]]);
            reversed.y.push_back(c.points.y[ind[n - 1 - i]]);
        }
        const Result bySorted = Triangulate(sorted);
        ASSERT_EQ(bySorted.ier, kDelaunayDone);
        std::set<std::array<std::int32_t, 3>> expected;
        for (auto triangle : TrianglesOf(bySorted, n)) {
            for (std::int32_t& v : triangle) v = n + 1 - v;
            std::sort(triangle.begin(), triangle.end());
            expected.insert(triangle);
        }
        Result r;
        r.iadj.assign(6 * static_cast<std::size_t>(n) + 1, -7);
        r.iend.assign(static_cast<std::size_t>(n) + 1, -7);
        // Turned grids and rings rounded off their circles have one
        // triangulation, and the builder need not be asked.
        bool commonCircle = false;
        const bool unique =
            delaunay_detail::TriangulateInSpatialOrder(n, reversed.x.data(), reversed.y.data(), r.iadj.data(),
                                                       r.iend.data(), r.ier, nullptr, false, &commonCircle);
        EXPECT_EQ(commonCircle, !unique);
        ASSERT_TRUE(delaunay_detail::TriangulateInSpatialOrder(n, reversed.x.data(), reversed.y.data(),
                                                               r.iadj.data(), r.iend.data(), r.ier, nullptr, true));
        ASSERT_EQ(r.ier, kDelaunayDone);
        EXPECT_EQ(TrianglesOf(r, n), expected);
        // Hull lists end with the boundary, as everywhere.
        ExpectDelaunay(reversed, r, c.what);
    }
}
