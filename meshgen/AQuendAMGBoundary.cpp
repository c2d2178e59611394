// Boundary discretisation: nodes along every segment of the joined boundary
// at the size grid's sizes.  A segment that runs back along a bridge or a
// slit gets the nodes of its out segment again, in reverse and at the same
// coordinates, so that the two sides can be merged after meshing.
#include <cmath>
#include <vector>

#include "meshgen/AQuendAMG.h"
#include "meshgen/SizeGrid.h"

namespace {

// A new node with w = 0 in the next front slot.
std::int32_t CreateBoundaryNode(AMGState& s, double x, double y) {
    if (s.front.SetCount(s.frontNodeCount + 2) != 0 || s.nodes.SetCount(s.nodeCount + 1) != 0) {
        return AQuendAMG::kNoMemory;
    }
    s.Node(s.nodeCount) = MeshPoint{x, y, 0.0};
    s.front.At<std::int32_t>(s.frontNodeCount) = s.nodeCount;
    ++s.nodeCount;
    ++s.frontNodeCount;
    return AQuendAMG::kDone;
}

std::int32_t& FirstNode(const AMGState& s, std::int32_t k) { return s.boundaryFirstNode.At<std::int32_t>(k); }

bool IsOutSegment(const AMGState& s, std::int32_t k) {
    for (std::int32_t i = 0; i < s.bridgeCount; ++i) {
        if (s.Bridge(i).out == k) return true;
    }
    return false;
}

// The steps at a segment's end that take up the walk's overshoot span at
// least this many times it.
constexpr double kTailSpan = 4.0;

// The nodes of segment k by size: at least `minimum` positions, else its
// start and midpoint.
std::int32_t PlaceNodesBySize(AMGState& s, std::int32_t k, std::int32_t minimum) {
    const MeshPoint& from = s.BoundaryPoint(k);
    const MeshPoint& to = s.BoundaryPoint(k + 1);
    const double dx = to.x - from.x;
    const double dy = to.y - from.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    const bool vertical = from.x == to.x;
    std::vector<double> positions;
    double t = 0.0;
    if (length > 0.0) {
        while (true) {
            positions.push_back(t);
            const double size = SizeAt(s, from.x + t / length * dx, from.y + t / length * dy);
            // A size that would never carry the walk to the end.
            if (!(size > 0.0)) return AQuendAMG::kNoMemory;
            t += size;
            if (t >= length) break;
        }
    }
    if (static_cast<std::int32_t>(positions.size()) < minimum) {
        positions = {0.0, length / 2.0};
        t = length;
    }
    if (positions.empty()) return AQuendAMG::kDone;
    if (t == 0.0) return AQuendAMG::kNoMemory;
    // The walk overshoots the end by less than its last step.  The steps
    // nearest the end take the difference up, as many as span several
    // times it, so that fine steps far from the end (at a slit's tip
    // beside a long wall) stay where their sizes put them.
    const double excess = t - length;
    std::size_t tail = positions.size();
    while (tail > 0 && t - positions[tail - 1] < kTailSpan * excess) --tail;
    const double tailStart = tail > 0 ? positions[tail - 1] : 0.0;
    const double tailScale = (length - tailStart) / (t - tailStart);
    for (double position : positions) {
        const double ti = position <= tailStart ? position : tailStart + (position - tailStart) * tailScale;
        const double share = ti / length;
        const double x = vertical ? from.x : from.x + share * dx;
        if (CreateBoundaryNode(s, x, from.y + share * dy) != AQuendAMG::kDone) return AQuendAMG::kNoMemory;
    }
    return AQuendAMG::kDone;
}

}  // namespace

std::int32_t AQuendAMG::DiscretiseBoundary(AMGState& s) {
    if (!s.front.IsAllocated() && *s.front.New(sizeof(std::int32_t)) == nullptr) return kNoMemory;
    if (!s.nodes.IsAllocated() && *s.nodes.New(sizeof(MeshPoint)) == nullptr) return kNoMemory;
    if (!s.boundaryFirstNode.IsAllocated() && *s.boundaryFirstNode.New(sizeof(std::int32_t)) == nullptr) {
        return kNoMemory;
    }
    if (s.boundaryFirstNode.Count() < s.boundaryPointCount && s.boundaryFirstNode.SetCount(s.boundaryPointCount) != 0) {
        return kNoMemory;
    }
    for (std::int32_t k = 0; k + 1 < s.boundaryPointCount; ++k) {
        std::int32_t out = 0;
        std::int32_t record = 0;
        if (IsBridgeSegment(s, k, out, record) != 0) {
            BridgeRecord& r = s.Bridge(record);
            FirstNode(s, k) = s.nodeCount;
            r.firstNode = s.nodeCount;
            std::int32_t from = FirstNode(s, out + 1);
            if (r.kind == BridgeRecord::kSlitEnd) {
                const MeshPoint& tip = s.BoundaryPoint(k);
                if (CreateBoundaryNode(s, tip.x, tip.y) != kDone) return kNoMemory;
                from -= 1;
            }
            for (std::int32_t node = from; node >= FirstNode(s, out) + 1; --node) {
                const MeshPoint copy = s.Node(node);
                if (CreateBoundaryNode(s, copy.x, copy.y) != kDone) return kNoMemory;
            }
            r.endNode = s.nodeCount;
            continue;
        }
        FirstNode(s, k) = s.nodeCount;
        if (PlaceNodesBySize(s, k, IsOutSegment(s, k) ? 2 : 0) != kDone) return kNoMemory;
    }
    s.frontLength = s.frontNodeCount;
    if (s.boundaryPointCount > 0) FirstNode(s, s.boundaryPointCount - 1) = s.nodeCount;
    if (!s.frontActive.IsAllocated() && *s.frontActive.New(sizeof(std::int32_t)) == nullptr) return kNoMemory;
    if (!s.frontAngles.IsAllocated() && *s.frontAngles.New(sizeof(std::int32_t)) == nullptr) return kNoMemory;
    if (s.frontActive.SetCount(s.frontNodeCount) != 0 || s.frontAngles.SetCount(s.frontNodeCount + 1) != 0) {
        return kNoMemory;
    }
    for (std::int32_t slot = 0; slot < s.frontNodeCount; ++slot) s.frontActive.At<std::int32_t>(slot) = 1;
    return kDone;
}
