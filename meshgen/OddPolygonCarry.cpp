#include "meshgen/OddPolygonCarry.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <deque>
#include <map>
#include <queue>
#include <set>
#include <utility>

#include "meshgen/AQuadTable.h"
#include "meshgen/AQuendAMG.h"
#include "meshgen/FrontGeometry.h"

namespace quadmesh {
namespace {

// Clockwise corners, the first not repeated.
using Poly = std::vector<std::int32_t>;

// What a quadrilateral made on the way may look like: its largest corner at
// most, its smallest at least (degrees); with `freeStraight`, a corner at a
// free node may be as large as a straight one, for smoothing to move it.
// The searches start strict and loosen only where no path is found: the
// last takes a polygon whose free nodes lie on one of its sides, as the
// midpoints of an edge split twice, where none of the others finds a way.
struct Shape {
    float largest;
    float smallest;
    bool freeStraight;
};
// The largest corner of any quadrilateral made: straight, within the
// rounding of its angle.
constexpr float kLargestStraight = 180.5F;
constexpr Shape kShapes[] = {
    {150.0F, 30.0F, false}, {165.0F, 15.0F, false}, {175.0F, 5.0F, false}, {175.0F, 5.0F, true}};
// The most odd polygons one search looks at before it gives up.
constexpr std::size_t kMostStates = 20000;
// Distance to a way out outweighs the length of the path so far.
constexpr std::int64_t kDepthWeight = 1000;
constexpr std::int32_t kFar = 1 << 20;

// One step of a path: the odd polygon after it, the quadrilateral it took
// in and those it made.
struct Step {
    std::int32_t parent = -1;
    Poly odd;
    std::int32_t taken = -1;
    std::vector<QuadNodes> made;
    std::int32_t partner = -1;  // the odd polygon a final step joined
};

// A node a path may make at the midpoint of an edge: its position and
// whether it stays on the edge.
struct PlannedNode {
    MeshPoint at;
    bool stays = false;
};

enum class Across { Boundary, Blocked, Quad, Odd };

class ACarrySearch {
public:
    ACarrySearch(AMGState& s, AQuadTable& quads, const std::vector<Poly>& odd, const std::vector<char>& done,
                 std::size_t self, const EdgeSplitRule& rule, Shape shape)
        : s_(s), quads_(quads), odd_(odd), done_(done), self_(self), rule_(rule), shape_(shape),
          base_(s.nodeCount) {}

    // Whether a path out was found for the odd polygon.  The odd
    // polygons nearest a way out (in quadrilaterals to cross) are tried
    // first, the shorter path on a tie.
    bool Find() {
        MeasureExits();
        steps_.clear();
        seen_.insert(Key(odd_[self_]));
        Push(-1, odd_[self_], -1, {});
        while (!open_.empty() && steps_.size() < kMostStates) {
            const std::int32_t i = open_.top().second;
            open_.pop();
            if (Expand(i)) return true;
        }
        return false;
    }

    // Makes the path found: the quadrilaterals taken in are removed, the
    // nodes and quadrilaterals made are added.  False when a node cannot
    // be made; `partner` is the odd polygon joined at the end, or -1.
    bool Apply(std::int32_t& partner) {
        std::vector<std::int32_t> path;
        for (std::int32_t i = end_; i >= 0; i = steps_[static_cast<std::size_t>(i)].parent) path.push_back(i);
        std::reverse(path.begin(), path.end());
        std::map<std::int32_t, std::int32_t> real;
        const auto node = [&](std::int32_t n) {
            if (n < base_) return n;
            const auto found = real.find(n);
            if (found != real.end()) return found->second;
            const PlannedNode& p = planned_[static_cast<std::size_t>(n - base_)];
            const std::int32_t added = AddNodeAt(s_, p.at.x, p.at.y);
            if (added >= 0 && p.stays) s_.nodeFlags.At<std::int32_t>(added) |= kSplitNode;
            real[n] = added;
            return added;
        };
        for (const std::int32_t i : path) {
            const Step& step = steps_[static_cast<std::size_t>(i)];
            if (step.taken >= 0) quads_.Remove(step.taken);
            for (const QuadNodes& q : step.made) {
                std::int32_t corner[4];
                for (std::int32_t k = 0; k < 4; ++k) {
                    corner[k] = node(q.node[k]);
                    if (corner[k] < 0) return false;
                }
                quads_.Add(corner[0], corner[1], corner[2], corner[3]);
            }
        }
        partner = steps_[static_cast<std::size_t>(end_)].partner;
        return true;
    }

private:
    const MeshPoint& Point(std::int32_t n) const {
        return n < base_ ? s_.Node(n) : planned_[static_cast<std::size_t>(n - base_)].at;
    }
    bool Fixed(std::int32_t n) const {
        if (n >= base_) return planned_[static_cast<std::size_t>(n - base_)].stays;
        return !IsFreeNode(s_, n) || (s_.nodeFlags.At<std::int32_t>(n) & kSplitNode) != 0;
    }

    static std::vector<std::int32_t> Key(const Poly& p) {
        std::vector<std::int32_t> k(p);
        std::sort(k.begin(), k.end());
        return k;
    }

    // The planned midpoint of a-b (one per edge).
    std::int32_t Midpoint(std::int32_t a, std::int32_t b, bool stays) {
        const auto key = std::minmax(a, b);
        const auto found = midpoints_.find(key);
        if (found != midpoints_.end()) return found->second;
        const MeshPoint& pa = Point(a);
        const MeshPoint& pb = Point(b);
        planned_.push_back(PlannedNode{MeshPoint{(pa.x + pb.x) / 2.0, (pa.y + pb.y) / 2.0, 0.0}, stays});
        const auto n = static_cast<std::int32_t>(base_ + planned_.size() - 1);
        midpoints_[key] = n;
        return n;
    }

    static bool HasEdge(const std::int32_t* corners, std::size_t n, std::int32_t a, std::int32_t b) {
        for (std::size_t i = 0; i < n; ++i) {
            const std::int32_t x = corners[i];
            const std::int32_t y = corners[(i + 1) % n];
            if ((x == a && y == b) || (x == b && y == a)) return true;
        }
        return false;
    }

    double Area2(const Poly& p) const {
        double sum = 0.0;
        for (std::size_t i = 0; i < p.size(); ++i) {
            const MeshPoint& u = Point(p[i]);
            const MeshPoint& v = Point(p[(i + 1) % p.size()]);
            sum += u.x * v.y - v.x * u.y;
        }
        return sum;
    }
    static double Cross(const MeshPoint& o, const MeshPoint& a, const MeshPoint& b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    }
    bool SegmentsMeet(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) const {
        const MeshPoint& pa = Point(a);
        const MeshPoint& pb = Point(b);
        const MeshPoint& pc = Point(c);
        const MeshPoint& pd = Point(d);
        const double d1 = Cross(pa, pb, pc);
        const double d2 = Cross(pa, pb, pd);
        const double d3 = Cross(pc, pd, pa);
        const double d4 = Cross(pc, pd, pb);
        return !((d1 > 0.0 && d2 > 0.0) || (d1 < 0.0 && d2 < 0.0) || (d3 > 0.0 && d4 > 0.0) || (d3 < 0.0 && d4 < 0.0));
    }
    // A simple clockwise polygon of distinct corners with some area.
    bool IsSoundPolygon(const Poly& p) const {
        const std::size_t n = p.size();
        for (std::size_t i = 0; i < n; ++i) {
            for (std::size_t j = 0; j < i; ++j) {
                if (p[i] == p[j]) return false;
            }
        }
        double extent = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            const MeshPoint& u = Point(p[i]);
            const MeshPoint& v = Point(p[(i + 1) % n]);
            extent = std::max(extent, std::hypot(v.x - u.x, v.y - u.y));
        }
        // Clockwise with the local y up: a negative area.
        if (!(Area2(p) < -1e-6 * extent * extent)) return false;
        for (std::size_t i = 0; i < n; ++i) {
            for (std::size_t j = i + 2; j < n; ++j) {
                if (i == 0 && j == n - 1) continue;
                if (SegmentsMeet(p[i], p[(i + 1) % n], p[j], p[(j + 1) % n])) return false;
            }
        }
        return true;
    }
    float Largest(const QuadNodes& q) const {
        return QuadAngle(Point(q.node[0]), Point(q.node[1]), Point(q.node[2]), Point(q.node[3]));
    }
    bool IsGoodQuad(const QuadNodes& q) const {
        for (std::int32_t i = 0; i < 4; ++i) {
            for (std::int32_t j = 0; j < i; ++j) {
                if (q.node[i] == q.node[j]) return false;
            }
        }
        const MeshPoint& a = Point(q.node[0]);
        const MeshPoint& b = Point(q.node[1]);
        const MeshPoint& c = Point(q.node[2]);
        const MeshPoint& d = Point(q.node[3]);
        const float largest = QuadAngle(a, b, c, d);
        if (largest > kLargestStraight || QuadAngle(a, b, c, d, true) < shape_.smallest) return false;
        if (largest <= shape_.largest) return true;
        if (!shape_.freeStraight) return false;
        // Every corner above the limit at a node smoothing moves: the
        // inner angle of a clockwise corner is the sweep from the corner
        // before it to the one after it.
        for (std::int32_t i = 0; i < 4; ++i) {
            if (!Fixed(q.node[i])) continue;
            const MeshPoint& v = Point(q.node[i]);
            const MeshPoint& previous = Point(q.node[(i + 3) % 4]);
            const MeshPoint& next = Point(q.node[(i + 1) % 4]);
            if (frontgeometry::SweepAngle(v.x, v.y, previous.x, previous.y, next.x, next.y) > shape_.largest) {
                return false;
            }
        }
        return true;
    }
    static QuadNodes Quad(const Poly& p, std::size_t i) {
        QuadNodes q;
        for (std::size_t k = 0; k < 4; ++k) q.node[k] = p[(i + k) % p.size()];
        return q;
    }
    // The better split of a hexagon into two quadrilaterals along a main
    // diagonal (the one whose larger corner is smaller), none when neither
    // is good.
    std::vector<QuadNodes> SplitHexagon(const Poly& h) const {
        std::vector<QuadNodes> best;
        float bestAngle = 1e10F;
        for (std::size_t i = 0; i < 3; ++i) {
            const QuadNodes q1 = Quad(h, i);
            const QuadNodes q2 = Quad(h, i + 3);
            if (!IsGoodQuad(q1) || !IsGoodQuad(q2)) continue;
            const float worst = std::max(Largest(q1), Largest(q2));
            if (worst < bestAngle) {
                bestAngle = worst;
                best = {q1, q2};
            }
        }
        return best;
    }

    // p and the polygon across its edge a-b (p runs from a to b) as one
    // polygon; empty when the two share more than that edge.
    static Poly Join(const Poly& p, const std::int32_t* other, std::size_t n, std::int32_t a, std::int32_t b) {
        std::size_t j = 0;
        while (j < n && other[j] != a) ++j;
        if (j == n) return {};
        Poly between;
        if (other[(j + n - 1) % n] == b) {
            // The other runs from b to a, as it should: its way from a
            // round to b.
            for (std::size_t k = 1; k + 1 < n; ++k) between.push_back(other[(j + k) % n]);
        } else if (other[(j + 1) % n] == b) {
            for (std::size_t k = 1; k + 1 < n; ++k) between.push_back(other[(j + n - k) % n]);
        } else {
            return {};
        }
        Poly joined;
        for (std::size_t i = 0; i < p.size(); ++i) {
            joined.push_back(p[i]);
            if (p[i] == a && p[(i + 1) % p.size()] == b) joined.insert(joined.end(), between.begin(), between.end());
        }
        return joined;
    }

    // What lies across the edge a-b of the odd polygon of step i: a
    // quadrilateral of the table not yet taken in (`found`), another odd
    // polygon (`found`), something made on the path, or nothing.
    Across Look(std::int32_t i, std::int32_t a, std::int32_t b, std::int32_t& found) const {
        std::set<std::int32_t> taken;
        for (std::int32_t k = i; k >= 0; k = steps_[static_cast<std::size_t>(k)].parent) {
            const Step& step = steps_[static_cast<std::size_t>(k)];
            if (step.taken >= 0) taken.insert(step.taken);
            for (const QuadNodes& q : step.made) {
                if (HasEdge(q.node, 4, a, b)) return Across::Blocked;
            }
        }
        for (std::size_t j = 0; j < odd_.size(); ++j) {
            if (j == self_ || done_[j] != 0) continue;
            if (HasEdge(odd_[j].data(), odd_[j].size(), a, b)) {
                found = static_cast<std::int32_t>(j);
                return Across::Odd;
            }
        }
        if (a >= base_ || b >= base_) return Across::Blocked;
        for (const std::int32_t q : quads_.QuadsAt(a)) {
            if (!quads_.IsLive(q) || taken.count(q) != 0) continue;
            if (HasEdge(quads_.Nodes(q).node, 4, a, b)) {
                found = q;
                return Across::Quad;
            }
        }
        // An edge split before: its part at a lies along it.
        const MeshPoint& pa = Point(a);
        const MeshPoint& pb = Point(b);
        const double length = std::hypot(pb.x - pa.x, pb.y - pa.y);
        for (const std::int32_t q : quads_.QuadsAt(a)) {
            if (!quads_.IsLive(q) || taken.count(q) != 0) continue;
            const QuadNodes& nodes = quads_.Nodes(q);
            for (std::int32_t c = 0; c < 4; ++c) {
                if (nodes.node[c] != a) continue;
                for (const std::int32_t n : {nodes.node[(c + 1) % 4], nodes.node[(c + 3) % 4]}) {
                    const MeshPoint& pn = Point(n);
                    const double along = ((pn.x - pa.x) * (pb.x - pa.x) + (pn.y - pa.y) * (pb.y - pa.y)) / length;
                    if (along > 0.0 && along < length && std::abs(Cross(pa, pb, pn)) / length < 1e-9 * length) {
                        return Across::Blocked;
                    }
                }
            }
        }
        return Across::Boundary;
    }

    // The quadrilateral across edge c of q (-1 when none).
    std::int32_t QuadAcross(std::int32_t q, std::int32_t c) const {
        const QuadNodes& nodes = quads_.Nodes(q);
        const std::int32_t a = nodes.node[c];
        const std::int32_t b = nodes.node[(c + 1) % 4];
        for (const std::int32_t other : quads_.QuadsAt(a)) {
            if (other != q && quads_.IsLive(other) && HasEdge(quads_.Nodes(other).node, 4, a, b)) return other;
        }
        return -1;
    }
    // Per quadrilateral, how many quadrilaterals lie between it and a way
    // out: one with an edge on the boundary or on another odd polygon.
    void MeasureExits() {
        exitDistance_.assign(static_cast<std::size_t>(quads_.End()), -1);
        std::deque<std::int32_t> queue;
        for (std::int32_t q = 0; q < quads_.End(); ++q) {
            if (!quads_.IsLive(q)) continue;
            for (std::int32_t c = 0; c < 4; ++c) {
                if (QuadAcross(q, c) >= 0) continue;
                const QuadNodes& nodes = quads_.Nodes(q);
                const Poly& self = odd_[self_];
                if (HasEdge(self.data(), self.size(), nodes.node[c], nodes.node[(c + 1) % 4])) continue;
                exitDistance_[static_cast<std::size_t>(q)] = 0;
                queue.push_back(q);
                break;
            }
        }
        while (!queue.empty()) {
            const std::int32_t q = queue.front();
            queue.pop_front();
            for (std::int32_t c = 0; c < 4; ++c) {
                const std::int32_t other = QuadAcross(q, c);
                if (other < 0 || exitDistance_[static_cast<std::size_t>(other)] >= 0) continue;
                exitDistance_[static_cast<std::size_t>(other)] = exitDistance_[static_cast<std::size_t>(q)] + 1;
                queue.push_back(other);
            }
        }
    }
    // How far the odd polygon of step i is from a way out.
    std::int32_t ExitDistance(std::int32_t i) const {
        const Poly& p = steps_[static_cast<std::size_t>(i)].odd;
        std::int32_t best = kFar;
        for (std::size_t e = 0; e < p.size(); ++e) {
            std::int32_t found = -1;
            const Across across = Look(i, p[e], p[(e + 1) % p.size()], found);
            if (across == Across::Boundary || across == Across::Odd) best = std::min(best, 0);
            if (across == Across::Quad) {
                const std::int32_t d = exitDistance_[static_cast<std::size_t>(found)];
                if (d >= 0) best = std::min(best, d + 1);
            }
        }
        return best;
    }

    void Push(std::int32_t parent, Poly odd, std::int32_t taken, std::vector<QuadNodes> made) {
        if (parent >= 0 && !seen_.insert(Key(odd)).second) return;
        const std::int32_t depth = parent < 0 ? 0 : depths_[static_cast<std::size_t>(parent)] + 1;
        steps_.push_back(Step{parent, std::move(odd), taken, std::move(made), -1});
        const auto i = static_cast<std::int32_t>(steps_.size()) - 1;
        depths_.push_back(depth);
        open_.push({-(static_cast<std::int64_t>(ExitDistance(i)) * kDepthWeight + depth), i});
    }
    bool Finish(std::int32_t parent, std::int32_t taken, std::vector<QuadNodes> made, std::int32_t partner) {
        steps_.push_back(Step{parent, {}, taken, std::move(made), partner});
        depths_.push_back(0);
        end_ = static_cast<std::int32_t>(steps_.size()) - 1;
        return true;
    }

    // Tries every way on from the odd polygon of step i: true once a way
    // out is found (the last step).
    bool Expand(std::int32_t i) {
        const Poly p = steps_[static_cast<std::size_t>(i)].odd;
        const std::size_t n = p.size();
        for (std::size_t e = 0; e < n; ++e) {
            const std::int32_t a = p[e];
            const std::int32_t b = p[(e + 1) % n];
            std::int32_t found = -1;
            const Across across = Look(i, a, b, found);
            if (across == Across::Blocked) continue;
            // An edge along a line between regions (a slit, a contour) is
            // never joined across, which would lay a quadrilateral over
            // the line: it can only be split, its node staying on it.
            const bool stays = a < base_ && b < base_ ? Fixed(a) && Fixed(b) && rule_(a, b) : Fixed(a) && Fixed(b);
            if (across == Across::Odd) {
                if (stays) continue;
                const Poly& other = odd_[static_cast<std::size_t>(found)];
                const Poly joined = Join(p, other.data(), other.size(), a, b);
                if (joined.size() == 4 && IsSoundPolygon(joined) && IsGoodQuad(Quad(joined, 0))) {
                    return Finish(i, -1, {Quad(joined, 0)}, found);
                }
                if (joined.size() == 6 && IsSoundPolygon(joined)) {
                    std::vector<QuadNodes> made = SplitHexagon(joined);
                    if (!made.empty()) return Finish(i, -1, std::move(made), found);
                }
                continue;
            }
            if (across == Across::Boundary) {
                if (n != 5) continue;
                Poly h(p);
                h.insert(h.begin() + static_cast<std::ptrdiff_t>(e) + 1, Midpoint(a, b, true));
                std::vector<QuadNodes> made = SplitHexagon(h);
                if (!made.empty()) return Finish(i, -1, std::move(made), -1);
                continue;
            }
            const QuadNodes& q = quads_.Nodes(found);
            if (n == 3) {
                Poly joined = Join(p, q.node, 4, a, b);
                if (!stays && joined.size() == 5 && IsSoundPolygon(joined)) Push(i, std::move(joined), found, {});
                continue;
            }
            // A heptagon of the two, cut into a quadrilateral and a
            // pentagon.
            const Poly joined = stays ? Poly() : Join(p, q.node, 4, a, b);
            if (joined.size() == 7 && IsSoundPolygon(joined)) {
                for (std::size_t k = 0; k < 7; ++k) {
                    const QuadNodes made = Quad(joined, k);
                    if (!IsGoodQuad(made)) continue;
                    Poly rest;
                    for (std::size_t r = 3; r <= 7; ++r) rest.push_back(joined[(k + r) % 7]);
                    if (IsSoundPolygon(rest)) Push(i, std::move(rest), found, {made});
                }
            }
            // The shared edge split: the pentagon and the new node make
            // two quadrilaterals, the quadrilateral across and the node the
            // next pentagon.
            const std::int32_t m = Midpoint(a, b, stays);
            Poly h(p);
            h.insert(h.begin() + static_cast<std::ptrdiff_t>(e) + 1, m);
            std::vector<QuadNodes> made = SplitHexagon(h);
            if (made.empty()) continue;
            // q runs from b to a along the edge: with m between them it is
            // the next pentagon.
            std::size_t j = 0;
            while (j < 4 && q.node[j] != b) ++j;
            if (j == 4 || q.node[(j + 1) % 4] != a) continue;
            Poly next{a, q.node[(j + 2) % 4], q.node[(j + 3) % 4], b, m};
            if (IsSoundPolygon(next)) Push(i, std::move(next), found, std::move(made));
        }
        if (n == 5) {
            // The pentagon alone, cut into a quadrilateral and a triangle.
            for (std::size_t k = 0; k < 5; ++k) {
                const QuadNodes made = Quad(p, k);
                if (!IsGoodQuad(made)) continue;
                Poly rest{p[(k + 3) % 5], p[(k + 4) % 5], p[k]};
                if (IsSoundPolygon(rest)) Push(i, std::move(rest), -1, {made});
            }
        }
        return false;
    }

    AMGState& s_;
    AQuadTable& quads_;
    const std::vector<Poly>& odd_;
    const std::vector<char>& done_;
    std::size_t self_;
    const EdgeSplitRule& rule_;
    Shape shape_;
    std::int32_t base_;
    std::vector<Step> steps_;
    std::set<std::vector<std::int32_t>> seen_;
    std::vector<PlannedNode> planned_;
    std::map<std::pair<std::int32_t, std::int32_t>, std::int32_t> midpoints_;
    std::int32_t end_ = -1;
    std::vector<std::int32_t> depths_;
    std::vector<std::int32_t> exitDistance_;
    // Steps still to expand, nearest a way out first.
    std::priority_queue<std::pair<std::int64_t, std::int32_t>> open_;
};

}  // namespace

std::int32_t CarryOddPolygons(AMGState& s, AQuadTable& quads, std::vector<MergePolygon>& odd,
                              const EdgeSplitRule& staysOnEdge) {
    std::vector<Poly> polygons;
    for (const MergePolygon& p : odd) polygons.emplace_back(p.node, p.node + p.Corners());
    std::vector<char> done(polygons.size(), 0);
    for (std::size_t i = 0; i < polygons.size(); ++i) {
        if (done[i] != 0) continue;
        bool carried = false;
        for (const Shape& shape : kShapes) {
            ACarrySearch search(s, quads, polygons, done, i, staysOnEdge, shape);
            if (!search.Find()) continue;
            std::int32_t partner = -1;
            if (!search.Apply(partner)) return AQuendAMG::kNoMemory;
            done[i] = 1;
            if (partner >= 0) done[static_cast<std::size_t>(partner)] = 1;
            carried = true;
            break;
        }
        if (!carried) break;
    }
    std::vector<MergePolygon> left;
    for (std::size_t i = 0; i < odd.size(); ++i) {
        if (done[i] == 0) left.push_back(odd[i]);
    }
    odd = std::move(left);
    return odd.empty() ? AQuendAMG::kDone : AQuendAMG::kCannotMesh;
}

}  // namespace quadmesh
