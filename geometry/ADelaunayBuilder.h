// The working state of a triangulation: the adjacency lists node by node, so
// that inserting a node or swapping a diagonal costs the same wherever the
// nodes lie in the arrays, and a tree of the inserted nodes that gives a
// point location walk a nearby start.
//
// The builder inserts the nodes in index order and makes exactly the tests
// of InsertNode, so it builds exactly the lists that InsertNode builds in the
// packed arrays: every list with the same neighbours in the same order from
// the same first one.  Point location is where it differs in method, not in
// result:
// - it walks from node k - 1 like FindTriangle, within a step budget, until
//   such a walk runs long for the first time;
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

namespace delaunay_detail {

// The adjacency lists of each node in a slot of its own: the packed form's
// list of the node, without the rest of the array behind it, so inserting
// or removing a neighbour moves only that node's entries.  A slot is one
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
    void InsertAt(std::int32_t n, std::int32_t i, std::int32_t value);
    void RemoveAt(std::int32_t n, std::int32_t i);
    void Append(std::int32_t n, std::int32_t value) { InsertAt(n, Count(n), value); }

    std::vector<Slot> fSlots;  // By node.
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
    std::vector<std::int32_t> fLeafOf;  // By node (from 1, stored from 0).
    std::vector<std::int32_t> fParent;  // By tree node; -1 at the root.
    std::vector<std::int32_t> fAdded;   // By tree node; 0 for none.
};

}  // namespace delaunay_detail

class ADelaunayBuilder {
public:
    // Steps the walk from node k - 1 may take before a nearby start is tried.
    static constexpr std::int64_t kDefaultWalkBudget = 24;

    // Scratch memory for a triangulation of n nodes, about 64 bytes a node
    // (may throw std::bad_alloc).  The coordinates must outlive the builder.
    ADelaunayBuilder(std::int32_t n, const double x[], const double y[]);

    void SetWalkBudget(std::int64_t steps) { fWalkBudget = steps; }

    // Inserts nodes first..n into the triangulation of nodes 1..first-1 held
    // in the packed arrays and stores the result there; answers the result
    // code.  Reports every 100th node to the hook; when it says stop, stores
    // the nodes inserted so far.  Stops at a node equal to an earlier one.
    std::int32_t Run(std::int32_t first, std::int32_t iadj[], std::int32_t iend[],
                     const DelaunayProgress* progress);

private:
    // Result of a side test.
    enum Side { kRight = -1, kOn = 0, kLeft = 1 };

    double X(std::int32_t i) const { return fX[i - 1]; }
    double Y(std::int32_t i) const { return fY[i - 1]; }
    bool Locate(std::int32_t k, std::int32_t& i1, std::int32_t& i2, std::int32_t& i3);
    bool LocateFromNearby(std::int32_t k, std::int32_t n0, std::int32_t& i1, std::int32_t& i2,
                          std::int32_t& i3);
    bool ConfirmInside(std::int32_t k, std::int32_t n0, std::int32_t& i1, std::int32_t& i2,
                       std::int32_t& i3) const;
    bool ConfirmOutside(std::int32_t k, std::int32_t i1, std::int32_t i2) const;
    // The side of P with respect to the directed line from node a to node b.
    Side SideOf(std::int32_t a, std::int32_t b, double px, double py) const;
    void EnsureTree(std::int32_t inserted);

    std::int32_t fN;
    const double* fX;
    const double* fY;
    std::int64_t fWalkBudget = kDefaultWalkBudget;
    delaunay_detail::SlabLists fLists;
    std::optional<delaunay_detail::NodeTree> fTree;  // Made when first needed.
    bool fTreeFailed = false;
};

namespace delaunay_detail {

// TriangulateDelaunay with a given budget for the walk from node k - 1
// (0: always try a nearby start first).
void TriangulateWithWalkBudget(std::int32_t n, const double x[], const double y[],
                               std::int32_t iadj[], std::int32_t iend[], std::int32_t& ier,
                               const DelaunayProgress* progress, std::int64_t walkBudget);

}  // namespace delaunay_detail
