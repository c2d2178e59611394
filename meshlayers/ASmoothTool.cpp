/*
 * Puts the smooth button into the palettes of "Mesh" and "QuadMesh" layers at program start, and
 * turns a press into a smoothing command posted to the layer.
 */
#include "meshlayers/ASmoothTool.h"

#include "meshlayers/ADoSmoothCommand.h"
#include "meshlayers/AMeshLayer.h"

namespace {

bool Registered() {
    RegisterCommandTool({"SmoothTool", &MakeCommandTool<ASmoothTool>, "SmoothButton", {"Mesh", "QuadMesh"}});
    return true;
}

[[maybe_unused]] const bool gRegistered = Registered();

}  // namespace

// Null for a layer of another class: IsUsable then answers 0 and Run does nothing.
AMeshLayer* ASmoothTool::MeshLayer() { return dynamic_cast<AMeshLayer*>(fLayer); }

int ASmoothTool::IsUsable() {
    AMeshLayer* layer = MeshLayer();
    if (layer == nullptr) return 0;
    AGraphicMesh& mesh = layer->GetGraphicMesh();
    return mesh.SelectedNodeCount() > 0 && mesh.ElementCount() > 1 ? 1 : 0;
}

void ASmoothTool::Run() {
    AMeshLayer* layer = MeshLayer();
    if (layer == nullptr) return;
    layer->PostCommand(new ADoSmoothCommand(0, layer, layer->GetNextHandler(), &layer->GetGraphicMesh()));
}
