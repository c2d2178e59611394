#include "dialogs/ASearchMeshCommand.h"

#include "dialogs/ASearchDialog.h"
#include "expression/AEvaluateContext.h"
#include "framework/base/XProgress.h"
#include "geometry/AElement.h"
#include "meshlayers/AGraphicElement.h"
#include "meshlayers/AGraphicMesh.h"
#include "meshlayers/AGraphicNode.h"
#include "meshlayers/AMeshLayer.h"

#include <vector>

namespace {

constexpr std::int32_t kNodes = 1;

// Replaces, adds to or removes from the selection (selectionMode 0, 1, 2).
template <class Object>
void ApplySelection(std::int16_t mode, AGraphicMesh& mesh, AMeshLayer* layer, const std::vector<Object*>& found) {
    if (mode == 0) mesh.DeselectAll(layer, 0);
    for (Object* object : found) {
        if (mode == 2) {
            object->Deselect(layer);
        } else {
            object->Select(layer);
        }
    }
}

}  // namespace

ASearchMeshCommand::ASearchMeshCommand(std::int32_t menuCommand, AMeshLayer* layer, AGraphicMesh* mesh)
    : ASearchCommand(menuCommand, layer, mesh, kLayerKind), fMeshLayer(layer), fMesh(mesh) {}

ASearchDialog* ASearchMeshCommand::CreateSearchDialog(ALayer* layer) {
    return new ASearchMeshDialog("DialogMod", "dSearchDBox", layer, GetRequest().searchFor, &GetRequest());
}

void ASearchMeshCommand::RestartFindNext() { fMeshLayer->SetSearchCursor(0); }

std::int32_t ASearchMeshCommand::Search() {
    const bool nodes = GetRequest().searchFor == kNodes;
    const std::int16_t mode = GetRequest().selectionMode;
    AEvaluateContext context(fMeshLayer->GetEvaluateContext());
    if (nodes) {
        fMesh->NodeOverridesInto(context);
        std::vector<AGraphicNode*> found;
        const std::int32_t count = fMesh->NodeCount();
        const auto walk = [&](XProgress* progress) {
            for (std::int32_t i = 0; i < count; ++i) {
                if (BreakRequested(progress)) break;
                if (progress != nullptr) progress->SetValue(i, 0);
                AGraphicNode* node = fMesh->GetGraphicNode(i);
                if (!PassesBoundary(node->IsOnBoundary()) || !PassesName(node->GetIconName()) ||
                    !PassesIcon(fMesh->GetNodeIcon(node)) || !PassesNumber(node->GetNumber())) {
                    continue;
                }
                AGraphicMesh::PlaceOn(context, node);
                if (PassesCriteria(context)) found.push_back(node);
            }
            return found.size();
        };
        return RunSearch(0, count - 1, walk, [&] { ApplySelection(mode, *fMesh, fMeshLayer, found); });
    }
    fMesh->ElementOverridesInto(context);
    std::vector<AGraphicElement*> found;
    const std::int32_t count = fMesh->ElementCount();
    const auto walk = [&](XProgress* progress) {
        for (std::int32_t i = 0; i < count; ++i) {
            if (BreakRequested(progress)) break;
            if (progress != nullptr) progress->SetValue(i, 0);
            AGraphicElement* handle = fMesh->GetElementHandle(i);
            const AElement* element = handle->GetElement();
            if (!PassesBoundary(element->HasBoundaryNode()) || !PassesName(handle->GetIconName()) ||
                !PassesIcon(fMesh->GetElementIcon(handle)) || !PassesNumber(element->GetNumber())) {
                continue;
            }
            AGraphicMesh::PlaceOn(context, handle);
            if (PassesCriteria(context)) found.push_back(handle);
        }
        return found.size();
    };
    return RunSearch(0, count - 1, walk, [&] { ApplySelection(mode, *fMesh, fMeshLayer, found); });
}
