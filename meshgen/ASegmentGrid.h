// A uniform grid of boxes over a fixed extent, for finding the segments
// that may meet a given box among many.  Each item is known by a small
// integer and may be added several times (a moved segment is simply added
// again with its new box); a query lists every item once.  Boxes that would
// cover many cells are kept on one list that every query returns, so a few
// long segments cost no more than a few short ones.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/ARealRect.h"

class ASegmentGrid {
public:
    // A grid of about `items` cells over the extent (an empty or flat
    // extent gets one row or column).
    ASegmentGrid(const ARealRect& extent, std::int64_t items);

    void Add(std::int32_t id, double xmin, double ymin, double xmax, double ymax);
    // Every item added with a box that meets this one, and maybe others,
    // each once, in no order.
    void Query(double xmin, double ymin, double xmax, double ymax, std::vector<std::int32_t>& out);

private:
    // The cell range of a box, clamped to the grid.
    void CellRange(double xmin, double ymin, double xmax, double ymax, std::int32_t& c0, std::int32_t& r0,
                   std::int32_t& c1, std::int32_t& r1) const;

    // Boxes of more cells than this go to the list of large items.
    static constexpr std::int64_t kLargeCells = 64;

    double x0_ = 0.0;
    double y0_ = 0.0;
    double cellWidth_ = 1.0;
    double cellHeight_ = 1.0;
    std::int32_t columns_ = 1;
    std::int32_t rows_ = 1;
    std::vector<std::vector<std::int32_t>> cells_;
    std::vector<std::int32_t> large_;
    // The query in which an item was last listed.
    std::vector<std::uint32_t> seen_;
    std::uint32_t query_ = 0;
};
