// The calculator button of a global variable's value opens the expression
// editor; what the user builds there from buttons and lists becomes the
// variable's expression.
#include "dialogs/ADialogServices.h"
#include "dialogs/AExprDialog.h"
#include "document/functions/AVariableFunCx.h"
#include "document/project/AEditGlobalsCommand.h"
#include "document/project/AGlobalVariablesList.h"
#include "document/project/AMeshDocument.h"
#include "expression/AExprListItemInfo.h"
#include "expression/ExpressionValues.h"
#include "kit/testing/testing.h"
#include "kit/widgets/lbox.h"
#include "kit/widgets/ted.h"
#include "tests/dialogs/ListClicks.h"
#include "tests/export/EditorTestSupport.h"
#include "tests/framework/WindowsTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using dialogstest::ClickCell;
using editortest::Steps;

// Covers the route from a variable's cell to the calculator and back. SetUp makes a document with
// the one variable Radius, worth 1, and opens the dialog of the globals command on it. A test
// gives its clicks to the input supplier first and then clicks the value cell: the editor opens
// inside that click, takes the queued step, and has closed again when ClickCell returns. The
// checks after the click therefore read the finished cell.
class GlobalVariablesEditorTest : public windows_test::WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        ADialogServices::InstallOnce();
        document = std::make_unique<AMeshDocument>();
        document->InitDocument(application.get(), nullptr, nullptr);
        document->SetUpNewDocument(0);
        document->GetGlobalVariables()->AddVariable("Radius", expr::RealHandler(), "1", "No Layer");
        command = std::make_unique<AEditGlobalsCommand>(document.get());
        command->OpenDialog();
        kit::testing::Drain();
    }
    void TearDown() override {
        // The tests hand over a Steps object that lives in their own body, so by now the supplier
        // would point at a destroyed object.
        kit::SetInputSupplier(nullptr);
        // The command was built on the document's bare pointer, so it goes first.
        command.reset();
        document.reset();
        while (!application->QueueIsEmpty()) delete application->NextEvent();
        WindowsTest::TearDown();
    }

    static AExprDialog* Editor() {
        return dynamic_cast<AExprDialog*>(editortest::OpenDialog(AExprDialog::kResourceName));
    }
    static kit::Widget* EditorChild(const char* name) {
        return kit::testing::FindChild(Editor()->GetKitWindow(), name);
    }
    // Activates the entry whose inserted text begins so.
    static void InsertEntry(const std::string& begin) {
        AExprDialog* editor = Editor();
        for (int i = 0; i < editor->CountItems(); ++i) {
            const AExprListItemInfo& item = editor->ItemAt(i);
            for (int k = 0; k < item.Rows().Count(); ++k) {
                // rfind with position 0 can match only at the start, so this skips rows that do
                // not begin with the text.
                if (item.Rows()[k].rfind(begin, 0) != 0) continue;
                // Entries and their rows count from 0 here, list rows from 1.
                ClickCell(EditorChild("Main*ListBox"), 1, i + 1, 6, false);
                ClickCell(EditorChild("Second*ListBox"), 1, k + 1, 6, true);
                return;
            }
        }
        ADD_FAILURE() << "no entry " << begin;
    }
    static void Press(const char* button) {
        kit::testing::Click(EditorChild(button));
        kit::testing::Drain();
    }

    std::unique_ptr<AMeshDocument> document;
    std::unique_ptr<AEditGlobalsCommand> command;
};

TEST_F(GlobalVariablesEditorTest, AnExpressionBuiltInTheEditorBecomesTheVariablesValue) {
    AGlobalVariablesList& list = *command->List();
    ASSERT_EQ(list.CountRows(), 1);
    std::string opened;
    Steps steps;
    steps.steps = {[&] {
        ASSERT_NE(Editor(), nullptr);
        opened = Editor()->GetExpressionText();
        InsertEntry("Sqrt(");
        // Lands between the parentheses that Sqrt( brought along, as the expected text shows.
        InsertEntry("X(");
        Press("Mul*TButton");
        InsertEntry("X(");
        Press("Ok*TButton");
    }};
    kit::SetInputSupplier(&steps);
    ClickCell(list.GetKitWidget(), AGlobalVariablesList::kValueColumn, 1, -4, false);
    EXPECT_TRUE(steps.AllTaken()) << "the editor opened";
    EXPECT_EQ(opened, "1");
    EXPECT_EQ(list.CellText(AGlobalVariablesList::kValueColumn, 1), "Sqrt(X() * X())");
}

TEST_F(GlobalVariablesEditorTest, CancellingTheEditorKeepsTheValue) {
    AGlobalVariablesList& list = *command->List();
    Steps steps;
    steps.steps = {[&] {
        // Changes the text first, so that Cancel has something to throw away.
        Press("7*TButton");
        Press("Cancel*TButton");
    }};
    kit::SetInputSupplier(&steps);
    ClickCell(list.GetKitWidget(), AGlobalVariablesList::kValueColumn, 1, -4, false);
    EXPECT_TRUE(steps.AllTaken());
    EXPECT_EQ(list.CellText(AGlobalVariablesList::kValueColumn, 1), "1");
}

}  // namespace
