/*
 * Finds the elements near a place without looking at all of them. Build computes a slightly
 * enlarged box for each element, lays a grid over the boxes and lists each element in the cells
 * that its box covers. Query visits the cells under a rectangle and tests the boxes listed there.
 * Both turn coordinates into cells through CellRange, which keeps them consistent. A query gives
 * candidates only: a box may be met where the element itself is not.
 */
#include "meshlayers/AElementBoundsIndex.h"

#include <algorithm>
#include <cmath>

#include "geometry/AElement.h"
#include "geometry/Predicates.h"
#include "meshlayers/AGraphicElement.h"
#include "meshlayers/AGraphicNode.h"

namespace {

// About this many elements a cell.
constexpr double kElementsPerCell = 2.0;
constexpr std::int32_t kMaxCellsPerSide = 4096;

}  // namespace

void AElementBoundsIndex::CellRange(double low, double high, double origin, double size, std::int32_t cells,
                                    std::int32_t& first, std::int32_t& last) const {
    const auto cellOf = [&](double v) {
        const double c = std::floor((v - origin) / size);
        // Written as a negation so that NaN lands in cell 0 along with everything below the
        // origin. The upper limit is compared as a double before the cast, since casting a number
        // too large for int32 is undefined. With origin 0, size 10 and 4 cells, 25 gives 2, while
        // -5 and 90 give 0 and 3.
        if (!(c > 0.0)) return std::int32_t{0};
        return c >= cells - 1 ? cells - 1 : static_cast<std::int32_t>(c);
    };
    first = cellOf(low);
    last = cellOf(high);
}

void AElementBoundsIndex::Build(const std::vector<AGraphicElement*>& elements, const Stamp& stamp) {
    const std::size_t n = elements.size();
    handles_ = elements;
    boxes_.assign(4 * n, 0.0);
    double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
    for (std::size_t i = 0; i < n; ++i) {
        const AElement* element = elements[i]->GetElement();
        double l = HUGE_VAL, b = HUGE_VAL, r = -HUGE_VAL, t = -HUGE_VAL;
        for (std::int16_t k = 0; k < element->NodeCount(); ++k) {
            const ARealPoint& p = element->GetNode(k)->Position();
            l = std::min(l, p.x);
            r = std::max(r, p.x);
            b = std::min(b, p.y);
            t = std::max(t, p.y);
        }
        // Grown by more than the tolerance of the element's own point test
        // (a millionth of its width plus height): a point that the element
        // takes as on its side lies in its box.
        const double grow = 2.0 * geo::RelativeTolerance((r - l) + (t - b));
        l -= grow;
        b -= grow;
        r += grow;
        t += grow;
        boxes_[4 * i] = l;
        boxes_[4 * i + 1] = b;
        boxes_[4 * i + 2] = r;
        boxes_[4 * i + 3] = t;
        minX = std::min(minX, l);
        minY = std::min(minY, b);
        maxX = std::max(maxX, r);
        maxY = std::max(maxY, t);
    }
    const double width = n > 0 ? std::max(maxX - minX, 1e-300) : 1.0;
    const double height = n > 0 ? std::max(maxY - minY, 1e-300) : 1.0;
    const double cells = std::max(1.0, static_cast<double>(n) / kElementsPerCell);
    // The side of a square cell that yields the wanted count: 200 elements over 40 by 10 want 100
    // cells, so the side is sqrt(400 / 100) = 2, for 20 columns and 5 rows.
    const double side = std::sqrt(width * height / cells);
    columns_ = static_cast<std::int32_t>(std::clamp(std::ceil(width / side), 1.0, double(kMaxCellsPerSide)));
    rows_ = static_cast<std::int32_t>(std::clamp(std::ceil(height / side), 1.0, double(kMaxCellsPerSide)));
    originX_ = n > 0 ? minX : 0.0;
    originY_ = n > 0 ? minY : 0.0;
    // The cell size is taken from the rounded counts, so that the cells together span the whole
    // extent.
    cellW_ = width / columns_;
    cellH_ = height / rows_;
    starts_.assign(static_cast<std::size_t>(columns_) * rows_ + 1, 0);
    // Two passes: count, then place.
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<std::int32_t> fill;
        if (pass == 1) {
            // Counts were put one place up, so the running sum makes each entry the start of its
            // cell: counts 2, 0, 3 become starts 0, 2, 2, 5. fill is a copy that advances while
            // starts_ stays.
            for (std::size_t c = 1; c < starts_.size(); ++c) starts_[c] += starts_[c - 1];
            items_.assign(static_cast<std::size_t>(starts_.back()), 0);
            fill.assign(starts_.begin(), starts_.end() - 1);
        }
        for (std::size_t i = 0; i < n; ++i) {
            std::int32_t c0, c1, r0, r1;
            CellRange(boxes_[4 * i], boxes_[4 * i + 2], originX_, cellW_, columns_, c0, c1);
            CellRange(boxes_[4 * i + 1], boxes_[4 * i + 3], originY_, cellH_, rows_, r0, r1);
            for (std::int32_t r = r0; r <= r1; ++r) {
                for (std::int32_t c = c0; c <= c1; ++c) {
                    const std::size_t cell = static_cast<std::size_t>(r) * columns_ + c;
                    if (pass == 0) {
                        ++starts_[cell + 1];
                    } else {
                        items_[static_cast<std::size_t>(fill[cell]++)] = static_cast<std::int32_t>(i);
                    }
                }
            }
        }
    }
    stamp_ = stamp;
    built_ = true;
}

void AElementBoundsIndex::Query(double left, double bottom, double right, double top,
                                std::vector<std::int32_t>& out) const {
    out.clear();
    if (!built_ || boxes_.empty()) return;
    std::int32_t c0, c1, r0, r1;
    CellRange(left, right, originX_, cellW_, columns_, c0, c1);
    CellRange(bottom, top, originY_, cellH_, rows_, r0, r1);
    for (std::int32_t r = r0; r <= r1; ++r) {
        for (std::int32_t c = c0; c <= c1; ++c) {
            const std::size_t cell = static_cast<std::size_t>(r) * columns_ + c;
            for (std::int32_t k = starts_[cell]; k < starts_[cell + 1]; ++k) {
                const std::int32_t i = items_[static_cast<std::size_t>(k)];
                const double* box = &boxes_[4 * static_cast<std::size_t>(i)];
                if (box[0] <= right && box[2] >= left && box[1] <= top && box[3] >= bottom) out.push_back(i);
            }
        }
    }
    // An element listed in several visited cells was found several times; unique drops only
    // neighbouring repeats, so the sort must come first.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}
