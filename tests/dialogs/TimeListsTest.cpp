// The lists of the time table and current-time dialogs, worked through the
// commands as a person works them: cells typed in place, the period type
// chosen from its pop-up menu, periods inserted and deleted, and the current
// step picked in the list of every sub-step.
#include "dialogs/ATimePeriodList.h"
#include "dialogs/ATimeSelectList.h"
#include "document/layers/ATimeManager.h"
#include "document/project/AEditTimeTableCommand.h"
#include "document/project/ASetCurrentTimeCommand.h"
#include "framework/ADialogBox.h"
#include "kit/testing/Capture.h"
#include "kit/testing/testing.h"
#include "kit/widgets/lbox.h"
#include "tests/dialogs/ListCellTyping.h"
#include "tests/document/NewProjectFixture.h"
#include "tests/document/PlayedCommand.h"
#include "tests/support/StoredSnapshots.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using dialogstest::ClickCell;
using dialogstest::TypeIntoCell;

using projecttest::Played;

// Works the time table and current-time dialogs through their commands and compares the lists on
// the screen with the periods and the selection held by the document's time manager. A test sets
// the periods, runs a command, and hands it a step that works the list and returns the dialog's
// answer, 1 for OK or 0 for Cancel. What the list shows must be copied out inside the step, while
// the dialog is open; what the command did to the document is read after it returns. Periods are
// replaced directly, so tests that depend on start times recompute them first.
ATimePeriod Period(const char* name, double length, std::int32_t steps, std::int32_t subSteps) {
    ATimePeriod period;
    period.name = name;
    period.length = ATimeIntervalRecord(length);
    period.repeatCount = steps;
    period.stepCount = subSteps;
    return period;
}

class TimeListsTest : public projecttest::NewProjectTest {
protected:
    // A reference to the document's own manager: what a test sets here is what the next dialog
    // starts from, and what OK changes can be read back through it.
    ATimeManager& Time() { return *document->GetTimeManager(); }
    // The dialog on the screen, as its modal run shows it.
    static void Shown(ADialogBox& dialog) {
        dialog.Show();
        // The events raised by showing the dialog are handled here, before the step clicks, types
        // or takes a picture.
        kit::testing::Drain();
    }

    // Runs the time table dialog; the step works its list and answers.
    void EditTable(const std::function<int(ADialogBox&, ATimePeriodList&)>& step) {
        // The callback stands in for the person at the dialog: its return value is the answer on
        // which the command acts. It runs inside DoIt, so the locals that a step captures are
        // filled once DoIt returns.
        Played<AEditTimeTableCommand> command(document.get(), [&](ADialogBox& dialog) {
            auto* list = dynamic_cast<ATimePeriodList*>(dialog.FindChild(AEditTimeTableCommand::kList));
            // An EXPECT, since a fatal check cannot be used in a function that returns a value.
            // With no list the step is skipped and the dialog is cancelled.
            EXPECT_NE(list, nullptr);
            Shown(dialog);
            return list != nullptr ? step(dialog, *list) : 0;
        });
        command.DoIt();
    }
    void ChooseTime(const std::function<int(ADialogBox&, ATimeSelectList&)>& step) {
        Played<ASetCurrentTimeCommand> command(document.get(), [&](ADialogBox& dialog) {
            auto* list = dynamic_cast<ATimeSelectList*>(dialog.FindChild(ASetCurrentTimeCommand::kList));
            EXPECT_NE(list, nullptr);
            Shown(dialog);
            return list != nullptr ? step(dialog, *list) : 0;
        });
        command.DoIt();
    }
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (const ATimePeriod& period : Time().Periods()) names.push_back(period.name);
        return names;
    }
};

TEST_F(TimeListsTest, UnequalPeriodsGiveTheirOwnStepsAndSubSteps) {
    Time().Periods() = {Period("Wet", 1.0, 3, 10), Period("Dry", 2.0, 2, 10)};
    Time().SetStart(ATimeRecord(0.0));
    // Period() leaves the starts unset, so they are worked out here from the lengths and step
    // counts before anything reads them.
    Time().RecomputeStarts();
    const ATimePeriod& last = Time().Periods().back();
    // Wet covers 3 steps of 1 day, so Dry starts at 3 and ends at 3 + 2 * 2 = 7.
    EXPECT_DOUBLE_EQ(last.start.GetValue() + last.length.GetValue() * last.repeatCount, 7.0);

    std::vector<ATimeSelectList::Row> rows;
    std::vector<std::string> texts;
    ChooseTime([&](ADialogBox&, ATimeSelectList& list) {
        // Copied, because the list belongs to the dialog and the rows are examined after it has
        // closed.
        rows = list.Rows();
        EXPECT_EQ(LBOX_GetUsedRows(list.GetKitWidget()), 50);
        // List rows count from 1. Wet takes rows 1 to 30 and Dry 31 to 50, so 11, 31 and 41 each
        // open a step, while 2 and 32 are second sub-steps.
        for (int row : {1, 2, 11, 31, 32, 41}) {
            LBOX_GoColRow(list.GetKitWidget(), ATimeSelectList::kPeriodColumn, row);
            std::string line;
            for (int col = ATimeSelectList::kPeriodColumn; col <= ATimeSelectList::kSubStepColumn; ++col)
                line += list.GetCurrentText(kit::Cell{static_cast<std::int16_t>(col), static_cast<std::int16_t>(row)}) + "|";
            texts.push_back(line);
        }
        return 0;
    });
    // 3 steps of 10 sub-steps, then 2 steps of 10.
    ASSERT_EQ(rows.size(), 50u);
    // Period and step are written only on the row that opens a step. Step numbers run on across
    // periods, so Dry begins with step 4.
    EXPECT_EQ(texts, (std::vector<std::string>{"Wet|1|1|", "||2|", "Wet|2|1|", "Dry|4|1|", "||2|", "Dry|5|1|"}));
    // The vector counts from 0, so rows[30] is list row 31, the first of Dry, and holds the
    // period's number 2. The row after it holds ~1, which is -2: the same number with its sign
    // turned, for a row that does not open a step.
    EXPECT_EQ(rows[30].period, 2);
    EXPECT_EQ(rows[31].period, ~1);
    // The sub-steps of a step of two days begin every 0.2 days.
    EXPECT_DOUBLE_EQ(rows[32].time, 3.4);
}

TEST_F(TimeListsTest, CellsShowAndTakeTheColumnsOfAPeriod) {
    Time().Periods() = {Period("Wet", 2.0, 5, 10)};
    std::vector<std::string> shown;
    ATimePeriod edited;
    EditTable([&](ADialogBox&, ATimePeriodList& list) {
        // Read before the typing below, so these are the texts of the period as the document gave
        // it.
        for (int col = 1; col <= 5; ++col) shown.push_back(list.CellText(col, 1));
        kit::Widget* widget = list.GetKitWidget();
        const struct {
            int column;
            const char* text;
        } typed[] = {{ATimePeriodList::kNameColumn, "Flood"},
                     {ATimePeriodList::kLengthColumn, "0.5"},
                     {ATimePeriodList::kStepsColumn, "12"},
                     {ATimePeriodList::kSubStepsColumn, "4"},
                     // Text that reads as no number leaves the value.
                     {ATimePeriodList::kStepsColumn, "many"}};
        // The cells are typed in order, so "many" comes after 12 in the same column and must leave
        // 12 standing. The editor still opens and closes as usual for it, hence the expected true.
        for (const auto& t : typed) EXPECT_TRUE(TypeIntoCell(widget, t.column, 1, t.text, kit::kKeyReturn)) << t.text;
        // The type is chosen from its menu only.
        EXPECT_FALSE(dialogstest::OpenCellEditor(widget, ATimePeriodList::kTypeColumn, 1));
        // The list's own periods, taken before the dialog is answered; the document's are checked
        // separately after OK.
        edited = list.Periods()[0];
        return 1;
    });
    EXPECT_EQ(shown, (std::vector<std::string>{"Wet", "2", "5", "Uniform", "10"}));
    EXPECT_EQ(edited.name, "Flood");
    EXPECT_DOUBLE_EQ(edited.length.GetValue(), 0.5);
    EXPECT_EQ(edited.repeatCount, 12);
    EXPECT_EQ(edited.stepCount, 4);
    ASSERT_EQ(Time().Periods().size(), 1u);
    EXPECT_EQ(Time().Periods()[0].name, "Flood");
    EXPECT_EQ(Time().Periods()[0].repeatCount, 12);
}

TEST_F(TimeListsTest, ThePeriodTypeComesFromItsPopUpMenu) {
    const struct {
        bool choose;
        std::int32_t type;
    } cases[] = {{true, 1}, {false, 0}};
    // With nothing chosen the type stays 0, even though the dialog is confirmed with OK.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.choose);
        Time().Periods() = {Period("Wet", 1.0, 1, 10)};
        EditTable([&](ADialogBox&, ATimePeriodList& list) {
            if (c.choose) {
                kit::testing::ChoosePopUp("Growing");
            } else {
                kit::testing::DismissPopUp();
            }
            // The click opens the menu, so the choice or dismissal has to be arranged before it.
            ClickCell(list.GetKitWidget(), ATimePeriodList::kTypeColumn, 1, 6, false);
            return 1;
        });
        EXPECT_EQ(Time().Periods()[0].periodType, c.type);
    }
}

TEST_F(TimeListsTest, InsertAndDeleteWorkOnTheCopyUntilOk) {
    // Insert puts an unnamed period after the current row and makes it current. Delete keeps the
    // row number while a period is left there, and otherwise moves to the new last one: deleting
    // row 3 of three leaves row 2.
    const struct {
        const char* name;
        std::vector<ATimePeriod> periods;
        int currentRow;
        const char* button;
        int answer;
        std::vector<std::string> names;
        int rowAfter;
    } cases[] = {
        {"insert into an empty table", {}, 1, "Insert*TButton", 1, {""}, 1},
        {"insert after the current row", {Period("A", 1, 1, 1), Period("B", 1, 1, 1)}, 1, "Insert*TButton", 1,
         {"A", "", "B"}, 2},
        {"insert after the last row", {Period("A", 1, 1, 1), Period("B", 1, 1, 1)}, 2, "Insert*TButton", 1,
         {"A", "B", ""}, 3},
        {"delete the first of three", {Period("A", 1, 1, 1), Period("B", 1, 1, 1), Period("C", 1, 1, 1)}, 1,
         "Delete*TButton", 1, {"B", "C"}, 1},
        {"delete the last of three", {Period("A", 1, 1, 1), Period("B", 1, 1, 1), Period("C", 1, 1, 1)}, 3,
         "Delete*TButton", 1, {"A", "B"}, 2},
        {"cancel", {Period("A", 1, 1, 1)}, 1, "Delete*TButton", 0, {"A"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from its own table, since a confirmed case before it has changed the
        // document.
        Time().Periods() = c.periods;
        int rowAfter = 0;
        EditTable([&](ADialogBox& dialog, ATimePeriodList& list) {
            LBOX_GoColRow(list.GetKitWidget(), 1, c.currentRow);
            Click(&dialog, c.button);
            // Asked while the dialog is open, as the widget belongs to it.
            rowAfter = LBOX_CurQueryCell(list.GetKitWidget()).row;
            return c.answer;
        });
        // In the cancelled case the list has lost A but the document still has it: the deletion
        // touched only the dialog's copy.
        EXPECT_EQ(Names(), c.names);
        EXPECT_EQ(rowAfter, c.rowAfter);
    }
}

TEST_F(TimeListsTest, ANewPeriodHasTheDefaults) {
    // With an empty table the inserted period has no neighbour to take values from, so what is
    // read below are the defaults.
    Time().Periods() = {};
    EditTable([&](ADialogBox& dialog, ATimePeriodList&) {
        Click(&dialog, "Insert*TButton");
        return 1;
    });
    ASSERT_EQ(Time().Periods().size(), 1u);
    const ATimePeriod& period = Time().Periods()[0];
    EXPECT_DOUBLE_EQ(period.length.GetValue(), 1.0);
    EXPECT_EQ(period.repeatCount, 1);
    EXPECT_EQ(period.periodType, 0);
    EXPECT_DOUBLE_EQ(period.factor, 1.5);
    EXPECT_EQ(period.stepCount, 10);
}

TEST_F(TimeListsTest, TheChosenStepBecomesTheCurrentTimeOnOk) {
    // Wet gives 2 * 3 = 6 rows and Dry 2 more, so row 5, clicked below, is the second sub-step of
    // Wet's second step.
    Time().Periods() = {Period("Wet", 3.0, 2, 3), Period("Dry", 1.0, 1, 2)};
    Time().RecomputeStarts();
    const struct {
        const char* name;
        int clickedColumn;
        int answer;
        std::int32_t selection;
    } cases[] = {
        {"marked and confirmed", ATimeSelectList::kMarkColumn, 1, 4},
        {"marked and cancelled", ATimeSelectList::kMarkColumn, 0, 2},
        {"a click beside the mark", ATimeSelectList::kPeriodColumn, 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set again for each case, because the confirmed one moves the selection to 4.
        Time().SetCurrentSelection(2);
        std::int32_t shown = -1;
        ChooseTime([&](ADialogBox&, ATimeSelectList& list) {
            shown = list.CurrentStep();
            // The selection counts from 0 and the rows from 1, so a mark on row 5 gives 4. A click
            // in the period column marks nothing, and OK then keeps 2.
            ClickCell(list.GetKitWidget(), c.clickedColumn, 5, 4, false);
            return c.answer;
        });
        EXPECT_EQ(shown, 2);
        EXPECT_EQ(Time().GetCurrentSelection(), c.selection);
    }
}

TEST_F(TimeListsTest, TheDialogsLookAsStored) {
    Time().Periods() = {Period("Wet", 1.0, 2, 2), Period("Dry", 2.0, 1, 3)};
    Time().RecomputeStarts();
    // Selection 2 is list row 3, the first sub-step of Wet's second step, so the picture shows a
    // mark away from the first row.
    Time().SetCurrentSelection(2);
    std::string table = testing::TempDir() + "TimeTable.png";
    std::string steps = testing::TempDir() + "CurrentTime.png";
    EditTable([&](ADialogBox& dialog, ATimePeriodList&) {
        kit::testing::SaveWindowPng(dialog.GetKitWindow(), table);
        // Cancelled, so that taking the picture leaves the periods as they were for the second
        // dialog.
        return 0;
    });
    ChooseTime([&](ADialogBox& dialog, ATimeSelectList&) {
        kit::testing::SaveWindowPng(dialog.GetKitWindow(), steps);
        return 0;
    });
    testsupport::ExpectLikeStored(table, "dialogs/TimeTable.png");
    testsupport::ExpectLikeStored(steps, "dialogs/CurrentTime.png");
}

}  // namespace
