/*
 * Chooses the cell size of a raster of element sizes, maps points to its cells, and reads or
 * prints the stored values. CappedCellSize searches for a side whose CellCount stays within a cap,
 * and RasterSize keeps a requested side from falling below a floor, noting this in the shared
 * AMGState. Lookups go through CellAt, which clamps to the raster, so SizeAt also answers for
 * points outside it. The state's column and row numbers are highest indices, one less than the
 * counts.
 */
#include "meshgen/SizeGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>

#include "framework/base/NumberText.h"
#include "meshgen/AFineSizeField.h"

namespace sizegrid {

// Both branches give w * g at w = h, so growth has no jump there. For w = 1, h = 2, g = 1.5 the
// second gives 1 + 2 * 0.5 = 2.
double Grow(double w, double h, double g) { return w >= h ? w * std::pow(g, h / w) : w + h * (g - 1.0); }

std::int64_t LineCount(double extent, double h) {
    const double n = std::trunc(std::max(extent, 0.0) / h + 1.0);
    if (!(n < 4e18)) return -1;  // also NaN
    return static_cast<std::int64_t>(n);
}

std::int64_t CellCount(double width, double height, double h) {
    if (!(h > 0.0) || !std::isfinite(h)) return -1;
    const std::int64_t nx = LineCount(width, h);
    const std::int64_t ny = LineCount(height, h);
    if (nx < 0 || ny < 0) return -1;
    // Dividing first detects a product that would overflow. For 10 by 6 with h = 4 the lines are 3
    // and 2, the cells 4 * 3 = 12.
    if (nx + 1 > std::numeric_limits<std::int64_t>::max() / (ny + 1)) return -1;
    return (nx + 1) * (ny + 1);
}

double CappedCellSize(double width, double height, double h, std::int64_t maxCells) {
    const auto fits = [&](double side) {
        const std::int64_t n = CellCount(width, height, side);
        return n >= 0 && n <= maxCells;
    };
    if (fits(h)) return h;
    const double a = std::max(width, 0.0);
    const double b = std::max(height, 0.0);
    if (a + b == 0.0) return 1.0;  // any side gives the smallest grid
    // (W / h + 2)(H / h + 2) <= cap bounds the count from above; its root
    // in 1 / h is close to the smallest side that fits.
    const double room = static_cast<double>(maxCells) - 4.0;
    double fitting = 0.0;
    if (a * b > 0.0) {
        const double p = 2.0 * (a + b);
        // The root is written for h itself: W = H = 10 and a cap of 144 give 200 / (-40 + 240) =
        // 1.
        fitting = 2.0 * a * b / (-p + std::sqrt(p * p + 4.0 * a * b * room));
    } else {
        fitting = 2.0 * (a + b) / room;
    }
    while (!fits(fitting)) fitting *= 2.0;
    double failing = fitting / 2.0;
    for (int k = 0; k < 64 && fits(failing); ++k) failing /= 2.0;
    // Bisect down to about a millionth.
    while (fitting - failing > 1e-6 * fitting) {
        const double middle = 0.5 * (fitting + failing);
        (fits(middle) ? fitting : failing) = middle;
    }
    // This end of the bracket has passed the cap test at each step.
    return fitting;
}

std::int64_t CellCap(const AMGState& s) { return s.maxGridCells > 0 ? s.maxGridCells : kMaxCells; }

double RasterSize(AMGState& s, double asked) {
    const double floor = kFinestCellShare * s.smallestDensity;
    if (asked < floor && std::isfinite(floor)) {
        s.fineBelow = floor;
        return floor;
    }
    // Clears what an earlier call may have left.
    s.fineBelow = 0.0;
    return asked;
}

Cell CellAt(const AMGState& s, double x, double y) {
    const double h = s.cellSize;
    double i = std::trunc(x / h);
    double j = std::trunc(y / h);
    if (!(i > 0.0)) i = 0.0;  // NaN too
    if (!(j > 0.0)) j = 0.0;
    // Clamping precedes the cast, which is undefined for values outside the integer's range.
    i = std::min(i, static_cast<double>(s.gridColumns));
    j = std::min(j, static_cast<double>(s.gridRows));
    return {static_cast<std::int32_t>(i), static_cast<std::int32_t>(j)};
}

}  // namespace sizegrid

double SizeAt(const AMGState& s, double x, double y) {
    const sizegrid::Cell c = sizegrid::CellAt(s, x, y);
    const std::int32_t cell = sizegrid::CellIndex(s, c.column, c.row);
    if (s.fineSizes != nullptr) return s.fineSizes->At(s, cell, x, y);
    return s.sizeGrid.At<double>(cell);
}

void WriteSizeGridText(std::ostream& out, const AMGState& s) {
    // Index gridColumns is itself a valid column, hence the extra one.
    const std::int32_t columns = s.gridColumns + 1;
    const std::int32_t rows = s.gridRows + 1;
    const auto number = [](double v) { return numtext::PrintGeneral(v, 0, 17); };
    out << "VelmoSizeGrid 1\n";
    out << "origin " << number(s.originX) << ' ' << number(s.originY) << '\n';
    out << "cell " << number(s.cellSize) << '\n';
    out << "columns " << columns << '\n';
    out << "rows " << rows << '\n';
    out << "sizes\n";
    for (std::int32_t j = 0; j < rows; ++j) {
        for (std::int32_t i = 0; i < columns; ++i) {
            out << (i != 0 ? " " : "") << number(s.sizeGrid.At<double>(sizegrid::CellIndex(s, i, j)));
        }
        out << '\n';
    }
    out << "mask\n";
    for (std::int32_t j = 0; j < rows; ++j) {
        for (std::int32_t i = 0; i < columns; ++i) {
            out << (i != 0 ? " " : "") << s.gridMask.At<std::int32_t>(sizegrid::CellIndex(s, i, j));
        }
        out << '\n';
    }
}
