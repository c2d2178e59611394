// Panning the map moves what is drawn and draws only what comes into view:
// after every pan the project window is, pixel for pixel, the window drawn
// whole at the same place, with a slanted grid, the grey margin beside and
// below the page, the page breaks and the print area in view, for steps of
// one pixel, of a few pixels against the dots' and the margin pattern's
// periods, of a part of the window, and for pans out past the page's edge
// into the margin and back.
#include <gtest/gtest.h>

#include <numbers>
#include <string>

#include "document/layers/ALayerManager.h"
#include "document/layers/AScaleManager.h"
#include "document/project/ALoomwrightWindow.h"
#include "framework/AScroller.h"
#include "grid/AGridLayer.h"
#include "kit/draw/CairoSurface.h"
#include "kit/objects/internal.h"
#include "kit/objects/object.h"
#include "kit/objects/wgt.h"
#include "kit/testing/Capture.h"
#include "kit/testing/testing.h"
#include "kit/widgets/sarea.h"
#include "tests/grid/GridTestSupport.h"
#include "tests/grid/MapDrawingFixture.h"

namespace {

class PanDrawingTest : public gridtest::MapDrawingTest {
protected:
    void SetUp() override {
        MapDrawingTest::SetUp();
        if (HasFatalFailure()) return;
        ShowMap(30.0 * std::numbers::pi / 180.0, 3.0);
    }

    // The number of pixels in which the window as drawn now differs from
    // the window drawn whole again.
    long DifferenceFromFullDrawing() {
        const kit::CairoSurface now = kit::testing::CaptureWindow(window);
        WGT_Inval(window, nullptr);
        const kit::CairoSurface full = kit::testing::CaptureWindow(window);
        return now.CountDifferences(full);
    }

    // Pans by (dx, dy) content pixels, checks that only part of the content
    // waits to be drawn when the pan moved it by less than its size, draws,
    // and compares with a full drawing.
    void PanAndCompare(int dx, int dy, const std::string& what) {
        ALocalPoint before;
        view->GetScrollPosition(before);
        view->ScrollBy(ALocalPoint{dx, dy}, 0);
        ALocalPoint after;
        view->GetScrollPosition(after);
        const kit::Rect content = SAREA_PartToRect(view->GetKitWidget(), 1);
        const int movedX = std::abs(after.x - before.x);
        const int movedY = std::abs(after.y - before.y);
        if ((movedX != 0 || movedY != 0) && movedX < content.w && movedY < content.h) {
            long waiting = 0;
            for (const kit::Rect& part : kit::detail::InvalidParts(window)) waiting += static_cast<long>(part.w) * part.h;
            EXPECT_LT(waiting, static_cast<long>(content.w) * content.h) << what << ": drawn whole";
        }
        kit::testing::Drain();
        EXPECT_EQ(DifferenceFromFullDrawing(), 0) << what << " from " << before.x << ", " << before.y;
    }
};

// At a whole zoom and at one where a pixel is a fraction of the map's unit
// that no small number of pixels makes whole.
TEST_F(PanDrawingTest, EveryPanDrawsAsTheWholeWindowDoes) {
    for (const double zoom : {3.0, 2.37}) {
        SCOPED_TRACE("zoom " + std::to_string(zoom));
        scale->SetZoom(zoom, view, nullptr, 1);
        kit::testing::Drain();
        const kit::ScrollInfo info = SAREA_QueryInfo(view->GetKitWidget());
        ASSERT_LT(info.visibleWidth + 60, info.extentWidth) << "room to pan sideways";
        ASSERT_LT(info.visibleHeight + 60, info.extentHeight) << "room to pan down";
        view->ScrollTo(ALocalPoint{30, 30}, 0);
        kit::testing::Drain();
        const int tenthX = info.visibleWidth / 10;
        const int thirdY = info.visibleHeight / 3;
        const struct {
            int dx, dy;
        } steps[] = {{1, 0}, {0, 1}, {-1, -1}, {2, 0}, {0, -2}, {5, 7}, {-7, 4}, {3, -5}, {tenthX, 0},
                     {-tenthX, thirdY}, {0, -thirdY}, {tenthX + 1, thirdY - 1}};
        for (const auto& step : steps) {
            PanAndCompare(step.dx, step.dy, std::to_string(step.dx) + ", " + std::to_string(step.dy));
        }
    }
}

// Out past the page's right and bottom edges into the margin and back, in
// steps that cross the edges.
TEST_F(PanDrawingTest, PansPastThePageIntoTheMarginDrawAsTheWholeWindowDoes) {
    const kit::ScrollInfo info = SAREA_QueryInfo(view->GetKitWidget());
    view->ScrollTo(ALocalPoint{info.extentWidth - info.visibleWidth - 200, info.extentHeight - info.visibleHeight - 150},
                   0);
    kit::testing::Drain();
    const int step = 37;
    for (int i = 0; i < 7; ++i) PanAndCompare(step, 0, "right, step " + std::to_string(i));
    for (int i = 0; i < 6; ++i) PanAndCompare(0, step - 4, "down, step " + std::to_string(i));
    for (int i = 0; i < 5; ++i) PanAndCompare(-step - 2, -step + 9, "back, step " + std::to_string(i));
}

}  // namespace
