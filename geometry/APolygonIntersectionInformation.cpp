/*
 * Each append adds one value to all four arrays, so an index names the same crossing in each.
 */
#include "geometry/APolygonIntersectionInformation.h"

void APolygonIntersectionInformation::Append(std::int32_t triangle, std::int32_t edge,
                                             double parameter, double distance) {
    triangles_.InsertAt(triangle, -1);
    edges_.InsertAt(edge, -1);
    parameters_.InsertAt(parameter, -1);
    distances_.InsertAt(distance, -1);
}
