// The geometry's tolerances and exact predicates, in one place.
//
// Tolerances: the geometry compares lengths and coordinates with a relative
// tolerance of kRelativeTolerance times a length of the figure at hand (a
// segment's |dx| + |dy|, a polygon's width plus height), and coordinates with
// no natural scale with kAbsoluteTolerance.  Every algorithm takes its
// tolerances from here, so that two of them never disagree about whether a
// point is on a line.
//
// Predicates: the signs of the orientation and in-circle determinants,
// decided in doubles where rounding cannot change them and exactly
// otherwise, for every finite coordinate, so that all tests of one
// construction agree with each other.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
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

// The largest magnitude of a coordinate that a project keeps: a quarter of
// the largest double, so that the width and height between any two such
// coordinates, the extent of any set of them and a width plus a height are
// all finite numbers.  A coordinate beyond it (or not a number) makes a
// project that cannot be saved and opened again, and imports refuse it.
inline constexpr double kLargestCoordinate = std::numeric_limits<double>::max() / 4.0;

// Whether the coordinate lies within the coordinates a project keeps (false
// for NaN and the infinities).
inline bool IsStorableCoordinate(double c) { return std::fabs(c) <= kLargestCoordinate; }

// The largest magnitude of coordinates that the segment tests take as they
// are: products of three of their differences (a line's value at a point
// times a coefficient) stay finite.  Larger ones are first scaled down by
// a power of two, which changes no digit and no relative tolerance.
inline constexpr double kProductSafeMagnitude = 0x1p256;

// The power of two that brings the given magnitude below
// kProductSafeMagnitude; 1 for magnitudes below it, infinite ones and NaN.
inline double ProductSafeScale(double magnitude) {
    if (!(magnitude >= kProductSafeMagnitude) || !std::isfinite(magnitude)) return 1.0;
    return std::ldexp(1.0, std::ilogb(kProductSafeMagnitude) - 1 - std::ilogb(magnitude));
}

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

// Whether every rounding of a filter of the given degree (the degree of its
// polynomial in coordinate differences) stays relative: a difference d that
// is 0 or lies well inside the range of doubles keeps products of `degree`
// such differences away from underflow and overflow.  Outside it, and for
// non-numbers, the in-circle filter leaves the decision to the exact sign.
inline bool InFilterRange(double d, int degree) {
    const double limit = degree <= 2 ? 0x1p480 : 0x1p240;
    const double a = std::fabs(d);
    return a < limit && (a * limit > 1.0 || a == 0.0);
}

// Relative error bounds of the double-precision filters below, as fractions
// of the sum of the absolute values of their terms.
inline constexpr double kOrientationErrorBound = 3.3306690738754716e-16;  // (3 + 16u) u
inline constexpr double kInCircleErrorBound = 1.1102230246251577e-15;     // (10 + 96u) u
// The sign of a sum of products of two differences, a + b with a = p q.
inline constexpr double kProductSumErrorBound = 6.6613381477509392e-16;  // 6 u
// The sign of s1 c2 + c1 s2, each of s and c such a sum of two products.
inline constexpr double kAngleSumErrorBound = 1.7763568394002505e-15;    // 16 u
// What products below the normal range lose, per unit of the magnitudes
// they are multiplied by (with 1 added to those magnitudes): a few times
// the smallest subnormal, scaled up so that the bound itself never
// underflows.
inline constexpr double kUnderflowErrorBound = 0x1p-1000;

// The sign of (x2 - x1)(y0 - y1) - (x0 - x1)(y2 - y1), computed exactly for
// all finite doubles; `rounded` is the answer when a coordinate is infinite
// or not a number.
int ExactOrientationSign(double x1, double y1, double x2, double y2, double x0, double y0,
                         int rounded);
// The same sign by the general sum of exact products, which
// ExactOrientationSign spares coordinates whose differences are small
// integers times a common power of two.
int ExactOrientationSignOfTerms(double x1, double y1, double x2, double y2, double x0, double y0,
                                int rounded);

// Which side of the directed line from (x1, y1) to (x2, y2) the point
// (x0, y0) lies on: 1 left, -1 right, 0 on the line.  The products are
// compared in doubles as usual; only when they are too close for rounding
// to leave the answer in no doubt is the exact sign worked out.
inline int OrientationSign(double x1, double y1, double x2, double y2, double x0, double y0) {
    const double lhs = (x2 - x1) * (y0 - y1);
    const double rhs = (x0 - x1) * (y2 - y1);
    const double difference = lhs - rhs;
    // An overflow makes the bound infinite or not a number, which decides
    // nothing.
    const double bound = kOrientationErrorBound * (std::fabs(lhs) + std::fabs(rhs)) +
                         kUnderflowErrorBound;
    if (difference > bound) return 1;
    if (-difference > bound) return -1;
    return ExactOrientationSign(x1, y1, x2, y2, x0, y0, 0);
}

// Where the point (x, y) lies with respect to the region that the edges
// from point(i - 1) to point(i), i = 1 ... n - 1, bound (a ring whose last
// point repeats its first): 1 inside, 0 on an edge, -1 outside, by the
// even-odd rule, decided exactly for all finite coordinates.  point(i)
// gives the i-th point, with x and y.  A ray from the point towards +x
// crosses an edge that spans the point's height (half-open, so that a
// vertex on the ray counts once) where the point lies on the side of the
// edge that faces -x.
template <class PointAt>
int PointInRingSign(std::size_t n, const PointAt& point, double x, double y) {
    bool inside = false;
    for (std::size_t i = 1; i < n; ++i) {
        const auto a = point(i - 1);
        const auto b = point(i);
        if ((a.y > y) != (b.y > y)) {
            const int side = OrientationSign(a.x, a.y, b.x, b.y, x, y);
            if (side == 0) return 0;
            if ((b.y > a.y) == (side > 0)) inside = !inside;
        } else if ((a.y == y || b.y == y) && x >= std::min(a.x, b.x) && x <= std::max(a.x, b.x) &&
                   OrientationSign(a.x, a.y, b.x, b.y, x, y) == 0) {
            // An end of the edge, or a point along a level edge.
            return 0;
        }
    }
    return inside ? 1 : -1;
}

// The sign of (x2 - x1)(x0 - x1) + (y2 - y1)(y0 - y1), exactly for all
// finite doubles; 0 when a coordinate is infinite or not a number.
int ExactDotProductSign(double x1, double y1, double x2, double y2, double x0, double y0);

// The sign of the scalar product of the vectors from (x1, y1) to (x2, y2)
// and to (x0, y0): 1 for an acute angle at (x1, y1), 0 for a right one (or
// a zero vector), -1 for an obtuse one.
inline int DotProductSign(double x1, double y1, double x2, double y2, double x0, double y0) {
    const double px = (x2 - x1) * (x0 - x1);
    const double py = (y2 - y1) * (y0 - y1);
    const double sum = px + py;
    const double bound =
        kProductSumErrorBound * (std::fabs(px) + std::fabs(py)) + kUnderflowErrorBound;
    if (sum > bound) return 1;
    if (-sum > bound) return -1;
    return ExactDotProductSign(x1, y1, x2, y2, x0, y0);
}

// Where (dx, dy) lies with respect to the circle through (ax, ay), (bx, by)
// and (cx, cy), taken counter-clockwise: 1 strictly inside, 0 on it, -1
// strictly outside (the signs swap for a clockwise triangle; for three
// points on a line the answer is the side of that line, as for a circle
// through a point at infinity).  Exact for all finite doubles; 0 when a
// coordinate is infinite or not a number.
int ExactInCircleSign(double ax, double ay, double bx, double by, double cx, double cy, double dx,
                      double dy);
// The same sign by the general sum of exact products, which
// ExactInCircleSign spares coordinates whose differences are small
// integers times a common power of two.
int ExactInCircleSignOfTerms(double ax, double ay, double bx, double by, double cx, double cy, double dx,
                             double dy);

// The sign of the in-circle determinant of the differences from d where
// doubles leave it in no doubt, else 0.  Valid only for differences that
// pass InFilterRange(difference, 4).
inline int InCircleDeterminantSign(double adx, double ady, double bdx, double bdy, double cdx, double cdy) {
    const double bdxcdy = bdx * cdy;
    const double cdxbdy = cdx * bdy;
    const double cdxady = cdx * ady;
    const double adxcdy = adx * cdy;
    const double adxbdy = adx * bdy;
    const double bdxady = bdx * ady;
    const double alift = adx * adx + ady * ady;
    const double blift = bdx * bdx + bdy * bdy;
    const double clift = cdx * cdx + cdy * cdy;
    const double det = alift * (bdxcdy - cdxbdy) + blift * (cdxady - adxcdy) + clift * (adxbdy - bdxady);
    auto abs = [](double v) { return std::fabs(v); };
    const double permanent = (abs(bdxcdy) + abs(cdxbdy)) * alift + (abs(cdxady) + abs(adxcdy)) * blift +
                             (abs(adxbdy) + abs(bdxady)) * clift;
    const double bound = kInCircleErrorBound * permanent;
    if (det > bound) return 1;
    if (-det > bound) return -1;
    return 0;
}

// The sign of ExactInCircleSign where the determinant in doubles leaves it
// in no doubt, else 0.
inline int FilteredInCircleSign(double ax, double ay, double bx, double by, double cx, double cy, double dx,
                                double dy) {
    const double adx = ax - dx;
    const double ady = ay - dy;
    const double bdx = bx - dx;
    const double bdy = by - dy;
    const double cdx = cx - dx;
    const double cdy = cy - dy;
    if (InFilterRange(adx, 4) && InFilterRange(ady, 4) && InFilterRange(bdx, 4) &&
        InFilterRange(bdy, 4) && InFilterRange(cdx, 4) && InFilterRange(cdy, 4)) {
        return InCircleDeterminantSign(adx, ady, bdx, bdy, cdx, cdy);
    }
    return 0;
}

// Whether a coordinate keeps its differences with every other such
// coordinate within the in-circle filter's range: 0, or a magnitude from
// 2^-150 to 2^200 (a nonzero difference is then a multiple of 2^-202 and
// below 2^201, and passes InFilterRange(difference, 4)).
inline bool InInCircleFilterRange(double c) {
    const double a = std::fabs(c);
    return a == 0.0 || (a >= 0x1p-150 && a <= 0x1p200);
}

// ExactInCircleSign, decided in doubles wherever rounding cannot change the
// sign.
inline int InCircleSign(double ax, double ay, double bx, double by, double cx, double cy, double dx,
                        double dy) {
    const int sign = FilteredInCircleSign(ax, ay, bx, by, cx, cy, dx, dy);
    return sign != 0 ? sign : ExactInCircleSign(ax, ay, bx, by, cx, cy, dx, dy);
}

// For the arc from a to b between the counter-clockwise triangles (a, b, c)
// and (b, a, d) (or the second flat, d on the arc): where d lies with
// respect to the circle through a, b and c, told from the angles at c and d
// that face the arc (d lies inside exactly when they add up to more than
// 180 degrees).  1 inside, -1 outside, 0 where rounding leaves it in doubt.
// The arguments are the differences a - c, b - c, b - d and a - d.
inline int AngleSumInCircleSign(double xca, double yca, double xcb, double ycb, double xdb, double ydb,
                                double xda, double yda) {
    auto abs = [](double v) { return std::fabs(v); };
    // The cosines and sines of the two angles, times the lengths of their
    // sides.
    const double cx1 = xca * xcb;
    const double cy1 = yca * ycb;
    const double cx2 = xdb * xda;
    const double cy2 = ydb * yda;
    const double cos1 = cx1 + cy1;
    const double cos2 = cx2 + cy2;
    const double sizeC1 = abs(cx1) + abs(cy1);
    const double sizeC2 = abs(cx2) + abs(cy2);
    const double boundC1 = kProductSumErrorBound * sizeC1 + kUnderflowErrorBound;
    const double boundC2 = kProductSumErrorBound * sizeC2 + kUnderflowErrorBound;
    // Two acute angles add up to less than 180 degrees, two obtuse ones to
    // more: the common cases, decided without the sines.
    if (cos1 > boundC1 && cos2 > boundC2) return -1;
    if (cos1 < -boundC1 && cos2 < -boundC2) return 1;
    const double s1 = xca * ycb;
    const double t1 = xcb * yca;
    const double s2 = xdb * yda;
    const double t2 = xda * ydb;
    // The sine of the sum, sin1 cos2 + cos1 sin2 with the lengths multiplied
    // out: negative beyond 180 degrees.
    const double sine = (s1 - t1) * cos2 + cos1 * (s2 - t2);
    const double sizeS1 = abs(s1) + abs(t1);
    const double sizeS2 = abs(s2) + abs(t2);
    // Relative rounding, and what products that fall below the normal range
    // may lose; an overflow makes the bound infinite or not a number, which
    // decides nothing.
    const double bound = kAngleSumErrorBound * (sizeS1 * sizeC2 + sizeC1 * sizeS2) +
                         kUnderflowErrorBound * (sizeS1 + sizeC2 + sizeC1 + sizeS2 + 1.0);
    if (sine > bound) return -1;
    if (sine < -bound) return 1;
    return 0;
}

// For the arc from a to b between the counter-clockwise triangles (a, b, c)
// and (b, a, d): where d lies with respect to the circle through a, b and
// c, as ExactInCircleSign.  Where the determinant leaves it in doubt, it
// is worked out from the angles (AngleSumInCircleSign), which long thin
// triangles leave in no doubt far more often; exactly where rounding could
// change the sign.
// With inRange, every coordinate passes InInCircleFilterRange, and the
// determinant skips the check of its differences.
inline int QuadInCircleSign(double ax, double ay, double bx, double by, double cx, double cy, double dx,
                            double dy, bool inRange = false) {
    int sign = inRange ? InCircleDeterminantSign(ax - dx, ay - dy, bx - dx, by - dy, cx - dx, cy - dy)
                       : FilteredInCircleSign(ax, ay, bx, by, cx, cy, dx, dy);
    if (sign != 0) return sign;
    sign = AngleSumInCircleSign(ax - cx, ay - cy, bx - cx, by - cy, bx - dx, by - dy, ax - dx, ay - dy);
    return sign != 0 ? sign : ExactInCircleSign(ax, ay, bx, by, cx, cy, dx, dy);
}

// Whether the polygon through the corners, closed, turns the given way at
// every corner, strictly (1 counter-clockwise, -1 clockwise), by the exact
// orientation sign; a straight corner turns neither way.  For a triangle or
// a quadrilateral this is what makes it a valid element: three or four
// turns one way make one full turn, so the outline is simple and strictly
// convex.  Point has x and y.
template <class Point, std::size_t N>
bool TurnsStrictly(const std::array<Point, N>& corners, int turn) {
    for (std::size_t i = 0; i < N; ++i) {
        const Point& previous = corners[(i + N - 1) % N];
        const Point& at = corners[i];
        const Point& next = corners[(i + 1) % N];
        if (OrientationSign(previous.x, previous.y, at.x, at.y, next.x, next.y) != turn) return false;
    }
    return true;
}

// A quadrilateral is a valid element for a solver only when its Jacobian
// stays away from zero at every corner: no corner is nearly straight and no
// edge nearly vanishes beside the others (such a quadrilateral is a
// triangle with a node doubled or laid on one of its sides).
// How many degrees every inner angle of a valid quadrilateral stays below
// 180.
inline constexpr double kLeastQuadrilateralTurn = 1.0;
// tan(kLeastQuadrilateralTurn degrees).
inline constexpr double kLeastQuadrilateralTurnTangent = 0.017455064928217585;
// The shortest edge of a valid quadrilateral as a share of its longest.
inline constexpr double kShortestQuadrilateralEdge = 0.01;

// Whether the corner at (x, y), between the corner before it (px, py) and
// the one after it (nx, ny) of a polygon turning the given way (1
// counter-clockwise, -1 clockwise), turns that way by at least
// kLeastQuadrilateralTurn degrees: its inner angle lies strictly between 0
// and 180 - kLeastQuadrilateralTurn.  Decided by the angle, whose rounding
// stays far below that margin, not by the sign of a rounded product.
inline bool TurnsClearly(double px, double py, double x, double y, double nx, double ny, int turn) {
    const double ux = nx - x;
    const double uy = ny - y;
    const double vx = px - x;
    const double vy = py - y;
    const double cross = turn * (ux * vy - uy * vx);
    const double dot = ux * vx + uy * vy;
    return cross > 0.0 && (dot >= 0.0 || cross > kLeastQuadrilateralTurnTangent * -dot);
}

// Whether the four corners make a valid quadrilateral element turning the
// given way (1 counter-clockwise, -1 clockwise): every corner turns clearly
// (TurnsClearly) and no edge is shorter than kShortestQuadrilateralEdge of
// the longest.  Point has x and y.
template <class Point>
bool IsValidQuadrilateral(const std::array<Point, 4>& q, int turn) {
    double shortest = std::numeric_limits<double>::infinity();
    double longest = 0.0;
    for (std::size_t i = 0; i < 4; ++i) {
        const Point& previous = q[(i + 3) % 4];
        const Point& at = q[i];
        const Point& next = q[(i + 1) % 4];
        if (!TurnsClearly(previous.x, previous.y, at.x, at.y, next.x, next.y, turn)) return false;
        const double dx = next.x - at.x;
        const double dy = next.y - at.y;
        const double squared = dx * dx + dy * dy;
        shortest = std::min(shortest, squared);
        longest = std::max(longest, squared);
    }
    return shortest >= kShortestQuadrilateralEdge * kShortestQuadrilateralEdge * longest;
}

}  // namespace geo
