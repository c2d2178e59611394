/*
 * Checks the shapes a layer draws, the texts and rectangles it works out from the scale, and how
 * it passes idle turns and mouse releases on to tools. The fixture's layer records its output in
 * lines, polygons and invalidated instead of showing it, so a test clears the list it reads before
 * each new step. Where a scale is needed, a local AScaleManager is handed to the layer and taken
 * back with nullptr before it goes out of scope. The list of pending positions and the current
 * event are shared beyond one layer, so the tests that change them put them back.
 */
#include "document/layers/ALayer.h"

#include "document/layers/AScaleManager.h"
#include "framework/ACursorTool.h"
#include "framework/AToolManager.h"
#include "kit/events/internal.h"
#include "tests/document/DefaultPageFixture.h"
#include "tests/document/PointLayerFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace {

using pointlayer::PointLayerTest;

TEST_F(PointLayerTest, AnArcHasOnePointEveryFourDegrees) {
    // An arc has a point at its start, one every four degrees and one at its end: 0 to 90 gives 0,
    // 4, up to 88 and then 90, which is 23. An end below the start runs on through 360, so 350 to
    // 10 spans 20 degrees and has 6 points. Equal angles mean the full circle, 360 / 4 + 1 = 91.
    const struct {
        double start, end;
        std::size_t points;
    } cases[] = {{350.0, 10.0, 6}, {0.0, 2.0, 2}, {30.0, 30.0, 91}, {0.0, 90.0, 23}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + " to " + std::to_string(c.end));
        layer->polygons.clear();
        layer->DrawArc(ALocalPoint{100, 100}, 40, 20, c.start, c.end);
        ASSERT_EQ(layer->polygons.size(), 1u);
        EXPECT_EQ(layer->polygons[0].size(), c.points);
    }
    // The radii are half the width and height; y grows downwards.
    layer->polygons.clear();
    layer->DrawArc(ALocalPoint{100, 100}, 40, 20, 0.0, 90.0);
    EXPECT_EQ(layer->polygons[0].front(), (ALocalPoint{120, 100}));
    EXPECT_EQ(layer->polygons[0].back(), (ALocalPoint{100, 90}));
}

TEST_F(PointLayerTest, AMarkerOfSizeOneIsOnePixel) {
    for (int filled : {0, 1}) {
        layer->lines.clear();
        // The marker comes out as a line from the point to itself, whether it is to be filled or
        // not.
        layer->DrawMarker(ALocalPoint{7, 9}, 1, filled);
        ASSERT_EQ(layer->lines.size(), 1u);
        EXPECT_EQ(layer->lines[0][0], (ALocalPoint{7, 9}));
        EXPECT_EQ(layer->lines[0][1], (ALocalPoint{7, 9}));
    }
}

TEST_F(PointLayerTest, SmoothedLinesNeedThreePoints) {
    // A single point leaves nothing to join, so neither list gets an entry.
    layer->DrawSmoothPolyline({{1, 1}}, 1);
    EXPECT_TRUE(layer->polygons.empty());
    EXPECT_TRUE(layer->lines.empty());

    // Two points: a plain polygon.
    layer->DrawSmoothPolyline({{0, 0}, {10, 0}}, 1);
    ASSERT_EQ(layer->polygons.size(), 1u);
    EXPECT_TRUE(layer->lines.empty());

    // Three points: one curve of ten steps from the first point to the last,
    // pulled towards the middle one.
    layer->polygons.clear();
    layer->DrawSmoothPolyline({{0, 0}, {10, 20}, {20, 0}}, 1);
    EXPECT_TRUE(layer->polygons.empty());
    ASSERT_EQ(layer->lines.size(), 10u);
    EXPECT_EQ(layer->lines.front()[0], (ALocalPoint{0, 0}));
    EXPECT_EQ(layer->lines.back()[1], (ALocalPoint{20, 0}));
    // Entry 4 ends the fifth of ten steps, halfway along the curve. There the middle point weighs
    // one half and the outer two a quarter each: y is 20 / 2 = 10, so the curve passes below the
    // height of the middle point instead of through it.
    EXPECT_EQ(layer->lines[4][1], (ALocalPoint{10, 10}));

    // Without the flag the same points are one polygon.
    layer->lines.clear();
    layer->DrawSmoothPolyline({{0, 0}, {10, 20}, {20, 0}}, 0);
    EXPECT_EQ(layer->polygons.size(), 1u);
    EXPECT_TRUE(layer->lines.empty());
}

TEST_F(PointLayerTest, TheInformationTextNamesTheUnitAndTheCoordinates) {
    AScaleManager scale;
    layer->SetScaleManager(&scale);
    ARealPoint real;
    layer->ScreenToReal(ALocalPoint{0, 0}, real);
    const std::string text = layer->GetInfoText(ALocalPoint{0, 0}, nullptr);
    EXPECT_GE(text.size(), 20u);
    // With 0 as the position, rfind matches only at the very start of the text.
    EXPECT_EQ(text.rfind("cm x: ", 0), 0u) << text;
    const std::size_t newline = text.find('\n');
    ASSERT_NE(newline, std::string::npos);
    // The second line is blank, so the status text is cleared.
    EXPECT_EQ(text.find_first_not_of(' ', newline + 1), std::string::npos);
    // The layer belongs to the fixture and outlives the local scale, so it must let go of the
    // pointer here.
    layer->SetScaleManager(nullptr);
}

// Coordinates read as numbers, in fixed notation, to the decimal one pixel
// of the drawing resolves: metres on a map of kilometres show no exponent.
TEST_F(PointLayerTest, TheInformationTextShowsCoordinatesToThePixelInFixedNotation) {
    struct Case {
        const char* what;
        std::int32_t realUnit;
        double realPerScreenCentimetre;
        ARealRect area;
        int decimals;
    };
    const Case cases[] = {
        {"metres, 1 cm for 100 m", 1, 100.0, ARealRect{1000.0, 1000.0, 2000.0, 2000.0}, 0},
        {"metres, 1 cm for 1 m", 1, 1.0, ARealRect{1300.0, 1300.0, 20.0, 20.0}, 2},
        {"map coordinates, 1 cm for 10 km", 1, 10000.0, ARealRect{500000.0, 5700000.0, 200000.0, 200000.0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AScaleManager scale;
        ASSERT_NE(scale.SetUnitsAndScale(2, 1, AScaleManager::kCentimetre, c.realUnit, 1.0,
                                         c.realPerScreenCentimetre, 1.0, false), 0);
        ASSERT_NE(scale.SetDrawingArea(c.area), 0);
        layer->SetScaleManager(&scale);
        const ALocalPoint at{40, 30};
        ARealPoint real, next;
        layer->ScreenToReal(at, real);
        // The point one pixel further right and down gives the real size of a pixel, which is the
        // largest error allowed for the shown numbers below.
        layer->ScreenToReal(ALocalPoint{at.x + 1, at.y + 1}, next);
        const std::string text = layer->GetInfoText(at, nullptr);
        // The search starts at the coordinates because the unit before them, "meter", has an e of
        // its own.
        EXPECT_EQ(text.find_first_of("eE", text.find("x: ")), std::string::npos) << "no exponent: " << text;
        double x = 0, y = 0;
        char unit[16] = {};
        // The width 15 leaves room for the closing zero in unit.
        ASSERT_EQ(std::sscanf(text.c_str(), "%15s x: %lf y: %lf", unit, &x, &y), 3) << text;
        EXPECT_EQ(std::string(unit), "meter");
        const std::string shownX = text.substr(text.find("x: ") + 3, text.find(' ', text.find("x: ") + 3) - text.find("x: ") - 3);
        const std::size_t point = shownX.find('.');
        // Counts the characters after the decimal point: for "1234.56" the size is 7 and the point
        // at 4, so 7 - 4 - 1 = 2. A number without a point has 0 decimals.
        EXPECT_EQ(point == std::string::npos ? 0 : static_cast<int>(shownX.size() - point - 1), c.decimals) << text;
        EXPECT_LE(std::abs(x - real.x), std::abs(next.x - real.x)) << text;
        EXPECT_LE(std::abs(y - real.y), std::abs(next.y - real.y)) << text;
        layer->SetScaleManager(nullptr);
    }
}

TEST_F(PointLayerTest, AMarkingThatRunsTakesTheNextPointAlong) {
    // A point added while a marking runs joins it instead of starting another.
    ALayer::PendingPositions().push_back(ARealPoint(1.0, 1.0));
    // The entry put in by hand makes the list look like that of a running marking, so this call
    // only appends and returns with both points still waiting.
    layer->ShowPosition(ARealPoint(2.0, 2.0), 1);
    EXPECT_EQ(ALayer::PendingPositions().size(), 2u);
    // The list is static; left filled, it would make the next call join in again instead of
    // running a marking of its own.
    ALayer::PendingPositions().clear();
    // A marking of its own ends with the list empty.
    layer->ShowPosition(ARealPoint(2.0, 2.0), 1);
    EXPECT_TRUE(ALayer::PendingPositions().empty());
}

TEST_F(PointLayerTest, AnEmptyOrZeroImportExtentNeverAsks) {
    AScaleManager scale;
    layer->SetScaleManager(&scale);
    EXPECT_EQ(layer->FitImportExtent(ARealRect(0.0, 0.0, 0.0, 0.0), 0, "imported", "Import", "objects"), 1);
    EXPECT_EQ(layer->FitImportExtent(ARealRect(5.0, 5.0, -1.0, -1.0), 0, "imported", "Import", "objects"), 1);
    // An ordinary rectangle of 2 by 2 is answered with 1 just like the zero one and the one with
    // negative sides.
    EXPECT_EQ(layer->FitImportExtent(ARealRect(1.0, 1.0, 2.0, 2.0), 0, "imported", "Import", "objects"), 1);
    layer->SetScaleManager(nullptr);
}

TEST_F(PointLayerTest, ThePageSizeFollowsTheZoom) {
    // A printable part of 100 x 200 points.
    const defaultpage::DefaultPage page(200.0, 300.0, 50.0);
    AScaleManager scale;
    // The printable part is multiplied by the zoom and the fraction cut off, not rounded: 200 x
    // 0.333 = 66.6 gives 66.
    const struct {
        double zoom;
        std::int32_t width, height;
    } cases[] = {{1.0, 100, 200}, {2.0, 200, 400}, {0.333, 33, 66}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zoom);
        scale.SetZoom(c.zoom, nullptr, nullptr, 0);
        std::int32_t width = 0;
        std::int32_t height = 0;
        scale.GetPageSizeAtZoom(width, height);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
    }
}

TEST_F(PointLayerTest, TheRootDrawsPageBreaksWhenTheyAreShown) {
    // A printable part of 100 x 200 points.
    const defaultpage::DefaultPage page(200.0, 300.0, 50.0);
    AScaleManager scale;
    layer->SetScaleManager(&scale);
    layer->SetRoot(1);
    // The area reaches from x 150 to 380 and from y 30 to 420. With pages of 100 x 200 the first
    // edges are 150 brought down to 100 and 30 brought down to 0; the edge at x 400 lies outside
    // and is not drawn.
    const ALocalRect area{150, 30, 230, 390};
    layer->Draw(area);
    EXPECT_TRUE(layer->lines.empty());

    // The layer is the root already and drew no line before, so the flag alone brings the breaks.
    project.SetFirstDisplayFlag(1);
    layer->Draw(area);
    // Every page edge that the area crosses, from the one at or before its
    // start, over the area's whole height or width.
    const std::vector<std::vector<ALocalPoint>> expected = {
        {{100, 30}, {100, 420}}, {{200, 30}, {200, 420}}, {{300, 30}, {300, 420}},
        {{150, 0}, {380, 0}},    {{150, 200}, {380, 200}}, {{150, 400}, {380, 400}}};
    EXPECT_EQ(layer->lines, expected);

    // Only the root shows them.
    layer->lines.clear();
    layer->SetRoot(0);
    layer->Draw(area);
    EXPECT_TRUE(layer->lines.empty());
    layer->SetScaleManager(nullptr);
}

TEST_F(PointLayerTest, ARealRectIsRedrawnOnePixelLarger) {
    AScaleManager scale;
    layer->SetScaleManager(&scale);
    const ARealRect real(1.0, 2.0, 3.0, 4.0);
    ALocalRect screen;
    layer->RealRectToScreen(real, screen);
    ASSERT_GT(screen.width, 0);
    layer->InvalidateRealRect(real);
    layer->InvalidateRealArea(1.0, 2.0, 3.0, 4.0);
    // One pixel is added on each side, so the origin moves by 1 and the size grows by 2. Both
    // calls name the same rectangle and must give the same result.
    const ALocalRect grown{screen.x - 1, screen.y - 1, screen.width + 2, screen.height + 2};
    EXPECT_EQ(layer->invalidated, (std::vector<ALocalRect>{grown, grown}));
    layer->SetScaleManager(nullptr);
}

class IdleTool : public ACursorTool {
public:
    IdleTool() : ACursorTool(nullptr, nullptr) {}
    void DoIdle() override { ++turns; }
    int turns = 0;
};

TEST_F(PointLayerTest, TheTrackingToolGetsTheIdleTurn) {
    // Without a current tool the turn goes nowhere; it must not fail, and the count below stays at
    // 2 for three calls.
    layer->DoIdle();
    IdleTool tool;
    layer->SetCurrentTool(&tool);
    layer->DoIdle();
    layer->DoIdle();
    EXPECT_EQ(tool.turns, 2);
    layer->SetCurrentTool(nullptr);
}

// A tool that keeps the points it was given on release.
class ReleaseTool : public ACursorTool {
public:
    ReleaseTool() : ACursorTool(nullptr, nullptr) {}
    // A release reaches the tool through DoubleClick, so the points are kept here.
    int DoubleClick(ALocalPoint point) override {
        released.push_back(point);
        return 1;
    }
    std::vector<ALocalPoint> released;
};

class ReleaseLayer : public pointlayer::PointLayer {
public:
    using PointLayer::PointLayer;
    std::int32_t IsCurrent() const override { return current; }
    // Answers for the kDoubleClick kind alone, so a release that asked for another kind of tool
    // would find none and record nothing.
    ACursorTool* GetTool(int kindMask) override { return kindMask == AToolManager::kDoubleClick ? &tool : nullptr; }
    std::int32_t current = 1;
    ReleaseTool tool;
};

TEST_F(PointLayerTest, TheLeftButtonsReleaseGoesToTheReleaseTool) {
    ReleaseLayer release(&manager);
    // The tool gets the point only when the layer is current and the button is 1; the other two
    // cases break one condition each.
    const struct {
        std::int32_t current;
        int button;
        std::size_t released;
    } cases[] = {{1, 1, 1}, {1, 3, 0}, {0, 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.current) + " " + std::to_string(c.button));
        release.tool.released.clear();
        release.current = c.current;
        // MouseUp is given only a point, so the button has to be set in the current event before
        // the call.
        kit::detail::CurrentEvent().button = c.button;
        release.MouseUp(kit::Point{12, 34});
        EXPECT_EQ(release.tool.released.size(), c.released);
    }
    // The event outlives this test, so the button is cleared for whatever runs next.
    kit::detail::CurrentEvent().button = 0;
}

}  // namespace
