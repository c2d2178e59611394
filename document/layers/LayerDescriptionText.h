// The layer description text of a layer, as the layers' copy command puts it
// on the clipboard: one "Layer:" block with carriage return and line feed
// at every line end.  ALayerDescParser reads it back.
#pragma once

#include <cstdint>
#include <string>

class ALayerInfo;

// The block of the layer information.  Grid switches come from the grid
// layer that owns the information ("Yes" each without one); domain and
// density layers are named only when both are set.
std::string LayerDescriptionText(const ALayerInfo& info);

// The words of the layer description text: an interpretation method
// ("Nearest", "Exact", "Interpolate", "Unknown" for any other value) and the
// first kind bit of a parameter ("Layer", "Element", "Node", "Block",
// "Vertex", "Unknown" for none).
const char* InterpretationMethodWord(std::int32_t method);
const char* ParameterKindWord(std::int32_t kind);
