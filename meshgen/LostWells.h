// Wells the front shut in: when the front is done, a well that is not yet
// a node but lies inside one of its triangles or on an edge, and on no
// corner of any triangle, is no node of a mesh that covers it.  A well the
// triangles do not cover lies outside what was meshed (beyond the outline,
// in an island, in another region) and is no loss.
#pragma once

#include <cstdint>
#include <vector>

struct AMGState;

namespace lostwells {

// The wells of the state's table that are not yet nodes (s = 0) and that
// its triangles cover but do not take as a corner, in table order.  Time
// follows the triangles and those wells, sorted once.
std::vector<std::int32_t> Find(const AMGState& s);

}  // namespace lostwells
