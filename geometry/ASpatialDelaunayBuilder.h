// The Delaunay triangulation of nodes whose order means nothing to the
// caller, built for speed: the nodes go in along a Hilbert curve over
// their bounds (a sample of them first), each located by a short walk from
// the one before, so that each insertion works on triangles still in the
// caches; the mesh is kept
// as triangles, with a ghost triangle joining every hull arc to the
// boundary pseudo-node 0, so that nodes outside the hull go in like any
// other.
//
// The builder answers only when the triangulation it built is the one
// triangulation there is: no arc between two triangles on one circle.
// Nodes on common circles have several Delaunay triangulations, and which
// one comes out depends on the order of insertion; duplicates and nodes
// all on one line have none.  For those, and for nodes placed so that the
// walks and swaps run far beyond their usual few a node, the builder gives
// up and the caller triangulates in an order of its own.
//
// Or, asked to, it settles four nodes on a circle as insertion sorted by
// x, then y, does (TriangulateDelaunay on the nodes so sorted, whose swap
// test keeps an arc between triangles on one circle).  That insertion
// leaves every triangulation it makes Delaunay, and triangles on a circle
// that no node lies inside are never taken apart again; so the nodes of
// such a circle end up triangulated as they came in, each new one joined
// to its two neighbours along the circle among those already there.  The
// triangulation is the one where the node last in that order lies outside
// every circle through three others: an arc between triangles on one
// circle is swapped exactly when the last of its four nodes is one of the
// arc's ends.  That rule is the same from both sides of every arc, so the
// result does not depend on the order of insertion either.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/DelaunayTriangulation.h"
#include "geometry/LargeArrayAllocator.h"
#include "geometry/Predicates.h"

class ASpatialDelaunayBuilder {
public:
    enum class Outcome {
        kDone,      // The unique Delaunay triangulation is built.
        kStopped,   // The progress hook asked to stop.
        kGiveUp,    // No unique triangulation, or an unsuitable order: use another.
    };

    // The nodes 1..n at (x[i - 1], y[i - 1]), all finite, n >= 3.  Sets out
    // the insertion order and copies the coordinates in it (may throw
    // std::bad_alloc).  About 70 bytes a node while it builds: 16 for the
    // coordinates, 4 for the caller's numbers and 48 for the triangles.
    ASpatialDelaunayBuilder(std::int32_t n, const double x[], const double y[]);

    // Settles nodes on common circles as insertion sorted by x, then y,
    // instead of giving up on them.
    void SettleCommonCirclesAsSorted() { fSettleTies = true; }
    // Whether the last kGiveUp was for nodes on a common circle.
    bool GaveUpOnCommonCircle() const { return fCommonCircle; }

    // Inserts every node; after the k-th insertion, k a multiple of 100,
    // reports k to the hook.
    Outcome Run(const DelaunayProgress* progress);

    // After kDone: the adjacency lists in the caller's numbers, as
    // TriangulateDelaunay writes them, each list of an interior node from
    // some neighbour (may throw std::bad_alloc before it writes).  False
    // when two triangles share a circle after all: the lists are then no
    // use, and the triangulation has to be made again in another order.
    bool Store(std::int32_t iadj[], std::int32_t iend[]) const;

private:
    // Half-edge 3t + i runs from corner i of triangle t to corner i + 1,
    // counter-clockwise; node 0 is the pseudo-node beyond the hull.
    struct Half {
        std::int32_t node;  // Where it starts.
        std::int32_t twin;  // The same arc the other way.
    };
    static std::int32_t Next(std::int32_t h) { return h % 3 == 2 ? h - 2 : h + 1; }
    static std::int32_t Prev(std::int32_t h) { return h % 3 == 0 ? h + 2 : h - 1; }

    // Where a walk ended: the triangle of half-edge h contains the point,
    // or, with onArc, the point lies on the arc of h.
    struct Location {
        std::int32_t h;
        bool onArc;
    };

    void SetTriangle(std::int32_t base, std::int32_t a, std::int32_t b, std::int32_t c);
    void Link(std::int32_t h, std::int32_t twin) {
        fHalf[h].twin = twin;
        fHalf[twin].twin = h;
    }
    // The first three nodes off one line go first; false when there are none.
    bool Start();
    // Finds node k from the triangle of fLast; false for a node equal to
    // another or a walk that does not end.
    bool Locate(std::int32_t k, Location& where);
    void SplitTriangle(std::int32_t k, std::int32_t h);
    void SplitArc(std::int32_t k, std::int32_t h);
    // Swaps the arcs on the stack (each opposite k in its triangle) while
    // the node across lies strictly inside the circle of k's triangle;
    // false at a node on that circle.
    bool Legalize();
    // Whether the arc of h, opposite k, is to be swapped: 1 yes, -1 no, 0
    // for four nodes on a circle.
    int FlipWanted(std::int32_t h) const;
    // Whether the arc k -> a, with p before a and q after it around k,
    // lies between two triangles on one circle and was never tested.
    //
    // A triangle last changes when its newest node goes in, and every
    // triangle made then has the arc opposite that node tested against the
    // triangle across, which that insertion leaves alone (Legalize gives up
    // when they share a circle).  So only an arc older than both of its
    // triangles' third nodes, which is as old as its newer end, was never
    // tested against them.  Each such arc is taken at its newer end.
    bool CocircularAt(std::int32_t k, std::int32_t a, std::int32_t p, std::int32_t q) const {
        if (fSettleTies || a == 0 || p == 0 || q == 0 || a > k || p > k || q > k) return false;
        return InCircle(XY(k), XY(a), XY(q), XY(p)) == 0;
    }

    // Walk steps and swaps, about 8 a node in all for nodes spread evenly;
    // far more make the builder give up.
    static constexpr std::int64_t kWorkPerNode = 40;
    static constexpr std::int64_t kWorkAllowance = 100000;

    const double* XY(std::int32_t node) const { return fXY.data() + 2 * static_cast<std::size_t>(node); }
    // The arc a -> b between (a, b, c) and (b, a, d): d's side of the
    // circle through a, b and c (1 inside).
    int InCircle(const double* a, const double* b, const double* c, const double* d) const {
        return geo::QuadInCircleSign(a[0], a[1], b[0], b[1], c[0], c[1], d[0], d[1], fInRange);
    }

    std::int32_t fN;
    // By the builder's numbers (the insertion order, from 1): the
    // coordinates as pairs (pair 0 unused) and the caller's number.
    geo::LargeUninitializedArray<double> fXY;
    geo::LargeUninitializedArray<std::int32_t> fCaller;
    geo::LargeUninitializedArray<Half> fHalf;
    std::int32_t fTriangles = 0;
    std::int32_t fLast = 0;  // A half-edge of a real triangle near the last node.
    std::vector<std::int32_t> fStack;
    std::int64_t fWork = 0;  // Walk steps and swaps so far.
    bool fInRange = false;   // Every coordinate InInCircleFilterRange.
    bool fSettleTies = false;    // See SettleCommonCirclesAsSorted.
    bool fCommonCircle = false;  // See GaveUpOnCommonCircle.
};

namespace delaunay_detail {

// The insertion order of the builder: the caller's numbers (from 0) of
// nodes 1..n, a sample of about one in 32 first, then the rest, each part
// along a Hilbert curve over square cells of the nodes' bounds, with a
// finer curve over the bounds of the nodes of any crowded cell (may throw
// std::bad_alloc).
std::vector<std::int32_t> SpatialInsertionOrder(std::int32_t n, const double x[], const double y[]);

// TriangulateDelaunayInAnyOrder through the builder alone: false when it
// gives up.  It gives up before it writes anything, except for nodes on a
// common circle that only the writing finds: the lists are then no use.
// With settleTies, nodes on common circles get the triangles that
// insertion sorted by x, then y, gives them; without, commonCircle (when
// not null) tells whether the builder gave up on such nodes.
bool TriangulateInSpatialOrder(std::int32_t n, const double x[], const double y[], std::int32_t iadj[],
                               std::int32_t iend[], std::int32_t& ier, const DelaunayProgress* progress,
                               bool settleTies = false, bool* commonCircle = nullptr);

}  // namespace delaunay_detail
