#include "geometry/QuadraticFitDerivatives.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Nodes per grid cell, on average.
constexpr double kNodesPerCell = 2.0;
// A pivot below this share of the largest leaves its unknown undetermined.
constexpr double kRankTolerance = 1e-7;
// From this many nodes on, blocks of nodes go to several threads.
constexpr std::int32_t kThreadedFrom = 4096;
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

// Solves the weighted least-squares problem of `rows` rows and `unknowns`
// columns (a row-major, right-hand side b) by Householder reflections;
// false when a pivot is negligible.
bool SolveLeastSquares(double a[][5], double b[], int rows, int unknowns, double solution[]) {
    double diagonal[5];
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
    for (int j = 0; j < unknowns; ++j) {
        if (!(std::abs(diagonal[j]) > kRankTolerance * largest)) return false;
    }
    for (int j = unknowns - 1; j >= 0; --j) {
        double sum = b[j];
        for (int c = j + 1; c < unknowns; ++c) sum -= a[j][c] * solution[c];
        solution[j] = sum / diagonal[j];
    }
    return true;
}

// The five derivatives at node i from its closest nodes.
void FitNode(std::int32_t i, const double* x, const double* y, const double* z, const std::int32_t* near,
             const double* distance2, int count, double* pd) {
    std::fill(pd, pd + 5, 0.0);
    if (count == 0) return;
    const double reach = std::sqrt(distance2[count - 1]);
    double a[kQuadraticFitNodes][5];
    double b[kQuadraticFitNodes];
    auto fill = [&](int unknowns) {
        for (int k = 0; k < count; ++k) {
            const std::int32_t j = near[k];
            const double u = (x[j] - x[i]) / reach;
            const double v = (y[j] - y[i]) / reach;
            const double w = 1 / std::sqrt(distance2[k] / distance2[count - 1]);
            const double row[5] = {u, v, 0.5 * u * u, u * v, 0.5 * v * v};
            for (int c = 0; c < unknowns; ++c) a[k][c] = w * row[c];
            b[k] = w * (z[j] - z[i]);
        }
    };
    double solution[5] = {};
    fill(5);
    if (count >= 5 && SolveLeastSquares(a, b, count, 5, solution)) {
        pd[0] = solution[0] / reach;
        pd[1] = solution[1] / reach;
        pd[2] = solution[2] / (reach * reach);
        pd[3] = solution[3] / (reach * reach);
        pd[4] = solution[4] / (reach * reach);
        return;
    }
    fill(2);
    if (count >= 2 && SolveLeastSquares(a, b, count, 2, solution)) {
        pd[0] = solution[0] / reach;
        pd[1] = solution[1] / reach;
    }
}

}  // namespace

bool EstimatePartialDerivativesByQuadraticFits(const std::int32_t& n, const double x[], const double y[],
                                               const double z[], double pd[]) {
    if (n < 3) return false;
    for (std::int32_t i = 0; i < n; ++i) {
        if (!std::isfinite(x[i]) || !std::isfinite(y[i])) return false;
    }
    const NodeGrid grid(n, x, y);
    auto fitRange = [&](std::int32_t from, std::int32_t to) {
        std::array<std::int32_t, kQuadraticFitNodes> near{};
        std::array<double, kQuadraticFitNodes> distance2{};
        for (std::int32_t i = from; i < to; ++i) {
            const int count = grid.Closest(i, kQuadraticFitNodes, near.data(), distance2.data());
            FitNode(i, x, y, z, near.data(), distance2.data(), count, pd + 5 * static_cast<std::ptrdiff_t>(i));
        }
    };
    const int threads =
        n < kThreadedFrom ? 1 : std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, kMostThreads);
    if (threads == 1) {
        fitRange(0, n);
        return true;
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
    return true;
}
