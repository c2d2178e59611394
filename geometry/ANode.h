// A node of a finite-element mesh: its number, position and fixed flag.
//
// The node computes what only needs its attached elements (neighbours,
// boundary test, smoothing, control-volume polygon); the list of attached
// elements itself belongs to the drawable node that stores it.
#pragma once

#include <cstdint>

#include "framework/base/ABlock.h"
#include "framework/base/AObject.h"
#include "geometry/ARealPoint.h"

class AElement;
class APolygon;
class ANode;

// Growable array of node pointers (neighbour lists).
using ANodePtrBlock = ABlock<ANode*>;

class ANode : public AObject {
public:
    // The fixed flag is a bit of the object's flags word (bit 0 is
    // kNoDependents): a node keeps no field of its own for it.
    static constexpr std::uint32_t kFixed = 2u;

    explicit ANode(const ARealPoint& position) : position_(position) {}

    // Does nothing.
    virtual void Hook();
    virtual std::int32_t GetNumber() const { return number_; }
    virtual void SetNumber(std::int32_t number) { number_ = number; }
    // The flag is for subclasses (the drawable node redraws with it).
    virtual void SetPosition(const ARealPoint& position, std::int32_t flag);
    // Moves every element of the other node onto this one (ReplaceNode).
    virtual void AbsorbNode(ANode* other);
    virtual void AttachElement(AElement* element) = 0;
    virtual void DetachElement(AElement* element) = 0;
    // Any nonzero value fixes the node; IsFixed answers 1 or 0.
    virtual void SetFixed(std::int32_t fixed) { fFlags = fixed != 0 ? (fFlags | kFixed) : (fFlags & ~kFixed); }
    virtual std::int32_t IsFixed() const { return (fFlags & kFixed) != 0 ? 1 : 0; }
    virtual void GetPosition(ARealPoint& position) const { position = position_; }
    virtual std::int32_t ElementCount() const = 0;
    virtual AElement* GetElement(std::int32_t i) const = 0;
    // The nodes that share an edge with this one, element by element in
    // attachment order; with `all` also the other corners of its elements.
    virtual void GatherNeighbours(ANodePtrBlock& list, bool all) const;
    // The control-volume (median-dual) polygon: edge midpoints and element
    // interior points around the node, closed; the node's own position
    // where the ring is open.  Empty for a node without elements.
    virtual void BuildCellPolygon(APolygon& polygon) const;
    // Whether some edge at the node belongs to one element only.
    virtual bool IsOnBoundary() const;
    // Moves an interior node towards the area-weighted centroid of its ring
    // of neighbours when that does not fold the ring.
    virtual void Smooth();

    // The position, for callers that want it as a value.
    const ARealPoint& Position() const { return position_; }

private:
    std::int32_t number_ = -1;
    ARealPoint position_;
};
