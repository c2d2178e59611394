// Smoothing passes of the drawable mesh.
#include "framework/base/XProgress.h"
#include "meshlayers/AGraphicMesh.h"

void AGraphicMesh::SmoothSelectedNodes(XProgress* progress) {
    // The pass works on a copy of the order: a moved node keeps its number,
    // so the order stays, but the array is not walked while nodes change.
    const std::vector<AGraphicNode*> nodes = nodes_.Items();
    for (AGraphicNode* node : nodes) {
        if (node->IsSelected() == 0) continue;
        if (progress != nullptr) progress->Step(1.0);
        node->Smooth();
    }
}

std::int32_t AGraphicMesh::SmoothNodes(const ANodePtrBlock& nodes, XProgress* progress) {
    const std::int32_t count = nodes.Count();
    for (std::int32_t i = 0; i < count; ++i) {
        if (progress != nullptr) progress->SetValue(i, 0);
        if (ANode* node = nodes[i]) node->Smooth();
    }
    return count;
}
