/*
 * Grows the selection until every group of elements joined by shared edges is selected whole if it
 * held a selected one. DoIt floods from each selected element in the mesh's order, and the
 * selection itself serves as the mark of visited elements.
 */
#include "meshlayers/ASelectAdjoiningElements.h"

#include <vector>

#include "meshlayers/AGraphicMesh.h"
#include "meshlayers/AMeshLayer.h"
#include "meshlayers/Commands.h"

namespace {

ACommand* MakeSelectAdjoining(AMeshLayer& layer, std::int32_t) {
    return new ASelectAdjoiningElements(&layer, &layer.GetGraphicMesh());
}

[[maybe_unused]] const bool gMakerInstalled = [] {
    AMeshLayer::SetCommandMaker(cmd::kSelectAdjoining, &MakeSelectAdjoining);
    return true;
}();

}  // namespace

ASelectAdjoiningElements::ASelectAdjoiningElements(AMeshLayer* layer, AGraphicMesh* mesh)
    : ASelectionCommand(layer, mesh), layer_(layer), mesh_(mesh) {}

void ASelectAdjoiningElements::FloodFrom(AMeshLayer* layer, AGraphicElement* handle) {
    std::vector<AGraphicElement*> work{handle};
    while (!work.empty()) {
        AGraphicElement* from = work.back();
        work.pop_back();
        const std::int16_t edges = from->GetElement()->NodeCount();
        for (std::int16_t i = 0; i < edges; ++i) {
            AGraphicElement* neighbour = from->GetNeighbourHandle(i);
            // A null neighbour means nothing lies across that edge. Stopping at a selected
            // neighbour loses nothing, since DoIt floods from that one too.
            if (neighbour == nullptr || neighbour->IsSelected() != 0) continue;
            // Selecting before pushing keeps an element from entering the list twice, so a ring of
            // elements cannot loop forever.
            neighbour->Select(layer);
            work.push_back(neighbour);
        }
    }
}

void ASelectAdjoiningElements::DoIt() {
    ASelectionCommand::DoIt();
    const std::int32_t count = mesh_->ElementCount();
    for (std::int32_t i = 0; i < count; ++i) {
        AGraphicElement* handle = mesh_->GetElementHandle(i);
        if (handle->IsSelected() != 0) FloodFrom(layer_, handle);
    }
    mesh_->Update(0, nullptr, 0);
}
