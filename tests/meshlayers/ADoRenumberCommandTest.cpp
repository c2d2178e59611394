// The renumber command worked as a person works its dialog: the script
// player clicks and types at "dRenumberDBox" while the command runs.
#include "meshlayers/ADoRenumberCommand.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/base/XProgress.h"
#include "kit/dialogs/answers.h"
#include "kit/testing/testing.h"
#include "tests/meshlayers/MeshLayerFixture.h"

using meshtest::Node;
using meshtest::Tri;

namespace {

// Every progress display opened while the test runs; the user breaks the
// work off when asked to.
int gOpened = 0;
// Plain globals carry the state because the opener is handed over as a bare function, which can
// hold none; SetUp resets both, so one test's break doesn't reach the next.
bool gBreak = false;

// Swallows the ranges and values it is given and only answers whether the user wants to stop.
// Close deletes the object, so it has to come from new and mustn't be touched once closed.
class QuietProgress : public XProgress {
public:
    void SetRange(double, double, double) override {}
    void SetValue(double, int) override {}
    void Step(double) override {}
    void Close(int) override { delete this; }
    bool AbortRequested() const override { return gBreak; }
};

// Counts as it opens, so the tests can read gOpened as the number of optimisations run: a plain
// renumbering leaves it at 0, and a redo must not raise it.
XProgress* OpenQuiet(const std::string&, int, int) {
    ++gOpened;
    return new QuietProgress;
}

class RenumberTest : public meshtest::MeshLayerTest {
protected:
    void SetUp() override {
        MeshLayerTest::SetUp();
        gOpened = 0;
        gBreak = false;
        // The opener in force before is kept and put back in TearDown; otherwise tests run later
        // in this program would still get the silent display.
        previous_ = SetProgressOpener(&OpenQuiet);
    }
    void TearDown() override {
        // The script ends before the opener and the fixture go, so that no line left over is
        // played into the next test.
        kit::testing::StopScript();
        SetProgressOpener(previous_);
        MeshLayerTest::TearDown();
    }

    // A strip of four triangles numbered 5, 9, 12, 40 over nodes 5, 9, 12,
    // 15, 20, 22.
    void BuildNumberedStrip() {
        const std::vector<AGraphicTriElement*> strip = meshtest::Strip(*mesh, 4);
        const std::int32_t elements[] = {5, 9, 12, 40};
        const std::int32_t nodes[] = {5, 9, 12, 15, 20, 22};
        // The numbers rise along the arrays but with gaps, so a renumbering from any of the starts
        // used below keeps the order and still changes the values.
        for (int i = 0; i < 4; ++i) strip[i]->SetNumber(elements[i]);
        for (int i = 0; i < 6; ++i) mesh->GetNode(i)->SetNumber(nodes[i]);
    }
    std::vector<std::int32_t> ElementNumbers() {
        std::vector<std::int32_t> numbers;
        for (std::int32_t i = 0; i < mesh->ElementCount(); ++i) numbers.push_back(mesh->GetElement(i)->GetNumber());
        return numbers;
    }
    // Numbers are listed by place in the mesh's array, not sorted, so a comparison notices a node
    // that moved as well as one that was numbered differently.
    std::vector<std::int32_t> NodeNumbers() {
        std::vector<std::int32_t> numbers;
        for (std::int32_t i = 0; i < mesh->NodeCount(); ++i) numbers.push_back(mesh->GetNode(i)->GetNumber());
        return numbers;
    }
    // Tells which node stands at which place, which the numbers can't do where two nodes share
    // one. The pointers still belong to the mesh and serve for comparison only.
    std::vector<ANode*> NodeOrder() {
        std::vector<ANode*> nodes;
        for (std::int32_t i = 0; i < mesh->NodeCount(); ++i) nodes.push_back(mesh->GetNode(i));
        return nodes;
    }
    // The largest difference of node numbers within an element, over all
    // elements: the bandwidth worked out plainly.
    std::int32_t BruteForceBandwidth() {
        // An element with nodes 3, 8 and 20 counts 17. Pairs are met in both directions and with
        // themselves, which the absolute value makes harmless; a mesh without elements gives 0.
        std::int32_t bandwidth = 0;
        for (std::int32_t e = 0; e < mesh->ElementCount(); ++e) {
            const AElement* element = mesh->GetElement(e);
            for (std::int16_t i = 0; i < element->NodeCount(); ++i) {
                for (std::int16_t j = 0; j < element->NodeCount(); ++j) {
                    bandwidth = std::max(bandwidth, std::abs(element->GetNode(i)->GetNumber() -
                                                             element->GetNode(j)->GetNumber()));
                }
            }
        }
        return bandwidth;
    }
    // Runs the renumbering with the dialog worked by the script's lines.
    std::optional<kit::ErrorRecord> Renumber(const std::string& lines) {
        // The script has to be set playing before the command starts, since its lines answer the
        // dialog while Run is still at work. An empty result means the command ended without an
        // error.
        kit::testing::PlayScriptText(lines, "renumber.script");
        return Run(new ADoRenumberCommand(ADoRenumberCommand::kNumber, layer->GetNextHandler(), mesh));
    }
    std::size_t AlertCount() { return kit::testing::Alerts().size(); }

private:
    ProgressOpener previous_ = nullptr;
};

// Script lines that type a text into a field of the dialog.
std::string TypeInto(const std::string& field, const std::string& text) {
    // Ctrl+A selects what the field holds, so that the text replaces it; without it the typing
    // would be added to the old number. The text goes between the quotes unchanged and so must
    // hold no quote itself.
    return "key dRenumberDBox/" + field + "*TField Ctrl+A\ntype dRenumberDBox/" + field + "*TField \"" + text +
           "\"\n";
}
const std::string kOk = "click dRenumberDBox/Ok*TButton\n";
const std::string kCancel = "click dRenumberDBox/Cancel*TButton\n";

// One way of working the dialog, with the numbers expected afterwards in array order.
struct ChoiceCase {
    const char* name;
    std::string lines;
    std::vector<std::int32_t> elements;
    std::vector<std::int32_t> nodes;
};

TEST_F(RenumberTest, TheCheckBoxesAndFirstNumbersDecideWhatChanges) {
    const std::vector<std::int32_t> oldElements{5, 9, 12, 40};
    const std::vector<std::int32_t> oldNodes{5, 9, 12, 15, 20, 22};
    // The first case only presses OK, so it also pins the dialog's opening state: both renumber
    // boxes on, Optimize off, both starts 1. A click on a renumber box therefore turns it off.
    // Numbers count up from the start whatever its sign: six nodes from -7 end at -7 + 5 = -2.
    const ChoiceCase cases[] = {
        {"both from 1", kOk, {1, 2, 3, 4}, {1, 2, 3, 4, 5, 6}},
        {"elements only", "click dRenumberDBox/RenumNodes*TButton\n" + TypeInto("MinElemNum", "10") + kOk,
         {10, 11, 12, 13}, oldNodes},
        {"nodes only", "click dRenumberDBox/RenumElems*TButton\n" + TypeInto("MinNodeNum", "3") + kOk, oldElements,
         {3, 4, 5, 6, 7, 8}},
        {"optimise without nodes changes nothing",
         "click dRenumberDBox/RenumElems*TButton\nclick dRenumberDBox/RenumNodes*TButton\n"
         "click dRenumberDBox/Optimize*TButton\n" + kOk,
         oldElements, oldNodes},
        {"zero and negative starts", TypeInto("MinElemNum", "0") + TypeInto("MinNodeNum", "-7") + kOk, {0, 1, 2, 3},
         {-7, -6, -5, -4, -3, -2}},
        {"minus one is a number like any other", TypeInto("MinElemNum", "-1") + kOk, {-1, 0, 1, 2},
         {1, 2, 3, 4, 5, 6}},
        {"blanks around", TypeInto("MinElemNum", " 12 ") + kOk, {12, 13, 14, 15}, {1, 2, 3, 4, 5, 6}},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.name);
        mesh->RemoveAll();
        BuildNumberedStrip();
        // Without this the Optimize box could be dimmed, and the case that clicks it would pass
        // without having ticked anything.
        mesh->MarkNotOptimized();
        ASSERT_FALSE(Renumber(c.lines));
        EXPECT_EQ(ElementNumbers(), c.elements);
        EXPECT_EQ(NodeNumbers(), c.nodes);
        EXPECT_EQ(UndoName(), "Renumber");
        EXPECT_EQ(gOpened, 0) << "no optimisation";
        EXPECT_EQ(AlertCount(), 0u);
        // The same call undoes and redoes in turn: the first brings back the old numbers, the next
        // one the new.
        UndoOrRedo();
        EXPECT_EQ(ElementNumbers(), oldElements);
        EXPECT_EQ(NodeNumbers(), oldNodes);
        UndoOrRedo();
        EXPECT_EQ(ElementNumbers(), c.elements);
        EXPECT_EQ(NodeNumbers(), c.nodes);
        // The command is settled before the next round empties the mesh whose elements and nodes
        // it numbered.
        document->CommitLastCommand();
        kit::testing::StopScript();
    }
}

TEST_F(RenumberTest, AnInvalidNumberAlertsAndBothFieldsShowOneAgain) {
    // Letters, and letters after digits (a typo is not read as its digits).
    for (const char* typed : {"abc", "12abc", "1o0"}) {
        SCOPED_TRACE(typed);
        mesh->RemoveAll();
        BuildNumberedStrip();
        // Exactly one alert is expected in each round, so those of the round before must not be
        // counted.
        kit::dialogs::ClearRecords();
        // After the alert the fields hold "1": a typed 7 follows it.
        ASSERT_FALSE(Renumber(TypeInto("MinElemNum", typed) + TypeInto("MinNodeNum", "4") + kOk + "alert OK\n" +
                              "type dRenumberDBox/MinNodeNum*TField 7\n" + kOk));
        ASSERT_EQ(AlertCount(), 1u);
        EXPECT_EQ(kit::testing::Alerts()[0].text, "Please type a valid number");
        EXPECT_EQ(ElementNumbers(), (std::vector<std::int32_t>{1, 2, 3, 4}));
        // The 1 put back by the alert and the 7 typed behind it make 17. Had the valid 4 been kept
        // in this field, the result would be 47: one bad field resets both.
        EXPECT_EQ(NodeNumbers().front(), 17);
        document->CommitLastCommand();
        kit::testing::StopScript();
    }
}

// The check is on the last number, not on the one typed: 2147483643 fits by itself, but the sixth
// node would get 2147483643 + 5 = 2147483648, one more than the type holds.
TEST_F(RenumberTest, AFirstNumberWhoseLastNumberOverflowsIsRefused) {
    BuildNumberedStrip();
    // Six nodes from 2147483642 end exactly at the largest number.
    ASSERT_FALSE(Renumber(TypeInto("MinNodeNum", "2147483643") + kOk + "alert OK\n" +
                          TypeInto("MinNodeNum", "2147483642") + kOk));
    ASSERT_EQ(AlertCount(), 1u);
    EXPECT_EQ(kit::testing::Alerts()[0].text, "Please type a valid number");
    EXPECT_EQ(NodeNumbers().back(), INT_MAX);
    std::int32_t first = 0;
    // The lowest number is accepted as a start, since counting up from there stays far from the
    // upper end.
    EXPECT_TRUE(ADoRenumberCommand::ScanFirstNumber("-2147483648", 5, first));
    EXPECT_EQ(first, INT_MIN);
}

// Fields are checked on Cancel too, hence the alert. No click follows "alert OK" in the script, so
// the dialog must close after it by itself instead of waiting for a corrected number.
TEST_F(RenumberTest, CancelWithAnInvalidFieldAlertsOnceAndLeavesNoUndoItem) {
    BuildNumberedStrip();
    ASSERT_FALSE(Renumber(TypeInto("MinNodeNum", "x") + kCancel + "alert OK\n"));
    EXPECT_EQ(AlertCount(), 1u);
    EXPECT_EQ(LastCommand(), nullptr);
    EXPECT_EQ(NodeNumbers(), (std::vector<std::int32_t>{5, 9, 12, 15, 20, 22}));
    EXPECT_EQ(ElementNumbers(), (std::vector<std::int32_t>{5, 9, 12, 40}));
}

TEST_F(RenumberTest, OptimisingLowersTheBandwidthAndUndoRestoresNumbersAndOrder) {
    // 39 by 49 cells have 40 by 50 corners; the 40 in a row set the bandwidth that can be hoped
    // for.
    meshtest::TriangleGrid(*mesh, 39, 49);  // 2 000 nodes
    ASSERT_EQ(mesh->NodeCount(), 2000);
    meshtest::ShuffleNodeNumbers(*mesh, 7, 1);
    mesh->MarkNotOptimized();
    // Both lists are needed, as optimising rearranges the node array besides changing the numbers,
    // and undo has to bring back the two together.
    const std::vector<std::int32_t> oldNumbers = NodeNumbers();
    const std::vector<ANode*> oldOrder = NodeOrder();
    // Consecutive numbers in the random order: as wide as the mesh.
    const std::int32_t consecutive = BruteForceBandwidth();

    ASSERT_FALSE(Renumber("click dRenumberDBox/Optimize*TButton\n" + kOk));
    auto* command = dynamic_cast<ADoRenumberCommand*>(LastCommand());
    ASSERT_NE(command, nullptr);
    EXPECT_TRUE(command->Optimized());
    EXPECT_EQ(gOpened, 1);
    const std::int32_t optimised = BruteForceBandwidth();
    // Multiplied rather than divided, so that no remainder is lost: the optimised width must be
    // under a tenth of the shuffled one.
    EXPECT_LT(optimised * 10, consecutive) << optimised << " against " << consecutive;
    // Numbered row by row, a node and its diagonal neighbour in the next row differ by 40 + 1 =
    // 41; the optimiser is allowed twice that.
    EXPECT_LE(optimised, 2 * 41) << "about one row of the grid";
    EXPECT_TRUE(mesh->IsOptimized());
    const std::vector<std::int32_t> optimisedNumbers = NodeNumbers();
    const std::vector<ANode*> optimisedOrder = NodeOrder();

    UndoOrRedo();
    EXPECT_EQ(NodeNumbers(), oldNumbers);
    EXPECT_EQ(NodeOrder(), oldOrder);
    EXPECT_FALSE(mesh->IsOptimized()) << "the numbers of before can be optimised again";
    UndoOrRedo();
    EXPECT_EQ(gOpened, 1) << "redo does not optimise again";
    EXPECT_EQ(NodeNumbers(), optimisedNumbers);
    EXPECT_EQ(NodeOrder(), optimisedOrder);
    EXPECT_TRUE(mesh->IsOptimized());
    // A second undo shows that the redo left the saved numbers and order usable.
    UndoOrRedo();
    EXPECT_EQ(NodeOrder(), oldOrder);
    EXPECT_FALSE(mesh->IsOptimized());
}

// Nodes that share a number (a mesh imported twice, say) stand in the
// array in an order no number tells; undoing an optimisation gives it back,
// and redoing gives back the optimised one.
TEST_F(RenumberTest, UndoingAnOptimisationRestoresTheOrderOfNodesOfEqualNumber) {
    meshtest::TriangleGrid(*mesh, 19, 24);  // 500 nodes
    meshtest::ShuffleNodeNumbers(*mesh, 11, 1);
    // Pairs of nodes, and single ones, share a number, in the shuffled order.
    const std::int32_t n = mesh->NodeCount();
    // Whole-number division gives 3, 3, 4, 5, 5, 6 and so on: two nodes alike, then one alone.
    // Sorting by number could not tell the first two apart, so only a remembered order can pass.
    for (std::int32_t i = 0; i < n; ++i) mesh->GetNode(i)->SetNumber(3 + (i * 2) / 3);
    mesh->MarkNotOptimized();
    const std::vector<std::int32_t> oldNumbers = NodeNumbers();
    const std::vector<ANode*> oldOrder = NodeOrder();

    ASSERT_FALSE(Renumber("click dRenumberDBox/Optimize*TButton\n" + kOk));
    ASSERT_TRUE(dynamic_cast<ADoRenumberCommand*>(LastCommand())->Optimized());
    const std::vector<ANode*> optimisedOrder = NodeOrder();
    // If optimising had left the order as it was, the comparisons below would hold without
    // anything being restored.
    ASSERT_NE(optimisedOrder, oldOrder);
    // Going round twice catches an order that is restored once but lost or mixed up by the redo.
    for (int round = 0; round < 2; ++round) {
        UndoOrRedo();
        EXPECT_EQ(NodeNumbers(), oldNumbers) << round;
        EXPECT_EQ(NodeOrder(), oldOrder) << round;
        UndoOrRedo();
        EXPECT_EQ(NodeOrder(), optimisedOrder) << round;
    }
}

TEST_F(RenumberTest, OptimizeIsDimmedUntilANodeIsAdded) {
    BuildNumberedStrip();
    mesh->MarkNotOptimized();
    ASSERT_FALSE(Renumber("click dRenumberDBox/Optimize*TButton\n" + kOk));
    ASSERT_TRUE(mesh->IsOptimized());
    // The click on the dimmed box does nothing.
    ASSERT_FALSE(Renumber("click dRenumberDBox/Optimize*TButton\n" + kOk));
    // The command still runs and renumbers, but as a plain renumbering, because the box could not
    // be ticked.
    EXPECT_FALSE(dynamic_cast<ADoRenumberCommand*>(LastCommand())->Optimized());
    // The new triangle hangs on the strip's last node and brings two nodes of its own. Sharing
    // that node keeps the mesh in one piece, without which the optimisation would end in an error.
    mesh->AddElement(Tri(mesh->GetGraphicNode(5), Node(4, 1), Node(3, 2)));
    ASSERT_FALSE(Renumber("click dRenumberDBox/Optimize*TButton\n" + kOk));
    EXPECT_TRUE(dynamic_cast<ADoRenumberCommand*>(LastCommand())->Optimized());
}

TEST_F(RenumberTest, ANotConnectedMeshOrABreakLeavesEveryNumberAndNoUndoItem) {
    BuildNumberedStrip();
    // None of its three nodes belongs to the strip, so the mesh falls into two pieces.
    mesh->AddElement(Tri(Node(10, 0, 30), Node(11, 0, 31), Node(10, 1, 32), 50));
    mesh->MarkNotOptimized();
    const std::vector<std::int32_t> elements = ElementNumbers();
    const std::vector<std::int32_t> nodes = NodeNumbers();
    const auto error = Renumber("click dRenumberDBox/Optimize*TButton\n" + kOk);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->severity, 3);
    EXPECT_EQ(error->code, 2005);
    EXPECT_EQ(error->messageId, 2020);
    EXPECT_EQ(ElementNumbers(), elements);
    EXPECT_EQ(NodeNumbers(), nodes);
    // A command that fails must not stay behind as the last one, or undo would be offered for a
    // change that never took place.
    EXPECT_EQ(LastCommand(), nullptr);
    kit::testing::StopScript();

    mesh->RemoveAll();
    meshtest::TriangleGrid(*mesh, 5, 5);
    meshtest::ShuffleNodeNumbers(*mesh, 3, 1);
    const std::vector<ANode*> order = NodeOrder();
    const std::vector<std::int32_t> shuffled = NodeNumbers();
    // Stays set for the rest of the test, so the display asks for a stop the first time it is
    // polled.
    gBreak = true;
    const auto broken = Renumber("click dRenumberDBox/Optimize*TButton\n" + kOk);
    // A break comes back as an error record like the failure above; only its severity of 0 sets it
    // apart as nothing to report.
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->code, -998);
    EXPECT_EQ(broken->severity, 0) << "a break is silent";
    EXPECT_EQ(NodeNumbers(), shuffled);
    // The order is checked besides the numbers, since an optimisation stopped halfway could have
    // moved nodes within the array already.
    EXPECT_EQ(NodeOrder(), order);
    EXPECT_EQ(LastCommand(), nullptr);
}

}  // namespace
