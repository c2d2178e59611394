// Inserting and deleting the columns of a list box: the cells, widths,
// cursor and selection move with them.
#include "../KitFixture.h"

#include "kit/objects/win.h"
#include "kit/widgets/lbox.h"

namespace {

// Checks that cells, widths and the selection travel with their columns when a list box gains or
// loses a column. The tests start from the same small list, two columns by three rows, whose
// values name the cell they were stored in. Calls act on the cell or column under the list's
// cursor, so LBOX_GoColRow comes before them, and reading a row back moves the cursor too.
const char* const kResources = R"(
module ListColumnsTest
window wList box 0 0 400 200 label "List" {
  listbox Names*LBox box 0 0 300 180 style 2
}
)";

class ListBoxColumnsTest : public kittest::KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        kit::res::OpenLibraryText("ListColumnsTest", kResources, "listcolumns.dat");
        window = WIN_Load("ListColumnsTest", "wList");
        list = kit::testing::FindChild(window, "Names*LBox");
        ASSERT_NE(list, nullptr);
        // Cell (c, r) holds the number 10 * c + r.
        for (int r = 1; r <= 3; ++r)
            for (int c = 1; c <= 2; ++c) {
                LBOX_GoColRow(list, c, r);
                LBOX_CurSetClientData(list, Value(10 * c + r));
            }
        // The width goes to the cursor's column; two different widths let a test tell which column
        // each one came with.
        LBOX_GoColRow(list, 1, 1);
        LBOX_SetCurColWidth(list, 70);
        LBOX_GoColRow(list, 2, 1);
        LBOX_SetCurColWidth(list, 90);
    }
    // The number itself travels in the pointer and is never dereferenced; Row casts it back.
    static void* Value(std::intptr_t n) { return reinterpret_cast<void*>(n); }
    // The values of one row, 0 for an empty cell.
    std::vector<std::intptr_t> Row(int row) {
        std::vector<std::intptr_t> values;
        for (int c = 1; c <= LBOX_GetUsedCols(list); ++c) {
            LBOX_GoColRow(list, c, row);
            values.push_back(reinterpret_cast<std::intptr_t>(LBOX_CurGetClientData(list)));
        }
        return values;
    }
    int Width(int col) { return static_cast<kit::ListBox*>(list)->ColumnWidth(col); }

    kit::Window* window = nullptr;
    kit::Widget* list = nullptr;
};

TEST_F(ListBoxColumnsTest, AnInsertedColumnIsEmptyAndTheRestMovesRight) {
    struct Case {
        int at;
        std::vector<std::intptr_t> row2;
        std::vector<int> widths;  // 0: the list's share
    };
    // Row 2 starts as 12, 22. Inserting at 2 parts them into 12, 0, 22; position 9, past the end,
    // gives the same as 3, an empty column at the right.
    const Case cases[] = {
        {1, {0, 12, 22}, {0, 70, 90}},
        {2, {12, 0, 22}, {70, 0, 90}},
        {3, {12, 22, 0}, {70, 90, 0}},
        {9, {12, 22, 0}, {70, 90, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        // Each case needs a new list, or the columns inserted by earlier cases would add up and
        // the count of 3 would fail.
        SetUp();
        // Cell (2, 3) holds 23. It ends in column 3 after an insert at 1 or 2 and stays in column
        // 2 otherwise, so it is found again by its selection.
        LBOX_GoColRow(list, 2, 3);
        LBOX_CurSelect(list);
        LBOX_InsertCol(list, c.at);
        EXPECT_EQ(LBOX_GetUsedCols(list), 3);
        EXPECT_EQ(LBOX_GetUsedRows(list), 3);
        EXPECT_EQ(Row(2), c.row2);
        for (int col = 1; col <= 3; ++col) {
            if (c.widths[static_cast<std::size_t>(col - 1)] > 0) {
                EXPECT_EQ(Width(col), c.widths[static_cast<std::size_t>(col - 1)]) << col;
            }
        }
        // The selected cell kept its value.
        LBOX_GoSelFirst(list);
        EXPECT_EQ(reinterpret_cast<std::intptr_t>(LBOX_CurGetClientData(list)), 23);
        TearDown();
    }
}

TEST_F(ListBoxColumnsTest, DeletingTheCurrentColumnMovesTheRestLeftAndKeepsOne) {
    // With the cursor in column 1, the values 11, 12 and 13 go, and the old column 2 becomes
    // column 1 with its width of 90.
    LBOX_GoColRow(list, 1, 2);
    LBOX_DeleteCol(list);
    EXPECT_EQ(LBOX_GetUsedCols(list), 1);
    EXPECT_EQ(Row(2), (std::vector<std::intptr_t>{22}));
    EXPECT_EQ(Width(1), 90);
    LBOX_GoColRow(list, 1, 1);
    LBOX_DeleteCol(list);
    EXPECT_EQ(LBOX_GetUsedCols(list), 1) << "the last column stays";
    EXPECT_EQ(Row(1), (std::vector<std::intptr_t>{21}));
    // Deleting the last of several: the cursor stays within the columns.
    LBOX_InsertCol(list, 2);
    LBOX_GoColRow(list, 2, 1);
    LBOX_DeleteCol(list);
    EXPECT_EQ(LBOX_CurQueryCell(list), (kit::Cell{1, 1}));
}

}  // namespace
