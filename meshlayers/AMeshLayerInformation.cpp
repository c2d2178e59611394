// Mesh Information: the counts of the mesh's nodes and elements, its
// bandwidth and area, with the project's units, scale and zoom.
#include "document/layers/AScaleManager.h"
#include "document/project/AMeshDocument.h"
#include "document/layers/LayerInformationDialog.h"
#include "framework/ADialogBox.h"
#include "meshlayers/AMeshLayer.h"

// Gathers the mesh's figures in one pass over the nodes and one over the elements, then hands the
// finished set to the dialog's fill callback. The callback captures that set by reference, so it
// must run before MeshInfoDialog returns. Internal counts are not gathered but derived as total
// minus boundary: 10 nodes with 6 on the boundary show 4 internal.
AMeshLayer::MeshStatistics AMeshLayer::CountMeshStatistics() {
    MeshStatistics s;
    for (const AGraphicNode* node : mesh_.Nodes()) {
        ++s.nodes;
        if (node->IsOnBoundary()) ++s.nodesOnBoundary;
        if (node->IsSelected() != 0) ++s.nodesSelected;
    }
    for (AGraphicElement* handle : mesh_.Elements()) {
        const AElement* element = handle->GetElement();
        ++s.elements;
        // One boundary node is enough to count an element here, so an element that touches the
        // boundary at a single corner is not internal.
        if (element->HasBoundaryNode()) ++s.elementsOnBoundary;
        if (handle->IsSelected() != 0) ++s.elementsSelected;
        s.totalArea += element->Area();
    }
    auto* document = dynamic_cast<AMeshDocument*>(GetDocument());
    // The cast also yields null when the layer has no document; the bandwidth then includes the
    // diagonal.
    const bool diagonals = document == nullptr || document->GetPreferences().includeDiagonal;
    s.bandwidth = mesh_.Bandwidth(diagonals);
    return s;
}

std::int32_t AMeshLayer::MeshInfoDialog() {
    const MeshStatistics s = CountMeshStatistics();
    return RunLayerInformationDialog("Mesh", "dMeshInfoDBox", [&](ADialogBox& dialog) {
        dialog.SetAreaInteger("NumNodes", s.nodes);
        dialog.SetAreaInteger("NodesOnBoundary", s.nodesOnBoundary);
        dialog.SetAreaInteger("NodesInternal", s.nodes - s.nodesOnBoundary);
        dialog.SetAreaInteger("NodesSelected", s.nodesSelected);
        dialog.SetAreaInteger("BW", s.bandwidth);
        dialog.SetAreaInteger("NumElems", s.elements);
        dialog.SetAreaInteger("ElemsOnBoundary", s.elementsOnBoundary);
        dialog.SetAreaInteger("ElemsInternal", s.elements - s.elementsOnBoundary);
        dialog.SetAreaInteger("ElemsSelected", s.elementsSelected);
        dialog.SetAreaMeasure("TotalArea", s.totalArea);
        FillScaleFields(dialog, GetScaleManager());
    });
}
