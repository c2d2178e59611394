// The interface of a triangulated set of nodes with one value per node: the
// nodes, their values and the triangles, walks around a node and across an
// edge, the crossings of a polyline with the triangle edges, and the boundary
// loops.  The data, mesh and grid layers each keep one and hand out this
// interface; the overlays and the contouring read through it.
//
// Nodes and triangles are numbered from 0 in the order they were added.
// Corner k of a triangle holds a node; edge k (as in TriangleNeighbour) is the
// edge opposite corner k, between corners k + 1 and k + 2 (mod 3).  Every node
// keeps the list of the triangles that use it, newest first: it starts at the
// node's first triangle and corner and goes on through each triangle's next
// triangle and next corner of that corner, ending at -1.
//
// Indices are not checked: an index out of range is the caller's error.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/base/ABlock.h"
#include "framework/base/AValueArray.h"
#include "framework/base/LargeArrayAllocator.h"
#include "framework/base/XSaveable.h"
#include "geometry/ARealPoint.h"
#include "geometry/ARealRect.h"

class APolygon;
class APolygonIntersectionInformation;
class AXformMatrix;

// The corners of a triangle given by position (AddTriangleByPoints): a node
// index of -1 asks for the node at the point, or a new one holding the value.
struct ATrianglePoints {
    ARealPoint points[3];
    double values[3] = {0.0, 0.0, 0.0};
    std::int32_t nodes[3] = {-1, -1, -1};
};

// A triangle: the nodes at its corners.
struct ATopologyCorners {
    std::int32_t nodes[3] = {-1, -1, -1};
};

class XTopologyHandler : public XSaveable {
public:
    ~XTopologyHandler() override = default;

    void Write(AStream& stream) override = 0;
    void Read(AStream& stream) override = 0;
    // "XTpH"; its factory makes no object.
    AStreamTag StreamTag() const override;

    // Frees every node's value, then empties both arrays.
    virtual void Clear() = 0;
    // Appends a node holding the value; answers its index.
    virtual std::int32_t AddNode(const ARealPoint& point, double value) = 0;
    // Appends a node without a value at (xs[i], ys[i]) for every entry of xs
    // (ys must be as long); answers the node count.
    virtual std::int32_t AddNodes(const ARealBlock& xs, const ARealBlock& ys) = 0;
    // Finds or adds the corners' nodes, then adds the triangle.
    virtual void AddTriangleByPoints(ATrianglePoints corners) = 0;
    // Appends the triangle and links it into its nodes' lists and to its
    // neighbours among the triangles added before it.
    virtual void AddTriangle(std::int32_t node0, std::int32_t node1, std::int32_t node2) = 0;
    // One triangle per entry of the first array (the others must be as
    // long), each added as AddTriangle does; answers the number added.
    virtual std::int32_t AddTriangles(const ASortedBlock& corners0, const ASortedBlock& corners1,
                                      const ASortedBlock& corners2) = 0;
    // Value i goes to node i, for the nodes that have a value in the array;
    // answers the node count.
    virtual std::int32_t SetValues(const ARealBlock& values) = 0;
    // The same from an array that the handler may keep as its own instead
    // of copying it; the array is left empty or as it was.
    virtual std::int32_t SetValues(AValueArray&& values) = 0;
    // Every node without a value again; answers an empty array whose room
    // is the one that held the values, for a caller to fill and give back
    // through SetValues without new memory.
    virtual AValueArray TakeValueArray() = 0;
    // Every triangle's corners, in triangle order, in an array that the
    // caller may keep: it stays as it is whatever the handler does later.
    // A handler may hand out the array it holds instead of a copy.
    virtual std::shared_ptr<const LargeVector<ATopologyCorners>> SharedCorners() const;

    virtual std::int32_t VertexCount() const = 0;
    virtual std::int32_t TriangleCount() const = 0;
    // The node's value cell, null while it has no value.  Implementations may
    // give the selector a meaning (the contouring passes 1, the polyline
    // queries 0).
    virtual double* VertexValue(std::int32_t node, std::int32_t selector) const = 0;
    virtual ARealPoint VertexPoint(std::int32_t node) const = 0;
    // The length of the list of the node at corner k of triangle t.
    virtual std::int32_t TrianglesAroundVertex(std::int32_t t, std::int32_t k) const = 0;
    // Entry n (from 0) of that list; -1 when the list is not longer than n.
    virtual std::int32_t NthTriangleAroundVertex(std::int32_t t, std::int32_t k,
                                                 std::int32_t n) const = 0;
    // The triangle across the edge opposite corner k; -1 when none.
    virtual std::int32_t TriangleNeighbour(std::int32_t t, std::int32_t k) const = 0;
    virtual std::int32_t TriangleVertex(std::int32_t t, std::int32_t k) const = 0;
    // Moves every node through the matrix and gives the bounds of the moved
    // nodes (empty without nodes).  The first and third arguments are those
    // of a layer's transform (undo record, selected only) and are not used.
    virtual std::int32_t TransformVertices(void* record, const AXformMatrix& matrix,
                                           std::int32_t selectedOnly, ARealRect& bounds) = 0;
    virtual std::int32_t VertexFirstTriangle(std::int32_t node) const = 0;
    virtual std::int32_t VertexFirstCorner(std::int32_t node) const = 0;
    virtual std::int32_t NextTriangleAroundVertex(std::int32_t t, std::int32_t k) const = 0;
    virtual std::int32_t NextCornerAroundVertex(std::int32_t t, std::int32_t k) const = 0;

    // Appends one new ASortedBlock of node indices per boundary loop, which
    // the caller owns.  A closed loop ends with its first node repeated.
    // Loops start at their smallest node and go on to the smallest
    // neighbour along the boundary at every step.
    virtual void BuildBoundaryLoops(APtrBlock& loops) const;

    // The crossings of the polygon's edges with the triangle edges, edge by
    // edge of the polygon; an edge shared by two triangles counts once.  The
    // caller owns the answer.
    virtual APolygonIntersectionInformation* IntersectPolygon(const APolygon& polygon) const = 0;
    // Empties the array and appends the distance of each crossing; min and
    // max receive the extremes of the finite ones, both 0 without one.
    virtual void IntersectionDistances(const APolygonIntersectionInformation& information,
                                       ARealBlock& distances, double& min,
                                       double& max) const = 0;
    // The value at each crossing, linear along the crossed edge between the
    // values of its start and end nodes; min and max as above.  The caller
    // owns the answer.
    virtual ARealBlock* IntersectionValues(const APolygonIntersectionInformation& information,
                                           double& min, double& max) const = 0;
};
