#include "meshgen/TriangulationCheck.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>

namespace triangulationcheck {

namespace {

double TwiceSigned(const MeshPoint& a, const MeshPoint& b, const MeshPoint& c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

double Distance(const MeshPoint& a, const MeshPoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Whether p lies on segment a-b within the tolerance.
bool OnSegment(const MeshPoint& p, const MeshPoint& a, const MeshPoint& b, double tolerance) {
    const double length = Distance(a, b);
    if (length == 0.0) return Distance(p, a) <= tolerance;
    if (std::fabs(TwiceSigned(a, b, p)) / length > tolerance) return false;
    const double t = ((p.x - a.x) * (b.x - a.x) + (p.y - a.y) * (b.y - a.y)) / (length * length);
    return t >= -tolerance / length && t <= 1.0 + tolerance / length;
}

}  // namespace

double SignedArea(const std::vector<MeshPoint>& ring) {
    double sum = 0.0;
    for (std::size_t i = 0; i + 1 < ring.size(); ++i) sum += ring[i].x * ring[i + 1].y - ring[i + 1].x * ring[i].y;
    return sum / 2.0;
}

std::string Check(const AMGState& s, const Domain& domain) {
    double area = 0.0;
    double extent = 0.0;
    std::map<std::pair<std::int32_t, std::int32_t>, std::int32_t> directed;
    std::set<std::int32_t> used;
    for (std::int32_t t = 0; t < s.triangleCount; ++t) {
        const TriangleNodes& tri = s.triangles.At<TriangleNodes>(t);
        const MeshPoint& a = s.Node(tri.node[0]);
        const MeshPoint& b = s.Node(tri.node[1]);
        const MeshPoint& c = s.Node(tri.node[2]);
        const double twice = TwiceSigned(a, b, c);
        if (!(twice > 0.0)) return "triangle " + std::to_string(t) + " has no positive area";
        area += twice / 2.0;
        for (std::int32_t k = 0; k < 3; ++k) {
            const auto edge = std::make_pair(tri.node[k], tri.node[(k + 1) % 3]);
            if (++directed[edge] > 1) return "an edge of triangle " + std::to_string(t) + " runs twice the same way";
            used.insert(tri.node[k]);
            extent = std::max({extent, std::fabs(s.Node(tri.node[k]).x), std::fabs(s.Node(tri.node[k]).y)});
        }
    }
    if (std::fabs(area - domain.area) > 1e-9 * std::fabs(domain.area)) {
        return "the triangles cover " + std::to_string(area) + " of an area of " + std::to_string(domain.area);
    }
    const double tolerance = 1e-9 * std::max(extent, 1.0);
    double boundaryLength = 0.0;
    for (const auto& [edge, count] : directed) {
        if (directed.count({edge.second, edge.first}) != 0) continue;
        const MeshPoint& a = s.Node(edge.first);
        const MeshPoint& b = s.Node(edge.second);
        bool onDomain = false;
        for (const auto& ring : domain.edges) {
            for (std::size_t i = 0; i + 1 < ring.size() && !onDomain; ++i) {
                onDomain = OnSegment(a, ring[i], ring[i + 1], tolerance) && OnSegment(b, ring[i], ring[i + 1], tolerance);
            }
        }
        if (!onDomain) {
            return "the edge " + std::to_string(edge.first) + "-" + std::to_string(edge.second) +
                   " of one triangle is not on the domain's edge";
        }
        boundaryLength += Distance(a, b);
    }
    double domainLength = 0.0;
    for (const auto& ring : domain.edges) {
        for (std::size_t i = 0; i + 1 < ring.size(); ++i) domainLength += Distance(ring[i], ring[i + 1]);
    }
    if (std::fabs(boundaryLength - domainLength) > 1e-9 * domainLength) {
        return "the edges of one triangle are " + std::to_string(boundaryLength) + " long, the domain's edges " +
               std::to_string(domainLength);
    }
    std::map<std::pair<double, double>, std::int32_t> places;
    for (const std::int32_t node : used) {
        const auto [it, fresh] = places.emplace(std::make_pair(s.Node(node).x, s.Node(node).y), node);
        if (!fresh) return "nodes " + std::to_string(it->second) + " and " + std::to_string(node) + " coincide";
    }
    for (const MeshPoint& well : domain.wells) {
        if (places.count({well.x, well.y}) == 0) return "a well is no node";
    }
    return {};
}

}  // namespace triangulationcheck
