// Plane geometry of the mesh generator's front, as free functions on
// coordinates: directions, segment meetings and the nearest point of a
// segment.  The generator's own operations read its tables and call these.
#pragma once

#include <cstdint>

namespace frontgeometry {

constexpr double kPi = 3.14159265358979323846;
// Degrees in a radian.
constexpr double kDegreesPerRadian = 57.29577951308232;

// The direction from point 1 to point 2 in radians, in [0, 2 pi); equal
// points give 3 pi / 2.
double DirectionAngle(double x1, double y1, double x2, double y2);

// 1 when the segment (x1, y1)-(x2, y2), which must not be vertical, meets
// the segment (x3, y3)-(x4, y4), ends included; parallel lines never meet.
std::int32_t SegmentsIntersect(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                               double y4);
// The same for any two segments, the first with x1 <= x2.
std::int32_t SegmentsCross(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4);

// 1 when (x, y) lies inside the triangle or on its edges, either way round,
// by exact orientation signs: a point at the height of a corner, where a
// horizontal ray would meet the edges only at that corner, is judged as
// any other.  A flat triangle holds the points of its segments.
std::int32_t PointInTriangle(double x, double y, double x1, double y1, double x2, double y2, double x3, double y3);

// The point of the segment A-B nearest to P: the foot of the perpendicular
// when it falls within the segment (for a vertical or horizontal segment,
// when P lies within its y or x range), else the nearer end, A on a tie.
struct NearestOnSegment {
    double x = 0.0;
    double y = 0.0;
    double squaredDistance = 0.0;
    bool atEnd = false;  // the nearest point is B, the segment's end
};
NearestOnSegment NearestPointOnSegment(double px, double py, double ax, double ay, double bx, double by);

// Twice the area of the triangle, unsigned.
double TwiceArea(double xa, double ya, double xb, double yb, double xc, double yc);

// The angle at (x, y) between the directions to (ux, uy) and to (vx, vy),
// in degrees from 0 to 180.
double CornerAngle(double x, double y, double ux, double uy, double vx, double vy);
// The angle at (x, y) turned counter-clockwise from the direction to
// (fromX, fromY) to the direction to (toX, toY), in degrees from 0 to 360:
// a counter-clockwise polygon's inner angle at a corner, from the next
// corner to the previous one.
double SweepAngle(double x, double y, double fromX, double fromY, double toX, double toY);
// The smallest corner angle of the triangle, degrees; 0 when it is flat.
double SmallestAngle(double xa, double ya, double xb, double yb, double xc, double yc);

}  // namespace frontgeometry
