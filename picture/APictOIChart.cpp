/*
 * Places a kit chart over a rectangle of a layer and saves its settings with the picture. The
 * widget takes one of two routes: a child of a panel port, boxed over the rectangle when it is
 * made, or a widget without a parent that Draw paints on each pass. ApplyChartSettings keeps a
 * copy of the record and gives the chart a callback that ends in ChartValue. An object read from a
 * stream has settings but no widget until AttachToLayer supplies the layer.
 */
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

// The data word is the object's own address, as ApplyChartSettings passes it, so the callback may
// run only while the object lives.
double ChartValueThunk(std::intptr_t data, std::int32_t series, std::int32_t point) {
    return reinterpret_cast<const APictOIChart*>(data)->ChartValue(series, point);
}
const int registered = RegisterStreamFactory(&MakeChart, AStreamTag("POIc"));

}  // namespace

APictOIChart::APictOIChart() { (void)registered; }

APictOIChart::APictOIChart(ALayer* layer, const ARealRect& rect) : ARectangularPictObject(layer, rect) {
    (void)registered;
    MakeChartWidget(layer);
}

void APictOIChart::MakeChartWidget(ALayer* layer) {
    kit::Widget* port = layer != nullptr ? layer->GetPort() : nullptr;
    if (port == nullptr) return;
    kit::Widget* chart = CHART_Create();
    fChart = new AOIChart;
    fChart->AttachKitWidget(layer->GetNextHandler(), layer, chart);
    // A drawing area that holds widgets takes the chart as a child over the
    // rectangle; into any other the object draws the chart itself.
    if (port->AsPanel() != nullptr) {
        PANEL_AddWgt(port, chart);
        WGT_SetBox(chart, PortBox(layer));
    }
}

kit::Rect APictOIChart::PortBox(ALayer* layer) {
    ARealRect rect;
    GetRect(rect);
    ALocalRect pixels;
    layer->RealRectToScreen(rect, pixels);
    kit::Rect box;
    layer->LocalRectToPort(pixels, box);
    return box;
}

void APictOIChart::Draw(ALayer* layer, std::int32_t noHandles) {
    ARectangularPictObject::Draw(layer, noHandles);
    kit::Widget* chart = fChart != nullptr ? fChart->GetKitWidget() : nullptr;
    // A chart with a parent belongs to the port's widget tree; only one without a parent is
    // painted from here.
    if (chart == nullptr || layer == nullptr || chart->parent != nullptr) return;
    // The chart inside the frame, at the layer's zoom and scroll.
    kit::Rect box = PortBox(layer);
    // One pixel is left free on each side for the frame: a box at x 10, 100 wide, becomes x 11, 98
    // wide.
    box.x = static_cast<std::int16_t>(box.x + 1);
    box.y = static_cast<std::int16_t>(box.y + 1);
    box.w = static_cast<std::int16_t>(box.w - 2);
    box.h = static_cast<std::int16_t>(box.h - 2);
    CHART_DrawInto(chart, layer->GetPort(), box);
}

APictOIChart::~APictOIChart() {
    if (fChart == nullptr) return;
    // The layer holds the chart among its views: it must not delete it again.
    if (AView* layer = fChart->GetSuperView()) layer->RemoveSubView(fChart);
    // Taken before the delete, because fChart cannot be asked for it afterwards and both branches
    // below need it.
    kit::Widget* chart = fChart->GetKitWidget();
    delete fChart;
    // The kit chart this object made goes from the layer's port with it.
    if (chart == nullptr) return;
    if (auto* port = dynamic_cast<kit::Panel*>(chart->parent)) {
        WGT_Inval(chart, nullptr);
        // The port owns its children through unique_ptr, so erasing the entry destroys the widget;
        // its area must be invalidated before that.
        std::erase_if(port->children, [chart](const std::unique_ptr<kit::Widget>& child) { return child.get() == chart; });
    } else {
        WGT_Terminate(chart);
    }
}

void APictOIChart::ApplyChartSettings(const APictOIChartInformationRecord& record) {
    // Copied before the old settings are released, so a record that is the object's own, from
    // GetChartSettings, can be passed in.
    auto settings = std::make_unique<APictOIChartInformationRecord>(record);
    fSettings = std::move(settings);
    fValues.assign(fSettings->valueList.begin(), fSettings->valueList.end());
    fPoints = fSettings->columnCount;
    if (fChart == nullptr) return;
    fChart->SetValueFunction(reinterpret_cast<std::intptr_t>(this), &ChartValueThunk);
    fChart->ApplyInformation(*fSettings);
}

void APictOIChart::AttachToLayer(ALayer* layer) {
    if (fChart != nullptr || !fSettings || layer == nullptr) return;
    MakeChartWidget(layer);
    if (fChart == nullptr) return;
    const APictOIChartInformationRecord settings(*fSettings);
    ApplyChartSettings(settings);
}

void APictOIChart::Write(AStream& stream) {
    // The flag must be settled before the base writes the flags word, since Read relies on it to
    // know whether a record follows.
    if (fSettings) {
        SetUserFlag(kSettingsFollowFlag);
    } else {
        ClearUserFlag(kSettingsFollowFlag);
    }
    ARectangularPictObject::Write(stream);
    if (fSettings) WriteObject(stream, *fSettings);
}

void APictOIChart::Read(AStream& stream) {
    ARectangularPictObject::Read(stream);
    fSettings.reset();
    fValues.clear();
    fPoints = 0;
    if (TestUserFlag(kSettingsFollowFlag) == 0) return;
    // The record stays in a local until its tag and its '*' end mark have matched; only then does
    // it become the object's settings.
    auto settings = std::make_unique<APictOIChartInformationRecord>();
    AStreamTag tag;
    stream.ReadTag(tag);
    if (!(tag == settings->StreamTag())) AStream::FailBadFormat();
    settings->Read(stream);
    char mark = 0;
    stream.ReadChar(mark);
    if (mark != '*') AStream::FailBadEndMark();
    fSettings = std::move(settings);
    fValues.assign(fSettings->valueList.begin(), fSettings->valueList.end());
    fPoints = fSettings->columnCount;
}

double APictOIChart::ChartValue(std::int32_t series, std::int32_t point) const {
    if (series < 1 || point < 1 || point > fPoints) return 0.0;
    // With 4 columns, point 3 of series 2 is value 1 x 4 + 2 = 6, counted from 0. A column count
    // of 0 never gets here, as each point then exceeds it.
    const auto at = static_cast<std::size_t>(series - 1) * static_cast<std::size_t>(fPoints) +
                    static_cast<std::size_t>(point - 1);
    return at < fValues.size() ? fValues[at] : 0.0;
}

void APictOIChart::ReadChartSettings(APictOIChartInformationRecord& record) {
    if (fChart != nullptr) fChart->ReadInformation(record);
}
