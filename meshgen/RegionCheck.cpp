/*
 * Looks for geometric faults in sets of polygons and reports the first one found as text, with an
 * empty string meaning none. One entry point tests the edges of all polygons against each other in
 * a sweep along x; the other tests regions one by one and then in pairs for overlapping area. Both
 * turn polygons into edges and judge each edge pair with the same contact test, under a tolerance
 * scaled to the largest coordinate.
 */
#include "meshgen/RegionCheck.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>
#include <utility>

#include "geometry/ARealSegment.h"
#include "geometry/Predicates.h"

namespace regions {

namespace {

struct Edge {
    ARealPoint a, b;
    std::size_t polygon;
    int index;
};

std::string Describe(const ARealPoint& p) {
    std::ostringstream text;
    // Seventeen significant digits tell any two doubles apart, so nearly equal points still print
    // differently.
    text.precision(17);
    text << "(" << p.x << ", " << p.y << ")";
    return text.str();
}

double Magnitude(const std::vector<const APolygon*>& polygons) {
    double m = 0.0;
    for (const APolygon* polygon : polygons) {
        for (const ARealPoint& v : polygon->Vertices()) m = std::max({m, std::fabs(v.x), std::fabs(v.y)});
    }
    return m;
}

// How two edges meet, as a fault; empty when they are apart, meet at a
// vertex of both, or are one segment.  Adjacent edges of one polygon are
// expected to share their common vertex.
std::string Contact(const Edge& e, const Edge& f, double tol, bool anyContactIsFault) {
    // Cheap rejection by bounding boxes, before any text is built. The boxes are widened by tol so
    // that edges that nearly touch still reach the tests below.
    if (std::max(e.a.x, e.b.x) + tol < std::min(f.a.x, f.b.x) || std::max(f.a.x, f.b.x) + tol < std::min(e.a.x, e.b.x) ||
        std::max(e.a.y, e.b.y) + tol < std::min(f.a.y, f.b.y) || std::max(f.a.y, f.b.y) + tol < std::min(e.a.y, e.b.y)) {
        return {};
    }
    const std::string where = "edge " + std::to_string(e.index) + " of polygon " + std::to_string(e.polygon) +
                              " and edge " + std::to_string(f.index) + " of polygon " + std::to_string(f.polygon);
    const bool same = (e.a == f.a && e.b == f.b) || (e.a == f.b && e.b == f.a);
    if (same) return anyContactIsFault ? where + " coincide" : std::string();
    // Within tol of the segment but farther than tol from both its ends, so a vertex meeting a
    // vertex does not count. On (0, 0)-(10, 0), the point (5, 0) is inside and (10, 0) is not.
    auto onInside = [&](const ARealPoint& p, const ARealPoint& a, const ARealPoint& b) {
        const ARealSegment s(a, b);
        return s.SquaredDistanceTo(p) < tol * tol && std::sqrt(p.SquaredDistance(a)) > tol &&
               std::sqrt(p.SquaredDistance(b)) > tol;
    };
    for (const ARealPoint& p : {e.a, e.b}) {
        if (onInside(p, f.a, f.b)) return where + ": vertex " + Describe(p) + " lies inside the second edge";
    }
    for (const ARealPoint& p : {f.a, f.b}) {
        if (onInside(p, e.a, e.b)) return where + ": vertex " + Describe(p) + " lies inside the first edge";
    }
    const int o1 = geo::OrientationSign(f.a.x, f.a.y, f.b.x, f.b.y, e.a.x, e.a.y);
    const int o2 = geo::OrientationSign(f.a.x, f.a.y, f.b.x, f.b.y, e.b.x, e.b.y);
    const int o3 = geo::OrientationSign(e.a.x, e.a.y, e.b.x, e.b.y, f.a.x, f.a.y);
    const int o4 = geo::OrientationSign(e.a.x, e.a.y, e.b.x, e.b.y, f.b.x, f.b.y);
    // Each product is negative only when the ends lie strictly on opposite sides of the other
    // edge. An end exactly on the other's line gives 0, which leaves such contacts to the vertex
    // tests above.
    if (o1 * o2 < 0 && o3 * o4 < 0) return where + " cross";
    if (anyContactIsFault) {
        for (const ARealPoint& p : {e.a, e.b}) {
            for (const ARealPoint& q : {f.a, f.b}) {
                if (std::sqrt(p.SquaredDistance(q)) <= tol) return where + " touch at " + Describe(p);
            }
        }
    }
    return {};
}

std::vector<Edge> EdgesOf(const APolygon& polygon, std::size_t index) {
    std::vector<Edge> edges;
    // No closing edge is added: the last side is included only if the polygon repeats its first
    // vertex at the end.
    for (int k = 0; k + 1 < polygon.VertexCount(); ++k) {
        const ARealPoint a = polygon.GetVertex(k), b = polygon.GetVertex(k + 1);
        // Edges without length are dropped, but the others keep their original index k, so
        // messages still name the right edge.
        if (a != b) edges.push_back({a, b, index, k});
    }
    return edges;
}

}  // namespace

std::string CheckSplitPolygons(const std::vector<const APolygon*>& polygons) {
    // With coordinates up to 1000 this is about 1e-6; the added 1.0 keeps it above zero when all
    // coordinates are 0.
    const double tol = 1e-9 * (1.0 + Magnitude(polygons));
    std::vector<Edge> edges;
    for (std::size_t p = 0; p < polygons.size(); ++p) {
        const std::vector<Edge> own = EdgesOf(*polygons[p], p);
        edges.insert(edges.end(), own.begin(), own.end());
    }
    // Ordering by left end lets the inner loop below stop at the first edge that starts beyond the
    // current one's right end.
    std::sort(edges.begin(), edges.end(),
              [](const Edge& l, const Edge& r) { return std::min(l.a.x, l.b.x) < std::min(r.a.x, r.b.x); });
    for (std::size_t i = 0; i < edges.size(); ++i) {
        const double right = std::max(edges[i].a.x, edges[i].b.x) + tol;
        for (std::size_t j = i + 1; j < edges.size() && std::min(edges[j].a.x, edges[j].b.x) <= right; ++j) {
            std::string fault = Contact(edges[i], edges[j], tol, false);
            if (!fault.empty()) return fault;
        }
    }
    return {};
}

std::string CheckRegions(const APolygon& outline, const std::vector<const APolygon*>& regions,
                         const ARegionEdgeKinds& kinds, double* areaSum) {
    double sum = 0.0;
    // Cleared first and filled only after every check has passed, so a fault leaves 0 here.
    if (areaSum != nullptr) *areaSum = 0.0;
    if (kinds.size() != regions.size()) return "there are " + std::to_string(kinds.size()) + " kind lists for " +
                                                std::to_string(regions.size()) + " regions";
    std::vector<const APolygon*> all = regions;
    all.push_back(&outline);
    const double tol = 1e-9 * (1.0 + Magnitude(all));
    for (std::size_t r = 0; r < regions.size(); ++r) {
        const APolygon& region = *regions[r];
        const std::string name = "region " + std::to_string(r);
        const int n = region.VertexCount();
        // A closed triangle has four vertices, the first one repeated.
        if (n < 4 || !IsClosedExactly(region)) return name + " is not closed with three corners";
        if (kinds[r].size() != std::size_t(n - 1)) return name + " has " + std::to_string(kinds[r].size()) +
                                                           " edge kinds for " + std::to_string(n - 1) + " edges";
        for (std::int32_t kind : kinds[r]) {
            if (kind != 0 && kind != 1) return name + " has an edge of kind " + std::to_string(kind);
        }
        std::set<std::pair<double, double>> corners;
        // Stops before the last vertex, which repeats the first and would otherwise be reported as
        // passed twice.
        for (int k = 0; k + 1 < n; ++k) {
            const ARealPoint v = region.GetVertex(k);
            if (!corners.insert({v.x + 0.0, v.y + 0.0}).second) return name + " passes " + Describe(v) + " twice";
            if (outline.ClassifyPoint(v) == APolygon::kOutside) return name + " has " + Describe(v) + " outside the outline";
        }
        const std::vector<Edge> edges = EdgesOf(region, r);
        // A shorter list means an edge was dropped. The adjacency test below relies on positions
        // in the list, so none may be missing.
        if (edges.size() != std::size_t(n - 1)) return name + " has an edge of length 0";
        for (std::size_t i = 0; i < edges.size(); ++i) {
            for (std::size_t j = i + 1; j < edges.size(); ++j) {
                // The first and last edges also share a corner. Of four edges, only the pairs 0-2
                // and 1-3 are held to having no contact at all.
                const bool adjacent = j == i + 1 || (i == 0 && j == edges.size() - 1);
                std::string fault = Contact(edges[i], edges[j], tol, !adjacent);
                if (!fault.empty()) return name + " is not simple: " + fault;
            }
        }
        const double area = region.ComputeSignedArea();
        // Written as a negation so that a NaN area is refused along with zero and positive ones.
        if (!(area < 0.0)) return name + " is not clockwise";
        sum += -area;
    }
    for (std::size_t r = 0; r < regions.size(); ++r) {
        for (std::size_t s = r + 1; s < regions.size(); ++s) {
            if (!regions[r]->Bounds().Intersects(regions[s]->Bounds())) continue;
            const double common = std::fabs(regions[r]->IntersectionArea(*regions[s]));
            const double smaller = std::min(std::fabs(regions[r]->ComputeSignedArea()),
                                            std::fabs(regions[s]->ComputeSignedArea()));
            // Measured against the smaller region, so rounding along a shared border passes: with
            // a smaller area of 50, up to 5e-8 is accepted.
            if (common > 1e-9 * smaller) {
                return "regions " + std::to_string(r) + " and " + std::to_string(s) + " overlap by " +
                       std::to_string(common);
            }
        }
    }
    if (areaSum != nullptr) *areaSum = sum;
    return {};
}

}  // namespace regions
