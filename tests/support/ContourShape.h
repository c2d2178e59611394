// What the lines of a contouring look like: closed and open lines per level,
// open ends off the hull, segments traced twice, and crossings within a level
// and contacts between two levels as CheckContourLines tells them.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "geometry/ContourLinesCheck.h"
#include "geometry/XTopologyHandler.h"
#include "tests/support/ContourLevels.h"

namespace testsupport {

struct ContourShape {
    // Indexed like the levels passed in; closed[j] + open[j] is the number of lines of level j.
    std::vector<int> closed;  // per level
    std::vector<int> open;
    int openEndsOffHull = 0;
    // Counts the repeats, not the segments: one traced three times adds 2.
    int segmentsTwice = 0;
    int crossingsWithinLevel = 0;
    int contactsBetweenLevels = 0;
    std::string firstFault;
};

namespace contourshape {

struct Segment {
    ARealPoint p, q;
};

}  // namespace contourshape

// The sides of a topology's hull: the triangles' sides without a
// neighbour.
struct HullSide {
    ARealPoint a, b;
};

// An inner side belongs to two triangles and has a neighbour from both, so each hull side comes
// once, from its only triangle.
inline std::vector<HullSide> HullSides(const XTopologyHandler& topology) {
    std::vector<HullSide> sides;
    for (std::int32_t t = 0; t < topology.TriangleCount(); ++t) {
        for (std::int32_t k = 0; k < 3; ++k) {
            // Neighbour k lies across the side opposite vertex k, hence the other two vertices
            // below: for k = 2 they are 0 and 1.
            if (topology.TriangleNeighbour(t, k) >= 0) continue;
            sides.push_back({topology.VertexPoint(topology.TriangleVertex(t, (k + 1) % 3)),
                             topology.VertexPoint(topology.TriangleVertex(t, (k + 2) % 3))});
        }
    }
    return sides;
}

// Sorts the lines into closed and open, gathers their segments and views, then looks for repeats
// and hands the views to CheckContourLines. Each line must have at least one point.
inline ContourShape InspectContours(const std::vector<ContourLevel>& levels, const XTopologyHandler& topology) {
    using contourshape::Segment;
    ContourShape shape;
    const std::vector<HullSide> hull = HullSides(topology);
    auto onHull = [&hull](const ARealPoint& p) {
        for (const auto& [a, b] : hull) {
            const double length = std::sqrt(a.SquaredDistance(b));
            const double cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
            const double scale = std::abs(p.x) + std::abs(p.y) + 1;
            // The cross product is the distance from the side's line times its length, so length
            // on the right makes this a limit on distance. It grows with the coordinates: at (600,
            // 399) scale is 1000 and the limit 1e-6. The box test then confines the point to the
            // side itself.
            if (std::abs(cross) <= 1e-9 * scale * length &&
                std::min(a.x, b.x) - 1e-9 * scale <= p.x && p.x <= std::max(a.x, b.x) + 1e-9 * scale &&
                std::min(a.y, b.y) - 1e-9 * scale <= p.y && p.y <= std::max(a.y, b.y) + 1e-9 * scale) {
                return true;
            }
        }
        return false;
    };
    std::vector<Segment> segments;
    std::vector<AContourLineView> views;
    for (std::size_t j = 0; j < levels.size(); ++j) {
        int closed = 0;
        int open = 0;
        for (const ContourLine& line : levels[j]) {
            // The smallest ring is a triangle, four points with the first repeated exactly at the
            // end. Anything shorter counts as open.
            if (line.size() >= 4 && line.front() == line.back()) {
                ++closed;
            } else {
                ++open;
                // Adds 0, 1 or 2, one for each end that lies inside the hull.
                shape.openEndsOffHull += !onHull(line.front()) + !onHull(line.back());
            }
            for (std::size_t i = 0; i + 1 < line.size(); ++i) segments.push_back({line[i], line[i + 1]});
            // The view points into the line's own storage, so levels must stay unchanged until the
            // check below has run.
            views.push_back({static_cast<std::int32_t>(j), line.data(), static_cast<std::int32_t>(line.size())});
        }
        shape.closed.push_back(closed);
        shape.open.push_back(open);
    }
    // Segments twice: the same two points, either way.
    std::map<std::pair<std::pair<double, double>, std::pair<double, double>>, int> seen;
    // The segments of all levels are in one list, so a segment shared by two levels counts as
    // well. Coordinates must match exactly.
    for (const Segment& s : segments) {
        auto a = std::make_pair(s.p.x, s.p.y);
        auto b = std::make_pair(s.q.x, s.q.y);
        // Puts the smaller end first, so that both directions give one key.
        if (b < a) std::swap(a, b);
        shape.segmentsTwice += seen[{a, b}]++ > 0;
    }
    const AContourLinesCheck check = CheckContourLines(views);
    shape.crossingsWithinLevel = check.crossingsWithinLevels;
    shape.contactsBetweenLevels = check.meetingsBetweenLevels;
    shape.firstFault = check.first;
    return shape;
}

}  // namespace testsupport
