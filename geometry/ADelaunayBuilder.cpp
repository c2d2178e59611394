#include "geometry/ADelaunayBuilder.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "geometry/DelaunayWalk.h"

namespace delaunay_detail {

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
    for (int i = 0; i < 3; ++i) Append(k, n[i]);
}

void SlabLists::AddBoundary(std::int32_t k, std::int32_t nright, std::int32_t nleft) {
    // k goes just before the 0 that ends nright's list, and first in nleft's.
    InsertAt(nright, Count(nright) - 1, k);
    InsertAt(nleft, 0, k);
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
    : fN(n), fX(x), fY(y), fLists(n) {}

std::int32_t ADelaunayBuilder::Run(std::int32_t first, std::int32_t iadj[], std::int32_t iend[],
                                   const DelaunayProgress* progress) {
    fLists.Load(first - 1, iadj, iend);
    for (std::int32_t k = first; k <= fN; ++k) {
        std::int32_t i1 = 0;
        std::int32_t i2 = 0;
        std::int32_t i3 = 0;
        if (!Locate(k, i1, i2, i3)) return kDelaunayLost;
        if (delaunay_detail::IsDuplicate(k, i1, i2, i3, fX, fY)) return kDelaunayDuplicate;
        if (!delaunay_detail::ConnectAndSwap(fLists, k, i1, i2, i3, fX, fY)) return kDelaunayLost;
        if (fTree) fTree->Add(k);
        if (!delaunay_detail::ReportProgress(progress, k)) {
            fLists.Store(k, iadj, iend);
            return kDelaunayStopped;
        }
    }
    fLists.Store(fN, iadj, iend);
    return kDelaunayDone;
}

bool ADelaunayBuilder::Locate(std::int32_t k, std::int32_t& i1, std::int32_t& i2, std::int32_t& i3) {
    const std::int32_t n0 = k - 1;
    // Until a walk from the previous node has run long once, that walk comes
    // first; the nodes are then likely in an order where it stays short.
    // Afterwards the nearby start comes first.
    if (!fTree) {
        if (LocatePoint(fLists, n0, X(k), Y(k), fX, fY, i1, i2, i3, std::min(fWalkBudget, WalkLimit(k)))) {
            return true;
        }
        EnsureTree(k - 1);
    }
    if (LocateFromNearby(k, n0, i1, i2, i3)) return true;
    return LocatePoint(fLists, n0, X(k), Y(k), fX, fY, i1, i2, i3, WalkLimit(k));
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
    if (!LocatePoint(fLists, start, X(k), Y(k), fX, fY, j1, j2, j3, WalkLimit(k))) return false;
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
