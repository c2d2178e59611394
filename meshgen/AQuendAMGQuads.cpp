// Triangles into quadrilaterals: the triangles are partitioned into chains
// of neighbours, every chain is made even by splitting one edge of an odd
// one, and consecutive triangles of each chain are merged two or four at a
// time.  The searches across an edge go through a node -> triangle index
// (or walk every triangle with the state's test switch); the visiting
// orders are those of the walks, so both give the same quadrilaterals.
#include <algorithm>
#include <cassert>
#include <cmath>
#include <functional>
#include <map>
#include <new>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "geometry/Predicates.h"
#include "meshgen/AQuadTable.h"
#include "meshgen/FrontGeometry.h"
#include "meshgen/AQuendAMG.h"
#include "meshgen/OddPolygonCarry.h"
#include "meshgen/QuadConversion.h"
#include "meshgen/SliverNodes.h"

namespace quadmesh {

// ---------------------------------------------------------------- shared operations

// A corner below this many degrees is a fold: its two edges lie along one
// ray, within the rounding of coordinates far from the origin.
constexpr float kFoldedCorner = 0.1F;

float QuadAngle(const MeshPoint& q0, const MeshPoint& q1, const MeshPoint& q2, const MeshPoint& q3, bool smallest) {
    const MeshPoint* q[4] = {&q0, &q1, &q2, &q3};
    const auto direction = [](const MeshPoint& from, const MeshPoint& to) {
        double d = std::atan2(to.y - from.y, to.x - from.x) * kQuadDegrees;
        if (d < 0.0) d += 360.0;
        return d;
    };
    double sum = 0.0;
    float largest = 0.0F;
    float least = 1e10F;
    for (std::int32_t i = 0; i < 4; ++i) {
        const MeshPoint& v = *q[i];
        const double d = direction(v, *q[(i + 3) % 4]);
        const double e = direction(v, *q[(i + 1) % 4]);
        const double angle = e > d ? e - d : 360.0 - (d - e);
        sum += angle;
        largest = std::max(largest, static_cast<float>(angle));
        least = std::min(least, static_cast<float>(angle));
    }
    if (smallest) return least;
    // A clockwise simple quadrilateral turns once: its corners add up to a
    // full turn.  A crossed one adds up to two turns and a counter-clockwise
    // one to three; neither is a usable element.  Nor is one folded flat
    // onto a line (two corners of nothing, two straight ones), whose
    // corners also add up to a full turn.
    if (least < kFoldedCorner) return kCrossed;
    return sum >= 359.0 && sum <= 361.0 ? largest : kCrossed;
}

float QuadAngle(const AMGState& s, const std::int32_t (&q)[4], bool smallest) {
    return QuadAngle(s.Node(q[0]), s.Node(q[1]), s.Node(q[2]), s.Node(q[3]), smallest);
}

bool IsFreeNode(const AMGState& s, std::int32_t node) {
    return (s.nodeFlags.At<std::int32_t>(node) & AMGState::kInteriorNode) != 0;
}

std::int32_t AddNodeAt(AMGState& s, double x, double y) {
    const std::int32_t n = s.nodeCount;
    if (s.nodes.SetCount(n + 3) != 0 || s.nodeFlags.SetCount(n + 3) != 0) return -1;
    s.Node(n) = MeshPoint{x, y, 0.0};
    s.nodeFlags.At<std::int32_t>(n) = AMGState::kInteriorNode;
    s.nodeCount = n + 1;
    return n;
}

std::int32_t AddMidpointNode(AMGState& s, std::int32_t a, std::int32_t b) {
    const MeshPoint pa = s.Node(a);
    const MeshPoint pb = s.Node(b);
    return AddNodeAt(s, (pa.x + pb.x) / 2.0, (pa.y + pb.y) / 2.0);
}

std::int32_t CornerAngle(const AMGState& s, const QuadNodes& q, std::int32_t node, std::int32_t position) {
    if (position < 0) {
        for (std::int32_t i = 0; i < 4; ++i) {
            if (q.node[i] == node) position = i;
        }
        if (position < 0) return 0;
    }
    const MeshPoint& v = s.Node(node);
    const MeshPoint& p = s.Node(q.node[(position + 3) % 4]);
    const MeshPoint& n = s.Node(q.node[(position + 1) % 4]);
    const auto whole = [&v](const MeshPoint& from) {
        return static_cast<std::int32_t>(frontgeometry::DirectionAngle(from.x, from.y, v.x, v.y) *
                                         AQuendAMG::kDegreesPerRadian);
    };
    std::int32_t angle = whole(n) - whole(p);
    if (angle < 0) angle += 360;
    return angle;
}

MergePolygon MergeQuadPair(const QuadNodes& q1, const QuadNodes& q2) {
    MergePolygon p;
    for (std::int32_t i = 0; i < 4; ++i) p.node[i] = q1.node[i];
    p.node[4] = q1.node[0];
    std::int32_t at = -1;
    std::int32_t corner = -1;
    for (std::int32_t i = 1; i <= 4; ++i) {
        for (std::int32_t j = 0; j < 4; ++j) {
            if (q2.node[j] == p.node[i] && q2.node[(j + 1) % 4] != p.node[i - 1]) {
                at = i;
                corner = j;
            }
        }
    }
    if (at < 0) {
        p.count = 5;
        return p;
    }
    if (at == 4) at = 0;
    std::int32_t out[8];
    std::int32_t k = 0;
    for (std::int32_t i = 0; i < 4; ++i) {
        out[k++] = p.node[i];
        if (i == at) {
            out[k++] = q2.node[(corner + 1) % 4];
            out[k++] = q2.node[(corner + 2) % 4];
        }
    }
    out[k++] = out[0];
    for (std::int32_t i = 0; i < k; ++i) p.node[i] = out[i];
    p.count = k;
    return p;
}

bool IsPolygonClockwise(const AMGState& s, const MergePolygon& p) {
    const std::int32_t n = p.Corners();
    std::int32_t v = 0;
    for (std::int32_t i = 1; i < n; ++i) {
        const MeshPoint& a = s.Node(p.node[i]);
        const MeshPoint& b = s.Node(p.node[v]);
        if (a.x < b.x || (a.x == b.x && a.y < b.y)) v = i;
    }
    const MeshPoint& pv = s.Node(p.node[v]);
    const MeshPoint& pp = s.Node(p.node[(v + n - 1) % n]);
    const MeshPoint& pn = s.Node(p.node[(v + 1) % n]);
    return (pn.y - pv.y) * (pp.x - pv.x) - (pp.y - pv.y) * (pn.x - pv.x) >= 0.0;
}

void MakePolygonClockwise(const AMGState& s, MergePolygon& p) {
    if (p.count < 4 || IsPolygonClockwise(s, p)) return;
    // Reversed about the first node.
    std::reverse(p.node + 1, p.node + p.count - 1);
}

}  // namespace quadmesh

// ---------------------------------------------------------------- the conversion

namespace {

using quadmesh::MergePolygon;

// Items between two polls of the bar.
constexpr std::int32_t kPollEvery = 1024;
// The free count that starts the running minimum of the chain starts.
constexpr std::int32_t kMostFree = 3;
// The chain mark of a triangle divided into quadrilaterals before pairing.
constexpr std::int32_t kDivided = -3;

class AQuadConverter {
public:
    AQuadConverter(AQuendAMG& g, AMGState& s, AQuadTable& quads)
        : g_(g), s_(s), scans_(s.wholeQuadScans), quads_(quads) {}

    std::int32_t Run() {
        frontTriangles_ = s_.triangleCount;
        if (!s_.nodeFlags.IsAllocated() || !s_.triangleNeighbours.IsAllocated()) return AQuendAMG::kNoMemory;
        chain_.assign(static_cast<std::size_t>(s_.triangleCount), -1);
        if (!scans_) IndexTriangles();
        CollectDrawnEdges();
        ComputeAllTriangleNeighbours();
        if (DivideLoneFixedTriangles() != 0) return AQuendAMG::kNoMemory;
        MarkBadTrianglePairs();
        BuildTriangleChains();
        std::int32_t r = MakeChainsEven();
        if (r != 0) return r;
        MoveChainStartsToEnds();
        if ((r = EmitChainQuads()) != 0) return r;
        if ((r = CarryStrandedPolygons()) != 0) return r;
        FixSplitNodes();
        CollectKeptEdges();
        return AQuendAMG::kDone;
    }

private:
    TriangleNodes& Tri(std::int32_t t) const { return s_.triangles.At<TriangleNodes>(t); }
    TriangleNeighbours& Nb(std::int32_t t) const { return s_.triangleNeighbours.At<TriangleNeighbours>(t); }
    std::int32_t& TriangleFlags(std::int32_t t) const { return s_.triangleFlags.At<std::int32_t>(t); }
    std::int32_t& Chain(std::int32_t t) { return chain_[static_cast<std::size_t>(t)]; }
    std::int32_t ChainOf(std::int32_t t) const { return chain_[static_cast<std::size_t>(t)]; }
    bool Free(std::int32_t node) const { return quadmesh::IsFreeNode(s_, node); }
    bool Holds(std::int32_t t, std::int32_t node) const {
        const TriangleNodes& tri = Tri(t);
        return tri.node[0] == node || tri.node[1] == node || tri.node[2] == node;
    }
    bool Regions() const { return !s_.triangleRegions.empty(); }
    std::int32_t RegionOf(std::int32_t t) const {
        return static_cast<std::size_t>(t) < s_.triangleRegions.size() ? s_.triangleRegions[static_cast<std::size_t>(t)]
                                                                         : 0;
    }
    std::int32_t ThirdNode(std::int32_t t, std::int32_t a, std::int32_t b) const {
        for (const std::int32_t n : Tri(t).node) {
            if (n != a && n != b) return n;
        }
        return -1;
    }
    void Poll(std::int32_t& counter, std::int32_t value) {
        if (++counter % kPollEvery == 0) g_.StepMeshProgress(s_, value);
    }

    // --- the node -> triangle index ---
    // The triangles at each node as the front left them, in one block, and
    // those a split added since.  A split also takes a triangle away from a
    // node; such an entry stays, so every answer checks the nodes again.
    void IndexTriangles() {
        const auto n = static_cast<std::size_t>(s_.nodeCount);
        firstAt_.assign(n + 1, 0);
        for (std::int32_t t = 0; t < s_.triangleCount; ++t) {
            for (const std::int32_t node : Tri(t).node) ++firstAt_[static_cast<std::size_t>(node) + 1];
        }
        for (std::size_t i = 0; i < n; ++i) firstAt_[i + 1] += firstAt_[i];
        trianglesAt_.assign(static_cast<std::size_t>(firstAt_[n]), 0);
        std::vector<std::int32_t> filled(firstAt_.begin(), firstAt_.end() - 1);
        for (std::int32_t t = 0; t < s_.triangleCount; ++t) {
            for (const std::int32_t node : Tri(t).node) {
                trianglesAt_[static_cast<std::size_t>(filled[static_cast<std::size_t>(node)]++)] = t;
            }
        }
    }
    void Link(std::int32_t node, std::int32_t t) { addedAt_[node].push_back(t); }
    // The first triangle other than t in list order that holds a and b.
    template <class Accept>
    std::int32_t FirstAt(std::int32_t a, std::int32_t b, std::int32_t t, const Accept& accept) const {
        std::int32_t best = -1;
        const auto offer = [&](std::int32_t u) {
            if (u != t && (best < 0 || u < best) && Holds(u, a) && Holds(u, b) && accept(u)) best = u;
        };
        if (static_cast<std::size_t>(a) + 1 < firstAt_.size()) {
            for (std::int32_t i = firstAt_[static_cast<std::size_t>(a)]; i < firstAt_[static_cast<std::size_t>(a) + 1]; ++i) {
                offer(trianglesAt_[static_cast<std::size_t>(i)]);
            }
        }
        const auto more = addedAt_.find(a);
        if (more != addedAt_.end()) {
            for (const std::int32_t u : more->second) offer(u);
        }
        return best;
    }

    // The first other triangle in list order that holds both nodes.
    std::int32_t FindTriangleAcross(std::int32_t t, std::int32_t a, std::int32_t b) const {
        if (scans_) {
            for (std::int32_t u = 0; u < s_.triangleCount; ++u) {
                if (u != t && Holds(u, a) && Holds(u, b)) return u;
            }
            return -1;
        }
        return FirstAt(a, b, t, [](std::int32_t) { return true; });
    }

    // --- neighbours and bad pairs ---
    void RecomputeNeighbours(std::int32_t t) {
        TriangleNeighbours record;
        const TriangleNodes tri = Tri(t);
        for (std::int32_t e = 0; e < 3; ++e) {
            const std::int32_t u = FindTriangleAcross(t, tri.node[e], tri.node[(e + 1) % 3]);
            if (u >= 0) record.triangle[record.count++] = u;
        }
        Nb(t) = record;
    }

    void ComputeAllTriangleNeighbours() {
        std::int32_t polls = 0;
        for (std::int32_t t = 0; t < s_.triangleCount; ++t) {
            if ((TriangleFlags(t) & AMGState::kBoundaryTriangle) == 0) continue;
            Poll(polls, 0);
            RecomputeNeighbours(t);
        }
    }

    // Inserts the triangle's third node after the first polygon edge whose
    // two nodes it holds; false (the polygon unchanged) when there is no
    // such edge or the node is in the polygon already.
    bool InsertTriangleIntoPolygon(MergePolygon& p, std::int32_t t) const {
        for (std::int32_t i = 0; i + 1 < p.count; ++i) {
            if (!Holds(t, p.node[i]) || !Holds(t, p.node[i + 1])) continue;
            const std::int32_t third = ThirdNode(t, p.node[i], p.node[i + 1]);
            if (third < 0 || std::find(p.node, p.node + p.count, third) != p.node + p.count) return false;
            InsertAfter(p, i, third);
            return true;
        }
        return false;
    }
    static void InsertAfter(MergePolygon& p, std::int32_t i, std::int32_t node) {
        assert(p.count < 8);
        for (std::int32_t k = p.count; k > i + 1; --k) p.node[k] = p.node[k - 1];
        p.node[i + 1] = node;
        ++p.count;
    }
    MergePolygon TrianglePolygon(std::int32_t t) const {
        MergePolygon p;
        const TriangleNodes& tri = Tri(t);
        p.node[0] = tri.node[0];
        p.node[1] = tri.node[1];
        p.node[2] = tri.node[2];
        p.node[3] = tri.node[0];
        p.count = 4;
        return p;
    }

    bool IsBadTrianglePair(std::int32_t t, std::int32_t u) const {
        MergePolygon p = TrianglePolygon(t);
        if (!InsertTriangleIntoPolygon(p, u)) return true;
        quadmesh::MakePolygonClockwise(s_, p);
        const std::int32_t q[4] = {p.node[0], p.node[1], p.node[2], p.node[3]};
        // A straight corner makes no quadrilateral either: it would be flat
        // there, and no smoothing can bend a straight boundary.  Nor does a
        // corner at a node that stays where it is and is not clearly a
        // corner, whatever the rounding of its angle.
        if (quadmesh::QuadAngle(s_, q) >= 180.0F) return true;
        for (std::int32_t i = 0; i < 4; ++i) {
            if (Movable(q[i])) continue;
            const MeshPoint& previous = s_.Node(q[(i + 3) % 4]);
            const MeshPoint& at = s_.Node(q[i]);
            const MeshPoint& next = s_.Node(q[(i + 1) % 4]);
            if (!geo::TurnsClearly(previous.x, previous.y, at.x, at.y, next.x, next.y, -1)) return true;
        }
        return false;
    }
    // Whether smoothing may move the node: free, and not put on a line by
    // a split.
    bool Movable(std::int32_t node) const {
        return Free(node) && (s_.nodeFlags.At<std::int32_t>(node) & quadmesh::kSplitNode) == 0;
    }

    // A pair gives the same quadrilateral from either side, so a neighbour
    // marked before answers for this side too.
    bool IsBadPairFromEitherSide(std::int32_t t, std::int32_t u) const {
        if (u < t) {
            const TriangleNeighbours& other = Nb(u);
            for (std::int32_t j = 0; j < other.count; ++j) {
                if (other.triangle[j] == t) return (TriangleFlags(u) & (1 << j)) != 0;
            }
        }
        return IsBadTrianglePair(t, u);
    }

    void MarkBadTrianglePairs() {
        for (std::int32_t t = 0; t < s_.triangleCount; ++t) {
            const TriangleNeighbours nb = Nb(t);
            for (std::int32_t k = 0; k < nb.count; ++k) {
                if (IsBadPairFromEitherSide(t, nb.triangle[k])) {
                    TriangleFlags(t) |= 1 << k;
                } else {
                    TriangleFlags(t) &= ~(1 << k);
                }
            }
        }
    }

    // --- triangles no pair can take ---
    // A triangle with three fixed nodes and one neighbour in its region, as
    // at the tip of a thin wedge between two crossing contours, makes with
    // that neighbour a quadrilateral straight (or turned) at a fixed node,
    // and the clean-up would merge any other pairing back into it.  Such a
    // triangle becomes three quadrilaterals about its centroid, at its
    // edges' midpoints; each triangle across an edge is split at the
    // midpoint too, so the mesh stays conforming.  The six halves are
    // marked as divided and take no part in the chains.
    std::int32_t DivideLoneFixedTriangles() {
        const std::int32_t count = s_.triangleCount;
        for (std::int32_t t = 0; t < count; ++t) {
            if (ChainOf(t) != -1 || !IsLoneFixedTriangle(t)) continue;
            if (DivideTriangle(t) != 0) return -1;
        }
        return 0;
    }

    bool IsLoneFixedTriangle(std::int32_t t) const {
        if (!Regions()) return false;
        for (const std::int32_t n : Tri(t).node) {
            if (Free(n)) return false;
        }
        const TriangleNeighbours& nb = Nb(t);
        std::int32_t inside = -1;
        for (std::int32_t k = 0; k < nb.count; ++k) {
            if (RegionOf(nb.triangle[k]) != RegionOf(t)) continue;
            if (inside != -1) return false;
            inside = nb.triangle[k];
        }
        if (inside < 0 || ChainOf(inside) != -1) return false;
        MergePolygon p = TrianglePolygon(t);
        if (!InsertTriangleIntoPolygon(p, inside)) return false;
        quadmesh::MakePolygonClockwise(s_, p);
        const std::int32_t q[4] = {p.node[0], p.node[1], p.node[2], p.node[3]};
        return quadmesh::QuadAngle(s_, q) >= static_cast<float>(quadmesh::kStraightCorner);
    }

    std::int32_t AppendTriangle(const TriangleNodes& tri, std::int32_t region, std::int32_t chain) {
        const std::int32_t added = s_.triangleCount;
        if (s_.triangles.SetCount(added + 1) != 0 || s_.triangleFlags.SetCount(added + 1) != 0 ||
            s_.triangleNeighbours.SetCount(added + 1) != 0) {
            return -1;
        }
        Tri(added) = tri;
        TriangleFlags(added) = 0;
        Nb(added) = TriangleNeighbours{};
        s_.triangleCount = added + 1;
        chain_.push_back(chain);
        if (Regions()) s_.triangleRegions.push_back(region);
        if (!scans_) {
            for (const std::int32_t n : tri.node) Link(n, added);
        }
        return added;
    }

    std::int32_t DivideTriangle(std::int32_t t) {
        const TriangleNodes corner = Tri(t);
        const std::int32_t region = RegionOf(t);
        std::vector<std::int32_t> touched{t};
        std::int32_t across[3] = {-1, -1, -1};
        bool along[3] = {false, false, false};
        for (std::int32_t e = 0; e < 3; ++e) {
            const std::int32_t a = corner.node[e];
            const std::int32_t b = corner.node[(e + 1) % 3];
            across[e] = FindTriangleAcross(t, a, b);
            along[e] = AlongBoundaryLine(t, across[e], a, b);
            if (across[e] >= 0) {
                const TriangleNeighbours& nb = Nb(across[e]);
                touched.insert(touched.end(), nb.triangle, nb.triangle + nb.count);
                touched.push_back(across[e]);
            }
        }
        std::int32_t middle[3] = {-1, -1, -1};
        for (std::int32_t e = 0; e < 3; ++e) {
            const std::int32_t a = corner.node[e];
            const std::int32_t b = corner.node[(e + 1) % 3];
            middle[e] = quadmesh::AddMidpointNode(s_, a, b);
            if (middle[e] < 0) return -1;
            if (along[e]) s_.nodeFlags.At<std::int32_t>(middle[e]) |= quadmesh::kSplitNode;
            if (across[e] >= 0) {
                const std::int32_t added = SplitTriangle(across[e], a, b, middle[e]);
                if (added < 0) return -1;
                touched.push_back(added);
            }
        }
        const MeshPoint& p0 = s_.Node(corner.node[0]);
        const MeshPoint& p1 = s_.Node(corner.node[1]);
        const MeshPoint& p2 = s_.Node(corner.node[2]);
        const std::int32_t centre = quadmesh::AddNodeAt(s_, (p0.x + p1.x + p2.x) / 3.0, (p0.y + p1.y + p2.y) / 3.0);
        if (centre < 0) return -1;
        // Each corner with the halves of its two edges, in the triangle's
        // winding: the first half takes t's place.
        for (std::int32_t e = 0; e < 3; ++e) {
            const std::int32_t n = corner.node[e];
            const std::int32_t before = middle[(e + 2) % 3];
            TriangleNodes first;
            first.node[0] = n;
            first.node[1] = middle[e];
            first.node[2] = centre;
            TriangleNodes second;
            second.node[0] = before;
            second.node[1] = n;
            second.node[2] = centre;
            if (e == 0) {
                Tri(t) = first;
                Chain(t) = kDivided;
                if (!scans_) {
                    for (const std::int32_t m : first.node) Link(m, t);
                }
            } else {
                const std::int32_t added = AppendTriangle(first, region, kDivided);
                if (added < 0) return -1;
                touched.push_back(added);
            }
            const std::int32_t added = AppendTriangle(second, region, kDivided);
            if (added < 0) return -1;
            touched.push_back(added);
            MergePolygon quad;
            quad.node[0] = n;
            quad.node[1] = middle[e];
            quad.node[2] = centre;
            quad.node[3] = before;
            quad.node[4] = n;
            quad.count = 5;
            quadmesh::MakePolygonClockwise(s_, quad);
            AddQuad(quad.node[0], quad.node[1], quad.node[2], quad.node[3]);
        }
        for (const std::int32_t x : touched) RecomputeNeighbours(x);
        return 0;
    }

    // --- chains ---
    std::int32_t FreeCount(std::int32_t x) const {
        const TriangleNeighbours& nb = Nb(x);
        std::int32_t n = 0;
        for (std::int32_t k = 0; k < nb.count; ++k) n += ChainOf(nb.triangle[k]) == -1 ? 1 : 0;
        return n;
    }
    std::int32_t CountChainNeighbours(std::int32_t x, std::int32_t chain) const {
        const TriangleNeighbours& nb = Nb(x);
        std::int32_t n = 0;
        for (std::int32_t k = 0; k < nb.count; ++k) n += ChainOf(nb.triangle[k]) == chain ? 1 : 0;
        return n;
    }
    // Whether the two may be merged across the edge they share: it has a
    // free node, or its two fixed nodes lie along no drawn line (the edge
    // runs across a channel narrower than an element, whose triangles are
    // all of fixed nodes and pair only across such edges).  A node a split
    // made on a boundary line counts as fixed already, and an edge at it
    // is never merged across: the two halves of a triangle split there,
    // merged again, would make a quadrilateral flat at that node, which
    // nothing mends when its other corners are fixed too.
    bool SharesFreeEdge(std::int32_t a, std::int32_t b) const {
        std::int32_t shared[2] = {-1, -1};
        std::int32_t count = 0;
        for (const std::int32_t n : Tri(a).node) {
            if (!Holds(b, n)) continue;
            if (Movable(n)) return true;
            if (count < 2) shared[count] = n;
            ++count;
        }
        if (count != 2 || !(linesKnown_ || Regions())) return false;
        for (const std::int32_t n : shared) {
            if ((s_.nodeFlags.At<std::int32_t>(n) & quadmesh::kSplitNode) != 0) return false;
        }
        return !AlongBoundaryLine(a, b, shared[0], shared[1]);
    }

    // Whether every neighbour record is answered by the neighbour's.
    bool NeighboursAreMutual() const {
        for (std::int32_t t = 0; t < s_.triangleCount; ++t) {
            const TriangleNeighbours& nb = Nb(t);
            for (std::int32_t k = 0; k < nb.count; ++k) {
                const TriangleNeighbours& other = Nb(nb.triangle[k]);
                if (std::find(other.triangle, other.triangle + other.count, t) == other.triangle + other.count) {
                    return false;
                }
            }
        }
        return true;
    }

    // The start of the next chain by the whole pass: the first unassigned
    // triangle with the fewest free neighbours, then the fewest neighbours,
    // then a running minimum that fell since; -1 when none is left.
    std::int32_t PickStartByPass(std::int32_t& m) const {
        std::int32_t c = -1;
        std::int32_t cFree = 0;
        std::int32_t cTotal = 0;
        std::int32_t cMinimum = 0;
        for (std::int32_t j = 0; j < s_.triangleCount; ++j) {
            if (ChainOf(j) != -1) continue;
            const TriangleNeighbours& nb = Nb(j);
            for (std::int32_t k = 0; k < nb.count; ++k) m = std::min(m, FreeCount(nb.triangle[k]));
            const std::int32_t free = FreeCount(j);
            const bool better = c == -1 || free < cFree || (free == cFree && nb.count < cTotal) ||
                                (free == cFree && nb.count == cTotal && m < cMinimum);
            if (better) {
                c = j;
                cFree = free;
                cTotal = nb.count;
                cMinimum = m;
            }
        }
        return c;
    }

    // Unassigned triangles by (free count, neighbour count), each bucket
    // lowest index first; entries whose key has changed are skipped.
    class StartBuckets {
    public:
        void Push(std::int32_t free, std::int32_t total, std::int32_t t) {
            buckets_[static_cast<std::size_t>(free * 4 + total)].push_back(t);
            std::push_heap(Bucket(free, total).begin(), Bucket(free, total).end(), std::greater<>());
        }
        template <class Valid>
        std::int32_t Pop(const Valid& valid) {
            for (auto& heap : buckets_) {
                while (!heap.empty()) {
                    const std::int32_t t = heap.front();
                    const std::size_t key = static_cast<std::size_t>(&heap - buckets_);
                    if (valid(t, static_cast<std::int32_t>(key / 4), static_cast<std::int32_t>(key % 4))) return t;
                    std::pop_heap(heap.begin(), heap.end(), std::greater<>());
                    heap.pop_back();
                }
            }
            return -1;
        }

    private:
        std::vector<std::int32_t>& Bucket(std::int32_t free, std::int32_t total) {
            return buckets_[static_cast<std::size_t>(free * 4 + total)];
        }
        std::vector<std::int32_t> buckets_[16];
    };

    void BuildTriangleChains() {
        chainLength_.clear();
        chainStart_.clear();
        std::int32_t m = kMostFree;
        // Once the running minimum is 1 it cannot fall further (a neighbour
        // of an unassigned triangle has that one free), so the last
        // tie-break is spent and buckets give the pass's choice.
        const bool bucketsMayServe = !scans_ && NeighboursAreMutual();
        StartBuckets buckets;
        bool bucketed = false;
        std::int32_t polls = 0;
        while (true) {
            std::int32_t c = -1;
            if (bucketed) {
                c = buckets.Pop([this](std::int32_t t, std::int32_t free, std::int32_t total) {
                    return ChainOf(t) == -1 && FreeCount(t) == free && Nb(t).count == total;
                });
            } else {
                c = PickStartByPass(m);
                if (bucketsMayServe && m <= 1 && c != -1) {
                    bucketed = true;
                    for (std::int32_t j = 0; j < s_.triangleCount; ++j) {
                        if (ChainOf(j) == -1) buckets.Push(FreeCount(j), Nb(j).count, j);
                    }
                }
            }
            if (c == -1) break;
            const auto k = static_cast<std::int32_t>(chainLength_.size());
            chainLength_.push_back(0);
            chainStart_.push_back(c);
            for (std::int32_t current = c; current != -1; current = NextChainTriangle(current)) {
                Chain(current) = k;
                ++chainLength_.back();
                if (bucketed) {
                    const TriangleNeighbours& nb = Nb(current);
                    for (std::int32_t i = 0; i < nb.count; ++i) {
                        const std::int32_t g = nb.triangle[i];
                        if (ChainOf(g) == -1) buckets.Push(FreeCount(g), Nb(g).count, g);
                    }
                }
            }
            Poll(polls, 0);
        }
        if (!scans_) {
            members_.assign(chainLength_.size(), {});
            for (std::int32_t t = 0; t < s_.triangleCount; ++t) {
                if (ChainOf(t) >= 0) members_[static_cast<std::size_t>(ChainOf(t))].push_back(t);
            }
        }
    }

    std::int32_t NextChainTriangle(std::int32_t a) const {
        const std::int32_t k = ChainOf(a);
        if (CountChainNeighbours(a, k) >= 2) return -1;
        const TriangleNeighbours& nb = Nb(a);
        std::int32_t candidate = -1;
        for (std::int32_t i = 0; i < nb.count; ++i) {
            const std::int32_t g = nb.triangle[i];
            if (ChainOf(g) != -1 || !SharesFreeEdge(a, g) || (TriangleFlags(a) & (1 << i)) != 0) continue;
            if (candidate == -1 || PreferChainCandidate(candidate, g, a, k)) candidate = g;
        }
        return candidate;
    }

    // Whether some neighbour of x other than a passes the test.
    template <class Test>
    bool AnyNeighbour(std::int32_t x, std::int32_t a, const Test& test) const {
        const TriangleNeighbours& nb = Nb(x);
        for (std::int32_t i = 0; i < nb.count; ++i) {
            if (nb.triangle[i] != a && test(nb.triangle[i])) return true;
        }
        return false;
    }

    bool PreferChainCandidate(std::int32_t cur, std::int32_t cand, std::int32_t a, std::int32_t k) const {
        const auto inChain = [&](std::int32_t x) {
            return AnyNeighbour(x, a, [&](std::int32_t y) { return ChainOf(y) == k; });
        };
        const auto inEarlier = [&](std::int32_t x) {
            return AnyNeighbour(x, a, [&](std::int32_t y) { return ChainOf(y) >= 0 && ChainOf(y) < k; });
        };
        const auto nearChain = [&](std::int32_t x) { return AnyNeighbour(x, a, inChain); };
        const auto nearEarlier = [&](std::int32_t x) { return AnyNeighbour(x, a, inEarlier); };
        const auto leastFree = [&](std::int32_t x) {
            std::int32_t d = kMostFree;
            const TriangleNeighbours& nb = Nb(x);
            for (std::int32_t i = 0; i < nb.count; ++i) {
                if (nb.triangle[i] != a) d = std::min(d, FreeCount(nb.triangle[i]));
            }
            return d;
        };
        const std::int32_t freeCand = FreeCount(cand);
        if (freeCand == 0) return true;
        if (inChain(cur) && !inChain(cand)) return true;
        const bool nearCur = nearChain(cur);
        const bool nearCand = nearChain(cand);
        if (nearCur && !nearCand) return true;
        if (nearCand && !nearCur) return false;
        if (freeCand < FreeCount(cur)) return true;
        if (leastFree(cand) < leastFree(cur)) return true;
        return !nearEarlier(cur) && nearEarlier(cand);
    }

    // --- even chains ---
    // The chain's triangles in list order.
    std::vector<std::int32_t> ChainMembers(std::int32_t k) const {
        if (!scans_) return members_[static_cast<std::size_t>(k)];
        std::vector<std::int32_t> found;
        for (std::int32_t t = 0; t < s_.triangleCount; ++t) {
            if (ChainOf(t) == k) found.push_back(t);
        }
        return found;
    }

    // Where the odd chain k is split: a triangle with a boundary edge (f
    // -1), or a triangle and its neighbour of an earlier chain.  In a mesh
    // joined from regions, a pair whose shared edge lies along a region's
    // boundary is taken only when no other is left: its fixed midpoint
    // would leave flat quadrilaterals where the triangles' other corners
    // are fixed too.
    void FindChainSplit(std::int32_t k, std::int32_t& t, std::int32_t& f) {
        t = -1;
        f = -1;
        bool odd = false;
        bool along = false;
        for (const std::int32_t x : ChainMembers(k)) {
            const TriangleNeighbours& nb = Nb(x);
            if (nb.count < 3) {
                t = x;
                f = -1;
                return;
            }
            if (t != -1 && !odd && !along) continue;
            for (std::int32_t i = 0; i < nb.count; ++i) {
                const std::int32_t y = nb.triangle[i];
                if (ChainOf(y) < 0 || ChainOf(y) >= k) continue;
                const bool yOdd = chainLength_[static_cast<std::size_t>(ChainOf(y))] % 2 != 0;
                bool yAlong = false;
                if (Regions()) {
                    const TriangleNodes& tri = Tri(x);
                    for (std::int32_t e = 0; e < 3; ++e) {
                        const std::int32_t a = tri.node[e];
                        const std::int32_t b = tri.node[(e + 1) % 3];
                        if (Holds(y, a) && Holds(y, b)) yAlong = AlongBoundaryLine(x, y, a, b);
                    }
                }
                if (t == -1 || (along && !yAlong) || (along == yAlong && odd && !yOdd)) {
                    t = x;
                    f = y;
                    odd = yOdd;
                    along = yAlong;
                }
            }
        }
    }

    // Splits t at the node on its edge a-b: the node equal to b becomes the
    // new node, and the triangle (opposite, b, node) is appended with t's
    // chain.  The new triangle's index, or -1 when a table cannot grow.
    std::int32_t SplitTriangle(std::int32_t t, std::int32_t a, std::int32_t b, std::int32_t node) {
        const std::int32_t opposite = ThirdNode(t, a, b);
        for (std::int32_t& n : Tri(t).node) {
            if (n == b) n = node;
        }
        const std::int32_t added = s_.triangleCount;
        if (s_.triangles.SetCount(added + 1) != 0 || s_.triangleFlags.SetCount(added + 1) != 0 ||
            s_.triangleNeighbours.SetCount(added + 1) != 0) {
            return -1;
        }
        TriangleNodes tri;
        tri.node[0] = opposite;
        tri.node[1] = b;
        tri.node[2] = node;
        Tri(added) = tri;
        TriangleFlags(added) = 0;
        Nb(added) = TriangleNeighbours{};
        s_.triangleCount = added + 1;
        chain_.push_back(ChainOf(t));
        if (Regions()) s_.triangleRegions.push_back(RegionOf(t));
        if (!scans_) {
            Link(node, t);
            for (const std::int32_t n : tri.node) Link(n, added);
            if (ChainOf(t) >= 0) members_[static_cast<std::size_t>(ChainOf(t))].push_back(added);
        }
        return added;
    }

    // Whether the inner edge a-b of t (f across it, or -1 to look it up)
    // lies along a boundary line, so that a node splitting it must stay on
    // it: an edge between two fixed nodes, and in a mesh joined from
    // regions only one between two regions' triangles.  A chord between two
    // region boundaries inside a region is free to move: a fixed midpoint
    // there would leave a flat quadrilateral that nothing can mend when all
    // its corners are fixed, as at a crossing of two density contours.
    bool AlongBoundaryLine(std::int32_t t, std::int32_t f, std::int32_t a, std::int32_t b) const {
        if (Free(a) || Free(b)) return false;
        if (!Regions() && !linesKnown_) return true;
        const std::int32_t other = f >= 0 ? f : FindTriangleAcross(t, a, b);
        if (other < 0) return true;
        return Regions() ? RegionOf(other) != RegionOf(t) : drawn_.count(EdgeKey(a, b)) != 0;
    }

    static std::uint64_t EdgeKey(std::int32_t a, std::int32_t b) {
        const auto lo = static_cast<std::uint32_t>(std::min(a, b));
        const auto hi = static_cast<std::uint32_t>(std::max(a, b));
        return (static_cast<std::uint64_t>(hi) << 32) | lo;
    }

    // The edges along the drawn lines of one region's run: the boundary's
    // ring as the front began, each ring node taken as the node that the
    // triangles use at its place (joining made the two sides of a slit or
    // a bridge one).  Without the ring every edge between fixed nodes
    // counts as drawn.
    void CollectDrawnEdges() {
        drawn_.clear();
        linesKnown_ = false;
        const std::int32_t ring = s_.boundaryNodeCount;
        if (Regions() || ring < 3 || ring > s_.nodeCount) return;
        std::vector<char> used(static_cast<std::size_t>(s_.nodeCount), 0);
        for (std::int32_t t = 0; t < s_.triangleCount; ++t) {
            for (const std::int32_t n : Tri(t).node) {
                if (n >= 0 && n < s_.nodeCount) used[static_cast<std::size_t>(n)] = 1;
            }
        }
        std::map<std::pair<double, double>, std::int32_t> at;
        for (std::int32_t i = 0; i < ring; ++i) {
            if (used[static_cast<std::size_t>(i)] != 0) at.emplace(std::make_pair(s_.Node(i).x, s_.Node(i).y), i);
        }
        const auto kept = [&](std::int32_t i) {
            if (used[static_cast<std::size_t>(i)] != 0) return i;
            const auto found = at.find(std::make_pair(s_.Node(i).x, s_.Node(i).y));
            return found == at.end() ? -1 : found->second;
        };
        for (std::int32_t i = 0; i < ring; ++i) {
            const std::int32_t a = kept(i);
            const std::int32_t b = kept((i + 1) % ring);
            if (a >= 0 && b >= 0 && a != b) drawn_.insert(EdgeKey(a, b));
        }
        linesKnown_ = true;
    }

    // Splits the triangle (and, when f is not -1, its neighbour f) at the
    // midpoint of edge a-b; every record near them is made again.  The new
    // node, or -1.
    std::int32_t SplitEdge(std::int32_t t, std::int32_t f, std::int32_t a, std::int32_t b, bool boundary) {
        std::vector<std::int32_t> touched{t};
        const auto former = [&](std::int32_t x) {
            const TriangleNeighbours& nb = Nb(x);
            touched.insert(touched.end(), nb.triangle, nb.triangle + nb.count);
        };
        former(t);
        if (f >= 0) {
            touched.push_back(f);
            former(f);
        }
        const bool along = boundary || AlongBoundaryLine(t, f, a, b);
        const std::int32_t node = quadmesh::AddMidpointNode(s_, a, b);
        if (node < 0) return -1;
        if (along) s_.nodeFlags.At<std::int32_t>(node) |= quadmesh::kSplitNode;
        if (along && drawn_.count(EdgeKey(a, b)) != 0) {
            drawn_.insert(EdgeKey(a, node));
            drawn_.insert(EdgeKey(node, b));
        }
        const std::int32_t tAdded = SplitTriangle(t, a, b, node);
        if (tAdded < 0) return -1;
        touched.push_back(tAdded);
        if (f >= 0) {
            const std::int32_t fAdded = SplitTriangle(f, a, b, node);
            if (fAdded < 0) return -1;
            touched.push_back(fAdded);
        }
        for (const std::int32_t x : touched) RecomputeNeighbours(x);
        return node;
    }

    std::int32_t MakeChainsEven() {
        std::int32_t polls = 0;
        for (auto k = static_cast<std::int32_t>(chainLength_.size()) - 1; k >= 0; --k) {
            if (chainLength_[static_cast<std::size_t>(k)] % 2 == 0) continue;
            Poll(polls, 0);
            std::int32_t t = -1;
            std::int32_t f = -1;
            FindChainSplit(k, t, f);
            if (t < 0) continue;  // emission pairs what is left
            const TriangleNodes tri = Tri(t);
            if (f < 0) {
                for (std::int32_t e = 0; e < 3; ++e) {
                    const std::int32_t a = tri.node[e];
                    const std::int32_t b = tri.node[(e + 1) % 3];
                    if (FindTriangleAcross(t, a, b) != -1) continue;
                    if (SplitEdge(t, -1, a, b, true) < 0) return AQuendAMG::kNoMemory;
                    ++chainLength_[static_cast<std::size_t>(k)];
                    break;
                }
                continue;
            }
            for (std::int32_t e = 0; e < 3; ++e) {
                const std::int32_t a = tri.node[e];
                const std::int32_t b = tri.node[(e + 1) % 3];
                if (!Holds(f, a) || !Holds(f, b)) continue;
                const std::int32_t other = ChainOf(f);
                if (SplitEdge(t, f, a, b, false) < 0) return AQuendAMG::kNoMemory;
                ++chainLength_[static_cast<std::size_t>(k)];
                ++chainLength_[static_cast<std::size_t>(other)];
                break;
            }
        }
        return AQuendAMG::kDone;
    }

    void MoveChainStartsToEnds() {
        for (std::size_t k = 0; k < chainStart_.size(); ++k) {
            const std::int32_t a = chainStart_[k];
            const auto chain = static_cast<std::int32_t>(k);
            const std::int32_t own = CountChainNeighbours(a, chain);
            const TriangleNeighbours& nb = Nb(a);
            for (std::int32_t i = 0; i < nb.count; ++i) {
                const std::int32_t b = nb.triangle[i];
                if (ChainOf(b) == chain && CountChainNeighbours(b, chain) < own) chainStart_[k] = b;
            }
        }
    }

    // --- emission ---
    // Among a's neighbours still in chain k that share an edge with a free
    // node, the one with the fewest neighbours in the chain, the first on a
    // tie; -1 when none.
    std::int32_t NextTriangleInChain(std::int32_t a, std::int32_t k) const {
        const TriangleNeighbours& nb = Nb(a);
        std::int32_t best = -1;
        std::int32_t fewest = 4;
        for (std::int32_t i = 0; i < nb.count; ++i) {
            const std::int32_t g = nb.triangle[i];
            if (ChainOf(g) != k || !SharesFreeEdge(a, g)) continue;
            const std::int32_t n = CountChainNeighbours(g, k);
            if (n < fewest) {
                fewest = n;
                best = g;
            }
        }
        return best;
    }

    // The first triangle left in chain k, or -1.
    std::int32_t FirstLeftInChain(std::int32_t k) {
        if (scans_) {
            for (std::int32_t t = 0; t < s_.triangleCount; ++t) {
                if (ChainOf(t) == k) return t;
            }
            return -1;
        }
        std::vector<std::int32_t>& list = members_[static_cast<std::size_t>(k)];
        std::size_t& from = memberCursor_[static_cast<std::size_t>(k)];
        while (from < list.size() && ChainOf(list[from]) != k) ++from;
        return from < list.size() ? list[from] : -1;
    }

    std::int32_t EmitChainQuads() {
        memberCursor_.assign(chainLength_.size(), 0);
        for (std::size_t k = 0; k < chainLength_.size(); ++k) {
            const auto chain = static_cast<std::int32_t>(k);
            while (chainLength_[k] > 0) {
                std::int32_t a = chainStart_[k];
                if (a < 0 || ChainOf(a) != chain) a = FirstLeftInChain(chain);
                if (a < 0) break;
                Chain(a) = -1;
                --chainLength_[k];
                MergePolygon p = TrianglePolygon(a);
                std::vector<std::int32_t> merged{a};
                std::int32_t last = a;
                while (chainLength_[k] > 0 && merged.size() < 4) {
                    const std::int32_t next = NextTriangleInChain(last, chain);
                    if (next < 0 || !InsertTriangleIntoPolygon(p, next)) break;
                    Chain(next) = -1;
                    --chainLength_[k];
                    merged.push_back(next);
                    last = next;
                }
                if (chainLength_[k] > 0) chainStart_[k] = NextTriangleInChain(last, chain);
                const std::int32_t r = EmitPolygonQuads(p, chain, merged);
                if (r == AQuendAMG::kCannotMesh) {
                    // Every edge of it has a quadrilateral across already:
                    // it is carried through them once all are made.
                    stranded_.push_back(p);
                    continue;
                }
                if (r != 0) return r;
            }
        }
        return AQuendAMG::kDone;
    }

    std::int32_t AddQuad(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) {
        quads_.Add(a, b, c, d);
        if (quads_.LiveCount() % kPollEvery == 0) g_.StepMeshProgress(s_, frontTriangles_ + quads_.LiveCount());
        return 0;
    }

    std::int32_t EmitPolygonQuads(MergePolygon& p, std::int32_t chain, const std::vector<std::int32_t>& merged) {
        quadmesh::MakePolygonClockwise(s_, p);
        if (p.count == 4 || p.count == 6) {
            const std::int32_t r = MendOddPolygon(p, chain, merged);
            if (r != 0) return r;
        }
        if (p.count == 5) return AddQuad(p.node[0], p.node[1], p.node[2], p.node[3]);
        assert(p.count == 7);
        float best = 1e10F;
        std::int32_t split = 0;
        for (std::int32_t i = 0; i < 3; ++i) {
            const std::int32_t q1[4] = {p.At(i), p.At(i + 1), p.At(i + 2), p.At(i + 3)};
            const std::int32_t q2[4] = {p.At(i), p.At(i + 3), p.At(i + 4), p.At(i + 5)};
            const float worst = std::max(quadmesh::QuadAngle(s_, q1), quadmesh::QuadAngle(s_, q2));
            if (worst < best) {
                best = worst;
                split = i;
            }
        }
        AddQuad(p.At(split), p.At(split + 1), p.At(split + 2), p.At(split + 3));
        return AddQuad(p.At(split), p.At(split + 3), p.At(split + 4), p.At(split + 5));
    }

    // A polygon of one or three triangles (a chain that could not be walked
    // on) gets one more corner at the midpoint of an edge: a domain
    // boundary edge first, else an edge shared with a triangle still in its
    // chain, else with a triangle of a chain still to come, that triangle
    // being split too so that its chain keeps its pairs.  In a mesh joined
    // from regions, an inner edge whose midpoint may move goes before one
    // along a region's boundary.  -2 when no edge qualifies.
    std::int32_t MendOddPolygon(MergePolygon& p, std::int32_t chain, const std::vector<std::int32_t>& merged) {
        const std::int32_t n = p.Corners();
        const auto across = [&](std::int32_t a, std::int32_t b) {
            if (scans_) {
                for (std::int32_t u = 0; u < s_.triangleCount; ++u) {
                    if (Holds(u, a) && Holds(u, b) && std::find(merged.begin(), merged.end(), u) == merged.end()) {
                        return u;
                    }
                }
                return -1;
            }
            return FirstAt(a, b, -1, [&merged](std::int32_t u) {
                return std::find(merged.begin(), merged.end(), u) == merged.end();
            });
        };
        // (pass, sweep): sweep 0 takes only edges whose midpoint may move.
        constexpr std::int32_t kOneRegion[][2] = {{0, 0}, {1, 1}, {2, 1}};
        constexpr std::int32_t kRegions[][2] = {{0, 0}, {1, 0}, {2, 0}, {1, 1}, {2, 1}};
        const std::int32_t steps = Regions() ? 5 : 3;
        for (std::int32_t step = 0; step < steps; ++step) {
            const std::int32_t pass = Regions() ? kRegions[step][0] : kOneRegion[step][0];
            const std::int32_t sweep = Regions() ? kRegions[step][1] : kOneRegion[step][1];
            for (std::int32_t i = 0; i < n; ++i) {
                const std::int32_t a = p.node[i];
                const std::int32_t b = p.node[i + 1];
                const std::int32_t u = across(a, b);
                std::int32_t node = -1;
                if (pass == 0) {
                    if (u != -1 || quads_.FindAcross(-1, a, b) != -1) continue;
                    node = quadmesh::AddMidpointNode(s_, a, b);
                    if (node < 0) return AQuendAMG::kNoMemory;
                    s_.nodeFlags.At<std::int32_t>(node) |= quadmesh::kSplitNode;
                } else {
                    if (u == -1 || ChainOf(u) < 0 || (pass == 1) != (ChainOf(u) == chain)) continue;
                    if (sweep == 0 && AlongBoundaryLine(u, -1, a, b)) continue;
                    const std::int32_t other = ChainOf(u);
                    node = SplitEdge(u, -1, a, b, false);
                    if (node < 0) return AQuendAMG::kNoMemory;
                    ++chainLength_[static_cast<std::size_t>(other)];
                }
                InsertAfter(p, i, node);
                return AQuendAMG::kDone;
            }
        }
        return AQuendAMG::kCannotMesh;
    }

    // The odd polygons no edge of which could take a midpoint, carried
    // through the quadrilaterals to the boundary or to one another.  A node
    // splitting an inner edge stays on it where the edge lies along a
    // boundary line.
    std::int32_t CarryStrandedPolygons() {
        if (stranded_.empty()) return AQuendAMG::kDone;
        const quadmesh::EdgeSplitRule staysOnEdge = [this](std::int32_t a, std::int32_t b) {
            const std::int32_t t = FindTriangleAcross(-1, a, b);
            return t >= 0 && AlongBoundaryLine(t, -1, a, b);
        };
        return quadmesh::CarryOddPolygons(s_, quads_, stranded_, staysOnEdge);
    }

    // The inner edges between fixed nodes that lie along drawn lines, for
    // the layer's clean-ups: the drawn edges of one region's run (their
    // halves where a split put a node on them), or in a mesh joined from
    // regions every edge between two regions' triangles.
    void CollectKeptEdges() {
        s_.keptEdges.clear();
        s_.keptEdgesKnown = linesKnown_ || Regions();
        if (!Regions()) {
            for (const std::uint64_t key : drawn_) {
                s_.keptEdges.emplace_back(static_cast<std::int32_t>(key >> 32), static_cast<std::int32_t>(key & 0xFFFFFFFFU));
            }
            return;
        }
        for (std::int32_t t = 0; t < s_.triangleCount; ++t) {
            const TriangleNodes tri = Tri(t);
            for (std::int32_t e = 0; e < 3; ++e) {
                const std::int32_t a = tri.node[e];
                const std::int32_t b = tri.node[(e + 1) % 3];
                if (Free(a) || Free(b)) continue;
                const std::int32_t u = FindTriangleAcross(t, a, b);
                if (u > t && RegionOf(u) != RegionOf(t)) s_.keptEdges.emplace_back(a, b);
            }
        }
    }

    void FixSplitNodes() {
        for (std::int32_t i = 0; i < s_.nodeCount; ++i) {
            std::int32_t& flags = s_.nodeFlags.At<std::int32_t>(i);
            if ((flags & quadmesh::kSplitNode) != 0) flags &= ~AMGState::kInteriorNode;
        }
    }

    AQuendAMG& g_;
    AMGState& s_;
    const bool scans_;
    AQuadTable& quads_;
    std::int32_t frontTriangles_ = 0;
    std::vector<std::int32_t> chain_;
    std::vector<std::int32_t> chainLength_;
    std::vector<std::int32_t> chainStart_;
    std::vector<std::int32_t> firstAt_;
    std::vector<std::int32_t> trianglesAt_;
    std::unordered_map<std::int32_t, std::vector<std::int32_t>> addedAt_;
    std::vector<std::vector<std::int32_t>> members_;
    std::vector<std::size_t> memberCursor_;
    std::vector<MergePolygon> stranded_;
    // The edges along drawn lines (CollectDrawnEdges), when known.
    std::unordered_set<std::uint64_t> drawn_;
    bool linesKnown_ = false;
};

}  // namespace

std::int32_t quadmesh::PairTriangles(AQuendAMG& g, AMGState& s, AQuadTable& quads) {
    try {
        AQuadConverter converter(g, s, quads);
        return converter.Run();
    } catch (const std::bad_alloc&) {
        return AQuendAMG::kNoMemory;
    }
}

std::int32_t quadmesh::ConvertToQuads(AQuendAMG& g, AMGState& s) {
    s.quadCount = 0;
    // Pairing keeps a sliver's flatness in its quadrilateral, and no
    // smoothing of quadrilaterals takes it away again.
    slivernodes::LiftSliverNodes(s);
    AQuadTable quads(s.wholeQuadScans);
    std::int32_t r = PairTriangles(g, s, quads);
    if (r != 0) return r;
    std::vector<std::int32_t> valences;
    if ((r = CleanUpQuads(g, s, quads, valences)) != 0) return r;
    return quads.WriteTo(s) != 0 ? AQuendAMG::kNoMemory : AQuendAMG::kDone;
}

std::int32_t AQuendAMG::ConvertToQuads(AMGState& s) { return quadmesh::ConvertToQuads(*this, s); }
