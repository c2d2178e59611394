// Wells that lie on the lines the user drew: on an edge or a vertex of an
// outline, an island or a slit, by the geometry's own tolerance (the one
// that made the well a well of the domain).  Such a well is no point for
// the front to reach: it becomes a vertex of its line, so that the line's
// nodes hold it (the edge split at the well's foot, or the vertex itself).
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "geometry/APolygon.h"
#include "geometry/ARealPoint.h"

namespace wellsonlines {

struct LineWell {
    std::int32_t well = 0;     // index in the list of wells
    std::int32_t contour = 0;  // index in the list of contours
    // The edge from vertex `edge` to vertex `edge` + 1 that holds the well,
    // or the vertex `edge` itself.
    std::int32_t edge = 0;
    bool onVertex = false;
    // Where the well goes: the vertex, or its foot on the edge.
    ARealPoint at;
};

// Each well that lies on a line of a contour, with the first contour and
// edge that hold it, in the order of the wells.
std::vector<LineWell> Find(const std::vector<const APolygon*>& contours, const std::vector<ARealPoint>& wells);

// The well's foot on the segment a-b, the same whichever way the segment
// runs, so that two regions that share the segment split it alike.
ARealPoint FootOnSegment(const ARealPoint& well, const ARealPoint& a, const ARealPoint& b);

// The polygon with the feet of the wells that lie on its edges inserted as
// vertices, in their order along each edge; `contour` is the polygon's
// index in the wells' records.  `sourceEdge`, when given, receives for each
// vertex of the result the edge of the polygon that the edge from it lies
// on, so that tables per edge can be split alike.
APolygon WithWells(const APolygon& polygon, const std::vector<LineWell>& wells, std::int32_t contour,
                   std::vector<std::int32_t>* sourceEdge = nullptr);

// Whether the two wells lie on one spot by the tolerance of a figure of the
// given extent (its width plus height).
bool SameSpot(const ARealPoint& a, const ARealPoint& b, double extent);

// Every pair of the points that lie on one spot (SameSpot), each as its
// lower index and its higher one, in the order of a sweep along x.
std::vector<std::pair<std::size_t, std::size_t>> PairsOnOneSpot(const std::vector<ARealPoint>& points, double extent);

}  // namespace wellsonlines
