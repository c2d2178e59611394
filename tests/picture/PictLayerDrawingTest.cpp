// What a person sees of a "Maps" layer: drawn headless against a stored
// picture, and on a real display under Xvfb, where the arrow selects with a
// rubber band, drags objects and resizes them by a handle, with undo.
#include "framework/Commands.h"
#include "kit/testing/Capture.h"
#include "tests/document/NewProjectFixture.h"
#include "tests/document/ProjectUnderXvfb.h"
#include "tests/picture/PictLayerSupport.h"

#include <gtest/gtest.h>

namespace {

using picturetest::MapsObjects;
using picturetest::ShowMapsLayer;

// Adds nothing to NewProjectTest. It gives the headless snapshot tests a suite of their own, apart
// from PictLayerUnderXvfb below, whose tests need a real display.
class PictLayerDrawingTest : public projecttest::NewProjectTest {};

TEST_F(PictLayerDrawingTest, TheMapsLayerDrawsItsObjectsAndTheSelectedOnesHandles) {
    MapsObjects objects;
    APictLayer* layer = ShowMapsLayer(*document, objects);
    ASSERT_NE(layer, nullptr);
    // Two objects are selected and three are not, so one stored picture covers drawing both with
    // and without handles.
    objects.triangle->Select(layer);
    objects.circle->Select(layer);
    projecttest::ExpectWindowLikeStored(*document, layer, "picture/snapshots/MapsLayer.png");
}

// With x growing to the left the placed image is drawn mirrored (red to the
// right of green); with both axes turned it appears turned by half.
TEST_F(PictLayerDrawingTest, AnImageIsMirroredWhenTheAxesTurn) {
    MapsObjects objects;
    APictLayer* layer = ShowMapsLayer(*document, objects);
    ASSERT_NE(layer, nullptr);
    auto* scale = static_cast<AScaleManager*>(document->GetScaleManager());
    // QuadrantsIcon stores 2 and 1 with the image, for x to the right and y upwards. Passing -2
    // turns x alone against that placement, and the later call turns y as well, on the same layer
    // and without placing the image anew.
    scale->SetDirections(-2, 1);
    projecttest::ExpectWindowLikeStored(*document, layer, "picture/snapshots/MapsLayerMirrored.png");
    scale->SetDirections(-2, -1);
    projecttest::ExpectWindowLikeStored(*document, layer, "picture/snapshots/MapsLayerTurned.png");
}

// Starts each test from the filled "Maps" layer in a painted window. Tests name points in the
// layer's real units and let Port turn them into widget pixels for the drags and the screen
// comparisons.
class PictLayerUnderXvfb : public projecttest::ProjectUnderXvfb {
protected:
    const char* WhatIsTried() const override { return "the picture layer's selection and drags"; }
    void SetUp() override {
        ProjectUnderXvfb::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone, so without
        // this check the lines below would run on a project that was not set up.
        if (IsSkipped() || HasFatalFailure()) return;
        layer = ShowMapsLayer(*document, objects);
        ASSERT_NE(layer, nullptr);
        // Lets the pending events run, so that the layer is painted before a test takes its first
        // Screen() or starts a drag.
        ProcessQueue();
    }
    ALocalPoint Port(double x, double y) { return projecttest::PortPointOf(*layer, x, y); }

    // ShowMapsLayer fills these and hands the objects to the layer; the fixture does not delete
    // them.
    MapsObjects objects;
    APictLayer* layer = nullptr;
};

TEST_F(PictLayerUnderXvfb, ARubberBandSelectsWhatItEncloses) {
    kit::Widget* area = layer->GetPort();
    // The band covers x 1 to 7 and y 1 to 5.5. The square (2 to 4 both ways) lies wholly inside,
    // while the triangle starts at x = 8 and the circle at 10 - 1.5 = 8.5, both outside.
    DragOnScreen(area, Port(1.0, 1.0), Port(7.0, 5.5));
    EXPECT_EQ(objects.square->IsSelected(), 1);
    EXPECT_EQ(objects.triangle->IsSelected(), 0);
    EXPECT_EQ(objects.circle->IsSelected(), 0);
}

TEST_F(PictLayerUnderXvfb, ADragMovesTheObjectAndUndoPutsItBack) {
    objects.square->Select(layer);
    ProcessQueue();
    kit::Widget* area = layer->GetPort();
    const kit::CairoSurface before = Screen();
    // The press is at the middle of an edge, away from the corner handles, so it moves the square
    // instead of resizing it. The step of (+1, -1) takes its origin from (2, 2) to (3, 1), give or
    // take the rounding to pixels.
    DragOnScreen(area, Port(3.0, 2.0), Port(4.0, 1.0));
    const ARealRect moved = objects.square->GetRealBounds(nullptr);
    EXPECT_NEAR(moved.x, 3.0, 0.1);
    EXPECT_NEAR(moved.y, 1.0, 0.1);
    EXPECT_TRUE(DiffersAround(Screen(), before, area, Port(2.0, 3.0), 1)) << "the old left edge is gone";
    application->DoMenuCommand(cmd::kUndo);
    ProcessQueue();
    // Compared exactly, unlike the drag: undo has to bring back the old bounds, not a position
    // rounded to pixels.
    EXPECT_EQ(objects.square->GetRealBounds(nullptr), ARealRect(2.0, 2.0, 2.0, 2.0));
}

TEST_F(PictLayerUnderXvfb, ACornerHandleResizesAboutTheOppositeCorner) {
    objects.square->Select(layer);
    ProcessQueue();
    kit::Widget* area = layer->GetPort();
    // Pulling the corner at (4, 4) to (6, 5) while (2, 2) stays gives width 6 - 2 = 4 and height 5
    // - 2 = 3. The dragged sides get a tolerance for pixel rounding, the fixed corner practically
    // none.
    DragOnScreen(area, Port(4.0, 4.0), Port(6.0, 5.0));
    const ARealRect grown = objects.square->GetRealBounds(nullptr);
    EXPECT_NEAR(grown.x, 2.0, 1e-9) << "the opposite corner stays";
    EXPECT_NEAR(grown.y, 2.0, 1e-9);
    EXPECT_NEAR(grown.width, 4.0, 0.1);
    EXPECT_NEAR(grown.height, 3.0, 0.1);
    application->DoMenuCommand(cmd::kUndo);
    ProcessQueue();
    const ARealRect back = objects.square->GetRealBounds(nullptr);
    EXPECT_NEAR(back.width, 2.0, 1e-9);
    EXPECT_NEAR(back.height, 2.0, 1e-9);
}

TEST_F(PictLayerUnderXvfb, OnlyTheCurrentPictureLayerShowsHandles) {
    ALayerManager* manager = document->GetLayerManager();
    // The second layer is a picture layer too, so the handles must go because the first is no
    // longer current, not because another kind of layer took over.
    auto* other = dynamic_cast<APictLayer*>(manager->AddLayer("Sketch", "Maps", nullptr));
    ASSERT_NE(other, nullptr);
    manager->SetCurrentLayer(layer);
    objects.square->Select(layer);
    manager->InvalidateDrawing();
    ProcessQueue();
    const kit::CairoSurface active = Screen();
    manager->SetCurrentLayer(other);
    other->SetVisible(1);
    manager->InvalidateDrawing();
    ProcessQueue();
    const kit::CairoSurface inactive = Screen();
    // The handles at the square's corners go; its outline stays.
    kit::Widget* area = layer->GetPort();
    // (2, 2) and (4, 4) are opposite corners of the square. (3, 2) lies midway along an edge, a
    // full unit from the nearest corner, so it tests the outline without touching a handle.
    EXPECT_TRUE(DiffersAround(active, inactive, area, Port(2.0, 2.0), 2));
    EXPECT_TRUE(DiffersAround(active, inactive, area, Port(4.0, 4.0), 2));
    EXPECT_FALSE(DiffersAround(active, inactive, area, Port(3.0, 2.0), 1));
}

}  // namespace
