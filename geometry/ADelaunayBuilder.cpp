#include "geometry/ADelaunayBuilder.h"

#include <algorithm>
#include <cassert>
#include <utility>
#include <cmath>
#include <new>

#include "geometry/DelaunayWalk.h"

namespace delaunay_detail {

HalfEdgeMesh::HalfEdgeMesh(std::int32_t nodes)
    : fFirst(static_cast<std::size_t>(nodes) + 1, -1), fInto(static_cast<std::size_t>(nodes) + 1, -1) {
    // At most 2n - 5 triangles.
    fHalf.resize(3 * (2 * static_cast<std::size_t>(nodes) + 1));
}

std::int32_t HalfEdgeMesh::NewTriangle(std::int32_t a, std::int32_t b, std::int32_t c) {
    const std::int32_t base = 3 * fTriangles++;
    assert(static_cast<std::size_t>(base) + 3 <= fHalf.size());
    SetTriangle(base, a, b, c);
    return base;
}

void HalfEdgeMesh::SetTriangle(std::int32_t base, std::int32_t a, std::int32_t b, std::int32_t c) {
    fHalf[base] = {a, -1};
    fHalf[base + 1] = {b, -1};
    fHalf[base + 2] = {c, -1};
}

HalfEdgeMesh::Move HalfEdgeMesh::Moving(std::int32_t from, std::int32_t to) const {
    const std::int32_t start = fHalf[from].node;
    const std::int32_t end = fHalf[After(from)].node;
    return {from, to, fHalf[from].twin, fFirst[start] == from, fInto[end] == from, start, end};
}

void HalfEdgeMesh::Moved(const Move& move) {
    Link(move.to, move.twin);
    if (move.first) fFirst[move.start] = move.to;
    if (move.into) fInto[move.end] = move.to;
}

void HalfEdgeMesh::AddInterior(std::int32_t k, std::int32_t i1, std::int32_t i2, std::int32_t i3) {
    // The triangle (i1, i2, i3) becomes (i1, i2, k), (i2, i3, k) and
    // (i3, i1, k); k's list is i1, i2, i3.
    std::int32_t h12 = fHint;
    for (int i = 0; i < 3 && h12 >= 0; ++i, h12 = After(h12)) {
        if (fHalf[h12].node == i1 && fHalf[After(h12)].node == i2) break;
    }
    if (h12 < 0 || fHalf[h12].node != i1 || fHalf[After(h12)].node != i2) h12 = Find(i1, i2).h;
    const std::int32_t base = h12 - h12 % 3;
    const Move moves[3] = {Moving(h12, base), Moving(After(h12), 3 * fTriangles),
                           Moving(Before(h12), 3 * fTriangles + 3)};
    SetTriangle(base, i1, i2, k);
    const std::int32_t a = NewTriangle(i2, i3, k);
    const std::int32_t b = NewTriangle(i3, i1, k);
    for (const Move& move : moves) Moved(move);
    Link(base + 1, a + 2);
    Link(a + 1, b + 2);
    Link(b + 1, base + 2);
    fFirst[k] = base + 2;
    fInto[k] = -1;
}

void HalfEdgeMesh::AddBoundary(std::int32_t k, std::int32_t nright, std::int32_t nleft) {
    // A triangle (k, a, b) on each boundary arc b -> a from nright back to
    // nleft.  k's list is nright, the nodes between, nleft and 0: the
    // nodes between leave the boundary, k joins it between nleft and
    // nright and becomes the first neighbour of nleft.
    std::int32_t a = nright;
    std::int32_t previous = -1;  // half-edge a -> k of the previous triangle
    for (;;) {
        const std::int32_t outer = fInto[a];
        const std::int32_t b = fHalf[outer].node;
        const std::int32_t t = NewTriangle(k, a, b);
        Link(t + 1, outer);
        if (previous >= 0) {
            Link(t, previous);
            fInto[a] = -1;
        } else {
            fFirst[k] = t;
            fInto[nright] = t;
        }
        previous = t + 2;
        if (b == nleft) break;
        a = b;
    }
    fInto[k] = previous;
    fFirst[nleft] = previous;
}

std::int32_t HalfEdgeMesh::Swap(std::int32_t h) {
    // (k, io2, io1) with h = k -> io2, and (io1, io2, in1) across io2-io1,
    // become (k, io2, in1) and (io1, k, in1) in the same places.  The arcs
    // k -> io2 and in1 -> io1 stay where they are; io2 -> in1 and io1 -> k
    // move into the places of the old diagonal's half-edges, and the new
    // diagonal takes the places they leave.
    const std::int32_t e = After(h);        // io2 -> io1, becomes io2 -> in1
    const std::int32_t f = Before(h);       // io1 -> k, becomes in1 -> k
    const std::int32_t te = fHalf[e].twin;  // io1 -> io2, becomes io1 -> k
    const std::int32_t u1 = After(te);      // io2 -> in1, becomes k -> in1
    const std::int32_t u2 = Before(te);     // in1 -> io1
    const std::int32_t k = fHalf[h].node;
    const std::int32_t io2 = fHalf[e].node;
    const std::int32_t io1 = fHalf[te].node;
    const std::int32_t in1 = fHalf[u2].node;
    const std::int32_t beyondU1 = fHalf[u1].twin;  // in1 -> io2, or -1
    const std::int32_t beyondF = fHalf[f].twin;    // k -> io1, or -1

    // The first neighbours of the four nodes, as the packed lists move
    // them: io1 loses io2, which in1 follows; io2 loses io1, which k
    // follows; k goes between io1 and io2 in the list of in1, and in1
    // between io2 and io1 in the list of k, where the packed form puts the
    // new neighbour first when the two meet at the end of the list and the
    // node comes after the lower of io1 and io2 (for in1; k always does).
    std::int32_t& firstIo1 = fFirst[io1];
    std::int32_t& firstIo2 = fFirst[io2];
    std::int32_t& firstIn1 = fFirst[in1];
    std::int32_t& firstK = fFirst[k];
    if (firstIo1 == te) {
        firstIo1 = fHalf[u2].twin;
    } else if (firstIo1 == f) {
        firstIo1 = te;
    }
    if (firstIo2 == e) {
        firstIo2 = fHalf[h].twin;
    } else if (firstIo2 == u1) {
        firstIo2 = e;
    }
    if (beyondU1 >= 0 && firstIn1 == beyondU1 && in1 > std::min(io1, io2)) firstIn1 = f;
    if (beyondF >= 0 && firstK == beyondF) firstK = u1;

    fHalf[e] = {io2, beyondU1};
    fHalf[f] = {in1, u1};
    fHalf[te] = {io1, beyondF};
    fHalf[u1] = {k, f};
    if (beyondU1 >= 0) {
        fHalf[beyondU1].twin = e;
    } else {
        fInto[in1] = e;
    }
    if (beyondF >= 0) {
        fHalf[beyondF].twin = te;
    } else {
        fInto[k] = te;
    }
    return h;
}

bool HalfEdgeMesh::Insert(std::int32_t k, std::int32_t i1, std::int32_t i2, std::int32_t i3,
                          const double* xy) {
    if (i3 == 0) {
        AddBoundary(k, i1, i2);
    } else {
        AddInterior(k, i1, i2, i3);
    }
    // Around k counter-clockwise from its first neighbour: in the triangle
    // (k, io2, io1) of h = k -> io2, test the arc io2-io1 against the node
    // in1 across it.
    const std::int32_t nabor1 = At(First(k));
    std::int32_t h = fFirst[k];
    for (std::int64_t steps = 2 * static_cast<std::int64_t>(k) + 8; steps > 0; --steps) {
        const std::int32_t e = After(h);
        const std::int32_t te = fHalf[e].twin;
        const std::int32_t io2 = fHalf[e].node;
        const std::int32_t io1 = fHalf[Before(h)].node;
        if (te >= 0 && SwapWantedAt(xy + 2 * (fHalf[Before(te)].node - 1), xy + 2 * (k - 1),
                                    xy + 2 * (io1 - 1), xy + 2 * (io2 - 1))) {
            h = Swap(h);
            continue;
        }
        if (io1 == nabor1) return true;
        h = fHalf[Before(h)].twin;  // k -> io1
        if (h < 0) return true;      // io1 is k's last neighbour: the 0 follows
    }
    return false;
}

void HalfEdgeMesh::Load(std::int32_t count, const std::int32_t iadj[], const std::int32_t iend[]) {
    const PackedView packed(iadj, iend);
    // Each triangle once, from its lowest node; then the twins by the
    // nodes of each half-edge.
    for (std::int32_t n = 1; n <= count; ++n) {
        const std::int32_t first = packed.First(n);
        const std::int32_t last = packed.Last(n);
        const bool boundary = packed.At(last) == 0;
        const std::int32_t end = boundary ? last - 1 : last;
        for (std::int32_t p = first; p <= end; ++p) {
            const std::int32_t a = packed.At(p);
            const std::int32_t b = p < end ? packed.At(p + 1) : (boundary ? 0 : packed.At(first));
            if (b == 0 || n > a || n > b) continue;
            NewTriangle(n, a, b);
        }
    }
    const auto half = static_cast<std::int32_t>(3 * fTriangles);
    auto key = [](std::int32_t a, std::int32_t b) {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32) | static_cast<std::uint32_t>(b);
    };
    std::vector<std::pair<std::uint64_t, std::int32_t>> arcs(static_cast<std::size_t>(half));
    for (std::int32_t h = 0; h < half; ++h) arcs[h] = {key(fHalf[h].node, fHalf[After(h)].node), h};
    std::sort(arcs.begin(), arcs.end());
    auto find = [&arcs, &key](std::int32_t a, std::int32_t b) {
        const auto it = std::lower_bound(arcs.begin(), arcs.end(), std::pair{key(a, b), std::int32_t{-1}});
        return it != arcs.end() && it->first == key(a, b) ? it->second : -1;
    };
    for (std::int32_t h = 0; h < half; ++h) fHalf[h].twin = find(fHalf[After(h)].node, fHalf[h].node);
    for (std::int32_t n = 1; n <= count; ++n) {
        const std::int32_t last = packed.Last(n);
        fFirst[n] = find(n, packed.At(packed.First(n)));
        fInto[n] = packed.At(last) == 0 ? find(packed.At(last - 1), n) : -1;
    }
}

void HalfEdgeMesh::Store(std::int32_t count, std::int32_t iadj[], std::int32_t iend[]) const {
    // The length of each list first (a half-edge per neighbour, and on the
    // boundary the last neighbour and the 0 besides), so that every list
    // has its place before it is written: the walks around the nodes are
    // then independent of each other, and the processor overlaps their
    // memory accesses.
    for (std::int32_t n = 1; n <= count; ++n) iend[n - 1] = fInto[n] >= 0 ? 2 : 0;
    const std::int32_t half = 3 * fTriangles;
    for (std::int32_t h = 0; h < half; ++h) ++iend[fHalf[h].node - 1];
    std::int32_t end = 0;
    for (std::int32_t n = 1; n <= count; ++n) {
        end += iend[n - 1];
        iend[n - 1] = end;
    }
    std::int32_t pos = 0;
    for (std::int32_t n = 1; n <= count; ++n) {
        const std::int32_t start = fFirst[n];
        std::int32_t h = start;
        for (;;) {
            iadj[pos++] = fHalf[After(h)].node;
            const std::int32_t g = Before(h);
            h = fHalf[g].twin;
            if (h < 0) {
                iadj[pos++] = fHalf[g].node;
                iadj[pos++] = 0;
                break;
            }
            if (h == start) break;
        }
        assert(pos == iend[n - 1]);
        pos = iend[n - 1];
    }
}

NodeTree::NodeTree(std::int32_t n, const double x[], const double y[])
    : fLeafOf(static_cast<std::size_t>(n)) {
    constexpr std::int32_t kLeafSize = 4;
    std::vector<std::int32_t> order(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) order[i] = i;
    fParent.reserve(static_cast<std::size_t>(n / 2) + 1);
    struct Part {
        std::int32_t lo;
        std::int32_t hi;
        std::int32_t parent;
    };
    std::vector<Part> pending{{0, n, -1}};
    while (!pending.empty()) {
        const Part part = pending.back();
        pending.pop_back();
        const auto id = static_cast<std::int32_t>(fParent.size());
        fParent.push_back(part.parent);
        if (part.hi - part.lo <= kLeafSize) {
            for (std::int32_t i = part.lo; i < part.hi; ++i) fLeafOf[order[i]] = id;
            continue;
        }
        // Halve the cell across its longer side.
        double x0 = x[order[part.lo]];
        double x1 = x0;
        double y0 = y[order[part.lo]];
        double y1 = y0;
        for (std::int32_t i = part.lo + 1; i < part.hi; ++i) {
            x0 = std::min(x0, x[order[i]]);
            x1 = std::max(x1, x[order[i]]);
            y0 = std::min(y0, y[order[i]]);
            y1 = std::max(y1, y[order[i]]);
        }
        const double* key = x1 - x0 >= y1 - y0 ? x : y;
        const std::int32_t mid = part.lo + (part.hi - part.lo) / 2;
        std::nth_element(order.begin() + part.lo, order.begin() + mid, order.begin() + part.hi,
                         [key](std::int32_t a, std::int32_t b) { return key[a] < key[b]; });
        pending.push_back({part.lo, mid, id});
        pending.push_back({mid, part.hi, id});
    }
    fAdded.assign(fParent.size(), 0);
}

void NodeTree::Add(std::int32_t k) {
    std::int32_t t = fLeafOf[k - 1];
    fAdded[t] = k;
    // Cells above that already hold a node keep it: any node of a small cell
    // is near.
    for (t = fParent[t]; t >= 0 && fAdded[t] == 0; t = fParent[t]) fAdded[t] = k;
}

std::int32_t NodeTree::Near(std::int32_t k) const {
    for (std::int32_t t = fLeafOf[k - 1]; t >= 0; t = fParent[t]) {
        if (fAdded[t] != 0) return fAdded[t];
    }
    return 0;
}

}  // namespace delaunay_detail

using delaunay_detail::WalkLimit;
using delaunay_detail::LocatePoint;

ADelaunayBuilder::ADelaunayBuilder(std::int32_t n, const double x[], const double y[])
    : fN(n), fX(x), fY(y), fXY(2 * static_cast<std::size_t>(n)), fLists(n) {
    for (std::int32_t i = 0; i < n; ++i) {
        fXY[2 * i] = x[i];
        fXY[2 * i + 1] = y[i];
    }
}

std::int32_t ADelaunayBuilder::Run(std::int32_t first, std::int32_t iadj[], std::int32_t iend[],
                                   const DelaunayProgress* progress) {
    fLists.Load(first - 1, iadj, iend);
    for (std::int32_t k = first; k <= fN; ++k) {
        std::int32_t i1 = 0;
        std::int32_t i2 = 0;
        std::int32_t i3 = 0;
        fLists.Reached(-1);
        if (!Locate(k, i1, i2, i3)) return kDelaunayLost;
        if (delaunay_detail::IsDuplicate(k, i1, i2, i3, fX, fY)) return kDelaunayDuplicate;
        if (!fLists.Insert(k, i1, i2, i3, fXY.data())) return kDelaunayLost;
        if (fTree) fTree->Add(k);
        if (!delaunay_detail::ReportProgress(progress, k)) {
            fLists.Store(k, iadj, iend);
            return kDelaunayStopped;
        }
    }
    fLists.Store(fN, iadj, iend);
    return kDelaunayDone;
}

bool ADelaunayBuilder::Walk(std::int32_t start, std::int32_t k, std::int32_t& i1, std::int32_t& i2,
                            std::int32_t& i3, std::int64_t budget) const {
    return LocatePoint<delaunay_detail::HalfEdgeMesh, 2>(fLists, start, X(k), Y(k), fXY.data(),
                                                         fXY.data() + 1, i1, i2, i3, budget);
}

bool ADelaunayBuilder::Locate(std::int32_t k, std::int32_t& i1, std::int32_t& i2, std::int32_t& i3) {
    const std::int32_t n0 = k - 1;
    // Until a walk from the previous node has run long once, that walk comes
    // first; the nodes are then likely in an order where it stays short.
    // Afterwards the nearby start comes first.
    if (!fTree) {
        if (Walk(n0, k, i1, i2, i3, std::min(fWalkBudget, WalkLimit(k)))) {
            return true;
        }
        EnsureTree(k - 1);
    }
    if (LocateFromNearby(k, n0, i1, i2, i3)) return true;
    return Walk(n0, k, i1, i2, i3, WalkLimit(k));
}

void ADelaunayBuilder::EnsureTree(std::int32_t inserted) {
    if (fTree || fTreeFailed) return;
    try {
        fTree.emplace(fN, fX, fY);
    } catch (const std::bad_alloc&) {
        // Walks then always start from the previous node.
        fTree.reset();
        fTreeFailed = true;
        return;
    }
    for (std::int32_t i = 1; i <= inserted; ++i) fTree->Add(i);
}

bool ADelaunayBuilder::LocateFromNearby(std::int32_t k, std::int32_t n0, std::int32_t& i1,
                                        std::int32_t& i2, std::int32_t& i3) {
    if (!fTree) return false;
    const std::int32_t start = fTree->Near(k);
    if (start == 0 || start == n0) return false;
    std::int32_t j1 = 0;
    std::int32_t j2 = 0;
    std::int32_t j3 = 0;
    if (!Walk(start, k, j1, j2, j3, WalkLimit(k))) return false;
    if (j1 == 0) return false;
    if (j3 != 0) {
        if (!ConfirmInside(k, n0, j1, j2, j3)) return false;
    } else if (!ConfirmOutside(k, j1, j2)) {
        return false;
    }
    i1 = j1;
    i2 = j2;
    i3 = j3;
    return true;
}

ADelaunayBuilder::Side ADelaunayBuilder::SideOf(std::int32_t a, std::int32_t b, double px,
                                                double py) const {
    return static_cast<Side>(delaunay_detail::OrientationSign(X(a), Y(a), X(b), Y(b), px, py));
}

bool ADelaunayBuilder::ConfirmInside(std::int32_t k, std::int32_t n0, std::int32_t& i1,
                                     std::int32_t& i2, std::int32_t& i3) const {
    const double px = X(k);
    const double py = Y(k);
    std::int32_t tri[3] = {i1, i2, i3};
    int onArc = -1;
    for (int e = 0; e < 3; ++e) {
        const Side side = SideOf(tri[e], tri[(e + 1) % 3], px, py);
        if (side == kRight) return false;
        if (side == kOn) {
            if (onArc >= 0) return false;  // On a vertex.
            onArc = e;
        }
    }
    if (onArc >= 0) {
        // P lies on the arc a-b.  The walk from n0 stops in the triangle on
        // n0's side of it; on a boundary arc P counts as outside.
        const std::int32_t a = tri[onArc];
        const std::int32_t b = tri[(onArc + 1) % 3];
        const std::int32_t c = tri[(onArc + 2) % 3];
        const auto pb = fLists.Find(a, b);
        const std::int32_t d =
            pb == fLists.First(a) ? fLists.At(fLists.Last(a)) : fLists.At(fLists.Prev(pb));
        if (d == 0) {
            i1 = b;
            i2 = a;
            i3 = 0;
            return true;
        }
        const Side side = SideOf(a, b, X(n0), Y(n0));
        if (side == kOn) return false;  // The walk would follow the arc.
        if (side == kLeft) {
            tri[0] = a;
            tri[1] = b;
            tri[2] = c;
        } else {
            tri[0] = b;
            tri[1] = a;
            tri[2] = d;
        }
    }
    // The walk from n0 reaches the triangle through the arc from a vertex it
    // sees P on or left of to one it sees P right of, and names the
    // triangle's vertices from there.
    bool seenLeft[3];
    for (int v = 0; v < 3; ++v) {
        if (tri[v] == n0) {
            seenLeft[v] = true;
            continue;
        }
        seenLeft[v] = SideOf(n0, tri[v], px, py) != kRight;
    }
    int entry = -1;
    for (int r = 0; r < 3; ++r) {
        if (seenLeft[r] && !seenLeft[(r + 1) % 3]) {
            if (entry >= 0) return false;
            entry = r;
        }
    }
    if (entry < 0) return false;
    i1 = tri[entry];
    i2 = tri[(entry + 1) % 3];
    i3 = tri[(entry + 2) % 3];
    return true;
}

bool ADelaunayBuilder::ConfirmOutside(std::int32_t k, std::int32_t i1, std::int32_t i2) const {
    const double px = X(k);
    const double py = Y(k);
    auto boundaryNext = [this](std::int32_t u) { return fLists.At(fLists.First(u)); };
    auto boundaryPrev = [this](std::int32_t u) { return fLists.At(fLists.Prev(fLists.Last(u))); };
    if (boundaryNext(i2) == i1 && SideOf(i2, i1, px, py) == kOn) {
        // P on the boundary arc i2-i1, which it must lie strictly within.
        if (geo::DotProductSign(X(i2), Y(i2), X(i1), Y(i1), px, py) <= 0 ||
            geo::DotProductSign(X(i1), Y(i1), X(i2), Y(i2), px, py) <= 0) {
            return false;
        }
    } else {
        // Every boundary arc from i2 to i1 faces P.
        std::int32_t u = i2;
        while (u != i1) {
            const std::int32_t v = boundaryNext(u);
            if (SideOf(u, v, px, py) != kRight) return false;
            u = v;
            if (u == i2) return false;
        }
    }
    // And the arcs on either side of that chain do not.
    const Side after = SideOf(i1, boundaryNext(i1), px, py);
    const Side before = SideOf(boundaryPrev(i2), i2, px, py);
    return (after == kLeft || after == kOn) && (before == kLeft || before == kOn);
}
