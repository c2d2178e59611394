// The advancing front's edges in a uniform grid of cells, so that a
// crossing test looks only at the edges whose cells the tested segment's
// cells meet, instead of at the whole front.  An edge is named by the node
// it starts from (a node is on the front at most once) and runs to the
// next node of the front.
#pragma once

#include <cstdint>
#include <vector>

class AFrontEdgeIndex {
public:
    // A grid over the box (x0, y0)-(x1, y1) with cells of about `cell`.
    // Points beyond the box fall in its border cells.
    AFrontEdgeIndex(double x0, double y0, double x1, double y1, double cell, std::int32_t nodeCount);

    // The edge from node `from` (at (x1, y1)) to node `to` (at (x2, y2));
    // replaces an earlier edge from that node.
    void SetEdge(std::int32_t from, std::int32_t to, double x1, double y1, double x2, double y2);
    void RemoveEdge(std::int32_t from);
    // Calls visit(from, to) once for every edge whose cells meet those of
    // the segment's box; stops when visit answers true, and answers
    // whether it did.
    template <class Visit>
    bool AnyNear(double x1, double y1, double x2, double y2, Visit visit);

    std::int32_t EdgeCount() const { return edgeCount_; }

private:
    struct CellRange {
        std::int32_t c0 = 0, c1 = -1, r0 = 0, r1 = -1;
    };
    struct Edge {
        std::int32_t to = -1;
        CellRange cells;
        std::uint32_t stamp = 0;
    };
    CellRange RangeOf(double x1, double y1, double x2, double y2) const;
    std::int32_t Column(double x) const;
    std::int32_t Row(double y) const;
    Edge& EdgeOf(std::int32_t from);

    double x0_, y0_, cell_;
    std::int32_t columns_ = 1, rows_ = 1;
    std::vector<std::vector<std::int32_t>> cells_;
    std::vector<Edge> edges_;
    std::int32_t edgeCount_ = 0;
    std::uint32_t stamp_ = 0;
};

template <class Visit>
bool AFrontEdgeIndex::AnyNear(double x1, double y1, double x2, double y2, Visit visit) {
    const CellRange range = RangeOf(x1, y1, x2, y2);
    if (++stamp_ == 0) {
        for (Edge& e : edges_) e.stamp = 0;
        stamp_ = 1;
    }
    for (std::int32_t r = range.r0; r <= range.r1; ++r) {
        for (std::int32_t c = range.c0; c <= range.c1; ++c) {
            for (const std::int32_t from : cells_[static_cast<std::size_t>(r) * columns_ + c]) {
                Edge& e = edges_[static_cast<std::size_t>(from)];
                if (e.stamp == stamp_) continue;
                e.stamp = stamp_;
                if (visit(from, e.to)) return true;
            }
        }
    }
    return false;
}
