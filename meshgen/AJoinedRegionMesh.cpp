/*
 * Collects nodes and triangles in one mesh and finds an existing node near a point through a hash
 * of square cells. The cells stay empty until a NearestNode call needs them; after that AddNode
 * enters each new node, and Regrid places all nodes again when a query is too wide. The grid
 * lookup and the full scan both end in NearestAmong, so they share one rule. Lookups are const but
 * may change the mutable grid, so concurrent ones on the same mesh need a lock.
 */
#include "meshgen/AJoinedRegionMesh.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace {

// A query wider than this many cells on an axis makes the cells wider.
constexpr double kWidestQuery = 4.0;

}  // namespace

AJoinedRegionMesh::Key AJoinedRegionMesh::KeyOf(std::int64_t column, std::int64_t row) const {
    // The mask keeps a negative row from overwriting the column's half. Cells 2^32 apart share a
    // key, which only adds candidates for the exact test to reject.
    return (static_cast<Key>(column) << 32) ^ (static_cast<Key>(row) & 0xffffffffULL);
}

std::int64_t AJoinedRegionMesh::CellOf(double v) const {
    const double cell = std::floor(v / side_);
    // Far outside any mesh the cells fold together; the exact test decides.
    return static_cast<std::int64_t>(std::clamp(cell, -1e15, 1e15));
}

void AJoinedRegionMesh::Regrid(double side) const {
    // Set before the loop, because CellOf divides by it.
    side_ = side;
    cells_.clear();
    for (std::int32_t i = 0; i < NodeCount(); ++i) {
        cells_[KeyOf(CellOf(nodes_[static_cast<std::size_t>(i)].x), CellOf(nodes_[static_cast<std::size_t>(i)].y))]
            .push_back(i);
    }
}

std::int32_t AJoinedRegionMesh::NearestAmong(const std::vector<std::int32_t>* candidates, double x, double y,
                                             double dx, double dy) const {
    // With dx = 2 the bound starts at 2, so an offset of 1.4 passes (1.96) and 1.5 does not
    // (2.25).
    double tx = 0.5 * dx * dx;
    double ty = 0.5 * dy * dy;
    std::int32_t found = kNoNode;
    const auto count = static_cast<std::size_t>(candidates != nullptr ? candidates->size() : nodes_.size());
    for (std::size_t k = 0; k < count; ++k) {
        const std::int32_t i = candidates != nullptr ? (*candidates)[k] : static_cast<std::int32_t>(k);
        const double ex = nodes_[static_cast<std::size_t>(i)].x - x;
        const double ey = nodes_[static_cast<std::size_t>(i)].y - y;
        // Both axes must improve: after a node at offsets (1, 0.1), one at (0.5, 0.2) is refused
        // although it is closer. Of two nodes at the same place the first stays.
        if (ex * ex < tx && ey * ey < ty) {
            tx = ex * ex;
            ty = ey * ey;
            found = i;
        }
    }
    return found;
}

std::int32_t AJoinedRegionMesh::NearestNodeByScan(double x, double y, double dx, double dy) const {
    return NearestAmong(nullptr, x, y, dx, dy);
}

std::int32_t AJoinedRegionMesh::NearestNode(double x, double y, double dx, double dy) const {
    const double reach = std::max(std::fabs(dx), std::fabs(dy));
    // Such values give no usable cell width or range, so the scan answers.
    if (!(reach > 0.0) || !std::isfinite(reach) || !std::isfinite(x) || !std::isfinite(y)) {
        return NearestNodeByScan(x, y, dx, dy);
    }
    // The first query finds side_ at 0 and lays out the grid. With side_ = 2 a reach of 8 still
    // fits, while 9 widens the cells to 18.
    if (!(side_ > 0.0) || reach > kWidestQuery * side_) {
        // Cells only ever widen, so regions of very different sizes cost
        // a few placements at most.
        Regrid(std::max(2.0 * reach, 2.0 * side_));
    }
    const std::int64_t c0 = CellOf(x - reach);
    const std::int64_t c1 = CellOf(x + reach);
    const std::int64_t r0 = CellOf(y - reach);
    const std::int64_t r1 = CellOf(y + reach);
    std::vector<std::int32_t> candidates;
    for (std::int64_t c = c0; c <= c1; ++c) {
        for (std::int64_t r = r0; r <= r1; ++r) {
            const auto it = cells_.find(KeyOf(c, r));
            if (it != cells_.end()) candidates.insert(candidates.end(), it->second.begin(), it->second.end());
        }
    }
    // The scan's order decides among several near nodes.
    std::sort(candidates.begin(), candidates.end());
    return NearestAmong(&candidates, x, y, dx, dy);
}

std::int32_t AJoinedRegionMesh::AddNode(double x, double y, bool fixed) {
    const auto i = static_cast<std::int32_t>(nodes_.size());
    nodes_.push_back(Node{x, y, fixed});
    // Before the first grid there is nothing to enter; Regrid will place this node with the
    // others.
    if (side_ > 0.0) cells_[KeyOf(CellOf(x), CellOf(y))].push_back(i);
    return i;
}

void AJoinedRegionMesh::AddTriangle(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t region) {
    assert(a >= 0 && a < NodeCount() && b >= 0 && b < NodeCount() && c >= 0 && c < NodeCount());
    triangles_.push_back(Triangle{{a, b, c}, region});
}
