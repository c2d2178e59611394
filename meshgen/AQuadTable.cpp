/*
 * Stores quadrilaterals beside a live mark and, for each node, a rising list of the quadrilaterals
 * that hold it. Add, Remove and SetCorner keep those lists in step unless whole scans are on, and
 * QuadsAt and FindAcross answer from them. Both ways of searching agree only while each list is
 * rising, free of duplicates and free of removed entries. WriteTo closes the gaps, so after a
 * removal an index from Add need not fit the state's list.
 */
#include "meshgen/AQuadTable.h"

#include <algorithm>
#include <cassert>

// Grows the table to reach the node, which can move the lists: a reference from an earlier call
// must not be used after another one.
std::vector<std::int32_t>& AQuadTable::At(std::int32_t node) {
    assert(node >= 0);
    if (static_cast<std::size_t>(node) >= atNode_.size()) atNode_.resize(static_cast<std::size_t>(node) + 1);
    return atNode_[static_cast<std::size_t>(node)];
}

void AQuadTable::Unlink(std::int32_t node, std::int32_t q) {
    std::vector<std::int32_t>& list = At(node);
    const auto it = std::lower_bound(list.begin(), list.end(), q);
    // A missing entry is ignored: Remove unlinks once per corner, so a node at two corners is
    // asked for twice.
    if (it != list.end() && *it == q) list.erase(it);
}

std::int32_t AQuadTable::Add(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) {
    const auto q = static_cast<std::int32_t>(quads_.size());
    QuadNodes nodes;
    nodes.node[0] = a;
    nodes.node[1] = b;
    nodes.node[2] = c;
    nodes.node[3] = d;
    quads_.push_back(nodes);
    live_.push_back(1);
    ++liveCount_;
    if (!wholeScans_) {
        for (const std::int32_t n : nodes.node) {
            std::vector<std::int32_t>& list = At(n);
            // Most nodes end in four quadrilaterals.
            if (list.capacity() == 0) list.reserve(4);
            // The new index is the highest so far, so appending keeps the list rising. The test on
            // the last entry stops a second entry when a node fills two corners.
            if (list.empty() || list.back() != q) list.push_back(q);
        }
    }
    return q;
}

void AQuadTable::Remove(std::int32_t q) {
    // A second removal would lower liveCount_ twice.
    assert(IsLive(q));
    live_[static_cast<std::size_t>(q)] = 0;
    --liveCount_;
    if (!wholeScans_) {
        for (const std::int32_t n : Nodes(q).node) Unlink(n, q);
    }
}

void AQuadTable::SetCorner(std::int32_t q, std::int32_t i, std::int32_t node) {
    QuadNodes& nodes = quads_[static_cast<std::size_t>(q)];
    const std::int32_t old = nodes.node[i];
    nodes.node[i] = node;
    if (wholeScans_ || old == node) return;
    // The old node may still fill another corner: changing corner 0 of (5, 7, 5, 9) to 8 leaves 5
    // at corner 2, so q must stay in its list.
    if (std::find(nodes.node, nodes.node + 4, old) == nodes.node + 4) Unlink(old, q);
    std::vector<std::int32_t>& list = At(node);
    const auto it = std::lower_bound(list.begin(), list.end(), q);
    // q can be lower than indices already listed, so it goes in at its sorted place instead of at
    // the end.
    if (it == list.end() || *it != q) list.insert(it, q);
}

// Answers a copy, so a caller may change or remove quadrilaterals while walking it.
std::vector<std::int32_t> AQuadTable::QuadsAt(std::int32_t node) const {
    if (!wholeScans_) {
        if (node < 0 || static_cast<std::size_t>(node) >= atNode_.size()) return {};
        return atNode_[static_cast<std::size_t>(node)];
    }
    std::vector<std::int32_t> found;
    for (std::int32_t q = 0; q < End(); ++q) {
        if (!IsLive(q)) continue;
        const QuadNodes& n = Nodes(q);
        if (std::find(n.node, n.node + 4, node) != n.node + 4) found.push_back(q);
    }
    return found;
}

std::int32_t AQuadTable::FindAcross(std::int32_t q, std::int32_t a, std::int32_t b) const {
    const auto holds = [this](std::int32_t k, std::int32_t node) {
        const QuadNodes& n = Nodes(k);
        return std::find(n.node, n.node + 4, node) != n.node + 4;
    };
    if (!wholeScans_) {
        if (a < 0 || static_cast<std::size_t>(a) >= atNode_.size()) return -1;
        // The list of one node is enough, and being rising it gives the lowest match, as the whole
        // scan does. Removed entries have already been unlinked, so liveness is not tested.
        for (const std::int32_t k : atNode_[static_cast<std::size_t>(a)]) {
            if (k != q && holds(k, b)) return k;
        }
        return -1;
    }
    for (std::int32_t k = 0; k < End(); ++k) {
        if (k != q && IsLive(k) && holds(k, a) && holds(k, b)) return k;
    }
    return -1;
}

// Counts pairs, not distinct nodes: (1, 2, 3, 4) and (2, 1, 5, 6) give 2, but so do (1, 2, 1, 3)
// and (1, 4, 5, 6).
std::int32_t AQuadTable::CountSharedNodes(std::int32_t q1, std::int32_t q2) const {
    std::int32_t shared = 0;
    for (const std::int32_t a : Nodes(q1).node) {
        for (const std::int32_t b : Nodes(q2).node) shared += a == b ? 1 : 0;
    }
    return shared;
}

std::int32_t AQuadTable::WriteTo(AMGState& s) const {
    if (!s.quads.IsAllocated() && *s.quads.New(sizeof(QuadNodes)) == nullptr) return -1;
    if (s.quads.SetCount(liveCount_) != 0) return -1;
    std::int32_t k = 0;
    for (std::int32_t q = 0; q < End(); ++q) {
        // With 1 and 3 removed out of 0 to 4, entries 0, 2 and 4 land at 0, 1 and 2.
        if (IsLive(q)) s.quads.At<QuadNodes>(k++) = Nodes(q);
    }
    s.quadCount = liveCount_;
    return 0;
}
