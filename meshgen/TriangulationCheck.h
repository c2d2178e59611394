// The validity of the generator's triangulation, for the tests and for
// checks while developing: what is wrong with it, or nothing.
#pragma once

#include <string>
#include <vector>

#include "meshgen/AMGState.h"

namespace triangulationcheck {

struct Domain {
    // The closed outlines whose segments are the domain's edges (the
    // outline and the holes), each with its last point equal to its first.
    std::vector<std::vector<MeshPoint>> edges;
    // The domain's area: the outline's less the holes'.
    double area = 0.0;
    // Points that must be nodes of the triangulation.
    std::vector<MeshPoint> wells;
};

// Empty when the state's triangles are a valid triangulation of the
// domain, else the first fault found:
// - every triangle has positive area (its corners counter-clockwise);
// - the areas sum to the domain's within 1e-9 relative;
// - no edge runs twice the same way, so no two triangles overlap at it;
// - every edge of one triangle lies on a domain edge, and these edges are
//   as long together as the domain edges;
// - no two nodes that triangles use share coordinates;
// - every well is such a node.
std::string Check(const AMGState& s, const Domain& domain);
// The same for the state's quadrilaterals, whose corners run clockwise:
// every one simple enough to have positive area, the edges shared as
// above, the domain covered exactly.
std::string CheckQuads(const AMGState& s, const Domain& domain);

// The signed area of a closed point list (positive counter-clockwise).
double SignedArea(const std::vector<MeshPoint>& ring);

}  // namespace triangulationcheck
