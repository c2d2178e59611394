// The text the layers dialog's Copy button puts on the clipboard: one
// "Layer:" block of layer description text per layer, lines ended by a
// carriage return and a line feed, keys indented by tabs and quoted values
// escaped (EscapeText).  The layer description reader reads it back.
#pragma once

#include <string>

class ALayerInfo;

// The block of one layer information.  Grid switches come from the grid
// layer the information describes ("Yes" each while it has none); domain
// and density layers are named only when both are set.
std::string LayerCopyText(const ALayerInfo& info);
