// Hole bridging: every inner contour joins the outline through a bridge, a
// pair of coincident boundary segments that run out to it and back, so that
// the advancing front starts from one closed chain.  A closed contour
// becomes a hole, an open one a slit walked down one side and up the other.
#include <algorithm>
#include <cmath>
#include <vector>

#include "meshgen/AQuendAMG.h"
#include "meshgen/FrontGeometry.h"

using frontgeometry::DirectionAngle;

namespace {

// Bridges are searched from this squared distance down.
constexpr double kNoBridgeYet = 1e29;

// Exact comparison with no tolerance: the points compared are stored copies of one another, not
// separately computed values.
bool SamePlace(const MeshPoint& a, const MeshPoint& b) { return a.x == b.x && a.y == b.y; }

double Degrees(const MeshPoint& from, const MeshPoint& to) {
    return DirectionAngle(from.x, from.y, to.x, to.y) * AQuendAMG::kDegreesPerRadian;
}

// An empty contour and one of a single point both count as not open. FindBridge then gets no
// vertices from them, so BridgeHoles ends with kCannotMesh when it has such a contour to join.
bool IsOpenContour(const AMGState& s, std::int32_t c) {
    const std::int32_t n = s.ContourPointCount(c);
    return n > 0 && !SamePlace(s.ContourPoint(c, 0), s.ContourPoint(c, n - 1));
}

// Every bridge field back or out at or after boundary point b moves by the
// points inserted after it.
void ShiftBridgeFields(AMGState& s, std::int32_t b, std::int32_t added) {
    // Runs before the splice, while b is still an old index. The fields are the start indices of
    // segments: the segment that starts at b will start at the second copy of b, so >= is needed,
    // while the one that ends at b keeps its index.
    for (std::int32_t i = 0; i < s.bridgeCount; ++i) {
        BridgeRecord& r = s.Bridge(i);
        if (r.back >= b) r.back += added;
        if (r.out >= b) r.out += added;
    }
}

// Both back and out name a boundary segment by its first point: out runs from out to out + 1, and
// back covers the same ground the other way, from back to back + 1.
std::int32_t AddBridgeRecord(AMGState& s, std::int32_t back, std::int32_t out, std::int32_t kind) {
    if (s.bridges.SetCount(s.bridgeCount + 1) != 0) return AQuendAMG::kNoMemory;
    BridgeRecord& r = s.Bridge(s.bridgeCount++);
    r = BridgeRecord{};
    r.back = back;
    r.out = out;
    r.kind = kind;
    return AQuendAMG::kDone;
}

// Replaces the boundary by its points 0 .. b, the inserted points, then its
// points b .. end.
std::int32_t SpliceBoundary(AMGState& s, std::int32_t b, const std::vector<MeshPoint>& inserted) {
    // The new order is built aside, because writing it straight into the boundary would overwrite
    // points still to be read.
    std::vector<MeshPoint> spliced;
    spliced.reserve(static_cast<std::size_t>(s.boundaryPointCount) + inserted.size() + 1);
    for (std::int32_t i = 0; i <= b; ++i) spliced.push_back(s.BoundaryPoint(i));
    spliced.insert(spliced.end(), inserted.begin(), inserted.end());
    // Starts at b again, so that the chain returns to the point it left. The count thus grows by
    // the inserted points plus one: 5 points with 4 inserted give 10.
    for (std::int32_t i = b; i < s.boundaryPointCount; ++i) spliced.push_back(s.BoundaryPoint(i));
    const auto count = static_cast<std::int32_t>(spliced.size());
    if (s.boundaryPoints.SetCount(count) != 0 || s.boundaryFirstNode.SetCount(count) != 0) {
        return AQuendAMG::kNoMemory;
    }
    for (std::int32_t i = 0; i < count; ++i) s.BoundaryPoint(i) = spliced[static_cast<std::size_t>(i)];
    s.boundaryPointCount = count;
    return AQuendAMG::kDone;
}

}  // namespace

std::int32_t AQuendAMG::BridgeHoles(AMGState& s) {
    if (!s.contourJoined.IsAllocated() && *s.contourJoined.New(sizeof(std::int32_t)) == nullptr) return kNoMemory;
    if (!s.bridges.IsAllocated() && *s.bridges.New(sizeof(BridgeRecord)) == nullptr) return kNoMemory;
    if (!s.boundaryPoints.IsAllocated() && *s.boundaryPoints.New(sizeof(MeshPoint)) == nullptr) return kNoMemory;
    if (!s.boundaryFirstNode.IsAllocated() && *s.boundaryFirstNode.New(sizeof(std::int32_t)) == nullptr) {
        return kNoMemory;
    }
    // Never shrinks the array; the flags in use are cleared below, since FindBridge skips a
    // contour whose flag is set.
    if (s.contourJoined.SetCount(std::max(s.contourCount, s.contourJoined.Count())) != 0) return kNoMemory;
    std::int32_t total = 0;
    for (std::int32_t c = 0; c < s.contourCount; ++c) {
        s.contourJoined.At<std::int32_t>(c) = 0;
        total += s.ContourPointCount(c);
    }
    // An upper bound for the finished chain: a closed contour of n points adds n + 1 points and an
    // open one 2n. SpliceBoundary later sets the exact count.
    if (s.boundaryPoints.SetCount(2 * total) != 0 || s.boundaryFirstNode.SetCount(2 * total) != 0) return kNoMemory;
    s.boundaryPointCount = 0;
    if (s.contourCount == 0) return kDone;
    const std::int32_t outlineCount = s.ContourPointCount(0);
    // The closing point is copied too. The later index arithmetic relies on the last boundary
    // point repeating point 0, and splicing keeps that so.
    for (std::int32_t i = 0; i < outlineCount; ++i) s.BoundaryPoint(i) = s.ContourPoint(0, i);
    s.boundaryPointCount = outlineCount;

    // The round number only counts: FindBridge picks which contour is joined, and each round joins
    // exactly one, so contourCount - 1 rounds join them all.
    for (std::int32_t round = 1; round < s.contourCount; ++round) {
        if (StepMeshProgress(s, s.triangleCount) != 0) {
            FreeWorkArrays(s);
            FreeResultArrays(s);
            return kCancelled;
        }
        std::int32_t c = -1;
        std::int32_t b = 0;
        std::int32_t v = 0;
        std::int32_t open = 0;
        FindBridge(s, c, b, v, open);
        if (c < 0) return kCannotMesh;
        const std::int32_t n = s.ContourPointCount(c);
        std::vector<MeshPoint> inserted;
        if (open == 0) {
            // V(v) .. V(n-2), then V0 .. V(v).
            for (std::int32_t i = v; i <= n - 2; ++i) inserted.push_back(s.ContourPoint(c, i));
            // V(n-1) is left out because it repeats V0, while V(v) appears at both ends of the
            // walk. With n = 5 and v = 2 the points are V2 V3 V0 V1 V2.
            for (std::int32_t i = 0; i <= v; ++i) inserted.push_back(s.ContourPoint(c, i));
            ShiftBridgeFields(s, b, n + 1);
            if (SpliceBoundary(s, b, inserted) != kDone) return kNoMemory;
            // With b = 3 and n = 5, index 3 is the boundary point, 4 to 8 are the hole and 9 is
            // the boundary point again. So out = 3 (3 to 4) and back = 8 (8 to 9).
            if (AddBridgeRecord(s, n + b, b, BridgeRecord::kHoleBridge) != kDone) return kNoMemory;
            continue;
        }
        // The bridge must split the forward pass from V(v-1) to V(v+1), not the backward one, or
        // the chain would cross itself at V(v). Reversing the contour swaps the two sides. An end
        // vertex has just one neighbour and needs no test.
        if (v > 0 && v < n - 1 && BridgeArrivesInward(s, c, v, b) == 1) {
            ReverseContour(s, c);
            // Keeps v on the same point after the reversal, so the bridge that was found still
            // holds: with n = 5, vertex 1 becomes 3.
            v = n - 1 - v;
        }
        // V(v) .. V(n-1) forwards, V(n-2) .. V0 backwards, then V1 .. V(v).
        for (std::int32_t i = v; i <= n - 1; ++i) inserted.push_back(s.ContourPoint(c, i));
        // Starts at n - 2 because the tip V(n-1) is passed once, as is V0 at the other end. With n
        // = 4 and v = 1 the inserted points are V1 V2 V3 V2 V1 V0 V1, which is 2n - 1 = 7.
        for (std::int32_t i = n - 2; i >= 0; --i) inserted.push_back(s.ContourPoint(c, i));
        for (std::int32_t i = 1; i <= v; ++i) inserted.push_back(s.ContourPoint(c, i));
        ShiftBridgeFields(s, b, 2 * n);
        if (SpliceBoundary(s, b, inserted) != kDone) return kNoMemory;
        if (AddBridgeRecord(s, b + 2 * n - 1, b, BridgeRecord::kHoleBridge) != kDone) return kNoMemory;
        // The boundary index of V(i) on the first forward walk, on the
        // backward walk and on the final forward walk.
        const auto forward = [&](std::int32_t i) { return b + 1 + (i - v); };
        const auto backward = [&](std::int32_t i) { return b + 2 * n - v - 1 - i; };
        const auto final = [&](std::int32_t i) { return b + 2 * n - v - 1 + i; };
        // Pairs the two sides of each segment beyond v. With n = 4, v = 1 and b = 2, V1-V2 has out
        // = 3 and back = 6, and V2-V3 has out = 4 and back = 5, the slit's end. For v = n - 1
        // nothing is added.
        for (std::int32_t i = v; i <= n - 2; ++i) {
            const std::int32_t kind = i == n - 2 ? BridgeRecord::kSlitEnd : BridgeRecord::kSlitSide;
            if (AddBridgeRecord(s, backward(i + 1), forward(i), kind) != kDone) return kNoMemory;
        }
        // The same for the segments before v, which are walked backwards first. In that example
        // V1-V0 has out = 7 and back = 8. Together the two loops add n - 1 records, one per
        // segment.
        for (std::int32_t i = v; i >= 1; --i) {
            const std::int32_t kind = i == 1 ? BridgeRecord::kSlitEnd : BridgeRecord::kSlitSide;
            if (AddBridgeRecord(s, final(i - 1), backward(i), kind) != kDone) return kNoMemory;
        }
    }
    return kDone;
}

// Tries each boundary point against each vertex of the contours not yet joined and keeps the
// shortest pair that passes the tests. On equal distances the first one found stays. c remains -1
// when no pair passes.
void AQuendAMG::FindBridge(AMGState& s, std::int32_t& c, std::int32_t& b, std::int32_t& v, std::int32_t& open) {
    double best = kNoBridgeYet;
    c = -1;
    b = 0;
    v = 0;
    open = 0;
    for (std::int32_t contour = 1; contour < s.contourCount; ++contour) {
        if (s.contourJoined.At<std::int32_t>(contour) != 0) continue;
        const std::int32_t n = s.ContourPointCount(contour);
        const bool isOpen = IsOpenContour(s, contour);
        const std::int32_t vertices = isOpen ? n : n - 1;
        // Stops before the last boundary point, which repeats point 0; this also keeps point + 1
        // valid in BridgeLeavesInward.
        for (std::int32_t point = 0; point <= s.boundaryPointCount - 2; ++point) {
            const MeshPoint& p = s.BoundaryPoint(point);
            for (std::int32_t vertex = 0; vertex < vertices; ++vertex) {
                const MeshPoint& q = s.ContourPoint(contour, vertex);
                const double d2 = (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y);
                // The cheap tests first; all four must hold.
                if (!(d2 < best) || IsCrowdedBridgeEnd(s, point) != 0 ||
                    BridgeLeavesInward(s, point, vertex, contour) != 1 ||
                    BridgeIsClear(s, point, vertex, contour) != 1) {
                    continue;
                }
                best = d2;
                c = contour;
                b = point;
                v = vertex;
                open = isOpen ? 1 : 0;
            }
        }
    }
    // Set only after the search: BridgeIsClear skips joined contours, so an earlier flag would
    // leave the contour's own segments untested.
    if (c >= 0) s.contourJoined.At<std::int32_t>(c) = 1;
}

std::int32_t AQuendAMG::BridgeIsClear(AMGState& s, std::int32_t b, std::int32_t v, std::int32_t c) {
    MeshPoint from = s.BoundaryPoint(b);
    MeshPoint to = s.ContourPoint(c, v);
    // The crossing test wants the segment's left end first.
    if (to.x < from.x) std::swap(from, to);
    // Contours already joined are tested here as parts of the boundary; the second loop takes
    // those still separate.
    for (std::int32_t k = 0; k + 1 < s.boundaryPointCount; ++k) {
        // These two segments share the bridge's starting point and would meet it there anyway.
        if (k == b || k + 1 == b) continue;
        const MeshPoint& p = s.BoundaryPoint(k);
        const MeshPoint& q = s.BoundaryPoint(k + 1);
        if (SegmentsCross(from.x, from.y, to.x, to.y, p.x, p.y, q.x, q.y) != 0 &&
            IsBridgeNeighbourSegment(s, k, b) == 0) {
            return 0;
        }
    }
    for (std::int32_t contour = 1; contour < s.contourCount; ++contour) {
        if (s.contourJoined.At<std::int32_t>(contour) != 0) continue;
        const std::int32_t n = s.ContourPointCount(contour);
        const bool closed = !IsOpenContour(s, contour);
        for (std::int32_t j = 0; j + 1 < n; ++j) {
            if (contour == c) {
                // The two segments that meet at vertex v; on a closed
                // contour vertex 0 is also its last vertex.
                const bool meetsV = j == v || j + 1 == v || (closed && v == 0 && j + 1 == n - 1);
                // With n = 5 and v = 0 on a closed contour, segments 0 and 3 are passed over.
                if (meetsV) continue;
            }
            const MeshPoint& p = s.ContourPoint(contour, j);
            const MeshPoint& q = s.ContourPoint(contour, j + 1);
            if (SegmentsCross(from.x, from.y, to.x, to.y, p.x, p.y, q.x, q.y) != 0) return 0;
        }
    }
    return 1;
}

// A bridge leaves its boundary point in the chain twice, at out and at back + 1. When b is one
// copy, the segments that start or end at the other touch the new bridge only at their shared
// place, and BridgeIsClear must not count that as a crossing. With out = 3 and back = 8, b = 3
// excuses segments 8 and 9.
std::int32_t AQuendAMG::IsBridgeNeighbourSegment(const AMGState& s, std::int32_t k, std::int32_t b) {
    for (std::int32_t i = 0; i < s.bridgeCount; ++i) {
        const BridgeRecord& r = s.Bridge(i);
        const std::int32_t a = r.back + 1;
        const std::int32_t o = r.out;
        if ((k == a && b == o) || (k == o && b == a) || (k == a - 1 && b == o) || (k == o - 1 && b == a)) return 1;
    }
    return 0;
}

// Compares places, not indices, because a joined point occurs several times in the chain. Slit
// records count too: an inner slit vertex that also carries a bridge already has three and is
// refused, while a place with two can take one more.
std::int32_t AQuendAMG::IsCrowdedBridgeEnd(const AMGState& s, std::int32_t b) {
    const MeshPoint& p = s.BoundaryPoint(b);
    std::int32_t ends = 0;
    for (std::int32_t i = 0; i < s.bridgeCount; ++i) {
        const BridgeRecord& r = s.Bridge(i);
        if (SamePlace(s.BoundaryPoint(r.back), p) || SamePlace(s.BoundaryPoint(r.out), p)) ++ends;
    }
    return ends > 2 ? 1 : 0;
}

std::int32_t AQuendAMG::BridgeLeavesInward(const AMGState& s, std::int32_t b, std::int32_t v, std::int32_t c) {
    const MeshPoint& point = s.BoundaryPoint(b);
    const MeshPoint& previous = s.BoundaryPoint(b == 0 ? s.boundaryPointCount - 2 : b - 1);
    const MeshPoint& next = s.BoundaryPoint(b + 1);
    // All three directions point towards the boundary point. Each is thus half a turn from the
    // outgoing one, which leaves their order around the point unchanged.
    const double a = Degrees(previous, point);
    const double bDir = Degrees(next, point);
    const double t = Degrees(s.ContourPoint(c, v), point);
    // The sector runs from previous round to next in the sense of growing angles, limits included.
    // With a = 300 and bDir = 60 the span is 120 and end is 420, so t = 350 and t = 30 pass but t
    // = 180 does not.
    double span = std::fmod(bDir - a, 360.0);
    if (span < 0.0) span += 360.0;
    const double end = a + span;
    if (end > 360.0) return t >= a || t <= end - 360.0 ? 1 : 0;
    return t >= a && t <= end ? 1 : 0;
}

// Reads both neighbours of v, so v must lie strictly between 0 and n - 1, which the caller checks.
// The sector runs from V(v+1) round to V(v-1) with its limits excluded, so a bridge along either
// segment causes no reversal.
std::int32_t AQuendAMG::BridgeArrivesInward(const AMGState& s, std::int32_t c, std::int32_t v, std::int32_t b) {
    const MeshPoint& vertex = s.ContourPoint(c, v);
    const double a = Degrees(vertex, s.ContourPoint(c, v + 1));
    const double bDir = Degrees(vertex, s.ContourPoint(c, v - 1));
    const double t = Degrees(vertex, s.BoundaryPoint(b));
    if (a <= bDir) return a < t && t < bDir ? 1 : 0;
    // The sector passes through zero: with a = 270 and bDir = 90, t = 300 and t = 20 lie inside.
    return t > a || t < bDir ? 1 : 0;
}

// Matches the back segment only; a k that is some bridge's out segment gives 0 unless it is also a
// back. On 0, out and record keep the caller's values.
std::int32_t AQuendAMG::IsBridgeSegment(const AMGState& s, std::int32_t k, std::int32_t& out, std::int32_t& record) {
    std::int32_t found = 0;
    for (std::int32_t i = 0; i < s.bridgeCount; ++i) {
        const BridgeRecord& r = s.Bridge(i);
        if (r.back != k) continue;
        out = r.out;
        record = i;
        found = 1;
    }
    return found;
}
