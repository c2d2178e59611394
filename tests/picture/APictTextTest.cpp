// Picture texts: the expressions of the shown text, the vector text's box
// and glyphs, the font text's measured box and fitting, the project record
// of old files and the description text.
#include "picture/APictText.h"

#include "document/layers/ALayerManager.h"
#include "document/project/AMeshDocument.h"
#include "framework/base/AStream.h"
#include "geometry/AXformMatrix.h"
#include "kit/draw/font.h"
#include "kit/res/res.h"
#include "picture/AStrokeFont.h"
#include "kit/widgets/cbox.h"
#include "kit/widgets/ted.h"
#include "tests/document/NewProjectFixture.h"
#include "tests/export/EditorTestSupport.h"
#include "tests/picture/DialogSteps.h"
#include "tests/framework/base/StreamTestSupport.h"
#include "tests/picture/PictureTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <sstream>

namespace {

using picturetest::RecordingLayer;

// ---- the shown text

class PictTextDisplayTest : public projecttest::NewProjectTest {
protected:
    // The base SetUp runs first because it provides the document used here. Automatic update is
    // switched off so that a shown text stays as it was worked out until something drops it; the
    // caching test switches it on again halfway through.
    void SetUp() override {
        NewProjectTest::SetUp();
        maps = document->GetLayerManager()->FindLayerByName("Maps");
        ASSERT_NE(maps, nullptr);
        document->SetAutomaticUpdate(0);
    }
    // Each call makes a new text object, so no shown text kept from an earlier case can answer for
    // a later one.
    std::string Shown(const std::string& text) {
        APictText pict(text, false);
        return pict.GetDisplayText(maps);
    }
    // Looked up in the project's layer manager and not deleted here. The fatal assertion in SetUp
    // keeps a test body from running with a null layer.
    ALayer* maps = nullptr;
};

struct DisplayCase {
    const char* text;
    const char* shown;
};

// Each case goes through a text object of its own. In the first, the part between the at signs, "1
// + 2", is replaced by its value while the text around it stays, giving "a 3 b". Values appear in
// the form the expressions give them, hence "7." with a point for the result of Max but "3" for
// the sum.
TEST_F(PictTextDisplayTest, ExpressionsBetweenAtSignsShowTheirValues) {
    const DisplayCase cases[] = {
        {"a @1 + 2@ b", "a 3 b"},
        {"@2 * 3@ and @\"x\" + \"y\"@", "6 and xy"},
        // A layer named before the comma gives its functions; the name is
        // compared in upper case.
        {"@Density, 4 * 5@", "20"},
        {"@density, 4 * 5@", "20"},
        // No layer of that name: the whole segment is the expression.
        {"@Max(1, 7)@", "7."},
        {"@NoSuchLayer, 5@", "$NaN"},
        // A value that cannot be had.
        {"v=@NoSuchFunction(1)@", "v=$NaN"},
        // An unclosed expression, or one whose string does not end, is
        // shown as typed from there on.
        {"a @1 + 2 b", "a @1 + 2 b"},
        {"@1@ @\"open@ b", "1 @\"open@ b"},
        // An at sign inside a string of the expression does not close it.
        {"<@\"p@q\"@>", "<p@q>"},
        // Escapes of the typed text are resolved first.
        {"a\\tb", "a\tb"},
        {"no expression", "no expression"},
    };
    for (const DisplayCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Shown(c.text), c.shown);
    }
}

// The outer at signs enclose a string constant whose value is "@1 + 1@". The value is put in as it
// stands and the reading goes on behind it, at the closing bracket.
TEST_F(PictTextDisplayTest, AValueHoldingAtSignsIsShownAsItIs) {
    // Scanning the new text again from its start would turn the value into
    // "2"; a value that yields itself would never end.
    EXPECT_EQ(Shown("[@\"@1 + 1@\"@]"), "[@1 + 1@]");
}

// X() gives the x of the text's own start point, so moving the text changes the value. With
// automatic update off, the move from 1 to 5 shows only after Refresh.
TEST_F(PictTextDisplayTest, TheShownTextIsKeptUnlessValuesAreEvaluatedDirectly) {
    APictText pict("@X()@", false);
    pict.SetStartPoint({1.0, 0.0});
    EXPECT_EQ(pict.GetDisplayText(maps), "1.");
    pict.MoveBy(maps, {4.0, 0.0});
    EXPECT_EQ(pict.GetDisplayText(maps), "1.") << "cached";
    pict.Refresh();
    EXPECT_EQ(pict.GetDisplayText(maps), "5.");
    // A new text drops the kept one without a Refresh: x is still 5, so the value is 5 * 2 = 10.
    pict.SetText("@X() * 2@");
    EXPECT_EQ(pict.GetDisplayText(maps), "10.");

    // From here on values are worked out at each call. The "10." kept above must not come back: x
    // moves to 6 and then 7, giving 12 and 14 with no Refresh between them.
    document->SetAutomaticUpdate(1);
    pict.MoveBy(maps, {1.0, 0.0});
    EXPECT_EQ(pict.GetDisplayText(maps), "12.");
    // Asked right after a call to GetDisplayText, so this also shows that the call stored nothing.
    EXPECT_FALSE(pict.HasCachedDisplayText());
    pict.MoveBy(maps, {1.0, 0.0});
    EXPECT_EQ(pict.GetDisplayText(maps), "14.");
}

// ---- vector texts

class PictTextVectorTest : public ::testing::Test {
protected:
    // No project is made here; the layer below stands alone. The resource library is opened from
    // the source tree, whose path the build must supply as VELMO_SOURCE_DIR.
    void SetUp() override {
        kit::res::OpenLibrary("Loomwright", std::string(VELMO_SOURCE_DIR) + "/resources/Velmo.dat");
        // Turns real lengths into the layer's pixels: the tests multiply by it to predict glyph
        // positions and divide by it to turn measured font sizes back into real units.
        f = layer.scale.PointsPerRealUnit(1);
    }
    // The outline's corners, in order.
    static std::vector<ARealPoint> Corners(APictText& text) {
        // Taking only the first point of each edge gives every corner of the closed outline once.
        // The tests rely on the order for an unturned text: 0 is the start of the lower edge, 1
        // its end, 2 lies above 1, and 3 above 0.
        std::vector<std::pair<ARealPoint, ARealPoint>> edges;
        text.OutlineSegments(edges);
        std::vector<ARealPoint> corners;
        for (const auto& edge : edges) corners.push_back(edge.first);
        return corners;
    }
    // Must stay declared before the layer, which holds its address: members are built in this
    // order and destroyed in reverse, so the manager outlives the layer.
    ALayerManager manager;
    RecordingLayer layer{&manager};
    double f = 1.0;
};

// Where the lower left corner of the box lies relative to the start point. Offsets are in widths
// and heights of the text, so the table needs no change if the advance or the tested height does.
struct OutlineCase {
    // One vertical flag, joined with at most one horizontal flag. With no horizontal flag the box
    // starts at the start point, the same as with kLeft.
    std::int32_t alignment;
    double left;    // in widths
    double bottom;  // in heights
};

// With height 10 and the start point at y = 50, kTop gives a box from 44 to 54, kMiddle one from
// 49 to 59 and kBottom one from 54 to 64. The base line case starts the box at 50 itself.
TEST_F(PictTextVectorTest, TheOutlineFollowsTheAlignment) {
    const OutlineCase cases[] = {
        {APictText::kBaseLine, 0.0, 0.0},
        {APictText::kBaseLine | APictText::kLeft, 0.0, 0.0},
        {APictText::kBaseLine | APictText::kCenter, -0.5, 0.0},
        {APictText::kBaseLine | APictText::kRight, -1.0, 0.0},
        {APictText::kBottom | APictText::kCenter, -0.5, 0.4},
        {APictText::kMiddle, 0.0, -0.1},
        {APictText::kTop, 0.0, -0.6},
    };
    for (const OutlineCase& c : cases) {
        SCOPED_TRACE(c.alignment);
        APictText text("abcd", false);
        text.SetHeight(10.0);
        text.SetStartPoint({100.0, 50.0});
        text.SetAlignment(c.alignment);
        const double w = text.GetWidth();
        // Every character takes the same advance, a fixed share of the height, so the width
        // depends on the number of characters and not on which they are.
        EXPECT_DOUBLE_EQ(w, 4 * 10.0 * APictText::kAdvance);
        const std::vector<ARealPoint> corners = Corners(text);
        ASSERT_EQ(corners.size(), 4u);
        EXPECT_NEAR(corners[0].x, 100.0 + c.left * w, 1e-9);
        EXPECT_NEAR(corners[0].y, 50.0 + c.bottom * 10.0, 1e-9);
        // The corner opposite to corner 0. The two together fix both the place and the size of the
        // box.
        EXPECT_NEAR(corners[2].x, 100.0 + (c.left + 1.0) * w, 1e-9);
        EXPECT_NEAR(corners[2].y, 50.0 + (c.bottom + 1.0) * 10.0, 1e-9);
    }
}

// The box turns about the start point, so corner 0 stays put. Corner 1 moves along (cos, sin) by
// the width and corner 3 along (-sin, cos) by the height: with height 8 and 30 degrees, corner 3
// lies at x = 10 - 4 = 6 and y = 20 + 6.93.
TEST_F(PictTextVectorTest, ARotatedTextHasItsOutlineTurned) {
    APictText text("abc", false);
    text.SetHeight(8.0);
    text.SetStartPoint({10.0, 20.0});
    text.SetAngle(30.0);
    const std::vector<ARealPoint> corners = Corners(text);
    const double w = text.GetWidth();
    const double a = std::numbers::pi / 6.0;
    EXPECT_NEAR(corners[0].x, 10.0, 1e-9);
    EXPECT_NEAR(corners[0].y, 20.0, 1e-9);
    EXPECT_NEAR(corners[1].x, 10.0 + w * std::cos(a), 1e-9);
    EXPECT_NEAR(corners[1].y, 20.0 + w * std::sin(a), 1e-9);
    EXPECT_NEAR(corners[3].x, 10.0 - 8.0 * std::sin(a), 1e-9);
    EXPECT_NEAR(corners[3].y, 20.0 + 8.0 * std::cos(a), 1e-9);
    // The real bounds hold the four turned corners.
    const ARealRect bounds = text.GetRealBounds(nullptr);
    // For a turn between 0 and 90 degrees corner 3 is the leftmost and corner 2 the highest, so
    // these two give the left and upper limits of the bounds.
    EXPECT_NEAR(bounds.x, corners[3].x, 1e-9);
    EXPECT_NEAR(bounds.y + bounds.height, corners[2].y, 1e-9);
}

// The codes 33 to 126 are the printable ASCII characters other than the space. The space has no
// strokes, which is why it is checked apart from the loop.
TEST_F(PictTextVectorTest, TheProgramFontHasEveryPrintableCharacter) {
    const AStrokeFont& font = AStrokeFont::Program();
    for (int c = 33; c < 127; ++c) EXPECT_TRUE(font.HasGlyph(static_cast<unsigned char>(c))) << char(c);
    EXPECT_FALSE(font.HasGlyph(' '));
}

// An entry is "x" and its character, then polylines, each a point count followed by that many x y
// pairs. For A the 2 takes (0, 0) and (4, 4), and the 3 takes (1, 1), (2, 2) and (.5, .5), so A
// has two polylines. The asterisk ends the font, so the entry for C is not read.
TEST_F(PictTextVectorTest, TheStrokeFontTextIsReadUpToItsEnd) {
    const AStrokeFont font("xA 2 0 0 4 4 3 1 1 2 2 .5 .5 xB 1 1 1 * xC 1 0 0");
    ASSERT_EQ(font.Glyph('A').size(), 2u);
    EXPECT_EQ(font.Glyph('A')[0].size(), 2u);
    EXPECT_EQ(font.Glyph('A')[1].size(), 3u);
    EXPECT_DOUBLE_EQ(font.Glyph('A')[1][2].x, 0.5);
    EXPECT_EQ(font.Glyph('B').size(), 1u);
    EXPECT_FALSE(font.HasGlyph('C')) << "after the end";
    // A damaged entry ends the reading; what was read stays.
    const AStrokeFont cut("xA 1 1 1 xB 2 0 0 zz");
    EXPECT_TRUE(cut.HasGlyph('A'));
    EXPECT_EQ(cut.Glyph('B').size(), 0u);
}

// The glyph points of a text: the first point of every polyline.
std::vector<ALocalPoint> FirstPoints(APictText& text, ALayer& layer, bool frame = false) {
    std::vector<std::vector<ALocalPoint>> lines;
    text.GlyphPolylines(&layer, lines, frame);
    std::vector<ALocalPoint> points;
    // Taking the front of a polyline needs each one to hold at least one point.
    for (const auto& line : lines) points.push_back(line.front());
    return points;
}

// The strokes of the second "I" must equal those of the first, moved right by two advances: one
// for the "I" and one for the character that has no glyph.
TEST_F(PictTextVectorTest, ACharacterWithoutGlyphStillAdvances) {
    APictText one("I", false);
    one.SetHeight(40.0);
    one.SetStartPoint({0.0, 0.0});
    // The escape ends after 01 because "I" is no hexadecimal digit. A letter from A to F in its
    // place would be taken into the escape and change the character.
    APictText three("I\x01I", false);
    three.SetHeight(40.0);
    three.SetStartPoint({0.0, 0.0});
    const std::vector<ALocalPoint> single = FirstPoints(one, layer);
    const std::vector<ALocalPoint> both = FirstPoints(three, layer);
    // Twice the strokes of one "I" means the middle character added none. It also guarantees that
    // the index single.size(), the first stroke of the second "I", exists.
    ASSERT_EQ(both.size(), 2 * single.size());
    const double advance = 2 * APictText::kAdvance * 40.0 * f;
    // Glyph points are whole pixels while the advance is not, so the distance may be off by up to
    // one pixel.
    EXPECT_NEAR(both[single.size()].x - both[0].x, advance, 1.0);
    EXPECT_EQ(both[single.size()].y, both[0].y);
}

TEST_F(PictTextVectorTest, TheDefaultTextStartsAtItsStartPointAndACentredOneAboutIt) {
    APictText text("H", false);
    text.SetHeight(40.0);
    text.SetStartPoint({0.0, 0.0});
    const ALocalPoint start = layer.Pixel(0.0, 0.0);
    std::vector<std::vector<ALocalPoint>> lines;
    text.GlyphPolylines(&layer, lines, false);
    // Starting from the opposite extremes lets the first point replace both, whatever its sign.
    std::int32_t left = INT32_MAX;
    std::int32_t right = INT32_MIN;
    for (const auto& line : lines)
        for (const ALocalPoint& p : line) {
            left = std::min(left, p.x);
            right = std::max(right, p.x);
        }
    EXPECT_GE(left, start.x);
    // A single character must stay within its own advance. The cast cuts off the fraction, and the
    // added pixel makes up for it.
    EXPECT_LE(right, start.x + static_cast<std::int32_t>(APictText::kAdvance * 40.0 * f) + 1);

    text.SetAlignment(APictText::kBaseLine | APictText::kCenter);
    // Drops the polylines of the first call, so that the first entry below is the frame of the
    // centred text.
    lines.clear();
    text.GlyphPolylines(&layer, lines, true);
    // The frame comes first: the outline's corners and the first again.
    ASSERT_GE(lines.size(), 1u);
    ASSERT_EQ(lines[0].size(), 5u);
    EXPECT_EQ(lines[0].front(), lines[0].back());
    const std::int32_t half = static_cast<std::int32_t>(text.GetWidth() * f / 2.0);
    EXPECT_NEAR(lines[0][0].x, start.x - half, 1);
    EXPECT_NEAR(lines[0][1].x, start.x + half, 1);
}

// The width grows in proportion to the height, so the fitting height is 10 * 23 / 57.5 = 4. The
// start point goes to the middle of the rectangle, x = 11.5, which together with the centre
// alignment spreads the text evenly to both sides.
TEST_F(PictTextVectorTest, PlacingInARectangleCentresAndShrinksTheText) {
    APictText text("", false);
    text.PlaceInRect(&layer, "abcdefghij", ARealRect(0.0, 0.0, 23.0, 10.0));
    // Ten characters at height 10 are 57.5 wide: the height shrinks to fit.
    EXPECT_NEAR(text.GetWidth(), 23.0, 1e-9);
    EXPECT_NEAR(text.GetHeight(), 4.0, 1e-9);
    EXPECT_DOUBLE_EQ(text.GetStartPoint().x, 11.5);
    EXPECT_EQ(text.GetAlignment(), APictText::kBaseLine | APictText::kCenter);
}

// A scaling by 3 about the origin takes the start point from 1 to 3 and the height from 2 to 6. It
// contains no turn, so the angle must stay 0.
TEST_F(PictTextVectorTest, TransformingMovesTurnsAndScales) {
    APictText text("ab", false);
    text.SetHeight(2.0);
    text.SetStartPoint({1.0, 1.0});
    AXformMatrix m;
    m.SetScaling(3.0, 3.0, 1.0);
    ARealRect bounds;
    text.Transform(m, 0, bounds);
    EXPECT_NEAR(text.GetStartPoint().x, 3.0, 1e-9);
    EXPECT_NEAR(text.GetHeight(), 6.0, 1e-9);
    EXPECT_NEAR(text.GetAngle(), 0.0, 1e-9);
}

// ---- font texts

class PictTextFontTest : public PictTextVectorTest {};

// A font text has neither a kit font nor a size until it is drawn. Drawing makes the font,
// measures the text in pixels, adds 4 pixels in each direction and divides by the scale to get the
// box in real units.
TEST_F(PictTextFontTest, AnEmptyBoxTakesTheMeasuredSizeAtTheNextDrawing) {
    APictText text("Hello", true);
    EXPECT_EQ(text.GetFontFamilySpec(), "Helvetica");
    EXPECT_EQ(text.GetAlignment(), APictText::kTop | APictText::kLeft);
    text.SetStartPoint({10.0, 20.0});
    text.Draw(&layer, 0);
    ASSERT_NE(text.GetKitFont(), nullptr);
    const double width = (FONT_QueryTextWidth(text.GetKitFont(), "Hello") + 4) / f;
    std::int16_t ascent = 0, descent = 0, leading = 0;
    FONT_QuerySize(text.GetKitFont(), &ascent, &descent, &leading);
    EXPECT_NEAR(text.GetBoundRect().width, width, 1e-9);
    EXPECT_NEAR(text.GetBoundRect().height, (ascent + descent + 4) / f, 1e-9);
    // Top and Left: the anchor is the box's origin.
    EXPECT_DOUBLE_EQ(text.GetBoundRect().x, 10.0);
    EXPECT_DOUBLE_EQ(text.GetBoundRect().y, 20.0);

    APictText centred("Hello", true);
    centred.SetAlignment(APictText::kBottom | APictText::kCenter);
    centred.SetStartPoint({10.0, 20.0});
    centred.Draw(&layer, 0);
    // Center puts the anchor half a width right of the box's x, and Bottom puts it at y plus the
    // height, so the box's origin is found by going back from the anchor by these amounts.
    EXPECT_NEAR(centred.GetBoundRect().x, 10.0 - width / 2.0, 1e-9);
    EXPECT_NEAR(centred.GetBoundRect().y, 20.0 - centred.GetBoundRect().height, 1e-9);
}

// Fitting measures with the kit font, so RecomputeFont or a drawing has to come first; without a
// font it gives up and returns false.
TEST_F(PictTextFontTest, FittingShrinksToTheNextPointAndStopsAfterFourPasses) {
    APictText text("A long line of text", true);
    text.SetHeight(40.0);
    EXPECT_FALSE(text.FitToBoundRect(&layer)) << "without a kit font";
    text.RecomputeFont(&layer);
    double pixels = 0.0;
    // Adds up the widths of the single characters at height 40, to build a box whose width is
    // known relative to the text.
    for (const char c : std::string("A long line of text")) pixels += FONT_QueryCharWidth(text.GetKitFont(), c);
    // A box a little too narrow: one step down to the next whole point.
    text.SetBoundRect(ARealRect(0.0, 0.0, 0.99 * pixels / f, 1.0));
    EXPECT_TRUE(text.FitToBoundRect(&layer));
    // The box holds 99 percent of the width, which asks for a height of about 39.6; the next whole
    // point below is 39.
    EXPECT_DOUBLE_EQ(text.GetHeight(), 39.0);
    // A box nothing fits: the passes end.
    text.SetBoundRect(ARealRect(0.0, 0.0, -1.0, 1.0));
    // No height gives a negative width, so this case would run forever if the passes were not
    // limited. The false result tells the caller that the text still does not fit.
    EXPECT_FALSE(text.FitToBoundRect(&layer));

    APictText wide("ab", true);
    wide.SetHeight(10.0);
    wide.RecomputeFont(&layer);
    // Fitting only shrinks: in a box far wider than the text the height stays 10, and the result
    // is true.
    wide.SetBoundRect(ARealRect(0.0, 0.0, 1e6, 1.0));
    EXPECT_TRUE(wide.FitToBoundRect(&layer));
    EXPECT_DOUBLE_EQ(wide.GetHeight(), 10.0);
}

// Converting such a height to an integer number of tenths without a limit would overflow, and C++
// leaves that conversion undefined. The largest size, 100000 tenths, is 10000 points.
TEST_F(PictTextFontTest, HeightsBeyondAFontSizeGiveTheLargestSize) {
    // A description may give any height; the size in tenths of a point is
    // held to what the font takes, before and while fitting to a box.
    for (const double height : {1.222222222222222e15, 1e300}) {
        SCOPED_TRACE(height);
        APictText text("framed", true);
        text.SetHeight(height);
        text.RecomputeFont(&layer);
        ASSERT_NE(text.GetKitFont(), nullptr);
        EXPECT_EQ(FONT_QuerySpec(text.GetKitFont()).sizeTenths, 100000);
        text.SetBoundRect(ARealRect(0.0, 0.0, 1.0, 1.0));
        // The result is not checked, since a box of 1 by 1 may be out of reach within the passes.
        // What counts is that the height does not become infinite or NaN on the way.
        text.FitToBoundRect(&layer);
        EXPECT_TRUE(std::isfinite(text.GetHeight()));
    }
}

// ---- project file and description

TEST(PictTextStream, TheNewestRecordReadsBack) {
    APictText text("t @1@", true);
    text.SetHeight(14.0);
    text.SetStyle(3);
    text.SetBoundRect(ARealRect(1.0, 2.0, 30.0, 40.0));
    text.SetDrawFrame(true);
    text.SetOpaque(true);
    text.SetAlignment(APictText::kMiddle | APictText::kRight);
    MemoryFile file;
    streamtest::WriteThrough(file, 1, [&](AStream& out) { text.Write(out); });
    APictText read;
    streamtest::ReadThrough(file, 1, [&](AStream& in) { read.Read(in); });
    EXPECT_EQ(read.GetText(), "t @1@");
    EXPECT_EQ(read.IsFontText(), 1);
    EXPECT_DOUBLE_EQ(read.GetHeight(), 14.0);
    EXPECT_EQ(read.GetStyle(), 3);
    EXPECT_EQ(read.GetFontFamilySpec(), "Helvetica");
    EXPECT_DOUBLE_EQ(read.GetBoundRect().height, 40.0);
    EXPECT_TRUE(read.GetDrawFrame());
    EXPECT_TRUE(read.IsOpaque());
    EXPECT_EQ(read.GetAlignment(), APictText::kMiddle | APictText::kRight);
}

// Builds an old record by hand: the part of the base class, the string, then x, y and the angle.
// It holds no height, alignment or font, so the reader has to supply those itself.
TEST(PictTextStream, ATextOfVersion35HasHeight12) {
    APictText base;
    MemoryFile body;
    const std::int32_t header = streamtest::WriteThrough(body, 0, [&](AStream& out) {
        // The qualified call writes the base class part alone; a plain call to Write would put out
        // the whole present record.
        base.APictObject::Write(out);
        out.WriteString("old");
        out.WriteDouble(5.0).WriteDouble(6.0).WriteDouble(45.0);
    });
    // WriteThrough returns the length of the header it wrote. That header is cut off and one of
    // version 35 put in its place, so the reader takes the old path.
    MemoryFile file(streamtest::Header(35) + body.bytes.substr(static_cast<std::size_t>(header)));
    APictText read;
    // A new text already has height 12. Another value is set first so that the 12 found below must
    // have been set by the reading.
    read.SetHeight(99.0);
    streamtest::ReadThrough(file, 0, [&](AStream& in) { read.Read(in); });
    EXPECT_EQ(read.GetText(), "old");
    EXPECT_DOUBLE_EQ(read.GetHeight(), 12.0);
    EXPECT_EQ(read.GetAlignment(), APictText::kBaseLine);
    EXPECT_EQ(read.IsFontText(), 0);
    EXPECT_DOUBLE_EQ(read.GetAngle(), 45.0);
    EXPECT_DOUBLE_EQ(read.GetStartPoint().y, 6.0);
    // The box takes its origin from the start point and has no width, as there is no size in the
    // record to give it.
    EXPECT_DOUBLE_EQ(read.GetBoundRect().x, 5.0);
    EXPECT_DOUBLE_EQ(read.GetBoundRect().width, 0.0);
}

// Only the beginning and the body are written, so the brace opened after "Text:" stays open in the
// expected string. Quotes in the text get a backslash, and the height is the default of 12 because
// none is set here.
TEST(PictTextDescription, AVectorTextWritesItsKeys) {
    APictText text("say \"hi\"", false);
    text.SetStartPoint({1.5, -2.0});
    text.SetAngle(30.0);
    text.SetAlignment(APictText::kTop | APictText::kCenter);
    std::ostringstream out;
    text.WriteDescriptionBegin(out);
    text.WriteDescriptionBody(out);
    EXPECT_EQ(out.str(),
              "Text:{Text: \"say \\\"hi\\\"\"\r\nHeight: 12\r\nVAlignment: Top\r\nHAlignment: Center\r\n"
              "Angle: 30\r\nStart Point:{ x: 1.5\r\ny: -2}\r\nColor: \"0\"\r\n");
    EXPECT_TRUE(text.CanExport(APictObject::kDescription, 0));
    EXPECT_FALSE(text.CanExport(APictObject::kPlainPolygons, 0));
}

}  // namespace

namespace {

// ---- the information dialogs

using editortest::Steps;

class PictTextDialogTest : public PictTextDisplayTest {
protected:
    // The supplier points to a Steps object local to the test body, which is gone by now. It is
    // taken out before the project is torn down, so that nothing asks it for input any more.
    void TearDown() override {
        kit::SetInputSupplier(nullptr);
        PictTextDisplayTest::TearDown();
    }
    static kit::Widget* Child(const char* dialog, const char* name) { return picturetest::DialogChild(dialog, name); }
    static void Click(const char* dialog, const char* name) { picturetest::ClickInDialog(dialog, name); }
    static std::string Field(const char* dialog, const char* name) { return TED_GetStr(Child(dialog, name)); }
    // The scale between a vector text's height in real units and the size its dialog shows.
    double Z() { return static_cast<AScaleManager*>(maps->GetScaleManager())->PointsPerRealUnit(1); }
};

// InfoDialog returns only once the dialog is closed, so the step runs inside that call. It copies
// the fields into local variables, which are checked afterwards. The size is shown as height times
// Z(), and a typed 24 comes back as 24 / Z().
TEST_F(PictTextDialogTest, AVectorTextShowsAndTakesItsTextSizeAndAngle) {
    APictText text("old", false);
    text.SetHeight(2.0);
    text.SetAngle(15.0);
    std::string shownText, shownSize, shownAngle;
    Steps steps;
    steps.steps = {[&] {
        shownText = Field("dTextInfoDBox", "Text*TField");
        shownSize = Field("dTextInfoDBox", "Size*TField");
        shownAngle = Field("dTextInfoDBox", "Angle*TField");
        TED_SetStr(Child("dTextInfoDBox", "Text*TField"), "new");
        TED_SetStr(Child("dTextInfoDBox", "Size*TField"), "24");
        TED_SetStr(Child("dTextInfoDBox", "Angle*TField"), "30");
        Click("dTextInfoDBox", "Ok*TButton");
    }};
    kit::SetInputSupplier(&steps);
    EXPECT_TRUE(text.InfoDialog(maps));
    EXPECT_EQ(shownText, "old");
    EXPECT_NEAR(std::stod(shownSize), 2.0 * Z(), 1e-4);
    EXPECT_EQ(shownAngle, "15");
    EXPECT_EQ(text.GetText(), "new");
    EXPECT_NEAR(text.GetHeight(), 24.0 / Z(), 1e-9);
    EXPECT_DOUBLE_EQ(text.GetAngle(), 30.0);

    // Cancel must return false and leave the text as the first dialog set it, although the field
    // was changed before.
    Steps cancel;
    cancel.steps = {[&] {
        TED_SetStr(Child("dTextInfoDBox", "Text*TField"), "dropped");
        Click("dTextInfoDBox", "Cancel*TButton");
    }};
    kit::SetInputSupplier(&cancel);
    EXPECT_FALSE(text.InfoDialog(maps));
    EXPECT_EQ(text.GetText(), "new");
}

TEST_F(PictTextDialogTest, AFontTextShowsAndTakesItsFontSizeStylesAndFlags) {
    APictText text("font", true);
    text.SetHeight(12.0);
    text.SetStyle(1);
    int families = 0;
    bool boldShown = false;
    std::string sizeShown;
    Steps steps;
    steps.steps = {[&] {
        ADialogBox* dialog = editortest::OpenDialog("dRealTextInfoDBox");
        // A failed assertion here leaves only this step, not the test, and the dialog is then not
        // closed by it.
        ASSERT_NE(dialog, nullptr);
        families = CBOX_GetMaxElts(Child("dRealTextInfoDBox", "Font*CBox"));
        boldShown = dialog->IsButtonSelected("Bold") != 0;
        sizeShown = TED_GetStr(CBOX_GetTEd(Child("dRealTextInfoDBox", "Size*CBox")));
        // Bold starts selected, so this click turns it off, while the next one turns Italic on:
        // the style goes from 1 to 2.
        Click("dRealTextInfoDBox", "Bold*TButton");
        Click("dRealTextInfoDBox", "Italic*TButton");
        Click("dRealTextInfoDBox", "Frame*TButton");
        TED_SetStr(CBOX_GetTEd(Child("dRealTextInfoDBox", "Size*CBox")), "18");
        Click("dRealTextInfoDBox", "Ok*TButton");
    }};
    kit::SetInputSupplier(&steps);
    EXPECT_TRUE(text.InfoDialog(maps));
    EXPECT_EQ(families, static_cast<int>(FFAM_ListSystemFamilies().size()));
    EXPECT_TRUE(boldShown);
    // The size of a font text is its height without any scaling, unlike that of a vector text.
    EXPECT_EQ(sizeShown, "12");
    EXPECT_EQ(text.GetStyle(), 2);
    EXPECT_DOUBLE_EQ(text.GetHeight(), 18.0);
    EXPECT_TRUE(text.GetDrawFrame());
    EXPECT_FALSE(text.IsOpaque());
    ASSERT_NE(text.GetKitFont(), nullptr);
    // The kit font has to follow the new style by the time the dialog closes, without a drawing in
    // between.
    EXPECT_EQ(FONT_QueryStyle(text.GetKitFont()), 2);
}

// The expression dialog opens on top of the text dialog, so the steps are nested: the first opens
// it, the second fills and closes it, and the third closes the text dialog. Their order must match
// the order in which the dialogs wait for input.
TEST_F(PictTextDialogTest, TheExpressionButtonEditsTheExpressionAtTheCaret) {
    APictText text("a @1 + 2@ b", false);
    std::string edited;
    Steps steps;
    steps.steps = {
        [&] {
            // Position 4 lies behind the "1", between the two at signs, so the button takes up the
            // expression "1 + 2" and does not start a new one.
            TED_SetInsertPos(Child("dTextInfoDBox", "Text*TField"), 4);
            Click("dTextInfoDBox", "Expression*IButton");
        },
        [&] {
            edited = Field("dExpressionDialogBox", "Expr*TField");
            TED_SetStr(Child("dExpressionDialogBox", "Expr*TField"), "3 * 4");
            // The choice is set before the click that opens the list, because the list takes it
            // when it pops up.
            kit::testing::ChoosePopUp("Density");
            Click("dExpressionDialogBox", "Layer*CBox");
            Click("dExpressionDialogBox", "Ok*TButton");
        },
        [&] { Click("dTextInfoDBox", "Ok*TButton"); },
    };
    kit::SetInputSupplier(&steps);
    EXPECT_TRUE(text.InfoDialog(maps));
    EXPECT_TRUE(steps.AllTaken());
    EXPECT_EQ(edited, "1 + 2");
    // Only the part between the at signs is replaced. The chosen layer goes in front of the
    // expression with a comma, the form that gives the expression that layer's functions.
    EXPECT_EQ(text.GetText(), "a @Density, 3 * 4@ b");
    EXPECT_EQ(text.GetDisplayText(maps), "a 12 b");
}

}  // namespace
