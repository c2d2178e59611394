#include "document/layers/ALayer.h"

#include "document/layers/AColorRange.h"
#include "document/layers/AParameterInfo.h"
#include "framework/AOIResource.h"
#include "framework/base/GeneralValue.h"
#include "framework/base/ADataHandlerManager.h"
#include "kit/draw/color.h"
#include "tests/document/PointLayerFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using pointlayer::PointLayerTest;

TEST_F(PointLayerTest, ValuesMapToTheFiftyOneColours) {
    const struct {
        double minimum, maximum, value;
        int index, transparentIndex;
    } cases[] = {
        {0, 100, 1, 1, 1},     {0, 100, 0.9, 0, 0},    {0, 100, 99, 50, 50}, {0, 100, 100, 50, 50},
        {0, 100, 150, 50, -1}, {0, 100, -5, 0, -1},    {5, 5, 5, 25, 25},    {5, 5, 6, 50, -1},
        {5, 5, 4, 0, -1},      {-10, 10, 0, 25, 25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.minimum) + ".." + std::to_string(c.maximum) + ": " + std::to_string(c.value));
        layer->SetColorRange(c.minimum, c.maximum, 0);
        EXPECT_EQ(layer->ColorIndexForValue(GeneralValue::Real(c.value), nullptr), c.index);
        layer->SetTransparentOutside(1);
        EXPECT_EQ(layer->ColorIndexForValue(GeneralValue::Real(c.value), nullptr), c.transparentIndex);
        EXPECT_EQ(layer->ColorForValue(GeneralValue::Real(c.value), nullptr) == nullptr, c.transparentIndex < 0);
    }
}

TEST_F(PointLayerTest, SpecialValuesHaveNoColour) {
    GeneralValue nan;
    nan.SetSpecial(valuetype::kNaN);
    GeneralValue na;
    na.SetSpecial(valuetype::kNA);
    EXPECT_EQ(layer->ColorIndexForValue(nan, nullptr), -1);
    EXPECT_EQ(layer->ColorIndexForValue(na, nullptr), -1);
    EXPECT_EQ(layer->ColorForValue(nan, nullptr), nullptr);
}

TEST_F(PointLayerTest, TheScaleRunsFromBlueToRed) {
    EXPECT_EQ(ALayer::ScaleHue(0), 43691);
    EXPECT_EQ(ALayer::ScaleHue(50), 857);
    ASSERT_EQ(layer->CountColors(), ALayer::kColorCount);
    EXPECT_DOUBLE_EQ(layer->GetColorStep(), 2.0);
    std::uint16_t r = 0, g = 0, b = 0;
    COLOR_QueryRgb(layer->GetColor(0)->Get(), &r, &g, &b);
    EXPECT_GT(b, r);
    COLOR_QueryRgb(layer->GetColor(50)->Get(), &r, &g, &b);
    EXPECT_GT(r, b);
    EXPECT_GT(r, g);
}

AColor Rgb(std::uint16_t r, std::uint16_t g, std::uint16_t b) {
    AColor color = AColor::AColorNew();
    color.SetRgb(r, g, b);
    return color;
}

int IndexOf(ALayer& layer, double value) { return layer.ColorIndexForValue(GeneralValue::Real(value), nullptr); }

// The rows the colour table shows share the layer's colours; confirming
// them unchanged changes nothing, not even the half step by which the rows
// and the scale's nearest colours differ.
TEST_F(PointLayerTest, AnUnchangedColourTableChangesNothing) {
    AColorRangeBlock rows;
    layer->BuildColorRanges(rows);
    ASSERT_EQ(rows.Count(), 49);
    EXPECT_EQ(rows[3].color.Get(), layer->GetColor(3)->Get());
    EXPECT_DOUBLE_EQ(rows[48].upper, 98.0);
    EXPECT_FALSE(layer->ApplyColorRanges(rows));
    EXPECT_EQ(IndexOf(*layer, 2.9), 1);
    EXPECT_DOUBLE_EQ(layer->GetColorMaximum(), 100.0);
}

// Edited rows become the layer's colour steps: a value takes the colour of
// the first row that holds it, with each bound compared as the row says.
TEST_F(PointLayerTest, AnEditedColourTableColoursEveryValueByItsFirstRow) {
    AColorRangeBlock rows;
    layer->BuildColorRanges(rows);
    const AColor red = Rgb(0xFFFF, 0, 0);
    rows[0].mode = AColorRange::kChosenColor;
    rows[0].color = red;
    rows[0].upper = 10.0;           // 0 <= v < 10, ahead of rows 1 to 4
    rows[5].upperInclusive = 1;     // 10 <= v <= 12
    rows[6].mode = AColorRange::kNoColor;  // 12 <= v < 14: no colour
    rows[6].color = AColor();
    rows[7].lower = 15.0;           // a gap: 14 <= v < 15 lies in no row
    ASSERT_TRUE(layer->ApplyColorRanges(rows));
    const struct {
        double value;
        int index;
    } cases[] = {{0, 0}, {5, 0}, {9.99, 0}, {10, 5}, {12, 5}, {12.5, -1}, {14.5, -1}, {15, 7}, {97, 48},
                 // Beyond every row: the row that reaches furthest that way.
                 {-3, 0}, {99, 48}, {500, 48}};
    for (const auto& c : cases) EXPECT_EQ(IndexOf(*layer, c.value), c.index) << c.value;
    EXPECT_EQ(layer->ColorForValue(GeneralValue::Real(5), nullptr)->Get(), red.Get());
    EXPECT_EQ(layer->ColorForValue(GeneralValue::Real(12.5), nullptr), nullptr);
    // The legend spans the rows.
    EXPECT_DOUBLE_EQ(layer->GetColorMinimum(), 0.0);
    EXPECT_DOUBLE_EQ(layer->GetColorMaximum(), 98.0);
    // Transparent outside: beyond the rows nothing.
    layer->SetTransparentOutside(1);
    EXPECT_EQ(IndexOf(*layer, 99), -1);
    EXPECT_EQ(IndexOf(*layer, 97), 48);
    layer->SetTransparentOutside(0);

    // The table survives the layer's colours being made again, shows itself
    // in the next dialog, and goes when the range is set.
    layer->UpdateLegend();
    EXPECT_EQ(IndexOf(*layer, 5), 0);
    EXPECT_EQ(layer->GetColor(0)->Get(), red.Get());
    AColorRangeBlock again;
    layer->BuildColorRanges(again);
    ASSERT_EQ(again.Count(), 49);
    EXPECT_DOUBLE_EQ(again[0].upper, 10.0);
    EXPECT_EQ(again[6].mode, AColorRange::kNoColor);
    EXPECT_FALSE(layer->ApplyColorRanges(again));
    layer->SetColorRange(0.0, 100.0);
    EXPECT_EQ(IndexOf(*layer, 5), 3);
    EXPECT_NE(layer->GetColor(0)->Get(), red.Get());
}

TEST(ALayerLegendTest, LabelsFormatEachMagnitude) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {123456.7, "123456"}, {0.0005, "5.00e-4"}, {-0.05, "-0.05"},  {50.0, "50.000"},   {1.5, "1.5000"},
        {12345.6, "12346"},   {1500.0, "1500.0"},  {-250.0, "-250.00"}, {2e10, " 2e10"}, {-0.005, "-5.0e-3"},
    };
    for (const auto& c : cases) EXPECT_EQ(ALayer::LegendText(c.value), c.text) << c.value;
}

TEST(ALayerPaletteTest, CellsAreGreysAndHues) {
    std::uint16_t r = 0, g = 0, b = 0;
    EXPECT_FALSE(ALayer::PaletteColor(0, r, g, b));
    ASSERT_TRUE(ALayer::PaletteColor(14, r, g, b));
    EXPECT_EQ(r, 69622 - 4095);
    ASSERT_TRUE(ALayer::PaletteColor(1, r, g, b));
    EXPECT_EQ(r, 0);
    // Column 3, row 0: orange at the top level.
    ASSERT_TRUE(ALayer::PaletteColor(3, r, g, b));
    EXPECT_EQ(r, 12 * 5461);
    EXPECT_EQ(g, 12 * 5461 / 2);
    EXPECT_EQ(b, 0);
}

TEST_F(PointLayerTest, TwentyColourableParametersFitTheMenu) {
    for (int i = 0; i < 25; ++i) {
        layer->AddParameter(ALayer::kLayerParameters, "P" + std::to_string(i), "m", nullptr, nullptr);
    }
    std::vector<std::string> labels;
    layer->FillParameterMenu(labels);
    ASSERT_EQ(labels.size(), 21u);
    EXPECT_EQ(labels.back(), "More parameters...");
    std::vector<std::string> all;
    layer->ListColorableParameters(all);
    EXPECT_EQ(all.size(), 25u);

    // A parameter locked against colouring is left out.
    layer->FindParameter(ALayer::kAllParameters, "P0")->SetLockFlags(ALayer::kDontEvalColor);
    all.clear();
    layer->ListColorableParameters(all);
    EXPECT_EQ(all.front(), "P1");
}

TEST_F(PointLayerTest, ColoursShowOnlyWhileTheDocumentDrawsThem) {
    layer->AddParameter(ALayer::kLayerParameters, "Head", "m", nullptr, nullptr);
    layer->ApplyColoringChoice("Head", "");
    EXPECT_EQ(layer->GetColoringParameterName(), "Head");
    EXPECT_EQ(layer->IsColoredByParameter(), 1);
    project.colorDrawing = 0;
    EXPECT_EQ(layer->IsColoredByParameter(), 0);
    project.colorDrawing = 1;
    project.panelOpen = 0;
    EXPECT_EQ(layer->IsColoredByParameter(), 0);
    project.panelOpen = 1;

    // "None" keeps the name; a parameter that is gone is dropped when asked
    // for.
    layer->ApplyColoringChoice("None", "");
    EXPECT_EQ(layer->IsColoredByParameter(), 0);
    EXPECT_EQ(layer->GetColoringParameterName(), "Head");
    layer->SetColoringParameter("Gone");
    EXPECT_EQ(layer->GetColoringExpression(), nullptr);
    EXPECT_EQ(layer->GetColoringParameterName(), "");
}

}  // namespace
