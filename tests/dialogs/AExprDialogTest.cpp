// The expression editor as a user meets it, driven headless: the calculator
// buttons, the two lists, the parse check on OK, Cancel and the layer choice,
// and the editor opened through the dialog services by the global-variables
// list.
#include "dialogs/ADialogServices.h"
#include "dialogs/AExprDialog.h"
#include "document/layers/ALayer.h"
#include "document/layers/ALayerManager.h"
#include "document/project/XDialogServices.h"
#include "expression/AExprListItemInfo.h"
#include "framework/AOIResource.h"
#include "framework/base/AErrorState.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"
#include "kit/testing/testing.h"
#include "kit/widgets/lbox.h"
#include "kit/widgets/ted.h"
#include "tests/document/NewProjectFixture.h"
#include "tests/dialogs/ListClicks.h"
#include "tests/export/EditorTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using editortest::Steps;

// Each test opens the editor over the layers of a fresh project and reaches its widgets by
// resource name, so that clicks and typing take the same way as a person's input. SetUp copies the
// layers in the manager's own order, so an index given to Open or answered by the dialog can be
// compared with IndexOfLayer. Tests without a modal run act right after Open; the modal ones
// install their steps first, because RunModal returns when a step has closed the editor. The
// dialog pointer is shared by the helpers, so it has to be replaced or set to null once its editor
// is gone.
class ExprDialogTest : public projecttest::NewProjectTest {
protected:
    void SetUp() override {
        NewProjectTest::SetUp();
        ADialogServices::InstallOnce();
        manager = document->GetLayerManager();
        for (std::int32_t i = 0; i < manager->CountLayers(); ++i) layers.push_back(manager->GetLayer(i));
    }
    void TearDown() override {
        // The steps are locals of a test body and are gone by now, so the kit must let go of them
        // before closing the dialog can ask for input.
        kit::SetInputSupplier(nullptr);
        // Also reached after a modal run that ended with OK: those tests read the dialog
        // afterwards and leave the pointer set.
        if (dialog != nullptr) dialog->Close(0);
        // The error state is not part of the fixture, so what a faulty text left there would reach
        // the next test.
        AErrorState::Clear();
        NewProjectTest::TearDown();
    }

    // The editor opened on the text, as the parameter list would open it.
    void Open(const std::string& text, std::int32_t chosen = -1, std::int32_t edited = -1, bool choice = false) {
        // chosen is an index into layers and edited a parameter of that layer, with -1 for none.
        // chosenOut is handed over by address and may be written when the editor ends, so it is a
        // member and not a local of this method.
        dialog = new AExprDialog(layers, text, chosen, edited, 16, manager->GetRootLayer(), nullptr, choice,
                                 &chosenOut);
        dialog->OpenWindow();
        dialog->Show();
        kit::testing::Drain();
    }
    kit::Widget* Child(const char* name) { return kit::testing::FindChild(dialog->GetKitWindow(), name); }
    std::string FieldText() { return dialog->GetExpressionText(); }
    void Press(const char* button) {
        kit::testing::Click(Child(button));
        kit::testing::Drain();
    }
    // Answers -1 for an unknown name, which Open would take as no layer at all; a test that
    // depends on the layer should check the index first.
    std::int32_t IndexOfLayer(const std::string& name) {
        for (std::size_t i = 0; i < layers.size(); ++i)
            if (layers[i]->GetName() == name) return static_cast<std::int32_t>(i);
        return -1;
    }
    // The left-list row of the item named so (from 1); 0 when none is.
    int RowOfItem(const std::string& name) {
        // The items count from 0 and the list's rows from 1, hence the added one; callers subtract
        // it again for ItemAt.
        for (int i = 0; i < dialog->CountItems(); ++i)
            if (dialog->ItemAt(i).Category() == name) return i + 1;
        return 0;
    }
    static void ClickRow(kit::Widget* list, int row, bool twice) { dialogstest::ClickCell(list, 1, row, 6, twice); }
    // Chooses the left row, then activates the right row (both from 1).
    void Activate(int groupRow, int entryRow) {
        // The left row comes first because the right list shows the entries of the chosen group;
        // entryRow would otherwise count in another group's entries.
        ClickRow(Child("Main*ListBox"), groupRow, false);
        ClickRow(Child("Second*ListBox"), entryRow, true);
    }
    std::string Selection() { return TED_GetSelStr(Child("Expr*TField")); }
    // OK in the editor, the parser's message looked at and closed, then what
    // the editor shows looked at and Cancel; answers the editor's modal run.
    int OkThroughTheParseErrors(const std::function<void(ADialogBox&)>& atErrors, const std::function<void()>& after) {
        // Each step is a turn of input of its own. The message exists once the click on OK has
        // been handled, and the editor can be looked at once the message is closed, so the three
        // cannot be joined into one.
        Steps steps;
        steps.steps = {
            [&] { kit::testing::Click(Child("Ok*TButton")); },
            [&] {
                auto* errors = editortest::OpenDialog(AExprDialog::kParseErrorsDialog);
                // A failed ASSERT leaves this lambda and not the test; the next step still runs,
                // and its Cancel ends the modal run.
                ASSERT_NE(errors, nullptr);
                atErrors(*errors);
                kit::testing::Click(kit::testing::FindChild(errors->GetKitWindow(), "Ok*TButton"));
            },
            [&] {
                after();
                kit::testing::Click(Child("Cancel*TButton"));
            },
        };
        kit::SetInputSupplier(&steps);
        const int answer = dialog->RunModal();
        kit::SetInputSupplier(nullptr);
        // Had OK accepted the text, the run would have ended after the first step, and the checks
        // in the other two would have been skipped unnoticed.
        EXPECT_TRUE(steps.AllTaken());
        return answer;
    }

    ALayerManager* manager = nullptr;
    std::vector<ALayer*> layers;
    AExprDialog* dialog = nullptr;
    // A mark that is neither -1 nor the index of a layer in the small new project, so that a write
    // by the dialog shows.
    std::int32_t chosenOut = 77;
};

struct ButtonCase {
    const char* button;
    // The whole text of the field after the press, not just the piece put in.
    const char* inserted;
};

TEST_F(ExprDialogTest, CalculatorButtonsInsertAtTheCaret) {
    // The cases fix the blanks too: arithmetic signs get one on both sides, the comma one after
    // it, and the comparisons, the digit, N/A and the parenthesis none. With the caret between a
    // and b, plus gives "a + b" but GE gives "a>=b".
    const ButtonCase cases[] = {
        {"Pls*TButton", "a + b"}, {"Min*TButton", "a - b"}, {"Mul*TButton", "a * b"}, {"Div*TButton", "a / b"},
        {"Comma*TButton", "a, b"}, {"NA*TButton", "a$N/Ab"}, {"7*TButton", "a7b"},    {"GE*TButton", "a>=b"},
        {"NE*TButton", "a<>b"},   {"oPr*TButton", "a(b"},
    };
    Open("ab");
    for (const ButtonCase& c : cases) {
        SCOPED_TRACE(c.button);
        // The press before has changed the text, so each case starts from "ab" again. The caret is
        // set after the text because its position counts in the new one.
        TED_SetStr(Child("Expr*TField"), "ab");
        TED_SetInsertPos(Child("Expr*TField"), 1);
        Press(c.button);
        EXPECT_EQ(FieldText(), c.inserted);
    }
}

TEST_F(ExprDialogTest, AButtonReplacesTheSelection) {
    Open("1 * 2");
    // Opening selects the whole text.
    EXPECT_EQ(Selection(), "1 * 2");
    // Nothing of the five selected characters may remain; an insertion at the caret would have
    // kept them.
    Press("9*TButton");
    EXPECT_EQ(FieldText(), "9");
}

TEST_F(ExprDialogTest, ACallGoesInWithItsFirstArgumentSelected) {
    Open("");
    // Both count from 1 as the lists do, so 0 can stand for not found and also keeps the search
    // going.
    int group = 0;
    int entry = 0;
    std::string call;
    for (int i = 0; i < dialog->CountItems() && group == 0; ++i) {
        const AExprListItemInfo& item = dialog->ItemAt(i);
        for (int k = 0; k < item.Rows().Count(); ++k) {
            // With position 0, rfind can match at the very start only, which makes this a test for
            // the prefix.
            if (item.Rows()[k].rfind("Power(", 0) == 0) {
                group = i + 1;
                entry = k + 1;
                call = item.Rows()[k];
            }
        }
    }
    ASSERT_NE(group, 0) << "the root's functions list Power";
    // The exact text matters: the selection expected below is the first placeholder, which starts
    // after the six characters of "Power(".
    ASSERT_EQ(call, "Power(Base, Exponent)");
    Activate(group, entry);
    EXPECT_EQ(FieldText(), "Power(Base, Exponent)");
    EXPECT_EQ(Selection(), "Base");
    // Typing goes over the placeholder.
    TED_InsertStr(Child("Expr*TField"), "2");
    EXPECT_EQ(FieldText(), "Power(2, Exponent)");
}

TEST_F(ExprDialogTest, TheListsHoldHeadingsFunctionsAndLayers) {
    Open("");
    ASSERT_GE(dialog->CountItems(), 3);
    EXPECT_EQ(dialog->ItemAt(0).Category(), "Functions:");
    EXPECT_EQ(dialog->ItemAt(0).Word(), AExprDialog::kHeadingRow);
    const int layersRow = RowOfItem("Layers:");
    // Greater than 1 covers two faults at once: 0 means that the heading is missing, and row 1
    // belongs to "Functions:".
    ASSERT_GT(layersRow, 1);
    EXPECT_EQ(dialog->ItemAt(layersRow - 1).Word(), AExprDialog::kHeadingRow);
    // The information layer "Density" has the one parameter "Density": one
    // entry, which inserts the layer's name.
    const int density = RowOfItem("Density");
    ASSERT_GT(density, layersRow);
    const AExprListItemInfo& item = dialog->ItemAt(density - 1);
    ASSERT_EQ(item.Rows().Count(), 1);
    EXPECT_EQ(item.Rows()[0], "Density");
    std::vector<std::string> rows;
    dialog->GetListStrings("Main", rows, 0);
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(dialog->CountItems()));
    EXPECT_EQ(rows[0], "Functions:");
    // A group is shown with a leading blank, which sets it in under its heading; the item's own
    // name has none.
    EXPECT_EQ(rows[static_cast<std::size_t>(density - 1)], " Density");
}

TEST_F(ExprDialogTest, TheEditedParameterCannotReferToItself) {
    const std::int32_t density = IndexOfLayer("Density");
    ASSERT_GE(density, 0);
    // Density and parameter 0 together name the parameter being edited. It is the layer's single
    // entry, so the group's row is greyed along with it.
    Open("1", density, 0);
    const int row = RowOfItem("Density");
    ASSERT_NE(row, 0);
    EXPECT_EQ(dialog->ItemAt(row - 1).Word(), AExprDialog::kGreyedRow);
    EXPECT_FALSE(dialog->IsEntryEnabled(row - 1, 0));
    // The group and its entry show grey, the heading in the title font.
    kit::Widget* main = Child("Main*ListBox");
    // LBOX_GoColRow chooses the cell that the LBOX_Cur calls then read, so it has to come before
    // each look.
    LBOX_GoColRow(main, 1, row);
    EXPECT_EQ(LBOX_CurGetCx(main).textGrey, AExprDialog::kGreyLevel);
    LBOX_GoColRow(main, 1, RowOfItem("Layers:"));
    EXPECT_EQ(LBOX_CurGetCx(main).textGrey, -1);
    EXPECT_EQ(LBOX_CurGetCx(main).font, AFont("CommonResources", "fStdTitleFont").Get());
    ClickRow(main, row, false);
    kit::Widget* second = Child("Second*ListBox");
    LBOX_GoColRow(second, 1, 1);
    EXPECT_EQ(LBOX_CurGetCx(second).textGrey, AExprDialog::kGreyLevel);
    // The caret goes to the end with nothing selected, so an entry wrongly put in would show as
    // "1Density".
    TED_SetStr(Child("Expr*TField"), "1");
    TED_SetInsertPos(Child("Expr*TField"), 1);
    Activate(row, 1);
    EXPECT_EQ(FieldText(), "1");

    // Another parameter's editor may insert it.
    dialog->Close(0);
    // The same layer, but with -1 none of its parameters is the edited one, so the group is an
    // ordinary row again.
    Open("1", density, -1);
    const int again = RowOfItem("Density");
    EXPECT_EQ(dialog->ItemAt(again - 1).Word(), AExprDialog::kGroupRow);
    TED_SetStr(Child("Expr*TField"), "1 + ");
    TED_SetInsertPos(Child("Expr*TField"), 4);
    Activate(again, 1);
    EXPECT_EQ(FieldText(), "1 + Density");
}

TEST_F(ExprDialogTest, ATextThatDoesNotParseShowsTheParserAndKeepsTheEditorOpen) {
    Open("1 +");
    std::string shown;
    // Judged after the modal run but filled during it, as Cancel has closed the editor by then.
    bool editorOpenAfter = false;
    EXPECT_EQ(OkThroughTheParseErrors([&](ADialogBox& errors) { errors.GetFieldText("Errors", shown); },
                                      [&] {
                                          editorOpenAfter =
                                              editortest::OpenDialog(AExprDialog::kResourceName) != nullptr &&
                                              editortest::OpenDialog(AExprDialog::kParseErrorsDialog) == nullptr;
                                      }),
              0);
    EXPECT_FALSE(shown.empty()) << "the parser's message is shown";
    EXPECT_TRUE(editorOpenAfter);
}

// After the parser's message, the editor points at the fault: the
// character it could not take selected, the caret at the end of a text that
// ended too early, the unknown name selected; the field has the focus.
TEST_F(ExprDialogTest, AFaultyTextIsPointedAtInTheField) {
    // Positions count from 0: in "2 * 4 ? 3" six characters stand before the question mark, and "1
    // + " is four long, so its caret of 4 is the end of the text.
    const struct {
        const char* text;
        const char* selected;
        std::int32_t caret;  // where the selection starts
    } cases[] = {
        {"2 * 4 ? 3", "?", 6},
        {"1 + ", "", 4},
        {"1 + Nowhere", "Nowhere", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Open(c.text);
        // Values that no case expects. The second case wants an empty selection, which an empty
        // start would satisfy even if the step had not run.
        std::string selected = "not seen";
        std::int32_t first = -1;
        bool focused = false;
        EXPECT_EQ(OkThroughTheParseErrors([](ADialogBox&) {},
                                          [&] {
                                              selected = Selection();
                                              std::int32_t last = 0;
                                              TED_QuerySelRange(Child("Expr*TField"), first, last);
                                              focused = WGT_GetFocus(dialog->GetKitWindow()) == Child("Expr*TField");
                                          }),
                  0);
        EXPECT_EQ(selected, c.selected);
        EXPECT_EQ(first, c.caret);
        EXPECT_TRUE(focused);
        dialog->Close(0);
        dialog = nullptr;
        AErrorState::Clear();
    }
}

TEST_F(ExprDialogTest, OkWithoutTheLayerChoiceNeverWritesTheChosenLayer) {
    Open("2 * 3", IndexOfLayer("Density"));
    kit::Widget* panel = Child("Layer*Panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(WGT_IsVisible(panel));
    // The window gives up the height of the hidden panel instead of leaving a gap.
    EXPECT_EQ(WGT_GetBox(dialog->GetKitWindow()).h, WGT_GetResBox(dialog->GetKitWindow()).h - WGT_GetBox(panel).h);
    Steps steps;
    steps.steps = {[&] { kit::testing::Click(Child("Ok*TButton")); }};
    kit::SetInputSupplier(&steps);
    EXPECT_EQ(dialog->RunModal(), 1);
    // A layer was given to Open, yet without the choice not even that one is written back.
    EXPECT_EQ(chosenOut, 77);
    EXPECT_EQ(dialog->GetExpressionText(), "2 * 3");
}

TEST_F(ExprDialogTest, TheLayerChoiceOffersTheValueLayersAndAnswersTheChosenOne) {
    chosenOut = -1;
    Open("1", -1, -1, true);
    EXPECT_TRUE(WGT_IsVisible(Child("Layer*Panel")));
    EXPECT_EQ(dialog->GetComboLabel("Layer"), "None");
    const std::int32_t density = IndexOfLayer("Density");
    Steps steps;
    steps.steps = {[&] {
                       // The pop-up's answer is arranged before the click, since the click is what
                       // opens it.
                       kit::testing::ChoosePopUp("Density");
                       kit::testing::Click(Child("Layer*CBox"));
                       kit::testing::Drain();
                   },
                   [&] { kit::testing::Click(Child("Ok*TButton")); }};
    kit::SetInputSupplier(&steps);
    EXPECT_EQ(dialog->RunModal(), 1);
    EXPECT_EQ(dialog->GetChosenLayer(), density);
    EXPECT_EQ(chosenOut, density);
}

TEST_F(ExprDialogTest, TheServicesAnswerTheEditedTextOrLeaveTheCallersOnCancel) {
    AExpressionEditRequest request;
    request.text = "X()";
    request.layers = manager;
    Steps steps;
    steps.steps = {[&] {
                       // The services make the editor themselves, so the test can get hold of it
                       // only while it is open, from inside a step.
                       dialog = dynamic_cast<AExprDialog*>(editortest::OpenDialog(AExprDialog::kResourceName));
                       ASSERT_NE(dialog, nullptr);
                       Press("Mul*TButton");
                       kit::testing::Click(Child("Cancel*TButton"));
                   }};
    kit::SetInputSupplier(&steps);
    EXPECT_FALSE(XDialogServices::RunExpressionEditor(request));
    EXPECT_EQ(request.text, "X()");
    // The services have ended this editor; TearDown must not close it again.
    dialog = nullptr;

    Steps confirm;
    confirm.steps = {[&] {
                         dialog = dynamic_cast<AExprDialog*>(editortest::OpenDialog(AExprDialog::kResourceName));
                         ASSERT_NE(dialog, nullptr);
                         // Opening selects the whole text, and plus would replace it. The caret
                         // after the three characters of "X()" makes the two presses give "X() +
                         // 1".
                         TED_SetInsertPos(Child("Expr*TField"), 3);
                         Press("Pls*TButton");
                         Press("1*TButton");
                         kit::testing::Click(Child("Ok*TButton"));
                     }};
    kit::SetInputSupplier(&confirm);
    EXPECT_TRUE(XDialogServices::RunExpressionEditor(request));
    EXPECT_EQ(request.text, "X() + 1");
    dialog = nullptr;
}

}  // namespace
