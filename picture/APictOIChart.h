// A live kit chart placed on a "Maps" layer: a rectangular picture object
// whose area a chart widget covers; the object draws the chart with the
// layer, at its zoom and scroll (the values windows copy their charts onto
// a picture layer this way).  The object keeps the chart settings it
// was given, the charted values among them, and saves them after its
// rectangle, so that a reopened project shows the chart again.  Never
// exported nor described.  Saved under "POIc".
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "kit/objects/object.h"
#include "picture/ARectangularPictObject.h"

class AOIChart;
class APictOIChartInformationRecord;

class APictOIChart : public ARectangularPictObject {
public:
    // The user flag of the saved flags word that says the chart settings
    // follow the rectangle (objects of older files have none).
    static constexpr int kSettingsFollowFlag = 0;

    APictOIChart();
    // Creates the chart widget over the rectangle in the layer's port.
    APictOIChart(ALayer* layer, const ARealRect& rect);
    // The chart widget goes with the object.
    ~APictOIChart() override;

    AOIChart* GetChart() const { return fChart; }
    // Keeps a copy of the record and configures the chart widget from it
    // (when there is one).  The chart draws the record's value list: point
    // p of series s is value (s - 1) x columns + p - 1 (0 past its end).
    virtual void ApplyChartSettings(const APictOIChartInformationRecord& record);
    virtual void ReadChartSettings(APictOIChartInformationRecord& record);
    // The settings kept, or none.
    const APictOIChartInformationRecord* GetChartSettings() const { return fSettings.get(); }

    // An object read from a project makes its chart widget on the layer and
    // applies the settings it read.
    void AttachToLayer(ALayer* layer) override;
    // The frame, and the chart inside it.
    using ARectangularPictObject::Draw;
    void Draw(ALayer* layer, std::int32_t noHandles) override;

    void Write(AStream& stream) override;
    void Read(AStream& stream) override;
    AStreamTag StreamTag() const override { return AStreamTag("POIc"); }

    // Point p of series s, both from 1, of the values last applied.
    double ChartValue(std::int32_t series, std::int32_t point) const;

private:
    // The chart widget of the layer's port.
    void MakeChartWidget(ALayer* layer);
    // The rectangle in the coordinates of the layer's port.
    kit::Rect PortBox(ALayer* layer);

    AOIChart* fChart = nullptr;
    std::unique_ptr<APictOIChartInformationRecord> fSettings;
    std::vector<double> fValues;
    std::int32_t fPoints = 0;
};
