// Axis-parallel rectangles of doubles: origin (x, y) and extent (width,
// height), covering [x, x + width] x [y, y + height].
//
// A rectangle is empty when either extent is negative (or not a number); a
// zero extent is a point or a line, not empty.  Nothing normalises a
// rectangle by itself.
#pragma once

#include <cmath>

#include "geometry/ARealPoint.h"

struct ARealRect {
    double x = 0.0;
    double y = 0.0;
    double width = -1.0;
    double height = -1.0;

    // The customary empty rectangle: origin (0, 0), extent (-1, -1).
    constexpr ARealRect() = default;
    constexpr ARealRect(double ox, double oy, double w, double h)
        : x(ox), y(oy), width(w), height(h) {}

    // Origin a and extent b - a, not normalised: a corner b left of or
    // below a gives a negative, empty extent.
    static constexpr ARealRect ARealRectCorners(const ARealPoint& a, const ARealPoint& b) {
        return {a.x, a.y, b.x - a.x, b.y - a.y};
    }
    // Per axis the smaller coordinate and the distance to the larger.
    static ARealRect ARealRectNormalized(const ARealPoint& a, const ARealPoint& b);

    constexpr bool operator==(const ARealRect&) const = default;

    bool IsEmpty() const { return !(width >= 0.0) || !(height >= 0.0); }
    // Every number a finite one (a rectangle that can be saved and read back).
    bool IsFinite() const {
        return std::isfinite(x) && std::isfinite(y) && std::isfinite(width) && std::isfinite(height);
    }
    // Whether its corners lie within the coordinates that a project keeps
    // (geo::IsStorableCoordinate); an empty rectangle holds no corner.
    bool IsStorable() const;
    constexpr ARealPoint Origin() const { return {x, y}; }
    constexpr ARealPoint Extent() const { return {width, height}; }
    constexpr ARealPoint Corner() const { return {x + width, y + height}; }
    constexpr ARealPoint Center() const { return {x + width / 2.0, y + height / 2.0}; }

    // Whether the rectangles overlap; touching edges count.
    bool Intersects(const ARealRect& other) const;
    // Whether the other rectangle lies within this one, borders included.
    bool Contains(const ARealRect& other) const;

    // Grows to hold the point; an empty rectangle becomes the point itself.
    // Inline: extents are grown a point at a time over whole meshes.
    void IncludePoint(const ARealPoint& p) {
        if (width < 0.0 || height < 0.0) {
            *this = ARealRect(p.x, p.y, 0.0, 0.0);
            return;
        }
        if (p.x < x) {
            width += x - p.x;
            x = p.x;
        } else if (x + width < p.x) {
            width = p.x - x;
        }
        if (p.y < y) {
            height += y - p.y;
            y = p.y;
        } else if (y + height < p.y) {
            height = p.y - y;
        }
    }
    // Grows to hold the other rectangle; an empty one changes nothing.
    void IncludeRect(const ARealRect& other);
    // IncludePoint for the reach of what a computation makes, where a
    // number that is not finite must not pass unseen: such a point makes
    // the rectangle that point with no extent (IsStorable answers false),
    // and a rectangle holding one keeps it.
    void IncludeReach(const ARealPoint& p);
    // The same with both corners of a rectangle that is not empty.
    void IncludeReach(const ARealRect& other);
    // The first corner (origin, then far corner) that lies beyond the
    // coordinates a project keeps; the far corner when there is none.
    ARealPoint FarCorner() const;
    // Shrinks to the common part.  When nothing or only an edge or a corner
    // is common, the extent becomes (0, 0) and the origin stays.
    void IntersectWith(const ARealRect& other);
};

// The origin, then the extent, each as a point: x, y, width, height.
AStream& WriteRealRect(AStream& stream, const ARealRect& rect);
AStream& ReadRealRect(AStream& stream, ARealRect& rect);
// The same for a rectangle that its reader takes only finite.
AStream& WriteFiniteRealRect(AStream& stream, const ARealRect& rect);
