// A person's session on a project window, played by the script player
// through the whole mouse path: the triangle tool's press, drag and click
// beside an existing triangle, then Undo from the menu.  The snapshots are
// compared with stored pictures.
#include <gtest/gtest.h>

#include <string>

#include "document/layers/ALayerManager.h"
#include "document/layers/AScaleManager.h"
#include "framework/ProgramEntry.h"
#include "kit/testing/testing.h"
#include "meshlayers/AMeshLayer.h"
#include "tests/document/NewProjectFixture.h"
#include "tests/meshlayers/MeshTestSupport.h"
#include "tests/support/StoredSnapshots.h"

namespace {

class ElementCreationScriptTest : public projecttest::NewProjectTest {
protected:
    void SetUp() override {
        NewProjectTest::SetUp();
        RunStartupFunctions();
    }
};

std::string At(ALocalPoint p) { return " at " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n"; }

TEST_F(ElementCreationScriptTest, PressDragClickBesideATriangleThenUndo) {
    ALayerManager* manager = document->GetLayerManager();
    auto* layer = dynamic_cast<AMeshLayer*>(manager->FindLayerByName("TriMesh"));
    ASSERT_NE(layer, nullptr);
    manager->SetCurrentLayer(layer);
    layer->SetVisible(1);
    static_cast<AScaleManager*>(document->GetScaleManager())->SetDrawingArea(ARealRect(0.0, 0.0, 14.0, 12.0));
    AGraphicMesh& mesh = layer->GetGraphicMesh();
    mesh.AddElement(meshtest::Tri(meshtest::Node(2, 2), meshtest::Node(6, 2), meshtest::Node(2, 6)));
    document->GetMainWindow()->Show();
    manager->InvalidateDrawing();
    kit::testing::Drain();
    auto pixel = [&](double x, double y) { return projecttest::PortPointOf(*layer, x, y); };
    const std::string folder = testing::TempDir();
    const std::string created = folder + "/element_created.png";
    const std::string undone = folder + "/element_undone.png";
    const std::string area = "MainWin/A*Scroller";
    // The first corner on the triangle's node (6, 2), dragged to (10, 2),
    // the third clicked at (6, 6).
    std::string script = "click MainWin/CreateElement*ToolButton\n";
    script += "press " + area + At(pixel(6, 2)) + "move " + area + At(pixel(7, 2)) + "move " + area +
              At(pixel(10, 2)) + "release " + area + At(pixel(10, 2)) + "wait 20\nmove " + area + At(pixel(6, 6)) +
              "press " + area + At(pixel(6, 6)) + "wait 20\nrelease " + area + At(pixel(6, 6)) +
              "wait 20\nsnapshot MainWin " + created + "\n";
    script += "menu MainWin 100\nwait 20\nsnapshot MainWin " + undone + "\nquit\n";
    kit::testing::PlayScriptText(script, "element.script");
    application->MainLoop();
    kit::testing::StopScript();

    // Undone: the first triangle alone, with its three nodes.
    EXPECT_EQ(mesh.ElementCount(), 1);
    EXPECT_EQ(mesh.NodeCount(), 3);
    testsupport::ExpectLikeStored(created, "meshlayers/snapshots/ElementCreated.png");
    testsupport::ExpectLikeStored(undone, "meshlayers/snapshots/ElementCreationUndone.png");
}

}  // namespace
