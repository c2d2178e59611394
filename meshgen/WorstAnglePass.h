// The last pass over a generated mesh, after its smoothing: it raises the
// worst angles.  A node moves, or the edge between two triangles is
// swapped, only when the worst measure among the elements around it rises,
// so the pass can only mend: no element is ever turned, flattened or made
// worse than the worst one it started from.  Fixed nodes stay.  An edge
// between two fixed nodes is swapped only when the mesh names the edges
// that lie along its drawn lines and it is none of them: in a channel
// narrower than an element, where every node is fixed, the triangles
// across it can then still be turned.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "geometry/ARealPoint.h"

namespace worstangle {

// A mesh of triangles and quadrilaterals with counter-clockwise corners
// (the fourth corner -1 for a triangle).
struct Mesh {
    std::vector<ARealPoint> nodes;
    std::vector<std::uint8_t> fixed;
    std::vector<std::array<std::int32_t, 4>> elements;
    // With `linesKnown`, the edges along the drawn lines (the outline,
    // islands and slits), each once in either order: no other edge is kept
    // for its fixed nodes.  Without, every edge between fixed nodes stays.
    bool linesKnown = false;
    std::vector<std::array<std::int32_t, 2>> lines;
};

// Elements whose measure lies below the goal (degrees) are worked on.
constexpr double kTriangleGoal = 34.0;
constexpr double kQuadGoal = 40.0;

// An element's measure in degrees: the smallest over its corners of the
// angle and its supplement (for a triangle, its smallest angle); 0 when a
// corner is straight, below 0 by as much as a corner bends the wrong way.
// A quadrilateral's measure is also at most the angle whose tangent is ten
// times its shortest edge over its longest, and at most 0 when it is no
// valid element (geo::IsValidQuadrilateral).
double Measure(const Mesh& mesh, std::int32_t element);

// Works on the elements below the goal, the worst first, until none can be
// raised; the number of moves and swaps made.
std::int32_t Raise(Mesh& mesh);

}  // namespace worstangle
