// Smoothing: the mesh's passes, the undoable command and the palette's
// smooth button.
#include <gtest/gtest.h>

#include <vector>

#include "framework/ACommandTool.h"
#include "meshlayers/ADoSmoothCommand.h"
#include "meshlayers/ASmoothTool.h"
#include "tests/meshlayers/MeshLayerFixture.h"

using meshtest::Node;
using meshtest::Tri;

namespace {

// A centrally symmetric hexagon about (2, 1) with a centre node off the
// middle.  The fan triangles tile the hexagon, so their area-weighted
// centroid is the hexagon's own centroid: its centre of symmetry (2, 1).
struct Star {
    // Star only borrows these pointers and deletes nothing, so they are good for use only as long
    // as the nodes and triangles themselves live.
    AGraphicNode* centre = nullptr;
    std::vector<AGraphicNode*> ring;
    std::vector<AGraphicTriElement*> fan;
};

// The offsets of corner k and corner k + 3 are negatives of each other, for example (1, 1.5) and
// (-1, -1.5). That keeps the centroid at (2, 1); a change to one offset must be mirrored in its
// partner, or the expected centre in the tests no longer holds.
Star BuildStar(AGraphicMesh& mesh) {
    Star star;
    star.centre = Node(2.4, 1.3);
    const double offsets[6][2] = {{2, 0}, {1, 1.5}, {-1, 1.2}, {-2, 0}, {-1, -1.5}, {1, -1.2}};
    for (const auto& o : offsets) star.ring.push_back(Node(2 + o[0], 1 + o[1]));
    for (int k = 0; k < 6; ++k) {
        // The remainder closes the fan: triangle 5 runs from ring[5] back to ring[0]. Without it
        // the centre would have an open side.
        star.fan.push_back(Tri(star.centre, star.ring[k], star.ring[(k + 1) % 6]));
        mesh.AddElement(star.fan.back());
    }
    return star;
}

TEST(MeshSmoothing, TheCentreOfAStarMovesToTheAreaWeightedCentroid) {
    AGraphicMesh mesh;
    Star star = BuildStar(mesh);
    ANodePtrBlock list;
    // Nulls stand before and after the centre, so the pass has to go on past a null to reach it
    // and has to get through one at the end as well.
    list.InsertAt(nullptr);
    list.InsertAt(star.centre);
    list.InsertAt(nullptr);
    EXPECT_EQ(mesh.SmoothNodes(list, nullptr), 3) << "null entries are skipped but counted";
    EXPECT_NEAR(star.centre->Position().x, 2.0, 1e-12);
    EXPECT_NEAR(star.centre->Position().y, 1.0, 1e-12);
    // The ring is the boundary: smoothing it moves nothing.
    ANodePtrBlock ring;
    for (AGraphicNode* node : star.ring) ring.InsertAt(node);
    // The result counts the entries of the list, not the nodes moved: six here although none
    // moves. ring[1] stays at (2 + 1, 1 + 1.5) = (3, 2.5).
    EXPECT_EQ(mesh.SmoothNodes(ring, nullptr), 6);
    EXPECT_EQ(star.ring[1]->Position(), ARealPoint(3, 2.5));
}

TEST(MeshSmoothing, SelectedNodesAreSmoothedOnlyWhenSelected) {
    AGraphicMesh mesh;
    Star star = BuildStar(mesh);
    // With nothing selected the pass must leave the centre at its start. The same call after
    // Select moves it, so the selection alone makes the difference.
    mesh.SmoothSelectedNodes(nullptr);
    EXPECT_EQ(star.centre->Position(), ARealPoint(2.4, 1.3));
    star.centre->Select(nullptr);
    mesh.SmoothSelectedNodes(nullptr);
    EXPECT_NEAR(star.centre->Position().x, 2.0, 1e-12);
}

// The command tests need a layer, a mesh inside it and the undo calls, all of which come from the
// base fixture. The class adds only a suite name.
class SmoothCommandTest : public meshtest::MeshLayerTest {};

TEST_F(SmoothCommandTest, UndoAndRedoExchangePositionsBitForBit) {
    Star star = BuildStar(*mesh);
    star.centre->Select(layer);
    star.ring[0]->Select(layer);  // on the boundary: recorded, not moved
    // ring[3] is both fixed and on the boundary. It must still be recorded by the command and stay
    // at (2 - 2, 1) = (0, 1) through every undo and redo.
    star.ring[3]->SetFixed(1);
    star.ring[3]->Select(layer);
    const ARealPoint before = star.centre->Position();
    ASSERT_FALSE(Run(new ADoSmoothCommand(ADoSmoothCommand::kNumber, layer, layer->GetNextHandler(), mesh)));
    // The cast gives null when the last command is of another class, so the check below has to
    // come before SmoothedNodes is called.
    auto* command = dynamic_cast<ADoSmoothCommand*>(LastCommand());
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(UndoName(), "Smooth");
    EXPECT_EQ(command->SmoothedNodes(),
              (std::vector<AGraphicNode*>{star.centre, star.ring[0], star.ring[3]}))
        << "every selected node in node order";
    const ARealPoint after = star.centre->Position();
    EXPECT_NE(after, before);
    // Each round is one undo and one redo, so it ends in the smoothed state the next round starts
    // from. The positions are compared for equality, without a tolerance: an error that grew with
    // each exchange would show up within the three rounds.
    for (int round = 0; round < 3; ++round) {
        UndoOrRedo();
        EXPECT_EQ(star.centre->Position(), before);
        EXPECT_EQ(star.ring[0]->Position(), ARealPoint(4, 1));
        EXPECT_EQ(star.ring[3]->Position(), ARealPoint(0, 1));
        UndoOrRedo();
        EXPECT_EQ(star.centre->Position(), after);
        EXPECT_EQ(star.ring[3]->Position(), ARealPoint(0, 1));
    }
}

TEST_F(SmoothCommandTest, SmoothingTwiceIsTwoUndoSteps) {
    // A grid whose interior nodes are pulled off their places.
    meshtest::TriangleGrid(*mesh, 4, 4);
    // With five nodes to a row and numbers from 1, the node at (2, 2) has the number 2 * 5 + 2 + 1
    // = 13. A grid of another size needs another number here.
    AGraphicNode* moved = mesh->FindNode(13);  // (2, 2)
    moved->SetPosition(ARealPoint(2.6, 2.3));
    for (std::int32_t i = 0; i < mesh->NodeCount(); ++i) mesh->GetGraphicNode(i)->Select(layer);
    // Entry 0 is the displaced start, entry 1 the place after the first pass and entry 2 the place
    // after the second.
    std::vector<ARealPoint> positions{moved->Position()};
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_FALSE(Run(new ADoSmoothCommand(0, layer, layer->GetNextHandler(), mesh)));
        positions.push_back(moved->Position());
    }
    EXPECT_LT(std::abs(positions[2].x - 2.0), std::abs(positions[1].x - 2.0)) << "the second pass moves further";
    UndoOrRedo();
    // Had the two commands been joined into one undo step, the node would be back at positions[0],
    // which is (2.6, 2.3).
    EXPECT_EQ(moved->Position(), positions[1]) << "only the second pass is undone";
}

TEST_F(SmoothCommandTest, WithoutSelectedNodesNothingMovesButTheUndoItemStays) {
    Star star = BuildStar(*mesh);
    // The command is run with no node selected: it has to succeed all the same and become the
    // current undo item.
    ASSERT_FALSE(Run(new ADoSmoothCommand(ADoSmoothCommand::kNumber, layer, layer->GetNextHandler(), mesh)));
    EXPECT_EQ(UndoName(), "Smooth");
    EXPECT_EQ(star.centre->Position(), ARealPoint(2.4, 1.3));
}

TEST_F(SmoothCommandTest, TheButtonNeedsASelectedNodeAndMoreThanOneElement) {
    // The tool is looked up by name among the registered records, and the pointer stays null if
    // none matches. The assertion after the loop must therefore come before the record is used.
    const ACommandToolRecord* record = nullptr;
    for (const ACommandToolRecord* r : CommandToolRecords()) {
        if (r->name == "SmoothTool") record = r;
    }
    ASSERT_NE(record, nullptr) << "registered at start-up";
    EXPECT_EQ(record->buttonId, "SmoothButton");
    EXPECT_TRUE(CommandToolApplies(record->layerTypes, "Mesh"));
    EXPECT_TRUE(CommandToolApplies(record->layerTypes, "QuadMesh"));
    EXPECT_FALSE(CommandToolApplies(record->layerTypes, "Grid"));

    ASmoothTool tool(nullptr, record);
    tool.BindLayer(layer);
    AGraphicTriElement* single = Tri(Node(0, 0), Node(1, 0), Node(0, 1));
    mesh->AddElement(single);
    // One node is selected from here on, so the only thing that keeps the button off is the
    // element count.
    single->GetGraphicNode(0)->Select(layer);
    mesh->Update(0, nullptr, 0);
    EXPECT_EQ(tool.IsUsable(), 0) << "one element";
    // The second triangle shares no node with the first: what counts is the number of elements,
    // not whether they are joined.
    mesh->AddElement(Tri(Node(5, 0), Node(6, 0), Node(5, 1)));
    mesh->Update(0, nullptr, 0);
    EXPECT_EQ(tool.IsUsable(), 1);
    single->GetGraphicNode(0)->DeselectOnly(layer);
    mesh->Update(0, nullptr, 0);
    EXPECT_EQ(tool.IsUsable(), 0) << "no selected node";

    single->GetGraphicNode(0)->Select(layer);
    mesh->Update(0, nullptr, 0);
    while (!application->QueueIsEmpty()) delete application->NextEvent();
    // The queue was emptied just before, so the next event taken from it is the one this press
    // posts.
    tool.Run();
    ASSERT_FALSE(application->QueueIsEmpty()) << "a press posts the command";
    AEvent* posted = application->NextEvent();
    // The press only posts the command and the test never runs it. The event taken from the queue
    // belongs to the test, which deletes it at the end.
    auto* command = dynamic_cast<ADoSmoothCommand*>(posted);
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->GetCommandNumber(), 0);
    EXPECT_EQ(command->GetContext(), layer->GetNextHandler());
    delete posted;
}

}  // namespace
