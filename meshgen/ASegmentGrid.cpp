/*
 * Sorts items into grid cells by their boxes and later gathers the items from the cells a query
 * box covers. Add and Query turn a box into cells through the same CellRange, so two boxes that
 * overlap share at least one cell. The answer is by cell, not by box, and the caller must still
 * test each item. Query writes the marks in seen_, so two queries must not run on one grid at
 * once.
 */
#include "meshgen/ASegmentGrid.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace {

// At most this many cells along an axis.
constexpr std::int32_t kMaxAxisCells = 4096;

}  // namespace

ASegmentGrid::ASegmentGrid(const ARealRect& extent, std::int64_t items) {
    const double width = extent.IsEmpty() ? 0.0 : extent.width;
    const double height = extent.IsEmpty() ? 0.0 : extent.height;
    x0_ = extent.IsEmpty() ? 0.0 : extent.x;
    y0_ = extent.IsEmpty() ? 0.0 : extent.y;
    const double wanted = static_cast<double>(std::max<std::int64_t>(items, 1));
    if (width > 0.0 && height > 0.0 && std::isfinite(width) && std::isfinite(height)) {
        // The side of a square cell that gives one cell per item: 200 by 50 with 100 items gives
        // side 10, so 20 columns and 5 rows.
        const double side = std::sqrt(width * height / wanted);
        columns_ = static_cast<std::int32_t>(std::clamp(std::ceil(width / side), 1.0, double(kMaxAxisCells)));
        rows_ = static_cast<std::int32_t>(std::clamp(std::ceil(height / side), 1.0, double(kMaxAxisCells)));
    } else if (width > 0.0 && std::isfinite(width)) {
        columns_ = static_cast<std::int32_t>(std::clamp(wanted, 1.0, double(kMaxAxisCells)));
    } else if (height > 0.0 && std::isfinite(height)) {
        rows_ = static_cast<std::int32_t>(std::clamp(wanted, 1.0, double(kMaxAxisCells)));
    }
    cellWidth_ = width > 0.0 && std::isfinite(width) ? width / columns_ : 1.0;
    cellHeight_ = height > 0.0 && std::isfinite(height) ? height / rows_ : 1.0;
    cells_.resize(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_));
}

void ASegmentGrid::CellRange(double xmin, double ymin, double xmax, double ymax, std::int32_t& c0,
                             std::int32_t& r0, std::int32_t& c1, std::int32_t& r1) const {
    // Coordinates beyond the extent fall into the border cells, so items outside the grid are
    // still found.
    auto cell = [](double v, double origin, double side, std::int32_t count) {
        const double k = std::floor((v - origin) / side);
        if (!(k > 0.0)) return 0;  // also for a coordinate that is not a number
        if (k >= count - 1) return count - 1;
        return static_cast<std::int32_t>(k);
    };
    c0 = cell(xmin, x0_, cellWidth_, columns_);
    c1 = cell(xmax, x0_, cellWidth_, columns_);
    r0 = cell(ymin, y0_, cellHeight_, rows_);
    r1 = cell(ymax, y0_, cellHeight_, rows_);
    // A reversed or not-a-number range takes the whole axis, which may list too many items but
    // misses none.
    if (!(xmax >= xmin)) c0 = 0, c1 = columns_ - 1;
    if (!(ymax >= ymin)) r0 = 0, r1 = rows_ - 1;
}

void ASegmentGrid::Add(std::int32_t id, double xmin, double ymin, double xmax, double ymax) {
    assert(id >= 0);
    // New marks start at 0, a number no query uses, so a new item counts as not yet listed.
    if (static_cast<std::size_t>(id) >= seen_.size()) seen_.resize(static_cast<std::size_t>(id) + 1, 0);
    std::int32_t c0, r0, c1, r1;
    CellRange(xmin, ymin, xmax, ymax, c0, r0, c1, r1);
    // A box of 8 by 8 cells still goes into the cells; one of 13 by 5 goes to the large list.
    if (std::int64_t(c1 - c0 + 1) * std::int64_t(r1 - r0 + 1) > kLargeCells) {
        large_.push_back(id);
        return;
    }
    for (std::int32_t r = r0; r <= r1; ++r) {
        for (std::int32_t c = c0; c <= c1; ++c) cells_[std::size_t(r) * std::size_t(columns_) + std::size_t(c)].push_back(id);
    }
}

void ASegmentGrid::Query(double xmin, double ymin, double xmax, double ymax, std::vector<std::int32_t>& out) {
    out.clear();
    // When the counter wraps to 0 the old marks are wiped, since one could equal a coming query
    // number and hide its item.
    if (++query_ == 0) {
        std::fill(seen_.begin(), seen_.end(), 0);
        query_ = 1;
    }
    auto take = [&](std::int32_t id) {
        std::uint32_t& mark = seen_[static_cast<std::size_t>(id)];
        if (mark == query_) return;
        mark = query_;
        out.push_back(id);
    };
    for (std::int32_t id : large_) take(id);
    std::int32_t c0, r0, c1, r1;
    CellRange(xmin, ymin, xmax, ymax, c0, r0, c1, r1);
    for (std::int32_t r = r0; r <= r1; ++r) {
        for (std::int32_t c = c0; c <= c1; ++c) {
            for (std::int32_t id : cells_[std::size_t(r) * std::size_t(columns_) + std::size_t(c)]) take(id);
        }
    }
}
