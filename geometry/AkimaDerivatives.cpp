#include "geometry/AkimaDerivatives.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <functional>
#include <limits>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The one expression both searches compare, node i's coordinates first, so
// that rounding decides every comparison the same way in both.
double SquaredDistance(double x1, double y1, double x2, double y2) {
    return (x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1);
}

// Whether node 3, at squared distance d13 from node 1, lies outside the angle
// of kCollinearSineSquared around the line from node 1 to node 2.
bool OutsideAngle(double dx12, double dy12, double d12, double dx13, double dy13, double d13) {
    const double cross = dy13 * dx12 - dx13 * dy12;
    return cross * cross / (d12 * d13) > kCollinearSineSquared;
}

// The farthest of the kept nodes (the first slot of equal ones), as both
// searches recompute it after each replacement.
template <class Distance>
void Farthest(std::int32_t ncp, const Distance& distance, double& farthest, std::int32_t& jmx) {
    double most = 0;
    std::int32_t slot = 1;
    for (std::int32_t s = 1; s <= ncp; ++s) {
        // Without branches: which slot wins is hard to foresee.
        const double d = distance(s);
        const bool farther = most < d;
        most = farther ? d : most;
        slot = farther ? s : slot;
    }
    farthest = most;
    jmx = slot;
}

bool ArgumentsFail(const std::int32_t n, const std::int32_t ncp, std::int32_t ipc[]) {
    if (n >= 2 && ncp >= 1 && ncp <= kMaxClosestNodes && ncp < n) return false;
    if (n >= 1 && ncp >= 1) ipc[0] = 0;
    return true;
}

// The smaller and the larger of two distances (never NaN), and a when c,
// else b: without branches, which here would be foreseen no better than a
// coin toss.
#if defined(__SSE2__)
double Smaller(double a, double b) { return _mm_cvtsd_f64(_mm_min_sd(_mm_set_sd(a), _mm_set_sd(b))); }
double Larger(double a, double b) { return _mm_cvtsd_f64(_mm_max_sd(_mm_set_sd(a), _mm_set_sd(b))); }
#else
double Smaller(double a, double b) { return std::min(a, b); }
double Larger(double a, double b) { return std::max(a, b); }
#endif

std::uint64_t Pick(bool c, std::uint64_t a, std::uint64_t b) {
    const std::uint64_t mask = 0 - static_cast<std::uint64_t>(c);
    return (a & mask) | (b & ~mask);
}

std::int32_t Pick(bool c, std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(Pick(c, static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)),
                                          static_cast<std::uint64_t>(static_cast<std::uint32_t>(b))));
}

// One node's kept nodes (slots from 1) and the farthest of them.
struct KeptNodes {
    std::int32_t node[kMaxClosestNodes + 1];
    double distance[kMaxClosestNodes + 1];
    double farthest;
    std::int32_t jmx;

    void UpdateFarthest(std::int32_t ncp) {
        Farthest(ncp, [this](std::int32_t s) { return distance[s]; }, farthest, jmx);
    }
};

// Keeps the first ncp nodes other than node i; the index after the last one.
std::int32_t KeepFirstNodes(std::int32_t i, const double* xd, const double* yd, std::int32_t ncp, KeptNodes& kept) {
    std::int32_t next = 1;
    for (std::int32_t s = 1; s <= ncp; ++next) {
        if (next == i) continue;
        kept.distance[s] = SquaredDistance(xd[i], yd[i], xd[next], yd[next]);
        kept.node[s] = next;
        ++s;
    }
    kept.UpdateFarthest(ncp);
    return next;
}

// The replacements among nodes `from` to `to`: each strictly closer than the
// farthest kept takes its slot.
void KeepCloserNodes(std::int32_t i, std::int32_t from, std::int32_t to, const double* xd, const double* yd,
                     std::int32_t ncp, KeptNodes& kept) {
    const double x1 = xd[i];
    const double y1 = yd[i];
    for (std::int32_t next = from; next <= to; ++next) {
        if (next == i) continue;
        const double d = SquaredDistance(x1, y1, xd[next], yd[next]);
        if (!(d < kept.farthest)) continue;
        kept.distance[kept.jmx] = d;
        kept.node[kept.jmx] = next;
        kept.UpdateFarthest(ncp);
    }
}

// Writes node i's list: when its kept nodes are collinear with it, the
// closest node outside the angle (closestOutside(dx12, dy12), 0 for none)
// takes the farthest's slot.  False when there is no such node.
template <class ClosestOutside>
bool WriteList(std::int32_t i, const double* xd, const double* yd, std::int32_t ncp, KeptNodes& kept,
               const ClosestOutside& closestOutside, std::int32_t* out) {
    const double dx12 = xd[kept.node[1]] - xd[i];
    const double dy12 = yd[kept.node[1]] - yd[i];
    bool spread = false;
    for (std::int32_t s = 2; s <= ncp && !spread; ++s) {
        spread = OutsideAngle(dx12, dy12, kept.distance[1], xd[kept.node[s]] - xd[i], yd[kept.node[s]] - yd[i],
                              kept.distance[s]);
    }
    if (!spread) {
        const std::int32_t closest = closestOutside(dx12, dy12);
        if (closest == 0) return false;
        kept.node[kept.jmx] = closest;
    }
    for (std::int32_t s = 1; s <= ncp; ++s) out[(i - 1) * ncp + s] = kept.node[s];
    return true;
}

// Whether node `node` may replace the farthest of node i's kept nodes when
// they are collinear with it: not kept, outside the angle, and closer than
// the closest such node found so far (0 for none), or as close with a lower
// index.
bool CloserOutside(std::int32_t i, std::int32_t node, const double* xd, const double* yd, std::int32_t ncp,
                   const KeptNodes& kept, double dx12, double dy12, std::int32_t closest, double closestDistance,
                   double& d) {
    if (node == i) return false;
    for (std::int32_t s = 1; s <= ncp; ++s) {
        if (kept.node[s] == node) return false;
    }
    d = SquaredDistance(xd[i], yd[i], xd[node], yd[node]);
    if (!OutsideAngle(dx12, dy12, kept.distance[1], xd[node] - xd[i], yd[node] - yd[i], d)) return false;
    return closest == 0 || d < closestDistance || (d == closestDistance && node < closest);
}

}  // namespace

void FindClosestNodesByScan(const std::int32_t& n, const double x[], const double y[], const std::int32_t& ncp,
                            std::int32_t ipc[]) {
    if (ArgumentsFail(n, ncp, ipc)) return;
    // Indexed from 1 like the caller's arrays.
    const double* xd = x - 1;
    const double* yd = y - 1;
    std::int32_t* out = ipc - 1;
    KeptNodes kept;
    for (std::int32_t i = 1; i <= n; ++i) {
        KeepCloserNodes(i, KeepFirstNodes(i, xd, yd, ncp, kept), n, xd, yd, ncp, kept);
        const auto closestOutside = [&](double dx12, double dy12) {
            std::int32_t closest = 0;
            double closestDistance = 0;
            for (std::int32_t node = 1; node <= n; ++node) {
                double d;
                if (!CloserOutside(i, node, xd, yd, ncp, kept, dx12, dy12, closest, closestDistance, d)) continue;
                closest = node;
                closestDistance = d;
            }
            return closest;
        };
        if (!WriteList(i, xd, yd, ncp, kept, closestOutside, out)) {
            ipc[0] = 0;
            return;
        }
    }
}

namespace {

// Coordinates beyond this keep their squared distances finite.
constexpr double kLargestGridCoordinate = 1e150;


// A grid of 2^xBits × 2^yBits cells over the nodes' bounding box, about two
// nodes a cell, with coarser levels: at shift t a cell joins 2^t × 2^t of the
// finest ones.  A position maps to its cell through one monotone expression,
// so a node right of the cell of a position lies right of the position.  The
// nodes are numbered by cell, by index within a cell: that numbering (from 0)
// is the order the searches keep their per-node state in.
class ClosestNodeGrid {
public:
    ClosestNodeGrid(std::int32_t n, const double* xd, const double* yd) {
        double xMin = xd[1], xMax = xd[1], yMin = yd[1], yMax = yd[1];
        for (std::int32_t i = 2; i <= n; ++i) {
            xMin = std::min(xMin, xd[i]);
            xMax = std::max(xMax, xd[i]);
            yMin = std::min(yMin, yd[i]);
            yMax = std::max(yMax, yd[i]);
        }
        xMin_ = xMin;
        yMin_ = yMin;
        const double width = xMax - xMin;
        const double height = yMax - yMin;
        int bits = 0;
        while (bits < 24 && (std::int64_t{2} << bits) <= n / 2) ++bits;
        int xBits = bits, yBits = 0;
        if (width == 0) {
            xBits = 0;
            yBits = bits;
        } else if (height > 0) {
            xBits = std::clamp(static_cast<int>(std::lround((bits + std::log2(width / height)) / 2)), 0, bits);
            yBits = bits - xBits;
        }
        columns_ = std::int32_t{1} << xBits;
        rows_ = std::int32_t{1} << yBits;
        xScale_ = width > 0 ? columns_ / width : 0;
        yScale_ = height > 0 ? rows_ / height : 0;
        if (!std::isfinite(xScale_)) {
            xScale_ = 0;
            columns_ = 1;
        }
        if (!std::isfinite(yScale_)) {
            yScale_ = 0;
            rows_ = 1;
        }
        shifts_ = 1;
        while ((columns_ >> (shifts_ - 1)) > 1 || (rows_ >> (shifts_ - 1)) > 1) ++shifts_;
        cellSize_ = std::max(width / columns_, height / rows_);
        // Nodes by cell, by index within a cell.
        first_.assign(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_) + 1, 0);
        std::vector<std::int32_t> cellOf(static_cast<std::size_t>(n) + 1);
        for (std::int32_t i = 1; i <= n; ++i) {
            cellOf[static_cast<std::size_t>(i)] = Cell(0, Column(xd[i]), Row(yd[i]));
            ++first_[static_cast<std::size_t>(cellOf[static_cast<std::size_t>(i)]) + 1];
        }
        for (std::size_t c = 1; c < first_.size(); ++c) first_[c] += first_[c - 1];
        node_.resize(static_cast<std::size_t>(n));
        slot_.resize(static_cast<std::size_t>(n) + 1);
        std::vector<std::int32_t> fill(first_.begin(), first_.end() - 1);
        for (std::int32_t i = 1; i <= n; ++i) {
            const std::int32_t at = fill[static_cast<std::size_t>(cellOf[static_cast<std::size_t>(i)])]++;
            node_[static_cast<std::size_t>(at)] = i;
            slot_[static_cast<std::size_t>(i)] = at;
        }
    }

    // Finest column and row of a position, clamped to the grid.
    std::int32_t Column(double x) const { return Clamp(std::floor((x - xMin_) * xScale_), columns_); }
    std::int32_t Row(double y) const { return Clamp(std::floor((y - yMin_) * yScale_), rows_); }
    int Shifts() const { return shifts_; }
    std::int32_t CellsAt(int shift) const { return ColumnsAt(shift) * std::max(rows_ >> shift, 1); }
    std::int32_t Cell(int shift, std::int32_t column, std::int32_t row) const {
        return (column >> shift) + (row >> shift) * ColumnsAt(shift);
    }
    std::int32_t ColumnsAt(int shift) const { return std::max(columns_ >> shift, 1); }
    std::int32_t Columns() const { return columns_; }
    std::int32_t Rows() const { return rows_; }
    double CellSize() const { return cellSize_; }
    // The nodes of a finest cell: node(k) for first(c) <= k < first(c + 1).
    std::int32_t First(std::int32_t cell) const { return first_[static_cast<std::size_t>(cell)]; }
    std::int32_t Node(std::int32_t k) const { return node_[static_cast<std::size_t>(k)]; }
    std::int32_t Slot(std::int32_t node) const { return slot_[static_cast<std::size_t>(node)]; }

private:
    static std::int32_t Clamp(double cell, std::int32_t count) {
        if (!(cell >= 0)) return 0;
        if (cell >= count - 1) return count - 1;
        return static_cast<std::int32_t>(cell);
    }

    double xMin_ = 0, yMin_ = 0, xScale_ = 0, yScale_ = 0, cellSize_ = 0;
    std::int32_t columns_ = 1, rows_ = 1;
    int shifts_ = 1;
    std::vector<std::int32_t> first_, node_, slot_;
};

// The least r with r·r, as rounded, not below d: a node farther than r along
// either axis has a squared distance of at least d.
double CoveringRadius(double d) {
    double r = std::sqrt(d);
    while (r * r < d) r = std::nextafter(r, std::numeric_limits<double>::infinity());
    return r;
}

// The replacements of every node at once.  Each node i keeps the disk of its
// farthest kept node, registered in the cells it covers at the finest level
// where that takes at most 2 × 2 cells.  The other nodes come by in index
// order, and each meets the disks of its cells: a node strictly inside a disk
// replaces that node's farthest, exactly as the scan would when it reaches
// it, since every node it skips lies outside.
class ClosestNodeSweep {
public:
    ClosestNodeSweep(const ClosestNodeGrid& grid, std::int32_t n, const double* xd, const double* yd,
                     std::int32_t ncp)
        : grid_(grid), n_(n), ncp_(ncp), xd_(xd), yd_(yd) {
        const auto count = static_cast<std::size_t>(n);
        const auto slots = count * static_cast<std::size_t>(ncp);
        x_.resize(count);
        y_.resize(count);
        kept_.resize(slots);
        distance_.resize(slots);
        farthest_.resize(count);
        recheck_.resize(count);
        jmx_.resize(count);
        shift_.assign(count, kUnregistered);
        disks_.resize(static_cast<std::size_t>(grid.Shifts()));
        for (int t = 0; t < grid.Shifts(); ++t) disks_[static_cast<std::size_t>(t)].resize(static_cast<std::size_t>(grid.CellsAt(t)));
        for (std::int32_t k = 0; k < n; ++k) {
            const std::int32_t i = grid.Node(k);
            x_[static_cast<std::size_t>(k)] = xd[i];
            y_[static_cast<std::size_t>(k)] = yd[i];
            KeptNodes kept;
            KeepFirstNodes(i, xd, yd, ncp, kept);
            Store(k, kept);
            Register(k);
        }
    }

    // Meets every node with the disks of its cells, up to the index where
    // the disks met outnumber `budget`; the index after the last node met.
    // The disks of nodes given in an order that follows the map (by x, along
    // lines) reach the coming nodes only by slivers, and most of them are
    // met in vain.
    std::int32_t Run(std::int64_t budget) {
        for (std::int32_t j = ncp_ + 1; j <= n_; ++j) {
            if (budget < 0) return j;
            const double xj = xd_[j];
            const double yj = yd_[j];
            const std::int32_t column = grid_.Column(xj);
            const std::int32_t row = grid_.Row(yj);
            // Finest level first: a disk that moves on moves to a finer
            // level, which this node has met already.
            for (int t = 0; t < grid_.Shifts(); ++t) {
                std::vector<std::int32_t>& disks = disks_[static_cast<std::size_t>(t)][static_cast<std::size_t>(grid_.Cell(t, column, row))];
                budget -= static_cast<std::int64_t>(disks.size());
                for (std::size_t e = 0; e < disks.size();) {
                    const std::int32_t k = disks[e];
                    const auto ks = static_cast<std::size_t>(k);
                    if (shift_[ks] != t) {
                        disks[e] = disks.back();
                        disks.pop_back();
                        continue;
                    }
                    const std::int32_t i = grid_.Node(k);
                    // Node ncp + 1 is among the first ones of nodes up to it.
                    if (i == j || (j == ncp_ + 1 && i < j)) {
                        ++e;
                        continue;
                    }
                    const double d = SquaredDistance(x_[ks], y_[ks], xj, yj);
                    if (!(d < farthest_[ks])) {
                        ++e;
                        continue;
                    }
                    const std::size_t at = ks * static_cast<std::size_t>(ncp_) + static_cast<std::size_t>(jmx_[ks] - 1);
                    kept_[at] = j;
                    distance_[at] = d;
                    UpdateFarthest(k);
                    if (farthest_[ks] < recheck_[ks] && Register(k)) {
                        disks[e] = disks.back();
                        disks.pop_back();
                        continue;
                    }
                    ++e;
                }
            }
        }
        return n_ + 1;
    }

    void Load(std::int32_t k, KeptNodes& kept) const {
        const auto ks = static_cast<std::size_t>(k);
        std::copy_n(Kept(k), ncp_, kept.node + 1);
        std::copy_n(Distance(k), ncp_, kept.distance + 1);
        kept.farthest = farthest_[ks];
        kept.jmx = jmx_[ks];
    }

private:
    static constexpr int kUnregistered = 1 << 20;

    std::int32_t* Kept(std::int32_t k) { return kept_.data() + static_cast<std::size_t>(k) * static_cast<std::size_t>(ncp_); }
    const std::int32_t* Kept(std::int32_t k) const { return kept_.data() + static_cast<std::size_t>(k) * static_cast<std::size_t>(ncp_); }
    double* Distance(std::int32_t k) { return distance_.data() + static_cast<std::size_t>(k) * static_cast<std::size_t>(ncp_); }
    const double* Distance(std::int32_t k) const { return distance_.data() + static_cast<std::size_t>(k) * static_cast<std::size_t>(ncp_); }

    void Store(std::int32_t k, const KeptNodes& kept) {
        const auto ks = static_cast<std::size_t>(k);
        std::copy_n(kept.node + 1, ncp_, Kept(k));
        std::copy_n(kept.distance + 1, ncp_, Distance(k));
        farthest_[ks] = kept.farthest;
        jmx_[ks] = kept.jmx;
    }
    static constexpr int kDone = -1;

    void UpdateFarthest(std::int32_t k) {
        const auto ks = static_cast<std::size_t>(k);
        const double* distance = Distance(k) - 1;
        std::int32_t jmx;
        Farthest(ncp_, [distance](std::int32_t s) { return distance[s]; }, farthest_[ks], jmx);
        jmx_[ks] = jmx;
    }

    // Registers node k's disk at the finest level it now fits; whether it
    // left its level.
    bool Register(std::int32_t k) {
        const auto ks = static_cast<std::size_t>(k);
        const double farthest = farthest_[ks];
        recheck_[ks] = farthest * 0.25;
        if (!(farthest > 0)) {
            // Nothing is closer than nothing.
            shift_[ks] = kDone;
            return true;
        }
        const double r = CoveringRadius(farthest);
        const std::int32_t left = grid_.Column(x_[ks] - r);
        const std::int32_t right = grid_.Column(x_[ks] + r);
        const std::int32_t bottom = grid_.Row(y_[ks] - r);
        const std::int32_t top = grid_.Row(y_[ks] + r);
        int t = 0;
        while ((right >> t) - (left >> t) > 1 || (top >> t) - (bottom >> t) > 1) ++t;
        assert(t < grid_.Shifts());
        if (t >= shift_[ks]) return false;
        shift_[ks] = t;
        auto& cells = disks_[static_cast<std::size_t>(t)];
        for (std::int32_t row = bottom >> t; row <= top >> t; ++row) {
            for (std::int32_t column = left >> t; column <= right >> t; ++column) {
                cells[static_cast<std::size_t>(column + row * grid_.ColumnsAt(t))].push_back(k);
            }
        }
        return true;
    }

    const ClosestNodeGrid& grid_;
    std::int32_t n_, ncp_;
    const double* xd_;
    const double* yd_;
    std::vector<double> x_, y_, distance_, farthest_, recheck_;
    std::vector<std::int32_t> kept_, jmx_;
    std::vector<int> shift_;
    // The disks registered in each cell of each level.
    std::vector<std::vector<std::vector<std::int32_t>>> disks_;
};

// The replacements of every node among the nodes from some index on, taken
// in runs of consecutive indices.  A run's nodes are binned along the longer
// side of their bounding box; every node meets every run, and the box and
// the band of bins its disk reaches leave a few candidates, replayed in
// index order.  Whatever the order of the nodes the lists are those of the
// scan; nodes given in map order (by x, by rows) make each run a thin strip
// that the disks cross in short bands, where the grid's disks are met mostly
// in vain.  Each node's replacements depend on no other node's, so blocks of
// nodes go to several threads.
class ClosestNodeRuns {
public:
    ClosestNodeRuns(std::int32_t n, const double* xd, const double* yd, std::int32_t ncp)
        : n_(n), ncp_(ncp), xd_(xd), yd_(yd) {
        const auto count = static_cast<std::size_t>(n) + 1;
        kept_.resize(count * static_cast<std::size_t>(ncp));
        distance_.resize(count * static_cast<std::size_t>(ncp));
        farthest_.resize(count);
        jmx_.resize(count);
    }

    void Store(std::int32_t i, const KeptNodes& kept) {
        std::copy_n(kept.node + 1, ncp_, Kept(i));
        std::copy_n(kept.distance + 1, ncp_, Distance(i));
        farthest_[static_cast<std::size_t>(i)] = kept.farthest;
        jmx_[static_cast<std::size_t>(i)] = kept.jmx;
    }

    void Load(std::int32_t i, KeptNodes& kept) const {
        std::copy_n(Kept(i), ncp_, kept.node + 1);
        std::copy_n(Distance(i), ncp_, kept.distance + 1);
        kept.farthest = farthest_[static_cast<std::size_t>(i)];
        kept.jmx = jmx_[static_cast<std::size_t>(i)];
    }

    // Every node's replacements among nodes `from` to N, in runs of
    // `length` indices, on up to `threads` threads.
    void Run(std::int32_t from, std::int32_t length, int threads) {
        for (std::int32_t first = from; first <= n_; first += length) Build(first, std::min(n_, first + length - 1));
        const std::int32_t blocks = (n_ + kNodeBlock - 1) / kNodeBlock;
        threads = std::clamp(threads, 1, blocks);
        // Everything a thread writes besides its nodes' lists is its own,
        // and allocated here: the threads allocate nothing.
        std::vector<Scratch> scratch(static_cast<std::size_t>(threads));
        for (Scratch& own : scratch) {
            own.found.resize((static_cast<std::size_t>(length) + 63) / 64);
            own.distance.resize(static_cast<std::size_t>(length));
        }
        std::atomic<std::int32_t> nextBlock(0);
        auto work = [&](Scratch& own) {
            for (std::int32_t block; (block = nextBlock.fetch_add(1)) < blocks;) {
                const std::int32_t last = std::min(n_, (block + 1) * kNodeBlock);
                for (const RunBox& run : runs_) {
                    for (std::int32_t i = block * kNodeBlock + 1; i <= last; ++i) Meet(i, run, own);
                }
            }
        };
        std::vector<std::thread> helpers;
        helpers.reserve(static_cast<std::size_t>(threads));
        try {
            for (int t = 1; t < threads; ++t) helpers.emplace_back(work, std::ref(scratch[static_cast<std::size_t>(t)]));
        } catch (const std::system_error&) {
            // Fewer threads share the blocks.
        }
        work(scratch[0]);
        for (std::thread& helper : helpers) helper.join();
    }

private:
    // Nodes a thread takes at a time: their lists stay in its cache while
    // the runs pass.
    static constexpr std::int32_t kNodeBlock = 1024;

    // A run: its box, the axis it is binned along, and where its nodes
    // (by bin, by index within a bin) and the starts of its bins lie.
    struct RunBox {
        double x0, x1, y0, y1, u0, scale;
        bool alongX;
        std::int32_t first, bins;
        std::size_t nodes, starts;

        // The bin of a position, through one monotone expression.
        std::int32_t Bin(double u) const {
            const double bin = std::floor((u - u0) * scale);
            if (!(bin >= 0)) return 0;
            if (bin >= bins - 1) return bins - 1;
            return static_cast<std::int32_t>(bin);
        }
    };

    // A thread's candidates within a run, by index from the run's first:
    // bits and distances.
    struct Scratch {
        std::vector<std::uint64_t> found;
        std::vector<double> distance;
    };

    std::int32_t* Kept(std::int32_t i) { return kept_.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(ncp_); }
    const std::int32_t* Kept(std::int32_t i) const { return kept_.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(ncp_); }
    double* Distance(std::int32_t i) { return distance_.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(ncp_); }
    const double* Distance(std::int32_t i) const { return distance_.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(ncp_); }

    // Bins the nodes `first` to `last`, by index within a bin.
    void Build(std::int32_t first, std::int32_t last) {
        RunBox run;
        run.x0 = run.x1 = xd_[first];
        run.y0 = run.y1 = yd_[first];
        for (std::int32_t j = first + 1; j <= last; ++j) {
            run.x0 = std::min(run.x0, xd_[j]);
            run.x1 = std::max(run.x1, xd_[j]);
            run.y0 = std::min(run.y0, yd_[j]);
            run.y1 = std::max(run.y1, yd_[j]);
        }
        run.alongX = run.x1 - run.x0 >= run.y1 - run.y0;
        const double* ud = run.alongX ? xd_ : yd_;
        run.u0 = run.alongX ? run.x0 : run.y0;
        const double u1 = run.alongX ? run.x1 : run.y1;
        const std::int32_t count = last - first + 1;
        run.first = first;
        run.bins = std::max(count / 2, 1);
        run.scale = u1 > run.u0 ? run.bins / (u1 - run.u0) : 0;
        if (!std::isfinite(run.scale)) run.scale = 0;
        run.nodes = node_.size();
        run.starts = start_.size();
        start_.resize(start_.size() + static_cast<std::size_t>(run.bins) + 1);
        std::int32_t* start = start_.data() + run.starts;
        for (std::int32_t j = first; j <= last; ++j) ++start[run.Bin(ud[j]) + 1];
        for (std::int32_t b = 1; b <= run.bins; ++b) start[b] += start[b - 1];
        std::vector<std::int32_t> fill(start, start + run.bins);
        node_.resize(run.nodes + static_cast<std::size_t>(count));
        x_.resize(node_.size());
        y_.resize(node_.size());
        for (std::int32_t j = first; j <= last; ++j) {
            const std::size_t at = run.nodes + static_cast<std::size_t>(fill[static_cast<std::size_t>(run.Bin(ud[j]))]++);
            x_[at] = xd_[j];
            y_[at] = yd_[j];
            node_[at] = j;
        }
        runs_.push_back(run);
    }

    // Node i's replacements within a run.
    void Meet(std::int32_t i, const RunBox& run, Scratch& own) {
        const double farthest = farthest_[static_cast<std::size_t>(i)];
        // Nothing is closer than nothing.
        if (!(farthest > 0)) return;
        const double xi = xd_[i];
        const double yi = yd_[i];
        // The box's point closest to node i: rounding keeps its distance
        // below that of every node in the box.
        const double cx = std::min(std::max(xi, run.x0), run.x1);
        const double cy = std::min(std::max(yi, run.y0), run.y1);
        if (!(SquaredDistance(xi, yi, cx, cy) < farthest)) return;
        // The band of the run a closer node lies in, widened well beyond
        // the rounding of the distances.
        const double ui = run.alongX ? xi : yi;
        const double gap = run.alongX ? cy - yi : cx - xi;
        const double h2 = std::max(farthest * (1 + 1e-9) - gap * gap * (1 - 1e-9), 0.0);
        const double h = std::sqrt(h2) * (1 + 1e-9) + 1e-150;
        const std::int32_t* start = start_.data() + run.starts;
        const std::size_t begin = run.nodes + static_cast<std::size_t>(start[run.Bin(ui - h)]);
        const std::size_t end = run.nodes + static_cast<std::size_t>(start[run.Bin(ui + h) + 1]);
        if (begin == end) return;
        // Node ncp + 1 is among the first ones of the nodes before it.
        const std::int32_t kept1 = i <= ncp_ ? ncp_ + 1 : i;
        std::fill(own.found.begin(), own.found.end(), 0);
        std::uint64_t* found = own.found.data();
        double* foundDistance = own.distance.data();
        bool any = false;
        for (std::size_t p = begin; p < end; ++p) {
            // The farthest only shrinks: the nodes closer than it now hold
            // every replacement, taken in index order from the bits.
            const double d = SquaredDistance(xi, yi, x_[p], y_[p]);
            const std::int32_t at = node_[p] - run.first;
            // Without branches: the three tests as bits.
            const bool closer = (static_cast<unsigned>(d < farthest) & static_cast<unsigned>(node_[p] != i) &
                                 static_cast<unsigned>(node_[p] != kept1)) != 0;
            found[at / 64] |= std::uint64_t{closer} << (at % 64);
            foundDistance[at] = d;
            any |= closer;
        }
        if (!any) return;
        if (ncp_ == 4) {
            Replay<4>(i, run.first, own);
        } else {
            ReplayEach(i, run.first, own);
        }
    }

    // Replays node i's candidates in index order as the scan does: each
    // closer than the farthest kept takes its slot.
    void ReplayEach(std::int32_t i, std::int32_t first, const Scratch& own) {
        KeptNodes kept;
        Load(i, kept);
        for (std::size_t w = 0; w < own.found.size(); ++w) {
            for (std::uint64_t bits = own.found[w]; bits != 0; bits &= bits - 1) {
                const std::size_t at = w * 64 + static_cast<std::size_t>(std::countr_zero(bits));
                const double d = own.distance[at];
                if (!(d < kept.farthest)) continue;
                kept.node[kept.jmx] = first + static_cast<std::int32_t>(at);
                kept.distance[kept.jmx] = d;
                kept.UpdateFarthest(ncp_);
            }
        }
        Store(i, kept);
    }

    // The same for ncp = Count: the kept distances are held from the
    // farthest down, equal ones by slot, their slots packed a byte each in
    // that order, so that a replacement moves the new one into place without
    // branches and without a search for the next farthest.
    template <int Count>
    void Replay(std::int32_t i, std::int32_t first, const Scratch& own) {
        static_assert(Count >= 1 && Count <= 8);
        const auto is = static_cast<std::size_t>(i);
        constexpr std::int32_t ncp = Count;
        std::int32_t* kept = Kept(i) - 1;
        double* distance = Distance(i) - 1;
        double ranked[ncp + 1];
        std::uint64_t order = 0;
        for (std::int32_t s = 1; s <= ncp; ++s) {
            // The slots before s: the farther ones, and the as far ones in
            // lower slots.
            std::int32_t rank = 0;
            for (std::int32_t t = 1; t <= ncp; ++t) {
                rank += (distance[t] > distance[s]) | ((distance[t] == distance[s]) & (t < s));
            }
            ranked[rank] = distance[s];
            order |= static_cast<std::uint64_t>(s) << (8 * rank);
        }
        ranked[ncp] = 0;
        assert(ranked[0] == farthest_[is] && static_cast<std::int32_t>(order & 0xff) == jmx_[is]);
        const double* foundDistance = own.distance.data();
        for (std::size_t w = 0; w < own.found.size(); ++w) {
            // Those no longer closer than the farthest leave at once.
            std::uint64_t bits = 0;
            for (std::uint64_t left = own.found[w]; left != 0; left &= left - 1) {
                const int bit = std::countr_zero(left);
                bits |= std::uint64_t{foundDistance[w * 64 + static_cast<std::size_t>(bit)] < ranked[0]} << bit;
            }
            for (; bits != 0; bits &= bits - 1) {
                const auto at = static_cast<std::int32_t>(w * 64) + std::countr_zero(bits);
                const double d = foundDistance[at];
                const bool closer = d < ranked[0];
                const auto slot = static_cast<std::int32_t>(order & 0xff);
                kept[slot] = Pick(closer, first + at, kept[slot]);
                // The new one's rank: after the farther ones, and the as far
                // ones in lower slots, which move up one place.
                std::int32_t rank = 0;
                for (std::int32_t r = 1; r < ncp; ++r) {
                    const auto slotThere = static_cast<std::int32_t>((order >> (8 * r)) & 0xff);
                    rank += (ranked[r] > d) | ((ranked[r] == d) & (slotThere < slot));
                }
                const std::uint64_t below = (std::uint64_t{1} << (8 * rank)) - 1;
                const std::uint64_t moved = ((order >> 8) & below) | (static_cast<std::uint64_t>(slot) << (8 * rank)) |
                                            (order & ~(below | (std::uint64_t{0xff} << (8 * rank))));
                order = Pick(closer, moved, order);
                // The distances follow from minima and maxima alone: a node
                // not closer enters as the farthest it would replace, which
                // changes nothing.
                const double entering = Smaller(d, ranked[0]);
                for (std::int32_t r = 0; r < ncp; ++r) ranked[r] = Larger(ranked[r + 1], Smaller(ranked[r], entering));
            }
        }
        for (std::int32_t r = 0; r < ncp; ++r) distance[(order >> (8 * r)) & 0xff] = ranked[r];
        farthest_[is] = ranked[0];
        jmx_[is] = static_cast<std::int32_t>(order & 0xff);
    }

    std::int32_t n_, ncp_;
    const double* xd_;
    const double* yd_;
    std::vector<std::int32_t> kept_, jmx_;
    std::vector<double> distance_, farthest_;
    std::vector<RunBox> runs_;
    std::vector<std::int32_t> start_, node_;
    std::vector<double> x_, y_;
};

// The closest node to node i outside the angle around the line to its first
// kept node (ties to the lowest index), neither i nor kept: the nodes of a
// growing square of cells, until no node outside it can be as close.  0 when
// there is none.
std::int32_t ClosestOutsideAngle(const ClosestNodeGrid& grid, const double* xd, const double* yd, std::int32_t i,
                                 std::int32_t ncp, const KeptNodes& kept, double dx12, double dy12) {
    std::int32_t closest = 0;
    double closestDistance = 0;
    double r = grid.CellSize();
    for (;;) {
        const std::int32_t left = grid.Column(xd[i] - r);
        const std::int32_t right = grid.Column(xd[i] + r);
        const std::int32_t bottom = grid.Row(yd[i] - r);
        const std::int32_t top = grid.Row(yd[i] + r);
        for (std::int32_t row = bottom; row <= top; ++row) {
            for (std::int32_t column = left; column <= right; ++column) {
                const std::int32_t cell = grid.Cell(0, column, row);
                for (std::int32_t k = grid.First(cell); k < grid.First(cell + 1); ++k) {
                    const std::int32_t node = grid.Node(k);
                    double d;
                    if (!CloserOutside(i, node, xd, yd, ncp, kept, dx12, dy12, closest, closestDistance, d)) continue;
                    closest = node;
                    closestDistance = d;
                }
            }
        }
        const bool everything = left == 0 && bottom == 0 && right == grid.Columns() - 1 && top == grid.Rows() - 1;
        if (everything || (closest != 0 && r * r > closestDistance)) return closest;
        r *= 2;
    }
}

// Whether the grid can hold the nodes: finite coordinates within
// kLargestGridCoordinate, not all at one place.
bool GridHolds(std::int32_t n, const double* xd, const double* yd) {
    bool apart = false;
    for (std::int32_t i = 1; i <= n; ++i) {
        if (!(std::abs(xd[i]) <= kLargestGridCoordinate && std::abs(yd[i]) <= kLargestGridCoordinate)) return false;
        apart = apart || xd[i] != xd[1] || yd[i] != yd[1];
    }
    return apart;
}

// Nodes to a run: the runs' boxes and bands against their number.
std::int32_t RunLength(std::int32_t n) {
    return std::clamp(static_cast<std::int32_t>(0.8 * std::sqrt(static_cast<double>(n))), 64, 2048);
}

// Whether runs of `length` consecutive nodes are strips: their boxes cover
// less than a quarter of the nodes' box on average, as when the nodes come
// by x or by rows.
bool RunsAreStrips(std::int32_t n, const double* xd, const double* yd, std::int32_t length) {
    const auto [xMin, xMax] = std::minmax_element(xd + 1, xd + n + 1);
    const auto [yMin, yMax] = std::minmax_element(yd + 1, yd + n + 1);
    const double width = *xMax - *xMin;
    const double height = *yMax - *yMin;
    double covered = 0;
    std::int32_t runs = 0;
    for (std::int32_t first = 1; first <= n; first += length, ++runs) {
        const std::int32_t last = std::min(n, first + length - 1);
        const auto [x0, x1] = std::minmax_element(xd + first, xd + last + 1);
        const auto [y0, y1] = std::minmax_element(yd + first, yd + last + 1);
        covered += (width > 0 ? (*x1 - *x0) / width : 1) * (height > 0 ? (*y1 - *y0) / height : 1);
    }
    return covered < 0.25 * runs;
}

// Threads for the runs: below a few thousand nodes one.
int ClosestNodeThreads(std::int32_t n) {
    if (n < 4096) return 1;
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
}

}  // namespace

void FindClosestNodes(const std::int32_t& n, const double x[], const double y[], const std::int32_t& ncp,
                      std::int32_t ipc[]) {
    if (ArgumentsFail(n, ncp, ipc)) return;
    const double* xd = x - 1;
    const double* yd = y - 1;
    if (!GridHolds(n, xd, yd)) {
        FindClosestNodesByScan(n, x, y, ncp, ipc);
        return;
    }
    const ClosestNodeGrid grid(n, xd, yd);
    std::int32_t* out = ipc - 1;
    const std::int32_t length = RunLength(n);
    const int threads = ClosestNodeThreads(n);
    ClosestNodeRuns runs(n, xd, yd, ncp);
    if (RunsAreStrips(n, xd, yd, length)) {
        KeptNodes kept;
        for (std::int32_t i = 1; i <= n; ++i) {
            KeepFirstNodes(i, xd, yd, ncp, kept);
            runs.Store(i, kept);
        }
        runs.Run(ncp + 1, length, threads);
    } else {
        // In any order the grid may meet as many disks as the runs would
        // meet nodes, and 500 a node, before the runs take over.
        ClosestNodeSweep sweep(grid, n, xd, yd, ncp);
        const std::int32_t from = sweep.Run(std::int64_t{n} * n / length + std::int64_t{500} * n);
        KeptNodes kept;
        for (std::int32_t k = 0; k < n; ++k) {
            sweep.Load(k, kept);
            runs.Store(grid.Node(k), kept);
        }
        if (from <= n) runs.Run(from, length, threads);
    }
    KeptNodes kept;
    for (std::int32_t i = 1; i <= n; ++i) {
        runs.Load(i, kept);
        const auto closestOutside = [&](double dx12, double dy12) {
            return ClosestOutsideAngle(grid, xd, yd, i, ncp, kept, dx12, dy12);
        };
        if (!WriteList(i, xd, yd, ncp, kept, closestOutside, out)) {
            ipc[0] = 0;
            return;
        }
    }
}

namespace {

// The sum, over the pairs of closest nodes of node i, of the normals of the
// planes through node i and the pair, each turned upward, for the field that
// `value` gives at a node: (nx, ny, nz), the slopes being -nx/nz and -ny/nz.
template <class Value>
void SumOfNormals(std::int32_t i, const double* xd, const double* yd, const std::int32_t* list,
                  std::int32_t ncp, const Value& value, double& nx, double& ny, double& nz) {
    nx = ny = nz = 0;
    for (std::int32_t c1 = 1; c1 < ncp; ++c1) {
        const std::int32_t p1 = list[c1];
        const double dx1 = xd[p1] - xd[i];
        const double dy1 = yd[p1] - yd[i];
        const double dz1 = value(p1) - value(i);
        for (std::int32_t c2 = c1 + 1; c2 <= ncp; ++c2) {
            const std::int32_t p2 = list[c2];
            const double dx2 = xd[p2] - xd[i];
            const double dy2 = yd[p2] - yd[i];
            double mz = dx1 * dy2 - dy1 * dx2;
            if (mz == 0) continue;
            const double dz2 = value(p2) - value(i);
            double mx = dy1 * dz2 - dz1 * dy2;
            double my = dz1 * dx2 - dx1 * dz2;
            if (mz < 0) {
                mx = -mx;
                my = -my;
                mz = -mz;
            }
            nx += mx;
            ny += my;
            nz += mz;
        }
    }
}

}  // namespace

void EstimatePartialDerivatives(const std::int32_t& n, const double x[], const double y[], const double z[],
                                const std::int32_t& ncp, const std::int32_t ipc[], double pd[]) {
    if (n < 1 || ncp < 2) return;
    const double* xd = x - 1;
    const double* yd = y - 1;
    const double* zd = z - 1;
    const std::int32_t* closest = ipc - 1;
    double* d = pd - 1;
    // First derivatives from the values.
    for (std::int32_t i = 1; i <= n; ++i) {
        double nx, ny, nz;
        SumOfNormals(i, xd, yd, closest + (i - 1) * ncp, ncp, [zd](std::int32_t k) { return zd[k]; }, nx, ny, nz);
        d[5 * i - 4] = -nx / nz;
        d[5 * i - 3] = -ny / nz;
    }
    // Second derivatives the same way from the first ones.
    for (std::int32_t i = 1; i <= n; ++i) {
        const std::int32_t* list = closest + (i - 1) * ncp;
        double nxx, nxy, nyx, nyy, nz;
        SumOfNormals(i, xd, yd, list, ncp, [d](std::int32_t k) { return d[5 * k - 4]; }, nxx, nxy, nz);
        SumOfNormals(i, xd, yd, list, ncp, [d](std::int32_t k) { return d[5 * k - 3]; }, nyx, nyy, nz);
        d[5 * i - 2] = -nxx / nz;
        d[5 * i - 1] = -(nxy + nyx) / (2 * nz);
        d[5 * i] = -nyy / nz;
    }
}
