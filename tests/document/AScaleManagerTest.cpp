/*
 * Checks how an AScaleManager maps real coordinates to screen pixels and back, holds extent and
 * zoom to what the screen coordinates can carry, and brings its settings through undo and streams.
 * The expected numbers build on a new manager: 30 by 20.5 units at 28.3465 pixels each, with real
 * y running up and screen y down. Changes are judged by return value, getters and the codes a
 * Watcher collects. The conversions are tested again through AScaleManagerBase, whose point and
 * rectangle conversions answer through out parameters.
 */
#include "document/layers/AScaleManager.h"

#include "framework/base/AStream.h"
#include "tests/framework/base/StreamTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace {

// Keeps the codes in order of arrival and drops sender and data, so a test can tell no notice from
// one, and one from several.
struct Watcher : AObject {
    void Update(std::int32_t code, AObject*, AChangeData) override { codes.push_back(code); }
    std::vector<std::int32_t> codes;
};

TEST(AScaleManagerTest, ANewManagerMapsTheDrawingAreaOntoTheScreen) {
    AScaleManager manager;
    // 30 * 28.3465 is 850.39 and 20.5 * 28.3465 is 581.10, so the far corner lies 850 pixels right
    // of the origin and 581 above it; the origin itself is therefore at screen y 581.
    EXPECT_EQ(manager.RealToScreen({0, 0}), (AIntPoint{0, 581}));
    EXPECT_EQ(manager.RealToScreen({30, 20.5}), (AIntPoint{850, 0}));
    const ARealPoint back = manager.ScreenToReal({850, 0});
    // The fraction lost on the way to pixels comes back as an error: 850 / 28.3465 is 29.986. The
    // 0.02 allowed is just over half a pixel, 0.0176 units.
    EXPECT_NEAR(back.x, 30, 0.02);
    EXPECT_NEAR(back.y, 20.5, 0.02);
    // The extent counts both edge pixels: columns 0 to 850 are 851, rows 0 to 581 are 582.
    EXPECT_EQ(manager.RealRectToScreen({0, 0, 30, 20.5}), (AIntRect{{0, 0}, {851, 582}}));
    EXPECT_DOUBLE_EQ(manager.GetScaleRatio(), 1.0);
    EXPECT_DOUBLE_EQ(manager.GetPickTolerance().x, 6 / 28.346456692913385);
    EXPECT_EQ(manager.GetPrintArea(), manager.GetDrawingArea());
    EXPECT_EQ(AScaleManager::UnitName(6), "\"");
    EXPECT_EQ(AScaleManager::UnitName(7), "");
    // Reversed axes: the top of a rectangle is its upper edge when y runs up.
    ARealRect r{0, 0, 4, 2};
    EXPECT_EQ(manager.GetTop(r), 2);
    manager.SetTop(r, 3);
    EXPECT_EQ(r, (ARealRect{0, 0, 4, 3}));
    // Moving one edge keeps the opposite one: the left goes from 0 to 1 and the width from 4 to 3,
    // so the right edge stays at 4.
    manager.SetLeft(r, 1);
    EXPECT_EQ(r, (ARealRect{1, 0, 3, 3}));
}

TEST(AScaleManagerTest, ARectangleBeyondTheScreenHasTheLargestExtent) {
    AScaleManager manager;
    // Corners at opposite screen limits: the extent spans the held
    // coordinates and leaves room for a drawing's margins and the doubles of
    // a difference.
    const AIntRect far = manager.RealRectToScreen({-1e300, -1e300, 2e300, 2e300});
    const std::int32_t limit = kFarthestScreenCoordinate;
    EXPECT_EQ(far.origin, (AIntPoint{-limit, -limit}));
    EXPECT_EQ(far.extent, (AIntPoint{2 * limit + 1, 2 * limit + 1}));
    // The sum is formed in 64 bits so that the check itself cannot overflow.
    EXPECT_LE(std::int64_t{2} * far.extent.x + 1000, std::numeric_limits<std::int32_t>::max());
    // Far but on one side, it is exact.
    const AIntRect right = manager.RealRectToScreen({1e300, 0, 1e300, 20.5});
    // The edges at 1e300 and 2e300 are held at the same coordinate, which leaves a single column;
    // the height is not affected.
    EXPECT_EQ(right.extent.x, 1);
    EXPECT_EQ(right.extent.y, 582);
}

TEST(AScaleManagerTest, ScaleRatioFollowsTheUnits) {
    AScaleManager manager;
    // The arguments are the two axis directions, the screen unit, the real unit, the count of
    // each, the x to y ratio and whether to keep the drawing's size. One centimetre for one of
    // real unit 0 gives 100000, so that unit is 100000 centimetres long.
    ASSERT_EQ(manager.SetUnitsAndScale(2, 1, AScaleManager::kCentimetre, 0, 1.0, 1.0, 1.0, false), 1);
    EXPECT_DOUBLE_EQ(manager.GetScaleRatio(), 100000.0);
    // Ten of real unit 5 to one inch give 120: that unit is 12 inches.
    ASSERT_EQ(manager.SetUnitsAndScale(2, 1, AScaleManager::kInch, 5, 1.0, 10.0, 1.0, false), 1);
    EXPECT_DOUBLE_EQ(manager.GetScaleRatio(), 120.0);
}

TEST(AScaleManagerTest, TheExtentMustFitTheScreenCoordinates) {
    AScaleManager manager;
    Watcher watcher;
    manager.AddDependent(&watcher);
    // 32767 pixels turned into units, about 1155.9. The factor 1.0000001 exceeds it by some 0.003
    // pixel, so the limit applies to the exact extent and not to whole pixels.
    const double limit = 32767 / 28.346456692913385;
    EXPECT_EQ(manager.SetExtent(limit * 1.0000001, 10), 0);
    EXPECT_EQ(manager.GetExtent(), (ARealPoint{30, 20.5}));
    EXPECT_TRUE(watcher.codes.empty());
    EXPECT_EQ(manager.SetExtent(limit, 10), 1);
    EXPECT_EQ(watcher.codes, std::vector<std::int32_t>{AScaleManager::kDrawingAreaChanged});
    // The watcher is declared after the manager and so destroyed before it; it is taken off while
    // both exist.
    manager.RemoveDependent(&watcher);
}

TEST(AScaleManagerTest, ZoomStopsAtTheLargestThatFits) {
    AScaleManager manager;
    manager.SetZoom(1000, nullptr, nullptr, 0);
    EXPECT_NEAR(manager.GetZoom(), 38.5, 0.1);
    // The width, the longer side, reaches the limit first: 32766 / 850.39 is 38.53. This is one
    // pixel less than SetExtent accepts.
    EXPECT_DOUBLE_EQ(manager.GetZoom(), 32766 / 28.346456692913385 / 30);
}

TEST(AScaleManagerTest, TheFrameworkInterfaceAnswersWithTheSameConversions) {
    AScaleManager manager;
    // The ratio of 2 halves the horizontal scale: 850.39 becomes 425.20, hence pixel 425, while
    // the height keeps its 581.
    manager.SetUnitsAndScale(2, 1, AScaleManager::kCentimetre, 1, 1.0, 1.0, 2.0, false);
    AScaleManagerBase& base = manager;
    ALocalPoint pixel;
    base.RealToPixel({0, 0}, pixel);
    EXPECT_EQ(pixel, (ALocalPoint{0, 581}));
    base.RealToPixel({30, 20.5}, pixel);
    EXPECT_EQ(pixel, (ALocalPoint{425, 0}));
    ARealPoint real;
    base.PixelToReal({425, 0}, real);
    EXPECT_EQ(real, manager.ScreenToReal({425, 0}));
    // A pixel is now 0.0706 units wide, so half a pixel needs the larger tolerance horizontally
    // only.
    EXPECT_NEAR(real.x, 30, 0.04);
    EXPECT_NEAR(real.y, 20.5, 0.02);
    base.PixelDeltaToReal({10, 10}, real);
    EXPECT_EQ(real, manager.ScreenToRealDistance({10, 10}));
    EXPECT_LT(real.y, 0);
    ALocalRect rect;
    base.RealRectToPixel({0, 0, 30, 20.5}, rect);
    EXPECT_EQ(rect, (ALocalRect{0, 0, 426, 582}));
    ARealRect area;
    base.PixelRectToReal({0, 0, 425, 581}, area);
    EXPECT_EQ(area, manager.ScreenRectToReal({{0, 0}, {425, 581}}));
    EXPECT_DOUBLE_EQ(base.PixelsPerUnit(-1), manager.PointsPerRealUnit(-1));
    // The argument is an axis direction: 2 is the horizontal one set above, with half the scale of
    // the vertical -1.
    EXPECT_DOUBLE_EQ(base.PixelsPerUnit(2) * 2, base.PixelsPerUnit(-1));
    EXPECT_DOUBLE_EQ(base.GetXYRatio(), 2.0);
    EXPECT_EQ(base.UnitName(), "meter");
}

TEST(AScaleManagerTest, TheFrameworkInterfaceMapsANewManagerAndLimitsItsZoom) {
    AScaleManager manager;
    AScaleManagerBase& base = manager;
    const struct {
        ARealPoint real;
        ALocalPoint pixel;
    } cases[] = {{{0, 0}, {0, 581}}, {{30, 20.5}, {850, 0}}};
    for (const auto& c : cases) {
        ALocalPoint pixel;
        base.RealToPixel(c.real, pixel);
        EXPECT_EQ(pixel, c.pixel);
        ARealPoint back;
        base.PixelToReal(c.pixel, back);
        EXPECT_NEAR(back.x, c.real.x, 0.02);
        EXPECT_NEAR(back.y, c.real.y, 0.02);
    }
    Watcher watcher;
    manager.AddDependent(&watcher);
    base.ZoomTo(1000, nullptr, nullptr);
    EXPECT_DOUBLE_EQ(base.GetScale(), manager.GetMaxZoom());
    EXPECT_NEAR(base.GetScale(), 38.5, 0.1);
    EXPECT_DOUBLE_EQ(base.GetMaxScale(), base.GetScale());
    EXPECT_EQ(watcher.codes, std::vector<std::int32_t>{AScaleManager::kZoomChanged});
    manager.RemoveDependent(&watcher);
}

TEST(AScaleManagerTest, ScaleToRectSquaresADegenerateRectangle) {
    AScaleManager manager;
    // A width of 0 gives no scale, so the height of 10 is used for it too, centred on x = 5: 0 to
    // 10. The height then decides the scale, as 10 / 20.5 is more than 10 / 30, and 20.5
    // centimetres make 581 pixels on both sides.
    ASSERT_EQ(manager.ScaleToRect({5, 0, 0, 10}), 1);
    EXPECT_EQ(manager.GetDrawingArea(), (ARealRect{0, 0, 10, 10}));
    EXPECT_DOUBLE_EQ(manager.GetRealUnitsCount(), 10 / 20.5);
    EXPECT_EQ(manager.GetDrawingScreenSize(), (AIntPoint{581, 581}));
}

TEST(AScaleManagerTest, ThePrintAreaFollowsTheDrawingArea) {
    AScaleManager manager;
    manager.SetPrintArea({5, 5, 40, 10}, nullptr);
    EXPECT_EQ(manager.GetPrintArea(), (ARealRect{5, 5, 25, 10}));  // cut to the drawing area
    // The drawing area now ends at 2 + 20 = 22. The print area's right edge lay on the old end,
    // 30, and moves to 22, so the width is 22 - 5 = 17; its left edge stays at 5.
    ASSERT_EQ(manager.SetDrawingArea({2, 0, 20, 20.5}), 1);
    EXPECT_EQ(manager.GetPrintArea(), (ARealRect{5, 5, 17, 10}));  // its right edge follows
    ASSERT_EQ(manager.SetDrawingArea({-3, 0, 40, 20.5}), 1);
    EXPECT_EQ(manager.GetPrintArea(), (ARealRect{5, 5, 32, 10}));
}

TEST(AScaleManagerTest, ARefusedScaleLeavesTheSettingsAsTheyWere) {
    AScaleManager manager;
    Watcher watcher;
    manager.AddDependent(&watcher);
    // At 1000 inches to a unit, 20.5 units would be about 1.5 million pixels high, far past 32767.
    EXPECT_EQ(manager.SetUnitsAndScale(-2, -1, AScaleManager::kInch, 0, 1000.0, 1.0, 2.0, false), 0);
    EXPECT_TRUE(watcher.codes.empty());
    EXPECT_EQ(manager.GetRealUnit(), 2);
    EXPECT_EQ(manager.GetScreenUnit(), AScaleManager::kCentimetre);
    EXPECT_EQ(manager.GetScreenUnitsCount(), 1.0);
    EXPECT_EQ(manager.GetHorizontalDirection(), 2);
    EXPECT_EQ(manager.GetXYRatio(), 1.0);
    // The getters alone would not show a conversion that had already taken over the refused scale.
    EXPECT_EQ(manager.RealToScreen({30, 20.5}), (AIntPoint{850, 0}));
    manager.RemoveDependent(&watcher);
}

TEST(AScaleManagerTest, KeepingTheSizeScalesTheExtent) {
    AScaleManager manager;
    // With the last argument true, doubling the units per centimetre doubles the extent, and the
    // drawing keeps its pixels.
    ASSERT_EQ(manager.SetUnitsAndScale(2, 1, AScaleManager::kCentimetre, 1, 1.0, 2.0, 1.0, true), 1);
    EXPECT_DOUBLE_EQ(manager.GetExtent().x, 60.0);
    EXPECT_DOUBLE_EQ(manager.GetExtent().y, 41.0);
    EXPECT_EQ(manager.GetDrawingScreenSize(), (AIntPoint{850, 581}));
}

TEST(AScaleManagerTest, StateSnapshotsUndoAndRedo) {
    AScaleManager manager;
    // Built before the zoom changes, so it holds zoom 1. The 2 that Reapply brings back can only
    // have been picked up later, at Restore at the latest.
    AScaleManagerStateInfo state(&manager, nullptr);
    manager.SetZoom(2, nullptr, nullptr, 0);
    state.Restore();
    EXPECT_EQ(manager.GetZoom(), 1.0);
    state.Reapply();
    EXPECT_EQ(manager.GetZoom(), 2.0);
}

TEST(AScaleManagerTest, SettingsRoundTripAndOldStreamsHaveNoPrintArea) {
    for (int binary : {0, 1}) {
        AScaleManager written;
        ASSERT_EQ(written.SetUnitsAndScale(-2, -1, AScaleManager::kMillimetre, 4, 3.0, 0.5, 1.5, false), 1);
        written.SetZoom(2, nullptr, nullptr, 0);
        written.SetPrintArea({1, 2, 3, 4}, nullptr);
        MemoryFile file;
        streamtest::WriteThrough(file, binary, [&](AStream& out) { written.Write(out); });
        AScaleManager read;
        streamtest::ReadThrough(file, binary, [&](AStream& in) { read.Read(in); });
        read.RecomputeAndNotify();
        EXPECT_EQ(read.GetHorizontalDirection(), -2);
        EXPECT_EQ(read.GetVerticalDirection(), -1);
        EXPECT_EQ(read.GetRealUnit(), 4);
        EXPECT_EQ(read.GetPrintArea(), (ARealRect{1, 2, 3, 4}));
        // Comparing a converted point covers the settings without a check of their own, such as
        // the zoom and the unit counts.
        EXPECT_EQ(read.RealToScreen({7, 9}), written.RealToScreen({7, 9}));
    }
    MemoryFile file;
    streamtest::WriteThrough(file, 1, [&](AStream& out) {
        out.WriteShort(0);
        out.WriteShort(1);
        out.WriteDouble(1);
        out.WriteDouble(1);
        out.WriteShort(2);
        out.WriteShort(1);
        WriteRealPoint(out, {1, 2});
        WriteRealPoint(out, {10, 20});
        for (int i = 0; i < 4; ++i) out.WriteDouble(1);
        // A marker behind the settings: it reads back as 777 only if Read takes exactly the fields
        // of the old layout.
        out.WriteInt(777);
    });
    // The stream begins with its version as two digits; overwriting them makes Read treat the body
    // as version 69, which has no print area.
    file.bytes.replace(0, 2, "69");
    AScaleManager read;
    streamtest::ReadThrough(file, 1, [&](AStream& in) {
        read.Read(in);
        std::int32_t after = 0;
        in.ReadInt(after);
        EXPECT_EQ(after, 777);
    });
    // The print area falls back to the drawing area, origin {1, 2} and extent {10, 20}.
    EXPECT_EQ(read.GetPrintArea(), (ARealRect{1, 2, 10, 20}));
}

}  // namespace
