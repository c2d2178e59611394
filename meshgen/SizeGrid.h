// The background size grid as the rest of the generator reads it: the
// target element size at a point, the growth step every propagation uses,
// the cell arithmetic with its cap on the number of cells, and a text dump
// of the raster for tests and benchmarks.
#pragma once

#include <cstdint>
#include <iosfwd>

struct AMGState;

namespace sizegrid {

// The most cells the grid may have.  A cell costs 12 bytes (size and mask)
// for the whole run and 28 while the densities are painted, so the cap
// keeps the grid under 0.25 GB and its painting under 0.6 GB.  A domain
// that would need more gets coarser cells; the sizes themselves stay.
constexpr std::int64_t kMaxCells = 20'000'000;

// What one scan-line crossing adds to its cell while a contour is painted:
// a vertical line's crossing counts in the units, a horizontal line's in
// the multiples of kRowCrossing.  The radix is large enough that a contour
// crossing one scan line of a cell many times over does not carry into the
// other count.
constexpr double kColumnCrossing = 1.0;
constexpr double kRowCrossing = 1048576.0;

// One growth step of the size w over a cell of side h with growth g:
// w * g^(h / w) when w >= h, else w + h (g - 1).
double Grow(double w, double h, double g);

// The number of cells (columns + 1) x (rows + 1) of a grid of side h over
// a box of the given width and height, in 64 bits; -1 when h is not a
// positive finite number or the count passes the 64-bit range.
std::int64_t CellCount(double width, double height, double h);
// nx or ny of an extent: trunc(extent / h + 1).
std::int64_t LineCount(double extent, double h);
// h when the grid fits under the cap, else the smallest side (to about a
// millionth) for which it does.
double CappedCellSize(double width, double height, double h, std::int64_t maxCells = kMaxCells);
// The cap of the state's grid: its own where it has one, else kMaxCells.
std::int64_t CellCap(const AMGState& s);

// The grid's cells are three times the smallest size asked for (the
// minimal size, or the finest density), but that size is never taken
// below this share of the finest density: sizes finer than that
// (a narrow gap, a tiny well, a very short segment) refine the cells they
// reach through the fine size field instead, so that one narrow gap does
// not make the whole grid fine.
constexpr double kFinestCellShare = 0.1;
// The size the grid's cells are made for: the size asked for, or the
// floor above, which then becomes the state's `fineBelow`.
double RasterSize(AMGState& s, double asked);

// The cell of a point of the local coordinates, (trunc(x / h), trunc(y / h)),
// moved to the nearest cell of the grid when it lies beyond it.
struct Cell {
    std::int32_t column = 0;
    std::int32_t row = 0;
};
Cell CellAt(const AMGState& s, double x, double y);
// Row-major index of a cell (row stride gridColumns + 1).
inline std::int32_t CellIndex(const AMGState& s, std::int32_t column, std::int32_t row);

}  // namespace sizegrid

// The target element size at a point of the local coordinates: the size of
// its cell, or of the nearest cell when it lies beyond the grid.  No
// interpolation between cells.
double SizeAt(const AMGState& s, double x, double y);

// Writes the grid as text: a header line, the origin (scaled coordinates),
// the cell side, the numbers of columns and rows of cells, then the sizes
// and the mask, one line per row from the bottom row up.
//   VelmoSizeGrid 1
//   origin <x> <y>
//   cell <h>
//   columns <nx + 1>
//   rows <ny + 1>
//   sizes
//   <size> <size> ...
//   mask
//   <0|1> <0|1> ...
void WriteSizeGridText(std::ostream& out, const AMGState& s);

#include "meshgen/AMGState.h"

inline std::int32_t sizegrid::CellIndex(const AMGState& s, std::int32_t column, std::int32_t row) {
    return row * (s.gridColumns + 1) + column;
}
