/*
 * Carries one new element into a mesh and out again, so that its creation can be undone and
 * redone. Add and Remove take turns, and inMesh_ makes a call out of turn return at once. The same
 * flag decides ownership: the destructor frees the element only while it is outside the mesh.
 */
#include "meshlayers/AElementCreation.h"

#include <algorithm>
#include <vector>

#include "meshlayers/AGraphicElement.h"
#include "meshlayers/AMeshLayer.h"

AElementCreation::~AElementCreation() {
    if (!inMesh_) Release(element_);
    delete snapshot_;
}

void AElementCreation::Release(AGraphicElement* element) {
    if (element == nullptr) return;
    AElement* shape = element->GetElement();
    // Each node is listed once, since a repeated one would be deleted twice below.
    std::vector<AGraphicNode*> nodes;
    for (std::int16_t i = 0; i < shape->NodeCount(); ++i) {
        AGraphicNode* node = element->GetGraphicNode(i);
        if (node != nullptr && std::find(nodes.begin(), nodes.end(), node) == nodes.end()) nodes.push_back(node);
    }
    shape->DetachFromNodes();
    shape->ClearNodes();
    for (AGraphicNode* node : nodes) {
        if (!node->InMesh() && node->ElementCount() == 0) delete node;
    }
    element->DeleteElement();
}

void AElementCreation::Add(AMeshLayer& layer) {
    if (element_ == nullptr || inMesh_) return;
    AGraphicMesh& mesh = layer.GetGraphicMesh();
    if (!addedBefore_) {
        snapshot_ = mesh.TakeSnapshot(nullptr);
        addedBefore_ = true;
        // This must come before AddElement, which brings in the new nodes: afterwards InMesh could
        // not tell them from the old ones.
        for (std::int16_t i = 0; i < element_->GetElement()->NodeCount(); ++i) {
            AGraphicNode* node = element_->GetGraphicNode(i);
            if (node->InMesh()) meshNodes_.push_back(node);
        }
    } else {
        element_->GetElement()->AttachToNodes();
    }
    layer.AddElement(element_);
    inMesh_ = true;
    mesh.DeselectAll(&layer, 0);
    element_->Select(&layer);
}

void AElementCreation::Remove(AMeshLayer& layer) {
    if (element_ == nullptr || !inMesh_) return;
    AGraphicMesh& mesh = layer.GetGraphicMesh();
    element_->InvalidateBounds(&layer);
    mesh.RemoveElement(element_);
    element_->GetElement()->DetachFromNodes();
    for (AGraphicNode* node : meshNodes_) {
        if (!node->InMesh()) mesh.AddNode(node);
    }
    inMesh_ = false;
    if (snapshot_ != nullptr) mesh.RestoreSnapshot(&layer, snapshot_);
    layer.Changed(4);
}
