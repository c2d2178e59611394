// Small helpers of the contour selection, deletion and drag records.
#pragma once

class ALayer;

namespace contouredit {

// When the document shows colours, the layers coloured by a parameter are
// refreshed.
void RefreshColouredLayers(ALayer* layer);

}  // namespace contouredit
