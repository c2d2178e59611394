/*
 * Has the document's layer manager show all layers; without a manager nothing happens.
 */
#include "document/AShowAllLayersCommand.h"

#include "document/ALayerManager.h"
#include "document/AMeshDocument.h"

void AShowAllLayersCommand::DoIt() {
    if (ALayerManager* manager = GetDocument()->GetLayerManager()) manager->ShowAllLayers();
}
