// The settings of one chart: format, options, dimensions, the locations of
// its parts, the bounds of its two axes, its title and axis titles, its
// column and row labels, and a list of values carried for the owner.
// Saved with the stream tag "chrI"; AOIChart applies it to a kit chart and
// reads it back.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "framework/base/ABlock.h"
#include "framework/base/AObject.h"
#include "framework/base/XSaveable.h"

class APictOIChartInformationRecord : public AObject, public XSaveable {
public:
    // The chart parts whose locations the record keeps, in stream order:
    // the legend, the major and minor x grid, the major and minor y grid.
    static constexpr std::array<int, 5> kParts{1, 10, 11, 8, 9};
    // Records of older files than this hold no chart settings.
    static constexpr std::int16_t kFirstFormatVersion = 66;

    APictOIChartInformationRecord();

    void Write(AStream& stream) override;
    void Read(AStream& stream) override;
    AStreamTag StreamTag() const override { return AStreamTag("chrI"); }

    std::array<std::int16_t, 6> format{5, 0, 20, 0, 3, 0};
    std::int32_t options = 18;
    std::int32_t columnCount = 0;
    std::int32_t rowCount = 0;
    std::array<std::array<std::int16_t, 3>, 5> partLocations{{{1, 0, 0}, {1, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 0, 0}}};
    std::array<std::array<double, 5>, 2> bounds{{{0.0, 100.0, 0.0, 0.0, 0.0}, {0.0, 100.0, 0.0, 0.0, 0.0}}};
    std::string title = "Title";
    std::string xAxisLabel = "X";
    std::string yAxisLabel = "Y";
    AStringBlock columnLabels;
    AStringBlock rowLabels;
    ARealBlock valueList;
};
