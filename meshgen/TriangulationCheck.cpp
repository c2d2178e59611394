/*
 * Tests a mesh against the domain it should fill and returns the first fault as text, or an empty
 * string. The two public checks only turn triangles or quadrilaterals into counter-clockwise node
 * rings, and one shared routine judges them. A single pass over the rings gathers area, coordinate
 * extent, directed edges and used nodes; the later tests of outline, length, coinciding nodes and
 * wells read what it gathered.
 */
#include "meshgen/TriangulationCheck.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>

namespace triangulationcheck {

namespace {

// Positive when a, b, c turn counter-clockwise. Divided by the length of a-b it is c's signed
// distance from that line, which is how OnSegment uses it.
double TwiceSigned(const MeshPoint& a, const MeshPoint& b, const MeshPoint& c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

double Distance(const MeshPoint& a, const MeshPoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Whether p lies on segment a-b within the tolerance.
bool OnSegment(const MeshPoint& p, const MeshPoint& a, const MeshPoint& b, double tolerance) {
    const double length = Distance(a, b);
    // A segment of no length has no direction, and the divisions below would be by zero.
    if (length == 0.0) return Distance(p, a) <= tolerance;
    if (std::fabs(TwiceSigned(a, b, p)) / length > tolerance) return false;
    const double t = ((p.x - a.x) * (b.x - a.x) + (p.y - a.y) * (b.y - a.y)) / (length * length);
    // The slack is divided by the length because t is a fraction: on a segment 2 long, a tolerance
    // of 1e-9 lets t run from -5e-10 to 1 + 5e-10.
    return t >= -tolerance / length && t <= 1.0 + tolerance / length;
}

}  // namespace

double SignedArea(const std::vector<MeshPoint>& ring) {
    double sum = 0.0;
    // The closing edge counts only if the last point repeats the first. The unit square from (0,0)
    // round to (0,0) sums 0 + 1 + 1 + 0, so its area is 1.
    for (std::size_t i = 0; i + 1 < ring.size(); ++i) sum += ring[i].x * ring[i + 1].y - ring[i + 1].x * ring[i].y;
    return sum / 2.0;
}

namespace {

// The checks on elements given as counter-clockwise node rings; `kind`
// names them in the fault.
std::string CheckRings(const AMGState& s, const Domain& domain, const std::vector<std::vector<std::int32_t>>& rings,
                       const std::string& kind) {
    double area = 0.0;
    double extent = 0.0;
    std::map<std::pair<std::int32_t, std::int32_t>, std::int32_t> directed;
    std::set<std::int32_t> used;
    for (std::size_t t = 0; t < rings.size(); ++t) {
        const std::vector<std::int32_t>& ring = rings[t];
        const std::size_t n = ring.size();
        double twice = 0.0;
        // A fan from the first node: one triangle for three corners, two for four, where only
        // their sum is judged.
        for (std::size_t k = 1; k + 1 < n; ++k) twice += TwiceSigned(s.Node(ring[0]), s.Node(ring[k]), s.Node(ring[k + 1]));
        // Written as a negation so that a NaN area fails as well.
        if (!(twice > 0.0)) return kind + " " + std::to_string(t) + " has no positive area";
        area += twice / 2.0;
        for (std::size_t k = 0; k < n; ++k) {
            const auto edge = std::make_pair(ring[k], ring[(k + 1) % n]);
            if (edge.first == edge.second) return kind + " " + std::to_string(t) + " repeats a node";
            // Two counter-clockwise neighbours run along their shared edge in opposite directions,
            // so 1-2 beside 2-1 is right and a second 1-2 is a fault.
            if (++directed[edge] > 1) return "an edge of " + kind + " " + std::to_string(t) + " runs twice the same way";
            used.insert(ring[k]);
            extent = std::max({extent, std::fabs(s.Node(ring[k]).x), std::fabs(s.Node(ring[k]).y)});
        }
    }
    if (std::fabs(area - domain.area) > 1e-9 * std::fabs(domain.area)) {
        return "the " + kind + "s cover " + std::to_string(area) + " of an area of " + std::to_string(domain.area);
    }
    const double tolerance = 1e-9 * std::max(extent, 1.0);
    double boundaryLength = 0.0;
    for (const auto& [edge, count] : directed) {
        // An edge that also runs the other way lies between two elements; what is left is the
        // mesh's boundary.
        if (directed.count({edge.second, edge.first}) != 0) continue;
        const MeshPoint& a = s.Node(edge.first);
        const MeshPoint& b = s.Node(edge.second);
        bool onDomain = false;
        for (const auto& ring : domain.edges) {
            for (std::size_t i = 0; i + 1 < ring.size() && !onDomain; ++i) {
                // Both ends must lie on the same segment, so an edge that cuts across a corner of
                // the outline fails although each end is on it.
                onDomain = OnSegment(a, ring[i], ring[i + 1], tolerance) && OnSegment(b, ring[i], ring[i + 1], tolerance);
            }
        }
        if (!onDomain) {
            return "the edge " + std::to_string(edge.first) + "-" + std::to_string(edge.second) +
                   " of one " + kind + " is not on the domain's edge";
        }
        boundaryLength += Distance(a, b);
    }
    double domainLength = 0.0;
    for (const auto& ring : domain.edges) {
        for (std::size_t i = 0; i + 1 < ring.size(); ++i) domainLength += Distance(ring[i], ring[i + 1]);
    }
    // The loop above shows that boundary edges lie on the outline, not that they cover it;
    // comparing lengths finds a stretch left out.
    if (std::fabs(boundaryLength - domainLength) > 1e-9 * domainLength) {
        return "the edges of one " + kind + " are " + std::to_string(boundaryLength) + " long, the domain's edges " +
               std::to_string(domainLength);
    }
    std::map<std::pair<double, double>, std::int32_t> places;
    for (const std::int32_t node : used) {
        const auto [it, fresh] = places.emplace(std::make_pair(s.Node(node).x, s.Node(node).y), node);
        // Coordinates are compared exactly here, and so are the wells below, with no tolerance.
        if (!fresh) return "nodes " + std::to_string(it->second) + " and " + std::to_string(node) + " coincide";
    }
    for (const MeshPoint& well : domain.wells) {
        if (places.count({well.x, well.y}) == 0) return "a well is no node";
    }
    return {};
}

}  // namespace

std::string Check(const AMGState& s, const Domain& domain) {
    std::vector<std::vector<std::int32_t>> rings;
    rings.reserve(static_cast<std::size_t>(s.triangleCount));
    for (std::int32_t t = 0; t < s.triangleCount; ++t) {
        const TriangleNodes& tri = s.triangles.At<TriangleNodes>(t);
        rings.push_back({tri.node[0], tri.node[1], tri.node[2]});
    }
    return CheckRings(s, domain, rings, "triangle");
}

std::string CheckQuads(const AMGState& s, const Domain& domain) {
    std::vector<std::vector<std::int32_t>> rings;
    rings.reserve(static_cast<std::size_t>(s.quadCount));
    for (std::int32_t q = 0; q < s.quadCount; ++q) {
        const QuadNodes& quad = s.quads.At<QuadNodes>(q);
        // Stored clockwise, so the corners are read backwards to give the shared routine the
        // counter-clockwise rings it needs.
        rings.push_back({quad.node[3], quad.node[2], quad.node[1], quad.node[0]});
    }
    return CheckRings(s, domain, rings, "quadrilateral");
}

}  // namespace triangulationcheck
