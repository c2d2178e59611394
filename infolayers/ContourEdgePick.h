// Which edge of which contour lies under the pointer: what the add-vertex
// and remove-segment tools and their commands pick.
#pragma once

#include <limits>

#include "framework/AView.h"
#include "geometry/ARealPoint.h"

class AContour;
class AContourFamily;
class AContourLayer;
class AGraphicContour;

struct AContourEdgePick {
    // The contour nearest to the point, or null.
    AGraphicContour* contour = nullptr;
    // The nearest edge runs from vertex edge-1 to vertex edge; fraction is
    // the point's position along it (0 at vertex edge-1).
    int edge = 0;
    double fraction = 0.0;
    // The contour's distance to the point, y scaled by the tolerances.
    double distance = std::numeric_limits<double>::infinity();
    // The pick tolerances.
    ARealPoint tolerance;

    // A contour was found within the horizontal tolerance.
    bool Near() const { return contour != nullptr && distance <= tolerance.x; }
    // Near, and strictly inside one of the contour's edges: a pick on an
    // edge's first vertex (fraction 0), at or beyond its last, or before
    // the first vertex of the contour (edge 0) names no edge.
    bool OnEdge() const;
};

// The contour of the family nearest to p (a point contour when p lies
// within the tolerances of it), with the end index of its nearest edge and
// the fraction of p along that edge; null for an empty family or where no
// contour comes within the tolerances.
AContour* FindNearestEdge(AContourFamily& family, const ARealPoint& p, double tx, double ty, int& edge,
                          double& fraction);

// The pick at a pixel of the layer, with the scale manager's tolerances.
AContourEdgePick PickContourEdge(AContourLayer& layer, ALocalPoint point);
