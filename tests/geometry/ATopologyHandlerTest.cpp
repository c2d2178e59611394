#include "geometry/ATopologyHandler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "framework/base/AFileStream.h"
#include "geometry/APolygon.h"
#include "geometry/APolygonIntersectionInformation.h"
#include "geometry/AXformMatrix.h"
#include "kit/core/err.h"
#include "tests/framework/base/MemoryFile.h"
#include "tests/framework/base/StreamTestSupport.h"
#include "tests/support/ParamName.h"

namespace {

struct Tri {
    std::int32_t a, b, c;
};

// A handler over the points (each holding the value x + 10 y) and the
// triangles, added in order.
std::unique_ptr<ATopologyHandler> Build(const std::vector<ARealPoint>& points,
                                        const std::vector<Tri>& triangles) {
    auto handler = std::make_unique<ATopologyHandler>();
    for (const ARealPoint& p : points) handler->AddNode(p, p.x + 10 * p.y);
    for (const Tri& t : triangles) handler->AddTriangle(t.a, t.b, t.c);
    return handler;
}

// The unit square split by the diagonal 1-2: (0, 1, 2) and (2, 1, 3), both
// counter-clockwise.
std::unique_ptr<ATopologyHandler> SharedEdgePair() {
    return Build({{0, 0}, {1, 0}, {0, 1}, {1, 1}}, {{0, 1, 2}, {2, 1, 3}});
}

// The triangles around the node at corner k of triangle t, walked with the
// n-th accessor until it answers -1.
std::vector<std::int32_t> Around(const XTopologyHandler& h, std::int32_t t, std::int32_t k) {
    std::vector<std::int32_t> list;
    for (std::int32_t n = 0;; ++n) {
        std::int32_t f = h.NthTriangleAroundVertex(t, k, n);
        if (f < 0) break;
        list.push_back(f);
    }
    EXPECT_EQ(h.TrianglesAroundVertex(t, k), static_cast<std::int32_t>(list.size()));
    return list;
}

std::vector<std::int32_t> Neighbours(const XTopologyHandler& h, std::int32_t t) {
    return {h.TriangleNeighbour(t, 0), h.TriangleNeighbour(t, 1), h.TriangleNeighbour(t, 2)};
}

// Every record of two handlers, compared through the interface.
void ExpectSameTopology(const XTopologyHandler& actual, const XTopologyHandler& expected) {
    ASSERT_EQ(actual.VertexCount(), expected.VertexCount());
    ASSERT_EQ(actual.TriangleCount(), expected.TriangleCount());
    for (std::int32_t i = 0; i < expected.VertexCount(); ++i) {
        SCOPED_TRACE("node " + std::to_string(i));
        EXPECT_EQ(actual.VertexPoint(i), expected.VertexPoint(i));
        const double* want = expected.VertexValue(i, 0);
        const double* got = actual.VertexValue(i, 0);
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(*got, want != nullptr ? *want : 0.0);
        EXPECT_EQ(actual.VertexFirstTriangle(i), expected.VertexFirstTriangle(i));
        EXPECT_EQ(actual.VertexFirstCorner(i), expected.VertexFirstCorner(i));
    }
    for (std::int32_t t = 0; t < expected.TriangleCount(); ++t) {
        for (std::int32_t k = 0; k < 3; ++k) {
            SCOPED_TRACE("triangle " + std::to_string(t) + " corner " + std::to_string(k));
            EXPECT_EQ(actual.TriangleVertex(t, k), expected.TriangleVertex(t, k));
            EXPECT_EQ(actual.TriangleNeighbour(t, k), expected.TriangleNeighbour(t, k));
            EXPECT_EQ(actual.NextTriangleAroundVertex(t, k), expected.NextTriangleAroundVertex(t, k));
            EXPECT_EQ(actual.NextCornerAroundVertex(t, k), expected.NextCornerAroundVertex(t, k));
        }
    }
}

std::vector<std::vector<std::int32_t>> Loops(const XTopologyHandler& h) {
    APtrBlock loops;
    h.BuildBoundaryLoops(loops);
    std::vector<std::vector<std::int32_t>> result;
    for (void* item : loops) {
        const auto* loop = static_cast<const ASortedBlock*>(item);
        result.emplace_back(loop->begin(), loop->end());
    }
    loops.DeleteAll<ASortedBlock>();
    return result;
}

TEST(ATopologyHandlerTest, LinkingFillsNeighboursAndNodeListsNewestFirst) {
    auto h = SharedEdgePair();
    EXPECT_EQ(Neighbours(*h, 0), (std::vector<std::int32_t>{1, -1, -1}));
    EXPECT_EQ(Neighbours(*h, 1), (std::vector<std::int32_t>{-1, -1, 0}));
    // Node lists, reached from a corner of either triangle.
    EXPECT_EQ(Around(*h, 0, 0), (std::vector<std::int32_t>{0}));
    EXPECT_EQ(Around(*h, 0, 1), (std::vector<std::int32_t>{1, 0}));
    EXPECT_EQ(Around(*h, 1, 1), (std::vector<std::int32_t>{1, 0}));
    EXPECT_EQ(Around(*h, 1, 0), (std::vector<std::int32_t>{1, 0}));
    EXPECT_EQ(Around(*h, 1, 2), (std::vector<std::int32_t>{1}));
    // The words behind the lists: node 2 stands at corner 0 of the newer
    // triangle and at corner 2 of the older one.
    EXPECT_EQ(h->VertexFirstTriangle(2), 1);
    EXPECT_EQ(h->VertexFirstCorner(2), 0);
    EXPECT_EQ(h->NextTriangleAroundVertex(1, 0), 0);
    EXPECT_EQ(h->NextCornerAroundVertex(1, 0), 2);
    EXPECT_EQ(h->NextTriangleAroundVertex(0, 2), -1);
    EXPECT_EQ(h->NextTriangleAroundVertex(1, 2), -1);

    // A lone triangle has no neighbours, and each node only that triangle.
    auto single = Build({{0, 0}, {1, 0}, {0, 1}}, {{0, 1, 2}});
    EXPECT_EQ(Neighbours(*single, 0), (std::vector<std::int32_t>{-1, -1, -1}));
    for (std::int32_t k = 0; k < 3; ++k) EXPECT_EQ(Around(*single, 0, k), (std::vector<std::int32_t>{0}));
    EXPECT_EQ(single->NthTriangleAroundVertex(0, 0, 1), -1);
}

// A 3 x 3 grid of nodes (node 3 r + c at (c, r)), each cell split into two
// counter-clockwise triangles, followed by a separate triangle.
std::unique_ptr<ATopologyHandler> GridAndIsland() {
    std::vector<ARealPoint> points;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) points.emplace_back(c, r);
    }
    points.insert(points.end(), {{5, 0}, {6, 0}, {5, 1}});
    std::vector<Tri> triangles;
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 2; ++c) {
            std::int32_t n = 3 * r + c;
            triangles.push_back({n, n + 1, n + 4});
            triangles.push_back({n, n + 4, n + 3});
        }
    }
    triangles.push_back({9, 10, 11});
    return Build(points, triangles);
}

TEST(ATopologyHandlerTest, NeighboursShareTheirEdgeBothWays) {
    auto h = GridAndIsland();
    int boundaryWords = 0;
    for (std::int32_t t = 0; t < h->TriangleCount(); ++t) {
        for (std::int32_t k = 0; k < 3; ++k) {
            std::int32_t f = h->TriangleNeighbour(t, k);
            if (f < 0) {
                ++boundaryWords;
                continue;
            }
            // The edge opposite corner k, and the edge of f that points back.
            std::int32_t p = h->TriangleVertex(t, (k + 1) % 3);
            std::int32_t q = h->TriangleVertex(t, (k + 2) % 3);
            int back = 0;
            for (std::int32_t j = 0; j < 3; ++j) {
                if (h->TriangleNeighbour(f, j) != t) continue;
                ++back;
                EXPECT_EQ(h->TriangleVertex(f, (j + 1) % 3), q) << t << " " << k;
                EXPECT_EQ(h->TriangleVertex(f, (j + 2) % 3), p) << t << " " << k;
            }
            EXPECT_EQ(back, 1) << t << " " << k;
        }
    }
    EXPECT_EQ(boundaryWords, 8 + 3);
    // The centre node is used by six triangles.
    EXPECT_EQ(h->TrianglesAroundVertex(0, 2), 6);
}

TEST(ATopologyHandlerTest, LinksAskedForBetweenAdditionsAreThoseMadeAtTheEnd) {
    // The links are made when first asked for; asking after every triangle,
    // with nodes added after some triangles were linked, must give what
    // linking everything at the end gives.
    auto whole = GridAndIsland();
    ATopologyHandler stepwise;
    for (std::int32_t i = 0; i < 9; ++i) {
        const ARealPoint p = whole->VertexPoint(i);
        stepwise.AddNode(p, p.x + 10 * p.y);
    }
    for (std::int32_t t = 0; t < 8; ++t) {
        stepwise.AddTriangle(whole->TriangleVertex(t, 0), whole->TriangleVertex(t, 1), whole->TriangleVertex(t, 2));
        EXPECT_FALSE(stepwise.IsLinked());
        (void)stepwise.TriangleNeighbour(t, t % 3);
        EXPECT_TRUE(stepwise.IsLinked());
    }
    for (std::int32_t i = 9; i < 12; ++i) {
        const ARealPoint p = whole->VertexPoint(i);
        stepwise.AddNode(p, p.x + 10 * p.y);
    }
    // A node added after the linking has no triangle yet.
    EXPECT_EQ(stepwise.VertexFirstTriangle(10), -1);
    stepwise.AddTriangle(9, 10, 11);
    EXPECT_FALSE(whole->IsLinked());
    ExpectSameTopology(stepwise, *whole);
    EXPECT_TRUE(whole->IsLinked());
    // Corners and values are there without the links.
    auto fresh = GridAndIsland();
    EXPECT_EQ(fresh->TriangleVertex(8, 2), 11);
    EXPECT_EQ(*fresh->VertexValue(11, 0), 15.0);
    EXPECT_FALSE(fresh->IsLinked());
}

TEST(ATopologyHandlerTest, BoundaryLoopsFollowTheOuterEdges) {
    struct Case {
        const char* name;
        std::unique_ptr<ATopologyHandler> handler;
        std::vector<std::vector<std::int32_t>> loops;
    };
    Case cases[] = {
        {"square of two triangles",
         Build({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{0, 1, 2}, {0, 2, 3}}),
         {{0, 1, 2, 3, 0}}},
        {"grid with an inner node, and a separate triangle",
         GridAndIsland(),
         {{0, 1, 2, 5, 8, 7, 6, 3, 0}, {9, 10, 11, 9}}},
        {"nodes without triangles", Build({{0, 0}, {1, 0}}, {}), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Loops(*c.handler), c.loops);
    }
    // Loops are appended after what the caller's array holds.
    APtrBlock loops;
    auto* before = new ASortedBlock;
    loops.InsertAt(before, -1);
    cases[0].handler->BuildBoundaryLoops(loops);
    EXPECT_EQ(loops.Count(), 2);
    EXPECT_EQ(loops[0], before);
    loops.DeleteAll<ASortedBlock>();
}

TEST(ATopologyHandlerTest, AddTriangleByPointsReusesNodesAtEqualPositions) {
    ATopologyHandler h;
    h.AddNode({0, 0}, 7.0);
    h.AddNode({1, 0}, 8.0);

    ATrianglePoints first;
    first.points[0] = {0, 0};  // found: keeps 7, not 100
    first.points[1] = {1, 0};
    first.points[2] = {0, 1};  // not found: a new node holding 300
    first.values[0] = 100;
    first.values[1] = 200;
    first.values[2] = 300;
    h.AddTriangleByPoints(first);
    ASSERT_EQ(h.VertexCount(), 3);
    ASSERT_EQ(h.TriangleCount(), 1);
    EXPECT_EQ(h.TriangleVertex(0, 0), 0);
    EXPECT_EQ(h.TriangleVertex(0, 1), 1);
    EXPECT_EQ(h.TriangleVertex(0, 2), 2);
    EXPECT_EQ(*h.VertexValue(0, 0), 7.0);
    EXPECT_EQ(*h.VertexValue(1, 0), 8.0);
    EXPECT_EQ(*h.VertexValue(2, 0), 300.0);
    EXPECT_EQ(h.VertexPoint(2), ARealPoint(0, 1));

    // Given indices are taken as they are, whatever the points; an index
    // past the nodes gives a new node.  The second triangle links to the
    // first across their shared edge 1-2.
    ATrianglePoints second;
    second.points[0] = {9, 9};
    second.points[1] = {1, 0};
    second.points[2] = {1, 1};
    second.nodes[0] = 2;
    second.nodes[2] = 17;
    second.values[2] = 4.5;
    h.AddTriangleByPoints(second);
    ASSERT_EQ(h.VertexCount(), 4);
    EXPECT_EQ(h.TriangleVertex(1, 0), 2);
    EXPECT_EQ(h.TriangleVertex(1, 1), 1);
    EXPECT_EQ(h.TriangleVertex(1, 2), 3);
    EXPECT_EQ(h.VertexPoint(3), ARealPoint(1, 1));
    EXPECT_EQ(*h.VertexValue(3, 0), 4.5);
    EXPECT_EQ(h.TriangleNeighbour(0, 0), 1);
    EXPECT_EQ(h.TriangleNeighbour(1, 2), 0);
}

TEST(ATopologyHandlerTest, NodesValuesAndClear) {
    ATopologyHandler h;
    EXPECT_EQ(h.AddNode({1, 2}, 3.0), 0);
    ARealBlock xs;
    ARealBlock ys;
    for (double v : {4.0, 5.0, 6.0}) {
        xs.InsertAt(v);
        ys.InsertAt(-v);
    }
    EXPECT_EQ(h.AddNodes(xs, ys), 4);
    EXPECT_EQ(h.VertexPoint(3), ARealPoint(6, -6));
    EXPECT_EQ(h.VertexValue(1, 0), nullptr);
    EXPECT_EQ(h.VertexFirstTriangle(1), -1);
    EXPECT_EQ(h.VertexFirstCorner(1), 0);

    // Values for the first three nodes: the existing cell is reused, the
    // missing ones are made; the fourth node keeps having none.
    double* cell = h.VertexValue(0, 1);
    ARealBlock values;
    for (double v : {10.0, 11.0, 12.0}) values.InsertAt(v);
    EXPECT_EQ(h.SetValues(values), 4);
    EXPECT_EQ(h.VertexValue(0, 0), cell);
    EXPECT_EQ(*cell, 10.0);
    EXPECT_EQ(*h.VertexValue(2, 0), 12.0);
    EXPECT_EQ(h.VertexValue(3, 0), nullptr);

    h.AddTriangle(0, 1, 2);
    h.Clear();
    EXPECT_EQ(h.VertexCount(), 0);
    EXPECT_EQ(h.TriangleCount(), 0);
    EXPECT_EQ(h.AddNode({0, 0}, 1.0), 0);
}

// Each node's value, or NaN for a node without one.
std::vector<double> ValuesOf(const ATopologyHandler& h) {
    std::vector<double> out;
    for (std::int32_t i = 0; i < h.VertexCount(); ++i) {
        const double* cell = h.VertexValue(i, 0);
        out.push_back(cell != nullptr ? *cell : std::nan(""));
    }
    return out;
}

bool SameValues(const std::vector<double>& a, const std::vector<double>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](double x, double y) { return x == y || (std::isnan(x) && std::isnan(y)); });
}

// Three nodes holding 5, 6 and 9, given an array of values: an array that
// covers every node is taken as it is (the caller's array left empty); a
// shorter one is copied over the first nodes, the others keeping theirs.
TEST(ATopologyHandlerTest, ValuesGivenAsAnArray) {
    const double none = std::nan("");
    const struct {
        const char* name;
        std::vector<double> given;
        std::vector<double> expected;
        std::size_t left;
    } cases[] = {
        {"as many as the nodes", {1, 2, 3}, {1, 2, 3}, 0},
        {"more than the nodes", {1, 2, 3, 4}, {1, 2, 3}, 0},
        {"fewer than the nodes", {7}, {7, 6, 9}, 1},
        {"none", {}, {5, 6, 9}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ATopologyHandler h;
        ARealBlock xs;
        ARealBlock ys;
        for (double v : {0.0, 1.0, 2.0}) {
            xs.InsertAt(v);
            ys.InsertAt(v * v);
        }
        h.AddNodes(xs, ys);
        EXPECT_TRUE(SameValues(ValuesOf(h), {none, none, none}));
        ARealBlock first;
        for (double v : {5.0, 6.0, 9.0}) first.InsertAt(v);
        h.SetValues(first);
        AValueArray given(c.given.begin(), c.given.end());
        EXPECT_EQ(h.SetValues(std::move(given)), 3);
        EXPECT_TRUE(SameValues(ValuesOf(h), c.expected));
        EXPECT_EQ(given.size(), c.left);
        EXPECT_EQ(h.VertexPoint(2), ARealPoint(2, 4));
    }
}

// The room of the values taken and given back: every node is without a
// value in between, and the values come back in the same memory.
TEST(ATopologyHandlerTest, TheValuesRoomIsTakenAndGivenBack) {
    auto h = SharedEdgePair();
    const double* cell = h->VertexValue(0, 0);
    AValueArray room = h->TakeValueArray();
    EXPECT_TRUE(room.empty());
    EXPECT_GE(room.capacity(), 4u);
    EXPECT_EQ(room.data(), cell);
    const double none = std::nan("");
    EXPECT_TRUE(SameValues(ValuesOf(*h), {none, none, none, none}));
    // A node added meanwhile has its value; the others still have none.
    EXPECT_EQ(h->AddNode({2, 2}, 8.0), 4);
    EXPECT_TRUE(SameValues(ValuesOf(*h), {none, none, none, none, 8.0}));
    EXPECT_EQ(h->TakeValueArray().size(), 0u);
    room.assign({1, 2, 3, 4, 5});
    EXPECT_EQ(h->SetValues(std::move(room)), 5);
    EXPECT_EQ(ValuesOf(*h), (std::vector<double>{1, 2, 3, 4, 5}));
    // Values cleared and given again.
    h->ClearValues();
    EXPECT_TRUE(SameValues(ValuesOf(*h), {none, none, none, none, none}));
    const std::vector<double> again = {6, 7, 8, 9, 10};
    AValueArray copy(again.begin(), again.end());
    h->SetValues(std::move(copy));
    EXPECT_EQ(ValuesOf(*h), again);
}

// The corners of every triangle, read one by one through the interface.
std::vector<std::array<std::int32_t, 3>> CornersOf(const XTopologyHandler& h) {
    std::vector<std::array<std::int32_t, 3>> corners;
    for (std::int32_t t = 0; t < h.TriangleCount(); ++t)
        corners.push_back({h.TriangleVertex(t, 0), h.TriangleVertex(t, 1), h.TriangleVertex(t, 2)});
    return corners;
}

std::vector<std::array<std::int32_t, 3>> CornersOf(const LargeVector<ATopologyCorners>& array) {
    std::vector<std::array<std::int32_t, 3>> corners;
    for (const ATopologyCorners& c : array) corners.push_back({c.nodes[0], c.nodes[1], c.nodes[2]});
    return corners;
}

// The array of corners handed out is the handler's own, and whatever the
// handler does afterwards leaves it as it was handed out.
TEST(ATopologyHandlerTest, SharedCornersStayAsTheyWereHandedOut) {
    const std::vector<std::array<std::int32_t, 3>> pair = {{0, 1, 2}, {2, 1, 3}};
    struct Change {
        const char* name;
        void (*apply)(ATopologyHandler&);
        std::int32_t triangles;  // the handler's count afterwards
    };
    const Change changes[] = {
        {"a triangle added", [](ATopologyHandler& h) { h.AddTriangle(1, 3, 0); }, 3},
        {"triangles added by arrays",
         [](ATopologyHandler& h) {
             ASortedBlock a, b, c;
             a.InsertAt(3);
             b.InsertAt(0);
             c.InsertAt(1);
             h.AddTriangles(a, b, c);
         },
         3},
        {"a triangle by points",
         [](ATopologyHandler& h) {
             ATrianglePoints corners;
             corners.points[0] = {0, 0};
             corners.points[1] = {1, 1};
             corners.points[2] = {5, 5};
             h.AddTriangleByPoints(corners);
         },
         3},
        {"room reserved, then a triangle",
         [](ATopologyHandler& h) {
             h.ReserveTriangles(100);
             h.AddTriangle(0, 1, 3);
         },
         3},
        {"cleared and filled again",
         [](ATopologyHandler& h) {
             h.Clear();
             h.AddNode({0, 0}, 0);
             h.AddNode({1, 0}, 0);
             h.AddNode({0, 1}, 0);
             h.AddTriangle(2, 1, 0);
         },
         1},
        {"a record appended",
         [](ATopologyHandler& h) {
             MemoryFile file;
             auto other = SharedEdgePair();
             streamtest::WriteThrough(file, 1, [&](AStream& s) { other->Write(s); });
             streamtest::ReadThrough(file, 1, [&](AStream& s) { h.Read(s); });
         },
         4},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        auto h = SharedEdgePair();
        const auto shared = h->SharedCorners();
        ASSERT_EQ(CornersOf(*shared), pair);
        // Handed out, not copied.
        const auto again = h->SharedCorners();
        EXPECT_EQ(again.get(), shared.get());
        const std::vector<std::array<std::int32_t, 3>> before = CornersOf(*h);
        change.apply(*h);
        EXPECT_EQ(CornersOf(*shared), pair);
        EXPECT_EQ(h->TriangleCount(), change.triangles);
        EXPECT_EQ(CornersOf(*h->SharedCorners()), CornersOf(*h));
        if (change.triangles > 2) {
            const std::vector<std::array<std::int32_t, 3>> now = CornersOf(*h);
            EXPECT_TRUE(std::equal(before.begin(), before.end(), now.begin()));
        }
    }
    // Once nobody shares the array, the handler changes it in place.
    auto h = SharedEdgePair();
    h->SharedCorners();
    h->ReserveTriangles(10);
    const ATopologyCorners* reserved = h->SharedCorners()->data();
    h->AddTriangle(1, 3, 0);
    EXPECT_EQ(h->SharedCorners()->data(), reserved);
}

// Another handler's interface answers a copy with the same corners.
TEST(ATopologyHandlerTest, TheInterfacesSharedCornersAreTheTriangles) {
    auto h = SharedEdgePair();
    h->AddNode({2, 2}, 1.0);
    h->AddTriangle(3, 1, 4);
    const XTopologyHandler& any = *h;
    EXPECT_EQ(CornersOf(*any.XTopologyHandler::SharedCorners()), CornersOf(*h));
    EXPECT_EQ(CornersOf(*h->SharedCorners()), CornersOf(*h));
    ATopologyHandler empty;
    EXPECT_TRUE(empty.XTopologyHandler::SharedCorners()->empty());
}

TEST(ATopologyHandlerTest, TransformVerticesMovesNodesAndGivesTheirBounds) {
    auto h = SharedEdgePair();
    AXformMatrix m;
    m.SetScalingAbout(AHomogeneousPoint(2, 3, 1, 1), AHomogeneousPoint(1, 1, 0, 1));
    ARealRect bounds(9, 9, 9, 9);
    EXPECT_EQ(h->TransformVertices(nullptr, m, 0, bounds), 1);
    EXPECT_EQ(h->VertexPoint(0), ARealPoint(-1, -2));
    EXPECT_EQ(h->VertexPoint(3), ARealPoint(1, 1));
    EXPECT_EQ(bounds, ARealRect(-1, -2, 2, 3));

    ATopologyHandler empty;
    EXPECT_EQ(empty.TransformVertices(nullptr, m, 1, bounds), 1);
    EXPECT_EQ(bounds, ARealRect(0, 0, -1, -1));
}

// --- crossings of polylines -------------------------------------------------------

struct Crossing {
    std::int32_t triangle;
    std::int32_t edge;
    double parameter;
    double distance;
    double value;
};

TEST(ATopologyHandlerTest, IntersectPolygonFindsEachEdgeCrossingOnce) {
    struct Case {
        const char* name;
        APolygon path;
        std::vector<Crossing> crossings;
    };
    // The square split along 0-2: (0, 1, 2) and (0, 2, 3); node values x + 10 y.
    auto h = Build({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{0, 1, 2}, {0, 2, 3}});
    const Case cases[] = {
        {"straight across: left edge, the shared diagonal once, right edge",
         APolygon{{-1, 0.25}, {2, 0.25}},
         {{1, 2, 0.75, 1.0, 2.5}, {0, 2, 0.75, 1.25, 2.75}, {0, 1, 0.25, 2.0, 3.5}}},
        {"turning inside a triangle; distances run on along the second edge",
         APolygon{{-1, 0.25}, {0.5, 0.25}, {0.5, 2}},
         {{1, 2, 0.75, 1.0, 2.5},
          {0, 2, 0.75, 1.25, 2.75},
          {0, 2, 0.5, 1.75, 5.5},
          {1, 1, 0.5, 2.25, 10.5}}},
        {"far away", APolygon{{5, 5}, {6, 6}}, {}},
        {"inside one triangle", APolygon{{0.6, 0.1}, {0.9, 0.2}}, {}},
        {"a single vertex", APolygon{{0.5, 0.5}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<APolygonIntersectionInformation> info(h->IntersectPolygon(c.path));
        ASSERT_EQ(info->Count(), static_cast<std::int32_t>(c.crossings.size()));
        ARealBlock distances;
        distances.InsertAt(99.0);
        double dmin = -1;
        double dmax = -1;
        h->IntersectionDistances(*info, distances, dmin, dmax);
        double vmin = -1;
        double vmax = -1;
        std::unique_ptr<ARealBlock> values(h->IntersectionValues(*info, vmin, vmax));
        ASSERT_EQ(distances.Count(), info->Count());
        ASSERT_EQ(values->Count(), info->Count());
        double wantDMin = 0, wantDMax = 0, wantVMin = 0, wantVMax = 0;
        for (std::size_t i = 0; i < c.crossings.size(); ++i) {
            const Crossing& want = c.crossings[i];
            const auto n = static_cast<std::int32_t>(i);
            EXPECT_EQ(info->Triangle(n), want.triangle) << i;
            EXPECT_EQ(info->Edge(n), want.edge) << i;
            EXPECT_NEAR(info->Parameter(n), want.parameter, 1e-12) << i;
            EXPECT_NEAR(info->Distance(n), want.distance, 1e-12) << i;
            EXPECT_NEAR(distances[n], want.distance, 1e-12) << i;
            EXPECT_NEAR((*values)[n], want.value, 1e-12) << i;
            wantDMin = i == 0 ? want.distance : std::min(wantDMin, want.distance);
            wantDMax = i == 0 ? want.distance : std::max(wantDMax, want.distance);
            wantVMin = i == 0 ? want.value : std::min(wantVMin, want.value);
            wantVMax = i == 0 ? want.value : std::max(wantVMax, want.value);
        }
        EXPECT_NEAR(dmin, wantDMin, 1e-12);
        EXPECT_NEAR(dmax, wantDMax, 1e-12);
        EXPECT_NEAR(vmin, wantVMin, 1e-12);
        EXPECT_NEAR(vmax, wantVMax, 1e-12);
    }
}

// A section along a triangle edge, or touching one end on, meets the mesh
// where the two share their line: every crossing lies on the section at its
// distance, on its triangle edge at its parameter, and its value is the
// value there; the crossings reach from where the section enters the mesh
// to where it leaves it.
TEST(ATopologyHandlerTest, ASectionAlongATriangleEdgeMeetsItWhereTheyShareTheLine) {
    struct Case {
        const char* name;
        APolygon path;
        double first;  // the distances of the first and last crossings along the path
        double last;
    };
    // The square split along 0-2: (0, 1, 2) and (0, 2, 3); node values x + 10 y.
    auto h = Build({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{0, 1, 2}, {0, 2, 3}});
    const Case cases[] = {
        {"along the bottom edge, from outside to outside", APolygon{{-1, 0}, {2, 0}}, 1.0, 2.0},
        {"along the bottom edge the other way", APolygon{{2, 0}, {-1, 0}}, 1.0, 2.0},
        {"along the shared diagonal", APolygon{{-1, -1}, {2, 2}}, std::sqrt(2.0), 2.0 * std::sqrt(2.0)},
        {"from inside the bottom edge along it", APolygon{{0.5, 0}, {2, 0}}, 0.0, 0.5},
        {"ending inside the left edge along it", APolygon{{0, -2}, {0, 0.25}}, 2.0, 2.25},
        {"touching a corner end on", APolygon{{-1, 0}, {0, 0}}, 1.0, 1.0},
        {"along the top edge on the second stretch", APolygon{{-1, 2}, {-1, 1}, {3, 1}}, 2.0, 3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<APolygonIntersectionInformation> info(h->IntersectPolygon(c.path));
        ASSERT_GT(info->Count(), 0);
        double vmin = 0;
        double vmax = 0;
        std::unique_ptr<ARealBlock> values(h->IntersectionValues(*info, vmin, vmax));
        ARealBlock distances;
        double dmin = 0;
        double dmax = 0;
        h->IntersectionDistances(*info, distances, dmin, dmax);
        EXPECT_NEAR(dmin, c.first, 1e-12);
        EXPECT_NEAR(dmax, c.last, 1e-12);
        for (std::int32_t i = 0; i < info->Count(); ++i) {
            // The point at the crossing's distance along the path.
            double left = info->Distance(i);
            ARealPoint at = c.path.GetVertex(0);
            for (int g = 1; g < c.path.VertexCount(); ++g) {
                const ARealPoint a = c.path.GetVertex(g - 1);
                const ARealPoint b = c.path.GetVertex(g);
                const double length = std::sqrt(a.SquaredDistance(b));
                const double u = std::min(left, length) / length;
                at = ARealPoint(a.x + u * (b.x - a.x), a.y + u * (b.y - a.y));
                left -= length;
                if (left <= 0) break;
            }
            const std::int32_t t = info->Triangle(i);
            const std::int32_t e = info->Edge(i);
            const ARealPoint from = h->VertexPoint(h->TriangleVertex(t, e));
            const ARealPoint to = h->VertexPoint(h->TriangleVertex(t, (e + 1) % 3));
            const double s = info->Parameter(i);
            EXPECT_GE(s, 0.0) << i;
            EXPECT_LE(s, 1.0) << i;
            EXPECT_NEAR(from.x + s * (to.x - from.x), at.x, 1e-12) << i;
            EXPECT_NEAR(from.y + s * (to.y - from.y), at.y, 1e-12) << i;
            EXPECT_NEAR((*values)[i], at.x + 10 * at.y, 1e-12) << i;
        }
    }
}

// The triangle (0, 0), (1, 0), (0, 1) as nodes 0, 1, 2.
void AddUnitTriangle(ATopologyHandler& h) {
    ARealBlock xs;
    ARealBlock ys;
    for (const ARealPoint& p : {ARealPoint(0, 0), ARealPoint(1, 0), ARealPoint(0, 1)}) {
        xs.InsertAt(p.x);
        ys.InsertAt(p.y);
    }
    h.AddNodes(xs, ys);
    h.AddTriangle(0, 1, 2);
}

TEST(ATopologyHandlerTest, IntersectionValuesOfNodesWithoutValuesAreZero) {
    ATopologyHandler h;
    AddUnitTriangle(h);
    std::unique_ptr<APolygonIntersectionInformation> info(
        h.IntersectPolygon(APolygon{{-1, 0.5}, {2, 0.5}}));
    ASSERT_EQ(info->Count(), 2);
    double vmin = -1;
    double vmax = -1;
    std::unique_ptr<ARealBlock> values(h.IntersectionValues(*info, vmin, vmax));
    EXPECT_EQ((*values)[0], 0.0);
    EXPECT_EQ((*values)[1], 0.0);
    EXPECT_EQ(vmin, 0.0);
    EXPECT_EQ(vmax, 0.0);
}

// Samples whose value is no number or infinite stay in the array but never
// in the extremes, wherever they fall (the first sample seeded them before,
// and a NaN there stayed); without a finite sample the extremes are 0.
TEST(ATopologyHandlerTest, IntersectionExtremesHoldTheFiniteSamplesOnly) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* name;
        std::vector<double> nodes;  // values of nodes 0, 1, 2
        double min, max;
    } cases[] = {
        {"no number at the first sample's start", {nan, 2.0, 4.0}, 3.0, 3.0},
        {"infinite at one node", {inf, 2.0, 4.0}, 3.0, 3.0},
        {"no number everywhere", {nan, nan, nan}, 0.0, 0.0},
        {"minus infinity and no number", {-inf, nan, 1.0}, 0.0, 0.0},
        {"all finite", {0.0, 2.0, 4.0}, 2.0, 3.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ATopologyHandler h;
        AddUnitTriangle(h);
        ARealBlock values;
        for (const double v : c.nodes) values.InsertAt(v);
        h.SetValues(values);
        // Across the middle: the edges 0-2 and 1-2 at their halves.
        std::unique_ptr<APolygonIntersectionInformation> info(h.IntersectPolygon(APolygon{{-1, 0.5}, {2, 0.5}}));
        ASSERT_EQ(info->Count(), 2);
        double vmin = -1;
        double vmax = -1;
        std::unique_ptr<ARealBlock> sampled(h.IntersectionValues(*info, vmin, vmax));
        ASSERT_EQ(sampled->Count(), 2);
        EXPECT_EQ(vmin, c.min);
        EXPECT_EQ(vmax, c.max);
        EXPECT_TRUE(std::isfinite(vmin) && std::isfinite(vmax));
    }
}

// --- the object stream ------------------------------------------------------------

class ATopologyHandlerStreamTest : public testing::TestWithParam<int> {
protected:
    void SetUp() override { ERR_Clear(); }
    void TearDown() override { ERR_Clear(); }

    template <class Body>
    void Write(MemoryFile& file, Body body) {
        streamtest::WriteThrough(file, GetParam(), body);
    }
    template <class Body>
    void Read(MemoryFile& file, Body body) {
        streamtest::ReadThrough(file, GetParam(), body);
    }
};

TEST_P(ATopologyHandlerStreamTest, WrittenAndReadHandlersAreEqual) {
    auto h = GridAndIsland();
    // A node without a value is written with the value 0.
    ARealBlock xs;
    ARealBlock ys;
    xs.InsertAt(-2.5);
    ys.InsertAt(0.125);
    h->AddNodes(xs, ys);
    ASSERT_EQ(h->VertexValue(12, 0), nullptr);

    MemoryFile file;
    Write(file, [&](AStream& s) {
        WriteObjectRef(s, static_cast<XTopologyHandler*>(h.get()));
        WriteObjectRef(s, static_cast<XTopologyHandler*>(h.get()));
    });
    XTopologyHandler* first = nullptr;
    XTopologyHandler* again = nullptr;
    Read(file, [&](AStream& s) {
        ReadObjectRef(s, first);
        ReadObjectRef(s, again);
    });
    std::unique_ptr<XTopologyHandler> read(first);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(again, first);
    EXPECT_NE(dynamic_cast<ATopologyHandler*>(read.get()), nullptr);
    EXPECT_EQ(read->StreamTag(), AStreamTag("TopH"));
    ExpectSameTopology(*read, *h);
    EXPECT_EQ(*read->VertexValue(12, 0), 0.0);
    EXPECT_EQ(Loops(*read), Loops(*h));
}

TEST_P(ATopologyHandlerStreamTest, ReadingIntoAFilledHandlerAppendsAWholeTopology) {
    auto h = SharedEdgePair();
    MemoryFile file;
    Write(file, [&](AStream& s) { h->Write(s); });
    Read(file, [&](AStream& s) { h->Read(s); });
    ASSERT_EQ(h->VertexCount(), 8);
    ASSERT_EQ(h->TriangleCount(), 4);
    // The appended copy refers to its own nodes and triangles.
    EXPECT_EQ(h->TriangleVertex(3, 0), 6);
    EXPECT_EQ(Neighbours(*h, 2), (std::vector<std::int32_t>{3, -1, -1}));
    EXPECT_EQ(Around(*h, 2, 1), (std::vector<std::int32_t>{3, 2}));
    EXPECT_EQ(Around(*h, 0, 1), (std::vector<std::int32_t>{1, 0}));
    EXPECT_EQ(*h->VertexValue(7, 0), 11.0);
    EXPECT_EQ(Loops(*h), (std::vector<std::vector<std::int32_t>>{{0, 1, 3, 2, 0}, {4, 5, 7, 6, 4}}));
}

TEST_P(ATopologyHandlerStreamTest, ReadingIntoAHandlerNotYetLinkedLinksItsOwnTrianglesFirst) {
    auto written = GridAndIsland();
    MemoryFile file;
    Write(file, [&](AStream& s) { written->Write(s); });
    // The same record read into a handler whose triangles were linked and
    // into one whose links were never asked for.
    auto linked = SharedEdgePair();
    (void)linked->TriangleNeighbour(0, 0);
    auto pending = SharedEdgePair();
    ASSERT_FALSE(pending->IsLinked());
    Read(file, [&](AStream& s) { linked->Read(s); });
    MemoryFile again;
    Write(again, [&](AStream& s) { written->Write(s); });
    Read(again, [&](AStream& s) { pending->Read(s); });
    EXPECT_TRUE(pending->IsLinked());
    ExpectSameTopology(*pending, *linked);
    EXPECT_EQ(Neighbours(*pending, 0), (std::vector<std::int32_t>{1, -1, -1}));
    EXPECT_EQ(pending->TriangleCount(), 2 + written->TriangleCount());
}

// The stored words of a handler, to be spoiled one at a time.
struct RawNode {
    double x, y, value;
    std::int32_t firstTriangle, firstCorner;
};
using RawTriangle = std::array<std::int32_t, 12>;  // in the stream's order

struct RawRecord {
    std::vector<RawNode> nodes;
    std::vector<RawTriangle> triangles;
};

RawRecord RawOf(const XTopologyHandler& h) {
    RawRecord raw;
    for (std::int32_t i = 0; i < h.VertexCount(); ++i) {
        ARealPoint p = h.VertexPoint(i);
        raw.nodes.push_back({p.x, p.y, *h.VertexValue(i, 0), h.VertexFirstTriangle(i),
                             h.VertexFirstCorner(i)});
    }
    for (std::int32_t t = 0; t < h.TriangleCount(); ++t) {
        RawTriangle w{};
        for (int k = 0; k < 3; ++k) {
            w[k] = h.TriangleVertex(t, k);
            w[3 + k] = h.TriangleNeighbour(t, k);
            w[6 + 2 * k] = h.NextTriangleAroundVertex(t, k);
            w[7 + 2 * k] = h.NextCornerAroundVertex(t, k);
        }
        raw.triangles.push_back(w);
    }
    return raw;
}

void WriteRaw(AStream& s, const RawRecord& raw) {
    s.WriteInt(static_cast<std::int32_t>(raw.nodes.size()));
    for (const RawNode& n : raw.nodes) {
        s.WriteDouble(n.x).WriteDouble(n.y).WriteDouble(n.value);
        s.WriteInt(n.firstTriangle).WriteInt(n.firstCorner);
    }
    s.WriteInt(static_cast<std::int32_t>(raw.triangles.size()));
    for (const RawTriangle& t : raw.triangles) {
        for (std::int32_t w : t) s.WriteInt(w);
    }
}

// The record's fields, word by word in the file's order: per node x, y,
// value, first triangle, first corner; per triangle the corners, the
// neighbours, then next triangle and next corner corner by corner.
TEST_P(ATopologyHandlerStreamTest, TheRecordKeepsTheFileLayout) {
    auto h = SharedEdgePair();
    MemoryFile written;
    MemoryFile expected;
    Write(written, [&](AStream& s) { h->Write(s); });
    Write(expected, [&](AStream& s) { WriteRaw(s, RawOf(*h)); });
    EXPECT_EQ(written.bytes, expected.bytes);
}

TEST_P(ATopologyHandlerStreamTest, StoredIndicesAreChecked) {
    struct Case {
        const char* name;
        void (*spoil)(RawRecord&);
    };
    const Case cases[] = {
        {"sound record", [](RawRecord&) {}},
        {"first triangle past the end", [](RawRecord& r) { r.nodes[0].firstTriangle = 2; }},
        {"first triangle below -1", [](RawRecord& r) { r.nodes[0].firstTriangle = -2; }},
        {"first corner 3", [](RawRecord& r) { r.nodes[3].firstCorner = 3; }},
        {"corner node past the end", [](RawRecord& r) { r.triangles[1][2] = 4; }},
        {"corner node -1", [](RawRecord& r) { r.triangles[0][0] = -1; }},
        {"neighbour past the end", [](RawRecord& r) { r.triangles[1][4] = 2; }},
        {"next triangle past the end", [](RawRecord& r) { r.triangles[0][6] = 7; }},
        {"next corner -1", [](RawRecord& r) { r.triangles[1][11] = -1; }},
        // Node 1's list (1 at corner 1, then 0 at corner 1) led back to its start.
        {"node list running in a circle",
         [](RawRecord& r) {
             r.triangles[0][8] = 1;
             r.triangles[0][9] = 1;
         }},
        // Node 2's list entering triangle 1 at the corner of node 1.
        {"node list through another node's corner",
         [](RawRecord& r) { r.nodes[2].firstCorner = 1; }},
    };
    const RawRecord sound = RawOf(*SharedEdgePair());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawRecord raw = sound;
        c.spoil(raw);
        MemoryFile file;
        Write(file, [&](AStream& s) { WriteRaw(s, raw); });
        ATopologyHandler h;
        h.AddNode({5, 5}, 1.0);
        if (&c == &cases[0]) {
            Read(file, [&](AStream& s) { h.Read(s); });
            EXPECT_EQ(h.VertexCount(), 5);
            continue;
        }
        kit::ErrorRecord error = streamtest::ErrorOf([&] { Read(file, [&](AStream& s) { h.Read(s); }); });
        streamtest::ExpectRefused(error, "Bad file format.");
        // Nothing of the refused record is kept.
        EXPECT_EQ(h.VertexCount(), 1);
        EXPECT_EQ(h.TriangleCount(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(TextAndBinary, ATopologyHandlerStreamTest, testing::Values(0, 1), testsupport::SubModeName);

TEST(ATopologyHandlerTest, OnlyTheImplementationTagMakesAHandler) {
    std::unique_ptr<XSaveable> made(FindStreamFactory(AStreamTag("TopH")));
    auto* handler = dynamic_cast<ATopologyHandler*>(made.get());
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->VertexCount(), 0);
    EXPECT_EQ(FindStreamFactory(AStreamTag("XTpH")), nullptr);
}

}  // namespace
