// The layer description text of a layer, as the layers' copy command puts it
// on the clipboard: one "Layer:" block with carriage return and line feed
// at every line end.  ALayerDescParser reads it back.
#pragma once

#include <string>

class ALayerInfo;
class ALayerManager;

// The block of the layer information.  Grid switches come from the grid
// layer that owns the information ("Yes" each without one); domain and
// density layers are named only when both are set.
std::string LayerDescriptionText(const ALayerInfo& info, const ALayerManager& manager);
