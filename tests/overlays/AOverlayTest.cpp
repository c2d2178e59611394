/*
 * Exercises the common behaviour of overlays through a simple test kind. Setting a value range
 * builds the colour table that colour classes and legend entries are then looked up in, while the
 * two conditions decide which values count towards a computed range. The extent, the bounding
 * rectangle and the flags for axes, title and legend together settle the plot rectangle and the
 * scale and offset that map data to the picture. Each fixture test starts with a new overlay, but
 * the loops inside a test reuse one, so every case sets what it relies on.
 */
#include "overlays/AOverlay.h"

#include "framework/base/ADataHandlerManager.h"
#include "framework/base/GeneralValue.h"
#include "kit/draw/color.h"
#include "tests/overlays/TestOverlayKind.h"
#include "tests/picture/PictureTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using overlaytest::ATestOverlay;
using picturetest::RecordingLayer;

class OverlayTest : public ::testing::Test {
protected:
    void SetUp() override { overlay.SetLayer(&layer); }

    // The rectangles come out of floating-point sums, so they are compared field by field with a
    // small tolerance.
    void ExpectNear(const ARealRect& a, const ARealRect& b) {
        EXPECT_NEAR(a.x, b.x, 1e-9);
        EXPECT_NEAR(a.y, b.y, 1e-9);
        EXPECT_NEAR(a.width, b.width, 1e-9);
        EXPECT_NEAR(a.height, b.height, 1e-9);
    }

    // The order matters: the layer takes the manager's address and the overlay is given the
    // layer's, so the overlay is destroyed first and the manager last.
    ALayerManager manager;
    RecordingLayer layer{&manager};
    ATestOverlay overlay;
};

TEST_F(OverlayTest, ANewOverlayShowsItsTitleAndHasTheDefaults) {
    EXPECT_EQ(overlay.GetLayer(), &layer);
    EXPECT_EQ(overlay.GetHeadTitle(), "Title");
    EXPECT_EQ(overlay.GetShowHeadTitle(), 1);
    EXPECT_EQ(overlay.GetPlacement(), 3);
    EXPECT_EQ(overlay.GetScale(), ARealPoint(1.0, 1.0));
    EXPECT_EQ(overlay.GetDrawBoundingBox(), 1);
    EXPECT_EQ(overlay.GetKeepRatio(), 1);
    EXPECT_EQ(overlay.GetBoundRect(), ARealRect(0.0, 0.0, 0.0, 0.0));
    EXPECT_EQ(overlay.ColorOfValue(GeneralValue::Real(1.0), nullptr), nullptr) << "no range yet";
}

TEST_F(OverlayTest, TheColourTableRunsFromBlueToRed) {
    // The hue falls along the table: entry 25 has exactly half the hue of entry 0, and the last
    // entry ends at 1, not 0.
    EXPECT_EQ(AOverlay::ColorHue(0), 42834);
    EXPECT_EQ(AOverlay::ColorHue(25), 21417);
    EXPECT_EQ(AOverlay::ColorHue(50), 1);
    overlay.SetValueRange(0.0, 100.0);
    ASSERT_EQ(overlay.CountColors(), 51);
    // 51 colours leave 50 steps between the ends, so a range of 100 has a step of 100 / 50 = 2.
    EXPECT_DOUBLE_EQ(overlay.GetColorStep(), 2.0);
    // Entry 0 is the kit's colour of hue 42834 at full saturation and value.
    AColor blue = AColor::AColorNew();
    blue.SetHsv(42834, 65535, 65535);
    std::uint16_t r1, g1, b1, r2, g2, b2;
    // Two separate colour objects are compared, so their red, green and blue parts are used and
    // not their addresses.
    COLOR_QueryRgb(blue.Get(), &r1, &g1, &b1);
    COLOR_QueryRgb(overlay.ColorOfValue(GeneralValue::Real(0.0), nullptr)->Get(), &r2, &g2, &b2);
    EXPECT_EQ(std::tie(r1, g1, b1), std::tie(r2, g2, b2));
    // A second range replaces the colours.
    overlay.SetValueRange(0.0, 10.0);
    EXPECT_EQ(overlay.CountColors(), 51);
}

TEST_F(OverlayTest, ValuesFallIntoTheirColourClasses) {
    ADataHandler* real = ADataHandlerManager::FindByName("Real");
    // With a step of 2, the value 49 lies at 24.5 and goes up to class 25. Values outside the
    // range take the nearest end, even 1e300, which no integer index could hold before limiting.
    // Special values take class 0. A range of no width has no step to divide by, and there every
    // value gets class 5.
    const struct {
        double minimum, maximum;
        GeneralValue value;
        std::int32_t index;
    } cases[] = {
        {0.0, 100.0, GeneralValue::Real(49.0), 25},
        {0.0, 100.0, GeneralValue::Real(101.0), 50},
        {0.0, 100.0, GeneralValue::Real(-3.0), 0},
        {0.0, 100.0, GeneralValue::Real(1e300), 50},
        {0.0, 100.0, GeneralValue::Real(-1e300), 0},
        {0.0, 100.0, GeneralValue::Special(valuetype::kNaN), 0},
        {0.0, 100.0, GeneralValue::Special(valuetype::kNA), 0},
        {7.0, 7.0, GeneralValue::Real(7.0), 5},
        {7.0, 7.0, GeneralValue::Real(-70.0), 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.minimum) + ".." + std::to_string(c.maximum));
        overlay.SetValueRange(c.minimum, c.maximum);
        EXPECT_EQ(overlay.ColorIndexOfValue(c.value, real), c.index);
        // A real number by itself falls into the class of its real value.
        if (!c.value.IsSpecial()) {
            EXPECT_EQ(overlay.ColorIndexOfReal(c.value.RealValue()), c.index);
        }
    }
    // Not a number as a plain real: the lowest class, as the value's
    // handler makes of it.
    overlay.SetValueRange(0.0, 100.0);
    const double nan = std::nan("");
    EXPECT_EQ(overlay.ColorIndexOfReal(nan), overlay.ColorIndexOfValue(GeneralValue::Real(nan), real));
}

TEST_F(OverlayTest, LegendTextsAndColours) {
    overlay.SetValueRange(0.0, 100.0);
    // Eleven entries include both ends of the range, so they lie 100 / 10 = 10 apart and entry 10
    // is the maximum.
    overlay.SetLegendEntryCount(11);
    for (int i = 0; i <= 10; ++i) {
        char expected[32];
        std::snprintf(expected, sizeof expected, "%10.3f", 10.0 * i);
        EXPECT_EQ(overlay.LegendValueText(i), expected);
    }
    // The addresses are compared: the legend must hand out the very colour object that the value
    // itself gets.
    EXPECT_EQ(overlay.LegendColor(10), overlay.ColorOfValue(GeneralValue::Real(100.0), nullptr));
    // The entry count stays at 11 across new ranges. For this small maximum, and for the large one
    // below, the text changes from three decimals to a shorter form, still right-aligned in 10
    // characters.
    overlay.SetValueRange(0.0, 0.05);
    EXPECT_EQ(overlay.LegendValueText(10), "      0.05");
    overlay.SetValueRange(0.0, 2000000.0);
    EXPECT_EQ(overlay.LegendValueText(10), "     2e+06");
    // A single entry leaves no intervals to divide the range by. Its text is that of the minimum,
    // 0, but its colour is that of the middle, 1000000 in a range up to 2000000.
    overlay.SetLegendEntryCount(1);
    EXPECT_EQ(overlay.LegendValueText(0), "         0");
    EXPECT_EQ(overlay.LegendColor(0), overlay.ColorOfValue(GeneralValue::Real(1000000.0), nullptr));
}

TEST(OverlayConditions, ParseDescribeAndConsistency) {
    // The text must match an operator exactly; added blanks or swapped characters give 0, which
    // stands for no condition. Only the types other than 0 are turned back into text.
    const struct {
        const char* text;
        std::int32_t type;
    } operators[] = {{"<", 5}, {"<=", 4}, {"=", 6}, {">=", 2}, {">", 1}, {"<>", 3}, {"", 0}, {"=<", 0},
                     {" <", 0}, {"<= ", 0}, {"!=", 0}};
    for (const auto& op : operators) {
        SCOPED_TRACE(op.text);
        EXPECT_EQ(ParseExcludeType(op.text), op.type);
        if (op.type != 0) {
            EXPECT_EQ(ExcludeTypeText(op.type), op.text);
        }
    }
    // Both conditions must hold for a value to be accepted. "<= 5" with ">= 5" leaves just 5 and
    // is consistent, while "<= 5" with "> 5" leaves nothing. The accepted value 99 is a filler in
    // the rows where it is not checked.
    const struct {
        std::int32_t type1;
        double value1;
        std::int32_t type2;
        double value2;
        bool consistent;
        double accepted, rejected;
    } cases[] = {
        {4, 5.0, 2, 5.0, true, 5.0, 5.5},   {4, 5.0, 1, 5.0, false, 99.0, 5.0},
        {5, 5.0, 1, 5.0, false, 99.0, 5.0}, {1, 1.0, 5, 9.0, true, 4.0, 9.0},
        {4, 5.0, 0, 0.0, true, 5.0, 6.0},   {0, 0.0, 1, 5.0, true, 6.0, 5.0},
        {3, 5.0, 6, 4.0, true, 4.0, 5.0},  {7, 5.0, 0, 0.0, true, 99.0, 5.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type1) + " " + std::to_string(c.type2));
        AOverlayValidRangInfo conditions;
        conditions.SetType1(c.type1);
        conditions.SetValue1(c.value1);
        conditions.SetType2(c.type2);
        conditions.SetValue2(c.value2);
        EXPECT_EQ(conditions.CheckConsistency(), c.consistent);
        // Type 7 is no known operator: it passes the consistency check but does not accept 5, so
        // only its rejection is tested.
        if (c.consistent && c.type1 != 7) {
            EXPECT_TRUE(conditions.Accepts(&c.accepted));
        }
        EXPECT_FALSE(conditions.Accepts(&c.rejected));
    }
    AOverlayValidRangInfo two;
    two.SetType1(4);
    two.SetValue1(5.0);
    two.SetType2(1);
    two.SetValue2(5.0);
    EXPECT_EQ(two.Describe(), "<= 5 and > 5");
    // Type 0 switches the second condition off, although its value 5 is still set.
    two.SetType2(0);
    EXPECT_EQ(two.Describe(), "<= 5");
    EXPECT_EQ(AOverlayValidRangInfo().Describe(), "");
    // The filter that the contouring asks.
    const XValueFilter& filter = two;
    // "<= 5" alone is left by now, so 6 is refused; a null pointer is refused too.
    const double six = 6.0;
    EXPECT_FALSE(filter.Accepts(&six));
    EXPECT_FALSE(filter.Accepts(nullptr));
}

TEST_F(OverlayTest, TheValueRangeCountsOnlyAcceptedValues) {
    // The results start at a value that none of the expected ones equals, so a result left
    // unwritten would show.
    double minimum = -1.0;
    double maximum = -1.0;
    EXPECT_TRUE(overlay.ComputeValueRange({3.0, -2.0, 8.0, 100.0}, minimum, maximum));
    EXPECT_EQ(minimum, -2.0);
    EXPECT_EQ(maximum, 100.0);
    // Despite the method names, a condition describes the values that are kept: "< 50" drops 100
    // and "<> -2" drops -2, leaving 3 and 8.
    overlay.SetExcludeType1(5);
    overlay.SetExcludeValue1(50.0);
    overlay.SetExcludeType2(3);
    overlay.SetExcludeValue2(-2.0);
    EXPECT_TRUE(overlay.ComputeValueRange({3.0, -2.0, 8.0, 100.0}, minimum, maximum));
    EXPECT_EQ(minimum, 3.0);
    EXPECT_EQ(maximum, 8.0);
    // When no value is accepted, both results are set to 0 and do not keep the 3 and 8 of the call
    // before.
    EXPECT_FALSE(overlay.ComputeValueRange({-2.0, 100.0}, minimum, maximum));
    EXPECT_EQ(minimum, 0.0);
    EXPECT_EQ(maximum, 0.0);
}

TEST_F(OverlayTest, OverTheSourceDataThePlotIsTheExtent) {
    const ARealRect extent(10.0, 20.0, 300.0, 150.0);
    // The six bits of the mask run through all 64 combinations of settings. Mask 41 is 32 + 8 + 1:
    // an empty title text, a negative horizontal direction and the axes on.
    for (int mask = 0; mask < 64; ++mask) {
        const int axes = mask & 1, title = (mask >> 1) & 1, legend = (mask >> 2) & 1;
        const int horizontal = (mask & 8) != 0 ? -2 : 2, vertical = (mask & 16) != 0 ? -1 : 1;
        const int emptyTitle = (mask >> 5) & 1;
        SCOPED_TRACE(mask);
        layer.scale.SetDirections(horizontal, vertical);
        overlay.SetDrawAxes(axes);
        overlay.SetShowHeadTitle(title);
        overlay.SetHeadTitle(emptyTitle != 0 ? "" : "Heads");
        overlay.SetShowLegend(legend);
        overlay.SetOverlaySourceData(1);
        overlay.SetExtent(extent);
        // Over the source data, data and picture coordinates are the same, whatever the directions
        // of the layer's scale.
        EXPECT_EQ(overlay.GetScale(), ARealPoint(1.0, 1.0));
        EXPECT_EQ(overlay.GetOffset(), ARealPoint(0.0, 0.0));
        ExpectNear(overlay.GetPlotRect(), extent);
        // Axes, title and legend may need room around the plot, so the bounding rectangle is
        // compared with the extent only when all three are off.
        if (axes + title + legend == 0) {
            EXPECT_EQ(overlay.GetBoundRect(), extent);
        }
    }
}

TEST_F(OverlayTest, KeepingTheRatioCentresThePlot) {
    // With nothing drawn around it, the plot may fill the whole bounding rectangle, which makes
    // the numbers below exact.
    overlay.SetDrawAxes(0);
    overlay.SetShowLegend(0);
    overlay.SetShowHeadTitle(0);
    overlay.SetBoundRect(ARealRect(0.0, 0.0, 100.0, 100.0), 1);
    // The smaller scale wins: 100 / 200 = 0.5 makes the plot 100 by 50, and the spare height is
    // halved to start it at 25. The next extent gets 100 / 400 = 0.25, so it is 25 wide and starts
    // at 37.5.
    overlay.SetExtent(ARealRect(0.0, 0.0, 200.0, 100.0));
    EXPECT_EQ(overlay.GetPlotRect(), ARealRect(0.0, 25.0, 100.0, 50.0));
    overlay.SetExtent(ARealRect(0.0, 0.0, 100.0, 400.0));
    EXPECT_EQ(overlay.GetPlotRect(), ARealRect(37.5, 0.0, 25.0, 100.0));
    // Switching the ratio off lays the plot out again at once, without a new extent.
    overlay.SetKeepRatio(0);
    EXPECT_EQ(overlay.GetPlotRect(), ARealRect(0.0, 0.0, 100.0, 100.0));
    // A zero extent keeps a ratio of 1.
    overlay.SetKeepRatio(1);
    overlay.SetBoundRect(ARealRect(0.0, 0.0, 100.0, 50.0), 1);
    // A width of 0 gives no usable ratio. With 1 in its place the plot is a square of 50, centred
    // in the width of 100 at 25.
    overlay.SetExtent(ARealRect(5.0, 5.0, 0.0, 10.0));
    EXPECT_EQ(overlay.GetPlotRect(), ARealRect(25.0, 0.0, 50.0, 50.0));
}

TEST_F(OverlayTest, TheMappingTakesTheExtentOntoThePlot) {
    overlay.SetBoundRect(ARealRect(100.0, 50.0, 200.0, 100.0), 1);
    const ARealRect extent(-10.0, 0.0, 20.0, 10.0);
    for (int revertX : {0, 1}) {
        for (int revertY : {0, 1}) {
            for (int horizontal : {2, -2}) {
                SCOPED_TRACE(std::to_string(revertX) + std::to_string(revertY) + std::to_string(horizontal));
                layer.scale.SetDirections(horizontal, 1);
                overlay.SetRevertX(revertX);
                overlay.SetRevertY(revertY);
                overlay.SetExtent(extent);
                // The plot is read back and not assumed, because the title shown by default can
                // take part of the bounding rectangle.
                const ARealRect plot = overlay.GetPlotRect();
                const ARealPoint low = overlay.DataToPicture(extent.x, extent.y);
                const ARealPoint high = overlay.DataToPicture(extent.x + extent.width, extent.y + extent.height);
                // Reverting an axis swaps the ends its lowest and highest data values land on; the
                // layer's own horizontal direction does not change this.
                EXPECT_NEAR(low.x, revertX != 0 ? plot.x + plot.width : plot.x, 1e-9);
                EXPECT_NEAR(high.x, revertX != 0 ? plot.x : plot.x + plot.width, 1e-9);
                EXPECT_NEAR(low.y, revertY != 0 ? plot.y + plot.height : plot.y, 1e-9);
                EXPECT_NEAR(high.y, revertY != 0 ? plot.y : plot.y + plot.height, 1e-9);
            }
        }
    }
}

// Extents whose mapping overflows: the overlay keeps finite numbers, which
// a saved project can read back (it refuses numbers that are not finite).
TEST_F(OverlayTest, AnExtentThatOverflowsTheMappingKeepsItFinite) {
    // The smallest double above zero; dividing 200 by it already gives infinity.
    const double tiny = 4.9e-324;
    // Close to the largest double, so that multiplying it by a scale of 2 overflows.
    const double huge = 1.7e308;
    const struct {
        ARealRect extent;
        int sourceData;
    } cases[] = {
        {ARealRect(0.0, 0.0, tiny, tiny), 0},
        {ARealRect(-huge, -huge, tiny, 1.0), 0},
        {ARealRect(-huge, 0.0, huge, 1.0), 0},
        {ARealRect(0.0, -huge, 1.0, huge), 0},
        {ARealRect(-huge, -huge, huge, huge), 1},
    };
    overlay.SetDrawAxes(1);
    overlay.SetShowLegend(1);
    overlay.SetBoundRect(ARealRect(100.0, 50.0, 200.0, 100.0), 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.extent.x) + " " + std::to_string(c.extent.width));
        overlay.SetOverlaySourceData(c.sourceData);
        overlay.SetExtent(c.extent);
        const ARealPoint scale = overlay.GetScale();
        const ARealPoint offset = overlay.GetOffset();
        const ARealRect bound = overlay.GetBoundRect();
        EXPECT_TRUE(std::isfinite(scale.x) && std::isfinite(scale.y));
        EXPECT_TRUE(std::isfinite(offset.x) && std::isfinite(offset.y));
        EXPECT_TRUE(std::isfinite(bound.x) && std::isfinite(bound.y) && std::isfinite(bound.width) &&
                    std::isfinite(bound.height));
    }
}

TEST_F(OverlayTest, MovingShiftsTheChartAndLeavesTheSourceData) {
    overlay.SetOverlaySourceData(1);
    overlay.SetExtent(ARealRect(0.0, 0.0, 10.0, 10.0));
    const ARealRect bound = overlay.GetBoundRect();
    // Moving ends the tie to the source data. The offset starts from (0, 0) and becomes the shift
    // itself, and with a scale of 1 the data point (1, 1) lands on (3, 0).
    overlay.MoveBy(ARealPoint(2.0, -1.0));
    EXPECT_EQ(overlay.GetOverlaySourceData(), 0);
    EXPECT_EQ(overlay.GetOffset(), ARealPoint(2.0, -1.0));
    EXPECT_EQ(overlay.GetBoundRect(), ARealRect(bound.x + 2.0, bound.y - 1.0, bound.width, bound.height));
    EXPECT_EQ(overlay.DataToPicture(1.0, 1.0), ARealPoint(3.0, 0.0));
}

TEST_F(OverlayTest, RenamingTheSourceComparesLettersUpperCased) {
    overlay.SetSourceLayerName("Heads-ä");
    // The source name matches although its case differs, and the new name is stored as given. A
    // name that does not match, as in the next call, changes nothing.
    overlay.RenameSourceLayer("HEADS-ä", "Levels");
    EXPECT_EQ(overlay.GetSourceLayerName(), "Levels");
    overlay.RenameSourceLayer("Other", "X");
    EXPECT_EQ(overlay.GetSourceLayerName(), "Levels");
    // Only a-z are upper-cased: "Ä" and "ä" differ.
    overlay.SetSourceLayerName("ä");
    overlay.RenameSourceLayer("Ä", "Y");
    EXPECT_EQ(overlay.GetSourceLayerName(), "ä");
}

}  // namespace
