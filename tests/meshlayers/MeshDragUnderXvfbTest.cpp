// A node of a mesh dragged by the arrow on a real display: a project window
// on an SDL display under a private Xvfb server, captured from the screen
// while the pointer moves the node.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "document/layers/ALayerManager.h"
#include "document/layers/AScaleManager.h"
#include "document/project/ALoomwrightWindow.h"
#include "framework/ProgramEntry.h"
#include "kit/backend/SdlBackend.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"
#include "meshlayers/AMeshLayer.h"
#include "tests/document/NewProjectFixture.h"
#include "tests/framework/ToolsTestSupport.h"
#include "tests/kit/backend/Xvfb.h"
#include "tests/meshlayers/MeshLayerFixture.h"

namespace {

using kit::testsupport::Crop;

class MeshDragUnderXvfb : public projecttest::NewProjectTest {
protected:
    void SetUp() override {
        if (!kit::testsupport::HaveProgram("Xvfb")) {
            GTEST_SKIP() << "Xvfb is not installed: a mesh node's drag is not tried on a display";
        }
        std::string why;
        ASSERT_TRUE(server.Start(800, 600, &why)) << why;
        env = std::make_unique<kit::testsupport::ScopedDisplayEnv>(server.Display());
        NewProjectTest::SetUp();
        document.reset();
        while (!application->QueueIsEmpty()) delete application->NextEvent();
        std::unique_ptr<kit::SdlBackend> made = kit::SdlBackend::Make(&why);
        ASSERT_NE(made, nullptr) << why;
        kit::InstallBackend(std::move(made));
        document = std::make_unique<AMeshDocument>();
        document->InitDocument(application.get(), nullptr, nullptr);
        document->SetUpNewDocument(0);
        RunStartupFunctions();
    }
    void TearDown() override {
        if (IsSkipped()) return;
        NewProjectTest::TearDown();
        env.reset();
        server.Stop();
    }
    kit::CairoSurface Screen() {
        kit::CairoSurface shot;
        std::string why;
        EXPECT_TRUE(kit::testsupport::CaptureScreen(server.Display(), &shot, &why)) << why;
        return Crop(shot, WGT_GetBox(document->GetMainWindow()->GetKitWindow()));
    }

    kit::testsupport::XvfbServer server;
    std::unique_ptr<kit::testsupport::ScopedDisplayEnv> env;
};

TEST_F(MeshDragUnderXvfb, ADraggedNodeShowsRubberLinesToItsNeighboursAndIsRedrawnWhereItIsDropped) {
    ALayerManager* manager = document->GetLayerManager();
    auto* layer = dynamic_cast<AMeshLayer*>(manager->FindLayerByName("TriMesh"));
    ASSERT_NE(layer, nullptr);
    manager->SetCurrentLayer(layer);
    layer->SetVisible(1);
    static_cast<AScaleManager*>(document->GetScaleManager())->SetDrawingArea(ARealRect(0.0, 0.0, 14.0, 12.0));
    AGraphicMesh& mesh = layer->GetGraphicMesh();
    const std::vector<AGraphicNode*> nodes = meshtest::Lattice(mesh, 2, 2, 2, 2, 3);
    AGraphicNode* centre = nodes[4];
    centre->Select(layer);
    ALoomwrightWindow* window = document->GetMainWindow();
    window->Show();
    manager->InvalidateDrawing();
    kit::testing::Drain();
    auto port = [&](double x, double y) { return projecttest::PortPointOf(*layer, x, y); };
    kit::Widget* area = layer->GetPort();
    kit::Point origin{};
    WGT_ConvertWgtToAbs(area, origin);
    kit::Point windowOrigin{};
    WGT_ConvertWgtToAbs(window->GetKitWindow(), windowOrigin);
    const auto box = [&](ALocalPoint centrePoint, int half) {
        return kit::Rect{static_cast<std::int16_t>(centrePoint.x - half + origin.x - windowOrigin.x),
                         static_cast<std::int16_t>(centrePoint.y - half + origin.y - windowOrigin.y),
                         static_cast<std::int16_t>(2 * half + 1), static_cast<std::int16_t>(2 * half + 1)};
    };
    const ALocalPoint from = port(5, 5);
    const ALocalPoint to = port(6, 5.5);
    const kit::CairoSurface before = Screen();
    using A = tools_test::StepSupplier::Action;
    tools_test::StepSupplier input(area, {{A::Move, from.x + 10, from.y - 10},
                                          {A::Move, to.x, to.y},
                                          {A::Idle},
                                          {A::Idle},
                                          {A::Release, to.x, to.y},
                                          {A::Idle}});
    kit::CairoSurface during;
    input.hookAt = 4;
    input.beforeAction = [&] { during = Screen(); };
    kit::testing::Pointer press;
    press.at = kit::Point{static_cast<std::int16_t>(from.x), static_cast<std::int16_t>(from.y)};
    kit::testing::Press(area, press);
    kit::testing::Drain();
    while (AEvent* event = application->NextEvent()) application->ProcessEvent(event);
    kit::testing::Drain();
    const kit::CairoSurface after = Screen();
    ASSERT_FALSE(during.IsNull());
    EXPECT_NEAR(centre->Position().x, 6, 0.1);
    EXPECT_NEAR(centre->Position().y, 5.5, 0.1);
    EXPECT_EQ(mesh.NodeCount(), 9);
    // Half-way along the rubber lines to the left and upper neighbours.
    for (const ALocalPoint& n : {port(2, 5), port(5, 8)}) {
        const ALocalPoint mid{(n.x + to.x) / 2, (n.y + to.y) / 2};
        EXPECT_GT(Crop(during, box(mid, 1)).CountDifferences(Crop(before, box(mid, 1))), 0) << mid.x << "," << mid.y;
    }
    // Dropped: the node's circle left its old place, and the old edge to
    // the left neighbour is gone.
    EXPECT_GT(Crop(after, box(from, 4)).CountDifferences(Crop(before, box(from, 4))), 0);
    EXPECT_GT(Crop(after, box(to, 4)).CountDifferences(Crop(before, box(to, 4))), 0);
    const ALocalPoint oldEdge = port(3.5, 5);
    EXPECT_GT(Crop(after, box(oldEdge, 0)).CountDifferences(Crop(before, box(oldEdge, 0))), 0);
}

}  // namespace
