// Points and vectors of the plane, in world coordinates with the y axis up.
#pragma once

#include <cmath>
#include <string>

#include "framework/base/ABlock.h"
#include "geometry/Predicates.h"

struct ARealPoint {
    double x = 0.0;
    double y = 0.0;

    constexpr ARealPoint() = default;
    constexpr ARealPoint(double px, double py) : x(px), y(py) {}

    // Whether both coordinates lie within those that a project keeps
    // (geo::IsStorableCoordinate).
    bool IsStorable() const { return geo::IsStorableCoordinate(x) && geo::IsStorableCoordinate(y); }

    // Exact comparison of both coordinates.
    constexpr bool operator==(const ARealPoint& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const ARealPoint& o) const { return !(*this == o); }

    constexpr ARealPoint operator+(const ARealPoint& o) const { return {x + o.x, y + o.y}; }
    constexpr ARealPoint operator-(const ARealPoint& o) const { return {x - o.x, y - o.y}; }
    constexpr ARealPoint& operator+=(const ARealPoint& o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr void AddInPlace(const ARealPoint& o) { *this += o; }

    constexpr double SquaredDistance(const ARealPoint& o) const {
        return (y - o.y) * (y - o.y) + (x - o.x) * (x - o.x);
    }
    // The distance to o without the overflow of its square: finite for any
    // two points a project keeps, where the square runs out past 1.3e154.
    double Distance(const ARealPoint& o) const { return std::hypot(x - o.x, y - o.y); }

    // A direction measure of the vector from this point to p in [0, 2pi):
    // east 0, north pi/2, west pi, south 3pi/2, growing with the true angle
    // but not proportional to it.  Cheap enough to order directions around a
    // point.
    double PseudoAngle(const ARealPoint& p) const;

    // This point rotated about the centre by the angle in radians; with the
    // y axis up a positive angle turns clockwise.
    ARealPoint RotatedAbout(const ARealPoint& centre, double angle) const;
};

// "(3.5, -1e+20)": the point for a message, each coordinate with six
// significant digits in the "C" notation.
std::string PointText(const ARealPoint& point);
// "reaches (1.7e+308, 0): a project keeps no coordinate larger than
// 4.49423e+307": why an import refuses an object at a point beyond the
// coordinates a project keeps (geo::IsStorableCoordinate).
std::string FarOutText(const ARealPoint& point);

// Growable array of points; new slots hold (0, 0).
using ARealPointBlock = ABlock<ARealPoint>;

class AStream;

// x then y as doubles.  Both return the stream.
AStream& WriteRealPoint(AStream& stream, const ARealPoint& point);
AStream& ReadRealPoint(AStream& stream, ARealPoint& point);
// The same for a point that its reader takes only finite: each coordinate
// written as AStream::WriteFiniteDouble writes it.
AStream& WriteFiniteRealPoint(AStream& stream, const ARealPoint& point);
