/*
 * Moves a chart's settings between the kit widget and an information record, and supplies the
 * plotted values on demand. ApplyInformation writes a record to the chart and ReadInformation
 * fills one from it; the values are not part of either. The chart asks for each value through
 * Notify, which passes the request to the function set by SetValueFunction. The y axis label is
 * stacked one character to a line on the way in and joined again on the way out.
 */
#include "framework/AOIChart.h"

#include <algorithm>

#include "framework/APictOIChartInformationRecord.h"
#include "kit/core/err.h"
#include "kit/widgets/chart.h"

namespace {

const AWidgetClassRegistrar gChartClass("Chart", &CreateWidgetWrapper<AOIChart>);

// A line feed between every two neighbouring characters.
std::string Stacked(const std::string& label) {
    std::string stacked = label;
    // Working from the end keeps the positions still to come unchanged: "abc" becomes "ab", feed,
    // "c", and then has a feed after "a" too. Labels of zero or one character start at 0 and skip
    // the loop.
    for (std::size_t i = label.size() > 1 ? label.size() - 1 : 0; i >= 1; --i) stacked.insert(i, 1, '\n');
    return stacked;
}

// Every line feed removed but one that stands first.
std::string Unstacked(std::string label) {
    // The index runs from the last character down to 1, so an erase never shifts a character not
    // yet looked at, and position 0 is not tested.
    for (std::size_t i = label.size(); i-- > 1;)
        if (label[i] == '\n') label.erase(i, 1);
    return label;
}

}  // namespace

std::intptr_t AOIChart::Notify(int code) {
    if (code == kit::kNfyChartValue) {
        const kit::NotifyRecord& request = kit::CurrentNotify();
        // Without a function the value is left as the kit set it, and the request still counts as
        // handled.
        if (fValueFunction != nullptr && request.value != nullptr)
            *request.value = fValueFunction(fValueData, request.series, request.point);
        return 0;
    }
    if (code == kit::kNfyChartIgnored) return 0;
    return AOIWidget::Notify(code);
}

void AOIChart::SetNumRows(int rows) { CHART_SetNumRows(GetKitWidget(), rows); }

void AOIChart::SetNumColumns(int columns) { CHART_SetNumColumns(GetKitWidget(), columns); }

std::int32_t AOIChart::GetNumRows() { return CHART_GetNumRows(GetKitWidget()); }

std::int32_t AOIChart::GetNumColumns() { return CHART_GetNumColumns(GetKitWidget()); }

void AOIChart::SetValueFunction(std::intptr_t data, AChartValueFunction function) {
    fValueData = data;
    fValueFunction = function;
}

void AOIChart::ApplyInformation(const APictOIChartInformationRecord& record) {
    kit::Widget* chart = GetKitWidget();
    // What was set before a failure stays set; the failure goes on.
    kit::CatchFrame(
        [&] {
            // The counts go first, so that the labels below are set on rows and columns the chart
            // already has.
            CHART_SetNumRows(chart, record.rowCount);
            CHART_SetNumColumns(chart, record.columnCount);
            CHART_SetFormat(chart, record.format);
            CHART_SetOptions(chart, static_cast<std::uint32_t>(record.options));
            CHART_SetLabel(chart, record.title);
            CHART_SetYAxisLabel(chart, Stacked(record.yAxisLabel));
            CHART_SetXAxisLabel(chart, record.xAxisLabel);
            // Only the labels the record holds: a record read from a file
            // may hold fewer than its counts.
            for (int c = 1; c <= record.columnCount && c <= record.columnLabels.Count(); ++c)
                CHART_SetColumnLabel(chart, c, record.columnLabels[c - 1]);
            for (int r = 1; r <= record.rowCount && r <= record.rowLabels.Count(); ++r)
                CHART_SetRowLabel(chart, r, record.rowLabels[r - 1]);
            for (std::size_t i = 0; i < APictOIChartInformationRecord::kParts.size(); ++i)
                CHART_SetPartLocation(chart, APictOIChartInformationRecord::kParts[i], record.partLocations[i]);
            // Bounds are set only for an axis whose option bit is on; otherwise those in the chart
            // stay. ReadInformation reads both pairs regardless of the bits.
            if ((record.options & 0x8000) != 0) CHART_SetBounds(chart, 0, record.bounds[0]);
            if ((record.options & 0x4000) != 0) CHART_SetBounds(chart, 1, record.bounds[1]);
        },
        [] { return kit::FrameEnd::Propagate; });
}

void AOIChart::ReadInformation(APictOIChartInformationRecord& record) {
    kit::Widget* chart = GetKitWidget();
    record.rowCount = CHART_GetNumRows(chart);
    record.columnCount = CHART_GetNumColumns(chart);
    record.format = CHART_QueryFormat(chart);
    record.options = static_cast<std::int32_t>(CHART_GetOptions(chart));
    record.title = CHART_GetLabel(chart);
    record.xAxisLabel = CHART_GetXAxisLabel(chart);
    record.yAxisLabel = Unstacked(CHART_GetYAxisLabel(chart));
    // A record may be used again, and the loops below add to the lists, so labels from an earlier
    // reading must go first.
    record.columnLabels.Clear();
    record.rowLabels.Clear();
    for (int c = 1; c <= record.columnCount; ++c) record.columnLabels.InsertAt(CHART_GetColumnLabel(chart, c));
    for (int r = 1; r <= record.rowCount; ++r) record.rowLabels.InsertAt(CHART_GetRowLabel(chart, r));
    for (std::size_t i = 0; i < APictOIChartInformationRecord::kParts.size(); ++i)
        record.partLocations[i] = CHART_QueryPartLocation(chart, APictOIChartInformationRecord::kParts[i]);
    record.bounds[0] = CHART_QueryBounds(chart, 0);
    record.bounds[1] = CHART_QueryBounds(chart, 1);
}
