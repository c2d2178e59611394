#include "meshgen/MeshValidity.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>
#include <unordered_map>
#include <utility>

#include "geometry/AMesh.h"
#include "geometry/Predicates.h"
#include "meshgen/FrontGeometry.h"

namespace meshvalidity {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// Two elements overlap when they share more than this share of an edge's
// length along every axis that could part them.
constexpr double kOverlapShare = 1e-9;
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
    Box Grown(double r) const { return {x0 - r, y0 - r, x1 + r, y1 + r}; }
    bool Empty() const { return !(x1 >= x0 && y1 >= y0); }
};

double Cross(const ARealPoint& a, const ARealPoint& b, const ARealPoint& c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

double Distance(const ARealPoint& a, const ARealPoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }

ARealPoint NearestOn(const ARealPoint& p, const ARealPoint& a, const ARealPoint& b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double l2 = dx * dx + dy * dy;
    const double t = l2 > 0.0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / l2, 0.0, 1.0) : 0.0;
    return {a.x + t * dx, a.y + t * dy};
}

double SegmentDistance(const ARealPoint& p, const ARealPoint& a, const ARealPoint& b) {
    return Distance(p, NearestOn(p, a, b));
}

std::string Where(const ARealPoint& p) {
    std::ostringstream text;
    text.precision(10);
    text << "(" << p.x << ", " << p.y << ")";
    return text.str();
}

// A uniform grid of buckets over boxes of items.
class BucketGrid {
public:
    BucketGrid(const Box& extent, std::size_t items) : extent_(extent) {
        const double width = std::max(extent.x1 - extent.x0, 1e-300);
        const double height = std::max(extent.y1 - extent.y0, 1e-300);
        const double cells = std::clamp(static_cast<double>(items) / 2.0, 1.0, 4.0e6);
        side_ = std::sqrt(width * height / cells);
        if (!(side_ > 0.0)) side_ = std::max(width, height);
        columns_ = static_cast<std::int32_t>(std::min(width / side_ + 1.0, 4.0e6));
        rows_ = static_cast<std::int32_t>(std::min(height / side_ + 1.0, 4.0e6));
        while (static_cast<double>(columns_) * rows_ > 8.0e6) {
            side_ *= 2.0;
            columns_ = static_cast<std::int32_t>(width / side_ + 1.0);
            rows_ = static_cast<std::int32_t>(height / side_ + 1.0);
        }
        buckets_.resize(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_));
    }
    // Whether the point lies in the grid's extent, its edges included.
    bool Covers(const ARealPoint& p) const {
        return p.x >= extent_.x0 && p.x <= extent_.x1 && p.y >= extent_.y0 && p.y <= extent_.y1;
    }
    void Add(std::int32_t item, const Box& box) {
        Visit(box, [&](std::vector<std::int32_t>& bucket) { bucket.push_back(item); });
    }
    // Calls f with each item whose box may meet the box; an item can come
    // more than once.
    template <class F>
    void ForItems(const Box& box, F&& f) const {
        const_cast<BucketGrid*>(this)->Visit(box, [&](std::vector<std::int32_t>& bucket) {
            for (const std::int32_t item : bucket) f(item);
        });
    }
    std::int32_t Column(double x) const {
        return static_cast<std::int32_t>(std::clamp(std::floor((x - extent_.x0) / side_), 0.0, double(columns_ - 1)));
    }
    std::int32_t Row(double y) const {
        return static_cast<std::int32_t>(std::clamp(std::floor((y - extent_.y0) / side_), 0.0, double(rows_ - 1)));
    }
    std::int32_t Columns() const { return columns_; }
    const std::vector<std::int32_t>& Bucket(std::int32_t column, std::int32_t row) const {
        return buckets_[static_cast<std::size_t>(row) * columns_ + column];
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
            for (std::int32_t i = i0; i <= i1; ++i) f(buckets_[static_cast<std::size_t>(j) * columns_ + i]);
        }
    }

    Box extent_;
    double side_ = 1.0;
    std::int32_t columns_ = 1;
    std::int32_t rows_ = 1;
    std::vector<std::vector<std::int32_t>> buckets_;
};

// Segments by place: the nearest one to a point, and whether a closed ring
// of them holds the point.
class SegmentIndex {
public:
    SegmentIndex(std::vector<std::pair<ARealPoint, ARealPoint>> segments, const Box& extent)
        : segments_(std::move(segments)), grid_(extent, segments_.size()) {
        for (std::size_t i = 0; i < segments_.size(); ++i) {
            Box box;
            box.Widen(segments_[i].first);
            box.Widen(segments_[i].second);
            grid_.Add(static_cast<std::int32_t>(i), box);
        }
    }
    // The distance to the nearest segment within the reach, else infinity.
    double Nearest(const ARealPoint& p, double reach) const {
        double best = kInfinity;
        Box box;
        box.Widen(p);
        grid_.ForItems(box.Grown(reach), [&](std::int32_t i) {
            const auto& [a, b] = segments_[static_cast<std::size_t>(i)];
            best = std::min(best, SegmentDistance(p, a, b));
        });
        return best <= reach ? best : kInfinity;
    }
    // Whether a horizontal ray to the right of the point crosses the
    // segments an odd number of times; each crossing counted in the bucket
    // that holds it.
    bool Holds(const ARealPoint& p) const {
        // Nothing outside the ring's box is inside it.
        if (!grid_.Covers(p)) return false;
        bool inside = false;
        const std::int32_t row = grid_.Row(p.y);
        for (std::int32_t column = grid_.Column(p.x); column < grid_.Columns(); ++column) {
            for (const std::int32_t i : grid_.Bucket(column, row)) {
                const auto& [a, b] = segments_[static_cast<std::size_t>(i)];
                if ((a.y > p.y) == (b.y > p.y)) continue;
                const double x = a.x + (b.x - a.x) * (p.y - a.y) / (b.y - a.y);
                if (x > p.x && grid_.Column(x) == column) inside = !inside;
            }
        }
        return inside;
    }

private:
    std::vector<std::pair<ARealPoint, ARealPoint>> segments_;
    BucketGrid grid_;
};

std::vector<std::pair<ARealPoint, ARealPoint>> SegmentsOf(const std::vector<ARealPoint>& points) {
    std::vector<std::pair<ARealPoint, ARealPoint>> segments;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) segments.emplace_back(points[i], points[i + 1]);
    return segments;
}

Box BoxOf(const std::vector<ARealPoint>& points) {
    Box box;
    for (const ARealPoint& p : points) box.Widen(p);
    return box;
}

// The corners of an element (at most four), without an allocation.
class CornerList {
public:
    std::size_t size() const { return count_; }
    const ARealPoint& operator[](std::size_t i) const { return corners_[i]; }
    void push_back(const ARealPoint& p) { corners_[count_++] = p; }
    const ARealPoint* begin() const { return corners_; }
    const ARealPoint* end() const { return corners_ + count_; }

private:
    ARealPoint corners_[4];
    std::size_t count_ = 0;
};

CornerList Corners(const Mesh& mesh, const std::vector<std::int32_t>& element) {
    CornerList corners;
    for (std::size_t k = 0; k < element.size() && k < 4; ++k) {
        corners.push_back(mesh.nodes[static_cast<std::size_t>(element[k])]);
    }
    return corners;
}

// Whether two convex counter-clockwise polygons share inner points: no
// edge of either parts them.
bool Overlap(const CornerList& a, const CornerList& b) {
    for (const CornerList* polygon : {&a, &b}) {
        const std::size_t n = polygon->size();
        for (std::size_t i = 0; i < n; ++i) {
            const ARealPoint& p = (*polygon)[i];
            const ARealPoint& q = (*polygon)[(i + 1) % n];
            const double length = Distance(p, q);
            if (!(length > 0.0)) continue;
            // Signed distances to the left of the edge: a's and b's ranges.
            const auto range = [&](const CornerList& points) {
                double lo = kInfinity;
                double hi = -kInfinity;
                for (const ARealPoint& r : points) {
                    const double d = Cross(p, q, r) / length;
                    lo = std::min(lo, d);
                    hi = std::max(hi, d);
                }
                return std::make_pair(lo, hi);
            };
            const auto [alo, ahi] = range(a);
            const auto [blo, bhi] = range(b);
            if (std::min(ahi, bhi) - std::max(alo, blo) <= kOverlapShare * length) return false;
        }
    }
    return true;
}

class FaultList {
public:
    explicit FaultList(std::size_t most) : most_(most) {}
    bool Full() const { return faults_.size() >= most_; }
    void Add(const std::string& fault) {
        if (!Full()) faults_.push_back(fault);
    }
    std::vector<std::string> Take() { return std::move(faults_); }

private:
    std::size_t most_;
    std::vector<std::string> faults_;
};

}  // namespace

Mesh FromMesh(const AMesh& source) {
    Mesh mesh;
    std::unordered_map<const ANode*, std::int32_t> index;
    mesh.nodes.reserve(static_cast<std::size_t>(source.NodeCount()));
    for (std::int32_t i = 0; i < source.NodeCount(); ++i) {
        const ANode* node = source.GetNode(i);
        index.emplace(node, static_cast<std::int32_t>(mesh.nodes.size()));
        mesh.nodes.push_back(node->Position());
    }
    mesh.elements.reserve(static_cast<std::size_t>(source.ElementCount()));
    for (std::int32_t e = 0; e < source.ElementCount(); ++e) {
        const AElement* element = source.GetElement(e);
        std::vector<std::int32_t> corners;
        for (std::int16_t k = 0; k < element->NodeCount(); ++k) {
            const auto it = index.find(element->GetNode(k));
            corners.push_back(it != index.end() ? it->second : -1);
        }
        mesh.elements.push_back(std::move(corners));
    }
    return mesh;
}

Mesh FromElements(const std::vector<const AElement*>& elements) {
    Mesh mesh;
    std::unordered_map<const ANode*, std::int32_t> index;
    mesh.elements.reserve(elements.size());
    for (const AElement* element : elements) {
        std::vector<std::int32_t> corners;
        for (std::int16_t k = 0; k < element->NodeCount(); ++k) {
            const ANode* node = element->GetNode(k);
            const auto [at, fresh] = index.emplace(node, static_cast<std::int32_t>(mesh.nodes.size()));
            if (fresh) mesh.nodes.push_back(node->Position());
            corners.push_back(at->second);
        }
        mesh.elements.push_back(std::move(corners));
    }
    return mesh;
}

std::vector<std::string> StructuralFaults(const Mesh& mesh, const Domain& domain, double outsideSlack,
                                          std::size_t most) {
    // Per node the longest edge at it.
    std::vector<double> longest(mesh.nodes.size(), 0.0);
    const auto valid = [&mesh](std::int32_t i) { return i >= 0 && static_cast<std::size_t>(i) < mesh.nodes.size(); };
    for (const std::vector<std::int32_t>& element : mesh.elements) {
        const std::size_t n = element.size();
        for (std::size_t k = 0; k < n; ++k) {
            const std::int32_t a = element[k];
            const std::int32_t b = element[(k + 1) % n];
            if (!valid(a) || !valid(b)) continue;
            const auto ia = static_cast<std::size_t>(a);
            const auto ib = static_cast<std::size_t>(b);
            const double d = Distance(mesh.nodes[ia], mesh.nodes[ib]);
            longest[ia] = std::max(longest[ia], d);
            longest[ib] = std::max(longest[ib], d);
        }
    }
    Box extent = BoxOf(domain.outline);
    for (const ARealPoint& p : mesh.nodes) extent.Widen(p);
    BucketGrid nodes(extent, mesh.nodes.size());
    for (std::size_t i = 0; i < mesh.nodes.size(); ++i) {
        Box box;
        box.Widen(mesh.nodes[i]);
        nodes.Add(static_cast<std::int32_t>(i), box);
    }
    const double span = std::max(extent.x1 - extent.x0, extent.y1 - extent.y0);
    // The longest edge at the nearest node, looked for in a box that grows
    // until it holds one; the extent's span when the mesh has no node.
    const auto local = [&](const ARealPoint& p, int) {
        if (mesh.nodes.empty()) return span;
        double reach = span / std::sqrt(static_cast<double>(mesh.nodes.size()));
        while (true) {
            Box box;
            box.Widen(p);
            std::int32_t nearest = -1;
            double best = kInfinity;
            nodes.ForItems(box.Grown(reach), [&](std::int32_t i) {
                const double d = Distance(p, mesh.nodes[static_cast<std::size_t>(i)]);
                if (d < best) {
                    best = d;
                    nearest = i;
                }
            });
            // A node nearer than the one found lies within the box.
            const bool sure = nearest >= 0 && best <= reach;
            if (sure || !(reach < 2.0 * span)) {
                return nearest >= 0 ? std::max(longest[static_cast<std::size_t>(nearest)], 1e-300) : span;
            }
            reach *= 2.0;
        }
    };
    Limits limits;
    limits.size = local;
    limits.boundaryShare = kStructuralShare;
    limits.outsideSlack = outsideSlack;
    limits.shape = false;
    return Faults(mesh, domain, limits, most);
}

std::vector<std::string> Faults(const Mesh& mesh, const Domain& domain, const Limits& limits, std::size_t most) {
    FaultList faults(most);
    const auto size = [&limits](const ARealPoint& p, int contour) { return limits.size ? limits.size(p, contour) : 1.0; };
    const auto nodeCount = static_cast<std::int32_t>(mesh.nodes.size());

    // Elements: corners, area, convexity.
    Box extent = BoxOf(domain.outline);
    for (const ARealPoint& p : mesh.nodes) extent.Widen(p);
    std::vector<bool> usable(mesh.elements.size(), false);
    for (std::size_t e = 0; e < mesh.elements.size() && !faults.Full(); ++e) {
        const std::vector<std::int32_t>& element = mesh.elements[e];
        const std::size_t n = element.size();
        bool distinct = n == 3 || n == 4;
        for (std::size_t i = 0; i < n && distinct; ++i) {
            distinct = element[i] >= 0 && element[i] < nodeCount;
            for (std::size_t j = 0; j < i && distinct; ++j) distinct = element[i] != element[j];
        }
        if (!distinct) {
            faults.Add("element " + std::to_string(e) + " has no " + std::to_string(n == 4 ? 4 : 3) + " distinct nodes");
            continue;
        }
        const CornerList corners = Corners(mesh, element);
        bool turned = false;
        for (std::size_t i = 0; i < n; ++i) {
            const ARealPoint& previous = corners[(i + n - 1) % n];
            const ARealPoint& at = corners[i];
            const ARealPoint& next = corners[(i + 1) % n];
            if (geo::OrientationSign(previous.x, previous.y, at.x, at.y, next.x, next.y) <= 0) turned = true;
        }
        if (turned) {
            faults.Add((n == 3 ? "triangle " : "quadrilateral ") + std::to_string(e) + " near " + Where(corners[0]) +
                       (n == 3 ? " is inverted or flat" : " is turned, flat or not convex"));
            continue;
        }
        usable[e] = true;
    }

    // Edges: each in at most two elements, from its two sides.  Each
    // directed edge is a key, the keys sorted: equal keys run the same way.
    const auto key = [](std::int32_t a, std::int32_t b) {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32) | static_cast<std::uint32_t>(b);
    };
    std::vector<std::uint64_t> directed;
    directed.reserve(4 * mesh.elements.size());
    for (std::size_t e = 0; e < mesh.elements.size(); ++e) {
        const std::vector<std::int32_t>& element = mesh.elements[e];
        if (!usable[e]) continue;
        for (std::size_t i = 0; i < element.size(); ++i) {
            directed.push_back(key(element[i], element[(i + 1) % element.size()]));
        }
    }
    std::sort(directed.begin(), directed.end());
    std::vector<std::pair<ARealPoint, ARealPoint>> boundary;
    std::vector<std::pair<ARealPoint, ARealPoint>> edges;
    for (std::size_t i = 0; i < directed.size();) {
        std::size_t j = i;
        while (j < directed.size() && directed[j] == directed[i]) ++j;
        const std::size_t count = j - i;
        const auto first = static_cast<std::int32_t>(directed[i] >> 32);
        const auto second = static_cast<std::int32_t>(directed[i] & 0xFFFFFFFFU);
        i = j;
        const ARealPoint& a = mesh.nodes[static_cast<std::size_t>(first)];
        const ARealPoint& b = mesh.nodes[static_cast<std::size_t>(second)];
        if (count > 1) {
            faults.Add("the edge " + Where(a) + " - " + Where(b) + " runs the same way in " + std::to_string(count) +
                       " elements");
        }
        const bool paired = std::binary_search(directed.begin(), directed.end(), key(second, first));
        if (!paired) {
            boundary.emplace_back(a, b);
            edges.emplace_back(a, b);
        } else if (first < second) {
            edges.emplace_back(a, b);
        }
        if (limits.shape && (first < second || !paired)) {
            // An edge across a step of the sizes is measured against the
            // larger side.
            const ARealPoint middle{(a.x + b.x) / 2.0, (a.y + b.y) / 2.0};
            const double local = std::max({size(middle, kNoContour), size(a, kNoContour), size(b, kNoContour)});
            if (Distance(a, b) > limits.longestEdge * local) {
                faults.Add("the edge " + Where(a) + " - " + Where(b) + " is " + std::to_string(Distance(a, b) / local) +
                           " times the size there");
            }
        }
    }

    // Overlaps between elements that touch each other's boxes.
    {
        BucketGrid elements(extent, mesh.elements.size());
        std::vector<Box> boxes(mesh.elements.size());
        for (std::size_t e = 0; e < mesh.elements.size(); ++e) {
            if (!usable[e]) continue;
            for (const std::int32_t i : mesh.elements[e]) boxes[e].Widen(mesh.nodes[static_cast<std::size_t>(i)]);
            elements.Add(static_cast<std::int32_t>(e), boxes[e]);
        }
        for (std::size_t e = 0; e < mesh.elements.size() && !faults.Full(); ++e) {
            if (!usable[e]) continue;
            const CornerList corners = Corners(mesh, mesh.elements[e]);
            std::int32_t found = -1;
            elements.ForItems(boxes[e], [&](std::int32_t f) {
                if (found >= 0 || static_cast<std::size_t>(f) <= e) return;
                const Box& b = boxes[static_cast<std::size_t>(f)];
                if (b.x0 >= boxes[e].x1 || b.x1 <= boxes[e].x0 || b.y0 >= boxes[e].y1 || b.y1 <= boxes[e].y0) return;
                if (Overlap(corners, Corners(mesh, mesh.elements[static_cast<std::size_t>(f)]))) found = f;
            });
            if (found >= 0) {
                faults.Add("elements " + std::to_string(e) + " and " + std::to_string(found) + " overlap near " +
                           Where(corners[0]));
            }
        }
    }

    // Wells and drawn vertices against the nodes and the mesh's boundary.
    BucketGrid nodes(extent, mesh.nodes.size());
    for (std::int32_t i = 0; i < nodeCount; ++i) {
        Box box;
        box.Widen(mesh.nodes[static_cast<std::size_t>(i)]);
        nodes.Add(i, box);
    }
    const auto nearestNode = [&](const ARealPoint& p, double reach) {
        double best = kInfinity;
        Box box;
        box.Widen(p);
        nodes.ForItems(box.Grown(reach), [&](std::int32_t i) {
            best = std::min(best, Distance(p, mesh.nodes[static_cast<std::size_t>(i)]));
        });
        return best;
    };
    for (const ARealPoint& well : domain.wells) {
        if (faults.Full()) break;
        const double local = size(well, kNoContour);
        if (!(nearestNode(well, kWellShare * local) <= kWellShare * local)) faults.Add("the well at " + Where(well) + " is no node");
    }
    const SegmentIndex onBoundary(boundary, extent);
    const SegmentIndex onEdges(edges, extent);
    std::vector<const std::vector<ARealPoint>*> contours{&domain.outline};
    for (const auto& island : domain.islands) contours.push_back(&island);
    const std::size_t closedContours = contours.size();
    for (const auto& slit : domain.slits) contours.push_back(&slit);
    for (std::size_t c = 0; c < contours.size() && limits.shape && !faults.Full(); ++c) {
        const std::vector<ARealPoint>& points = *contours[c];
        const bool slit = c >= closedContours;
        for (std::size_t k = 0; k < points.size() && !faults.Full(); ++k) {
            const ARealPoint& v = points[k];
            const double local = size(v, static_cast<int>(c));
            const double reach = limits.boundaryShare * local;
            if (nearestNode(v, 1e-9 * local) <= 1e-9 * local) continue;
            const double away = (slit ? onEdges : onBoundary).Nearest(v, reach);
            if (away <= reach) continue;
            faults.Add(std::string(c == 0 ? "outline" : slit ? "slit" : "island") + " vertex " + std::to_string(k) +
                       " at " + Where(v) + " lies more than " + std::to_string(limits.boundaryShare) +
                       " of the size from the mesh's " + (slit ? "edges" : "boundary"));
        }
    }

    // Nodes outside the outline or inside an island.
    std::vector<SegmentIndex> rings;
    for (std::size_t c = 0; c < closedContours; ++c) rings.emplace_back(SegmentsOf(*contours[c]), BoxOf(*contours[c]));

    // The mesh's boundary runs along the outline and the islands: no hole,
    // no gap, no part cut off.
    if (limits.shape) {
        std::vector<std::pair<ARealPoint, ARealPoint>> drawn;
        for (std::size_t c = 0; c < closedContours; ++c) {
            const auto segments = SegmentsOf(*contours[c]);
            drawn.insert(drawn.end(), segments.begin(), segments.end());
        }
        const SegmentIndex along(drawn, extent);
        for (const auto& [a, b] : boundary) {
            if (faults.Full()) break;
            const ARealPoint middle{(a.x + b.x) / 2.0, (a.y + b.y) / 2.0};
            bool off = false;
            for (const ARealPoint& p : {a, middle, b}) {
                const double local = size(p, static_cast<int>(kNoContour));
                const double reach = limits.boundaryShare * local;
                off = off || !(along.Nearest(p, reach) <= reach);
            }
            if (off) faults.Add("the boundary edge " + Where(a) + " - " + Where(b) + " lies along no outline or island");
        }
    }
    for (std::int32_t i = 0; i < nodeCount && !faults.Full(); ++i) {
        const ARealPoint& p = mesh.nodes[static_cast<std::size_t>(i)];
        for (std::size_t c = 0; c < closedContours; ++c) {
            if (contours[c]->size() < 4) continue;  // no ring: nothing lies inside or outside it
            const bool inside = rings[c].Holds(p);
            if (inside == (c == 0)) continue;  // inside the outline, outside an island
            const double local = size(p, static_cast<int>(c));
            const double reach = std::max(limits.boundaryShare * local, limits.outsideSlack);
            const double away = rings[c].Nearest(p, std::max(1e3 * local, 2.0 * reach));
            if (away <= reach) continue;
            faults.Add("the node at " + Where(p) + (c == 0 ? " lies outside the outline" : " lies inside island " + std::to_string(c)) +
                       ", " + std::to_string(away / local) + " of the size from it");
            break;
        }
    }

    // Slits cross no element.
    {
        BucketGrid elements(extent, mesh.elements.size());
        for (std::size_t e = 0; e < mesh.elements.size(); ++e) {
            if (!usable[e]) continue;
            Box box;
            for (const std::int32_t i : mesh.elements[e]) box.Widen(mesh.nodes[static_cast<std::size_t>(i)]);
            elements.Add(static_cast<std::int32_t>(e), box);
        }
        for (const auto& slit : domain.slits) {
            for (std::size_t k = 0; k + 1 < slit.size() && !faults.Full(); ++k) {
                const ARealPoint& a = slit[k];
                const ARealPoint& b = slit[k + 1];
                Box box;
                box.Widen(a);
                box.Widen(b);
                std::int32_t crossed = -1;
                elements.ForItems(box, [&](std::int32_t e) {
                    if (crossed >= 0) return;
                    const CornerList corners = Corners(mesh, mesh.elements[static_cast<std::size_t>(e)]);
                    // The piece of the segment inside the element.
                    double t0 = 0.0;
                    double t1 = 1.0;
                    const std::size_t n = corners.size();
                    for (std::size_t i = 0; i < n && t0 < t1; ++i) {
                        const ARealPoint& p = corners[i];
                        const ARealPoint& q = corners[(i + 1) % n];
                        const double da = Cross(p, q, a);
                        const double db = Cross(p, q, b);
                        if (da < 0.0 && db < 0.0) t1 = -1.0;
                        if (da < 0.0 && db >= 0.0) t0 = std::max(t0, da / (da - db));
                        if (da >= 0.0 && db < 0.0) t1 = std::min(t1, da / (da - db));
                    }
                    if (!(t1 > t0)) return;
                    const double t = (t0 + t1) / 2.0;
                    const ARealPoint middle{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
                    double inside = kInfinity;
                    for (std::size_t i = 0; i < n; ++i) inside = std::min(inside, SegmentDistance(middle, corners[i], corners[(i + 1) % n]));
                    if (inside > kCrossingShare * size(middle, kNoContour)) crossed = e;
                });
                if (crossed >= 0) {
                    faults.Add("a slit crosses element " + std::to_string(crossed) + " near " + Where(a));
                }
            }
        }
    }
    return faults.Take();
}

double SmallestTriangleAngle(const Mesh& mesh) {
    double smallest = 180.0;
    for (const std::vector<std::int32_t>& element : mesh.elements) {
        if (element.size() != 3) continue;
        const CornerList c = Corners(mesh, element);
        smallest = std::min(smallest, frontgeometry::SmallestAngle(c[0].x, c[0].y, c[1].x, c[1].y, c[2].x, c[2].y));
    }
    return smallest;
}

namespace {

// Calls f with each inner corner angle of the quadrilaterals (degrees) and
// its corner.
template <class F>
void ForQuadrilateralCorners(const Mesh& mesh, F&& f) {
    for (const std::vector<std::int32_t>& element : mesh.elements) {
        if (element.size() != 4) continue;
        const CornerList c = Corners(mesh, element);
        for (std::size_t k = 0; k < 4; ++k) {
            const ARealPoint& p = c[k];
            const ARealPoint& next = c[(k + 1) % 4];
            const ARealPoint& previous = c[(k + 3) % 4];
            f(frontgeometry::SweepAngle(p.x, p.y, next.x, next.y, previous.x, previous.y), p);
        }
    }
}

}  // namespace

double LargestQuadrilateralAngle(const Mesh& mesh, ARealPoint* where) {
    double largest = 0.0;
    ForQuadrilateralCorners(mesh, [&](double angle, const ARealPoint& p) {
        if (angle > largest) {
            largest = angle;
            if (where != nullptr) *where = p;
        }
    });
    return largest;
}

double SmallestQuadrilateralAngle(const Mesh& mesh) {
    double smallest = 360.0;
    ForQuadrilateralCorners(mesh, [&](double angle, const ARealPoint&) { smallest = std::min(smallest, angle); });
    return smallest;
}

}  // namespace meshvalidity
