// A new project for the tests that run templates on real layers: its mesh
// layers with small meshes, its grid layer with a small grid, runs into
// memory or into files, and the mesh functions that the default mesh
// templates call (registered on the layer by the test when the program
// offers none of its own).
#pragma once

#include "document/functions/AVariableFunCx.h"
#include "document/layers/ALayerManager.h"
#include "document/layers/AParameterInfo.h"
#include "export/AExportTemplate.h"
#include "export/AMemoryExportOutput.h"
#include "expression/AExpression.h"
#include "expression/AStringMapFunCx.h"
#include "expression/ExpressionValues.h"
#include "framework/base/AErrorState.h"
#include "grid/AGridLayer.h"
#include "meshlayers/AElemOverrideValues.h"
#include "meshlayers/AGraphicMesh.h"
#include "meshlayers/AGraphicNode.h"
#include "meshlayers/AGraphicQuadElement.h"
#include "meshlayers/AMeshLayer.h"
#include "meshlayers/ANodeOverrideValues.h"
#include "tests/document/NewProjectFixture.h"
#include "tests/grid/GridTestSupport.h"
#include "tests/meshlayers/MeshTestSupport.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace exporttest {

// NumElements, NumNodes, NumElemParameters, NumNodeParameters, NodeNumber,
// PositionX, PositionY, ElementNumber and NthNodeNum(i) of a mesh layer, as
// the default mesh templates use them.
class MeshFunctions : public AStringMapFunCx {
public:
    explicit MeshFunctions(AMeshLayer* layer) : AStringMapFunCx(layer), fMesh(layer) {
        static const char* const kIndex[] = {"i"};
        static const std::int32_t kInteger[] = {valuetype::kInteger};
        SetFlagsMask(0x7fff);
        RegisterFunction("NumElements", &NumElements, valuetype::kInteger, 0, 0, nullptr, nullptr, nullptr, 0);
        RegisterFunction("NumNodes", &NumNodes, valuetype::kInteger, 0, 0, nullptr, nullptr, nullptr, 0);
        RegisterFunction("NumElemParameters", &NumElemParameters, valuetype::kInteger, 0, 0, nullptr, nullptr,
                         nullptr, 0);
        RegisterFunction("NumNodeParameters", &NumNodeParameters, valuetype::kInteger, 0, 0, nullptr, nullptr,
                         nullptr, 0);
        RegisterFunction("NodeNumber", &NodeNumber, valuetype::kInteger, 0, 0, nullptr, nullptr, nullptr, 0);
        RegisterFunction("PositionX", &PositionX, valuetype::kReal, 0, 0, nullptr, nullptr, nullptr, 0);
        RegisterFunction("PositionY", &PositionY, valuetype::kReal, 0, 0, nullptr, nullptr, nullptr, 0);
        RegisterFunction("ElementNumber", &ElementNumber, valuetype::kInteger, 0, 0, nullptr, nullptr, nullptr, 0);
        RegisterFunction("NthNodeNum", &NthNodeNum, valuetype::kInteger, 1, 0, kIndex, kInteger, nullptr, 0);
    }

private:
    static AMeshLayer& Layer(AStringMapFunCx& functions) { return *static_cast<MeshFunctions&>(functions).fMesh; }
    static void NumElements(const double*, GeneralValueList&, ALWFunctionDesc&, std::intptr_t, AStringMapFunCx& f,
                            AEvaluateContext&, GeneralValue& result) {
        result.SetInteger(Layer(f).GetGraphicMesh().ElementCount());
    }
    static void NumNodes(const double*, GeneralValueList&, ALWFunctionDesc&, std::intptr_t, AStringMapFunCx& f,
                         AEvaluateContext&, GeneralValue& result) {
        result.SetInteger(Layer(f).GetGraphicMesh().NodeCount());
    }
    static void NumElemParameters(const double*, GeneralValueList&, ALWFunctionDesc&, std::intptr_t,
                                  AStringMapFunCx& f, AEvaluateContext&, GeneralValue& result) {
        result.SetInteger(Layer(f).GetLayerInfo().CountParameters(AParameterInfo::kElementKind));
    }
    static void NumNodeParameters(const double*, GeneralValueList&, ALWFunctionDesc&, std::intptr_t,
                                  AStringMapFunCx& f, AEvaluateContext&, GeneralValue& result) {
        result.SetInteger(Layer(f).GetLayerInfo().CountParameters(AParameterInfo::kNodeKind));
    }
    static void NodeNumber(const double*, GeneralValueList&, ALWFunctionDesc&, std::intptr_t object,
                           AStringMapFunCx&, AEvaluateContext&, GeneralValue& result) {
        result.SetInteger(ANodeOverrideValues::NodeOf(object)->GetNumber());
    }
    static void PositionX(const double*, GeneralValueList&, ALWFunctionDesc&, std::intptr_t object, AStringMapFunCx&,
                          AEvaluateContext&, GeneralValue& result) {
        result.SetReal(ANodeOverrideValues::NodeOf(object)->Position().x);
    }
    static void PositionY(const double*, GeneralValueList&, ALWFunctionDesc&, std::intptr_t object, AStringMapFunCx&,
                          AEvaluateContext&, GeneralValue& result) {
        result.SetReal(ANodeOverrideValues::NodeOf(object)->Position().y);
    }
    static void ElementNumber(const double*, GeneralValueList&, ALWFunctionDesc&, std::intptr_t object,
                              AStringMapFunCx&, AEvaluateContext&, GeneralValue& result) {
        result.SetInteger(AElemOverrideValues::HandleOf(object)->GetElement()->GetNumber());
    }
    static void NthNodeNum(const double*, GeneralValueList& arguments, ALWFunctionDesc&, std::intptr_t object,
                           AStringMapFunCx&, AEvaluateContext&, GeneralValue& result) {
        const AElement* element = AElemOverrideValues::HandleOf(object)->GetElement();
        const std::int32_t i = expr::IntOf(arguments[0]);
        if (i < 1 || i > element->NodeCount()) {
            expr::SetNaN(result);
            return;
        }
        result.SetInteger(element->GetNode(static_cast<std::int16_t>(i - 1))->GetNumber());
    }

    AMeshLayer* fMesh;
};

// The layer answers the mesh functions: the program's own when it has them,
// else the test's.
inline void OfferMeshFunctions(AMeshLayer& layer) {
    ParseNodeBlock arguments;
    std::string message;
    void* descriptor = nullptr;
    ADataHandler* handler = nullptr;
    std::int32_t type = 0;
    if (layer.FunctionAware()->FindFunction("NodeNumber", arguments, AFunctionContext::kRoundCall, 0, 0x7fff, &descriptor, &handler, &type,
                                            message) == nullptr)
        layer.FunctionAware()->AddFunctionContext(new MeshFunctions(&layer));
}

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

    AMeshLayer* triMesh = nullptr;
    AMeshLayer* quadMesh = nullptr;
    AGridLayer* grid = nullptr;
    AMemoryExportOutput outputs;
    std::unique_ptr<AExportTemplate> exportTemplate;
};

}  // namespace exporttest
