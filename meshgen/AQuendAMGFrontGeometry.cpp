// The generator's front angles, point and segment tests, clearance
// distances and the element-count estimate.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "meshgen/ABoundarySide.h"
#include "meshgen/AFineSizeField.h"
#include "meshgen/AQuendAMG.h"
#include "meshgen/AQuendMWAMG.h"
#include "meshgen/ClearanceRule.h"
#include "meshgen/FrontGeometry.h"

using frontgeometry::DirectionAngle;

namespace {

// Squared distances start here; a clearance that stays here is 1e10.
constexpr double kFarSquared = 1e20;
// A point lies in a triangle when the areas it makes with the edges sum to
// the triangle's within this share of it.
constexpr double kAreaSumTolerance = 0.0001;
constexpr double kDegrees = AQuendAMG::kDegreesPerRadian;

// The inner angle at slot a; with the bridge rule a straight-back turn at
// the end of a slit counts as a full turn.
std::int32_t FrontAngleAt(AQuendAMG& g, const AMGState& s, std::int32_t a, bool bridgeRule) {
    // Both neighbours are found by walking past emptied slots, so the angle is the one between the
    // edges now on the front, whatever was removed in between.
    const std::int32_t previous = g.NextFrontSlot(s, a, -1);
    const std::int32_t next = g.NextFrontSlot(s, a, 1);
    const std::int32_t b = g.FrontEdgeAngle(s, previous, a);
    const std::int32_t c = g.FrontEdgeAngle(s, next, a);
    // Both directions point into slot a, so their difference equals that of the two edges leaving
    // it. A negative difference gets a full turn added: b = 350 and c = 80 give -270, which
    // becomes 90.
    std::int32_t angle = c - b;
    if (c < b) angle += 360;
    // Zero alone cannot tell a closed fold from the tip of a slit, where the front goes all the
    // way round; a slit-end record for this slot decides. Its firstNode is compared with the slot
    // index, not with a node number.
    if (angle == 0 && bridgeRule && s.bridges.IsAllocated()) {
        for (std::int32_t i = 0; i < s.bridgeCount; ++i) {
            const BridgeRecord& bridge = s.Bridge(i);
            if (bridge.firstNode == a && bridge.kind == BridgeRecord::kSlitEnd) return 360;
        }
    }
    return angle;
}

}  // namespace

// Walks the front as a ring. Adding n keeps the remainder non-negative for a step of -1: slot 0 of
// 5 goes to 4. With no other live slot the answer is the starting slot, and an empty front never
// reaches the modulo.
std::int32_t AQuendAMG::NextFrontSlot(const AMGState& s, std::int32_t slot, std::int32_t step) {
    const std::int32_t n = s.frontLength;
    std::int32_t i = slot;
    for (std::int32_t k = 0; k < n; ++k) {
        i = (i + step + n) % n;
        if (s.FrontNode(i) >= 0) return i;
    }
    return slot;
}

// Takes slots, not node numbers, and both must be live. The cast drops the fraction, so angles
// built from two directions can be off by almost a degree: 10.9 and 100.1 become 10 and 100, a
// difference of 90 instead of 89.2.
std::int32_t AQuendAMG::FrontEdgeAngle(const AMGState& s, std::int32_t a, std::int32_t b) {
    const MeshPoint& from = s.Node(s.FrontNode(a));
    const MeshPoint& to = s.Node(s.FrontNode(b));
    return static_cast<std::int32_t>(DirectionAngle(from.x, from.y, to.x, to.y) * kDegrees);
}

std::int32_t AQuendAMG::FrontAngle(const AMGState& s, std::int32_t a) { return FrontAngleAt(*this, s, a, true); }

// Without the bridge rule a turn of 0 stays 0 even at a slit's end.
std::int32_t AQuendMWAMG::FrontAngle(const AMGState& s, std::int32_t a) { return FrontAngleAt(*this, s, a, false); }

void AQuendAMG::ComputeFrontAngles(AMGState& s) {
    if (!s.frontAngles.IsAllocated() && *s.frontAngles.New(sizeof(std::int32_t)) == nullptr) return;
    // The array only grows here, so it may be longer than the front. Emptied slots are skipped
    // below and keep whatever value they held.
    if (s.frontAngles.Count() < s.frontLength && s.frontAngles.SetCount(s.frontLength) != 0) return;
    for (std::int32_t slot = 0; slot < s.frontLength; ++slot) {
        if (s.FrontNode(slot) >= 0) s.frontAngles.At<std::int32_t>(slot) = FrontAngle(s, slot);
    }
}

std::int32_t AQuendAMG::SegmentsIntersect(double x1, double y1, double x2, double y2, double x3, double y3,
                                          double x4, double y4) {
    return frontgeometry::SegmentsIntersect(x1, y1, x2, y2, x3, y3, x4, y4);
}

std::int32_t AQuendAMG::SegmentsCross(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                                      double y4) {
    return frontgeometry::SegmentsCross(x1, y1, x2, y2, x3, y3, x4, y4);
}

std::int32_t AQuendAMG::IsPointInTriangle(const AMGState& /*s*/, double x, double y, double x1, double y1, double x2,
                                          double y2, double x3, double y3) {
    return frontgeometry::PointInTriangle(x, y, x1, y1, x2, y2, x3, y3);
}

std::int32_t AQuendAMG::IsOutsideFrontTriangle(const AMGState& s, std::int32_t a, std::int32_t b, std::int32_t c,
                                               std::int32_t p) {
    const MeshPoint& pa = s.Node(s.FrontNode(a));
    const MeshPoint& pb = s.Node(s.FrontNode(b));
    const MeshPoint& pc = s.Node(s.FrontNode(c));
    const MeshPoint& x = s.Node(s.FrontNode(p));
    // Corners are tested first because a point on one passes the area test; here it must count as
    // outside. The comparison is exact.
    for (const MeshPoint* corner : {&pa, &pb, &pc}) {
        if (x.x == corner->x && x.y == corner->y) return 1;
    }
    using frontgeometry::TwiceArea;
    const double e = TwiceArea(pa.x, pa.y, pb.x, pb.y, pc.x, pc.y);
    const double sum = TwiceArea(x.x, x.y, pa.x, pa.y, pb.x, pb.y) + TwiceArea(x.x, x.y, pb.x, pb.y, pc.x, pc.y) +
                       TwiceArea(x.x, x.y, pc.x, pc.y, pa.x, pa.y);
    // The tolerance scales with the triangle: for e = 10 the sum may differ by less than 0.001.
    // The strict comparison makes every point count as outside a triangle of zero area.
    return kAreaSumTolerance * e > std::fabs(e - sum) ? 0 : 1;
}

double AQuendAMG::ContourPointClearance(const AMGState& s, double x, double y, std::int32_t c, std::int32_t d) {
    double best = kFarSquared;
    const ClearanceRule rule(s, x, y, c, d);
    for (std::int32_t k = 0; k < s.contourCount; ++k) {
        const std::int32_t count = s.ContourPointCount(k);
        for (std::int32_t j = 0; j + 1 < count; ++j) {
            const MeshPoint& a = s.ContourPoint(k, j);
            const MeshPoint& b = s.ContourPoint(k, j + 1);
            const frontgeometry::NearestOnSegment near = frontgeometry::NearestPointOnSegment(x, y, a.x, a.y, b.x, b.y);
            // The distance test comes first, so the rule is asked only about segments that would
            // lower the result.
            if (near.squaredDistance >= best || !rule.Counts(k, j, near)) continue;
            best = near.squaredDistance;
        }
    }
    return std::sqrt(best);
}

// Here k is the boundary point being measured from, whose own segments are left out; -1 leaves
// none out on that account. The answer is -1 when no segment counts, which ComputeMinimalSize
// tests for before using it.
double AQuendAMG::BoundaryDistance(const AMGState& s, double x, double y, std::int32_t k) {
    const std::int32_t n = s.boundaryPointCount;
    double best = kFarSquared;
    for (std::int32_t i = 0; i + 1 < n; ++i) {
        bool bridgeEdge = false;
        for (std::int32_t b = 0; b < s.bridgeCount && !bridgeEdge; ++b) {
            const BridgeRecord& bridge = s.Bridge(b);
            bridgeEdge = bridge.kind == BridgeRecord::kHoleBridge && (bridge.back == i || bridge.out == i);
        }
        // Point 0 also touches the last segment of a closed list: with n = 5, k = 0 skips segments
        // 0 and 3, and k = 2 skips 1 and 2.
        if (bridgeEdge || k == i || k == i + 1 || (k == 0 && i == n - 2)) continue;
        const MeshPoint& a = s.BoundaryPoint(i);
        const MeshPoint& b = s.BoundaryPoint(i + 1);
        best = std::min(best, frontgeometry::NearestPointOnSegment(x, y, a.x, a.y, b.x, b.y).squaredDistance);
    }
    return best >= kFarSquared ? -1.0 : std::sqrt(best);
}

std::int32_t AQuendAMG::IsOnBridgedContour(const AMGState& s, std::int32_t slot) {
    const std::int32_t node = s.FrontNode(slot);
    const std::int32_t firstNodes = s.boundaryFirstNode.Count();
    for (std::int32_t b = 0; b < s.bridgeCount; ++b) {
        const BridgeRecord& bridge = s.Bridge(b);
        for (const std::int32_t p : {bridge.back, bridge.out}) {
            if (p < 0 || p + 1 >= firstNodes) continue;
            // The range includes both end nodes of segment p: first nodes 40 and 47 accept 40 to
            // 47.
            if (node >= s.boundaryFirstNode.At<std::int32_t>(p) && node <= s.boundaryFirstNode.At<std::int32_t>(p + 1)) {
                return 1;
            }
        }
    }
    return 0;
}

std::int32_t AQuendAMG::EstimateElementCount(const AMGState& s) {
    if (!s.sizeGrid.IsAllocated() || !s.gridMask.IsAllocated()) return 0;
    const std::int64_t cells = static_cast<std::int64_t>(s.gridColumns + 1) * (s.gridRows + 1);
    const double h2 = s.cellSize * s.cellSize;
    double sum = 0.0;
    for (std::int64_t i = 0; i < cells; ++i) {
        const auto cell = static_cast<std::int32_t>(i);
        if (s.gridMask.At<std::int32_t>(cell) != 0) continue;
        const double size = s.sizeGrid.At<double>(cell);
        // An equilateral triangle of side s has an area of about 0.433 s², so a cell of side 10
        // with size 5 adds 100 / 10.825, about 9.24 elements.
        if (size > 0.0) sum += h2 / (0.433 * size * size);
    }
    // Cells refined for sizes finer than the grid holds count their own,
    // in the part of the cell the domain holds.
    if (s.fineSizes != nullptr) {
        ABoundarySide side(s);
        sum += s.fineSizes->ExtraElements(s, &side);
    }
    const double estimate = 0.85 * sum;
    // The limit is checked before the cast because converting a double beyond the integer's range
    // is undefined.
    if (estimate >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
        return std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(estimate);
}
