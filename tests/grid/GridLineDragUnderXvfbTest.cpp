// A grid on a real display: a project window on an SDL display under a
// private Xvfb server draws the grid as the headless kit does, and a column
// line dragged by the arrow shows its feedback, lands where it is dropped
// and goes back on Undo.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "document/layers/ALayerManager.h"
#include "document/layers/AScaleManager.h"
#include "document/project/ALoomwrightWindow.h"
#include "framework/Commands.h"
#include "framework/ProgramEntry.h"
#include "grid/AGraphicGrid.h"
#include "grid/AGridLayer.h"
#include "kit/backend/SdlBackend.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"
#include "tests/document/ProjectUnderXvfb.h"
#include "tests/framework/ToolsTestSupport.h"
#include "tests/grid/GridTestSupport.h"
#include "tests/kit/backend/Xvfb.h"

namespace {

class GridUnderXvfb : public projecttest::ProjectUnderXvfb {
protected:
    const char* WhatIsTried() const override { return "the grid"; }
    void SetUp() override {
        ProjectUnderXvfb::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        layer = dynamic_cast<AGridLayer*>(document->GetLayerManager()->FindLayerByName("Grid"));
        ASSERT_NE(layer, nullptr);
    }

    AGridLayer* layer = nullptr;
};

TEST_F(GridUnderXvfb, AGridDrawsAsTheHeadlessKitDrawsIt) {
    gridtest::GiveSampleGrid(*layer, 0.0);
    projecttest::ExpectWindowLikeStored(*document, layer, "grid/snapshots/GridUnrotated.png");
}

TEST_F(GridUnderXvfb, ADraggedLineShowsItsFeedbackLandsWhereDroppedAndUndoes) {
    ALayerManager* manager = document->GetLayerManager();
    layer->SetGraphicGrid(gridtest::MakeGrid({0, 2, 4, 6, 8}, {0, 3, 6}, 0, {2.0, 2.0}, layer).release());
    AGraphicGrid* grid = layer->GetGraphicGrid();
    grid->Select(nullptr);
    manager->SetCurrentLayer(layer);
    layer->SetVisible(1);
    static_cast<AScaleManager*>(document->GetScaleManager())->SetDrawingArea(ARealRect(0.0, 0.0, 14.0, 12.0));
    document->GetMainWindow()->Show();
    manager->InvalidateDrawing();
    kit::testing::Drain();
    auto port = [&](double x, double y) { return projecttest::PortPointOf(*layer, x, y); };
    kit::Widget* area = layer->GetPort();
    // Column line 2 (x 6) dragged to x 7; the first move passes the drag
    // threshold.
    const ALocalPoint from = port(6.0, 4.0);
    const ALocalPoint to = port(7.0, 4.5);
    const kit::CairoSurface before = Screen();
    const kit::CairoSurface during = DragOnScreen(area, from, to, kit::Point{10, 0});
    const kit::CairoSurface after = Screen();
    ASSERT_FALSE(during.IsNull());
    EXPECT_NEAR(grid->GetColumnLine(2), 5.0, 0.1);
    // The feedback line at the pointer, away from the old line.
    const ALocalPoint feedback = port(7.0, 6.5);
    EXPECT_TRUE(DiffersAround(during, before, area, feedback, 1));
    // Dropped: the line is drawn at its new place and gone from the old.
    EXPECT_TRUE(DiffersAround(after, before, area, feedback, 1));
    const ALocalPoint old = port(6.0, 6.5);
    EXPECT_TRUE(DiffersAround(after, before, area, old, 1));
    // Undo from the menu puts it back.
    application->DoMenuCommand(cmd::kUndo);
    ProcessQueue();
    EXPECT_DOUBLE_EQ(grid->GetColumnLine(2), 4.0);
    const kit::CairoSurface undone = Screen();
    EXPECT_FALSE(DiffersAround(undone, before, area, old, 1));
}

}  // namespace
