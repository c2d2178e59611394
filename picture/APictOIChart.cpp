#include "picture/APictOIChart.h"

#include "document/layers/ALayer.h"
#include "framework/AOIChart.h"
#include "kit/objects/wgt.h"
#include "kit/widgets/chart.h"

namespace {

XSaveable* MakeChart() { return new APictOIChart; }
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

APictOIChart::~APictOIChart() { delete fChart; }

void APictOIChart::ApplyChartSettings(const APictOIChartInformationRecord& record) {
    if (fChart != nullptr) fChart->ApplyInformation(record);
}

void APictOIChart::ReadChartSettings(APictOIChartInformationRecord& record) {
    if (fChart != nullptr) fChart->ReadInformation(record);
}
