// Line segments between two points, with the coefficients of their line
// computed on demand and cached.
//
// The line is A*x + B*y + C = 0 with A = y2 - y1, B = -(x2 - x1) and
// C = y1*x2 - y2*x1.  Once the coefficients are normalised (kNormalized)
// every later reader sees the normalised values.
//
// Tolerances: Intersect and ContainsPoint take a tolerance in which the exact
// value kDefaultTolerance (1e-6) stands for 1e-6 * (|x2 - x1| + |y2 - y1|) of
// the segment itself; any other value is an absolute length.  Comparisons
// against a tolerance are strict.
#pragma once

#include <cstdint>
#include "geometry/Predicates.h"

#include "geometry/ARealPoint.h"

class ARealSegment {
public:
    static constexpr double kDefaultTolerance = geo::kRelativeTolerance;

    // Bits of the derived fields.
    static constexpr std::uint32_t kA = 1;
    static constexpr std::uint32_t kB = 2;
    static constexpr std::uint32_t kC = 4;
    static constexpr std::uint32_t kNormalized = 8;
    static constexpr std::uint32_t kIntegerRange = 0x10;
    static constexpr std::uint32_t kLine = kA | kB | kC;

    // Codes of Intersect.
    enum IntersectCode {
        kNoContact = 0,
        kEndMeetsStart = 1,  // this segment's end meets the other's start
        kTouchAtEnd = 2,     // they touch at an end point
        kCross = 3,          // they cross properly
        kOverlap = 4,        // they overlap along a stretch of the same line
    };
    // Codes of RayCrossing.
    enum RayCode { kRayCrosses = 0, kRayOnSegment = 1, kRayMisses = 2 };

    ARealSegment() = default;
    ARealSegment(const ARealPoint& p1, const ARealPoint& p2)
        : x1_(p1.x), y1_(p1.y), x2_(p2.x), y2_(p2.y) {}
    ARealSegment(double x1, double y1, double x2, double y2)
        : x1_(x1), y1_(y1), x2_(x2), y2_(y2) {}

    // Replaces the end points; the derived fields are computed afresh.
    void SetEnds(const ARealPoint& p1, const ARealPoint& p2) {
        x1_ = p1.x;
        y1_ = p1.y;
        x2_ = p2.x;
        y2_ = p2.y;
        flags_ = 0;
    }

    ARealPoint P1() const { return {x1_, y1_}; }
    ARealPoint P2() const { return {x2_, y2_}; }
    double X1() const { return x1_; }
    double Y1() const { return y1_; }
    double X2() const { return x2_; }
    double Y2() const { return y2_; }
    double Dx() const { return x2_ - x1_; }
    double Dy() const { return y2_ - y1_; }

    // The derived fields, valid for the bits EnsureLine has made valid.
    std::uint32_t Flags() const { return flags_; }
    double A() const { return a_; }
    double B() const { return b_; }
    double C() const { return c_; }
    std::int32_t IntegerXMin() const { return ixmin_; }
    std::int32_t IntegerXMax() const { return ixmax_; }

    // 1e-6 * (|x2 - x1| + |y2 - y1|).
    double DefaultTolerance() const;

    // Computes the requested derived fields that are not valid yet.
    void EnsureLine(std::uint32_t bits) const;

    // 1 when the lines are parallel within tol squared.
    int IsParallel(const ARealSegment& other, double tol) const;
    // 1 the lines cross, 2 they are the same line, 0 parallel and distinct.
    int CompareLines(const ARealSegment& other, double tol) const;
    // This line's equation at the other segment's first end point, in the
    // current scale of the coefficients.
    double LineValueAt(const ARealSegment& other) const;
    // Where the two lines meet (callers ask only for crossing lines).
    ARealPoint LineIntersection(const ARealSegment& other) const;
    // 1 when the point lies in the bounding box grown by tol (borders count).
    int InExtent(const ARealPoint& p, double tol) const;
    double DistanceToLine(const ARealPoint& p) const;
    double SquaredDistanceTo(const ARealPoint& p) const;
    // 1 when the point lies on the segment within tol.
    int ContainsPoint(const ARealPoint& p, double tol = kDefaultTolerance) const;
    // How two segments meet: IntersectCode.
    int Intersect(const ARealSegment& other, double tol = kDefaultTolerance) const;
    // Whether the ray from p towards increasing x crosses the segment: RayCode.
    int RayCrossing(const ARealPoint& p) const;
    // Length of the common part of two collinear segments.
    double OverlapLength(const ARealSegment& other) const;
    // 1 when P1 is not before P2 in (x, then y) order.
    int IsDescending() const;
    double SquaredLength() const;

private:
    double ResolveTolerance(double tol) const {
        return tol == kDefaultTolerance ? DefaultTolerance() : tol;
    }
    // The largest magnitude of the end points' coordinates.
    double Magnitude() const;
    // The segment with its coordinates multiplied by the factor.
    ARealSegment Scaled(double factor) const { return {x1_ * factor, y1_ * factor, x2_ * factor, y2_ * factor}; }
    // Intersect and ContainsPoint with the tolerance resolved, on
    // coordinates whose products stay finite.
    int IntersectWithin(const ARealSegment& other, double tol) const;
    int ContainsPointWithin(const ARealPoint& p, double tol) const;

    double x1_ = 0.0;
    double y1_ = 0.0;
    double x2_ = 0.0;
    double y2_ = 0.0;
    mutable std::uint32_t flags_ = 0;
    mutable double a_ = 0.0;
    mutable double b_ = 0.0;
    mutable double c_ = 0.0;
    mutable std::int32_t ixmin_ = 0;
    mutable std::int32_t ixmax_ = 0;
};
