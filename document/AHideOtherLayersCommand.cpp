/*
 * Passes the request to the document's layer manager, and does nothing without one.
 */
#include "document/AHideOtherLayersCommand.h"

#include "document/ALayerManager.h"
#include "document/AMeshDocument.h"

void AHideOtherLayersCommand::DoIt() {
    if (ALayerManager* manager = GetDocument()->GetLayerManager()) manager->HideOtherLayers();
}
