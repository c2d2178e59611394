// Checks of the region pre-processor's results, for tests and fuzzing:
// after the splitting the polygons meet only at shared vertices, and the
// regions are closed, simple, clockwise polygons inside the outline whose
// interiors do not overlap.  Each check answers the first fault it finds
// as a sentence, or an empty string.
#pragma once

#include <string>
#include <vector>

#include "geometry/APolygon.h"
#include "meshgen/RegionPreprocessor.h"

namespace regions {

// Two segments of the polygons (of one polygon or of two) meet only at a
// vertex of both, or are the same segment: no crossing, no vertex of one
// inside a segment of the other, no partial overlap.
std::string CheckSplitPolygons(const std::vector<const APolygon*>& polygons);

// Each region closed with at least three corners, none repeated, simple,
// clockwise, one kind (0 or 1) per edge, no corner outside the outline, and
// no two regions overlapping.  areaSum receives the sum of their areas.
std::string CheckRegions(const APolygon& outline, const std::vector<const APolygon*>& regions,
                         const ARegionEdgeKinds& kinds, double* areaSum = nullptr);

}  // namespace regions
