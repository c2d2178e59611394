// The template editor as a user meets it, driven headless: the command rows
// insert items where the selection is, enabled by the selected item; typing
// in a panel follows into the row; Remove takes a block with its content;
// Save and Load of template files; the number format; OK and Cancel of the
// document's command.
#include "document/layers/ALayerInfo.h"
#include "document/layers/LayerCommands.h"
#include "export/AEditExpTmplateCommand.h"
#include "export/AExportDialog.h"
#include "export/AExportOutline.h"
#include "export/AFileExportItem.h"
#include "export/AFormattedExportItem.h"
#include "export/ALoopExportItem.h"
#include "framework/ACBoxView.h"
#include "kit/objects/menu.h"
#include "framework/AEventHandler.h"
#include "framework/Commands.h"
#include "kit/events/event.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"
#include "kit/core/keys.h"
#include "kit/testing/testing.h"
#include "kit/widgets/lbox.h"
#include "kit/widgets/ted.h"
#include "tests/export/EditorTestSupport.h"
#include "tests/export/ExportProjectFixture.h"
#include "tests/kit/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace {

using exporttest::ExportProjectTest;

// The command rows in display order.
const std::vector<std::string> kCommands = {"File",    "Loop",   "Line",    " Expression", "If",
                                            " Else",   "Evaluate", "Alert", "Execute",     "Matrix",
                                            "Comment", "Define Variable", "Set Variable"};
// The rows that the selected item governs, in the order of the states.
const std::vector<std::string> kGoverned = {"Define Variable", "File", "Loop",        "Line",
                                            "If",              " Else", " Expression", "Matrix"};

// Gives the row counted from 0, so "Loop" is 1 and " Else" is 5. The leading blank of "
// Expression" and " Else" is part of the text and must be passed too. A text that is not in the
// list gives 13, one past the last row.
int CommandRow(const std::string& text) {
    const auto at = std::find(kCommands.begin(), kCommands.end(), text);
    return static_cast<int>(at - kCommands.begin());
}

using editortest::Steps;

// Rows count from 1 here, as in the list widget. The events that follow from the click are drained
// before returning, so that a test can read the outline and the panels at once.
void ClickListRow(kit::Widget* list, int row) {
    editortest::ClickListRow(list, row);
    kit::testing::Drain();
}

// The open editor's wrapper; none when it is not open.
AExportDialog* OpenEditor() {
    // The document's command makes its own editor, so its tests have no pointer to it and find it
    // by the name of its window resource.
    return dynamic_cast<AExportDialog*>(WrapperOf(WIN_FindOpen(AExportDialog::kResourceName)));
}

// Turns the actions of a user into clicks and keys on the widgets of one editor, and reads back
// what the editor then shows. It keeps nothing but the dialog pointer, so a new one can be made
// for each step of a scripted run.
class EditorUser {
public:
    explicit EditorUser(AExportDialog* dialog) : dialog_(dialog) {}

    // A name that is not found marks the test as failed and gives null; it does not end the test
    // by itself.
    kit::Widget* Widget(const std::string& name) {
        AOIWidget* child = dialog_->FindChild(name);
        EXPECT_NE(child, nullptr) << name;
        return child != nullptr ? child->GetKitWidget() : nullptr;
    }
    // CommandRow counts from 0 and the list from 1, hence the added 1: "File" is row 0 and is
    // clicked as list row 1. A disabled row can be clicked as well, which the tests use to show
    // that nothing happens.
    void Choose(const std::string& command) { ClickListRow(Widget("Commands*ListBox"), CommandRow(command) + 1); }
    // Takes the index as Rows and Current count it, from 0 and with the closing rows included.
    void Select(int index) { ClickListRow(Widget("Items*ExportOutline"), index + 1); }
    void Click(const std::string& button) {
        kit::testing::Click(Widget(button));
        kit::testing::Drain();
    }
    // Takes the field's name without its "*TField" ending. The keys go through the widget, so they
    // act on the text and the selection that the field has at that moment.
    void Type(const std::string& field, const std::string& text) {
        kit::testing::Type(Widget(field + "*TField"), text);
        kit::testing::Drain();
    }
    // The rows, two blanks a level.
    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        // Reads the outline behind the list and not the list itself. SelectedRow asks the list, so
        // a test that uses both finds out when the two disagree.
        AOutline& outline = *dialog_->GetOutline()->GetOutline();
        for (std::int32_t i = 0; i < outline.GetCount(); ++i) {
            AOutlineItem* row = outline.GetItem(i);
            rows.push_back(std::string(static_cast<std::size_t>(row->level) * 2, ' ') + row->text);
        }
        return rows;
    }
    std::int32_t Current() { return dialog_->GetOutline()->GetOutline()->GetCurrent(); }
    // The outline's row (from 0) that the list shows selected; -1 for none.
    int SelectedRow() {
        kit::Widget* list = Widget("Items*ExportOutline");
        // The search below moves the list's current cell, so it is kept here and set again before
        // returning; otherwise asking for the selection would change the list.
        const kit::Cell cursor = LBOX_CurQueryCell(list);
        int selected = -1;
        // List rows count from 1 and the result from 0: a selection in list row 4 is returned as
        // 3. The search stops at the first selected row.
        for (int row = 1; row <= LBOX_GetUsedRows(list) && selected < 0; ++row) {
            LBOX_GoColRow(list, 1, row);
            if (LBOX_IsCurSelected(list)) selected = row - 1;
        }
        LBOX_GoCell(list, cursor);
        return selected;
    }
    // The governed rows that can be chosen, by their texts.
    std::vector<std::string> EnabledGoverned() {
        // The result follows the order of kGoverned and not that of the display, so expected lists
        // must be written in that order, with "Define Variable" before "File".
        std::vector<std::string> enabled;
        for (const std::string& text : kGoverned)
            if (dialog_->IsCommandRowEnabled(CommandRow(text))) enabled.push_back(text);
        return enabled;
    }
    bool Visible(const std::string& name) { return WGT_IsVisible(Widget(name)); }
    bool Enabled(const std::string& name) { return WGT_IsEnabled(Widget(name)); }

private:
    // Borrowed from whoever opened the editor; it must stay open as long as this object is used.
    AExportDialog* dialog_;
};

// Opens the editor on a layer of the sample project without a modal run, so that a test can act
// and check in turn. It also keeps track of which alerts a test has already looked at.
class EditorTest : public ExportProjectTest {
protected:
    void TearDown() override {
        // The editor is closed before the base class takes down the project, because it was built
        // on the project's document and layer.
        if (dialog != nullptr) dialog->Close(0);
        // The supplier can be a Steps object on the test's own stack, which is gone by now, so the
        // pointer to it must not stay registered.
        kit::SetInputSupplier(nullptr);
        ExportProjectTest::TearDown();
    }
    // The text has to parse without complaint: a result other than 1 fails the test and prints the
    // messages. Each call replaces the user object, so a reference from an earlier call must not
    // be used after it.
    EditorUser& Open(ALayer* layer, const std::string& text = {}) {
        dialog = new AExportDialog(document.get(), layer);
        dialog->OpenWindow();
        // A modal run would show it; the tests drive it without one.
        dialog->Show();
        std::string errors;
        EXPECT_EQ(dialog->SetTemplateText(text, errors), 1) << errors;
        user = std::make_unique<EditorUser>(dialog);
        return *user;
    }
    // Returns the alerts raised since the previous call and marks them as seen. The kit's own list
    // keeps growing: with one alert seen and three in the list, the last two are returned. Calling
    // it and ignoring the result therefore drops what came before.
    std::vector<std::string> NewAlerts() {
        std::vector<std::string> texts;
        const auto& alerts = kit::testing::Alerts();
        for (std::size_t i = alertsSeen; i < alerts.size(); ++i) texts.push_back(alerts[i].text);
        alertsSeen = alerts.size();
        return texts;
    }

    // Null means that TearDown has nothing to close, so a test that closes the editor itself must
    // clear this.
    AExportDialog* dialog = nullptr;
    std::unique_ptr<EditorUser> user;
    std::size_t alertsSeen = 0;
};

TEST_F(EditorTest, FileThenLoopGoInsideAndAFileAfterEndFileStartsASecondBlock) {
    EditorUser& u = Open(triMesh);
    u.Choose("File");
    EXPECT_EQ(u.Rows(), (std::vector<std::string>{"Redirect output to: $BaseName$", "End file"}));
    // The opening row of a new block becomes current, not its end row. That is why the Loop chosen
    // next lands inside the FILE.
    EXPECT_EQ(u.Current(), 0);
    EXPECT_TRUE(u.Visible("FileItem*Panel"));
    u.Choose("Loop");
    EXPECT_EQ(u.Rows(), (std::vector<std::string>{"Redirect output to: $BaseName$", "  Loop for: Elements",
                                                  "  End loop", "End file"}));
    EXPECT_EQ(u.Current(), 1);
    EXPECT_TRUE(u.Visible("LoopItem*Panel"));
    EXPECT_FALSE(u.Visible("FileItem*Panel"));
    // An item after END LOOP follows the loop's block at its level.
    u.Select(2);
    u.Choose("Evaluate");
    // The Evaluate took row 3 and pushed END FILE to row 4. What is inserted after END FILE starts
    // at the top level, in row 5.
    u.Select(4);
    u.Choose("File");
    EXPECT_EQ(u.Rows(), (std::vector<std::string>{"Redirect output to: $BaseName$", "  Loop for: Elements",
                                                  "  End loop", "  Evaluate expression: 0", "End file",
                                                  "Redirect output to: $BaseName$", "End file"}));
    EXPECT_EQ(u.Current(), 5);
}

// A template 10 000 loops deep shows its first 100 rows, indented a level
// each, and reports where it stopped; its text is then its 100 rows, one
// tab more each, and no more.
TEST_F(EditorTest, ATemplateNestedPastTheBoundShowsItsFirstHundredLevels) {
    // Open cannot be used here, since it expects the text to parse and this one is meant to be cut
    // off.
    dialog = new AExportDialog(document.get(), triMesh);
    dialog->OpenWindow();
    dialog->Show();
    std::string deep;
    for (int i = 0; i < 10000; ++i) deep += "Loop: Nodes\n";
    std::string errors;
    EXPECT_EQ(dialog->SetTemplateText(deep, errors), 0);
    EXPECT_NE(errors.find("at line 101 opens a block nested more than 100 deep"), std::string::npos) << errors;
    user = std::make_unique<EditorUser>(dialog);
    const std::vector<std::string> rows = user->Rows();
    ASSERT_EQ(rows.size(), 100u);
    // Levels count from 0, so row 100 stands at level 99 and has 198 blanks before its text.
    EXPECT_EQ(rows.back(), std::string(2 * 99, ' ') + "Loop for: Nodes");
    std::string expected;
    // Row i gets i tabs. No END LOOP rows are expected, because the loops that were cut off were
    // never closed.
    for (int i = 0; i < 100; ++i) expected += std::string(static_cast<std::size_t>(i), '\t') + "Loop for: Nodes\n";
    EXPECT_EQ(dialog->GetTemplateText(), expected + "\n");
}

TEST_F(EditorTest, TheSelectedItemDecidesWhichCommandRowsCanBeChosen) {
    EditorUser& u = Open(triMesh);
    // This is the state of an empty outline. Define Variable is offered here but no longer once a
    // FILE is selected.
    EXPECT_EQ(u.EnabledGoverned(), (std::vector<std::string>{"Define Variable", "File", "Loop"}));
    for (const char* always : {"Evaluate", "Alert", "Execute", "Comment", "Set Variable"})
        EXPECT_TRUE(dialog->IsCommandRowEnabled(CommandRow(always))) << always;
    EXPECT_FALSE(u.Enabled("Remove*TButton"));
    EXPECT_FALSE(u.Enabled("Duplicate*TButton"));
    // A row that cannot be chosen does nothing.
    u.Choose("Line");
    EXPECT_TRUE(u.Rows().empty());

    u.Choose("File");
    EXPECT_TRUE(u.Enabled("Remove*TButton"));
    // Matrix belongs to grid layers only.
    EXPECT_EQ(u.EnabledGoverned(), (std::vector<std::string>{"File", "Loop", "Line", "If"}));
    u.Choose("Line");
    // With the LINE selected, File and Line are no longer offered and Expression takes their
    // place.
    EXPECT_EQ(u.EnabledGoverned(), (std::vector<std::string>{"Loop", "If", " Expression"}));
    u.Choose(" Expression");
    EXPECT_EQ(u.EnabledGoverned(), (std::vector<std::string>{"Loop", "If", " Expression"}))
        << "an item inside LINE takes the LINE's rows";
    u.Select(3);  // END LINE, inside the FILE
    // An item inserted after END LINE belongs to the FILE around it, so the rows are those of the
    // FILE and not of the LINE.
    EXPECT_EQ(u.EnabledGoverned(), (std::vector<std::string>{"File", "Loop", "Line", "If"}));
    u.Select(4);  // END FILE
    // After END FILE an item goes to the top level, where Line is not allowed. Unlike in the empty
    // outline, If is offered and Define Variable is not.
    EXPECT_EQ(u.EnabledGoverned(), (std::vector<std::string>{"File", "Loop", "If"}));
}

TEST_F(EditorTest, OnAGridLayerAFileAllowsMatrixAndLoopsOfElementsBecomeBlocks) {
    EditorUser& u = Open(grid);
    u.Choose("File");
    EXPECT_EQ(u.EnabledGoverned(), (std::vector<std::string>{"File", "Loop", "Line", "If", "Matrix"}));
    u.Choose("Matrix");
    EXPECT_EQ(u.Rows()[1], "  Export matrix: 0 [G0]");
    // Goes back to the FILE so that the loop is inserted right below it, in row 1 and before the
    // matrix.
    u.Select(0);
    u.Choose("Loop");
    EXPECT_EQ(u.Rows()[1], "  Loop for: Blocks");
}

// The loop kinds the panel's menu offers: visible entries, by code.
std::vector<int> OfferedLoopKinds(AExportDialog& dialog) {
    auto* combo = dynamic_cast<ACBoxView*>(dialog.FindChild("LoopFor*CBox"));
    // A missing combo box gives a null menu and so an empty list, which fails the caller's
    // comparison without a crash.
    kit::Menu* menu = combo != nullptr ? combo->GetKitMenu() : nullptr;
    std::vector<int> offered;
    for (int i = 0; menu != nullptr && i < MENU_GetNumItems(menu); ++i) {
        // The queries below act on the menu's current item, so it is moved first. Hidden entries
        // and separators keep their index, so the numbers returned are the loop codes: {0, 1, 8}
        // means that 2 to 7 are not offered.
        MENU_GoIndex(menu, i);
        if (MENU_CurIsVisible(menu) && !MENU_CurIsSeparator(menu)) offered.push_back(i);
    }
    return offered;
}

TEST_F(EditorTest, TheLoopPanelOffersTheKindsOfTheLayerAndTakesTheOneChosen) {
    EditorUser& u = Open(triMesh, "File: a\nLoop: Layers\nEnd loop\nEnd file\n");
    u.Select(1);
    EXPECT_EQ(OfferedLoopKinds(*dialog), (std::vector<int>{0, 1, 8, 10, 11, 14, 15}))
        << "a mesh layer's kinds; a LAYERS loop can be written but not chosen";
    EXPECT_FALSE(u.Visible("LoopForVariable*Panel"));
    // Choosing Variable shows its fields; typing fills the row.
    dialog->SelectComboIndex("LoopFor", kLoopVariable);
    // The combo box is set from code, so the test calls the choice handler itself before it looks
    // at the panels and the row.
    dialog->DoPanelChoice(nullptr, 0);
    EXPECT_TRUE(u.Visible("LoopForVariable*Panel"));
    EXPECT_FALSE(u.Visible("LoopFromExprDialog*TButton"));
    u.Type("LoopVariableName", "i");
    u.Type("LoopFrom", "1");
    u.Type("LoopTo", "10");
    u.Type("LoopStep", "2");
    EXPECT_EQ(u.Rows()[1], "  Loop for: Variable i from: 1 to: 10 step: 2");
    dialog->SelectComboIndex("LoopFor", kLoopObjects);
    dialog->DoPanelChoice(nullptr, 0);
    EXPECT_TRUE(u.Visible("LoopForObjects*Panel"));
    EXPECT_EQ(u.Rows()[1], "  Loop for: Objects in layer: " + document->GetLayerManager()->GetLayer(0)->GetName())
        << "without a layer named, the first layer is chosen";
    dialog->SelectComboLabel("Layer", "Grid");
    dialog->DoLayerChoice(nullptr, 0);
    EXPECT_EQ(u.Rows()[1], "  Loop for: Objects in layer: Grid");
    dialog->Close(0);

    // The editor was closed just above, so TearDown must not close it again. From the next Open
    // on, u refers to a destroyed object and only g may be used.
    dialog = nullptr;
    EditorUser& g = Open(grid, "File: a\nLoop: Nodes\nEnd loop\nEnd file\n");
    g.Select(1);
    EXPECT_EQ(OfferedLoopKinds(*dialog), (std::vector<int>{3, 4, 5, 8, 12, 14, 15}));
}

TEST_F(EditorTest, AnElseDisablesTheElseRowOfItsIfUntilItIsRemoved) {
    EditorUser& u = Open(triMesh, "File: a\nIf: 1\nEval: 2\nEnd if\nEnd file\n");
    u.Select(2);  // EVAL inside the IF
    EXPECT_TRUE(dialog->IsCommandRowEnabled(CommandRow(" Else")));
    u.Choose(" Else");
    // The Else is placed behind the selected row but one level further out, beside its If, while
    // the branch above it keeps its level.
    EXPECT_EQ(u.Rows(), (std::vector<std::string>{"Redirect output to: a", "  If: 1", "    Evaluate expression: 2",
                                                  "  Else", "  End if", "End file"}));
    EXPECT_EQ(u.Current(), 3);
    EXPECT_EQ(u.SelectedRow(), 3);
    // The IF, the content of its first branch and the ELSE itself all count as being in an IF that
    // has its ELSE. The loop ends with row 3 selected, and the Comment below depends on that.
    for (int row : {1, 2, 3}) {
        u.Select(row);
        EXPECT_FALSE(dialog->IsCommandRowEnabled(CommandRow(" Else"))) << row;
    }
    // The ELSE's branch takes what is inserted under it.
    u.Choose("Comment");
    EXPECT_EQ(u.Rows()[4], "    # ");
    // The text is written with the long keywords, one tab for each level and an empty line at the
    // end, whatever spelling was read.
    EXPECT_EQ(dialog->GetTemplateText(),
              "Redirect output to: a\n\tIf: 1\n\t\tEvaluate expression: 2\n\tElse\n\t\t# \n\tEnd if\nEnd file\n\n");
    u.Select(3);
    u.Click("Remove*TButton");
    // Removing the ELSE takes its branch along, here the comment in row 4, but leaves the IF and
    // its first branch.
    EXPECT_EQ(u.Rows(), (std::vector<std::string>{"Redirect output to: a", "  If: 1", "    Evaluate expression: 2",
                                                  "  End if", "End file"}));
    u.Select(1);
    EXPECT_TRUE(dialog->IsCommandRowEnabled(CommandRow(" Else")));
}

TEST_F(EditorTest, RemoveTakesABlockWithItsContentFromEitherEnd) {
    const std::string text =
        "File: a\nLoop: Nodes\nLine\nExpr: 1\nEnd line\nEnd loop\nIf: 1\nEval: 1\nElse\nEval: 2\nEnd if\nEnd file\n";
    EditorUser& u = Open(triMesh, text);
    ASSERT_EQ(u.Rows().size(), 12u);
    // The block covers rows 1 to 5, so choosing its end row removes five of the twelve rows and
    // leaves seven.
    u.Select(5);  // END LOOP
    u.Click("Remove*TButton");
    EXPECT_EQ(u.Rows(), (std::vector<std::string>{"Redirect output to: a", "  If: 1", "    Evaluate expression: 1",
                                                  "  Else", "    Evaluate expression: 2", "  End if", "End file"}));
    EXPECT_EQ(u.Current(), 0) << "the row before becomes current";
    u.Select(1);  // an IF with an ELSE goes with both branches
    u.Click("Remove*TButton");
    EXPECT_EQ(u.Rows(), (std::vector<std::string>{"Redirect output to: a", "End file"}));
    u.Select(0);
    u.Click("Remove*TButton");
    EXPECT_TRUE(u.Rows().empty());
    EXPECT_FALSE(u.Enabled("Remove*TButton"));
    // After the last block is gone the editor is back in the state of an empty outline, and Define
    // Variable is offered again.
    EXPECT_EQ(u.EnabledGoverned(), (std::vector<std::string>{"Define Variable", "File", "Loop"}));
    for (const char* panel : {"EmptyItem*Panel", "FileItem*Panel"}) EXPECT_FALSE(u.Visible(panel)) << panel;
}

TEST_F(EditorTest, TypingInAPanelFollowsIntoTheRowAndSurvivesAChangeOfRow) {
    EditorUser& u = Open(triMesh, "File: out.dat\nExpr: 0\nSet: v := 1\nEnd file\n");
    u.Select(1);
    EXPECT_TRUE(u.Visible("ExprItem*Panel"));
    // The first typing after the row was chosen replaces the "0" in the field; the typing after it
    // adds to the end.
    u.Type("Expr", "X()");
    EXPECT_EQ(u.Rows()[1], "  Export expression: X() [G0]");
    // The row is not checked here on purpose: the next step leaves it at once, and the text at the
    // end shows that " + 1" was kept.
    u.Type("Expr", " + 1");
    u.Select(2);
    EXPECT_EQ(u.Current(), 2);
    EXPECT_EQ(u.SelectedRow(), 2) << "the list shows the chosen row selected";
    EXPECT_TRUE(u.Visible("SetVariableItem*Panel"));
    u.Type("SetVariableName", "w");
    EXPECT_EQ(u.Rows()[2], "  Set Variable: w:= 1");
    EXPECT_EQ(dialog->GetTemplateText(),
              "Redirect output to: out.dat\n\tExport expression: X() + 1 [G0]\n\tSet Variable: w:= 1\nEnd file\n\n");
}

TEST_F(EditorTest, BaseNameGoesInAtTheInsertionPointReplacingASelection) {
    EditorUser& u = Open(triMesh, "File: model.dat\nEnd file\n");
    // No row is chosen first, because the first row is current after the template was set and its
    // panel works on it.
    kit::Widget* field = u.Widget("File*TField");
    TED_SelectRange(field, 0, 5);  // "model"
    u.Click("BaseName*TButton");
    // The second number of the range is a length, so the five letters of "model" give way and
    // ".dat" stays.
    EXPECT_EQ(u.Rows()[0], "Redirect output to: $BaseName$.dat");
    TED_SelectRange(field, 10, 0);  // the insertion point after "$BaseName$"
    u.Click("BaseName*TButton");
    EXPECT_EQ(u.Rows()[0], "Redirect output to: $BaseName$$BaseName$.dat");
}

TEST_F(EditorTest, TheExpressionSeparatorGoesAfterTheSelection) {
    EditorUser& u = Open(triMesh, "File: a\nExpr: X()\nEnd file\n");
    u.Select(1);
    TED_SelectRange(u.Widget("Expr*TField"), 0, 1);
    u.Click("ExprDelimiter*TButton");
    // Unlike the base name, the separator does not replace the selection: the chosen X stays and
    // the semicolon follows it.
    EXPECT_EQ(u.Rows()[1], "  Export expression: X;() [G0]");
}

TEST_F(EditorTest, AnExpressionButtonKeepsTheFieldAndItsItem) {
    EditorUser& u = Open(triMesh, "File: a\nLoop: Nodes\nExpr: ; X() ;\nEnd loop\nEnd file\n");
    u.Select(2);
    u.Click("ExpDialog*TButton");
    // The separators and blanks around X() come back as they were. The [G0] is added because the
    // template named no format.
    EXPECT_EQ(u.Rows()[2], "    Export expression: ; X() ; [G0]");
    // The template's function list is lent to the layer's chain only while
    // the form is open.
    for (XFunctionAware* owner = triMesh; owner != nullptr; owner = owner->GetParent())
        EXPECT_NE(owner, static_cast<XFunctionAware*>(dialog));
    EXPECT_EQ(dialog->CountFunctionContexts(), 2);
}

// Works the number-format dialog: fills it, then OK (or Cancel).
struct FormatEntry {
    // The index in the type list. 0 gives G; for 2 and 3 the number of decimals is checked against
    // the digits.
    int kind;
    const char* total;
    const char* decimals;
    // Written in front of the format when it applies: 2 with G and three digits gives 2G3.
    const char* repeat;
    bool cancel;
};

// Only queues the visit. The step runs when the open dialog asks for input, which happens during a
// later click, so the entry is captured by value.
void WorkNumberFormat(Steps& steps, const FormatEntry& entry) {
    steps.steps.push_back([entry] {
        ADialogBox* format =
            dynamic_cast<ADialogBox*>(WrapperOf(WIN_FindOpen(AExportDialog::kNumberFormatDialog)));
        ASSERT_NE(format, nullptr);
        format->SelectComboIndex("Type", entry.kind);
        format->SetFieldText("TotalDigits", entry.total);
        format->SetFieldText("DecimalDigits", entry.decimals);
        format->SetFieldText("Multiplyer", entry.repeat);
        kit::testing::Click(format->FindChild(entry.cancel ? "Cancel*TButton" : "Ok*TButton")->GetKitWidget());
    });
}

TEST_F(EditorTest, ANumberFormatWithMoreDecimalsThanDigitsIsRefusedUntilCorrected) {
    EditorUser& u = Open(triMesh, "File: a\nExpr: X() [F10.3]\nEnd file\n");
    u.Select(1);
    Steps steps;
    kit::SetInputSupplier(&steps);
    // Eight digits cannot hold ten decimals, so OK raises an alert and the dialog stays open. The
    // second step then finds it still there and cancels it.
    WorkNumberFormat(steps, {2, "8", "10", "0", false});
    WorkNumberFormat(steps, {2, "8", "10", "0", true});
    // The answer must be ready before the click, because the alert comes up while the click is
    // still being handled.
    kit::testing::AnswerAlert(1);
    u.Click("ExprFormat*TButton");
    EXPECT_TRUE(steps.AllTaken());
    EXPECT_EQ(NewAlerts().size(), 1u);
    EXPECT_EQ(u.Rows()[1], "  Export expression: X() [F10.3]") << "a cancelled format changes nothing";

    // The first script is used up, so a second one is registered in its place for the next visit.
    Steps more;
    kit::SetInputSupplier(&more);
    WorkNumberFormat(more, {0, "3", "10", "2", false});
    u.Click("ExprFormat*TButton");
    EXPECT_TRUE(more.AllTaken());
    EXPECT_TRUE(NewAlerts().empty()) << "G needs no decimals";
    EXPECT_EQ(u.Rows()[1], "  Export expression: X() [2G3]");
    std::string shown;
    dialog->GetFieldText("ExprFormat", shown);
    // The field shows the bare format; only the outline row puts it in brackets.
    EXPECT_EQ(shown, "2G3");
}

// For kinds 2 and 3 the digits must exceed the decimals: 9 digits with 8 decimals pass, 8 with 8
// do not. Kinds 0 and 1 ignore the decimals, so 3 or even 0 digits pass with 10. With false as the
// first argument, three digits of kind 0 are refused too.
TEST(NumberFormatRule, WantsTheNumbersAndDecimalsInsideTheFieldForFAndE) {
    EXPECT_FALSE(AExportDialog::IsValidNumberFormat(true, 2, 8, 10));
    EXPECT_FALSE(AExportDialog::IsValidNumberFormat(true, 3, 8, 8));
    EXPECT_TRUE(AExportDialog::IsValidNumberFormat(true, 3, 9, 8));
    EXPECT_TRUE(AExportDialog::IsValidNumberFormat(true, 0, 3, 10));
    EXPECT_TRUE(AExportDialog::IsValidNumberFormat(true, 1, 0, 10));
    EXPECT_FALSE(AExportDialog::IsValidNumberFormat(false, 0, 3, 1));
}

TEST_F(EditorTest, LooksAsStored) {
    EditorUser& u = Open(grid,
                         "File: $BaseName$.dat\nLoop: Blocks\nLine\nExpr: BlockValue() [F12.4]\nEnd line\nEnd loop\n"
                         "Matrix: 1 [5I3]\nEnd file\n");
    // Row 3 is the expression, so the picture shows its panel and format along with the outline.
    u.Select(3);
    const std::string shot = testing::TempDir() + "template-editor.png";
    kit::testing::SaveWindowPng(dialog->GetKitWindow(), shot);
    testsupport::ExpectLikeStored(shot, "export/snapshots/TemplateEditor.png");
}

// ---- template files

class EditorFileTest : public EditorTest {
protected:
    // The path starts at the source tree, so the test does not depend on the folder it is run
    // from.
    std::string Fixture(const std::string& name) {
        return std::string(VELMO_SOURCE_DIR) + "/tests/data/export/templates/" + name;
    }
    // Takes the files that the tests write, so that the stored templates are only read.
    kittest::TempFolder folder;
};

TEST_F(EditorFileTest, SavingThenLoadingGivesTheSameOutline) {
    // Uses many kinds of items, with short keywords, an ELSE and a comment, so that the round trip
    // covers more than plain blocks.
    const std::string text = "File: a.dat\nDefine: n [Integer]\nLoop: Variable i from: 1 to: 3 step: 1\nLine\n"
                             "Expr: i [I4]\nEnd line\nEnd loop\nIf: n > 0\nAlert: \"n\"\nElse\n# none\nEnd if\n"
                             "End file\n";
    EditorUser& u = Open(triMesh, text);
    const std::vector<std::string> rows = u.Rows();
    const std::string path = folder / "model.met";
    // The file dialog is answered from this entry while the click is handled, so it has to be set
    // first.
    kit::testing::AnswerFile(path);
    u.Click("Save*TButton");
    ASSERT_EQ(kit::testing::FileDialogs().back().prompt, "Enter export template name:");
    EXPECT_EQ(dialog->GetTemplateFileName(), "model.met");
    const std::string saved = exporttest::ReadFile(path);
    EXPECT_EQ(saved, dialog->GetTemplateText());
    EXPECT_TRUE(saved.ends_with("End file\n\n"));

    std::string ignored;
    // The outline is emptied so that the rows compared below can only come from the file.
    dialog->SetTemplateText("", ignored);
    kit::testing::AnswerFile(path);
    u.Click("Load*TButton");
    EXPECT_EQ(kit::testing::FileDialogs().back().prompt, "Choose Export Template to load:");
    EXPECT_EQ(u.Rows(), rows);
    EXPECT_EQ(dialog->GetTemplateText(), saved);
}

TEST_F(EditorFileTest, ShortKeywordsAndAnyLineEndsLoadToTheSameOutline) {
    EditorUser& u = Open(triMesh);
    kit::testing::AnswerFile(Fixture("long-keywords.met"));
    u.Click("Load*TButton");
    const std::vector<std::string> rows = u.Rows();
    // Without this check two loads that both gave nothing would count as equal.
    ASSERT_FALSE(rows.empty());
    kit::testing::AnswerFile(Fixture("short-keywords-crlf.met"));
    u.Click("Load*TButton");
    EXPECT_EQ(u.Rows(), rows);
    // A failed load leaves the old rows in place and would pass the comparison above. The name
    // changes only with a successful load, so it shows that the second file was really taken.
    EXPECT_EQ(dialog->GetTemplateFileName(), "short-keywords-crlf.met");
}

TEST_F(EditorFileTest, AFileThatDoesNotParseShowsItsMessagesAndChangesNothing) {
    const std::string text = "File: kept.dat\nExpr: 1\nEnd file\n";
    EditorUser& u = Open(triMesh, text);
    const std::string path = folder / "named.met";
    kit::testing::AnswerFile(path);
    // Saving gives the editor a file name, so the loop can check that a failed load keeps the name
    // as well as the rows.
    u.Click("Save*TButton");
    const std::vector<std::string> rows = u.Rows();
    for (const char* damaged : {"unclosed.met", "binary.met", "unknown-keywords.met"}) {
        SCOPED_TRACE(damaged);
        Steps steps;
        std::string shown;
        // The messages come in a dialog that waits for input, so reading and closing it is queued
        // before the load. The step runs during the click below, while the captured string still
        // exists.
        steps.steps.push_back([&shown] {
            ADialogBox* errors = dynamic_cast<ADialogBox*>(WrapperOf(WIN_FindOpen(AExportDialog::kParseErrorsDialog)));
            ASSERT_NE(errors, nullptr);
            errors->GetFieldText("Errors", shown);
            kit::testing::Click(errors->FindChild("Ok*TButton")->GetKitWidget());
        });
        kit::SetInputSupplier(&steps);
        kit::testing::AnswerFile(Fixture(damaged));
        u.Click("Load*TButton");
        EXPECT_TRUE(steps.AllTaken());
        EXPECT_FALSE(shown.empty());
        // Each message starts with an asterisk and a blank, so this tells real messages from a
        // mere heading.
        EXPECT_NE(shown.find("* "), std::string::npos) << shown;
        EXPECT_EQ(u.Rows(), rows);
        EXPECT_EQ(dialog->GetTemplateFileName(), "named.met");
        EXPECT_EQ(WIN_FindOpen(AExportDialog::kParseErrorsDialog), nullptr);
    }
}

// Loading a template and clicking through its rows changes nothing: a loop
// over a layer that this project lacks (or over a "[" pattern) keeps its
// name, the lacking one is reported, and saving gives the bytes loaded.
TEST_F(EditorFileTest, ATemplateClickedThroughSavesAsLoadedAndKeepsUnknownLayers) {
    EditorUser& u = Open(triMesh,
                         "File: a.dat\nLoop: Objects in layer: Nowhere\nLine\nExpr: 1 [I4]\nEnd line\nEnd loop\n"
                         "Loop: Objects in layer: Tri[\nEnd loop\nLoop: Nodes\nEnd loop\nEnd file\n");
    const std::string first = folder / "first.met";
    kit::testing::AnswerFile(first);
    // Saving first writes the template in the editor's own spelling. Only then can a later save be
    // compared with it byte for byte.
    u.Click("Save*TButton");
    const std::string loaded = exporttest::ReadFile(first);
    ASSERT_NE(loaded.find("in layer: Nowhere"), std::string::npos) << loaded;

    // Drops the alerts raised so far, so that the count below is that of the load alone.
    NewAlerts();
    kit::testing::AnswerAlert(1);
    kit::testing::AnswerFile(first);
    u.Click("Load*TButton");
    const std::vector<std::string> alerts = NewAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].find("\"Nowhere\""), std::string::npos) << alerts[0];
    EXPECT_EQ(alerts[0].find("Tri["), std::string::npos) << "a pattern that a layer matches is known";
    const std::size_t rows = u.Rows().size();
    // The first pass never leaves the last row. The second one does, when it goes back to row 0,
    // so every row is both entered and left.
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t row = 0; row < rows; ++row) u.Select(static_cast<int>(row));
    }
    const std::string second = folder / "second.met";
    kit::testing::AnswerFile(second);
    u.Click("Save*TButton");
    EXPECT_EQ(exporttest::ReadFile(second), loaded);
}

TEST_F(EditorFileTest, AFileThatCannotBeReadOrWrittenIsReportedAndChangesNothing) {
    EditorUser& u = Open(triMesh, "File: kept.dat\nEnd file\n");
    const std::vector<std::string> rows = u.Rows();
    kit::testing::AnswerAlert(1);
    // The answer is a folder and not a file, so it exists but cannot be read as a template.
    kit::testing::AnswerFile(folder.Path().string());
    u.Click("Load*TButton");
    std::vector<std::string> alerts = NewAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].find("could not be read"), std::string::npos) << alerts[0];
    EXPECT_EQ(u.Rows(), rows);
    EXPECT_TRUE(u.Visible("FileItem*Panel")) << "the current row shows its panel again";

    kit::testing::AnswerAlert(1);
    // The folder "missing" does not exist, so the file cannot be created.
    kit::testing::AnswerFile(folder / "missing/model.met");
    u.Click("Save*TButton");
    alerts = NewAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].find("could not be saved"), std::string::npos) << alerts[0];
    // Neither the failed load nor the failed save may give the template a name.
    EXPECT_EQ(dialog->GetTemplateFileName(), "");
    EXPECT_EQ(u.Rows(), rows);
}

// ---- the document's command

class EditorCommandTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        // The command runs the editor modally and does not return to the test in between, so the
        // supplier has to be in place before it starts.
        kit::SetInputSupplier(&steps);
    }
    // Runs the command as the document's menu posts it.
    void RunFromMenu() {
        // The command works on the current layer, which is checked below through GetLayer.
        document->GetLayerManager()->SetCurrentLayer(triMesh);
        while (!application->QueueIsEmpty()) delete application->NextEvent();
        document->DoMenuCommand(cmd::kTemplateEditor);
        // The queue was emptied before the menu command, so the next event is the one it posted.
        // Until the cast is checked the pointer owns it, and a failed check deletes it.
        std::unique_ptr<AEvent> posted(application->NextEvent());
        auto* command = dynamic_cast<AEditExpTmplateCommand*>(posted.get());
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(command->GetLayer(), triMesh);
        // The test gives up the event before dispatching it, so it is not deleted here a second
        // time.
        posted.release();
        command->Dispatch();
    }
    // Queues one action; actions run in the order they were queued. The editor does not exist yet
    // at this point, so it is looked up when the step runs, and a step that finds none fails.
    void Do(std::function<void(EditorUser&)> action) {
        steps.steps.push_back([action] {
            AExportDialog* editor = OpenEditor();
            ASSERT_NE(editor, nullptr);
            EditorUser u(editor);
            action(u);
        });
    }
    // A member and not a local variable, so it is still there when TearDown takes the supplier
    // away.
    Steps steps;
};

TEST_F(EditorCommandTest, OkStoresTheEditedTemplateInTheLayer) {
    triMesh->GetLayerInfo().SetTemplateText("File: a\nEnd file\n");
    // The FILE in row 0 is current when the editor opens, so the loop goes inside it.
    Do([](EditorUser& u) { u.Choose("Loop"); });
    Do([](EditorUser& u) { u.Click("Ok*TButton"); });
    RunFromMenu();
    EXPECT_TRUE(steps.AllTaken());
    EXPECT_EQ(triMesh->GetLayerInfo().GetTemplateText(),
              "Redirect output to: a\n\tLoop for: Elements\n\tEnd loop\nEnd file\n\n");
    EXPECT_EQ(OpenEditor(), nullptr);
}

// Return (or Enter) in a field ends the typing, not the editor; Ctrl+Return
// still ends it as OK does.
TEST_F(EditorCommandTest, ReturnInAFieldKeepsTheEditorOpen) {
    triMesh->GetLayerInfo().SetTemplateText("File: a\nExpr: X()\nEnd file\n");
    // Each key gets a step of its own. A step needs an open editor, so the next one proves that
    // the key before it did not close it.
    for (const int key : {kit::kKeyReturn, kit::kKeyEnter}) {
        Do([key](EditorUser& u) {
            u.Select(1);
            kit::testing::Key(u.Widget("ExprFormat*TField"), key, 0, 0);
            kit::testing::Drain();
        });
    }
    Do([](EditorUser& u) {
        kit::testing::Key(u.Widget("ExprFormat*TField"), kit::kKeyCtrlReturn, 0, kit::kModControl);
        kit::testing::Drain();
    });
    RunFromMenu();
    EXPECT_TRUE(steps.AllTaken());
    EXPECT_EQ(OpenEditor(), nullptr) << "Ctrl+Return ends the editor";
}

TEST_F(EditorCommandTest, CancelAfterEditsLeavesTheLayersTemplateAlone) {
    // The line ends and the missing last newline differ from what the editor writes, so storing
    // the template again would show even without an edit.
    const std::string text = "File: a\r\nExpr: 1\r\nEnd file";
    triMesh->GetLayerInfo().SetTemplateText(text);
    Do([](EditorUser& u) {
        u.Choose("Comment");
        u.Select(1);
        u.Type("Expr", "2");
        // Row 0 opens the only block, so the outline is empty when Cancel is clicked.
        u.Select(0);
        u.Click("Remove*TButton");
    });
    Do([](EditorUser& u) { u.Click("Cancel*TButton"); });
    RunFromMenu();
    EXPECT_TRUE(steps.AllTaken());
    EXPECT_EQ(triMesh->GetLayerInfo().GetTemplateText(), text);
    EXPECT_TRUE(NewAlerts().empty());
}

TEST_F(EditorCommandTest, ATemplateWithUnreadableLinesIsShownAndReplacedOnlyWhenTheUserAgrees) {
    const std::string text = "File: a\nBogus: 1\nEnd file\n";
    triMesh->GetLayerInfo().SetTemplateText(text);
    kit::testing::AnswerAlert(1);  // the parse messages
    kit::testing::AnswerAlert(3);  // OK: not confirmed, the editor stays open
    // The question is not confirmed, so OK has no effect and the editor is still open for the
    // Cancel step.
    Do([](EditorUser& u) { u.Click("Ok*TButton"); });
    Do([](EditorUser& u) { u.Click("Cancel*TButton"); });
    RunFromMenu();
    std::vector<std::string> alerts = NewAlerts();
    ASSERT_EQ(alerts.size(), 2u);
    // The message names the line in the template and says that it was skipped, so the editor shows
    // only the two readable lines.
    EXPECT_EQ(alerts[0], std::string(AEditExpTmplateCommand::kParseErrorText) +
                             "* unknown command: BOGUS at line 2.\n    command was skipped.\n");
    EXPECT_EQ(triMesh->GetLayerInfo().GetTemplateText(), text);

    // The first run used up its steps, so the second starts with an empty script. The layer still
    // holds the unreadable line, so both alerts come up again.
    steps = Steps();
    kit::SetInputSupplier(&steps);
    kit::testing::AnswerAlert(1);
    kit::testing::AnswerAlert(4);  // confirmed
    Do([](EditorUser& u) { u.Click("Ok*TButton"); });
    RunFromMenu();
    EXPECT_EQ(NewAlerts().size(), 2u);
    // Once confirmed, the stored text is written from the outline, and the unreadable line is lost
    // with it.
    EXPECT_EQ(triMesh->GetLayerInfo().GetTemplateText(), "Redirect output to: a\nEnd file\n\n");
}

}  // namespace
