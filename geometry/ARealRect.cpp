/*
 * Tests, grows, intersects and streams rectangles held as an origin and an extent. The growing
 * methods end in IncludePoint, and the IncludeReach pair puts a test for numbers that are not
 * finite in front of it. Far edges are computed as origin plus extent on each use, so they can
 * overflow although all four stored numbers are finite.
 */
#include "geometry/ARealRect.h"

#include <algorithm>

#include "framework/base/AStream.h"
#include "geometry/Predicates.h"

ARealRect ARealRect::ARealRectNormalized(const ARealPoint& a, const ARealPoint& b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x) - std::min(a.x, b.x),
            std::max(a.y, b.y) - std::min(a.y, b.y)};
}

bool ARealRect::IsStorable() const {
    // Needed for negative extents too: a width of minus infinity would otherwise pass below as
    // merely empty.
    if (!std::isfinite(width) || !std::isfinite(height)) return false;
    if (!geo::IsStorableCoordinate(x) || !geo::IsStorableCoordinate(y)) return false;
    return (width < 0.0 || geo::IsStorableCoordinate(x + width)) &&
           (height < 0.0 || geo::IsStorableCoordinate(y + height));
}

bool ARealRect::Intersects(const ARealRect& other) const {
    return x + width >= other.x && x <= other.x + other.width && y + height >= other.y &&
           y <= other.y + other.height;
}

bool ARealRect::Contains(const ARealRect& other) const {
    return x <= other.x && x + width >= other.x + other.width && y <= other.y &&
           y + height >= other.y + other.height;
}

void ARealRect::IncludeRect(const ARealRect& other) {
    if (other.width < 0.0 || other.height < 0.0) return;
    IncludePoint(other.Origin());
    IncludePoint(other.Corner());
}

void ARealRect::IncludeReach(const ARealPoint& p) {
    if (!IsEmpty() && !IsFinite()) return;
    // Comparisons with a NaN are false, so IncludePoint would leave a rectangle that is not empty
    // unchanged and the NaN would go unnoticed.
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
        *this = ARealRect(p.x, p.y, 0.0, 0.0);
        return;
    }
    IncludePoint(p);
}

void ARealRect::IncludeReach(const ARealRect& other) {
    // A NaN extent counts as empty as well, so the finite test is what lets such a rectangle reach
    // the branch below.
    if (other.IsEmpty() && other.IsFinite()) return;
    if (!other.IsFinite()) {
        // Its origin, or its corner when only the extent ran out.
        const ARealPoint origin = other.Origin();
        IncludeReach(std::isfinite(origin.x) && std::isfinite(origin.y) ? other.Corner() : origin);
        return;
    }
    IncludeReach(other.Origin());
    // The corner of a finite rectangle can still be infinite, as with x and width both 1e308; this
    // call then turns the rectangle into that corner.
    IncludeReach(other.Corner());
}

ARealPoint ARealRect::FarCorner() const {
    const ARealPoint origin = Origin();
    return origin.IsStorable() ? Corner() : origin;
}

namespace {

// The common interval of [lo, lo + extent] and [otherLo, otherLo + otherExtent]
// on one axis; start and end are equal (0) when the intervals are disjoint
// and equal when they only touch.
void CommonInterval(double lo, double extent, double otherLo, double otherExtent, double& start,
                    double& end) {
    // For [0, 10] and [4, 20] start is otherLo = 4 and end is e = 10. For [0, 2] and [5, 6] no
    // branch matches and both become 0.
    double e = lo + extent;
    double oe = otherLo + otherExtent;
    if (otherLo <= lo && lo <= oe) {
        start = lo;
    } else if (lo <= otherLo && otherLo <= e) {
        start = otherLo;
    } else {
        start = 0.0;
    }
    if (otherLo <= e && e <= oe) {
        end = e;
    } else if (lo <= oe && oe < e) {
        end = oe;
    } else {
        end = 0.0;
    }
}

}  // namespace

void ARealRect::IntersectWith(const ARealRect& other) {
    double sx, ex, sy, ey;
    CommonInterval(x, width, other.x, other.width, sx, ex);
    CommonInterval(y, height, other.y, other.height, sy, ey);
    // One axis without a common length is enough: [0, 2] and [2, 4] give sx = ex = 2, and the
    // height becomes 0 too, however much the y ranges share.
    if (sx == ex || sy == ey) {
        width = 0.0;
        height = 0.0;
        return;
    }
    *this = ARealRect(sx, sy, ex - sx, ey - sy);
}

AStream& WriteRealRect(AStream& stream, const ARealRect& rect) {
    WriteRealPoint(stream, rect.Origin());
    return WriteRealPoint(stream, rect.Extent());
}

AStream& WriteFiniteRealRect(AStream& stream, const ARealRect& rect) {
    WriteFiniteRealPoint(stream, rect.Origin());
    return WriteFiniteRealPoint(stream, rect.Extent());
}

AStream& ReadRealRect(AStream& stream, ARealRect& rect) {
    ARealPoint origin;
    ARealPoint extent;
    ReadRealPoint(stream, origin);
    ReadRealPoint(stream, extent);
    rect = ARealRect(origin.x, origin.y, extent.x, extent.y);
    return stream;
}
