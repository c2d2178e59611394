#include "document/project/AShowHideLayerCommand.h"

#include "document/layers/ALayerManager.h"
#include "document/project/AMeshDocument.h"

void AShowHideLayerCommand::DoIt() {
    if (ALayerManager* manager = GetDocument()->GetLayerManager()) manager->SetLayerVisible(fLayer, fVisible);
}
