// The generators' contour tables: one point table per contour, its
// vertices mapped into the generator's scaled space.
#pragma once

#include <cstdint>

#include "geometry/APolygon.h"
#include "meshgen/AMGState.h"

namespace contourtables {

// The line a contour without vertices prints on the standard output.
void ReportEmptyContour();
// Starts empty contour tables: -1 when they cannot be made.
std::int32_t NewContourTables(AMGState& s);
// Appends a table of the polygon's vertices mapped by toLocal: -1 when a
// table cannot grow.
std::int32_t AppendContour(AMGState& s, const APolygon& polygon);

// Lists B and C into the tables and the densities; the smallest density
// lowers the minimal size.  -1 when a list is missing or a table cannot
// grow.
std::int32_t ReadDensityTables(AMGState& s);

}  // namespace contourtables
