#include "document/layers/ALayer.h"

#include "document/layers/AColorRange.h"
#include "document/layers/ALayerInfo.h"
#include "document/layers/AParameterInfo.h"
#include "framework/AOIResource.h"
#include "framework/base/GeneralValue.h"
#include "framework/base/ADataHandlerManager.h"
#include "kit/draw/color.h"
#include "tests/document/PointLayerFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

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

// The colour ranges of the cases below: the range, and whether values
// outside it go without colour.
struct RangeCase {
    double minimum, maximum;
    std::int32_t transparentOutside;
    int rows;
};
constexpr RangeCase kRanges[] = {{0, 100, 0, 51}, {0, 100, 1, 51}, {5, 5, 0, 3}, {5, 5, 1, 1}, {-30, -10, 0, 51}};

std::string RangeName(const RangeCase& c) {
    return std::to_string(c.minimum) + ".." + std::to_string(c.maximum) + (c.transparentOutside != 0 ? " xparent" : "");
}

// Values across the range and beyond it on both sides, none on a step's
// edge.
std::vector<double> Sweep(const RangeCase& c) {
    const double span = std::max(c.maximum - c.minimum, 2.0);
    std::vector<double> values;
    for (double v = c.minimum - span; v <= c.maximum + span; v += span / 397.0) values.push_back(v);
    values.push_back(c.minimum);
    values.push_back(c.maximum);
    return values;
}

// The colour a value takes: its kit colour, or null.
const kit::Color* ColourOf(ALayer& layer, double value) {
    const AColor* color = layer.ColorForValue(GeneralValue::Real(value), nullptr);
    return color != nullptr ? color->Get() : nullptr;
}

// The table opens on the colours that the values take: the first row that
// holds a value has the value's colour, and a value without colour lies in
// no row.  Values below and above the range, which take the end colours,
// lie in rows open on that side.
TEST_F(PointLayerTest, TheTableShowsTheColourEveryValueTakes) {
    for (const RangeCase& c : kRanges) {
        SCOPED_TRACE(RangeName(c));
        layer->SetColorRange(c.minimum, c.maximum, c.transparentOutside);
        AColorRangeBlock rows;
        layer->BuildColorRanges(rows);
        ASSERT_EQ(rows.Count(), c.rows);
        EXPECT_EQ(std::isinf(rows[0].lower), c.transparentOutside == 0);
        EXPECT_EQ(std::isinf(rows[rows.Count() - 1].upper), c.transparentOutside == 0);
        for (const double v : Sweep(c)) {
            const kit::Color* row = nullptr;
            for (std::int32_t r = 0; r < rows.Count() && row == nullptr; ++r) {
                if (rows[r].Holds(v)) row = rows[r].color.Get();
            }
            EXPECT_EQ(row, ColourOf(*layer, v)) << v;
        }
        // Confirmed unchanged, the table changes nothing.
        EXPECT_FALSE(layer->ApplyColorRanges(rows));
    }
}

// A colour given to one row colours the values of that row, and every other
// value keeps its colour: the ends, the neighbours, the values beyond the
// range.  The range and the legend stay.
TEST_F(PointLayerTest, AChangedRowRecoloursItsValuesAndNoOthers) {
    const AColor red = Rgb(0xFFFF, 0, 0);
    for (const RangeCase& c : kRanges) {
        layer->SetColorRange(c.minimum, c.maximum, c.transparentOutside);
        AColorRangeBlock rows;
        layer->BuildColorRanges(rows);
        for (const std::int32_t changed : {0, rows.Count() / 2, rows.Count() - 1}) {
            SCOPED_TRACE(RangeName(c) + " row " + std::to_string(changed));
            layer->SetColorRange(c.minimum, c.maximum, c.transparentOutside);
            std::vector<const kit::Color*> before;
            for (const double v : Sweep(c)) before.push_back(ColourOf(*layer, v));
            AColorRangeBlock edited;
            layer->BuildColorRanges(edited);
            edited[changed].mode = AColorRange::kChosenColor;
            edited[changed].color = red;
            ASSERT_TRUE(layer->ApplyColorRanges(edited));
            std::size_t i = 0;
            for (const double v : Sweep(c)) {
                const kit::Color* after = ColourOf(*layer, v);
                if (edited[changed].Holds(v)) {
                    EXPECT_EQ(after, red.Get()) << v;
                } else if (before[i] == nullptr || after == nullptr) {
                    EXPECT_EQ(after, before[i]) << v;
                } else {
                    // The layer's colours are made again: the same levels.
                    std::uint16_t r0 = 0, g0 = 0, b0 = 0, r1 = 0, g1 = 0, b1 = 0;
                    COLOR_QueryRgb(before[i], &r0, &g0, &b0);
                    COLOR_QueryRgb(after, &r1, &g1, &b1);
                    EXPECT_TRUE(r0 == r1 && g0 == g1 && b0 == b1) << v;
                }
                ++i;
            }
            EXPECT_DOUBLE_EQ(layer->GetColorMinimum(), c.minimum);
            EXPECT_DOUBLE_EQ(layer->GetColorMaximum(), c.maximum);
        }
    }
    layer->SetTransparentOutside(0);
}

// Edited rows become the layer's colour steps: a value takes the colour of
// the first row that holds it, with each bound compared as the row says.
TEST_F(PointLayerTest, AnEditedColourTableColoursEveryValueByItsFirstRow) {
    AColorRangeBlock rows;
    layer->BuildColorRanges(rows);
    const AColor red = Rgb(0xFFFF, 0, 0);
    rows[0].mode = AColorRange::kChosenColor;
    rows[0].color = red;
    rows[0].upper = 10.0;           // v < 10, ahead of rows 1 to 5
    rows[6].upperInclusive = 1;     // 11 <= v <= 13
    rows[7].mode = AColorRange::kNoColor;  // 13 < v < 15: no colour
    rows[7].color = AColor();
    rows[8].lower = 16.0;           // a gap: 15 <= v < 16 lies in no row
    ASSERT_TRUE(layer->ApplyColorRanges(rows));
    const struct {
        double value;
        int index;
    } cases[] = {{-3, 0}, {0, 0}, {5, 0}, {9.99, 0}, {10, 5}, {11, 6}, {13, 6}, {13.5, -1}, {15.5, -1}, {16, 8},
                 {97, 49}, {99, 50}, {500, 50}};
    for (const auto& c : cases) EXPECT_EQ(IndexOf(*layer, c.value), c.index) << c.value;
    EXPECT_EQ(layer->ColorForValue(GeneralValue::Real(5), nullptr)->Get(), red.Get());
    EXPECT_EQ(layer->ColorForValue(GeneralValue::Real(13.5), nullptr), nullptr);

    // The table survives the layer's colours being made again, shows itself
    // in the next dialog, and goes when the range is set.
    layer->UpdateLegend();
    EXPECT_EQ(IndexOf(*layer, 5), 0);
    EXPECT_EQ(layer->GetColor(0)->Get(), red.Get());
    AColorRangeBlock again;
    layer->BuildColorRanges(again);
    ASSERT_EQ(again.Count(), 51);
    EXPECT_DOUBLE_EQ(again[0].upper, 10.0);
    EXPECT_EQ(again[7].mode, AColorRange::kNoColor);
    EXPECT_FALSE(layer->ApplyColorRanges(again));
    layer->SetColorRange(0.0, 100.0);
    EXPECT_EQ(IndexOf(*layer, 5), 3);
    EXPECT_NE(layer->GetColor(0)->Get(), red.Get());
}

// The layer keeps a confirmed table in its tag "Colour Table", so that its
// information carries it: information assigned with the tag brings the
// table, without it takes it away; setting the range drops the tag.
TEST_F(PointLayerTest, TheTableTravelsInTheLayersTag) {
    const auto tag = [&]() -> std::string {
        const ALayerInfo& info = layer->GetLayerInfoConst();
        for (std::int32_t i = 0; i < info.TagNames().Count(); ++i) {
            if (info.TagNames()[i] == ALayer::kColorTableTag) return info.TagValues()[i];
        }
        return "none";
    };
    layer->GetLayerInfo().AddTag("Aquifer", "upper");
    AColorRangeBlock rows;
    layer->BuildColorRanges(rows);
    rows[3].mode = AColorRange::kChosenColor;
    rows[3].color = Rgb(0, 0x8000, 0);
    ASSERT_TRUE(layer->ApplyColorRanges(rows));
    ASSERT_NE(tag(), "none");
    const ALayerInfo saved(layer->GetLayerInfoConst());

    layer->SetColorRange(0.0, 100.0);
    EXPECT_EQ(tag(), "none");
    EXPECT_EQ(layer->GetLayerInfoConst().TagNames().Count(), 1) << "the other tag stays";
    EXPECT_EQ(IndexOf(*layer, 6.5), 3);
    std::uint16_t r = 0, g = 0, b = 0;
    COLOR_QueryRgb(layer->GetColor(3)->Get(), &r, &g, &b);
    EXPECT_FALSE(r == 0 && g == 0x8000 && b == 0);

    layer->AssignLayerInfo(saved, 0);
    COLOR_QueryRgb(layer->ColorForValue(GeneralValue::Real(6.5), nullptr)->Get(), &r, &g, &b);
    EXPECT_TRUE(r == 0 && g == 0x8000 && b == 0);
    AColorRangeBlock back;
    layer->BuildColorRanges(back);
    EXPECT_EQ(back.ToText(), rows.ToText());
}

// The table's text gives the rows back: colours by their levels, no colour,
// open sides and both comparisons.  A text that is no such table gives
// none, whatever it holds.
TEST(AColorRangeText, RowsComeBackAndOtherTextsGiveNone) {
    AColorRangeBlock rows;
    AColorRange row;
    row.mode = AColorRange::kChosenColor;
    row.color = Rgb(1, 0x8000, 65535);
    row.lower = -std::numeric_limits<double>::infinity();
    row.upper = 0.1;
    rows.InsertAt(row);
    row.mode = AColorRange::kNoColor;
    row.color = AColor();
    row.lower = 0.1;
    row.lowerInclusive = 1;
    row.upper = 1e300;
    row.upperInclusive = 1;
    rows.InsertAt(row);
    AColorRangeBlock back;
    ASSERT_TRUE(AColorRangeBlock::FromText(rows.ToText(), back));
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(back.ToText(), rows.ToText());
    std::uint16_t r = 0, g = 0, b = 0;
    COLOR_QueryRgb(back[0].color.Get(), &r, &g, &b);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(g, 0x8000);
    EXPECT_EQ(b, 65535);
    EXPECT_TRUE(std::isinf(back[0].lower) && back[0].lower < 0);
    EXPECT_EQ(back[0].lowerInclusive, 0);
    EXPECT_DOUBLE_EQ(back[0].upper, 0.1);
    EXPECT_TRUE(back[1].color.IsEmpty());
    EXPECT_EQ(back[1].mode, AColorRange::kNoColor);
    EXPECT_EQ(back[1].upper, 1e300);
    EXPECT_EQ(back[1].upperInclusive, 1);

    std::string many = "1";
    for (int i = 0; i < 52; ++i) many += ";0 1 2 3 0 1 1 0";
    for (const std::string& text : std::vector<std::string>{"", "1", "2;0 1 2 3 0 1 1 0", "1;0 1 2 3 0 1 1", "1;0 1 2 3 0 1 1 0 9",
                                   "1;0 70000 2 3 0 1 1 0", "1;0 -1 2 3 0 1 1 0", "1;0 1 2 3 nan 1 1 0",
                                   "1;0 1 2 3 0 2 1 0", "1;11 1 2 3 0 1 1 0", "1;0 red 0 1 1 0", "1;0 none 0 1 x 0",
                                   "1;0 1 2 3 0x1 1 1 0", "1;;0 1 2 3 0 1 1 0", many}) {
        SCOPED_TRACE(text.substr(0, 40));
        AColorRangeBlock none;
        none.InsertAt(row);
        EXPECT_FALSE(AColorRangeBlock::FromText(text, none));
        EXPECT_EQ(none.Count(), 0);
    }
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
