// The values window of a data layer: opening it from the menu (the cap, the
// title, only the visible cells asked for), the table's selection turned
// into chart settings and back, copying cells as text, the option pages,
// and the show protocol through a saved and reopened project.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "document/layers/ALayerManager.h"
#include "framework/AOINotebook.h"
#include "framework/SystemServices.h"
#include "infolayers/ADataLayer.h"
#include "document/project/ADataValuesList.h"
#include "document/project/ADataValuesWindow.h"
#include "kit/core/err.h"
#include "kit/core/keys.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"
#include "kit/testing/testing.h"
#include "kit/widgets/lbox.h"
#include "kit/testing/Capture.h"
#include "document/layers/XValuesTable.h"
#include "document/project/AValuesWindowState.h"
#include "tests/document/ProjectTestSupport.h"
#include "tests/kit/TempFolder.h"
#include "tests/support/StoredSnapshots.h"

namespace {

using C = ACell;  // {column, row} of the table

// A source that counts the cells it is asked for: "T<c>" titles, "R<r>" row
// titles, "<r>.<c>" data, and "abc" in row 1, column 1.
class CountingSource : public ALayer, public XValuesTable {
public:
    // The layer has no parent and no next handler; the counts given here are the data cells alone,
    // while row 0 and column 0 of the table are titles on top of them.
    CountingSource(ALayerManager* manager, std::int32_t rowCount, std::int32_t columnCount)
        : ALayer(nullptr, nullptr, ALocalPoint{}, "Data", manager), rows(rowCount), columns(columnCount) {}
    AValuesTable DescribeValuesTable(std::intptr_t) override { return {.rows = rows, .columns = columns}; }
    // One state serves whatever table number is passed, so a source can stand behind a single
    // window at a time.
    AValuesWindowState& ValuesWindowState(std::intptr_t) override { return state; }
    void GetValuesCellText(std::string& out, std::intptr_t, std::int32_t row, std::int32_t column) override {
        // Counted before the kind of cell is decided, so title cells add to the total as well as
        // data cells.
        ++calls;
        // The title row is tested first, so the corner cell (0, 0) reads "T0" and not "R0".
        if (row == 0) {
            out = "T" + std::to_string(column);
        } else if (column == 0) {
            out = "R" + std::to_string(row);
        } else if (row == 1 && column == 1) {
            out = "abc";
        } else {
            // Row before column: row 3, column 2 gives "3.2". The text is a number that can be
            // parsed back, which the chart value test relies on.
            out = std::to_string(row) + "." + std::to_string(column);
        }
    }
    int calls = 0;
    std::int32_t rows;
    std::int32_t columns;
    AValuesWindowState state;
};

// The helpers share one pattern: Grid gives the layer data, OpenWindow shows the window by the
// menu, and TurnTo changes the page. Turning the page is what moves selections and field texts
// into the window's settings, so tests turn away from a page before they read what was entered
// there.
class DataValuesWindowTest : public projecttest::ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        document = NewProject();
        // The layer comes with the new project and is looked up, not added. If it is missing or of
        // another type, the fatal assertion keeps the test body from running with a null layer.
        layer = dynamic_cast<ADataLayer*>(document->GetLayerManager()->FindLayerByName("Data"));
        ASSERT_NE(layer, nullptr);
    }
    // A grid of columns x rows points with the parameters "A" (the point's
    // index) and "B" (ten times it).
    void Grid(int columns, int rows) {
        std::vector<double> xs(static_cast<std::size_t>(columns)), ys(static_cast<std::size_t>(rows));
        for (int i = 0; i < columns; ++i) xs[static_cast<std::size_t>(i)] = i;
        for (int i = 0; i < rows; ++i) ys[static_cast<std::size_t>(i)] = i;
        // The first axis runs fastest: with Grid(2, 2) the points are (0,0), (1,0), (0,1), (1,1),
        // and their "A" values are 0, 1, 2, 3. Table row r therefore shows point r - 1.
        const std::size_t count = xs.size() * ys.size();
        a.assign(count, 0.0);
        b.assign(count, 0.0);
        for (std::size_t i = 0; i < count; ++i) {
            a[i] = static_cast<double>(i);
            b[i] = 10.0 * static_cast<double>(i);
        }
        // One array for each name, in the order of the names; the 2 in the call below must match
        // both lists.
        const double* values[] = {a.data(), b.data()};
        const std::vector<std::string> names{"A", "B"};
        layer->SetGriddedData(ARealPoint(0.0, 0.0), 0.0, columns, rows, xs.data(), ys.data(), 2, &names, values);
    }
    // Empties the kit's queue, then the application's, then the kit's again, because handling an
    // application event can leave new kit work such as drawing.
    void RunQueue() {
        kit::testing::Drain();
        while (AEvent* event = application->NextEvent()) application->ProcessEvent(event);
        kit::testing::Drain();
    }
    ADataValuesWindow* OpenWindow(ADataLayer* on = nullptr) {
        on = on != nullptr ? on : layer;
        // 540 is the layer's menu command that shows the values window. The window is there only
        // after the queue has run, so it is read from the layer's state afterwards. A null state
        // pointer passes through the cast as null, which callers test for.
        on->DoMenuCommand(540);
        RunQueue();
        return dynamic_cast<ADataValuesWindow*>(on->ValuesWindowState(0).window);
    }
    // Returns void because the fatal assertions need it. A failed assertion leaves only this
    // helper, and the calling test goes on.
    static void TurnTo(ADataValuesWindow& window, int page) {
        auto* notebook = dynamic_cast<AOINotebook*>(window.FindChild(ADataValuesWindow::kNotebook));
        ASSERT_NE(notebook, nullptr);
        notebook->ActivatePage(page);
        kit::testing::Drain();
        // Confirms that the notebook's page and the window's own idea of the page agree before a
        // caller reads settings.
        ASSERT_EQ(window.GetCurrentPage(), page);
    }
    static std::vector<std::int32_t> Series(ADataValuesWindow& window) {
        std::vector<std::int32_t> series;
        for (std::int32_t s : window.GetSettings().GetSelectedSeries()) series.push_back(s);
        return series;
    }
    // Takes row before column, the reverse of the {column, row} cells given to SelectRectangle. It
    // moves the list's current cell to ask about it, but leaves the selection as it is for the
    // next question.
    static bool Selected(ADataValuesWindow& window, int row, int column) {
        kit::Widget* list = window.GetTable()->GetKitWidget();
        LBOX_GoCell(list, ADataValuesList::ToKit(row, column));
        return LBOX_IsCurSelected(list);
    }

    AMeshDocument* document = nullptr;
    ADataLayer* layer = nullptr;
    std::vector<double> a, b;
};

TEST_F(DataValuesWindowTest, ALayerOfAHundredThousandPointsOpensWholeAndScrollsToItsLastRow) {
    // 400 x 250 gives 100000 points, one data row for each.
    Grid(400, 250);
    ADataValuesWindow* window = OpenWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(kit::testing::Alerts().empty()) << "every point has its row";
    EXPECT_EQ(window->GetRowCount(), 100000);
    // The four data columns are X, Y, A and B. The list itself has five, as the row titles take
    // one more.
    EXPECT_EQ(window->GetColumnCount(), 4);
    kit::Widget* list = window->GetTable()->GetKitWidget();
    EXPECT_EQ(LBOX_GetUsedRows(list), 100001) << "the title row on top of the data rows";
    EXPECT_EQ(LBOX_GetUsedCols(list), 5);
    EXPECT_EQ(WIN_GetLabel(window->GetKitWindow()), document->GetName() + ": Data Layer");
    EXPECT_EQ(window->CellText(100000, 0), "100000");
    // Column 3 is "A", the point's index from 0, so data row 100000 holds 99999. The cell text
    // ends in a point because the value is a real number.
    EXPECT_EQ(window->CellText(100000, 3), "99999.");
    EXPECT_EQ(window->CellText(0, 3), "A");
    EXPECT_EQ(document->GetLayerManager()->FindLayerByName("Data"), layer);

    // Scrolled to the end, the window shows the last points.
    WIN_ConfigureAbsFrame(window->GetKitWindow(), 0, 0, 600, 440);
    // An origin far beyond the last row is cut to the end of the scroll range, so the test need
    // not know how many rows fit in the window.
    LBOX_SetViewOrigin(list, 1 << 30);
    EXPECT_EQ(LBOX_QueryViewOrigin(list), LBOX_QueryScrollRange(list));
    int firstCol = 0, firstRow = 0, cols = 0, rows = 0;
    LBOX_QueryViewRange(list, firstCol, firstRow, cols, rows);
    // The kit counts rows from 1 with the title row as the first, so data row 100000 is kit row
    // 100001. First row plus row count is one past the last, hence the - 1.
    EXPECT_EQ(firstRow + rows - 1, 100001) << "the last row is the last shown";
    WGT_Inval(window->GetKitWidget(), nullptr);
    kit::testing::Drain();
    const std::string shot = testing::TempDir() + "values-window-last-rows.png";
    kit::testing::SaveWindowPng(window->GetKitWindow(), shot);
    testsupport::ExpectLikeStored(shot, "infolayers/values-window-last-rows.png");
}

TEST_F(DataValuesWindowTest, OnlyTheCellsInViewAreAskedForWhateverTheRows) {
    // 40000 x 20 is 800000 data cells, so a limit of 1000 calls tells drawing the view clearly
    // apart from filling the table.
    CountingSource source(document->GetLayerManager(), 40000, 20);
    // The source is passed twice, once as the layer and once as the table that supplies the cells.
    auto* window = new ADataValuesWindow(document, nullptr, &source, 40000, 20, 0, &source);
    window->SetUp("Data", "Counting");
    window->Show();
    kit::testing::Drain();
    EXPECT_EQ(window->GetRowCount(), 40000);
    const int opening = source.calls;
    EXPECT_GT(opening, 0) << "the visible cells are drawn";
    EXPECT_LT(opening, 1000) << "no fill up front";
    // Scrolling to the end asks for the last rows only.
    kit::Widget* list = window->GetTable()->GetKitWidget();
    // Invalidating and draining force the redraw at the new origin, so its calls are in the total
    // before the difference is taken.
    LBOX_SetViewOrigin(list, 40001);
    WGT_Inval(list, nullptr);
    kit::testing::Drain();
    EXPECT_LT(source.calls - opening, 1000);
    // The source is a local of this test and the window holds on to it, so the window is closed
    // before the source goes out of scope.
    window->Close(0);
}

TEST_F(DataValuesWindowTest, TheSelectionBecomesTheChartRangeAndSeriesAndComesBack) {
    Grid(4, 3);
    ADataValuesWindow* window = OpenWindow();
    ASSERT_NE(window, nullptr);
    ADataValuesList* table = window->GetTable();
    struct Case {
        const char* what;
        int dataInColumns;
        bool select;
        int first, last;
        std::vector<std::int32_t> series;
    };
    // Table cells count from 1 and the settings from 0. Rows 2 to 4 and columns 2 to 3 become
    // range 1 to 3 with series 1, 2 when the data is in columns; in rows the two swap, giving
    // range 1 to 2 with series 1, 2, 3. With nothing selected the range is 0 to 0 and the series
    // are empty.
    const Case cases[] = {
        {"data in columns", 1, true, 1, 3, {1, 2}},
        {"data in rows", 0, true, 1, 2, {1, 2, 3}},
        {"nothing selected", 1, false, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TurnTo(*window, ADataValuesWindow::kValuesPage);
        // Must be set before the page is turned, since turning reads the selection by this
        // direction.
        window->GetSettings().SetDataInColumns(c.dataInColumns);
        LBOX_AllUnselect(table->GetKitWidget());
        // Data rows 2 to 4 in data columns 2 and 3.
        if (c.select) table->SelectRectangle(1, C{2, 2}, C{3, 4});
        // Leaving the values page turns the selected cells into the range and the series.
        TurnTo(*window, ADataValuesWindow::kAxesPage);
        EXPECT_EQ(window->GetSettings().GetRangeFirst(), c.first);
        EXPECT_EQ(window->GetSettings().GetRangeLast(), c.last);
        EXPECT_EQ(Series(*window), c.series);
        // Coming back selects the cells of the range in the series again.
        LBOX_AllUnselect(table->GetKitWidget());
        // The list was emptied just before, so whatever is selected now can only have come from
        // the settings.
        TurnTo(*window, ADataValuesWindow::kValuesPage);
        // The scan takes in the title row and column and one row below the rectangle, so a
        // selection that grew past its edges is caught as well as one that is too small.
        for (int row = 0; row <= 5; ++row)
            for (int column = 0; column <= 4; ++column) {
                const bool inside = c.select && row >= 2 && row <= 4 && column >= 2 && column <= 3;
                EXPECT_EQ(Selected(*window, row, column), inside) << row << "," << column;
            }
    }
}

TEST_F(DataValuesWindowTest, ATitleCellCountsOnlyAsTheFirstSelectedCell) {
    Grid(4, 3);
    ADataValuesWindow* window = OpenWindow();
    ASSERT_NE(window, nullptr);
    // Row 0 (the column titles) first, then data cells: the title row sets
    // the range's start.
    window->GetTable()->SelectRectangle(1, C{2, 0}, C{2, 0});
    // The second call adds to the first selection, as both columns turn up in the series below.
    window->GetTable()->SelectRectangle(1, C{3, 0}, C{3, 2});
    TurnTo(*window, ADataValuesWindow::kSeriesPage);
    // Row 0 less one gives -1, the title row as start; the last row, 2, gives 1. Columns 2 and 3
    // become series 1 and 2.
    EXPECT_EQ(window->GetSettings().GetRangeFirst(), -1);
    EXPECT_EQ(window->GetSettings().GetRangeLast(), 1);
    EXPECT_EQ(Series(*window), (std::vector<std::int32_t>{1, 2}));
}

TEST_F(DataValuesWindowTest, CopyPutsTheSelectedRectangleOrTheWholeTableAsTabText) {
    Grid(2, 2);
    ADataValuesWindow* window = OpenWindow();
    ASSERT_NE(window, nullptr);
    ADataValuesList* table = window->GetTable();
    // The first data cell is the X of point 0. A single cell still ends with a newline.
    table->SelectRectangle(1, C{1, 1}, C{1, 1});
    table->CopySelection(1);
    EXPECT_EQ(GetClipboardText(), window->CellText(1, 1) + "\n");
    EXPECT_EQ(GetClipboardText(), "0.\n");

    // Two cells apart: their bounding box, row by row.
    LBOX_AllUnselect(table->GetKitWidget());
    // Column A of the first point and column B of the second span columns 3 to 4 and rows 1 to 2,
    // so the copy also holds the two cells that were not selected.
    table->SelectRectangle(1, C{3, 1}, C{3, 1});
    table->SelectRectangle(1, C{4, 2}, C{4, 2});
    table->CopySelection(1);
    EXPECT_EQ(GetClipboardText(), "0.\t0.\n1.\t10.\n");

    // Everything: from the title row, without the row titles.
    table->CopySelection(0);
    EXPECT_EQ(GetClipboardText(), "X\tY\tA\tB\n0.\t0.\t0.\t0.\n1.\t0.\t1.\t10.\n0.\t1.\t2.\t20.\n1.\t1.\t3.\t30.\n");

    // Nothing selected: a beep and the clipboard as it was.
    LBOX_AllUnselect(table->GetKitWidget());
    // Beeps add up over the test, so the count is taken before the call and compared with one
    // more.
    const int beeps = kit::testing::Beeps();
    table->CopySelection(1);
    EXPECT_EQ(kit::testing::Beeps(), beeps + 1);
    EXPECT_EQ(GetClipboardText(), "X\tY\tA\tB\n0.\t0.\t0.\t0.\n1.\t0.\t1.\t10.\n0.\t1.\t2.\t20.\n1.\t1.\t3.\t30.\n");
}

TEST_F(DataValuesWindowTest, TheTableKeysCopySelectAllAndBeepForChanges) {
    Grid(2, 2);
    ADataValuesWindow* window = OpenWindow();
    ASSERT_NE(window, nullptr);
    kit::Widget* list = window->GetTable()->GetKitWidget();
    // Column 3, row 2 is "A" of the second point, the value 1.
    window->GetTable()->SelectRectangle(1, C{3, 2}, C{3, 2});
    kit::testing::Key(list, kit::kKeyChar, 'c', kit::kModControl);
    kit::testing::Drain();
    EXPECT_EQ(GetClipboardText(), "1.\n");
    // Paste and cut would change the table. The clipboard must still hold the earlier copy after
    // either, so a cut may not copy on its way to the beep.
    for (const int ch : {'v', 'x'}) {
        const int beeps = kit::testing::Beeps();
        kit::testing::Key(list, kit::kKeyChar, ch, kit::kModControl);
        kit::testing::Drain();
        EXPECT_EQ(kit::testing::Beeps(), beeps + 1) << static_cast<char>(ch);
        EXPECT_EQ(GetClipboardText(), "1.\n") << "the table is never changed";
    }
    kit::testing::Key(list, kit::kKeyChar, 'a', kit::kModControl);
    kit::testing::Drain();
    // The two opposite corners stand for the whole table: the title corner, and row 4, column 4,
    // the last cell of four points with four columns.
    EXPECT_TRUE(Selected(*window, 0, 0));
    EXPECT_TRUE(Selected(*window, 4, 4));
}

TEST_F(DataValuesWindowTest, ChartValuesAreTheNumbersTheCellsBeginWith) {
    CountingSource source(document->GetLayerManager(), 5, 3);
    auto* window = new ADataValuesWindow(document, nullptr, &source, 5, 3, 0, &source);
    window->SetUp("Data", "Counting");
    // Columns 1 and 2 are the series and rows 1 to 3 the points. The selection is taken when the
    // page is turned to the chart.
    window->GetTable()->SelectRectangle(1, C{1, 1}, C{2, 3});
    TurnTo(*window, ADataValuesWindow::kChartPage);
    EXPECT_EQ(window->ChartValue(1, 1), 0.0) << "\"abc\" is charted as 0";
    // The arguments are series and point, both from 1. Series 1, point 2 is the cell in row 2,
    // column 1, with the text "2.1"; series 2, point 3 is "3.2".
    EXPECT_EQ(window->ChartValue(1, 2), 2.1);
    EXPECT_EQ(window->ChartValue(2, 3), 3.2);
    EXPECT_EQ(window->ChartValue(3, 1), 0.0) << "no third series";
    // The chart's labels: the series' and the points' titles.
    const APictOIChartInformationRecord& chart = window->GetSettings().GetChart();
    // Chart rows are series and chart columns are points, turned round from the table. The labels
    // count from 0, so rowLabels[1] is the title of table column 2 and columnLabels[2] the title
    // of table row 3.
    EXPECT_EQ(chart.rowCount, 2);
    EXPECT_EQ(chart.columnCount, 3);
    EXPECT_EQ(chart.rowLabels[1], "T2");
    EXPECT_EQ(chart.columnLabels[2], "R3");
    window->Close(0);
}

TEST_F(DataValuesWindowTest, OverlapAndSpacingAreTakenOnlyWithinTheirRanges) {
    Grid(2, 2);
    ADataValuesWindow* window = OpenWindow();
    ASSERT_NE(window, nullptr);
    struct Case {
        const char* field;
        const char* text;
        int index;
        int expected;
    };
    // The order matters, as a refused value leaves the one before it. Overlap 101 and -101 both
    // keep the 100 taken earlier, and Spacing 100 and -1 keep the 99. The limits themselves are
    // accepted: -100 and 100, 0 and 99.
    const Case cases[] = {
        {"Overlap", "-100", 3, -100}, {"Overlap", "100", 3, 100}, {"Overlap", "101", 3, 100},
        {"Overlap", "-101", 3, 100},  {"Spacing", "0", 2, 0},     {"Spacing", "99", 2, 99},
        {"Spacing", "100", 2, 99},    {"Spacing", "-1", 2, 99},
    };
    for (const Case& c : cases) {
        TurnTo(*window, ADataValuesWindow::kSeriesPage);
        window->SetFieldText(c.field, c.text);
        // The field is read when its page is left, so the format is checked only after this turn.
        TurnTo(*window, ADataValuesWindow::kAxesPage);
        EXPECT_EQ(window->GetSettings().GetChart().format[static_cast<std::size_t>(c.index)], c.expected)
            << c.field << " " << c.text;
    }
}

TEST_F(DataValuesWindowTest, EachAxisButtonSetsItsFlagAndEnablesItsField) {
    Grid(2, 2);
    ADataValuesWindow* window = OpenWindow();
    ASSERT_NE(window, nullptr);
    struct Case {
        const char* button;
        int page;
        std::int32_t bit;
    };
    // Page 1 is the series page and page 2 the axes page; the bit is the button's flag in the
    // chart's options.
    const Case cases[] = {{"xLog", 2, 0x2000},   {"yLog", 2, 0x1000},   {"xRange", 2, 0x8000}, {"yRange", 2, 0x4000},
                          {"xCross", 2, 0x20000}, {"yCross", 2, 0x10000}, {"Overlay", 1, 0x20}};
    for (const Case& c : cases) {
        // On first, then off, so that both setting and clearing the flag are seen. It also leaves
        // the buttons off for the steps that follow.
        for (const int on : {1, 0}) {
            TurnTo(*window, c.page);
            window->SetButtonSelected(c.button, on);
            TurnTo(*window, ADataValuesWindow::kTitlesPage);
            EXPECT_EQ((window->GetSettings().GetChart().options & c.bit) != 0, on != 0) << c.button << " " << on;
        }
    }
    // A crossing or range field follows its button.
    TurnTo(*window, ADataValuesWindow::kAxesPage);
    for (const auto& [button, dependent] : {std::pair{"xCross*TButton", "xCross*TField"}, std::pair{"yRange*TButton", "yRange*Panel"}}) {
        kit::Widget* field = window->FindChild(dependent)->GetKitWidget();
        EXPECT_FALSE(WGT_IsEnabled(field)) << dependent;
        // A click on the widget goes through the button's own handling, where the loop above set
        // the state by a call. The dependent field has to follow at once, without a page turn.
        kit::testing::Click(window->FindChild(button)->GetKitWidget());
        kit::testing::Drain();
        EXPECT_TRUE(WGT_IsEnabled(field)) << dependent;
    }
    // A crossing value is taken only while its button is on.
    window->SetFieldText("xCross", "7.5");
    // yCross was never clicked, so its button is off and the text "3" is not taken: bounds[1][2]
    // stays 0. xCross was switched on in the loop, so its 7.5 arrives in bounds[0][2].
    window->SetFieldText("yCross", "3");
    TurnTo(*window, ADataValuesWindow::kTitlesPage);
    EXPECT_EQ(window->GetSettings().GetChart().bounds[0][2], 7.5);
    EXPECT_EQ(window->GetSettings().GetChart().bounds[1][2], 0.0);
}

TEST_F(DataValuesWindowTest, ASecondShowOnlyFrontsTheWindowAndALayerWithoutDataOpensNone) {
    // Grid has not been called yet, so the layer has no data when the menu command runs.
    ADataValuesWindow* none = OpenWindow();
    EXPECT_EQ(none, nullptr) << "a layer without a container shows nothing";
    Grid(2, 2);
    ADataValuesWindow* window = OpenWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(layer->ValuesWindowState(0).open, 1);
    // The same pointer alone would not show that no second window was made, so the document's
    // windows are counted as well.
    const int windows = document->CountWindows();
    EXPECT_EQ(OpenWindow(), window);
    EXPECT_EQ(document->CountWindows(), windows);
    window->CloseRequest(0);
    // The state is checked after the queue has run, when the close has gone through; both the
    // pointer and the open flag must be reset, or the next show would meet a window that is gone.
    RunQueue();
    EXPECT_EQ(layer->ValuesWindowState(0).window, nullptr);
    EXPECT_EQ(layer->ValuesWindowState(0).open, 0);
}

TEST_F(DataValuesWindowTest, AProjectSavedWithTheWindowOpenReopensItAtItsFrameAndPage) {
    Grid(3, 3);
    ADataValuesWindow* window = OpenWindow();
    ASSERT_NE(window, nullptr);
    WIN_ConfigureAbsFrame(window->GetKitWindow(), 40, 60, 500, 380);
    // Rows 2 to 5 and columns 3 to 4 are stored as range 1 to 4 with series 2 and 3, the numbers
    // expected after reopening.
    window->GetTable()->SelectRectangle(1, C{3, 2}, C{4, 5});
    TurnTo(*window, ADataValuesWindow::kTitlesPage);
    window->SetFieldText("Title", "Heads");
    // Turning away from the titles page takes the title into the settings, and leaves the axes
    // page as the one to be saved as current.
    TurnTo(*window, ADataValuesWindow::kAxesPage);
    const std::vector<char> bytes = Save(*document);

    AMeshDocument* reopened = Open(bytes);
    ASSERT_NE(reopened, nullptr);
    // The window is looked for in the reopened layer's state only after the queued events have
    // been handled.
    RunQueue();
    auto* read = dynamic_cast<ADataLayer*>(reopened->GetLayerManager()->FindLayerByName("Data"));
    ASSERT_NE(read, nullptr);
    ADataValuesWindow* again = dynamic_cast<ADataValuesWindow*>(read->ValuesWindowState(0).window);
    ASSERT_NE(again, nullptr) << "the window reopened";
    EXPECT_EQ(again->GetCurrentPage(), ADataValuesWindow::kAxesPage);
    const kit::Rect frame = WIN_QueryAbsFrame(again->GetKitWindow());
    EXPECT_EQ((std::vector<int>{frame.x, frame.y, frame.w, frame.h}), (std::vector<int>{40, 60, 500, 380}));
    EXPECT_EQ(again->GetSettings().GetChart().title, "Heads");
    EXPECT_EQ(again->GetSettings().GetRangeFirst(), 1);
    EXPECT_EQ(again->GetSettings().GetRangeLast(), 4);
    EXPECT_EQ(Series(*again), (std::vector<std::int32_t>{2, 3}));
    TurnTo(*again, ADataValuesWindow::kValuesPage);
    // Row 5, column 4 is the far corner of the old selection and row 1 lies just above it: the
    // cells are selected again from the saved range and series.
    EXPECT_TRUE(Selected(*again, 5, 4));
    EXPECT_FALSE(Selected(*again, 1, 4));
}

// Print writes the chart page's chart through the print dialog; a print
// that cannot write its file is told once, and the window stays open.
TEST_F(DataValuesWindowTest, PrintWritesTheChartAndAFailedPrintIsToldOnceWithTheWindowOpen) {
    Grid(2, 2);
    ADataValuesWindow* window = OpenWindow();
    ASSERT_NE(window, nullptr);
    window->GetTable()->SelectRectangle(1, C{3, 1}, C{4, 4});
    TurnTo(*window, ADataValuesWindow::kChartPage);
    kittest::TempFolder folder;
    struct Case {
        const char* what;
        std::string path;
        std::int64_t failAfter;
        bool written;
    };
    // -1 lets the writes through, so the missing folder fails on its path alone, while the last
    // case has a good path and fails during writing.
    const Case cases[] = {
        {"a file that can be written", folder / "chart.pdf", -1, true},
        {"a missing folder", folder / "missing/chart.pdf", -1, false},
        {"a write failing midway", folder / "broken.pdf", 200, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kit::testing::FailPrintWritesAfter(c.failAfter);
        // The answer to the file dialog is set before printing, as PrintChart asks for the file
        // while it runs.
        kit::testing::AnswerFile(c.path);
        const std::size_t alerts = kit::testing::Alerts().size();
        window->PrintChart(nullptr, 0);
        // Reset at once, so that the limit of one case cannot reach into the next or into a later
        // test.
        kit::testing::FailPrintWritesAfter(-1);
        EXPECT_EQ(kit::testing::Alerts().size(), alerts + (c.written ? 0 : 1)) << "a failure is told once";
        // Starts as four zero bytes. If the file cannot be opened the read leaves them alone, so
        // the comparison with the PDF signature is false for a missing file too.
        std::string head(4, '\0');
        std::ifstream(c.path, std::ios::binary).read(head.data(), 4);
        EXPECT_EQ(head == "%PDF", c.written);
        EXPECT_FALSE(ERR_InError()) << "no error stays pending";
        EXPECT_EQ(layer->ValuesWindowState(0).window, window) << "the window stays open";
        EXPECT_TRUE(WGT_IsShown(window->GetKitWindow()));
    }
}

TEST_F(DataValuesWindowTest, EachPageLooksAsStored) {
    Grid(4, 3);
    ADataValuesWindow* window = OpenWindow();
    ASSERT_NE(window, nullptr);
    // A fixed frame keeps the size of the pictures equal to the stored ones.
    WIN_ConfigureAbsFrame(window->GetKitWindow(), 0, 0, 600, 440);
    // Series A and B over the first six of the twelve points.
    window->GetTable()->SelectRectangle(1, C{3, 1}, C{4, 6});
    const char* const pages[] = {"values", "series", "axes", "titles", "chart"};
    // The names above follow the page numbers 0 to 4. Starting on the values page matters: the
    // later pages show the selection that is taken when that page is left.
    for (int page = 0; page < 5; ++page) {
        TurnTo(*window, page);
        WGT_Inval(window->GetKitWidget(), nullptr);
        kit::testing::Drain();
        const std::string shot = testing::TempDir() + "values-window-" + pages[page] + ".png";
        kit::testing::SaveWindowPng(window->GetKitWindow(), shot);
        testsupport::ExpectLikeStored(shot, std::string("infolayers/values-window-") + pages[page] + ".png");
    }
}

}  // namespace
