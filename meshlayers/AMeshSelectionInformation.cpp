/*
 * Collect keeps bare pointers to the selected elements and nodes, and Restore later selects
 * through them, so those objects must still exist then.
 */
#include "meshlayers/AMeshSelectionInformation.h"

#include "meshlayers/AGraphicMesh.h"

// Neither list is emptied first, so a second call appends to the earlier record.
void AMeshSelectionInformation::Collect(AGraphicMesh& mesh) {
    for (std::int32_t i = 0; i < mesh.ElementCount(); ++i) {
        AGraphicElement* handle = mesh.GetElementHandle(i);
        if (handle->IsSelected() != 0) elements_.push_back(handle);
    }
    for (std::int32_t i = 0; i < mesh.NodeCount(); ++i) {
        AGraphicNode* node = mesh.GetGraphicNode(i);
        if (node->IsSelected() != 0) nodes_.push_back(node);
    }
    mesh.Update(0, nullptr, 0);
}

void AMeshSelectionInformation::Restore(AView* layer, AGraphicMesh& mesh) {
    // Must come first: the loops below only add to the selection.
    mesh.DeselectAll(layer, 0);
    for (AGraphicElement* handle : elements_) handle->Select(layer);
    for (AGraphicNode* node : nodes_) node->Select(layer);
    mesh.Update(0, nullptr, 0);
}
