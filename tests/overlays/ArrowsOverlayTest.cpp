// The arrow field over a real mesh layer: the automatic factor, the
// drawing scale with the map's x-to-y ratio, the heads, excluded and zero
// vectors, the colouring choices, the chart text and the project record.
#include "overlays/AArrowsOverlay.h"

#include "document/layers/AScaleManager.h"
#include "meshlayers/AMeshLayer.h"
#include "overlays/AOverlayKindRegistry.h"
#include "picture/APictPostProc.h"
#include "tests/document/OldLayerStream.h"
#include "tests/overlays/ColorMapFixture.h"
#include "tests/overlays/OverlayRecord.h"
#include "tests/picture/PictureTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>

namespace {

// Most tests here follow one path: the fixture makes an arrows overlay on the base fixture's host,
// Square builds a small mesh named "Mesh", Use points the overlay at its values, and Compute turns
// the settings into screen points. Bases, tips, heads and classes are parallel arrays, so one
// index stands for one arrow. Settings changed after a Compute show in these arrays only after the
// next one. The chart text and record tests at the end write the overlay out or build its input by
// hand, then read a second overlay from it.
class ArrowsTest : public colormaptest::ColorMapTest {
protected:
    // The base fixture goes first because it provides the host the overlay is made on. A fatal
    // assertion in SetUp makes gtest skip the test body, so tests can use the pointer unchecked.
    void SetUp() override {
        ColorMapTest::SetUp();
        arrows.reset(dynamic_cast<AArrowsOverlay*>(NewOverlayOfKind(AArrowsOverlay::kKindName, host)));
        ASSERT_NE(arrows, nullptr);
    }
    // Reverse order of SetUp: the overlay goes while the base fixture is still in place.
    void TearDown() override {
        arrows.reset();
        ColorMapTest::TearDown();
    }
    // The four corners of a 10 x 10 square (one cell of two triangles)
    // with the component expressions.
    AMeshLayer* Square(const std::string& vx, const std::string& vy) {
        // C is 0, 10, 10 and 20 at the corners, which gives the colouring test its maximum of 20.
        return Mesh(1, 1, {{"VX", vx}, {"VY", vy}, {"C", "X() + Y()"}}, "Mesh", 10.0, 10.0);
    }
    // Takes names of mesh values, not expressions. Colouring by length is switched on because an
    // overlay without colouring gets no classes and reports no data.
    void Use(const std::string& x, const std::string& y) {
        arrows->SetSourceLayerName("Mesh");
        arrows->SetXValueName(x);
        arrows->SetYValueName(y);
        arrows->SetColorByLength(true);
    }
    // Length on the screen, not in map units. The index is not checked, so assert the array size
    // first.
    double Length(std::size_t i) const {
        const ALocalPoint& b = arrows->GetScreenBases()[i];
        const ALocalPoint& t = arrows->GetScreenTips()[i];
        return std::hypot(b.x - t.x, b.y - t.y);
    }

    std::unique_ptr<AArrowsOverlay> arrows;
};

TEST_F(ArrowsTest, UnitVectorsAtTheCornersOfASquareGiveFactorFive) {
    ASSERT_NE(Square("1", "0"), nullptr);
    Use("VX", "VY");
    arrows->Compute(host, 0, nullptr);
    // Unit vectors on a square of side 10 are drawn half a side long.
    EXPECT_DOUBLE_EQ(arrows->GetFactor(), 5.0);
    ASSERT_EQ(arrows->GetScreenBases().size(), 4u);
    // The extent holds the points and the tips 5 to their right.
    EXPECT_EQ(arrows->GetExtent(), ARealRect(0.0, 0.0, 15.0, 10.0));
    EXPECT_TRUE(arrows->HasData());
    // A manual factor is kept.
    arrows->SetAutoFactor(false);
    // Off the automatic factor, Compute must leave this 2 alone instead of going back to 5.
    arrows->SetFactor(2.0);
    arrows->Compute(host, 0, nullptr);
    EXPECT_EQ(arrows->GetFactor(), 2.0);
    // All vectors zero: no factor.
    double factor = 1.0;
    const std::vector<double> zero(4, 0.0);
    // The factor is passed by reference and starts at 1, so the 0 expected below can only come
    // from the call.
    arrows->ComputeAutoFactor(factor, &zero, &zero);
    EXPECT_EQ(factor, 0.0);
}

TEST_F(ArrowsTest, TheDrawingScaleFollowsTheMapsRatio) {
    ASSERT_NE(Square("1", "0"), nullptr);
    Use("VX", "VY");
    arrows->StoreBoundRect(ARealRect(0.0, 0.0, 15.0, 10.0));
    arrows->SetOverlaySourceData(1);
    auto* scale = static_cast<AScaleManager*>(document->GetScaleManager());
    for (const double ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        // Everything but the ratio is handed back as the manager has it, so the ratio is the only
        // setting that differs between the two rounds.
        ASSERT_EQ(scale->SetUnitsAndScale(scale->GetHorizontalDirection(), scale->GetVerticalDirection(),
                                          scale->GetScreenUnit(), scale->GetRealUnit(), scale->GetScreenUnitsCount(),
                                          scale->GetRealUnitsCount(), ratio, false),
                  1);
        ASSERT_EQ(scale->GetXYRatio(), ratio);
        // Run again in each round, so that factor and tips belong to the current ratio.
        arrows->Compute(host, 0, nullptr);
        // The multiplier is 1 at ratio 1 and sqrt(5 / 2), about 1.58, at ratio 2.
        const double s = arrows->GetFactor() * std::sqrt((ratio * ratio + 1.0) / 2.0);
        ASSERT_FALSE(arrows->GetScreenTips().empty());
        // The first corner is the origin and its vector is (1, 0), so the tip lies at (s, 0) in
        // map units. Going through the overlay's own conversion lets the points be compared
        // exactly.
        const ALocalPoint expected = arrows->DataToScreen(host, ARealPoint(s, 0.0));
        EXPECT_EQ(arrows->GetScreenTips()[0], expected);
    }
}

TEST_F(ArrowsTest, HeadsAreTwoFifthsOfTheArrowAtMostTenPixelsPerZoomAtEighteenDegrees) {
    ASSERT_NE(Square("1", "0"), nullptr);
    Use("VX", "VY");
    // A manual factor lets the loop below choose the arrow length.
    arrows->SetAutoFactor(false);
    arrows->SetOverlaySourceData(1);
    auto* scale = static_cast<AScaleManager*>(document->GetScaleManager());
    scale->SetZoom(2.0, nullptr, nullptr, 0);
    ASSERT_EQ(scale->GetZoom(), 2.0);
    // Read after the zoom is set, since the lengths below are meant in zoomed pixels.
    const double perUnit = scale->PointsPerRealUnit(0);
    // Arrows of about 50 pixels get heads of min(20, 10 x zoom) = 20, of
    // about 100 pixels still 20, of about 20 pixels 8.
    for (const double pixels : {50.0, 100.0, 20.0}) {
        SCOPED_TRACE(pixels);
        // The vectors have length 1, so this factor makes each arrow about the wanted number of
        // pixels long.
        arrows->SetFactor(pixels / perUnit);
        arrows->Compute(host, 0, nullptr);
        ASSERT_EQ(arrows->GetScreenTips().size(), 4u);
        const double length = Length(0);
        ASSERT_NEAR(length, pixels, 1.5);
        // Worked out from the length measured on the screen, which may be up to 1.5 pixels off the
        // one asked for.
        const double head = std::min(0.4 * length, 20.0);
        const ALocalPoint& t = arrows->GetScreenTips()[0];
        const ALocalPoint& b = arrows->GetScreenBases()[0];
        for (const ALocalPoint& h : {arrows->GetHeads1()[0], arrows->GetHeads2()[0]}) {
            EXPECT_NEAR(std::hypot(h.x - t.x, h.y - t.y), head, 1.5);
            // The angle between the stroke and the shaft, back from the tip.
            const double shaft = std::atan2(b.y - t.y, b.x - t.x);
            const double stroke = std::atan2(h.y - t.y, h.x - t.x);
            // The remainder brings the difference into -180 to 180 degrees, and fabs treats the
            // strokes on both sides alike. For an arrow to the right the shaft runs back at 180
            // degrees; a stroke at -162 differs by -342, which becomes 18. The tolerance is the
            // angle that 1.5 pixels make at the end of the stroke: about 4.3 degrees for a head of
            // 20 pixels, 10.6 for one of 8.
            EXPECT_NEAR(std::fabs(std::remainder(stroke - shaft, 2 * M_PI)) * 57.29577951308232, 18.0,
                        std::atan(1.5 / head) * 57.29577951308232);
        }
    }
}

TEST_F(ArrowsTest, ExcludedAndZeroVectorsGetNoVisibleArrow) {
    // The x component is X(): 0 and 10 along x.
    ASSERT_NE(Square("X()", "0"), nullptr);
    Use("VX", "VY");
    arrows->SetAutoFactor(false);
    arrows->SetFactor(1.0);
    arrows->Compute(host, 0, nullptr);
    // Vectors of length zero keep their entries; only excluded ones drop out, as the second half
    // shows.
    ASSERT_EQ(arrows->GetScreenBases().size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        // Finds the zero vectors by their points, so the test does not depend on the order of the
        // corners.
        if (arrows->GetScreenBases()[i] == arrows->GetScreenTips()[i]) {
            // Zero length: the heads fold onto the tip.
            EXPECT_EQ(arrows->GetHeads1()[i], arrows->GetScreenTips()[i]);
            EXPECT_EQ(arrows->GetHeads2()[i], arrows->GetScreenTips()[i]);
        }
    }
    // The condition names the values that are kept: "not equal to 0" accepts an x of 10 and turns
    // down 0. Both components must pass, so with y at 0 everywhere even the two vectors with x 10
    // go.
    arrows->SetExcludeType1(AOverlayValidRangInfo::kNotEqual);
    arrows->SetExcludeValue1(0.0);
    arrows->Compute(host, 0, nullptr);
    // The y component 0 is excluded too: no arrow at all.
    EXPECT_TRUE(arrows->GetScreenBases().empty());
    EXPECT_TRUE(arrows->GetArrowClasses().empty());
}

TEST_F(ArrowsTest, ColouringByLengthOrByAValue) {
    // The vectors are (0, 0), (10, 0), (0, 10) and (10, 10), each equal to its corner's position.
    ASSERT_NE(Square("X()", "Y()"), nullptr);
    Use("VX", "VY");
    arrows->Compute(host, 0, nullptr);
    // Lengths 0, 10, 10 and 14.14: the range and one class per arrow.
    EXPECT_EQ(arrows->GetMinimumValue(), 0.0);
    EXPECT_DOUBLE_EQ(arrows->GetMaximumValue(), std::sqrt(200.0));
    ASSERT_EQ(arrows->GetArrowClasses().size(), 4u);
    EXPECT_EQ(arrows->GetArrowClasses()[0], 0);
    // The shortest arrow gets class 0 and the longest class 50, the two ends of the scale.
    EXPECT_EQ(arrows->GetArrowClasses()[3], 50);
    arrows->SetColorValueName("C");
    arrows->SetColorByLength(false);
    arrows->Compute(host, 0, nullptr);
    EXPECT_EQ(arrows->GetMaximumValue(), 20.0);
    // Colouring by length clears the value name. Switching it off again below therefore leaves no
    // colouring at all, rather than a return to C.
    arrows->SetColorByLength(true);
    EXPECT_TRUE(arrows->GetColorValueName().empty());
    // Not coloured: no classes and no data to show.
    arrows->SetColorByLength(false);
    arrows->Compute(host, 0, nullptr);
    EXPECT_TRUE(arrows->GetArrowClasses().empty());
    EXPECT_FALSE(arrows->HasData());
}

// The names are compared without regard to case: "mesh" and "MESH" both follow the layer to
// "Grid", while "VY" stays.
TEST_F(ArrowsTest, RenamingTheSourceRenamesTheValuesOfTheSameName) {
    arrows->SetSourceLayerName("Mesh");
    arrows->SetXValueName("mesh");
    arrows->SetYValueName("VY");
    arrows->SetColorValueName("MESH");
    arrows->RenameSourceLayer("Mesh", "Grid");
    EXPECT_EQ(arrows->GetSourceLayerName(), "Grid");
    EXPECT_EQ(arrows->GetXValueName(), "Grid");
    EXPECT_EQ(arrows->GetYValueName(), "VY");
    EXPECT_EQ(arrows->GetColorValueName(), "Grid");
}

std::unique_ptr<APictPostProc> ReadChart(ALayer* layer, const std::string& body) {
    std::unique_ptr<APictPostProc> frame(ReadChartBlock("ARROWS CHART", body, layer));
    // An ASSERT would need a function returning void, so a null frame is reported here and still
    // returned; callers must check for it.
    EXPECT_NE(frame, nullptr);
    return frame;
}

TEST_F(ArrowsTest, ChartTextWritesAndReadsTheSettings) {
    std::ostringstream out;
    arrows->SetXValueName("V\"x");
    arrows->SetYValueName("VY");
    arrows->SetColorByLength(true);
    arrows->WriteChartBody(out);
    const std::string text = out.str();
    // One search over four lines also proves they follow each other directly, with no "Color
    // Value" line between. The quote inside the name comes out with a backslash.
    EXPECT_NE(text.find("X Value: \"V\\\"x\"\r\nY Value: \"VY\"\r\nColor By Length: 1\r\nThickness: 2\r\n"),
              std::string::npos)
        << text;
    // Each body sets one or two keys, and the other columns show the defaults. Thickness is held
    // to 1 to 3, so 7 gives 3 and 0 gives 1. In the last row the length switch clears the "C" read
    // just before it.
    const struct {
        const char* body;
        std::int32_t thickness;
        std::int32_t byLength;
        const char* color;
    } cases[] = {
        {"X Value: \"A\"\r\n", 2, 0, ""},
        {"Thickness: 7\r\n", 3, 0, ""},
        {"Thickness: 0\r\n", 1, 0, ""},
        {"Color By Length: 1\r\n", 2, 1, ""},
        {"Color Value: \"C\"\r\n", 2, 0, "C"},
        {"Color Value: \"C\"\r\nColor By Length: Yes\r\n", 2, 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        const std::unique_ptr<APictPostProc> frame = ReadChart(host, c.body);
        // A null frame becomes a null overlay, so the assertion below stops the test instead of a
        // crash.
        auto* read = frame != nullptr ? dynamic_cast<AArrowsOverlay*>(frame->GetOverlay()) : nullptr;
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->GetThickness(), c.thickness);
        EXPECT_EQ(read->GetColorByLength(), c.byLength);
        EXPECT_EQ(read->GetColorValueName(), c.color);
        EXPECT_EQ(read->GetAutoFactor(), 1);
        // Arrows without colour show no legend.
        EXPECT_EQ(read->GetShowLegend(), read->IsColored() ? 1 : 0);
    }
}

TEST_F(ArrowsTest, ARecordWrittenAndReadIsTheSame) {
    ASSERT_NE(Square("X()", "Y()"), nullptr);
    Use("VX", "VY");
    // Differs from the default of 2, so a thickness lost on the way would show.
    arrows->SetThickness(3);
    arrows->Compute(host, 0, nullptr);
    const MemoryFile written = picturetest::WrittenAgain(arrows.get());
    // Reading works on a copy, which keeps the written bytes untouched for the comparison at the
    // end.
    MemoryFile file = written;
    std::int32_t after = 0;
    std::unique_ptr<AArrowsOverlay> read(oldlayer::ReadLayer<AArrowsOverlay>(file, after));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetXComponents(), arrows->GetXComponents());
    EXPECT_EQ(read->GetFactor(), arrows->GetFactor());
    EXPECT_EQ(read->GetThickness(), 3);
    // Comparing the bytes of a second writing also covers fields that the getters above do not
    // look at.
    EXPECT_EQ(picturetest::WrittenAgain(read.get()).bytes, written.bytes);
}

// An arrows record by hand at a version, after a base record without
// source points.
MemoryFile ArrowsFile(int version, double factor, std::int32_t pairs) {
    // The fields must be written in the order the reader takes them, since nothing in the stream
    // names them.
    return oldlayer::OldFile(version, [&](AStream& out) {
        out.WriteInt(1);
        out.WriteTag(AStreamTag("ArOv"));
        overlaytest::WriteOverlayBody(out, version);
        out.WriteString("VX").WriteString("VY").WriteString("");
        // The 9 is a thickness beyond the upper limit and reads back as 3.
        out.WriteBool(false).WriteDouble(factor).WriteInt(9);
        // Present from version 80 on. A record without this flag reads back with the automatic
        // factor on.
        if (version >= 80) out.WriteBool(false);
        out.WriteInt(pairs);
        // At most four pairs are written whatever the count says, so a count of 100000 promises
        // far more than the file holds.
        for (std::int32_t i = 0; i < pairs && i < 4; ++i) out.WriteDouble(1.0).WriteDouble(2.0);
        out.WriteInt(0);
        oldlayer::WriteEnd(out);
    });
}

TEST(ArrowsStream, OldVersionsComputeTheFactorAndBadRecordsAreRefused) {
    // One version on each side of 80, where the extra flag came in.
    for (const int version : {79, 82}) {
        MemoryFile file = ArrowsFile(version, 3.0, 2);
        std::int32_t after = 0;
        std::unique_ptr<AArrowsOverlay> read(oldlayer::ReadLayer<AArrowsOverlay>(file, after));
        ASSERT_NE(read, nullptr);
        // The marker behind the record is found only if the reader took exactly the record's
        // bytes.
        EXPECT_EQ(after, oldlayer::kAfter);
        EXPECT_EQ(read->GetAutoFactor(), version < 80 ? 1 : 0);
        EXPECT_EQ(read->GetThickness(), 3);
        EXPECT_EQ(read->GetXComponents().size(), 2u);
        // Neither coloured by length nor by a value: no legend.
        EXPECT_EQ(read->GetShowLegend(), 0);
    }
    // Each row spoils one field and keeps the other good: a factor that is not a number, a
    // negative count, and a count beyond the data.
    for (const auto& [factor, pairs] : {std::pair{std::nan(""), 2}, std::pair{1.0, -1}, std::pair{1.0, 100000}}) {
        MemoryFile file = ArrowsFile(82, factor, pairs);
        picturetest::ExpectRefusedObject<AArrowsOverlay>(file);
    }
}

}  // namespace
