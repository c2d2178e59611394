// Whether a generated mesh is a valid mesh of the domain the user drew, for
// the generators' tests and benchmarks: the drawn outline, islands and
// slits are followed, wells are nodes, no node lies outside the domain or
// inside an island, no element is inverted or overlaps another, slits are
// not crossed, and the elements have about the sizes asked for.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "geometry/ARealPoint.h"

class AMesh;

namespace meshvalidity {

// The domain as drawn, in the mesh's coordinates.
struct Domain {
    std::vector<ARealPoint> outline;               // closed: the last vertex repeats the first
    std::vector<std::vector<ARealPoint>> islands;  // closed
    std::vector<std::vector<ARealPoint>> slits;    // open
    std::vector<ARealPoint> wells;
};

// The contours of the domain by number: 0 the outline, then the islands,
// then the slits; -1 for a point of none.
constexpr int kNoContour = -1;

struct Limits {
    // The local element size the mesh is measured against at a point of
    // contour c (kNoContour inside the domain).
    std::function<double(const ARealPoint&, int contour)> size;
    // A drawn vertex that is no node may lie at most this share of the local
    // size from the mesh's boundary (from a mesh edge for a slit's vertex),
    // and a node outside the outline or inside an island at most this share
    // of the local size from its contour.
    double boundaryShare = 0.05;
    // A node outside the outline or inside an island is a fault only
    // farther than this as well.
    double outsideSlack = 0.0;
    // No edge is longer than this many times the size at its ends and
    // midpoint, the largest of the three.
    double longestEdge = 2.0;
    // Whether the mesh is also held to the sizes asked for and to every
    // drawn vertex (the edge lengths, the drawn vertices as nodes or near
    // the mesh's boundary, the boundary along the drawn lines); without,
    // only the faults that make it no mesh of its domain count.
    bool shape = true;
};

// A mesh as node positions and elements of three or four corners (indices
// into the nodes), counter-clockwise.
struct Mesh {
    std::vector<ARealPoint> nodes;
    std::vector<std::vector<std::int32_t>> elements;
};
Mesh FromMesh(const AMesh& mesh);

// Up to `most` faults of the mesh, each a sentence naming the place; none
// when it is valid:
// - every element has distinct corners, positive area and, with four, is
//   a valid quadrilateral (geo::IsValidQuadrilateral: no corner straight or
//   nearly so, no edge nearly gone);
// - every edge lies in at most two elements, which meet it from its two
//   sides; no two elements overlap;
// - every well is a node;
// - every vertex of the outline, an island or a slit is a node, or lies
//   within the boundary share of the local size from the mesh's boundary
//   (from a mesh edge for a slit);
// - no node lies outside the outline or inside an island by more than the
//   boundary share of the local size;
// - every edge of the mesh's boundary lies along the outline or an island
//   within that share (no hole, no gap, no part cut off);
// - no element's inside is crossed by a slit;
// - no edge is longer than `longestEdge` times the local size (the
//   largest at its ends and midpoint).
std::vector<std::string> Faults(const Mesh& mesh, const Domain& domain, const Limits& limits, std::size_t most = 8);

// The faults that make a mesh no mesh of its domain, whatever sizes it was
// made for: elements with repeated corners, turned over, flat or (with
// four) no valid quadrilateral; an edge in more than two elements or met
// twice from one side; overlapping elements (found as a boundary that
// meets itself or winds more than once around the mesh beside it); a well
// that is no node; a node outside the outline or inside an island by more
// than a quarter of the longest edge at it and more than `outsideSlack`
// (how far the mesh's boundary may cut the drawn corners); a slit across an
// element.  The local size is the mesh's own: the longest edge at the node.
// What a generator checks before it hands a mesh over
// (generatedmesh::FirstFault, on the layer's elements themselves); it stops
// at the first kind of fault it finds.
std::vector<std::string> StructuralFaults(const Mesh& mesh, const Domain& domain, double outsideSlack,
                                          std::size_t most = 1);

// The smallest corner angle of the mesh's triangles, degrees (180 when none).
double SmallestTriangleAngle(const Mesh& mesh);
// The largest inner corner angle of the mesh's quadrilaterals, degrees (0
// when none), and where it lies.
double LargestQuadrilateralAngle(const Mesh& mesh, ARealPoint* where = nullptr);
// The smallest inner corner angle of the mesh's quadrilaterals, degrees (360
// when none).
double SmallestQuadrilateralAngle(const Mesh& mesh);

}  // namespace meshvalidity
