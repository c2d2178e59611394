// What the refinement of triangles collects: the edges to split with their
// midpoint nodes, and the lists by which the refine command reshapes the
// marked triangles and creates the new ones.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "framework/base/LargeArrayAllocator.h"

class AGraphicElement;
class AGraphicNode;

class ARefinementRecord {
public:
    // The lists of a refinement of a million triangles run to tens of
    // megabytes, written once from end to end: they take huge pages, not
    // a fault for every 4 KB of fresh memory.
    template <class T>
    using List = LargeVector<T>;

    // Room for about this many edges.
    void Reserve(std::size_t edges);
    // Room in the lists below for the splitting of this many triangles into
    // four and into two.
    void ReserveSplits(std::size_t fulls, std::size_t halves);
    // Records the edge between the two nodes (in either order) once; its
    // place among the recorded edges.
    std::size_t RecordEdge(AGraphicNode* a, AGraphicNode* b);
    // Records an edge the caller knows is not recorded yet (no element that
    // recorded edges holds both nodes), without looking it up; its place.
    std::size_t RecordNewEdge(AGraphicNode* a, AGraphicNode* b);
    // The recorded edges, each once, in the order of recording.
    const List<std::pair<AGraphicNode*, AGraphicNode*>>& Edges() const { return edges_; }
    // The midpoint node of a recorded edge; null until one is set.
    void SetMidpoint(AGraphicNode* a, AGraphicNode* b, AGraphicNode* midpoint);
    // The same for the k-th recorded edge.
    void SetMidpointAt(std::size_t k, AGraphicNode* midpoint) { midpoints_[k] = midpoint; }
    AGraphicNode* Midpoint(AGraphicNode* a, AGraphicNode* b) const;

    // Room to keep, for the elements in the mesh slots below `slots`, the
    // places of the edges each recorded, so that splitting finds its
    // midpoints without looking the node pairs up.
    void KeepEdgesOfSlots(std::int32_t slots);
    // RecordEdge, answered from the places kept for the element in
    // `besideSlot` (the neighbour across the edge) when one of them holds
    // the edge already.
    std::size_t RecordEdgeBeside(AGraphicNode* a, AGraphicNode* b, std::int32_t besideSlot);
    // Keeps the place of the element's edge `edge` (ignored for a slot
    // outside the room).
    void KeepEdgeOfSlot(std::int32_t slot, int edge, std::size_t place);
    // The midpoint of the element's edge from a to b: through the kept
    // place when it names that edge, else looked up.
    AGraphicNode* MidpointOfSlot(std::int32_t slot, int edge, AGraphicNode* a, AGraphicNode* b) const;

    // The work list of the marking walk, kept for its room.
    List<AGraphicElement*> markWork;

    // The elements to reshape, with their old and new nodes (three each).
    List<AGraphicElement*> reshaped;
    List<AGraphicNode*> oldNodes;
    List<AGraphicNode*> newNodes;
    // The new elements, as the nodes of each (three each), and their count.
    std::int32_t newElements = 0;
    List<AGraphicNode*> newElementNodes;

private:
    using Key = std::pair<AGraphicNode*, AGraphicNode*>;
    static Key KeyOf(AGraphicNode* a, AGraphicNode* b) { return std::less<>()(a, b) ? Key(a, b) : Key(b, a); }
    static std::size_t HashOf(const Key& key);
    // The slot of the key in the open table: where it is, or the empty
    // slot where it belongs.  The table holds every recorded edge.
    std::size_t SlotOf(const Key& key) const;
    // Whether the edge is recorded (looked up).
    bool Holds(const Key& key) const;
    // Room in the table for the edges at half load, and every recorded edge
    // in it: the table is made on the first look-up, so that a marking
    // whose edges are all new (a whole mesh refined) never builds it.
    void Rehash(std::size_t edges) const;
    // An open-addressing table of edge places + 1 (0: empty), its size a
    // power of two at least twice the edge count: one allocation for every
    // edge instead of one each.  The first `hashed_` edges are in it.
    mutable List<std::uint32_t> table_;
    mutable std::size_t hashed_ = 0;
    List<Key> edges_;
    List<AGraphicNode*> midpoints_;
    // Three edge places + 1 a mesh slot (0: none kept).
    List<std::uint32_t> slotEdges_;
};
