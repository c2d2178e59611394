#include "geometry/ComputeAlgorithm626Contours.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <iterator>
#include <new>
#include <span>
#include <utility>
#include <vector>

#include "geometry/AContourPieceCollector.h"
#include "geometry/AkimaDerivatives.h"
#include "geometry/ContourLinesCheck.h"
#include "geometry/ContourSourceTopology.h"
#include "geometry/JoinContourPieces.h"
#include "geometry/Predicates.h"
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
// Where a walk loses the contour, the triangle's walks are taken again with
// their steps and search distances this share of the smallest height's:
// a level passing close to a ridge or a valley of the quintic turns about
// its end within less than the search distance across, and a walk at the
// full scale crawls there, the correction finding the line's other branch;
// one leaving a side at a few degrees finds the side again a step on.
constexpr double kFinerWalk = 0.125;
// A walk's points within this share of its scale (the smallest height, or
// kFinerWalk of it) of its end root are not reported (Trace).
constexpr double kBesideTheEndRoot = 1e-3;
// A triangle whose smallest height is below this share of its longest side
// is too narrow for a walk to follow the quintic across it: its crossings
// are joined by straight lines, which keep every level's lines apart (the
// share by which the slivers' neighbours count as narrow too).
constexpr double kNarrowTriangle = kNarrowShare;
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

// A level's crossing on a triangle's border: its place around the border
// (0 to 3, side 3 from corner 1 to 2, side 1 from 2 to 3, side 2 from 3 to
// 1), its point, its name and its side.
struct ABorderCrossing {
    double position = 0;
    ARealPoint at;
    AContourCrossing named;
    int side = 0;
    bool used = false;
};

// A straight line of a level between two crossings on a triangle's border;
// with `bent`, through `apex` inside the triangle.
struct AStraightJoin {
    std::int32_t level = 0;
    ABorderCrossing from, to;
    bool bent = false;
    ARealPoint apex;
};

// A piece of a contour line: its points.
struct APieceView {
    const ARealPoint* points;
    int count;
    const ARealPoint& operator[](int i) const { return points[i]; }
    int Count() const { return count; }
};

// A piece and whether it advances along the line between its ends at
// every step.
struct APieceBox {
    const APieceView* points;
    bool advancing;
    // Where its lengths along the line start in the scratch's `along`.
    std::size_t along = 0;
};

// Where a segment of a piece lies along a sweep: its span, grown by its
// tolerance; the piece and the segment's number in it.
struct APieceSpan {
    double lo, hi;
    std::int32_t piece;
    int segment;
};

// What the check of a triangle's walks keeps from one triangle to the next:
// each level's first piece of the triangle, the pieces, their boxes and
// lengths along a piece.
struct AWalkScratch {
    std::vector<std::pair<std::int32_t, std::int32_t>> added;
    std::vector<APieceView> views;
    std::vector<APieceBox> boxes;
    std::vector<APieceSpan> spans;
    std::vector<double> along;
};

// The working state of one triangle's contouring, as the published routine
// keeps it in common blocks; arrays indexed from 1.
class TriangleContourTracer {
public:
    TriangleContourTracer(const double x[], const double y[], const double z[], const double pdd[],
                          const std::uint8_t hullSides[], AContourPieceCollector* collector,
                          const AHullSlivers* slivers = nullptr, AWalkScratch* scratch = nullptr)
        : xd_(x - 1),
          yd_(y - 1),
          zd_(z - 1),
          pdd_(pdd - 1),
          hullSides_(hullSides),
          slivers_(slivers),
          scratch_(scratch != nullptr ? scratch : &ownScratch_),
          collector_(collector) {}

    void Trace(const std::int32_t ipt[], std::int32_t it, const double cn[], std::int32_t nc);
    // The value of triangle it's quintic at (px, py).
    double ValueAt(const std::int32_t ipt[], std::int32_t it, double px, double py);

private:
    void LoadTriangle(const std::int32_t ipt[], std::int32_t it);
    void TriangleQuinticCoefficients(const std::int32_t ipt[], std::int32_t it);
    void TriangleInteriorCoefficients();
    void MakeHullSidesCubic();
    void TraceStraight(EdgeQuintic edge[4], const bool reversed[4], const double cn[], std::int32_t nc);
    bool TraceLadder(const EdgeQuintic edge[4], const double cn[], std::int32_t nc, double beside,
                     bool pastLonePlaces = false, bool levelCountsBelow = false, bool levelsApartOnly = false);
    double LadderPlacesPerLength(const EdgeQuintic edge[4], const double cn[], std::int32_t nc) const;
    bool TakeNeedleHullSideAcross(EdgeQuintic edge[4], const double cn[], std::int32_t nc) const;
    void JoinAroundStraight(std::vector<ABorderCrossing>& found, const EdgeQuintic edge[4], const bool reversed[4],
                            std::int32_t level, double value, std::vector<AStraightJoin>& joins) const;
    void BendJoinsAlongOneSide(std::vector<AStraightJoin>& joins) const;
    void BuildSides(const std::int32_t ipt[], std::int32_t it, const double cn[], std::int32_t nc, EdgeQuintic edge[4],
                    bool reversed[4]) const;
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
    // The slivers along the hull and their bands, or none.
    const AHullSlivers* slivers_;
    AWalkScratch ownScratch_;
    AWalkScratch* scratch_;
    // The current triangle's.
    std::uint8_t hull_ = 0;
    // Where pieces go; none when only evaluating.
    AContourPieceCollector* collector_;

    // The triangle: corners, values less their mean, sides (side 1 from
    // corner 3 to 2, side 2 from 3 to 1, side 3 from 1 to 2).
    std::int32_t node_[4] = {};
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
    // Instead of the quintic, the blend of the quadratics of the nodes from
    // `first` to `last` (BlendNearest) at even places, joined straight: the
    // nodes' own values at the ends.
    void BuildBlended(const double* xd, const double* yd, const double* zd, const double* pdd, std::int32_t a,
                      std::int32_t b, const std::int32_t* first, const std::int32_t* last);
    // On a blended side on the hull, no level ends but where the nodes of
    // the blend pass it: a stretch off the side's ends where the samples lie
    // beyond a level of CN(1..NC), between two crossings of it, stays only
    // where a node of the blend near the side passes the level too (its own
    // quadratic at its foot on the side; the node within
    // kWitnessDepthShare of the stretch's length from the side, within
    // kUnreachedWitnessDepthShare where the node itself does not lie beyond
    // the level, and no farther from it than from the blend's other nodes,
    // its foot within that length of the stretch), and the blend of the
    // other nodes passes it there as well.  Elsewhere the stretch's samples
    // run straight between the samples on either side: the quadratics of
    // nodes further in, blended along a long side, make bumps there that the
    // nodes along the hull do not have; and one node's quadratic, carried
    // beyond its neighbours' reach, is no evidence of its own bump.
    void FlattenUnwitnessedStretches(const double* xd, const double* yd, const double* zd, const double* pdd,
                                     const std::int32_t* first, const std::int32_t* last, const double cn[],
                                     std::int32_t nc);
    // Instead, the values `v` at the places `t` (ascending from 0 to 1),
    // joined straight: those that the other sides of a needle take at the
    // same places along it.
    void TakeAlongOtherSides(const std::vector<double>& t, const std::vector<double>& v);
    // Whether the values were taken from the other sides.
    bool Taken() const { return taken_; }
    std::int32_t Low() const { return a_; }
    std::int32_t High() const { return b_; }
    // Whether both nodes lie at the level: such a side is not crossed by
    // it, and counts as above it whatever its values between.
    bool EndsAt(double level) const {
        return samples_.empty() ? values_[0] == level && values_[pieces_] == level
                                : samples_.front() == level && samples_.back() == level;
    }
    double Least() const;
    double Greatest() const;
    // The level's crossings on a quintic, ascending; their count.
    int Crossings(double level, double t[kMaxRoots]) const;
    // The level's crossings, ascending, as many as there are.
    void AllCrossings(double level, std::vector<double>& t) const;
    // The point at parameter t (the nodes themselves at 0 and 1).
    ARealPoint PointAt(double t) const;
    // The value at parameter t.
    double ValueAt(double t) const;
    bool Blended() const { return !samples_.empty(); }
    // Places along the side (parameters from Low, ascending, 0 and 1 among
    // them) and the values there, between which the value is taken to run
    // straight with the crossings of the levels CN(1..NC) where the side
    // has them: a blended side's samples; on a quintic the ends of its
    // monotone pieces, the levels' crossings (at the level) and even places
    // about 1 / perUnit apart between, their values kept monotone and
    // between those of the crossings on either side.
    void Samples(double perUnit, const double cn[], std::int32_t nc, std::vector<double>& t,
                 std::vector<double>& v) const;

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
    // A blended side's values at even places from a to b, or none.
    std::vector<double> samples_;
    // The places of the samples where they are not even, or none.
    std::vector<double> places_;
    bool taken_ = false;
    // The place of sample j.
    double Place(std::size_t j) const {
        return places_.empty() ? static_cast<double>(j) / static_cast<double>(samples_.size() - 1) : places_[j];
    }
};

// Nearest nodes whose quadratics are blended, and the samples of a blended
// side: per node of the blend along the extent of its nodes, at least
// kLeastSamples, at most kMostSamples (slivers stacked under a hull side
// hundreds of nodes long, sampled more sparsely, cross a level several
// node spacings apart, and their lines run along one another); at most
// kMostAlignedSamples where they lie across from those of the sides beside
// it (BuildBlended).
constexpr int kBlendedNodes = 5;
constexpr double kSamplesPerNode = 4;
constexpr int kLeastSamples = 8;
constexpr int kMostSamples = 2048;
constexpr int kMostAlignedSamples = 32768;
// How deep under a blended hull side a node may lie, for the length of a
// stretch beyond a level, and still show that the surface passes the level
// there (FlattenUnwitnessedStretches).
constexpr double kWitnessDepthShare = 0.25;
// A node that does not lie beyond the level itself shows the surface
// passing it on the side only by the fall of its quadratic across all of
// its depth, whose curvature the fits underestimate where the field bends
// across a strip about one node spacing wide (3.2 for 4.4); such a node
// must lie nearer the side.
constexpr double kUnreachedWitnessDepthShare = 0.15;
// Where a line of the ladder would pass through a place at its level, it
// passes beside it, this share of the rung (or less) away from it; where
// lines still meet, farther.  In a narrow corner the rungs near a place are
// short, and a line passing a hundredth of one away runs along the line
// that ends at the place, within the check's reach of it for units (two
// levels were then joined straight along one side of a triangle 128 long,
// 3e-5 apart).
constexpr double kBesideThePlace = 0.01;
constexpr double kFartherBesideThePlace = 0.1;
// The share of the spacing of a ladder's places (along) and of its
// triangle's height (across) within which its lines show no detail
// (TraceLadder).
constexpr double kLadderResolution = 1e-3;
// The share of a ladder's triangle's longest side over which its lines do
// not turn back (TraceLadder).
constexpr double kLadderFoldShare = 1e-3;
// How many times the height of lines bent off a side may be halved
// (BendJoinsAlongOneSide).
constexpr int kBendHalvings = 20;

// A node of a blend and its squared distance from the place blended at.
struct ANearNode {
    double d2;
    std::int32_t node;
};

// Keeps in `nearest` (ascending, `count` of them) the kBlendedNodes + 1
// nearest of the candidates offered, the first offered among equals.
void KeepNearest(ANearNode nearest[], int& count, const ANearNode& candidate) {
    if (count == kBlendedNodes + 1 && !(candidate.d2 < nearest[count - 1].d2)) return;
    int k = count < kBlendedNodes + 1 ? count++ : count - 1;
    while (k > 0 && candidate.d2 < nearest[k - 1].d2) {
        nearest[k] = nearest[k - 1];
        --k;
    }
    nearest[k] = candidate;
}

// The value at (px, py) of the quadratic of a node: its value, slope and
// curvature there.
double NodeQuadraticAt(const double* xd, const double* yd, const double* zd, const double* pdd, std::int32_t node,
                       double px, double py) {
    const double* g = pdd + 5 * (node - 1);
    const double dx = px - xd[node], dy = py - yd[node];
    return zd[node] + dx * g[1] + dy * g[2] + 0.5 * (dx * dx * g[3] + 2 * dx * dy * g[4] + dy * dy * g[5]);
}

// The value at (px, py) of the blend of the quadratics of the nearest
// nodes (KeepNearest): each node's value, slope and curvature, weighted by
// Franke and Little's ((R - d) / (R d))^2 among the kBlendedNodes nearest,
// R the distance of the next nearest (1 / d^2 among fewer nodes).  At a
// node it is the node's value.
double BlendNearest(const double* xd, const double* yd, const double* zd, const double* pdd, const ANearNode nearest[],
                    int count, double px, double py) {
    if (count == 0) return 0;
    if (nearest[0].d2 == 0) return zd[nearest[0].node];
    const int used = std::min(count, kBlendedNodes);
    const double reach = count > kBlendedNodes ? std::sqrt(nearest[kBlendedNodes].d2) : 0;
    double sum = 0, weights = 0;
    for (int k = 0; k < used; ++k) {
        const std::int32_t node = nearest[k].node;
        const double d = std::sqrt(nearest[k].d2);
        const double w = reach > 0 ? ((reach - d) / (reach * d)) * ((reach - d) / (reach * d)) : 1 / nearest[k].d2;
        sum += w * NodeQuadraticAt(xd, yd, zd, pdd, node, px, py);
        weights += w;
    }
    return weights > 0 ? sum / weights : zd[nearest[0].node];
}

// The blend at (px, py) of the nodes `sources` (from 1).
double BlendNodeQuadratics(const double* xd, const double* yd, const double* zd, const double* pdd,
                           const std::vector<std::int32_t>& sources, double px, double py) {
    ANearNode nearest[kBlendedNodes + 1];
    int count = 0;
    for (const std::int32_t node : sources) {
        const double dx = px - xd[node], dy = py - yd[node];
        KeepNearest(nearest, count, {dx * dx + dy * dy, node});
    }
    return BlendNearest(xd, yd, zd, pdd, nearest, count, px, py);
}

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

void EdgeQuintic::BuildBlended(const double* xd, const double* yd, const double* zd, const double* pdd,
                               std::int32_t a, std::int32_t b, const std::int32_t* first, const std::int32_t* last) {
    const auto sources = std::span<const std::int32_t>(first, last);
    a_ = a;
    b_ = b;
    pa_ = {xd[a], yd[a]};
    pb_ = {xd[b], yd[b]};
    double xmin = pa_.x, xmax = pa_.x, ymin = pa_.y, ymax = pa_.y;
    for (const std::int32_t node : sources) {
        xmin = std::min(xmin, xd[node]);
        xmax = std::max(xmax, xd[node]);
        ymin = std::min(ymin, yd[node]);
        ymax = std::max(ymax, yd[node]);
    }
    const double extent = std::hypot(xmax - xmin, ymax - ymin);
    const double length = std::sqrt(pa_.SquaredDistance(pb_));
    const double wanted = extent > 0 ? kSamplesPerNode * static_cast<double>(sources.size()) * length / extent : 0;
    int samples = static_cast<int>(std::clamp(std::ceil(wanted), double{kLeastSamples}, double{kMostSamples}));
    // Sides of slivers stacked along the hull run side by side, and a
    // level crosses each where its samples, joined straight, pass it: their
    // samples lie where the sides' larger coordinate (x or y) is a multiple
    // of a spacing that is a power of two, so that the samples of sides
    // side by side lie across from one another and a level crosses them
    // across from one another, not a share of a spacing apart lengthwise
    // (which makes its lines zigzag through the stack).  The spacing is the
    // largest power of two within that of the even places; no place lies
    // within a quarter of it of the side's ends.  The sides of one band
    // want the same spacing, so a side whose places that spacing makes more
    // than kMostSamples is not held to that cap: sampled evenly instead, or
    // with a spacing doubled to meet it, the long sides of a dense stack
    // crossed a level a share of a spacing or more from where the short
    // sides beside them did, and the lines of every level ran along them.
    // Past kMostAlignedSamples the spacing is doubled until the places fit.
    // Too few places are even instead.
    places_.clear();
    if (wanted > 0 && std::isfinite(wanted)) {
        const bool alongX = std::abs(pb_.x - pa_.x) >= std::abs(pb_.y - pa_.y);
        const double c0 = alongX ? pa_.x : pa_.y, c1 = alongX ? pb_.x : pb_.y;
        double spacing = std::exp2(std::floor(std::log2(std::abs(c1 - c0) / wanted)));
        double k0 = 0, k1 = 0;
        for (;;) {
            const double lo = std::min(c0, c1) + 0.25 * spacing, hi = std::max(c0, c1) - 0.25 * spacing;
            k0 = std::ceil(lo / spacing);
            k1 = std::floor(hi / spacing);
            if (!std::isfinite(k0) || !std::isfinite(k1) || k1 - k0 + 2 <= kMostAlignedSamples) break;
            spacing *= 2;
        }
        if (std::isfinite(k0) && std::isfinite(k1) && k1 - k0 + 2 >= kLeastSamples) {
            places_.push_back(0);
            for (double k = k0; k <= k1; ++k) places_.push_back((k * spacing - c0) / (c1 - c0));
            places_.push_back(1);
            if (c1 < c0) std::reverse(places_.begin() + 1, places_.end() - 1);
            samples = static_cast<int>(places_.size()) - 1;
        }
    }
    samples_.resize(static_cast<std::size_t>(samples) + 1);
    samples_.front() = zd[a];
    samples_.back() = zd[b];
    // The nearest nodes of each place, sought outwards from it in the order
    // of the nodes' feet on the side.
    const double ux = length > 0 ? (pb_.x - pa_.x) / length : 1, uy = length > 0 ? (pb_.y - pa_.y) / length : 0;
    std::vector<std::pair<double, std::int32_t>> feet;
    feet.reserve(sources.size());
    for (const std::int32_t node : sources) feet.push_back({(xd[node] - pa_.x) * ux + (yd[node] - pa_.y) * uy, node});
    std::sort(feet.begin(), feet.end());
    std::size_t from = 0;
    for (int i = 1; i < samples; ++i) {
        const ARealPoint p =
            PointAt(places_.empty() ? static_cast<double>(i) / samples : places_[static_cast<std::size_t>(i)]);
        const double along = (p.x - pa_.x) * ux + (p.y - pa_.y) * uy;
        while (from < feet.size() && feet[from].first < along) ++from;
        ANearNode nearest[kBlendedNodes + 1];
        int count = 0;
        auto offer = [&](std::size_t k) {
            const std::int32_t node = feet[k].second;
            const double dx = p.x - xd[node], dy = p.y - yd[node];
            KeepNearest(nearest, count, {dx * dx + dy * dy, node});
        };
        auto beyond = [&](double gap) { return count == kBlendedNodes + 1 && gap * gap >= nearest[count - 1].d2; };
        for (std::size_t k = from; k < feet.size() && !beyond(feet[k].first - along); ++k) offer(k);
        for (std::size_t k = from; k-- > 0 && !beyond(along - feet[k].first);) offer(k);
        samples_[static_cast<std::size_t>(i)] = BlendNearest(xd, yd, zd, pdd, nearest, count, p.x, p.y);
    }
}

void EdgeQuintic::FlattenUnwitnessedStretches(const double* xd, const double* yd, const double* zd,
                                              const double* pdd, const std::int32_t* first, const std::int32_t* last,
                                              const double cn[], std::int32_t nc) {
    if (samples_.size() < 3 || nc <= 0) return;
    const double length = std::sqrt(pa_.SquaredDistance(pb_));
    if (!(length > 0)) return;
    const double ux = (pb_.x - pa_.x) / length, uy = (pb_.y - pa_.y) / length;
    // The nodes of the blend whose feet lie inside the side: the foot (a
    // parameter), the depth, the node's quadratic there and the node.
    struct Witness {
        double t, depth, value;
        std::int32_t node;
    };
    const auto sources = std::span<const std::int32_t>(first, last);
    std::vector<Witness> witnesses;
    for (const std::int32_t node : sources) {
        const double px = xd[node] - pa_.x, py = yd[node] - pa_.y;
        const double along = px * ux + py * uy;
        const double foot = along / length;
        if (!(foot > 0 && foot < 1)) continue;
        witnesses.push_back({foot, std::abs(px * uy - py * ux),
                             NodeQuadraticAt(xd, yd, zd, pdd, node, pa_.x + along * ux, pa_.y + along * uy), node});
    }
    // Whether the witness lies no farther from the side than from the
    // blend's other nodes, and their blend at its foot lies beyond the
    // level as well.
    auto confirmed = [&](const Witness& w, auto beyond) {
        const double fx = pa_.x + w.t * length * ux, fy = pa_.y + w.t * length * uy;
        ANearNode nearest[kBlendedNodes + 1];
        int count = 0;
        for (const std::int32_t other : sources) {
            if (other == w.node) continue;
            const double dx = xd[other] - xd[w.node], dy = yd[other] - yd[w.node];
            if (dx * dx + dy * dy < w.depth * w.depth) return false;
            const double fdx = fx - xd[other], fdy = fy - yd[other];
            KeepNearest(nearest, count, {fdx * fdx + fdy * fdy, other});
        }
        return count > 0 && beyond(BlendNearest(xd, yd, zd, pdd, nearest, count, fx, fy));
    };
    const std::size_t final = samples_.size() - 1;
    // Where samples j and j + 1 cross the level (a parameter).
    auto crossing = [&](std::size_t j, double level) {
        const double v1 = samples_[j], v2 = samples_[j + 1];
        return Place(j) + (level - v1) / (v2 - v1) * (Place(j + 1) - Place(j));
    };
    // Stretches above each level from the highest down, then stretches below
    // from the lowest up.  Flattening one changes the crossings of any level
    // only by pairs and makes no new stretch.
    for (const bool above : {true, false}) {
        for (std::int32_t k = 0; k < nc; ++k) {
            const double level = cn[above ? nc - 1 - k : k];
            auto beyond = [&](double v) { return above ? v >= level : v < level; };
            std::size_t j = 1;
            while (j < final) {
                if (!beyond(samples_[j]) || beyond(samples_[j - 1])) {
                    ++j;
                    continue;
                }
                std::size_t end = j;
                while (end < final && beyond(samples_[end])) ++end;
                if (end == final) break;
                // Samples j .. end - 1 lie beyond the level, j - 1 and end
                // do not.
                const double ta = crossing(j - 1, level), tb = crossing(end - 1, level);
                const double span = (tb - ta) * length;
                const bool witnessed = std::any_of(witnesses.begin(), witnesses.end(), [&](const Witness& w) {
                    const double share = beyond(zd[w.node]) ? kWitnessDepthShare : kUnreachedWitnessDepthShare;
                    return w.depth <= share * span && (w.t - tb) * length <= span && (ta - w.t) * length <= span &&
                           beyond(w.value) && confirmed(w, beyond);
                });
                if (!witnessed) {
                    const double from = samples_[j - 1], to = samples_[end];
                    for (std::size_t i = j; i < end; ++i) {
                        const double f = (Place(i) - Place(j - 1)) / (Place(end) - Place(j - 1));
                        samples_[i] = from + f * (to - from);
                    }
                }
                j = end + 1;
            }
        }
    }
}

void EdgeQuintic::TakeAlongOtherSides(const std::vector<double>& t, const std::vector<double>& v) {
    places_ = t;
    samples_ = v;
    taken_ = true;
}

void EdgeQuintic::Samples(double perUnit, const double cn[], std::int32_t nc, std::vector<double>& t,
                          std::vector<double>& v) const {
    t.clear();
    v.clear();
    if (!samples_.empty()) {
        for (std::size_t i = 0; i < samples_.size(); ++i) t.push_back(Place(i));
        t.back() = 1;
        v = samples_;
        return;
    }
    const double wanted = std::clamp(perUnit, 2.0, double{kMostSamples});
    auto atLevel = [&](double value) { return std::binary_search(cn, cn + nc, value); };
    std::vector<std::pair<double, double>> anchors;
    for (int j = 0; j < pieces_; ++j) {
        const double from = breaks_[j], to = breaks_[j + 1];
        // The piece's ends and the levels' crossings in it, as Crossings
        // finds them.
        anchors.assign(1, {from, values_[j]});
        const bool rising = values_[j + 1] >= values_[j];
        for (std::int32_t k = 0; k < nc; ++k) {
            const double level = cn[rising ? k : nc - 1 - k];
            if ((values_[j] >= level) == (values_[j + 1] >= level)) continue;
            if ((j == 0 && values_[0] == level) || (j == pieces_ - 1 && values_[pieces_] == level)) continue;
            const double root = FindRoot([this, level](double u) { return Value(0, u) - level; }, from, to,
                                         values_[j] - level, values_[j + 1] - level, kTolerance);
            anchors.push_back({root, level});
        }
        anchors.push_back({to, values_[j + 1]});
        // Between two anchors even places, their values between the
        // anchors' and below a level that one of them is at.
        const int steps = std::max(pieces_ == 1 ? 2 : 1, static_cast<int>(std::ceil(wanted * (to - from))));
        for (std::size_t k = 0; k + 1 < anchors.size(); ++k) {
            const auto [ta, va] = anchors[k];
            const auto [tb, vb] = anchors[k + 1];
            if (k == 0 || ta > t.back()) {
                t.push_back(ta);
                v.push_back(va);
            }
            const double low = std::min(va, vb);
            double high = std::max(va, vb);
            if (atLevel(high) && high > low) high = std::nextafter(high, low);
            double last = va;
            for (int i = static_cast<int>(std::floor((ta - from) / (to - from) * steps)) + 1;
                 from + (to - from) * i / steps < tb; ++i) {
                const double at = from + (to - from) * i / steps;
                if (!(at > ta)) continue;
                double value = std::clamp(Value(0, at), low, high);
                value = rising ? std::max(value, std::min(last, high)) : std::min(value, std::max(last, low));
                t.push_back(at);
                v.push_back(value);
                last = value;
            }
        }
    }
    t.push_back(1);
    v.push_back(values_[pieces_]);
}

double EdgeQuintic::Least() const {
    if (!samples_.empty()) return *std::min_element(samples_.begin(), samples_.end());
    return *std::min_element(values_, values_ + pieces_ + 1);
}

double EdgeQuintic::Greatest() const {
    if (!samples_.empty()) return *std::max_element(samples_.begin(), samples_.end());
    return *std::max_element(values_, values_ + pieces_ + 1);
}

double EdgeQuintic::ValueAt(double t) const {
    if (samples_.empty()) return Value(0, t);
    if (!places_.empty()) {
        const double at = std::clamp(t, 0.0, 1.0);
        const auto next = std::upper_bound(places_.begin() + 1, places_.end() - 1, at);
        const auto j = static_cast<std::size_t>(next - places_.begin()) - 1;
        const double width = places_[j + 1] - places_[j];
        const double f = width > 0 ? (at - places_[j]) / width : 0;
        return samples_[j] + f * (samples_[j + 1] - samples_[j]);
    }
    const auto pieces = static_cast<double>(samples_.size() - 1);
    const double at = std::clamp(t, 0.0, 1.0) * pieces;
    const auto j = static_cast<std::size_t>(std::min(std::floor(at), pieces - 1));
    const double f = at - static_cast<double>(j);
    return samples_[j] + f * (samples_[j + 1] - samples_[j]);
}

void EdgeQuintic::AllCrossings(double level, std::vector<double>& t) const {
    t.clear();
    if (samples_.empty()) {
        double found[kMaxRoots];
        const int n = Crossings(level, found);
        t.assign(found, found + n);
        return;
    }
    // As on a quintic: a value equal to the level counts as above it, and
    // a side between two nodes at the level is not crossed.
    const std::size_t last = samples_.size() - 1;
    if (EndsAt(level)) return;
    for (std::size_t j = 0; j < last; ++j) {
        const double v1 = samples_[j], v2 = samples_[j + 1];
        if ((v1 >= level) == (v2 >= level)) continue;
        if (j == 0 && v1 == level) {
            t.push_back(0);
        } else if (j == last - 1 && v2 == level) {
            t.push_back(1);
        } else {
            const double f = (level - v1) / (v2 - v1);
            t.push_back(places_.empty() ? (static_cast<double>(j) + f) / static_cast<double>(last)
                                        : places_[j] + f * (places_[j + 1] - places_[j]));
        }
    }
}

int EdgeQuintic::Crossings(double level, double t[kMaxRoots]) const {
    // An edge between two nodes at the level lies in a flat area at the
    // level, which counts as above it, whatever the quintic does between.
    if (EndsAt(level)) return 0;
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
        node_[j] = node;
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

// Where side `side` at parameter t (from its np1) lies around the border:
// side 3 runs from corner 1 to 2, side 1 from 2 to 3 (against its
// parameter), side 2 from 3 to 1.
double BorderPosition(int side, double t) { return side == 3 ? t : side == 1 ? 2 - t : 2 + t; }

// The level's crossings not yet used, joined two by two by straight lines:
// around the triangle's border the crossings part stretches above and below
// the level, and each stretch below is cut off by the line between its two
// ends.  Cutting off the stretches below for every level keeps the lines of
// two levels apart: a stretch below a level lies within one below any
// higher level.
void TriangleContourTracer::JoinAroundStraight(std::vector<ABorderCrossing>& found, const EdgeQuintic edge[4],
                                               const bool reversed[4], std::int32_t level, double value,
                                               std::vector<AStraightJoin>& joins) const {
    std::sort(found.begin(), found.end(),
              [](const ABorderCrossing& a, const ABorderCrossing& b) { return a.position < b.position; });
    // The value on the border at a position; a side between two nodes at
    // the level counts as above it, as its crossings have it.
    auto border = [&](double p) {
        const int side = p < 1 ? 3 : p < 2 ? 1 : 2;
        const double t = side == 3 ? p : side == 1 ? 2 - p : p - 2;
        if (edge[side].EndsAt(value)) return value;
        return edge[side].ValueAt(reversed[side] ? 1 - t : t);
    };
    // Whether the border from crossing a on to crossing b lies below the
    // level: at its middle, or, where that is a node at the level, at its
    // quarters.
    auto below = [&](const ABorderCrossing& a, const ABorderCrossing& b) {
        double end = b.position;
        if (end <= a.position) end += 3;
        for (const double share : {0.5, 0.25, 0.75}) {
            const double v = border(std::fmod(a.position + share * (end - a.position), 3.0));
            if (v != value) return v < value;
        }
        return false;
    };
    // Crossings joined across a stretch leave their neighbours next to each
    // other: the border is gone round again until no stretch below is left.
    for (bool joined = true; joined;) {
        joined = false;
        std::erase_if(found, [](const ABorderCrossing& c) { return c.used; });
        const auto count = found.size();
        if (count < 2) return;
        for (std::size_t k = 0; k < count; ++k) {
            const std::size_t next = (k + 1) % count;
            if (found[k].used || found[next].used || !below(found[k], found[next])) continue;
            found[k].used = found[next].used = true;
            joins.push_back({level, found[k], found[next], false, {}});
            joined = true;
        }
    }
}

// Two crossings of a level on one side, joined straight, would draw the
// line along the side, over the crossings of every other level between
// them (a side whose values rise and fall across several levels, in a long
// thin triangle).  Such lines are bent instead through a point over the
// middle of their two crossings, inside the triangle, as high as a fixed
// share of their length: those of nested pairs of crossings nest, and
// those of pairs apart stay apart.  The share is held under the slopes of
// the triangle's other sides at the side's ends, and halved until no bent
// line meets another line of the triangle; where none is found, the lines
// stay straight.  A crossing at a corner of the side lies on it too, though
// found on the other side there: a level through the side's two nodes,
// joined from one to the other, runs along the whole side, outside the
// lines of the levels whose crossings lie between.
void TriangleContourTracer::BendJoinsAlongOneSide(std::vector<AStraightJoin>& joins) const {
    for (int side = 1; side <= 3; ++side) {
        int np1 = 0, np2 = 0;
        SideCorners(side, np1, np2);
        const int apex = 6 - np1 - np2;
        const ARealPoint a{x_[np1], y_[np1]}, b{x_[np2], y_[np2]}, c{x_[apex], y_[apex]};
        auto onSide = [&](const ABorderCrossing& crossing) {
            return crossing.side == side || crossing.at == a || crossing.at == b;
        };
        std::vector<std::size_t> along;
        for (std::size_t k = 0; k < joins.size(); ++k) {
            const AStraightJoin& join = joins[k];
            if (onSide(join.from) && onSide(join.to) && !(join.from.at == join.to.at)) along.push_back(k);
        }
        if (along.empty()) continue;
        const double length = std::sqrt(a.SquaredDistance(b));
        if (!(length > 0)) continue;
        const double ux = (b.x - a.x) / length, uy = (b.y - a.y) / length;
        const double height = (c.x - a.x) * -uy + (c.y - a.y) * ux;
        const double nx = height >= 0 ? -uy : uy, ny = height >= 0 ? ux : -ux;
        const double foot = (c.x - a.x) * ux + (c.y - a.y) * uy;
        double slope = HUGE_VAL;
        if (foot > 0) slope = std::min(slope, std::abs(height) / foot);
        if (foot < length) slope = std::min(slope, std::abs(height) / (length - foot));
        if (!(slope > 0) || !std::isfinite(slope)) continue;
        auto segments = [](const AStraightJoin& join, ARealPoint out[3]) {
            out[0] = join.from.at;
            if (!join.bent) {
                out[1] = join.to.at;
                return 1;
            }
            out[1] = join.apex;
            out[2] = join.to.at;
            return 2;
        };
        bool apart = false;
        for (int halving = 0; halving < kBendHalvings && !apart; ++halving) {
            const double share = std::ldexp(0.5 * slope, -halving);
            for (const std::size_t k : along) {
                AStraightJoin& join = joins[k];
                const double half = 0.5 * std::sqrt(join.from.at.SquaredDistance(join.to.at));
                const ARealPoint middle{0.5 * (join.from.at.x + join.to.at.x), 0.5 * (join.from.at.y + join.to.at.y)};
                join.bent = true;
                join.apex = {middle.x + share * half * nx, middle.y + share * half * ny};
            }
            apart = true;
            for (std::size_t i = 0; i < along.size() && apart; ++i) {
                ARealPoint p[3];
                const int np = segments(joins[along[i]], p);
                for (std::size_t k = 0; k < joins.size() && apart; ++k) {
                    if (k == along[i]) continue;
                    ARealPoint q[3];
                    const int nq = segments(joins[k], q);
                    for (int u = 0; u < np && apart; ++u) {
                        for (int w = 0; w < nq && apart; ++w) {
                            apart = !ContourSegmentsTouch(p[u], p[u + 1], q[w], q[w + 1]);
                        }
                    }
                }
            }
        }
        if (!apart) {
            for (const std::size_t k : along) joins[k].bent = false;
        }
    }
}

// The values along the triangle's sides, from each side's lower-numbered
// node.  Along the sides of a sliver along the hull that it shares with no
// triangle but slivers (and the hull), and along a side a needle among the
// slivers shares with a narrow triangle, they are the blend of its bands'
// nodes' quadratics;
// elsewhere the quintics, cubics on the hull.
void TriangleContourTracer::BuildSides(const std::int32_t ipt[], std::int32_t it, const double cn[],
                                       std::int32_t nc, EdgeQuintic edge[4], bool reversed[4]) const {
    const std::int32_t* corners = ipt - 1 + 3 * (it - 1);
    const std::int32_t sliver = slivers_ != nullptr ? slivers_->sliver[static_cast<std::size_t>(it - 1)] : -1;
    std::vector<std::int32_t> sources;
    std::int32_t needleBand[2] = {-1, -1};
    for (int side = 1; side <= 3; ++side) {
        int np1 = 0, np2 = 0;
        SideCorners(side, np1, np2);
        const std::int32_t from = corners[np1];
        const std::int32_t to = corners[np2];
        reversed[side] = to < from;
        const std::int32_t* bands = sliver >= 0 ? slivers_->sides[static_cast<std::size_t>(sliver)].bands[side - 1] : nullptr;
        // A side this triangle shares with a needle among the slivers takes
        // its values from the needle's band, as the needle does.
        if (sliver < 0 && slivers_ != nullptr && !slivers_->needleSides.empty()) {
            const AHullSlivers::ANeedleSide key{std::min(from, to), std::max(from, to), -1};
            const auto found = std::lower_bound(slivers_->needleSides.begin(), slivers_->needleSides.end(), key,
                                                AHullSlivers::ANeedleSide::Before);
            if (found != slivers_->needleSides.end() && found->low == key.low && found->high == key.high) {
                needleBand[0] = needleBand[1] = found->band;
                bands = needleBand;
            }
        }
        if (bands == nullptr || bands[0] < 0) {
            edge[side].Build(xd_, yd_, zd_, pdd_, std::min(from, to), std::max(from, to),
                             (hull_ & (1u << (side - 1))) != 0);
            continue;
        }
        // The band's nodes, or those of both bands (each list ascending).
        auto nodes = [&](int k) {
            const auto band = static_cast<std::size_t>(bands[k]);
            return std::make_pair(slivers_->bandNodes.data() + slivers_->bandStart[band],
                                  slivers_->bandNodes.data() + slivers_->bandStart[band + 1]);
        };
        const auto [first, last] = nodes(0);
        if (bands[1] == bands[0]) {
            edge[side].BuildBlended(xd_, yd_, zd_, pdd_, std::min(from, to), std::max(from, to), first, last);
            if ((hull_ & (1u << (side - 1))) != 0) {
                edge[side].FlattenUnwitnessedStretches(xd_, yd_, zd_, pdd_, first, last, cn, nc);
            }
            continue;
        }
        const auto [otherFirst, otherLast] = nodes(1);
        sources.clear();
        std::set_union(first, last, otherFirst, otherLast, std::back_inserter(sources));
        edge[side].BuildBlended(xd_, yd_, zd_, pdd_, std::min(from, to), std::max(from, to), sources.data(),
                                sources.data() + sources.size());
    }
}

// Whether the line from a through q to b turns back at q by more than a
// right angle, with q within `across` of the line through a and b.
bool FoldsWithin(const ARealPoint& a, const ARealPoint& q, const ARealPoint& b, double across) {
    const double ax = q.x - a.x, ay = q.y - a.y, bx = b.x - q.x, by = b.y - q.y;
    if (ax * bx + ay * by >= 0) return false;
    const double ex = b.x - a.x, ey = b.y - a.y;
    const double cross = ex * ay - ey * ax;
    return cross * cross <= across * across * (ex * ex + ey * ey);
}

// Whether pieces of contour lines within one triangle cross or touch one
// another or themselves, by the tests of CheckContourLines.  A piece that
// advances along the line between its ends at every step cannot meet
// itself.  The segments are swept along the longer side of their box: two
// whose spans there, each grown by its own tolerance, do not overlap lie
// apart, so only pairs that overlap are tested (a walk lengthwise through a
// needle holds hundreds of points, and testing every pair of them cost more
// than the walk).
bool PiecesTouch(const std::vector<APieceView>& views, AWalkScratch& scratch) {
    std::vector<APieceBox>& pieces = scratch.boxes;
    pieces.clear();
    double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
    for (const APieceView& points : views) {
        const int n = points.Count();
        if (n < 2) continue;
        APieceBox piece{&points, true, 0};
        const double dx = points[n - 1].x - points[0].x, dy = points[n - 1].y - points[0].y;
        for (int k = 0; k < n; ++k) {
            x0 = std::min(x0, points[k].x);
            y0 = std::min(y0, points[k].y);
            x1 = std::max(x1, points[k].x);
            y1 = std::max(y1, points[k].y);
            if (k > 0) {
                const ARealPoint& p = points[k - 1];
                const ARealPoint& q = points[k];
                piece.advancing = piece.advancing && (q.x - p.x) * dx + (q.y - p.y) * dy > 0;
            }
        }
        pieces.push_back(piece);
    }
    auto apart = [](const ARealPoint& p1, const ARealPoint& q1, const ARealPoint& p2, const ARealPoint& q2) {
        const double grow = std::max(ContourSegmentTolerance(p1, q1), ContourSegmentTolerance(p2, q2));
        return std::max(p1.x, q1.x) + grow < std::min(p2.x, q2.x) || std::max(p2.x, q2.x) + grow < std::min(p1.x, q1.x) ||
               std::max(p1.y, q1.y) + grow < std::min(p2.y, q2.y) || std::max(p2.y, q2.y) + grow < std::min(p1.y, q1.y);
    };
    // A line folding back onto itself at a point; the lengths along it.
    std::vector<double>& along = scratch.along;
    along.clear();
    for (APieceBox& piece : pieces) {
        if (piece.advancing) continue;
        const APieceView& pa = *piece.points;
        piece.along = along.size();
        along.push_back(0.0);
        for (int k = 1; k < pa.Count(); ++k) along.push_back(along.back() + std::sqrt(pa[k - 1].SquaredDistance(pa[k])));
        for (int i = 0; i + 2 < pa.Count(); ++i) {
            if (ContourPointsCoincide(pa[i], pa[i + 1]) || ContourPointsCoincide(pa[i + 1], pa[i + 2])) continue;
            if (ContourSegmentsFold(pa[i], pa[i + 1], pa[i + 2])) return true;
        }
    }
    // Each segment's span along the sweep, grown by its tolerance (a
    // segment without finite coordinates spans everything).
    const bool alongX = !(y1 - y0 > x1 - x0);
    std::vector<APieceSpan>& spans = scratch.spans;
    spans.clear();
    for (std::size_t a = 0; a < pieces.size(); ++a) {
        const APieceView& pa = *pieces[a].points;
        for (int i = 0; i + 1 < pa.Count(); ++i) {
            const ARealPoint& p = pa[i];
            const ARealPoint& q = pa[i + 1];
            const double grow = ContourSegmentTolerance(p, q);
            double lo = (alongX ? std::min(p.x, q.x) : std::min(p.y, q.y)) - grow;
            double hi = (alongX ? std::max(p.x, q.x) : std::max(p.y, q.y)) + grow;
            if (!(lo <= hi)) {
                lo = -HUGE_VAL;
                hi = HUGE_VAL;
            }
            spans.push_back({lo, hi, static_cast<std::int32_t>(a), i});
        }
    }
    std::sort(spans.begin(), spans.end(), [](const APieceSpan& s, const APieceSpan& t) { return s.lo < t.lo; });
    auto touch = [&](const APieceSpan& s, const APieceSpan& t) {
        const APieceView& pa = *pieces[static_cast<std::size_t>(s.piece)].points;
        const APieceView& pb = *pieces[static_cast<std::size_t>(t.piece)].points;
        const int i = s.segment, k = t.segment;
        if (s.piece != t.piece) return !apart(pa[i], pa[i + 1], pb[k], pb[k + 1]) && ContourSegmentsTouch(pa[i], pa[i + 1], pb[k], pb[k + 1]);
        // Two segments of one line that do not follow each other.
        if (pieces[static_cast<std::size_t>(s.piece)].advancing) return false;
        const int first = std::min(i, k), second = std::max(i, k);
        if (second < first + 2 || ContourPointsCoincide(pa[first], pa[first + 1]) ||
            ContourPointsCoincide(pa[second], pa[second + 1]) || apart(pa[first], pa[first + 1], pa[second], pa[second + 1])) {
            return false;
        }
        const double* lengths = along.data() + pieces[static_cast<std::size_t>(s.piece)].along;
        return ContourLineTouchesItself(pa[first], pa[first + 1], pa[second], pa[second + 1],
                                        lengths[second] - lengths[first + 1]);
    };
    for (std::size_t u = 0; u < spans.size(); ++u) {
        for (std::size_t w = u + 1; w < spans.size() && !(spans[w].lo > spans[u].hi); ++w) {
            if (touch(spans[u], spans[w])) return true;
        }
    }
    return false;
}

// Whether a rung whose ends hold a and b is crossed by no level of cn
// but `level` (from 1).
bool CrossedByNoOtherLevel(double a, double b, const double cn[], std::int32_t nc, std::int32_t level) {
    for (std::int32_t k = 1; k <= nc; ++k) {
        if (k != level && (a >= cn[k - 1]) != (b >= cn[k - 1])) return false;
    }
    return true;
}

// Places per longest side on the ladder of a triangle without a blended
// side.
constexpr double kLadderSteps = 16;

// Places per unit length on a ladder: as many as the blended sides have
// (not counting a side taken from the others).
double TriangleContourTracer::LadderPlacesPerLength(const EdgeQuintic edge[4], const double cn[],
                                                    std::int32_t nc) const {
    double perLength = 0;
    std::vector<double> t, v;
    for (int side = 1; side <= 3; ++side) {
        if (!edge[side].Blended() || edge[side].Taken() || !(sl_[side] > 0)) continue;
        edge[side].Samples(0, cn, nc, t, v);
        perLength = std::max(perLength, static_cast<double>(t.size() - 1) / sl_[side]);
    }
    return perLength > 0 ? perLength : kLadderSteps / std::max({sl_[1], sl_[2], sl_[3]});
}

// A needle along the hull: a narrow triangle (its far corner within
// kNarrowTriangle of its longest side) whose longest side is on the hull.
// The hull side belongs to this triangle alone, and the other two sides run
// close along it; where the hull side's own values differ from theirs at
// the same place along it, a level crossing them at different places has
// to run lengthwise inside the needle, within its height of the side and of
// every other level doing the same, and the ladder's lines meet.  The hull
// side takes the values of the other sides at the feet of their places
// instead, so every level crosses the needle straight across.  False,
// with nothing changed, for any other triangle.
bool TriangleContourTracer::TakeNeedleHullSideAcross(EdgeQuintic edge[4], const double cn[], std::int32_t nc) const {
    int side = 1;
    for (int k = 2; k <= 3; ++k) {
        if (sl_[k] > sl_[side]) side = k;
    }
    if ((hull_ & (1u << (side - 1))) == 0) return false;
    int np1 = 0, np2 = 0;
    SideCorners(side, np1, np2);
    const int apex = 6 - np1 - np2;
    const EdgeQuintic& base = edge[side];
    const ARealPoint from = base.PointAt(0), to = base.PointAt(1);
    const double ex = to.x - from.x, ey = to.y - from.y;
    const double length2 = ex * ex + ey * ey;
    if (!(length2 > 0)) return false;
    const double height = std::abs((x_[apex] - from.x) * ey - (y_[apex] - from.y) * ex) / length2;
    if (!(height < kNarrowTriangle)) return false;
    const double perLength = LadderPlacesPerLength(edge, cn, nc);
    std::vector<std::pair<double, double>> along;
    std::vector<double> t, v;
    for (int k = 1; k <= 3; ++k) {
        if (k == side) continue;
        edge[k].Samples(perLength * sl_[k], cn, nc, t, v);
        for (std::size_t i = 0; i < t.size(); ++i) {
            const ARealPoint p = edge[k].PointAt(t[i]);
            along.push_back({((p.x - from.x) * ex + (p.y - from.y) * ey) / length2, v[i]});
        }
    }
    std::sort(along.begin(), along.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    t.clear();
    v.clear();
    for (const auto& [foot, value] : along) {
        // The feet of the other sides' places run from one end to the other
        // when the far corner's foot lies between them.
        if (!(foot >= 0 && foot <= 1)) return false;
        if (!t.empty() && !(foot > t.back())) continue;
        t.push_back(foot);
        v.push_back(value);
    }
    if (t.size() < 2 || t.front() != 0 || t.back() != 1) return false;
    v.front() = base.ValueAt(0);
    v.back() = base.ValueAt(1);
    edge[side].TakeAlongOtherSides(t, v);
    return true;
}

// The triangle cut into a ladder of small triangles between its longest
// side (the base) and the other two, with corners at the places of
// EdgeQuintic::Samples along all three: each rung joins a place on the base
// to one on the other sides, in the order of their feet on the base (the
// apex's foot lies on the base, so these orders are those along the sides).
// The value runs straight on each small triangle, so each level's line is
// straight in each and those of two levels never meet; on the sides it
// takes the sides' own values at the places, whose crossings are the sides'
// (those of a quintic are moved onto its roots, within their piece of the
// side, which keeps their order).  A line enters the ladder at a crossing on
// the border and leaves it at another, crossing rungs between.  False, with
// nothing reported, where a side's crossings are not those of its places
// (a side between two nodes at a level) or where two lines meet (one that
// passes through a place at its level where another begins, unless it
// passes `beside` of the rung away from such places).  With
// `pastLonePlaces`, a line that would pass through such a place on a rung
// that no other level crosses runs straight on from its crossing before
// to its crossing after: in a needle, where the rungs beside a place run
// lengthwise and all but parallel, a line passing beside the place runs out
// along one rung and back along the next, folded onto itself.  With
// `levelCountsBelow`, a place at a line's level counts as below it rather
// than above: a quintic side has places on its roots, and where a place
// across the rungs from such a root lies a hair above the level, the two
// lines that pass between them run side by side, within a hair of each
// other, around the thin strip of the small triangles above the level that
// joins the root to the other place; counted below, the root parts them
// and the place a hair above takes a short line of its own.  With
// `levelsApartOnly`, the lines are drawn where those of two levels stay
// apart, though lines of one level touch (TraceStraight says when).
bool TriangleContourTracer::TraceLadder(const EdgeQuintic edge[4], const double cn[], std::int32_t nc,
                                        double beside, bool pastLonePlaces, bool levelCountsBelow,
                                        bool levelsApartOnly) {
    const double perLength = LadderPlacesPerLength(edge, cn, nc);
    std::vector<double> t, v;
    // Around the border from corner 1: side 3 (corners 1 to 2), side 1 (2 to
    // 3), side 2 (3 to 1).  Each place starts a piece of the border: its
    // side and its number along the side from the side's Low node.
    struct Place {
        ARealPoint p;
        double value;
        int side;
        int piece;
    };
    std::vector<Place> border;
    int first[4] = {}, pieces[4] = {};
    const int startCorner[4] = {0, 2, 3, 1};
    for (const int side : {3, 1, 2}) {
        const EdgeQuintic& e = edge[side];
        e.Samples(perLength * sl_[side], cn, nc, t, v);
        const bool forward = node_[startCorner[side]] == e.Low();
        const auto m = static_cast<int>(t.size()) - 1;
        first[side] = static_cast<int>(border.size());
        pieces[side] = m;
        for (int k = 0; k < m; ++k) {
            const int i = forward ? k : m - k;
            border.push_back({e.PointAt(t[static_cast<std::size_t>(i)]), v[static_cast<std::size_t>(i)], side,
                              forward ? k : m - 1 - k});
        }
    }
    const auto count = static_cast<int>(border.size());
    auto at = [&](int i) -> const Place& { return border[static_cast<std::size_t>(((i % count) + count) % count)]; };
    // The base from its first corner S to its last E; the other sides from S
    // back around the border to E.
    int base = 1;
    for (int side = 2; side <= 3; ++side) {
        if (sl_[side] > sl_[base]) base = side;
    }
    const int start = first[base];
    const int baseCount = pieces[base] + 1, upperCount = count - pieces[base] + 1;
    auto baseAt = [&](int i) { return start + i; };
    auto upperAt = [&](int i) { return start - i; };
    const ARealPoint from = at(start).p, to = at(start + pieces[base]).p;
    auto foot = [&](int i) { return (at(i).p.x - from.x) * (to.x - from.x) + (at(i).p.y - from.y) * (to.y - from.y); };
    // The small triangles in order, each with its three edges: a rung
    // (number r >= 0, joining base place rb and upper place ru) or a piece
    // of the border (~i for the piece from place i).  Rung r lies between
    // triangles r and r + 1.
    struct Rung {
        int base, upper;
    };
    std::vector<Rung> rungs;
    std::vector<std::array<int, 3>> triangles;
    // The border pieces of the base and of the upper path: the base's from
    // place baseAt(i), the upper path's from place upperAt(i + 1).
    auto basePiece = [&](int i) { return ~(((baseAt(i) % count) + count) % count); };
    auto upperPiece = [&](int i) { return ~(((upperAt(i + 1) % count) + count) % count); };
    rungs.push_back({1, 1});
    triangles.push_back({basePiece(0), upperPiece(0), 0});
    int ib = 1, iu = 1;
    while (ib < baseCount - 2 || iu < upperCount - 2) {
        const bool alongBase =
            iu == upperCount - 2 || (ib < baseCount - 2 && foot(baseAt(ib + 1)) <= foot(upperAt(iu + 1)));
        const int previous = static_cast<int>(rungs.size()) - 1;
        if (alongBase) {
            triangles.push_back({previous, basePiece(ib), previous + 1});
            ++ib;
        } else {
            triangles.push_back({previous, upperPiece(iu), previous + 1});
            ++iu;
        }
        rungs.push_back({ib, iu});
    }
    triangles.push_back({static_cast<int>(rungs.size()) - 1, basePiece(baseCount - 2), upperPiece(upperCount - 2)});
    // Which triangle each border piece belongs to.
    std::vector<int> pieceTriangle(static_cast<std::size_t>(count), -1);
    for (std::size_t k = 0; k < triangles.size(); ++k) {
        for (const int e : triangles[k]) {
            if (e < 0) pieceTriangle[static_cast<std::size_t>(~e)] = static_cast<int>(k);
        }
    }

    // A value at or above the level counts as above it (or, with
    // `levelCountsBelow`, a value above it).
    struct Line {
        std::int32_t level;
        std::vector<ARealPoint> points;
        AContourCrossing start, end;
    };
    std::vector<Line> lines;
    std::vector<int> crossedPieces[4];
    std::vector<std::vector<double>> sideCrossings(4);
    std::vector<int> rankOf(static_cast<std::size_t>(count), -1);
    for (std::int32_t level = 1; level <= nc; ++level) {
        const double value = cn[level - 1];
        auto values = [&](int e, double& a, double& b, ARealPoint& pa, ARealPoint& pb) {
            if (e >= 0) {
                const Place& p = at(baseAt(rungs[static_cast<std::size_t>(e)].base));
                const Place& q = at(upperAt(rungs[static_cast<std::size_t>(e)].upper));
                a = p.value;
                b = q.value;
                pa = p.p;
                pb = q.p;
            } else {
                const Place& p = at(~e);
                const Place& q = at(~e + 1);
                a = p.value;
                b = q.value;
                pa = p.p;
                pb = q.p;
            }
        };
        auto crossed = [&](int e) {
            double a, b;
            ARealPoint pa, pb;
            values(e, a, b, pa, pb);
            if (levelCountsBelow) return (a > value) != (b > value);
            return (a >= value) != (b >= value);
        };
        // The border's crossings, by side, as the sides have them.
        bool any = false;
        for (int side = 1; side <= 3; ++side) crossedPieces[side].clear();
        for (int i = 0; i < count; ++i) {
            rankOf[static_cast<std::size_t>(i)] = -1;
            if (crossed(~i)) {
                crossedPieces[at(i).side].push_back(i);
                any = true;
            }
        }
        if (!any) {
            // No piece of the border is crossed, so no side may be: with
            // places at a level counted below it, a level through a node
            // crosses the sides there, and its line must go on through the
            // triangle.
            for (int side = 1; side <= 3; ++side) {
                const EdgeQuintic& e = edge[side];
                if (!(value > e.Least() && value <= e.Greatest())) continue;
                e.AllCrossings(value, sideCrossings[static_cast<std::size_t>(side)]);
                if (!sideCrossings[static_cast<std::size_t>(side)].empty()) return false;
            }
            continue;
        }
        for (int side = 1; side <= 3; ++side) {
            std::vector<int>& list = crossedPieces[side];
            std::sort(list.begin(), list.end(), [&](int a, int b) { return at(a).piece < at(b).piece; });
            edge[side].AllCrossings(value, sideCrossings[static_cast<std::size_t>(side)]);
            if (sideCrossings[static_cast<std::size_t>(side)].size() != list.size()) return false;
            for (std::size_t r = 0; r < list.size(); ++r) rankOf[static_cast<std::size_t>(list[r])] = static_cast<int>(r);
        }
        auto named = [&](int i, ARealPoint& p) {
            const EdgeQuintic& e = edge[at(i).side];
            const int r = rankOf[static_cast<std::size_t>(i)];
            p = e.PointAt(sideCrossings[static_cast<std::size_t>(at(i).side)][static_cast<std::size_t>(r)]);
            return AContourCrossing{e.Low(), e.High(), r};
        };
        std::vector<char> done(static_cast<std::size_t>(count), 0);
        for (int i = 0; i < count; ++i) {
            if (rankOf[static_cast<std::size_t>(i)] < 0 || done[static_cast<std::size_t>(i)] != 0) continue;
            Line line{level, {}, {}, {}};
            ARealPoint p;
            line.start = named(i, p);
            line.points.push_back(p);
            done[static_cast<std::size_t>(i)] = 1;
            int triangle = pieceTriangle[static_cast<std::size_t>(i)];
            int entered = ~i;
            bool closed = false;
            for (std::size_t steps = 0; steps <= triangles.size() && !closed; ++steps) {
                int leave = 0;
                bool found = false;
                for (const int e : triangles[static_cast<std::size_t>(triangle)]) {
                    if (e != entered && crossed(e)) {
                        leave = e;
                        found = true;
                        break;
                    }
                }
                if (!found) return false;
                if (leave < 0) {
                    if (rankOf[static_cast<std::size_t>(~leave)] < 0 || done[static_cast<std::size_t>(~leave)] != 0) {
                        return false;
                    }
                    line.end = named(~leave, p);
                    line.points.push_back(p);
                    done[static_cast<std::size_t>(~leave)] = 1;
                    closed = true;
                    break;
                }
                double a, b;
                ARealPoint pa, pb;
                values(leave, a, b, pa, pb);
                // At a place at the level, the place itself; or, with
                // `beside`, a point beside it on the rung (such a place lies
                // on the border, where the level crosses it and another line
                // may begin), short of the crossings of the levels next to
                // it.
                double f = (value - a) / (b - a);
                if ((f == 0 || f == 1) && pastLonePlaces && CrossedByNoOtherLevel(a, b, cn, nc, level)) {
                    triangle = triangle == leave ? leave + 1 : leave;
                    entered = leave;
                    continue;
                }
                if (f == 0 || f == 1) {
                    double room = beside;
                    if (level > 1) room = std::min(room, 0.5 * (value - cn[level - 2]) / std::abs(b - a));
                    if (level < nc) room = std::min(room, 0.5 * (cn[level] - value) / std::abs(b - a));
                    f = f == 0 ? room : 1 - room;
                }
                line.points.push_back(f == 0 ? pa : f == 1 ? pb : ARealPoint{pa.x + f * (pb.x - pa.x), pa.y + f * (pb.y - pa.y)});
                triangle = triangle == leave ? leave + 1 : leave;
                entered = leave;
            }
            if (!closed) return false;
            lines.push_back(std::move(line));
        }
    }
    // The value runs straight on small triangles a spacing of the places
    // long and the triangle's height across, and a line is no truer than a
    // small share of those.  Where a place's value lies a hair from a
    // line's level, the line turns about the place within a hair of it (it
    // crosses the rungs out of the place there, and may enter the ladder
    // there): steps that show nothing, and fold it back along itself where
    // it turns about the place.  A point within kLadderResolution of a
    // spacing of the point drawn before it (or of the line's end), and
    // within that share of the height of the line drawn without it, is not
    // drawn; the ends, its crossings of the border, stay.  Where the lines
    // drawn so meet, they are drawn with every point.  In a needle far lower
    // than the spacing that share lies below the tolerance within which
    // lines a spacing long are one (geo::RelativeTolerance): a line that
    // turned about a place next to its crossing of a side kept a point less
    // than a millionth of a unit off its way there, as near the line of the
    // triangle across the side, which came along the side to close a thin
    // loop or turn back there, and the level touched itself.  A point within
    // that tolerance of the line drawn without it is not drawn either.
    const double height = std::abs(dx_[1] * dy_[2] - dy_[1] * dx_[2]) / std::max({sl_[1], sl_[2], sl_[3]});
    const double along = kLadderResolution / perLength;
    const double across = std::max(kLadderResolution * height, geo::RelativeTolerance(1 / perLength));
    // Whether q lies within `along` of a and within `across` of the line
    // from a to b.
    auto hair = [&](const ARealPoint& q, const ARealPoint& a, const ARealPoint& b) {
        if (q.SquaredDistance(a) > along * along) return false;
        const double ex = b.x - a.x, ey = b.y - a.y, length2 = ex * ex + ey * ey;
        const double t = length2 > 0 ? std::clamp(((q.x - a.x) * ex + (q.y - a.y) * ey) / length2, 0.0, 1.0) : 0.0;
        const double gx = a.x + t * ex - q.x, gy = a.y + t * ey - q.y;
        return gx * gx + gy * gy <= across * across;
    };
    // Where the line turns back at a point, by more than a right angle and
    // a half, with a leg there shorter than kLadderFoldShare of the longest
    // side, it runs out and back along itself: the value on the small
    // triangles of a needle, whose rungs run lengthwise, turns its line
    // about a rung's crossing just past the line's crossing on the border
    // or between two rungs, where the value of the triangle, smooth over
    // the whole, does not fold its lines over so short a stretch.  Such a
    // point is not drawn.
    const double fold = kLadderFoldShare * std::max({sl_[1], sl_[2], sl_[3]});
    auto foldsBack = [&](const ARealPoint& q, const ARealPoint& a, const ARealPoint& b) {
        const double ax = q.x - a.x, ay = q.y - a.y, bx = b.x - q.x, by = b.y - q.y;
        const double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by, dot = ax * bx + ay * by;
        return dot < 0 && 2 * dot * dot >= a2 * b2 && std::min(a2, b2) <= fold * fold;
    };
    // The lines without the points that show no detail, and without those
    // where they fold back (with `unfolded`).  Where the lines drawn so
    // meet, they are drawn with their folds, and then with every point.
    auto thinned = [&](bool unfolded) {
        std::vector<Line> result = lines;
        for (Line& line : result) {
            std::vector<ARealPoint>& points = line.points;
            auto dropped = [&](const ARealPoint& q, const ARealPoint& a, const ARealPoint& b) {
                return hair(q, a, b) || (unfolded && foldsBack(q, a, b));
            };
            std::size_t kept = 1;
            for (std::size_t k = 1; k + 1 < points.size(); ++k) {
                if (!dropped(points[k], points[kept - 1], points[k + 1])) points[kept++] = points[k];
            }
            while (kept > 1 && dropped(points[kept - 1], points.back(), points[kept - 2])) --kept;
            points[kept++] = points.back();
            points.resize(kept);
        }
        return result;
    };
    // Lines that pass through a place at their level, where another begins,
    // meet it.
    std::vector<APieceView>& views = scratch_->views;
    auto touch = [&](const std::vector<Line>& candidates) {
        views.clear();
        for (const Line& line : candidates) {
            views.push_back({line.points.data(), static_cast<int>(line.points.size())});
        }
        return PiecesTouch(views, *scratch_);
    };
    std::vector<Line> drawn;
    if (levelsApartOnly) {
        // Of the lines drawn so, those whose levels stay apart and that
        // touch themselves least.
        std::int32_t least = std::numeric_limits<std::int32_t>::max();
        std::vector<AContourLineView> check;
        for (const int thinning : {2, 1, 0}) {
            std::vector<Line> candidate = thinning == 0 ? lines : thinned(thinning == 2);
            check.clear();
            for (const Line& line : candidate) {
                check.push_back({line.level, line.points.data(), static_cast<std::int32_t>(line.points.size())});
            }
            const AContourLinesCheck found = CheckContourLines(check);
            if (found.meetingsBetweenLevels == 0 && found.crossingsWithinLevels < least) {
                least = found.crossingsWithinLevels;
                drawn = std::move(candidate);
            }
        }
        if (least == std::numeric_limits<std::int32_t>::max()) return false;
    } else {
        drawn = thinned(true);
        if (touch(drawn)) drawn = thinned(false);
        if (touch(drawn)) {
            if (touch(lines)) return false;
            drawn = std::move(lines);
        }
    }
    for (const Line& line : drawn) {
        collector_->BeginContourLevel(line.level);
        Plot(line.points.front().x, line.points.front().y, AContourPieceCollector::kPenUp);
        collector_->MarkCrossing(line.start, true);
        for (std::size_t k = 1; k < line.points.size(); ++k) {
            Plot(line.points[k].x, line.points[k].y, AContourPieceCollector::kPenDown);
        }
        collector_->MarkCrossing(line.end, false);
    }
    return true;
}

// Every level's crossings joined by straight lines: on the ladder of the
// triangle (TraceLadder; through the places at a line's level, else beside
// them; with places at a level counted above it, else below), on the
// ladder of a needle with its hull side taken from the other two
// (TakeNeedleHullSideAcross), or, where those fail, each level's crossings
// two by two around the border, which keeps all lines apart whatever the
// values along the sides.
void TriangleContourTracer::TraceStraight(EdgeQuintic edge[4], const bool reversed[4], const double cn[],
                                          std::int32_t nc) {
    auto ladder = [&](bool levelsApartOnly = false) {
        for (const bool levelCountsBelow : {false, true}) {
            if (TraceLadder(edge, cn, nc, 0, false, levelCountsBelow, levelsApartOnly) ||
                TraceLadder(edge, cn, nc, kBesideThePlace, false, levelCountsBelow, levelsApartOnly) ||
                TraceLadder(edge, cn, nc, kFartherBesideThePlace, false, levelCountsBelow, levelsApartOnly) ||
                TraceLadder(edge, cn, nc, kFartherBesideThePlace, true, levelCountsBelow, levelsApartOnly)) {
                return true;
            }
        }
        return false;
    };
    if (ladder()) return;
    if (TakeNeedleHullSideAcross(edge, cn, nc) && ladder()) return;
    std::vector<ABorderCrossing> found;
    std::vector<AStraightJoin> joins;
    std::vector<double> t;
    for (std::int32_t level = 1; level <= nc; ++level) {
        const double value = cn[level - 1];
        found.clear();
        for (int side = 1; side <= 3; ++side) {
            const EdgeQuintic& e = edge[side];
            if (value <= e.Least() || value > e.Greatest()) continue;
            e.AllCrossings(value, t);
            for (std::size_t r = 0; r < t.size(); ++r) {
                const double along = reversed[side] ? 1 - t[r] : t[r];
                found.push_back({BorderPosition(side, along), e.PointAt(t[r]),
                                 {e.Low(), e.High(), static_cast<std::int32_t>(r)}, side});
            }
        }
        if (found.size() < 2) continue;
        // Two crossings at one node, on two sides: the contour passes
        // through the node, and the triangle adds a piece of no length there.
        for (std::size_t i = 0; i < found.size(); ++i) {
            for (std::size_t j = i + 1; j < found.size() && !found[i].used; ++j) {
                if (found[j].used || !(found[i].at == found[j].at)) continue;
                joins.push_back({level, found[i], found[j], false, {}});
                found[i].used = found[j].used = true;
            }
        }
        JoinAroundStraight(found, edge, reversed, level, value, joins);
    }
    BendJoinsAlongOneSide(joins);
    // Where the joins of two levels meet (joins along one side that could
    // not be bent lie on one another along it: in a needle lower than the
    // check's reach over its length, every line along it lies within that
    // reach of the side), the ladder's lines cross the triangle apart
    // instead, though two lines of one level touch (two crossings of a
    // level a hair apart on one side, at the ends of lines that leave it
    // all but lengthwise).
    std::vector<std::array<ARealPoint, 3>> joined(joins.size());
    std::vector<AContourLineView> check;
    for (std::size_t k = 0; k < joins.size(); ++k) {
        const AStraightJoin& join = joins[k];
        joined[k] = {join.from.at, join.bent ? join.apex : join.to.at, join.to.at};
        check.push_back({join.level, joined[k].data(), join.bent ? 3 : 2});
    }
    if (CheckContourLines(check).meetingsBetweenLevels > 0 && ladder(true)) return;
    for (const AStraightJoin& join : joins) {
        collector_->BeginContourLevel(join.level);
        Plot(join.from.at.x, join.from.at.y, AContourPieceCollector::kPenUp);
        collector_->MarkCrossing(join.from.named, true);
        if (join.bent) Plot(join.apex.x, join.apex.y, AContourPieceCollector::kPenDown);
        Plot(join.to.at.x, join.to.at.y, AContourPieceCollector::kPenDown);
        collector_->MarkCrossing(join.to.named, false);
    }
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
    EdgeQuintic edge[4];
    bool reversed[4] = {};
    // A sliver along the hull takes no walks.
    if (slivers_ != nullptr && slivers_->sliver[static_cast<std::size_t>(it - 1)] >= 0) {
        BuildSides(ipt, it, cn, nc, edge, reversed);
        TraceStraight(edge, reversed, cn, nc);
        return;
    }
    TriangleQuinticCoefficients(ipt, it);
    cl_ = 0;
    // The quintic along each side, as its edge has it: split into monotone
    // pieces once, searched for each level's crossings.
    BuildSides(ipt, it, cn, nc, edge, reversed);
    // A narrow triangle takes no walks, nor one with a side whose values are
    // not its quintic's (a sliver's blended side, or one it shares with a
    // needle along the hull): a walk follows the quintic inside, which meets
    // such a side's crossings only where the two agree.
    const bool narrow = hmin < kNarrowTriangle * slmax;
    if (narrow || edge[1].Blended() || edge[2].Blended() || edge[3].Blended()) {
        TraceStraight(edge, reversed, cn, nc);
        return;
    }
    const double poserr = std::min(0.001 / kPlotScale, 0.001 * hmin * hmin / slmax);
    // Distance normal to the walk within which the contour is sought; a
    // correction below rmin doubles the step; an end root must lie within
    // rmax2 of the walk's line.  They and the steps scale with the smallest
    // height, or with kFinerWalk of it once a walk has lost the contour.
    std::vector<std::pair<std::int32_t, std::int32_t>>& added = scratch_->added;
    for (double reach = hmin;; reach = kFinerWalk * hmin) {
        const double rmax = 0.05 * reach;
        const double rmin = 0.2 * rmax;
        const double rmax2 = 2 * rmax;
        const double dsmax = 0.2 * reach;
        const double fstep = 10 * rmax;
        // Offset for estimating a starting direction.
        const double eps = 0.01 * reach;
        const auto maxSteps = static_cast<std::int32_t>(std::max<double>(
            kMaxStepsPerPiece,
            std::ceil(kStepsPerElongation * std::min(slmax / hmin, 1 / kNarrowTriangle) * (hmin / reach))));

        // Per side: the crossings' parameters along the side (from np1), their
        // points relative to corner 3 and as reported, and their edge names.
        double tzr[6][4] = {}, x0[6][4] = {}, y0[6][4] = {}, thetas[4] = {}, dt[4] = {};
        ARealPoint at[6][4];
        AContourCrossing named[6][4];
        int nz[4] = {};
        // The pieces each level gets here, from its first.  Where a walk loses
        // the contour (it ends at the closest crossing left, straight across the
        // triangle from where it got to), every level is walked again at the
        // finer scale; where walks cross or touch one another or themselves,
        // every level is traced again straight.
        added.clear();
        bool lost = false;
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
            added.emplace_back(level - 1, collector_->PieceCount(level - 1));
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
                    // The walk finds its points to within poserr across the
                    // line, and a point that turns the line back by more than a
                    // right angle within that of the line through the points
                    // on either side shows a fold finer than the walk sees (a
                    // first step that finds the contour a hair behind a root
                    // where it leaves the side at a glancing angle, or a last
                    // one a hair past the root it ends at): it is not drawn.
                    // Each point is held until the next shows which.
                    ARealPoint drawn = at[jzr][side], held{};
                    bool holding = false;
                    auto report = [&](double px, double py) {
                        const ARealPoint next{px, py};
                        if (holding && !FoldsWithin(drawn, held, next, poserr)) {
                            Plot(held.x, held.y, AContourPieceCollector::kPenDown);
                            drawn = held;
                        }
                        held = next;
                        holding = true;
                    };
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
                                    report(xx1 + x_[3], yy1 + y_[3]);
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
                    lost = lost || endSide == 0;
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
                    // A point that the walk does not tell from the end root
                    // is not reported either: where the line meets the side
                    // at a glancing angle, the side's root lies a share of a
                    // step along the side from the walk's last point, ahead
                    // or behind, and the line turns back on itself between
                    // them.  Such a point lies within kBesideTheEndRoot of
                    // the walk's scale of the root, or within rmin of it
                    // with the root behind it, against the walk's direction.
                    const double beside = kBesideTheEndRoot * reach;
                    auto pending = [&](double x, double y) {
                        if (!ended) return true;
                        const double ex = x0[j1][ke] - x, ey = y0[j1][ke] - y, d2 = ex * ex + ey * ey;
                        return d2 >= beside * beside && (d2 >= rmin * rmin || ex * dxds + ey * dyds >= 0);
                    };
                    if (npq > 3) {
                        dsp += ds01;
                        if (kMinPlotDistance <= dsp && pending(xx1, yy1)) {
                            report(xx1 + x_[3], yy1 + y_[3]);
                            dsp = 0;
                        }
                    }
                    if (npq > 2) {
                        dsp += ds12;
                        if (kMinPlotDistance <= dsp && pending(xx2, yy2)) {
                            report(xx2 + x_[3], yy2 + y_[3]);
                            dsp = 0;
                        }
                    }
                    if (npq > 1) {
                        dsp += ds23;
                        if (kMinPlotDistance <= dsp && pending(xx3, yy3)) report(xx3 + x_[3], yy3 + y_[3]);
                    }
                    if (ended) report(at[j1][ke].x, at[j1][ke].y);
                    if (holding) Plot(held.x, held.y, AContourPieceCollector::kPenDown);
                    if (ended) collector_->MarkCrossing(named[j1][ke], false);
                }
            }
            ka = ke;
        }

        if (added.empty()) return;
        if (!lost || reach != hmin) break;
        for (const auto& [j, first] : added) collector_->DropPieces(j, first);
    }
    std::vector<APieceView>& views = scratch_->views;
    views.clear();
    for (const auto& [j, first] : added) {
        for (std::int32_t i = first; i < collector_->PieceCount(j); ++i) {
            const ARealPointBlock& piece = collector_->Piece(j, i);
            if (piece.Count() > 0) views.push_back({&piece[0], piece.Count()});
        }
    }
    if (!PiecesTouch(views, *scratch_)) return;
    for (const auto& [j, first] : added) collector_->DropPieces(j, first);
    TraceStraight(edge, reversed, cn, nc);
}

// Chooses each band's nodes for the blend: its own alone (its hull side's
// and its slivers' corners, which lie along the hull), or with their
// neighbours, whichever foretells the values of its own nodes better when
// each is left out.  Deeper neighbours help where the field changes fast
// along the hull and its own nodes lie far apart there; where it changes
// fast across the hull, their quadratics reach it from too far.
void ChooseBandNodes(AHullSlivers& slivers, const double x[], const double y[], const double z[], const double pd[]) {
    const double* xd = x - 1;
    const double* yd = y - 1;
    const double* zd = z - 1;
    const double* pdd = pd - 1;
    std::vector<std::int32_t> chosen, start(1, 0), own, all, others;
    const std::size_t bands = slivers.bandStart.size() - 1;
    for (std::size_t band = 0; band < bands; ++band) {
        own.clear();
        all.clear();
        for (auto k = static_cast<std::size_t>(slivers.bandStart[band]);
             k < static_cast<std::size_t>(slivers.bandStart[band + 1]); ++k) {
            all.push_back(slivers.bandNodes[k]);
            if (slivers.bandCore[k] != 0) own.push_back(slivers.bandNodes[k]);
        }
        auto leftOut = [&](const std::vector<std::int32_t>& set) {
            double sum = 0;
            for (const std::int32_t node : own) {
                others.clear();
                for (const std::int32_t other : set) {
                    if (other != node) others.push_back(other);
                }
                if (others.empty()) return std::numeric_limits<double>::infinity();
                const double miss = BlendNodeQuadratics(xd, yd, zd, pdd, others, xd[node], yd[node]) - zd[node];
                sum += miss * miss;
            }
            return sum;
        };
        const bool withNeighbours = all.size() > own.size() && leftOut(all) < leftOut(own);
        const std::vector<std::int32_t>& use = withNeighbours ? all : own;
        chosen.insert(chosen.end(), use.begin(), use.end());
        start.push_back(static_cast<std::int32_t>(chosen.size()));
    }
    slivers.bandNodes = std::move(chosen);
    slivers.bandStart = std::move(start);
    slivers.bandCore.clear();
}

}  // namespace

double TransferSign(double a, double b) { return b >= 0 ? std::abs(a) : -std::abs(a); }

void TraceTriangleContours(const double x[], const double y[], const double z[], const double cn[],
                           const std::int32_t& nc, const std::int32_t ipt[], const double pdd[],
                           const std::int32_t& nt, AContourPieceCollector& collector, const std::uint8_t hullSides[],
                           const AHullSlivers* slivers) {
    AWalkScratch scratch;
    for (std::int32_t it = 1; it <= nt; ++it) {
        TriangleContourTracer tracer(x, y, z, pdd, hullSides, &collector, slivers, &scratch);
        tracer.Trace(ipt, it, cn, nc);
    }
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

// What the last run found of nodes at one place with different values.
ARepeatedContourNodes gRepeatedNodes;

// Nodes at one place, for a triangulation that takes each place once: of
// those holding one value the first stays and the others go (nothing is
// lost); where they hold different values, nothing changes, and false, with
// the first such place in `repeated`.  Nodes without finite coordinates are
// left to the triangulation, which refuses them.
bool MergeNodesAtOnePlace(std::vector<double>& x, std::vector<double>& y, std::vector<double>& z,
                          ARepeatedContourNodes& repeated) {
    repeated = {};
    const std::size_t n = z.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (!std::isfinite(x[i]) || !std::isfinite(y[i])) return true;
    }
    std::vector<std::size_t> order(n);
    for (std::size_t i = 0; i < n; ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return x[a] < x[b] || (x[a] == x[b] && y[a] < y[b]);
    });
    auto same = [](double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); };
    std::vector<char> dropped(n, 0);
    std::size_t conflict = n;
    for (std::size_t k = 0; k < n;) {
        std::size_t end = k + 1;
        while (end < n && x[order[end]] == x[order[k]] && y[order[end]] == y[order[k]]) ++end;
        // order[k] is the group's first node (the sort keeps ties in order).
        const std::size_t first = order[k];
        bool differ = false;
        for (std::size_t j = k + 1; j < end; ++j) {
            dropped[order[j]] = 1;
            if (!differ && !same(z[order[j]], z[first])) {
                differ = true;
                if (conflict == n || first < conflict) {
                    conflict = first;
                    repeated.at = {x[first], y[first]};
                    repeated.first = z[first];
                    repeated.second = z[order[j]];
                }
            }
        }
        repeated.places += differ ? 1 : 0;
        k = end;
    }
    if (repeated.places > 0) return false;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (dropped[i] != 0) continue;
        x[kept] = x[i];
        y[kept] = y[i];
        z[kept] = z[i];
        ++kept;
    }
    x.resize(kept);
    y.resize(kept);
    z.resize(kept);
    return true;
}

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

const ARepeatedContourNodes& LastRepeatedContourNodes() { return gRepeatedNodes; }

bool EstimateSmoothSurfaceDerivatives(const std::int32_t& n, const double x[], const double y[], const double z[],
                                      const std::int32_t& nt, const std::int32_t ipt[], double pd[]) {
    return EstimatePartialDerivativesByPolynomialFits(n, x, y, z, nt, ipt, pd);
}

std::int32_t ComputeAlgorithm626Contours(double min, double max, double step, APtrBlock& result,
                                         std::int32_t useLayerTriangulation, const XValueFilter& filter,
                                         XProgress*) {
    gRepeatedNodes = {};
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
        if (z.empty()) {
            deliver();
            return kSmoothContoursNoNode;
        }
        const std::int32_t mode = useLayerTriangulation != 0 ? 1 : 0;
        if (mode == 0 && !MergeNodesAtOnePlace(x, y, z, gRepeatedNodes)) {
            deliver();
            return kSmoothContoursRepeatedNodes;
        }
        const auto n = static_cast<std::int32_t>(z.size());

        // The layer's triangles of accepted nodes, counter-clockwise.
        std::vector<std::int32_t> triangles;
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
            const std::vector<std::uint8_t> hull = FindHullSides(n, traced, iwk.items + 1);
            // The slivers along the hull take their values from the nodes
            // of their bands.
            AHullSlivers slivers = FindHullSlivers(n, x.data(), y.data(), traced, iwk.items + 1);
            ChooseBandNodes(slivers, x.data(), y.data(), z.data(), wk.items);
            TraceTriangleContours(x.data(), y.data(), z.data(), levels.data(), nc, iwk.items + 1, wk.items, traced,
                                  collector, hull.data(), &slivers);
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
