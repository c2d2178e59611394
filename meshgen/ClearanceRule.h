// Which contour segments count toward the clearance of a contour point:
// every segment of another contour, and a segment of the point's own
// contour only when it lies far enough along the contour and, on a closed
// contour, faces the point from the inside.
#pragma once

#include <cstdint>
#include <vector>

#include "meshgen/AMGState.h"
#include "meshgen/FrontGeometry.h"

class ClearanceRule {
public:
    // A contour's length along it at each of its points, from point 0.
    using ArcLengths = std::vector<std::vector<double>>;
    // With arc lengths, a segment of the point's own contour counts besides
    // only across a gap: when the contour runs at least this many times the
    // distance between the point and the segment's nearest point, so that
    // a curve's or a wiggling line's next stretch is no gap to itself.
    static constexpr double kAcross = 3.0;
    static ArcLengths ArcLengthsOf(const AMGState& s);

    // The rule for point d of geometry contour c, at (x, y).
    ClearanceRule(const AMGState& s, double x, double y, std::int32_t c, std::int32_t d,
                  const ArcLengths* arcs = nullptr);
    // Whether segment j of contour k, whose point nearest to (x, y) is
    // `near`, counts.
    bool Counts(std::int32_t k, std::int32_t j, const frontgeometry::NearestOnSegment& near) const;

private:
    // Whether the contour runs far enough between the point and `near` on
    // its own segment j.
    bool Across(std::int32_t j, const frontgeometry::NearestOnSegment& near) const;

    const AMGState& s_;
    const ArcLengths* arcs_;
    double x_;
    double y_;
    std::int32_t c_;
    std::int32_t d_;
    std::int32_t count_ = 0;
    bool closed_ = false;
    double fromPrevious_ = 0.0;  // degrees, from the previous point toward (x, y)
    double turnEnd_ = 0.0;       // fromPrevious_ plus the counter-clockwise turn to the next point's direction
};
