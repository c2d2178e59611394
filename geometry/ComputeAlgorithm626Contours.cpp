#include "geometry/ComputeAlgorithm626Contours.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstddef>
#include <limits>
#include <map>
#include <memory>
#include <new>
#include <tuple>
#include <vector>

#include "geometry/AContourPieceCollector.h"
#include "geometry/AkimaDerivatives.h"
#include "geometry/ContourSourceTopology.h"
#include "geometry/JoinContourPieces.h"
#include "geometry/QuadraticFitDerivatives.h"
#include "geometry/TriangleNeighbourhood.h"
#include "geometry/XValueFilter.h"
#include "kit/core/ptr.h"

namespace {

// Plotting scale and resolution: the smallest distance between two reported
// points of a piece.
constexpr double kPlotScale = 1.0;
constexpr double kMinPlotDistance = 0.02;
// Steps one piece may take, and more in a long narrow triangle, whose
// steps are short for its length: this many per length over height.
constexpr std::int32_t kMaxStepsPerPiece = 500;
constexpr double kStepsPerElongation = 25;
// A triangle whose smallest height is below this share of its longest side
// is too narrow for a walk to follow the quintic across it: its crossings
// are joined by straight lines, which keep every level's lines apart.
constexpr double kNarrowTriangle = 0.01;
// A root search that has not converged after this many steps takes its
// midpoint (the tolerance may lie below the spacing of doubles).
constexpr int kMaxRootSteps = 200;

// What EvaluateContourPolynomial evaluates.
enum Selector : int {
    kFourthSideDerivative = 1,
    kThirdSideDerivative = 2,
    kSecondSideDerivative = 3,
    kFirstSideDerivative = 4,
    kSideQuintic = 5,
    kInteriorQuintic = 6,
};

class EdgeQuintic;

// A line that ends on a side bordering slivers, to go on to the hull side
// beyond them: where it ends, the crossing, its level, the hull side's
// nodes and the direction of the level line there.
struct AHullExtension {
    ARealPoint at;
    AContourCrossing named;
    std::int32_t level;
    std::int32_t hullA, hullB;
    double dx, dy;
};

// The working state of one triangle's contouring, as the published routine
// keeps it in common blocks; arrays indexed from 1.
class TriangleContourTracer {
public:
    TriangleContourTracer(const double x[], const double y[], const double z[], const double pdd[],
                          const std::uint8_t hullSides[], AContourPieceCollector* collector,
                          const std::int32_t hullBeyond[] = nullptr,
                          std::vector<AHullExtension>* extensions = nullptr)
        : xd_(x - 1),
          yd_(y - 1),
          zd_(z - 1),
          pdd_(pdd - 1),
          hullSides_(hullSides),
          hullBeyond_(hullBeyond),
          extensions_(extensions),
          collector_(collector) {}

    void Trace(const std::int32_t ipt[], std::int32_t it, const double cn[], std::int32_t nc);
    // The value of triangle it's quintic at (px, py).
    double ValueAt(const std::int32_t ipt[], std::int32_t it, double px, double py);

private:
    void LoadTriangle(const std::int32_t ipt[], std::int32_t it);
    void TriangleQuinticCoefficients(const std::int32_t ipt[], std::int32_t it);
    void TriangleInteriorCoefficients();
    void MakeHullSidesCubic();
    void JoinCrossingsStraight(const int nz[4], double tzr[6][4], const ARealPoint at[6][4],
                               const AContourCrossing named[6][4], const EdgeQuintic edge[4],
                               const bool reversed[4], double level);
    void ExtendToHull(const ARealPoint& at, const AContourCrossing& named, std::int32_t level,
                      const std::int32_t hullSide[2]);
    double EvaluateContourPolynomial(double t) const;
    double FindRootInInterval(double ta, double tb, double f1, double f2, double er) const;
    void Plot(double x, double y, std::int32_t pen) { collector_->PlotContourPoint(x, y, pen); }

    const double* xd_;
    const double* yd_;
    const double* zd_;
    const double* pdd_;
    // Per triangle, the sides on the hull (HullSideBit of the corner
    // opposite), or none.
    const std::uint8_t* hullSides_;
    // Per triangle, for each side the hull side beyond the slivers that
    // border it (AHullSlivers::hullBeyond), or none.
    const std::int32_t* hullBeyond_;
    std::vector<AHullExtension>* extensions_;
    // The current triangle's.
    std::uint8_t hull_ = 0;
    // Where pieces go; none when only evaluating.
    AContourPieceCollector* collector_;

    // The triangle: corners, values less their mean, sides (side 1 from
    // corner 3 to 2, side 2 from 3 to 1, side 3 from 1 to 2).
    double x_[4] = {}, y_[4] = {}, z_[4] = {}, zs_ = 0;
    double dx_[4] = {}, dy_[4] = {}, dx2_[4] = {}, dy2_[4] = {}, sl_[4] = {}, sl2_[4] = {};
    // Derivatives in the directions u (corner 3 to 1), v (3 to 2), w (1 to 2).
    double zt_[4][4] = {}, ztt_[4][4] = {}, zuv_[4] = {};
    double ap_ = 0, bp_ = 0, cp_ = 0, dp_ = 0;
    // Coefficients of the side quintics and their derivatives, and of the
    // quintic inside (p_ij of u^i v^j).
    double p0_[4] = {}, p1_[4] = {}, p2_[4] = {}, p3_[4] = {}, p4_[4] = {}, p5_[4] = {};
    double q0_[4] = {}, q1_[4] = {}, q2_[4] = {}, q3_[4] = {}, q4_[4] = {};
    double r0_[4] = {}, r1_[4] = {}, r2_[4] = {}, r3_[4] = {};
    double s0_[4] = {}, s1_[4] = {}, s2_[4] = {};
    double t0_[4] = {}, t1_[4] = {};
    double p11_ = 0, p12_ = 0, p13_ = 0, p14_ = 0, p21_ = 0, p22_ = 0, p23_ = 0, p31_ = 0, p32_ = 0, p41_ = 0;
    // The evaluation's selector, side, line (through (xx4f, yy4f), normal
    // direction (cor, sir)) and level.
    int kk_ = kSideQuintic;
    int kse_ = 1;
    double xx4f_ = 0, yy4f_ = 0, sir_ = 0, cor_ = 0, cl_ = 0;
};

// The corners of side j: from np1 to np2.
void SideCorners(int j, int& np1, int& np2) {
    np1 = j == 3 ? 1 : 3;
    np2 = j == 2 ? 1 : 2;
}

void TriangleContourTracer::TriangleQuinticCoefficients(const std::int32_t ipt[], std::int32_t it) {
    const std::int32_t* corners = ipt - 1 + 3 * (it - 1);
    double pd[6][4];
    for (int k = 1; k <= 3; ++k) {
        const std::int32_t node = corners[k];
        for (int d = 1; d <= 5; ++d) pd[d][k] = pdd_[5 * (node - 1) + d];
    }
    // From x-y to u-v.
    const double ad = dx_[2] * dy_[1];
    const double bc = dx_[1] * dy_[2];
    const double dlt = ad - bc;
    ap_ = dy_[1] / dlt;
    bp_ = -dx_[1] / dlt;
    cp_ = -dy_[2] / dlt;
    dp_ = dx_[2] / dlt;
    const double ab = dx_[2] * dx_[1];
    const double adbc = ad + bc;
    const double cd = dy_[1] * dy_[2];
    const double dxdy1 = 2 * dx_[1] * dy_[1];
    const double dxdy2 = 2 * dx_[2] * dy_[2];
    const double dxdy3 = 2 * dx_[3] * dy_[3];
    for (int k = 1; k <= 3; ++k) {
        zt_[1][k] = dx_[2] * pd[1][k] + dy_[2] * pd[2][k];
        zt_[2][k] = dx_[1] * pd[1][k] + dy_[1] * pd[2][k];
        ztt_[1][k] = dx2_[2] * pd[3][k] + dxdy2 * pd[4][k] + dy2_[2] * pd[5][k];
        zuv_[k] = ab * pd[3][k] + adbc * pd[4][k] + cd * pd[5][k];
        ztt_[2][k] = dx2_[1] * pd[3][k] + dxdy1 * pd[4][k] + dy2_[1] * pd[5][k];
    }
    for (int k = 1; k <= 2; ++k) {
        zt_[3][k] = dx_[3] * pd[1][k] + dy_[3] * pd[2][k];
        ztt_[3][k] = dx2_[3] * pd[3][k] + dxdy3 * pd[4][k] + dy2_[3] * pd[5][k];
    }
    MakeHullSidesCubic();
    // The quintic along each side, parameter 0 to 1 from np1 to np2.
    for (int j = 1; j <= 3; ++j) {
        int np1 = 0, np2 = 0;
        SideCorners(j, np1, np2);
        const int iv = j == 3 ? 3 : np2;
        p0_[j] = z_[np1];
        p1_[j] = zt_[iv][np1];
        p2_[j] = 0.5 * ztt_[iv][np1];
        const double h1 = z_[np2] - p0_[j] - p1_[j] - p2_[j];
        const double h2 = zt_[iv][np2] - p1_[j] - ztt_[iv][np1];
        const double h3 = ztt_[iv][np2] - ztt_[iv][np1];
        p3_[j] = 10 * h1 - 4 * h2 + 0.5 * h3;
        p4_[j] = -15 * h1 + 7 * h2 - h3;
        p5_[j] = 6 * h1 - 3 * h2 + 0.5 * h3;
        q0_[j] = p1_[j];
        q1_[j] = 2 * p2_[j];
        q2_[j] = 3 * p3_[j];
        q3_[j] = 4 * p4_[j];
        q4_[j] = 5 * p5_[j];
        r0_[j] = q1_[j];
        r1_[j] = 2 * q2_[j];
        r2_[j] = 3 * q3_[j];
        r3_[j] = 4 * q4_[j];
        s0_[j] = r1_[j];
        s1_[j] = 2 * r2_[j];
        s2_[j] = 3 * r3_[j];
        t0_[j] = s1_[j];
        t1_[j] = 2 * s2_[j];
    }
}

// Along a side on the hull the quintic through the nodes' second
// derivatives swings where the side is long for the field (a side of one
// triangle may span much of the data): there the second derivatives along
// the side are those of the cubic through the two nodes' values and slopes,
// so the side's values are a cubic's.  At each end only the second
// derivative along the hull side changes; the one along the corner's other
// side and the mixed one of the two sides stay, so the value and the slope
// across every side shared with another triangle stay, and the surface
// stays C1.  With u = corner 3 to 1, v = corner 3 to 2 and w = v - u, a
// change D of the second derivative along one side at a corner changes
// those along u, v and w and the mixed u-v one as below.
void TriangleContourTracer::MakeHullSidesCubic() {
    if (hull_ == 0) return;
    double change[4][4] = {};  // [side][corner]
    for (int side = 1; side <= 3; ++side) {
        if ((hull_ & (1u << (side - 1))) == 0) continue;
        int np1 = 0, np2 = 0;
        SideCorners(side, np1, np2);
        const int direction = side == 1 ? 2 : side == 2 ? 1 : 3;
        const double rise = z_[np2] - z_[np1];
        const double m0 = zt_[direction][np1];
        const double m1 = zt_[direction][np2];
        change[side][np1] = 6 * rise - 4 * m0 - 2 * m1 - ztt_[direction][np1];
        change[side][np2] = -6 * rise + 2 * m0 + 4 * m1 - ztt_[direction][np2];
    }
    // Side 1 (v) at corner 3, the other side there u.
    ztt_[2][3] += change[1][3];
    // Side 1 at corner 2, the other side w: u = v - w.
    ztt_[2][2] += change[1][2];
    ztt_[1][2] += change[1][2];
    zuv_[2] += change[1][2];
    // Side 2 (u) at corner 3, the other side v.
    ztt_[1][3] += change[2][3];
    // Side 2 at corner 1, the other side w: v = u + w.
    ztt_[1][1] += change[2][1];
    ztt_[2][1] += change[2][1];
    zuv_[1] += change[2][1];
    // Side 3 (w) at corner 1, the other side u: v = u + w.
    ztt_[3][1] += change[3][1];
    ztt_[2][1] += change[3][1];
    // Side 3 at corner 2, the other side v: u = v - w.
    ztt_[3][2] += change[3][2];
    ztt_[1][2] += change[3][2];
}

// The mixed coefficients of the quintic inside, fixed by the C1 condition
// across the sides.
void TriangleContourTracer::TriangleInteriorCoefficients() {
    p14_ = p5_[1] * (2.5 * (sl2_[2] - sl2_[3]) / sl2_[1] + 2.5);
    p41_ = p5_[2] * (2.5 * (sl2_[1] - sl2_[3]) / sl2_[2] + 2.5);
    p11_ = zuv_[3];
    double h1 = zt_[2][1] - p1_[1] - p11_ - p41_;
    double h2 = zuv_[1] - p11_ - 4 * p41_;
    p21_ = 3 * h1 - h2;
    p31_ = -2 * h1 + h2;
    h1 = zt_[1][2] - p1_[2] - p11_ - p14_;
    h2 = zuv_[2] - p11_ - 4 * p14_;
    p12_ = 3 * h1 - h2;
    p13_ = -2 * h1 + h2;
    h1 = 0.5 * ztt_[2][1] - p2_[1] - p12_;
    h2 = 0.5 * ztt_[1][2] - p2_[2] - p21_;
    const double e1 = 2.5 * (sl2_[2] - sl2_[1]) / sl2_[3] + 2.5;
    const double g1 = 3 - e1;
    const double g2 = -2 + e1;
    const double g3 = e1 * (p5_[1] - p5_[2] + p41_ - p14_) + p14_ - 4 * p41_ + 5 * p5_[2];
    p22_ = g1 * h1 + g2 * h2 + g3;
    p32_ = h1 - p22_;
    p23_ = h2 - p22_;
}

double TriangleContourTracer::EvaluateContourPolynomial(double t) const {
    const int k = kse_;
    switch (kk_) {
        case kFourthSideDerivative:
            return t0_[k] + t * t1_[k];
        case kThirdSideDerivative:
            return s0_[k] + t * (s1_[k] + t * s2_[k]);
        case kSecondSideDerivative:
            return r0_[k] + t * (r1_[k] + t * (r2_[k] + t * r3_[k]));
        case kFirstSideDerivative:
            return q0_[k] + t * (q1_[k] + t * (q2_[k] + t * (q3_[k] + t * q4_[k])));
        case kSideQuintic:
            return p0_[k] + t * (p1_[k] + t * (p2_[k] + t * (p3_[k] + t * (p4_[k] + t * p5_[k])))) - cl_;
        default: {
            const double xx4 = xx4f_ + cor_ * t;
            const double yy4 = yy4f_ + sir_ * t;
            const double u = ap_ * xx4 + bp_ * yy4;
            const double v = cp_ * xx4 + dp_ * yy4;
            const double h0 = p0_[1] + v * (p1_[1] + v * (p2_[1] + v * (p3_[1] + v * (p4_[1] + v * p5_[1]))));
            const double h1 = p1_[2] + v * (p11_ + v * (p12_ + v * (p13_ + v * p14_)));
            const double h2 = p2_[2] + v * (p21_ + v * (p22_ + v * p23_));
            const double h3 = p3_[2] + v * (p31_ + v * p32_);
            const double h4 = p4_[2] + v * p41_;
            return h0 + u * (h1 + u * (h2 + u * (h3 + u * (h4 + u * p5_[2])))) - cl_;
        }
    }
}

// A root of f between ta and tb, where it takes the values f1 and f2 of
// opposite signs: regula falsi steps of at least er, falling back on the
// midpoint, until the bracket is within er.
template <class Function>
double FindRoot(const Function& f, double ta, double tb, double f1, double f2, double er) {
    double b = tb;
    double fb = f2;
    double c = ta;
    double fc = f1;
    double s = c;
    double fs = fc;
    for (int step = 0;; ++step) {
        const double h = 0.5 * (b + c);
        if (std::abs(h - b) <= er || step == kMaxRootSteps) return h;
        double y, fy, g, fg;
        if (std::abs(fc) < std::abs(fb)) {
            y = b;
            fy = fb;
            g = b;
            fg = fb;
            s = c;
            fs = fc;
        } else {
            y = s;
            fy = fs;
            g = c;
            fg = fc;
            s = b;
            fs = fb;
        }
        if (fy == fs) {
            b = h;
        } else {
            double e = (s * fy - y * fs) / (fy - fs);
            if (std::abs(e - s) <= er) e = s + TransferSign(er, g - s);
            b = (e - h) * (s - e) < 0 ? h : e;
        }
        fb = f(b);
        if (fg * fb >= 0) {
            c = s;
            fc = fs;
        } else {
            c = g;
            fc = fg;
        }
    }
}

double TriangleContourTracer::FindRootInInterval(double ta, double tb, double f1, double f2, double er) const {
    return FindRoot([this](double t) { return EvaluateContourPolynomial(t); }, ta, tb, f1, f2, er);
}

// The quintic along the edge from node a to node b (a < b), parameter 0 at
// a to 1 at b, from the two nodes' values and derivatives alone: both
// triangles of an edge find the same crossings on it to the last bit.
// A value equal to the level counts as above it, so a level never crosses
// an edge at a node unless the node lies at the level and its neighbour on
// the edge below it; the crossing is then the node itself.  An edge whose
// two nodes lie at the level is not crossed.
class EdgeQuintic {
public:
    static constexpr double kTolerance = 1e-11;
    static constexpr int kMaxRoots = 5;

    // With `cubic` the second derivatives at the ends are those of the cubic
    // through the nodes' values and slopes (a side on the hull).
    void Build(const double* xd, const double* yd, const double* zd, const double* pdd, std::int32_t a,
               std::int32_t b, bool cubic);
    std::int32_t Low() const { return a_; }
    std::int32_t High() const { return b_; }
    double Least() const { return *std::min_element(values_, values_ + pieces_ + 1); }
    double Greatest() const { return *std::max_element(values_, values_ + pieces_ + 1); }
    // The level's crossings, ascending; their count.
    int Crossings(double level, double t[kMaxRoots]) const;
    // The point at parameter t (the nodes themselves at 0 and 1).
    ARealPoint PointAt(double t) const;
    // The value at parameter t.
    double ValueAt(double t) const { return Value(0, t); }

private:
    // The derivative of order d at t.
    double Value(int d, double t) const {
        double v = 0;
        for (int i = 5; i >= d; --i) v = v * t + derivative_[d][i];
        return v;
    }

    std::int32_t a_ = 0, b_ = 0;
    ARealPoint pa_, pb_;
    // derivative_[d][i]: the coefficient of t^(i - d) in the derivative of
    // order d.
    double derivative_[6][6] = {};
    // The ends of the monotone pieces and the values there.
    double breaks_[6] = {};
    double values_[6] = {};
    int pieces_ = 1;
};

[[gnu::noinline]] void EdgeQuintic::Build(const double* xd, const double* yd, const double* zd, const double* pdd,
                                          std::int32_t a, std::int32_t b, bool cubic) {
    a_ = a;
    b_ = b;
    pa_ = {xd[a], yd[a]};
    pb_ = {xd[b], yd[b]};
    const double dx = pb_.x - pa_.x;
    const double dy = pb_.y - pa_.y;
    auto along = [&](std::int32_t node, double& first, double& second) {
        const double* d = pdd + 5 * (node - 1);
        first = dx * d[1] + dy * d[2];
        second = dx * dx * d[3] + 2 * dx * dy * d[4] + dy * dy * d[5];
    };
    double ga, ha, gb, hb;
    along(a, ga, ha);
    along(b, gb, hb);
    if (cubic) {
        const double rise = zd[b] - zd[a];
        ha = 6 * rise - 4 * ga - 2 * gb;
        hb = -6 * rise + 2 * ga + 4 * gb;
    }
    double* c = derivative_[0];
    c[0] = zd[a];
    c[1] = ga;
    c[2] = 0.5 * ha;
    const double h1 = zd[b] - c[0] - c[1] - c[2];
    const double h2 = gb - c[1] - ha;
    const double h3 = hb - ha;
    c[3] = 10 * h1 - 4 * h2 + 0.5 * h3;
    c[4] = -15 * h1 + 7 * h2 - h3;
    c[5] = 6 * h1 - 3 * h2 + 0.5 * h3;
    for (int d = 1; d <= 5; ++d) {
        for (int i = d; i <= 5; ++i) derivative_[d][i] = derivative_[d - 1][i] * (i - d + 1);
    }
    // The roots of each derivative, bracketed by those of the next higher.
    double breaks[6] = {0, 1};
    int count = 2;
    for (int d = 4; d >= 1; --d) {
        double found[6] = {0};
        int n = 1;
        double f2 = Value(d, breaks[0]);
        for (int j = 1; j < count; ++j) {
            const double f1 = f2;
            f2 = Value(d, breaks[j]);
            if (f1 * f2 <= 0 && (f1 != 0 || f2 != 0)) {
                found[n++] = FindRoot([this, d](double t) { return Value(d, t); }, breaks[j - 1], breaks[j], f1, f2,
                                      kTolerance);
            }
        }
        found[n++] = 1;
        std::copy(found, found + n, breaks);
        count = n;
    }
    pieces_ = count - 1;
    std::copy(breaks, breaks + count, breaks_);
    values_[0] = zd[a];
    values_[pieces_] = zd[b];
    for (int j = 1; j < pieces_; ++j) values_[j] = Value(0, breaks_[j]);
}

int EdgeQuintic::Crossings(double level, double t[kMaxRoots]) const {
    // An edge between two nodes at the level lies in a flat area at the
    // level, which counts as above it, whatever the quintic does between.
    if (values_[0] == level && values_[pieces_] == level) return 0;
    int n = 0;
    for (int j = 0; j < pieces_; ++j) {
        const bool above1 = values_[j] >= level;
        const bool above2 = values_[j + 1] >= level;
        if (above1 == above2) continue;
        if (j == 0 && values_[0] == level) {
            t[n++] = 0;
        } else if (j == pieces_ - 1 && values_[pieces_] == level) {
            t[n++] = 1;
        } else {
            t[n++] = FindRoot([this, level](double u) { return Value(0, u) - level; }, breaks_[j], breaks_[j + 1],
                              values_[j] - level, values_[j + 1] - level, kTolerance);
        }
    }
    return n;
}

ARealPoint EdgeQuintic::PointAt(double t) const {
    if (t == 0) return pa_;
    if (t == 1) return pb_;
    return {pa_.x + t * (pb_.x - pa_.x), pa_.y + t * (pb_.y - pa_.y)};
}

void TriangleContourTracer::LoadTriangle(const std::int32_t ipt[], std::int32_t it) {
    const std::int32_t* corners = ipt - 1 + 3 * (it - 1);
    hull_ = hullSides_ != nullptr ? hullSides_[it - 1] : 0;
    for (int j = 1; j <= 3; ++j) {
        const std::int32_t node = corners[j];
        x_[j] = xd_[node];
        y_[j] = yd_[node];
        z_[j] = zd_[node];
    }
    zs_ = (z_[1] + z_[2] + z_[3]) * (1.0 / 3.0);
    for (int j = 1; j <= 3; ++j) {
        z_[j] -= zs_;
        int np1 = 0, np2 = 0;
        SideCorners(j, np1, np2);
        dx_[j] = x_[np2] - x_[np1];
        dy_[j] = y_[np2] - y_[np1];
        dx2_[j] = dx_[j] * dx_[j];
        dy2_[j] = dy_[j] * dy_[j];
        sl2_[j] = dx2_[j] + dy2_[j];
        sl_[j] = std::sqrt(sl2_[j]);
    }
}

// The level's crossings not yet used, joined two by two by straight lines:
// around the triangle's border (corner 1, 2, 3) the crossings part stretches
// above and below the level, and each stretch below is cut off by the line
// between its two ends.  Cutting off the stretches below for every level
// keeps the lines of two levels apart: a stretch below a level lies within
// one below any higher level.
void TriangleContourTracer::JoinCrossingsStraight(const int nz[4], double tzr[6][4], const ARealPoint at[6][4],
                                                  const AContourCrossing named[6][4], const EdgeQuintic edge[4],
                                                  const bool reversed[4], double level) {
    struct Around {
        double position;  // 0 to 3 around the border
        int side, root;
    };
    Around found[16];
    int count = 0;
    // Side 3 runs from corner 1 to 2, side 1 from 2 to 3 (against its
    // parameter), side 2 from 3 to 1.
    auto position = [](int side, double t) { return side == 3 ? t : side == 1 ? 2 - t : 2 + t; };
    for (int side = 1; side <= 3; ++side) {
        for (int j = 1; j <= nz[side]; ++j) {
            if (tzr[j][side] > 5 || count == 16) continue;
            found[count++] = {position(side, tzr[j][side]), side, j};
        }
    }
    if (count < 2) return;
    std::sort(found, found + count, [](const Around& a, const Around& b) { return a.position < b.position; });
    // The value on the border at a position.
    auto border = [&](double p) {
        const int side = p < 1 ? 3 : p < 2 ? 1 : 2;
        const double t = side == 3 ? p : side == 1 ? 2 - p : p - 2;
        return edge[side].ValueAt(reversed[side] ? 1 - t : t);
    };
    bool used[16] = {};
    for (int k = 0; k < count; ++k) {
        const int next = (k + 1) % count;
        if (used[k] || used[next]) continue;
        double end = found[next].position;
        if (next == 0) end += 3;
        const double middle = std::fmod(0.5 * (found[k].position + end), 3.0);
        if (!(border(middle) < level)) continue;
        used[k] = used[next] = true;
        const Around& a = found[k];
        const Around& b = found[next];
        Plot(at[a.root][a.side].x, at[a.root][a.side].y, AContourPieceCollector::kPenUp);
        collector_->MarkCrossing(named[a.root][a.side], true);
        Plot(at[b.root][b.side].x, at[b.root][b.side].y, AContourPieceCollector::kPenDown);
        collector_->MarkCrossing(named[b.root][b.side], false);
        tzr[a.root][a.side] += 10;
        tzr[b.root][b.side] += 10;
    }
}

// Notes a line that ends on a side bordering slivers, with the direction
// in which the level line leaves the triangle there: across the gradient
// of the triangle's quintic, taken a little inside.
void TriangleContourTracer::ExtendToHull(const ARealPoint& at, const AContourCrossing& named, std::int32_t level,
                                         const std::int32_t hullSide[2]) {
    const int kk = kk_;
    const double xx = xx4f_, yy = yy4f_, cor = cor_, sir = sir_, cl = cl_;
    TriangleInteriorCoefficients();
    kk_ = kInteriorQuintic;
    cor_ = 0;
    sir_ = 0;
    cl_ = 0;
    const double size = std::max({sl_[1], sl_[2], sl_[3]});
    const double inward = 1e-3, step = 1e-4 * size;
    const double cx = (x_[1] + x_[2]) / 3 - (2 * x_[3]) / 3, cy = (y_[1] + y_[2]) / 3 - (2 * y_[3]) / 3;
    const double qx = (at.x - x_[3]) + inward * (cx - (at.x - x_[3]));
    const double qy = (at.y - y_[3]) + inward * (cy - (at.y - y_[3]));
    auto value = [&](double px, double py) {
        xx4f_ = px;
        yy4f_ = py;
        return EvaluateContourPolynomial(0);
    };
    const double gx = value(qx + step, qy) - value(qx - step, qy);
    const double gy = value(qx, qy + step) - value(qx, qy - step);
    kk_ = kk;
    xx4f_ = xx;
    yy4f_ = yy;
    cor_ = cor;
    sir_ = sir;
    cl_ = cl;
    extensions_->push_back({at, named, level, hullSide[0], hullSide[1], -gy, gx});
}

double TriangleContourTracer::ValueAt(const std::int32_t ipt[], std::int32_t it, double px, double py) {
    LoadTriangle(ipt, it);
    TriangleQuinticCoefficients(ipt, it);
    TriangleInteriorCoefficients();
    kk_ = kInteriorQuintic;
    xx4f_ = px - x_[3];
    yy4f_ = py - y_[3];
    // A place outside the triangle, or one that a triangle without area
    // places anywhere, takes the closest place of the triangle's own
    // parameters, where the quintic is bounded by its data.
    double u = ap_ * xx4f_ + bp_ * yy4f_;
    double v = cp_ * xx4f_ + dp_ * yy4f_;
    if (!std::isfinite(u) || !std::isfinite(v)) {
        // No area: the value along the longest side, at the place's foot.
        int side = 1;
        for (int j = 2; j <= 3; ++j) {
            if (sl2_[j] > sl2_[side]) side = j;
        }
        int np1 = 0, np2 = 0;
        SideCorners(side, np1, np2);
        const std::int32_t* corners = ipt - 1 + 3 * (it - 1);
        const std::int32_t from = std::min(corners[np1], corners[np2]);
        const std::int32_t to = std::max(corners[np1], corners[np2]);
        EdgeQuintic edge;
        edge.Build(xd_, yd_, zd_, pdd_, from, to, (hull_ & (1u << (side - 1))) != 0);
        const double ex = xd_[to] - xd_[from], ey = yd_[to] - yd_[from];
        const double length2 = ex * ex + ey * ey;
        const double t = length2 > 0 ? std::clamp(((px - xd_[from]) * ex + (py - yd_[from]) * ey) / length2, 0.0, 1.0) : 0.0;
        return edge.ValueAt(t);
    }
    if (u < 0 || v < 0 || u + v > 1) {
        u = std::max(u, 0.0);
        v = std::max(v, 0.0);
        if (u + v > 1) {
            const double sum = u + v;
            u /= sum;
            v /= sum;
        }
        xx4f_ = u * dx_[2] + v * dx_[1];
        yy4f_ = u * dy_[2] + v * dy_[1];
    }
    cor_ = 0;
    sir_ = 0;
    cl_ = 0;
    return EvaluateContourPolynomial(0) + zs_;
}

void TriangleContourTracer::Trace(const std::int32_t ipt[], std::int32_t it, const double cn[], std::int32_t nc) {
    const double pi = 4 * std::atan(1.0);
    const std::int32_t* corners = ipt - 1 + 3 * (it - 1);
    LoadTriangle(ipt, it);
    const double zs = zs_;
    double co[4], si[4];
    for (int j = 1; j <= 3; ++j) {
        const double length = sl_[j] == 0 ? 1.0 : sl_[j];
        co[j] = dx_[j] / length;
        si[j] = dy_[j] / length;
    }
    co[1] = -co[1];
    si[1] = -si[1];
    const double slmax = std::max({sl_[1], sl_[2], sl_[3]});
    const double hmin = std::min({std::abs(dy_[3] * co[1] - dx_[3] * si[1]), std::abs(dy_[1] * co[2] - dx_[1] * si[2]),
                                  std::abs(dy_[2] * co[3] - dx_[2] * si[3])});
    // A triangle without area, or with values or derivatives that are not
    // numbers, has no quintic.
    if (!(hmin > 0) || !std::isfinite(hmin) || !std::isfinite(slmax)) return;
    for (int j = 1; j <= 3; ++j) {
        if (!std::isfinite(z_[j])) return;
        for (int d = 1; d <= 5; ++d) {
            if (!std::isfinite(pdd_[5 * (corners[j] - 1) + d])) return;
        }
    }
    // Distance normal to the walk within which the contour is sought; a
    // correction below rmin doubles the step; an end root must lie within
    // rmax2 of the walk's line.
    const double rmax = 0.05 * hmin;
    const double rmin = 0.2 * rmax;
    const double rmax2 = 2 * rmax;
    const double poserr = std::min(0.001 / kPlotScale, 0.001 * hmin * hmin / slmax);
    const double dsmax = 0.2 * hmin;
    const double fstep = 10 * rmax;
    // Offset for estimating a starting direction.
    const double eps = 0.01 * hmin;
    const bool narrow = hmin < kNarrowTriangle * slmax;
    // (A narrow triangle takes no walk.)
    const auto maxSteps = static_cast<std::int32_t>(std::max<double>(
        kMaxStepsPerPiece, std::ceil(kStepsPerElongation * std::min(slmax / hmin, 1 / kNarrowTriangle))));

    TriangleQuinticCoefficients(ipt, it);
    cl_ = 0;
    // The quintic along each side, as its edge has it: split into monotone
    // pieces once, searched for each level's crossings.
    EdgeQuintic edge[4];
    bool reversed[4] = {};
    for (int side = 1; side <= 3; ++side) {
        int np1 = 0, np2 = 0;
        SideCorners(side, np1, np2);
        const std::int32_t from = corners[np1];
        const std::int32_t to = corners[np2];
        reversed[side] = to < from;
        edge[side].Build(xd_, yd_, zd_, pdd_, std::min(from, to), std::max(from, to),
                         (hull_ & (1u << (side - 1))) != 0);
    }

    // Per side: the crossings' parameters along the side (from np1), their
    // points relative to corner 3 and as reported, and their edge names.
    double tzr[6][4] = {}, x0[6][4] = {}, y0[6][4] = {}, thetas[4] = {}, dt[4] = {};
    ARealPoint at[6][4];
    AContourCrossing named[6][4];
    int nz[4] = {};
    int ka = 1;
    int ke = 1;
    int kc = 0;
    double rma = rmax;
    for (std::int32_t level = 1; level <= nc; ++level) {
        collector_->BeginContourLevel(level);
        const double value = cn[level - 1];
        cl_ = value - zs;
        kk_ = kSideQuintic;
        for (int side = 1; side <= 3; ++side) {
            nz[side] = 0;
            const EdgeQuintic& e = edge[side];
            if (value <= e.Least() || value > e.Greatest()) continue;
            double t[EdgeQuintic::kMaxRoots];
            const int count = e.Crossings(value, t);
            for (int r = 0; r < count; ++r) {
                const int j = r + 1;
                tzr[j][side] = reversed[side] ? 1 - t[r] : t[r];
                at[j][side] = e.PointAt(t[r]);
                x0[j][side] = at[j][side].x - x_[3];
                y0[j][side] = at[j][side].y - y_[3];
                named[j][side] = {e.Low(), e.High(), r};
            }
            nz[side] = count;
        }
        if (nz[1] + nz[2] + nz[3] < 2) continue;
        // A line that ends on a side bordering slivers goes on straight to
        // the hull side beyond them.
        if (hullBeyond_ != nullptr && extensions_ != nullptr) {
            const std::int32_t* beyond = hullBeyond_ + 6 * static_cast<std::ptrdiff_t>(it - 1);
            for (int side = 1; side <= 3; ++side) {
                if (beyond[2 * (side - 1)] == 0) continue;
                for (int j = 1; j <= nz[side]; ++j) {
                    ExtendToHull(at[j][side], named[j][side], level, beyond + 2 * (side - 1));
                }
            }
        }
        // Two crossings at one node, on two sides: the contour passes
        // through the node, and the triangle adds a piece of no length there.
        for (int s1 = 1; s1 <= 3; ++s1) {
            for (int j1 = 1; j1 <= nz[s1]; ++j1) {
                for (int s2 = s1 + 1; s2 <= 3 && tzr[j1][s1] <= 5; ++s2) {
                    for (int j2 = 1; j2 <= nz[s2]; ++j2) {
                        if (tzr[j2][s2] > 5 || !(at[j1][s1] == at[j2][s2])) continue;
                        Plot(at[j1][s1].x, at[j1][s1].y, AContourPieceCollector::kPenUp);
                        collector_->MarkCrossing(named[j1][s1], true);
                        Plot(at[j2][s2].x, at[j2][s2].y, AContourPieceCollector::kPenDown);
                        collector_->MarkCrossing(named[j2][s2], false);
                        tzr[j1][s1] += 10;
                        tzr[j2][s2] += 10;
                        break;
                    }
                }
            }
        }
        if (narrow) {
            JoinCrossingsStraight(nz, tzr, at, named, edge, reversed, value);
            continue;
        }
        if (++kc == 1) {
            thetas[1] = std::atan2(-dy_[1], -dx_[1]);
            thetas[2] = std::atan2(dy_[2], dx_[2]);
            thetas[3] = std::atan2(dy_[3], dx_[3]);
            dt[1] = -eps / sl_[1];
            dt[2] = eps / sl_[2];
            dt[3] = eps / sl_[3];
            TriangleInteriorCoefficients();
        }
        // Follow a contour from every root not yet used, side by side.
        rma = rmax;
        for (int pass = 1; pass <= 3; ++pass) {
            const int side = ka;
            ka = ka % 3 + 1;
            if (nz[side] == 0) continue;
            rma = TransferSign(rmax, -rma);
            for (int jzr = 1; jzr <= nz[side]; ++jzr) {
                if (tzr[jzr][side] > 5) continue;
                // Starting direction: from the side derivative and the value
                // a little inside.
                kse_ = side;
                kk_ = kFirstSideDerivative;
                const double fd1 = EvaluateContourPolynomial(tzr[jzr][side]);
                double f1 = fd1 * dt[side];
                kk_ = kInteriorQuintic;
                xx4f_ = x0[jzr][side];
                yy4f_ = y0[jzr][side];
                sir_ = co[side];
                cor_ = -si[side];
                double f2 = EvaluateContourPolynomial(eps);
                double thetsc = 0;
                if (f2 == 0) {
                    if (fd1 == 0) continue;
                    thetsc = pi * 0.5;
                } else {
                    thetsc = std::atan2(-f1, f2);
                    if (thetsc <= 0) thetsc += pi;
                }
                const double thetac = thetas[side] + thetsc;
                Plot(at[jzr][side].x, at[jzr][side].y, AContourPieceCollector::kPenUp);
                collector_->MarkCrossing(named[jzr][side], true);
                tzr[jzr][side] += 10;
                // The queue P1..P3 of points not yet reported, P4 the next.
                double ds = fstep;
                const double dx12 = ds * std::cos(thetac);
                const double dy12 = ds * std::sin(thetac);
                double xx3 = xx4f_, yy3 = yy4f_;
                double xx2 = xx3 - dx12, yy2 = yy3 - dy12;
                double xx1 = xx2 - dx12, yy1 = yy2 - dy12;
                double ds01 = 0, ds12 = ds, ds23 = ds;
                double dxds = 0, dyds = 0;
                int npq = 0;
                std::int32_t np = 0;
                double dsp = 0;
                bool found = false;
                int j1 = 0;
                bool tooLong = false;
                for (;;) {
                    // Direction of the curve through the last three points.
                    const double ds13 = ds23 + ds12;
                    const double pl0 = ds23 / (ds12 * ds13);
                    const double pl1 = -ds13 / (ds12 * ds23);
                    const double pl2 = (ds13 + ds23) / (ds13 * ds23);
                    dxds = pl0 * xx1 + pl1 * xx2 + pl2 * xx3;
                    dyds = pl0 * yy1 + pl1 * yy2 + pl2 * yy3;
                    const double sq = std::sqrt(dxds * dxds + dyds * dyds);
                    dxds /= sq;
                    dyds /= sq;
                    cor_ = -dyds;
                    sir_ = dxds;
                    rma = TransferSign(rmax, rma);
                    // Predict a step ahead, then seek the contour across it.
                    // Whether the value changes sign between the predicted
                    // point and rma across.
                    auto crosses = [&] {
                        f2 = EvaluateContourPolynomial(rma);
                        return f1 * f2 <= 0;
                    };
                    bool bracketed = false;
                    for (;;) {
                        xx4f_ = xx3 + dxds * ds;
                        yy4f_ = yy3 + dyds * ds;
                        f1 = EvaluateContourPolynomial(0);
                        bracketed = crosses();
                        if (!bracketed && !(std::abs(f2) < std::abs(f1))) {
                            rma = -rma;
                            bracketed = crosses();
                        }
                        if (bracketed) break;
                        ds *= 0.5;
                        if (!(ds > poserr)) break;
                    }
                    if (!bracketed) {
                        // Search closer to the line instead, on both sides.
                        ds *= 2;
                        rma *= 0.5;
                        for (;;) {
                            bracketed = crosses();
                            if (!bracketed) {
                                rma = -rma;
                                bracketed = crosses();
                            }
                            if (bracketed) break;
                            rma *= 0.5;
                            if (!(std::abs(rma) > poserr)) break;
                        }
                    }
                    if (!bracketed) break;
                    ++npq;
                    if (++np > maxSteps) {
                        tooLong = true;
                        break;
                    }
                    const double r = FindRootInInterval(0, rma, f1, f2, poserr);
                    const double ds34 = std::sqrt(ds * ds + r * r);
                    const double xx4 = xx4f_ + cor_ * r;
                    const double yy4 = yy4f_ + sir_ * r;
                    const double u = ap_ * xx4 + bp_ * yy4;
                    const double v = cp_ * xx4 + dp_ * yy4;
                    if (u < 0) {
                        ke = 1;
                    } else if (v < 0) {
                        ke = 2;
                    } else if (v > 1 - u) {
                        ke = 3;
                    } else {
                        // Inside: report the oldest point of a full queue.
                        if (npq == 4) {
                            --npq;
                            dsp += ds01;
                            if (kMinPlotDistance <= dsp) {
                                Plot(xx1 + x_[3], yy1 + y_[3], AContourPieceCollector::kPenDown);
                                dsp = 0;
                            }
                        }
                        ds01 = ds12;
                        ds12 = ds23;
                        ds23 = ds34;
                        xx1 = xx2;
                        yy1 = yy2;
                        xx2 = xx3;
                        yy2 = yy3;
                        xx3 = xx4;
                        yy3 = yy4;
                        if (std::abs(r) < rmin) ds = std::min(dsmax, ds * 2);
                        continue;
                    }
                    // Outside.  The end root: the root closest to the
                    // walk's line, unused ones first, starting with the
                    // side left through.
                    double check = 5;
                    double dist = 99999;
                    for (int round = 1; round <= 2 && !found; ++round) {
                        for (int tries = 1; tries <= 3 && !found; ++tries) {
                            for (int j = 1; j <= nz[ke]; ++j) {
                                if (tzr[j][ke] > check) continue;
                                const double di = std::abs((y0[j][ke] - yy3) * dxds - (x0[j][ke] - xx3) * dyds);
                                if (di < dist) {
                                    j1 = j;
                                    dist = di;
                                }
                            }
                            if (dist < rmax2) {
                                found = true;
                            } else {
                                ke = ke % 3 + 1;
                            }
                        }
                        check = 15;
                    }
                    break;
                }
                // Every crossing ends one piece of the triangle: a walk that
                // found no unused root, or none at all, or stopped, ends at
                // the unused root closest to where it got to, when there is
                // one, so that pieces join into whole lines.
                int endSide = found && tzr[j1][ke] <= 5 ? ke : 0;
                int endRoot = j1;
                if (endSide == 0) {
                    double closest = std::numeric_limits<double>::infinity();
                    for (int s = 1; s <= 3; ++s) {
                        for (int j = 1; j <= nz[s]; ++j) {
                            if (tzr[j][s] > 5) continue;
                            const double d = (x0[j][s] - xx3) * (x0[j][s] - xx3) + (y0[j][s] - yy3) * (y0[j][s] - yy3);
                            if (d < closest) {
                                closest = d;
                                endSide = s;
                                endRoot = j;
                            }
                        }
                    }
                }
                if (endSide == 0 && found) endSide = ke;
                if (endSide != 0) {
                    ke = endSide;
                    j1 = endRoot;
                    tzr[j1][ke] += 10;
                }
                const bool ended = endSide != 0;
                // Report the points still queued (none after a walk too
                // long), then the end root.
                if (tooLong) npq = 0;
                if (npq > 3) {
                    dsp += ds01;
                    if (kMinPlotDistance <= dsp) {
                        Plot(xx1 + x_[3], yy1 + y_[3], AContourPieceCollector::kPenDown);
                        dsp = 0;
                    }
                }
                if (npq > 2) {
                    dsp += ds12;
                    if (kMinPlotDistance <= dsp) {
                        Plot(xx2 + x_[3], yy2 + y_[3], AContourPieceCollector::kPenDown);
                        dsp = 0;
                    }
                }
                if (npq > 1) {
                    dsp += ds23;
                    if (kMinPlotDistance <= dsp) Plot(xx3 + x_[3], yy3 + y_[3], AContourPieceCollector::kPenDown);
                }
                if (ended) {
                    Plot(at[j1][ke].x, at[j1][ke].y, AContourPieceCollector::kPenDown);
                    collector_->MarkCrossing(named[j1][ke], false);
                }
            }
        }
        ka = ke;
    }
}

// Which crossings of a level the pieces traced so far join into one line:
// a union of the crossings that each piece starts and ends at, made when
// first asked for a level.
class LineComponents {
public:
    explicit LineComponents(AContourPieceCollector& collector) : collector_(collector) {}

    bool Joined(std::int32_t level, const AContourCrossing& a, const AContourCrossing& b) {
        Level& l = Of(level);
        return Find(l, Id(l, a)) == Find(l, Id(l, b));
    }
    void Join(std::int32_t level, const AContourCrossing& a, const AContourCrossing& b) {
        Level& l = Of(level);
        l.parent[static_cast<std::size_t>(Find(l, Id(l, a)))] = Find(l, Id(l, b));
    }

private:
    struct Level {
        std::map<AContourCrossing, std::int32_t> ids;
        std::vector<std::int32_t> parent;
    };
    Level& Of(std::int32_t level) {
        auto [at, made] = levels_.try_emplace(level);
        if (made) {
            for (const AContourPieceEnds& piece : collector_.PieceEnds(level - 1)) {
                if (!piece.start.IsSet() || !piece.end.IsSet()) continue;
                at->second.parent[static_cast<std::size_t>(Find(at->second, Id(at->second, piece.start)))] =
                    Find(at->second, Id(at->second, piece.end));
            }
        }
        return at->second;
    }
    static std::int32_t Id(Level& l, const AContourCrossing& c) {
        auto [at, made] = l.ids.try_emplace(c, static_cast<std::int32_t>(l.parent.size()));
        if (made) l.parent.push_back(at->second);
        return at->second;
    }
    static std::int32_t Find(Level& l, std::int32_t i) {
        while (l.parent[static_cast<std::size_t>(i)] != i) {
            l.parent[static_cast<std::size_t>(i)] = l.parent[static_cast<std::size_t>(l.parent[static_cast<std::size_t>(i)])];
            i = l.parent[static_cast<std::size_t>(i)];
        }
        return i;
    }

    AContourPieceCollector& collector_;
    std::map<std::int32_t, Level> levels_;
};

// The lines that end on sides bordering slivers go on straight to the hull
// side beyond the slivers, whose long sides say little of the surface: in
// the direction in which each leaves its triangle, turned towards the hull
// side where it would run along it for more than four times its way across
// (the level lines are taken to go on as they are where they meet the
// slivers).  Where two of these pieces under one hull side would cross, the
// places where they reach it are moved apart as little as keeps their
// order along it that of their starts, so that no two lines meet.
void ExtendLinesToHull(const double x[], const double y[], std::vector<AHullExtension>& extensions,
                       AContourPieceCollector& collector) {
    constexpr double kMostAlongPerAcross = 4.0;
    struct Reach {
        std::size_t extension;
        double start, end;  // along the hull side, from its first node
        double across;      // from the hull side
    };
    std::sort(extensions.begin(), extensions.end(), [](const AHullExtension& a, const AHullExtension& b) {
        return std::tie(a.hullA, a.hullB) < std::tie(b.hullA, b.hullB);
    });
    LineComponents lines(collector);
    std::vector<Reach> reaches;
    std::vector<double> ends;
    std::vector<std::size_t> pooled;
    for (std::size_t first = 0; first < extensions.size();) {
        std::size_t last = first;
        while (last < extensions.size() && extensions[last].hullA == extensions[first].hullA &&
               extensions[last].hullB == extensions[first].hullB) {
            ++last;
        }
        const double ax = x[extensions[first].hullA - 1], ay = y[extensions[first].hullA - 1];
        const double ex = x[extensions[first].hullB - 1] - ax, ey = y[extensions[first].hullB - 1] - ay;
        const double length = std::hypot(ex, ey);
        reaches.clear();
        if (length > 0) {
            const double ux = ex / length, uy = ey / length;
            for (std::size_t k = first; k < last; ++k) {
                const AHullExtension& e = extensions[k];
                const double along = (e.at.x - ax) * ux + (e.at.y - ay) * uy;
                // Across: from the start to the hull side (its normal
                // towards the side).
                const double across = (e.at.x - ax) * uy - (e.at.y - ay) * ux;
                double end = along;
                const double norm = std::hypot(e.dx, e.dy);
                if (norm > 0 && across != 0) {
                    // The direction's parts along the side and towards it.
                    const double toward = (e.dx * uy - e.dy * ux) / norm * (across > 0 ? -1 : 1);
                    const double alongDirection = (e.dx * ux + e.dy * uy) / norm;
                    const double slope = toward != 0 ? alongDirection / toward : 0.0;
                    end = along + std::abs(across) * std::clamp(slope, -kMostAlongPerAcross, kMostAlongPerAcross);
                }
                reaches.push_back({k, along, std::clamp(end, 0.0, length), std::abs(across)});
            }
        }
        // Their order along the side: that of the starts.  Two lines of one
        // level next to each other there, closer to each other than half
        // their way to the hull side, are one line that passes through a
        // corner of the slivers (or a ripple of their side): they are joined
        // there instead of both going on to the hull, unless they are the
        // two ends of one line already, which that would close.
        std::sort(reaches.begin(), reaches.end(), [](const Reach& a, const Reach& b) { return a.start < b.start; });
        std::size_t left = 0;
        for (std::size_t k = 0; k < reaches.size(); ++k) {
            if (k + 1 < reaches.size()) {
                const AHullExtension& a = extensions[reaches[k].extension];
                const AHullExtension& b = extensions[reaches[k + 1].extension];
                if (a.level == b.level &&
                    std::sqrt(a.at.SquaredDistance(b.at)) < 0.5 * std::min(reaches[k].across, reaches[k + 1].across) &&
                    !lines.Joined(a.level, a.named, b.named)) {
                    lines.Join(a.level, a.named, b.named);
                    collector.BeginContourLevel(a.level);
                    collector.PlotContourPoint(a.at.x, a.at.y, AContourPieceCollector::kPenUp);
                    collector.MarkCrossing(a.named, true);
                    collector.PlotContourPoint(b.at.x, b.at.y, AContourPieceCollector::kPenDown);
                    collector.MarkCrossing(b.named, false);
                    ++k;
                    continue;
                }
            }
            reaches[left++] = reaches[k];
        }
        reaches.resize(left);
        // The ends made to follow the order of the starts (pooling the
        // neighbours that would not).
        ends.clear();
        pooled.clear();
        for (std::size_t k = 0; k < reaches.size(); ++k) {
            ends.push_back(reaches[k].end);
            pooled.push_back(1);
            while (ends.size() > 1 && ends[ends.size() - 2] > ends.back()) {
                const auto earlier = static_cast<double>(pooled[pooled.size() - 2]);
                const auto later = static_cast<double>(pooled.back());
                const double merged = (ends[ends.size() - 2] * earlier + ends.back() * later) / (earlier + later);
                const std::size_t count = pooled[pooled.size() - 2] + pooled.back();
                ends.pop_back();
                pooled.pop_back();
                ends.back() = merged;
                pooled.back() = count;
            }
        }
        std::size_t k = 0;
        for (std::size_t block = 0; block < ends.size(); ++block) {
            for (std::size_t i = 0; i < pooled[block]; ++i, ++k) reaches[k].end = ends[block];
        }
        for (const Reach& reach : reaches) {
            const AHullExtension& e = extensions[reach.extension];
            const double t = length > 0 ? reach.end / length : 0;
            collector.BeginContourLevel(e.level);
            collector.PlotContourPoint(e.at.x, e.at.y, AContourPieceCollector::kPenUp);
            collector.MarkCrossing(e.named, true);
            collector.PlotContourPoint(ax + t * ex, ay + t * ey, AContourPieceCollector::kPenDown);
        }
        first = last;
    }
}

}  // namespace

double TransferSign(double a, double b) { return b >= 0 ? std::abs(a) : -std::abs(a); }

void TraceTriangleContours(const double x[], const double y[], const double z[], const double cn[],
                           const std::int32_t& nc, const std::int32_t ipt[], const double pdd[],
                           const std::int32_t& nt, AContourPieceCollector& collector, const std::uint8_t hullSides[],
                           const std::int32_t hullBeyond[]) {
    std::vector<AHullExtension> extensions;
    for (std::int32_t it = 1; it <= nt; ++it) {
        TriangleContourTracer tracer(x, y, z, pdd, hullSides, &collector, hullBeyond, &extensions);
        tracer.Trace(ipt, it, cn, nc);
    }
    ExtendLinesToHull(x, y, extensions, collector);
}

double EvaluateTriangleQuintic(const double x[], const double y[], const double z[], const std::int32_t ipt[],
                               const double pdd[], const std::int32_t& it, const double& px, const double& py,
                               const std::uint8_t hullSides[]) {
    TriangleContourTracer tracer(x, y, z, pdd, hullSides, nullptr);
    return tracer.ValueAt(ipt, it, px, py);
}

void ContourTriangulatedData(const double x[], const double y[], const double z[], const std::int32_t& n,
                             const double cn[], const std::int32_t& nc, double wk[], std::int32_t iwk[],
                             const std::int32_t& mode, AContourPieceCollector& collector) {
    if (n < kClosestNodesPerNode + 1) return;
    if (mode < 1 || mode > 3) {
        // IPT from IWK(2), IPL from IWK(6N - 13), IWL from IWK(12N - 13),
        // IWP from IWK(30N - 13).
        const std::ptrdiff_t nodes = n;
        std::int32_t nl = 0;
        TriangulateAkima(n, x, y, iwk[0], iwk + 1, nl, iwk + 6 * nodes - 14, iwk + 12 * nodes - 14,
                         iwk + 30 * nodes - 14, wk);
    }
    const std::int32_t nt = iwk[0];
    std::int32_t* closest = iwk + 1 + 3 * static_cast<std::ptrdiff_t>(nt);
    if (mode < 2) {
        FindClosestNodes(n, x, y, kClosestNodesPerNode, closest);
        if (closest[0] == 0) return;
    }
    if (mode < 3) EstimatePartialDerivatives(n, x, y, z, kClosestNodesPerNode, closest, wk);
    TraceTriangleContours(x, y, z, cn, nc, iwk + 1, wk, nt, collector);
}

namespace {

// A block from the toolkit's allocator, freed with the call.
template <class T>
struct PtrArray {
    T* items = nullptr;
    ~PtrArray() { PTR_Dispose(items); }
    bool Allocate(std::size_t count) {
        if (count > SIZE_MAX / sizeof(T)) return false;
        items = static_cast<T*>(PTR_New(count * sizeof(T)));
        return items != nullptr;
    }
};

// The levels min, min + step, ... below max; false when the step is not a
// positive number, the count passes 32 bits or adding the step stops
// changing the level.
bool CollectLevels(double min, double max, double step, std::vector<double>& levels) {
    if (!(step > 0) || std::isnan(min) || std::isnan(max)) return false;
    if ((max - min) / step >= 2147483647.0) return false;
    for (double level = min; level < max; level += step) {
        if (level + step == level) return false;
        levels.push_back(level);
    }
    return true;
}

}  // namespace

bool EstimateSmoothSurfaceDerivatives(const std::int32_t& n, const double x[], const double y[], const double z[],
                                      const std::int32_t& nt, const std::int32_t ipt[], double pd[]) {
    return EstimatePartialDerivativesByPolynomialFits(n, x, y, z, nt, ipt, pd);
}

std::int32_t ComputeAlgorithm626Contours(double min, double max, double step, APtrBlock& result,
                                         std::int32_t useLayerTriangulation, const XValueFilter& filter,
                                         XProgress*) {
    try {
        std::vector<double> levels;
        if (!CollectLevels(min, max, step, levels)) return kSmoothContoursFailed;
        const auto nc = static_cast<std::int32_t>(levels.size());
        APtrBlock lists;
        lists.SetCapacity(nc);
        struct Owner {
            APtrBlock& lists;
            ~Owner() {
                for (void* list : lists) {
                    if (list != nullptr) static_cast<APtrBlock*>(list)->DeleteAll<ARealPointBlock>();
                    delete static_cast<APtrBlock*>(list);
                }
            }
        } owner{lists};
        for (std::int32_t j = 0; j < nc; ++j) lists.InsertAt(new APtrBlock, -1);
        auto deliver = [&] {
            result.SetCapacity(std::max(result.Capacity(), result.Count() + nc));
            for (void* list : lists) result.InsertAt(list, -1);
            lists.SetCount(0);
        };

        // The accepted nodes, numbered from 0 (-1 for a rejected one).
        const std::int32_t vertexCount = std::max(ContourTopoVertexCount(), 0);
        std::vector<std::int32_t> nodeMap(static_cast<std::size_t>(vertexCount), -1);
        std::vector<double> x, y, z;
        for (std::int32_t i = 0; i < vertexCount; ++i) {
            const double value = ContourTopoVertexValue(i, 1);
            if (!filter.Accepts(&value)) continue;
            nodeMap[i] = static_cast<std::int32_t>(z.size());
            ARealPoint point;
            ContourTopoVertexPoint(point, i);
            x.push_back(point.x);
            y.push_back(point.y);
            z.push_back(value);
        }
        const auto n = static_cast<std::int32_t>(z.size());
        if (n == 0) {
            deliver();
            return kSmoothContoursNoNode;
        }

        // The layer's triangles of accepted nodes, counter-clockwise.
        std::vector<std::int32_t> triangles;
        const std::int32_t mode = useLayerTriangulation != 0 ? 1 : 0;
        if (mode == 1) {
            const std::int32_t triangleCount = std::max(ContourTopoTriangleCount(), 0);
            for (std::int32_t t = 0; t < triangleCount; ++t) {
                std::int32_t corner[3];
                ARealPoint p[3];
                bool kept = true;
                for (std::int32_t k = 0; k < 3; ++k) {
                    const std::int32_t node = ContourTopoTriangleVertex(t, k);
                    kept = kept && nodeMap[node] >= 0;
                    corner[k] = nodeMap[node] + 1;
                    ContourTopoVertexPoint(p[k], node);
                }
                if (!kept) continue;
                const double area2 = (p[1].y - p[2].y) * p[0].x + (p[2].y - p[0].y) * p[1].x + (p[0].y - p[1].y) * p[2].x;
                if (!(area2 > 0)) std::swap(corner[0], corner[1]);
                triangles.insert(triangles.end(), corner, corner + 3);
            }
        }
        const auto nt = static_cast<std::int32_t>(triangles.size() / 3);
        // WK: five derivatives per node; IWK: the triangles and the closest
        // nodes (with the layer's triangles), or the triangulation's room.
        const auto nodes = static_cast<std::size_t>(n);
        const std::size_t iwkSize = mode == 1 ? 1 + triangles.size() + 4 * nodes : 31 * nodes;
        PtrArray<double> wk;
        PtrArray<std::int32_t> iwk;
        if (!wk.Allocate(5 * nodes) || !iwk.Allocate(iwkSize)) return kSmoothContoursFailed;
        iwk.items[0] = nt;
        std::copy(triangles.begin(), triangles.end(), iwk.items + 1);

        AContourPieceCollector collector(lists);
        if (mode == 0 && n >= kClosestNodesPerNode + 1) {
            // IPT from IWK(2), IPL from IWK(6N - 13), IWL from IWK(12N - 13),
            // IWP from IWK(30N - 13).
            const std::ptrdiff_t count = n;
            std::int32_t nl = 0;
            TriangulateAkima(n, x.data(), y.data(), iwk.items[0], iwk.items + 1, nl, iwk.items + 6 * count - 14,
                             iwk.items + 12 * count - 14, iwk.items + 30 * count - 14, wk.items);
        }
        // The derivatives from quadratic fits, which reproduce quadratics
        // and converge, then the published contouring on them, with the
        // sides on the hull made tame.
        const std::int32_t traced = DropFlatTrianglesAtTheHull(n, x.data(), y.data(), iwk.items[0], iwk.items + 1);
        if (traced > 0 && EstimateSmoothSurfaceDerivatives(n, x.data(), y.data(), z.data(), traced, iwk.items + 1,
                                                           wk.items)) {
            std::vector<std::uint8_t> hull = FindHullSides(n, traced, iwk.items + 1);
            // The slivers along the hull are left out; lines that reach
            // them go on straight to the hull.
            AHullSlivers slivers = FindHullSlivers(n, x.data(), y.data(), traced, iwk.items + 1);
            std::int32_t kept = 0;
            for (std::int32_t t = 0; t < traced; ++t) {
                if (slivers.sliver[static_cast<std::size_t>(t)] != 0) continue;
                std::copy_n(iwk.items + 1 + 3 * static_cast<std::ptrdiff_t>(t), 3,
                            iwk.items + 1 + 3 * static_cast<std::ptrdiff_t>(kept));
                std::copy_n(slivers.hullBeyond.begin() + 6 * static_cast<std::ptrdiff_t>(t), 6,
                            slivers.hullBeyond.begin() + 6 * static_cast<std::ptrdiff_t>(kept));
                hull[static_cast<std::size_t>(kept)] = hull[static_cast<std::size_t>(t)];
                ++kept;
            }
            TraceTriangleContours(x.data(), y.data(), z.data(), levels.data(), nc, iwk.items + 1, wk.items, kept,
                                  collector, hull.data(), slivers.hullBeyond.data());
        }
        for (std::int32_t j = 0; j < nc; ++j) JoinContourPieces(*static_cast<APtrBlock*>(lists[j]), collector.PieceEnds(j));
        deliver();
    } catch (const std::bad_alloc&) {
        return kSmoothContoursFailed;
    }
    return kSmoothContoursDone;
}

namespace {

// Collinearity ratio of the triangulation and its passes of exchanges.
constexpr double kCollinearRatio = 1e-6;
constexpr std::int32_t kExchangePasses = 100;

double Dsq(double u1, double v1, double u2, double v2) { return (u2 - u1) * (u2 - u1) + (v2 - v1) * (v2 - v1); }

double Side(double u1, double v1, double u2, double v2, double u3, double v3) {
    return (v3 - v1) * (u2 - u1) - (u3 - u1) * (v2 - v1);
}

}  // namespace

std::int32_t ExchangeTest(const double x[], const double y[], const std::int32_t& i1, const std::int32_t& i2,
                          const std::int32_t& i3, const std::int32_t& i4) {
    const double x1 = x[i1 - 1], y1 = y[i1 - 1];
    const double x2 = x[i2 - 1], y2 = y[i2 - 1];
    const double x3 = x[i3 - 1], y3 = y[i3 - 1];
    const double x4 = x[i4 - 1], y4 = y[i4 - 1];
    const double u3 = (y2 - y3) * (x1 - x3) - (x2 - x3) * (y1 - y3);
    const double u4 = (y1 - y4) * (x2 - x4) - (x1 - x4) * (y2 - y4);
    if (!(0 < u3 * u4)) return 0;
    const double u1 = (y3 - y1) * (x4 - x1) - (x3 - x1) * (y4 - y1);
    const double u2 = (y4 - y2) * (x3 - x2) - (x4 - x2) * (y3 - y2);
    const double a1sq = Dsq(x1, y1, x3, y3);
    const double b1sq = Dsq(x4, y4, x1, y1);
    const double c1sq = Dsq(x3, y3, x4, y4);
    const double a2sq = Dsq(x2, y2, x4, y4);
    const double b2sq = Dsq(x3, y3, x2, y2);
    const double c3sq = Dsq(x2, y2, x1, y1);
    const double s1sq = u1 * u1 / (c1sq * std::max(a1sq, b1sq));
    const double s2sq = u2 * u2 / (c1sq * std::max(a2sq, b2sq));
    const double s3sq = u3 * u3 / (c3sq * std::max(b2sq, a1sq));
    const double s4sq = u4 * u4 / (c3sq * std::max(b1sq, a2sq));
    return std::min(s1sq, s2sq) < std::min(s3sq, s4sq) ? 1 : 0;
}

namespace {

// The closest pair of nodes 1..N as the published double loop finds it: the
// smallest distance, the first such pair (i < j) in the order of i, then j.
// A sweep over the nodes in x order compares only pairs closer in x than the
// best distance so far.  False when two nodes coincide.
bool ClosestPairBySweep(std::int32_t n, const double* xd, const double* yd, std::int32_t& ipmn1,
                        std::int32_t& ipmn2, double& dsqmn) {
    std::vector<std::int32_t> order(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) order[i] = i + 1;
    std::sort(order.begin(), order.end(), [xd](std::int32_t a, std::int32_t b) {
        return xd[a] < xd[b] || (xd[a] == xd[b] && a < b);
    });
    ipmn1 = 1;
    ipmn2 = 2;
    dsqmn = Dsq(xd[1], yd[1], xd[2], yd[2]);
    for (std::size_t a = 0; a < order.size(); ++a) {
        for (std::size_t b = a + 1; b < order.size(); ++b) {
            const double dx = xd[order[b]] - xd[order[a]];
            if (dx * dx > dsqmn) break;
            const std::int32_t i = std::min(order[a], order[b]);
            const std::int32_t j = std::max(order[a], order[b]);
            const double d = Dsq(xd[i], yd[i], xd[j], yd[j]);
            if (d == 0) return false;
            if (d < dsqmn || (d == dsqmn && (i < ipmn1 || (i == ipmn1 && j < ipmn2)))) {
                dsqmn = d;
                ipmn1 = i;
                ipmn2 = j;
            }
        }
    }
    return true;
}

// The published selection sort of WP(3..N) by W, swap for swap: each step
// takes the first smallest key of the rest (a tree of minima finds it).
void SelectionSortByTree(std::int32_t n, std::int32_t* wp, double* w) {
    const std::int32_t first = 3;
    const std::int32_t count = n - first + 1;
    if (count < 2) return;
    std::int32_t size = 1;
    while (size < count) size *= 2;
    // Leaves hold positions; an internal node the position of its subtree's
    // first smallest key.  -1 marks an empty slot.
    std::vector<std::int32_t> tree(2 * static_cast<std::size_t>(size), -1);
    auto better = [w](std::int32_t a, std::int32_t b) {
        if (a < 0) return b;
        if (b < 0) return a;
        return w[b] < w[a] ? b : a;
    };
    for (std::int32_t k = 0; k < count; ++k) tree[size + k] = first + k;
    for (std::int32_t k = size - 1; k >= 1; --k) tree[k] = better(tree[2 * k], tree[2 * k + 1]);
    auto update = [&](std::int32_t position, bool remove) {
        std::int32_t k = size + position - first;
        tree[k] = remove ? -1 : position;
        for (k /= 2; k >= 1; k /= 2) tree[k] = better(tree[2 * k], tree[2 * k + 1]);
    };
    for (std::int32_t jp1 = first; jp1 < n; ++jp1) {
        const std::int32_t jpmn = tree[1];
        std::swap(wp[jp1], wp[jpmn]);
        w[jpmn] = w[jp1];
        update(jp1, true);
        if (jpmn != jp1) update(jpmn, false);
    }
}

// The triangles that use each node, for finding the triangles on a line
// without scanning them all.
class TrianglesByNode {
public:
    TrianglesByNode(std::int32_t n, const std::int32_t* pt) : lists_(static_cast<std::size_t>(n) + 1), pt_(pt) {}
    void Add(std::int32_t t) {
        for (int k = 0; k < 3; ++k) lists_[pt_[3 * t - k]].push_back(t);
    }
    void Remove(std::int32_t t) {
        for (int k = 0; k < 3; ++k) {
            auto& list = lists_[pt_[3 * t - k]];
            list.erase(std::find(list.begin(), list.end(), t));
        }
    }
    // Up to two triangles with both nodes, the newest first, as a scan from
    // the newest triangle backwards finds them.
    std::int32_t OnLine(std::int32_t a, std::int32_t b, std::int32_t found[3]) const {
        std::int32_t first = 0, second = 0;
        for (std::int32_t t : lists_[a]) {
            const std::int32_t* c = pt_ + 3 * t - 2;
            if (c[0] != b && c[1] != b && c[2] != b) continue;
            if (t > first) {
                second = first;
                first = t;
            } else if (t > second) {
                second = t;
            }
        }
        found[1] = first;
        found[2] = second;
        return (first > 0) + (second > 0);
    }

private:
    std::vector<std::vector<std::int32_t>> lists_;
    const std::int32_t* pt_;
};

}  // namespace

namespace akima_detail {

void TriangulateAkima(const std::int32_t& n, const double x[], const double y[], std::int32_t& nt,
                      std::int32_t ipt[], std::int32_t& nl, std::int32_t ipl[], std::int32_t iwl[],
                      std::int32_t iwp[], double wk[], bool byScans) {
    // Indexed from 1.
    const double* xd = x - 1;
    const double* yd = y - 1;
    std::int32_t* pt = ipt - 1;
    std::int32_t* pl = ipl - 1;
    std::int32_t* wl = iwl - 1;
    std::int32_t* wp = iwp - 1;
    double* w = wk - 1;
    const std::int64_t wlCapacity = 18 * static_cast<std::int64_t>(n);
    nt = 0;
    nl = 0;
    if (n < 4) return;
    for (std::int32_t i = 1; i <= n; ++i) {
        if (!std::isfinite(xd[i]) || !std::isfinite(yd[i])) return;
    }
    // The closest pair and its midpoint.
    double dsqmn = Dsq(xd[1], yd[1], xd[2], yd[2]);
    std::int32_t ipmn1 = 1, ipmn2 = 2;
    if (!byScans) {
        if (!ClosestPairBySweep(n, xd, yd, ipmn1, ipmn2, dsqmn)) return;
    } else {
        for (std::int32_t i = 1; i < n; ++i) {
            for (std::int32_t j = i + 1; j <= n; ++j) {
                const double d = Dsq(xd[i], yd[i], xd[j], yd[j]);
                if (d == 0) return;
                if (d < dsqmn) {
                    dsqmn = d;
                    ipmn1 = i;
                    ipmn2 = j;
                }
            }
        }
    }
    const double dsq12 = dsqmn;
    const double xdmp = (xd[ipmn1] + xd[ipmn2]) / 2;
    const double ydmp = (yd[ipmn1] + yd[ipmn2]) / 2;
    // The other nodes by distance from the midpoint.
    std::int32_t jp1 = 2;
    for (std::int32_t i = 1; i <= n; ++i) {
        if (i == ipmn1 || i == ipmn2) continue;
        ++jp1;
        wp[jp1] = i;
        w[jp1] = Dsq(xdmp, ydmp, xd[i], yd[i]);
    }
    if (!byScans) {
        SelectionSortByTree(n, wp, w);
    } else {
        for (jp1 = 3; jp1 < n; ++jp1) {
            double smallest = w[jp1];
            std::int32_t jpmn = jp1;
            for (std::int32_t jp2 = jp1; jp2 <= n; ++jp2) {
                if (w[jp2] < smallest) {
                    smallest = w[jp2];
                    jpmn = jp2;
                }
            }
            std::swap(wp[jp1], wp[jpmn]);
            w[jpmn] = w[jp1];
        }
    }
    // The first node off the line of the closest pair comes third.
    const double ar0 = dsq12 * kCollinearRatio;
    double x1 = xd[ipmn1];
    double y1 = yd[ipmn1];
    const double dx21 = xd[ipmn2] - x1;
    const double dy21 = yd[ipmn2] - y1;
    std::int32_t jp = 3;
    for (; jp <= n; ++jp) {
        const std::int32_t ip = wp[jp];
        if (std::abs((yd[ip] - y1) * dx21 - (xd[ip] - x1) * dy21) > ar0) break;
    }
    if (jp > n) return;
    if (jp != 3) {
        const std::int32_t ip = wp[jp];
        for (std::int32_t k = jp; k > 3; --k) wp[k] = wp[k - 1];
        wp[3] = ip;
    }
    // The first triangle and its three border lines.
    std::int32_t ip1 = ipmn1, ip2 = ipmn2;
    const std::int32_t ip3 = wp[3];
    if (Side(xd[ip1], yd[ip1], xd[ip2], yd[ip2], xd[ip3], yd[ip3]) < 0) std::swap(ip1, ip2);
    std::int32_t nt0 = 1, ntt3 = 3;
    pt[1] = ip1;
    pt[2] = ip2;
    pt[3] = ip3;
    TrianglesByNode byNode(byScans ? 0 : n, pt);
    if (!byScans) byNode.Add(1);
    std::int32_t nl0 = 3, nlt3 = 9;
    const std::int32_t first[9] = {ip1, ip2, 1, ip2, ip3, 1, ip3, ip1, 1};
    for (int k = 0; k < 9; ++k) pl[k + 1] = first[k];
    // The other nodes one by one.
    for (jp1 = 4; jp1 <= n; ++jp1) {
        ip1 = wp[jp1];
        x1 = xd[ip1];
        y1 = yd[ip1];
        // The border lines visible from the node: from jpmn to jpmx.
        ip2 = pl[1];
        std::int32_t jpmn = 1;
        double dxmn = xd[ip2] - x1, dymn = yd[ip2] - y1;
        dsqmn = dxmn * dxmn + dymn * dymn;
        double armn = dsqmn * kCollinearRatio;
        std::int32_t jpmx = 1;
        double dxmx = dxmn, dymx = dymn, dsqmx = dsqmn, armx = armn;
        for (std::int32_t jp2 = 2; jp2 <= nl0; ++jp2) {
            ip2 = pl[3 * jp2 - 2];
            const double dx = xd[ip2] - x1;
            const double dy = yd[ip2] - y1;
            double ar = dy * dxmn - dx * dymn;
            if (ar <= armn) {
                const double dsqi = dx * dx + dy * dy;
                if (ar < -armn || dsqi < dsqmn) {
                    jpmn = jp2;
                    dxmn = dx;
                    dymn = dy;
                    dsqmn = dsqi;
                    armn = dsqmn * kCollinearRatio;
                }
            }
            ar = dy * dxmx - dx * dymx;
            if (ar >= -armx) {
                const double dsqi = dx * dx + dy * dy;
                if (ar > armx || dsqi < dsqmx) {
                    jpmx = jp2;
                    dxmx = dx;
                    dymx = dy;
                    dsqmx = dsqi;
                    armx = dsqmx * kCollinearRatio;
                }
            }
        }
        if (jpmx < jpmn) jpmx += nl0;
        const std::int32_t nsh = jpmn - 1;
        if (nsh > 0) {
            // Rotate the border lines so that the invisible ones come first.
            const std::int32_t nsht3 = 3 * nsh;
            for (std::int32_t k = 3; k <= nsht3; k += 3) {
                pl[k + nlt3 - 2] = pl[k - 2];
                pl[k + nlt3 - 1] = pl[k - 1];
                pl[k + nlt3] = pl[k];
            }
            for (std::int32_t k = 3; k <= nlt3; k += 3) {
                pl[k - 2] = pl[k + nsht3 - 2];
                pl[k - 1] = pl[k + nsht3 - 1];
                pl[k] = pl[k + nsht3];
            }
            jpmx -= nsh;
        }
        // A triangle on every visible border line; lines to re-examine go to IWL.
        std::int32_t jwl = 0;
        std::int32_t nln = nl0, nlnt3 = nlt3;
        for (std::int32_t jp2 = jpmx; jp2 <= nl0; ++jp2) {
            const std::int32_t jp2t3 = 3 * jp2;
            const std::int32_t ipl1 = pl[jp2t3 - 2];
            const std::int32_t ipl2 = pl[jp2t3 - 1];
            const std::int32_t it = pl[jp2t3];
            ++nt0;
            ntt3 += 3;
            pt[ntt3 - 2] = ipl2;
            pt[ntt3 - 1] = ipl1;
            pt[ntt3] = ip1;
            if (!byScans) byNode.Add(nt0);
            if (jp2 == jpmx) {
                pl[jp2t3 - 1] = ip1;
                pl[jp2t3] = nt0;
            }
            if (jp2 == nl0) {
                nln = jpmx + 1;
                nlnt3 = 3 * nln;
                pl[nlnt3 - 2] = ip1;
                pl[nlnt3 - 1] = pl[1];
                pl[nlnt3] = nt0;
            }
            const std::int32_t itt3 = 3 * it;
            std::int32_t ipti = pt[itt3 - 2];
            if (ipti == ipl1 || ipti == ipl2) {
                ipti = pt[itt3 - 1];
                if (ipti == ipl1 || ipti == ipl2) ipti = pt[itt3];
            }
            if (ExchangeTest(x, y, ip1, ipti, ipl1, ipl2) != 0) {
                if (!byScans) {
                    byNode.Remove(it);
                    byNode.Remove(nt0);
                }
                pt[itt3 - 2] = ipti;
                pt[itt3 - 1] = ipl1;
                pt[itt3] = ip1;
                pt[ntt3 - 1] = ipti;
                if (!byScans) {
                    byNode.Add(it);
                    byNode.Add(nt0);
                }
                if (jp2 == jpmx) pl[jp2t3] = it;
                if (jp2 == nl0 && pl[3] == it) pl[3] = nt0;
                if (jwl + 4 <= wlCapacity) {
                    jwl += 4;
                    wl[jwl - 3] = ipl1;
                    wl[jwl - 2] = ipti;
                    wl[jwl - 1] = ipti;
                    wl[jwl] = ipl2;
                }
            }
        }
        nl0 = nln;
        nlt3 = nlnt3;
        std::int32_t nlf = jwl / 2;
        if (nlf == 0) continue;
        // Exchange diagonals until no flagged line changes.
        const std::int32_t ntt3p3 = ntt3 + 3;
        for (std::int32_t rep = 1; rep <= kExchangePasses; ++rep) {
            for (std::int32_t ilf = 1; ilf <= nlf; ++ilf) {
                const std::int32_t ipl1 = wl[2 * ilf - 1];
                const std::int32_t ipl2 = wl[2 * ilf];
                // The two triangles on the line, newest first.
                std::int32_t ntf = 0;
                std::int32_t itf[3] = {};
                if (!byScans) {
                    ntf = byNode.OnLine(ipl1, ipl2, itf);
                } else {
                    for (std::int32_t itt3r = 3; itt3r <= ntt3 && ntf < 2; itt3r += 3) {
                        const std::int32_t itt3 = ntt3p3 - itt3r;
                        const std::int32_t a = pt[itt3 - 2], b = pt[itt3 - 1], c = pt[itt3];
                        if (ipl1 != a && ipl1 != b && ipl1 != c) continue;
                        if (ipl2 != a && ipl2 != b && ipl2 != c) continue;
                        itf[++ntf] = itt3 / 3;
                    }
                }
                if (ntf < 2) continue;
                auto apex = [&](std::int32_t t3) {
                    std::int32_t v = pt[t3 - 2];
                    if (v != ipl1 && v != ipl2) return v;
                    v = pt[t3 - 1];
                    if (v != ipl1 && v != ipl2) return v;
                    return pt[t3];
                };
                const std::int32_t it1t3 = 3 * itf[1];
                const std::int32_t it2t3 = 3 * itf[2];
                const std::int32_t ipti1 = apex(it1t3);
                const std::int32_t ipti2 = apex(it2t3);
                if (ExchangeTest(x, y, ipti1, ipti2, ipl1, ipl2) == 0) continue;
                if (!byScans) {
                    byNode.Remove(itf[1]);
                    byNode.Remove(itf[2]);
                }
                pt[it1t3 - 2] = ipti1;
                pt[it1t3 - 1] = ipti2;
                pt[it1t3] = ipl1;
                pt[it2t3 - 2] = ipti2;
                pt[it2t3 - 1] = ipti1;
                pt[it2t3] = ipl2;
                if (!byScans) {
                    byNode.Add(itf[1]);
                    byNode.Add(itf[2]);
                }
                if (jwl + 8 <= wlCapacity) {
                    const std::int32_t flags[8] = {ipl1, ipti1, ipti1, ipl2, ipl2, ipti2, ipti2, ipl1};
                    for (int k = 0; k < 8; ++k) wl[jwl + 1 + k] = flags[k];
                    jwl += 8;
                }
                for (std::int32_t jlt3 = 3; jlt3 <= nlt3; jlt3 += 3) {
                    const std::int32_t iplj1 = pl[jlt3 - 2];
                    const std::int32_t iplj2 = pl[jlt3 - 1];
                    if ((iplj1 == ipl1 && iplj2 == ipti2) || (iplj2 == ipl1 && iplj1 == ipti2)) pl[jlt3] = itf[1];
                    if ((iplj1 == ipl2 && iplj2 == ipti1) || (iplj2 == ipl2 && iplj1 == ipti1)) pl[jlt3] = itf[2];
                }
            }
            const std::int32_t nlfc = nlf;
            nlf = jwl / 2;
            if (nlf == nlfc) break;
            // Keep only the lines flagged in this pass.
            jwl = 0;
            for (std::int32_t jwl1 = (nlfc + 1) * 2; jwl1 <= nlf * 2; jwl1 += 2) {
                jwl += 2;
                wl[jwl - 1] = wl[jwl1 - 1];
                wl[jwl] = wl[jwl1];
            }
            nlf = jwl / 2;
        }
    }
    // Every triangle counter-clockwise.
    for (std::int32_t itt3 = 3; itt3 <= ntt3; itt3 += 3) {
        const std::int32_t a = pt[itt3 - 2], b = pt[itt3 - 1], c = pt[itt3];
        if (Side(xd[a], yd[a], xd[b], yd[b], xd[c], yd[c]) < 0) {
            pt[itt3 - 2] = b;
            pt[itt3 - 1] = a;
        }
    }
    nt = nt0;
    nl = nl0;
}

}  // namespace akima_detail

void TriangulateAkima(const std::int32_t& n, const double x[], const double y[], std::int32_t& nt,
                      std::int32_t ipt[], std::int32_t& nl, std::int32_t ipl[], std::int32_t iwl[],
                      std::int32_t iwp[], double wk[]) {
    akima_detail::TriangulateAkima(n, x, y, nt, ipt, nl, ipl, iwl, iwp, wk, false);
}
