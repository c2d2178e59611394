// A virtual list: rows without storage, drawn by asking the owner for the
// visible cells only, scrolled to its end and selected over a range.
#include "../KitFixture.h"

#include "kit/core/keys.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"
#include "kit/widgets/lbox.h"

namespace {

const char* const kResources = R"(
module VirtualListTest
window wList box 0 0 400 220 label "List" {
  listbox Rows*LBox box 0 0 300 180 style 2
}
)";

std::vector<int>& DrawnRows() {
    static std::vector<int> rows;
    return rows;
}

// The owner: draws "Row N" in each cell it is asked for.
std::intptr_t OwnerProc(kit::Object* o, int code) {
    if (code == kit::kNfyListDrawCell) {
        const kit::Cell cell = LBOX_CurQueryCell(o->AsWidget());
        if (cell.col == 1) DrawnRows().push_back(cell.row);
        LBOX_DefCellDrawStr(o->AsWidget(), "Row " + std::to_string(cell.row));
        return 1;
    }
    return o->DefaultNotify(code);
}

class VirtualListTest : public kittest::KitTest {
protected:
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
    kit::testing::Pointer AtRow(int shownRow, int mods = 0) {
        kit::testing::Pointer p;
        p.at = kit::Point{20, static_cast<std::int16_t>(kit::kListRowHeight * shownRow + 5)};
        p.mods = mods;
        return p;
    }
    static constexpr int kRows = 32767;
    kit::Window* window = nullptr;
    kit::Widget* list = nullptr;
};

TEST_F(VirtualListTest, OnlyTheVisibleRowsAreAskedForAndScrollingToTheEndShowsTheLast) {
    EXPECT_EQ(LBOX_GetUsedRows(list), kRows);
    WGT_Inval(list, nullptr);
    kit::testing::Drain();
    const int shown = 180 / kit::kListRowHeight;
    EXPECT_EQ(DrawnRows().size(), static_cast<std::size_t>(shown));
    EXPECT_EQ(DrawnRows().front(), 1);

    DrawnRows().clear();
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
    LBOX_SetViewOrigin(list, 30001);
    kit::testing::Click(list, AtRow(0, kit::kModShift));  // row 30001
    kit::testing::Drain();
    int firstCol = 0, firstRow = 0, moreCols = 0, moreRows = 0;
    ASSERT_TRUE(LBOX_SelQueryBounds(list, firstCol, firstRow, moreCols, moreRows));
    EXPECT_EQ(firstRow, 3);
    EXPECT_EQ(moreRows, 29998);
    EXPECT_EQ(moreCols, 1);

    // Control toggles one row off in the middle of the range.
    LBOX_SetViewOrigin(list, 29999);
    kit::testing::Click(list, AtRow(1, kit::kModControl));  // row 30000
    kit::testing::Drain();
    for (const auto& [row, selected] : std::vector<std::pair<int, bool>>{
             {2, false}, {3, true}, {29999, true}, {30000, false}, {30001, true}, {30002, false}}) {
        LBOX_GoColRow(list, 2, row);
        EXPECT_EQ(LBOX_IsCurSelected(list), selected) << row;
    }
    auto* box = static_cast<kit::ListBox*>(list);
    EXPECT_EQ(box->selectedRanges, (std::vector<std::pair<int, int>>{{3, 29999}, {30001, 30001}}));

    // Deleting a row closes the ranges up; everything selected is one range.
    LBOX_GoColRow(list, 1, 30000);
    LBOX_DeleteRow(list);
    EXPECT_EQ(LBOX_GetUsedRows(list), kRows - 1);
    EXPECT_EQ(box->selectedRanges, (std::vector<std::pair<int, int>>{{3, 29999}, {30000, 30000}}));
    LBOX_AllSelect(list);
    EXPECT_EQ(box->selectedRanges, (std::vector<std::pair<int, int>>{{1, kRows - 1}}));
    LBOX_AllUnselect(list);
    LBOX_GoSelFirst(list);
    EXPECT_FALSE(LBOX_SelQueryBounds(list, firstCol, firstRow, moreCols, moreRows));
}

}  // namespace
