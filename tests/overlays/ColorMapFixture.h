// A project with a picture layer of the tests ("Maps") holding a new
// colour map, and mesh layers of triangle grids with node parameters as
// its sources.
#pragma once

#include "document/layers/ALayerManager.h"
#include "expression/AExpression.h"
#include "framework/base/ADataHandlerManager.h"
#include "meshlayers/AMeshLayer.h"
#include "overlays/AColorMapOverlay.h"
#include "overlays/AOverlayKindRegistry.h"
#include "tests/meshlayers/MeshTestSupport.h"
#include "tests/meshlayers/NodeParameters.h"
#include "tests/document/NewProjectFixture.h"
#include "tests/overlays/FrameProjectSupport.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace colormaptest {

class ColorMapTest : public projecttest::NewProjectTest {
protected:
    void SetUp() override {
        NewProjectTest::SetUp();
        layers = document->GetLayerManager();
        host = dynamic_cast<frametest::ObjectsLayer*>(layers->AddLayer("Charts", "Maps", nullptr));
        ASSERT_NE(host, nullptr);
        overlay = dynamic_cast<AColorMapOverlay*>(NewOverlayOfKind(AColorMapOverlay::kKindName, host));
        ASSERT_NE(overlay, nullptr);
        owned.reset(overlay);
    }

    // A mesh layer of nx by ny cells of two triangles each over a grid of
    // width by height (the unit grid by default), with node parameters of
    // the given expressions.
    AMeshLayer* Mesh(int nx, int ny, const std::vector<std::pair<std::string, std::string>>& parameters,
                     const std::string& name = "Mesh", double width = 0.0, double height = 0.0) {
        auto* mesh = dynamic_cast<AMeshLayer*>(layers->AddLayer(name, "Mesh", nullptr));
        EXPECT_NE(mesh, nullptr);
        if (mesh == nullptr) return nullptr;
        const double dx = width > 0.0 ? width / nx : 1.0;
        const double dy = height > 0.0 ? height / ny : 1.0;
        std::vector<AGraphicNode*> nodes;
        for (int j = 0; j <= ny; ++j) {
            for (int i = 0; i <= nx; ++i) nodes.push_back(meshtest::Node(i * dx, j * dy, j * (nx + 1) + i + 1));
        }
        auto at = [&](int i, int j) { return nodes[static_cast<std::size_t>(j * (nx + 1) + i)]; };
        AGraphicMesh& graphic = mesh->GetGraphicMesh();
        for (int j = 0; j < ny; ++j) {
            for (int i = 0; i < nx; ++i) {
                graphic.AddElement(meshtest::Tri(at(i, j), at(i + 1, j), at(i + 1, j + 1)));
                graphic.AddElement(meshtest::Tri(at(i, j), at(i + 1, j + 1), at(i, j + 1)));
            }
        }
        meshtest::SetNodeParameters(*mesh, parameters);
        return mesh;
    }

    // The source point of a kept triangle's corner.
    ARealPoint Corner(std::int32_t cell, int k) {
        const std::int32_t i = overlay->CellCorner(cell, k);
        return {overlay->GetSourceX()[i], overlay->GetSourceY()[i]};
    }

    frametest::ObjectsLayerKind kind;
    ALayerManager* layers = nullptr;
    frametest::ObjectsLayer* host = nullptr;
    AColorMapOverlay* overlay = nullptr;
    std::unique_ptr<AOverlay> owned;
};

}  // namespace colormaptest
