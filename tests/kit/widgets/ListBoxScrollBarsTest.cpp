// The list box's own scroll bars: shown only where the rows are taller or
// the columns wider than the list; the bars page, step and drag, the wheel
// scrolls, and the keys that move the cursor keep its row in view, in a
// virtual list of 32 767 rows too.
#include "../KitFixture.h"

#include "kit/core/keys.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"
#include "kit/testing/Capture.h"
#include "kit/widgets/lbox.h"
#include "kit/widgets/sbar.h"
#include "tests/support/StoredSnapshots.h"

namespace {

// Drives a list box of two columns with simulated clicks, drags, wheel notches and keys, and
// compares its first row in view, its cursor and its sideways offset with values worked out from
// the list's size. The fixture loads the window, hands cell drawing to OwnerProc and shows the
// window; a test then gives the list its rows, stored or virtual. Input is followed by a drain
// before results are read, so that they reflect the handled events.
const char* const kResources = R"(
module ListBarsTest
window wList box 0 0 260 220 label "List" {
  listbox Rows*LBox box 10 10 200 180 style 2
}
)";

// The text is made from the cursor's cell at each draw request, so no row needs stored text, not
// even in the virtual list. Other codes go on to the default handling.
std::intptr_t OwnerProc(kit::Object* o, int code) {
    if (code == kit::kNfyListDrawCell) {
        const kit::Cell cell = LBOX_CurQueryCell(o->AsWidget());
        LBOX_DefCellDrawStr(o->AsWidget(), "R" + std::to_string(cell.row) + " C" + std::to_string(cell.col));
        return 1;
    }
    return o->DefaultNotify(code);
}

class ListBoxScrollBarsTest : public kittest::KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        kit::res::OpenLibraryText("ListBarsTest", kResources, "listbars.dat");
        window = WIN_Load("ListBarsTest", "wList");
        lb = kit::testing::FindChild(window, "Rows*LBox");
        list = static_cast<kit::ListBox*>(lb);
        WGT_SetNfyProc(lb, &OwnerProc);
        WIN_Show(window);
        kit::testing::Drain();
    }
    // A row counts as used once a cell in it holds client data; the list's own pointer serves
    // merely as a value that is not null.
    void StoreRows(int rows) {
        for (int r = 1; r <= rows; ++r) {
            LBOX_GoColRow(lb, 1, r);
            LBOX_CurSetClientData(lb, lb);
        }
    }
    int FirstRow() { return LBOX_QueryViewOrigin(lb); }
    int ShownRows() {
        int col = 0, row = 0, cols = 0, rows = 0;
        LBOX_QueryViewRange(lb, col, row, cols, rows);
        return rows;
    }
    // A point on the vertical bar, `y` pixels down.
    kit::testing::Pointer OnBar(int y) {
        // The x lies in the middle of the bar, so y alone decides whether an arrow, the trough or
        // the thumb is hit.
        const kit::Rect bar = list->BarBox(true);
        return kittest::At(bar.x + bar.w / 2, y);
    }
    // The view is a half-open range: with first row 31 and 10 rows shown, row 40 passes and row 41
    // fails.
    void ExpectRowShown(int row) {
        EXPECT_LE(FirstRow(), row);
        EXPECT_LT(row, FirstRow() + ShownRows());
    }
    kit::Window* window = nullptr;
    kit::Widget* lb = nullptr;
    kit::ListBox* list = nullptr;
};

TEST_F(ListBoxScrollBarsTest, AListWhoseRowsFitShowsNoBar) {
    StoreRows(5);
    EXPECT_FALSE(list->ScrollBars().vertical);
    EXPECT_FALSE(list->ScrollBars().horizontal);
    EXPECT_EQ(list->CellsBox(), (kit::Rect{0, 0, 200, 180}));
    // Columns without a width of their own share the cells' width equally, 200 / 2 here.
    EXPECT_EQ(list->ColumnWidth(1), 100);
}

TEST_F(ListBoxScrollBarsTest, TheVerticalBarStepsPagesAndDragsAndTheColumnsMakeRoomForIt) {
    StoreRows(40);
    ASSERT_TRUE(list->ScrollBars().vertical);
    EXPECT_FALSE(list->ScrollBars().horizontal);
    EXPECT_EQ(list->CellsBox().w, 200 - kit::kScrollBarWidth);
    EXPECT_EQ(list->ColumnWidth(1), (200 - kit::kScrollBarWidth) / 2);
    const int shown = ShownRows();
    ASSERT_EQ(shown, 180 / kit::kListRowHeight);

    kit::testing::Click(lb, OnBar(kit::kScrollBarWidth / 2));  // the up arrow at the top: nothing above
    kit::testing::Drain();
    EXPECT_EQ(FirstRow(), 1);
    kit::testing::Click(lb, OnBar(180 - kit::kScrollBarWidth / 2));  // the down arrow: a row
    kit::testing::Drain();
    EXPECT_EQ(FirstRow(), 2);
    kit::testing::Click(lb, OnBar(150));  // below the thumb: a page
    kit::testing::Drain();
    // A page is one row less than the rows shown, so the last row in view becomes the first: with
    // 10 shown, rows 2 to 11 give way to a view from row 11.
    EXPECT_EQ(FirstRow(), 2 + shown - 1);
    // The thumb dragged past the end: the last page.
    const kit::Rect bar = list->BarBox(true);
    LBOX_SetViewOrigin(lb, 1);  // the thumb at the top of the trough
    // The press has to land on the thumb, just below the up arrow; in the trough below the thumb
    // it would page instead of starting a drag.
    kit::testing::Press(lb, OnBar(bar.y + kit::kScrollBarWidth + 10));
    kit::testing::Move(lb, OnBar(400));
    kit::testing::Release(lb, OnBar(400));
    kit::testing::Drain();
    // The furthest origin leaves the last row at the bottom of the view: with 10 rows shown, 40 -
    // 10 + 1 = 31.
    EXPECT_EQ(FirstRow(), 40 - shown + 1);
    EXPECT_EQ(FirstRow(), LBOX_QueryScrollRange(lb));
    // The wheel: three rows a notch, within the rows.
    kit::testing::Wheel(lb, kit::kWheelUp);
    kit::testing::Drain();
    EXPECT_EQ(FirstRow(), 40 - shown + 1 - 3);
    // A press on the bar selects nothing.
    int col = 0, row = 0, cols = 0, rows = 0;
    EXPECT_FALSE(LBOX_SelQueryBounds(lb, col, row, cols, rows));
}

TEST_F(ListBoxScrollBarsTest, TheKeysThatMoveTheCursorKeepItsRowInView) {
    StoreRows(40);
    kit::testing::Click(lb, kittest::At(20, 5));  // row 1 selected, the list has the keyboard
    const int shown = ShownRows();
    struct Step {
        int key;
        int row;
    };
    // The order matters, as each key starts from the row the one before it reached. With 10 rows
    // shown the cursor goes to 40, 31, 1, 10, 11 and 10.
    const Step steps[] = {
        {kit::kKeyEnd, 40},
        {kit::kKeyPageUp, 40 - (shown - 1)},
        {kit::kKeyHome, 1},
        {kit::kKeyPageDown, 1 + (shown - 1)},
        {kit::kKeyDown, 1 + shown},
        {kit::kKeyUp, shown},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.key);
        kit::testing::Key(window, step.key);
        kit::testing::Drain();
        EXPECT_EQ(LBOX_CurQueryCell(lb).row, step.row);
        // LBOX_IsCurSelected answers for the cursor's cell, so the cursor is put in column 1 of
        // the expected row, after its own row has been checked.
        LBOX_GoColRow(lb, 1, step.row);
        EXPECT_TRUE(LBOX_IsCurSelected(lb));
        ExpectRowShown(step.row);
    }
}

TEST_F(ListBoxScrollBarsTest, AVirtualListOfTheMostRowsScrollsToItsEndByTheBarAndByKey) {
    // Only the number of rows is set; no cell is stored. 32767 is also the largest signed 16-bit
    // value, so row arithmetic is tried at that limit.
    LBOX_SetVirtualRows(lb, 32767);
    kit::testing::Drain();
    ASSERT_TRUE(list->ScrollBars().vertical);
    kit::testing::Press(lb, OnBar(kit::kScrollBarWidth + 2));
    kit::testing::Move(lb, OnBar(170));
    kit::testing::Release(lb, OnBar(170));
    kit::testing::Drain();
    EXPECT_EQ(FirstRow(), LBOX_QueryScrollRange(lb));
    ExpectRowShown(32767);

    // Keys are sent to the window, so a click in the cells first gives the list the keyboard. Home
    // then has to bring the view back from the far end.
    kit::testing::Click(lb, kittest::At(20, 5));
    kit::testing::Key(window, kit::kKeyHome);
    kit::testing::Drain();
    EXPECT_EQ(FirstRow(), 1);
    kit::testing::Key(window, kit::kKeyEnd);
    kit::testing::Drain();
    EXPECT_EQ(LBOX_CurQueryCell(lb).row, 32767);
    ExpectRowShown(32767);
}

TEST_F(ListBoxScrollBarsTest, ColumnsWiderThanTheListShowTheHorizontalBarAndScrollSideways) {
    StoreRows(40);
    // Two columns of 150 make 300 pixels, more than the list's 200, which calls for the horizontal
    // bar.
    for (int c = 1; c <= 2; ++c) {
        LBOX_GoColRow(lb, c, 1);
        LBOX_SetCurColWidth(lb, 150);
    }
    kit::testing::Drain();
    ASSERT_TRUE(list->ScrollBars().horizontal);
    ASSERT_TRUE(list->ScrollBars().vertical);
    const kit::Rect cells = list->CellsBox();
    // Each bar takes its thickness from the cells, the vertical one from the width and the
    // horizontal one from the height.
    EXPECT_EQ(cells, (kit::Rect{0, 0, 200 - kit::kScrollBarWidth, 180 - kit::kScrollBarWidth}));
    EXPECT_EQ(list->ColumnsWidth(), 300);

    const std::string shot = testing::TempDir() + "/list-bars.png";
    // The picture is taken before any scrolling, so the stored one shows both bars at their start.
    ASSERT_TRUE(kit::testing::CaptureWindow(window).WritePng(shot));
    testsupport::ExpectLikeStored(shot, "kit/snapshots/ListBoxScrollBars.png");

    const kit::Rect bar = list->BarBox(false);
    kit::testing::Click(lb, kittest::At(bar.x + bar.w - kit::kScrollBarWidth / 2, bar.y + bar.h / 2));
    kit::testing::Drain();
    EXPECT_EQ(list->ScrollX(), kit::kDefaultScrollStep);
    // Drawing and hit testing must shift by the same offset: column 2 now begins one step left of
    // 150, and a point on that edge must still be found in column 2.
    EXPECT_EQ(list->CellRect({2, 1}).x, 150 - kit::kDefaultScrollStep);
    EXPECT_EQ(list->CellAt({static_cast<std::int16_t>(150 - kit::kDefaultScrollStep), 2}).col, 2);
    kit::testing::Wheel(lb, kit::kWheelDown, {1, kit::kModShift, std::nullopt, false});
    kit::testing::Drain();
    EXPECT_EQ(list->ScrollX(), 4 * kit::kDefaultScrollStep) << "sideways, three steps a notch";
    // Three more notches ask for nine steps on top of four; the offset stops where the right edge
    // of column 2 meets the right edge of the cells.
    for (int notch = 0; notch < 3; ++notch)
        kit::testing::Wheel(lb, kit::kWheelDown, {1, kit::kModShift, std::nullopt, false});
    kit::testing::Drain();
    EXPECT_EQ(list->ScrollX(), 300 - cells.w) << "to the end, no further";
    EXPECT_EQ(FirstRow(), 1) << "Shift with the wheel does not scroll the rows";
}

}  // namespace
