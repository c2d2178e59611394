// Whether elements make a conforming mesh of a domain given by its rings.
#pragma once

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "geometry/APolygon.h"
#include "meshlayers/AGraphicElement.h"
#include "meshlayers/AGraphicNode.h"

namespace meshgentest {

inline double Distance(const ARealPoint& p, const ARealPoint& a, const ARealPoint& b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double length = dx * dx + dy * dy;
    double u = length > 0.0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length : 0.0;
    u = std::clamp(u, 0.0, 1.0);
    return std::hypot(p.x - (a.x + u * dx), p.y - (a.y + u * dy));
}

// The distance from the point to the nearest side of any of the rings.
inline double DistanceToRings(const ARealPoint& p, const std::vector<std::vector<ARealPoint>>& rings) {
    double best = 1e300;
    for (const auto& ring : rings) {
        for (std::size_t i = 0; i + 1 < ring.size(); ++i) best = std::min(best, Distance(p, ring[i], ring[i + 1]));
    }
    return best;
}

inline std::vector<ARealPoint> Ring(const APolygon& polygon) {
    std::vector<ARealPoint> ring;
    for (int i = 0; i < polygon.VertexCount(); ++i) ring.push_back(polygon.GetVertex(i));
    return ring;
}

// What a conforming mesh of the rings is: every element counter-clockwise
// with area, every edge in one element (then on a ring) or two, and the
// areas summing to the domain's.  Empty when it is.
template <class Elements>
std::string ConformityFault(const Elements& elements, const std::vector<std::vector<ARealPoint>>& rings,
                            double domainArea, double tolerance) {
    std::map<std::pair<const ANode*, const ANode*>, int> edges;
    double area = 0.0;
    for (AGraphicElement* handle : elements) {
        const AElement* element = handle->GetElement();
        const int n = element->NodeCount();
        double twice = 0.0;
        for (int i = 0; i < n; ++i) {
            const ANode* a = element->GetNode(static_cast<std::int16_t>(i));
            const ANode* b = element->GetNode(static_cast<std::int16_t>((i + 1) % n));
            twice += a->Position().x * b->Position().y - b->Position().x * a->Position().y;
            ++edges[std::minmax(a, b)];
        }
        if (!(twice > 0.0)) return "element " + std::to_string(element->GetNumber()) + " is not counter-clockwise";
        area += twice / 2.0;
    }
    for (const auto& [edge, count] : edges) {
        if (count > 2) return "an edge in " + std::to_string(count) + " elements";
        if (count == 2) continue;
        const ARealPoint a = edge.first->Position();
        const ARealPoint b = edge.second->Position();
        const ARealPoint middle{(a.x + b.x) / 2, (a.y + b.y) / 2};
        for (const ARealPoint& p : {a, b, middle}) {
            if (DistanceToRings(p, rings) > tolerance) {
                return "a boundary edge off the domain's boundary near (" + std::to_string(p.x) + ", " +
                       std::to_string(p.y) + ")";
            }
        }
    }
    if (std::fabs(area - domainArea) > 1e-9 * domainArea) return "the elements cover " + std::to_string(area);
    return {};
}

}  // namespace meshgentest
