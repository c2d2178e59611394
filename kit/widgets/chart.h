// CHART_ charts.  A chart draws a table of values, rows being its series
// and columns its points, asking for every value it draws: for point p
// (from 1) of series s (from 1) it tells 150 with s and p in the record's
// series and point and a double slot to fill (it starts at 0); the chart
// has no default handling of 150.
//
// Its settings: the format (kind 0 bar, 1 stacked bar, 2 area, 3 scatter,
// 4 step, 5 line; view; bar spacing 0..99; overlap -100..100; marks 0 none,
// 1 square, 2 circle, 3 cross; overlay value), the options (0x20 overlay,
// 0x1000 log y, 0x2000 log x, 0x4000 y range set, 0x8000 x range set,
// 0x10000 y crossing set, 0x20000 x crossing set), the title, the axis
// titles (the y title is drawn line by line, as it comes stacked), the
// series and point labels, the locations of its parts (1 legend, 10 and 11
// the major and minor x grid, 8 and 9 the major and minor y grid; the first
// value switches the part on) and the bounds of each axis (from, to,
// crossing and two more values), used only with the matching range bit.
#pragma once

#include "kit/objects/object.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>

namespace kit {

inline constexpr int kNfyChartValue = 150;
inline constexpr int kNfyChartIgnored = 154;

inline constexpr std::uint32_t kChartOverlay = 0x20;
inline constexpr std::uint32_t kChartLogY = 0x1000;
inline constexpr std::uint32_t kChartLogX = 0x2000;
inline constexpr std::uint32_t kChartYRange = 0x4000;
inline constexpr std::uint32_t kChartXRange = 0x8000;
inline constexpr std::uint32_t kChartYCrossing = 0x10000;
inline constexpr std::uint32_t kChartXCrossing = 0x20000;

inline constexpr int kChartLegend = 1;
inline constexpr int kChartYMajorGrid = 8;
inline constexpr int kChartYMinorGrid = 9;
inline constexpr int kChartXMajorGrid = 10;
inline constexpr int kChartXMinorGrid = 11;

enum ChartKind { kChartBar = 0, kChartStackedBar = 1, kChartArea = 2, kChartScatter = 3, kChartStep = 4, kChartLine = 5 };

using ChartFormat = std::array<std::int16_t, 6>;
using ChartPartLocation = std::array<std::int16_t, 3>;
using ChartBounds = std::array<double, 5>;

class Chart : public Widget {
public:
    Chart();
    void Draw() override;
    std::intptr_t DefaultNotify(int code) override;

    std::int16_t rows = 0;
    std::int16_t columns = 0;
    ChartFormat format{5, 0, 20, 0, 3, 0};
    std::uint32_t options = 18;
    std::string xLabel;
    std::string yLabel;
    std::map<int, std::string> columnLabels;
    std::map<int, std::string> rowLabels;
    std::map<int, ChartPartLocation> parts;
    std::array<ChartBounds, 2> bounds{};

    // The value of point p of series s, asked through 150.
    double Value(int series, int point);
};

}  // namespace kit

// A chart made by the program, without a resource: placed with WGT_SetBox
// and put into a panel with PANEL_AddWgt.
kit::Widget* CHART_Create();
// Draws a chart that lies in no panel into another widget's drawing, over
// the box given in that widget's coordinates, clipped as that widget's own
// drawing is (a picture that holds a chart draws it so).  Nothing for a
// chart that a panel holds, or for another widget.
void CHART_DrawInto(kit::Widget* chart, kit::Widget* port, const kit::Rect& box);
void CHART_SetNumRows(kit::Widget* chart, int rows);
void CHART_SetNumColumns(kit::Widget* chart, int columns);
std::int16_t CHART_GetNumRows(kit::Widget* chart);
std::int16_t CHART_GetNumColumns(kit::Widget* chart);
void CHART_SetFormat(kit::Widget* chart, const kit::ChartFormat& format);
kit::ChartFormat CHART_QueryFormat(kit::Widget* chart);
void CHART_SetOptions(kit::Widget* chart, std::uint32_t options);
std::uint32_t CHART_GetOptions(kit::Widget* chart);
void CHART_SetLabel(kit::Widget* chart, const std::string& text);
std::string CHART_GetLabel(kit::Widget* chart);
void CHART_SetXAxisLabel(kit::Widget* chart, const std::string& text);
std::string CHART_GetXAxisLabel(kit::Widget* chart);
void CHART_SetYAxisLabel(kit::Widget* chart, const std::string& text);
std::string CHART_GetYAxisLabel(kit::Widget* chart);
// Labels of columns (points) and rows (series), counted from 1.
void CHART_SetColumnLabel(kit::Widget* chart, int column, const std::string& text);
std::string CHART_GetColumnLabel(kit::Widget* chart, int column);
void CHART_SetRowLabel(kit::Widget* chart, int row, const std::string& text);
std::string CHART_GetRowLabel(kit::Widget* chart, int row);
void CHART_SetPartLocation(kit::Widget* chart, int part, const kit::ChartPartLocation& location);
kit::ChartPartLocation CHART_QueryPartLocation(kit::Widget* chart, int part);
// Axis 0 is x, axis 1 is y.
void CHART_SetBounds(kit::Widget* chart, int axis, const kit::ChartBounds& bounds);
kit::ChartBounds CHART_QueryBounds(kit::Widget* chart, int axis);
