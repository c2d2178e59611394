// The geometry's tolerances and exact predicates, in one place.
//
// Tolerances: the geometry compares lengths and coordinates with a relative
// tolerance of kRelativeTolerance times a length of the figure at hand (a
// segment's |dx| + |dy|, a polygon's width plus height), and coordinates with
// no natural scale with kAbsoluteTolerance.  Every algorithm takes its
// tolerances from here, so that two of them never disagree about whether a
// point is on a line.
//
// Predicates: the sign of an orientation determinant, decided exactly where
// rounding could make it wrong, so that all tests of one construction agree
// with each other.
#pragma once

#include <limits>

namespace geo {

// The relative tolerance of lengths and positions.
inline constexpr double kRelativeTolerance = 1e-6;
// The absolute tolerance of coordinates compared without a scale.
inline constexpr double kAbsoluteTolerance = 1e-6;

// How close, in both coordinates, a point must come to a mesh node to hit it:
// an absolute distance, so that a point is never taken for a node merely
// because the mesh is large.
inline constexpr double kNodeHitDistance = 1e-8;

// kRelativeTolerance of the given length.
constexpr double RelativeTolerance(double length) { return kRelativeTolerance * length; }

// How far beyond a query's box the candidate searches of the edge caches
// reach: twice the relative tolerance of the given length (the longest
// length whose tolerance a test there applies) plus the rounding of
// coordinates of the given magnitude.  No test accepts a contact farther
// out, so no edge outside the band can change an answer.
inline double CandidateMargin(double length, double magnitude) {
    return 2.0 * RelativeTolerance(length) + 16.0 * std::numeric_limits<double>::epsilon() * magnitude;
}

// a + b as the rounded sum s and the rounding error e: a + b = s + e exactly.
inline void TwoSum(double a, double b, double& s, double& e) {
    s = a + b;
    const double bv = s - a;
    const double av = s - bv;
    e = (a - av) + (b - bv);
}

// a * b as the rounded product p and the rounding error e (Dekker).
inline void TwoProduct(double a, double b, double& p, double& e) {
    constexpr double splitter = 134217729.0;  // 2^27 + 1
    p = a * b;
    const double ca = splitter * a;
    const double ahi = ca - (ca - a);
    const double alo = a - ahi;
    const double cb = splitter * b;
    const double bhi = cb - (cb - b);
    const double blo = b - bhi;
    e = alo * blo - (((p - ahi * bhi) - alo * bhi) - ahi * blo);
}

// The sign of (x2 - x1)(y0 - y1) - (x0 - x1)(y2 - y1) computed exactly;
// `rounded` is the answer for coordinates too large for exact arithmetic.
int ExactOrientationSign(double x1, double y1, double x2, double y2, double x0, double y0,
                         int rounded);

// Which side of the directed line from (x1, y1) to (x2, y2) the point
// (x0, y0) lies on: 1 left, -1 right, 0 on the line.  The products are
// compared in doubles as usual; only when they are too close for rounding
// to leave the answer in no doubt is the exact sign worked out.
inline int OrientationSign(double x1, double y1, double x2, double y2, double x0, double y0) {
    const double lhs = (x2 - x1) * (y0 - y1);
    const double rhs = (x0 - x1) * (y2 - y1);
    const double difference = lhs - rhs;
    const double bound = 4e-16 * ((lhs < 0 ? -lhs : lhs) + (rhs < 0 ? -rhs : rhs));
    if (difference > bound) return 1;
    if (-difference > bound) return -1;
    return ExactOrientationSign(x1, y1, x2, y2, x0, y0, (lhs > rhs) - (lhs < rhs));
}

}  // namespace geo
