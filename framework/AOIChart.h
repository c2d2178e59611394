// The wrapper of a kit chart.  The chart asks for each value it draws
// (150); the wrapper answers through the value function its owner installs.
// An APictOIChartInformationRecord is applied to the chart and read back
// from it.
#pragma once

#include <cstdint>

#include "framework/AOIWidget.h"

class APictOIChartInformationRecord;

// (data word, series from 1, point from 1) -> value.
using AChartValueFunction = double (*)(std::intptr_t data, std::int32_t series, std::int32_t point);

class AOIChart : public AOIWidget {
public:
    AOIChart() = default;

    // 150 is answered through the value function (without one nothing is
    // stored); 154 is ignored; the rest get the default handling.
    std::intptr_t Notify(int code) override;

    virtual void SetNumRows(int rows);
    virtual void SetNumColumns(int columns);
    virtual std::int32_t GetNumRows();
    virtual std::int32_t GetNumColumns();
    // Sets the chart from the record.  The y-axis title goes to the chart
    // stacked, a line feed between every two characters; labels are set for
    // the columns and rows the record has labels for.
    virtual void ApplyInformation(const APictOIChartInformationRecord& record);
    // Fills the record from the chart; the record's value list stays.
    virtual void ReadInformation(APictOIChartInformationRecord& record);
    virtual void SetValueFunction(std::intptr_t data, AChartValueFunction function);

private:
    AChartValueFunction fValueFunction = nullptr;
    std::intptr_t fValueData = 0;
};
