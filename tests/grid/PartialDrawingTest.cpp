// A part of the map drawn again looks as the whole map drawn again does:
// the grey margins beside and below the page, the page breaks, the print
// area's dotted sides and a selected grid's handles are the same whatever
// rectangle is drawn, so that what a small update leaves on the screen
// matches a full drawing pixel for pixel (with the view at the page's
// corner and scrolled so that the print area's corner and the page's edges
// lie outside it).
#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>
#include <string>
#include <vector>

#include "document/layers/ALayerManager.h"
#include "document/layers/AScaleManager.h"
#include "document/project/ALoomwrightWindow.h"
#include "framework/AScroller.h"
#include "geometry/APolygon.h"
#include "grid/AGraphicGrid.h"
#include "grid/AGridLayer.h"
#include "kit/draw/CairoSurface.h"
#include "kit/objects/object.h"
#include "kit/objects/wgt.h"
#include "kit/testing/Capture.h"
#include "kit/testing/testing.h"
#include "kit/widgets/sarea.h"
#include "tests/grid/GridTestSupport.h"
#include "tests/grid/MapDrawingFixture.h"

namespace {

class PartialDrawingTest : public gridtest::MapDrawingTest {
protected:
    void SetUp() override {
        MapDrawingTest::SetUp();
        if (HasFatalFailure()) return;
        ShowMap(0.0, 0.0);
    }

    // Draws each rectangle of the content part (its own coordinates) again
    // on the whole window's picture and compares with the window drawn whole.
    void ExpectEveryPartLikeTheWhole(const std::string& where) {
        const kit::Rect content = SAREA_PartToRect(view->GetKitWidget(), 1);
        const auto at = [&](int x, int y, int w, int h) {
            return kit::Rect{static_cast<std::int16_t>(content.x + x), static_cast<std::int16_t>(content.y + y),
                             static_cast<std::int16_t>(w), static_cast<std::int16_t>(h)};
        };
        const int w = content.w;
        const int h = content.h;
        ExpectPartsLikeTheWhole(
            {at(0, 0, 1, h), at(w - 1, 0, 1, h), at(0, 0, w, 1), at(0, h - 1, w, 1), at(w / 2, h / 3, 1, 1),
             at(w / 3, 7, w / 2, 40), at(13, h / 2, 50, h / 2), at(w - 61, 5, 61, h - 5), at(5, h - 33, w - 5, 33),
             at(w / 4, h / 4, w / 2, h / 2)},
            where);
    }

    // Draws each rectangle (the view's widget's coordinates) again on the
    // whole window's picture and compares with the window drawn whole.
    void ExpectPartsLikeTheWhole(const std::vector<kit::Rect>& parts, const std::string& where) {
        WGT_Inval(window, nullptr);
        kit::testing::Drain();
        const kit::CairoSurface whole = kit::testing::CaptureWindow(window);
        for (const kit::Rect& part : parts) {
            WGT_Inval(view->GetKitWidget(), &part);
            kit::testing::Drain();
            EXPECT_EQ(kit::testing::CaptureWindow(window).CountDifferences(whole), 0)
                << where << ": " << part.x << ", " << part.y << ", " << part.w << " x " << part.h;
        }
    }
};

TEST_F(PartialDrawingTest, EveryPartDrawsAsTheWholeDoes) {
    ExpectEveryPartLikeTheWhole("at the corner");
    scale->SetZoom(3.0, view, nullptr, 1);
    const kit::ScrollInfo info = SAREA_QueryInfo(view->GetKitWidget());
    const struct {
        int x, y;
    } places[] = {{31, 17}, {info.extentWidth - info.visibleWidth, info.extentHeight - info.visibleHeight},
                  {info.extentWidth - info.visibleWidth - 101, info.extentHeight - info.visibleHeight - 52}};
    for (const auto& place : places) {
        view->ScrollTo(ALocalPoint{place.x, place.y}, 0);
        ExpectEveryPartLikeTheWhole("zoom 3 at " + std::to_string(place.x) + ", " + std::to_string(place.y));
    }
}

// The handles at a selected grid's corners reach a few pixels past its
// frame, farther when the grid is turned: rows and columns of the view one
// pixel wide, just outside the frame's box on every side, draw them as the
// whole view does.
TEST_F(PartialDrawingTest, StripsBesideAGridsHandlesDrawAsTheWholeDoes) {
    AGraphicGrid* grid = layer->GetGraphicGrid();
    ASSERT_NE(grid->IsSelected(), 0);
    const kit::Rect content = SAREA_PartToRect(view->GetKitWidget(), 1);
    for (const double degrees : {0.0, -20.0, -40.0}) {
        ASSERT_TRUE(grid->SetAngle(degrees * std::numbers::pi / 180.0));
        APolygon outline;
        grid->BuildOutline(outline);
        ALocalPoint low;
        layer->RealToScreen(outline.GetVertex(0), low);
        ALocalPoint high = low;
        for (int i = 1; i < 4; ++i) {
            ALocalPoint p;
            layer->RealToScreen(outline.GetVertex(i), p);
            low = {std::min(low.x, p.x), std::min(low.y, p.y)};
            high = {std::max(high.x, p.x), std::max(high.y, p.y)};
        }
        kit::Rect frame;
        layer->LocalRectToPort(ALocalRect{low.x, low.y, high.x - low.x + 1, high.y - low.y + 1}, frame);
        const int reach = 9;
        ASSERT_TRUE(frame.x - reach > content.x && frame.y - reach > content.y &&
                    frame.x + frame.w + reach < content.x + content.w &&
                    frame.y + frame.h + reach < content.y + content.h)
            << degrees << " degrees: the frame and its handles in view";
        std::vector<kit::Rect> parts;
        const auto row = [&](int y) { parts.push_back(kit::Rect{content.x, static_cast<std::int16_t>(y), content.w, 1}); };
        const auto column = [&](int x) {
            parts.push_back(kit::Rect{static_cast<std::int16_t>(x), content.y, 1, content.h});
        };
        for (int d = 1; d <= reach; ++d) {
            row(frame.y - d);
            row(frame.y + frame.h - 1 + d);
            column(frame.x - d);
            column(frame.x + frame.w - 1 + d);
        }
        ExpectPartsLikeTheWhole(parts, std::to_string(degrees) + " degrees");
    }
}

}  // namespace
