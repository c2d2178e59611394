// The inner edges of a mesh that its quadrilateral clean-ups never merge
// two elements across: those along the lines a user drew (slits, density
// contours, inner outlines), which a generator knows and the mesh does not.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_set>
#include <utility>

class ANode;

class AKeptEdges {
public:
    // The edge between the two nodes, in either order.
    void Add(const ANode* a, const ANode* b);
    bool Holds(const ANode* a, const ANode* b) const;
    std::size_t Count() const { return edges_.size(); }

private:
    struct Hash {
        std::size_t operator()(const std::pair<const ANode*, const ANode*>& edge) const {
            return std::hash<const ANode*>{}(edge.first) * 31U + std::hash<const ANode*>{}(edge.second);
        }
    };
    static std::pair<const ANode*, const ANode*> Key(const ANode* a, const ANode* b) {
        return std::less<const ANode*>{}(a, b) ? std::make_pair(a, b) : std::make_pair(b, a);
    }

    std::unordered_set<std::pair<const ANode*, const ANode*>, Hash> edges_;
};
