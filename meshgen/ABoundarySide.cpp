/*
 * Judges on which side of the closed contours a point near them lies. The constructor turns each
 * closed contour into a ring of linked segments and enters them in the grid under their index in
 * segments_. Inside takes candidates from the grid, and the nearest ones decide through InsideBy.
 * Near and Inside share found_, so a query replaces the list of the one before.
 */
#include "meshgen/ABoundarySide.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/Predicates.h"
#include "meshgen/AMGState.h"
#include "meshgen/FrontGeometry.h"

namespace {

ARealRect ExtentOf(const AMGState& s) {
    double x0 = std::numeric_limits<double>::infinity();
    double y0 = x0;
    double x1 = -x0;
    double y1 = -x0;
    for (std::int32_t c = 0; c < s.contourCount; ++c) {
        for (std::int32_t k = 0; k < s.ContourPointCount(c); ++k) {
            const MeshPoint& p = s.ContourPoint(c, k);
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
    }
    // Without points the bounds are still infinite and inverted; the grid then gets a default
    // rectangle instead of an infinite one.
    if (!(x1 >= x0) || !(y1 >= y0)) return ARealRect{};
    return ARealRect{x0, y0, x1 - x0, y1 - y0};
}

std::int64_t SegmentCount(const AMGState& s) {
    std::int64_t n = 0;
    for (std::int32_t c = 0; c < s.contourCount; ++c) n += std::max(s.ContourPointCount(c) - 1, 0);
    return n;
}

}  // namespace

ABoundarySide::ABoundarySide(const AMGState& s) : grid_(ExtentOf(s), SegmentCount(s)) {
    for (std::int32_t c = 0; c < s.contourCount; ++c) {
        const std::int32_t n = s.ContourPointCount(c);
        // A closed contour repeats its first point at the end, so the smallest ring, a triangle,
        // has four points.
        if (n < 4) continue;
        const MeshPoint& first = s.ContourPoint(c, 0);
        const MeshPoint& last = s.ContourPoint(c, n - 1);
        if (first.x != last.x || first.y != last.y) continue;  // open: no side
        const auto base = static_cast<std::int32_t>(segments_.size());
        const std::int32_t count = n - 1;
        for (std::int32_t j = 0; j < count; ++j) {
            const MeshPoint& a = s.ContourPoint(c, j);
            const MeshPoint& b = s.ContourPoint(c, j + 1);
            // The neighbours wrap round the ring: with base 10 and count 4, segment 10 follows 13,
            // and 13 is followed by 10.
            segments_.push_back({a.x, a.y, b.x, b.y, base + (j + count - 1) % count, base + (j + 1) % count});
            grid_.Add(base + j, std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
        }
    }
}

bool ABoundarySide::Near(double x0, double y0, double x1, double y1, double reach) {
    grid_.Query(x0 - reach, y0 - reach, x1 + reach, y1 + reach, found_);
    return !found_.empty();
}

bool ABoundarySide::InsideBy(std::int32_t i, int end, double x, double y) const {
    const Segment& g = segments_[static_cast<std::size_t>(i)];
    // The domain lies on the right: clockwise, negative orientation.
    const auto right = [x, y](const Segment& t) { return geo::OrientationSign(t.ax, t.ay, t.bx, t.by, x, y) <= 0; };
    if (end == 0) return right(g);
    const Segment& before = end < 0 ? segments_[static_cast<std::size_t>(g.previous)] : g;
    const Segment& after = end < 0 ? g : segments_[static_cast<std::size_t>(g.next)];
    // The corner between them: narrower than a half turn when the boundary
    // turns right there.
    const bool convex = geo::OrientationSign(before.ax, before.ay, before.bx, before.by, after.bx, after.by) < 0;
    // Beyond a sharp tip a point can still be on the right of one segment. With (0,0) to (0,10) to
    // (1,0), the point (0.1,10.5) is right of the first but left of the second, so both must
    // agree. Where the domain's corner is wider than a half turn, one is enough.
    return convex ? right(before) && right(after) : right(before) || right(after);
}

bool ABoundarySide::Inside(double x, double y, double reach) {
    grid_.Query(x - reach, y - reach, x + reach, y + reach, found_);
    double nearest = std::numeric_limits<double>::infinity();
    for (const std::int32_t i : found_) {
        const Segment& g = segments_[static_cast<std::size_t>(i)];
        nearest = std::min(nearest, frontgeometry::NearestPointOnSegment(x, y, g.ax, g.ay, g.bx, g.by).squaredDistance);
    }
    if (!(nearest <= reach * reach)) return true;
    // Segments that meet at a corner or share an edge can differ in the last digits of their
    // distance; the margin keeps them all in the decision.
    const double tie = nearest * (1.0 + 1e-9);
    for (const std::int32_t i : found_) {
        const Segment& g = segments_[static_cast<std::size_t>(i)];
        const frontgeometry::NearestOnSegment n = frontgeometry::NearestPointOnSegment(x, y, g.ax, g.ay, g.bx, g.by);
        if (n.squaredDistance > tie) continue;
        int end = 0;
        if (n.x == g.ax && n.y == g.ay) end = -1;
        if (n.x == g.bx && n.y == g.by) end = 1;
        if (InsideBy(i, end, x, y)) return true;
    }
    return false;
}
