/*
 * Lists each front edge in every grid cell its bounding box covers, and stores that cell range
 * with the edge so that removal visits exactly the lists the edge was put in. SetEdge removes an
 * earlier edge of the same start node first, so a node has at most one edge in the grid. Only the
 * lookup's range is widened by a cell; the stored ranges stay tight.
 */
#include "meshgen/AFrontEdgeIndex.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace {

// The grid holds at most about this many cells; a larger front gets
// larger cells.
constexpr double kMostCells = 4.0e6;

}  // namespace

AFrontEdgeIndex::AFrontEdgeIndex(double x0, double y0, double x1, double y1, double cell, std::int32_t nodeCount)
    : x0_(x0), y0_(y0), cell_(cell) {
    const double width = std::max(x1 - x0, 0.0);
    const double height = std::max(y1 - y0, 0.0);
    // The negated test also catches a NaN cell size, and the 1.0 keeps the cells positive for a
    // box without extent.
    if (!(cell_ > 0.0)) cell_ = std::max({width, height, 1.0});
    while ((width / cell_ + 1.0) * (height / cell_ + 1.0) > kMostCells) cell_ *= 2.0;
    // The extra column holds the far border: width 10 with cells of 4 gives 3 columns, and x0 + 10
    // falls in column 2.
    columns_ = static_cast<std::int32_t>(width / cell_) + 1;
    rows_ = static_cast<std::int32_t>(height / cell_) + 1;
    cells_.resize(static_cast<std::size_t>(columns_) * rows_);
    edges_.resize(static_cast<std::size_t>(std::max(nodeCount, 0)));
}

std::int32_t AFrontEdgeIndex::Column(double x) const {
    const double c = std::floor((x - x0_) / cell_);
    // Negated so that NaN lands in column 0, like points left of the box. The clamping is done in
    // double because a far point's column may not fit an int32.
    if (!(c > 0.0)) return 0;
    return c >= columns_ - 1 ? columns_ - 1 : static_cast<std::int32_t>(c);
}

std::int32_t AFrontEdgeIndex::Row(double y) const {
    const double r = std::floor((y - y0_) / cell_);
    if (!(r > 0.0)) return 0;
    return r >= rows_ - 1 ? rows_ - 1 : static_cast<std::int32_t>(r);
}

// The cells of the segment's box, one cell more on every side: the crossing
// test computes meeting points with rounding, so an edge that only touches
// the box's border must still be looked at.
AFrontEdgeIndex::CellRange AFrontEdgeIndex::RangeOf(double x1, double y1, double x2, double y2) const {
    CellRange r;
    r.c0 = std::max(Column(std::min(x1, x2)) - 1, 0);
    r.c1 = std::min(Column(std::max(x1, x2)) + 1, columns_ - 1);
    r.r0 = std::max(Row(std::min(y1, y2)) - 1, 0);
    r.r1 = std::min(Row(std::max(y1, y2)) + 1, rows_ - 1);
    return r;
}

// The reference holds only until edges_ grows again.
AFrontEdgeIndex::Edge& AFrontEdgeIndex::EdgeOf(std::int32_t from) {
    assert(from >= 0);
    if (static_cast<std::size_t>(from) >= edges_.size()) {
        edges_.resize(std::max(static_cast<std::size_t>(from) + 1, edges_.size() + edges_.size() / 2));
    }
    return edges_[static_cast<std::size_t>(from)];
}

void AFrontEdgeIndex::RemoveEdge(std::int32_t from) {
    if (from < 0 || static_cast<std::size_t>(from) >= edges_.size()) return;
    Edge& e = edges_[static_cast<std::size_t>(from)];
    // A second removal stops here, so edgeCount_ drops once per edge.
    if (e.to < 0) return;
    for (std::int32_t r = e.cells.r0; r <= e.cells.r1; ++r) {
        for (std::int32_t c = e.cells.c0; c <= e.cells.c1; ++c) {
            std::vector<std::int32_t>& list = cells_[static_cast<std::size_t>(r) * columns_ + c];
            // The last entry fills the gap, which can change the order in which AnyNear visits
            // edges.
            const auto found = std::find(list.begin(), list.end(), from);
            assert(found != list.end());
            *found = list.back();
            list.pop_back();
        }
    }
    e.to = -1;
    e.cells = CellRange{};
    --edgeCount_;
}

void AFrontEdgeIndex::SetEdge(std::int32_t from, std::int32_t to, double x1, double y1, double x2, double y2) {
    RemoveEdge(from);
    Edge& e = EdgeOf(from);
    // Must not be negative, since RemoveEdge reads a negative `to` as no edge and would leave the
    // cell entries behind.
    e.to = to;
    e.cells.c0 = Column(std::min(x1, x2));
    e.cells.c1 = Column(std::max(x1, x2));
    e.cells.r0 = Row(std::min(y1, y2));
    e.cells.r1 = Row(std::max(y1, y2));
    for (std::int32_t r = e.cells.r0; r <= e.cells.r1; ++r) {
        for (std::int32_t c = e.cells.c0; c <= e.cells.c1; ++c) {
            cells_[static_cast<std::size_t>(r) * columns_ + c].push_back(from);
        }
    }
    ++edgeCount_;
}
