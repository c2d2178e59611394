#include "geometry/ASpatialDelaunayBuilder.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <new>
#include <optional>

#include "geometry/Predicates.h"
#include "geometry/SpaceFillingOrder.h"

namespace {

struct Bounds {
    double x0 = 0;
    double y0 = 0;
    double scale = 0;  // Cells per unit; 0 for nodes all at one position.
};

Bounds BoundsOf(const std::uint64_t* items, std::size_t count, const double x[], const double y[],
                std::uint64_t indexMask, int bits) {
    double x0 = x[items[0] & indexMask];
    double x1 = x0;
    double y0 = y[items[0] & indexMask];
    double y1 = y0;
    for (std::size_t i = 1; i < count; ++i) {
        const std::uint64_t j = items[i] & indexMask;
        x0 = std::min(x0, x[j]);
        x1 = std::max(x1, x[j]);
        y0 = std::min(y0, y[j]);
        y1 = std::max(y1, y[j]);
    }
    // Square cells, just under 2^bits across the longer side, so that
    // rounding never gives 2^bits: the curve then follows the nodes' true
    // distances, and nodes along a narrow strip come in along it.
    const double cells = std::ldexp(1.0, bits) * (1.0 - 0x1p-40);
    const double extent = std::max(x1 - x0, y1 - y0);
    Bounds b;
    b.x0 = x0;
    b.y0 = y0;
    // An extent that overflows gives no cells, and one order.
    if (extent > 0 && std::isfinite(extent)) b.scale = cells / extent;
    return b;
}

// A cell's index along one axis; positions the scale cannot place (an
// overflowing extent gives none, or no number) fall in cell 0.
std::uint32_t CellIndex(double t) {
    return t > 0.0 ? static_cast<std::uint32_t>(std::min(t, 4294967295.0)) : 0u;
}

std::uint32_t CellKey(const Bounds& b, double x, double y, int bits) {
    return geo::HilbertIndex(CellIndex((x - b.x0) * b.scale), CellIndex((y - b.y0) * b.scale), bits);
}

// A well-mixed 64-bit value of a node's number: the same nodes always make
// the sample, so the same nodes always give the same lists.
std::uint64_t Mix(std::uint64_t v) {
    v += 0x9e3779b97f4a7c15ULL;
    v = (v ^ (v >> 30)) * 0xbf58476d1ce4e5b9ULL;
    v = (v ^ (v >> 27)) * 0x94d049bb133111ebULL;
    return v ^ (v >> 31);
}

// About one node in this many goes in first, along the curve, as a sample
// spread over the whole set; the rest, along the curve again, then mostly
// fall inside triangles already there and take fewer swaps than nodes
// that grow the triangulation at its edge.
constexpr std::uint64_t kSample = 32;

// Nodes that share a cell: a stretch longer than this is ordered again
// along a curve over its own bounds.
constexpr std::size_t kCrowdedCell = 16;

// Orders items (a key above 32 bits, the node below) whose keys are equal
// along a curve over their own bounds, and so on while cells stay crowded.
void OrderCrowdedCell(std::uint64_t* items, std::size_t count, const double x[], const double y[],
                      int depth) {
    constexpr std::uint64_t kNode = 0xffffffffULL;
    const Bounds b = BoundsOf(items, count, x, y, kNode, 16);
    if (b.scale == 0) return;  // One position: nothing to order.
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t j = items[i] & kNode;
        items[i] = static_cast<std::uint64_t>(CellKey(b, x[j], y[j], 16)) << 32 | j;
    }
    std::sort(items, items + count);
    if (depth >= 8) return;
    for (std::size_t i = 0; i < count;) {
        std::size_t end = i + 1;
        while (end < count && items[end] >> 32 == items[i] >> 32) ++end;
        if (end - i > kCrowdedCell) OrderCrowdedCell(items + i, end - i, x, y, depth + 1);
        i = end;
    }
}

// Sorts by bits 31 to 63, the lowest 11 first; the node numbers below keep
// equal keys in the order of the nodes.
void RadixSort(std::uint64_t*& items, std::uint64_t*& spare, std::size_t count) {
    for (int shift = 31; shift < 64; shift += 11) {
        std::vector<std::size_t> counts(2048, 0);
        for (std::size_t i = 0; i < count; ++i) ++counts[(items[i] >> shift) & 0x7ff];
        std::size_t sum = 0;
        for (std::size_t& c : counts) {
            const std::size_t here = c;
            c = sum;
            sum += here;
        }
        for (std::size_t i = 0; i < count; ++i) spare[counts[(items[i] >> shift) & 0x7ff]++] = items[i];
        std::swap(items, spare);
    }
}

}  // namespace

namespace delaunay_detail {

std::vector<std::int32_t> SpatialInsertionOrder(std::int32_t n, const double x[], const double y[]) {
    assert(n >= 1);
    const auto count = static_cast<std::size_t>(n);
    // The key: whether the node goes in after the sample in the top bit,
    // the cell along the curve in 32 bits below, the node in 31 below that.
    constexpr int kCellBits = 16;
    geo::LargeUninitializedArray<std::uint64_t> first(count);
    geo::LargeUninitializedArray<std::uint64_t> second(count);
    std::uint64_t* items = first.data();
    std::uint64_t* spare = second.data();
    constexpr std::uint64_t kNode = 0x7fffffffULL;
    for (std::size_t i = 0; i < count; ++i) items[i] = i;
    const Bounds b = BoundsOf(items, count, x, y, kNode, kCellBits);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t late = (Mix(i) & (kSample - 1)) != 0 ? 1 : 0;
        items[i] = late << 63 | static_cast<std::uint64_t>(CellKey(b, x[i], y[i], kCellBits)) << 31 | i;
    }
    RadixSort(items, spare, count);
    // Crowded cells along finer curves of their own.
    for (std::size_t i = 0; i < count;) {
        std::size_t end = i + 1;
        while (end < count && items[end] >> 31 == items[i] >> 31) ++end;
        if (end - i > kCrowdedCell) {
            for (std::size_t j = i; j < end; ++j) items[j] &= kNode;
            OrderCrowdedCell(items + i, end - i, x, y, 0);
        }
        i = end;
    }
    std::vector<std::int32_t> order(count);
    for (std::size_t i = 0; i < count; ++i) order[i] = static_cast<std::int32_t>(items[i] & kNode);
    return order;
}

}  // namespace delaunay_detail

ASpatialDelaunayBuilder::ASpatialDelaunayBuilder(std::int32_t n, const double x[], const double y[])
    : fN(n),
      fXY(2 * (static_cast<std::size_t>(n) + 1)),
      fCaller(static_cast<std::size_t>(n) + 1),
      // A triangulation of n nodes and the pseudo-node has 2n - 2 triangles.
      fHalf(6 * static_cast<std::size_t>(n)) {
    assert(n >= 3);
    const std::vector<std::int32_t> order = delaunay_detail::SpatialInsertionOrder(n, x, y);
    fXY[0] = fXY[1] = std::nan("");
    fCaller[0] = 0;
    for (std::int32_t k = 1; k <= n; ++k) {
        const std::int32_t i = order[k - 1];
        fXY[2 * k] = x[i];
        fXY[2 * k + 1] = y[i];
        fCaller[k] = i + 1;
    }
    fStack.reserve(64);
    fInRange = std::all_of(x, x + n, geo::InInCircleFilterRange) &&
               std::all_of(y, y + n, geo::InInCircleFilterRange);
}

void ASpatialDelaunayBuilder::SetTriangle(std::int32_t base, std::int32_t a, std::int32_t b, std::int32_t c) {
    fHalf[base].node = a;
    fHalf[base + 1].node = b;
    fHalf[base + 2].node = c;
}

bool ASpatialDelaunayBuilder::Start() {
    // Node 1, the first node apart from it, and the first node off their
    // line become nodes 1, 2 and 3.
    auto swapNodes = [this](std::int32_t a, std::int32_t b) {
        std::swap(fXY[2 * a], fXY[2 * b]);
        std::swap(fXY[2 * a + 1], fXY[2 * b + 1]);
        std::swap(fCaller[a], fCaller[b]);
    };
    std::int32_t second = 2;
    while (second <= fN && XY(second)[0] == XY(1)[0] && XY(second)[1] == XY(1)[1]) ++second;
    if (second > fN) return false;
    swapNodes(2, second);
    std::int32_t third = 3;
    int side = 0;
    for (; third <= fN; ++third) {
        side = geo::OrientationSign(XY(1)[0], XY(1)[1], XY(2)[0], XY(2)[1], XY(third)[0], XY(third)[1]);
        if (side != 0) break;
    }
    if (third > fN) return false;
    swapNodes(3, third);
    // The real triangle counter-clockwise, and a ghost across each arc.
    const std::int32_t a = 1;
    const std::int32_t b = side > 0 ? 2 : 3;
    const std::int32_t c = side > 0 ? 3 : 2;
    SetTriangle(0, a, b, c);
    SetTriangle(3, b, a, 0);
    SetTriangle(6, c, b, 0);
    SetTriangle(9, a, c, 0);
    Link(0, 3);
    Link(1, 6);
    Link(2, 9);
    Link(4, 11);   // a -> 0 and 0 -> a
    Link(5, 7);    // 0 -> b and b -> 0
    Link(8, 10);   // 0 -> c and c -> 0
    fTriangles = 4;
    fLast = 0;
    return true;
}

bool ASpatialDelaunayBuilder::Locate(std::int32_t k, Location& where) {
    const double px = XY(k)[0];
    const double py = XY(k)[1];
    // A visibility walk: across an arc that has the node strictly on its
    // right, until no arc has.  In a Delaunay triangulation it ends
    // whatever arc it tries first; the bound guards against anything else.
    std::int32_t entry = -1;
    std::int32_t base = fLast - fLast % 3;
    for (std::int64_t steps = 4 * static_cast<std::int64_t>(k) + 64; steps > 0; --steps) {
        if (fHalf[base].node == 0 || fHalf[base + 1].node == 0 || fHalf[base + 2].node == 0) {
            // A ghost, entered across its hull arc from the inside: the
            // node lies strictly beyond that arc.
            where = {entry, false};
            return true;
        }
        std::int32_t onArc = -1;
        std::int32_t crossing = -1;
        int zeros = 0;
        for (std::int32_t h = base; h < base + 3; ++h) {
            if (h == entry) continue;
            const double* a = XY(fHalf[h].node);
            const double* b = XY(fHalf[Next(h)].node);
            const int side = geo::OrientationSign(a[0], a[1], b[0], b[1], px, py);
            if (side < 0) {
                crossing = h;
                break;
            }
            if (side == 0) {
                onArc = h;
                ++zeros;
            }
        }
        if (crossing < 0) {
            if (zeros > 1) return false;  // On a node: a duplicate.
            where = onArc >= 0 ? Location{onArc, true} : Location{base, false};
            return true;
        }
        ++fWork;
        entry = fHalf[crossing].twin;
        base = entry - entry % 3;
    }
    return false;
}

void ASpatialDelaunayBuilder::SplitTriangle(std::int32_t k, std::int32_t h) {
    // (a, b, c) becomes (a, b, k), (b, c, k) and (c, a, k), each with its
    // outer arc first.
    const std::int32_t t = h - h % 3;
    const std::int32_t a = fHalf[t].node;
    const std::int32_t b = fHalf[t + 1].node;
    const std::int32_t c = fHalf[t + 2].node;
    const std::int32_t outerBC = fHalf[t + 1].twin;
    const std::int32_t outerCA = fHalf[t + 2].twin;
    const std::int32_t u = 3 * fTriangles;
    const std::int32_t v = u + 3;
    fTriangles += 2;
    SetTriangle(t, a, b, k);
    SetTriangle(u, b, c, k);
    SetTriangle(v, c, a, k);
    Link(u, outerBC);
    Link(v, outerCA);
    Link(t + 1, u + 2);
    Link(u + 1, v + 2);
    Link(v + 1, t + 2);
    fStack.push_back(t);
    fStack.push_back(u);
    fStack.push_back(v);
}

void ASpatialDelaunayBuilder::SplitArc(std::int32_t k, std::int32_t h) {
    // k on the arc a -> b of (a, b, c), whose twin lies in (b, a, d): four
    // triangles (c, a, k), (b, c, k), (a, d, k) and (d, b, k).
    const std::int32_t g = fHalf[h].twin;
    const std::int32_t t1 = h - h % 3;
    const std::int32_t t2 = g - g % 3;
    const std::int32_t a = fHalf[h].node;
    const std::int32_t b = fHalf[g].node;
    const std::int32_t c = fHalf[Prev(h)].node;
    const std::int32_t d = fHalf[Prev(g)].node;
    const std::int32_t outerCA = fHalf[Prev(h)].twin;
    const std::int32_t outerBC = fHalf[Next(h)].twin;
    const std::int32_t outerAD = fHalf[Next(g)].twin;
    const std::int32_t outerDB = fHalf[Prev(g)].twin;
    const std::int32_t t3 = 3 * fTriangles;
    const std::int32_t t4 = t3 + 3;
    fTriangles += 2;
    SetTriangle(t1, c, a, k);
    SetTriangle(t2, b, c, k);
    SetTriangle(t3, a, d, k);
    SetTriangle(t4, d, b, k);
    Link(t1, outerCA);
    Link(t2, outerBC);
    Link(t3, outerAD);
    Link(t4, outerDB);
    Link(t1 + 1, t3 + 2);  // a -> k and k -> a
    Link(t1 + 2, t2 + 1);  // k -> c and c -> k
    Link(t2 + 2, t4 + 1);  // k -> b and b -> k
    Link(t3 + 1, t4 + 2);  // d -> k and k -> d
    fStack.push_back(t1);
    fStack.push_back(t2);
    fStack.push_back(t3);
    fStack.push_back(t4);
}

int ASpatialDelaunayBuilder::FlipWanted(std::int32_t h) const {
    // h = u -> v in (u, v, k), its twin in (v, u, w).
    const std::int32_t g = fHalf[h].twin;
    const std::int32_t w = fHalf[Prev(g)].node;
    if (w == 0) return -1;  // A hull arc stays.
    const std::int32_t u = fHalf[h].node;
    const std::int32_t v = fHalf[g].node;
    const double* p = XY(fHalf[Prev(h)].node);
    const double* q = XY(w);
    if (u == 0 || v == 0) {
        // (v, u, w) is the ghost of the hull arc w -> v or u -> w: swap
        // when k lies strictly beyond it.  (Nodes in line along the hull
        // leave the triangulation unique.)
        const double* r = XY(u == 0 ? v : u);
        const int side = u == 0 ? geo::OrientationSign(q[0], q[1], r[0], r[1], p[0], p[1])
                                : geo::OrientationSign(r[0], r[1], q[0], q[1], p[0], p[1]);
        return side > 0 ? 1 : -1;
    }
    const int inside = InCircle(XY(u), XY(v), p, q);
    if (inside != 0 || !fSettleTies) return inside;
    // On one circle: swap when the last of the four, sorted by x then y,
    // is an end of the arc.
    auto later = [](const double* a, const double* b) { return a[0] > b[0] || (a[0] == b[0] && a[1] > b[1]); };
    const double* ends = later(XY(u), XY(v)) ? XY(u) : XY(v);
    const double* across = later(p, q) ? p : q;
    return later(ends, across) ? 1 : -1;
}

bool ASpatialDelaunayBuilder::Legalize() {
    while (!fStack.empty()) {
        // a = u -> v in (u, v, k) and its twin in (v, u, w) become
        // u -> w in (u, w, k) and v -> k in (v, k, w).
        const std::int32_t a = fStack.back();
        fStack.pop_back();
        const int wanted = FlipWanted(a);
        if (wanted < 0) continue;
        if (wanted == 0) {
            fCommonCircle = true;
            return false;
        }
        ++fWork;
        const std::int32_t b = Next(a);  // v -> k, becomes w -> k
        const std::int32_t A = fHalf[a].twin;
        const std::int32_t B = Next(A);  // u -> w, becomes k -> w
        const std::int32_t C = Prev(A);  // w -> v, stays
        const std::int32_t w = fHalf[C].node;
        const std::int32_t k = fHalf[Prev(a)].node;
        const std::int32_t outerB = fHalf[B].twin;
        const std::int32_t outerb = fHalf[b].twin;
        fHalf[b].node = w;
        fHalf[B].node = k;
        Link(a, outerB);
        Link(A, outerb);
        Link(b, B);
        fStack.push_back(a);
        fStack.push_back(C);
    }
    return true;
}

ASpatialDelaunayBuilder::Outcome ASpatialDelaunayBuilder::Run(const DelaunayProgress* progress) {
    if (!Start()) return Outcome::kGiveUp;
    for (std::int32_t k = 4; k <= fN; ++k) {
        Location where{};
        if (!Locate(k, where)) return Outcome::kGiveUp;
        if (where.onArc) {
            SplitArc(k, where.h);
        } else {
            SplitTriangle(k, where.h);
        }
        // Nodes on a common circle: the triangulation is not unique.  Walks
        // and swaps far beyond their usual few a node: nodes placed so
        // that this order does not suit them.
        if (!Legalize() || fWork > kWorkPerNode * static_cast<std::int64_t>(k) + kWorkAllowance) {
            return Outcome::kGiveUp;
        }
        // The next walk starts at k: in the last triangle made, which keeps
        // k through the swaps, or across the hull arc of that triangle when
        // it is a ghost.
        fLast = 3 * fTriangles - 3;
        for (std::int32_t h = fLast; h < fLast + 3; ++h) {
            if (fHalf[h].node == 0) {
                fLast = fHalf[Next(h)].twin;
                break;
            }
        }
        if (progress != nullptr && progress->report != nullptr && k % 100 == 0 &&
            !progress->report(progress->context, static_cast<double>(k))) {
            return Outcome::kStopped;
        }
    }
    return Outcome::kDone;
}

bool ASpatialDelaunayBuilder::Store(std::int32_t iadj[], std::int32_t iend[]) const {
    // By the builder's numbers: the length of each list and the half-edge
    // to its first neighbour, which for a hull node is the one after the 0.
    geo::LargeUninitializedArray<std::int32_t> lengths(static_cast<std::size_t>(fN) + 1);
    geo::LargeUninitializedArray<std::int32_t> firsts(static_cast<std::size_t>(fN) + 1);
    std::int32_t* length = lengths.data();
    std::int32_t* first = firsts.data();
    std::fill(length, length + fN + 1, 0);
    const std::int32_t halves = 3 * fTriangles;
    for (std::int32_t h = 0; h < halves; ++h) {
        const std::int32_t node = fHalf[h].node;
        ++length[node];
        first[node] = h;
    }
    // Around the pseudo-node, through the ghosts: each half-edge 0 -> v
    // is followed in its ghost by v -> v', and the list of v' starts at the
    // twin of that.
    const std::int32_t g0 = first[0];
    std::int32_t g = g0;
    do {
        const std::int32_t arc = Next(g);
        first[fHalf[Next(arc)].node] = fHalf[arc].twin;
        g = fHalf[Prev(g)].twin;
    } while (g != g0);
    for (std::int32_t k = 1; k <= fN; ++k) iend[fCaller[k] - 1] = length[k];
    std::int32_t end = 0;
    for (std::int32_t c = 0; c < fN; ++c) {
        end += iend[c];
        iend[c] = end;
    }
    // Where each list starts, gathered in a loop of its own, whose reads
    // all go out at once.
    geo::LargeUninitializedArray<std::int32_t> starts(static_cast<std::size_t>(fN) + 1);
    std::int32_t* start = starts.data();
    for (std::int32_t k = 1; k <= fN; ++k) start[k] = iend[fCaller[k] - 1] - length[k];
    // The lists in the order of their first half-edges: the walks around
    // nodes one after the other then meet the same triangles.  The loop
    // runs by the length known beforehand, so that its end is not waiting
    // on the walk around the node.
    for (std::int32_t h0 = 0; h0 < halves; ++h0) {
        const std::int32_t k = fHalf[h0].node;
        if (k == 0 || first[k] != h0) continue;
        std::int32_t* out = iadj + start[k];
        const std::int32_t count = length[k];
        std::int32_t h = h0;
        const std::int32_t n0 = fHalf[Next(h)].node;
        h = fHalf[Prev(h)].twin;
        const std::int32_t n1 = fHalf[Next(h)].node;
        out[0] = fCaller[n0];
        out[1] = fCaller[n1];
        // Each arc is checked once the neighbours on both sides are known.
        std::int32_t before = n0;
        std::int32_t at = n1;
        for (std::int32_t i = 2; i < count; ++i) {
            h = fHalf[Prev(h)].twin;
            const std::int32_t nb = fHalf[Next(h)].node;
            out[i] = fCaller[nb];
            if (CocircularAt(k, at, before, nb)) return false;
            before = at;
            at = nb;
        }
        if (CocircularAt(k, at, before, n0) || CocircularAt(k, n0, at, n1)) return false;
        assert(start[k] + count == iend[fCaller[k] - 1]);
    }
    return true;
}

namespace delaunay_detail {

bool TriangulateInSpatialOrder(std::int32_t n, const double x[], const double y[], std::int32_t iadj[],
                               std::int32_t iend[], std::int32_t& ier, const DelaunayProgress* progress,
                               bool settleTies, bool* commonCircle) {
    if (commonCircle != nullptr) *commonCircle = false;
    // Half-edges are numbered in 32 bits.
    if (n > std::numeric_limits<std::int32_t>::max() / 6) return false;
    std::optional<ASpatialDelaunayBuilder> builder;
    try {
        builder.emplace(n, x, y);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (settleTies) builder->SettleCommonCirclesAsSorted();
    switch (builder->Run(progress)) {
    case ASpatialDelaunayBuilder::Outcome::kDone:
        try {
            // Lists written for nodes on a common circle are left to be
            // written over.
            if (!builder->Store(iadj, iend)) {
                if (commonCircle != nullptr) *commonCircle = true;
                return false;
            }
        } catch (const std::bad_alloc&) {
            return false;  // Nothing written yet.
        }
        ier = kDelaunayDone;
        return true;
    case ASpatialDelaunayBuilder::Outcome::kStopped:
        ier = kDelaunayStopped;
        return true;
    case ASpatialDelaunayBuilder::Outcome::kGiveUp:
        if (commonCircle != nullptr) *commonCircle = builder->GaveUpOnCommonCircle();
        break;
    }
    return false;
}

}  // namespace delaunay_detail
