// Which contour segments count toward the clearance of a contour point:
// every segment of another contour, and a segment of the point's own
// contour only when it lies far enough along the contour and, on a closed
// contour, faces the point from the inside.
#pragma once

#include <cstdint>

#include "meshgen/AMGState.h"
#include "meshgen/FrontGeometry.h"

class ClearanceRule {
public:
    // The rule for point d of geometry contour c, at (x, y).
    ClearanceRule(const AMGState& s, double x, double y, std::int32_t c, std::int32_t d);
    // Whether segment j of contour k, whose point nearest to (x, y) is
    // `near`, counts.
    bool Counts(std::int32_t k, std::int32_t j, const frontgeometry::NearestOnSegment& near) const;

private:
    double x_;
    double y_;
    std::int32_t c_;
    std::int32_t d_;
    std::int32_t count_ = 0;
    bool closed_ = false;
    double fromPrevious_ = 0.0;  // degrees, from the previous point toward (x, y)
    double turnEnd_ = 0.0;       // fromPrevious_ plus the counter-clockwise turn to the next point's direction
};
