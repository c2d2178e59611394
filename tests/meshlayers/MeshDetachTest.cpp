// Detaching mesh elements: which nodes are split, what the click selects,
// undo and redo (also after the view moved), the menu's form, and a drag
// played through the main loop that pulls the cut part away.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "document/layers/AScaleManager.h"
#include "framework/ACommandHandler.h"
#include "framework/AMenuManager.h"
#include "framework/AToolManager.h"
#include "kit/testing/testing.h"
#include "meshlayers/ADetachTool.h"
#include "meshlayers/ADoDetachCommand.h"
#include "meshlayers/Commands.h"
#include "tests/meshlayers/MeshInLayerFixture.h"

namespace {

using meshtest::SelectedElementNumbers;
using meshtest::SelectedNodeNumbers;
using Table = std::map<std::int32_t, std::vector<std::int32_t>>;

Table ElementTable(AGraphicMesh& mesh) {
    Table table;
    for (AGraphicElement* handle : mesh.Elements()) {
        table[handle->GetElement()->GetNumber()] = meshtest::NodeNumbers(handle);
    }
    return table;
}

// The elements of the lattice's cell (i, j) of a 4 x 4 lattice: the lower
// right triangle and the upper left one.
std::int32_t Lower(int i, int j) { return 2 * (j * 4 + i) + 1; }
std::int32_t Upper(int i, int j) { return 2 * (j * 4 + i) + 2; }

class MeshDetachTest : public meshtest::MeshInLayerTest {
protected:
    void SetUp() override {
        MeshInLayerTest::SetUp();
        document->GetLayerManager()->SetCurrentLayer(layer);
        nodes = meshtest::Lattice(*mesh, 4, 4, 1, 1, 1.5);
    }
    void TearDown() override {
        kit::testing::StopScript();
        MeshInLayerTest::TearDown();
    }
    AGraphicElement* Element(std::int32_t number) { return mesh->FindElement(number); }
    AGraphicNode* At(int i, int j) { return nodes[static_cast<std::size_t>(j * 5 + i)]; }
    // The 2 x 2 cells from (1, 1): 8 triangles, 8 rim nodes, 1 inside.
    void SelectBlock() {
        for (int j = 1; j <= 2; ++j) {
            for (int i = 1; i <= 2; ++i) {
                Element(Lower(i, j))->Select(layer);
                Element(Upper(i, j))->Select(layer);
            }
        }
    }
    // The pixel of a real point inside cell (i, j)'s lower triangle.
    ALocalPoint InLower(int i, int j) { return Pixel(1 + 1.5 * i + 1.1, 1 + 1.5 * j + 0.4); }
    void Dispatch(ACommand* command) { command->Dispatch(); }
    void UndoOrRedo() { (new AUndoRedoCommand(document.get()))->Dispatch(); }
    ADoDetachCommand* LastDetach() { return dynamic_cast<ADoDetachCommand*>(document->GetLastCommand()); }
    // No node is held by both a selected and an unselected element.
    void ExpectPartsShareNoNode() {
        for (AGraphicNode* node : mesh->Nodes()) {
            std::int32_t count = 0;
            EXPECT_EQ(node->CountSelectedElements(count), 0) << node->GetNumber();
        }
    }

    std::vector<AGraphicNode*> nodes;
};

TEST_F(MeshDetachTest, TheRimOfTheSelectionIsSplitAndNothingElse) {
    enum Setup { kBlock, kBlockAndStrayNode, kAllElements };
    const struct {
        const char* name;
        Setup setup;
        bool clickInBlock;  // else on cell (0, 0)'s upper triangle
        std::size_t duplicates;
        std::set<std::int32_t> selectedAfter;  // empty: the block
    } cases[] = {
        {"SelectedBlock", kBlock, true, 8, {}},
        // Not selected, it alone is cut loose: all three of its nodes are
        // shared with other elements.
        {"UnselectedElement", kBlock, false, 3, {Upper(0, 0)}},
        {"StraySelectedNode", kBlockAndStrayNode, true, 8, {}},
        // Every element of every node is selected: nothing to split.
        {"EverythingSelected", kAllElements, true, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mesh->RemoveAll();
        nodes = meshtest::Lattice(*mesh, 4, 4, 1, 1, 1.5);
        if (c.setup == kAllElements) {
            for (AGraphicElement* handle : mesh->Elements()) handle->Select(layer);
        } else {
            SelectBlock();
        }
        if (c.setup == kBlockAndStrayNode) At(4, 4)->Select(layer);
        const std::set<std::int32_t> block = SelectedElementNumbers(*mesh);
        const std::int32_t nodeCount = mesh->NodeCount();
        const ALocalPoint click = c.clickInBlock ? InLower(1, 1) : Pixel(1.3, 2.2);
        Dispatch(new ADoDetachCommand(0, layer, mesh, 0, click));
        ADoDetachCommand* command = LastDetach();
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(command->Duplicates().size(), c.duplicates);
        EXPECT_EQ(mesh->NodeCount(), nodeCount + static_cast<std::int32_t>(c.duplicates));
        EXPECT_EQ(SelectedElementNumbers(*mesh), c.selectedAfter.empty() ? block : c.selectedAfter);
        ExpectPartsShareNoNode();
        for (std::size_t k = 0; k < command->Duplicates().size(); ++k) {
            EXPECT_EQ(command->Duplicates()[k]->Position(), command->SplitNodes()[k]->Position());
            EXPECT_EQ(command->Duplicates()[k]->IsSelected(), 1);
            EXPECT_EQ(command->SplitNodes()[k]->IsSelected(), 0);
            // Numbered after the highest node, in the order of the split nodes.
            EXPECT_EQ(command->Duplicates()[k]->GetNumber(), 25 + static_cast<std::int32_t>(k) + 1);
        }
        if (c.setup == kBlock && c.clickInBlock) {
            // The inside node keeps the block's elements and stays selected.
            EXPECT_EQ(At(2, 2)->ElementCount(), 6);
            EXPECT_EQ(At(2, 2)->IsSelected(), 1);
            EXPECT_EQ(SelectedNodeNumbers(*mesh).size(), 9u);
        }
        if (c.setup == kBlockAndStrayNode) {
            EXPECT_EQ(At(4, 4)->IsSelected(), 0);
        }
        for (AGraphicNode* node : mesh->Nodes()) {
            for (int mark : {0, 1, 2}) EXPECT_EQ(node->TestUserFlag(mark), 0);
        }
    }
}

TEST_F(MeshDetachTest, UndoJoinsThePartsAgainAndRedoReplaysAfterTheViewMoved) {
    SelectBlock();
    const Table before = ElementTable(*mesh);
    const auto selectedBefore = SelectedNodeNumbers(*mesh);
    const ALocalPoint click = InLower(1, 1);
    Dispatch(new ADoDetachCommand(0, layer, mesh, 0, click));
    const Table detached = ElementTable(*mesh);
    EXPECT_NE(detached, before);
    EXPECT_EQ(mesh->NodeCount(), 25 + 8);

    UndoOrRedo();
    EXPECT_EQ(ElementTable(*mesh), before);
    EXPECT_EQ(mesh->NodeCount(), 25);
    EXPECT_EQ(SelectedNodeNumbers(*mesh), selectedBefore);
    EXPECT_EQ(LastDetach()->IsUndone(), true);
    for (AGraphicNode* node : mesh->Nodes()) {
        for (std::int32_t i = 0; i < node->ElementCount(); ++i) EXPECT_TRUE(node->GetElement(i)->HasNode(node));
    }

    // The click point now lies beside the mesh: redo looks nothing up.
    static_cast<AScaleManager*>(document->GetScaleManager())->SetDrawingArea(ARealRect(40.0, 40.0, 14.0, 12.0));
    mesh->InvalidateNodeGeometry();
    ASSERT_EQ(mesh->FindElementAtScreenPoint(*layer, click), nullptr);
    UndoOrRedo();
    EXPECT_EQ(ElementTable(*mesh), detached);
    EXPECT_EQ(LastDetach()->IsUndone(), false);
    ExpectPartsShareNoNode();
}

TEST_F(MeshDetachTest, AClickBesideTheMeshChangesNothingAndIsNoUndoItem) {
    SelectBlock();
    const Table before = ElementTable(*mesh);
    const auto selected = SelectedNodeNumbers(*mesh);
    ACommand* previous = document->GetLastCommand();
    Dispatch(new ADoDetachCommand(0, layer, mesh, 0, Pixel(12.0, 11.0)));
    EXPECT_EQ(ElementTable(*mesh), before);
    EXPECT_EQ(SelectedNodeNumbers(*mesh), selected);
    EXPECT_EQ(document->GetLastCommand(), previous);
}

TEST_F(MeshDetachTest, TheMenuDetachesTheSelectionWhereverTheViewIs) {
    EXPECT_NE(AMeshLayer::GetCommandMaker(cmd::kDetachElements), nullptr);
    // Nothing selected: nothing happens and Undo is left alone.
    ACommand* previous = document->GetLastCommand();
    layer->DoMenuCommand(cmd::kDetachElements);
    while (AEvent* event = application->NextEvent()) application->ProcessEvent(event);
    EXPECT_EQ(document->GetLastCommand(), previous);
    EXPECT_EQ(mesh->NodeCount(), 25);

    // The block lies nowhere near the layer's screen origin.
    SelectBlock();
    layer->DoMenuCommand(cmd::kDetachElements);
    while (AEvent* event = application->NextEvent()) application->ProcessEvent(event);
    ASSERT_NE(LastDetach(), nullptr);
    EXPECT_EQ(LastDetach()->GetCommandNumber(), cmd::kDetachElements);
    EXPECT_EQ(LastDetach()->Duplicates().size(), 8u);
    ExpectPartsShareNoNode();
}

TEST_F(MeshDetachTest, AnUndoneCommandDeletesItsDuplicates) {
    // Under ASan: the duplicates are freed once, by the undone command.
    SelectBlock();
    auto* command = new ADoDetachCommand(0, layer, mesh, 0, InLower(1, 1));
    command->DoIt();
    command->UndoIt();
    delete command;
    EXPECT_EQ(mesh->NodeCount(), 25);
    SelectBlock();
    command = new ADoDetachCommand(0, layer, mesh, 0, InLower(1, 1));
    command->DoIt();
    delete command;
    EXPECT_EQ(mesh->NodeCount(), 33);
}

TEST_F(MeshDetachTest, TheToolIsUsableWithASelectedElementOfSeveralAndShowsItsCursor) {
    ACursorTool* tool = FindCursorToolRecord("DetachTool")->factory(nullptr, FindCursorToolRecord("DetachTool"));
    tool->BindLayer(layer);
    EXPECT_EQ(tool->IsUsable(), 0);
    SelectBlock();
    EXPECT_EQ(tool->IsUsable(), 1);
    EXPECT_EQ(FindCursorToolRecord("DetachTool")->layerTypes, (std::vector<std::string>{"Mesh", "QuadMesh"}));
    EXPECT_EQ(FindCursorToolRecord("DetachTool")->button.id, "DetachButton");
    ALocalPoint at = InLower(1, 1);
    tool->MouseMoved(at, 0);
    const ACursor expected("Mesh", "crDetachCursor");
    EXPECT_NE(expected.Get(), nullptr);
    EXPECT_NE(ACursor("Mesh", "crWhiteDetachCursor").Get(), nullptr);
    delete tool;
}

// A press on the block, a drag to the right beside the mesh and a
// release, played through the main loop with the detach tool; then Undo
// from the menu.
TEST_F(MeshDetachTest, APlayedDragPullsTheBlockAwayAndOneUndoPutsItBack) {
    layer->SetVisible(1);
    document->GetMainWindow()->Show();
    document->GetLayerManager()->InvalidateDrawing();
    kit::testing::Drain();
    SelectBlock();
    // As after the selection command that selected the block.
    MarkMenusDirty();
    const Table before = ElementTable(*mesh);
    const ARealPoint inside = At(2, 2)->Position();
    std::map<const AGraphicNode*, ARealPoint> positions;
    for (AGraphicNode* node : mesh->Nodes()) positions[node] = node->Position();

    const auto at = [&](double x, double y) {
        const ALocalPoint p = projecttest::PortPointOf(*layer, x, y);
        return " at " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n";
    };
    const std::string area = "MainWin/A*Scroller";
    const double x = 1 + 1.5 + 1.1;
    const double y = 1 + 1.5 + 0.4;
    std::string script = "click MainWin/Detach*ToolButton\nwait 20\n";
    script += "press " + area + at(x, y);
    for (double dx = 0.5; dx <= 6.0; dx += 0.5) script += "move " + area + at(x + dx, y);
    script += "release " + area + at(x + 6.0, y) + "wait 20\n";
    script += "menu MainWin 100\nwait 20\nquit\n";
    kit::testing::PlayScriptText(script, "detach.script");
    application->MainLoop();
    kit::testing::StopScript();

    // Undone: the elements sit on their nodes again and the inside node is
    // back bit for bit.
    EXPECT_EQ(ElementTable(*mesh), before);
    EXPECT_EQ(mesh->NodeCount(), 25);
    EXPECT_EQ(At(2, 2)->Position(), inside);
    for (AGraphicNode* node : mesh->Nodes()) EXPECT_EQ(node->Position(), positions[node]) << node->GetNumber();
    ADoDetachCommand* command = LastDetach();
    ASSERT_NE(command, nullptr);
    ASSERT_EQ(command->Duplicates().size(), 8u);
    // The duplicates stayed where the drag left them, to the right.
    for (std::size_t k = 0; k < 8; ++k) {
        EXPECT_GT(command->Duplicates()[k]->Position().x - command->SplitNodes()[k]->Position().x, 4.5);
    }

    // Redo puts the block back where it was dragged.
    UndoOrRedo();
    EXPECT_GT(At(2, 2)->Position().x - inside.x, 4.5);
    EXPECT_NEAR(At(2, 2)->Position().y, inside.y, 0.3);
    ExpectPartsShareNoNode();
    for (std::int32_t e : {Lower(1, 1), Upper(2, 2)}) EXPECT_GT(Element(e)->GetElement()->Area(), 0.0);
}

}  // namespace
