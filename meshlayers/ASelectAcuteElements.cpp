/*
 * Replaces the mesh's selection with the elements whose angles break the limits, then either sends
 * Find Next to them or opens a dialog when there are none. The limits come from the document if it
 * is the layer's next handler, else from default preferences. A maker installed at program start
 * lets AMeshLayer create the command by its number.
 */
#include "meshlayers/ASelectAcuteElements.h"

#include "document/layers/ALayerInfo.h"
#include "document/layers/APreferences.h"
#include "document/layers/ASearchRequest.h"
#include "document/project/AMeshDocument.h"
#include "framework/ADialogBox.h"
#include "meshlayers/AGraphicMesh.h"
#include "meshlayers/AMeshLayer.h"
#include "meshlayers/Commands.h"

namespace {

ACommand* MakeSelectAcute(AMeshLayer& layer, std::int32_t) {
    return new ASelectAcuteElements(&layer, &layer.GetGraphicMesh());
}

[[maybe_unused]] const bool gMakerInstalled = [] {
    AMeshLayer::SetCommandMaker(cmd::kSelectAcute, &MakeSelectAcute);
    return true;
}();

// The search state of Find Next that points at elements.
constexpr std::int32_t kSearchElements = 0;

}  // namespace

ASelectAcuteElements::ASelectAcuteElements(AMeshLayer* layer, AGraphicMesh* mesh)
    : ASelectionCommand(layer, mesh), layer_(layer), mesh_(mesh) {}

void ASelectAcuteElements::DoIt() {
    ASelectionCommand::DoIt();
    // Declared outside the test below because the pointer may refer to it until the limits are
    // read.
    const APreferences defaults;
    const APreferences* preferences = &defaults;
    if (auto* document = dynamic_cast<AMeshDocument*>(layer_->GetNextHandler())) {
        preferences = &document->GetPreferences();
    }
    const double minAngle = preferences->minAngle;
    const double maxAngle = preferences->maxAngle;
    mesh_->DeselectAll(layer_, 0);
    bool found = false;
    const std::int32_t count = mesh_->ElementCount();
    for (std::int32_t i = 0; i < count; ++i) {
        AGraphicElement* handle = mesh_->GetElementHandle(i);
        if (!handle->GetElement()->IsDistorted(minAngle, minAngle, maxAngle)) continue;
        handle->Select(layer_);
        found = true;
    }
    mesh_->Update(0, nullptr, 0);
    if (found) {
        // The search kind and the cursor must be set before Find Next runs, so that it looks for
        // elements and starts from the beginning instead of continuing an earlier search. Without
        // a search request just the cursor is reset.
        if (ASearchRequest* request = layer_->GetLayerInfo().GetSearchRequest()) request->searchFor = kSearchElements;
        layer_->SetSearchCursor(0);
        layer_->DoMenuCommand(cmd::kFindNext);
        return;
    }
    auto* dialog = new ADialogBox(nullptr, 0, "Mesh", "dNoBadGuys");
    dialog->OpenWindow();
    dialog->RunModal();
    dialog->Close(0);
}
