// The chart block of the picture description: the keys every chart writes
// and reads back, the colour map's own key, and the frame that a chart
// block read gives (with its "Extra Info" and "Color").
#include "framework/base/AResourceParser.h"
#include "overlays/AColorMapOverlay.h"
#include "overlays/AOverlayKindRegistry.h"
#include "overlays/APictChartParser.h"
#include "picture/APictObjectExtraData.h"
#include "picture/APictPostProc.h"
#include "tests/overlays/TestOverlayKind.h"
#include "tests/picture/PictureTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

namespace {

using overlaytest::ATestOverlay;

// Body and ReadInto are the two halves of a round trip: one gives an overlay's chart text, the
// other applies such text to an overlay. The ChartText tests use them on a plain test overlay to
// check the common keys, their defaults and how bad input is passed over. The ChartBlockTest cases
// go through ReadChartBlock instead, which picks the overlay kind by the block's name and returns
// a whole frame.
std::string Body(AOverlay& overlay) {
    std::ostringstream out;
    overlay.WriteChartBody(out);
    return out.str();
}

// The body read into a fresh overlay of the test kind (common keys only).
void ReadInto(const std::string& body, AOverlay& overlay) {
    APictChartParser parser;
    AResourceParser reader(parser);
    // The overlay goes along as the object the keys are applied to. Keys missing from the text
    // leave its settings as they were.
    reader.ParseText(body, &overlay);
}

TEST(ChartText, ADefaultChartWritesItsSwitchesAndNothingUnset) {
    ATestOverlay overlay;
    overlay.StoreBoundRect(ARealRect(1.0, 2.0, 8.0, 6.5));
    // The whole text is compared, so an extra line for an unset limit, condition or title would
    // fail. The extent is width and height, not the far corner.
    EXPECT_EQ(Body(overlay),
              "Source Layer: \"\"\r\n"
              "Bound Rect: { Origin: { x: 1\r\ny: 2}\r\nExtent:{x: 8\r\ny: 6.5}}\r\n"
              "Show Legend: 1\r\nDraw Axes: 1\r\nDraw Bounding Box: 1\r\nShow Head Title: 0\r\n"
              "Show Axes Titles: 0\r\nKeep Ratio: 1\r\n");

    // A chart on a layer shows the title "Title".
    ALayerManager manager;
    picturetest::RecordingLayer layer(&manager);
    // The same overlay without a layer wrote "Show Head Title: 0" above; being put on a layer is
    // what changes it.
    overlay.SetLayer(&layer);
    const std::string bound = Body(overlay);
    EXPECT_NE(bound.find("Show Head Title: 1\r\nHead Title: \"Title\"\r\n"), std::string::npos);
}

// The switches are set against the defaults seen in the test above, so a key that is not written
// or not read leaves a visible difference.
TEST(ChartText, EverySettingSurvivesWritingAndReading) {
    ATestOverlay written;
    written.SetSourceLayerName("Heads \"north\"");
    written.StoreBoundRect(ARealRect(-1.5, 2.25, 10.0, 4.0));
    written.SetOverlaySourceData(1);
    written.SetShowLegend(0);
    written.SetDrawAxes(0);
    written.SetDrawBoundingBox(0);
    written.SetShowHeadTitle(1);
    // Holds a quote, a line break and a backslash, the characters that would break a quoted
    // one-line value if written as they are.
    written.SetHeadTitle("Say \"hi\"\nsecond line\\end");
    // Hidden axis titles keep their texts.
    written.SetShowAxesTitles(0);
    written.SetXTitle("East");
    written.SetYTitle("North");
    written.SetRevertX(1);
    written.SetRevertY(1);
    written.SetKeepRatio(0);
    // Only two of the limits are set, so the flags can show that the others stay unset.
    written.SetMinXLimit(-3.5);
    written.SetMaxValueLimit(42.0);
    // Operators are numbers in the overlay but signs in the text: 4 is written as "<=" and must
    // come back as 4.
    written.SetExcludeType1(4);
    written.SetExcludeValue1(2.5);
    written.SetExcludeType2(1);
    written.SetExcludeValue2(-1.0);
    const std::string body = Body(written);
    EXPECT_NE(body.find("Exclude Type1: \"<=\"\r\nExclude Value1: 2.5\r\n"), std::string::npos);
    EXPECT_NE(body.find("Show Axes Titles: 0\r\nX Title: \"East\"\r\nY Title: \"North\"\r\n"), std::string::npos);

    ATestOverlay read;
    ReadInto(body, read);
    EXPECT_EQ(read.GetSourceLayerName(), written.GetSourceLayerName());
    EXPECT_EQ(read.GetBoundRect(), written.GetBoundRect());
    EXPECT_EQ(read.GetOverlaySourceData(), 1);
    EXPECT_EQ(read.GetShowLegend(), 0);
    EXPECT_EQ(read.GetDrawAxes(), 0);
    EXPECT_EQ(read.GetDrawBoundingBox(), 0);
    EXPECT_EQ(read.GetShowHeadTitle(), 1);
    EXPECT_EQ(read.GetHeadTitle(), written.GetHeadTitle());
    EXPECT_EQ(read.GetShowAxesTitles(), 0);
    EXPECT_EQ(read.GetXTitle(), "East");
    EXPECT_EQ(read.GetYTitle(), "North");
    EXPECT_EQ(read.GetRevertX(), 1);
    EXPECT_EQ(read.GetRevertY(), 1);
    EXPECT_EQ(read.GetKeepRatio(), 0);
    // Exact equality: reading may not switch on a limit that was never written. Limit 0 is the
    // lowest x and limit 5 the highest value.
    EXPECT_EQ(read.GetLimitFlags(), AOverlay::kMinXLimit | AOverlay::kMaxValueLimit);
    EXPECT_EQ(read.GetLimit(0), -3.5);
    EXPECT_EQ(read.GetLimit(5), 42.0);
    EXPECT_EQ(read.GetConditions().GetType1(), 4);
    EXPECT_EQ(read.GetConditions().GetValue1(), 2.5);
    EXPECT_EQ(read.GetConditions().GetType2(), 1);
    EXPECT_EQ(read.GetConditions().GetValue2(), -1.0);
}

TEST(ChartText, AHiddenHeadTitleKeepsItsText) {
    ATestOverlay written;
    // Switching the title off may not drop its text from the chart block, or it would be lost when
    // the title is shown again.
    written.SetShowHeadTitle(0);
    written.SetHeadTitle("Kept");
    ATestOverlay read;
    ReadInto(Body(written), read);
    EXPECT_EQ(read.GetShowHeadTitle(), 0);
    EXPECT_EQ(read.GetHeadTitle(), "Kept");
}

// Only y, t and 1 at the start mean on, in either case for the Y tried here. Other text means off,
// even the number 2.
TEST(ChartText, FlagsReadByTheirFirstLetter) {
    const struct {
        const char* text;
        std::int32_t legend;
    } cases[] = {{"yes", 1}, {"no", 0}, {"Y", 1}, {"true", 1}, {"false", 0}, {"1", 1}, {"0", 0}, {"2", 0}};
    for (const auto& c : cases) {
        ATestOverlay read;
        // Starts from the opposite value, so a line that was ignored cannot pass: for "2" the
        // legend is on before and must be off after.
        read.SetShowLegend(1 - c.legend);
        ReadInto(std::string("Show Legend: ") + c.text + "\r\n", read);
        EXPECT_EQ(read.GetShowLegend(), c.legend) << c.text;
    }
}

TEST(ChartText, UnknownOperatorsAndKeysChangeNothing) {
    ATestOverlay read;
    // "=>" is no known operator, so the type stays 0, yet the value 3 is still taken. "Keep Ratio"
    // comes last to show that reading goes on after both bad lines.
    ReadInto("Exclude Type1: \"=>\"\r\nExclude Value1: 3\r\nNo Such Key: 5\r\nKeep Ratio: 0\r\n", read);
    EXPECT_EQ(read.GetConditions().GetType1(), 0);
    EXPECT_EQ(read.GetConditions().GetValue1(), 3.0);
    EXPECT_EQ(read.GetKeepRatio(), 0);
}

// A rectangle with a number that is not finite could not be saved in the
// project: it is passed over and the chart keeps the one it had.
TEST(ChartText, ABoundRectThatIsNotFiniteIsPassedOver) {
    // Each row has one number that is not finite, in a different one of the four places. The good
    // numbers beside it may not be taken over either.
    const char* cases[] = {
        "{ Origin: { x: 1e300 y: nan} Extent:{x: 8 y: 6}}", "{ Origin: { x: inf y: 2} Extent:{x: 8 y: 6}}",
        "{ Origin: { x: 1 y: 2} Extent:{x: -inf y: 6}}",   "{ Origin: { x: 1 y: 2} Extent:{x: 8 y: NaN}}",
    };
    for (const char* rect : cases) {
        ATestOverlay read;
        read.StoreBoundRect(ARealRect(3.0, 4.0, 5.0, 6.0));
        ReadInto(std::string("Bound Rect: ") + rect + "\r\nKeep Ratio: 0\r\n", read);
        EXPECT_EQ(read.GetBoundRect(), ARealRect(3.0, 4.0, 5.0, 6.0)) << rect;
        EXPECT_EQ(read.GetKeepRatio(), 0) << rect;
    }
    ATestOverlay read;
    // A huge number is still finite and is accepted, so the first row above fails because of its
    // nan and not its 1e300.
    ReadInto("Bound Rect: { Origin: { x: 1e300 y: -2} Extent:{x: 8 y: 6}}\r\n", read);
    EXPECT_EQ(read.GetBoundRect(), ARealRect(1e300, -2.0, 8.0, 6.0));
}

class ChartBlockTest : public ::testing::Test {
protected:
    // Declared before the layer, which is built with its address; members are made in this order
    // and destroyed in reverse.
    ALayerManager manager;
    picturetest::RecordingLayer layer{&manager};
};

TEST_F(ChartBlockTest, AColourMapBlockGivesAFrameWithTheBlocksColourAndExtraInfo) {
    AColorMapOverlay written;
    written.SetLayer(&layer);
    written.SetSourceLayerName("Mesh");
    written.SetValueName("Head \"m\"");
    written.StoreBoundRect(ARealRect(0.0, 0.0, 20.0, 10.0));
    // Has no overlay, as it serves only to write the frame's own lines.
    APictPostProc frame(&layer, nullptr, ARealRect(0.0, 0.0, 20.0, 10.0));
    frame.SetExtraInfo("well \"A\"");
    frame.SetColorIndex(-3);
    // The frame's lines first, as the frame writes them, then the chart's.
    std::ostringstream text;
    // The qualified name bypasses the virtual call, so just the base object's lines come out and
    // the chart's can be added from another overlay.
    frame.APictObject::WriteDescriptionBody(text);
    written.WriteChartBody(text);
    EXPECT_NE(text.str().find("Value: \"Head \\\"m\\\"\"\r\n"), std::string::npos);

    std::unique_ptr<APictPostProc> read(ReadChartBlock("COLOR MAP CHART", text.str(), &layer));
    ASSERT_NE(read, nullptr);
    auto* overlay = dynamic_cast<AColorMapOverlay*>(read->GetOverlay());
    ASSERT_NE(overlay, nullptr);
    // No source layer: nothing was computed, the settings are as written.
    EXPECT_EQ(overlay->GetValueName(), "Head \"m\"");
    EXPECT_EQ(overlay->GetSourceLayerName(), "Mesh");
    EXPECT_EQ(overlay->GetBoundRect(), ARealRect(0.0, 0.0, 20.0, 10.0));
    EXPECT_EQ(overlay->GetLayer(), &layer);
    EXPECT_EQ(read->Rect(), ARealRect(0.0, 0.0, 20.0, 10.0));
    // Colour and extra info belong to the frame, not the chart, though both sets of keys stand in
    // one block.
    EXPECT_EQ(read->GetColorIndex(), -3);
    ASSERT_NE(read->GetExtraData(), nullptr);
    EXPECT_EQ(read->GetExtraData()->GetText(), "well \"A\"");
}

TEST_F(ChartBlockTest, OnlyTheChartNamesOfKindsAreRead) {
    (void)AColorMapOverlay::kKindName;
    // The body is valid, so only the unknown name can be the reason for the null.
    EXPECT_EQ(ReadChartBlock("Contour Map Chart", "Keep Ratio: 0\r\n", &layer), nullptr);
    // The name matches in mixed case, and an empty body still gives a frame with a chart.
    std::unique_ptr<APictPostProc> mixed(ReadChartBlock("color map Chart", "", &layer));
    ASSERT_NE(mixed, nullptr);
    EXPECT_NE(dynamic_cast<AColorMapOverlay*>(mixed->GetOverlay()), nullptr);
    // A block without "Color" keeps the frame's default colour, without
    // "Extra Info" it has none.
    EXPECT_EQ(mixed->GetColorIndex(), APictPostProc(&layer, nullptr, ARealRect()).GetColorIndex());
    EXPECT_EQ(mixed->GetExtraData(), nullptr);
}

}  // namespace
