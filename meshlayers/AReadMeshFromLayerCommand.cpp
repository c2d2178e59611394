/*
 * Builds mesh nodes and triangles from the points and topology of a data layer, and turns the
 * parameters picked there into node parameters of the mesh. Ask fills a list through the picker
 * and keeps the choice; DoIt passes it to Read. Read creates the parameters and their override
 * tables first, then the nodes with their values, and last the triangles, since each step uses
 * what the one before it made. New objects are added to whatever the mesh already holds.
 */
#include "meshlayers/AReadMeshFromLayerCommand.h"
#include "document/layers/LayerRoles.h"
#include "document/layers/XOverlaySource.h"

#include <algorithm>

#include "document/layers/ALayerManager.h"
#include "document/layers/LayerCommands.h"
#include "document/layers/LayerTypeRegistry.h"
#include "expression/AExpression.h"
#include "framework/ADialogBox.h"
#include "framework/ADocument.h"
#include "framework/base/ADataHandlerManager.h"
#include "geometry/XTopologyHandler.h"
#include "infolayers/ADataContainer.h"
#include "infolayers/ADataLayer.h"
#include "infolayers/AReadDataFromLayerCommand.h"
#include "kit/events/event.h"
#include "kit/objects/wgt.h"
#include "meshlayers/AGraphicMesh.h"
#include "meshlayers/AGraphicNode.h"
#include "meshlayers/AGraphicTriElement.h"
#include "meshlayers/AMeshLayer.h"

namespace {

// The topology of a layer that serves overlays, or none.
XTopologyHandler* TopologyOf(ALayer* layer) {
    XOverlaySource* source = OverlaySourceOf(layer);
    return source != nullptr ? source->GetTopologyHandler() : nullptr;
}

ACommand* MakeReadMeshFromLayer(AMeshLayer& layer, std::int32_t number) {
    return new AReadMeshFromLayerCommand(number, &layer);
}

// Hands AMeshLayer the function that makes this command, during static initialisation, so the
// layer can create it by command number alone.
[[maybe_unused]] const bool gMakerInstalled = [] {
    AMeshLayer::SetCommandMaker(cmd::kReadFromLayer, &MakeReadMeshFromLayer);
    return true;
}();

void UseWaitCursor(ALayer& layer) {
    if (kit::Widget* port = layer.GetPort()) WGT_UseWaitCursor(port);
}

}  // namespace

AReadMeshFromLayerCommand::AReadMeshFromLayerCommand(std::int32_t number, AMeshLayer* layer) : fLayer(layer) {
    // A null layer is tolerated here and makes Ask return false, but Read uses the layer
    // unchecked.
    ADocument* document = layer != nullptr ? layer->GetDocument() : nullptr;
    InitCommand(number, document, false, true, document);
}

// A source must be a data layer, hold something, and have at least one parameter of the wanted
// kind; otherwise the list would offer layers with nothing to pick.
bool AReadMeshFromLayerCommand::Qualifies(ALayer& layer) {
    return layer.GetLayerInfoConst().Kind().plugInTypeCode == ALayerTypeInfo::kPlugInData && layer.IsEmpty() == 0 &&
           layer.CountParameters(kKindMask) > 0;
}

void AReadMeshFromLayerCommand::ListNotify(AListBox& list) { fPicker.Notify(list); }

std::int32_t AReadMeshFromLayerCommand::RunDialog(ADialogBox& dialog) { return dialog.RunModal(); }

bool AReadMeshFromLayerCommand::Ask() {
    ALayerManager* manager = fLayer != nullptr ? fLayer->GetLayerManager() : nullptr;
    if (manager == nullptr) return false;
    fPicker.Collect(*manager, kKindMask, [](ALayer& layer) { return Qualifies(layer); });
    // Closes the dialog on each way out of Ask, including the early return when the list is not
    // found.
    struct Closer {
        ADialogBox* dialog;
        ~Closer() { dialog->Close(0); }
    } closer{new ADialogBox(nullptr, 0, AReadDataFromLayerCommand::kModule, AReadDataFromLayerCommand::kDialog)};
    ADialogBox& dialog = *closer.dialog;
    dialog.OpenWindow();
    auto* list = dynamic_cast<AListBox*>(dialog.FindChild(AReadDataFromLayerCommand::kList));
    if (list == nullptr) return false;
    // The handler captures the list pointer and this command, so both must outlive its use; the
    // dialog runs and closes within Ask.
    dialog.SetChildHandler(AReadDataFromLayerCommand::kList, &dialog,
                           AChildAction([this, list](AOIWidget*, std::intptr_t) { ListNotify(*list); }),
                           AOIWidget::kChildClick);
    dialog.HideChild(std::string(AReadDataFromLayerCommand::kImportType) + "*CBox");
    dialog.HideChild("ImportTypeLabel*TArea");
    fPicker.Fill(*list);
    const std::int32_t answer = RunDialog(dialog);
    // Read while the dialog is still open, since the closer runs only on return. The choice is
    // stored even after a cancel, and the result alone tells whether it counts.
    fChoice = fPicker.Chosen(*list);
    return answer == 1 && fChoice.layer >= 0;
}

void AReadMeshFromLayerCommand::DoIt() {
    if (!Confirmed()) return;
    Read(fChoice);
}

void AReadMeshFromLayerCommand::Read(const ALayerParameterPicker::Choice& choice) {
    ALayerManager* manager = fLayer->GetLayerManager();
    // The choice holds the layer's index, so the order of layers must not change between Ask and
    // this lookup. If the layer or its topology is missing, the return below comes before the mesh
    // is touched.
    ADataLayer* source = ADataLayer::Of(manager != nullptr ? manager->GetLayer(choice.layer) : nullptr);
    XTopologyHandler* topology = source != nullptr ? TopologyOf(source) : nullptr;
    if (topology == nullptr) return;
    EVENT_Update();
    UseWaitCursor(*fLayer);
    // The chosen parameters in the source's order, each once.
    std::vector<std::int32_t> chosen = choice.parameters;
    // Sorting has to come first because unique drops only equal neighbours: {3, 1, 3} becomes {1,
    // 3, 3} and then {1, 3}.
    std::sort(chosen.begin(), chosen.end());
    chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
    AGraphicMesh& mesh = fLayer->GetGraphicMesh();
    ADataHandler* real = ADataHandlerManager::FindByName("Real");
    std::vector<AExpression*> made;
    for (std::int32_t p : chosen) {
        std::string name;
        source->GetParameterName(name, kKindMask, p);
        auto* expression = new AExpression(fLayer, real);
        // The new name tells where the values came from: parameter "K" of layer "Wells" becomes "K
        // from Wells".
        fLayer->AddParameter(ALayer::kNodeParameters, name + " from " + source->GetName(), "", real, expression);
        mesh.GetNodeOverrides().CreateTable(expression, real);
        // Kept in step with chosen, so that made[j] receives the values of source parameter
        // chosen[j] in the loop below.
        made.push_back(expression);
    }
    // Each parameter's values come from the data, in point order: the
    // topology keeps the values of one parameter only.
    const ADataContainer* data = source->GetContainer();
    const std::int32_t vertices = topology->VertexCount();
    std::vector<AGraphicNode*> nodes;
    nodes.reserve(static_cast<std::size_t>(vertices));
    for (std::int32_t v = 0; v < vertices; ++v) {
        auto* node = new AGraphicNode(topology->VertexPoint(v));
        // Every vertex becomes a node, whether or not a triangle uses it. The nodes list keeps
        // vertex order, which lets a vertex index from the topology find its node directly.
        mesh.AddNode(node);
        nodes.push_back(node);
        for (std::size_t j = 0; j < chosen.size(); ++j) {
            // The vertex index also serves as the data's point index, so both must count points in
            // the same order. Without a container the value is 0.
            const double value = data != nullptr ? data->GetValue(chosen[j], v) : 0.0;
            mesh.GetNodeOverrides().SetValueFor(made[j], node, GeneralValue::Real(value));
        }
    }
    for (std::int32_t t = 0; t < topology->TriangleCount(); ++t) {
        AGraphicNode* corners[3] = {nullptr, nullptr, nullptr};
        bool whole = true;
        for (std::int32_t k = 0; k < 3; ++k) {
            const std::int32_t v = topology->TriangleVertex(t, k);
            // Once a corner is out of range the triangle stays rejected and its remaining corners
            // are not looked up. With 10 vertices, index 10 or -1 drops the whole triangle, while
            // its other nodes remain in the mesh.
            whole = whole && v >= 0 && v < vertices;
            if (whole) corners[k] = nodes[static_cast<std::size_t>(v)];
        }
        if (whole) mesh.AddElement(new AGraphicTriElement(corners[0], corners[1], corners[2]));
    }
    UseWaitCursor(*fLayer);
    if (manager != nullptr) manager->InvalidateDrawing();
    fLayer->Changed(4);
}
