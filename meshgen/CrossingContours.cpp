#include "meshgen/CrossingContours.h"

#include <algorithm>
#include <cmath>

#include "geometry/ARealRect.h"
#include "geometry/Predicates.h"
#include "meshgen/ASegmentGrid.h"

namespace crossingcontours {

namespace {

struct Segment {
    ARealPoint a;
    ARealPoint b;
    std::int32_t contour = 0;
    std::int32_t index = 0;  // the segment's number in its contour
    std::int32_t count = 0;  // the segments of its contour
    bool closed = false;
};

int Side(const ARealPoint& p, const ARealPoint& q, const ARealPoint& r) {
    return geo::OrientationSign(p.x, p.y, q.x, q.y, r.x, r.y);
}

// Whether r, on the line through p and q, lies within their extent.
bool Between(const ARealPoint& p, const ARealPoint& q, const ARealPoint& r) {
    return std::min(p.x, q.x) <= r.x && r.x <= std::max(p.x, q.x) && std::min(p.y, q.y) <= r.y &&
           r.y <= std::max(p.y, q.y);
}

// Whether the two segments meet, and where (a point of both).
bool Meet(const Segment& s, const Segment& t, ARealPoint& at) {
    const int d1 = Side(s.a, s.b, t.a);
    const int d2 = Side(s.a, s.b, t.b);
    const int d3 = Side(t.a, t.b, s.a);
    const int d4 = Side(t.a, t.b, s.b);
    if (d1 * d2 > 0 || d3 * d4 > 0) return false;
    if (d1 != 0 && d2 != 0 && d3 != 0 && d4 != 0) {
        // A proper crossing: the point on both lines.
        const double rx = s.b.x - s.a.x;
        const double ry = s.b.y - s.a.y;
        const double qx = t.b.x - t.a.x;
        const double qy = t.b.y - t.a.y;
        const double denominator = rx * qy - ry * qx;
        const double u = denominator != 0.0 ? ((t.a.x - s.a.x) * qy - (t.a.y - s.a.y) * qx) / denominator : 0.0;
        at = {s.a.x + u * rx, s.a.y + u * ry};
        return true;
    }
    // An end on the other segment.
    if (d1 == 0 && Between(s.a, s.b, t.a)) return at = t.a, true;
    if (d2 == 0 && Between(s.a, s.b, t.b)) return at = t.b, true;
    if (d3 == 0 && Between(t.a, t.b, s.a)) return at = s.a, true;
    if (d4 == 0 && Between(t.a, t.b, s.b)) return at = s.b, true;
    return false;
}

// Whether two segments of one contour are neighbours: they share a vertex
// by their order, which is no meeting unless one folds back along the
// other.
bool Neighbours(const Segment& s, const Segment& t) {
    const std::int32_t gap = std::abs(s.index - t.index);
    if (gap == 1) return true;
    return s.closed && gap == s.count - 1;
}

// Whether the second of two neighbours runs back along the first from the
// vertex they share, and that vertex.
bool FoldsBack(const Segment& s, const Segment& t, ARealPoint& at) {
    const bool forward = s.b == t.a;
    if (!forward && !(s.a == t.b)) return false;
    const ARealPoint& shared = forward ? s.b : s.a;
    const ARealPoint& one = forward ? s.a : s.b;
    const ARealPoint& other = forward ? t.b : t.a;
    if (Side(shared, one, other) != 0 ||
        geo::DotProductSign(shared.x, shared.y, one.x, one.y, other.x, other.y) <= 0) {
        return false;
    }
    at = shared;
    return true;
}

}  // namespace

Meeting Find(const std::vector<const APolygon*>& contours) {
    std::vector<Segment> segments;
    ARealRect extent;
    for (std::size_t c = 0; c < contours.size(); ++c) {
        const APolygon& polygon = *contours[c];
        const int n = polygon.VertexCount();
        if (n < 2) continue;
        const bool closed = polygon.GetVertex(0) == polygon.GetVertex(n - 1);
        // Segments of no length are passed over; the others are numbered in
        // turn, so that neighbours across a repeated vertex stay neighbours.
        const std::size_t first = segments.size();
        for (int k = 0; k + 1 < n; ++k) {
            const ARealPoint a = polygon.GetVertex(k);
            const ARealPoint b = polygon.GetVertex(k + 1);
            if (a == b) continue;
            segments.push_back({a, b, static_cast<std::int32_t>(c), static_cast<std::int32_t>(segments.size() - first), 0,
                                closed});
            extent.IncludePoint(a);
            extent.IncludePoint(b);
        }
        for (std::size_t k = first; k < segments.size(); ++k) {
            segments[k].count = static_cast<std::int32_t>(segments.size() - first);
        }
    }
    Meeting best;
    if (segments.size() < 2) return best;
    ASegmentGrid grid(extent, static_cast<std::int64_t>(segments.size()));
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const Segment& s = segments[i];
        grid.Add(static_cast<std::int32_t>(i), std::min(s.a.x, s.b.x), std::min(s.a.y, s.b.y), std::max(s.a.x, s.b.x),
                 std::max(s.a.y, s.b.y));
    }
    std::vector<std::int32_t> near;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const Segment& s = segments[i];
        near.clear();
        grid.Query(std::min(s.a.x, s.b.x), std::min(s.a.y, s.b.y), std::max(s.a.x, s.b.x), std::max(s.a.y, s.b.y),
                   near);
        for (const std::int32_t j : near) {
            if (static_cast<std::size_t>(j) <= i) continue;
            const Segment& t = segments[static_cast<std::size_t>(j)];
            ARealPoint at;
            if (s.contour == t.contour && Neighbours(s, t) ? !FoldsBack(s, t, at) : !Meet(s, t, at)) continue;
            const std::int32_t first = std::min(s.contour, t.contour);
            const std::int32_t second = std::max(s.contour, t.contour);
            if (best.Found() && (first > best.first || (first == best.first && second >= best.second))) continue;
            best.first = first;
            best.second = second;
            best.at = at;
        }
    }
    return best;
}

}  // namespace crossingcontours
