// Shows (visible 1) or hides (0) one layer: the show-layer items and the
// list of layers to show or hide make it with the opposite of the layer's
// visibility, so that it toggles the layer.
#pragma once

#include "document/project/ADocumentDialogCommand.h"

class ALayer;

class AShowHideLayerCommand : public ADocumentDialogCommand {
public:
    AShowHideLayerCommand(std::int32_t number, AMeshDocument* document, std::int32_t visible, ALayer* layer)
        : ADocumentDialogCommand(number, document), fVisible(visible), fLayer(layer) {}
    void DoIt() override;

    std::int32_t GetVisible() const { return fVisible; }
    ALayer* GetLayer() const { return fLayer; }

private:
    std::int32_t fVisible;
    ALayer* fLayer;
};
