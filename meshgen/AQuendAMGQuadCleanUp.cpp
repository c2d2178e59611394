// The repair of the quadrilaterals the conversion made: too flat corners at
// boundary nodes and at nodes of a single quadrilateral, free nodes shared
// by only two quadrilaterals, and free nodes of three diagonal to another
// such node.  Quadrilaterals keep their index in the table (removal leaves
// a tombstone), so the searches at a node go through its index.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <unordered_set>
#include <vector>

#include "geometry/ARealPoint.h"
#include "meshgen/AQuadTable.h"
#include "meshgen/AQuendAMG.h"
#include "meshgen/FrontGeometry.h"
#include "meshgen/QuadConversion.h"

namespace {

using quadmesh::MergePolygon;

// Node slots for the new nodes of a repair before they are made: index
// s.nodeCount + i stands for fresh[i].
struct ARepair {
    // Four places suffice: a repair with one new node makes three quadrilaterals, one with two new
    // nodes makes four.
    std::int32_t quads[4][4] = {};
    std::int32_t quadCount = 0;
    MeshPoint fresh[2] = {};
    std::int32_t freshCount = 0;
};

// Plans each repair on paper as an ARepair, scores it, and changes the tables only when it is
// accepted. Valences, the number of live quadrilaterals at each node, choose the nodes to work on,
// so whatever adds, removes or renames a quadrilateral here must adjust them too.
class AQuadCleaner {
public:
    AQuadCleaner(AQuendAMG& g, AMGState& s, AQuadTable& quads, std::vector<std::int32_t>& valences)
        : g_(g), s_(s), quads_(quads), valences_(valences) {
        // When the pairing did not record its kept edges the set stays empty, and HexagonNeighbour
        // then holds nothing back.
        if (s.keptEdgesKnown) {
            for (const auto& [a, b] : s.keptEdges) kept_.insert(EdgeKey(a, b));
        }
    }

    // Runs the three repairs twice, because each changes the valences that the others look for.
    // The second phase removes the nodes of two quadrilaterals before it looks at corners. A
    // failure ends the run at once and leaves the repairs made so far in the tables.
    std::int32_t Run() {
        valences_.assign(static_cast<std::size_t>(s_.nodeCount), 0);
        ComputeValences();
        // First phase.
        if (CornerLoop() != 0) return AQuendAMG::kNoMemory;
        ValenceTwoLoop();
        ValenceThreeLoop();
        ComputeValences();
        // Second phase.
        ComputeValences();
        ValenceTwoLoop();
        if (CornerLoop() != 0) return AQuendAMG::kNoMemory;
        ComputeValences();
        ValenceThreeLoop();
        return AQuendAMG::kDone;
    }

private:
    // Grows the list on demand, as repairs add nodes. Growing can move the storage, so the
    // reference should not be held across a call for a higher node.
    std::int32_t& Valence(std::int32_t node) {
        if (static_cast<std::size_t>(node) >= valences_.size()) valences_.resize(static_cast<std::size_t>(node) + 1, 0);
        return valences_[static_cast<std::size_t>(node)];
    }
    bool Free(std::int32_t node) const { return quadmesh::IsFreeNode(s_, node); }

    void ComputeValences() {
        std::fill(valences_.begin(), valences_.end(), 0);
        for (std::int32_t q = 0; q < quads_.End(); ++q) {
            if (!quads_.IsLive(q)) continue;
            for (const std::int32_t n : quads_.Nodes(q).node) ++Valence(n);
        }
    }

    void RemoveQuad(std::int32_t q) {
        // The corners are read before the entry becomes a tombstone.
        for (const std::int32_t n : quads_.Nodes(q).node) --Valence(n);
        quads_.Remove(q);
    }

    std::int32_t CornerLoop() {
        // The count is taken beforehand, so nodes that repairs add during this pass are not
        // visited in it.
        const std::int32_t n = s_.nodeCount;
        for (std::int32_t a = 0; a < n; ++a) {
            // The valence is looked up at the moment of the visit, since repairs at earlier nodes
            // may have changed it.
            if ((Valence(a) == 1 || !Free(a)) && CleanUpQuadNode(a) != 0) return -1;
        }
        return 0;
    }
    void ValenceTwoLoop() {
        for (std::int32_t a = 0; a < s_.nodeCount; ++a) {
            if (Valence(a) == 2 && Free(a)) RemoveValenceTwoNode(a);
        }
    }
    void ValenceThreeLoop() {
        for (std::int32_t a = 0; a < s_.nodeCount; ++a) {
            if (Valence(a) == 3 && Free(a)) CollapseValenceThreeNode(a, true);
        }
    }

    // --- candidate quadrilaterals ---
    const MeshPoint& Point(const ARepair& r, std::int32_t node) const {
        return node >= s_.nodeCount ? r.fresh[node - s_.nodeCount] : s_.Node(node);
    }
    // The largest angle of the repair's quadrilaterals, truncated, and the
    // smallest.
    std::int32_t Score(const ARepair& r, float* smallest = nullptr) const {
        // Truncation makes the score comparable with the whole-degree corner angles: 179.9 counts
        // as 179. A repair without quadrilaterals scores 0.
        float largest = 0.0F;
        float least = 1e10F;
        for (std::int32_t k = 0; k < r.quadCount; ++k) {
            const std::int32_t(&q)[4] = r.quads[k];
            const MeshPoint &p0 = Point(r, q[0]), &p1 = Point(r, q[1]), &p2 = Point(r, q[2]), &p3 = Point(r, q[3]);
            largest = std::max(largest, quadmesh::QuadAngle(p0, p1, p2, p3));
            least = std::min(least, quadmesh::QuadAngle(p0, p1, p2, p3, true));
        }
        if (smallest != nullptr) *smallest = least;
        return static_cast<std::int32_t>(largest);
    }
    // Whether a quadrilateral of the repair has a corner of kStraightCorner
    // degrees or more at a node that smoothing cannot move.
    bool StraightAtFixedNode(const ARepair& r) const {
        const auto whole = [](const MeshPoint& from, const MeshPoint& to) {
            return static_cast<std::int32_t>(frontgeometry::DirectionAngle(from.x, from.y, to.x, to.y) *
                                             AQuendAMG::kDegreesPerRadian);
        };
        for (std::int32_t k = 0; k < r.quadCount; ++k) {
            const std::int32_t(&q)[4] = r.quads[k];
            for (std::int32_t i = 0; i < 4; ++i) {
                // New nodes have no entry in the node table yet, so their index is tested before
                // Free is asked.
                if (q[i] >= s_.nodeCount || Free(q[i])) continue;
                const MeshPoint& v = Point(r, q[i]);
                // Both directions point towards the corner and are cut to whole degrees before
                // subtracting. For 90 and 270 the difference is -180, which becomes 180 after
                // adding a full turn.
                std::int32_t angle = whole(Point(r, q[(i + 1) % 4]), v) - whole(Point(r, q[(i + 3) % 4]), v);
                if (angle < 0) angle += 360;
                if (angle >= quadmesh::kStraightCorner) return true;
            }
        }
        return false;
    }
    // Takes the next place without a bounds check; a repair may call it four times at most.
    static void Quad(ARepair& r, std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) {
        std::int32_t(&q)[4] = r.quads[r.quadCount++];
        q[0] = a;
        q[1] = b;
        q[2] = c;
        q[3] = d;
    }
    // Makes the new nodes, adds the quadrilaterals with their valences and
    // removes the two old ones: 0, or -1 when a table cannot grow.
    std::int32_t Apply(const ARepair& r, std::int32_t g, std::int32_t k) {
        for (std::int32_t i = 0; i < r.freshCount; ++i) {
            if (quadmesh::AddNodeAt(s_, r.fresh[i].x, r.fresh[i].y) < 0) return -1;
            Valence(s_.nodeCount - 1) = 0;
        }
        for (std::int32_t i = 0; i < r.quadCount; ++i) {
            const std::int32_t(&q)[4] = r.quads[i];
            quads_.Add(q[0], q[1], q[2], q[3]);
            for (const std::int32_t n : q) ++Valence(n);
        }
        RemoveQuad(std::max(g, k));
        RemoveQuad(std::min(g, k));
        return 0;
    }

    // The outline of two quadrilaterals with a common edge, in clockwise order. Callers accept it
    // only with count 7, which stands for six corners, and address corners relative to a position
    // c, so that c + 5 may run past the end and At has to wrap round.
    MergePolygon Hexagon(std::int32_t g, std::int32_t k) const {
        MergePolygon h = quadmesh::MergeQuadPair(quads_.Nodes(g), quads_.Nodes(k));
        quadmesh::MakePolygonClockwise(s_, h);
        return h;
    }
    static std::int32_t PositionOf(const MergePolygon& h, std::int32_t node) {
        for (std::int32_t i = 0; i < h.Corners(); ++i) {
            if (h.node[i] == node) return i;
        }
        return -1;
    }
    // Whole degrees of the direction from a to b.
    std::int32_t WholeDirection(std::int32_t a, std::int32_t b) const {
        const MeshPoint& p = s_.Node(a);
        const MeshPoint& q = s_.Node(b);
        return static_cast<std::int32_t>(frontgeometry::DirectionAngle(p.x, p.y, q.x, q.y) *
                                         AQuendAMG::kDegreesPerRadian);
    }
    bool IsStraight(const MergePolygon& h, std::int32_t e) const {
        // Only exactly 180 whole degrees count as straight. For directions 10 and 190 the turn is
        // -180, and the remainder step brings it to 180; a difference of 179 is not straight.
        const std::int32_t turn = WholeDirection(h.At(e - 1), h.At(e)) - WholeDirection(h.At(e + 1), h.At(e));
        return ((turn % 360) + 360) % 360 == 180;
    }
    bool IsSplitCandidate(std::int32_t g, std::int32_t k) const {
        // Exactly two shared nodes mean one common edge; with three, the merged outline would have
        // too few corners for a hexagon.
        return k >= 0 && quads_.CountSharedNodes(g, k) == 2;
    }
    // The smaller node goes into the low half, so 3-7 and 7-3 give the same key.
    static std::uint64_t EdgeKey(std::int32_t a, std::int32_t b) {
        const auto lo = static_cast<std::uint32_t>(std::min(a, b));
        const auto hi = static_cast<std::uint32_t>(std::max(a, b));
        return (static_cast<std::uint64_t>(hi) << 32) | lo;
    }
    // The neighbour across the edge a-b for a hexagon repair: none across
    // a drawn line the pairing kept (a slit, a line between two regions),
    // which the three new quadrilaterals about the hexagon's centre would
    // span.
    std::int32_t HexagonNeighbour(std::int32_t g, std::int32_t a, std::int32_t b) const {
        return kept_.count(EdgeKey(a, b)) != 0 ? -1 : quads_.FindAcross(g, a, b);
    }

    // Tries the corner of each quadrilateral at node a by its angle: up to kLeaveCorner it is left
    // alone, below kFlatCorner it gets the hexagon repair, and from there on the flat repair with
    // two fallbacks. A repair that succeeds removes g, hence the IsLive tests before each further
    // attempt.
    std::int32_t CleanUpQuadNode(std::int32_t a) {
        for (const std::int32_t g : quads_.QuadsAt(a)) {
            for (std::int32_t i = 0; i < 4 && quads_.IsLive(g); ++i) {
                const QuadNodes q = quads_.Nodes(g);
                if (q.node[i] != a) continue;
                // Around the quadrilateral the corners are p, a, n and m, so m lies diagonally
                // opposite a.
                const std::int32_t p = q.node[(i + 3) % 4];
                const std::int32_t n = q.node[(i + 1) % 4];
                const std::int32_t m = q.node[(i + 2) % 4];
                const std::int32_t angle = quadmesh::CornerAngle(s_, q, a, i);
                if (angle <= quadmesh::kLeaveCorner) continue;
                if (angle < quadmesh::kFlatCorner) {
                    if (RepairByHexagon(g, a, p, n, m, angle, false) != 0) return -1;
                    continue;
                }
                if (s_.quadriClear != 0 && RepairFlatCorner(g, a, p, n, m, angle) != 0) return -1;
                // A flat quadrilateral of fixed corners (a triangle between
                // boundary lines with a split node on one side) cannot be
                // mended by moving nodes: it is joined with a neighbour and
                // split again about a new free node.
                if (quads_.IsLive(g) && !Free(a) && !Free(p) && !Free(n) && !Free(m)) {
                    if (RepairByHexagon(g, a, p, n, m, angle, true) != 0) return -1;
                }
                // Nor can a straight corner at a fixed node (two edges along
                // one boundary line): the new node divides it.  The neighbour
                // lies across an edge with a free end.
                if (quads_.IsLive(g) && !Free(a) && angle >= quadmesh::kStraightCorner) {
                    if (RepairByHexagon(g, a, p, n, m, angle, false) != 0) return -1;
                }
            }
        }
        return 0;
    }

    // Joins g with a neighbour across one of the two edges at m and divides the hexagon anew.
    // Candidate 0 lies across m-p, candidate 1 across m-n; unless anyNeighbour is set, the crossed
    // edge needs a free end. Three quadrilaterals about the centre are tried first, then four
    // about two new nodes. Finding nothing suitable is no error and returns 0.
    std::int32_t RepairByHexagon(std::int32_t g, std::int32_t a, std::int32_t p, std::int32_t n, std::int32_t m,
                                 std::int32_t angle, bool anyNeighbour) {
        std::int32_t candidates[2] = {anyNeighbour || Free(m) || Free(p) ? HexagonNeighbour(g, m, p) : -1,
                                      anyNeighbour || Free(m) || Free(n) ? HexagonNeighbour(g, m, n) : -1};
        std::int32_t scores[2] = {quadmesh::kRejected, quadmesh::kRejected};
        ARepair repairs[2];
        std::int32_t twoNode = -1;
        std::int32_t excluded = -1;
        for (std::int32_t j = 0; j < 2; ++j) {
            const std::int32_t k = candidates[j];
            if (!IsSplitCandidate(g, k)) {
                candidates[j] = -1;
                continue;
            }
            const MergePolygon h = Hexagon(g, k);
            const std::int32_t c = PositionOf(h, a);
            if (h.count != 7 || c < 0) {
                candidates[j] = -1;
                continue;
            }
            ARepair& r = repairs[j];
            MeshPoint centre;
            // The centre is the mean of the six corners.
            for (std::int32_t e = 0; e < 6; ++e) {
                centre.x += s_.Node(h.node[e]).x / 6.0;
                centre.y += s_.Node(h.node[e]).y / 6.0;
            }
            r.fresh[0] = centre;
            r.freshCount = 1;
            const std::int32_t centreNode = s_.nodeCount;
            // The centre is joined to the corners c, c + 2 and c + 4. As c is the position of a,
            // the new edge divides the very corner that was too wide.
            Quad(r, h.At(c), centreNode, h.At(c + 4), h.At(c + 5));
            Quad(r, h.At(c), h.At(c + 1), h.At(c + 2), centreNode);
            Quad(r, h.At(c + 2), h.At(c + 3), h.At(c + 4), centreNode);
            float smallest = 0.0F;
            scores[j] = Score(r, &smallest);
            // Too sharp a corner, or a straight one at a fixed node, rules the division out
            // however good its largest angle is.
            if (static_cast<double>(static_cast<std::int32_t>(smallest)) < quadmesh::kSmallestRepairCorner ||
                StraightAtFixedNode(r)) {
                scores[j] = quadmesh::kRejected;
            }
            // Remembers a hexagon that is straight next to a, where the centre gets no edge, for
            // the division with two nodes below. If both candidates qualify, the second is taken.
            if (IsStraight(h, c + 1) || IsStraight(h, c + 5)) twoNode = j;
            // An excluded candidate is barred from the division about one centre only; it can
            // still be the one for two nodes.
            if ((IsStraight(h, c + 2) && Valence(h.At(c + 2)) == 1) ||
                (IsStraight(h, c + 4) && Valence(h.At(c + 4)) == 1)) {
                excluded = j;
            }
        }
        std::int32_t chosen = -1;
        for (std::int32_t j = 0; j < 2; ++j) {
            if (candidates[j] < 0 || j == excluded) continue;
            // A repair has to beat the present angle, not just equal it. Between two that do, the
            // lower score wins, and a tie goes to the neighbour across m-p.
            if (scores[j] >= angle || scores[j] >= quadmesh::kRejected) continue;
            if (chosen < 0 || scores[j] < scores[chosen]) chosen = j;
        }
        if (chosen >= 0) return Apply(repairs[chosen], g, candidates[chosen]);
        if (twoNode < 0 || scores[twoNode] >= 360) return 0;

        // Two new nodes across the hexagon.
        const std::int32_t k = candidates[twoNode];
        const MergePolygon h = Hexagon(g, k);
        const auto at = [&](std::int32_t i) { return s_.Node(h.At(i)); };
        ARepair best;
        std::int32_t bestScore = 0;
        // Three rotations cover all cases, as turning by three corners gives the same division
        // with the two new nodes exchanged.
        for (std::int32_t t = 0; t < 3; ++t) {
            ARepair r;
            // (dx, dy) leads from the midpoint of corners t and t + 4 to that of t + 1 and t + 3.
            // The new nodes sit at one and three quarters of it: with the midpoints at x = 0 and x
            // = 8 they come to x = 2 and x = 6.
            const double dx = ((at(t + 1).x - at(t).x) + (at(t + 3).x - at(t + 4).x)) / 2.0;
            const double dy = ((at(t + 1).y - at(t).y) + (at(t + 3).y - at(t + 4).y)) / 2.0;
            r.fresh[0] = MeshPoint{(at(t).x + at(t + 4).x) / 2.0 + dx / 4.0, (at(t).y + at(t + 4).y) / 2.0 + dy / 4.0,
                                   0.0};
            r.fresh[1] = MeshPoint{r.fresh[0].x + dx / 2.0, r.fresh[0].y + dy / 2.0, 0.0};
            r.freshCount = 2;
            const std::int32_t n1 = s_.nodeCount;
            const std::int32_t n2 = s_.nodeCount + 1;
            Quad(r, h.At(t), h.At(t + 1), n2, n1);
            Quad(r, h.At(t + 1), h.At(t + 2), h.At(t + 3), n2);
            Quad(r, h.At(t + 3), h.At(t + 4), n1, n2);
            Quad(r, h.At(t + 4), h.At(t + 5), h.At(t), n1);
            // A division that leaves the hexagon's straight corner at a
            // fixed node inside one quadrilateral makes it flat for good.
            if (StraightAtFixedNode(r)) continue;
            const std::int32_t score = Score(r);
            // An empty best means that no division has passed yet; later ones must score lower to
            // replace it.
            if (best.quadCount == 0 || score < bestScore) {
                best = r;
                bestScore = score;
            }
        }
        return best.quadCount == 0 ? 0 : Apply(best, g, k);
    }

    // The midpoint of the edge in the coordinates of the layer's contours.
    ARealPoint RealMidpoint(std::int32_t a, std::int32_t b) const {
        const MeshPoint& p = s_.Node(a);
        const MeshPoint& q = s_.Node(b);
        // Node coordinates are relative to the origin, which has to be added back before the
        // mapping.
        return s_.toReal.MapPoint(ARealPoint{(p.x + q.x) / 2.0 + s_.originX, (p.y + q.y) / 2.0 + s_.originY});
    }

    // Puts the new node on the middle of the edge shared with the neighbour instead of the
    // hexagon's centre. The first candidate with an acceptable division is applied, without
    // comparing it with the second.
    std::int32_t RepairFlatCorner(std::int32_t g, std::int32_t a, std::int32_t p, std::int32_t n, std::int32_t m,
                                  std::int32_t angle) {
        // Across m-p the side is 1, across m-n it is 0.
        const struct {
            std::int32_t k;
            std::int32_t side;
            std::int32_t end;
        } candidates[2] = {{quads_.FindAcross(g, m, p), 1, p}, {quads_.FindAcross(g, m, n), 0, n}};
        for (const auto& cand : candidates) {
            const std::int32_t k = cand.k;
            // An edge on an open contour is left whole, since the repair would remove it.
            if (!IsSplitCandidate(g, k) || g_.IsOnOpenContour(s_, RealMidpoint(m, cand.end)) != 0) continue;
            const MergePolygon h = Hexagon(g, k);
            const std::int32_t c = PositionOf(h, a);
            if (h.count != 7 || c < 0) continue;
            const auto at = [&](std::int32_t i) { return s_.Node(h.At(i)); };
            const bool side1 = cand.side == 1;
            ARepair r;
            r.fresh[0] = MeshPoint{(s_.Node(m).x + s_.Node(cand.end).x) / 2.0,
                                   (s_.Node(m).y + s_.Node(cand.end).y) / 2.0, 0.0};
            r.freshCount = 1;
            const std::int32_t n1 = s_.nodeCount;
            const std::int32_t n2 = s_.nodeCount + 1;
            // The neighbour's own angle at the corner next to the shared edge's end decides the
            // pattern: if it is flat as well, one new node joined to both wide corners divides
            // them together; otherwise a second node is needed.
            const std::int32_t b = quadmesh::CornerAngle(s_, quads_.Nodes(k), h.At(side1 ? c + 4 : c + 2), -1);
            bool applies = false;
            if (b > quadmesh::kFlatCorner) {
                // Both branches make the same three quadrilaterals about the new node; they differ
                // in order and starting corner.
                if (side1) {
                    Quad(r, h.At(c), n1, h.At(c + 4), h.At(c + 5));
                    Quad(r, h.At(c), h.At(c + 1), h.At(c + 2), n1);
                    Quad(r, h.At(c + 2), h.At(c + 3), h.At(c + 4), n1);
                } else {
                    Quad(r, h.At(c), h.At(c + 1), h.At(c + 2), n1);
                    Quad(r, h.At(c + 2), h.At(c + 3), h.At(c + 4), n1);
                    Quad(r, h.At(c + 4), h.At(c + 5), h.At(c), n1);
                }
                // The score is truncated, so this admits largest angles below 181 degrees.
                applies = Score(r) <= 180;
            } else {
                // The second node is shifted from the first, into the neighbour, by a quarter of
                // the hexagon side that starts at the shared edge's end. A side running from x = 0
                // to x = 8 shifts it by 2.
                const MeshPoint from = at(side1 ? c + 5 : c + 1);
                const MeshPoint to = at(side1 ? c + 4 : c + 2);
                r.fresh[1] = MeshPoint{r.fresh[0].x + (to.x - from.x) / 4.0, r.fresh[0].y + (to.y - from.y) / 4.0, 0.0};
                r.freshCount = 2;
                // The two patterns mirror each other: the first node is joined to a and to c + 2
                // or c + 4, the second to c + 3 and the shared edge's end.
                if (side1) {
                    Quad(r, h.At(c), n1, n2, h.At(c + 5));
                    Quad(r, h.At(c), h.At(c + 1), h.At(c + 2), n1);
                    Quad(r, h.At(c + 2), h.At(c + 3), n2, n1);
                    Quad(r, h.At(c + 3), h.At(c + 4), h.At(c + 5), n2);
                } else {
                    Quad(r, h.At(c), h.At(c + 1), n2, n1);
                    Quad(r, h.At(c + 1), h.At(c + 2), h.At(c + 3), n2);
                    Quad(r, h.At(c + 3), h.At(c + 4), n1, n2);
                    Quad(r, h.At(c + 4), h.At(c + 5), h.At(c), n1);
                }
                // With two new nodes the result must be better than the present angle.
                applies = Score(r) < angle;
            }
            if (applies && !StraightAtFixedNode(r)) return Apply(r, g, k);
        }
        return 0;
    }

    // Replaces the two quadrilaterals at a by one. For a = 9 with (9,1,2,3) and (9,3,4,1), the
    // common neighbours are 1 and 3, the opposite corners 2 and 4, and the new quadrilateral is
    // (1,2,3,4). Node 9 stays in the node table with valence 0.
    void RemoveValenceTwoNode(std::int32_t a) {
        // A copy, because the table changes while the list is still needed.
        const std::vector<std::int32_t> held = quads_.QuadsAt(a);
        std::vector<std::int32_t> collected;
        std::int32_t opposite[2] = {-1, -1};
        for (std::size_t j = 0; j < held.size(); ++j) {
            const QuadNodes& q = quads_.Nodes(held[j]);
            const std::int32_t i = static_cast<std::int32_t>(std::find(q.node, q.node + 4, a) - q.node);
            for (const std::int32_t x : {q.node[(i + 1) % 4], q.node[(i + 3) % 4]}) {
                if (std::find(collected.begin(), collected.end(), x) == collected.end()) collected.push_back(x);
            }
            if (j < 2) opposite[j] = q.node[(i + 2) % 4];
        }
        // Only two quadrilaterals with the same two neighbours of a form a four-cornered outline,
        // and equal opposite corners would put one node twice into the result.
        if (held.size() != 2 || collected.size() != 2 || opposite[0] == opposite[1]) return;
        const std::int32_t s = collected[0];
        const std::int32_t t = collected[1];
        quads_.Add(s, opposite[0], t, opposite[1]);
        RemoveQuad(held[1]);
        RemoveQuad(held[0]);
        // In sum, s and t lose one quadrilateral each and the opposite corners keep their number.
        for (const std::int32_t x : {s, opposite[0], t, opposite[1]}) ++Valence(x);
    }

    // Removes one quadrilateral at a by drawing a and its diagonal node together at the
    // quadrilateral's centre. The diagonal node must be free and, with onlyThree, have valence 3
    // itself; otherwise the one of least valence below 10 is taken.
    void CollapseValenceThreeNode(std::int32_t a, bool onlyThree) {
        const std::vector<std::int32_t> held = quads_.QuadsAt(a);
        std::int32_t best = -1;
        std::int32_t target = -1;
        std::int32_t least = 10;
        for (const std::int32_t q : held) {
            const QuadNodes& nodes = quads_.Nodes(q);
            for (std::int32_t i = 0; i < 4; ++i) {
                if (nodes.node[i] != a) continue;
                const std::int32_t d = nodes.node[(i + 2) % 4];
                // With onlyThree the first match stands, since a later one would need a valence
                // below 3.
                if (!Free(d) || Valence(d) >= least || (onlyThree && Valence(d) != 3)) continue;
                best = q;
                target = d;
                least = Valence(d);
            }
        }
        if (best < 0) return;
        // A node that also shares another quadrilateral with a would end
        // twice in it.
        for (const std::int32_t q : held) {
            if (q == best) continue;
            const QuadNodes& nodes = quads_.Nodes(q);
            if (std::find(nodes.node, nodes.node + 4, target) != nodes.node + 4) return;
        }
        MeshPoint centre;
        for (const std::int32_t n : quads_.Nodes(best).node) {
            centre.x += s_.Node(n).x / 4.0;
            centre.y += s_.Node(n).y / 4.0;
        }
        // Every quadrilateral left at the target, and those that take it
        // in place of a, must stay convex with the target at the centre.
        const MeshPoint before = s_.Node(target);
        // The target is moved for trial, because the angle test reads positions from the node
        // table; a failed test puts it back.
        s_.Node(target).x = centre.x;
        s_.Node(target).y = centre.y;
        bool convex = true;
        for (const std::int32_t node : {a, target}) {
            for (const std::int32_t q : quads_.QuadsAt(node)) {
                // The quadrilateral between the two nodes is about to vanish, so its shape does
                // not matter.
                if (q == best) continue;
                std::int32_t corners[4];
                for (std::int32_t i = 0; i < 4; ++i) {
                    const std::int32_t n = quads_.Nodes(q).node[i];
                    // Corners at a are read as the target, which gives the shape after the
                    // collapse while the table is still unchanged.
                    corners[i] = n == a ? target : n;
                }
                convex = convex && quadmesh::QuadAngle(s_, corners) < 180.0F;
            }
        }
        if (!convex) {
            s_.Node(target).x = before.x;
            s_.Node(target).y = before.y;
            return;
        }
        // Must precede the renaming, or this quadrilateral would hold the target at two corners.
        RemoveQuad(best);
        for (const std::int32_t q : quads_.QuadsAt(a)) {
            for (std::int32_t i = 0; i < 4; ++i) {
                if (quads_.Nodes(q).node[i] == a) quads_.SetCorner(q, i, target);
            }
        }
        // Removing the quadrilateral has already taken one from each. Two nodes of valence 3
        // therefore give 2 + 2 = 4, and a is left without quadrilaterals.
        Valence(target) += Valence(a);
        Valence(a) = 0;
    }

    AQuendAMG& g_;
    AMGState& s_;
    AQuadTable& quads_;
    std::vector<std::int32_t>& valences_;
    // The pairing's kept edges (AMGState::keptEdges), when it knew them.
    std::unordered_set<std::uint64_t> kept_;
};

}  // namespace

std::int32_t quadmesh::CleanUpQuads(AQuendAMG& g, AMGState& s, AQuadTable& quads,
                                    std::vector<std::int32_t>& valences) {
    // Lists and sets here report lack of memory by throwing, the node table by a return value; the
    // caller sees kNoMemory for both. Repairs already applied are not undone.
    try {
        AQuadCleaner cleaner(g, s, quads, valences);
        return cleaner.Run();
    } catch (const std::bad_alloc&) {
        return AQuendAMG::kNoMemory;
    }
}
