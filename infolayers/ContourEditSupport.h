// Small helpers of the contour selection, deletion and drag records.
#pragma once

#include "framework/AView.h"

struct ARealPoint;
class AGraphicContour;
class ALayer;

namespace contouredit {

ALocalRect Union(const ALocalRect& a, const ALocalRect& b);
// Where a vertex dropped at the pixel lands.
void SnapPoint(ALayer* layer, ARealPoint& out, ALocalPoint pixel, AGraphicContour* openLine);
// When the document shows colours, the layers coloured by a parameter are
// refreshed.
void RefreshColouredLayers(ALayer* layer);

}  // namespace contouredit
