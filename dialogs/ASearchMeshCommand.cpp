#include "dialogs/ASearchMeshCommand.h"

#include "dialogs/ASearchDialog.h"
#include "expression/AEvaluateContext.h"
#include "framework/base/XProgress.h"
#include "geometry/AElement.h"
#include "meshlayers/AGraphicElement.h"
#include "meshlayers/AGraphicMesh.h"
#include "meshlayers/AGraphicNode.h"
#include "meshlayers/AMeshLayer.h"

#include <type_traits>
#include <vector>

namespace {

constexpr std::int32_t kNodes = 1;
constexpr std::int32_t kFindMeshObjects = 120;

// Find of the mesh layers' menu comes through the layers' own command
// makers, which enable the item once a maker is in.
ACommand* MakeSearch(AMeshLayer& layer, std::int32_t commandNumber) {
    return new ASearchMeshCommand(commandNumber, &layer, &layer.GetGraphicMesh());
}

[[maybe_unused]] const bool gMakerInstalled = [] {
    AMeshLayer::SetCommandMaker(kFindMeshObjects, &MakeSearch);
    return true;
}();

// Replaces, adds to or removes from the selection (selectionMode 0, 1, 2).
// No object draws itself: a million rectangles would cost more than the
// search; the search draws the whole layer again once.
template <class Object>
void ApplySelection(std::int16_t mode, AGraphicMesh& mesh, const std::vector<Object*>& found) {
    if (mode == 0) mesh.DeselectAll(nullptr, 0);
    for (Object* object : found) {
        if (mode == 2) {
            object->Deselect(nullptr);
        } else {
            object->Select(nullptr);
        }
    }
    mesh.Update(0, nullptr, 0);
}

}  // namespace

ASearchMeshCommand::ASearchMeshCommand(std::int32_t menuCommand, AMeshLayer* layer, AGraphicMesh* mesh)
    : ASearchCommand(menuCommand, layer, mesh, kLayerKind), fMeshLayer(layer), fMesh(mesh) {}

ASearchDialog* ASearchMeshCommand::CreateSearchDialog(ALayer* layer) {
    return new ASearchMeshDialog("DialogMod", "dSearchDBox", layer, GetRequest().searchFor, &GetRequest());
}

void ASearchMeshCommand::RestartFindNext() { fMeshLayer->SetSearchCursor(0); }

std::int32_t ASearchMeshCommand::Search() {
    const std::int16_t mode = GetRequest().selectionMode;
    AEvaluateContext context(fMeshLayer->GetEvaluateContext());
    // The walk over nodes or elements: the tests of the object's own fields
    // first, then the criteria at its position.
    const auto searchOf = [&](std::int32_t count, auto objectAt, auto passesFields) {
        using Object = std::remove_pointer_t<decltype(objectAt(0))>;
        std::vector<Object*> found;
        const auto walk = [&](XProgress* progress) {
            for (std::int32_t i = 0; i < count; ++i) {
                if (BreakRequested(progress)) break;
                if (progress != nullptr) progress->SetValue(i, 0);
                Object* object = objectAt(i);
                if (!passesFields(*object)) continue;
                AGraphicMesh::PlaceOn(context, object);
                if (PassesCriteria(context)) found.push_back(object);
            }
            return found.size();
        };
        return RunSearch(0, count - 1, walk, [&] { ApplySelection(mode, *fMesh, found); });
    };
    if (GetRequest().searchFor == kNodes) {
        fMesh->NodeOverridesInto(context);
        return searchOf(
            fMesh->NodeCount(), [this](std::int32_t i) { return fMesh->GetGraphicNode(i); },
            [this](AGraphicNode& node) {
                return PassesBoundary([&] { return node.IsOnBoundary(); }) && PassesName(node.GetIconName()) &&
                       PassesIcon([&] { return fMesh->GetNodeIcon(&node); }) && PassesNumber(node.GetNumber());
            });
    }
    fMesh->ElementOverridesInto(context);
    return searchOf(
        fMesh->ElementCount(), [this](std::int32_t i) { return fMesh->GetElementHandle(i); },
        [this](AGraphicElement& handle) {
            const AElement* element = handle.GetElement();
            return PassesBoundary([&] { return element->HasBoundaryNode(); }) && PassesName(handle.GetIconName()) &&
                   PassesIcon([&] { return fMesh->GetElementIcon(&handle); }) && PassesNumber(element->GetNumber());
        });
}
