// The topology being contoured.  The contours overlay sets its source layer's
// node values, stores the layer's topology here and then runs a contouring;
// the contouring reads the topology only through the functions below, which
// forward to the stored handler, and the overlay leaves it alone until the
// contouring returns.  One contouring runs at a time.
//
// Every function needs a stored topology; indices are not checked.
#pragma once

#include <cstdint>

#include "geometry/ARealPoint.h"

class XTopologyHandler;

// The stored topology, null while none is stored.  The overlay stores it for
// one contouring and clears it again when the contouring returns.
extern XTopologyHandler* ContourSourceTopology;

std::int32_t ContourTopoVertexCount();
std::int32_t ContourTopoTriangleCount();
// The value in the node's value cell; not a number for a node without one.
// The contouring passes selector 1.
double ContourTopoVertexValue(std::int32_t node, std::int32_t selector);
// Sets the point to the node's position and answers it.
ARealPoint& ContourTopoVertexPoint(ARealPoint& point, std::int32_t node);
// The length of the triangle list of the node at corner k of triangle t.
std::int32_t ContourTopoTrianglesAroundVertex(std::int32_t t, std::int32_t k);
// Entry n (from 0) of that list; -1 when it is not longer than n.
std::int32_t ContourTopoNthTriangleAroundVertex(std::int32_t t, std::int32_t k, std::int32_t n);
// The triangle across the edge opposite corner k; -1 when none.
std::int32_t ContourTopoTriangleNeighbour(std::int32_t t, std::int32_t k);
std::int32_t ContourTopoTriangleVertex(std::int32_t t, std::int32_t k);
