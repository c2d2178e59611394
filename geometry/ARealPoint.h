// Points and vectors of the plane, in world coordinates with the y axis up.
#pragma once

#include "framework/base/ABlock.h"

struct ARealPoint {
    double x = 0.0;
    double y = 0.0;

    constexpr ARealPoint() = default;
    constexpr ARealPoint(double px, double py) : x(px), y(py) {}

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

    // A direction measure of the vector from this point to p in [0, 2pi):
    // east 0, north pi/2, west pi, south 3pi/2, growing with the true angle
    // but not proportional to it.  Cheap enough to order directions around a
    // point.
    double PseudoAngle(const ARealPoint& p) const;

    // This point rotated about the centre by the angle in radians; with the
    // y axis up a positive angle turns clockwise.
    ARealPoint RotatedAbout(const ARealPoint& centre, double angle) const;
};

// Growable array of points; new slots hold (0, 0).
using ARealPointBlock = ABlock<ARealPoint>;

class AStream;

// x then y as doubles.  Both return the stream.
AStream& WriteRealPoint(AStream& stream, const ARealPoint& point);
AStream& ReadRealPoint(AStream& stream, ARealPoint& point);
