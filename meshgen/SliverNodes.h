// Free nodes the front left next to an edge across their own triangles:
// where a row of the front runs along a line, its new nodes can land just
// short of it, and every triangle there becomes a sliver that no pairing
// into quadrilaterals and no smoothing of them takes away.
#pragma once

#include <cstdint>

#include "meshgen/AMGState.h"

namespace slivernodes {

// A free node is lifted when one of its triangles has an angle below this
// (degrees).
constexpr double kSliverAngle = 10.0;

// Moves each free node at a sliver to the mean of its neighbours, or half
// way there, when that raises the smallest angle of its triangles and turns
// none of them; a few sweeps, until none moves.  The number of moves.
std::int32_t LiftSliverNodes(AMGState& s);

}  // namespace slivernodes
