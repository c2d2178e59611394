// What the grid tools of the palette share: their registration and the
// grid layer and grid they work on.
#pragma once

#include <string>
#include <vector>

#include "framework/ACursorTool.h"

class AGraphicGrid;
class AGridLayer;
class ALayer;

namespace gridtools {

// Registers a tool for the layer kinds with its button (variant 0) and no
// modifier switches; a sticky tool stays chosen after use.
void Register(const char* toolName, ACursorToolFactory factory, const char* buttonName, int sticky,
              std::vector<std::string> layerTypes = {"Grid"});

// The tool's layer as a grid layer, or null.
AGridLayer* GridLayerOf(ACursorTool& tool);
// The tool layer's grid, or null.
AGraphicGrid* GridOf(ACursorTool& tool);
// A grid whose frame is not locked.
bool HasUnlockedGrid(ACursorTool& tool);

// After a grid layer got a new grid: the layer manager applies its layers'
// information to them unchanged, as the layers dialog does, so that the
// current layer is made current again (its tools and menus follow the new
// grid) and the layers window and lists hear of the change.
void RefreshLayers(ALayer& layer);

}  // namespace gridtools
