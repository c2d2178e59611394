/*
 * Registers the quadrilateral tool during static initialisation and, on a press, posts a new
 * tracker command to the tool's mesh layer. The layer is fetched anew for each press; when there
 * is none, nothing is posted and the result is 0.
 */
#include "meshlayers/AQuadElementCreateTool.h"

#include "meshlayers/ACreateQuadElement.h"
#include "meshlayers/AMeshLayer.h"

namespace {

bool Registered() {
    ACursorToolRecord record;
    record.name = "QuadElementCreateTool";
    record.factory = &MakeCursorTool<AQuadElementCreateTool>;
    record.button = AToolButtonRef("QuadElementCreateButton", 0);
    record.sticky = 1;
    record.layerTypes = {"QuadMesh"};
    record.modifierTable = {{4, 1, "ArrowTool"}, {0, 4, "ArrowTool"}, {0, 255, ""}};
    RegisterCursorTool(record);
    return true;
}

[[maybe_unused]] const bool gRegistered = Registered();

}  // namespace

int AQuadElementCreateTool::DoDrag(ALocalPoint point) {
    AMeshLayer* layer = MeshLayer();
    if (layer == nullptr) return 0;
    layer->PostCommand(new ACreateQuadElement(layer, point));
    return 1;
}
