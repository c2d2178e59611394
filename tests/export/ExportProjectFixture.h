// A new project for the tests that run templates on real layers: its mesh
// layers with small meshes and the mesh functions of the default templates,
// its grid layer with a small grid, runs into memory or into files.
#pragma once

#include "document/functions/AVariableFunCx.h"
#include "document/layers/ALayerManager.h"
#include "document/layers/AParameterInfo.h"
#include "export/AExportTemplate.h"
#include "export/AMemoryExportOutput.h"
#include "expression/AExpression.h"
#include "expression/ExpressionValues.h"
#include "framework/base/AErrorState.h"
#include "grid/AGridLayer.h"
#include "meshlayers/AGraphicMesh.h"
#include "meshlayers/AGraphicNode.h"
#include "meshlayers/AGraphicQuadElement.h"
#include "meshlayers/AMeshLayer.h"
#include "tests/document/NewProjectFixture.h"
#include "tests/grid/GridTestSupport.h"
#include "tests/export/MeshFunctionsStandIn.h"
#include "tests/meshlayers/MeshTestSupport.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace exporttest {

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ExportProjectTest : public projecttest::NewProjectTest {
protected:
    void SetUp() override {
        NewProjectTest::SetUp();
        ALayerManager* manager = document->GetLayerManager();
        triMesh = dynamic_cast<AMeshLayer*>(manager->FindLayerByName("TriMesh"));
        quadMesh = dynamic_cast<AMeshLayer*>(manager->FindLayerByName("QuadMesh"));
        grid = dynamic_cast<AGridLayer*>(manager->FindLayerByName("Grid"));
        ASSERT_NE(triMesh, nullptr);
        ASSERT_NE(quadMesh, nullptr);
        ASSERT_NE(grid, nullptr);
    }
    void TearDown() override {
        AErrorState::Clear();
        NewProjectTest::TearDown();
    }

    // Three nodes and one triangle, with the node parameter "Head".
    void GiveTriangle() {
        AGraphicNode* a = meshtest::Node(0.0, 0.0, 1);
        AGraphicNode* b = meshtest::Node(100.5, 0.0, 2);
        AGraphicNode* c = meshtest::Node(0.25, -75.0, 3);
        triMesh->GetGraphicMesh().AddElement(meshtest::Tri(a, b, c, 1));
        auto* head = new AExpression(triMesh, nullptr);
        head->SetText("X() * 2 + Y() / 4");
        triMesh->AddParameter(AParameterInfo::kNodeKind, "Head", "m", expr::RealHandler(), head);
        OfferMeshFunctions(*triMesh);
    }
    // One quadrilateral.
    void GiveQuadrilateral() {
        AGraphicNode* a = meshtest::Node(0.0, 0.0, 11);
        AGraphicNode* b = meshtest::Node(10.0, 0.0, 12);
        AGraphicNode* c = meshtest::Node(10.0, 5.0, 13);
        AGraphicNode* d = meshtest::Node(0.0, 5.0, 14);
        auto* quad = new AGraphicQuadElement(a, b, c, d);
        quad->SetNumber(7);
        quadMesh->GetGraphicMesh().AddElement(quad);
        OfferMeshFunctions(*quadMesh);
    }
    // A grid of unit blocks, `columns` wide and `rows` high, at the origin.
    void GiveGrid(int columns, int rows) {
        std::vector<double> xs;
        std::vector<double> ys;
        for (int i = 0; i <= columns; ++i) xs.push_back(i);
        for (int j = 0; j <= rows; ++j) ys.push_back(j);
        grid->SetGraphicGrid(gridtest::MakeGrid(xs, ys, 0, {}, grid).release());
    }

    // Runs the text on the layer into memory, beside "/export/Model.exp";
    // the text written to that file.
    std::string Run(ALayer* layer, const std::string& text, const std::string& delimiter = ", ",
                    std::int32_t wrap = 0) {
        exportTemplate = std::make_unique<AExportTemplate>(text);
        EXPECT_TRUE(exportTemplate->IsValid()) << text;
        exportTemplate->SetOutputOpener(&outputs);
        exportTemplate->SetShowsProgress(false);
        exportTemplate->Run(layer, "/export/Model.exp", delimiter, wrap);
        return outputs.Text("/export/Model.exp");
    }
    // The same run into a file of the folder; the file's bytes.  Files take
    // most writes in place in their buffer, memory takes each write whole:
    // both must give the same bytes.
    std::string RunToFile(ALayer* layer, const std::string& text, const std::string& folder,
                          const std::string& delimiter = ", ", std::int32_t wrap = 0) {
        AExportTemplate run(text);
        run.SetShowsProgress(false);
        const std::string path = folder + "/Model.exp";
        run.Run(layer, path, delimiter, wrap);
        return ReadFile(path);
    }

    AMeshLayer* triMesh = nullptr;
    AMeshLayer* quadMesh = nullptr;
    AGridLayer* grid = nullptr;
    AMemoryExportOutput outputs;
    std::unique_ptr<AExportTemplate> exportTemplate;
};

}  // namespace exporttest
