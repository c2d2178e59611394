// What the contour editing tools of the palette share: their registration
// (each exists for information layers and, prefixed "Geo", for domain
// layers) and the layer they work on.
#pragma once

#include <string>

#include "framework/ACursorTool.h"

class AContourLayer;

namespace contourtools {

// Registers the tool for information layers and its "Geo" twin for domain
// layers: sticky, with no modifier switches.
void RegisterTwins(const std::string& toolName, const std::string& buttonName, ACursorToolFactory factory);

// The tool's layer as a layer of contours, or null.
AContourLayer* ContourLayerOf(ACursorTool& tool);

// Whether some contour of the layer has more than one vertex.
bool HasEdges(AContourLayer* layer);

}  // namespace contourtools
