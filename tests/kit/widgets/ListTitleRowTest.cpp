// The title row of a list box: titles from the resource or the program, a
// text in the title font or a picture, above the rows; it stays while the
// rows scroll, moves sideways with the columns and takes no clicks.  And
// cells drawn in a grey of their range's context.
#include "../KitFixture.h"

#include "kit/draw/font.h"
#include "kit/draw/icon.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"
#include "kit/testing/Capture.h"
#include "kit/widgets/lbox.h"

#include <algorithm>

namespace {

const char* const kResources = R"(
module ListTitleRowTest
window wList box 0 0 400 220 label "List" {
  listbox Names*LBox box 0 0 300 200 style 3 titles "Name|Units|Type"
  listbox Plain*LBox box 0 0 300 200 style 3 visible 0
}
)";

std::vector<kit::Cell>& Clicked() {
    static std::vector<kit::Cell> cells;
    return cells;
}

// The owner: draws "Row N" in the first column and records cell clicks.
std::intptr_t OwnerProc(kit::Object* o, int code) {
    if (code == kit::kNfyListDrawCell) {
        const kit::Cell cell = LBOX_CurQueryCell(o->AsWidget());
        LBOX_DefCellDrawStr(o->AsWidget(), cell.col == 1 ? "Row " + std::to_string(cell.row) : "x");
        return 1;
    }
    if (code == kit::kNfyListClick) Clicked().push_back(kit::CurrentNotify().cell);
    return o->DefaultNotify(code);
}

class ListTitleRowTest : public kittest::KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        Clicked().clear();
        kit::res::OpenLibraryText("ListTitleRowTest", kResources, "listtitles.dat");
        window = WIN_Load("ListTitleRowTest", "wList");
        list = kit::testing::FindChild(window, "Names*LBox");
        ASSERT_NE(list, nullptr);
        WGT_SetNfyProc(list, &OwnerProc);
        for (int row = 1; row <= 40; ++row) {
            LBOX_GoColRow(list, 3, row);
            LBOX_CurSetClientData(list, list);
        }
        WIN_Show(window);
        kit::testing::Drain();
    }
    kit::ListBox* Box() { return static_cast<kit::ListBox*>(list); }
    kit::CairoSurface Capture() {
        WGT_Inval(list, nullptr);
        kit::testing::Drain();
        return kit::testing::CaptureWindow(window);
    }
    // Pixels of a strip of the list in the window's picture.
    static std::vector<std::uint32_t> Strip(const kit::CairoSurface& s, int x, int y, int w, int h) {
        std::vector<std::uint32_t> pixels;
        for (int row = y; row < y + h; ++row)
            for (int col = x; col < x + w; ++col) pixels.push_back(s.Pixel(col, row));
        return pixels;
    }
    static int Darkest(const kit::CairoSurface& s, int x, int y, int w, int h) {
        int darkest = 255;
        for (std::uint32_t p : Strip(s, x, y, w, h)) darkest = std::min(darkest, static_cast<int>((p >> 8) & 0xFF));
        return darkest;
    }

    kit::Window* window = nullptr;
    kit::Widget* list = nullptr;
};

TEST_F(ListTitleRowTest, TheResourceTitlesStandAboveTheRowsWhichBeginBelowThem) {
    EXPECT_TRUE(LBOX_HasTitleRow(list));
    EXPECT_EQ(LBOX_GetColTitle(list, 1), "Name");
    EXPECT_EQ(LBOX_GetColTitle(list, 2), "Units");
    EXPECT_EQ(LBOX_GetColTitle(list, 3), "Type");
    EXPECT_FALSE(LBOX_HasTitleRow(kit::testing::FindChild(window, "Plain*LBox")));

    EXPECT_EQ(Box()->CellRect({1, 1}).y, kit::kListRowHeight) << "row 1 begins below the titles";
    EXPECT_EQ(Box()->CellAt({10, 5}).row, 0) << "the title row";
    EXPECT_EQ(Box()->CellAt({10, kit::kListRowHeight + 5}).row, 1);
    // The rows in view are those below the titles (the list less its bar).
    int firstCol = 0, firstRow = 0, cols = 0, rows = 0;
    LBOX_QueryViewRange(list, firstCol, firstRow, cols, rows);
    EXPECT_EQ(rows, (200 - kit::kListRowHeight) / kit::kListRowHeight);
    LBOX_SetViewOrigin(list, 1000);
    EXPECT_EQ(LBOX_QueryViewOrigin(list), 40 - rows + 1) << "scrolled to the end, the last row is the last shown";

    // The title text is drawn: there is ink in the title cell of column 1.
    const kit::CairoSurface shown = Capture();
    EXPECT_LT(Darkest(shown, 4, 2, 60, kit::kListRowHeight - 4), 0x40);
}

TEST_F(ListTitleRowTest, AClickOnTheTitlesChoosesNothingAndOneBelowChoosesTheFirstRow) {
    kit::testing::Click(list, kittest::At(20, 6));
    kit::testing::Drain();
    EXPECT_TRUE(Clicked().empty()) << "the title row takes no clicks";
    LBOX_GoColRow(list, 1, 1);
    EXPECT_FALSE(LBOX_IsCurSelected(list));

    kit::testing::Click(list, kittest::At(20, kit::kListRowHeight + 6));
    kit::testing::Drain();
    ASSERT_EQ(Clicked().size(), 1u);
    EXPECT_EQ(Clicked()[0], (kit::Cell{1, 1}));
    EXPECT_TRUE(LBOX_IsCurSelected(list));
}

TEST_F(ListTitleRowTest, TheTitlesStayWhileTheRowsScrollAndMoveSidewaysWithTheColumns) {
    LBOX_GoColRow(list, 1, 1);
    LBOX_SetCurColWidth(list, 150);
    LBOX_GoColRow(list, 2, 1);
    LBOX_SetCurColWidth(list, 150);
    const kit::CairoSurface before = Capture();
    constexpr int kTitle = kit::kListRowHeight - 1;  // the border below is the list's own line
    LBOX_SetViewOrigin(list, 7);
    const kit::CairoSurface scrolled = Capture();
    EXPECT_EQ(Strip(scrolled, 1, 1, 250, kTitle), Strip(before, 1, 1, 250, kTitle)) << "the titles stayed";
    EXPECT_NE(Strip(scrolled, 1, kTitle + 2, 250, 60), Strip(before, 1, kTitle + 2, 250, 60)) << "the rows moved";

    // Sideways by 40 pixels: the titles of columns 2 and 3 come 40 pixels left.
    Box()->SetScrollX(40);
    const kit::CairoSurface sideways = Capture();
    EXPECT_EQ(Strip(sideways, 150 - 40 + 2, 1, 100, kTitle), Strip(before, 150 + 2, 1, 100, kTitle));
}

TEST_F(ListTitleRowTest, APictureTitleIsDrawnInTheMiddleOfItsCellAndTheProgramMayRenameTitles) {
    kit::Icon* icon = ICON_Create();
    icon->image.pixels = kit::CairoSurface(8, 8);
    icon->image.pixels.Fill(0xFFFF0000);
    LBOX_SetColTitleIcon(list, 2, icon);
    kit::Unref(icon);  // the list holds its own reference
    LBOX_SetColTitle(list, 1, "Layer");
    const kit::CairoSurface shown = Capture();
    const int width = Box()->ColumnWidth(1);
    // Column 2's title cell holds the red square in its middle, and no text.
    const int middleX = width + width / 2, middleY = kit::kListRowHeight / 2;
    EXPECT_EQ(shown.Pixel(middleX, middleY), 0xFFFF0000u);
    EXPECT_EQ(shown.Pixel(width + 3, middleY), shown.Pixel(width + 3, 2)) << "no text beside the picture";
    EXPECT_EQ(LBOX_GetColTitle(list, 1), "Layer");
    EXPECT_EQ(LBOX_GetColTitle(list, 2), "Units") << "a picture keeps the text it stands for";
}

TEST_F(ListTitleRowTest, AGreyRangeDrawsItsTextInItsGreyAndTheOtherRowsInTheTextColour) {
    kit::CellContext grey;
    grey.textGrey = 0x9000;
    LBOX_SetCellRangeCx(list, {1, 2}, {3, 2}, grey);
    const kit::CairoSurface shown = Capture();
    const int y1 = kit::kListRowHeight, y2 = 2 * kit::kListRowHeight;
    EXPECT_LT(Darkest(shown, 3, y1 + 1, 60, kit::kListRowHeight - 2), 0x30) << "row 1 is black";
    EXPECT_NEAR(Darkest(shown, 3, y2 + 1, 60, kit::kListRowHeight - 2), 0x90, 2) << "row 2 is grey";
}

}  // namespace
