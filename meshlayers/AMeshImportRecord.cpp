/*
 * Moves a set of imported elements out of a mesh and back. Undo and Redo flip undone_, which
 * decides who owns the objects: the mesh while it is false, this record while it is true. A call
 * that does not fit the flag does nothing, so neither takes effect twice in a row.
 */
#include "meshlayers/AMeshImportRecord.h"

#include <algorithm>

#include "geometry/AElement.h"
#include "meshlayers/AGraphicElement.h"
#include "meshlayers/AGraphicMesh.h"
#include "meshlayers/AGraphicNode.h"
#include "meshlayers/AMeshLayer.h"

namespace {

// The layer's change flags: objects removed, objects added.
constexpr std::int32_t kObjectsRemoved = 8;
constexpr std::int32_t kObjectsAdded = 4;

}  // namespace

AMeshImportRecord::~AMeshImportRecord() {
    if (!undone_) return;
    for (AGraphicElement* handle : elements_) {
        // The elements let go of their nodes first, as the nodes are deleted after them.
        handle->GetElement()->ClearNodes();
        handle->DeleteElement();
    }
    for (AGraphicNode* node : nodes_) delete node;
}

void AMeshImportRecord::Undo(AMeshLayer& layer) {
    if (undone_) return;
    AGraphicMesh& mesh = layer.GetGraphicMesh();
    mesh.DeselectAll(&layer, 0);
    // Invalidated while the elements still count in the bounds; Redo does it after they are back.
    mesh.InvalidateBounds(&layer);
    layer.Changed(ALayer::kSuspendUpdates);
    for (AGraphicElement* handle : elements_) {
        mesh.RemoveElement(handle);
        handle->GetElement()->DetachFromNodes();
    }
    nodes_.clear();
    for (AGraphicElement* handle : elements_) {
        for (std::int16_t i = 0; i < handle->GetElement()->NodeCount(); ++i) {
            AGraphicNode* node = handle->GetGraphicNode(i);
            // Tested after all elements are detached: a node also used by an element from outside
            // the import still has a count above 0 and stays in the mesh.
            if (!node->InMesh() && node->ElementCount() == 0) nodes_.push_back(node);
        }
    }
    // Each node once.
    std::sort(nodes_.begin(), nodes_.end());
    nodes_.erase(std::unique(nodes_.begin(), nodes_.end()), nodes_.end());
    undone_ = true;
    layer.Changed(ALayer::kResumeUpdates | kObjectsRemoved);
}

void AMeshImportRecord::Redo(AMeshLayer& layer) {
    if (!undone_) return;
    AGraphicMesh& mesh = layer.GetGraphicMesh();
    layer.Changed(ALayer::kSuspendUpdates);
    for (AGraphicElement* handle : elements_) {
        handle->GetElement()->AttachToNodes();
        mesh.AddElement(handle);
    }
    nodes_.clear();
    undone_ = false;
    mesh.InvalidateBounds(&layer);
    layer.Changed(ALayer::kResumeUpdates | kObjectsAdded);
}
