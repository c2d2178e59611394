// What the refinement of triangles collects: the edges to split with their
// midpoint nodes, and the lists by which the refine command reshapes the
// marked triangles and creates the new ones.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class AGraphicElement;
class AGraphicNode;

class ARefinementRecord {
public:
    // Room for about this many edges.
    void Reserve(std::size_t edges);
    // Room in the lists below for the splitting of this many triangles into
    // four and into two.
    void ReserveSplits(std::size_t fulls, std::size_t halves);
    // Records the edge between the two nodes (in either order) once.
    void RecordEdge(AGraphicNode* a, AGraphicNode* b);
    // The recorded edges, each once, in the order of recording.
    const std::vector<std::pair<AGraphicNode*, AGraphicNode*>>& Edges() const { return edges_; }
    // The midpoint node of a recorded edge; null until one is set.
    void SetMidpoint(AGraphicNode* a, AGraphicNode* b, AGraphicNode* midpoint);
    // The same for the k-th recorded edge.
    void SetMidpointAt(std::size_t k, AGraphicNode* midpoint) { midpoints_[k] = midpoint; }
    AGraphicNode* Midpoint(AGraphicNode* a, AGraphicNode* b) const;

    // The elements to reshape, with their old and new nodes (three each).
    std::vector<AGraphicElement*> reshaped;
    std::vector<AGraphicNode*> oldNodes;
    std::vector<AGraphicNode*> newNodes;
    // The new elements, as the nodes of each (three each), and their count.
    std::int32_t newElements = 0;
    std::vector<AGraphicNode*> newElementNodes;

private:
    using Key = std::pair<AGraphicNode*, AGraphicNode*>;
    static Key KeyOf(AGraphicNode* a, AGraphicNode* b) { return std::less<>()(a, b) ? Key(a, b) : Key(b, a); }
    static std::size_t HashOf(const Key& key);
    // The slot of the key in the open table: where it is, or the empty
    // slot where it belongs.
    std::size_t SlotOf(const Key& key) const;
    // At least room for the edges at half load.
    void Rehash(std::size_t edges);
    // An open-addressing table of edge places + 1 (0: empty), its size a
    // power of two at least twice the edge count: one allocation for every
    // edge instead of one each.
    std::vector<std::uint32_t> table_;
    std::vector<Key> edges_;
    std::vector<AGraphicNode*> midpoints_;
};
