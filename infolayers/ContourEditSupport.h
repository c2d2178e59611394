// Small helpers of the contour selection, deletion and drag records.
#pragma once

#include "framework/AView.h"

struct ARealPoint;
class AGraphicContour;
class ALayer;

namespace contouredit {

// The smallest pixel box of the contour's vertices (a width or height of 0
// becomes 1).
ALocalRect ShapeBounds(AGraphicContour& contour, ALayer* layer);
ALocalRect Union(const ALocalRect& a, const ALocalRect& b);
// The rubber-band outline of a dragged contour moved by the offset; with
// onlySelected and selected vertices, only the pieces that move.
void DrawOutline(AGraphicContour& contour, ALayer* layer, ALocalPoint offset, bool onlySelected);
// Where a vertex dropped at the pixel lands.
void SnapPoint(ALayer* layer, ARealPoint& out, ALocalPoint pixel, AGraphicContour* openLine);
// When the document shows colours, the layers coloured by a parameter are
// refreshed.
void RefreshColouredLayers(ALayer* layer);

}  // namespace contouredit
