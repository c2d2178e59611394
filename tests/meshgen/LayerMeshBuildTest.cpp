// Building the layer's mesh from the generator's tables, on states made by
// hand: which nodes become mesh nodes, what smoothing moves, the mapping
// back to real coordinates, quadrilaterals beside nodes already in the
// mesh, and the element-count question with its bar.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "document/layers/APreferences.h"
#include "framework/AProgressDialog.h"
#include "kit/testing/testing.h"
#include "meshgen/AQuendAMG.h"
#include "tests/meshlayers/MeshLayerFixture.h"

namespace {

// A state whose nodes are a unit square's corners in the generator's space
// (origin (10, 20)), an interior node off the centre, and a node no element
// uses; toReal doubles x.
struct FanState {
    explicit FanState(AMeshLayer* layer, APreferences* prefs) {
        s.input.meshLayer = layer;
        s.input.prefs = prefs;
        s.input.domainName = "\"Fan\"";
        s.toReal.SetBasis({2.0, 1.0, 1.0, 1.0}, AHomogeneousPoint::AHomogeneousPointXY(0.0, 0.0));
        s.originX = 10.0;
        s.originY = 20.0;
        s.nodes.New(sizeof(MeshPoint));
        s.nodeFlags.New(sizeof(std::int32_t));
        const MeshPoint points[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.8, 0.7, 0}, {5, 5, 0}};
        const std::int32_t flags[] = {4, 4, 4, 4, 4 | 1, 1};
        for (int i = 0; i < 6; ++i) {
            s.nodes.Append(points[i]);
            s.nodeFlags.Append(flags[i]);
        }
        s.nodeCount = 6;
    }
    void Triangles() {
        s.triangles.New(sizeof(TriangleNodes));
        for (const TriangleNodes& t : {TriangleNodes{{0, 1, 4}}, TriangleNodes{{1, 2, 4}}, TriangleNodes{{2, 3, 4}},
                                       TriangleNodes{{3, 0, 4}}}) {
            s.triangles.Append(t);
        }
        s.triangleCount = 4;
    }
    void Quads() {
        s.quads.New(sizeof(QuadNodes));
        s.quads.Append(QuadNodes{{0, 1, 2, 4}});
        s.quads.Append(QuadNodes{{0, 4, 2, 3}});
        s.quadCount = 2;
    }
    ~FanState() { s.FreeResultArrays(); }
    AMGState s;
};

class LayerMeshBuildTest : public meshtest::MeshLayerTest {
protected:
    void SetUp() override {
        MeshLayerTest::SetUp();
        gAbortRequested = 0;
        prefs.numSmoothIterations = 0;
    }
    ARealPoint PositionOf(std::int32_t index) { return mesh->GetNode(index)->Position(); }

    APreferences prefs;
    AQuendAMG g;
};

TEST_F(LayerMeshBuildTest, UsedNodesBecomeMeshNodesInRealCoordinatesAndSmoothingMovesOnlyInteriorOnes) {
    struct Case {
        std::int32_t passes;
        ARealPoint centre;  // real position of the interior node
    };
    // Without a pass the interior node stays; one pass takes it to the
    // middle of its ring, in the scaled space, before x is doubled.
    for (const Case& c : {Case{0, {2 * 10.8, 20.7}}, Case{1, {2 * 10.5, 20.5}}}) {
        SCOPED_TRACE(c.passes);
        mesh->RemoveAll();
        prefs.numSmoothIterations = c.passes;
        FanState fan(layer, &prefs);
        fan.Triangles();
        ASSERT_EQ(g.BuildTriMesh(fan.s), AQuendAMG::kDone);
        ASSERT_EQ(mesh->NodeCount(), 5) << "the node no element uses is left out";
        ASSERT_EQ(mesh->ElementCount(), 4);
        const ARealPoint corners[] = {{20, 20}, {22, 20}, {22, 21}, {20, 21}};
        for (int i = 0; i < 4; ++i) {
            EXPECT_DOUBLE_EQ(PositionOf(i).x, corners[i].x) << i;
            EXPECT_DOUBLE_EQ(PositionOf(i).y, corners[i].y) << i;
        }
        EXPECT_NEAR(PositionOf(4).x, c.centre.x, 1e-12);
        EXPECT_NEAR(PositionOf(4).y, c.centre.y, 1e-12);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(mesh->GetNode(i)->GetNumber(), i + 1);
            EXPECT_EQ(mesh->GetNode(i)->IsFixed(), 0) << "the marks are cleared";
        }
        EXPECT_EQ(layer->IsSelectionShown(), 1);
    }
}

TEST_F(LayerMeshBuildTest, AnElementOnANodeNoElementUsesIsRefusedAndNothingStays) {
    FanState fan(layer, &prefs);
    fan.Triangles();
    fan.s.triangles.Append(TriangleNodes{{0, 1, 5}});
    fan.s.triangleCount = 5;
    EXPECT_EQ(g.BuildTriMesh(fan.s), AQuendAMG::kCannotMesh);
    EXPECT_EQ(mesh->NodeCount(), 0);
    EXPECT_EQ(mesh->ElementCount(), 0);
}

TEST_F(LayerMeshBuildTest, QuadrilateralsMapOnlyTheNodesTheRunMade) {
    using meshtest::Node;
    using meshtest::Tri;
    mesh->AddElement(Tri(Node(100, 100), Node(101, 100), Node(100, 101)));
    FanState fan(layer, &prefs);
    fan.Quads();
    ASSERT_EQ(g.BuildQuadMesh(fan.s), AQuendAMG::kDone);
    // The fan's two quadrilaterals meet at its centre at 165° and 195°
    // (in real coordinates more): the one turned inward there is no valid
    // element and leaves its pair of triangles; the other stays, however
    // flat its corner.
    ASSERT_EQ(mesh->ElementCount(), 4);
    ASSERT_EQ(mesh->NodeCount(), 8);
    EXPECT_EQ(mesh->GetElement(1)->NodeCount(), 4);
    for (std::int32_t i = 2; i < 4; ++i) EXPECT_EQ(mesh->GetElement(i)->NodeCount(), 3) << i;
    // The old nodes stay where they were and lose the run's mark.
    EXPECT_DOUBLE_EQ(PositionOf(0).x, 100);
    EXPECT_DOUBLE_EQ(PositionOf(1).x, 101);
    EXPECT_DOUBLE_EQ(PositionOf(3).x, 20);
    EXPECT_DOUBLE_EQ(PositionOf(7).x, 2 * 10.8);
    for (int i = 0; i < mesh->NodeCount(); ++i) EXPECT_EQ(mesh->GetGraphicNode(i)->TestUserFlag(0), 0) << i;
}

// What the run's bar was told.
class LabelledProgress : public AProgressDialog {
public:
    LabelledProgress() : AProgressDialog("Meshing", 1, 0) {}
    void SetRange(double minimum, double maximum, double share) override {
        range = maximum - minimum;
        AProgressDialog::SetRange(minimum, maximum, share);
    }
    std::string MaxLabel() {
        std::string text;
        GetAreaText("Max", text);
        return text;
    }
    double range = -1;
};

TEST_F(LayerMeshBuildTest, TheElementCountQuestionAndTheFrontsBar) {
    struct Case {
        std::int32_t n;
        std::int32_t quads;
        const char* shown;  // the count in the question, null when none is asked
        double range;
    };
    const Case cases[] = {
        {2500, 0, nullptr, 2500}, {2501, 0, "3000", 2501}, {3499, 0, "3000", 3499},
        {3500, 0, "4000", 3500},  {3000, 1, "3000", 9000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        const std::size_t alerts = kit::testing::Alerts().size();
        AMGState s;
        auto* progress = new LabelledProgress;
        s.progress = progress;
        if (c.shown != nullptr) kit::testing::AnswerAlert(4);
        EXPECT_EQ(g.ConfirmElementCount(s, c.n, c.quads), 0);
        EXPECT_EQ(progress->range, c.range);
        EXPECT_EQ(progress->MaxLabel(), "approx. " + std::to_string(c.n));
        if (c.shown == nullptr) {
            EXPECT_EQ(kit::testing::Alerts().size(), alerts);
        } else {
            ASSERT_EQ(kit::testing::Alerts().size(), alerts + 1);
            EXPECT_EQ(kit::testing::Alerts().back().text,
                      std::string("Auto Mesh Generator is about to create a mesh with approxematly ") + c.shown +
                          " elements.\nAre you sure you want to continue?");
        }
        progress->Close(0);
    }
    // More triangles than the estimate fill the front's phase of the bar.
    {
        AMGState s;
        auto* progress = new LabelledProgress;
        s.progress = progress;
        EXPECT_EQ(g.ConfirmElementCount(s, 100, 0), 0);
        EXPECT_EQ(g.StepMeshProgress(s, 60), 0);
        EXPECT_EQ(progress->GetValue(), 60);
        EXPECT_EQ(g.StepMeshProgress(s, 150), 0);
        EXPECT_EQ(progress->GetValue(), 100);
        progress->Close(0);
    }
    // Declining (no answer is OK) answers -1, which the driver turns into
    // the silent cancel.
    AMGState s;
    EXPECT_EQ(g.ConfirmElementCount(s, 2501, 0), -1);
}

}  // namespace
