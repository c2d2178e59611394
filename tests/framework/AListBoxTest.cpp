/*
 * Tests a two-column list box in a dialog by sending it clicks and keys and reading back the
 * result. The dialog fills the list row by row, the fixture turns cells into mouse points, and
 * input is drained before its effect is checked. Results come from three sides: the kit list for
 * the edit state and used rows, the list box for texts and column widths, and the dialog for
 * selected rows and the notices it received.
 */
#include "framework/AListBox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ListsTestSupport.h"
#include "kit/core/keys.h"
#include "kit/events/event.h"
#include "kit/objects/wgt.h"
#include "kit/widgets/lbox.h"

namespace {

using Strings = std::vector<std::string>;
using kit::testing::Drain;
using kit::testing::Key;

class AListBoxTest : public lists_test::ListsTest {
protected:
    void SetUp() override {
        ListsTest::SetUp();
        list = Child<AListBox>("Names*ListBox");
        // A fatal failure in SetUp keeps gtest from running the test body, so the tests can use
        // list and kitList unchecked.
        ASSERT_NE(list, nullptr);
        kitList = list->GetKitWidget();
    }
    // The point in the middle of a cell (two columns of 100 pixels).
    static kit::Point At(int col, int row) {
        // Columns and rows count from 1: cell (2, 3) gives x = 150 and y = two row heights + 9.
        // The casts are there because braces do not allow narrowing from int.
        return {static_cast<std::int16_t>((col - 1) * 100 + 50),
                static_cast<std::int16_t>((row - 1) * kit::kListRowHeight + 9)};
    }
    void ClickCell(int col, int row) {
        kit::testing::Click(kitList, {.at = At(col, row)});
        Drain();
    }
    void Press(int keyCode, int ch = 0, int mods = 0) {
        Key(kitList->GetWindow(), keyCode, ch, mods);
        Drain();
    }
    std::string Text(int col, int row) {
        LBOX_GoColRow(kitList, col, row);
        return list->HasCurrentText(LBOX_CurQueryCell(kitList)) ? list->GetCurrentText(LBOX_CurQueryCell(kitList))
                                                               : "<none>";
    }
    Strings SelectedRows() {
        Strings rows;
        // Row 0 stands before the first row; each call moves row on to the next selected one and
        // answers 0 when there is none left.
        for (int row = 0; dialog->NextSelectedRow("Names", row) != 0;) rows.push_back(std::to_string(row));
        return rows;
    }
    bool Editing(kit::Cell& cell) { return LBOX_QueryEditedCell(kitList, cell); }

    AListBox* list = nullptr;
    kit::Widget* kitList = nullptr;
};

TEST_F(AListBoxTest, FirstClickSelectsSecondClickEditsAndReturnStores) {
    dialog->SetListStrings("Names", {"a1", "a2", "b1", "b2", "c1", "c2"});
    list->SetEditable(1);
    kit::Cell edited;

    ClickCell(1, 2);
    EXPECT_EQ(SelectedRows(), Strings{"2"});
    EXPECT_FALSE(Editing(edited)) << "a first click only selects";
    EXPECT_EQ(dialog->notices, Strings{"Names*ListBox 215"});

    ClickCell(1, 2);
    ASSERT_TRUE(Editing(edited)) << "a second click on the row edits";
    EXPECT_EQ(edited, (kit::Cell{1, 2}));
    EXPECT_EQ(LBOX_GetEditStr(kitList), "b1");
    // The typed text replaces the old one: the cell ends as "new", not "b1new".
    kit::testing::Type(kitList->GetWindow(), "new");
    Drain();
    Press(kit::kKeyReturn);
    EXPECT_FALSE(Editing(edited));
    EXPECT_EQ(Text(1, 2), "new");

    ClickCell(2, 3);
    EXPECT_FALSE(Editing(edited)) << "a click on another row only selects";
    EXPECT_EQ(SelectedRows(), Strings{"3"});

    // A press outside the edited cell stores the edit.
    ClickCell(2, 3);
    ASSERT_TRUE(Editing(edited));
    kit::testing::Type(kitList->GetWindow(), "zz");
    ClickCell(1, 1);
    EXPECT_FALSE(Editing(edited));
    EXPECT_EQ(Text(2, 3), "zz");
}

TEST_F(AListBoxTest, TabGoesToTheNextEditableColumnAndTheEdgesConsumeUpAndDown) {
    dialog->SetListStrings("Names", {"a1", "a2", "b1", "b2"});
    list->SetEditable(1);
    kit::Cell edited;
    ClickCell(1, 1);
    ClickCell(1, 1);
    ASSERT_TRUE(Editing(edited));
    Press(kit::kKeyTab);
    ASSERT_TRUE(Editing(edited));
    EXPECT_EQ(edited, (kit::Cell{2, 1}));
    EXPECT_EQ(LBOX_GetEditStr(kitList), "a2");

    // Up on row 1 is consumed: still editing there, the dialog hears nothing.
    dialog->notices.clear();
    Press(kit::kKeyUp);
    ASSERT_TRUE(Editing(edited));
    EXPECT_EQ(edited, (kit::Cell{2, 1}));
    Press(kit::kKeyDown);
    ASSERT_TRUE(Editing(edited));
    EXPECT_EQ(edited, (kit::Cell{2, 2}));
    Press(kit::kKeyDown);
    EXPECT_EQ(edited, (kit::Cell{2, 2})) << "Down on the last used row is consumed";
    EXPECT_TRUE(dialog->notices.empty());

    // Without editing: Down from row 1 tells the dialog, at the edge nothing.
    Press(kit::kKeyReturn);
    ASSERT_FALSE(Editing(edited));
    // Puts the start back on row 1 of 2, so the first Down has a row to go to and the second does
    // not. The exact match on one notice also shows that Return sent none.
    LBOX_GoColRow(kitList, 1, 1);
    Press(kit::kKeyDown);
    EXPECT_EQ(dialog->notices, Strings{"Names*ListBox 22"});
    Press(kit::kKeyDown);
    EXPECT_EQ(dialog->notices.size(), 1u);
}

TEST_F(AListBoxTest, ColumnWidthsAreSavedAndRestored) {
    dialog->SetListStrings("Names", {"a", "b"});
    ASortedBlock widths;
    list->GetColumnWidths(widths);
    ASSERT_EQ(widths.Count(), 2);
    // A copy is needed because widths is filled anew by each later call.
    const ASortedBlock saved = widths;

    ASortedBlock changed;
    changed.InsertAt(30);
    changed.InsertAt(70);
    list->SetColumnWidths(changed);
    list->GetColumnWidths(widths);
    EXPECT_EQ(widths[0], 30);
    EXPECT_EQ(widths[1], 70);

    ASortedBlock fewer;
    fewer.InsertAt(44);
    list->SetColumnWidths(fewer);
    list->GetColumnWidths(widths);
    EXPECT_EQ(widths[0], 44);
    EXPECT_EQ(widths[1], 70) << "columns without an entry keep their width";

    list->SetColumnWidths(saved);
    list->GetColumnWidths(widths);
    EXPECT_EQ(widths[0], saved[0]);
    EXPECT_EQ(widths[1], saved[1]);
}

// Type-ahead over column 2; column-2 texts of rows 1 to 6.
struct TypeAheadCase {
    const char* name;
    const char* typed;
    int waitMs;  // after the first letter
    const char* row;
};

class TypeAhead : public AListBoxTest, public testing::WithParamInterface<TypeAheadCase> {};

// Rows are searched in alphabetical order, ignoring case and leading blanks, not from top to
// bottom. "BR" therefore finds "Brave" in row 5 before "bravo x" in row 3, and "ZE" finds "
// zebra" in row 2.
TEST_P(TypeAhead, SelectsTheFirstRowInOrderThatBeginsWithTheTypedLetters) {
    const TypeAheadCase& c = GetParam();
    dialog->SetListStrings("Names", {"1", "zulu", "2", "  zebra", "3", "bravo x", "4", "", "5", "Brave", "6", "alpha"});
    list->SetTypeAhead(2, 2);
    dialog->SelectListRow("Names", 1);
    WGT_GainFocus(kitList);
    const std::string typed = c.typed;
    for (std::size_t i = 0; i < typed.size(); ++i) {
        Key(kitList->GetWindow(), kit::kKeyChar, typed[i]);
        Drain();
        if (i == 0 && c.waitMs > 0) kit::testing::StepClock(c.waitMs);
    }
    EXPECT_EQ(SelectedRows(), Strings{c.row});
}

// The last two cases mark the limit of the pause. "B" selects row 5; after 1000 ms the "A" starts
// a new search and finds "alpha" in row 6, while after 999 ms the text is "BA", which matches
// nothing, so row 5 stays.
INSTANTIATE_TEST_SUITE_P(
    AListBox, TypeAhead,
    testing::Values(TypeAheadCase{"TwoCapitals", "BR", 0, "5"},
                    TypeAheadCase{"LowerCaseTyping", "br", 0, "5"},
                    TypeAheadCase{"LeadingBlanksSkipped", "ZE", 0, "2"},
                    TypeAheadCase{"NoMatchKeepsTheStart", "Q", 0, "1"},
                    TypeAheadCase{"PauseForgetsTheTypedText", "BA", 1000, "6"},
                    TypeAheadCase{"ShortPauseKeepsIt", "BA", 999, "5"}),
    [](const testing::TestParamInfo<TypeAheadCase>& info) { return std::string(info.param.name); });

TEST_F(AListBoxTest, TabWithTheFocusStepsAlphabetically) {
    dialog->SetListStrings("Names", {"1", "delta", "2", "alpha", "3", "", "4", "charlie"});
    list->SetTypeAhead(2, 2);
    dialog->SelectListRow("Names", 4);
    WGT_GainFocus(kitList);
    // The alphabetical order is row 3 (empty), 2, 4, 1. From row 4, Tab reaches row 1 and stays
    // there; Shift+Tab goes back through 4 and 2 to 3 and stays there too.
    const struct {
        int mods;
        const char* row;
    } steps[] = {{0, "1"}, {0, "1"}, {kit::kModShift, "4"}, {kit::kModShift, "2"},
                 {kit::kModShift, "3"}, {kit::kModShift, "3"}};
    for (const auto& step : steps) {
        Press(kit::kKeyTab, 0, step.mods);
        EXPECT_EQ(SelectedRows(), Strings{step.row});
    }
    EXPECT_TRUE(list->GetTypedText().empty());
}

TEST_F(AListBoxTest, DialogAccessorsFillAndReadTheList) {
    dialog->SetListStrings("Names", {"a", "b", "c", "d", "e"});
    // Five strings in two columns need three rows, and the last cell gets no text.
    EXPECT_EQ(LBOX_GetUsedRows(kitList), 3);
    EXPECT_EQ(Text(1, 3), "e");
    EXPECT_EQ(Text(2, 3), "<none>");
    Strings all;
    EXPECT_EQ(dialog->GetListStrings("Names", all, 0), 1);
    EXPECT_EQ(all, (Strings{"a", "b", "c", "d", "e", ""})) << "a cell without text reads as empty";

    dialog->SelectListRow("Names", 2);
    EXPECT_EQ(dialog->GetListStrings("Names", all, 1), 1);
    EXPECT_EQ(all, (Strings{"c", "d"}));
    // Selects a single cell. Its row then counts as selected, yet the walk over cells gives only
    // "1,3" for it, against both cells of row 2.
    dialog->SetListCellSelected("Names", {1, 3}, 1);
    EXPECT_EQ(SelectedRows(), (Strings{"2", "3"}));
    kit::Cell cell{0, 0};
    Strings cells;
    while (dialog->NextSelectedCell("Names", cell) != 0) cells.push_back(std::to_string(cell.col) + "," + std::to_string(cell.row));
    EXPECT_EQ(cells, (Strings{"1,2", "2,2", "1,3"}));
    dialog->UnselectAllInList("Names");
    EXPECT_EQ(dialog->GetListStrings("Names", all, 1), 0);
    dialog->ResetList("Names");
    EXPECT_EQ(LBOX_GetUsedRows(kitList), 0);
}

TEST_F(AListBoxTest, OkWhileACellIsEditedStoresTheTypedTextFirst) {
    dialog->SetListStrings("Names", {"a", "b", "c", "d"});
    list->SetEditable(1);
    ClickCell(1, 2);
    // Typing starts an edit of the row's editable cell.
    kit::testing::Type(kitList->GetWindow(), "X");
    Drain();
    kit::Cell edited;
    ASSERT_TRUE(Editing(edited));
    EXPECT_EQ(LBOX_GetEditStr(kitList), "X");
    // The click is not drained here: it waits in the queue for RunModal, which ends with it. The
    // "X" in place of "c" shows that the open edit was stored before the dialog read the list.
    kit::testing::Click(kit::testing::FindChild(dialog->GetKitWindow(), "Ok*TButton"));
    EXPECT_EQ(dialog->RunModal(), 1);
    EXPECT_EQ(dialog->seen, (Strings{"a", "b", "X", "d"}));
}

TEST_F(AListBoxTest, AListWithoutRowsDrawsNothingAndIgnoresTheFocus) {
    EXPECT_EQ(list->WantsDefaultHandling(), 0);
    dialog->SetListStrings("Names", {"a"});
    EXPECT_EQ(list->WantsDefaultHandling(), 1);
}

}  // namespace
