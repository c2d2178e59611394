// A bucket index of the geometry contours' segments, so that the
// clearance of every contour point is found among the segments near it
// instead of all of them.  It answers exactly what the generator's
// ContourPointClearance answers; it reads the state's contour tables as
// they are when it is built and must not outlive a change to them.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "meshgen/AMGState.h"
#include "meshgen/ClearanceRule.h"

class AClearanceIndex {
public:
    explicit AClearanceIndex(const AMGState& s);

    // The distance from point d of contour c, at (x, y), to the nearest
    // segment that counts; 1e10 when none does.  Only a distance below the
    // limit is sought: when there is none, the answer is infinity.  The
    // callers want a clearance only when it can lower a size, so the
    // search stays near the point.
    double Clearance(double x, double y, std::int32_t c, std::int32_t d,
                     double limit = std::numeric_limits<double>::infinity()) const;
    // The distance from (x, y) to the nearest segment of any contour, below
    // the limit (else infinity; 1e10 without segments).
    double Distance(double x, double y, double limit = std::numeric_limits<double>::infinity()) const;
    // The same, a segment of the own contour counting only across a gap
    // (ClearanceRule::kAcross) by the contours' lengths along them.
    double ClearanceAcross(double x, double y, std::int32_t c, std::int32_t d, const ClearanceRule::ArcLengths& arcs,
                           double limit = std::numeric_limits<double>::infinity()) const;
    // The same against contour c alone (a region of the generator for
    // crossing contours): with an own point d the same rules, without one
    // (d < 0) every segment of c counts.
    double OwnClearance(double x, double y, std::int32_t c, std::int32_t d,
                        double limit = std::numeric_limits<double>::infinity()) const;

private:
    // The nearest segment below the limit that `counts` accepts.
    template <class Counts>
    double Nearest(double x, double y, double limit, Counts&& counts) const;
    struct SegmentRef {
        std::int32_t contour;
        std::int32_t segment;
    };
    // Buckets of a side for the segments; false when the entries would
    // pass the budget.
    bool Fill(double side, std::int64_t budget);
    std::int32_t BucketX(double x) const;
    std::int32_t BucketY(double y) const;

    const AMGState& s_;
    std::int32_t segments_ = 0;
    double minX_ = 0.0;
    double minY_ = 0.0;
    double maxX_ = 0.0;
    double maxY_ = 0.0;
    double side_ = 1.0;
    std::int32_t columns_ = 1;
    std::int32_t rows_ = 1;
    std::vector<std::int32_t> first_;  // per bucket, its first entry; one more at the end
    std::vector<SegmentRef> entries_;
    // A segment met in more than one bucket is measured once per query.
    mutable std::vector<std::uint32_t> seen_;
    std::vector<std::int32_t> contourOffsets_;  // per contour, the number of its first segment
    mutable std::uint32_t query_ = 0;
};
