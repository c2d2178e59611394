/*
 * Turns a click or a drag on a mesh layer into a posted detach command; the cutting itself happens
 * in that command. Static initialisers register the tool for both mesh layer types and hook up the
 * cursor loading. Each method looks the layer up again and does nothing when it is not a mesh
 * layer.
 */
#include "meshlayers/ADetachTool.h"

#include "framework/AOIResource.h"
#include "framework/ProgramEntry.h"
#include "meshlayers/ADoDetachCommand.h"
#include "meshlayers/AMeshLayer.h"

namespace {

constexpr const char* kModule = "Mesh";

struct DetachCursors {
    ACursor normal;
    ACursor white;
};

DetachCursors& Cursors() {
    // Built on the first call, so it is ready whichever static initialiser asks first.
    static DetachCursors cursors;
    return cursors;
}

[[maybe_unused]] const bool gRegistered = [] {
    ACursorToolRecord record;
    record.name = "DetachTool";
    record.factory = &MakeCursorTool<ADetachTool>;
    record.button = AToolButtonRef("DetachButton", 0);
    record.layerTypes = {"Mesh", "QuadMesh"};
    RegisterCursorTool(record);
    return true;
}();

const RegisterStartupFunction gLoadCursors(&ADetachTool::LoadCursors);

}  // namespace

void ADetachTool::LoadCursors() {
    Cursors().normal = ACursor(kModule, "crDetachCursor");
    Cursors().white = ACursor(kModule, "crWhiteDetachCursor");
}

AMeshLayer* ADetachTool::MeshLayer() { return dynamic_cast<AMeshLayer*>(GetLayer()); }

int ADetachTool::IsUsable() {
    AMeshLayer* layer = MeshLayer();
    if (layer == nullptr) return 0;
    AGraphicMesh& mesh = layer->GetGraphicMesh();
    // A lone element has nothing to be detached from.
    return mesh.HasSelectedElements() != 0 && mesh.ElementCount() > 1 ? 1 : 0;
}

void ADetachTool::AdjustCursor(ALocalPoint, int) {
    AMeshLayer* layer = MeshLayer();
    if (layer == nullptr) return;
    // Loads the cursors on demand if the normal one is not there yet.
    if (Cursors().normal.Get() == nullptr) LoadCursors();
    layer->SetCursor(Cursors().normal.Get());
}

int ADetachTool::PostDetach(ALocalPoint point, int drag) {
    AMeshLayer* layer = MeshLayer();
    if (layer == nullptr) return 0;
    // With drag 1 the command starts dragging the cut part once it is detached.
    layer->PostCommand(new ADoDetachCommand(0, layer, &layer->GetGraphicMesh(), drag, point));
    return 1;
}

int ADetachTool::DoClick(ALocalPoint point) { return PostDetach(point, 0); }

int ADetachTool::DoDrag(ALocalPoint point) { return PostDetach(point, 1); }
