/*
 * Lets the user create mesh elements with the mouse on a mesh layer. Moving the mouse snaps the
 * point to a node under it and picks the cursor; a drag posts an ACreateElement command with the
 * layer and the point, and the change is left to that command. Static initialisation registers the
 * tool by name.
 */
#include "meshlayers/AElementCreateTool.h"

#include "framework/AOIResource.h"
#include "meshlayers/ACreateElement.h"
#include "meshlayers/AMeshLayer.h"

namespace {

bool Registered() {
    ACursorToolRecord record;
    record.name = "ElementCreateTool";
    record.factory = &MakeCursorTool<AElementCreateTool>;
    record.button = AToolButtonRef("ElementCreateButton", 0);
    record.sticky = 1;
    record.layerTypes = {"Mesh"};
    record.modifierTable = {{0, 1, "ArrowTool"}, {4, 1, "ArrowTool"}, {0, 4, "ArrowTool"}, {0, 255, ""}};
    RegisterCursorTool(record);
    return true;
}

[[maybe_unused]] const bool gRegistered = Registered();

}  // namespace

// Null for any other kind of layer, which is why the mouse methods test it first.
AMeshLayer* AElementCreateTool::MeshLayer() { return dynamic_cast<AMeshLayer*>(GetLayer()); }

void AElementCreateTool::MouseMoved(ALocalPoint& point, int duringTracking) {
    AMeshLayer* layer = MeshLayer();
    if (layer == nullptr) return;
    AGraphicNode* node = layer->GetGraphicMesh().FindNodeAtScreenPoint(*layer, point);
    // point is a reference, so the snap reaches the caller as well as the cursor choice that
    // follows.
    if (node != nullptr) point = node->GetScreenPoint(layer);
    AdjustCursor(point, duringTracking);
}

void AElementCreateTool::AdjustCursor(ALocalPoint point, int) {
    AMeshLayer* layer = MeshLayer();
    if (layer == nullptr) return;
    const bool overNode = layer->GetGraphicMesh().FindNodeAtScreenPoint(*layer, point) != nullptr;
    const ACursor cursor("Mesh", overNode ? "CreationNodeCursor" : "CreationCursor");
    layer->SetCursor(cursor.Get());
}

int AElementCreateTool::DoDrag(ALocalPoint point) {
    AMeshLayer* layer = MeshLayer();
    if (layer == nullptr) return 0;
    layer->PostCommand(new ACreateElement(layer, point));
    return 1;
}
