// The working state of a triangulation.  While each node is found by a short
// walk from the one before (nodes sorted by x, as the data layers hand them
// over), the triangulation is kept as triangles, so that inserting a node
// or swapping a diagonal costs the same however many neighbours the nodes
// have; the packed lists are written once, at the end.  When the walks from
// the node before run long on average, the nodes come in no particular order:
// the builder then moves on to a list per node, whose neighbours lie in
// one cache line, and to a tree of the inserted nodes that gives each walk
// a nearby start.
//
// The builder inserts the nodes in index order and makes exactly the tests
// of InsertNode, so it builds exactly the lists that InsertNode builds in the
// packed arrays: every list with the same neighbours in the same order from
// the same first one.  Point location is where it differs in method, not in
// result:
// - it walks from node k - 1 like FindTriangle, within a budget of steps a
//   node on average, until the walks so far have spent it;
// - from then on, it first walks from a nearby earlier node, and keeps that
//   answer only when the geometry shows that the walk from node
//   k - 1 ends the same way: the point lies strictly inside the triangle
//   found, or on one of its arcs but not in line with node k - 1, or outside
//   the hull (the side tests are exact, so every walk agrees on them); the
//   order of the triangle's vertices, which depends on the direction the walk
//   from node k - 1 comes from, follows from the side tests that walk makes;
// - otherwise it finishes the walk from node k - 1.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "geometry/DelaunayTriangulation.h"
#include "geometry/LargeArrayAllocator.h"

namespace delaunay_detail {

// The triangulation while it is built: triangles of three half-edges, each
// half-edge knowing its start node and its twin (the same arc the other
// way, in the triangle across; -1 on the boundary).  Half-edge 3t + i runs
// from corner i of triangle t to corner i + 1, counter-clockwise.  Adding a
// node or swapping a diagonal rewrites a few triangles, whatever the
// degrees of the nodes.
//
// It keeps, for every node, the half-edge to the first neighbour of its
// list in the packed form, moved exactly as InsertNode's edits move the
// start of that list, so that writing the lists out once at the end gives
// the very arrays of the packed form; and for a node on the boundary the
// boundary half-edge that ends at it.  A position in a node's list is a
// half-edge from the node to the neighbour; the last neighbour of a
// boundary node, which has no such half-edge, and the 0 that follows it are
// the boundary half-edge into the node, marked.
class HalfEdgeMesh {
public:
    struct Pos {
        std::int32_t h;
        std::int32_t kind;  // 0: h runs to the neighbour; 1: h comes from it; 2: the 0
        bool operator==(const Pos&) const = default;
    };

    // Room for a triangulation of n nodes (may throw std::bad_alloc).
    explicit HalfEdgeMesh(std::int32_t nodes);

    Pos First(std::int32_t n) const { return {fFirst[n], 0}; }
    Pos Last(std::int32_t n) const { return fInto[n] >= 0 ? Pos{fInto[n], 2} : Prev(First(n)); }
    Pos Next(Pos p) const {
        if (p.kind != 0) return {p.h, 2};
        const std::int32_t g = Before(p.h);
        return fHalf[g].twin >= 0 ? Pos{fHalf[g].twin, 0} : Pos{g, 1};
    }
    Pos Prev(Pos p) const {
        if (p.kind == 2) return {p.h, 1};
        return {After(p.kind == 0 ? fHalf[p.h].twin : p.h), 0};
    }
    std::int32_t At(Pos p) const {
        return p.kind == 0 ? fHalf[After(p.h)].node : p.kind == 1 ? fHalf[p.h].node : 0;
    }
    Pos Find(std::int32_t n, std::int32_t nb) const {
        Pos p = First(n);
        while (At(p) != nb) p = Next(p);
        return p;
    }
    // An arc is its half-edge.
    using Arc = std::int32_t;
    Arc ArcOf(Pos p, std::int32_t a, std::int32_t b) const { return p.kind == 0 ? After(p.h) : Find(a, b).h; }
    std::int32_t Beyond(Arc arc) const {
        const std::int32_t twin = fHalf[arc].twin;
        return twin < 0 ? 0 : fHalf[Before(twin)].node;
    }
    Arc FirstPart(Arc arc, std::int32_t) const { return After(fHalf[arc].twin); }
    Arc SecondPart(Arc arc, std::int32_t) const { return Before(fHalf[arc].twin); }
    // The walk ended in the triangle left of the arc: where a node it
    // located goes in first (-1: nothing known).
    void Reached(Arc arc) const { fHint = arc; }

    // Adds node k, located by LocatePoint in (i1, i2, i3), and swaps
    // diagonals around it, exactly as ConnectAndSwap does on the packed
    // lists; false when the swaps do not end.
    // The coordinates come as x, y pairs.
    bool Insert(std::int32_t k, std::int32_t i1, std::int32_t i2, std::int32_t i3, const double* xy);

    // Takes over the lists of nodes 1..count from packed arrays, or writes
    // them there.
    void Load(std::int32_t count, const std::int32_t iadj[], const std::int32_t iend[]);
    void Store(std::int32_t count, std::int32_t iadj[], std::int32_t iend[]) const;

private:
    struct Half {
        std::int32_t node;  // where it starts
        std::int32_t twin;
    };
    // The next and the previous half-edge of the same triangle.
    static std::int32_t After(std::int32_t h) { return h % 3 == 2 ? h - 2 : h + 1; }
    static std::int32_t Before(std::int32_t h) { return h % 3 == 0 ? h + 2 : h - 1; }

    // A new triangle (a, b, c); answers its first half-edge, a -> b.
    std::int32_t NewTriangle(std::int32_t a, std::int32_t b, std::int32_t c);
    void SetTriangle(std::int32_t base, std::int32_t a, std::int32_t b, std::int32_t c);
    void Link(std::int32_t h, std::int32_t twin) {
        fHalf[h].twin = twin;
        if (twin >= 0) fHalf[twin].twin = h;
    }
    // The new homes of arcs when triangles are rewritten: from[i] becomes
    // to[i], with its twin and the node records that point at it.
    struct Move {
        std::int32_t from;
        std::int32_t to;
        std::int32_t twin;
        bool first;  // the first half-edge of its start node
        bool into;   // the boundary half-edge into its end node
        std::int32_t start;
        std::int32_t end;
    };
    Move Moving(std::int32_t from, std::int32_t to) const;
    void Moved(const Move& move);
    void AddInterior(std::int32_t k, std::int32_t i1, std::int32_t i2, std::int32_t i3);
    void AddBoundary(std::int32_t k, std::int32_t nright, std::int32_t nleft);
    // Swaps the diagonal opposite k of the triangle (k, io2, io1) whose
    // half-edge k -> io2 is h, for the one from k to the node in1 across;
    // answers the half-edge k -> io2 of the new triangle (k, io2, in1).
    std::int32_t Swap(std::int32_t h);

    geo::LargeVector<Half> fHalf;        // By half-edge.
    std::int32_t fTriangles = 0;
    geo::LargeVector<std::int32_t> fFirst;  // By node: half-edge to the first neighbour.
    geo::LargeVector<std::int32_t> fInto;   // By node: boundary half-edge into it, or -1.
    mutable std::int32_t fHint = -1;     // See Reached.
};

// The adjacency lists of each node in a slot of its own: the packed form's
// list of the node, without the rest of the array behind it, so inserting
// or removing a neighbour moves only that node's entries.  Reading a node's
// neighbours touches one cache line, which suits walks among nodes that
// come in no order; swaps cost more than in HalfEdgeMesh.  A slot is one
// cache line with room for 15 neighbours; longer lists move to a growable
// array of their own.  A position holds the node and the index in its list.
class SlabLists {
public:
    using Pos = std::int64_t;

    explicit SlabLists(std::int32_t nodes);

    Pos First(std::int32_t n) const { return Encode(n, 0); }
    Pos Last(std::int32_t n) const { return Encode(n, fSlots[n].count - 1); }
    static Pos Next(Pos p) { return p + 1; }
    static Pos Prev(Pos p) { return p - 1; }
    std::int32_t At(Pos p) const { return Items(NodeOf(p))[IndexOf(p)]; }
    Pos Find(std::int32_t n, std::int32_t nb) const { return Encode(n, IndexIn(n, nb)); }
    // After a node is inserted before the one at p, where it now is.
    static Pos InsertedBefore(Pos p) { return p; }
    // Arcs as for the packed lists.
    struct Arc {
        std::int32_t from;
        std::int32_t to;
    };
    static Arc ArcOf(Pos, std::int32_t a, std::int32_t b) { return {a, b}; }
    std::int32_t Beyond(Arc arc) const {
        const std::int32_t i = IndexIn(arc.to, arc.from);
        return i + 1 < Count(arc.to) ? Items(arc.to)[i + 1] : Items(arc.to)[0];
    }
    static Arc FirstPart(Arc arc, std::int32_t c) { return {arc.from, c}; }
    static Arc SecondPart(Arc arc, std::int32_t c) { return {c, arc.to}; }
    static void Reached(Arc) {}

    void AddInterior(std::int32_t k, std::int32_t i1, std::int32_t i2, std::int32_t i3);
    void AddBoundary(std::int32_t k, std::int32_t i1, std::int32_t i2);
    void Swap(std::int32_t in1, std::int32_t in2, std::int32_t io1, std::int32_t io2);

    // Copies the lists of nodes 1..count from, or into, packed arrays.
    void Load(std::int32_t count, const std::int32_t iadj[], const std::int32_t iend[]);
    void Store(std::int32_t count, std::int32_t iadj[], std::int32_t iend[]) const;

private:
    static constexpr std::int32_t kInline = 15;
    struct alignas(64) Slot {
        std::int32_t count;
        // The list, or in items[0] the index of its array in fOverflow.
        std::int32_t items[kInline];
    };

    static Pos Encode(std::int32_t n, std::int32_t i) {
        return (static_cast<Pos>(n) << 32) | static_cast<std::uint32_t>(i);
    }
    static std::int32_t NodeOf(Pos p) { return static_cast<std::int32_t>(p >> 32); }
    static std::int32_t IndexOf(Pos p) { return static_cast<std::int32_t>(p & 0xffffffff); }

    const std::int32_t* Items(std::int32_t n) const {
        const Slot& slot = fSlots[n];
        return slot.count <= kInline ? slot.items : fOverflow[slot.items[0]].data();
    }
    std::int32_t* Items(std::int32_t n) {
        Slot& slot = fSlots[n];
        return slot.count <= kInline ? slot.items : fOverflow[slot.items[0]].data();
    }
    std::int32_t Count(std::int32_t n) const { return fSlots[n].count; }
    // The index of nb in the list of n, searched from the end.
    std::int32_t IndexIn(std::int32_t n, std::int32_t nb) const {
        const std::int32_t* items = Items(n);
        std::int32_t i = Count(n) - 1;
        while (items[i] != nb) --i;
        return i;
    }
    // The empty list of a node that joins the lists.
    void Open(std::int32_t n) { fSlots[n].count = 0; }
    void InsertAt(std::int32_t n, std::int32_t i, std::int32_t value);
    void RemoveAt(std::int32_t n, std::int32_t i);
    void Append(std::int32_t n, std::int32_t value) { InsertAt(n, Count(n), value); }

    // By node; a node's slot is set up when the node joins the lists, and
    // no slot is read before.
    geo::LargeUninitializedArray<Slot> fSlots;
    std::vector<std::vector<std::int32_t>> fOverflow;
    std::vector<std::int32_t> fFreeOverflow;
};

// A k-d tree over all nodes, built once, whose every tree node remembers a
// node already added below it.  The tree's cells follow the density of the
// nodes, so the smallest cell around a node that holds an added one holds
// few nodes at all, however clustered they are.
class NodeTree {
public:
    NodeTree(std::int32_t n, const double x[], const double y[]);

    void Add(std::int32_t k);
    // An added node in the smallest cell around node k that has one, or 0.
    std::int32_t Near(std::int32_t k) const;

private:
    geo::LargeVector<std::int32_t> fLeafOf;  // By node (from 1, stored from 0).
    geo::LargeVector<std::int32_t> fParent;  // By tree node; -1 at the root.
    geo::LargeVector<std::int32_t> fAdded;   // By tree node; 0 for none.
};

}  // namespace delaunay_detail

class ADelaunayBuilder {
public:
    // Steps the walks from node k - 1 may take on average before the nodes
    // are taken to come in no order (per-node lists and nearby starts from
    // then on).  An average, not a bound on each walk: nodes sorted by x
    // on a grid come a column at a time, and the walk from the top of one
    // column to the foot of the next is long, however well sorted they are.
    static constexpr std::int64_t kDefaultWalkBudget = 24;

    // Scratch memory for a triangulation of n nodes, about 76 bytes a node
    // (may throw std::bad_alloc); nodes that come in no order take about
    // 100 more for the per-node lists and the tree.  The coordinates must
    // outlive the builder.
    ADelaunayBuilder(std::int32_t n, const double x[], const double y[]);

    void SetWalkBudget(std::int64_t steps) { fWalkBudget = steps; }
    // Whether nodes that come in no order go on in per-node lists (as when
    // their memory cannot be had, false keeps the triangles).
    void SetPerNodeLists(bool use) { fPerNodeLists = use; }

    // Inserts nodes first..n into the triangulation of nodes 1..first-1 held
    // in the packed arrays and stores the result there; answers the result
    // code.  Reports every 100th node to the hook; when it says stop, stores
    // the nodes inserted so far.  Stops at a node equal to an earlier one.
    std::int32_t Run(std::int32_t first, std::int32_t iadj[], std::int32_t iend[],
                     const DelaunayProgress* progress);

private:
    // Result of a side test.
    enum Side { kRight = -1, kOn = 0, kLeft = 1 };

    double X(std::int32_t i) const { return fXY[2 * i - 2]; }
    double Y(std::int32_t i) const { return fXY[2 * i - 1]; }
    // Inserts nodes k..n with point location as Locate does; answers the
    // result code.
    template <class Lists>
    std::int32_t InsertRest(Lists& lists, std::int32_t k, std::int32_t iadj[], std::int32_t iend[],
                            const DelaunayProgress* progress);
    // Adds node k after its location and reports progress: 0 to go on, else
    // the result code.
    template <class Lists>
    std::int32_t Add(Lists& lists, std::int32_t k, std::int32_t i1, std::int32_t i2, std::int32_t i3,
                     std::int32_t iadj[], std::int32_t iend[], const DelaunayProgress* progress);
    // LocatePoint for node k from node start.
    template <class Lists>
    bool Walk(const Lists& lists, std::int32_t start, std::int32_t k, std::int32_t& i1,
              std::int32_t& i2, std::int32_t& i3, std::int64_t budget, std::int64_t* taken = nullptr) const;
    template <class Lists>
    bool Locate(const Lists& lists, std::int32_t k, std::int32_t& i1, std::int32_t& i2,
                std::int32_t& i3);
    template <class Lists>
    bool LocateFromNearby(const Lists& lists, std::int32_t k, std::int32_t n0, std::int32_t& i1,
                          std::int32_t& i2, std::int32_t& i3);
    template <class Lists>
    bool ConfirmInside(const Lists& lists, std::int32_t k, std::int32_t n0, std::int32_t& i1,
                       std::int32_t& i2, std::int32_t& i3) const;
    template <class Lists>
    bool ConfirmOutside(const Lists& lists, std::int32_t k, std::int32_t i1, std::int32_t i2) const;
    // The side of P with respect to the directed line from node a to node b.
    Side SideOf(std::int32_t a, std::int32_t b, double px, double py) const;
    void EnsureTree(std::int32_t inserted);

    std::int32_t fN;
    const double* fX;
    const double* fY;
    geo::LargeVector<double> fXY;  // The coordinates as pairs, node k at 2k - 2.
    std::int64_t fWalkBudget = kDefaultWalkBudget;
    bool fPerNodeLists = true;
    std::optional<delaunay_detail::HalfEdgeMesh> fMesh;
    std::optional<delaunay_detail::SlabLists> fSlabs;  // Once the nodes come in no order.
    std::optional<delaunay_detail::NodeTree> fTree;    // Made when first needed.
    bool fTreeFailed = false;
};

namespace delaunay_detail {

// TriangulateDelaunay with a given budget for the walk from node k - 1
// (0: always try a nearby start first), and with or without per-node lists
// for nodes in no order.
void TriangulateWithWalkBudget(std::int32_t n, const double x[], const double y[],
                               std::int32_t iadj[], std::int32_t iend[], std::int32_t& ier,
                               const DelaunayProgress* progress, std::int64_t walkBudget,
                               bool perNodeLists = true);

}  // namespace delaunay_detail
