// The node and element information dialogs: what they show of one object,
// moving a node by typed coordinates (refused moves reported), names and
// icons, and browsing the selected objects.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "document/project/AInfoDialog.h"
#include "expression/AExpression.h"
#include "framework/base/ADataHandlerManager.h"
#include "framework/AApplication.h"
#include "infolayers/AGraphicContourFamily.h"
#include "kit/core/err.h"
#include "kit/objects/wgt.h"
#include "kit/testing/testing.h"
#include "meshlayers/ANodeInfoDialogInformationRecord.h"
#include "meshlayers/Commands.h"
#include "tests/meshlayers/MeshInLayerFixture.h"

namespace {

using meshtest::Node;
using meshtest::Tri;

// An information dialog whose modal run is the test's: it sees the rows the
// dialog was given.
class PlayedInfoDialog : public AInfoDialog {
public:
    explicit PlayedInfoDialog(const char* name) : AInfoDialog(nullptr, 0, "Mesh", name) {}
    // Without a script in play the run ends at once with 0; otherwise the script's return value is
    // the result that the code running the dialog gets back.
    int RunModal() override { return play ? play(*this) : 0; }
    // The names keep the order of the rows, so a comparison with a list checks the order as well
    // as the set.
    std::vector<std::string> RowNames() {
        std::vector<std::string> names;
        for (const AParameterEntry& row : Records()) names.push_back(row.name);
        return names;
    }
    std::function<int(PlayedInfoDialog&)> play;
};

// Adds to the mesh layer a shown main window and at most one dialog opened by hand. Tests that let
// the mesh open its own dialog use a played script instead and leave the dialog pointer null.
class MeshInfoDialogTest : public meshtest::MeshInLayerTest {
protected:
    void SetUp() override {
        MeshInLayerTest::SetUp();
        document->GetLayerManager()->SetCurrentLayer(layer);
        document->GetMainWindow()->Show();
        kit::testing::Drain();
    }
    void TearDown() override {
        // Closed before the base class tears down, while the layer and mesh that filled the dialog
        // are still there.
        if (dialog != nullptr) dialog->Close(0);
        kit::testing::StopScript();
        MeshInLayerTest::TearDown();
    }
    // The dialog opened with its icon box filled, as the commands open it.
    AInfoDialog& Open(const char* name) {
        // The pointer is the one TearDown closes, so a test calls this once and refills the same
        // dialog for further objects; a second call would lose the first dialog.
        dialog = new AInfoDialog(nullptr, 0, "Mesh", name);
        dialog->OpenWindow();
        AGraphicContourFamily::FillIconBox(*dialog);
        return *dialog;
    }
    std::string Area(const char* name) {
        std::string text;
        dialog->GetAreaText(name, text);
        return text;
    }
    std::string Field(const char* name) {
        std::string text;
        dialog->GetFieldText(name, text);
        return text;
    }
    // The child is dereferenced unchecked, so the name must exist in the dialog. It is the full
    // name with its kind, such as "Node4*TArea", whereas the text getters take the bare "Node4".
    bool Shown(const char* child) { return WGT_IsVisible(dialog->FindChild(child)->GetKitWidget()); }

    AInfoDialog* dialog = nullptr;
};

// Filling the dialog has three results: the fields, the node's position as return value, and the
// record of the coordinate texts as shown, which is handed back when the dialog is applied.
TEST_F(MeshInfoDialogTest, TheNodeDialogShowsTheNodeAndRemembersItsCoordinateTexts) {
    AGraphicNode* node = Node(2.5, 0.125, 12);
    mesh->AddNode(node);
    node->SetIconName("Well A");
    mesh->SetNodeIcon(node, 4);
    Open("dNodeInfoDBox2");
    ANodeInfoDialogInformationRecord record;
    const ARealPoint at = mesh->SetUpNodeInfoDialog(*dialog, *node, record);
    EXPECT_EQ(at.x, 2.5);
    EXPECT_EQ(Area("Title"), "Information about Node 12:");
    EXPECT_EQ(Field("XPosValue"), "2.5");
    EXPECT_EQ(Field("YPosValue"), "0.125");
    EXPECT_EQ(record.xText, "2.5");
    EXPECT_EQ(record.yText, "0.125");
    EXPECT_FALSE(Shown("XPosValue*TArea"));
    EXPECT_FALSE(Shown("YPosValue*TArea"));
    EXPECT_EQ(Field("Name"), "Well A");
    // The box counts items from 0 and icons start at 1, so icon 4 is item 3.
    EXPECT_EQ(dialog->GetComboIndex("Icons"), 3);
    mesh->SetNodeIcon(node, 0);
    mesh->SetUpNodeInfoDialog(*dialog, *node, record);
    // Icon 0, which is no icon, has no item in front of the first; it is shown as item 11.
    EXPECT_EQ(dialog->GetComboIndex("Icons"), 11);
}

// The two coordinates are judged apart: in the last case the empty x keeps 2.5 while y still goes
// to 7. The words inf and nan are cases of their own because the standard number parsers accept
// them, so a successful parse is not enough to make a coordinate.
TEST_F(MeshInfoDialogTest, TypedCoordinatesMoveALoneNodeOnlyWhenTheyChangeAndAreNumbers) {
    const struct {
        const char* x;
        const char* y;
        double wantX, wantY;
    } cases[] = {
        {"2.5", "3", 2.5, 3.0},          // the texts as shown: no move
        {"2.50", "3", 2.5, 3.0},         // another text of the same number
        {"1e3", "3", 1000.0, 3.0},       // exponent notation
        {"2.5", "-4.25", 2.5, -4.25},
        {"abc", "3", 2.5, 3.0},          // unparsable: ignored
        {"inf", "nan", 2.5, 3.0},        // not coordinates
        {"-INF", "3", 2.5, 3.0},
        {"", "7", 2.5, 7.0},
    };
    Open("dNodeInfoDBox2");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.x) + " " + c.y);
        // The dialog serves all cases but the node is new in each, so a move made in one case
        // cannot carry over, and with nothing else in the mesh no neighbour can refuse a move.
        mesh->RemoveAll();
        AGraphicNode* node = Node(2.5, 3, 1);
        mesh->AddNode(node);
        ANodeInfoDialogInformationRecord record;
        mesh->SetUpNodeInfoDialog(*dialog, *node, record);
        dialog->SetFieldText("XPosValue", c.x);
        dialog->SetFieldText("YPosValue", c.y);
        mesh->ApplyNodeInfoDialog(layer, *dialog, *node, record);
        // Exact comparison is fine here, as 2.5, 3, 1000, -4.25 and 7 have exact binary values.
        EXPECT_EQ(node->Position().x, c.wantX);
        EXPECT_EQ(node->Position().y, c.wantY);
    }
}

TEST_F(MeshInfoDialogTest, AMoveAcrossANeighbourIsRefusedWithTheValidationMessage) {
    // The middle node of a 2 by 2 lattice of squares of side 2 from (1, 1).
    meshtest::Lattice(*mesh, 2, 2, 1, 1, 2);
    AGraphicNode* middle = mesh->FindNode(5);
    ASSERT_EQ(middle->Position().x, 3.0);
    Open("dNodeInfoDBox2");
    ANodeInfoDialogInformationRecord record;
    mesh->SetUpNodeInfoDialog(*dialog, *middle, record);
    // The lattice ends at x = 5, so (6, 3) lies outside the ring of triangles around the node and
    // some of them would turn over.
    dialog->SetFieldText("XPosValue", "6");
    const std::size_t alerts = kit::testing::Alerts().size();
    // The answer is set up before the dialog is applied, because the alert comes up inside that
    // call.
    kit::testing::AnswerAlert(1);
    mesh->ApplyNodeInfoDialog(layer, *dialog, *middle, record);
    EXPECT_EQ(middle->Position().x, 3.0);
    EXPECT_EQ(middle->Position().y, 3.0);
    ASSERT_EQ(kit::testing::Alerts().size(), alerts + 1);
    EXPECT_EQ(kit::testing::Alerts().back().text, "An element would cross itself or overlap another element.");
    // The refusal has to be used up by the alert: an error left pending here could surface in a
    // later, unrelated command.
    EXPECT_FALSE(ERR_InError());
    EXPECT_EQ(kit::PendingError().code, 0);

    // A small move inside its ring is kept.
    mesh->SetUpNodeInfoDialog(*dialog, *middle, record);
    dialog->SetFieldText("XPosValue", "3.25");
    mesh->ApplyNodeInfoDialog(layer, *dialog, *middle, record);
    EXPECT_EQ(middle->Position().x, 3.25);
    EXPECT_EQ(kit::testing::Alerts().size(), alerts + 1);
}

// Items 0 to 9 stand for icons 1 to 10, and item 11 for no icon. The cases take both ends of the
// range, one between them and the item without an icon.
TEST_F(MeshInfoDialogTest, TheIconBoxAndTheNameGoToTheNode) {
    AGraphicNode* node = Node(1, 1, 1);
    mesh->AddNode(node);
    Open("dNodeInfoDBox2");
    const struct {
        int item;
        std::int32_t icon;
    } cases[] = {{0, 1}, {9, 10}, {4, 5}, {11, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        // Icon 7 is the result of none of the cases, so a choice that is not applied shows up as a
        // 7.
        mesh->SetNodeIcon(node, 7);
        ANodeInfoDialogInformationRecord record;
        mesh->SetUpNodeInfoDialog(*dialog, *node, record);
        dialog->SelectComboIndex("Icons", c.item);
        dialog->SetFieldText("Name", "Pump " + std::to_string(c.item));
        mesh->ApplyNodeInfoDialog(layer, *dialog, *node, record);
        EXPECT_EQ(mesh->GetNodeIcon(node), c.icon);
        EXPECT_EQ(node->GetIconName(), "Pump " + std::to_string(c.item));
    }
}

// The triangle has sides 4, 3 and 5 with the right angle at node 2. Its area is 4 * 3 / 2 = 6, and
// its smallest angle, at node 1, is atan(3 / 4) = 36.8699 degrees.
TEST_F(MeshInfoDialogTest, TheElementDialogShowsThreeOrFourNodes) {
    AGraphicNode* a = Node(0, 0, 1);
    AGraphicNode* b = Node(4, 0, 2);
    AGraphicNode* c = Node(4, 3, 3);
    AGraphicNode* d = Node(0, 3, 4);
    auto* triangle = Tri(a, b, c, 7);
    mesh->AddElement(triangle);
    // The fourth corner is the node numbered 4, which the triangle does not use; it is the number
    // expected in the fourth area.
    auto* quad = new AGraphicQuadElement(Node(10, 0, 5), Node(12, 0, 6), Node(12, 2, 7), d);
    quad->SetNumber(8);
    mesh->AddElement(quad);
    mesh->SetElementIcon(triangle, 2);
    triangle->SetIconName("Lake");
    Open("dElemInfoDBox1");
    mesh->SetUpElementInfoDialog(*dialog, *triangle);
    EXPECT_EQ(Area("Title"), "Information about Element 7:");
    EXPECT_EQ(Area("Area"), "6");
    EXPECT_EQ(Area("MinAngle"), "36.8699");
    EXPECT_EQ(Area("Node1") + Area("Node2") + Area("Node3"), "123");
    EXPECT_FALSE(Shown("Node4*TArea"));
    EXPECT_FALSE(Shown("NodeTitle4*TArea"));
    EXPECT_EQ(Field("Name"), "Lake");
    EXPECT_EQ(dialog->GetComboIndex("Icons"), 1);

    // The same dialog is used again, so the set-up must also bring back the fourth node's areas
    // that the triangle had hidden.
    mesh->SetUpElementInfoDialog(*dialog, *static_cast<AGraphicElement*>(quad));
    EXPECT_TRUE(Shown("Node4*TArea"));
    EXPECT_TRUE(Shown("NodeTitle4*TArea"));
    EXPECT_EQ(Area("Node4"), "4");

    // Icon and name go to the element.
    dialog->SelectComboIndex("Icons", 11);
    dialog->SetFieldText("Name", "Field");
    mesh->ApplyElementInfoDialog(layer, *dialog, *static_cast<AGraphicElement*>(quad));
    EXPECT_EQ(mesh->GetElementIcon(static_cast<AGraphicElement*>(quad)), 0);
    EXPECT_EQ(static_cast<AGraphicElement*>(quad)->GetIconName(), "Field");
}

// The layer parameter is listed in both dialogs, ahead of the parameter of the dialog's own kind
// of object; a node dialog does not list K, nor an element dialog Head.
TEST_F(MeshInfoDialogTest, EachDialogListsTheParametersOfItsObjectsAndTakesTheirOverrides) {
    ADataHandler* real = ADataHandlerManager::FindByName("Real");
    const auto add = [&](std::int32_t kind, const char* name, const char* text) {
        auto* expression = new AExpression(layer, real);
        layer->AddParameter(kind, name, "", real, expression);
        expression->SetText(text);
        return expression;
    };
    AExpression* porosity = add(ALayer::kLayerParameters, "Porosity", "0.25");
    AExpression* head = add(ALayer::kNodeParameters, "Head", "12");
    AExpression* conductivity = add(ALayer::kElementParameters, "K", "3");
    // The override tables are brought in line with the layer's parameters after all three are
    // added and before a value is overridden.
    mesh->SyncOverrideTables(*layer, layer->GetLayerInfo().GetParameterList(), {});
    meshtest::Lattice(*mesh, 1, 1, 1, 1, 2);
    AGraphicNode* node = mesh->FindNode(4);
    AGraphicElement* element = mesh->GetElementHandle(1);

    const struct {
        const char* dialog;
        AOverrideValues* table;
        AValueKey key;
        std::vector<std::string> rows;
        AExpression* typed;
    } cases[] = {
        {"dNodeInfoDBox2", &mesh->GetNodeOverrides(), {0, ANodeOverrideValues::KeyOf(node)}, {"Porosity", "Head"}, head},
        {"dElemInfoDBox1", &mesh->GetElementOverrides(), {0, AElemOverrideValues::KeyOf(element)}, {"Porosity", "K"},
         conductivity},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dialog);
        auto* played = new PlayedInfoDialog(c.dialog);
        played->OpenWindow();
        std::vector<std::string> rows;
        // The script captures the row list and the case by reference, so it must run before this
        // pass of the loop ends.
        played->play = [&](PlayedInfoDialog& shown) {
            rows = shown.RowNames();
            for (AParameterEntry& row : shown.Records()) {
                // The last expected row is the object's own parameter. Porosity is left alone, to
                // show that accepting the dialog does not override the untouched rows.
                if (row.name != c.rows.back()) continue;
                row.second = GeneralValue::Real(7.5);
                // The value alone is not the whole edit: the row also carries this word, set here
                // to mark it as overridden.
                row.word1 = 1;
            }
            return 1;
        };
        std::vector<AValueKey> selected{c.key};
        EXPECT_EQ(c.table->RunOverrideDialog(played, c.key, selected, ARealPoint(2, 2),
                                             [](AValueKey) { return ARealPoint(2, 2); }, {}),
                  1);
        played->Close(0);
        EXPECT_EQ(rows, c.rows);
        // The question is put in the negative, so 0 means that the parameter is overridden for
        // this object.
        EXPECT_EQ(c.table->IsNotOverridden(c.typed, c.key.word0, c.key.word1), 0);
        EXPECT_EQ(c.table->IsNotOverridden(porosity, c.key.word0, c.key.word1), 1);
    }
    // Read back through the tables, 7.5 has taken the place of the expressions' 12 and 3.
    EXPECT_DOUBLE_EQ(mesh->GetNodeOverrides().GetValueAt(head, node, document.get()).RealValue(), 7.5);
    EXPECT_DOUBLE_EQ(mesh->GetElementOverrides().GetValueAt(conductivity, element, document.get()).RealValue(), 7.5);
}

TEST_F(MeshInfoDialogTest, TwoSelectedNodesAreBrowsedFromTheFirstInNodeOrder) {
    meshtest::Lattice(*mesh, 2, 2, 1, 1, 2);
    AGraphicNode* first = mesh->FindNode(2);
    AGraphicNode* second = mesh->FindNode(8);
    // Selected in reverse, so that browsing in order of selection would give the name One to node
    // 8.
    second->Select(layer);
    first->Select(layer);
    // The script is set before the command, since the dialog runs inside the call and the names
    // are checked right after it.
    kit::testing::PlayScriptText("type dNodeInfoDBox2/Name*TField One\n"
                                 "click dNodeInfoDBox2/Next*IButton\n"
                                 "type dNodeInfoDBox2/Name*TField Two\n"
                                 "click dNodeInfoDBox2/Ok*TButton\n",
                                 "browse.script");
    layer->DoMenuCommand(cmd::kNodeInformation);
    EXPECT_EQ(first->GetIconName(), "One");
    EXPECT_EQ(second->GetIconName(), "Two");
    // Node 5 lies between the two in number but is not selected, so browsing must pass it by.
    EXPECT_EQ(mesh->FindNode(5)->GetIconName(), "");

    // Cancel keeps the names the dialog began with.
    kit::testing::PlayScriptText("type dNodeInfoDBox2/Name*TField Three\nclick dNodeInfoDBox2/Cancel*TButton\n",
                                 "cancel.script");
    EXPECT_EQ(mesh->NodeInfoDialog(layer, nullptr), 0);
    EXPECT_EQ(first->GetIconName(), "One");
}

TEST_F(MeshInfoDialogTest, ADoubleClickOpensTheDialogOfTheNodeOrElementUnderIt) {
    meshtest::Lattice(*mesh, 1, 1, 1, 1, 2);
    AGraphicNode* node = mesh->FindNode(4);
    kit::testing::PlayScriptText("type dNodeInfoDBox2/Name*TField Spring\nclick dNodeInfoDBox2/Ok*TButton\n",
                                 "node.script");
    mesh->DoubleClickPart(layer, PartOfObject(node), AGraphicMesh::kNodePart, Pixel(1, 3));
    EXPECT_EQ(node->GetIconName(), "Spring");
    AGraphicElement* element = mesh->GetElementHandle(1);
    kit::testing::PlayScriptText("type dElemInfoDBox1/Name*TField Marsh\nclick dElemInfoDBox1/Ok*TButton\n",
                                 "element.script");
    // The point lies above the square's diagonal, in the second triangle with corners (1, 1), (3,
    // 3) and (1, 3).
    mesh->DoubleClickPart(layer, PartOfObject(element), AGraphicMesh::kElementPart, Pixel(1.5, 2.5));
    EXPECT_EQ(element->GetIconName(), "Marsh");
}

}  // namespace
