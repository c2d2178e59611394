/*
 * Passes the layer and its wanted visibility to the document's layer manager, if any.
 */
#include "document/AShowHideLayerCommand.h"

#include "document/ALayerManager.h"
#include "document/AMeshDocument.h"

void AShowHideLayerCommand::DoIt() {
    if (ALayerManager* manager = GetDocument()->GetLayerManager()) manager->SetLayerVisible(fLayer, fVisible);
}
