// Triangulation of nodes whose order does not matter to the caller: along
// a space-filling curve where the triangulation is unique; otherwise sorted
// by x, triangulated, and numbered back.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <optional>

#include "geometry/ASpatialDelaunayBuilder.h"
#include "geometry/DelaunayTriangulation.h"
#include "geometry/LargeArrayAllocator.h"

namespace {

struct SortedNode {
    double x;
    double y;
    std::int32_t node;  // The caller's number.
};

// By sorted place: the coordinates, the caller's number, and the lists in
// the sorted numbers; by the caller's number, the sorted place.  Every
// element is written before it is read.
struct Scratch {
    explicit Scratch(std::size_t n) : xs(n), ys(n), outer(n), adj(6 * n), ends(n), place(n) {}
    geo::LargeUninitializedArray<double> xs;
    geo::LargeUninitializedArray<double> ys;
    geo::LargeUninitializedArray<std::int32_t> outer;
    geo::LargeUninitializedArray<std::int32_t> adj;
    geo::LargeUninitializedArray<std::int32_t> ends;
    geo::LargeUninitializedArray<std::int32_t> place;
};

// Sorts the nodes by x, then y, into the scratch arrays; false when there
// is no memory for it.
bool SortNodes(std::int32_t n, const double x[], const double y[], Scratch& scratch) {
    std::optional<geo::LargeUninitializedArray<SortedNode>> sorted;
    try {
        sorted.emplace(static_cast<std::size_t>(n));
    } catch (const std::bad_alloc&) {
        return false;
    }
    SortedNode* nodes = sorted->data();
    for (std::int32_t i = 0; i < n; ++i) nodes[i] = {x[i], y[i], i + 1};
    std::sort(nodes, nodes + n, [](const SortedNode& a, const SortedNode& b) {
        return a.x < b.x || (a.x == b.x && (a.y < b.y || (a.y == b.y && a.node < b.node)));
    });
    for (std::int32_t s = 0; s < n; ++s) {
        scratch.xs[s] = nodes[s].x;
        scratch.ys[s] = nodes[s].y;
        scratch.outer[s] = nodes[s].node;
    }
    return true;
}

// Passes on only values above those already passed on: when the
// triangulation starts again in another order, the progress does not go
// back.
struct RisingProgress {
    const DelaunayProgress* inner;
    double last = 0;

    static bool Report(void* context, double value) {
        auto* self = static_cast<RisingProgress*>(context);
        if (value <= self->last) return true;
        self->last = value;
        return self->inner->report(self->inner->context, value);
    }
};

}  // namespace

void TriangulateDelaunayInAnyOrder(const std::int32_t& n, const double x[], const double y[],
                                   std::int32_t iadj[], std::int32_t iend[], std::int32_t& ier,
                                   const DelaunayProgress* progress) {
    if (n < 3) {
        ier = kDelaunayTooFewNodes;
        return;
    }
    for (std::int32_t i = 0; i < n; ++i) {
        if (!std::isfinite(x[i]) || !std::isfinite(y[i])) {
            ier = kDelaunayNotFinite;
            return;
        }
    }
    RisingProgress rising{progress};
    DelaunayProgress risingHook{&RisingProgress::Report, &rising};
    if (progress == nullptr || progress->report == nullptr) {
        progress = nullptr;
    } else {
        progress = &risingHook;
    }
    bool commonCircle = false;
    if (delaunay_detail::TriangulateInSpatialOrder(n, x, y, iadj, iend, ier, progress, false, &commonCircle)) {
        return;
    }
    // Nodes on common circles, a grid's above all: again along the curve,
    // with their triangles settled as insertion sorted by x would settle
    // them, rather than inserted so, which costs a run of swaps down each
    // column of a grid for every node.
    if (commonCircle && delaunay_detail::TriangulateInSpatialOrder(n, x, y, iadj, iend, ier, progress, true)) {
        return;
    }
    // Sorted by x.  Where the builder found nodes on a common circle only
    // while it wrote the lists, they are written over here: these nodes
    // are neither duplicates nor all in line, and every value of the
    // progress was passed on already, so nothing below stops short of
    // writing the lists.
    std::optional<Scratch> scratch;
    try {
        scratch.emplace(static_cast<std::size_t>(n));
    } catch (const std::bad_alloc&) {
        scratch.reset();  // The caller's order then.
    }
    if (!scratch || !SortNodes(n, x, y, *scratch)) {
        TriangulateDelaunay(n, x, y, iadj, iend, ier, progress);
        return;
    }
    const std::int32_t* outer = scratch->outer.data();
    const std::int32_t* adj = scratch->adj.data();
    const std::int32_t* ends = scratch->ends.data();
    std::int32_t code = -1;
    TriangulateDelaunay(n, scratch->xs.data(), scratch->ys.data(), scratch->adj.data(), scratch->ends.data(),
                        code, progress);
    ier = code;
    if (code == kDelaunayCollinear) {
        // The nodes along the line.
        for (std::int32_t i = 0; i < n; ++i) iend[i] = outer[ends[i] - 1];
        return;
    }
    if (code != kDelaunayDone) return;
    // Each caller's node gets the list of its sorted place, in the caller's
    // numbers.
    std::int32_t* place = scratch->place.data();
    for (std::int32_t s = 0; s < n; ++s) place[outer[s] - 1] = s;
    std::int32_t pos = 0;
    for (std::int32_t c = 0; c < n; ++c) {
        const std::int32_t s = place[c];
        const std::int32_t end = ends[s];
        for (std::int32_t p = s == 0 ? 0 : ends[s - 1]; p < end; ++p) {
            const std::int32_t v = adj[p];
            iadj[pos++] = v == 0 ? 0 : outer[v - 1];
        }
        iend[c] = pos;
    }
}
