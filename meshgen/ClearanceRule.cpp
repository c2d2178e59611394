#include "meshgen/ClearanceRule.h"

#include <algorithm>
#include <cstdlib>

#include "meshgen/AQuendAMG.h"

using frontgeometry::DirectionAngle;

ClearanceRule::ClearanceRule(const AMGState& s, double x, double y, std::int32_t c, std::int32_t d)
    : x_(x), y_(y), c_(c), d_(d) {
    constexpr double kDegrees = AQuendAMG::kDegreesPerRadian;
    count_ = s.ContourPointCount(c);
    const MeshPoint& first = s.ContourPoint(c, 0);
    const MeshPoint& last = s.ContourPoint(c, count_ - 1);
    closed_ = count_ > 1 && first.x == last.x && first.y == last.y;
    if (!closed_) return;
    const MeshPoint& previous = s.ContourPoint(c, d == 0 ? count_ - 2 : d - 1);
    const MeshPoint& next = s.ContourPoint(c, d == count_ - 1 ? 1 : d + 1);
    fromPrevious_ = DirectionAngle(previous.x, previous.y, x, y) * kDegrees;
    const double fromNext = DirectionAngle(next.x, next.y, x, y) * kDegrees;
    turnEnd_ = fromPrevious_ + (fromNext >= fromPrevious_ ? fromNext - fromPrevious_ : fromNext - fromPrevious_ + 360.0);
}

bool ClearanceRule::Counts(std::int32_t k, std::int32_t j, const frontgeometry::NearestOnSegment& near) const {
    if (k != c_) return true;
    std::int32_t apart = std::abs(j - d_);
    if (closed_) apart = std::min(apart, (count_ - 1) - apart);
    if (apart <= 2) return false;
    if (apart == 3 && (closed_ || j < d_) && near.atEnd) return false;
    if (!closed_) return true;
    const double r = DirectionAngle(near.x, near.y, x_, y_) * AQuendAMG::kDegreesPerRadian;
    return turnEnd_ > 360.0 ? (r >= fromPrevious_ || r <= turnEnd_ - 360.0) : (r >= fromPrevious_ && r <= turnEnd_);
}
