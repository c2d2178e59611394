// A mesh layer in a new project, headless, for the tests of the mesh
// commands: the commands run through the project document as the main loop
// runs them, and undo and redo as the Undo item does.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "document/layers/ALayerManager.h"
#include "framework/ACommandHandler.h"
#include "meshlayers/AMeshLayer.h"
#include "tests/document/NewProjectFixture.h"
#include "tests/meshlayers/MeshTestSupport.h"
#include "tests/support/ErrorFrame.h"

namespace meshtest {

// A grid of nx by ny cells of two triangles each over the nodes (i, j),
// nodes numbered row by row from 1.
inline void TriangleGrid(AGraphicMesh& mesh, int nx, int ny) {
    std::vector<AGraphicNode*> nodes;
    for (int j = 0; j <= ny; ++j) {
        for (int i = 0; i <= nx; ++i) nodes.push_back(Node(i, j, j * (nx + 1) + i + 1));
    }
    auto at = [&](int i, int j) { return nodes[static_cast<std::size_t>(j * (nx + 1) + i)]; };
    for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
            mesh.AddElement(Tri(at(i, j), at(i + 1, j), at(i + 1, j + 1)));
            mesh.AddElement(Tri(at(i, j), at(i + 1, j + 1), at(i, j + 1)));
        }
    }
}

// Gives the nodes a random order of the numbers first, first + 1, ...
inline void ShuffleNodeNumbers(AGraphicMesh& mesh, unsigned seed, std::int32_t first) {
    std::vector<std::int32_t> numbers(static_cast<std::size_t>(mesh.NodeCount()));
    std::iota(numbers.begin(), numbers.end(), first);
    std::shuffle(numbers.begin(), numbers.end(), std::mt19937(seed));
    std::vector<ANode*> nodes;
    for (std::int32_t i = 0; i < mesh.NodeCount(); ++i) nodes.push_back(mesh.GetNode(i));
    for (std::size_t i = 0; i < nodes.size(); ++i) nodes[i]->SetNumber(numbers[i]);
    mesh.SortNodesByNumber();
}

class MeshLayerTest : public projecttest::NewProjectTest {
protected:
    void SetUp() override {
        NewProjectTest::SetUp();
        layer = dynamic_cast<AMeshLayer*>(document->GetLayerManager()->AddLayer("Mesh", "Mesh", nullptr));
        ASSERT_NE(layer, nullptr);
        document->GetLayerManager()->SetCurrentLayer(layer);
        mesh = &layer->GetGraphicMesh();
    }

    // Runs the command as the main loop does; the error it raised, if any.
    std::optional<kit::ErrorRecord> Run(ACommand* command) {
        return testsupport::RaisedBy([command] { command->Dispatch(); });
    }
    // Chooses Undo (or Redo) once.
    void UndoOrRedo() { (new AUndoRedoCommand(document.get()))->Dispatch(); }
    ACommand* LastCommand() { return document->GetLastCommand(); }
    std::string UndoName() {
        std::string name;
        if (ACommand* last = LastCommand()) last->GetName(name, true);
        return name;
    }

    AMeshLayer* layer = nullptr;
    AGraphicMesh* mesh = nullptr;
};

}  // namespace meshtest
