// The rows of the global-variables dialog: inserting, removing, unique
// names and the names each row had when the dialog opened.
#include "document/project/AEditGlobalsCommand.h"

#include "document/project/AGlobalVariablesList.h"
#include "document/layers/ALayer.h"
#include "document/layers/ALayerManager.h"
#include "document/layers/AParameterInfo.h"
#include "document/functions/AVariableFunCx.h"
#include "document/project/AMeshDocument.h"
#include "expression/AExpression.h"
#include "expression/ExpressionValues.h"
#include "tests/framework/WindowsTestSupport.h"
#include "framework/ADialogBox.h"
#include "kit/objects/menu.h"
#include "kit/objects/wgt.h"
#include "kit/res/res.h"
#include "kit/testing/testing.h"
#include "kit/widgets/lbox.h"
#include "kit/testing/Capture.h"
#include "tests/support/SpecialFiles.h"
#include "tests/support/StoredSnapshots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <unistd.h>

namespace {

// A new project and the dialog on its global variables; SetUpVariables adds
// variables before the dialog opens.
class EditGlobalsTest : public windows_test::WindowsTest {
protected:
    // The order matters: the variables must be in the document before OpenDialog, so that they
    // show up as rows with opening names. SetUpVariables is virtual and is called from here rather
    // than from a constructor, so a derived fixture's version runs.
    void SetUp() override {
        WindowsTest::SetUp();
        document_ = std::make_unique<AMeshDocument>();
        document_->InitDocument(application.get(), nullptr, nullptr);
        document_->SetUpNewDocument(0);
        SetUpVariables();
        command_ = std::make_unique<AEditGlobalsCommand>(document_.get());
        command_->OpenDialog();
    }
    void TearDown() override {
        // The command was given a bare pointer to the document, so it goes first. Events still
        // queued are taken out and deleted before the base class tears down the application.
        command_.reset();
        document_.reset();
        while (!application->QueueIsEmpty()) delete application->NextEvent();
        WindowsTest::TearDown();
    }
    virtual void SetUpVariables() {}

    AVariableFunCx& Variables() { return *document_->GetGlobalVariables(); }
    AGlobalVariablesList& List() { return *command_->List(); }
    // Rows count from 1, and column 1 holds the name. The names come in row order, which the tests
    // compare directly.
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (int row = 1; row <= List().CountRows(); ++row) names.push_back(List().CellText(1, row));
        return names;
    }
    // The comparison is exact, including case, and the first match wins. As rows start at 1, a
    // result of 0 means that no row has the name.
    int RowOf(const std::string& name) {
        for (int row = 1; row <= List().CountRows(); ++row) {
            if (List().CellText(1, row) == name) return row;
        }
        return 0;
    }
    // The button is found by a name pattern inside the dialog's window. A button that is not found
    // counts as disabled.
    bool RemoveEnabled() {
        kit::Widget* button = kit::testing::FindChild(command_->Dialog()->GetKitWindow(), "Remove*TButton");
        return button != nullptr && WGT_IsEnabled(button);
    }
    void GoRow(int row) { LBOX_GoColRow(List().GetKitWidget(), 1, row); }
    // Reads the variables of the document, not the rows of the dialog; edited rows get there
    // through ApplyRows. The tests expect alphabetical order: Old comes before Rate although Rate
    // was added first.
    std::vector<std::string> VariableNames() {
        AStringBlock names;
        Variables().ListNames(names);
        return std::vector<std::string>(names.begin(), names.end());
    }

    std::unique_ptr<AMeshDocument> document_;
    // Declared after the document, so that even without TearDown the command would be destroyed
    // before it.
    std::unique_ptr<AEditGlobalsCommand> command_;
};

TEST_F(EditGlobalsTest, InsertedRowsGetNumberedNamesAndFreshRows) {
    EXPECT_FALSE(RemoveEnabled());
    // The first row takes the plain name. The second finds it in use and gets 1, and the third
    // finds both in use and gets 2. None of them existed when the dialog opened, so their opening
    // names are empty.
    for (int i = 0; i < 3; ++i) command_->InsertRow();
    EXPECT_EQ(Names(), (std::vector<std::string>{"New Variable", "New Variable1", "New Variable2"}));
    EXPECT_EQ(List().CellText(2, 2), "Real");
    EXPECT_EQ(List().CellText(3, 2), "0");
    EXPECT_EQ(List().CellText(4, 2), "No Layer");
    EXPECT_EQ(command_->OpeningNames(), (std::vector<std::string>{"", "", ""}));
    EXPECT_TRUE(RemoveEnabled());
}

TEST_F(EditGlobalsTest, ANameEqualToAnotherButForCaseGetsANumber) {
    command_->InsertRow();
    command_->InsertRow();
    List().SetCellText(1, 1, "Depth");
    // The clash is found without regard to case, but the typed case is kept: DEPTH collides with
    // Depth and becomes DEPTH1, not Depth1.
    List().SetCellText(1, 2, "DEPTH");
    EXPECT_EQ(List().CellText(1, 2), "DEPTH1");
    List().SetCellText(1, 2, "depth9");
    EXPECT_EQ(List().CellText(1, 2), "depth9") << "a free name stays";
    // Row 2 now holds depth9, so DEPTH9 is in use. Its trailing 9 is counted up to 10 instead of
    // getting another digit behind it.
    List().SetCellText(1, 1, "DEPTH9");
    EXPECT_EQ(List().CellText(1, 1), "DEPTH10");
    // A row keeps its own name when set again.
    List().SetCellText(1, 1, "DEPTH10");
    EXPECT_EQ(List().CellText(1, 1), "DEPTH10");
}

TEST_F(EditGlobalsTest, ATypedNameTheTextWouldLoseIsRefused) {
    command_->InsertRow();
    const ACell cell{1, 1};
    // A "#" after blanks would come back from the variables' text as a
    // comment; "=", brackets and line breaks break the line.
    for (const char* name : {" #x", "#x", "\t#", "a = b", "a[b", "a]b", "a\nb", "", "  "}) {
        // A refusal leaves the earlier text in the cell, so each pass starts from New Variable
        // again.
        List().SetCurrentText(cell, name);
        EXPECT_EQ(List().CellText(1, 1), "New Variable") << name;
    }
    // Only a leading "#" is a problem; behind another character it is kept as part of the name.
    List().SetCurrentText(cell, "x#");
    EXPECT_EQ(List().CellText(1, 1), "x#");
}

TEST_F(EditGlobalsTest, UniqueNamesCountTheTrailingNumberUp) {
    const std::set<std::string> used{"A", "A1", "9", "x99999999999999999999"};
    // The predicate alone decides what is in use, and this one compares exactly, so case plays no
    // part in these results.
    auto inUse = [&](const std::string& n) { return used.contains(n); };
    // A free name comes back unchanged. A has no number, tries A1, finds it used and ends at A2. A
    // name of digits only has no stem to count from, so 9 gets a 1 behind it instead of becoming
    // 10. The last name's digits are too many for a signed 64-bit integer, and the expected result
    // has a smaller number rather than one more.
    const std::pair<std::string, std::string> cases[] = {
        {"B", "B"}, {"A", "A2"}, {"9", "91"}, {"A1", "A2"}, {"x99999999999999999999", "x1000000000000000000"}};
    for (const auto& [name, unique] : cases) EXPECT_EQ(AGlobalVariablesList::UniqueName(name, inUse), unique) << name;
}

TEST_F(EditGlobalsTest, RemovingKeepsOneOpeningNamePerRow) {
    for (int i = 0; i < 3; ++i) command_->InsertRow();
    GoRow(2);
    // Taking out the middle row does not renumber the rest, so New Variable2 keeps its name. The
    // opening names must shrink along with the rows, because the two are matched by position.
    command_->RemoveRow();
    EXPECT_EQ(Names(), (std::vector<std::string>{"New Variable", "New Variable2"}));
    EXPECT_EQ(command_->OpeningNames().size(), 2u);
    EXPECT_TRUE(command_->RemovedNames().empty()) << "a row added in the dialog was no variable";
    EXPECT_EQ(LBOX_CurQueryCell(List().GetKitWidget()).row, 1);
    // No row is chosen again before these calls: RemoveRow works on the cursor's row, and each
    // removal has to leave the cursor on a row that still exists. With the last row gone the
    // button is disabled.
    command_->RemoveRow();
    command_->RemoveRow();
    EXPECT_EQ(List().CountRows(), 0);
    EXPECT_FALSE(RemoveEnabled());
}

TEST_F(EditGlobalsTest, OnlyNamesAndValuesAreEditedInPlace) {
    command_->InsertRow();
    // Columns 1 to 4 are name, type, value and layer. Type and layer are chosen from pop-up menus,
    // so they refuse typing, and row 0 refuses it even in the name column.
    const struct {
        int column, row;
        int editable;
    } cases[] = {{1, 1, 1}, {2, 1, 0}, {3, 1, 1}, {4, 1, 0}, {1, 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(List().IsCellEditable(kit::Cell{static_cast<std::int16_t>(c.column), static_cast<std::int16_t>(c.row)}), c.editable) << c.column << "," << c.row;
    }
    EXPECT_TRUE(List().IsTextColumn(1));
    EXPECT_FALSE(List().IsTextColumn(3));
}

// The project's layer "Density" gets a parameter "P" of "Rate * 2"; the
// variables are Rate and Old (on "Density").
class ApplyGlobalsTest : public EditGlobalsTest {
protected:
    void SetUpVariables() override {
        // The layer belongs to the document; the fixture only borrows the pointer, which is good
        // until TearDown resets the document.
        layer_ = document_->GetLayerManager()->FindLayerByName("Density");
        // On failure this leaves only SetUpVariables, and SetUp goes on to open the dialog.
        // Googletest then skips the test body because of the fatal failure.
        ASSERT_NE(layer_, nullptr);
        auto* expression = new AExpression(layer_, nullptr);
        // The parameter refers to Rate by name, which lets the tests see whether a rename reaches
        // expressions outside the variables themselves.
        expression->SetText("Rate * 2");
        layer_->AddParameter(ALayer::kLayerParameters, "P", "", expr::RealHandler(), expression);
        Variables().AddVariable("Rate", expr::RealHandler(), "3", "No Layer");
        Variables().AddVariable("Old", expr::RealHandler(), "1", "Density");
    }
    std::string ParameterText() { return layer_->FindParameter(ALayer::kLayerParameters, "P")->GetExpression()->Text(); }

    ALayer* layer_ = nullptr;
};

TEST_F(ApplyGlobalsTest, RowsShowTheVariables) {
    ASSERT_EQ(List().CountRows(), 2);
    // Rows are looked up by name, so the test does not depend on their order; the opening names
    // below are likewise compared with whatever order the list shows.
    const int old = RowOf("Old");
    ASSERT_NE(old, 0);
    EXPECT_EQ(List().CellText(2, old), "Real");
    EXPECT_EQ(List().CellText(3, old), "1");
    EXPECT_EQ(List().CellText(4, old), "Density");
    EXPECT_EQ(List().CellText(4, RowOf("Rate")), "No Layer");
    EXPECT_EQ(command_->OpeningNames(), (std::vector<std::string>{List().CellText(1, 1), List().CellText(1, 2)}));
}

TEST_F(ApplyGlobalsTest, RenamingReachesTheLayersExpressionsAndASecondPassChangesNothing) {
    // The row's opening name stays Rate. That is how ApplyRows can tell a rename from a removal
    // plus a new variable, and so turn "Rate * 2" into "Speed * 2".
    List().SetCellText(1, RowOf("Rate"), "Speed");
    LBOX_GoColRow(List().GetKitWidget(), 1, RowOf("Old"));
    command_->RemoveRow();
    command_->InsertRow();
    // An open bracket alone is no complete expression, so this row gives the one problem of the
    // first pass.
    List().SetCellText(3, RowOf("New Variable"), "(");
    // A problem in one row does not hold back the others: Rate is renamed, Old is removed, and
    // even New Variable is already among the variables afterwards.
    const std::string problems = command_->ApplyRows();
    EXPECT_TRUE(problems.starts_with("\nFor variable 'New Variable':\n")) << problems;
    EXPECT_EQ(ParameterText(), "Speed * 2");
    EXPECT_EQ(VariableNames(), (std::vector<std::string>{"New Variable", "Speed"}));

    // The user corrects the problem and presses OK again.
    List().SetCellText(3, RowOf("New Variable"), "Speed + 1");
    // The first pass has already renamed Rate and removed Old. The second must start from that
    // state, or it would look for variables that are gone; the empty list of removed names below
    // shows that nothing is left to remove.
    EXPECT_EQ(command_->ApplyRows(), "");
    EXPECT_EQ(ParameterText(), "Speed * 2");
    EXPECT_EQ(VariableNames(), (std::vector<std::string>{"New Variable", "Speed"}));
    EXPECT_EQ(Variables().ValueText("New Variable"), "Speed + 1");
    EXPECT_TRUE(command_->RemovedNames().empty());
}

TEST_F(ApplyGlobalsTest, PastedVariablesBecomeNewRowsWithUniqueNames) {
    // The three lines join the two rows already there, and both kinds of line end are accepted.
    // Rate is in use and becomes Rate1 in row 3, while Depth in row 4 takes its type and layer
    // from the brackets.
    command_->AppendRowsFromText("Rate\t=\t4\nDepth\t[Integer, Density] =\t12\r\nSpeed\t=\t1\n");
    EXPECT_EQ(List().CountRows(), 5);
    EXPECT_EQ(List().CellText(1, 3), "Rate1");
    EXPECT_EQ(List().CellText(2, 4), "Integer");
    EXPECT_EQ(List().CellText(4, 4), "Density");
    EXPECT_EQ(command_->OpeningNames().back(), "");
    EXPECT_EQ(command_->ApplyRows(), "");
    EXPECT_EQ(VariableNames(), (std::vector<std::string>{"Depth", "Old", "Rate", "Rate1", "Speed"}));
    // The pasted value 4 went with Rate1, so the existing Rate still has its 3.
    EXPECT_EQ(Variables().ValueText("Rate"), "3");
}

TEST_F(ApplyGlobalsTest, ExportWritesCarriageReturnLineFeedAndImportReadsItBack) {
    // The process id in the name keeps runs going on at the same time out of each other's folder.
    const std::string folder = ::testing::TempDir() + "/globals-" + std::to_string(::getpid());
    std::filesystem::create_directories(folder);
    // The answer has to be waiting before ExportFile runs, since the file dialog opens inside that
    // call.
    kit::testing::AnswerFile(folder + "/Globals.var");
    command_->ExportFile();
    ASSERT_FALSE(kit::testing::FileDialogs().empty());
    // Binary mode keeps the line ends as they are in the file, so the comparison covers the
    // carriage returns too.
    std::ifstream in(folder + "/Globals.var", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Rate is a Real on no layer and is written without brackets; Old is on a layer, so both its
    // type and its layer are written.
    EXPECT_EQ(bytes, "Old\t[Real, Density] =\t1\r\nRate\t=\t3\r\n");

    kit::testing::AnswerFile(folder + "/Globals.var");
    // Import adds rows and replaces none: two rows and two from the file make four, and the second
    // Rate comes in as Rate1.
    command_->ImportFile();
    EXPECT_EQ(List().CountRows(), 4);
    EXPECT_EQ(List().CellText(1, 4), "Rate1");

    // A file that is not there, and a folder that cannot be written, are
    // reported by name.
    kit::testing::AnswerFile(folder + "/Missing.var");
    kit::testing::AnswerAlert(1);
    command_->ImportFile();
    // The folders in this path do not exist, so the file cannot be created there.
    kit::testing::AnswerFile(folder + "/no/such/folder/Out.var");
    kit::testing::AnswerAlert(1);
    command_->ExportFile();
    const auto& alerts = kit::testing::Alerts();
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_NE(alerts[0].text.find("Missing.var"), std::string::npos);
    EXPECT_NE(alerts[1].text.find("Out.var"), std::string::npos);
    EXPECT_EQ(List().CountRows(), 4);
    std::filesystem::remove_all(folder);
}

// A named pipe that nobody writes and /dev/zero are no variables files:
// refused at once, saying what they are.
TEST_F(ApplyGlobalsTest, WhatIsNoRegularFileIsRefusedAtOnce) {
    const std::string folder = ::testing::TempDir() + "globals-special-" + std::to_string(::getpid());
    std::filesystem::create_directories(folder);
    testsupport::EachRefusedAtOnce(folder, "Globals.var", [&](const testsupport::SpecialFiles::Case& c) {
        // Alerts pile up over the cases, so each case counts from the number it found rather than
        // from zero.
        const std::size_t before = kit::testing::Alerts().size();
        kit::testing::AnswerFile(c.path.string());
        kit::testing::AnswerAlert(1);
        command_->ImportFile();
        // Inside the lambda a failed assertion ends only this case.
        ASSERT_EQ(kit::testing::Alerts().size(), before + 1);
        EXPECT_EQ(kit::testing::Alerts().back().text,
                  "The global variables file \"" + c.path.string() + "\" could not be opened. " + c.reason + ".");
        EXPECT_EQ(List().CountRows(), 2);
    });
    std::filesystem::remove_all(folder);
}

// A variables file that an editor saved with a byte order mark gives its
// first variable the name in the file, not one with the mark in front.
TEST_F(ApplyGlobalsTest, AByteOrderMarkIsNoPartOfTheFirstName) {
    const std::string path = ::testing::TempDir() + "/marked-" + std::to_string(::getpid()) + ".var";
    {
        // The stream lives in its own block so that it is closed, and the text written out, before
        // the import reads the file.
        std::ofstream out(path, std::ios::binary);
        // The literal is split after the mark because a hex escape takes in all hex digits that
        // follow, and the D and e of Depth are such digits.
        out << "\xEF\xBB\xBF" "Depth\t=\t12\r\n";
    }
    kit::testing::AnswerFile(path);
    command_->ImportFile();
    ASSERT_EQ(List().CountRows(), 3);
    EXPECT_EQ(List().CellText(1, 3), "Depth");
    EXPECT_EQ(command_->ApplyRows(), "");
    EXPECT_EQ(VariableNames(), (std::vector<std::string>{"Depth", "Old", "Rate"}));
    std::filesystem::remove(path);
}

TEST_F(ApplyGlobalsTest, ProblemsAreReportedTogetherAndOkThereReopensTheDialog) {
    // The fixture has already opened a dialog. It is closed here because DoIt runs its own, which
    // then also picks up the variable added next.
    command_->CloseDialog();
    Variables().AddVariable("Bad", expr::RealHandler(), "(", "No Layer");
    // The script presses OK in the dialog, OK in the alert, OK in the reopened dialog and Cancel
    // in the second alert. Bad is never corrected, so both rounds report it, which makes two
    // alerts.
    kit::testing::PlayScriptText(
        "click dGlobalsDialogBox/Ok*TButton\nalert OK\nclick dGlobalsDialogBox/Ok*TButton\nalert Cancel\n", "globals.script");
    command_->DoIt();
    kit::testing::StopScript();
    const auto& alerts = kit::testing::Alerts();
    ASSERT_EQ(alerts.size(), 2u) << "OK in the alert runs the dialog again";
    EXPECT_TRUE(alerts[0].text.starts_with(std::string(AEditGlobalsCommand::kProblemsHeading) +
                                           "\nFor variable 'Bad':\n"))
        << alerts[0].text;
    EXPECT_TRUE(alerts[0].text.ends_with(AEditGlobalsCommand::kProblemsQuestion));
    EXPECT_EQ(kit::testing::FindWindow("dGlobalsDialogBox"), nullptr);
    // Cancel in the alert ends the command but leaves the variables in place, Bad included.
    EXPECT_EQ(VariableNames(), (std::vector<std::string>{"Bad", "Old", "Rate"}));
}

std::vector<std::string> Labels(APopUpMenu& menu) {
    std::vector<std::string> labels;
    kit::Menu* items = menu.GetKitMenu();
    // Items are visited by moving the menu's current item, so this changes the menu's position.
    // Separators are items as well and take up an index in the result.
    for (int i = 0; i < MENU_GetNumItems(items); ++i) {
        MENU_GoIndex(items, i);
        labels.push_back(MENU_CurGetLabel(items));
    }
    return labels;
}

TEST_F(EditGlobalsTest, MenusOfferTheTypesAndNoLayerBeforeTheLayers) {
    const std::vector<std::string> types = Labels(List().TypeMenu());
    EXPECT_NE(std::find(types.begin(), types.end(), "Real"), types.end());
    EXPECT_TRUE(std::none_of(types.begin(), types.end(), [](const std::string& t) { return t.starts_with("*"); }));
    const std::vector<std::string> layers = Labels(List().LayerMenu());
    ASSERT_FALSE(layers.empty());
    EXPECT_EQ(layers.front(), "No Layer");
    ASSERT_GE(layers.size(), 3u);
    // Index 0 is No Layer and index 1 the separator, so the layers start at 2 in the order of the
    // layer manager.
    EXPECT_EQ(layers[2], document_->GetLayerManager()->GetLayer(0)->GetName()) << "after the separator";
    EXPECT_EQ(layers.back(), document_->GetLayerManager()->GetLayer(6)->GetName());
    EXPECT_NE(std::find(layers.begin(), layers.end(), "Density"), layers.end());
}

// Clicks a cell of the list, `fromLeft` pixels from its left edge.
void ClickCell(kit::Widget* list, int col, int row, int fromLeft) {
    // Showing the cell and asking for its rectangles both work on the cursor's cell, so the cursor
    // has to be set first. The cell is scrolled into view and pending events are handled before
    // its position is read; otherwise the click could land elsewhere.
    LBOX_GoColRow(list, col, row);
    LBOX_CurShow(list);
    kit::testing::Drain();
    kit::Rect cell, clip;
    LBOX_CurQueryRects(list, cell, clip);
    kit::testing::Pointer pointer;
    pointer.at = kit::Point{static_cast<std::int16_t>(cell.x + fromLeft), static_cast<std::int16_t>(cell.y + cell.h / 2)};
    kit::testing::Click(list, pointer);
    kit::testing::Drain();
}

// A click on a row's type or layer cell pops up that column's menu with the
// cell's entry checked; the choice goes into the clicked row only.
TEST_F(ApplyGlobalsTest, TheTypeAndLayerPopUpsChangeTheClickedRow) {
    const int rate = RowOf("Rate");
    const int old = RowOf("Old");
    // The cursor stays on the other row when the click comes.
    LBOX_GoColRow(List().GetKitWidget(), 1, old);
    const struct {
        int column;
        const char* choice;
        const char* firstLabel;
    } cases[] = {{AGlobalVariablesList::kTypeColumn, "Integer", "Real"},
                 {AGlobalVariablesList::kLayerColumn, "Density", "No Layer"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.choice);
        const std::string otherBefore = List().CellText(c.column, old);
        // The choice is set before the click, because the menu opens and closes while the click is
        // handled.
        kit::testing::ChoosePopUp(c.choice);
        const std::size_t before = kit::testing::PopUps().size();
        ClickCell(List().GetKitWidget(), c.column, rate, 6);
        ASSERT_EQ(kit::testing::PopUps().size(), before + 1);
        const std::vector<std::string>& labels = kit::testing::PopUps().back().labels;
        EXPECT_NE(std::find(labels.begin(), labels.end(), c.firstLabel), labels.end());
        EXPECT_NE(std::find(labels.begin(), labels.end(), c.choice), labels.end());
        EXPECT_EQ(List().CellText(c.column, rate), c.choice);
        EXPECT_EQ(List().CellText(c.column, old), otherBefore);
    }
    // Dismissed, the menu changes nothing.
    kit::testing::DismissPopUp();
    ClickCell(List().GetKitWidget(), AGlobalVariablesList::kTypeColumn, rate, 6);
    EXPECT_EQ(List().CellText(AGlobalVariablesList::kTypeColumn, rate), "Integer");
    EXPECT_EQ(command_->ApplyRows(), "");
    // After applying, Rate is an Integer and Old a Real, so their type codes must differ.
    EXPECT_NE(Variables().TypeCode("Rate"), Variables().TypeCode("Old")) << "Old stays a real";
    EXPECT_EQ(Variables().LayerName("Rate"), "Density");
}

// The selected row shows the pop-up mark at its type and layer cells' left
// and the calculator at its value cell's right end, where a click opens the
// expression editor; the other row shows neither.
TEST_F(ApplyGlobalsTest, TheSelectedRowShowsItsCellButtons) {
    kit::Widget* list = List().GetKitWidget();
    document_->Rename("untitled");
    command_->Dialog()->Show();
    // Clearing the selection first leaves Old as the only selected row, as CurSelectRow then acts
    // on the row the cursor was just moved to.
    LBOX_AllUnselect(list);
    LBOX_GoColRow(list, AGlobalVariablesList::kNameColumn, RowOf("Old"));
    LBOX_CurSelectRow(list);
    // The whole list is marked for repainting and the events are drained, so that the picture
    // shows the new selection and not an earlier state.
    WGT_Inval(list, nullptr);
    kit::testing::Drain();
    const std::string shot = testing::TempDir() + "globals-dialog.png";
    kit::testing::SaveWindowPng(command_->Dialog()->GetKitWindow(), shot);
    testsupport::ExpectLikeStored(shot, "document/snapshots/GlobalsSelectedRow.png");
}

}  // namespace
