#include "picture/APictOIChart.h"

#include <memory>
#include <vector>

#include "document/layers/ALayer.h"
#include "framework/AOIChart.h"
#include "framework/APictOIChartInformationRecord.h"
#include "kit/objects/wgt.h"
#include "kit/widgets/chart.h"

namespace {

XSaveable* MakeChart() { return new APictOIChart; }

double ChartValueThunk(std::intptr_t data, std::int32_t series, std::int32_t point) {
    return reinterpret_cast<const APictOIChart*>(data)->ChartValue(series, point);
}
const int registered = RegisterStreamFactory(&MakeChart, AStreamTag("POIc"));

}  // namespace

APictOIChart::APictOIChart(ALayer* layer, const ARealRect& rect) : ARectangularPictObject(layer, rect) {
    (void)registered;
    kit::Widget* port = layer != nullptr ? layer->GetPort() : nullptr;
    if (port == nullptr) return;
    kit::Widget* chart = CHART_Create();
    fChart = new AOIChart;
    fChart->AttachKitWidget(layer->GetNextHandler(), layer, chart);
    PANEL_AddWgt(port, chart);
    ALocalRect pixels;
    layer->RealRectToScreen(rect, pixels);
    kit::Rect box;
    layer->LocalRectToPort(pixels, box);
    WGT_SetBox(chart, box);
}

APictOIChart::~APictOIChart() {
    if (fChart == nullptr) return;
    // The layer holds the chart among its views: it must not delete it again.
    if (AView* layer = fChart->GetSuperView()) layer->RemoveSubView(fChart);
    kit::Widget* chart = fChart->GetKitWidget();
    delete fChart;
    // The kit chart this object made goes from the layer's port with it.
    if (chart == nullptr) return;
    if (auto* port = dynamic_cast<kit::Panel*>(chart->parent)) {
        WGT_Inval(chart, nullptr);
        std::erase_if(port->children, [chart](const std::unique_ptr<kit::Widget>& child) { return child.get() == chart; });
    } else {
        WGT_Terminate(chart);
    }
}

void APictOIChart::ApplyChartSettings(const APictOIChartInformationRecord& record) {
    if (fChart == nullptr) return;
    fValues.assign(record.valueList.begin(), record.valueList.end());
    fPoints = record.columnCount;
    fChart->SetValueFunction(reinterpret_cast<std::intptr_t>(this), &ChartValueThunk);
    fChart->ApplyInformation(record);
}

double APictOIChart::ChartValue(std::int32_t series, std::int32_t point) const {
    if (series < 1 || point < 1 || point > fPoints) return 0.0;
    const auto at = static_cast<std::size_t>(series - 1) * static_cast<std::size_t>(fPoints) +
                    static_cast<std::size_t>(point - 1);
    return at < fValues.size() ? fValues[at] : 0.0;
}

void APictOIChart::ReadChartSettings(APictOIChartInformationRecord& record) {
    if (fChart != nullptr) fChart->ReadInformation(record);
}
