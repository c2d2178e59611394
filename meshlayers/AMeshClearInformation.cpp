/*
 * Takes the listed elements out of a mesh, puts them back on undo, and frees them when the clear
 * is final. DoClear raises fActive, which makes the record the owner of what it removed; UndoClear
 * lowers it and the mesh owns the objects again. DeleteAllIfActive, also run by the destructor,
 * frees things only while the flag is up.
 */
#include "meshlayers/AMeshClearInformation.h"

#include <algorithm>

#include "document/layers/ALayer.h"
#include "geometry/AElement.h"
#include "meshlayers/AGraphicMesh.h"

AMeshClearInformation::~AMeshClearInformation() { DeleteAllIfActive(); }

void AMeshClearInformation::DoClear(ALayer* layer, AGraphicMesh& mesh) {
    orphans_.clear();
    for (AGraphicElement* handle : elements_) {
        handle->InvalidateBounds(layer);
        mesh.RemoveElement(handle);
        handle->GetElement()->DetachFromNodes();
    }
    // A second pass, because a node shared by two cleared elements reaches a count of 0 only after
    // both are detached; it is then met twice.
    for (AGraphicElement* handle : elements_) {
        for (std::int16_t i = 0; i < handle->GetElement()->NodeCount(); ++i) {
            AGraphicNode* node = handle->GetGraphicNode(i);
            if (!node->InMesh() && node->ElementCount() == 0) orphans_.push_back(node);
        }
    }
    // Each orphan once.
    std::sort(orphans_.begin(), orphans_.end());
    orphans_.erase(std::unique(orphans_.begin(), orphans_.end()), orphans_.end());
    for (AGraphicNode* node : nodes_) node->InvalidateGeometry();
    mesh.DeselectAll(layer, 0);
    if (layer != nullptr) layer->Changed(kObjectsRemoved);
    fActive = 1;
}

void AMeshClearInformation::UndoClear(ALayer* layer, AGraphicMesh& mesh) {
    for (AGraphicElement* handle : elements_) {
        handle->GetElement()->AttachToNodes();
        mesh.AddElement(handle);
        handle->InvalidateBounds(layer);
    }
    orphans_.clear();
    Restore(layer, mesh);
    if (layer != nullptr) layer->Changed(kObjectsAdded);
    fActive = 0;
}

void AMeshClearInformation::DeleteAllIfActive() {
    if (fActive == 0) return;
    // Lowered first, so a second call frees nothing.
    fActive = 0;
    for (AGraphicElement* handle : elements_) {
        handle->GetElement()->ClearNodes();
        handle->DeleteElement();
    }
    elements_.clear();
    for (AGraphicNode* node : orphans_) {
        if (!node->InMesh() && node->ElementCount() == 0) delete node;
    }
    orphans_.clear();
    nodes_.clear();
}
