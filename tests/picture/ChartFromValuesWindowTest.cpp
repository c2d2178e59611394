// A values window's "Copy": its chart becomes a chart object of the
// project's "Maps" layer, centred in the view and as large as the window,
// with the window's chart settings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/layers/ALayerManager.h"
#include "framework/AOIChart.h"
#include "infolayers/ADataLayer.h"
#include "infolayers/ADataValuesList.h"
#include "infolayers/ADataValuesWindow.h"
#include "kit/testing/testing.h"
#include "kit/widgets/chart.h"
#include "picture/APictLayer.h"
#include "picture/APictOIChart.h"
#include "tests/document/ProjectTestSupport.h"

namespace {

using ChartFromValuesWindowTest = projecttest::ProjectTest;

TEST_F(ChartFromValuesWindowTest, CopyPutsTheChartOnTheFirstMapsLayer) {
    AMeshDocument* document = NewProject();
    auto* data = dynamic_cast<ADataLayer*>(document->GetLayerManager()->FindLayerByName("Data"));
    auto* maps = dynamic_cast<APictLayer*>(document->GetLayerManager()->FindLayerByName("Maps"));
    ASSERT_NE(data, nullptr);
    ASSERT_NE(maps, nullptr);
    const double xs[] = {0, 1}, ys[] = {0, 1}, a[] = {1, 2, 3, 4};
    const double* values[] = {a};
    const std::vector<std::string> names{"A"};
    data->SetGriddedData(ARealPoint(0.0, 0.0), 0.0, 2, 2, xs, ys, 1, &names, values);
    auto* window = new ADataValuesWindow(document, nullptr, data, 4, 3, 0);
    window->SetUp("Data", "Values");
    window->GetTable()->SelectRectangle(1, {3, 1}, {3, 4});
    window->GetSettings().GetChart().title = "Heads";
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

}  // namespace
