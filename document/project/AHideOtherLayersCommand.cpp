/*
 * Has the document's layer manager hide the other layers; without a manager nothing happens.
 */
#include "document/project/AHideOtherLayersCommand.h"

#include "document/layers/ALayerManager.h"
#include "document/project/AMeshDocument.h"

void AHideOtherLayersCommand::DoIt() {
    if (ALayerManager* manager = GetDocument()->GetLayerManager()) manager->HideOtherLayers();
}
