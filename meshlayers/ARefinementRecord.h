// What the refinement of triangles collects: the edges to split with their
// midpoint nodes, and the lists by which the refine command reshapes the
// marked triangles and creates the new ones.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

class AGraphicElement;
class AGraphicNode;

class ARefinementRecord {
public:
    // Records the edge between the two nodes (in either order) once.
    void RecordEdge(AGraphicNode* a, AGraphicNode* b);
    // The recorded edges, each once, in the order of recording.
    const std::vector<std::pair<AGraphicNode*, AGraphicNode*>>& Edges() const { return edges_; }
    // The midpoint node of a recorded edge; null until one is set.
    void SetMidpoint(AGraphicNode* a, AGraphicNode* b, AGraphicNode* midpoint);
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
    static Key KeyOf(AGraphicNode* a, AGraphicNode* b) { return a < b ? Key(a, b) : Key(b, a); }
    std::map<Key, AGraphicNode*> midpoints_;
    std::vector<Key> edges_;
};
