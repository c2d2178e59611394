/*
 * Converts a screen point to layer coordinates, lets the contour family search for the closest
 * contour and edge, and stores the distance that Near and OnEdge test later. The search is kept
 * apart from the pixel conversion, so it also serves callers that already hold real coordinates.
 */
#include "infolayers/ContourEdgePick.h"

#include <cmath>

#include "document/layers/AScaleManager.h"
#include "geometry/AContourFamily.h"
#include "infolayers/AContourLayer.h"
#include "infolayers/AGraphicContour.h"

bool AContourEdgePick::OnEdge() const {
    // With 4 vertices the edges end at 1 to 3: edge 2 at fraction 0.5 passes, edge 4 does not.
    return Near() && edge >= 1 && edge < contour->VertexCount() && fraction > 0.0 && fraction < 1.0;
}

AContour* FindNearestEdge(AContourFamily& family, const ARealPoint& p, double tx, double ty, int& edge,
                          double& fraction) {
    edge = 0;
    fraction = 0.0;
    // The negated comparisons also refuse a NaN tolerance, which "tx <= 0.0" would let through.
    if (family.ContourCount() == 0 || !(tx > 0.0) || !(ty > 0.0)) return nullptr;
    int kind = AContourFamily::kNothing;
    // The scaled scan takes the nearest contour within the tolerance window
    // (an enclosing one only as a fallback, which the distance then rules
    // out).
    AContour* found = family.FindContourScaled(p, tx, ty, &kind, &edge, &fraction);
    if (found == nullptr || kind == AContourFamily::kEnclosing) {
        edge = 0;
        fraction = 0.0;
        return nullptr;
    }
    // A point contour has no edge, so it is returned with edge 0, which OnEdge rejects.
    if (found->IsPoint()) {
        edge = 0;
        fraction = 0.0;
    }
    return found;
}

AContourEdgePick PickContourEdge(AContourLayer& layer, ALocalPoint point) {
    AContourEdgePick pick;
    AGraphicContourFamily* family = layer.FindContourFamily();
    if (family == nullptr || layer.GetScaleManager() == nullptr) return pick;
    pick.tolerance = layer.GetScaleManager()->GetPickTolerance();
    ARealPoint p;
    layer.ScreenToReal(point, p);
    AContour* found = FindNearestEdge(*family, p, pick.tolerance.x, pick.tolerance.y, pick.edge, pick.fraction);
    pick.contour = dynamic_cast<AGraphicContour*>(found);
    if (pick.contour != nullptr) {
        pick.distance = std::fabs(pick.contour->ScaledDistance(p, pick.tolerance, false, 0.0));
    }
    return pick;
}
