#include "geometry/QuadraticFitDerivatives.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

#include "geometry/TriangleNeighbourhood.h"

namespace {

// Nodes per grid cell, on average.
constexpr double kNodesPerCell = 2.0;
// A pivot below this share of the largest leaves its unknown undetermined.
constexpr double kRankTolerance = 1e-7;
// Unknowns of a fit: the five derivatives, and the four third ones of a
// cubic.
constexpr int kMostUnknowns = 9;
// The most nodes one fit takes: the closest ones and the two rings.
constexpr int kMostFitNodes = 48;
// The rings' nodes within this many times the distance of the farthest
// closest node: enough to reach the next lines where the closest nodes all
// lie on one survey line, not so far as the other end of a long side on
// the hull.
constexpr double kRingReach = 3;
// A node off the hull with this many nodes around it is fitted a cubic
// where they fix one: its smallest pivot at least kCubicConditioning of the
// largest (nodes along a few lines fix no cubic across them).  The pivots
// are those of the offsets scaled by the farthest node, so a band of nodes
// much longer than wide has small ones across it even where it fixes the
// cubic well: in a strip about one spacing of the nodes wide they go down
// to a few millionths, and there the cubic's slope and curvature across
// are about half as far off as the quadratic's, which is blind to how fast
// the curvature changes across (a loop of a level under the long side of
// such a strip was drawn open from quadratics).  Such a node is fitted the
// cubic where its pivots reach kCubicConditioningAcross and its nodes fill
// both directions of their own frame: along the nodes' principal axes,
// each scaled by their spread along it, the rows of the cubic have their
// smallest singular value at least about kCubicConditioning of the largest.
// Nodes on a few curves (contour lines digitized densely along) stay on
// those few curves in that frame too; the cubic across them, decided by
// how the curves bend, came out up to several times as far off as the
// quadratic.  Bands narrower than the spacing, whose nodes lie almost one
// behind another, have pivots under kCubicConditioningAcross; there the
// nodes far along, not the field across, decide a cubic's terms across,
// and the quadratic stays.
constexpr int kCubicFitFrom = 14;
constexpr double kCubicConditioning = 1e-4;
constexpr double kCubicConditioningAcross = 5e-6;
// A fit that falls back on the quadratic, and whose smallest pivot is below
// this share of the largest, is not fixed across: its nodes lie near one
// curve through the node (a level line digitized much more finely along
// it than the lines lie apart), which fixes no slope across it and, bent,
// ties a curvature across to the slope across.  Nodes spread over an area
// give a few thousandths at the least, and where they come below it their
// fit is mostly a cubic or all their nodes joined by a side are in reach.
constexpr double kFixedAcross = 1e-2;
// Rotation sweeps of the least-norm solution.
constexpr int kMostSweeps = 30;
// From this many nodes on, blocks of nodes go to several threads.
constexpr std::int32_t kThreadedFrom = 4096;
// Passes over the nodes on the hull for their gradients.
constexpr int kHullSweeps = 4;
constexpr int kMostThreads = 8;

// The nodes binned in a uniform grid over their bounding box.
class NodeGrid {
public:
    NodeGrid(std::int32_t n, const double* x, const double* y) : x_(x), y_(y) {
        double x0 = x[0], x1 = x[0], y0 = y[0], y1 = y[0];
        for (std::int32_t i = 1; i < n; ++i) {
            x0 = std::min(x0, x[i]);
            x1 = std::max(x1, x[i]);
            y0 = std::min(y0, y[i]);
            y1 = std::max(y1, y[i]);
        }
        const double width = std::max(x1 - x0, 0.0);
        const double height = std::max(y1 - y0, 0.0);
        double side = std::sqrt(std::max(width * height, 0.0) * kNodesPerCell / n);
        if (!(side > 0)) side = std::max(width, height) * kNodesPerCell / n;
        if (!(side > 0)) side = 1;
        // Thin sets of nodes: no more cells than a few per node.
        const double most = 4.0 * n + 16;
        while ((width / side + 1) * (height / side + 1) > most) side *= 1.5;
        x0_ = x0;
        y0_ = y0;
        columns_ = static_cast<std::int64_t>(width / side) + 1;
        rows_ = static_cast<std::int64_t>(height / side) + 1;
        cellWidth_ = side;
        cellHeight_ = side;
        start_.assign(static_cast<std::size_t>(columns_ * rows_ + 1), 0);
        std::vector<std::int64_t> cell(static_cast<std::size_t>(n));
        for (std::int32_t i = 0; i < n; ++i) {
            cell[i] = Cell(Column(x[i]), Row(y[i]));
            ++start_[static_cast<std::size_t>(cell[i]) + 1];
        }
        for (std::size_t c = 1; c < start_.size(); ++c) start_[c] += start_[c - 1];
        node_.resize(static_cast<std::size_t>(n));
        std::vector<std::int32_t> fill(start_.begin(), start_.end() - 1);
        for (std::int32_t i = 0; i < n; ++i) node_[static_cast<std::size_t>(fill[cell[i]]++)] = i;
    }

    // The k closest nodes to node i (other nodes at its place left out),
    // closest first, ties by index; their count.
    int Closest(std::int32_t i, int k, std::int32_t* found, double* distance2) const {
        const double xi = x_[i];
        const double yi = y_[i];
        const std::int64_t ci = Column(xi);
        const std::int64_t ri = Row(yi);
        int count = 0;
        auto consider = [&](std::int32_t j) {
            if (j == i) return;
            const double dx = x_[j] - xi;
            const double dy = y_[j] - yi;
            const double d = dx * dx + dy * dy;
            if (!(d > 0)) return;
            if (count == k && !(d < distance2[k - 1] || (d == distance2[k - 1] && j < found[k - 1]))) return;
            int at = count < k ? count++ : k - 1;
            while (at > 0 && (distance2[at - 1] > d || (distance2[at - 1] == d && found[at - 1] > j))) {
                distance2[at] = distance2[at - 1];
                found[at] = found[at - 1];
                --at;
            }
            distance2[at] = d;
            found[at] = j;
        };
        const std::int64_t most = std::max(columns_, rows_);
        for (std::int64_t ring = 0; ring <= most; ++ring) {
            // Every node outside the rings searched so far lies at least
            // this far away.
            if (count == k) {
                const double reach = static_cast<double>(ring - 1) * std::min(cellWidth_, cellHeight_);
                if (reach > 0 && reach * reach > distance2[k - 1]) break;
            }
            for (std::int64_t r = ri - ring; r <= ri + ring; ++r) {
                if (r < 0 || r >= rows_) continue;
                const bool edgeRow = r == ri - ring || r == ri + ring;
                const std::int64_t step = edgeRow ? 1 : 2 * ring;
                for (std::int64_t c = ci - ring; c <= ci + ring; c += std::max<std::int64_t>(step, 1)) {
                    if (c < 0 || c >= columns_) continue;
                    const std::int64_t cell = Cell(c, r);
                    for (std::int32_t p = start_[cell]; p < start_[cell + 1]; ++p) consider(node_[p]);
                }
            }
        }
        return count;
    }

private:
    std::int64_t Column(double x) const {
        return std::clamp(static_cast<std::int64_t>((x - x0_) / cellWidth_), std::int64_t{0}, columns_ - 1);
    }
    std::int64_t Row(double y) const {
        return std::clamp(static_cast<std::int64_t>((y - y0_) / cellHeight_), std::int64_t{0}, rows_ - 1);
    }
    std::int64_t Cell(std::int64_t c, std::int64_t r) const { return r * columns_ + c; }

    const double* x_;
    const double* y_;
    double x0_ = 0, y0_ = 0, cellWidth_ = 1, cellHeight_ = 1;
    std::int64_t columns_ = 1, rows_ = 1;
    std::vector<std::int32_t> start_;
    std::vector<std::int32_t> node_;
};

// Solves the least-squares problem of `rows` rows and `unknowns` columns (a
// row-major, right-hand side b) by Householder reflections; false, with a
// and b changed, when a pivot is below `tolerance` of the largest.  The
// smallest pivot's share of the largest goes to `smallestShare` if given.
bool SolveByReflections(double a[][kMostUnknowns], double b[], int rows, int unknowns, double tolerance,
                        double solution[], double* smallestShare = nullptr) {
    double diagonal[kMostUnknowns];
    double largest = 0;
    for (int j = 0; j < unknowns; ++j) {
        double norm = 0;
        for (int r = j; r < rows; ++r) norm = std::hypot(norm, a[r][j]);
        if (norm == 0) return false;
        const double alpha = a[j][j] > 0 ? -norm : norm;
        // v = column j below the diagonal minus alpha e_j, kept in place.
        a[j][j] -= alpha;
        const double vv = -2 * alpha * a[j][j];  // |v|² = 2 norm (norm + |a_jj|)
        for (int c = j + 1; c < unknowns; ++c) {
            double dot = 0;
            for (int r = j; r < rows; ++r) dot += a[r][j] * a[r][c];
            const double f = 2 * dot / vv;
            for (int r = j; r < rows; ++r) a[r][c] -= f * a[r][j];
        }
        double dot = 0;
        for (int r = j; r < rows; ++r) dot += a[r][j] * b[r];
        const double f = 2 * dot / vv;
        for (int r = j; r < rows; ++r) b[r] -= f * a[r][j];
        diagonal[j] = alpha;
        largest = std::max(largest, std::abs(alpha));
    }
    if (smallestShare != nullptr) {
        double smallest = largest;
        for (int j = 0; j < unknowns; ++j) smallest = std::min(smallest, std::abs(diagonal[j]));
        *smallestShare = smallest / largest;
    }
    for (int j = 0; j < unknowns; ++j) {
        if (!(std::abs(diagonal[j]) > tolerance * largest)) return false;
    }
    for (int j = unknowns - 1; j >= 0; --j) {
        double sum = b[j];
        for (int c = j + 1; c < unknowns; ++c) sum -= a[j][c] * solution[c];
        solution[j] = sum / diagonal[j];
    }
    return true;
}

// The least-squares solution of least norm among those that fit alike:
// singular values below kRankTolerance of the largest are left out, so that
// a combination of unknowns that the rows do not fix (nodes along one line)
// comes out 0 instead of as large as rounding makes it.  One-sided Jacobi
// rotations make the columns orthogonal; false when every column is 0.
bool SolveLeastNorm(double a[][kMostUnknowns], const double b[], int rows, int unknowns, double solution[]) {
    double v[kMostUnknowns][kMostUnknowns] = {};
    for (int j = 0; j < unknowns; ++j) v[j][j] = 1;
    for (int sweep = 0; sweep < kMostSweeps; ++sweep) {
        bool rotated = false;
        for (int p = 0; p < unknowns - 1; ++p) {
            for (int q = p + 1; q < unknowns; ++q) {
                double alpha = 0, beta = 0, gamma = 0;
                for (int r = 0; r < rows; ++r) {
                    alpha += a[r][p] * a[r][p];
                    beta += a[r][q] * a[r][q];
                    gamma += a[r][p] * a[r][q];
                }
                if (!(std::abs(gamma) > 1e-15 * std::sqrt(alpha * beta))) continue;
                rotated = true;
                const double zeta = (beta - alpha) / (2 * gamma);
                const double t = (zeta >= 0 ? 1.0 : -1.0) / (std::abs(zeta) + std::sqrt(1 + zeta * zeta));
                const double c = 1 / std::sqrt(1 + t * t);
                const double s = c * t;
                for (int r = 0; r < rows; ++r) {
                    const double ap = a[r][p];
                    a[r][p] = c * ap - s * a[r][q];
                    a[r][q] = s * ap + c * a[r][q];
                }
                for (int r = 0; r < unknowns; ++r) {
                    const double vp = v[r][p];
                    v[r][p] = c * vp - s * v[r][q];
                    v[r][q] = s * vp + c * v[r][q];
                }
            }
        }
        if (!rotated) break;
    }
    double sigma[kMostUnknowns];
    double largest = 0;
    for (int j = 0; j < unknowns; ++j) {
        double norm = 0;
        for (int r = 0; r < rows; ++r) norm += a[r][j] * a[r][j];
        sigma[j] = std::sqrt(norm);
        largest = std::max(largest, sigma[j]);
    }
    if (!(largest > 0)) return false;
    std::fill(solution, solution + unknowns, 0.0);
    for (int j = 0; j < unknowns; ++j) {
        if (!(sigma[j] > kRankTolerance * largest)) continue;
        // The component along the j-th singular vector: (u_j . b) / sigma_j
        // with u_j = a_j / sigma_j.
        double dot = 0;
        for (int r = 0; r < rows; ++r) dot += a[r][j] * b[r];
        const double coefficient = dot / (sigma[j] * sigma[j]);
        for (int k = 0; k < unknowns; ++k) solution[k] += coefficient * v[k][j];
    }
    return true;
}

// Whether the nodes near node i fix a cubic in their own frame: with the
// offsets along their principal axes (of the second moments about node i),
// each divided by the nodes' spread along it, and weighted as in the fit,
// the smallest singular value of the cubic's rows at least
// kCubicConditioning of the root of the sum of their squares (about the
// largest).  The fit itself is the same in any such frame; only how well
// its rows fix it is measured here.
bool FillTheirOwnFrame(std::int32_t i, const double* x, const double* y, const std::int32_t* near,
                       const double* distance2, int count) {
    double sxx = 0, sxy = 0, syy = 0, farthest2 = 0;
    for (int k = 0; k < count; ++k) {
        const double dx = x[near[k]] - x[i];
        const double dy = y[near[k]] - y[i];
        sxx += dx * dx;
        sxy += dx * dy;
        syy += dy * dy;
        farthest2 = std::max(farthest2, distance2[k]);
    }
    // The axes: the eigenvectors of [sxx sxy; sxy syy], the spreads the
    // square roots of its eigenvalues.
    const double half = 0.5 * (sxx + syy);
    const double gap = std::hypot(0.5 * (sxx - syy), sxy);
    const double wide = half + gap;
    const double narrow = sxx * syy - sxy * sxy > 0 ? (sxx * syy - sxy * sxy) / wide : 0;
    if (!(narrow > 0)) return false;
    const double angle = 0.5 * std::atan2(2 * sxy, sxx - syy);
    const double c = std::cos(angle), s = std::sin(angle);
    double p[kMostFitNodes][2];
    double largest2 = 0;
    for (int k = 0; k < count; ++k) {
        const double dx = x[near[k]] - x[i];
        const double dy = y[near[k]] - y[i];
        p[k][0] = (c * dx + s * dy) / std::sqrt(wide);
        p[k][1] = (c * dy - s * dx) / std::sqrt(narrow);
        largest2 = std::max(largest2, p[k][0] * p[k][0] + p[k][1] * p[k][1]);
    }
    const double scale = std::sqrt(largest2);
    // The rows' Gram matrix (its lower half), whose eigenvalues are the
    // squares of the rows' singular values.
    double gram[kMostUnknowns][kMostUnknowns] = {};
    for (int k = 0; k < count; ++k) {
        const double u = p[k][0] / scale, v = p[k][1] / scale;
        const double w = farthest2 / distance2[k];
        const double row[kMostUnknowns] = {u, v, 0.5 * u * u, u * v, 0.5 * v * v,
                                           u * u * u / 6, 0.5 * u * u * v, 0.5 * u * v * v, v * v * v / 6};
        for (int r = 0; r < kMostUnknowns; ++r) {
            for (int col = 0; col <= r; ++col) gram[r][col] += w * w * row[r] * row[col];
        }
    }
    // Its smallest eigenvalue is above kCubicConditioning² of its trace
    // (the sum of them all) where the Gram matrix less that much on its
    // diagonal has a Cholesky factor.
    double trace = 0;
    for (int r = 0; r < kMostUnknowns; ++r) trace += gram[r][r];
    for (int r = 0; r < kMostUnknowns; ++r) gram[r][r] -= kCubicConditioning * kCubicConditioning * trace;
    for (int j = 0; j < kMostUnknowns; ++j) {
        double pivot = gram[j][j];
        for (int k = 0; k < j; ++k) pivot -= gram[j][k] * gram[j][k];
        if (!(pivot > 0)) return false;
        gram[j][j] = std::sqrt(pivot);
        for (int r = j + 1; r < kMostUnknowns; ++r) {
            double entry = gram[r][j];
            for (int k = 0; k < j; ++k) entry -= gram[r][k] * gram[j][k];
            gram[r][j] = entry / gram[j][j];
        }
    }
    return true;
}

// The five derivatives at node i from the nodes of its neighbourhood: the
// weighted least-squares cubic through node i's value where the nodes fix
// one well (`cubic` allowed, and the pivots as kCubicConditioning says),
// else the quadratic; each node weighs as the inverse square of its
// distance.  False when the nodes fix neither (the quadratic's smallest
// pivot below kFixedAcross of the largest).
bool FitNode(std::int32_t i, const double* x, const double* y, const double* z, const std::int32_t* near,
             const double* distance2, int count, bool cubic, double* pd) {
    std::fill(pd, pd + 5, 0.0);
    if (count == 0) return false;
    double farthest2 = 0;
    for (int k = 0; k < count; ++k) farthest2 = std::max(farthest2, distance2[k]);
    const double reach = std::sqrt(farthest2);
    double a[kMostFitNodes][kMostUnknowns];
    double b[kMostFitNodes];
    auto fill = [&](int unknowns) {
        for (int k = 0; k < count; ++k) {
            const std::int32_t j = near[k];
            const double u = (x[j] - x[i]) / reach;
            const double v = (y[j] - y[i]) / reach;
            const double w = farthest2 / distance2[k];
            const double row[kMostUnknowns] = {u, v, 0.5 * u * u, u * v, 0.5 * v * v,
                                               u * u * u / 6, 0.5 * u * u * v, 0.5 * u * v * v, v * v * v / 6};
            for (int c = 0; c < unknowns; ++c) a[k][c] = w * row[c];
            b[k] = w * (z[j] - z[i]);
        }
    };
    double solution[kMostUnknowns] = {};
    bool solved = false;
    double conditioning = 1;
    if (cubic && count >= kCubicFitFrom) {
        fill(kMostUnknowns);
        double share = 0;
        solved = SolveByReflections(a, b, count, kMostUnknowns, kCubicConditioningAcross, solution, &share) &&
                 (share > kCubicConditioning || FillTheirOwnFrame(i, x, y, near, distance2, count));
    }
    if (!solved) {
        // Reflections where the rows fix every unknown (almost always), the
        // least-norm solution where they do not.
        fill(5);
        conditioning = 0;
        solved = count >= 5 && SolveByReflections(a, b, count, 5, kRankTolerance, solution, &conditioning);
        if (!solved) {
            fill(5);
            solved = SolveLeastNorm(a, b, count, 5, solution);
        }
    }
    if (!solved) return false;
    pd[0] = solution[0] / reach;
    pd[1] = solution[1] / reach;
    pd[2] = solution[2] / (reach * reach);
    pd[3] = solution[3] / (reach * reach);
    pd[4] = solution[4] / (reach * reach);
    return conditioning >= kFixedAcross;
}

// Fits every node of 0..n-1 with `fit`(from, to), in blocks on several
// threads for large n.
template <class Fit>
void FitAllNodes(std::int32_t n, const Fit& fitRange) {
    const int threads =
        n < kThreadedFrom ? 1 : std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, kMostThreads);
    if (threads == 1) {
        fitRange(0, n);
        return;
    }
    std::vector<std::thread> helpers;
    const std::int32_t block = (n + threads - 1) / threads;
    for (int t = 1; t < threads; ++t) {
        const std::int32_t from = std::min<std::int64_t>(static_cast<std::int64_t>(t) * block, n);
        const std::int32_t to = std::min<std::int64_t>(static_cast<std::int64_t>(t + 1) * block, n);
        if (from < to) helpers.emplace_back(fitRange, from, to);
    }
    fitRange(0, std::min(block, n));
    for (std::thread& helper : helpers) helper.join();
}

bool FiniteNodes(std::int32_t n, const double* x, const double* y) {
    if (n < 3) return false;
    for (std::int32_t i = 0; i < n; ++i) {
        if (!std::isfinite(x[i]) || !std::isfinite(y[i])) return false;
    }
    return true;
}

// The gradient at each node on the hull, where all the nodes of its fit lie
// to one side and the fit's slope along the hull is reached from the
// inside: the one that bends the cubics along its sides (through the two
// nodes' values and slopes) least, the others' gradients as they are, as
// the minimum-curvature estimate of a Clough-Tocher surface has it.  Over
// a side of length L with the rise d and the slopes s0 (here) and s1
// (there) the cubic's bending, the integral of its second derivative
// squared, is (4/L)(s0² + s0 s1 + s1²) - (12/L²) d (s0 + s1) + const; the
// sum over the sides is least where
//   sum (8/L) e eᵀ g = sum ((12 d / L²) - (4 / L) s1) e,
// e the unit direction of each side.  Nodes on the hull next to each other
// depend on each other: kHullSweeps passes in turn.  The second
// derivatives stay those of the fit.
void BendHullSidesLeast(std::int32_t n, const double* x, const double* y, const double* z,
                        const ANodeNeighbours& neighbours, const std::vector<char>& onHull, double* pd) {
    for (int sweep = 0; sweep < kHullSweeps; ++sweep) {
        for (std::int32_t i = 0; i < n; ++i) {
            if (onHull[static_cast<std::size_t>(i)] == 0) continue;
            double a11 = 0, a12 = 0, a22 = 0, b1 = 0, b2 = 0;
            for (std::int32_t p = neighbours.start[static_cast<std::size_t>(i)];
                 p < neighbours.start[static_cast<std::size_t>(i) + 1]; ++p) {
                const std::int32_t j = neighbours.list[static_cast<std::size_t>(p)];
                const double length = std::hypot(x[j] - x[i], y[j] - y[i]);
                if (!(length > 0)) continue;
                const double ex = (x[j] - x[i]) / length, ey = (y[j] - y[i]) / length;
                const double there = pd[5 * static_cast<std::ptrdiff_t>(j)] * ex + pd[5 * static_cast<std::ptrdiff_t>(j) + 1] * ey;
                const double w = 8 / length;
                a11 += w * ex * ex;
                a12 += w * ex * ey;
                a22 += w * ey * ey;
                const double r = 12 * (z[j] - z[i]) / (length * length) - 4 * there / length;
                b1 += r * ex;
                b2 += r * ey;
            }
            const double det = a11 * a22 - a12 * a12;
            // Sides all along one line fix no slope across it: the fit's
            // stays.
            if (!(det > kRankTolerance * (a11 * a22))) continue;
            pd[5 * static_cast<std::ptrdiff_t>(i)] = (b1 * a22 - b2 * a12) / det;
            pd[5 * static_cast<std::ptrdiff_t>(i) + 1] = (a11 * b2 - a12 * b1) / det;
        }
    }
}

}  // namespace

bool EstimatePartialDerivativesByQuadraticFits(const std::int32_t& n, const double x[], const double y[],
                                               const double z[], double pd[]) {
    if (!FiniteNodes(n, x, y)) return false;
    const NodeGrid grid(n, x, y);
    FitAllNodes(n, [&](std::int32_t from, std::int32_t to) {
        std::array<std::int32_t, kQuadraticFitNodes> near{};
        std::array<double, kQuadraticFitNodes> distance2{};
        for (std::int32_t i = from; i < to; ++i) {
            const int count = grid.Closest(i, kQuadraticFitNodes, near.data(), distance2.data());
            FitNode(i, x, y, z, near.data(), distance2.data(), count, false, pd + 5 * static_cast<std::ptrdiff_t>(i));
        }
    });
    return true;
}

bool EstimatePartialDerivativesByPolynomialFits(const std::int32_t& n, const double x[], const double y[],
                                                const double z[], const std::int32_t& nt, const std::int32_t ipt[],
                                                double pd[]) {
    if (!FiniteNodes(n, x, y)) return false;
    const NodeGrid grid(n, x, y);
    const std::int32_t triangles = ipt != nullptr ? std::max(nt, 0) : 0;
    const ANodeNeighbours neighbours = FindNodeNeighbours(n, triangles, ipt);
    std::vector<char> onHull;
    FindHullSides(n, triangles, ipt, &onHull);
    FitAllNodes(n, [&](std::int32_t from, std::int32_t to) {
        std::array<std::int32_t, kMostFitNodes> near{};
        std::array<double, kMostFitNodes> distance2{};
        for (std::int32_t i = from; i < to; ++i) {
            int count = grid.Closest(i, kQuadraticFitNodes, near.data(), distance2.data());
            double reach2 =
                count > 0 ? kRingReach * kRingReach * distance2[static_cast<std::size_t>(count - 1)] : 0;
            auto add = [&](std::int32_t j) {
                if (j == i || count == kMostFitNodes) return;
                for (int k = 0; k < count; ++k) {
                    if (near[static_cast<std::size_t>(k)] == j) return;
                }
                const double dx = x[j] - x[i];
                const double dy = y[j] - y[i];
                const double d = dx * dx + dy * dy;
                if (!(d > 0) || d > reach2) return;
                near[static_cast<std::size_t>(count)] = j;
                distance2[static_cast<std::size_t>(count)] = d;
                ++count;
            };
            const std::int32_t* list = neighbours.list.data();
            const std::int32_t* start = neighbours.start.data();
            auto addRings = [&] {
                for (std::int32_t p = start[i]; p < start[i + 1]; ++p) add(list[p]);
                for (std::int32_t p = start[i]; p < start[i + 1]; ++p) {
                    for (std::int32_t q = start[list[p]]; q < start[list[p] + 1]; ++q) add(list[q]);
                }
            };
            if (triangles > 0) addRings();
            // A node off the hull is fitted a cubic, with more of its
            // closest nodes where the rings hold few.
            const bool cubic = onHull[static_cast<std::size_t>(i)] == 0;
            if (cubic && count < kCubicFitFrom) {
                std::array<std::int32_t, kCubicFitFrom> more{};
                std::array<double, kCubicFitFrom> moreDistance2{};
                const int found = grid.Closest(i, kCubicFitFrom, more.data(), moreDistance2.data());
                for (int k = 0; k < found; ++k) add(more[static_cast<std::size_t>(k)]);
            }
            double* const out = pd + 5 * static_cast<std::ptrdiff_t>(i);
            if (FitNode(i, x, y, z, near.data(), distance2.data(), count, cubic, out) || triangles == 0) {
                continue;
            }
            // The nodes found lie near one curve through node i: the rings
            // reach three times as far as its farthest node joined by a
            // side, which lie on the next curves where the closest ones
            // all lie on its own.
            double sides2 = 0;
            for (std::int32_t p = start[i]; p < start[i + 1]; ++p) {
                const double dx = x[list[p]] - x[i], dy = y[list[p]] - y[i];
                sides2 = std::max(sides2, dx * dx + dy * dy);
            }
            if (!(sides2 > reach2)) continue;
            reach2 = kRingReach * kRingReach * sides2;
            addRings();
            FitNode(i, x, y, z, near.data(), distance2.data(), count, cubic, out);
        }
    });
    if (triangles > 0) BendHullSidesLeast(n, x, y, z, neighbours, onHull, pd);
    return true;
}
