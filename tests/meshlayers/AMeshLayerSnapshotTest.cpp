// A mesh layer of a new project that draws a small mesh object by object:
// an opaque triangle, an outlined one, a selected one with its nodes, and a
// labelled quadrilateral with labelled nodes.
#include "meshlayers/AMeshLayer.h"

#include <gtest/gtest.h>

#include <string>

#include "document/layers/ALayerManager.h"
#include "document/project/ALoomwrightWindow.h"
#include "document/project/AMeshDocument.h"
#include "document/layers/AScaleManager.h"
#include "document/layers/LayerTypeRegistry.h"
#include "kit/testing/Capture.h"
#include "kit/testing/testing.h"
#include "meshlayers/AGraphicQuadElement.h"
#include "tests/document/NewProjectFixture.h"
#include "tests/meshlayers/MeshTestSupport.h"
#include "tests/support/StoredSnapshots.h"

using meshtest::Node;
using meshtest::Tri;

namespace {

// Build fills the element pointers and DrawContents uses them directly, so Build has to run after
// the layer is made and before it is first drawn.
class SketchMeshLayer : public AMeshLayer {
public:
    using AMeshLayer::AMeshLayer;

    void Build() {
        AGraphicMesh& mesh = GetGraphicMesh();
        AGraphicNode* a = Node(1, 1);
        AGraphicNode* b = Node(5, 1);
        AGraphicNode* c = Node(3, 5);
        AGraphicNode* d = Node(7, 5);
        AGraphicNode* e = Node(9, 1);
        // The three triangles stand side by side and share nodes: b belongs to all of them, c and
        // d to two each. The quadrilateral has four nodes of its own, above them.
        opaque_ = Tri(a, b, c);
        outlined_ = Tri(b, d, c);
        selected_ = Tri(b, e, d);
        labelled_ = new AGraphicQuadElement(Node(2, 7), Node(12, 7), Node(12, 11), Node(2, 11));
        labelled_->GetElement()->SetNumber(42);
        for (AGraphicElement* handle : {opaque_, outlined_, selected_, labelled_}) mesh.AddElement(handle);
        labelled_->GetGraphicNode(0)->SetIconName("W");
        selected_->Select(nullptr);
    }

    void DrawContents(const ALocalRect&) override {
        // Every setting starts at 0, so the layer's defaults cannot affect the picture. From here
        // settings build up: outlines, once on, also apply to the selected and labelled elements,
        // while opacity is taken back after the first.
        for (int s = 0; s < kSettingCount; ++s) SetSetting(static_cast<Setting>(s), 0);
        SetSetting(kOpaqueElements, 1);
        opaque_->Draw(*this, 0, 0);
        SetSetting(kOpaqueElements, 0);
        SetSetting(kShowElementOutlines, 1);
        outlined_->Draw(*this, 0, 0);
        SetSetting(kShowSelectedNodes, 1);
        selected_->Draw(*this, 0, 0);
        // Nodes are drawn by calls of their own, after their element; those of the first two
        // triangles appear only where this triangle shares them.
        for (std::int16_t i = 0; i < 3; ++i) selected_->GetGraphicNode(i)->Draw(*this, 0);
        SetSetting(kShowElementNumbers, 1);
        SetSetting(kShowNodeNumbers, 1);
        SetSetting(kShowNodeIconNames, 1);
        labelled_->Draw(*this, 0, 0);
        for (std::int16_t i = 0; i < 4; ++i) labelled_->GetGraphicNode(i)->Draw(*this, 0);
    }

private:
    AGraphicElement* opaque_ = nullptr;
    AGraphicElement* outlined_ = nullptr;
    AGraphicElement* selected_ = nullptr;
    AGraphicElement* labelled_ = nullptr;
};

// Has the signature that the layer type entry expects of its maker, through which AddLayer creates
// the sketch.
ALayer* MakeSketch(ACommandHandler* handler, ALayer* parent, const std::string& type, ALayerManager* manager) {
    return new SketchMeshLayer(handler, parent, {}, type, manager);
}

class MeshLayerSnapshotTest : public projecttest::NewProjectTest {};

TEST_F(MeshLayerSnapshotTest, ASmallMeshDrawsAsStored) {
    // Static, so the address given to the registry stays valid after the test returns.
    static ALayerTypeInfo sketchType{&MakeSketch, 0, 0, ALayerTypeInfo::kInformation, "MeshSketch", nullptr};
    // Registration must precede AddLayer, which looks the type up by this name.
    RegisterLayerType("MeshSketch", &sketchType);
    document->Rename("untitled");
    ALayerManager* manager = document->GetLayerManager();
    auto* sketch = dynamic_cast<SketchMeshLayer*>(manager->AddLayer("MeshSketch", "MeshSketch", nullptr));
    // Stops the test if the manager returned no layer or one of another class, since Build is
    // called through this pointer.
    ASSERT_NE(sketch, nullptr);
    sketch->Build();
    projecttest::ExpectWindowLikeStored(*document, sketch, "meshlayers/snapshots/MeshObjects.png");
}

}  // namespace
