/*
 * Decides how a segment lies to a point, a ray or another segment. Intersect and ContainsPoint
 * first resolve the tolerance, scale down very large coordinates and then leave the test to their
 * Within counterparts. The line tests share coefficients that EnsureLine caches in mutable fields,
 * so even const calls write to the segment, and threads sharing one need a lock. Normalising
 * replaces the raw coefficients until SetEnds clears the flags, so code reading them must cope
 * with either scale.
 */
#include "geometry/ARealSegment.h"
#include "geometry/Predicates.h"

#include <algorithm>
#include <cmath>

namespace {

// Whether two points lie within tol of each other on both axes (strict).
bool Within(double ax, double ay, double bx, double by, double tol) {
    return std::fabs(ax - bx) < tol && std::fabs(ay - by) < tol;
}

}  // namespace

double ARealSegment::DefaultTolerance() const {
    return geo::RelativeTolerance(std::fabs(x2_ - x1_) + std::fabs(y2_ - y1_));
}

void ARealSegment::EnsureLine(std::uint32_t bits) const {
    // Normalising needs all three coefficients.
    if ((bits & kNormalized) != 0) bits |= kLine;
    // Only fields without their bit are computed; recomputing a_ after normalising would mix a raw
    // coefficient with normalised ones.
    std::uint32_t missing = bits & ~flags_;
    if (missing == 0) return;
    if ((missing & kA) != 0) a_ = y2_ - y1_;
    if ((missing & kB) != 0) b_ = -(x2_ - x1_);
    if ((missing & kC) != 0) c_ = y1_ * x2_ - y2_ * x1_;
    if ((missing & kIntegerRange) != 0) {
        // The limit leaves room for the 1 added to the maximum, so the conversion to 32 bits
        // cannot overflow. Ends at x 0.5 and 2.25 give the range 0 to 3.
        constexpr double limit = 2147483646.0;
        if (std::fabs(x1_) < limit && std::fabs(x2_) < limit) {
            ixmin_ = static_cast<std::int32_t>(std::trunc(std::min(x1_, x2_)));
            ixmax_ = static_cast<std::int32_t>(std::trunc(std::max(x1_, x2_) + 1.0));
        } else {
            ixmin_ = -2147483647;
            ixmax_ = 2147483647;
        }
    }
    if ((missing & kNormalized) != 0) {
        double len = std::sqrt(a_ * a_ + b_ * b_);
        // A segment whose ends coincide has no direction; its coefficients stay 0 but still count
        // as normalised.
        if (len != 0.0) {
            a_ /= len;
            b_ /= len;
            c_ /= len;
        }
    }
    flags_ |= bits;
}

int ARealSegment::IsParallel(const ARealSegment& other, double tol) const {
    EnsureLine(kA | kB);
    other.EnsureLine(kA | kB);
    // With raw coefficients this is the sine of the angle between the lines times both lengths;
    // with both normalised it is the sine alone.
    double cross = a_ * other.b_ - other.a_ * b_;
    double t2 = tol * tol;
    return (-t2 < cross && cross < t2) ? 1 : 0;
}

int ARealSegment::CompareLines(const ARealSegment& other, double tol) const {
    if (IsParallel(other, tol) == 0) return 1;
    EnsureLine(kLine | kNormalized);
    other.EnsureLine(kLine | kNormalized);
    if (std::fabs(c_ - other.c_) < tol && std::fabs(a_ - other.a_) < tol &&
        std::fabs(b_ - other.b_) < tol) {
        return 2;
    }
    // The same line run the other way has all signs reversed: (0, 1) to (1, 1) gives (0, -1, 1),
    // and (1, 1) to (0, 1) gives (0, 1, -1).
    if (std::fabs(c_ + other.c_) < tol && std::fabs(a_ + other.a_) < tol &&
        std::fabs(b_ + other.b_) < tol) {
        return 2;
    }
    return 0;
}

double ARealSegment::LineValueAt(const ARealSegment& other) const {
    EnsureLine(kA | kB);
    double px = other.x1_;
    double py = other.y1_;
    double l = (y1_ - py) * (x2_ - px) - (y2_ - py) * (x1_ - px);
    // The divisor is 1 for raw coefficients and the segment's length for normalised ones, which
    // brings l to their scale: for (0, 0) to (3, 4) it is 4 / 0.8 = 5. Taking the larger
    // coefficient avoids dividing by zero.
    if (std::fabs(a_) < std::fabs(b_)) return l / ((x2_ - x1_) / -b_);
    if (a_ != 0.0) return l / ((y2_ - y1_) / a_);
    return l;
}

ARealPoint ARealSegment::LineIntersection(const ARealSegment& other) const {
    EnsureLine(kLine);
    other.EnsureLine(kLine);
    double det = a_ * other.b_ - other.a_ * b_;
    double f = other.LineValueAt(*this);
    if (det == 0.0) return {x1_ + f * b_, y1_ - f * a_};
    // Steps from the first end along the line's direction (b_, -a_). For (0, 0) to (4, 0) against
    // (1, -1) to (1, 1), f = -2, b_ = -4 and det = 8, so x = 1 and y = 0.
    return {x1_ + f * b_ / det, y1_ - f * a_ / det};
}

int ARealSegment::InExtent(const ARealPoint& p, double tol) const {
    return (std::min(x1_, x2_) - tol <= p.x && p.x <= std::max(x1_, x2_) + tol &&
            std::min(y1_, y2_) - tol <= p.y && p.y <= std::max(y1_, y2_) + tol)
               ? 1
               : 0;
}

double ARealSegment::DistanceToLine(const ARealPoint& p) const {
    EnsureLine(kLine | kNormalized);
    // The normalised (a_, b_) is a unit normal, so its product with the offset from the first end
    // is the distance; c_ is not needed.
    return std::fabs((p.x - x1_) * a_ + (p.y - y1_) * b_);
}

double ARealSegment::SquaredDistanceTo(const ARealPoint& p) const {
    double a = (p.x - x1_) * (p.x - x1_) + (p.y - y1_) * (p.y - y1_);
    double b = (p.x - x2_) * (p.x - x2_) + (p.y - y2_) * (p.y - y2_);
    double c = SquaredLength();
    // By the law of cosines a negative sum means that the point lies beyond an end, and the nearer
    // end counts. For (0, 0) to (4, 0) and the point (6, 1), a = 37, b = 5 and c = 16, so 16 + 5 -
    // 37 < 0 and the answer is 5.
    if (c <= 0.0 || c + b - a < 0.0 || c + a - b < 0.0) return a < b ? a : b;
    double d = DistanceToLine(p);
    return d * d;
}

double ARealSegment::Magnitude() const {
    return std::max(std::max(std::fabs(x1_), std::fabs(y1_)), std::max(std::fabs(x2_), std::fabs(y2_)));
}

int ARealSegment::ContainsPoint(const ARealPoint& p, double tol) const {
    tol = ResolveTolerance(tol);
    // Coordinates so large that the squares below would overflow are tested
    // scaled down, with the tolerance scaled alike.
    const double scale =
        geo::ProductSafeScale(std::max(Magnitude(), std::max(std::fabs(p.x), std::fabs(p.y))));
    if (scale != 1.0) return Scaled(scale).ContainsPointWithin(ARealPoint(p.x * scale, p.y * scale), tol * scale);
    return ContainsPointWithin(p, tol);
}

int ARealSegment::ContainsPointWithin(const ARealPoint& p, double tol) const {
    double t2 = tol * tol;
    double d = SquaredDistanceTo(p);
    return (-t2 < d && d < t2) ? 1 : 0;
}

int ARealSegment::Intersect(const ARealSegment& other, double tol) const {
    // Resolved before scaling, from this segment's own length and not the other's; IntersectWithin
    // takes tol as an absolute length.
    tol = ResolveTolerance(tol);
    // Coordinates so large that the lines' products would overflow (a
    // line's value times a coefficient grows with the cube of the size) are
    // tested scaled down by a power of two, with the tolerance scaled alike:
    // the answer is the one the unscaled test gives in exact arithmetic.
    const double scale = geo::ProductSafeScale(std::max(Magnitude(), other.Magnitude()));
    if (scale != 1.0) return Scaled(scale).IntersectWithin(other.Scaled(scale), tol * scale);
    return IntersectWithin(other, tol);
}

int ARealSegment::IntersectWithin(const ARealSegment& other, double tol) const {
    EnsureLine(kIntegerRange);
    other.EnsureLine(kIntegerRange);
    // A cheap rejection before any line is computed. Because ixmax_ carries an extra 1, it only
    // drops segments whose x ranges lie more than 1 apart.
    if (other.ixmax_ < ixmin_ || other.ixmin_ > ixmax_) return kNoContact;
    int lines = CompareLines(other, tol);
    if (lines == 0) return kNoContact;
    bool chained = Within(x2_, y2_, other.x1_, other.y1_, tol);
    if (lines == 2) {
        // Segments on one line are compared along a single axis; a nearly vertical one has almost
        // no x range, so y is used.
        bool alongY = std::fabs(x1_ - x2_) < tol;
        double t1 = alongY ? y1_ : x1_;
        double t2 = alongY ? y2_ : x2_;
        double o1 = alongY ? other.y1_ : other.x1_;
        double o2 = alongY ? other.y2_ : other.x2_;
        double loT = std::min(t1, t2);
        double hiT = std::max(t1, t2);
        double loO = std::min(o1, o2);
        double hiO = std::max(o1, o2);
        if (hiO < loT || loO > hiT) return kNoContact;
        if (std::fabs(loO - hiT) < tol || std::fabs(hiO - loT) < tol) {
            return chained ? kEndMeetsStart : kTouchAtEnd;
        }
        return kOverlap;
    }
    ARealPoint p = LineIntersection(other);
    // The lines meet somewhere even when the segments do not, so the point must lie in both
    // bounding boxes.
    if (InExtent(p, tol) == 0 || other.InExtent(p, tol) == 0) return kNoContact;
    if (Within(p.x, p.y, x1_, y1_, tol) || Within(p.x, p.y, x2_, y2_, tol) ||
        Within(p.x, p.y, other.x1_, other.y1_, tol) ||
        Within(p.x, p.y, other.x2_, other.y2_, tol)) {
        return chained ? kEndMeetsStart : kTouchAtEnd;
    }
    return kCross;
}

int ARealSegment::RayCrossing(const ARealPoint& p) const {
    double tol = DefaultTolerance();
    double ymin = std::min(y1_, y2_);
    double ymax = std::max(y1_, y2_);
    double xmin = std::min(x1_, x2_);
    double xmax = std::max(x1_, x2_);
    if (p.y + tol < ymin || p.y - tol > ymax || p.x - tol > xmax) return kRayMisses;
    // The lower end is left out and the upper one counted, so a ray through a shared vertex is not
    // counted twice: at y = 2, an edge from y 0 to 2 is crossed and the next, from 2 to 4, is
    // missed.
    if (p.x + tol < xmin) return (ymin < p.y && p.y <= ymax) ? kRayCrosses : kRayMisses;
    if (ymin == ymax) return kRayOnSegment;
    if (p.y == ymin) return kRayMisses;
    if (ContainsPoint(p, kDefaultTolerance) != 0) return kRayOnSegment;
    // Level with the segment's band but beyond an end: the line goes on
    // there, the segment does not (a point near that end was caught above).
    if (p.y < ymin || p.y > ymax) return kRayMisses;
    // The line's x at the point's level, from the first end: the same as
    // (-B * y - C) / A in exact arithmetic, but without products of absolute
    // coordinates, which at map coordinates lose the tolerance to rounding.
    double xl = x1_ + (p.y - y1_) * ((x2_ - x1_) / (y2_ - y1_));
    if (std::fabs(xl - p.x) < tol) return kRayOnSegment;
    if (xl < p.x) return kRayMisses;
    return kRayCrosses;
}

double ARealSegment::OverlapLength(const ARealSegment& other) const {
    ARealPoint held[4];
    int count = 0;
    if (InExtent(other.P1(), geo::kAbsoluteTolerance) != 0) held[count++] = other.P1();
    if (InExtent(other.P2(), geo::kAbsoluteTolerance) != 0) held[count++] = other.P2();
    if (other.InExtent(P1(), geo::kAbsoluteTolerance) != 0) held[count++] = P1();
    if (other.InExtent(P2(), geo::kAbsoluteTolerance) != 0) held[count++] = P2();
    if (count < 2) return 0.0;
    return std::sqrt(held[0].SquaredDistance(held[1]));
}

int ARealSegment::IsDescending() const {
    // Ends that coincide also give 1, because the y comparison admits equality.
    return (x1_ > x2_ || (x1_ == x2_ && y1_ >= y2_)) ? 1 : 0;
}

double ARealSegment::SquaredLength() const {
    return (x2_ - x1_) * (x2_ - x1_) + (y2_ - y1_) * (y2_ - y1_);
}
