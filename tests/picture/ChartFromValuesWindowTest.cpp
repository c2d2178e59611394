// A values window's "Copy": its chart becomes a chart object of the
// project's "Maps" layer, centred in the view and as large as the window,
// with the window's chart settings.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "document/layers/ALayerManager.h"
#include "document/layers/AScaleManager.h"
#include "framework/AOIChart.h"
#include "infolayers/ADataLayer.h"
#include "document/project/ADataValuesList.h"
#include "document/project/ADataValuesWindow.h"
#include "kit/testing/testing.h"
#include "kit/widgets/chart.h"
#include "picture/APictLayer.h"
#include "picture/APictOIChart.h"
#include "tests/document/ProjectTestSupport.h"
#include "document/project/ALoomwrightWindow.h"
#include "kit/testing/Capture.h"
#include "tests/support/StoredSnapshots.h"

namespace {

using ChartFromValuesWindowTest = projecttest::ProjectTest;

// The values window of the data layer holding a parameter "A" of 1 to 4 on
// two columns (x 0 and 1) and two rows.
ADataValuesWindow* WindowOfFourValues(AMeshDocument* document, ADataLayer* data) {
    // One value per grid point, 2 times 2, so the table has rows 1 to 4. The array of pointers
    // holds one entry per parameter, here only "A", which appears in table column 3.
    const double xs[] = {0, 1}, ys[] = {0, 1}, a[] = {1, 2, 3, 4};
    const double* values[] = {a};
    const std::vector<std::string> names{"A"};
    data->SetGriddedData(ARealPoint(0.0, 0.0), 0.0, 2, 2, xs, ys, 1, &names, values);
    // The window is not deleted by the tests; each of them ends it with Close.
    auto* window = new ADataValuesWindow(document, nullptr, data, 4, 3, 0);
    window->SetUp("Data", "Values");
    return window;
}

TEST_F(ChartFromValuesWindowTest, CopyPutsTheChartOnTheFirstMapsLayer) {
    AMeshDocument* document = NewProject();
    auto* data = dynamic_cast<ADataLayer*>(document->GetLayerManager()->FindLayerByName("Data"));
    auto* maps = dynamic_cast<APictLayer*>(document->GetLayerManager()->FindLayerByName("Maps"));
    ASSERT_NE(data, nullptr);
    ASSERT_NE(maps, nullptr);
    ADataValuesWindow* window = WindowOfFourValues(document, data);
    // Cells are given as (column, row), so this selects column 3 from row 1 to row 4: the values
    // of "A", one series of four points.
    window->GetTable()->SelectRectangle(1, {3, 1}, {3, 4});
    window->GetSettings().GetChart().title = "Heads";
    // The new object is appended and indices start at 0, so the count before the copy is also the
    // index of the copied chart. This holds even if the layer already has objects.
    const std::int32_t before = maps->GetContainer().CountObjects();
    window->CopyChartToMaps(nullptr, 0);
    ASSERT_EQ(maps->GetContainer().CountObjects(), before + 1);
    auto* chart = dynamic_cast<APictOIChart*>(maps->GetContainer().GetObject(before));
    ASSERT_NE(chart, nullptr);
    ASSERT_NE(chart->GetChart(), nullptr);
    kit::Widget* widget = chart->GetChart()->GetKitWidget();
    EXPECT_EQ(CHART_GetLabel(widget), "Heads");
    EXPECT_EQ(CHART_GetNumRows(widget), 1) << "one series";
    EXPECT_EQ(CHART_GetNumColumns(widget), 4) << "four points";
    window->Close(0);
}

// Without a "Maps" layer the chart has nowhere to go: "Copy" says so and
// the project keeps its layers.
TEST_F(ChartFromValuesWindowTest, CopyWithoutAMapsLayerSaysSo) {
    // The data layer is fetched first and stays in the project; only "Maps" is removed. The layers
    // are counted after the removal, so a layer created by the copy would show up as a difference.
    AMeshDocument* document = NewProject();
    ALayerManager* manager = document->GetLayerManager();
    auto* data = dynamic_cast<ADataLayer*>(manager->FindLayerByName("Data"));
    ALayer* maps = manager->FindLayerByName("Maps");
    ASSERT_NE(data, nullptr);
    ASSERT_NE(maps, nullptr);
    manager->RemoveLayer(maps, "Maps", 1, 1);
    const std::int32_t layers = manager->CountLayers();
    ADataValuesWindow* window = WindowOfFourValues(document, data);
    window->GetTable()->SelectRectangle(1, {3, 1}, {3, 4});
    // Alerts are collected in a list that may already hold some, so the test asks for exactly one
    // more and then looks at the last.
    const std::size_t alerts = kit::testing::Alerts().size();
    window->CopyChartToMaps(nullptr, 0);
    ASSERT_EQ(kit::testing::Alerts().size(), alerts + 1);
    EXPECT_EQ(kit::testing::Alerts().back().text, "The project has no \"Maps\" layer to copy the chart into.");
    EXPECT_EQ(manager->CountLayers(), layers);
    window->Close(0);
}

// The copied chart draws the values the window charted, also once the
// window is gone: series by series, whether the series are columns or rows.
TEST_F(ChartFromValuesWindowTest, TheCopiedChartDrawsTheSeriesItWasCopiedWith) {
    // The same table read in both directions. Columns 1 to 3 over rows 1 to 4 give 3 series of 4
    // points when columns are series; rows 2 to 3 over columns 1 to 3 give 2 series of 3 points
    // when rows are.
    struct Case {
        const char* what;
        std::int32_t dataInColumns;
        ACell cornerA, cornerB;  // (column, row) of the table
        int series, points;
    };
    const Case cases[] = {
        {"columns X and A, rows 1-4", 1, {1, 1}, {3, 4}, 3, 4},
        {"rows 2-3, columns X to A", 0, {1, 2}, {3, 3}, 2, 3},
    };
    AMeshDocument* document = NewProject();
    auto* data = dynamic_cast<ADataLayer*>(document->GetLayerManager()->FindLayerByName("Data"));
    auto* maps = dynamic_cast<APictLayer*>(document->GetLayerManager()->FindLayerByName("Maps"));
    ASSERT_NE(data, nullptr);
    ASSERT_NE(maps, nullptr);
    // The x values 10 and 20 differ from all values of "A", so series that were swapped or mixed
    // up could not compare equal by chance.
    const double xs[] = {10, 20}, ys[] = {0, 1}, a[] = {1, 2, 3, 4};
    const double* values[] = {a};
    const std::vector<std::string> names{"A"};
    data->SetGriddedData(ARealPoint(0.0, 0.0), 0.0, 2, 2, xs, ys, 1, &names, values);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* window = new ADataValuesWindow(document, nullptr, data, 4, 3, 0);
        window->SetUp("Data", "Values");
        window->GetSettings().SetDataInColumns(c.dataInColumns);
        window->GetTable()->SelectRectangle(1, c.cornerA, c.cornerB);
        // Counted anew in each pass, because the chart copied in the pass before stays on the
        // layer.
        const std::int32_t before = maps->GetContainer().CountObjects();
        window->CopyChartToMaps(nullptr, 0);
        ASSERT_EQ(maps->GetContainer().CountObjects(), before + 1);
        // The window's own values have to be read before Close, after which the window must not be
        // used. Series and points are numbered from 1.
        std::vector<double> expected;
        double sum = 0.0;
        for (int s = 1; s <= c.series; ++s)
            for (int p = 1; p <= c.points; ++p) {
                expected.push_back(window->ChartValue(s, p));
                sum += std::abs(expected.back());
            }
        // If the window charted nothing but zeros, a copy without values would match as well; a
        // sum above 0 rules that out.
        ASSERT_GT(sum, 0.0) << "the window charts numbers";
        window->Close(0);
        // Looked up only after the window is closed, so the copy has to draw from values of its
        // own.
        auto* copy = dynamic_cast<APictOIChart*>(maps->GetContainer().GetObject(before));
        ASSERT_NE(copy, nullptr);
        ASSERT_NE(copy->GetChart(), nullptr);
        auto* chart = dynamic_cast<kit::Chart*>(copy->GetChart()->GetKitWidget());
        ASSERT_NE(chart, nullptr);
        ASSERT_EQ(chart->rows, c.series);
        ASSERT_EQ(chart->columns, c.points);
        std::vector<double> drawn;
        for (int s = 1; s <= c.series; ++s)
            for (int p = 1; p <= c.points; ++p) drawn.push_back(chart->Value(s, p));
        // Compares exactly, without a tolerance: the values are copied and not calculated again,
        // and the order is series by series in both lists.
        EXPECT_EQ(drawn, expected);
        // Asking for a series that does not exist gives 0, which also shows that no further values
        // were copied.
        EXPECT_EQ(chart->Value(c.series + 1, 1), 0.0) << "past the last series";
    }
}

// A project saved with a copied chart reopens with the chart drawing the
// series it was copied with: the chart object saves its settings, values
// included, and makes its chart again when the layer is bound.
TEST_F(ChartFromValuesWindowTest, AReopenedProjectShowsTheCopiedChartsSeries) {
    // The test copies a chart, notes what it draws, saves and reopens the project, and compares
    // the chart found there with the notes. The first project stays open throughout, since the
    // place of its chart is still needed for the comparison.
    AMeshDocument* document = NewProject();
    auto* data = dynamic_cast<ADataLayer*>(document->GetLayerManager()->FindLayerByName("Data"));
    auto* maps = dynamic_cast<APictLayer*>(document->GetLayerManager()->FindLayerByName("Maps"));
    ASSERT_NE(data, nullptr);
    ASSERT_NE(maps, nullptr);
    const double xs[] = {10, 20}, ys[] = {0, 1}, a[] = {1, 2, 3, 4};
    const double* values[] = {a};
    const std::vector<std::string> names{"A"};
    data->SetGriddedData(ARealPoint(0.0, 0.0), 0.0, 2, 2, xs, ys, 1, &names, values);
    auto* window = new ADataValuesWindow(document, nullptr, data, 4, 3, 0);
    window->SetUp("Data", "Values");
    window->GetTable()->SelectRectangle(1, {1, 1}, {3, 4});
    window->GetSettings().GetChart().title = "Heads";
    const std::int32_t before = maps->GetContainer().CountObjects();
    window->CopyChartToMaps(nullptr, 0);
    window->Close(0);
    ASSERT_EQ(maps->GetContainer().CountObjects(), before + 1);
    auto* copied = dynamic_cast<APictOIChart*>(maps->GetContainer().GetObject(before));
    ASSERT_NE(copied, nullptr);
    ASSERT_NE(copied->GetChart(), nullptr);
    auto* drawn = dynamic_cast<kit::Chart*>(copied->GetChart()->GetKitWidget());
    ASSERT_NE(drawn, nullptr);
    std::vector<double> series;
    for (int s = 1; s <= drawn->rows; ++s)
        for (int p = 1; p <= drawn->columns; ++p) series.push_back(drawn->Value(s, p));
    // Three columns by four rows give 12 values, whichever of the two directions forms the series.
    // This makes sure the later comparison is not between empty lists.
    ASSERT_EQ(series.size(), 12u);

    const std::vector<char> bytes = Save(*document);
    AMeshDocument* reopened = Open(bytes);
    ASSERT_NE(reopened, nullptr);
    auto* maps2 = dynamic_cast<APictLayer*>(reopened->GetLayerManager()->FindLayerByName("Maps"));
    ASSERT_NE(maps2, nullptr);
    // The same count as before saving means that no object was lost or doubled, so the chart is
    // found at the same index.
    ASSERT_EQ(maps2->GetContainer().CountObjects(), before + 1);
    auto* chart = dynamic_cast<APictOIChart*>(maps2->GetContainer().GetObject(before));
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->Rect(), copied->Rect());
    ASSERT_NE(chart->GetChart(), nullptr) << "the reopened chart is an empty frame";
    kit::Widget* widget = chart->GetChart()->GetKitWidget();
    EXPECT_EQ(CHART_GetLabel(widget), "Heads");
    auto* shown = dynamic_cast<kit::Chart*>(widget);
    ASSERT_NE(shown, nullptr);
    std::vector<double> reread;
    for (int s = 1; s <= shown->rows; ++s)
        for (int p = 1; p <= shown->columns; ++p) reread.push_back(shown->Value(s, p));
    EXPECT_EQ(reread, series);
    // Saved again, the project is the same.
    EXPECT_EQ(Save(*reopened), bytes);

    reopened->GetLayerManager()->SetCurrentLayer(maps2);
    reopened->GetMainWindow()->Show();
    // The whole chart in view, drawn at the zoom.
    const ARealRect place = chart->Rect();
    // Leaves a margin of 1 unit around the chart: the origin moves back by 1, and the size grows
    // by 2 to cover both sides.
    static_cast<AScaleManager*>(reopened->GetScaleManager())
        ->SetDrawingArea(ARealRect(place.x - 1.0, place.y - 1.0, place.width + 2.0, place.height + 2.0));
    reopened->ZoomToFit();
    while (AEvent* event = application->NextEvent()) application->ProcessEvent(event);
    // The pending events of the new zoom are handled first. Then the whole drawing is marked as
    // out of date and drawn again, so the picture taken next shows the final zoom and no leftovers
    // of an earlier one.
    reopened->GetLayerManager()->InvalidateDrawing();
    kit::testing::Drain();
    // The picture goes to the temporary folder of the tests; the stored one it is compared with is
    // only read by its path here.
    const std::string shot = testing::TempDir() + "reopened-chart.png";
    kit::testing::SaveWindowPng(reopened->GetMainWindow()->GetKitWindow(), shot);
    testsupport::ExpectLikeStored(shot, "picture/snapshots/ReopenedChart.png");
}

}  // namespace
