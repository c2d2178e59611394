/*
 * Checks what picture objects have in common: the colour of an index, hits on body and handles,
 * drawing with and without selection, moving, transforming, description text and reading from
 * older streams. FixedObject stands for objects with a rectangle in pixels, ARectangularPictObject
 * for those whose real rectangle goes through the layer's scale. The fixture's RecordingLayer
 * gathers drawn and invalidated rectangles in lists that keep growing, so a test clears them
 * before it counts again. The stream tests write their bytes by hand, because the fields present
 * depend on the version.
 */
#include "picture/APictObject.h"

#include "framework/base/AStream.h"
#include "geometry/AXformMatrix.h"
#include "picture/APictObjectExtraData.h"
#include "picture/ARectangularPictObject.h"
#include "tests/document/OldLayerStream.h"
#include "tests/framework/base/StreamTestSupport.h"
#include "tests/picture/PictureTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <sstream>

namespace {

using picturetest::RecordingLayer;

// A picture object with a fixed screen rectangle, as texts have.
class FixedObject : public APictObject {
public:
    // The view is ignored, so the bounds stay the same whatever the layer's scale and the hit test
    // can work with exact pixels.
    void GetScreenBounds(AView*, ALocalRect& bounds) override { bounds = rect; }
    AStreamTag StreamTag() const override { return AStreamTag("PcTs"); }
    ALocalRect rect{10, 20, 30, 40};
};

class PictObjectTest : public ::testing::Test {
protected:
    // Must stay ahead of the layer, which takes its address: members are built in this order and
    // destroyed in reverse, so the manager outlives the layer.
    ALayerManager manager;
    RecordingLayer layer{&manager};
};

TEST(PictObjectColors, IndexesDrawWithTheirColours) {
    // From 0 to 10 an index has its own entry, and above that it falls back to {3, -1}. A negative
    // index keeps 3 and puts (-index - 1) * 5 in the second place, up to 50: -2 gives 5, -11 gives
    // 50 and -12 stays at 50. INT_MIN is in the table because negating it overflows a 32-bit
    // integer.
    const struct {
        std::int32_t index;
        APictColorChoice drawsWith;
    } cases[] = {
        {0, {3, -1}},  {1, {5, -1}},  {2, {8, -1}},   {3, {6, -1}},      {4, {9, -1}},       {5, {7, -1}},
        {6, {10, -1}}, {7, {3, -1}},  {8, {4, -1}},   {9, {4, -1}},      {10, {11, -1}},     {11, {3, -1}},
        {100, {3, -1}}, {-1, {3, 0}}, {-2, {3, 5}},   {-11, {3, 50}},    {-12, {3, 50}},     {INT_MIN, {3, 50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(APictObject::ColorOfIndex(c.index), c.drawsWith);
    }
    // The pairs that look alike.
    EXPECT_EQ(APictObject::ColorOfIndex(7), APictObject::ColorOfIndex(0));
    EXPECT_EQ(APictObject::ColorOfIndex(8), APictObject::ColorOfIndex(9));
}

TEST_F(PictObjectTest, TheFirstHandleIsTheCornerOfSmallestRealXAndY) {
    // The rectangle is x, y, width, height, so its corners are (1, 1), (1, 3), (5, 1) and (5, 3).
    // The handles are numbered along y first and then along x, and 0 means that no handle was hit.
    ARectangularPictObject object(&layer, ARealRect(1.0, 1.0, 4.0, 2.0));
    const struct {
        std::int32_t horizontal, vertical;
    } directions[] = {{2, 1}, {-2, 1}, {2, -1}, {-2, -1}};
    for (const auto& d : directions) {
        SCOPED_TRACE(std::to_string(d.horizontal) + " " + std::to_string(d.vertical));
        // Pixel uses the same scale, so the probes move with the corners and the handle numbers
        // must not change from one direction to the next.
        layer.scale.SetDirections(d.horizontal, d.vertical);
        EXPECT_EQ(object.HitTestHandle(&layer, layer.Pixel(1.0, 1.0)), 1);
        EXPECT_EQ(object.HitTestHandle(&layer, layer.Pixel(1.0, 3.0)), 2);
        EXPECT_EQ(object.HitTestHandle(&layer, layer.Pixel(5.0, 1.0)), 3);
        EXPECT_EQ(object.HitTestHandle(&layer, layer.Pixel(5.0, 3.0)), 4);
        EXPECT_EQ(object.HitTestHandle(&layer, layer.Pixel(3.0, 2.0)), 0);
    }
    // x growing to the left: handle 1 is the right-hand corner on screen,
    // the lower one while y grows upwards.
    layer.scale.SetDirections(-2, 1);
    ALocalRect screen;
    object.GetScreenBounds(&layer, screen);
    EXPECT_EQ(object.HitTestHandle(&layer, ALocalPoint{screen.x + screen.width, screen.y + screen.height}), 1);
    // The handle's square is not centred on this point: 3 pixels to the right and 4 up still hits,
    // while 4 to the right misses.
    EXPECT_EQ(object.HitTestHandle(&layer, ALocalPoint{screen.x + screen.width + 3, screen.y + screen.height - 4}),
              1);
    EXPECT_EQ(object.HitTestHandle(&layer, ALocalPoint{screen.x + screen.width + 4, screen.y + screen.height}), 0);
}

TEST_F(PictObjectTest, RectangularObjectsAreHitThreePixelsOutsideOthersOnlyInside) {
    FixedObject plain;
    const ALocalRect r = plain.rect;
    const ARealPoint any;
    // The bounds are half open. With x 10 and width 30 the last column hit is 39, and with y 20
    // and height 40 the last row is 59, so 40 and 60 miss. The two real points are the same in
    // every call, so the pixel alone makes the difference.
    EXPECT_TRUE(plain.HitTest(&layer, {r.x, r.y}, any, any));
    EXPECT_TRUE(plain.HitTest(&layer, {r.x + r.width - 1, r.y + r.height - 1}, any, any));
    EXPECT_FALSE(plain.HitTest(&layer, {r.x + r.width, r.y}, any, any));
    EXPECT_FALSE(plain.HitTest(&layer, {r.x, r.y + r.height}, any, any));
    EXPECT_FALSE(plain.HitTest(&layer, {r.x - 1, r.y}, any, any));

    ARectangularPictObject frame(&layer, ARealRect(2.0, 2.0, 3.0, 3.0));
    ALocalRect s;
    frame.GetScreenBounds(&layer, s);
    // Here both edges of the margin count: from s.x - 3 up to and including s.x + s.width + 3. One
    // pixel further misses.
    EXPECT_TRUE(frame.HitTest(&layer, {s.x - 3, s.y - 3}, any, any));
    EXPECT_TRUE(frame.HitTest(&layer, {s.x + s.width + 3, s.y + s.height + 3}, any, any));
    EXPECT_FALSE(frame.HitTest(&layer, {s.x - 4, s.y}, any, any));
    EXPECT_FALSE(frame.HitTest(&layer, {s.x, s.y + s.height + 4}, any, any));
}

TEST_F(PictObjectTest, ASelectedObjectDrawsItsFrameAndFourHandles) {
    ARectangularPictObject object(&layer, ARealRect(2.0, 2.0, 3.0, 1.0));
    ALocalRect s;
    object.GetScreenBounds(&layer, s);
    object.DrawIfInRect(&layer, 0, ALocalRect{0, 0, 10000, 10000}, 0);
    ASSERT_EQ(layer.rects.size(), 1u);
    EXPECT_EQ(layer.rects[0], s);

    layer.rects.clear();
    object.Select(&layer);
    // Selecting invalidates the four 6 x 6 squares of the handles.
    ASSERT_EQ(layer.invalidated.size(), 4u);
    // The square reaches from 3 pixels before the corner to 2 after it. The handle drawn below
    // covers 2 before to 1 after, so invalidating this area repaints the whole handle.
    EXPECT_EQ(layer.invalidated[0], (ALocalRect{s.x - 3, s.y - 3, 6, 6}));
    object.DrawIfInRect(&layer, 0, ALocalRect{0, 0, 10000, 10000}, 0);
    // The frame comes first and the handles after it, so entries 1 to 4 are the handles.
    ASSERT_EQ(layer.rects.size(), 5u);
    // Squares of 4 pixels (the layer's rectangle covers |d| + 1).
    EXPECT_EQ(layer.rects[1], (ALocalRect{s.x - 2, s.y - 2, 3, 3}));
    EXPECT_EQ(layer.rects[4], (ALocalRect{s.x + s.width - 2, s.y + s.height - 2, 3, 3}));

    // Printing (the plain flag) draws no handles; an invisible object or
    // one outside the update rectangle draws nothing.
    layer.rects.clear();
    // The object is still selected at this point, so only the flag keeps the handles away.
    object.DrawIfInRect(&layer, 1, ALocalRect{0, 0, 10000, 10000}, 0);
    EXPECT_EQ(layer.rects.size(), 1u);
    layer.rects.clear();
    // Twenty pixels past the right edge is also clear of the handles, which stick out of the
    // frame. The list is checked once for both calls, as either of them drawing would leave an
    // entry.
    object.DrawIfInRect(&layer, 0, ALocalRect{s.x + s.width + 20, s.y, 10, 10}, 0);
    object.SetVisible(0);
    object.DrawIfInRect(&layer, 0, ALocalRect{0, 0, 10000, 10000}, 0);
    EXPECT_TRUE(layer.rects.empty());
}

TEST_F(PictObjectTest, MovingAndTransformingKeepTheRectangleAxisParallel) {
    ARectangularPictObject object(&layer, ARealRect(1.0, 2.0, 4.0, 2.0));
    object.MoveBy(&layer, ARealPoint(0.5, -1.0));
    EXPECT_EQ(object.Rect(), ARealRect(1.5, 1.0, 4.0, 2.0));

    AXformMatrix matrix;
    // Scales by 2 in x and 3 in y about (1.5, 1.0), the rectangle's own corner. That corner stays
    // where it is, and the size goes from 4 x 2 to 8 x 6.
    matrix.SetScalingAbout(AHomogeneousPoint(2.0, 3.0, 1.0, 1.0), AHomogeneousPoint(1.5, 1.0, 0.0, 1.0));
    ARealRect bounds;
    EXPECT_EQ(object.Transform(matrix, 0, bounds), 1);
    EXPECT_EQ(object.Rect(), ARealRect(1.5, 1.0, 8.0, 6.0));
    EXPECT_EQ(bounds, object.Rect());
}

TEST_F(PictObjectTest, TheDescriptionHasTheColourAndTheEscapedExtraInfo) {
    FixedObject object;
    object.SetColorIndex(-3);
    std::ostringstream plain;
    object.WriteDescriptionBegin(plain);
    object.WriteDescriptionBody(plain);
    object.WriteDescriptionEnd(plain);
    EXPECT_EQ(plain.str(), "{Color: \"-3\"\r\n}\r\n");
    // Writing a description creates no extra data. It appears with the first SetExtraInfo.
    EXPECT_EQ(object.GetExtraData(), nullptr);

    object.SetExtraInfo("a \"well\"\tat\\x");
    std::ostringstream withInfo;
    object.WriteDescriptionBody(withInfo);
    // Quotes, the tab and the backslash are escaped in a description, and the text comes before
    // the colour. The plain export below writes the same text raw, with no line end.
    EXPECT_EQ(withInfo.str(), "Extra Info: \"a \\\"well\\\"\\tat\\\\x\"\r\nColor: \"-3\"\r\n");
    std::ostringstream exported;
    object.ExportPlain(exported, &layer, 0, 0);
    EXPECT_EQ(exported.str(), "a \"well\"\tat\\x");
    // A second text replaces the first in the same extra data.
    APictObjectExtraData* data = object.GetExtraData();
    object.SetExtraInfo("b");
    // The text is replaced in place, so a pointer taken before the second call remains good.
    EXPECT_EQ(object.GetExtraData(), data);
    EXPECT_EQ(data->GetText(), "b");
}

// The object part of a picture object of a stream version, written by hand:
// flags, the extra data from 27 on, the colour from 33 on; then a rectangle.
MemoryFile RectangleFile(int version, std::uint32_t flags, bool extraData, std::int32_t color) {
    return oldlayer::OldFile(version, [&](AStream& out) {
        // A reference to an object begins with an integer: 1 for the rectangle, 2 for its extra
        // data, and 0 where there is none, which reads as null.
        out.WriteInt(1);
        out.WriteTag(AStreamTag("PcRc"));
        out.WriteLong(static_cast<std::int32_t>(flags));
        // Below 27 the extraData argument has no effect, and below 33 neither has the colour. The
        // test can therefore pass values that never reach the file and check that they do not turn
        // up in the object.
        if (version >= 27) {
            if (extraData) {
                out.WriteInt(2);
                out.WriteTag(AStreamTag("PcED"));
                out.WriteString("note");
                out.WriteChar('*');
            } else {
                out.WriteInt(0);
            }
        }
        if (version >= 33) out.WriteInt(color);
        for (double v : {1.0, 2.0, 3.0, 4.0}) out.WriteDouble(v);
        oldlayer::WriteEnd(out);
    });
}

class PcRc : public ARectangularPictObject {
public:
    AStreamTag StreamTag() const override { return AStreamTag("PcRc"); }
};
// Runs while the program's static objects are set up, so the tag is known before a test reads. The
// reader finds the tag in the file and gets a new PcRc from this factory.
const int pcrcRegistered = RegisterStreamFactory([]() -> XSaveable* { return new PcRc; }, AStreamTag("PcRc"));

TEST(PictObjectStream, OlderVersionsReadWithoutExtraDataOrColour) {
    (void)pcrcRegistered;
    // The second and third columns say what the file is asked to hold, the last two what must be
    // read. Version 27 asks for colour 7 but has no field for it, so the object keeps 0.
    const struct {
        int version;
        bool extraData;
        std::int32_t color;
        bool readsExtraData;
        std::int32_t readColor;
    } cases[] = {{26, true, 7, false, 0}, {27, true, 7, true, 0}, {32, false, 7, false, 0},
                 {33, true, 7, true, 7},  {82, false, -4, false, -4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        // Stored invisible and selected: every object read is visible.
        MemoryFile file = RectangleFile(c.version, XGraphicObject::kSelected, c.extraData, c.color);
        std::int32_t after = 0;
        PcRc* read = oldlayer::ReadLayer<PcRc>(file, after);
        ASSERT_NE(read, nullptr);
        // This value lies behind the object. It comes out right only if the reader took exactly
        // the fields of that version, no more and no fewer.
        EXPECT_EQ(after, oldlayer::kAfter);
        EXPECT_EQ(read->IsVisible(), 1);
        EXPECT_EQ(read->IsSelected(), 1);
        EXPECT_EQ(read->GetExtraData() != nullptr, c.readsExtraData);
        if (c.readsExtraData) {
            EXPECT_EQ(read->GetExtraData()->GetText(), "note");
        }
        EXPECT_EQ(read->GetColorIndex(), c.readColor);
        EXPECT_EQ(read->Rect(), ARealRect(1.0, 2.0, 3.0, 4.0));
        delete read;
    }
}

TEST(PictObjectStream, ARectangleThatIsNoNumberIsABadFormat) {
    MemoryFile file = oldlayer::OldFile(82, [&](AStream& out) {
        out.WriteInt(1);
        out.WriteTag(AStreamTag("PcRc"));
        out.WriteLong(0);
        out.WriteInt(0);
        out.WriteInt(0);
        // Only the width is not a number. The layout and the length are those of a good file, so
        // the refusal must come from the value itself.
        for (double v : {1.0, 2.0, std::numeric_limits<double>::quiet_NaN(), 4.0}) out.WriteDouble(v);
        oldlayer::WriteEnd(out);
    });
    picturetest::ExpectRefusedObject<PcRc>(file);
}

}  // namespace
