/*
 * Puts the refine button into the palette of "Mesh" layers at program start and turns a press into
 * a refine command that is posted to the layer.
 */
#include "meshlayers/ARefineTool.h"

#include "meshlayers/ADoRefineCommand.h"
#include "meshlayers/AMeshLayer.h"

namespace {

[[maybe_unused]] const bool gRegistered = [] {
    RegisterCommandTool({"RefineTool", &MakeCommandTool<ARefineTool>, "RefineButton", {"Mesh"}});
    return true;
}();

}  // namespace

// Null when the tool's layer is no AMeshLayer, so callers must test the result.
AMeshLayer* ARefineTool::MeshLayer() { return dynamic_cast<AMeshLayer*>(fLayer); }

int ARefineTool::IsUsable() {
    AMeshLayer* layer = MeshLayer();
    return layer != nullptr && layer->GetGraphicMesh().HasSelectedElements() != 0 ? 1 : 0;
}

void ARefineTool::Run() {
    AMeshLayer* layer = MeshLayer();
    if (layer == nullptr) return;
    layer->PostCommand(new ADoRefineCommand(0, layer, &layer->GetGraphicMesh()));
}
