// Overlays in a project: finding the source layer among the project's
// layers, and computing the source points from it.
#include "overlays/AOverlay.h"

#include "document/layers/ALayerManager.h"
#include "document/layers/AScaleManager.h"
#include "framework/base/ADataHandlerManager.h"
#include "expression/AExpression.h"
#include "meshlayers/AMeshLayer.h"
#include "overlays/AOverlayKindRegistry.h"
#include "picture/ACreatePictTool.h"
#include "framework/AToolManager.h"
#include "tests/document/NewProjectFixture.h"
#include "tests/meshlayers/MeshTestSupport.h"
#include "tests/overlays/TestOverlayKind.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class OverlaySourceLayerTest : public projecttest::NewProjectTest {
protected:
    void SetUp() override {
        NewProjectTest::SetUp();
        layers = document->GetLayerManager();
        host = layers->AddLayer("Pictures", "Maps", nullptr);
        ASSERT_NE(host, nullptr);
        overlay.reset(NewOverlayOfKind(overlaytest::kTestKindName, host));
    }

    // A mesh layer of one square of two triangles, with a node parameter
    // when asked.
    AMeshLayer* MeshLayer(const std::string& name, bool withNodes, bool withParameter) {
        auto* mesh = dynamic_cast<AMeshLayer*>(layers->AddLayer(name, "Mesh", nullptr));
        EXPECT_NE(mesh, nullptr);
        if (mesh == nullptr) return nullptr;
        if (withNodes) {
            AGraphicMesh& graphic = mesh->GetGraphicMesh();
            AGraphicNode* a = meshtest::Node(0, 0, 1);
            AGraphicNode* b = meshtest::Node(1, 0, 2);
            AGraphicNode* c = meshtest::Node(1, 1, 3);
            AGraphicNode* d = meshtest::Node(0, 1, 4);
            graphic.AddElement(meshtest::Tri(a, b, c));
            graphic.AddElement(meshtest::Tri(a, c, d));
        }
        // Parameters of the kinds that make a source: none but this one.
        mesh->GetLayerInfo().GetParameterList().DeleteAll();
        if (withParameter) {
            ADataHandler* real = ADataHandlerManager::FindByName("Real");
            mesh->AddParameter(ALayer::kNodeParameters, "Head", "", real, new AExpression(mesh, real));
        }
        return mesh;
    }

    ALayerManager* layers = nullptr;
    ALayer* host = nullptr;
    std::unique_ptr<AOverlay> overlay;
};

TEST_F(OverlaySourceLayerTest, OnlyLayersWithTopologyParametersAndContentQualify) {
    AMeshLayer* empty = MeshLayer("Empty", false, true);
    AMeshLayer* bare = MeshLayer("Bare", true, false);
    AMeshLayer* heads = MeshLayer("Heads", true, true);
    EXPECT_FALSE(AOverlay::QualifiesAsSource(empty));
    EXPECT_FALSE(AOverlay::QualifiesAsSource(bare));
    EXPECT_TRUE(AOverlay::QualifiesAsSource(heads));
    EXPECT_FALSE(AOverlay::QualifiesAsSource(host));
    EXPECT_FALSE(AOverlay::QualifiesAsSource(layers->AddLayer("Group", "Group", nullptr)));

    // A name that matches no layer takes the first qualifying one.
    overlay->SetSourceLayerName("Missing");
    EXPECT_EQ(overlay->FindSourceLayer(), heads);
    EXPECT_EQ(overlay->GetSourceLayerName(), "Heads");

    // A name that matches a later qualifying layer takes that one.
    AMeshLayer* levels = MeshLayer("Levels", true, true);
    overlay->SetSourceLayerName("Levels");
    EXPECT_EQ(overlay->FindSourceLayer(), levels);
    // Names are compared exactly.
    overlay->SetSourceLayerName("LEVELS");
    EXPECT_EQ(overlay->FindSourceLayer(), heads);
    EXPECT_EQ(overlay->GetSourceLayerName(), "Heads");

    overlay->SetSourceLayerName("Levels");
    overlay->Compute(host, 0, nullptr);
    EXPECT_EQ(overlay->GetSourceX().Count(), 4);
    EXPECT_EQ(overlay->GetSourceY().Count(), 4);
}

// A mesh inside a group is a source like any other: the post-processing
// tool is offered for it and an overlay finds it.
TEST_F(OverlaySourceLayerTest, AMeshInsideAGroupOffersOverlays) {
    // The project's own layers hold no source.
    for (ALayer* layer : layers->LayersInOrder()) ASSERT_FALSE(AOverlay::QualifiesAsSource(layer)) << layer->GetName();
    layers->SetCurrentLayer(host);
    AToolManager* tools = document->GetToolManager();
    ASSERT_NE(tools, nullptr);
    auto* tool = dynamic_cast<ACreatePPPTool*>(tools->FindTool("CreatePPPTool"));
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->IsUsable(), 0);
    ALayer* group = layers->AddLayer("Results", "Group", nullptr);
    ASSERT_NE(group, nullptr);
    AMeshLayer* inner = MeshLayer("Inner", true, true);
    ASSERT_NE(inner, nullptr);
    // Into the group, as a project file holds it.
    layers->GetRootLayer()->RemoveSubLayer(inner);
    group->AddSubLayer(inner);
    ASSERT_EQ(inner->GetParentLayer(), group);
    EXPECT_EQ(tool->IsUsable(), 1);
    overlay->SetSourceLayerName("Inner");
    EXPECT_EQ(overlay->FindSourceLayer(), inner);
    overlay->Compute(host, 0, nullptr);
    EXPECT_EQ(overlay->GetSourceX().Count(), 4);
}

TEST_F(OverlaySourceLayerTest, WithoutAQualifyingLayerNothingIsFound) {
    MeshLayer("Empty", false, true);
    overlay->SetSourceLayerName("Empty");
    EXPECT_EQ(overlay->FindSourceLayer(), nullptr);
    EXPECT_EQ(overlay->GetSourceLayerName(), "Empty");
    overlay->SourceX().InsertAt(1.0);
    overlay->SourceY().InsertAt(2.0);
    overlay->Compute(host, 0, nullptr);
    EXPECT_EQ(overlay->GetSourceX().Count(), 1) << "the points stay as they are";
}

TEST_F(OverlaySourceLayerTest, AChartMovedOutOfTheDrawingGrowsItOnlyWhenItsBoundsChanged) {
    auto* scale = static_cast<AScaleManager*>(document->GetScaleManager());
    scale->SetDrawingArea(ARealRect(0.0, 0.0, 14.0, 12.0));
    overlay->StoreBoundRect(ARealRect(10.0, 10.0, 8.0, 6.0));
    overlay->UpdateLayout(nullptr, 0);
    EXPECT_EQ(scale->GetDrawingArea(), ARealRect(0.0, 0.0, 14.0, 12.0));
    overlay->UpdateLayout(nullptr, 1);
    EXPECT_EQ(scale->GetDrawingArea(), ARealRect(0.0, 0.0, 18.0, 16.0));
    // A chart inside the drawing changes nothing.
    overlay->StoreBoundRect(ARealRect(1.0, 1.0, 2.0, 2.0));
    overlay->UpdateLayout(host, 1);
    EXPECT_EQ(scale->GetDrawingArea(), ARealRect(0.0, 0.0, 18.0, 16.0));
}

}  // namespace
