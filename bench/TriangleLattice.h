// A square lattice of triangles for the benchmarks of meshes: the nodes at
// the corners of side × side unit cells, numbered row by row from 1, and two
// triangles a cell, numbered in order.  `place` may move the node of (row,
// column) off its corner and `number` give it another number; the nodes are
// kept so that a benchmark can reach them by row and column.
#pragma once

#include "meshlayers/AGraphicMesh.h"
#include "meshlayers/AGraphicNode.h"
#include "meshlayers/AGraphicTriElement.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace benchsupport {

struct TriangleLattice {
    std::int32_t side = 0;
    std::vector<AGraphicNode*> nodes;
    std::vector<AGraphicTriElement*> elements;

    AGraphicNode* At(std::int32_t row, std::int32_t column) const {
        return nodes[static_cast<std::size_t>(row) * static_cast<std::size_t>(side + 1) +
                     static_cast<std::size_t>(column)];
    }
};

inline TriangleLattice FillTriangleLattice(
    AGraphicMesh& mesh, std::int32_t side,
    const std::function<ARealPoint(std::int32_t row, std::int32_t column)>& place = nullptr,
    const std::function<std::int32_t(std::int32_t previous)>& number = nullptr) {
    TriangleLattice lattice;
    lattice.side = side;
    lattice.nodes.reserve(static_cast<std::size_t>(side + 1) * static_cast<std::size_t>(side + 1));
    std::int32_t last = 0;
    for (std::int32_t r = 0; r <= side; ++r) {
        for (std::int32_t c = 0; c <= side; ++c) {
            auto* node = new AGraphicNode(place ? place(r, c) : ARealPoint(c, r));
            last = number ? number(last) : last + 1;
            node->SetNumber(last);
            lattice.nodes.push_back(node);
        }
    }
    lattice.elements.reserve(2 * static_cast<std::size_t>(side) * static_cast<std::size_t>(side));
    std::int32_t element = 0;
    for (std::int32_t r = 0; r < side; ++r) {
        for (std::int32_t c = 0; c < side; ++c) {
            auto* a = new AGraphicTriElement(lattice.At(r, c), lattice.At(r, c + 1), lattice.At(r + 1, c));
            auto* b = new AGraphicTriElement(lattice.At(r, c + 1), lattice.At(r + 1, c + 1), lattice.At(r + 1, c));
            a->SetNumber(++element);
            b->SetNumber(++element);
            mesh.AddElement(a);
            mesh.AddElement(b);
            lattice.elements.push_back(a);
            lattice.elements.push_back(b);
        }
    }
    return lattice;
}

}  // namespace benchsupport
