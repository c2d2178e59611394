// The advancing front: from the closed chain of boundary nodes, it works
// always at the front node with the smallest inner angle, closing a
// triangle over a sharp corner or adding a node in front of a wide one at
// the size grid's size, and snaps new nodes onto wells.  When no corner is
// workable it re-activates every slot once and finishes by closing.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "geometry/Predicates.h"
#include "meshgen/AFrontEdgeIndex.h"
#include "meshgen/AFrontSlotQueue.h"
#include "meshgen/AQuendAMG.h"
#include "meshgen/SizeGrid.h"

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;
// Angles of the slot choice: none found, and the iteration that re-activated.
constexpr std::int32_t kNoAngle = 360;
constexpr std::int32_t kReactivatedAngle = 400;
// The front grows by this many empty slots at once.
constexpr std::int32_t kSlotGrowth = 10;
// A well closer than this share of the size to a new point becomes the node.
constexpr double kWellSnap = 0.65;
// A corner whose height over the chord of its neighbours is below this
// share of the chord (twice the triangle's area over the chord squared) is
// straight: it closes nothing.
constexpr double kFlatCorner = 1e-9;

std::int32_t& Slot(const AMGState& s, std::int32_t slot) { return s.front.At<std::int32_t>(slot); }
std::int32_t& Angle(const AMGState& s, std::int32_t slot) { return s.frontAngles.At<std::int32_t>(slot); }
std::int32_t& Active(const AMGState& s, std::int32_t slot) { return s.frontActive.At<std::int32_t>(slot); }
std::int32_t& EdgeTriangle(const AMGState& s, std::int32_t slot) { return s.frontEdgeTriangle.At<std::int32_t>(slot); }
WellRecord& Well(const AMGState& s, std::int32_t i) { return s.wells.At<WellRecord>(i); }

// Whether the point lies in the grid's cells: x and y not negative, its
// column at most the grid's columns and its row at most its rows.
bool IsInSizeGrid(const AMGState& s, double x, double y) {
    if (!(x >= 0.0) || !(y >= 0.0) || !(s.cellSize > 0.0)) return false;
    return std::trunc(x / s.cellSize) <= static_cast<double>(s.gridColumns) &&
           std::trunc(y / s.cellSize) <= static_cast<double>(s.gridRows);
}

std::int32_t WellCount(const AMGState& s) { return s.wells.IsAllocated() ? s.wellCount : 0; }

// Every front table holds at least n elements.
bool FrontTablesHold(AMGState& s, std::int32_t n) {
    for (AMGArray* table : {&s.front, &s.frontAngles, &s.frontActive, &s.frontEdgeTriangle}) {
        if (!table->IsAllocated() && *table->New(sizeof(std::int32_t)) == nullptr) return false;
        if (table->Count() < n && table->SetCount(n) != 0) return false;
    }
    return true;
}

// The index learns the front edge that now starts at the slot.
void IndexEdgeFrom(AQuendAMG& g, AMGState& s, std::int32_t slot) {
    if (s.frontIndex == nullptr) return;
    const std::int32_t from = Slot(s, slot);
    const std::int32_t to = Slot(s, g.NextFrontSlot(s, slot, 1));
    const MeshPoint& a = s.Node(from);
    const MeshPoint& b = s.Node(to);
    s.frontIndex->SetEdge(from, to, a.x, a.y, b.x, b.y);
}

// The slot's node, angle or activity changed.
void Touched(AMGState& s, std::int32_t slot) {
    if (s.slotQueue != nullptr) s.slotQueue->Update(s, slot);
}

void SetAside(AMGState& s, std::int32_t slot) {
    Active(s, slot) = 0;
    Touched(s, slot);
}

void UnindexNode(AMGState& s, std::int32_t node) {
    if (s.frontIndex != nullptr) s.frontIndex->RemoveEdge(node);
}

// The new node in the scratch slot takes the place of the corner k between
// p and n: the triangles (new, k, p) and (new, n, k), linked with each other
// and with the triangles on the front edges of p and k.  0, or -1.
std::int32_t ReplaceCornerNode(AQuendAMG& g, AMGState& s, std::int32_t p, std::int32_t k, std::int32_t n) {
    const std::int32_t scratch = s.frontLength;
    if (g.AddTriangle(s, scratch, k, p) != AQuendAMG::kDone) return AQuendAMG::kNoMemory;
    const std::int32_t first = s.triangleCount - 1;
    g.AddTriangleNeighbours(s, first, EdgeTriangle(s, p));
    g.SetFrontEdgeTriangle(s, p);
    if (g.AddTriangle(s, scratch, n, k) != AQuendAMG::kDone) return AQuendAMG::kNoMemory;
    const std::int32_t second = s.triangleCount - 1;
    g.AddTriangleNeighbours(s, first, second);
    g.AddTriangleNeighbours(s, second, EdgeTriangle(s, k));
    g.SetFrontEdgeTriangle(s, k);
    UnindexNode(s, Slot(s, k));
    Slot(s, k) = Slot(s, scratch);
    IndexEdgeFrom(g, s, p);
    IndexEdgeFrom(g, s, k);
    g.RefreshFrontAngles(s, p, n);
    Angle(s, k) = g.FrontAngle(s, k);
    Active(s, k) = 1;
    Touched(s, k);
    return AQuendAMG::kDone;
}

// An index of the front's edges with cells of about the mean edge length.
void BuildFrontIndex(AQuendAMG& g, AMGState& s) {
    double x0 = std::numeric_limits<double>::max();
    double y0 = x0;
    double x1 = -x0;
    double y1 = -x0;
    double lengths = 0.0;
    std::int32_t edges = 0;
    for (std::int32_t slot = 0; slot < s.frontLength; ++slot) {
        if (Slot(s, slot) < 0) continue;
        const MeshPoint& p = s.Node(Slot(s, slot));
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
        lengths += g.FrontEdgeLength(s, slot, g.NextFrontSlot(s, slot, 1));
        ++edges;
    }
    if (edges == 0) return;
    s.frontIndex = std::make_shared<AFrontEdgeIndex>(x0, y0, x1, y1, lengths / edges, s.nodeCount + 1);
    for (std::int32_t slot = 0; slot < s.frontLength; ++slot) {
        if (Slot(s, slot) >= 0) IndexEdgeFrom(g, s, slot);
    }
}

// The wells not yet nodes within the box, in the order of the table: among
// the wells by x while the front advances, else among all.
void FreeWellsIn(const AMGState& s, double x0, double y0, double x1, double y1, std::vector<std::int32_t>& out) {
    out.clear();
    const std::int32_t count = WellCount(s);
    const auto take = [&](std::int32_t i) {
        const WellRecord& w = Well(s, i);
        if (w.s == 0.0 && w.x >= x0 && w.x <= x1 && w.y >= y0 && w.y <= y1) out.push_back(i);
    };
    if (static_cast<std::int32_t>(s.wellsByX.size()) != count) {
        for (std::int32_t i = 0; i < count; ++i) take(i);
        return;
    }
    auto k = std::lower_bound(s.wellsByX.begin(), s.wellsByX.end(), x0,
                              [&s](std::int32_t i, double x) { return Well(s, i).x < x; });
    for (; k != s.wellsByX.end() && Well(s, *k).x <= x1; ++k) take(*k);
    std::sort(out.begin(), out.end());
}

// The new point of a front node snaps onto a well: by distance (closer
// than 0.65 of the size, with the new node's edges to `checks` clear), the
// last such well winning; then by containment in one of the triangles
// (corner a, corner b, q), again and again while the triangles on the
// point taken still hold a well, so that no well beside the one taken is
// shut inside them.  The well taken, or -1; `trapped` tells that no point
// was found whose triangles hold no well.
std::int32_t SnapToWell(AQuendAMG& g, AMGState& s, MeshPoint& q, double size, std::int32_t scratch,
                        std::initializer_list<std::int32_t> checks,
                        std::initializer_list<std::pair<std::int32_t, std::int32_t>> triangles, bool& trapped) {
    std::int32_t taken = -1;
    trapped = false;
    MeshPoint& node = s.Node(Slot(s, scratch));
    std::vector<std::int32_t> near;
    const double reach = kWellSnap * size;
    FreeWellsIn(s, q.x - reach, q.y - reach, q.x + reach, q.y + reach, near);
    for (const std::int32_t i : near) {
        const WellRecord& w = Well(s, i);
        const double dx = w.x - q.x;
        const double dy = w.y - q.y;
        if (!(std::sqrt(dx * dx + dy * dy) < kWellSnap * size)) continue;
        node.x = w.x;
        node.y = w.y;
        bool clear = true;
        for (const std::int32_t other : checks) clear = clear && g.EdgeClearsFront(s, scratch, other, 1) != 0;
        if (clear) taken = i;
    }
    if (taken >= 0) {
        q.x = Well(s, taken).x;
        q.y = Well(s, taken).y;
    }
    // A well on a corner of the triangles is that corner's node already.
    const auto atCorner = [&](const WellRecord& w) {
        if (w.x == q.x && w.y == q.y) return true;
        for (const auto& [a, b] : triangles) {
            for (const std::int32_t slot : {a, b}) {
                const MeshPoint& c = s.Node(Slot(s, slot));
                if (w.x == c.x && w.y == c.y) return true;
            }
        }
        return false;
    };
    // Each pass takes the last well it finds inside; a pass that finds none
    // ends the search.  Each pass moves the point onto another well, so a
    // search that has not ended after a pass per well goes round in a
    // circle.
    for (std::int32_t pass = 0; pass <= WellCount(s); ++pass) {
        bool moved = false;
        // The wells within the box of the triangles as they are when the
        // pass begins; the point only moves into them.
        double x0 = q.x;
        double y0 = q.y;
        double x1 = q.x;
        double y1 = q.y;
        for (const auto& [a, b] : triangles) {
            for (const std::int32_t slot : {a, b}) {
                const MeshPoint& c = s.Node(Slot(s, slot));
                x0 = std::min(x0, c.x);
                y0 = std::min(y0, c.y);
                x1 = std::max(x1, c.x);
                y1 = std::max(y1, c.y);
            }
        }
        FreeWellsIn(s, x0, y0, x1, y1, near);
        for (const std::int32_t i : near) {
            const WellRecord& w = Well(s, i);
            if (i == taken || atCorner(w)) continue;
            for (const auto& [a, b] : triangles) {
                const MeshPoint& pa = s.Node(Slot(s, a));
                const MeshPoint& pb = s.Node(Slot(s, b));
                if (g.IsPointInTriangle(s, w.x, w.y, pa.x, pa.y, pb.x, pb.y, q.x, q.y) != 0) {
                    q.x = w.x;
                    q.y = w.y;
                    taken = i;
                    moved = true;
                    break;
                }
            }
        }
        if (!moved) break;
        if (pass == WellCount(s)) trapped = true;
    }
    node = q;
    return taken;
}

}  // namespace

std::int32_t AQuendAMG::AllocateFront(AMGState& s) {
    if (!FrontTablesHold(s, s.frontLength + 1)) return kNoMemory;
    for (std::int32_t slot = 0; slot < s.frontLength; ++slot) EdgeTriangle(s, slot) = AMGState::kUnusedBoundaryEdge;
    EdgeTriangle(s, s.frontLength) = AMGState::kEmptySlot;
    return kDone;
}

void AQuendAMG::RefreshFrontAngles(AMGState& s, std::int32_t a, std::int32_t b) {
    for (const std::int32_t slot : {a, b}) {
        Angle(s, slot) = FrontAngle(s, slot);
        Active(s, slot) = 1;
        Touched(s, slot);
    }
}

double AQuendAMG::FrontEdgeLength(const AMGState& s, std::int32_t a, std::int32_t b) {
    const MeshPoint& p = s.Node(Slot(s, a));
    const MeshPoint& q = s.Node(Slot(s, b));
    return std::sqrt((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y));
}

std::int32_t AQuendAMG::InsertFrontSlot(AMGState& s, std::int32_t& slot) {
    std::int32_t empty = slot - 1;
    while (empty >= 0 && Slot(s, empty) >= 0) --empty;
    if (empty < 0) {
        if (!FrontTablesHold(s, s.frontLength + kSlotGrowth + 2)) return 0;
        for (std::int32_t i = s.frontLength - 1; i >= slot; --i) {
            Slot(s, i + kSlotGrowth) = Slot(s, i);
            Angle(s, i + kSlotGrowth) = Angle(s, i);
            Active(s, i + kSlotGrowth) = Active(s, i);
            EdgeTriangle(s, i + kSlotGrowth) = EdgeTriangle(s, i);
        }
        for (std::int32_t i = slot; i < slot + kSlotGrowth; ++i) {
            Slot(s, i) = AMGState::kEmptySlot;
            EdgeTriangle(s, i) = AMGState::kEmptySlot;
        }
        s.frontLength += kSlotGrowth;
        slot += kSlotGrowth;
        empty = slot - 1;
        if (s.slotQueue != nullptr) s.slotQueue->Rebuild(s);
    }
    for (std::int32_t i = empty; i < slot - 1; ++i) {
        Slot(s, i) = Slot(s, i + 1);
        Angle(s, i) = Angle(s, i + 1);
        Active(s, i) = Active(s, i + 1);
        EdgeTriangle(s, i) = EdgeTriangle(s, i + 1);
    }
    Slot(s, slot - 1) = AMGState::kEmptySlot;
    EdgeTriangle(s, slot - 1) = AMGState::kEmptySlot;
    for (std::int32_t i = empty; i < slot; ++i) Touched(s, i);
    return 1;
}

void AQuendAMG::SetFrontEdgeTriangle(AMGState& s, std::int32_t slot) {
    const std::int32_t newest = s.triangleCount - 1;
    if (EdgeTriangle(s, slot) == AMGState::kUnusedBoundaryEdge) {
        s.triangleFlags.At<std::int32_t>(newest) |= AMGState::kBoundaryTriangle;
    }
    EdgeTriangle(s, slot) = newest;
}

std::int32_t AQuendAMG::AddTriangle(AMGState& s, std::int32_t a, std::int32_t b, std::int32_t c) {
    const std::int32_t t = s.triangleCount;
    if (s.triangles.SetCount(t + 1) != 0 || s.triangleFlags.SetCount(t + 1) != 0 ||
        s.triangleNeighbours.SetCount(t + 1) != 0) {
        return kNoMemory;
    }
    s.triangles.At<TriangleNodes>(t) = TriangleNodes{{Slot(s, a), Slot(s, b), Slot(s, c)}};
    s.triangleNeighbours.At<TriangleNeighbours>(t) = TriangleNeighbours{};
    s.triangleFlags.At<std::int32_t>(t) = 0;
    s.neighbourOverflow.erase(t);
    s.triangleCount = t + 1;
    return kDone;
}

void AQuendAMG::AddTriangleNeighbours(AMGState& s, std::int32_t t, std::int32_t u) {
    if (t < 0 || u < 0 || t == u) return;
    const auto lists = [&s](std::int32_t a, std::int32_t b) {
        const TriangleNeighbours& n = s.triangleNeighbours.At<TriangleNeighbours>(a);
        if (std::find(n.triangle, n.triangle + std::min(n.count, 3), b) != n.triangle + std::min(n.count, 3)) {
            return true;
        }
        const auto more = s.neighbourOverflow.find(a);
        return more != s.neighbourOverflow.end() &&
               std::find(more->second.begin(), more->second.end(), b) != more->second.end();
    };
    if (lists(t, u) || lists(u, t)) return;
    const auto append = [&s](std::int32_t a, std::int32_t b) {
        TriangleNeighbours& n = s.triangleNeighbours.At<TriangleNeighbours>(a);
        if (n.count < 3) {
            n.triangle[n.count++] = b;
        } else {
            // Kept aside: joining leaves only the triangles that share an
            // edge.
            s.neighbourOverflow[a].push_back(b);
        }
    };
    append(t, u);
    append(u, t);
}

std::int32_t AQuendAMG::EdgeClearsFront(AMGState& s, std::int32_t a, std::int32_t b, std::int32_t mode) {
    std::int32_t na = mode == 1 ? Slot(s, a) : a;
    std::int32_t nb = mode == 1 ? Slot(s, b) : b;
    if (s.Node(nb).x < s.Node(na).x) std::swap(na, nb);
    const MeshPoint& p = s.Node(na);
    const MeshPoint& q = s.Node(nb);
    // Whether the front edge c-d makes the segment's crossing that counts.
    const auto blocks = [&](std::int32_t c, std::int32_t d) {
        if (c == na || c == nb || d == na || d == nb) return false;
        const MeshPoint& e = s.Node(c);
        const MeshPoint& f = s.Node(d);
        if (SegmentsCross(p.x, p.y, q.x, q.y, e.x, e.y, f.x, f.y) == 0) return false;
        return !(mode == 1 && IsBridgeCrossing(s, na, nb, c, d) != 0);
    };
    if (s.frontIndex != nullptr && !s.wholeFrontWalk) {
        return s.frontIndex->AnyNear(p.x, p.y, q.x, q.y, blocks) ? 0 : 1;
    }
    std::int32_t first = -1;
    std::int32_t previous = -1;
    for (std::int32_t slot = 0; slot < s.frontLength; ++slot) {
        const std::int32_t node = Slot(s, slot);
        if (node < 0) continue;
        if (first < 0) first = node;
        if (previous >= 0 && blocks(previous, node)) return 0;
        previous = node;
    }
    if (first >= 0 && previous != first && blocks(previous, first)) return 0;
    return 1;
}

std::int32_t AQuendAMG::IsBridgeCrossing(const AMGState& s, std::int32_t a, std::int32_t b, std::int32_t c,
                                         std::int32_t d) {
    // Two edges that cross each other's insides are no meeting of a
    // bridge's two sides, which lie on one line: only contacts (an end on
    // the other edge, or edges along one line) can be excused.  A narrow
    // gap brings the two sides' ranges of nodes close to the contours on
    // either side, and a real crossing there would let the front out.
    {
        const MeshPoint& pa = s.Node(a);
        const MeshPoint& pb = s.Node(b);
        const MeshPoint& pc = s.Node(c);
        const MeshPoint& pd = s.Node(d);
        const int c1 = geo::OrientationSign(pa.x, pa.y, pb.x, pb.y, pc.x, pc.y);
        const int c2 = geo::OrientationSign(pa.x, pa.y, pb.x, pb.y, pd.x, pd.y);
        const int c3 = geo::OrientationSign(pc.x, pc.y, pd.x, pd.y, pa.x, pa.y);
        const int c4 = geo::OrientationSign(pc.x, pc.y, pd.x, pd.y, pb.x, pb.y);
        if (c1 * c2 < 0 && c3 * c4 < 0) return 0;
    }
    const auto firstNode = [&s](std::int32_t k) { return s.boundaryFirstNode.At<std::int32_t>(k); };
    const auto inRange = [](std::int32_t node, std::int32_t lo, std::int32_t hi) { return node >= lo && node <= hi; };
    for (std::int32_t i = 0; i < s.bridgeCount; ++i) {
        const BridgeRecord& r = s.Bridge(i);
        const std::int32_t backLo = firstNode(r.back);
        const std::int32_t backHi = firstNode(r.back + 1);
        const std::int32_t outLo = firstNode(r.out);
        const std::int32_t outHi = firstNode(r.out + 1);
        const auto edgeIn = [&](std::int32_t m, std::int32_t n, std::int32_t lo, std::int32_t hi) {
            return inRange(m, lo, hi) || inRange(n, lo, hi);
        };
        if ((edgeIn(a, b, backLo, backHi) && edgeIn(c, d, outLo, outHi)) ||
            (edgeIn(c, d, backLo, backHi) && edgeIn(a, b, outLo, outHi))) {
            return 1;
        }
        if (r.kind != BridgeRecord::kHoleBridge) continue;
        const auto endMeets = [&](std::int32_t m, std::int32_t n, std::int32_t o1, std::int32_t o2) {
            for (const std::int32_t end : {m, n}) {
                if (end != outHi && end != backLo) continue;
                const MeshPoint& e = s.Node(end);
                for (const std::int32_t other : {o1, o2}) {
                    if (s.Node(other).x == e.x && s.Node(other).y == e.y) return true;
                }
            }
            return false;
        };
        if (endMeets(a, b, c, d) || endMeets(c, d, a, b)) return 1;
    }
    return 0;
}

std::int32_t AQuendAMG::AreBoundaryNeighbours(const AMGState& s, std::int32_t m, std::int32_t n) {
    const std::int32_t segments = s.boundaryPointCount - 1;
    const std::int32_t* first = &s.boundaryFirstNode.At<std::int32_t>(0);
    // The first two segments whose node range [first[k], first[k + 1]]
    // holds the node; node 0 also lies on the last segment.
    const auto collect = [&](std::int32_t node, std::int32_t found[3]) {
        std::int32_t count = 0;
        // The first segment whose range can hold the node: first[k + 1] >= node.
        std::int32_t k = static_cast<std::int32_t>(std::lower_bound(first + 1, first + segments + 1, node) - (first + 1));
        for (; k < segments && count < 2 && first[k] <= node; ++k) {
            if (first[k + 1] >= node) found[count++] = k;
        }
        if (node == 0 && count < 2 && segments > 0) found[count++] = segments - 1;
        return count;
    };
    std::int32_t a[3];
    std::int32_t b[3];
    const std::int32_t na = collect(m, a);
    const std::int32_t nb = collect(n, b);
    for (std::int32_t i = 0; i < na; ++i) {
        for (std::int32_t j = 0; j < nb; ++j) {
            const std::int32_t apart = std::abs(a[i] - b[j]);
            if (apart < 2 || apart == s.boundaryPointCount - 2) return 1;
        }
    }
    return 0;
}

std::int32_t AQuendAMG::AdvanceFront(AMGState& s) {
    s.reactivated = 0;
    s.boundaryNodeCount = s.frontLength;
    s.frontIndex.reset();
    s.slotQueue.reset();
    s.wellsByX.clear();
    if (!s.wholeFrontWalk) {
        BuildFrontIndex(*this, s);
        s.slotQueue = std::make_shared<AFrontSlotQueue>(s);
        for (std::int32_t i = 0; i < WellCount(s); ++i) s.wellsByX.push_back(i);
        std::stable_sort(s.wellsByX.begin(), s.wellsByX.end(),
                         [&s](std::int32_t a, std::int32_t b) { return Well(s, a).x < Well(s, b).x; });
    }
    struct DropIndex {
        AMGState& s;
        ~DropIndex() {
            s.frontIndex.reset();
            s.slotQueue.reset();
            s.wellsByX.clear();
        }
    } dropIndex{s};
    while (s.frontNodeCount >= 4) {
        std::int32_t angle = kNoAngle;
        std::int32_t slot = 0;
        if (s.slotQueue != nullptr) {
            s.slotQueue->Choose(slot, angle);
        } else {
            for (std::int32_t i = 0; i < s.frontLength; ++i) {
                if (Slot(s, i) < 0 || Active(s, i) == 0) continue;
                if (Angle(s, i) < angle) {
                    angle = Angle(s, i);
                    slot = i;
                }
            }
        }
        if (angle > 180) {
            if (s.reactivated != 0) return s.frontNodeCount <= 3 ? kDone : kCannotMesh;
            s.reactivated = 1;
            for (std::int32_t i = 0; i < s.frontLength; ++i) {
                if (Slot(s, i) >= 0) Active(s, i) = 1;
            }
            if (s.slotQueue != nullptr) s.slotQueue->Rebuild(s);
            angle = kReactivatedAngle;
        }
        std::int32_t result = kDone;
        if (angle < 45) {
            result = CloseFrontTriangle(s, slot);
        } else if (angle <= 89) {
            if (s.reactivated == 0) {
                const double ratio =
                    FrontEdgeLength(s, slot, NextFrontSlot(s, slot, -1)) / FrontEdgeLength(s, slot, NextFrontSlot(s, slot, 1));
                result = ratio >= 0.5 && ratio <= 2.0 ? CloseFrontTriangle(s, slot) : AddFrontNode(s, slot);
            } else {
                result = CloseFrontTriangle(s, slot);
            }
        } else if (s.reactivated == 0) {
            result = AddFrontNode(s, slot);
        } else if (angle < 361) {
            result = CloseFrontTriangle(s, slot);
        }
        if (result != kDone) return result;
    }
    if (s.frontNodeCount < 3) return kDone;
    const std::int32_t a = NextFrontSlot(s, 0, 1);
    const std::int32_t b = NextFrontSlot(s, a, 1);
    const std::int32_t c = NextFrontSlot(s, b, 1);
    // Its corners in the order of every other triangle: against the front.
    if (AddTriangle(s, c, b, a) != kDone) return kNoMemory;
    const std::int32_t t = s.triangleCount - 1;
    for (const std::int32_t slot : {a, b, c}) AddTriangleNeighbours(s, t, EdgeTriangle(s, slot));
    return kDone;
}

std::int32_t AQuendAMG::CloseFrontTriangle(AMGState& s, std::int32_t k) {
    const std::int32_t p = NextFrontSlot(s, k, -1);
    const std::int32_t n = NextFrontSlot(s, k, 1);
    const std::int32_t nn = NextFrontSlot(s, n, 1);
    const std::int32_t pp = NextFrontSlot(s, p, -1);
    bool split = false;
    if (Slot(s, p) < s.boundaryNodeCount && Slot(s, n) < s.boundaryNodeCount &&
        AreBoundaryNeighbours(s, Slot(s, p), Slot(s, n)) == 0) {
        if (s.reactivated == 0) return AddFrontNode(s, k);
        split = true;
    }
    if (EdgeClearsFront(s, p, n, 1) == 0 || IsOutsideFrontTriangle(s, p, k, n, nn) == 0 ||
        IsOutsideFrontTriangle(s, p, k, n, pp) == 0) {
        SetAside(s, k);
        return kDone;
    }
    // A corner that is straight or bends outward closes no triangle: the
    // triangle would be flat or inverted, and a chord split there would
    // put its node on the chord again and again.
    {
        const MeshPoint& a = s.Node(Slot(s, n));
        const MeshPoint& b = s.Node(Slot(s, k));
        const MeshPoint& c = s.Node(Slot(s, p));
        const double chord = (a.x - c.x) * (a.x - c.x) + (a.y - c.y) * (a.y - c.y);
        const double twiceArea = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        if (geo::OrientationSign(a.x, a.y, b.x, b.y, c.x, c.y) <= 0 || !(twiceArea > kFlatCorner * chord)) {
            SetAside(s, k);
            return kDone;
        }
    }
    const MeshPoint& np = s.Node(Slot(s, p));
    const MeshPoint& nk = s.Node(Slot(s, k));
    const MeshPoint& nnode = s.Node(Slot(s, n));
    std::vector<std::int32_t> near;
    FreeWellsIn(s, std::min({np.x, nk.x, nnode.x}), std::min({np.y, nk.y, nnode.y}), std::max({np.x, nk.x, nnode.x}),
                std::max({np.y, nk.y, nnode.y}), near);
    for (const std::int32_t i : near) {
        const WellRecord& w = Well(s, i);
        if (IsPointInTriangle(s, w.x, w.y, np.x, np.y, nk.x, nk.y, nnode.x, nnode.y) != 0) return AddFrontNode(s, k);
    }
    if (split) return SplitBoundaryChord(s, p, k, n);
    if (AddTriangle(s, n, k, p) != kDone) return kNoMemory;
    const std::int32_t t = s.triangleCount - 1;
    AddTriangleNeighbours(s, t, EdgeTriangle(s, p));
    AddTriangleNeighbours(s, t, EdgeTriangle(s, k));
    SetFrontEdgeTriangle(s, p);
    const std::int32_t leaving = Slot(s, k);
    Slot(s, k) = AMGState::kEmptySlot;
    EdgeTriangle(s, k) = AMGState::kEmptySlot;
    --s.frontNodeCount;
    Touched(s, k);
    UnindexNode(s, leaving);
    IndexEdgeFrom(*this, s, p);
    RefreshFrontAngles(s, p, n);
    return StepMeshProgress(s, s.triangleCount) != 0 ? kCancelled : kDone;
}

std::int32_t AQuendAMG::SplitBoundaryChord(AMGState& s, std::int32_t p, std::int32_t k, std::int32_t n) {
    if (s.nodes.SetCount(s.nodeCount + 1) != 0) return kNoMemory;
    const std::int32_t scratch = s.frontLength;
    const MeshPoint& a = s.Node(Slot(s, p));
    const MeshPoint& b = s.Node(Slot(s, n));
    s.Node(s.nodeCount) = MeshPoint{(a.x + b.x) / 2.0, (a.y + b.y) / 2.0, 0.0};
    Slot(s, scratch) = s.nodeCount;
    Angle(s, scratch) = Angle(s, k);
    ++s.nodeCount;
    return ReplaceCornerNode(*this, s, p, k, n);
}

std::int32_t AQuendAMG::AddFrontNode(AMGState& s, std::int32_t& k) {
    std::int32_t p = NextFrontSlot(s, k, -1);
    std::int32_t n = NextFrontSlot(s, k, 1);
    std::int32_t d = FrontEdgeAngle(s, k, p) + Angle(s, k) / 2;
    if (d > 359) d -= 360;
    const MeshPoint corner = s.Node(Slot(s, k));
    double size = SizeAt(s, corner.x, corner.y);
    if (size == 0.0) return kNoMemory;
    const double c = std::cos(d * kRadiansPerDegree);
    const double sn = std::sin(d * kRadiansPerDegree);
    MeshPoint q{corner.x + size * c, corner.y + size * sn, 0.0};
    if (s.nodes.SetCount(s.nodeCount + 1) != 0) return kNoMemory;
    if (!IsInSizeGrid(s, q.x, q.y)) {
        SetAside(s, k);
        return kDone;
    }
    const double there = SizeAt(s, q.x, q.y);
    if (there < size) {
        size = SizeAt(s, corner.x + (size - there) * c, corner.y + (size - there) * sn);
        q = MeshPoint{corner.x + size * c, corner.y + size * sn, 0.0};
    }
    const double sides = (FrontEdgeLength(s, p, k) + FrontEdgeLength(s, n, k)) * 0.5;
    if (size > 1.5 * sides) {
        size = 1.5 * sides;
    } else if (size < 0.8 * sides) {
        size = 0.8 * sides;
        if (Angle(s, k) > 150) {
            std::int32_t added = 0;
            const std::int32_t result = PlaceNewPoint(s, k, size, added);
            if (result != kDone) return result;
            if (added != 0) return kDone;
            p = NextFrontSlot(s, k, -1);
            n = NextFrontSlot(s, k, 1);
        }
    }
    const std::int32_t scratch = s.frontLength;
    Slot(s, scratch) = s.nodeCount;
    Angle(s, scratch) = Angle(s, k);
    s.Node(s.nodeCount) = q;
    bool trapped = false;
    const std::int32_t well = SnapToWell(*this, s, q, size, scratch, {n, p, k}, {{p, k}, {k, n}}, trapped);
    if (trapped || EdgeClearsFront(s, scratch, n, 1) == 0 || EdgeClearsFront(s, scratch, p, 1) == 0 ||
        EdgeClearsFront(s, scratch, k, 1) == 0) {
        SetAside(s, k);
        return kDone;
    }
    const std::int32_t node = s.nodeCount++;
    if (ReplaceCornerNode(*this, s, p, k, n) != kDone) return kNoMemory;
    if (well >= 0) Well(s, well).s = node;
    return kDone;
}

std::int32_t AQuendAMG::PlaceNewPoint(AMGState& s, std::int32_t& k, double size, std::int32_t& added) {
    added = 0;
    if (InsertFrontSlot(s, k) == 0) return kNoMemory;
    const std::int32_t p = NextFrontSlot(s, k, -1);
    std::int32_t d = FrontEdgeAngle(s, k, p) + Angle(s, k) / 3;
    if (d > 359) d -= 360;
    const MeshPoint corner = s.Node(Slot(s, k));
    MeshPoint q{corner.x + size * std::cos(d * kRadiansPerDegree), corner.y + size * std::sin(d * kRadiansPerDegree),
                0.0};
    if (s.nodes.SetCount(s.nodeCount + 1) != 0) return kNoMemory;
    const std::int32_t scratch = s.frontLength;
    Slot(s, scratch) = s.nodeCount;
    Angle(s, scratch) = Angle(s, k);
    s.Node(s.nodeCount) = q;
    bool trapped = false;
    const std::int32_t well = SnapToWell(*this, s, q, size, scratch, {p, k}, {{p, k}}, trapped);
    if (trapped || EdgeClearsFront(s, scratch, p, 1) == 0 || EdgeClearsFront(s, scratch, k, 1) == 0) return kDone;
    const std::int32_t node = s.nodeCount++;
    if (AddTriangle(s, scratch, k, p) != kDone) return kNoMemory;
    AddTriangleNeighbours(s, s.triangleCount - 1, EdgeTriangle(s, p));
    SetFrontEdgeTriangle(s, p);
    if (well >= 0) Well(s, well).s = node;
    Slot(s, k - 1) = node;
    SetFrontEdgeTriangle(s, k - 1);
    IndexEdgeFrom(*this, s, p);
    IndexEdgeFrom(*this, s, k - 1);
    RefreshFrontAngles(s, p, k - 1);
    Angle(s, k) = FrontAngle(s, k);
    Active(s, k) = 1;
    Touched(s, k);
    added = 1;
    ++s.frontNodeCount;
    return kDone;
}
