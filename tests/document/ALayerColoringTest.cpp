#include "document/layers/ALayer.h"

#include "document/layers/AParameterInfo.h"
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
