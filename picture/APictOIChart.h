// A live kit chart placed on a "Maps" layer: a rectangular picture object
// whose area a chart widget covers (the values windows copy their charts
// onto a picture layer this way).  Only the rectangle is saved: an object
// read from a project has no chart.  Never exported nor described.  Saved
// under "POIc".
#pragma once

#include <cstdint>
#include <vector>

#include "picture/ARectangularPictObject.h"

class AOIChart;
class APictOIChartInformationRecord;

class APictOIChart : public ARectangularPictObject {
public:
    APictOIChart() = default;
    // Creates the chart widget over the rectangle in the layer's port.
    APictOIChart(ALayer* layer, const ARealRect& rect);
    // The chart widget goes with the object.
    ~APictOIChart() override;

    AOIChart* GetChart() const { return fChart; }
    // Nothing without a chart widget.  The chart draws the record's value
    // list: point p of series s is value (s - 1) x columns + p - 1 (0 past
    // its end).
    virtual void ApplyChartSettings(const APictOIChartInformationRecord& record);
    virtual void ReadChartSettings(APictOIChartInformationRecord& record);

    AStreamTag StreamTag() const override { return AStreamTag("POIc"); }

    // Point p of series s, both from 1, of the values last applied.
    double ChartValue(std::int32_t series, std::int32_t point) const;

private:
    AOIChart* fChart = nullptr;
    std::vector<double> fValues;
    std::int32_t fPoints = 0;
};
