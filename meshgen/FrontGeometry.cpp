/*
 * Answers questions about directions, segment meetings, nearest points and angles from bare
 * coordinates, with no state kept between calls. SegmentsCross sorts out the vertical cases and
 * hands the rest to SegmentsIntersect, which works with slopes. PointInTriangle relies on
 * orientation signs instead, while the segment tests use plain floating-point arithmetic and can
 * round at a near touch. Units differ: DirectionAngle returns radians, the corner and sweep angles
 * degrees.
 */
#include "meshgen/FrontGeometry.h"

#include <algorithm>
#include <cmath>

#include "geometry/Predicates.h"

namespace frontgeometry {

double DirectionAngle(double x1, double y1, double x2, double y2) {
    double a = 0.0;
    if (x1 != x2) {
        // The arctangent covers only the right half plane, so the steps below add pi for leftward
        // directions and 2 pi for the lower right: (0, 0) to (-1, 1) gives -45 + 180 = 135
        // degrees.
        a = std::atan((y1 - y2) / (x1 - x2));
    } else {
        a = y2 > y1 ? kPi / 2.0 : 3.0 * kPi / 2.0;
    }
    if (x2 < x1) a += kPi;
    if (x2 > x1 && y2 < y1) a += 2.0 * kPi;
    return a;
}

namespace {

// The meeting of a non-vertical first segment with a vertical second one.
std::int32_t MeetsVertical(double x1, double y1, double x2, double y2, double x3, double y3, double y4) {
    // A product of differences is positive only when both ends lie on the same side; an end
    // exactly on the line gives 0 and counts as meeting.
    if (x1 == x2 || (x3 - x1) * (x3 - x2) > 0.0) return 0;
    const double y = y1 + (y2 - y1) * (x3 - x1) / (x2 - x1);
    return (y - y4) * (y - y3) <= 0.0 ? 1 : 0;
}

}  // namespace

std::int32_t SegmentsIntersect(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                               double y4) {
    if (x3 == x4) return MeetsVertical(x1, y1, x2, y2, x3, y3, y4);
    const double m1 = (y1 - y2) / (x1 - x2);
    const double m2 = (y3 - y4) / (x3 - x4);
    // Equal slopes return before the division below, so overlapping segments on one line also give
    // 0.
    if (m1 == m2) return 0;
    const double x = (y3 - x3 * m2 - (y1 - x1 * m1)) / (m1 - m2);
    // Neither segment is vertical here, so checking x alone places the point within both.
    return (x - x1) * (x - x2) <= 0.0 && (x - x3) * (x - x4) <= 0.0 ? 1 : 0;
}

std::int32_t SegmentsCross(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4) {
    // Relies on x1 <= x2: given (4, 0)-(0, 4) and (1, 0)-(2, 5), which do meet, this test would
    // wrongly return 0.
    if ((x2 < x3 && x2 < x4) || (x3 < x1 && x4 < x1)) return 0;
    if (x1 != x2) return SegmentsIntersect(x1, y1, x2, y2, x3, y3, x4, y4);
    if (x3 == x4 || (x1 - x3) * (x1 - x4) > 0.0) return 0;
    const double y = y3 + (y4 - y3) * (x1 - x3) / (x4 - x3);
    return (y - y2) * (y - y1) <= 0.0 ? 1 : 0;
}

std::int32_t PointInTriangle(double x, double y, double x1, double y1, double x2, double y2, double x3, double y3) {
    // Needed for flat triangles: a point on their line has three zero signs and would pass below
    // however far away it lay.
    if (x < std::min({x1, x2, x3}) || x > std::max({x1, x2, x3}) || y < std::min({y1, y2, y3}) ||
        y > std::max({y1, y2, y3})) {
        return 0;
    }
    const int a = geo::OrientationSign(x1, y1, x2, y2, x, y);
    const int b = geo::OrientationSign(x2, y2, x3, y3, x, y);
    const int c = geo::OrientationSign(x3, y3, x1, y1, x, y);
    const bool left = a > 0 || b > 0 || c > 0;
    const bool right = a < 0 || b < 0 || c < 0;
    // Signs on both sides mean the point is outside one edge; zeros decide nothing, so edges and
    // corners are inside for either winding.
    return left && right ? 0 : 1;
}

NearestOnSegment NearestPointOnSegment(double px, double py, double ax, double ay, double bx, double by) {
    NearestOnSegment n;
    const auto take = [&](double x, double y, bool atEnd) {
        n.x = x;
        n.y = y;
        n.squaredDistance = (px - x) * (px - x) + (py - y) * (py - y);
        n.atEnd = atEnd;
    };
    // The axis-parallel cases keep the fixed coordinate exact, and a segment of no length lands
    // here too, so the division below has a nonzero dx and dy.
    if (ax == bx) {
        if (py >= std::min(ay, by) && py <= std::max(ay, by)) {
            take(ax, py, false);
            return n;
        }
    } else if (ay == by) {
        if (px >= std::min(ax, bx) && px <= std::max(ax, bx)) {
            take(px, ay, false);
            return n;
        }
    } else {
        const double dx = bx - ax;
        const double dy = by - ay;
        // The foot's share of the way from A to B: P (3, 1) with A (0, 0) and B (4, 4) gives 16 /
        // 32 = 0.5, the point (2, 2).
        const double t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy);
        if (t >= 0.0 && t <= 1.0) {
            take(ax + t * dx, ay + t * dy, false);
            return n;
        }
    }
    const double da = (px - ax) * (px - ax) + (py - ay) * (py - ay);
    const double db = (px - bx) * (px - bx) + (py - by) * (py - by);
    if (db < da) {
        take(bx, by, true);
    } else {
        // The flag stays false at A; ClearanceRule::Counts reads it as meaning the far end only.
        take(ax, ay, false);
    }
    return n;
}

double TwiceArea(double xa, double ya, double xb, double yb, double xc, double yc) {
    return std::fabs((yb - yc) * (xb - xa) - (xb - xc) * (yb - ya));
}

double CornerAngle(double x, double y, double ux, double uy, double vx, double vy) {
    const double cross = (ux - x) * (vy - y) - (uy - y) * (vx - x);
    const double dot = (ux - x) * (vx - x) + (uy - y) * (vy - y);
    // The arctangent of cross and dot needs no unit vectors and stays accurate near 0 and 180; a
    // side of no length gives 0.
    return std::atan2(std::fabs(cross), dot) * kDegreesPerRadian;
}

double SweepAngle(double x, double y, double fromX, double fromY, double toX, double toY) {
    const double cross = (fromX - x) * (toY - y) - (fromY - y) * (toX - x);
    const double dot = (fromX - x) * (toX - x) + (fromY - y) * (toY - y);
    const double angle = std::atan2(cross, dot) * kDegreesPerRadian;
    // Clockwise turns come out negative and are wrapped: from (1, 0) to (0, -1) about the origin
    // gives -90, so 270.
    return angle < 0.0 ? angle + 360.0 : angle;
}

double SmallestAngle(double xa, double ya, double xb, double yb, double xc, double yc) {
    double smallest = 180.0;
    smallest = std::min(smallest, CornerAngle(xa, ya, xb, yb, xc, yc));
    smallest = std::min(smallest, CornerAngle(xb, yb, xc, yc, xa, ya));
    return std::min(smallest, CornerAngle(xc, yc, xa, ya, xb, yb));
}

}  // namespace frontgeometry
