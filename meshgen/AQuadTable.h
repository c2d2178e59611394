// The quadrilaterals of a conversion while they are made and repaired.
// Each keeps the index it was added under: a removed one leaves a tombstone,
// so the live ones in rising index are the list in its order, and the list
// is compacted once at the end.  A node -> quadrilateral index answers the
// searches at a node and across an edge; with `wholeScans` every search
// walks the whole list instead (tests compare the two).
#pragma once

#include <cstdint>
#include <vector>

#include "meshgen/AMGState.h"

class AQuadTable {
public:
    explicit AQuadTable(bool wholeScans = false) : wholeScans_(wholeScans) {}

    // Appends a quadrilateral and answers its index.
    std::int32_t Add(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d);
    void Remove(std::int32_t q);
    bool IsLive(std::int32_t q) const { return live_[static_cast<std::size_t>(q)] != 0; }
    const QuadNodes& Nodes(std::int32_t q) const { return quads_[static_cast<std::size_t>(q)]; }
    // Replaces corner i of quadrilateral q by the node.
    void SetCorner(std::int32_t q, std::int32_t i, std::int32_t node);
    // Indices ever given (the live ones and the tombstones).
    std::int32_t End() const { return static_cast<std::int32_t>(quads_.size()); }
    std::int32_t LiveCount() const { return liveCount_; }

    // The live quadrilaterals that hold the node, in list order.
    std::vector<std::int32_t> QuadsAt(std::int32_t node) const;
    // The first live quadrilateral other than q that holds both nodes, or -1.
    std::int32_t FindAcross(std::int32_t q, std::int32_t a, std::int32_t b) const;
    // How many corner pairs of the two hold the same node.
    std::int32_t CountSharedNodes(std::int32_t q1, std::int32_t q2) const;

    // The live ones, in order, into the state's list: 0, or -1 when the
    // list cannot grow.
    std::int32_t WriteTo(AMGState& s) const;

private:
    std::vector<std::int32_t>& At(std::int32_t node);
    void Unlink(std::int32_t node, std::int32_t q);

    bool wholeScans_;
    std::vector<QuadNodes> quads_;
    std::vector<char> live_;
    std::int32_t liveCount_ = 0;
    // Per node the quadrilaterals that hold it, rising (not kept with
    // wholeScans).
    std::vector<std::vector<std::int32_t>> atNode_;
};
