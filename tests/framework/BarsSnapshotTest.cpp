// Pictures of tool bars, notebooks, list selections and charts, compared
// with stored PNGs.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "SnapshotSupport.h"
#include "WindowsTestSupport.h"
#include "framework/AListBox.h"
#include "framework/AOIChart.h"
#include "framework/AOINotebook.h"
#include "framework/AOIToolbar.h"
#include "framework/APictOIChartInformationRecord.h"
#include "kit/core/keys.h"
#include "kit/objects/wgt.h"
#include "kit/testing/Capture.h"
#include "kit/widgets/lbox.h"

namespace {

using kit::testing::Drain;
using snapshot_test::ExpectLikeStored;

using windows_test::PointerAt;

// Opens at most one window for a test and compares its picture with a stored one.
class BarsSnapshotTest : public windows_test::WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        kit::res::OpenLibrary("BarsTest", windows_test::DataPath("Bars.dat"));
    }
    void TearDown() override {
        // Still null if a test failed before opening its window. The window closes before the base
        // class takes its environment down.
        if (window != nullptr) window->Close(0);
        WindowsTest::TearDown();
    }
    // Draining at the end lets the pending drawing finish, so a picture taken next shows the
    // complete window.
    void Open(const std::string& name) {
        window = new AWindow(nullptr, nullptr, 0, "BarsTestMod", name);
        window->OpenWindow();
        window->Show();
        Drain();
    }
    // The new picture goes to the temporary directory under the same name as the stored one it is
    // compared with.
    void ExpectPicture(const std::string& name) {
        const std::string shot = testing::TempDir() + "/" + name;
        kit::testing::SaveWindowPng(window->GetKitWindow(), shot);
        ExpectLikeStored(shot, name);
    }
    // Gives null both for an unknown name and for a child of another class.
    template <class W>
    W* Child(const std::string& name) {
        return dynamic_cast<W*>(window->FindChild(name));
    }

    AWindow* window = nullptr;
};

TEST_F(BarsSnapshotTest, ToolbarWithAHiddenButton) {
    Open("wToolbar");
    auto* bar = Child<AOIToolbar>("TBar*Toolbar");
    bar->SetButtonState(102, 0, 1, 0);
    bar->SetButtonState(103, 1, 1, 1);
    // Separators are not adjusted by SetButtonState itself; this call follows once the states are
    // set.
    bar->UpdateSeparators();
    ExpectPicture("ToolbarHiddenButton.png");
}

// Pages count from 0, so index 1 is the second.
TEST_F(BarsSnapshotTest, NotebookSecondPage) {
    Open("wNotebook");
    Child<AOINotebook>("Pages*Notebook")->ActivatePage(1);
    ExpectPicture("NotebookSecondPage.png");
}

// A list of three columns that selects cells: Shift extends the rectangle
// from the anchor, and dragging below the list scrolls it.
class GridTest : public BarsSnapshotTest {
protected:
    void SetUp() override {
        BarsSnapshotTest::SetUp();
        // The window has to be open before the list can be found. If the list is missing, the
        // ASSERT below ends SetUp and the test body is not run.
        Open("wGrid");
        list = Child<AListBox>("Grid*ListBox");
        ASSERT_NE(list, nullptr);
        kitList = list->GetKitWidget();
        LBOX_SetSelFlags(kitList, kit::kSelMultiple | kit::kSelCells);
        for (int row = 1; row <= 12; ++row)
            for (int col = 1; col <= 3; ++col) {
                // The cell made current here is the one LBOX_CurQueryCell returns in the next
                // statement. Texts are the column's letter and the row number: column 2, row 4
                // reads "B4".
                LBOX_GoColRow(kitList, col, row);
                list->SetCurrentText(LBOX_CurQueryCell(kitList), std::string(1, static_cast<char>('A' + col - 1)) +
                                                                      std::to_string(row));
            }
    }
    // The middle of a cell (columns of 100 pixels, rows of 18).
    static kit::testing::Pointer Cell(int col, int row, int mods = 0) {
        // Columns and rows count from 1. Cell(2, 4) is at x 1 * 100 + 50 = 150 and y 3 * 18 + 9 =
        // 63.
        return PointerAt((col - 1) * 100 + 50, (row - 1) * kit::kListRowHeight + 9, mods);
    }
    // The four numbers are the first column, the first row, and how many further columns and rows
    // the selection spans. A single cell therefore ends in 0, 0.
    std::vector<int> Bounds() {
        std::vector<int> b(4);
        LBOX_SelQueryBounds(kitList, b[0], b[1], b[2], b[3]);
        return b;
    }

    AListBox* list = nullptr;
    kit::Widget* kitList = nullptr;
};

TEST_F(GridTest, ShiftSelectsARectangleOfCells) {
    kit::testing::Click(kitList, Cell(1, 2));
    kit::testing::Click(kitList, Cell(2, 4, kit::kModShift));
    Drain();
    // From (1, 2) to (2, 4) is one column and two rows further, hence 1, 2, 1, 2.
    EXPECT_EQ(Bounds(), (std::vector<int>{1, 2, 1, 2}));
    LBOX_GoColRow(kitList, 3, 3);
    // Column 3 lies outside the rectangle although row 3 is within its rows.
    EXPECT_FALSE(LBOX_IsCurSelected(kitList));
    ExpectPicture("ListRectangleSelection.png");

    kit::testing::Click(kitList, Cell(3, 1, kit::kModControl));
    Drain();
    // The bounds now enclose the rectangle and the new cell: columns 1 to 3 and rows 1 to 4, that
    // is 2 and 3 further. They say nothing about whether the cells between are selected.
    EXPECT_EQ(Bounds(), (std::vector<int>{1, 1, 2, 3})) << "Control keeps the rectangle and adds the cell";
}

TEST_F(GridTest, DraggingBelowTheListScrollsAndExtends) {
    kit::testing::Press(kitList, Cell(2, 1));
    // The drag starts in column 2 of the first row and then stays below the list. Repeated moves
    // there are what scrolls it, and x 150 keeps the selection in one column.
    for (int step = 0; step < 8; ++step) kit::testing::Move(kitList, PointerAt(150, 140 + step));
    kit::testing::Release(kitList, PointerAt(150, 147));
    Drain();
    EXPECT_GT(LBOX_QueryViewOrigin(kitList), 1);
    const std::vector<int> bounds = Bounds();
    EXPECT_EQ(bounds[0], 2);
    EXPECT_EQ(bounds[1], 1);
    EXPECT_EQ(bounds[2], 0);
    EXPECT_GT(bounds[3], 6) << "the selection follows the rows scrolled in";
    // 100 is far beyond the twelve rows, so the origin must be held at the end of the scroll
    // range.
    LBOX_SetViewOrigin(kitList, 100);
    EXPECT_EQ(LBOX_QueryViewOrigin(kitList), LBOX_QueryScrollRange(kitList)) << "no further than the last row allows";
}

// A test value function: three series of six points.
double Wave(std::intptr_t, std::int32_t series, std::int32_t point) {
    return 10.0 * series + 8.0 * std::sin(point * 0.9 + series);
}

// The parameter pairs the name of the stored picture with the number of the chart format.
class ChartSnapshotTest : public BarsSnapshotTest,
                          public testing::WithParamInterface<std::pair<const char*, int>> {};

TEST_P(ChartSnapshotTest, ChartOfTheValueFunction) {
    Open("wChart");
    auto* chart = Child<AOIChart>("Values*Chart");
    ASSERT_NE(chart, nullptr);
    chart->SetValueFunction(0, &Wave);
    APictOIChartInformationRecord record;
    record.format[0] = static_cast<std::int16_t>(GetParam().second);
    // The counts match the six column labels and three row labels added below, and with them the
    // range of points and series Wave is asked for.
    record.columnCount = 6;
    record.rowCount = 3;
    record.title = "Heads";
    record.xAxisLabel = "Month";
    record.yAxisLabel = "m";
    for (const char* label : {"Jan", "Feb", "Mar", "Apr", "May", "Jun"}) record.columnLabels.InsertAt(label);
    for (const char* label : {"Well 1", "Well 2", "Well 3"}) record.rowLabels.InsertAt(label);
    chart->ApplyInformation(record);
    ExpectPicture(std::string(GetParam().first) + ".png");
}

INSTANTIATE_TEST_SUITE_P(Charts, ChartSnapshotTest,
                         testing::Values(std::pair<const char*, int>{"ChartLine", 5},
                                         std::pair<const char*, int>{"ChartBar", 0}),
                         [](const testing::TestParamInfo<std::pair<const char*, int>>& info) {
                             // Names each test after its picture, so a failure shows which chart
                             // differs.
                             return std::string(info.param.first);
                         });

}  // namespace
