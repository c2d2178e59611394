// The mesh layers' menu: which items it shows, enables and checks over the
// mesh's counts and selection, going to an element or a node, the icon
// commands with undo, Find Next, the values-window alerts and the mesh
// statistics.
#include <gtest/gtest.h>

#include <algorithm>

#include <span>
#include <string>
#include <vector>

#include "document/layers/ALayerInfo.h"
#include "document/layers/ASearchRequest.h"
#include "document/layers/LayerKinds.h"
#include "document/layers/LayerTypeRegistry.h"
#include "document/layers/XOverlaySource.h"
#include "framework/AApplication.h"
#include "framework/AMenuManager.h"
#include "infolayers/AContourLayer.h"
#include "document/project/ADataValuesWindow.h"
#include "infolayers/AGraphicContour.h"
#include "kit/backend/dsply.h"
#include "kit/objects/menu.h"
#include "kit/testing/testing.h"
#include "meshlayers/AGotoElemCommand.h"
#include "meshlayers/AGotoElemNodeDialog.h"
#include "meshlayers/Commands.h"
#include "tests/meshlayers/MeshInLayerFixture.h"
#include "tests/support/ScopedLayerTypes.h"
#include "tests/document/MenuItemRecord.h"

namespace {

using meshtest::Node;
using meshtest::Tri;

// What a maker of another library's command posts here: a command that
// records its number.
std::vector<std::int32_t> gMadeCommands;

// Leaves its number behind when it is carried out, not when it is made, so the list shows which
// commands really ran and in what order.
class RecordedCommand : public ACommand {
public:
    explicit RecordedCommand(std::int32_t number) : number_(number) {}
    void DoIt() override { gMadeCommands.push_back(number_); }

private:
    std::int32_t number_;
};

// One maker serves all the numbers, as the number comes in with the call. It builds and returns
// the command without running it; the record appears once the event queue is worked off.
ACommand* MakeRecorded(AMeshLayer& layer, std::int32_t number) {
    auto* command = new RecordedCommand(number);
    command->InitCommand(number, layer.GetNextHandler(), false, false, nullptr);
    return command;
}

// The commands whose makers the tests replace. The fixture saves, installs, removes and restores
// makers by this list, so a test that replaces the maker of another command must have its number
// added here.
constexpr std::int32_t kMadeCommands[] = {cmd::kSelectAcute,     cmd::kSelectAdjoining, cmd::kReadFromLayer,
                                          cmd::kFindMeshObjects, cmd::kDetachElements,  cmd::kRefineMesh};

// The makers belong to the layer class and not to one layer, so a change made by one test would
// reach the following ones. The fixture therefore saves them on entry and puts them back on exit,
// and it also resets the beep count and the list of recorded commands.
class MeshMenuTest : public meshtest::MeshInLayerTest {
protected:
    void SetUp() override {
        MeshInLayerTest::SetUp();
        document->GetLayerManager()->SetCurrentLayer(layer);
        document->GetMainWindow()->Show();
        kit::testing::Drain();
        kit::ResetBeepCount();
        gMadeCommands.clear();
        // The makers the libraries installed come back after each test.
        for (std::int32_t n : kMadeCommands) installed_.push_back(AMeshLayer::GetCommandMaker(n));
    }
    void TearDown() override {
        // Paired by position with the list of numbers. The loop runs over what was saved, so a
        // set-up that stopped early restores no more than it had read.
        for (std::size_t i = 0; i < installed_.size(); ++i) AMeshLayer::SetCommandMaker(kMadeCommands[i], installed_[i]);
        kit::testing::StopScript();
        MeshInLayerTest::TearDown();
    }
    void InstallMakers() {
        for (std::int32_t n : kMadeCommands) AMeshLayer::SetCommandMaker(n, &MakeRecorded);
    }
    // Looks the item up anew at each call, so a test asks again after it has changed the mesh or
    // the selection instead of keeping an earlier answer.
    const AMenuItemRecord& Item(std::int32_t number) {
        return projecttest::RefreshedMenuItem(*application, number);
    }
    // Runs until no event is left, so events posted while others are processed are handled too.
    // Commands that are posted by a menu choice take effect here and not in DoMenuCommand.
    void RunQueue() {
        while (AEvent* event = application->NextEvent()) application->ProcessEvent(event);
    }
    // Goes straight to the last command, which must exist: a test runs the queue first, so that
    // its command has become the document's last.
    void Undo() { document->GetLastCommand()->UndoIt(); }
    void Redo() { document->GetLastCommand()->RedoIt(); }
    void RemoveMakers() {
        for (std::int32_t n : kMadeCommands) AMeshLayer::SetCommandMaker(n, nullptr);
    }
    // Makers found at set-up, in the order of kMadeCommands; an entry may be null if none was
    // installed.
    std::vector<AMeshLayer::AMeshCommandMaker> installed_;
    // Triangles over a row of squares, numbered as given; nodes numbered
    // from 1 along the bottom, then the top.
    void NumberedStrip(const std::vector<std::int32_t>& numbers) {
        // Two triangles to a square, rounded up: 8 numbers give 4 squares, and 3 numbers give 2,
        // the second with its lower triangle alone.
        const int squares = static_cast<int>((numbers.size() + 1) / 2);
        std::vector<AGraphicNode*> bottom, top;
        for (int i = 0; i <= squares; ++i) bottom.push_back(Node(1 + i, 1, i + 1));
        // The top row goes on after the squares + 1 bottom nodes: with 4 squares the bottom is 1
        // to 5 and the top 6 to 10.
        for (int i = 0; i <= squares; ++i) top.push_back(Node(1 + i, 2, squares + 2 + i));
        for (std::size_t k = 0; k < numbers.size(); ++k) {
            const std::size_t i = k / 2;
            // Even positions give the triangle below the diagonal from bottom left to top right,
            // odd ones the triangle above it, both counter-clockwise. Position 5, for instance, is
            // the upper triangle of the third square.
            mesh->AddElement(k % 2 == 0 ? Tri(bottom[i], bottom[i + 1], top[i + 1], numbers[k])
                                        : Tri(bottom[i], top[i + 1], top[i], numbers[k]));
        }
    }
    // The result follows the order of the mesh, not the order in which the elements were selected.
    std::vector<AGraphicElement*> SelectedElements() {
        std::vector<AGraphicElement*> out;
        for (AGraphicElement* handle : mesh->Elements()) {
            if (handle->IsSelected() != 0) out.push_back(handle);
        }
        return out;
    }
};

// Each state is built from an empty mesh and its four counts are checked first; the expected state
// of the items is then worked out from those counts. The makers are installed beforehand, so that
// a command without a maker does not pass for one that the mesh's state disables.
TEST_F(MeshMenuTest, ItemsFollowTheMeshCountsAndSelection) {
    InstallMakers();
    enum State { kEmpty, kNodesOnly, kElements, kSelectedNodes, kSelectedElements };
    const struct {
        const char* name;
        State state;
        // E, N, Es, Ns after the set-up.
        int e, n, es, ns;
    } cases[] = {
        {"EmptyMesh", kEmpty, 0, 0, 0, 0},
        {"NodesOnly", kNodesOnly, 0, 3, 0, 0},
        {"ElementsWithoutSelection", kElements, 8, 9, 0, 0},
        {"SelectedNodes", kSelectedNodes, 8, 9, 0, 2},
        {"SelectedElements", kSelectedElements, 8, 9, 1, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mesh->RemoveAll();
        if (c.state == kNodesOnly) {
            for (int i = 0; i < 3; ++i) mesh->AddNode(Node(1 + i, 1));
        } else if (c.state != kEmpty) {
            meshtest::Lattice(*mesh, 2, 2, 1, 1, 2);
        }
        if (c.state == kSelectedNodes) {
            // Indices 0 and 4 are nodes 1 and 5, the ends of a diagonal. They are two corners of
            // the same triangles, yet no element counts as selected.
            mesh->GetGraphicNode(0)->Select(layer);
            mesh->GetGraphicNode(4)->Select(layer);
        }
        // Selecting an element selects its corner nodes as well, which is why this state expects
        // three selected nodes and enables the node items too.
        if (c.state == kSelectedElements) mesh->GetElementHandle(0)->Select(layer);
        ASSERT_EQ(mesh->ElementCount(), c.e);
        ASSERT_EQ(mesh->NodeCount(), c.n);
        ASSERT_EQ(mesh->CountSelectedElements(), c.es);
        ASSERT_EQ(mesh->CountSelectedNodes(), c.ns);
        // True for loose nodes without elements too: such a mesh can be exported and searched, and
        // it already blocks an import.
        const bool any = c.e + c.n > 0;
        const struct {
            std::int32_t number;
            bool enabled;
        } rows[] = {
            {cmd::kSelectAcute, any},
            {cmd::kSelectAdjoining, c.es > 0},
            {cmd::kReadFromLayer, false},  // no data layer to read from
            {cmd::kFindMeshObjects, any},
            {cmd::kDetachElements, c.es > 0},
            {cmd::kNodeValuesWindow, c.n > 0},
            {cmd::kElementValuesWindow, c.e > 0},
            {cmd::kRefineMesh, c.es > 0},
            {cmd::kRenumberMesh, c.e > 0},
            {cmd::kSmoothMesh, c.ns > 0 && c.e > 1},
            {cmd::kGenerateMesh, false},  // no linked domain layer
            {cmd::kGotoElement, c.e > 0},
            {cmd::kGotoNode, c.n > 0},
            {cmd::kMeshInformation, true},
            {cmd::kElementInformation, c.es > 0},
            {cmd::kNodeInformation, c.ns > 0},
            {cmd::kNodeIconMenu, c.ns > 0},
            {cmd::kNodeIconBase + 1, c.ns > 0},
            {cmd::kNodeIconBase + 10, c.ns > 0},
            {cmd::kNoNodeIcon, c.ns > 0},
            {cmd::kElementIconMenu, c.es > 0},
            {cmd::kElementIconBase + 1, c.es > 0},
            {cmd::kNoElementIcon, c.es > 0},
            {cmd::kIconSizeMenu, true},
            {cmd::kCut, false},
            {cmd::kCopy, false},
            {cmd::kPaste, false},
            {cmd::kImportLayer, !any},
            {cmd::kExportLayer, any},
        };
        // The fields hold 0 or 1 and not a bool; the number is printed because the rows have no
        // other name in a failure.
        for (const auto& row : rows) EXPECT_EQ(Item(row.number).enabled, row.enabled ? 1 : 0) << row.number;
        // Visibility, unlike the enabled state, does not depend on the mesh: both lists are the
        // same for all five states.
        for (std::int32_t shown : {110, 111, 115, 130, 505, 541, 542, 616, 702, 705, 710, 711, 712, 720, 730, 740}) {
            EXPECT_EQ(Item(shown).visible, 1) << shown;
        }
        for (std::int32_t hidden : {15152, 540, 543, 617, 715, 717, 718}) {
            EXPECT_EQ(Item(hidden).visible, 0) << hidden;
        }
        projecttest::ExpectOtherKindsCommandsHidden(*layer, [this](std::int32_t n) { return Item(n); });
        EXPECT_EQ(Item(cmd::kNodeIconMenu).label, "Node Icon");
        // The menu shows the label with its letter underlined, not the "&".
        EXPECT_EQ(Item(cmd::kReadFromLayer).label, "Read Mesh From Layer...");
        kit::Menu* menu = Item(cmd::kReadFromLayer).menu;
        ASSERT_NE(menu, nullptr);
        // The label is read from the menu's current item, so the menu has to be moved to the
        // command first.
        ASSERT_TRUE(MENU_GoId(menu, cmd::kReadFromLayer));
        EXPECT_EQ(MENU_CurGetLabel(menu), "Read Mesh From Layer...");
        EXPECT_EQ(menu->items[static_cast<std::size_t>(MENU_GetCurIndex(menu))]->mnemonic, 'R');
    }
}

// The mesh and the selected element meet the other conditions of commands such as acute selection
// and refinement, so the maker is what makes the difference for them.
TEST_F(MeshMenuTest, CommandsOfOtherLibrariesStayDisabledUntilTheirMakerIsInstalled) {
    RemoveMakers();
    meshtest::Lattice(*mesh, 2, 2, 1, 1, 2);
    mesh->GetElementHandle(0)->Select(layer);
    for (std::int32_t n : kMadeCommands) EXPECT_EQ(Item(n).enabled, 0) << n;
    // Chosen anyway (a stale menu), they post nothing.
    for (std::int32_t n : kMadeCommands) layer->DoMenuCommand(n);
    // A posted command leaves its record only when it runs, so the list says nothing before the
    // queue has been emptied.
    RunQueue();
    EXPECT_TRUE(gMadeCommands.empty());
    InstallMakers();
    for (std::int32_t n : {cmd::kSelectAcute, cmd::kDetachElements, cmd::kRefineMesh}) {
        EXPECT_EQ(Item(n).enabled, 1) << n;
        layer->DoMenuCommand(n);
    }
    RunQueue();
    // The commands ran in the order in which they were chosen. The numbers are written out, so a
    // changed command constant fails here.
    EXPECT_EQ(gMadeCommands, (std::vector<std::int32_t>{110, 130, 610}));
}

// A data layer that holds a topology of n vertices and one layer parameter.
class DataSource : public ALayer, public XOverlaySource {
public:
    using ALayer::ALayer;
    // Fixed answers for emptiness and the parameter count leave the number of vertices as the one
    // thing that varies.
    std::int32_t IsEmpty() override { return 0; }
    std::int32_t CountParameters(std::int32_t) const override { return 1; }
    // Does nothing on purpose: the test fills the topology by hand, and a build must leave those
    // vertices as they are.
    void BuildTopology(ARealBlock&, ARealBlock&, AObject*) override {}
    // Points into the layer itself, so it is valid no longer than the layer.
    XTopologyHandler* GetTopologyHandler() override { return &topology; }
    void GetParameterValuesAt(const std::string&, std::span<const double>, std::span<const double>,
                              std::vector<double>&) override {}
    ATopologyHandler topology;
};

ALayer* MakeDataSource(ACommandHandler* next, ALayer* parent, const std::string& type, ALayerManager* manager) {
    return new DataSource(next, parent, ALocalPoint{}, type, manager);
}

// Two conditions are told apart: whether a source is available depends on the data layer's
// vertices, while the menu item also needs the mesh to be empty.
TEST_F(MeshMenuTest, ReadingFromALayerNeedsAnEmptyMeshAndADataLayerOfMoreThanTwoVertices) {
    InstallMakers();
    ScopedLayerTypes scoped;
    // Static, because it is registered by address and must outlive this scope. Its role entry
    // gives access to the layer through the XOverlaySource interface, which is a second base
    // beside ALayer.
    static ALayerTypeInfo record = layerkind::WithClass(layerkind::Data(), &MakeDataSource, nullptr,
                                                        {.overlaySource = &layerrole::Of<DataSource, XOverlaySource>});
    RegisterLayerType("Data", &record);
    auto* data = dynamic_cast<DataSource*>(document->GetLayerManager()->AddLayer("D", "Data", nullptr));
    ASSERT_NE(data, nullptr);
    // The mesh layer is made current again after the other layer is added, so that the menu is
    // asked about the mesh layer.
    document->GetLayerManager()->SetCurrentLayer(layer);
    for (int i = 0; i < 2; ++i) data->topology.AddNode(ARealPoint(i, 0), 0.0);
    EXPECT_EQ(layer->IsReadMeshSourceAvailable(), 0);
    EXPECT_EQ(Item(cmd::kReadFromLayer).enabled, 0);
    // The third vertex tips the balance: two points cannot form a triangle.
    data->topology.AddNode(ARealPoint(0, 1), 0.0);
    EXPECT_EQ(layer->IsReadMeshSourceAvailable(), 1);
    EXPECT_EQ(Item(cmd::kReadFromLayer).enabled, 1);
    // A single node turns it off.
    mesh->AddNode(Node(5, 5));
    EXPECT_EQ(Item(cmd::kReadFromLayer).enabled, 0);
    document->GetLayerManager()->SetCurrentLayer(layer);
}

// The link alone is not enough. The item stays disabled while the domain layer is empty and is
// enabled by its first contour.
TEST_F(MeshMenuTest, GenerationIsOfferedWithALinkedDomainLayerHoldingAContour) {
    auto* domain = dynamic_cast<AContourLayer*>(document->GetLayerManager()->AddLayer("D", "Domain", nullptr));
    ASSERT_NE(domain, nullptr);
    layer->GetLayerInfo().SetDomainLayer(domain);
    document->GetLayerManager()->SetCurrentLayer(layer);
    EXPECT_EQ(Item(cmd::kGenerateMesh).enabled, 0);
    // The polygon is closed by repeating its first point, so five points describe the square.
    domain->AddContour(domain->NewContour(APolygon{{1, 1}, {5, 1}, {5, 5}, {1, 5}, {1, 1}}), true);
    EXPECT_EQ(Item(cmd::kGenerateMesh).enabled, 1);
}

// The dialog is opened but not run, so the test calls the check itself. Both ends of the range are
// allowed: 1 and 10 pass, 0 and 11 do not. Text that is no number gets the same alert as a number
// outside the range.
TEST_F(MeshMenuTest, GoToDialogShowsTheRangeAndRefusesNumbersOutsideIt) {
    auto* dialog = new AGotoElemNodeDialog("Goto which element:", 1, 10);
    dialog->OpenWindow();
    std::string text;
    dialog->GetAreaText("Title", text);
    EXPECT_EQ(text, "Goto which element:");
    dialog->GetAreaText("Range", text);
    EXPECT_EQ(text, "1...10");
    dialog->GetFieldText("Num", text);
    EXPECT_EQ(text, "1");
    const struct {
        const char* typed;
        int valid;
    } cases[] = {{"11", 0}, {"0", 0}, {"abc", 0}, {"", 0}, {"10", 1}, {"1", 1}, {"7", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::size_t alerts = kit::testing::Alerts().size();
        // An answer is prepared only where an alert is due, so that none is left over for a later
        // case.
        if (c.valid == 0) kit::testing::AnswerAlert(1);
        dialog->SetFieldText("Num", c.typed);
        EXPECT_EQ(dialog->ValidateValues(), c.valid);
        EXPECT_EQ(kit::testing::Alerts().size(), alerts + (c.valid == 0 ? 1 : 0));
        if (c.valid == 0) {
            EXPECT_EQ(kit::testing::Alerts().back().text, "Please type a number within the valid range");
        } else {
            // GetNumber is read after a successful check only; std::stoi would throw on "abc" or
            // an empty text.
            EXPECT_EQ(dialog->GetNumber(), std::stoi(c.typed));
        }
    }
    // The fixture knows nothing of this dialog, so the test closes it itself.
    dialog->Close(0);
}

TEST_F(MeshMenuTest, GoToAMissingElementShowsTheNextNumberedOneAlone) {
    // Eight elements with a gap at 6 and 7. The range still runs to the highest number, 10, so 7
    // is accepted by the dialog and found missing only afterwards.
    NumberedStrip({1, 2, 3, 4, 5, 8, 9, 10});
    // Element 1 is selected beforehand to show that going to another element replaces the
    // selection instead of adding to it.
    mesh->GetElementHandle(0)->Select(layer);
    const std::size_t alerts = kit::testing::Alerts().size();
    // 11 is refused and the dialog stays; 7 is then taken.
    kit::testing::PlayScriptText(
        "key dGotoDBox/Num*TField Ctrl+A\ntype dGotoDBox/Num*TField 11\nclick dGotoDBox/Ok*TButton\nalert OK\n"
        "key dGotoDBox/Num*TField Ctrl+A\ntype dGotoDBox/Num*TField 7\nclick dGotoDBox/Ok*TButton\nalert OK\n",
        "goto.script");
    layer->DoMenuCommand(cmd::kGotoElement);
    RunQueue();
    // One alert for 11 from the dialog and one for the missing 7 from the command; the text of
    // each is checked by its position.
    ASSERT_EQ(kit::testing::Alerts().size(), alerts + 2);
    EXPECT_EQ(kit::testing::Alerts()[alerts].text, "Please type a number within the valid range");
    EXPECT_EQ(kit::testing::Alerts().back().text,
              "Sorry, element number 7 does not exsist!\nThe next numbered element (8) will be shown. ");
    const std::vector<AGraphicElement*> selected = SelectedElements();
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected[0]->GetElement()->GetNumber(), 8);
    // The three corners of the element shown; those of element 1 are no longer selected.
    EXPECT_EQ(mesh->CountSelectedNodes(), 3);

    // An existing number: no alert.
    kit::testing::PlayScriptText("key dGotoDBox/Num*TField Ctrl+A\ntype dGotoDBox/Num*TField 3\n"
                                 "click dGotoDBox/Ok*TButton\n",
                                 "exact.script");
    layer->DoMenuCommand(cmd::kGotoElement);
    RunQueue();
    EXPECT_EQ(kit::testing::Alerts().size(), alerts + 2);
    // The size is asserted before the first entry is read, as an empty list would make that access
    // invalid.
    ASSERT_EQ(SelectedElements().size(), 1u);
    EXPECT_EQ(SelectedElements()[0]->GetElement()->GetNumber(), 3);

    // Cancel leaves the selection.
    kit::testing::PlayScriptText("click dGotoDBox/Cancel*TButton\n", "cancel.script");
    layer->DoMenuCommand(cmd::kGotoElement);
    RunQueue();
    EXPECT_EQ(SelectedElements()[0]->GetElement()->GetNumber(), 3);
}

TEST_F(MeshMenuTest, GoToTakesANumberTypedAtOnceAndReturnByKeysAlone) {
    NumberedStrip({1, 2, 3, 4});
    // No click: the keys go where the dialog puts the focus.
    kit::testing::PlayScriptText("type dGotoDBox 3\nkey dGotoDBox Return\n", "keys.script");
    layer->DoMenuCommand(cmd::kGotoElement);
    RunQueue();
    ASSERT_EQ(SelectedElements().size(), 1u);
    EXPECT_EQ(SelectedElements()[0]->GetElement()->GetNumber(), 3) << "the typed number replaces the first one";
}

TEST_F(MeshMenuTest, GoToAMissingNodeShowsTheNextNumberedNode) {
    NumberedStrip({1, 2, 3, 4});
    // Nodes 1 2 3 (bottom) and 4 5 6 (top) become 1 2 3 and 6 7 8.
    mesh->GetGraphicNode(4)->SetNumber(7);
    mesh->GetGraphicNode(3)->SetNumber(6);
    mesh->GetGraphicNode(5)->SetNumber(8);
    mesh->SortNodesByNumber();
    // Made on the stack just to ask for its text and not posted. The arguments are the number
    // asked for and the one shown in its place.
    AGotoNodeCommand command(layer);
    EXPECT_EQ(command.MissingText(4, 6), "Sorry, node number 4 does not exsist!\nThe next numbered node (6) will be shown. ");
    kit::testing::PlayScriptText(
        "key dGotoDBox/Num*TField Ctrl+A\ntype dGotoDBox/Num*TField 4\nclick dGotoDBox/Ok*TButton\nalert OK\n",
        "node.script");
    layer->DoMenuCommand(cmd::kGotoNode);
    RunQueue();
    EXPECT_EQ(kit::testing::Alerts().back().text,
              "Sorry, node number 4 does not exsist!\nThe next numbered node (6) will be shown. ");
    // Going to a node selects that node alone; the elements around it are not selected with it.
    EXPECT_EQ(mesh->CountSelectedNodes(), 1);
    EXPECT_EQ(mesh->FindNode(6)->IsSelected(), 1);
    EXPECT_EQ(mesh->CountSelectedElements(), 0);
}

// The command must remember an icon for each node: both become 0, yet undo has to return 3 to one
// and 5 to the other. The third node is not selected and keeps its 7.
TEST_F(MeshMenuTest, NodeIconsUndoToEachNodesOwnIconAndTheCommonIconIsChecked) {
    meshtest::Lattice(*mesh, 2, 2, 1, 1, 2);
    AGraphicNode* a = mesh->GetGraphicNode(0);
    AGraphicNode* b = mesh->GetGraphicNode(1);
    AGraphicNode* other = mesh->GetGraphicNode(2);
    mesh->SetNodeIcon(a, 3);
    mesh->SetNodeIcon(b, 5);
    mesh->SetNodeIcon(other, 7);
    a->Select(layer);
    b->Select(layer);
    // With icons 3 and 5 selected there is no common icon, so neither an icon's item nor the one
    // for no icon is checked.
    EXPECT_EQ(Item(cmd::kNodeIconBase + 3).checked, 0);
    EXPECT_EQ(Item(cmd::kNoNodeIcon).checked, 0);
    layer->DoMenuCommand(cmd::kNoNodeIcon);
    RunQueue();
    EXPECT_EQ(mesh->GetNodeIcon(a), 0);
    EXPECT_EQ(mesh->GetNodeIcon(b), 0);
    EXPECT_EQ(mesh->GetNodeIcon(other), 7);
    EXPECT_EQ(Item(cmd::kNoNodeIcon).checked, 1);
    std::string name;
    document->GetLastCommand()->GetName(name, true);
    EXPECT_EQ(name, "Node Icon Change");
    EXPECT_EQ(document->MustSave(), 1);
    Undo();
    EXPECT_EQ(mesh->GetNodeIcon(a), 3);
    EXPECT_EQ(mesh->GetNodeIcon(b), 5);
    Redo();
    EXPECT_EQ(mesh->GetNodeIcon(a), 0);
    EXPECT_EQ(mesh->GetNodeIcon(b), 0);

    const struct {
        // The third value is the number of the item expected to be checked. Icons 2 and 4 differ,
        // and the 0 given there matches no item in the loop, so that all ten must be unchecked.
        std::int32_t first, second, checked;
    } cases[] = {{2, 2, cmd::kNodeIconBase + 2}, {2, 4, 0}, {0, 0, cmd::kNoNodeIcon}, {10, 10, 7210}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first * 100 + c.second);
        // The icons are set directly, without a command; the two nodes are still selected from
        // above, so the check marks follow the new values.
        mesh->SetNodeIcon(a, c.first);
        mesh->SetNodeIcon(b, c.second);
        for (std::int32_t n = cmd::kNodeIconBase + 1; n <= cmd::kNodeIconBase + 10; ++n) {
            EXPECT_EQ(Item(n).checked, n == c.checked ? 1 : 0) << n;
        }
        EXPECT_EQ(Item(cmd::kNoNodeIcon).checked, c.checked == cmd::kNoNodeIcon ? 1 : 0);
    }
}

// Takes the first and the last of the eight triangles, one with an icon and one without, so that
// undo has to bring back 1 for one and 0 for the other.
TEST_F(MeshMenuTest, ElementIconsApplyToTheSelectedElementsOnly) {
    meshtest::Lattice(*mesh, 2, 2, 1, 1, 2);
    AGraphicElement* first = mesh->GetElementHandle(0);
    AGraphicElement* last = mesh->GetElementHandle(7);
    mesh->SetElementIcon(first, 1);
    first->Select(layer);
    last->Select(layer);
    layer->DoMenuCommand(cmd::kElementIconBase + 4);
    RunQueue();
    EXPECT_EQ(mesh->GetElementIcon(first), 4);
    EXPECT_EQ(mesh->GetElementIcon(last), 4);
    EXPECT_EQ(mesh->GetElementIcon(mesh->GetElementHandle(3)), 0);
    EXPECT_EQ(Item(cmd::kElementIconBase + 4).checked, 1);
    std::string name;
    document->GetLastCommand()->GetName(name, true);
    EXPECT_EQ(name, "Element Icon Change");
    Undo();
    EXPECT_EQ(mesh->GetElementIcon(first), 1);
    EXPECT_EQ(mesh->GetElementIcon(last), 0);
    // After the undo the selected elements have different icons again, so the mark goes away.
    EXPECT_EQ(Item(cmd::kElementIconBase + 4).checked, 0);
}

// The cursor holds the index after the last object found, which is where the next search starts.
// The elements at 2 and 5 therefore give 3 and then 6. With nothing further on, the cursor stays
// at 6 and a beep sounds; the search does not start over from the beginning.
TEST_F(MeshMenuTest, FindNextWalksTheSelectedObjectsOfTheLastSearchThenBeeps) {
    meshtest::Lattice(*mesh, 2, 2, 1, 1, 2);
    mesh->GetElementHandle(2)->Select(layer);
    mesh->GetElementHandle(5)->Select(layer);
    layer->SetSearchCursor(0);
    layer->DoMenuCommand(cmd::kFindNext);
    EXPECT_EQ(layer->GetSearchCursor(), 3);
    layer->DoMenuCommand(cmd::kFindNext);
    EXPECT_EQ(layer->GetSearchCursor(), 6);
    EXPECT_EQ(kit::BeepCount(), 0);
    layer->DoMenuCommand(cmd::kFindNext);
    EXPECT_EQ(layer->GetSearchCursor(), 6);
    EXPECT_EQ(kit::BeepCount(), 1);

    // After a search over nodes, the selected nodes are walked.
    ASearchRequest request;
    request.searchFor = 1;
    layer->GetLayerInfo().SetSearchRequest(request);
    // The cursor is shared by both kinds of search, so it is set back before the walk over the
    // nodes.
    layer->SetSearchCursor(0);
    layer->DoMenuCommand(cmd::kFindNext);
    // Element 3 holds the nodes at indices 1, 2 and 5.
    EXPECT_EQ(layer->GetSearchCursor(), 2);
    layer->DoMenuCommand(cmd::kFindNext);
    EXPECT_EQ(layer->GetSearchCursor(), 3);
}

// The largest signed 16-bit number is 32767, so 40000 rows show that the count is not held in one.
// The nodes form a grid 200 wide, which gives each its own position.
TEST_F(MeshMenuTest, ValuesWindowsOfMoreThan32767ObjectsShowThemAll) {
    mesh->RemoveAll();
    for (int i = 0; i < 40000; ++i) mesh->AddNode(Node(i % 200, i / 200, i + 1));
    layer->DoMenuCommand(cmd::kNodeValuesWindow);
    RunQueue();
    EXPECT_TRUE(kit::testing::Alerts().empty());
    auto* window = dynamic_cast<ADataValuesWindow*>(layer->ValuesWindowState(AMeshLayer::kNodeTableWord).window);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetRowCount(), 40000);
    // Closing also clears the layer's pointer to the window, so the local pointer must not be used
    // after this.
    window->Close(0);
    EXPECT_EQ(layer->ValuesWindowState(AMeshLayer::kNodeTableWord).window, nullptr);
}

// The lattice has 4 * 3 = 12 nodes and 3 * 2 * 2 = 12 triangles. With just two inner nodes, a
// triangle must have at least one of its three corners on the boundary. The six squares of side 2
// give an area of 6 * 4 = 24.
TEST_F(MeshMenuTest, MeshInformationCountsBoundaryInternalAndSelectedObjects) {
    // 3 by 2 squares: 12 nodes, 2 of them inside; every triangle touches the
    // boundary.
    meshtest::Lattice(*mesh, 3, 2, 1, 1, 2);
    mesh->GetElementHandle(0)->Select(layer);
    const AMeshLayer::MeshStatistics s = layer->CountMeshStatistics();
    EXPECT_EQ(s.nodes, 12);
    EXPECT_EQ(s.nodesOnBoundary, 10);
    // The corners of the one selected element.
    EXPECT_EQ(s.nodesSelected, 3);
    EXPECT_EQ(s.elements, 12);
    EXPECT_EQ(s.elementsOnBoundary, 12);
    EXPECT_EQ(s.elementsSelected, 1);
    EXPECT_DOUBLE_EQ(s.totalArea, 24.0);
    EXPECT_EQ(s.bandwidth, mesh->Bandwidth(true));
    kit::testing::PlayScriptText("click dMeshInfoDBox/Ok*TButton\n", "info.script");
    // Ok ends the dialog with 1; the click is scripted beforehand because the call returns only
    // when the dialog is done.
    EXPECT_EQ(layer->MeshInfoDialog(), 1);
}

}  // namespace
