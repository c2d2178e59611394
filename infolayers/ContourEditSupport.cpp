/*
 * Passes a refresh on to the layer's manager, doing nothing without a layer, shown colours or a
 * manager.
 */
#include "infolayers/ContourEditSupport.h"

#include "document/layers/ALayer.h"
#include "document/layers/ALayerManager.h"

namespace contouredit {

void RefreshColouredLayers(ALayer* layer) {
    if (layer == nullptr || layer->ColorsShown() == 0) return;
    if (ALayerManager* manager = layer->GetLayerManager()) manager->RefreshColoredLayers();
}

}  // namespace contouredit
