// A grid stretched and dragged whole on a real display: under a private Xvfb
// server, the arrow pulls the grid's top-right handle and shows the dotted
// frame, the grid is drawn again at its new size, and Undo gives back the
// old one; the band inside the frame drags the whole grid.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "document/layers/ALayerManager.h"
#include "document/layers/AScaleManager.h"
#include "document/project/ALoomwrightWindow.h"
#include "framework/Commands.h"
#include "grid/AGraphicGrid.h"
#include "grid/AGridLayer.h"
#include "tests/document/ProjectUnderXvfb.h"
#include "tests/grid/GridTestSupport.h"

namespace {

class GridStretchUnderXvfb : public projecttest::ProjectUnderXvfb {
protected:
    const char* WhatIsTried() const override { return "the grid's stretch and drag"; }
    void SetUp() override {
        ProjectUnderXvfb::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        layer = dynamic_cast<AGridLayer*>(document->GetLayerManager()->FindLayerByName("Grid"));
        ASSERT_NE(layer, nullptr);
        layer->SetGraphicGrid(gridtest::MakeGrid({0, 2, 4, 6, 8}, {0, 3, 6}, 0, {2.0, 2.0}, layer).release());
        grid = layer->GetGraphicGrid();
        grid->Select(nullptr);
        ALayerManager* layers = document->GetLayerManager();
        layers->SetCurrentLayer(layer);
        layer->SetVisible(1);
        static_cast<AScaleManager*>(document->GetScaleManager())->SetDrawingArea(ARealRect(0.0, 0.0, 14.0, 12.0));
        document->GetMainWindow()->Show();
        layers->InvalidateDrawing();
        kit::testing::Drain();
    }
    ALocalPoint Port(double x, double y) { return projecttest::PortPointOf(*layer, x, y); }

    AGridLayer* layer = nullptr;
    AGraphicGrid* grid = nullptr;
};

TEST_F(GridStretchUnderXvfb, TheTopRightHandleStretchesWithItsFrameAndUndoes) {
    kit::Widget* area = layer->GetPort();
    // The grid spans x 2-10 and y 2-8; its top-right handle, just outside
    // the corner, goes to (12, 9).
    const ALocalPoint corner = Port(10.0, 8.0);
    const ALocalPoint from{corner.x + 2, corner.y - 2};
    const ALocalPoint target = Port(12.0, 9.0);
    const ALocalPoint to{target.x + 2, target.y - 2};
    const kit::CairoSurface before = Screen();
    const kit::CairoSurface during = DragOnScreen(area, from, to);
    const kit::CairoSurface after = Screen();
    ASSERT_FALSE(during.IsNull());
    // The dotted frame's right edge at the pointer, where nothing was.
    EXPECT_TRUE(DiffersAround(during, before, area, Port(12.0, 5.0), 1));
    EXPECT_NEAR(grid->GetExtent().width, 10.0, 0.1);
    EXPECT_NEAR(grid->GetExtent().height, 7.0, 0.1);
    EXPECT_EQ(grid->GetExtent().x, 2.0) << "the opposite corner stays";
    EXPECT_EQ(grid->GetExtent().y, 2.0);
    // Drawn again at its new size: its new right edge shows.
    EXPECT_TRUE(DiffersAround(after, before, area, Port(12.0, 5.0), 1));
    application->DoMenuCommand(cmd::kUndo);
    ProcessQueue();
    EXPECT_EQ(grid->GetExtent().width, 8.0);
    EXPECT_EQ(grid->GetExtent().height, 6.0);
    EXPECT_EQ(grid->NumColumns(), 4);
    const kit::CairoSurface undone = Screen();
    EXPECT_FALSE(DiffersAround(undone, before, area, Port(12.0, 5.0), 1));
}

TEST_F(GridStretchUnderXvfb, TheBandInsideTheFrameDragsTheWholeGrid) {
    kit::Widget* area = layer->GetPort();
    ALocalRect frame;
    layer->RealRectToScreen(grid->GetExtent(), frame);
    // Two pixels inside the left edge, halfway up.
    ALocalPoint local{frame.x + 2, frame.y + frame.height / 2};
    kit::Rect port;
    layer->LocalRectToPort(ALocalRect{local.x, local.y, 1, 1}, port);
    const ALocalPoint from{port.x, port.y};
    const ALocalPoint shift = Port(3.0, 1.0);
    const ALocalPoint origin = Port(2.0, 2.0);
    const ALocalPoint to{from.x + shift.x - Port(2.0, 2.0).x, from.y + shift.y - origin.y};
    const kit::CairoSurface before = Screen();
    DragOnScreen(area, from, to);
    EXPECT_NEAR(grid->GetExtent().x, 3.0, 0.1);
    EXPECT_NEAR(grid->GetExtent().y, 1.0, 0.1);
    EXPECT_EQ(grid->GetExtent().width, 8.0) << "a drag does not stretch";
    application->DoMenuCommand(cmd::kUndo);
    ProcessQueue();
    EXPECT_EQ(grid->GetExtent().x, 2.0);
    EXPECT_EQ(grid->GetExtent().y, 2.0);
    EXPECT_FALSE(DiffersAround(Screen(), before, area, Port(10.0, 5.0), 1));
}

}  // namespace
