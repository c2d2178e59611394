/*
 * Ties wells to the contour edges or vertices they lie on and splits the edges there. Find makes
 * one record for each such well, and WithWells takes those records to rebuild one contour with the
 * feet inserted, so the contour indices must be the ones Find was given. The foot is computed
 * independently of the segment's direction. Separately, a sweep along x lists pairs of points that
 * lie within tolerance of each other.
 */
#include "meshgen/WellsOnLines.h"

#include <algorithm>
#include <cmath>

#include "geometry/Predicates.h"

namespace wellsonlines {

namespace {

// Orders points by x, then y, which gives the two ends of a segment a fixed order.
bool Before(const ARealPoint& a, const ARealPoint& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); }

}  // namespace

ARealPoint FootOnSegment(const ARealPoint& well, const ARealPoint& a, const ARealPoint& b) {
    // Starting from the lower end makes the rounding the same for a-b and b-a. With a = (4,0), b =
    // (0,0) and a well at (1,0), from is (0,0), t is 0.25 and the foot is (1,0).
    const ARealPoint& from = Before(b, a) ? b : a;
    const ARealPoint& to = Before(b, a) ? a : b;
    const double dx = to.x - from.x;
    const double dy = to.y - from.y;
    const double squared = dx * dx + dy * dy;
    if (!(squared > 0.0)) return from;
    const double t = std::clamp(((well.x - from.x) * dx + (well.y - from.y) * dy) / squared, 0.0, 1.0);
    // The ends are returned as they are, since from.x + dx need not round to exactly to.x, and
    // callers compare the foot with vertices by equality.
    if (t == 0.0) return from;
    if (t == 1.0) return to;
    return {from.x + t * dx, from.y + t * dy};
}

std::vector<LineWell> Find(const std::vector<const APolygon*>& contours, const std::vector<ARealPoint>& wells) {
    std::vector<LineWell> found;
    for (std::size_t w = 0; w < wells.size(); ++w) {
        for (std::size_t c = 0; c < contours.size(); ++c) {
            const APolygon& polygon = *contours[c];
            if (polygon.VertexCount() < 2) continue;
            int edge = 0;
            double fraction = 0.0;
            const int code = polygon.ClassifyPoint(wells[w], &edge, &fraction);
            if (code != APolygon::kOnVertex && code != APolygon::kOnEdge) continue;
            LineWell record;
            record.well = static_cast<std::int32_t>(w);
            record.contour = static_cast<std::int32_t>(c);
            if (code == APolygon::kOnVertex) {
                record.onVertex = true;
                record.edge = edge;
                record.at = polygon.GetVertex(edge);
            } else {
                // The polygon names an edge by its end vertex.
                record.edge = edge - 1;
                record.at = FootOnSegment(wells[w], polygon.GetVertex(edge - 1), polygon.GetVertex(edge));
                const int n = polygon.VertexCount();
                // A foot may be clamped or rounded onto an end of its edge. Such a well is
                // recorded as a vertex, or WithWells would be asked to split an edge at its own
                // end.
                for (const int v : {edge - 1, edge}) {
                    if (record.at == polygon.GetVertex(v)) {
                        record.onVertex = true;
                        // In a closed list the last vertex repeats the first, so it is recorded as
                        // vertex 0: with n = 5, a foot on vertex 4 gives 0.
                        record.edge = v == n - 1 && polygon.GetVertex(0) == polygon.GetVertex(n - 1) ? 0 : v;
                    }
                }
            }
            found.push_back(record);
            // The first contour that holds the well takes it, so a well has at most one record.
            break;
        }
    }
    return found;
}

APolygon WithWells(const APolygon& polygon, const std::vector<LineWell>& wells, std::int32_t contour,
                   std::vector<std::int32_t>* sourceEdge) {
    const int n = polygon.VertexCount();
    std::vector<std::vector<ARealPoint>> feet(static_cast<std::size_t>(std::max(n, 0)));
    bool any = false;
    for (const LineWell& w : wells) {
        // The last vertex starts no edge, so its list of feet stays empty and GetVertex(k + 1)
        // below never goes past the end.
        if (w.contour != contour || w.onVertex || w.edge < 0 || w.edge + 1 >= n) continue;
        feet[static_cast<std::size_t>(w.edge)].push_back(w.at);
        any = true;
    }
    if (sourceEdge != nullptr) sourceEdge->clear();
    if (!any) {
        for (int k = 0; sourceEdge != nullptr && k < n; ++k) sourceEdge->push_back(k);
        return polygon;
    }
    // Each well adds at most one vertex, so this count is an upper bound.
    APolygon result(n + static_cast<int>(wells.size()));
    for (int k = 0; k < n; ++k) {
        const ARealPoint v = polygon.GetVertex(k);
        result.AppendVertex(v);
        if (sourceEdge != nullptr) sourceEdge->push_back(k);
        std::vector<ARealPoint>& along = feet[static_cast<std::size_t>(k)];
        if (along.empty()) continue;
        // Records come in the order of the wells; sorting by distance from the edge's start puts
        // the feet in the order the edge meets them.
        std::sort(along.begin(), along.end(), [&v](const ARealPoint& a, const ARealPoint& b) {
            return std::hypot(a.x - v.x, a.y - v.y) < std::hypot(b.x - v.x, b.y - v.y);
        });
        const ARealPoint next = polygon.GetVertex(k + 1);
        ARealPoint last = v;
        for (const ARealPoint& p : along) {
            // Wells that share a foot add one vertex between them, and a foot equal to either end
            // adds none.
            if (p == last || p == next) continue;
            result.AppendVertex(p);
            // An inserted vertex keeps its edge's index: three vertices with one foot on edge 0
            // give 0, 0, 1, 2.
            if (sourceEdge != nullptr) sourceEdge->push_back(k);
            last = p;
        }
    }
    return result;
}

bool SameSpot(const ARealPoint& a, const ARealPoint& b, double extent) {
    const double tolerance = geo::RelativeTolerance(extent);
    // Each axis is compared by itself, so this is not transitive: a may match b and b match c
    // while a and c do not match.
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance;
}

std::vector<std::pair<std::size_t, std::size_t>> PairsOnOneSpot(const std::vector<ARealPoint>& points, double extent) {
    std::vector<std::size_t> byX(points.size());
    for (std::size_t i = 0; i < byX.size(); ++i) byX[i] = i;
    std::sort(byX.begin(), byX.end(), [&points](std::size_t a, std::size_t b) {
        // Equal x falls back to the index, so the order of the pairs does not depend on the sort.
        return points[a].x < points[b].x || (points[a].x == points[b].x && a < b);
    });
    const double tolerance = geo::RelativeTolerance(extent);
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    for (std::size_t k = 0; k < byX.size(); ++k) {
        const ARealPoint& p = points[byX[k]];
        for (std::size_t m = k + 1; m < byX.size(); ++m) {
            const ARealPoint& q = points[byX[m]];
            // x only grows from here on, so no later point can match p either.
            if (q.x - p.x > tolerance) break;
            if (SameSpot(p, q, extent)) pairs.emplace_back(std::min(byX[k], byX[m]), std::max(byX[k], byX[m]));
        }
    }
    return pairs;
}

}  // namespace wellsonlines
