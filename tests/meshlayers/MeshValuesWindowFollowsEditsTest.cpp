// The open node and element values windows of a mesh layer follow the edits
// of the mesh: a node smoothed shows its new position and values at once, and
// nodes and elements that a refinement or a clear adds or removes come and go
// as rows, and back again with undo.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "document/layers/ADragSelectInfo.h"
#include "document/layers/XSelectionHandler.h"
#include "framework/AApplication.h"
#include "framework/ACommand.h"
#include "framework/ACommandHandler.h"
#include "document/project/ADataValuesWindow.h"
#include "kit/draw/CairoSurface.h"
#include "kit/objects/wgt.h"
#include "kit/testing/Capture.h"
#include "kit/testing/testing.h"
#include "meshlayers/ADoRefineCommand.h"
#include "meshlayers/ADoSmoothCommand.h"
#include "meshlayers/Commands.h"
#include "tests/meshlayers/MeshInLayerFixture.h"
#include "tests/meshlayers/NodeParameters.h"

namespace {

class MeshValuesWindowFollowsEditsTest : public meshtest::MeshInLayerTest {
protected:
    void SetUp() override {
        MeshInLayerTest::SetUp();
        meshtest::SetNodeParameters(*layer, {{"East", "X()"}});
        // 2 by 2 squares of side 2 from (1, 1): 9 nodes, 8 triangles.
        meshtest::Lattice(*mesh, 2, 2, 1, 1, 2);
        document->GetLayerManager()->SetCurrentLayer(layer);
        document->GetMainWindow()->Show();
        kit::testing::Drain();
        layer->DoMenuCommand(cmd::kNodeValuesWindow);
        layer->DoMenuCommand(cmd::kElementValuesWindow);
        RunQueue();
        nodes = dynamic_cast<ADataValuesWindow*>(layer->ValuesWindowState(AMeshLayer::kNodeTableWord).window);
        elements = dynamic_cast<ADataValuesWindow*>(layer->ValuesWindowState(AMeshLayer::kElementTableWord).window);
        ASSERT_NE(nodes, nullptr);
        ASSERT_NE(elements, nullptr);
        kit::testing::Drain();
    }
    void TearDown() override {
        if (nodes != nullptr) nodes->Close(0);
        if (elements != nullptr) elements->Close(0);
        MeshInLayerTest::TearDown();
    }
    // Chooses Undo (or Redo) once.
    void UndoOrRedo() { (new AUndoRedoCommand(document.get()))->Dispatch(); }
    void RunQueue() {
        while (AEvent* event = application->NextEvent()) application->ProcessEvent(event);
    }
    // What the window shows now, and whether that is what it shows when
    // drawn anew.
    static kit::CairoSurface Shown(ADataValuesWindow& window) {
        kit::testing::Drain();
        return kit::testing::CaptureWindow(window.GetKitWindow());
    }
    static bool ShowsItsCells(ADataValuesWindow& window) {
        const kit::CairoSurface shown = Shown(window);
        WGT_Inval(window.GetKitWidget(), nullptr);
        return shown.SamePixels(Shown(window));
    }

    ADataValuesWindow* nodes = nullptr;
    ADataValuesWindow* elements = nullptr;
};

TEST_F(MeshValuesWindowFollowsEditsTest, ASmoothedNodeShowsItsNewPositionAndValues) {
    // The centre node off its place, then smoothed back: a command that
    // moves nodes without telling the layer.
    AGraphicNode* centre = mesh->GetGraphicNode(4);
    centre->SetPosition(ARealPoint(2.5, 3.5), 0);
    kit::testing::Drain();
    WGT_Inval(nodes->GetKitWidget(), nullptr);
    const kit::CairoSurface before = Shown(*nodes);
    // Row 5 is the centre node: its number, x, y and "East".
    ASSERT_EQ(nodes->CellText(5, 2), "2.5");
    centre->Select(layer);
    (new ADoSmoothCommand(ADoSmoothCommand::kNumber, layer, layer->GetNextHandler(), mesh))->Dispatch();
    ASSERT_EQ(centre->Position(), ARealPoint(3.0, 3.0));
    EXPECT_EQ(nodes->CellText(5, 2), "3.");
    EXPECT_EQ(nodes->CellText(5, 4), "3.") << "the node's value follows its position";
    EXPECT_FALSE(Shown(*nodes).SamePixels(before)) << "the window shows the move";
    EXPECT_TRUE(ShowsItsCells(*nodes));
    UndoOrRedo();
    EXPECT_EQ(nodes->CellText(5, 2), "2.5");
    EXPECT_TRUE(ShowsItsCells(*nodes));
}

TEST_F(MeshValuesWindowFollowsEditsTest, RowsFollowARefinementAndItsUndoAndRedo) {
    mesh->GetElementHandle(3)->Select(layer);
    (new ADoRefineCommand(ADoRefineCommand::kNumber, layer, mesh))->Dispatch();
    ASSERT_GT(mesh->NodeCount(), 9);
    EXPECT_EQ(nodes->GetRowCount(), mesh->NodeCount());
    EXPECT_EQ(elements->GetRowCount(), mesh->ElementCount());
    EXPECT_TRUE(ShowsItsCells(*nodes));
    EXPECT_TRUE(ShowsItsCells(*elements));
    UndoOrRedo();
    EXPECT_EQ(nodes->GetRowCount(), 9);
    EXPECT_EQ(elements->GetRowCount(), 8);
    EXPECT_TRUE(ShowsItsCells(*nodes));
    UndoOrRedo();
    EXPECT_EQ(nodes->GetRowCount(), mesh->NodeCount());
    EXPECT_EQ(elements->GetRowCount(), mesh->ElementCount());
}

TEST_F(MeshValuesWindowFollowsEditsTest, RowsFollowAClearAndItsUndo) {
    // The four triangles of the left column: the three nodes on the right
    // edge stay with the others.
    for (std::int32_t i : {0, 1, 4, 5}) mesh->GetElementHandle(i)->Select(layer);
    std::unique_ptr<ADragSelectInfo> record(mesh->MakeClearRecord(layer, nullptr));
    EXPECT_EQ(elements->GetRowCount(), 4);
    EXPECT_EQ(nodes->GetRowCount(), mesh->NodeCount());
    EXPECT_EQ(mesh->NodeCount(), 6);
    EXPECT_TRUE(ShowsItsCells(*elements));
    ADragSelectInfo* given = record.get();
    mesh->UndoClear(layer, given);
    EXPECT_EQ(elements->GetRowCount(), 8);
    EXPECT_EQ(nodes->GetRowCount(), 9);
    EXPECT_TRUE(ShowsItsCells(*nodes));
}

}  // namespace
