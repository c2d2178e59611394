// The target element size at a point of the generator's local coordinates,
// read from the background size grid: the value of the cell the point lies
// in, without interpolation.
#pragma once

#include "meshgen/AMGState.h"

namespace sizelookup {

// Whether the point lies in the grid's cells: x and y not negative, its
// column at most the grid's columns and its row at most its rows.
bool IsInSizeGrid(const AMGState& s, double x, double y);

// The size of the point's cell.  A point beyond the grid reads the nearest
// cell on the grid's border; 0 when there is no grid.
double SizeAt(const AMGState& s, double x, double y);

}  // namespace sizelookup
