#include "document/project/AShowAllLayersCommand.h"

#include "document/layers/ALayerManager.h"
#include "document/project/AMeshDocument.h"

void AShowAllLayersCommand::DoIt() {
    if (ALayerManager* manager = GetDocument()->GetLayerManager()) manager->ShowAllLayers();
}
