// Turning the generator's triangles into quadrilaterals and repairing the
// quadrilateral mesh: the operations the two steps share, on the
// generator's state in its local coordinates.
#pragma once

#include <cstdint>
#include <vector>

#include "meshgen/AMGState.h"

class AQuadTable;
class AQuendAMG;

namespace quadmesh {

// Degrees in a radian, as quadrilateral angles are measured.
constexpr double kQuadDegrees = 57.295780490442965;
// Corners up to this many degrees are left alone.
constexpr std::int32_t kLeaveCorner = 140;
// The upper limit of the hexagon repair and the lower limit of the
// flat-corner repair.
constexpr std::int32_t kFlatCorner = 170;
// Corners from this many degrees on are straight or turned inward: no
// smoothing makes such a corner at a fixed node convex.
constexpr std::int32_t kStraightCorner = 179;
// The smallest corner a repair may make.
constexpr double kSmallestRepairCorner = 22.5;
// A candidate the split may not use.
constexpr std::int32_t kRejected = 1000;
// The answer for a quadrilateral whose corners do not add up to a full turn.
constexpr float kCrossed = 999.0F;
// Node flag: added on a boundary edge or between fixed nodes, ends fixed.
constexpr std::int32_t kSplitNode = AMGState::kQuadNode;

// The largest corner angle of the quadrilateral (degrees), 999 when the
// corners do not add up to a full turn (within a degree), as for a crossed
// or a counter-clockwise one; with `smallest`, the smallest corner whatever
// the sum.
float QuadAngle(const MeshPoint& q0, const MeshPoint& q1, const MeshPoint& q2, const MeshPoint& q3,
                bool smallest = false);
float QuadAngle(const AMGState& s, const std::int32_t (&q)[4], bool smallest = false);

// The corner angle at the node inside q in whole degrees; a negative
// position means the last corner that holds the node.
std::int32_t CornerAngle(const AMGState& s, const QuadNodes& q, std::int32_t node, std::int32_t position);

bool IsFreeNode(const AMGState& s, std::int32_t node);
// A free node at (x, y) after the last one: its index, or -1 when a table
// cannot grow.
std::int32_t AddNodeAt(AMGState& s, double x, double y);
std::int32_t AddMidpointNode(AMGState& s, std::int32_t a, std::int32_t b);

// Up to seven node indices, the first repeated at the end.
struct MergePolygon {
    std::int32_t node[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    std::int32_t count = 0;
    // The distinct corners.
    std::int32_t Corners() const { return count - 1; }
    std::int32_t At(std::int32_t i) const { return node[((i % Corners()) + Corners()) % Corners()]; }
};
// q1's nodes with q2's other two inserted where the two meet.
MergePolygon MergeQuadPair(const QuadNodes& q1, const QuadNodes& q2);
bool IsPolygonClockwise(const AMGState& s, const MergePolygon& p);
void MakePolygonClockwise(const AMGState& s, MergePolygon& p);

// The whole conversion (the generator's ConvertToQuads): the pairing, the
// clean-up and the quadrilaterals into the state's list.  0, -1 when memory
// runs out, -2 when a part of a chain cannot be paired.
std::int32_t ConvertToQuads(AQuendAMG& g, AMGState& s);
// The pairing alone, into the table: chains, even chains, emission and the
// split nodes fixed.
std::int32_t PairTriangles(AQuendAMG& g, AMGState& s, AQuadTable& quads);

// The clean-up of the quadrilaterals in the table, on the state's nodes
// and flags (new nodes are appended to them): 0, or -1 when memory runs
// out.  `valences` ends as the number of quadrilaterals at each node.  It
// runs once, inside ConvertToQuads, before the layer's mesh exists; the
// clean-up between the smoothing passes of the generator is the layer
// mesh's own, AGraphicMesh::CleanUpQuads, on its elements.
std::int32_t CleanUpQuads(AQuendAMG& g, AMGState& s, AQuadTable& quads, std::vector<std::int32_t>& valences);

}  // namespace quadmesh
