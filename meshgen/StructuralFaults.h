// The faults that make a mesh no mesh of its domain, found in one pass over
// the mesh as it is held (meshvalidity::StructuralFaults on a mesh of index
// lists, generatedmesh::FirstFault on a layer's elements), and the indexes
// by place that the checks share.
//
// A mesh whose elements are each valid, whose every edge lies in at most
// two elements that meet it from its two sides, and whose boundary edges
// meet only at their ends and wind once around the mesh, covers every point
// at most once: the number of elements over a point is the winding of the
// boundary around it.  So overlaps are found from the boundary alone, and
// only the domain's own contours, wells and slits are indexed, each only
// where the domain has some.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "geometry/ARealPoint.h"
#include "geometry/Predicates.h"
#include "meshgen/MeshValidity.h"

namespace meshvalidity::detail {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// A slit crosses an element when a piece of it lies this share of the
// local size inside the element.
constexpr double kCrossingShare = 1e-6;
// A well is a node when one lies this share of the local size from it.
constexpr double kWellShare = 1e-6;
// How far outside its domain a node of a mesh may lie at least, as a share
// of the longest edge at it, where no size asked for is known.
constexpr double kStructuralShare = 0.25;

struct Box {
    double x0 = kInfinity;
    double y0 = kInfinity;
    double x1 = -kInfinity;
    double y1 = -kInfinity;
    void Widen(const ARealPoint& p) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    void Widen(const Box& b) {
        x0 = std::min(x0, b.x0);
        y0 = std::min(y0, b.y0);
        x1 = std::max(x1, b.x1);
        y1 = std::max(y1, b.y1);
    }
    Box Grown(double r) const { return {x0 - r, y0 - r, x1 + r, y1 + r}; }
    bool Empty() const { return !(x1 >= x0 && y1 >= y0); }
    double Span() const { return Empty() ? 0.0 : std::max(x1 - x0, y1 - y0); }
};

inline Box BoxOf(const ARealPoint& a, const ARealPoint& b) {
    Box box;
    box.Widen(a);
    box.Widen(b);
    return box;
}

inline Box BoxOf(const std::vector<ARealPoint>& points) {
    Box box;
    for (const ARealPoint& p : points) box.Widen(p);
    return box;
}

inline double Cross(const ARealPoint& a, const ARealPoint& b, const ARealPoint& c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

inline double Distance(const ARealPoint& a, const ARealPoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }

inline double SegmentDistance(const ARealPoint& p, const ARealPoint& a, const ARealPoint& b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double l2 = dx * dx + dy * dy;
    const double t = l2 > 0.0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / l2, 0.0, 1.0) : 0.0;
    return Distance(p, {a.x + t * dx, a.y + t * dy});
}

inline std::string Where(const ARealPoint& p) {
    std::ostringstream text;
    text.precision(10);
    text << "(" << p.x << ", " << p.y << ")";
    return text.str();
}

inline int Orientation(const ARealPoint& a, const ARealPoint& b, const ARealPoint& c) {
    return geo::OrientationSign(a.x, a.y, b.x, b.y, c.x, c.y);
}

// Whether the closed segments a-b and c-d have a point in common.
inline bool SegmentsMeet(const ARealPoint& a, const ARealPoint& b, const ARealPoint& c, const ARealPoint& d) {
    const int o1 = Orientation(a, b, c);
    const int o2 = Orientation(a, b, d);
    const int o3 = Orientation(c, d, a);
    const int o4 = Orientation(c, d, b);
    if (o1 == 0 && o2 == 0) {
        // On one line: whether their boxes meet.
        return std::max(std::min(a.x, b.x), std::min(c.x, d.x)) <= std::min(std::max(a.x, b.x), std::max(c.x, d.x)) &&
               std::max(std::min(a.y, b.y), std::min(c.y, d.y)) <= std::min(std::max(a.y, b.y), std::max(c.y, d.y));
    }
    return o1 * o2 <= 0 && o3 * o4 <= 0;
}

// How deep the piece of the segment a-b inside the convex element of n
// counter-clockwise corners lies in it: the distance of the piece's middle
// to the element's edges (0 when no piece lies inside), and that middle.
inline double PieceInside(const ARealPoint* corners, int n, const ARealPoint& a, const ARealPoint& b,
                          ARealPoint& middle) {
    double t0 = 0.0;
    double t1 = 1.0;
    for (int k = 0; k < n && t0 < t1; ++k) {
        const ARealPoint& p = corners[k];
        const ARealPoint& q = corners[(k + 1) % n];
        const double da = Cross(p, q, a);
        const double db = Cross(p, q, b);
        if (da < 0.0 && db < 0.0) t1 = -1.0;
        if (da < 0.0 && db >= 0.0) t0 = std::max(t0, da / (da - db));
        if (da >= 0.0 && db < 0.0) t1 = std::min(t1, da / (da - db));
    }
    if (!(t1 > t0)) return 0.0;
    const double t = (t0 + t1) / 2.0;
    middle = {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
    double inside = kInfinity;
    for (int k = 0; k < n; ++k) inside = std::min(inside, SegmentDistance(middle, corners[k], corners[(k + 1) % n]));
    return inside;
}

// Items by the cells of a uniform grid their boxes meet, packed in one
// list: each item's box is counted first, then placed, in the same order.
class PackedGrid {
public:
    PackedGrid(const Box& extent, std::size_t items) : extent_(extent) {
        const double width = std::max(extent.x1 - extent.x0, 1e-300);
        const double height = std::max(extent.y1 - extent.y0, 1e-300);
        const double cells = std::clamp(static_cast<double>(items) / 2.0, 1.0, 4.0e6);
        // About `cells` square cells, also over a thin extent.
        side_ = std::max(std::sqrt(width * height / cells), std::max(width, height) / cells);
        if (!(side_ > 0.0)) side_ = std::max(width, height);
        columns_ = static_cast<std::int32_t>(std::min(width / side_ + 1.0, 4.0e6));
        rows_ = static_cast<std::int32_t>(std::min(height / side_ + 1.0, 4.0e6));
        while (static_cast<double>(columns_) * rows_ > 8.0e6) {
            side_ *= 2.0;
            columns_ = static_cast<std::int32_t>(width / side_ + 1.0);
            rows_ = static_cast<std::int32_t>(height / side_ + 1.0);
        }
        first_.assign(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_) + 1, 0);
    }
    void Count(const Box& box) {
        Visit(box, [this](std::size_t cell) { ++first_[cell + 1]; });
    }
    // After every item is counted: room for each.
    void Seal() {
        for (std::size_t i = 1; i < first_.size(); ++i) first_[i] += first_[i - 1];
        items_.assign(static_cast<std::size_t>(first_.back()), 0);
        filled_.assign(first_.begin(), first_.end() - 1);
    }
    void Place(std::int32_t item, const Box& box) {
        Visit(box, [&](std::size_t cell) { items_[static_cast<std::size_t>(filled_[cell]++)] = item; });
    }
    // Calls f with each item whose box may meet the box; an item can come
    // more than once.
    template <class F>
    void ForItems(const Box& box, F&& f) const {
        const_cast<PackedGrid*>(this)->Visit(box, [&](std::size_t cell) {
            for (std::int32_t i = first_[cell]; i < first_[cell + 1]; ++i) f(items_[static_cast<std::size_t>(i)]);
        });
    }
    // Whether the point lies in the grid's extent, its edges included.
    bool Covers(const ARealPoint& p) const {
        return p.x >= extent_.x0 && p.x <= extent_.x1 && p.y >= extent_.y0 && p.y <= extent_.y1;
    }
    std::int32_t Column(double x) const {
        return static_cast<std::int32_t>(std::clamp(std::floor((x - extent_.x0) / side_), 0.0, double(columns_ - 1)));
    }
    std::int32_t Row(double y) const {
        return static_cast<std::int32_t>(std::clamp(std::floor((y - extent_.y0) / side_), 0.0, double(rows_ - 1)));
    }
    std::int32_t Columns() const { return columns_; }
    std::int32_t Rows() const { return rows_; }
    // Calls f with each item of the cell.
    template <class F>
    void ForCell(std::int32_t column, std::int32_t row, F&& f) const {
        const std::size_t cell = static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) + column;
        for (std::int32_t i = first_[cell]; i < first_[cell + 1]; ++i) f(items_[static_cast<std::size_t>(i)]);
    }

private:
    template <class F>
    void Visit(const Box& box, F&& f) {
        if (box.Empty()) return;
        const std::int32_t i0 = Column(box.x0);
        const std::int32_t i1 = Column(box.x1);
        const std::int32_t j0 = Row(box.y0);
        const std::int32_t j1 = Row(box.y1);
        for (std::int32_t j = j0; j <= j1; ++j) {
            for (std::int32_t i = i0; i <= i1; ++i) {
                f(static_cast<std::size_t>(j) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(i));
            }
        }
    }

    Box extent_;
    double side_ = 1.0;
    std::int32_t columns_ = 1;
    std::int32_t rows_ = 1;
    std::vector<std::int32_t> first_;
    std::vector<std::int32_t> items_;
    std::vector<std::int32_t> filled_;
};

// Segments by place: the nearest one to a point, and how often they wind
// around it.
class SegmentIndex {
public:
    using Segment = std::pair<ARealPoint, ARealPoint>;

    explicit SegmentIndex(std::vector<Segment> segments) : segments_(std::move(segments)), grid_(Extent(), segments_.size()) {
        for (const Segment& s : segments_) grid_.Count(BoxOf(s.first, s.second));
        grid_.Seal();
        for (std::size_t i = 0; i < segments_.size(); ++i) {
            grid_.Place(static_cast<std::int32_t>(i), BoxOf(segments_[i].first, segments_[i].second));
        }
    }
    const std::vector<Segment>& Segments() const { return segments_; }
    const PackedGrid& Grid() const { return grid_; }
    // The distance to the nearest segment within the reach, else infinity.
    double Nearest(const ARealPoint& p, double reach) const {
        double best = kInfinity;
        Box box;
        box.Widen(p);
        grid_.ForItems(box.Grown(reach), [&](std::int32_t i) {
            const Segment& s = segments_[static_cast<std::size_t>(i)];
            best = std::min(best, SegmentDistance(p, s.first, s.second));
        });
        return best <= reach ? best : kInfinity;
    }
    // How many more times the segments wind counter-clockwise than
    // clockwise around the point: the signed crossings of a ray from it to
    // the right, or upwards where the grid has fewer rows than columns (the
    // shorter walk through its cells); each crossing counted in the cell
    // that holds it.
    int Winding(const ARealPoint& p) const {
        if (!grid_.Covers(p)) return 0;
        int winding = 0;
        if (grid_.Rows() < grid_.Columns()) {
            const std::int32_t column = grid_.Column(p.x);
            for (std::int32_t row = grid_.Row(p.y); row < grid_.Rows(); ++row) {
                grid_.ForCell(column, row, [&](std::int32_t i) {
                    const auto& [a, b] = segments_[static_cast<std::size_t>(i)];
                    if ((a.x > p.x) == (b.x > p.x)) return;
                    const double y = a.y + (b.y - a.y) * (p.x - a.x) / (b.x - a.x);
                    if (y > p.y && grid_.Row(y) == row) winding += b.x < a.x ? 1 : -1;
                });
            }
            return winding;
        }
        const std::int32_t row = grid_.Row(p.y);
        for (std::int32_t column = grid_.Column(p.x); column < grid_.Columns(); ++column) {
            grid_.ForCell(column, row, [&](std::int32_t i) {
                const auto& [a, b] = segments_[static_cast<std::size_t>(i)];
                if ((a.y > p.y) == (b.y > p.y)) return;
                const double x = a.x + (b.x - a.x) * (p.y - a.y) / (b.y - a.y);
                if (x > p.x && grid_.Column(x) == column) winding += b.y > a.y ? 1 : -1;
            });
        }
        return winding;
    }
    // Whether a ring of the segments holds the point.
    bool Holds(const ARealPoint& p) const { return Winding(p) % 2 != 0; }

    // How many more times the segments wind counter-clockwise than
    // clockwise around the points just left of the segment a-b beside a:
    // those a vanishing step from a in the direction of b turned a
    // vanishing angle counter-clockwise.  Decided by the exact signs of
    // orientations and scalar products of the coordinates held, whatever
    // their magnitude: no point is placed.  A ray runs from there to the
    // right (upwards where the grid has fewer rows than columns, read in
    // the frame turned a quarter clockwise, where it runs to the right);
    // each segment is met in the first cell of the walk that holds it.
    int WindingBeside(const ARealPoint& a, const ARealPoint& b) const {
        const bool upwards = grid_.Rows() < grid_.Columns();
        const auto frame = [upwards](const ARealPoint& p) { return upwards ? ARealPoint{p.y, -p.x} : p; };
        const ARealPoint fa = frame(a);
        const ARealPoint fb = frame(b);
        // The sign of the turned direction's y: a point of height fa.y
        // lies above the ray exactly when the direction turns down.
        const int rising = fb.y != fa.y ? (fb.y > fa.y ? 1 : -1) : (fb.x > fa.x ? 1 : -1);
        const auto above = [&](const ARealPoint& v) { return v.y > fa.y || (v.y == fa.y && rising < 0); };
        int winding = 0;
        const auto cross = [&](std::int32_t i) {
            const ARealPoint p = frame(segments_[static_cast<std::size_t>(i)].first);
            const ARealPoint q = frame(segments_[static_cast<std::size_t>(i)].second);
            const bool pAbove = above(p);
            if (pAbove == above(q)) return;
            const ARealPoint& lo = pAbove ? q : p;
            const ARealPoint& hi = pAbove ? p : q;
            // Whether the points lie left of the segment run upwards, so
            // that the ray to the right meets it: by a itself, else (a on
            // its line) by the turned direction, that is by b, else by the
            // way b lies along it.
            int side = geo::OrientationSign(lo.x, lo.y, hi.x, hi.y, fa.x, fa.y);
            if (side == 0) side = geo::OrientationSign(lo.x, lo.y, hi.x, hi.y, fb.x, fb.y);
            if (side == 0) {
                const ARealPoint& from = lo == fa ? lo : hi;
                const ARealPoint& to = lo == fa ? hi : lo;
                side = (lo == fa ? 1 : -1) * geo::DotProductSign(from.x, from.y, to.x, to.y, fb.x, fb.y);
            }
            if (side > 0) winding += pAbove ? -1 : 1;
        };
        if (upwards) {
            const std::int32_t column = grid_.Column(a.x);
            for (std::int32_t row = grid_.Row(a.y); row < grid_.Rows(); ++row) {
                grid_.ForCell(column, row, [&](std::int32_t i) {
                    const auto& [p, q] = segments_[static_cast<std::size_t>(i)];
                    if (std::max(grid_.Row(std::min(p.y, q.y)), grid_.Row(a.y)) == row) cross(i);
                });
            }
        } else {
            const std::int32_t row = grid_.Row(a.y);
            for (std::int32_t column = grid_.Column(a.x); column < grid_.Columns(); ++column) {
                grid_.ForCell(column, row, [&](std::int32_t i) {
                    const auto& [p, q] = segments_[static_cast<std::size_t>(i)];
                    if (std::max(grid_.Column(std::min(p.x, q.x)), grid_.Column(a.x)) == column) cross(i);
                });
            }
        }
        return winding;
    }

private:
    Box Extent() const {
        Box box;
        for (const Segment& s : segments_) {
            box.Widen(s.first);
            box.Widen(s.second);
        }
        return box;
    }

    std::vector<Segment> segments_;
    PackedGrid grid_;
};

inline std::vector<SegmentIndex::Segment> SegmentsOf(const std::vector<ARealPoint>& points) {
    std::vector<SegmentIndex::Segment> segments;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) segments.emplace_back(points[i], points[i + 1]);
    return segments;
}

class FaultList {
public:
    explicit FaultList(std::size_t most) : most_(most) {}
    bool Full() const { return faults_.size() >= most_; }
    bool Empty() const { return faults_.empty(); }
    void Add(const std::string& fault) {
        if (!Full()) faults_.push_back(fault);
    }
    std::vector<std::string> Take() { return std::move(faults_); }

private:
    std::size_t most_;
    std::vector<std::string> faults_;
};

// The element's corners (at most four) and where it lies: the mean of its
// corners.
template <class View>
ARealPoint Centre(const View& mesh, typename View::Element e) {
    ARealPoint centre{0.0, 0.0};
    int counted = 0;
    for (int k = 0; k < mesh.CornerCount(e) && k < 4; ++k) {
        const auto node = mesh.Corner(e, k);
        if (!mesh.Valid(node)) continue;
        centre.x += mesh.At(node).x;
        centre.y += mesh.At(node).y;
        ++counted;
    }
    if (counted > 0) {
        centre.x /= counted;
        centre.y /= counted;
    }
    return centre;
}

// What is wrong with the element by itself, or an empty text: repeated or
// missing corners, a triangle turned over or flat, a quadrilateral that is
// no valid element (geo::IsValidQuadrilateral).  Named by its place.
template <class View>
std::string ElementFault(const View& mesh, typename View::Element e) {
    const int n = mesh.CornerCount(e);
    bool distinct = n == 3 || n == 4;
    for (int i = 0; i < n && distinct; ++i) {
        distinct = mesh.Valid(mesh.Corner(e, i));
        for (int j = 0; j < i && distinct; ++j) distinct = mesh.Corner(e, i) != mesh.Corner(e, j);
    }
    if (!distinct) {
        return "the element at " + Where(Centre(mesh, e)) + " has no " + std::to_string(n == 4 ? 4 : 3) +
               " distinct nodes";
    }
    if (n == 3) {
        const std::array<ARealPoint, 3> c{mesh.At(mesh.Corner(e, 0)), mesh.At(mesh.Corner(e, 1)), mesh.At(mesh.Corner(e, 2))};
        if (geo::TurnsStrictly(c, 1)) return std::string();
        return "the triangle at " + Where(Centre(mesh, e)) + " is inverted or flat";
    }
    const std::array<ARealPoint, 4> c{mesh.At(mesh.Corner(e, 0)), mesh.At(mesh.Corner(e, 1)), mesh.At(mesh.Corner(e, 2)),
                                      mesh.At(mesh.Corner(e, 3))};
    if (geo::IsValidQuadrilateral(c, 1)) return std::string();
    return "the quadrilateral at " + Where(Centre(mesh, e)) +
           " is not convex, straight at a corner or collapsed along an edge";
}

// The structural faults of the mesh (MeshValidity.h, StructuralFaults).
// View reads the mesh as it is held: its Element and Node handles,
// ForEachElement, CornerCount, Corner, Valid (a corner that is a node),
// At (a node's position), ForElementsAt (every element with the node as a
// corner) and ForEachNode (each node once).
template <class View>
std::vector<std::string> FindStructuralFaults(const View& mesh, const Domain& domain, double outsideSlack,
                                              std::size_t most) {
    using Element = typename View::Element;
    using Node = typename View::Node;
    FaultList faults(most);

    // The elements one by one.
    mesh.ForEachElement([&](Element e) {
        if (faults.Full()) return;
        const std::string fault = ElementFault(mesh, e);
        if (!fault.empty()) faults.Add(fault);
    });
    if (!faults.Empty()) return faults.Take();

    // Node by node, its fan of elements: every edge from the node lies in
    // at most two elements, which meet it from its two sides (the element
    // with the edge running out of the node, and the one with it running
    // in); an edge out of the node that no element runs in is the
    // boundary's.  The node lies inside the outline and outside the
    // islands, by a quarter of its longest edge and the slack, and holds
    // the wells at it.
    struct BoundaryEdge {
        Node a;
        Node b;
    };
    struct FanCorner {
        Element element;
        Node next;
        Node previous;
    };
    std::vector<BoundaryEdge> boundary;
    std::vector<FanCorner> fan;
    FaultList placeFaults(most);
    std::vector<const std::vector<ARealPoint>*> closed{&domain.outline};
    for (const auto& island : domain.islands) closed.push_back(&island);
    std::vector<SegmentIndex> rings;
    rings.reserve(closed.size());
    for (const auto* ring : closed) rings.emplace_back(SegmentsOf(*ring));
    // The wells by place, when there are any.
    std::vector<char> held(domain.wells.size(), 0);
    std::optional<PackedGrid> wells;
    if (!domain.wells.empty()) {
        wells.emplace(BoxOf(domain.wells), domain.wells.size());
        for (const ARealPoint& well : domain.wells) wells->Count(BoxOf(well, well));
        wells->Seal();
        for (std::size_t w = 0; w < domain.wells.size(); ++w) {
            wells->Place(static_cast<std::int32_t>(w), BoxOf(domain.wells[w], domain.wells[w]));
        }
    }
    mesh.ForEachNode([&](Node node) {
        if (faults.Full()) return;
        const ARealPoint& p = mesh.At(node);
        fan.clear();
        double longestSquared = 0.0;
        mesh.ForElementsAt(node, [&](Element e) {
            const int n = mesh.CornerCount(e);
            for (int k = 0; k < n; ++k) {
                if (mesh.Corner(e, k) != node) continue;
                const Node next = mesh.Corner(e, (k + 1) % n);
                const Node previous = mesh.Corner(e, (k + n - 1) % n);
                fan.push_back({e, next, previous});
                for (const Node other : {next, previous}) {
                    const double dx = mesh.At(other).x - p.x;
                    const double dy = mesh.At(other).y - p.y;
                    longestSquared = std::max(longestSquared, dx * dx + dy * dy);
                }
            }
        });
        for (std::size_t i = 0; i < fan.size(); ++i) {
            int in = 0;
            const FanCorner* twin = nullptr;
            for (std::size_t j = 0; j < fan.size(); ++j) {
                if (j == i) continue;
                if (fan[j].previous == fan[i].next) ++in;
                if (j > i && fan[j].next == fan[i].next) twin = &fan[j];
            }
            if (twin != nullptr) {
                faults.Add("the elements at " + Where(Centre(mesh, fan[i].element)) + " and " +
                           Where(Centre(mesh, twin->element)) + " overlap: the edge " + Where(p) + " - " +
                           Where(mesh.At(fan[i].next)) + " runs the same way in both");
            } else if (in > 1) {
                faults.Add("the edge " + Where(p) + " - " + Where(mesh.At(fan[i].next)) + " lies in more than two elements");
            } else if (in == 0) {
                boundary.push_back({node, fan[i].next});
            }
        }
        const double local = std::sqrt(longestSquared);
        for (std::size_t c = 0; c < closed.size() && !placeFaults.Full(); ++c) {
            if (closed[c]->size() < 4) continue;  // no ring: nothing lies inside or outside it
            const bool inside = rings[c].Holds(p);
            if (inside == (c == 0)) continue;  // inside the outline, outside an island
            const double reach = std::max(kStructuralShare * local, outsideSlack);
            // Most such nodes lie on the ring, within the reach.
            if (rings[c].Nearest(p, reach) <= reach) continue;
            const double away = rings[c].Nearest(p, std::max(1e3 * local, 2.0 * reach));
            if (away <= reach) continue;
            placeFaults.Add("the node at " + Where(p) +
                            (c == 0 ? " lies outside the outline" : " lies inside island " + std::to_string(c)) + ", " +
                            std::to_string(local > 0.0 ? away / local : kInfinity) + " of its longest edge from it");
            break;
        }
        if (!wells) return;
        const double reach = kWellShare * local;
        Box near;
        near.Widen(p);
        wells->ForItems(near.Grown(reach), [&](std::int32_t w) {
            if (Distance(p, domain.wells[static_cast<std::size_t>(w)]) <= reach) held[static_cast<std::size_t>(w)] = 1;
        });
    });
    if (!faults.Empty()) return faults.Take();

    // The boundary's edges meet only at their ends.
    std::vector<SegmentIndex::Segment> segments;
    segments.reserve(boundary.size());
    for (const BoundaryEdge& edge : boundary) segments.emplace_back(mesh.At(edge.a), mesh.At(edge.b));
    const SegmentIndex onBoundary(std::move(segments));
    for (std::size_t i = 0; i < boundary.size() && !faults.Full(); ++i) {
        const BoundaryEdge& first = boundary[i];
        const ARealPoint& a = mesh.At(first.a);
        const ARealPoint& b = mesh.At(first.b);
        bool met = false;
        onBoundary.Grid().ForItems(BoxOf(a, b), [&](std::int32_t j) {
            if (met || static_cast<std::size_t>(j) <= i) return;
            const BoundaryEdge& second = boundary[static_cast<std::size_t>(j)];
            const ARealPoint& c = mesh.At(second.a);
            const ARealPoint& d = mesh.At(second.b);
            Node shared{};
            const ARealPoint* p = nullptr;
            const ARealPoint* q = nullptr;
            if (first.a == second.a || first.a == second.b) {
                shared = first.a;
                p = &b;
                q = first.a == second.a ? &d : &c;
            } else if (first.b == second.a || first.b == second.b) {
                shared = first.b;
                p = &a;
                q = first.b == second.a ? &d : &c;
            }
            if (p == nullptr) {
                met = SegmentsMeet(a, b, c, d);
            } else {
                // Two edges from one node overlap when they leave it the same way.
                const ARealPoint& s = mesh.At(shared);
                met = Orientation(s, *p, *q) == 0 && geo::DotProductSign(s.x, s.y, p->x, p->y, q->x, q->y) > 0;
            }
        });
        if (met) faults.Add("the mesh's boundary meets itself near " + Where(a) + ": elements lie over each other there");
    }
    if (!faults.Empty()) return faults.Take();

    // The boundary winds once around the points just inside the element
    // beside each of its edges: the elements there lie over no others.
    // Along a run of edges through nodes where the boundary passes once,
    // the points beside them lie in one piece of the plane, so one edge of
    // the run answers for it; where the boundary leaves a node by more
    // than one edge, a run ends, and each edge leaving there starts one.
    {
        std::vector<std::int32_t> byStart(boundary.size());
        for (std::size_t i = 0; i < boundary.size(); ++i) byStart[i] = static_cast<std::int32_t>(i);
        const auto startLess = [&](std::int32_t u, std::int32_t v) {
            return std::less<Node>{}(boundary[static_cast<std::size_t>(u)].a, boundary[static_cast<std::size_t>(v)].a);
        };
        std::sort(byStart.begin(), byStart.end(), startLess);
        std::vector<char> walked(boundary.size(), 0);
        for (std::size_t i = 0; i < boundary.size() && !faults.Full(); ++i) {
            if (walked[i] != 0) continue;
            const BoundaryEdge& edge = boundary[i];
            const ARealPoint& a = mesh.At(edge.a);
            if (onBoundary.WindingBeside(a, mesh.At(edge.b)) != 1) {
                faults.Add("elements lie over each other near " + Where(a));
            }
            // The rest of the run, so that it is sampled once.
            for (std::size_t at = i; walked[at] == 0;) {
                walked[at] = 1;
                const Node end = boundary[at].b;
                const auto first =
                    std::lower_bound(byStart.begin(), byStart.end(), end, [&](std::int32_t u, const Node& key) {
                        return std::less<Node>{}(boundary[static_cast<std::size_t>(u)].a, key);
                    });
                const auto last = std::upper_bound(first, byStart.end(), end, [&](const Node& key, std::int32_t v) {
                    return std::less<Node>{}(key, boundary[static_cast<std::size_t>(v)].a);
                });
                if (last - first == 1) at = static_cast<std::size_t>(*first);
            }
        }
    }
    if (!faults.Empty()) return faults.Take();

    // Then the nodes' places and the wells.
    for (const std::string& fault : placeFaults.Take()) faults.Add(fault);
    for (std::size_t w = 0; w < domain.wells.size(); ++w) {
        if (held[w] == 0) faults.Add("the well at " + Where(domain.wells[w]) + " is no node");
    }

    // Slits cross no element.
    if (!domain.slits.empty() && !faults.Full()) {
        std::vector<SegmentIndex::Segment> pieces;
        for (const auto& slit : domain.slits) {
            const auto own = SegmentsOf(slit);
            pieces.insert(pieces.end(), own.begin(), own.end());
        }
        const SegmentIndex slits(std::move(pieces));
        mesh.ForEachElement([&](Element e) {
            if (faults.Full()) return;
            const int n = mesh.CornerCount(e);
            std::array<ARealPoint, 4> corners;
            Box box;
            double longest = 0.0;
            for (int k = 0; k < n; ++k) {
                corners[static_cast<std::size_t>(k)] = mesh.At(mesh.Corner(e, k));
                box.Widen(corners[static_cast<std::size_t>(k)]);
            }
            for (int k = 0; k < n; ++k) {
                longest = std::max(longest, Distance(corners[static_cast<std::size_t>(k)], corners[static_cast<std::size_t>((k + 1) % n)]));
            }
            bool crossed = false;
            slits.Grid().ForItems(box, [&](std::int32_t i) {
                if (crossed) return;
                const auto& [a, b] = slits.Segments()[static_cast<std::size_t>(i)];
                ARealPoint middle;
                crossed = PieceInside(corners.data(), n, a, b, middle) > kCrossingShare * longest;
            });
            if (crossed) {
                faults.Add(std::string("a slit crosses the ") + (n == 3 ? "triangle" : "quadrilateral") + " at " +
                           Where(Centre(mesh, e)));
            }
        });
    }
    return faults.Take();
}

}  // namespace meshvalidity::detail
