// The parameter values dialog on a contour of an information layer, run
// headless as a person works it: values typed into the list and left,
// cleared values evaluated again, the "Set" column, values the user may not
// edit, the timed-values editor behind the clock column, and Cancel.
#include "dialogs/AParamDataList.h"
#include "dialogs/ATimedValuesList.h"
#include "document/layers/AParameterInfo.h"
#include "document/layers/ATimedValue.h"
#include "document/project/AInfoDialog.h"
#include "expression/AExpression.h"
#include "expression/ExpressionValues.h"
#include "framework/ADialogBox.h"
#include "framework/base/ADataHandlerManager.h"
#include "kit/dialogs/answers.h"
#include "kit/objects/win.h"
#include "kit/testing/Capture.h"
#include "kit/testing/testing.h"
#include "kit/widgets/lbox.h"
#include "tests/dialogs/ListCellTyping.h"
#include "tests/export/EditorTestSupport.h"
#include "tests/infolayers/ContourLayerFixture.h"
#include "tests/support/StoredSnapshots.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using dialogstest::ClickCell;
using dialogstest::TypeIntoCell;
using editortest::Steps;

// Drives the values dialog of a contour through scripted turns. A test hands closures to
// EditValues, which makes them the input supplier and then calls the family's EditContourValues;
// the closures run while that call lasts, find the dialog by its window name, work its list and
// press the button that ends it. The tests share one layer with three parameters and one square
// contour, and ShownAgain opens the dialog once more to read what was really stored. Two tests
// build the dialog themselves and hand it records, with no supplier at work.
constexpr const char* kValuesDialog = "dGetValuesDBox1";

class ParameterValuesDialogTest : public contourtest::ContourInLayerTest {
protected:
    void SetUp() override {
        ContourInLayerTest::SetUp();
        AddParameter("Head", "m", expr::RealHandler(), "10");
        // Timed by its handler although its text is a plain number, so the clock test has a timed
        // row that starts without an override.
        AddParameter("Rate", "m/d", ADataHandlerManager::FindByCode(valuetype::kTimedReal), "1");
        AddParameter("Fixed", "", expr::RealHandler(), "3");
        // Has to be set before a dialog opens: the dialog turns this lock into the kNotEditable
        // flag of the row.
        layer->FindParameter(0x7fff, "Fixed")->SetLockFlags(AParameterInfo::kDontOverride);
        square = Add(contourtest::Square(0, 0, 2));
    }
    void TearDown() override {
        // The supplier points at a Steps object on the stack of the function that set it, so it is
        // dropped here as well, in case a test was left before clearing it.
        kit::SetInputSupplier(nullptr);
        ContourInLayerTest::TearDown();
    }

    // The override tables are synchronised after the layer has the new parameter. Tests may
    // therefore add parameters of their own when the square is already in the layer, as those for
    // "Ratio" and "Count" do.
    void AddParameter(const std::string& name, const std::string& units, ADataHandler* type, const std::string& text) {
        auto* expression = new AExpression(layer, nullptr);
        expression->SetText(text);
        layer->AddParameter(ALayer::kLayerParameters, name, units, type, expression);
        layer->SyncOverrideTables(nullptr);
    }

    // Looks the window up afresh on each call, so no step keeps a pointer to the dialog of an
    // earlier run. A window whose wrapper is of another class gives null.
    static AInfoDialog* Dialog(const char* name = kValuesDialog) {
        return dynamic_cast<AInfoDialog*>(WrapperOf(WIN_FindOpen(name)));
    }
    // A null dialog, or one without a list, gives null instead of a crash here.
    static kit::Widget* List(AInfoDialog* dialog) {
        AListBox* list = dialog != nullptr ? dialog->GetList() : nullptr;
        return list != nullptr ? list->GetKitWidget() : nullptr;
    }
    // Rows count from 1, which leaves 0 free to mean "not found". The failure is recorded without
    // leaving the step, so the caller goes on with row 0.
    static int Row(AInfoDialog* dialog, const std::string& name) {
        for (int row = 1; row <= dialog->CountRows(); ++row)
            if (dialog->RowName(row) == name) return row;
        ADD_FAILURE() << "no row " << name;
        return 0;
    }
    static void Press(AInfoDialog* dialog, const char* button) {
        kit::testing::Click(kit::testing::FindChild(dialog->GetKitWindow(), button));
        kit::testing::Drain();
    }

    // Runs the contour's values dialog; each step is one turn of the user.
    int EditValues(std::vector<std::function<void()>> turns) {
        Steps steps;
        steps.steps = std::move(turns);
        // The supplier must be in place before the dialog runs, because the call below returns
        // only when a step has closed it. It holds the address of the local `steps` and is
        // therefore cleared before this function returns.
        kit::SetInputSupplier(&steps);
        const int answer = family->EditContourValues(layer, square, nullptr);
        // A step that was never taken would leave its expectations unchecked without a sound; this
        // makes the test fail instead.
        EXPECT_TRUE(steps.AllTaken());
        kit::SetInputSupplier(nullptr);
        return answer;
    }
    // What the dialog shows of a row when it opens again.
    struct Shown {
        std::string value;
        int overridden = 0;
    };
    Shown ShownAgain(const std::string& name) {
        Shown shown;
        // Leaves with Cancel, so looking at the row changes nothing. If the step never runs, the
        // result stays an empty text with 0.
        EditValues({[&] {
            AInfoDialog* dialog = Dialog();
            const int row = Row(dialog, name);
            shown = {dialog->ValueText(row), dialog->IsOverridden(row)};
            Press(dialog, "Cancel*TButton");
        }});
        return shown;
    }

    AGraphicContour* square = nullptr;
};

TEST_F(ParameterValuesDialogTest, AValueTypedAndLeftOverridesTheParameter) {
    const struct {
        const char* name;
        int key;
        bool ok;
    } cases[] = {{"moved on with Tab", kit::kKeyTab, true},
                 {"confirmed with Return", kit::kKeyReturn, true},
                 // Still in the editor when OK is pressed.
                 {"left open and OK", 0, true}};
    // Each round ends by clearing the override, so the next one finds the evaluated "10." again;
    // without that its first check would fail.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool framed = false;
        std::string shownText;
        EXPECT_EQ(EditValues({[&] {
                      AInfoDialog* dialog = Dialog();
                      // A fatal assertion inside a closure leaves only the closure, not the test;
                      // the checks after EditValues still run.
                      ASSERT_NE(dialog, nullptr);
                      const int row = Row(dialog, "Head");
                      EXPECT_EQ(dialog->ValueText(row), "10.");
                      EXPECT_TRUE(TypeIntoCell(List(dialog), AInfoDialog::kValueColumn, row, "42", c.key));
                      // With key 0 the editor is still open and the row has not taken the text
                      // yet, so there is nothing to read here. For that case only the reopened
                      // dialog shows that OK took the 42.
                      if (c.key != 0) {
                          framed = dialog->IsOverridden(row) != 0;
                          shownText = dialog->ValueText(row);
                      }
                      Press(dialog, "Ok*TButton");
                  }}),
                  1);
        if (c.key != 0) {
            EXPECT_TRUE(framed);
            EXPECT_EQ(shownText, "42.");
        }
        // Read from a newly opened dialog, so it proves that OK stored the value in the contour
        // and not just in the list. The whole number typed as "42" comes back with the point of a
        // real, "42.".
        const Shown again = ShownAgain("Head");
        EXPECT_EQ(again.value, "42.");
        EXPECT_EQ(again.overridden, 1);
        // Cleared: the evaluated value comes back and the frame goes.
        EditValues({[&] {
            AInfoDialog* dialog = Dialog();
            const int row = Row(dialog, "Head");
            EXPECT_TRUE(TypeIntoCell(List(dialog), AInfoDialog::kValueColumn, row, "", kit::kKeyTab));
            EXPECT_EQ(dialog->IsOverridden(row), 0);
            EXPECT_EQ(dialog->ValueText(row), "10.");
            Press(dialog, "Ok*TButton");
        }});
        const Shown cleared = ShownAgain("Head");
        EXPECT_EQ(cleared.value, "10.");
        EXPECT_EQ(cleared.overridden, 0);
    }
}

// A parameter whose evaluation fails shows the failure again when its
// override is cleared, not the value that was cleared: "$NaN" cannot be
// read back as a number.
TEST_F(ParameterValuesDialogTest, ClearingAValueWhoseEvaluationFailsShowsTheFailure) {
    AddParameter("Ratio", "", expr::RealHandler(), "1/0");
    EditValues({[&] {
        AInfoDialog* dialog = Dialog();
        const int row = Row(dialog, "Ratio");
        EXPECT_EQ(dialog->ValueText(row), "$NaN");
        EXPECT_TRUE(TypeIntoCell(List(dialog), AInfoDialog::kValueColumn, row, "5", kit::kKeyTab));
        Press(dialog, "Ok*TButton");
    }});
    // Fatal, since clearing proves nothing unless an override was stored first.
    ASSERT_EQ(ShownAgain("Ratio").value, "5.");
    std::string shown;
    EditValues({[&] {
        AInfoDialog* dialog = Dialog();
        const int row = Row(dialog, "Ratio");
        EXPECT_TRUE(TypeIntoCell(List(dialog), AInfoDialog::kValueColumn, row, "", kit::kKeyTab));
        EXPECT_EQ(dialog->IsOverridden(row), 0);
        // Taken before OK, so the failure has to come back as soon as the cell is left; ShownAgain
        // below checks the same after storing.
        shown = dialog->ValueText(row);
        Press(dialog, "Ok*TButton");
    }});
    EXPECT_EQ(shown, "$NaN");
    const Shown cleared = ShownAgain("Ratio");
    EXPECT_EQ(cleared.value, "$NaN");
    EXPECT_EQ(cleared.overridden, 0);
}

// What a value cell cannot hold it refuses, naming why, and the row stays as
// it was: a formula where a number is wanted, a text that is no number, a
// number that is not finite (a project cannot save it), a real or a too
// large number where a whole one is wanted.  Numbers written whole, however
// large, and "$N/A" are taken.
TEST_F(ParameterValuesDialogTest, ATextTheRowCannotHoldIsRefusedNamingWhy) {
    AddParameter("Count", "", ADataHandlerManager::FindByCode(valuetype::kInteger), "4");
    // An expected alert is put together from this beginning, the typed text in quotes and the
    // reason, as in: The value of "Head" stays as it was: "abc" is not a number.
    const std::string head = "The value of \"Head\" stays as it was: ";
    const std::string count = "The value of \"Count\" stays as it was: ";
    const std::string formula = " is a formula, and the value is a number. Type the number itself, or give the "
                                "parameter the formula as its expression in the Layers dialog.";
    const std::string notFinite = " is not a finite number, and a project cannot save it.";
    // The cases also fix which reason wins: in the whole-number row "1e400" is called not finite
    // rather than not whole, and "1/0" is called a formula in both rows. At the upper limit
    // 2147483647 is taken, while 3000000000 is refused.
    const struct {
        const char* row;
        const char* typed;
        std::string alert;  // empty: taken
        const char* shown;  // the row's value afterwards
    } cases[] = {
        {"Head", "1/0", head + "\"1/0\"" + formula, "10."},
        {"Head", "2 * Head", head + "\"2 * Head\"" + formula, "10."},
        {"Head", "sqrt(2)", head + "\"sqrt(2)\"" + formula, "10."},
        {"Head", "abc", head + "\"abc\" is not a number.", "10."},
        {"Head", "12abc", head + "\"12abc\" is not a number.", "10."},
        {"Head", "1e400", head + "\"1e400\"" + notFinite, "10."},
        {"Head", "-1e400", head + "\"-1e400\"" + notFinite, "10."},
        {"Head", "nan", head + "\"nan\"" + notFinite, "10."},
        {"Head", "inf", head + "\"inf\"" + notFinite, "10."},
        {"Count", "1.5", count + "\"1.5\" is not a whole number from -2147483648 to 2147483647.", "4"},
        {"Count", "3000000000", count + "\"3000000000\" is not a whole number from -2147483648 to 2147483647.",
         "4"},
        {"Count", "1/0", count + "\"1/0\"" + formula, "4"},
        {"Count", "1e400", count + "\"1e400\"" + notFinite, "4"},
        {"Head", " 7 ", "", "7."},
        {"Head", "1e300", "", nullptr},
        {"Head", "$N/A", "", "$N/A"},
        {"Count", "-12", "", "-12"},
        {"Count", "2147483647", "", "2147483647"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Drops what earlier cases recorded, so the alerts compared below belong to this case
        // alone.
        kit::dialogs::ClearRecords();
        // The answer is laid ready before the dialog opens, because the alert comes up in the
        // middle of the step, while the cell is being left.
        if (!c.alert.empty()) kit::testing::AnswerAlert(1);
        std::string shown;
        // Neither 0 nor 1, so a step that never ran cannot pass the check of the mark.
        int overridden = -1;
        GeneralValue value;
        EditValues({[&] {
            AInfoDialog* dialog = Dialog();
            const int row = Row(dialog, c.row);
            EXPECT_TRUE(TypeIntoCell(List(dialog), AInfoDialog::kValueColumn, row, c.typed, kit::kKeyTab));
            shown = dialog->ValueText(row);
            overridden = dialog->IsOverridden(row);
            value = dialog->CopyValue(row);
            // Cancel throws away the values that were taken, so every case starts from the
            // evaluated 10 and 4.
            Press(dialog, "Cancel*TButton");
        }});
        std::vector<std::string> alerts;
        for (const auto& alert : kit::testing::Alerts()) alerts.push_back(alert.text);
        // Compares the whole list, so a second alert for the same text fails just as a missing one
        // does.
        EXPECT_EQ(alerts, c.alert.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.alert});
        EXPECT_EQ(overridden, c.alert.empty() ? 1 : 0);
        if (c.shown != nullptr) {
            EXPECT_EQ(shown, c.shown);
        } else {
            // For 1e300 the number is compared instead of its text, so the test does not depend on
            // how so large a value is written out.
            EXPECT_EQ(value.RealValue(), 1e300);
        }
    }
}

TEST_F(ParameterValuesDialogTest, CancelLeavesTheValuesAsTheyWere) {
    EXPECT_EQ(EditValues({[&] {
                  AInfoDialog* dialog = Dialog();
                  // Tab makes the row take the 7 before Cancel is pressed, so a value already
                  // accepted is thrown away here, not an editor left open.
                  EXPECT_TRUE(TypeIntoCell(List(dialog), AInfoDialog::kValueColumn, Row(dialog, "Head"), "7",
                                           kit::kKeyTab));
                  Press(dialog, "Cancel*TButton");
              }}),
              0);
    const Shown again = ShownAgain("Head");
    EXPECT_EQ(again.value, "10.");
    EXPECT_EQ(again.overridden, 0);
}

TEST_F(ParameterValuesDialogTest, CancelKeepsTheCallersRecords) {
    auto* dialog = new AInfoDialog(nullptr, 0, "Contour", kValuesDialog, layer, {}, nullptr, nullptr, 0);
    dialog->OpenWindow();
    AParameterEntry entry;
    entry.name = "Head";
    entry.handler = expr::RealHandler();
    entry.second = GeneralValue::Real(1);
    ParamDHBlock records{entry};
    dialog->SetRecords(records);
    // Changes the dialog's row from 1 to 5 and marks it, without any typing; after DoCancel the
    // caller's record must still read 1 and be unmarked.
    dialog->SetValueFromText(1, "5");
    dialog->SetOverridden(1, 1);
    dialog->DoCancel(nullptr, 0);
    // The dialog is still asked for its records after DoCancel, so Close has to come last.
    dialog->GetRecords(records);
    EXPECT_EQ(records[0].second.RealValue(), 1.0);
    EXPECT_EQ(records[0].word1, 0);
    dialog->Close(0);
}

TEST_F(ParameterValuesDialogTest, TheSetColumnIsUsedOnlyForSeveralObjects) {
    const struct {
        std::int32_t showSet;
        int selectedAfterClick;
    } cases[] = {{0, 0}, {1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.showSet);
        auto* dialog = new AInfoDialog(nullptr, 0, "Contour", kValuesDialog, layer, {}, nullptr, nullptr, c.showSet);
        // Measured before OpenWindow, because the place of the list is compared across the
        // opening.
        const kit::Rect before = WGT_GetBox(List(dialog));
        dialog->OpenWindow();
        AParameterEntry entry;
        entry.name = "Head";
        entry.handler = expr::RealHandler();
        // Two records, so that a click in row 1 can be seen to leave row 2 alone.
        dialog->SetRecords({entry, entry});
        dialog->Show();
        kit::testing::Drain();
        auto* list = dynamic_cast<AParamDataList*>(dialog->GetList());
        ASSERT_NE(list, nullptr);
        const kit::Rect after = WGT_GetBox(List(dialog));
        if (c.showSet == 0) {
            EXPECT_EQ(list->ColumnWidth(AInfoDialog::kSetColumn), 1);
            EXPECT_GT(after.x, before.x);
            // The left edge moves right while the right edge stays: if x grew by 20, the width
            // would have to shrink by 20.
            EXPECT_EQ(after.x + after.w, before.x + before.w);
        } else {
            EXPECT_GT(list->ColumnWidth(AInfoDialog::kSetColumn), 1);
            EXPECT_EQ(after.x, before.x);
        }
        // Every row starts marked; a click on the mark takes it off.
        EXPECT_EQ(dialog->IsSelected(1), c.showSet);
        // With showSet 1 the click takes row 1 from 1 to 0 and row 2 stays 1. With showSet 0 the
        // rows start at 0, and a click on the column, one pixel wide, must not mark them.
        ClickCell(List(dialog), AInfoDialog::kSetColumn, 1, 0, false);
        EXPECT_EQ(dialog->IsSelected(1), 0);
        EXPECT_EQ(dialog->IsSelected(2), c.showSet);
        dialog->Close(0);
    }
}

TEST_F(ParameterValuesDialogTest, AValueTheUserMayNotEditStaysAsItIs) {
    EditValues({[&] {
        AInfoDialog* dialog = Dialog();
        const int row = Row(dialog, "Fixed");
        EXPECT_NE(dialog->RowFlags(row) & AInfoDialog::kNotEditable, 0);
        // Tries to open the editor as a user would, besides asking the list; the row must come out
        // of the attempt without an override.
        EXPECT_FALSE(dialogstest::OpenCellEditor(List(dialog), AInfoDialog::kValueColumn, row));
        EXPECT_EQ(dialog->GetList()->IsCellEditable(kit::Cell{AInfoDialog::kValueColumn, static_cast<std::int16_t>(row)}),
                  0);
        EXPECT_EQ(dialog->IsOverridden(row), 0);
        Press(dialog, "Ok*TButton");
    }});
}

TEST_F(ParameterValuesDialogTest, TheClockOfATimedRowOpensTheTimedValuesEditor) {
    int headOpened = 0;
    bool rateOverridden = false;
    std::string rateText;
    EditValues({
        [&] {
            AInfoDialog* dialog = Dialog();
            // A row that is not timed: nothing opens.
            ClickCell(List(dialog), AInfoDialog::kClockColumn, Row(dialog, "Head"), 4, false);
            headOpened = WIN_FindOpen(ATimedValuesList::kDialog) != nullptr ? 1 : 0;
            EXPECT_EQ(dialog->IsTimed(Row(dialog, "Rate")), 1);
            // The click opens a second dialog, and the next closure runs in it while this one is
            // still waiting inside ClickCell. The lines below therefore see the row after that
            // dialog was closed with Ok.
            ClickCell(List(dialog), AInfoDialog::kClockColumn, Row(dialog, "Rate"), 4, false);
            // Back from the timed-values dialog.
            const int row = Row(dialog, "Rate");
            rateOverridden = dialog->IsOverridden(row) != 0;
            const ATimedValueBlock* entries = TimedValuesOf(dialog->CopyValue(row));
            // A value without timed entries gives "plain", which tells a missing list from a wrong
            // count when the check fails.
            rateText = entries != nullptr ? std::to_string(entries->Count()) : "plain";
            Press(dialog, "Ok*TButton");
        },
        [&] {
            auto* timed = dynamic_cast<ADialogBox*>(WrapperOf(WIN_FindOpen(ATimedValuesList::kDialog)));
            ASSERT_NE(timed, nullptr);
            kit::testing::Click(kit::testing::FindChild(timed->GetKitWindow(), "New*TButton"));
            kit::testing::Click(kit::testing::FindChild(timed->GetKitWindow(), "Ok*TButton"));
            kit::testing::Drain();
        },
    });
    EXPECT_EQ(headOpened, 0);
    EXPECT_TRUE(rateOverridden);
    // One press of New before Ok is expected to leave two entries in the value.
    EXPECT_EQ(rateText, "2");
}

TEST_F(ParameterValuesDialogTest, VertexValuesChooseAllOrNone) {
    std::vector<int> marks;
    Steps steps;
    // Another dialog and another call of the family, so EditValues cannot run it and the supplier
    // is set by hand.
    steps.steps = {[&] {
        AInfoDialog* dialog = Dialog("dGetVertexValuesDBox");
        ASSERT_NE(dialog, nullptr);
        dialog->SetShowsSet(1);
        Press(dialog, "None*TButton");
        for (int row = 1; row <= dialog->CountRows(); ++row) marks.push_back(dialog->IsSelected(row));
        Press(dialog, "All*TButton");
        for (int row = 1; row <= dialog->CountRows(); ++row) marks.push_back(dialog->IsSelected(row));
        Press(dialog, "Cancel*TButton");
    }};
    kit::SetInputSupplier(&steps);
    family->EditVertexValues(layer, square, 1, nullptr);
    // Cleared before the fatal assertions, which could otherwise leave the test while the supplier
    // still points at the local `steps`.
    kit::SetInputSupplier(nullptr);
    ASSERT_TRUE(steps.AllTaken());
    // Without rows both comparisons below would be of empty lists and pass.
    ASSERT_FALSE(marks.empty());
    // The marks after None come first and those after All follow, one per row each time: three
    // rows would give 0 0 0 1 1 1 and a half of 3.
    const std::size_t half = marks.size() / 2;
    EXPECT_EQ(std::vector<int>(marks.begin(), marks.begin() + half), std::vector<int>(half, 0));
    EXPECT_EQ(std::vector<int>(marks.begin() + half, marks.end()), std::vector<int>(half, 1));
}

TEST_F(ParameterValuesDialogTest, TheDialogLooksAsStored) {
    // An overridden value framed, the clock of a timed value, the
    // calculator of a value the user may not edit.
    std::string shot;
    EditValues({[&] {
        AInfoDialog* dialog = Dialog();
        EXPECT_TRUE(TypeIntoCell(List(dialog), AInfoDialog::kValueColumn, Row(dialog, "Head"), "42", kit::kKeyTab));
        // Moves the current cell from Head to Rate, so the picture is taken with no editor open
        // over the framed 42.
        ClickCell(List(dialog), AInfoDialog::kNameColumn, Row(dialog, "Rate"), 6, false);
        kit::testing::Drain();
        shot = testing::TempDir() + "ParameterValues.png";
        // The picture has to be taken while the dialog is open; the comparison can wait until
        // Cancel has closed it.
        kit::testing::SaveWindowPng(dialog->GetKitWindow(), shot);
        Press(dialog, "Cancel*TButton");
    }});
    testsupport::ExpectLikeStored(shot, "dialogs/ParameterValues.png");
}

}  // namespace
