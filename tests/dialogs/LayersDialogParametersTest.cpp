// The parameters in the layers dialog, and the layers' copy and paste
// through the clipboard's layer description text.
#include "dialogs/LayerCopyText.h"
#include "dialogs/LayersDialogTypes.h"
#include "document/functions/AVariableFunCx.h"
#include "document/layers/AParameterInfo.h"
#include "document/project/AMeshDocument.h"
#include "expression/AExpression.h"
#include "expression/ExpressionValues.h"
#include "kit/platform/clipboard.h"
#include "kit/testing/testing.h"
#include "tests/dialogs/LayersDialogTestSupport.h"
#include "tests/export/EditorTestSupport.h"

#include <memory>
#include <new>
#include <set>
#include <string>
#include <vector>

namespace {

using layersdialogtest::LayersDialogTest;
namespace ld = layersdialog;
// Exercises the layers dialog mostly by calling its command methods, with real clicks and keys
// where the lists or buttons matter. A test usually opens the dialog, selects a layer row by name,
// acts, and compares either the dialog's own row records or the layers of the project, which
// follow only when the dialog applies. Layer rows and parameter rows count from 1, while the
// parameter calls take an index from 0, hence the many "- 1". The second half writes layers as
// text, pastes them through the clipboard, and checks that a failed paste leaves nothing behind.
constexpr std::int32_t kAll = ALayerInfo::kAllKinds;

// Adds helpers that work on whatever layer row is selected; a test must open the dialog and select
// a row before using them.
class LayersDialogParametersTest : public LayersDialogTest {
protected:
    // A new parameter of the layer row, renamed (no references touched).
    void AddParameter(const std::string& name) {
        // The new parameter becomes the current parameter row, which is how the next line finds
        // its index.
        dialog->DoNewParameter();
        const std::int32_t index = dialog->GetParameterRow() - 1;
        dialog->SetParameterName(name, index, 0, false, false);
    }
    // A parameter "Uses" of the data layer whose value is the text.
    void UseInData(const std::string& text) {
        // Kept to put the caller's selection back at the end. The number stays right because
        // adding a parameter adds no layer row.
        const std::int32_t row = dialog->GetLayerRow();
        Select("Data");
        AddParameter("Uses");
        // Writes straight into the dialog's row record, past the dialog's own text entry.
        dialog->Row(RowNamed("Data")).GetParameterExpressionByName(kAll, "Uses")->SetText(text);
        dialog->SelectLayerRow(row);
    }
    std::string UsesText() {
        const AExpression* expression = Layer("Data")->GetLayerInfoConst().GetParameterExpressionByName(kAll, "Uses");
        return expression != nullptr ? expression->Text() : "<none>";
    }
    // The buttons enabled now, in the order of the nine.
    std::vector<bool> ParameterButtons() {
        std::vector<bool> enabled;
        for (const char* name : ld::kParameterButtons) enabled.push_back(Enabled(name));
        return enabled;
    }
};

TEST_F(LayersDialogParametersTest, TheDomainsDensityParameterStaysFirst) {
    Open();
    Select("Domain Outline");
    AddParameter("Rate");
    // Selecting the layer again brings the parameter row back to 1, the Density parameter.
    Select("Domain Outline");
    ASSERT_EQ(dialog->GetParameterRow(), 1);
    EXPECT_FALSE(Enabled(ld::kRemoveParamButton)) << "after the layer row's lock buttons too";
    EXPECT_FALSE(Enabled(ld::kUpParamButton));
    EXPECT_FALSE(Enabled(ld::kDownParamButton));
    ASSERT_EQ(ParameterNames("Domain Outline"), (std::vector<std::string>{"Density", "Rate"}));
    dialog->SelectParameterRow(1);
    EXPECT_FALSE(Enabled(ld::kRemoveParamButton));
    EXPECT_FALSE(Enabled(ld::kUpParamButton));
    EXPECT_FALSE(Enabled(ld::kDownParamButton));
    // Called directly although the buttons are off: the methods themselves must refuse to remove
    // or move the first parameter.
    dialog->DoRemoveParameter();
    dialog->DoParameterDown();
    dialog->SelectParameterRow(2);
    EXPECT_TRUE(Enabled(ld::kRemoveParamButton));
    EXPECT_FALSE(Enabled(ld::kUpParamButton));
    EXPECT_FALSE(Enabled(ld::kDownParamButton)) << "the last of two";
    // Rate in row 2 would change places with Density here; the names after OK show that it did
    // not.
    dialog->DoParameterUp();
    dialog->DoOK(nullptr, 0);
    EXPECT_EQ(ParameterNames("Domain Outline"), (std::vector<std::string>{"Density", "Rate"}));
}

TEST_F(LayersDialogParametersTest, ParametersMoveAndTheOrderWaitsForTheNextApply) {
    Open();
    Select("Data");
    AddParameter("A");
    AddParameter("B");
    // Ends in A, B at this point, with B as the current parameter.
    const std::vector<std::string> before = ParameterNames("Data");
    dialog->SelectParameterRow(dialog->GetParameterRow());
    dialog->DoParameterUp();
    EXPECT_EQ(ParameterNames("Data"), before) << "no apply yet";
    dialog->DoOK(nullptr, 0);
    std::vector<std::string> moved = before;
    // Moving B up one place exchanges just the last two names: A, B becomes B, A.
    std::swap(moved[moved.size() - 1], moved[moved.size() - 2]);
    EXPECT_EQ(ParameterNames("Data"), moved);
}

TEST_F(LayersDialogParametersTest, LockAllParamsDisablesTheNineButtons) {
    Open();
    Select("TriMesh");
    const std::vector<bool> before = ParameterButtons();
    EXPECT_TRUE(before[0]) << "New parameter";
    // The lock is set on the selected row, and the buttons must follow at once, without a new
    // selection.
    dialog->SetLayerLock(dialog->GetLayerRow(), ALayerInfo::kLockAllParams);
    EXPECT_EQ(ParameterButtons(), std::vector<bool>(9, false));
    dialog->SelectParameterRow(1);
    EXPECT_EQ(ParameterButtons(), std::vector<bool>(9, false)) << "selecting a parameter keeps them off";
    dialog->SetLayerLock(dialog->GetLayerRow(), 0);
    EXPECT_TRUE(Enabled(ld::kNewParamButton));
}

TEST_F(LayersDialogParametersTest, AKindThatDoesNotValidateKeepsKindAndButtons) {
    Open();
    Select("TriMesh");
    AddParameter("Number");
    dialog->DoNodeParams();
    const std::int32_t index = dialog->GetParameterRow() - 1;
    ASSERT_EQ(dialog->Row(dialog->GetLayerRow()).GetParameterKind(index), AParameterInfo::kNodeKind);
    // NodeNumber() fits a node parameter but neither a layer nor an element one, so both buttons
    // below must be refused.
    dialog->Row(dialog->GetLayerRow()).SetParameterText(kAll, "NodeNumber()", index);
    // The two alerts are not worded alike: one opens with "Parameter's value", the other with "The
    // parameter's value". Both are compared in full.
    const struct {
        void (ALayersDialog::*press)(AOIWidget*, std::intptr_t);
        const char* alert;
    } cases[] = {
        {&ALayersDialog::DoLayerParams,
         "Parameter's value is not a valid expression any more, probably one or more functions do not correspond "
         "with the new type.\nPlease re-check the expression's syntax."},
        {&ALayersDialog::DoElementParams,
         "The parameter's value is not a valid expression any more, probably one or more functions do not "
         "correspond with the new type.\nPlease re-check the expression's syntax."},
    };
    // A refused change leaves the node kind in place, so the second case starts from the same
    // state as the first.
    for (const auto& c : cases) {
        (dialog->*c.press)(nullptr, 0);
        EXPECT_EQ(LastAlert(), c.alert);
        EXPECT_EQ(dialog->Row(dialog->GetLayerRow()).GetParameterKind(index), AParameterInfo::kNodeKind);
        // The record, the dialog's current kind and the three radio buttons are checked
        // separately, since the button pressed must also spring back.
        EXPECT_EQ(dialog->GetParameterKind(), AParameterInfo::kNodeKind);
        EXPECT_EQ(dialog->IsButtonSelected("NodeParams"), 1);
        EXPECT_EQ(dialog->IsButtonSelected("LayerParams"), 0);
        EXPECT_EQ(dialog->IsButtonSelected("ElementParams"), 0);
    }
    // A grid's cell button gives blocks.
    Select("Grid");
    AddParameter("Head");
    dialog->DoElementParams();
    EXPECT_EQ(dialog->GetParameterKind(), AParameterInfo::kBlockKind);
}

TEST_F(LayersDialogParametersTest, ParameterNamesAreRepairedAndNumbered) {
    // A leading digit turns into an underscore, blanks alone become one underscore, and trailing
    // blanks are dropped. "rate" gets a number because Rate exists already: names are compared
    // without regard to case.
    const struct {
        const char* typed;
        const char* stored;
    } cases[] = {{"1x", "_x"}, {"   ", "_"}, {"Flow  ", "Flow"}, {"rate", "rate1"}};
    Open();
    Select("Data");
    AddParameter("Rate");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        AddParameter("Spare");
        const std::int32_t index = dialog->GetParameterRow() - 1;
        dialog->SetParameterName(c.typed, index, 0, false, true);
        EXPECT_EQ(dialog->GetParameterName(index, 0), c.stored);
        // Takes the parameter away again, so that no case meets the name another one left.
        dialog->DoRemoveParameter();
    }
}

TEST_F(LayersDialogParametersTest, DuplicatingRateTwiceGivesRate1AndRate2) {
    Open();
    Select("Data");
    AddParameter("Rate");
    const std::int32_t rate = dialog->GetParameterRow();
    dialog->DoDuplicateParameter();
    // Goes back to the original, so that the second copy is made from Rate as well.
    dialog->SelectParameterRow(rate);
    dialog->DoDuplicateParameter();
    const std::vector<std::string> names = ParameterNames("Data");
    // Each copy goes directly below its source: first Rate, Rate1, then Rate2 slips in between the
    // two.
    EXPECT_EQ(std::vector<std::string>(names.end() - 3, names.end()),
              (std::vector<std::string>{"Rate", "Rate2", "Rate1"}));
    // The copy must have an expression object of its own; sharing one would let an edit of Rate1
    // change Rate.
    EXPECT_NE(Layer("Data")->GetLayerInfoConst().GetParameterExpressionByName(kAll, "Rate1"),
              Layer("Data")->GetLayerInfoConst().GetParameterExpressionByName(kAll, "Rate"));
}

TEST_F(LayersDialogParametersTest, RenamingAParameterRewritesEveryReferenceToIt) {
    Open();
    Select("Density");
    AddParameter("Rate");
    UseInData("Density.Rate + 1");
    // A reference outside the layers: the rename has to reach the global variables too.
    document->GetGlobalVariables()->AddVariable("Twice", expr::RealHandler(), "Density.Rate * 2", "");
    // UseInData has put the selection back on Density, so the layer row is still the one that
    // holds Rate.
    const std::int32_t index = dialog->Row(dialog->GetLayerRow()).IndexOfParameterNamed(kAll, "Rate");
    dialog->SetParameterName("Recharge", index, 0, true, true);
    EXPECT_EQ(ParameterNames("Density").back(), "Recharge");
    EXPECT_EQ(UsesText(), "Density.Recharge + 1");
    EXPECT_EQ(document->GetGlobalVariables()->ValueText("Twice"), "Density.Recharge * 2");
}

TEST_F(LayersDialogParametersTest, RenamingALayerRewritesTheExpressionsThatNameIt) {
    Open();
    Select("Density");
    AddParameter("Rate");
    // Names the layer twice, once as the qualifier of a parameter and once alone; both places must
    // change.
    UseInData("Density.Rate + Density");
    dialog->SetLayerName(RowNamed("Density"), "Recharge", true, true);
    EXPECT_EQ(UsesText(), "Recharge.Rate + Recharge");
    EXPECT_EQ(ParameterNames("Recharge").front(), "Recharge") << "the information layer's named parameter follows";
}

TEST_F(LayersDialogParametersTest, RemovingAReferredParameterAsksFirst) {
    Open();
    Select("Density");
    AddParameter("Rate");
    UseInData("Density.Rate + 1");
    // Row 1 is the layer's own Density parameter, row 2 is Rate.
    dialog->SelectParameterRow(2);
    dialog->DoRemoveParameter();
    // Nothing has been set as the answer yet, and an alert left like that counts as a refusal.
    EXPECT_EQ(LastAlert(),
              "Caution, this parameter is used in another layer's expression, are you sure you want to remove it?");
    EXPECT_EQ(ParameterNames("Density").back(), "Rate") << "not confirmed";
    // Sets the answer for the coming alert; with it the second removal goes through.
    kit::testing::AnswerAlert(4);
    dialog->DoRemoveParameter();
    EXPECT_EQ(ParameterNames("Density"), std::vector<std::string>{"Density"});
}

// In the first two cases the source's K is added to a grid without and with a K of its own. The
// taken name becomes K1, but the value still reads Aquifer.K, since only the new parameter is
// renumbered. In the third, the parameter bearing its layer's name is referred to by that name
// alone, as Recharge and not Recharge.Recharge.
TEST_F(LayersDialogParametersTest, MultipleAddNamesTheSourceInTheValue) {
    const struct {
        bool targetHasK;
        const char* source;
        int sourceParameter;  // from 1
        const char* name;
        const char* value;
    } cases[] = {
        {false, "Aquifer", 2, "K", "Aquifer.K"},
        {true, "Aquifer", 2, "K1", "Aquifer.K"},
        {false, "Recharge", 1, "Recharge", "Recharge"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Open();
        Select("Data");
        dialog->DoNewLayer();
        // Naming the new layer also names its first parameter, so the source lists that one first
        // and K second.
        dialog->SetLayerName(dialog->GetLayerRow(), c.source, false, true);
        AddParameter("K");
        Select("Grid");
        if (c.targetHasK) AddParameter("K");
        std::vector<AMultiAddRow> rows = dialog->MultiAddRows();
        int wanted = 0;
        bool inSource = false;
        for (AMultiAddRow& row : rows) {
            // A layer row starts a group: it switches inSource on for the wanted layer and off
            // again at the next one.
            if (row.isLayer) inSource = row.text == c.source;
            // Parameters are counted only inside the source's group, because the && stops before
            // ++wanted elsewhere. For Aquifer the rows Aquifer and K count as 1 and 2, and the
            // case asking for 2 selects K.
            if (!row.isLayer && inSource && ++wanted == c.sourceParameter) row.selected = true;
        }
        // Both parameters of the source must have been offered, whichever one the case selects.
        ASSERT_EQ(wanted, 2);
        dialog->AddParametersFromRows(rows);
        const ALayerInfo& grid = Layer("Grid")->GetLayerInfoConst();
        // Added parameters go to the end of the target's list, so the last one is the one to
        // check.
        const AParameterInfo* added = grid.GetParameter(kAll, grid.CountParameters(kAll) - 1);
        EXPECT_EQ(added->GetName(), c.name);
        EXPECT_EQ(added->GetExpression()->Text(), c.value);
        Close();
        // The next case starts from the same project.
        ALayerInfoPtrBlock list;
        std::int32_t current = 0;
        manager->FillLayerInfoList(list, current);
        // A layer left out of the list that is applied below disappears from the project.
        std::erase_if(list, [&](const auto& entry) { return entry->GetName() == c.source; });
        for (auto& entry : list) {
            if (entry->GetName() != "Grid") continue;
            ParametersInfoBlock& parameters = entry->GetParameterList();
            // Works backwards from the end, as the case with a K of its own leaves both K and K1
            // there.
            while (parameters.Count() > 0 && parameters[parameters.Count() - 1]->GetName().starts_with("K")) {
                // The expression is reached through the parameter, so it is deleted before it; the
                // empty slot goes last.
                delete parameters[parameters.Count() - 1]->GetExpression();
                delete parameters[parameters.Count() - 1];
                parameters.RemoveAt(parameters.Count() - 1);
            }
        }
        manager->ApplyLayerInfoList(list, 0, 0);
    }
}

// The selection rule is a static function over plain rows, so it is tested without a window or a
// document.
TEST(MultiAddSelectionTest, ALayerRowGivesWayToItsParameters) {
    // Two layers, A with P and Q and B with R. The lambda makes a fresh list for each case, since
    // the call under test changes its argument.
    const auto rows = [] {
        return std::vector<AMultiAddRow>{{"A", true, "L", false}, {" P", false, "", false},
                                         {" Q", false, "", false}, {"B", true, "L", false},
                                         {" R", false, "", false}};
    };
    const auto selected = [](const std::vector<AMultiAddRow>& list) {
        std::vector<bool> flags;
        for (const AMultiAddRow& row : list) flags.push_back(row.selected);
        return flags;
    };
    // Selecting a layer row clears that row and selects the parameters below it up to the next
    // layer: a click on row 0 gives rows 1 and 2. A click on a parameter stays as it is, and
    // clearing a layer row selects nothing.
    const struct {
        std::size_t clicked;
        bool clickSelected;
        std::vector<bool> after;
    } cases[] = {
        {0, true, {false, true, true, false, false}},
        {3, true, {false, false, false, false, true}},
        {1, true, {false, true, false, false, false}},
        {0, false, {false, false, false, false, false}},
    };
    for (const auto& c : cases) {
        std::vector<AMultiAddRow> list = rows();
        // The flag is set first, as the list has already done when it reports a click.
        list[c.clicked].selected = c.clickSelected;
        ALayersDialog::MultiAddSelectionChanged(list, c.clicked);
        EXPECT_EQ(selected(list), c.after) << c.clicked;
    }
}

TEST_F(LayersDialogParametersTest, MultipleAddThroughItsDialog) {
    Open();
    Select("Density");
    AddParameter("Rate");
    Select("Grid");
    editortest::Steps person;
    // The step runs while DoMultipleAdd waits in its dialog, so it has to end with Ok for the call
    // to return.
    person.steps = {[&] {
        ADialogBox* add = editortest::OpenDialog(ALayersDialog::kMultipleAddDialog);
        ASSERT_NE(add, nullptr);
        kit::Widget* list = add->FindChild(ld::kMultiAddList)->GetKitWidget();
        // The density layer's row: its two parameters.
        std::vector<std::string> texts;
        add->GetListStrings("Parameters", texts, 0);
        // Parameter rows start with a blank, so this finds the layer's row and not its parameter "
        // Density".
        const auto at = std::find(texts.begin(), texts.end(), "Density");
        ASSERT_NE(at, texts.end());
        // The position counts from 0, the list's rows from 1.
        editortest::ClickListRow(list, static_cast<int>(at - texts.begin()) + 1);
        kit::testing::Drain();
        kit::testing::Click(add->FindChild("Ok*TButton")->GetKitWidget());
    }};
    kit::SetInputSupplier(&person);
    dialog->DoMultipleAdd();
    EXPECT_TRUE(person.AllTaken());
    const std::vector<std::string> names = ParameterNames("Grid");
    ASSERT_GE(names.size(), 2u);
    // One click on the layer's row was enough to add both of its parameters, in their order.
    EXPECT_EQ(std::vector<std::string>(names.end() - 2, names.end()), (std::vector<std::string>{"Density", "Rate"}));
    EXPECT_EQ(Layer("Grid")->GetLayerInfoConst().GetParameterText(kAll, static_cast<std::int32_t>(names.size()) - 1),
              "Density.Rate");
}

TEST_F(LayersDialogParametersTest, MultipleAddsUpAndDownMoveTheSelectionAsClicksDo) {
    Open();
    Select("Density");
    AddParameter("Rate");
    Select("Grid");
    std::vector<std::string> chosen;
    editortest::Steps person;
    person.steps = {[&] {
        ADialogBox* add = editortest::OpenDialog(ALayersDialog::kMultipleAddDialog);
        ASSERT_NE(add, nullptr);
        kit::Widget* list = add->FindChild(ld::kMultiAddList)->GetKitWidget();
        std::vector<std::string> texts;
        add->GetListStrings("Parameters", texts, 0);
        const auto at = std::find(texts.begin(), texts.end(), "Density");
        ASSERT_NE(at, texts.end());
        const int layerRow = static_cast<int>(at - texts.begin()) + 1;
        // layerRow counts from 1 and texts from 0. With the layer at position 4, layerRow is 5,
        // texts[5] is " Density" and texts[6] is " Rate".
        ASSERT_EQ(texts[static_cast<std::size_t>(layerRow + 1)], " Rate");
        // The layers' own rows are in the title font, the parameters' not.
        const AFont title("CommonResources", "fStdTitleFont");
        // LBOX_CurGetCx reads the settings of the current cell, so the list is moved to the row
        // before its font is compared.
        LBOX_GoColRow(list, 1, layerRow);
        EXPECT_EQ(LBOX_CurGetCx(list).font, title.Get());
        LBOX_GoColRow(list, 1, layerRow + 1);
        EXPECT_NE(LBOX_CurGetCx(list).font, title.Get());

        // The last argument 1 asks for the selected rows only, where the 0 above asked for all of
        // them.
        const auto selected = [&] {
            std::vector<std::string> rows;
            add->GetListStrings("Parameters", rows, 1);
            return rows;
        };
        // The row below the layer's, its own Density parameter; Down then has Rate to go to.
        editortest::ClickListRow(list, layerRow + 1);
        kit::testing::Drain();
        EXPECT_EQ(selected(), (std::vector<std::string>{texts[static_cast<std::size_t>(layerRow)]}));
        kit::testing::Key(list, kit::kKeyDown);
        kit::testing::Drain();
        EXPECT_EQ(selected(), (std::vector<std::string>{" Rate"})) << "Down moved the selection";
        // Up onto the layer's row selects its parameters, as a click there does.
        kit::testing::Key(list, kit::kKeyUp);
        // The first Up goes from Rate to the Density parameter, this one on to the layer's row.
        kit::testing::Key(list, kit::kKeyUp);
        kit::testing::Drain();
        EXPECT_EQ(selected(), (std::vector<std::string>{texts[static_cast<std::size_t>(layerRow)], " Rate"}));
        // Copied out now, because the list is gone once Ok has closed the dialog.
        chosen = selected();
        kit::testing::Click(add->FindChild("Ok*TButton")->GetKitWidget());
    }};
    kit::SetInputSupplier(&person);
    dialog->DoMultipleAdd();
    EXPECT_TRUE(person.AllTaken());
    ASSERT_EQ(chosen.size(), 2u);
    const std::vector<std::string> names = ParameterNames("Grid");
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names.back(), "Rate");
}

// ---- copy and paste

class LayerCopyTextTest : public LayersDialogTest {
protected:
    // Runs after the test's own ALayerInfo objects are gone, so no parameter is left pointing at a
    // deleted expression.
    void TearDown() override {
        for (AExpression* expression : owned) delete expression;
        LayersDialogTest::TearDown();
    }
    void AddParameter(ALayerInfo& info, std::int32_t kind, const std::string& name, const std::string& units,
                      ADataHandler* handler, const std::string& text) {
        auto* expression = new AExpression(nullptr, handler);
        expression->SetText(text);
        // The layer record gets only a pointer; the fixture stays the owner.
        owned.push_back(expression);
        info.AddParameter(kind, name, units, handler, expression);
    }
    // Expressions made by AddParameter, which the fixture has to free.
    std::vector<AExpression*> owned;
};

TEST_F(LayerCopyTextTest, ASampleLayerWritesTheGoldenText) {
    // The 1 among the zeros makes the layer visible; the other records here with a 0 in that place
    // write "Visible: No".
    ALayerInfo info("Lake", 0, "m", "Information", 0, 0, 1, ALayerInfo::kLockName | ALayerInfo::kInhibitDelete,
                    nullptr);
    info.SetInterpretationMethod(ALayerInfo::kExact);
    info.AddTag("Source", "Survey \"A\"");
    AddParameter(info, AParameterInfo::kLayerKind, "Lake", "m", expr::RealHandler(), "12.5");
    // The value holds quotes and a backslash followed by t, not a tab. In the layer text each
    // quote and each backslash gains a backslash of its own.
    AddParameter(info, AParameterInfo::kNodeKind, "Tag", "", expr::StringHandler(), "\"a\\tb\"");
    info.GetParameter(kAll, 1)->SetLockFlags(AParameterInfo::kLockKind);
    info.GetParameter(kAll, 1)->AddTag("Kind", "x");
    // The empty middle line must survive as an empty Line entry.
    info.SetTemplateText("First\n\nLast");
    // Lines end in CR LF. Blocks and locks appear only where there is something to write: the
    // first parameter has no Lock line and no Tag block. The lone tab line before Template belongs
    // to the format.
    const std::string golden =
        "Layer:\r\n"
        "{\r\n"
        "\tName: \"Lake\"\r\n"
        "\tUnits: \"m\"\r\n"
        "\tType: \"Information\"\r\n"
        "\tVisible: Yes\r\n"
        "\tInterpretation Method: Exact\r\n"
        "\tLock: \"Lock Name, Inhibit Delete\"\r\n"
        "\tTag: \r\n"
        "\t{\r\n"
        "\t\tName: \"Source\"\r\n"
        "\t\tValue: \"Survey \\\"A\\\"\"\r\n"
        "\t}\r\n"
        "\tParameter: \r\n"
        "\t{\r\n"
        "\t\tName: \"Lake\"\r\n"
        "\t\tUnits: \"m\"\r\n"
        "\t\tValue Type: Real\r\n"
        "\t\tValue: \"12.5\"\r\n"
        "\t\tParameter Type: Layer\r\n"
        "\t}\r\n"
        "\tParameter: \r\n"
        "\t{\r\n"
        "\t\tName: \"Tag\"\r\n"
        "\t\tUnits: \"\"\r\n"
        "\t\tValue Type: String\r\n"
        "\t\tValue: \"\\\"a\\\\tb\\\"\"\r\n"
        "\t\tParameter Type: Node\r\n"
        "\t\tLock: \"Lock Kind\"\r\n"
        "\t\tTag: \r\n"
        "\t\t{\r\n"
        "\t\t\tName: \"Kind\"\r\n"
        "\t\t\tValue: \"x\"\r\n"
        "\t\t}\r\n"
        "\t}\r\n"
        "\t\r\n"
        "\tTemplate: \r\n"
        "\t{\r\n"
        "\t\tLine: \"First\"\r\n"
        "\t\tLine: \"\"\r\n"
        "\t\tLine: \"Last\"\r\n"
        "\t}\r\n"
        "}\r\n";
    EXPECT_EQ(LayerCopyText(info), golden);
}

// The Mesh cases show that the domain and density lines come as a pair: a domain layer without a
// density layer writes neither. The others show which switches and interpolation lines a type has.
TEST_F(LayerCopyTextTest, DomainAndDensityLinesAndGridSwitches) {
    ALayer* outline = Layer("Domain Outline");
    ALayer* density = Layer("Density");
    const struct {
        const char* type;
        bool domain, density;
        std::vector<const char*> present, absent;
    } cases[] = {
        {"Mesh", true, true, {"\tDomain Layer: \"Domain Outline\"\r\n\tDensity Layer: \"Density\"\r\n"}, {}},
        {"Mesh", true, false, {}, {"Domain Layer", "Density Layer"}},
        {"Grid",
         false,
         false,
         {"\tReverse Grid X Direction: Yes\r\n\tReverse Grid Y Direction: Yes\r\n\tGrid Block Centered: Yes\r\n"},
         {"Interpretation Method"}},
        {"Data", false, false, {"\tInterpretation Method: Nearest\r\n\tInterpolation PIE: NN2D\r\n"}, {}},
        {"Information", false, false, {"\tInterpretation Method: Nearest\r\n"}, {"Interpolation PIE"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        ALayerInfo info("L", 0, "", c.type, 0, 0, 0, 0, nullptr);
        if (c.domain) info.SetDomainLayer(outline);
        if (c.density) info.SetDensityLayer(density);
        // Set for every type, so that a missing line is due to the type and not to a missing
        // value.
        info.SetInterpolationPIE("NN2D");
        const std::string text = LayerCopyText(info);
        EXPECT_NE(text.find("\tVisible: No\r\n"), std::string::npos);
        for (const char* line : c.present) EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
        for (const char* line : c.absent) EXPECT_EQ(text.find(line), std::string::npos) << line << "\n" << text;
    }
    // A template ending in a newline writes no empty line for it.
    ALayerInfo info("T", 0, "", "Maps", 0, 0, 1, 0, nullptr);
    info.SetTemplateText("a\n");
    const std::string text = LayerCopyText(info);
    EXPECT_NE(text.find("\t{\r\n\t\tLine: \"a\"\r\n\t}\r\n"), std::string::npos) << text;
}

TEST_F(LayerCopyTextTest, CopyWritesTheLayerRowAndShiftEveryLayer) {
    Open();
    Select("Grid");
    // Copy must take the selected row, not the project's current layer, so the two have to differ
    // for the check to mean anything.
    ASSERT_NE(manager->GetCurrentLayer(), Layer("Grid"));
    kit::testing::Click(Child(ld::kCopyButton));
    kit::testing::Drain();
    std::string text = kit::clipboard::GetText().value_or("");
    EXPECT_EQ(text, LayerCopyText(Layer("Grid")->GetLayerInfoConst()));
    kit::testing::Pointer shift;
    shift.mods = 0x08;
    kit::testing::Click(Child(ld::kCopyButton), shift);
    kit::testing::Drain();
    text = kit::clipboard::GetText().value_or("");
    std::string every;
    for (std::int32_t r = 1; r <= dialog->CountRows(); ++r)
        every += (r > 1 ? "\r\n\r\n" : "") + LayerCopyText(dialog->Row(r));
    EXPECT_EQ(text, every);
}

TEST_F(LayerCopyTextTest, CopyThenPasteInOneProjectNumbersTheName) {
    Open();
    Select("Density");
    dialog->DoCopyLayer();
    dialog->DoPasteLayer();
    ALayer* pasted = Layer("Density1");
    ASSERT_NE(pasted, nullptr);
    // The copy goes right after its source and not to the end of the project.
    EXPECT_EQ(manager->IndexOfLayer(pasted), manager->IndexOfLayer(Layer("Density")) + 1);
    EXPECT_EQ(pasted->GetLayerInfoConst().GetTypeName(), "Information");
    // The pasted layer also becomes the selected row.
    EXPECT_EQ(dialog->Row(dialog->GetLayerRow()).GetName(), "Density1");
}

TEST_F(LayerCopyTextTest, TwoBlocksBecomeTwoLayersAfterTheLayerRowInTextOrder) {
    Open();
    Select("Grid");
    // The gap is the one that copying every layer writes: the line end of the closing brace and
    // two more.
    kit::clipboard::SetText(
        "Layer:\r\n{\r\n\tName: \"Second\"\r\n\tType: \"Maps\"\r\n}\r\n\r\n\r\n"
        "Layer:\r\n{\r\n\tName: \"First\"\r\n\tType: \"Grid\"\r\n\tReverse Grid X Direction: Yes\r\n"
        "\tDomain Layer: \"Domain Outline\"\r\n\tDensity Layer: \"Density\"\r\n}\r\n");
    dialog->DoPasteLayer();
    const std::vector<std::string> names = LayerNames();
    const auto grid = std::find(names.begin(), names.end(), "Grid");
    // Keeps the two reads below inside the list; it also fails when Grid was not found.
    ASSERT_LE(grid + 2, names.end() - 1);
    EXPECT_EQ(*(grid + 1), "Second");
    EXPECT_EQ(*(grid + 2), "First");
    const ALayerInfo& first = Layer("First")->GetLayerInfoConst();
    // The text holds only names, which the paste has to turn back into the project's own layers.
    EXPECT_EQ(first.GetDomainLayer(), Layer("Domain Outline"));
    EXPECT_EQ(first.GetDensityLayer(), Layer("Density"));
    // The text gives only the X switch, and the missing Y switch reads as No, although a new grid
    // record starts with Yes.
    EXPECT_NE(LayerCopyText(first).find("\tReverse Grid X Direction: Yes\r\n\tReverse Grid Y Direction: No\r\n"),
              std::string::npos);
}

TEST_F(LayerCopyTextTest, QuotesTabsAndBackslashesRoundTrip) {
    Open();
    Select("Data");
    dialog->DoNewLayer();
    ALayerInfo& copy = dialog->Row(dialog->GetLayerRow());
    // A real tab, quotes and a final backslash, the characters that could end or garble a quoted
    // value.
    const std::string units = "m\t\"a\"\\";
    // Here \t is a backslash and a letter as typed in an expression. It must not come back as the
    // real tab that the units hold.
    const std::string value = "\"x\\ty\" + \"\\\\\"";
    copy.SetUnits(units);
    copy.SetParameterText(kAll, value, 0);
    copy.AddTag("Note", "tab\there \"q\" end\\");
    dialog->DoCopyLayer();
    dialog->DoPasteLayer();
    // The new layer is called New Layer, so its copy gets the number 1.
    ALayer* pasted = Layer("New Layer1");
    ASSERT_NE(pasted, nullptr);
    const ALayerInfo& info = pasted->GetLayerInfoConst();
    EXPECT_EQ(info.GetUnits(), units);
    EXPECT_EQ(info.GetParameterText(kAll, 0), value);
    ASSERT_EQ(info.TagValues().Count(), 1);
    EXPECT_EQ(info.TagValues()[0], "tab\there \"q\" end\\");
}

// A clipboard without layers pastes nothing, and the button beeps for it.
TEST_F(LayerCopyTextTest, AClipboardWithoutLayersPastesNothingAndBeeps) {
    Open();
    // The last text has a valid line, but outside any Layer block.
    for (const char* text : {"", "12.5 3.0\n", "Name: \"Loose\"\r\n"}) {
        SCOPED_TRACE(text);
        kit::clipboard::SetText(text);
        const std::vector<std::string> before = LayerNames();
        // The count runs on through the cases, so only the difference is checked.
        const int beeps = kit::testing::Beeps();
        dialog->DoPasteLayer();
        EXPECT_EQ(LayerNames(), before);
        EXPECT_EQ(kit::testing::Beeps(), beeps + 1);
    }
}

// A layers dialog whose memory runs out while it adds the second pasted
// layer to its list.
class MemoryShortDialog : public ALayersDialog {
public:
    using ALayersDialog::ALayersDialog;
    // Fails on the second call alone: fAdded is 0 on the first, 1 on the second, which throws, and
    // 2 or more from then on. The record is a unique_ptr argument, so the throw frees it.
    void AddLayerWithUniqueName(std::unique_ptr<ALayerInfo> record, std::set<std::string>& taken) override {
        if (fAdded++ == 1) throw std::bad_alloc();
        ALayersDialog::AddLayerWithUniqueName(std::move(record), taken);
    }

private:
    // Never reset, so a second paste in the same dialog no longer meets the failure.
    int fAdded = 0;
};

// A paste that runs out of memory halfway takes back the rows it added: the
// dialog's list and the project's layers are as they were, and a paste
// that has memory enough goes through afterwards.
TEST_F(LayerCopyTextTest, APasteThatRunsOutOfMemoryTakesItsRowsBack) {
    // Opened by hand in place of Open(), so that the dialog under test is the derived one.
    dialog = new MemoryShortDialog(document.get());
    dialog->OpenWindow();
    dialog->Show();
    kit::testing::Drain();
    Select("Grid");
    // The dialog's rows and the project's layers are separate lists, so both are noted before the
    // paste.
    std::vector<std::string> rows;
    for (std::int32_t r = 1; r <= dialog->CountRows(); ++r) rows.push_back(dialog->Row(r).GetName());
    const std::vector<std::string> layers = LayerNames();
    const std::int32_t layerRow = dialog->GetLayerRow();
    // The first layer carries a parameter with a formula, so the row to be taken back owns more
    // than a name.
    const std::string text =
        "Layer:\r\n{\r\n\tName: \"First\"\r\n\tType: \"Maps\"\r\n\tParameter: \r\n\t{\r\n"
        "\t\tName: \"K\"\r\n\t\tValue Type: Real\r\n\t\tValue: \"1+2\"\r\n\t\tParameter Type: Layer\r\n\t}\r\n}\r\n\r\n\r\n"
        "Layer:\r\n{\r\n\tName: \"Second\"\r\n\tType: \"Maps\"\r\n}\r\n";
    kit::clipboard::SetText(text);
    // The error still has to reach the caller after the rows were taken back.
    EXPECT_THROW(dialog->DoPasteLayer(), std::bad_alloc);
    std::vector<std::string> rowsAfter;
    for (std::int32_t r = 1; r <= dialog->CountRows(); ++r) rowsAfter.push_back(dialog->Row(r).GetName());
    EXPECT_EQ(rowsAfter, rows);
    EXPECT_EQ(dialog->GetLayerRow(), layerRow);
    EXPECT_EQ(LayerNames(), layers);
    // The third and fourth layers added find memory enough.
    dialog->DoPasteLayer();
    // RowNamed gives 0 for a name without a row, as rows count from 1.
    EXPECT_NE(RowNamed("First"), 0);
    EXPECT_NE(RowNamed("Second"), 0);
    EXPECT_NE(Layer("First"), nullptr);
}

}  // namespace
