/*
 * Stores each edge in a list, with its midpoint at the same index of a second list, and finds
 * edges by node pair through a hash table that is filled only when a look-up needs it. Marking
 * records edges and keeps their places by mesh slot; once the midpoints are set, splitting reads
 * them back by slot or by node pair. Places stay valid because edges are only ever appended.
 */
#include "meshlayers/ARefinementRecord.h"

#include <algorithm>
#include <cassert>

std::size_t ARefinementRecord::HashOf(const Key& key) {
    const auto a = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key.first));
    const auto b = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key.second));
    // Node addresses are aligned, so their lowest bits hardly differ. The shifts and products
    // carry the higher bits down, since SlotOf uses just the low bits of the result.
    std::uint64_t h = a * 0x9e3779b97f4a7c15ULL ^ (b + 0x632be59bd9b4e019ULL + (a << 6) + (a >> 2));
    h ^= h >> 29;
    h *= 0xbf58476d1ce4e5b9ULL;
    h ^= h >> 32;
    return static_cast<std::size_t>(h);
}

std::size_t ARefinementRecord::SlotOf(const Key& key) const {
    const std::size_t mask = table_.size() - 1;
    // The mask works as a remainder only for a power of two. The probing below wraps round the
    // table and ends because Rehash always leaves empty slots.
    std::size_t slot = HashOf(key) & mask;
    while (table_[slot] != 0 && edges_[table_[slot] - 1] != key) slot = (slot + 1) & mask;
    return slot;
}

void ARefinementRecord::Rehash(std::size_t edges) const {
    edges = std::max(edges, edges_.size());
    // 31 edges fit 64 slots (2 * 31 + 2 = 64); 32 edges would need 66 and get 128.
    std::size_t size = 64;
    while (size < 2 * edges + 2) size *= 2;
    // A new size changes the mask and so every slot: all edges must go in again. Otherwise the
    // loop below adds just those that RecordNewEdge appended since the last look-up.
    if (size > table_.size()) {
        table_.assign(size, 0);
        hashed_ = 0;
    }
    for (; hashed_ < edges_.size(); ++hashed_) table_[SlotOf(edges_[hashed_])] = static_cast<std::uint32_t>(hashed_ + 1);
}

void ARefinementRecord::Reserve(std::size_t edges) {
    edges_.reserve(edges);
    midpoints_.reserve(edges);
}

void ARefinementRecord::ReserveSplits(std::size_t fulls, std::size_t halves) {
    reshaped.reserve(fulls + halves);
    oldNodes.reserve(3 * (fulls + halves));
    newNodes.reserve(3 * (fulls + halves));
    // A triangle cut into four is reshaped into one of them and adds three, 3 * 3 = 9 nodes; one
    // cut in two adds one, 3 nodes.
    newElementNodes.reserve(9 * fulls + 3 * halves);
}

std::size_t ARefinementRecord::RecordEdge(AGraphicNode* a, AGraphicNode* b) {
    // Room for one more, at first for as many as the edges have room for.
    Rehash(std::max(edges_.size() + 1, edges_.capacity()));
    const Key key = KeyOf(a, b);
    const std::size_t slot = SlotOf(key);
    if (table_[slot] != 0) return table_[slot] - 1;
    assert(edges_.size() < 0xffffffffu);
    edges_.push_back(key);
    midpoints_.push_back(nullptr);
    table_[slot] = static_cast<std::uint32_t>(edges_.size());
    // Rehash had already entered all earlier edges, so the count may jump to the full size.
    hashed_ = edges_.size();
    return edges_.size() - 1;
}

bool ARefinementRecord::Holds(const Key& key) const {
    Rehash(edges_.size());
    return table_[SlotOf(key)] != 0;
}

std::size_t ARefinementRecord::RecordNewEdge(AGraphicNode* a, AGraphicNode* b) {
    assert(edges_.size() < 0xffffffffu);
    // With asserts on, this look-up fills the table at once; without them the edge waits for the
    // next Rehash.
    assert(!Holds(KeyOf(a, b)));
    edges_.push_back(KeyOf(a, b));
    midpoints_.push_back(nullptr);
    return edges_.size() - 1;
}

std::size_t ARefinementRecord::RecordEdgeBeside(AGraphicNode* a, AGraphicNode* b, std::int32_t besideSlot) {
    const std::size_t at = 3 * static_cast<std::size_t>(besideSlot);
    if (besideSlot >= 0 && at < slotEdges_.size()) {
        const Key key = KeyOf(a, b);
        for (std::size_t j = at; j < at + 3; ++j) {
            if (slotEdges_[j] != 0 && edges_[slotEdges_[j] - 1] == key) return slotEdges_[j] - 1;
        }
    }
    return RecordEdge(a, b);
}

void ARefinementRecord::KeepEdgesOfSlots(std::int32_t slots) {
    slotEdges_.assign(3 * static_cast<std::size_t>(std::max<std::int32_t>(slots, 0)), 0);
}

void ARefinementRecord::KeepEdgeOfSlot(std::int32_t slot, int edge, std::size_t place) {
    // A negative slot wraps to a meaningless index here, so the sign test must come before any use
    // of it. Slot 4, edge 2 is entry 3 * 4 + 2 = 14.
    const std::size_t at = 3 * static_cast<std::size_t>(slot) + static_cast<std::size_t>(edge);
    if (slot < 0 || at >= slotEdges_.size()) return;
    slotEdges_[at] = static_cast<std::uint32_t>(place + 1);
}

AGraphicNode* ARefinementRecord::MidpointOfSlot(std::int32_t slot, int edge, AGraphicNode* a, AGraphicNode* b) const {
    const std::size_t at = 3 * static_cast<std::size_t>(slot) + static_cast<std::size_t>(edge);
    if (slot >= 0 && at < slotEdges_.size() && slotEdges_[at] != 0) {
        // Another element may have been in that slot of another mesh: the
        // place counts only when it holds this edge.
        const std::size_t place = slotEdges_[at] - 1;
        if (edges_[place] == KeyOf(a, b)) return midpoints_[place];
    }
    return Midpoint(a, b);
}

void ARefinementRecord::SetMidpoint(AGraphicNode* a, AGraphicNode* b, AGraphicNode* midpoint) {
    if (edges_.empty()) return;
    Rehash(edges_.size());
    const std::size_t slot = SlotOf(KeyOf(a, b));
    if (table_[slot] != 0) midpoints_[table_[slot] - 1] = midpoint;
}

// Null means either an edge that was never recorded or one whose midpoint is not set yet.
AGraphicNode* ARefinementRecord::Midpoint(AGraphicNode* a, AGraphicNode* b) const {
    if (edges_.empty()) return nullptr;
    Rehash(edges_.size());
    const std::size_t slot = SlotOf(KeyOf(a, b));
    return table_[slot] != 0 ? midpoints_[table_[slot] - 1] : nullptr;
}
