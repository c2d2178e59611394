// The data layer's values window on a real display: the real pointer drags
// a rectangle of cells over two parameter columns, and the chart page then
// draws those two columns as two series.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "document/layers/ALayerManager.h"
#include "framework/AOIChart.h"
#include "framework/AOINotebook.h"
#include "infolayers/ADataLayer.h"
#include "document/project/ADataValuesList.h"
#include "document/project/ADataValuesWindow.h"
#include "kit/objects/wgt.h"
#include "kit/widgets/chart.h"
#include "kit/widgets/lbox.h"
#include "tests/document/ProjectUnderXvfb.h"
#include "tests/support/ExpectedFiles.h"
#include "tests/support/RealPointer.h"

namespace {

class ValuesWindowUnderXvfb : public projecttest::ProjectUnderXvfb {
protected:
    const char* WhatIsTried() const override { return "dragging over the values window's cells"; }
    void SetUp() override {
        ProjectUnderXvfb::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so without
        // this check the code would go on without a usable display.
        if (IsSkipped() || HasFatalFailure()) return;
        if (!kit::testsupport::HaveProgram("xdotool")) {
            VELMO_SKIP_WITHOUT_TOOL() << "xdotool is not installed: " << WhatIsTried() << " is not tried";
        }
    }
    // The centre of a table cell in the list's coordinates.
    static kit::Point CellCentre(kit::Widget* list, std::int32_t row, std::int32_t column) {
        // ToKit turns the table's row and column into the list's own cell numbering, which
        // CellRect expects. The list must really be a ListBox, as the static_cast does not check
        // it.
        const ACell cell = ADataValuesList::ToKit(row, column);
        const kit::Rect box = static_cast<kit::ListBox*>(list)->CellRect(cell);
        // The sums are computed as int, and brace initialisation refuses to narrow them, hence the
        // casts to 16 bits.
        return kit::Point{static_cast<std::int16_t>(box.x + box.w / 2), static_cast<std::int16_t>(box.y + box.h / 2)};
    }
};

TEST_F(ValuesWindowUnderXvfb, DraggedCellsOfTwoColumnsBecomeTheChartsTwoSeries) {
    auto* layer = dynamic_cast<ADataLayer*>(document->GetLayerManager()->FindLayerByName("Data"));
    ASSERT_NE(layer, nullptr);
    // Four points with A = 1, 2, 3, 4 and B = 4, 3, 2, 1.
    const double xs[] = {0, 1}, ys[] = {0, 1}, a[] = {1, 2, 3, 4}, b[] = {4, 3, 2, 1};
    const double* values[] = {a, b};
    const std::vector<std::string> names{"A", "B"};
    // Two x and two y positions make the four points; values holds one array per parameter, in the
    // order of names.
    layer->SetGriddedData(ARealPoint(0.0, 0.0), 0.0, 2, 2, xs, ys, 2, &names, values);
    document->GetMainWindow()->Show();
    layer->DoMenuCommand(540);
    // The queued events must be handled before the window is looked up and again before the drag,
    // which needs the cells laid out on the screen.
    ProcessQueue();
    ADataValuesWindow* window = dynamic_cast<ADataValuesWindow*>(layer->ValuesWindowState(0).window);
    ASSERT_NE(window, nullptr);
    ProcessQueue();
    kit::Widget* list = window->GetTable()->GetKitWidget();
    // Table columns: 1 X, 2 Y, 3 A, 4 B; rows 1 to 4 the points.
    realpointer::DragAlong(list, {CellCentre(list, 1, 3), CellCentre(list, 3, 4), CellCentre(list, 4, 4)});
    ProcessQueue();
    auto* notebook = dynamic_cast<AOINotebook*>(window->FindChild(ADataValuesWindow::kNotebook));
    ASSERT_NE(notebook, nullptr);
    notebook->ActivatePage(ADataValuesWindow::kChartPage);
    ProcessQueue();

    std::vector<std::int32_t> series;
    for (std::int32_t s : window->GetSettings().GetSelectedSeries()) series.push_back(s);
    // Series and range count from 0 while the table counts from 1: columns 3 and 4 become series 2
    // and 3, rows 1 to 4 the range 0 to 3.
    EXPECT_EQ(series, (std::vector<std::int32_t>{2, 3})) << "the columns A and B";
    EXPECT_EQ(window->GetSettings().GetRangeFirst(), 0);
    EXPECT_EQ(window->GetSettings().GetRangeLast(), 3);
    AOIChart* chart = window->GetChart();
    ASSERT_NE(chart, nullptr);
    auto* drawn = static_cast<kit::Chart*>(chart->GetKitWidget());
    EXPECT_EQ(drawn->rows, 2) << "two series";
    EXPECT_EQ(drawn->columns, 4) << "four points each";
    std::vector<double> first, second;
    for (int p = 1; p <= 4; ++p) {
        // Value takes the series and then the point, both from 1.
        first.push_back(drawn->Value(1, p));
        second.push_back(drawn->Value(2, p));
    }
    EXPECT_EQ(first, (std::vector<double>{1, 2, 3, 4}));
    EXPECT_EQ(second, (std::vector<double>{4, 3, 2, 1}));
    kit::Point origin{};
    // Converts the chart's own (0, 0) to screen coordinates, because the picture is cut from a
    // shot of the whole screen; of the box only the size is used.
    WGT_ConvertWgtToAbs(chart->GetKitWidget(), origin);
    const kit::Rect box = WGT_GetBox(chart->GetKitWidget());
    const kit::CairoSurface shot =
        kit::testsupport::Crop(WholeScreen(), kit::Rect{origin.x, origin.y, box.w, box.h});
    testsupport::ExpectPictureLikeStored(shot, testsupport::DataPath("infolayers/snapshots/values-window-dragged-chart.png"));
    // With VELMO_TEST_SHOTS set to a directory, the whole screen is kept there for a person to
    // look at; the result of the test does not depend on it.
    if (const char* keep = std::getenv("VELMO_TEST_SHOTS")) WholeScreen().WritePng(std::string(keep) + "/values-window-drag.png");
    window->Close(0);
}

}  // namespace
