// An element of a finite-element mesh: a triangle or a quadrilateral of
// corner nodes in counter-clockwise order.
//
// Corner i is GetNode(i); the corner after it is (i + 1) mod n and the one
// before it (i + n - 1) mod n.  An element does not own its nodes.  The
// drawable elements store the corners and supply the pure operations.
#pragma once

#include <cstdint>

#include "framework/base/ABlock.h"
#include "framework/base/AObject.h"
#include "geometry/ARealPoint.h"
#include "geometry/ARealRect.h"

class AGraphicElement;
class ANode;
class APolygon;
class ARealSegment;
struct AMeshCollection;

// Receives the edges of an element as node pairs.
class XEdgeCollector {
public:
    virtual ~XEdgeCollector() = default;
    virtual void CollectEdge(ANode* a, ANode* b) = 0;
};

class AElement : public AObject {
public:
    AElement() = default;

    // Does nothing.
    virtual void Hook();
    virtual std::int16_t NodeCount() const = 0;
    virtual ANode* GetNode(std::int16_t i) const = 0;
    // Writes the corner slot only; attaches nothing.
    virtual void SetNode(std::int16_t i, ANode* node) = 0;
    virtual AGraphicElement* GetGraphicElement() = 0;
    // The corner positions in corner order, corner 0 repeated at the end.
    virtual void BuildPolygon(APolygon& polygon) const;
    virtual std::int32_t GetNumber() const { return number_; }
    virtual void SetNumber(std::int32_t number) { number_ = number; }
    virtual void DetachFromNodes();
    virtual void AttachToNodes();
    virtual void ClearNodes();
    // Clears the corners and deletes every former corner node that no
    // element uses any more.
    virtual void ReleaseNodes();
    virtual bool IntersectsPolygon(const APolygon& polygon) const;
    virtual bool Overlaps(const AElement& other) const;
    virtual bool CrossedBySegment(const ARealSegment& segment) const;
    // Inside, on a corner or on an edge.
    virtual bool ContainsPoint(const ARealPoint& p) const;
    virtual bool IsInsidePolygon(const APolygon& polygon) const;
    virtual void ReplaceNode(ANode* oldNode, ANode* newNode);
    // Signed area, positive counter-clockwise.
    virtual double Area() const;
    virtual void InteriorPoint(ARealPoint& point) const;
    // The cosine of the smallest angle among the convex corners (-1 when
    // there is none).
    virtual double MaxCornerCosine() const;
    // The cosine of the largest angle measured the short way; `reflex`
    // tells that the angle is really 2 pi minus its arc cosine.
    virtual double MinCornerCosine(bool& reflex) const;
    // Angles in radians.
    virtual bool IsDistorted(double minTriangle, double minQuad, double maxQuad) const;
    virtual bool HasBoundaryNode() const;
    // The cosine of the angle at the corner (1 when a neighbour coincides
    // with it); `reflex` when the corner turns clockwise.
    virtual double CornerCosine(std::int16_t corner, bool& reflex) const;
    // The first element attached to corner i, other than this one, that has
    // corner i + 1 among its nodes; null when there is none.
    virtual AElement* NeighbourAcrossEdge(std::int16_t edge) const;
    virtual void NodesMoved(bool fixOrientation);
    // Makes the corners counter-clockwise.
    virtual void FixOrientation() = 0;
    // Swaps a poor diagonal with a neighbour (triangles only).
    virtual void ImproveBySwap();
    virtual void VisitEdges(XEdgeCollector& collector) = 0;
    virtual void CollectInto(AMeshCollection& collection) = 0;
    virtual void Bounds(ARealRect& bounds) const;
    // For the first corner equal to the node: the corners after and before
    // it.  The outs are untouched when the node is no corner.
    virtual void AdjacentNodes(const ANode* node, ANode*& next, ANode*& previous) const;

    // Whether the node is one of the corners.
    bool HasNode(const ANode* node) const;
    // Position of corner i.
    ARealPoint CornerPosition(std::int16_t i) const;

protected:
    // Exchanges corners i and j when the element is clockwise.
    void TurnCounterClockwise(std::int16_t i, std::int16_t j);

private:
    std::int32_t number_ = -1;
};

// Growable array of element pointers.
using AElementPtrBlock = ABlock<AElement*>;
