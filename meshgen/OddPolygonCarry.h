// Odd polygons left by the pairing of triangles into quadrilaterals: a
// triangle (or a pentagon of three triangles) whose neighbours were all
// paired already has no edge left for a midpoint of its own.  Its odd count
// is carried through the quadrilaterals beside it, as an augmenting path
// in a matching: each step takes in one neighbouring quadrilateral and
// gives back one new one, until the odd polygon reaches the domain's
// boundary (where an edge is split, its new node staying on it) or another
// odd polygon (with which it makes one or two quadrilaterals).  Splitting
// an inner edge moves the odd polygon across it, into the quadrilateral on
// the other side.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "meshgen/AMGState.h"
#include "meshgen/QuadConversion.h"

class AQuadTable;

namespace quadmesh {

// Whether the node that splits the inner edge a-b (two existing nodes) has
// to stay on the edge, as on a line between two regions.
using EdgeSplitRule = std::function<bool(std::int32_t a, std::int32_t b)>;

// Carries every odd polygon (three or five corners, clockwise, the first
// repeated at the end) into quadrilaterals of the table, with new nodes
// appended to the state (those that stay on their edge get the split-node
// flag).  The quadrilaterals it makes are convex; none of their corners is
// straight but, where no other way is found, one at a free node, which
// smoothing moves.  An inner edge between fixed nodes whose node would
// stay on it (`staysOnEdge`: a line between regions) is never joined
// across, only split.  0, or AQuendAMG::kCannotMesh when one finds no way
// out.  `odd` is left holding the polygons not carried.
std::int32_t CarryOddPolygons(AMGState& s, AQuadTable& quads, std::vector<MergePolygon>& odd,
                              const EdgeSplitRule& staysOnEdge);

}  // namespace quadmesh
