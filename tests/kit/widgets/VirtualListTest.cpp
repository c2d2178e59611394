// A virtual list: rows without storage (more than 16 bits can count), drawn
// by asking the owner for the visible cells only, scrolled to its end and
// selected over a range.
#include "../KitFixture.h"

#include "kit/core/keys.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"
#include "kit/widgets/lbox.h"

namespace {

// The list is 300 wide and 180 high; the tests below work out from these two numbers how many rows
// and columns can be in view.
const char* const kResources = R"(
module VirtualListTest
window wList box 0 0 400 220 label "List" {
  listbox Rows*LBox box 0 0 300 180 style 2
}
)";

// OwnerProc is a plain function without access to the fixture, so what it records is kept in
// function statics. They live on from test to test, and whoever counts them must clear them first.
std::vector<int>& DrawnRows() {
    static std::vector<int> rows;
    return rows;
}

std::vector<kit::Cell>& DrawnCells() {
    static std::vector<kit::Cell> cells;
    return cells;
}

// The owner: draws "Row N" in each cell it is asked for.
std::intptr_t OwnerProc(kit::Object* o, int code) {
    // Answers only the request to draw a cell, and returns 1 for it as handled; every other code
    // goes to the default handling, which the list still needs.
    if (code == kit::kNfyListDrawCell) {
        const kit::Cell cell = LBOX_CurQueryCell(o->AsWidget());
        // A row is noted at its first column only, so that it counts once however many columns are
        // drawn.
        if (cell.col == 1) DrawnRows().push_back(cell.row);
        DrawnCells().push_back(cell);
        LBOX_DefCellDrawStr(o->AsWidget(), "Row " + std::to_string(cell.row));
        return 1;
    }
    return o->DefaultNotify(code);
}

class VirtualListTest : public kittest::KitTest {
protected:
    // The owner procedure and the row count are set before the window is shown, so the first
    // drawing already asks the owner. That drawing is drained and its rows forgotten, so a test
    // counts only its own.
    void SetUp() override {
        KitTest::SetUp();
        kit::res::OpenLibraryText("VirtualListTest", kResources, "virtuallist.dat");
        window = WIN_Load("VirtualListTest", "wList");
        list = kit::testing::FindChild(window, "Rows*LBox");
        WGT_SetNfyProc(list, &OwnerProc);
        LBOX_SetSelFlags(list, kit::kSelMultiple);
        LBOX_SetVirtualRows(list, kRows);
        WIN_Show(window);
        kit::testing::Drain();
        DrawnRows().clear();
    }
    // The row is counted from 0 at the top of the view, not from the list's first row: with row 1
    // at the top, 2 means row 3. The point lies 5 pixels into the row, away from its edges.
    kit::testing::Pointer AtRow(int shownRow, int mods = 0) {
        kit::testing::Pointer p;
        p.at = kit::Point{20, static_cast<std::int16_t>(kit::kListRowHeight * shownRow + 5)};
        p.mods = mods;
        return p;
    }
    // More than the 65535 that 16 bits can count.
    static constexpr int kRows = 100000;
    static constexpr int kCols = kit::kMaxListColumns;
    kit::Window* window = nullptr;
    kit::Widget* list = nullptr;
};

TEST_F(VirtualListTest, OnlyTheVisibleRowsAreAskedForAndScrollingToTheEndShowsTheLast) {
    EXPECT_EQ(LBOX_GetUsedRows(list), kRows);
    WGT_Inval(list, nullptr);
    kit::testing::Drain();
    // Only whole rows count: the division drops a part of a row at the bottom.
    const int shown = 180 / kit::kListRowHeight;
    EXPECT_EQ(DrawnRows().size(), static_cast<std::size_t>(shown));
    EXPECT_EQ(DrawnRows().front(), 1);

    DrawnRows().clear();
    // Asks for the last row at the top; the list stops where its last page fills the view, so the
    // last row drawn is row 100000. The bound below allows one more row that is only partly
    // visible.
    LBOX_SetViewOrigin(list, kRows);
    WGT_Inval(list, nullptr);
    kit::testing::Drain();
    ASSERT_FALSE(DrawnRows().empty());
    EXPECT_EQ(DrawnRows().back(), kRows) << "the last page shows the last row";
    EXPECT_LE(DrawnRows().size(), static_cast<std::size_t>(shown + 1));

    // The cells hold nothing: storing a value grows no rows.
    LBOX_GoColRow(list, 1, 5);
    LBOX_CurSetClientData(list, list);
    EXPECT_EQ(LBOX_CurGetClientData(list), nullptr);
    EXPECT_EQ(LBOX_GetUsedRows(list), kRows);
}

TEST_F(VirtualListTest, AClickAndAShiftClickSelectARangeAndControlKeepsIt) {
    kit::testing::Click(list, AtRow(2));  // row 3
    kit::testing::Drain();
    // Scrolling does not touch the selection, so row 3 remains the fixed end for the Shift click
    // far below.
    LBOX_SetViewOrigin(list, 70001);
    kit::testing::Click(list, AtRow(0, kit::kModShift));  // row 70001
    kit::testing::Drain();
    int firstCol = 0, firstRow = 0, moreCols = 0, moreRows = 0;
    ASSERT_TRUE(LBOX_SelQueryBounds(list, firstCol, firstRow, moreCols, moreRows));
    EXPECT_EQ(firstRow, 3);
    // Counts the rows after the first: 70001 - 3 = 69998.
    EXPECT_EQ(moreRows, 69998);
    EXPECT_EQ(moreCols, 1);

    // Control toggles one row off in the middle of the range.
    LBOX_SetViewOrigin(list, 69999);
    kit::testing::Click(list, AtRow(1, kit::kModControl));  // row 70000
    kit::testing::Drain();
    for (const auto& [row, selected] : std::vector<std::pair<int, bool>>{
             {2, false}, {3, true}, {69999, true}, {70000, false}, {70001, true}, {70002, false}}) {
        // The clicks were made in the first column; reading column 2 shows that here a whole row
        // is selected.
        LBOX_GoColRow(list, 2, row);
        EXPECT_EQ(LBOX_IsCurSelected(list), selected) << row;
    }
    auto* box = static_cast<kit::ListBox*>(list);
    // The selection is kept as ranges of rows with both ends included, so 69999 selected rows cost
    // no storage of their own. Taking out 70000 splits 3..70001 in two.
    EXPECT_EQ(box->selectedRanges, (std::vector<std::pair<int, int>>{{3, 69999}, {70001, 70001}}));

    // Deleting a row closes the ranges up; everything selected is one range.
    LBOX_GoColRow(list, 1, 70000);
    // The deleted row was the unselected gap. Old row 70001 becomes 70000, and the two ranges now
    // touch but are not merged.
    LBOX_DeleteRow(list);
    EXPECT_EQ(LBOX_GetUsedRows(list), kRows - 1);
    EXPECT_EQ(box->selectedRanges, (std::vector<std::pair<int, int>>{{3, 69999}, {70000, 70000}}));
    LBOX_AllSelect(list);
    EXPECT_EQ(box->selectedRanges, (std::vector<std::pair<int, int>>{{1, kRows - 1}}));
    LBOX_AllUnselect(list);
    // With nothing selected there is no row to go to, and the bounds query must answer false.
    LBOX_GoSelFirst(list);
    EXPECT_FALSE(LBOX_SelQueryBounds(list, firstCol, firstRow, moreCols, moreRows));
}

// A virtual list of cells: as many columns as rows, only the cells in view
// asked for, rectangles selected by dragging and kept by Control.
class VirtualCellsTest : public VirtualListTest {
protected:
    // Builds on the list of rows, then switches to selecting single cells. The flags are set as a
    // whole, so kSelMultiple is given again. The cells drawn up to here are forgotten last.
    void SetUp() override {
        VirtualListTest::SetUp();
        LBOX_SetSelFlags(list, kit::kSelMultiple | kit::kSelCells);
        LBOX_SetVirtualCols(list, kCols);
        kit::testing::Drain();
        DrawnCells().clear();
    }
    // Takes the height from AtRow and replaces x with a point 10 pixels into the column, which is
    // also counted from 0 at the edge of the view.
    kit::testing::Pointer AtCell(int shownCol, int shownRow, int mods = 0) {
        kit::testing::Pointer p = AtRow(shownRow, mods);
        p.at->x = static_cast<std::int16_t>(kit::kListColumnWidth * shownCol + 10);
        p.mods = mods;
        return p;
    }
    // Collects the selected cells row by row, from left to right within a row, by moving the
    // list's current cell; a test must not rely on the current cell afterwards.
    std::vector<kit::Cell> Selected() {
        std::vector<kit::Cell> cells;
        // Column 0 lies before the first one. If nothing is selected, the current cell is then not
        // a selected one, and the check below returns an empty list.
        LBOX_GoColRow(list, 0, 1);
        LBOX_GoSelFirst(list);
        if (!LBOX_IsCurSelected(list)) return cells;
        do cells.push_back(LBOX_CurQueryCell(list));
        while (LBOX_GoSelNext(list));
        return cells;
    }
};

TEST_F(VirtualCellsTest, OnlyTheCellsInViewAreAskedForAtEitherEnd) {
    EXPECT_EQ(LBOX_GetUsedCols(list), kCols);
    WGT_Inval(list, nullptr);
    kit::testing::Drain();
    // 300 pixels less the vertical bar show three columns of 100.
    const std::size_t shown = 180 / kit::kListRowHeight;
    ASSERT_FALSE(DrawnCells().empty());
    // At most three columns times the whole rows in view, out of 100000 rows.
    EXPECT_LE(DrawnCells().size(), 3 * shown);
    for (const kit::Cell& cell : DrawnCells()) EXPECT_LE(cell.col, 3);

    DrawnCells().clear();
    auto* box = static_cast<kit::ListBox*>(list);
    // The full width of the columns is more than can be scrolled, so the list stops with its last
    // column in view.
    box->SetScrollX(box->ColumnsWidth());
    LBOX_SetViewOrigin(list, kRows);
    WGT_Inval(list, nullptr);
    kit::testing::Drain();
    ASSERT_FALSE(DrawnCells().empty());
    // Cells are asked for down to the bottom right one, which is the very last cell of the list.
    EXPECT_EQ(DrawnCells().back(), (kit::Cell{kCols, kRows}));
    // One column and one row more than fit whole, for those cut off at the edges.
    EXPECT_LE(DrawnCells().size(), 4 * (shown + 1));
}

TEST_F(VirtualCellsTest, ADragSelectsARectangleAndControlAddsAnother) {
    // The button is given as a modifier while it is held, in the press and the move, and left out
    // of the release. View cells (0, 1) and (1, 3) are list cells {1, 2} and {2, 4}, the corners
    // of the rectangle.
    kit::testing::Press(list, AtCell(0, 1, kit::kModButton1));
    kit::testing::Move(list, AtCell(1, 3, kit::kModButton1));
    kit::testing::Release(list, AtCell(1, 3));
    kit::testing::Drain();
    using C = kit::Cell;
    EXPECT_EQ(Selected(), (std::vector<C>{{1, 2}, {2, 2}, {1, 3}, {2, 3}, {1, 4}, {2, 4}}));

    kit::testing::Click(list, AtCell(2, 0, kit::kModControl));
    kit::testing::Drain();
    // The added cell comes first because Selected() goes by rows and it lies in row 1.
    EXPECT_EQ(Selected(), (std::vector<C>{{3, 1}, {1, 2}, {2, 2}, {1, 3}, {2, 3}, {1, 4}, {2, 4}}));
    // Control on a selected cell takes it off alone.
    kit::testing::Click(list, AtCell(1, 2, kit::kModControl));
    kit::testing::Drain();
    EXPECT_EQ(Selected(), (std::vector<C>{{3, 1}, {1, 2}, {2, 2}, {1, 3}, {1, 4}, {2, 4}}));
    // A plain click starts again.
    kit::testing::Click(list, AtCell(0, 0));
    kit::testing::Drain();
    EXPECT_EQ(Selected(), (std::vector<C>{{1, 1}}));
    LBOX_AllUnselect(list);
    EXPECT_TRUE(Selected().empty());
}

TEST_F(VirtualCellsTest, InsertingAColumnMovesTheSelectionRight) {
    // Selects columns 2 and 3 of row 5; the insertion at column 3 then falls inside the selection.
    LBOX_SelectRect(list, {2, 5}, {3, 5}, true);
    LBOX_InsertCol(list, 3);
    EXPECT_EQ(LBOX_GetUsedCols(list), kCols) << "a full list takes no more columns";
    // Fewer columns leave room for an insertion.
    LBOX_SetVirtualCols(list, 10);
    LBOX_SelectRect(list, {2, 5}, {3, 5}, true);
    LBOX_InsertCol(list, 3);
    EXPECT_EQ(LBOX_GetUsedCols(list), 11);
    // Column 2 stays, old column 3 moves to 4, and the new column 3 between them is not selected.
    EXPECT_EQ(Selected(), (std::vector<kit::Cell>{{2, 5}, {4, 5}}));
}

}  // namespace
