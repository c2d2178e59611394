// The finite-element mesh as far as it computes: search by position,
// overlap tests, areas, bandwidth and its reduction, smoothing and edge
// swaps.  The drawable mesh stores the node and element lists and supplies
// the pure operations; indices run from 0.
//
// Renumbering turns a node's number into its list index as its number minus
// the number of node 0, so it expects the nodes numbered consecutively in
// list order (as Renumber leaves them); a node whose number does not name
// its place is taken at its place in the list all the same.
#pragma once

#include <cstdint>

#include "framework/base/ABlock.h"
#include "framework/base/AObject.h"
#include "geometry/AElement.h"
#include "geometry/ANode.h"

class ARealSegment;

// New node numbers by node index.
using AMeshNumbering = ABlock<std::int32_t>;

class AMesh : public AObject {
public:
    AMesh() = default;

    // The last node taken in list order whose offsets from p lie within
    // dx / sqrt 2 and dy / sqrt 2, each later one closer in both axes; null
    // when none does.
    virtual ANode* NearestNode(const ARealPoint& p, double dx, double dy) const;
    // The first element containing the point, -1 when there is none.
    virtual std::int32_t ElementContaining(const ARealPoint& p) const;
    virtual bool OverlapsAnyElement(const AElement& element) const;
    virtual bool SegmentCrossesElements(const ARealSegment& segment) const;
    // Inside an element and not on a node.
    virtual bool IsInteriorPoint(const ARealPoint& p) const;
    // False when an element of b overlaps one of a or c, or an element of c
    // overlaps one of a or another one of c.  Uses none of the mesh's data.
    virtual bool NoElementOverlaps(const AElementPtrBlock& a, const AElementPtrBlock& b,
                                   const AElementPtrBlock& c) const;
    virtual std::int32_t LastElementNumber() const;
    virtual std::int32_t LastNodeNumber() const;
    virtual std::int32_t NodeCount() const = 0;
    virtual ANode* GetNode(std::int32_t i) const = 0;
    virtual std::int32_t ElementCount() const = 0;
    virtual AElement* GetElement(std::int32_t i) const = 0;
    virtual void SmoothAll();
    // ImproveBySwap on every triangle; answers the element count.
    virtual std::int32_t ImproveTriangles();
    // Numbers elements and nodes consecutively in list order; a first number
    // of -1 leaves that list alone.
    virtual void Renumber(std::int32_t firstElement, std::int32_t firstNode);
    // Entry i of the array becomes node i's number in the breadth-first
    // numbering with the smallest bandwidth, or its current number when no
    // start node beats twice the current bandwidth.  The mesh's numbers stay;
    // a mesh that is not connected raises an error, and so does a break the
    // user asks for in the progress display (a silent cancel, -998).
    virtual void OptimizeBandwidth(AMeshNumbering& numbering, bool diagonals);
    virtual bool IsOptimized() const { return changed_ == 0; }
    virtual void MarkNotOptimized() { changed_ = 1; }

protected:
    // A mesh read back takes the flag as it was saved.
    void SetOptimized(bool optimized) { changed_ = optimized ? 0 : 1; }

public:
    // One breadth-first numbering from the start node: entry i of the array
    // becomes node i's position in it; `bandwidth` the largest row spread.
    virtual void RenumberFrom(std::int32_t start, std::int32_t& bandwidth,
                              AMeshNumbering& numbering, bool diagonals) const;
    virtual void SortNodesByNumber() = 0;
    // The largest difference between the numbers of two neighbours.
    virtual std::int32_t Bandwidth(bool diagonals) const;
    virtual std::int32_t NeighbourCount(std::int32_t node) const;
    virtual std::int32_t NodeElementCount(std::int32_t node) const;
    virtual bool IsBoundaryNode(std::int32_t node) const;
    virtual bool IsBoundaryElement(std::int32_t element) const;
    virtual double Area() const;

private:
    std::int32_t changed_ = 0;
};
