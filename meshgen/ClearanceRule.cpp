/*
 * Decides segment by segment whether a contour's own stretch may limit the clearance at one of its
 * points. The constructor fixes the point's neighbours and the sector between them; Counts then
 * applies the tests by index, by length along the contour and by direction. The state and the arc
 * lengths are held by reference and pointer, so both must outlive the rule and describe the same
 * points.
 */
#include "meshgen/ClearanceRule.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "meshgen/AQuendAMG.h"

using frontgeometry::DirectionAngle;

ClearanceRule::ArcLengths ClearanceRule::ArcLengthsOf(const AMGState& s) {
    ArcLengths arcs(static_cast<std::size_t>(std::max(s.contourCount, 0)));
    for (std::int32_t c = 0; c < s.contourCount; ++c) {
        std::vector<double>& along = arcs[static_cast<std::size_t>(c)];
        const std::int32_t n = s.ContourPointCount(c);
        along.assign(static_cast<std::size_t>(std::max(n, 0)), 0.0);
        for (std::int32_t k = 1; k < n; ++k) {
            const MeshPoint& a = s.ContourPoint(c, k - 1);
            const MeshPoint& b = s.ContourPoint(c, k);
            // Running sum, so on a closed contour the last entry is the full perimeter, which
            // Across relies on.
            along[static_cast<std::size_t>(k)] = along[static_cast<std::size_t>(k - 1)] + std::hypot(b.x - a.x, b.y - a.y);
        }
    }
    return arcs;
}

ClearanceRule::ClearanceRule(const AMGState& s, double x, double y, std::int32_t c, std::int32_t d,
                             const ArcLengths* arcs)
    : s_(s), arcs_(arcs), x_(x), y_(y), c_(c), d_(d) {
    constexpr double kDegrees = AQuendAMG::kDegreesPerRadian;
    count_ = s.ContourPointCount(c);
    const MeshPoint& first = s.ContourPoint(c, 0);
    const MeshPoint& last = s.ContourPoint(c, count_ - 1);
    closed_ = count_ > 1 && first.x == last.x && first.y == last.y;
    if (!closed_) return;
    // The last point of a closed contour repeats the first, so the neighbours of either skip the
    // duplicate.
    const MeshPoint& previous = s.ContourPoint(c, d == 0 ? count_ - 2 : d - 1);
    const MeshPoint& next = s.ContourPoint(c, d == count_ - 1 ? 1 : d + 1);
    fromPrevious_ = DirectionAngle(previous.x, previous.y, x, y) * kDegrees;
    const double fromNext = DirectionAngle(next.x, next.y, x, y) * kDegrees;
    // Kept unwrapped, so it may pass 360: directions 300 and 40 give 400, and Counts then accepts
    // 300 and above or 40 and below.
    turnEnd_ = fromPrevious_ + (fromNext >= fromPrevious_ ? fromNext - fromPrevious_ : fromNext - fromPrevious_ + 360.0);
}

bool ClearanceRule::Counts(std::int32_t k, std::int32_t j, const frontgeometry::NearestOnSegment& near) const {
    if (k != c_) return true;
    std::int32_t apart = std::abs(j - d_);
    // The shorter way round: with 10 segments, segment 9 is 1 away from point 0, not 9.
    if (closed_) apart = std::min(apart, (count_ - 1) - apart);
    if (apart <= 2) return false;
    // For j below d, the end of segment d - 3 is also the start of segment d - 2, which the test
    // above has already ruled out.
    if (apart == 3 && (closed_ || j < d_) && near.atEnd) return false;
    if (arcs_ != nullptr && !Across(j, near)) return false;
    if (!closed_) return true;
    // Taken toward the point, as fromPrevious_ is, so the two compare directly.
    const double r = DirectionAngle(near.x, near.y, x_, y_) * AQuendAMG::kDegreesPerRadian;
    return turnEnd_ > 360.0 ? (r >= fromPrevious_ || r <= turnEnd_ - 360.0) : (r >= fromPrevious_ && r <= turnEnd_);
}

bool ClearanceRule::Across(std::int32_t j, const frontgeometry::NearestOnSegment& near) const {
    const std::vector<double>& along = (*arcs_)[static_cast<std::size_t>(c_)];
    const MeshPoint& a = s_.ContourPoint(c_, j);
    double apart = std::fabs(along[static_cast<std::size_t>(j)] + std::hypot(near.x - a.x, near.y - a.y) -
                             along[static_cast<std::size_t>(d_)]);
    // With perimeter 40, positions 2 and 39 are 3 apart, not 37; at distance 2 the contour would
    // have to run 6 to count.
    if (closed_) apart = std::min(apart, along.back() - apart);
    return apart >= kAcross * std::sqrt(near.squaredDistance);
}
