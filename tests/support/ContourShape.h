// What the lines of a contouring look like: closed and open lines per level,
// open ends off the hull, segments traced twice, crossings within a level and
// contacts between two levels.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "geometry/Predicates.h"
#include "geometry/XTopologyHandler.h"
#include "tests/support/ContourLevels.h"

namespace testsupport {

struct ContourShape {
    std::vector<int> closed;  // per level
    std::vector<int> open;
    int openEndsOffHull = 0;
    int segmentsTwice = 0;
    int crossingsWithinLevel = 0;
    int contactsBetweenLevels = 0;
};

namespace contourshape {

struct Segment {
    ARealPoint p, q;
    std::size_t level;
};

inline bool ProperlyCross(const Segment& a, const Segment& b) {
    const int s1 = geo::OrientationSign(a.p.x, a.p.y, a.q.x, a.q.y, b.p.x, b.p.y);
    const int s2 = geo::OrientationSign(a.p.x, a.p.y, a.q.x, a.q.y, b.q.x, b.q.y);
    const int s3 = geo::OrientationSign(b.p.x, b.p.y, b.q.x, b.q.y, a.p.x, a.p.y);
    const int s4 = geo::OrientationSign(b.p.x, b.p.y, b.q.x, b.q.y, a.q.x, a.q.y);
    return s1 * s2 < 0 && s3 * s4 < 0;
}

inline bool Touch(const Segment& a, const Segment& b) {
    return a.p == b.p || a.p == b.q || a.q == b.p || a.q == b.q || ProperlyCross(a, b);
}

}  // namespace contourshape

inline ContourShape InspectContours(const std::vector<ContourLevel>& levels, const XTopologyHandler& topology) {
    using contourshape::Segment;
    ContourShape shape;
    // The hull: edges without a neighbour.
    std::vector<std::pair<ARealPoint, ARealPoint>> hull;
    for (std::int32_t t = 0; t < topology.TriangleCount(); ++t) {
        for (std::int32_t k = 0; k < 3; ++k) {
            if (topology.TriangleNeighbour(t, k) >= 0) continue;
            hull.emplace_back(topology.VertexPoint(topology.TriangleVertex(t, (k + 1) % 3)),
                              topology.VertexPoint(topology.TriangleVertex(t, (k + 2) % 3)));
        }
    }
    auto onHull = [&hull](const ARealPoint& p) {
        for (const auto& [a, b] : hull) {
            const double length = std::sqrt(a.SquaredDistance(b));
            const double cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
            const double scale = std::abs(p.x) + std::abs(p.y) + 1;
            if (std::abs(cross) <= 1e-9 * scale * length &&
                std::min(a.x, b.x) - 1e-9 * scale <= p.x && p.x <= std::max(a.x, b.x) + 1e-9 * scale &&
                std::min(a.y, b.y) - 1e-9 * scale <= p.y && p.y <= std::max(a.y, b.y) + 1e-9 * scale) {
                return true;
            }
        }
        return false;
    };
    std::vector<Segment> segments;
    for (std::size_t j = 0; j < levels.size(); ++j) {
        int closed = 0;
        int open = 0;
        for (const ContourLine& line : levels[j]) {
            if (line.size() >= 4 && line.front() == line.back()) {
                ++closed;
            } else {
                ++open;
                shape.openEndsOffHull += !onHull(line.front()) + !onHull(line.back());
            }
            for (std::size_t i = 0; i + 1 < line.size(); ++i) segments.push_back({line[i], line[i + 1], j});
        }
        shape.closed.push_back(closed);
        shape.open.push_back(open);
    }
    // Segments twice: the same two points, either way.
    std::map<std::pair<std::pair<double, double>, std::pair<double, double>>, int> seen;
    for (const Segment& s : segments) {
        auto a = std::make_pair(s.p.x, s.p.y);
        auto b = std::make_pair(s.q.x, s.q.y);
        if (b < a) std::swap(a, b);
        shape.segmentsTwice += seen[{a, b}]++ > 0;
    }
    // Pairs of segments whose boxes overlap, found by a sweep along x.
    std::sort(segments.begin(), segments.end(), [](const Segment& a, const Segment& b) {
        return std::min(a.p.x, a.q.x) < std::min(b.p.x, b.q.x);
    });
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const Segment& a = segments[i];
        const double right = std::max(a.p.x, a.q.x);
        for (std::size_t k = i + 1; k < segments.size(); ++k) {
            const Segment& b = segments[k];
            if (std::min(b.p.x, b.q.x) > right) break;
            if (std::min(a.p.y, a.q.y) > std::max(b.p.y, b.q.y) || std::min(b.p.y, b.q.y) > std::max(a.p.y, a.q.y)) {
                continue;
            }
            if (a.level == b.level) {
                shape.crossingsWithinLevel += contourshape::ProperlyCross(a, b);
            } else {
                shape.contactsBetweenLevels += contourshape::Touch(a, b);
            }
        }
    }
    return shape;
}

}  // namespace testsupport
