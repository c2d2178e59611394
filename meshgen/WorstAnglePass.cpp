#include "meshgen/WorstAnglePass.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <queue>
#include <unordered_set>
#include <utility>

#include "geometry/Predicates.h"

namespace worstangle {

namespace {

constexpr double kDegrees = 57.29577951308232;
// A change must raise the worst measure around it by this much (degrees).
constexpr double kGain = 1e-6;
// The node search: eight directions, steps from this share of the mean
// distance to the node's neighbours, halved when no direction helps.
constexpr double kFirstStep = 0.2;
constexpr double kLastStep = 1e-4;
constexpr int kSearchSteps = 32;
// Work on at most this many elements per element that started below the
// goal, so that the pass ends whatever the mesh.
constexpr std::int64_t kWorkPerElement = 30;
// A quadrilateral's shortest edge over its longest, times this, is the
// tangent of its edge measure: 45 degrees at a tenth, below the goal
// shorter than that.
constexpr double kShortEdgeScale = 10.0;

const double kDirections[8][2] = {{1, 0},
                                  {0.7071067811865476, 0.7071067811865476},
                                  {0, 1},
                                  {-0.7071067811865476, 0.7071067811865476},
                                  {-1, 0},
                                  {-0.7071067811865476, -0.7071067811865476},
                                  {0, -1},
                                  {0.7071067811865476, -0.7071067811865476}};

int CornerCount(const Mesh& mesh, std::int32_t element) {
    return mesh.elements[static_cast<std::size_t>(element)][3] < 0 ? 3 : 4;
}

double Goal(const Mesh& mesh, std::int32_t element) {
    return CornerCount(mesh, element) == 3 ? kTriangleGoal : kQuadGoal;
}

// The angle at p between its neighbours in a counter-clockwise element,
// or its supplement when that is smaller: 0 for a straight corner, and
// below 0, by how far it is bent, for a reflex or turned one.
double CornerMeasure(const ARealPoint& previous, const ARealPoint& p, const ARealPoint& next) {
    const double ax = next.x - p.x;
    const double ay = next.y - p.y;
    const double bx = previous.x - p.x;
    const double by = previous.y - p.y;
    double angle = std::atan2(ax * by - ay * bx, ax * bx + ay * by) * kDegrees;
    if (angle < 0.0) angle += 360.0;
    return std::min(angle, 180.0 - angle);
}

// The element's measure with node `moved` (or none: -1) at `at`.
double MeasureWith(const Mesh& mesh, std::int32_t element, std::int32_t moved, const ARealPoint& at) {
    const auto& corners = mesh.elements[static_cast<std::size_t>(element)];
    const int n = CornerCount(mesh, element);
    ARealPoint p[4];
    for (int i = 0; i < n; ++i) {
        p[i] = corners[static_cast<std::size_t>(i)] == moved ? at : mesh.nodes[static_cast<std::size_t>(corners[static_cast<std::size_t>(i)])];
    }
    double worst = 180.0;
    for (int i = 0; i < n; ++i) worst = std::min(worst, CornerMeasure(p[(i + n - 1) % n], p[i], p[(i + 1) % n]));
    if (n == 3) return worst;
    // A quadrilateral that is no valid element, nearly straight at a corner
    // or with an edge nearly gone, measures nothing: no change may make
    // one.  Its edges count beside its corners, so that no node slides
    // onto another.
    if (!geo::IsValidQuadrilateral(std::array<ARealPoint, 4>{p[0], p[1], p[2], p[3]}, 1)) return std::min(worst, 0.0);
    double shortest = std::numeric_limits<double>::infinity();
    double longest = 0.0;
    for (int i = 0; i < 4; ++i) {
        const double length = std::hypot(p[(i + 1) % 4].x - p[i].x, p[(i + 1) % 4].y - p[i].y);
        shortest = std::min(shortest, length);
        longest = std::max(longest, length);
    }
    return std::min(worst, std::atan(kShortEdgeScale * shortest / longest) * kDegrees);
}

class Pass {
public:
    explicit Pass(Mesh& mesh) : mesh_(mesh), around_(mesh.nodes.size()) {
        for (const auto& line : mesh.lines) lines_.insert(Key(line[0], line[1]));
        for (std::size_t e = 0; e < mesh.elements.size(); ++e) {
            for (int i = 0; i < CornerCount(mesh, static_cast<std::int32_t>(e)); ++i) {
                around_[static_cast<std::size_t>(mesh.elements[e][static_cast<std::size_t>(i)])].push_back(
                    static_cast<std::int32_t>(e));
            }
        }
    }

    std::int32_t Run() {
        for (std::size_t e = 0; e < mesh_.elements.size(); ++e) Offer(static_cast<std::int32_t>(e));
        std::int64_t budget = kWorkPerElement * static_cast<std::int64_t>(queue_.size()) + 100;
        std::int32_t changes = 0;
        while (!queue_.empty() && budget > 0) {
            const auto [measure, element] = queue_.top();
            queue_.pop();
            if (Measure(mesh_, element) != measure) continue;  // changed since
            --budget;
            if (CornerCount(mesh_, element) == 3 ? Swap(element) : SwapQuad(element)) {
                ++changes;
                continue;
            }
            for (int i = 0; i < CornerCount(mesh_, element); ++i) {
                const std::int32_t node = mesh_.elements[static_cast<std::size_t>(element)][static_cast<std::size_t>(i)];
                if (mesh_.fixed[static_cast<std::size_t>(node)] == 0 && Move(node)) {
                    ++changes;
                    break;
                }
            }
        }
        return changes;
    }

private:
    static std::uint64_t Key(std::int32_t a, std::int32_t b) {
        const auto lo = static_cast<std::uint32_t>(std::min(a, b));
        const auto hi = static_cast<std::uint32_t>(std::max(a, b));
        return (static_cast<std::uint64_t>(hi) << 32) | lo;
    }

    // Whether the edge u-v must stay: between fixed nodes, and along a
    // drawn line or with no lines known.
    bool Kept(std::int32_t u, std::int32_t v) const {
        if (mesh_.fixed[static_cast<std::size_t>(u)] == 0 || mesh_.fixed[static_cast<std::size_t>(v)] == 0) return false;
        return !mesh_.linesKnown || lines_.count(Key(u, v)) != 0;
    }

    void Offer(std::int32_t element) {
        const double measure = Measure(mesh_, element);
        if (measure < Goal(mesh_, element)) queue_.emplace(measure, element);
    }

    // Swaps an edge of the triangle with the triangle beyond it when the
    // worse of the two rises.
    bool Swap(std::int32_t e) {
        auto& corners = mesh_.elements[static_cast<std::size_t>(e)];
        for (int i = 0; i < 3; ++i) {
            const std::int32_t u = corners[static_cast<std::size_t>(i)];
            const std::int32_t v = corners[static_cast<std::size_t>((i + 1) % 3)];
            const std::int32_t w = corners[static_cast<std::size_t>((i + 2) % 3)];
            if (Kept(u, v)) continue;
            // The triangle across u-v runs v, u, x.
            std::int32_t f = -1;
            std::int32_t x = -1;
            for (const std::int32_t g : around_[static_cast<std::size_t>(u)]) {
                if (g == e || CornerCount(mesh_, g) != 3) continue;
                const auto& other = mesh_.elements[static_cast<std::size_t>(g)];
                for (int k = 0; k < 3; ++k) {
                    if (other[static_cast<std::size_t>(k)] == v && other[static_cast<std::size_t>((k + 1) % 3)] == u) {
                        f = g;
                        x = other[static_cast<std::size_t>((k + 2) % 3)];
                    }
                }
            }
            if (f < 0 || x == w) continue;
            const double before = std::min(Measure(mesh_, e), Measure(mesh_, f));
            auto& across = mesh_.elements[static_cast<std::size_t>(f)];
            const auto keepE = corners;
            const auto keepF = across;
            corners = {u, x, w, -1};
            across = {x, v, w, -1};
            const double after = std::min(Measure(mesh_, e), Measure(mesh_, f));
            if (after > before + kGain) {
                Forget(u, f);
                Forget(v, e);
                around_[static_cast<std::size_t>(w)].push_back(f);
                around_[static_cast<std::size_t>(x)].push_back(e);
                Offer(e);
                Offer(f);
                return true;
            }
            corners = keepE;
            across = keepF;
        }
        return false;
    }

    // Joins the quadrilateral with one beyond an edge into a hexagon and
    // splits that along another main diagonal when the worse of the two
    // rises: the quadrilaterals' swap.
    bool SwapQuad(std::int32_t e) {
        auto& corners = mesh_.elements[static_cast<std::size_t>(e)];
        for (int i = 0; i < 4; ++i) {
            const std::int32_t u = corners[static_cast<std::size_t>(i)];
            const std::int32_t v = corners[static_cast<std::size_t>((i + 1) % 4)];
            if (Kept(u, v)) continue;
            // The quadrilateral across u-v runs v, u, c, d.
            std::int32_t f = -1;
            std::int32_t c = -1;
            std::int32_t d = -1;
            for (const std::int32_t g : around_[static_cast<std::size_t>(u)]) {
                if (g == e || CornerCount(mesh_, g) != 4) continue;
                const auto& other = mesh_.elements[static_cast<std::size_t>(g)];
                for (int k = 0; k < 4; ++k) {
                    if (other[static_cast<std::size_t>(k)] == v && other[static_cast<std::size_t>((k + 1) % 4)] == u) {
                        f = g;
                        c = other[static_cast<std::size_t>((k + 2) % 4)];
                        d = other[static_cast<std::size_t>((k + 3) % 4)];
                    }
                }
            }
            if (f < 0) continue;
            const std::int32_t a = corners[static_cast<std::size_t>((i + 2) % 4)];
            const std::int32_t b = corners[static_cast<std::size_t>((i + 3) % 4)];
            // The hexagon u, c, d, v, a, b; its other two main diagonals.
            const std::int32_t h[6] = {u, c, d, v, a, b};
            bool distinct = true;
            for (int p = 0; p < 6 && distinct; ++p) {
                for (int q = 0; q < p && distinct; ++q) distinct = h[p] != h[q];
            }
            if (!distinct) continue;
            auto& across = mesh_.elements[static_cast<std::size_t>(f)];
            const auto keepE = corners;
            const auto keepF = across;
            const double before = std::min(Measure(mesh_, e), Measure(mesh_, f));
            // A split that leaves a flat or turned element mends nothing.
            double best = std::max(before, 0.0) + kGain;
            int chosen = -1;
            for (const int j : {1, 2}) {
                corners = {h[j], h[j + 1], h[j + 2], h[j + 3]};
                across = {h[(j + 3) % 6], h[(j + 4) % 6], h[(j + 5) % 6], h[j]};
                const double after = std::min(Measure(mesh_, e), Measure(mesh_, f));
                if (after > best) {
                    best = after;
                    chosen = j;
                }
            }
            corners = keepE;
            across = keepF;
            const auto split = [&](int j) {
                for (const std::int32_t node : corners) Forget(node, e);
                for (const std::int32_t node : across) Forget(node, f);
                if (j == 0) {
                    corners = keepE;
                    across = keepF;
                } else {
                    corners = {h[j], h[j + 1], h[j + 2], h[j + 3]};
                    across = {h[(j + 3) % 6], h[(j + 4) % 6], h[(j + 5) % 6], h[j]};
                }
                for (const std::int32_t node : corners) around_[static_cast<std::size_t>(node)].push_back(e);
                for (const std::int32_t node : across) around_[static_cast<std::size_t>(node)].push_back(f);
            };
            if (chosen >= 0) {
                split(chosen);
                Offer(e);
                Offer(f);
                return true;
            }
            // A quadrilateral that is flat or turned may be mended only by a
            // split whose hexagon's free nodes then move: try each split
            // with its nodes moved, and keep it when the worst element
            // around the hexagon rises.
            if (before > 0.0) continue;
            // The hexagon's nodes and, one ring out, the nodes of the
            // elements around them may move; the elements around all of
            // them are judged.
            std::vector<std::int32_t> movable(h, h + 6);
            for (const std::int32_t node : h) {
                for (const std::int32_t g : around_[static_cast<std::size_t>(node)]) {
                    for (int k = 0; k < CornerCount(mesh_, g); ++k) {
                        movable.push_back(mesh_.elements[static_cast<std::size_t>(g)][static_cast<std::size_t>(k)]);
                    }
                }
            }
            std::sort(movable.begin() + 6, movable.end());
            movable.erase(std::unique(movable.begin() + 6, movable.end()), movable.end());
            std::vector<std::int32_t> touched;
            for (const std::int32_t node : movable) {
                for (const std::int32_t g : around_[static_cast<std::size_t>(node)]) touched.push_back(g);
            }
            std::sort(touched.begin(), touched.end());
            touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
            std::vector<double> measures;
            for (const std::int32_t g : touched) measures.push_back(Measure(mesh_, g));
            std::vector<ARealPoint> places;
            for (const std::int32_t node : movable) places.push_back(mesh_.nodes[static_cast<std::size_t>(node)]);
            for (const int j : {1, 2}) {
                split(j);
                for (int round = 0; round < 2; ++round) {
                    for (const std::int32_t node : movable) {
                        if (mesh_.fixed[static_cast<std::size_t>(node)] == 0) Move(node, false);
                    }
                }
                // The worst of the elements that changed, before and after.
                double was = 180.0;
                double now = 180.0;
                for (std::size_t k = 0; k < touched.size(); ++k) {
                    const double measure = Measure(mesh_, touched[k]);
                    if (measure == measures[k]) continue;
                    was = std::min(was, measures[k]);
                    now = std::min(now, measure);
                }
                if (now > std::max(was, 0.0) + kGain) {
                    for (const std::int32_t g : touched) Offer(g);
                    return true;
                }
                for (std::size_t k = 0; k < movable.size(); ++k) {
                    mesh_.nodes[static_cast<std::size_t>(movable[k])] = places[k];
                }
                split(0);
            }
        }
        return false;
    }

    void Forget(std::int32_t node, std::int32_t element) {
        auto& list = around_[static_cast<std::size_t>(node)];
        list.erase(std::remove(list.begin(), list.end(), element), list.end());
    }

    // Moves the node where the worst element around it is best, searching
    // eight directions with a shrinking step; only a rise counts.  With
    // `offer` the elements around it are queued again.
    bool Move(std::int32_t node, bool offer = true) {
        const std::vector<std::int32_t>& star = around_[static_cast<std::size_t>(node)];
        if (star.empty()) return false;
        const auto worstAt = [&](const ARealPoint& at) {
            double worst = 180.0;
            for (const std::int32_t e : star) worst = std::min(worst, MeasureWith(mesh_, e, node, at));
            return worst;
        };
        const ARealPoint start = mesh_.nodes[static_cast<std::size_t>(node)];
        double reach = 0.0;
        int neighbours = 0;
        for (const std::int32_t e : star) {
            for (int i = 0; i < CornerCount(mesh_, e); ++i) {
                const std::int32_t other = mesh_.elements[static_cast<std::size_t>(e)][static_cast<std::size_t>(i)];
                if (other == node) continue;
                const ARealPoint& p = mesh_.nodes[static_cast<std::size_t>(other)];
                reach += std::hypot(p.x - start.x, p.y - start.y);
                ++neighbours;
            }
        }
        if (neighbours == 0 || !(reach > 0.0)) return false;
        reach /= neighbours;
        const double before = worstAt(start);
        double best = before;
        ARealPoint at = start;
        double step = kFirstStep * reach;
        for (int k = 0; k < kSearchSteps && step > kLastStep * reach; ++k) {
            ARealPoint found = at;
            for (const auto& direction : kDirections) {
                const ARealPoint trial{at.x + step * direction[0], at.y + step * direction[1]};
                const double worst = worstAt(trial);
                if (worst > best + kGain) {
                    best = worst;
                    found = trial;
                }
            }
            if (found.x == at.x && found.y == at.y) {
                step /= 2.0;
            } else {
                at = found;
            }
        }
        if (!(best > before + kGain)) return false;
        mesh_.nodes[static_cast<std::size_t>(node)] = at;
        if (offer) {
            for (const std::int32_t e : star) Offer(e);
        }
        return true;
    }

    Mesh& mesh_;
    std::unordered_set<std::uint64_t> lines_;
    std::vector<std::vector<std::int32_t>> around_;
    using Entry = std::pair<double, std::int32_t>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue_;
};

}  // namespace

double Measure(const Mesh& mesh, std::int32_t element) { return MeasureWith(mesh, element, -1, ARealPoint{}); }

std::int32_t Raise(Mesh& mesh) { return Pass(mesh).Run(); }

}  // namespace worstangle
