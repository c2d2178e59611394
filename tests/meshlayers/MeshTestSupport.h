// Small drawable meshes for the tests of the mesh layers.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "meshlayers/AGraphicMesh.h"
#include "meshlayers/AGraphicQuadElement.h"
#include "meshlayers/AGraphicTriElement.h"

namespace meshtest {

inline AGraphicNode* Node(double x, double y, std::int32_t number = -1) {
    auto* node = new AGraphicNode(ARealPoint(x, y));
    node->SetNumber(number);
    return node;
}

inline AGraphicTriElement* Tri(AGraphicNode* a, AGraphicNode* b, AGraphicNode* c, std::int32_t number = -1) {
    auto* element = new AGraphicTriElement(a, b, c);
    element->SetNumber(number);
    return element;
}

// A row of n counter-clockwise triangles over the nodes (i, 0) and (i, 1):
// triangle k has the edge to triangle k + 1.
inline std::vector<AGraphicTriElement*> Strip(AGraphicMesh& mesh, int n) {
    std::vector<AGraphicNode*> bottom;
    std::vector<AGraphicNode*> top;
    for (int i = 0; i <= n / 2 + 1; ++i) {
        bottom.push_back(Node(i, 0));
        top.push_back(Node(i, 1));
    }
    std::vector<AGraphicTriElement*> triangles;
    for (int k = 0; k < n; ++k) {
        const int i = k / 2;
        AGraphicTriElement* t = k % 2 == 0 ? Tri(bottom[i], bottom[i + 1], top[i]) : Tri(bottom[i + 1], top[i + 1], top[i]);
        mesh.AddElement(t);
        triangles.push_back(t);
    }
    for (AGraphicNode* node : bottom) {
        if (node->ElementCount() == 0) delete node;
    }
    for (AGraphicNode* node : top) {
        if (node->ElementCount() == 0) delete node;
    }
    return triangles;
}

// The node numbers of an element, in node order.
inline std::vector<std::int32_t> NodeNumbers(AGraphicElement* handle) {
    std::vector<std::int32_t> numbers;
    for (std::int16_t i = 0; i < handle->GetElement()->NodeCount(); ++i) {
        numbers.push_back(handle->GetGraphicNode(i)->GetNumber());
    }
    return numbers;
}

// The numbers of the selected elements, and of the selected nodes.
inline std::set<std::int32_t> SelectedElementNumbers(const AGraphicMesh& mesh) {
    std::set<std::int32_t> numbers;
    for (const AGraphicElement* handle : mesh.Elements()) {
        if (handle->IsSelected() != 0) numbers.insert(handle->GetElement()->GetNumber());
    }
    return numbers;
}

inline std::set<std::int32_t> SelectedNodeNumbers(const AGraphicMesh& mesh) {
    std::set<std::int32_t> numbers;
    for (const AGraphicNode* node : mesh.Nodes()) {
        if (node->IsSelected() != 0) numbers.insert(node->GetNumber());
    }
    return numbers;
}

}  // namespace meshtest
