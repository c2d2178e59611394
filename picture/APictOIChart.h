// A live kit chart placed on a "Maps" layer: a rectangular picture object
// whose area a chart widget covers (the values windows copy their charts
// onto a picture layer this way).  Only the rectangle is saved: an object
// read from a project has no chart.  Never exported nor described.  Saved
// under "POIc".
#pragma once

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
    // Nothing without a chart widget.
    virtual void ApplyChartSettings(const APictOIChartInformationRecord& record);
    virtual void ReadChartSettings(APictOIChartInformationRecord& record);

    AStreamTag StreamTag() const override { return AStreamTag("POIc"); }

private:
    AOIChart* fChart = nullptr;
};
