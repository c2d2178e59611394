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
    // Room for every triangle there can be (at most 2n - 5), so that the
    // triangles are never copied as they grow.  Only the pages written are
    // ever taken: nodes in no order leave the triangles early, before they
    // take much memory.
    fHalf.reserve(3 * std::max<std::size_t>(2 * static_cast<std::size_t>(nodes), 1024));
}

std::int32_t HalfEdgeMesh::NewTriangle(std::int32_t a, std::int32_t b, std::int32_t c) {
    const std::int32_t base = 3 * fTriangles++;
    fHalf.resize(static_cast<std::size_t>(base) + 3);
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

SlabLists::SlabLists(std::int32_t nodes) : fSlots(static_cast<std::size_t>(nodes) + 1) {}

void SlabLists::InsertAt(std::int32_t n, std::int32_t i, std::int32_t value) {
    Slot& slot = fSlots[n];
    if (slot.count < kInline) {
        // A few entries at most: plain loops beat a call to memmove.
        for (std::int32_t j = slot.count; j > i; --j) slot.items[j] = slot.items[j - 1];
        slot.items[i] = value;
        ++slot.count;
        return;
    }
    if (slot.count == kInline) {
        // The list outgrows its slot.
        std::int32_t index;
        if (!fFreeOverflow.empty()) {
            index = fFreeOverflow.back();
            fFreeOverflow.pop_back();
        } else {
            index = static_cast<std::int32_t>(fOverflow.size());
            fOverflow.emplace_back();
        }
        fOverflow[index].assign(slot.items, slot.items + kInline);
        slot.items[0] = index;
    }
    std::vector<std::int32_t>& list = fOverflow[slot.items[0]];
    list.insert(list.begin() + i, value);
    ++slot.count;
}

void SlabLists::RemoveAt(std::int32_t n, std::int32_t i) {
    Slot& slot = fSlots[n];
    if (slot.count <= kInline) {
        for (std::int32_t j = i + 1; j < slot.count; ++j) slot.items[j - 1] = slot.items[j];
        --slot.count;
        return;
    }
    const std::int32_t index = slot.items[0];
    std::vector<std::int32_t>& list = fOverflow[index];
    list.erase(list.begin() + i);
    --slot.count;
    if (slot.count == kInline) {
        // Back into the slot.
        std::copy(list.begin(), list.end(), slot.items);
        list.clear();
        fFreeOverflow.push_back(index);
    }
}

void SlabLists::AddInterior(std::int32_t k, std::int32_t i1, std::int32_t i2, std::int32_t i3) {
    // k goes right after the next vertex in each vertex's list.
    const std::int32_t n[3] = {i1, i2, i3};
    for (int i = 0; i < 3; ++i) InsertAt(n[i], IndexIn(n[i], n[(i + 1) % 3]) + 1, k);
    Open(k);
    for (int i = 0; i < 3; ++i) Append(k, n[i]);
}

void SlabLists::AddBoundary(std::int32_t k, std::int32_t nright, std::int32_t nleft) {
    // k goes just before the 0 that ends nright's list, and first in nleft's.
    InsertAt(nright, Count(nright) - 1, k);
    InsertAt(nleft, 0, k);
    Open(k);
    Append(k, nright);
    // The boundary nodes between nright and nleft leave the boundary: k
    // takes the place of their 0.
    std::int32_t next = Items(nright)[Count(nright) - 3];
    while (next != nleft) {
        Append(k, next);
        std::int32_t* items = Items(next);
        const std::int32_t last = Count(next) - 1;
        items[last] = k;
        next = items[last - 1];
    }
    Append(k, nleft);
    Append(k, 0);
}

void SlabLists::Swap(std::int32_t in1, std::int32_t in2, std::int32_t io1, std::int32_t io2) {
    RemoveAt(io1, IndexIn(io1, io2));
    RemoveAt(io2, IndexIn(io2, io1));
    // Where the new neighbour lands when its two neighbours-to-be are the
    // last and the first entry follows from the packed form, which moves the
    // array between the lists of in and io: after the first of the two when
    // in comes before the io of the same rank, else before the second.
    const std::int32_t lowOut = std::min(io1, io2);
    const std::int32_t highOut = std::max(io1, io2);
    auto insert = [&](std::int32_t node, std::int32_t added, std::int32_t first, std::int32_t second) {
        const std::int32_t partner = node < added ? lowOut : highOut;
        if (node < partner) {
            InsertAt(node, IndexIn(node, first) + 1, added);
        } else {
            InsertAt(node, IndexIn(node, second), added);
        }
    };
    // (in1, io1, io2) is counter-clockwise: in1 sees io1 before io2, in2 sees
    // io2 before io1.
    insert(in1, in2, io1, io2);
    insert(in2, in1, io2, io1);
}

void SlabLists::Load(std::int32_t count, const std::int32_t iadj[], const std::int32_t iend[]) {
    const PackedView packed(iadj, iend);
    for (std::int32_t n = 1; n <= count; ++n) {
        Open(n);
        for (std::int32_t p = packed.First(n); p <= packed.Last(n); ++p) Append(n, packed.At(p));
    }
}

void SlabLists::Store(std::int32_t count, std::int32_t iadj[], std::int32_t iend[]) const {
    std::int32_t pos = 0;
    for (std::int32_t n = 1; n <= count; ++n) {
        const std::int32_t* items = Items(n);
        for (std::int32_t i = 0; i < Count(n); ++i) iadj[pos++] = items[i];
        iend[n - 1] = pos;
    }
}

NodeTree::NodeTree(std::int32_t n, const double x[], const double y[])
    : fLeafOf(static_cast<std::size_t>(n)) {
    constexpr std::int32_t kLeafSize = 4;
    // The coordinates travel with the node numbers, so that every pass
    // over a cell reads one contiguous stretch of memory.
    struct Item {
        double xy[2];
        std::int32_t node;
    };
    std::vector<Item> items;
    items.reserve(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) items.push_back({{x[i], y[i]}, i});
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
            for (std::int32_t i = part.lo; i < part.hi; ++i) fLeafOf[items[i].node] = id;
            continue;
        }
        // Halve the cell across its longer side.
        double x0 = items[part.lo].xy[0];
        double x1 = x0;
        double y0 = items[part.lo].xy[1];
        double y1 = y0;
        for (std::int32_t i = part.lo + 1; i < part.hi; ++i) {
            x0 = std::min(x0, items[i].xy[0]);
            x1 = std::max(x1, items[i].xy[0]);
            y0 = std::min(y0, items[i].xy[1]);
            y1 = std::max(y1, items[i].xy[1]);
        }
        const int axis = x1 - x0 >= y1 - y0 ? 0 : 1;
        const std::int32_t mid = part.lo + (part.hi - part.lo) / 2;
        std::nth_element(items.begin() + part.lo, items.begin() + mid, items.begin() + part.hi,
                         [axis](const Item& a, const Item& b) { return a.xy[axis] < b.xy[axis]; });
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
    : fN(n), fX(x), fY(y) {
    // Filled as it is made: no pass that clears it first.
    fXY.reserve(2 * static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) {
        fXY.push_back(x[i]);
        fXY.push_back(y[i]);
    }
    fMesh.emplace(n);
}

std::int32_t ADelaunayBuilder::Run(std::int32_t first, std::int32_t iadj[], std::int32_t iend[],
                                   const DelaunayProgress* progress) {
    delaunay_detail::HalfEdgeMesh& mesh = *fMesh;
    mesh.Load(first - 1, iadj, iend);
    std::int32_t k = first;
    // The steps still to be had: the budget for every node so far, less
    // the steps taken.
    std::int64_t credit = 0;
    for (; k <= fN; ++k) {
        std::int32_t i1 = 0;
        std::int32_t i2 = 0;
        std::int32_t i3 = 0;
        mesh.Reached(-1);
        credit += fWalkBudget;
        std::int64_t taken = 0;
        if (!Walk(mesh, k - 1, k, i1, i2, i3, std::min(credit, WalkLimit(k)), &taken)) break;
        credit -= taken;
        const std::int32_t code = Add(mesh, k, i1, i2, i3, iadj, iend, progress);
        if (code != 0) return code;
    }
    if (k > fN) {
        mesh.Store(fN, iadj, iend);
        return kDelaunayDone;
    }
    // A walk ran long: the nodes come in no order.  On with a list per node
    // when there is memory for it, else with the triangles.
    EnsureTree(k - 1);
    if (!fPerNodeLists) return InsertRest(mesh, k, iadj, iend, progress);
    try {
        fSlabs.emplace(fN);
    } catch (const std::bad_alloc&) {
        return InsertRest(mesh, k, iadj, iend, progress);
    }
    mesh.Store(k - 1, iadj, iend);
    fMesh.reset();
    fSlabs->Load(k - 1, iadj, iend);
    return InsertRest(*fSlabs, k, iadj, iend, progress);
}

template <class Lists>
std::int32_t ADelaunayBuilder::InsertRest(Lists& lists, std::int32_t k, std::int32_t iadj[],
                                          std::int32_t iend[], const DelaunayProgress* progress) {
    for (; k <= fN; ++k) {
        std::int32_t i1 = 0;
        std::int32_t i2 = 0;
        std::int32_t i3 = 0;
        if (!Locate(lists, k, i1, i2, i3)) return kDelaunayLost;
        const std::int32_t code = Add(lists, k, i1, i2, i3, iadj, iend, progress);
        if (code != 0) return code;
    }
    lists.Store(fN, iadj, iend);
    return kDelaunayDone;
}

namespace {

bool InsertInto(delaunay_detail::HalfEdgeMesh& mesh, std::int32_t k, std::int32_t i1, std::int32_t i2,
                std::int32_t i3, const double* xy, const double*, const double*) {
    return mesh.Insert(k, i1, i2, i3, xy);
}

// x and y are the coordinates as pairs, from their first and second.
bool InsertInto(delaunay_detail::SlabLists& slabs, std::int32_t k, std::int32_t i1, std::int32_t i2,
                std::int32_t i3, const double*, const double* x, const double* y) {
    return delaunay_detail::ConnectAndSwap<delaunay_detail::SlabLists, 2>(slabs, k, i1, i2, i3, x, y);
}

}  // namespace

template <class Lists>
std::int32_t ADelaunayBuilder::Add(Lists& lists, std::int32_t k, std::int32_t i1, std::int32_t i2,
                                   std::int32_t i3, std::int32_t iadj[], std::int32_t iend[],
                                   const DelaunayProgress* progress) {
    if (delaunay_detail::IsDuplicate<2>(k, i1, i2, i3, fXY.data(), fXY.data() + 1)) return kDelaunayDuplicate;
    if (!InsertInto(lists, k, i1, i2, i3, fXY.data(), fXY.data(), fXY.data() + 1)) return kDelaunayLost;
    if (fTree) fTree->Add(k);
    if (!delaunay_detail::ReportProgress(progress, k)) {
        lists.Store(k, iadj, iend);
        return kDelaunayStopped;
    }
    return 0;
}

template <class Lists>
bool ADelaunayBuilder::Walk(const Lists& lists, std::int32_t start, std::int32_t k, std::int32_t& i1,
                            std::int32_t& i2, std::int32_t& i3, std::int64_t budget, std::int64_t* taken) const {
    return LocatePoint<Lists, 2>(lists, start, X(k), Y(k), fXY.data(), fXY.data() + 1, i1, i2, i3,
                                 budget, taken);
}

template <class Lists>
bool ADelaunayBuilder::Locate(const Lists& lists, std::int32_t k, std::int32_t& i1, std::int32_t& i2,
                              std::int32_t& i3) {
    // The nearby start first; the walk from the previous node when the
    // geometry cannot show that it ends the same way.
    const std::int32_t n0 = k - 1;
    if (LocateFromNearby(lists, k, n0, i1, i2, i3)) return true;
    return Walk(lists, n0, k, i1, i2, i3, WalkLimit(k));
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

template <class Lists>
bool ADelaunayBuilder::LocateFromNearby(const Lists& lists, std::int32_t k, std::int32_t n0, std::int32_t& i1,
                                        std::int32_t& i2, std::int32_t& i3) {
    if (!fTree) return false;
    const std::int32_t start = fTree->Near(k);
    if (start == 0 || start == n0) return false;
    std::int32_t j1 = 0;
    std::int32_t j2 = 0;
    std::int32_t j3 = 0;
    if (!Walk(lists, start, k, j1, j2, j3, WalkLimit(k))) return false;
    if (j1 == 0) return false;
    if (j3 != 0) {
        if (!ConfirmInside(lists, k, n0, j1, j2, j3)) return false;
    } else if (!ConfirmOutside(lists, k, j1, j2)) {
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

template <class Lists>
bool ADelaunayBuilder::ConfirmInside(const Lists& lists, std::int32_t k, std::int32_t n0, std::int32_t& i1,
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
        const auto pb = lists.Find(a, b);
        const std::int32_t d =
            pb == lists.First(a) ? lists.At(lists.Last(a)) : lists.At(lists.Prev(pb));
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

template <class Lists>
bool ADelaunayBuilder::ConfirmOutside(const Lists& lists, std::int32_t k, std::int32_t i1, std::int32_t i2) const {
    const double px = X(k);
    const double py = Y(k);
    auto boundaryNext = [&lists](std::int32_t u) { return lists.At(lists.First(u)); };
    auto boundaryPrev = [&lists](std::int32_t u) { return lists.At(lists.Prev(lists.Last(u))); };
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
