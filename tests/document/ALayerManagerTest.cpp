// The layer list of the manager: logical order while the current layer sits
// first, moving, removing, names and the layers dialog's list.
#include "document/layers/ALayerManager.h"

#include "document/layers/ALayer.h"
#include "document/layers/ALayerInfo.h"
#include "framework/base/AStream.h"
#include "tests/document/LayerManagerFixture.h"
#include "tests/framework/base/MemoryFile.h"
#include "tests/framework/base/StreamTestSupport.h"

#include <gtest/gtest.h>

namespace {

using layertest::LayerManagerTest;

// The root's sublayer list and the logical order differ on purpose: making B current puts it in
// the root's slot 0, while positions and indices still count A, B, C as 0, 1, 2. Code that reads
// the root's sublayers directly therefore does not see the logical order.
TEST_F(LayerManagerTest, IndicesKeepTheLogicalOrderWhileTheCurrentLayerSitsFirst) {
    Add({"A", "B", "C"});
    manager.SetCurrentLayer(manager.FindLayerByName("B"));
    EXPECT_EQ(manager.GetRootLayer()->GetSubLayer(0)->GetName(), "B");
    EXPECT_EQ(manager.GetCurrentPosition(), 1);
    EXPECT_EQ(Order(), "A B C");
    EXPECT_EQ(manager.IndexOfLayer(manager.FindLayerByName("C")), 2);
    EXPECT_EQ(manager.GetCurrentLayer()->IsCurrent(), 1);
    // Changing the current layer must first put B back in its logical place before C goes to the
    // front, or the order would drift with each selection.
    manager.SetCurrentLayer(manager.FindLayerByName("C"));
    EXPECT_EQ(manager.FindLayerByName("B")->IsCurrent(), 0);
    EXPECT_EQ(Order(), "A B C");
}

TEST_F(LayerManagerTest, MovingKeepsTheFirstLayerFirstAndTheCurrentLayerCurrent) {
    struct Case {
        const char* current;
        std::int32_t first, count, target;
        const char* order;
    };
    // The rows fit one reading: the block lands behind position target among the layers that stay.
    // In the first, D and E leave A B C and go behind index 1, giving A B D E C. A target past the
    // end, as in the second row, means the end, and -1 means just behind A. A block that starts at
    // 0 loses its first layer: in the last row only B moves, because A has to stay first.
    for (const Case c : {Case{"B", 3, 2, 1, "A B D E C"}, Case{"A", 1, 2, 3, "A D E B C"},
                         Case{"D", 2, 1, -1, "A C B D E"}, Case{"E", 0, 2, 3, "A C D E B"}}) {
        // Each row needs a fresh tree, because the move before it has changed the order and the
        // current layer.
        DeleteTree(manager);
        Add({"A", "B", "C", "D", "E"});
        manager.SetCurrentLayer(manager.FindLayerByName(c.current));
        manager.MoveLayers(c.first, c.count, c.target);
        EXPECT_EQ(Order(), c.order) << c.first << " " << c.count << " " << c.target;
        EXPECT_EQ(CurrentName(), c.current);
        EXPECT_EQ(manager.GetRootLayer()->GetSubLayer(0)->GetName(), c.current);
    }
}

TEST_F(LayerManagerTest, UniqueNamesCountUpTheNumberAtTheEnd) {
    // A taken name counts on until a free number turns up: Grid2 tries Grid3, finds it taken and
    // gives Grid4. Whether a name is taken is decided without regard to case, so "mesh" collides
    // with Mesh, yet the answer keeps the spelling asked for. Names are repaired as well, so "3D"
    // turns into "_D" even though no layer has that name.
    Add({"Mesh", "Mesh7", "A12", "Grid2", "Grid3", "9", "W12345678901234567890"});
    const struct {
        const char* asked;
        const char* answer;
    } cases[] = {{"Mesh", "Mesh1"}, {"mesh", "mesh1"},  {"Mesh7", "Mesh8"}, {"A12", "A13"},
                 {"Grid2", "Grid4"}, {"Free", "Free"}, {"3D", "_D"},       {"9", "_"},
                 {"Wells.2", "Wells_2"},
                 // A run of digits too long for any integer counts on from its
                 // last nine.
                 {"W12345678901234567890", "W234567891"}};
    for (const auto& c : cases) EXPECT_EQ(manager.MakeUniqueLayerName(c.asked), c.answer) << c.asked;
    // "9" repaired is "_", which is free; taken, it counts from 0.
    Add({"_"});
    EXPECT_EQ(manager.MakeUniqueLayerName("9"), "_1");
    // Unlike layer names, the root name is compared with its exact case.
    EXPECT_FALSE(ALayerManager::IsRootName("root"));
    EXPECT_TRUE(ALayerManager::IsRootName("Root"));
}

TEST_F(LayerManagerTest, NamesAreKeyedUpperCasedAndFollowRenames) {
    Add({"Wells"});
    ALayer* wells = manager.FindLayerByName("WELLS");
    ASSERT_NE(wells, nullptr);
    // The rename goes through the layer and not the manager, so the layer has to carry the change
    // into the manager's name index: the new key is added and the old one dropped.
    wells->SetName("Springs");
    EXPECT_EQ(manager.FindLayerByName("springs"), wells);
    EXPECT_FALSE(manager.HasLayerNamed("Wells"));
    // A second layer under the same key takes it over.
    Add({"SPRINGS"});
    EXPECT_NE(manager.FindLayerByName("Springs"), wells);
    // The index holds one entry per upper-cased key, so its size can be smaller than the number of
    // layers. The renamed layer is still in the tree here but can no longer be found by name.
    EXPECT_EQ(manager.NameIndex().size(), 1u);
    // A layer without a name keeps its key when the next layer is named.
    Add({"", "Next"});
    EXPECT_TRUE(manager.HasLayerNamed(""));
    EXPECT_NE(manager.FindLayerByName(""), manager.FindLayerByName("Next"));
}

TEST_F(LayerManagerTest, ALayerThatServesAsDomainIsRemovedOnlyWithReassignment) {
    Add({"Outline"}, "Domain");
    Add({"Outline2"}, "Domain");
    Add({"Mesh"}, "Mesh");
    ALayer* outline = manager.FindLayerByName("Outline");
    ALayer* mesh = manager.FindLayerByName("Mesh");
    mesh->GetLayerInfo().SetDomainLayer(outline);
    manager.SetCurrentLayer(mesh);

    // With 0 as third argument, removing a layer that another one uses as its domain is refused:
    // the result is 0, and order, domain link and name index stay as they were.
    EXPECT_EQ(manager.RemoveLayer(outline, "Outline", 0, 1), 0);
    EXPECT_EQ(Order(), "Outline Outline2 Mesh");
    EXPECT_EQ(mesh->GetLayerInfoConst().GetDomainLayer(), outline);
    EXPECT_TRUE(manager.HasLayerNamed("Outline"));

    // With 1 as third argument the removal goes ahead, and the mesh is handed the other layer of
    // type Domain, so it is never left pointing at the removed one.
    EXPECT_EQ(manager.RemoveLayer(outline, "Outline", 1, 1), 1);
    EXPECT_EQ(Order(), "Outline2 Mesh");
    EXPECT_EQ(mesh->GetLayerInfoConst().GetDomainLayer(), manager.FindLayerByName("Outline2"));
    EXPECT_FALSE(manager.HasLayerNamed("Outline"));
    EXPECT_EQ(CurrentName(), "Mesh");
    // The mesh stays current, but its position drops from 2 to 1 because a layer before it has
    // gone.
    EXPECT_EQ(manager.GetCurrentPosition(), 1);
}

TEST_F(LayerManagerTest, RemovingTheCurrentLayerChoosesANeighbourAndTheOnlyOneLeavesNone) {
    Add({"A", "B", "C"});
    manager.SetCurrentLayer(manager.FindLayerByName("B"));
    // C is hidden so that the checks below can show two things: the following layer is preferred
    // to the one before, and a hidden layer is made visible when it becomes current.
    manager.FindLayerByName("C")->SetVisible(0);
    manager.RemoveLayer(manager.FindLayerByName("B"), "B", 0, 1);
    EXPECT_EQ(Order(), "A C");
    EXPECT_EQ(CurrentName(), "C");
    EXPECT_EQ(manager.FindLayerByName("C")->IsVisible(), 1);

    manager.RemoveLayer(manager.FindLayerByName("A"), "A", 0, 1);
    EXPECT_EQ(Order(), "C");
    EXPECT_EQ(manager.GetCurrentPosition(), 0);
    manager.RemoveLayer(manager.FindLayerByName("C"), "C", 0, 1);
    EXPECT_EQ(manager.CountLayers(), 0);
    EXPECT_EQ(manager.GetCurrentLayer(), nullptr);
    EXPECT_TRUE(manager.NameIndex().empty());
}

TEST_F(LayerManagerTest, SelectableLayersSkipGroupsAndHiddenLayers) {
    Add({"A"});
    Add({"G"}, "Group");
    Add({"H", "D"});
    manager.FindLayerByName("H")->SetVisible(0);
    struct Case {
        std::int32_t start, direction;
        int visibleOnly;
        std::int32_t found;
    };
    // The indices are A 0, G 1, H 2 and D 3. The search starts beside the start index, not on it,
    // so -1 going forward can find A, and 3 going forward finds nothing and gives -1. Groups are
    // passed over in any case, hidden layers only when visibleOnly is set. Direction 0 searches
    // backward like -1: from 3 it finds H at 2.
    for (const Case c : {Case{0, 1, 1, 3}, Case{0, 1, 0, 2}, Case{3, -1, 1, 0}, Case{3, 1, 0, -1},
                         Case{3, 0, 0, 2}, Case{-1, 1, 1, 0}}) {
        EXPECT_EQ(manager.FindSelectableLayer(c.start, c.direction, c.visibleOnly), c.found)
            << c.start << " " << c.direction << " " << c.visibleOnly;
    }
    manager.SetCurrentLayer(manager.FindLayerByName("A"));
    // The result is false whether or not the selection moves, so only the current name tells what
    // happened. At the last layer the selection stays where it is.
    EXPECT_FALSE(manager.SelectNextLayer());
    EXPECT_EQ(CurrentName(), "D");
    EXPECT_FALSE(manager.SelectNextLayer());
    EXPECT_EQ(CurrentName(), "D");
    EXPECT_FALSE(manager.SelectPreviousLayer());
    EXPECT_EQ(CurrentName(), "A");
}

TEST_F(LayerManagerTest, TheDialogsListRebuildsTheLayers) {
    Add({"A", "B", "C"});
    manager.SetCurrentLayer(manager.FindLayerByName("B"));
    ALayerInfoPtrBlock list;
    std::int32_t current = 0;
    manager.FillLayerInfoList(list, current);
    ASSERT_EQ(list.size(), 3u);
    // The list's current number counts from one: B has index 1 and is reported as 2.
    EXPECT_EQ(current, 2);
    // Drop A, put C first, add a new "Mesh" layer marked current.
    list[1]->SetCurrentMark(0);
    auto fresh = std::make_unique<ALayerInfo>("New", 0, "", "Mesh", 0, 1, 1, 0, nullptr);
    ALayerInfoPtrBlock edited;
    // The entries are owned by the list and have to be moved, which leaves null pointers behind in
    // slots 1 and 2.
    edited.push_back(std::move(list[2]));
    edited.push_back(std::move(list[1]));
    edited.push_back(std::move(fresh));
    // The layer is found by its name when the pointer is null.
    manager.RemoveLayer(nullptr, "A", 0, 0);
    manager.ApplyLayerInfoList(edited, 0, 1);
    EXPECT_EQ(Order(), "C B New");
    EXPECT_EQ(CurrentName(), "New");
    EXPECT_EQ(manager.FindLayerByName("new")->GetLayerInfoConst().GetTypeName(), "Mesh");
    EXPECT_FALSE(manager.HasLayerNamed("A"));

    // Without a current mark the first selectable layer becomes current.
    manager.FillLayerInfoList(list, current);
    // The loop dereferences each entry, so the fill has to replace the old contents, including the
    // slots emptied by the moves above.
    for (auto& entry : list) entry->SetCurrentMark(0);
    manager.ApplyLayerInfoList(list, 0, 1);
    EXPECT_EQ(CurrentName(), "C");
}

TEST_F(LayerManagerTest, WrittenAndReadBackTheTreeNamesAndCurrentLayerReturn) {
    Add({"A", "B", "C"});
    manager.SetCurrentLayer(manager.FindLayerByName("C"));
    MemoryFile file;
    streamtest::WriteThrough(file, 1, [&](AStream& out) { WriteObjectRef(out, &manager); });
    ALayerManager* read = nullptr;
    streamtest::ReadThrough(file, 1, [&](AStream& in) { ReadObjectRef(in, read); });
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(Order(*read), "A B C");
    EXPECT_EQ(read->GetCurrentLayer()->GetName(), "C");
    EXPECT_EQ(read->GetCurrentPosition(), 2);
    // Looking up "b" shows that the name index works again after reading and leads to the layers
    // of the new tree, not to those of the old manager.
    EXPECT_EQ(read->FindLayerByName("b"), read->GetLayer(1));
    EXPECT_EQ(read->NameIndex().size(), 3u);
    EXPECT_EQ(read->GetLayer(1)->GetLayerManager(), read);
    // The test owns the manager it read, and the layers have to be deleted while that manager
    // still exists.
    DeleteTree(*read);
    delete read;
}

}  // namespace
