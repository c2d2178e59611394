/*
 * Truncates local coordinates over the cell side to find a cell of the row-major size raster; the
 * membership test rejects what falls outside, while the lookup clamps it to the border.
 */
#include "meshgen/SizeLookup.h"

#include <algorithm>
#include <cmath>

namespace sizelookup {

namespace {

// The cell index of a coordinate, trunc(v / h), limited to 0 .. last.
std::int32_t CellIndex(double v, double h, std::int32_t last) {
    const double cell = std::trunc(v / h);
    if (!(cell > 0.0)) return 0;  // negative and NaN
    return cell >= static_cast<double>(last) ? last : static_cast<std::int32_t>(cell);
}

}  // namespace

bool IsInSizeGrid(const AMGState& s, double x, double y) {
    // Truncation alone would put x = -0.5 h in column 0, so the signs are tested first; the
    // negated comparisons also reject NaN.
    if (!(x >= 0.0) || !(y >= 0.0) || !(s.cellSize > 0.0)) return false;
    return std::trunc(x / s.cellSize) <= static_cast<double>(s.gridColumns) &&
           std::trunc(y / s.cellSize) <= static_cast<double>(s.gridRows);
}

double SizeAt(const AMGState& s, double x, double y) {
    if (!s.sizeGrid.IsAllocated() || !(s.cellSize > 0.0)) return 0.0;
    const std::int32_t column = CellIndex(x, s.cellSize, s.gridColumns);
    const std::int32_t row = CellIndex(y, s.cellSize, s.gridRows);
    // gridColumns is the last column index, so with 4 the stride is 5, and row 2, column 3 give
    // cell 13.
    const std::int64_t cell = static_cast<std::int64_t>(row) * (s.gridColumns + 1) + column;
    if (cell >= s.sizeGrid.Count()) return 0.0;
    return s.sizeGrid.At<double>(static_cast<std::int32_t>(cell));
}

}  // namespace sizelookup
