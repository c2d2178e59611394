// The grid tools on a real display: a project window on an SDL display
// under a private Xvfb server.  A grid is drawn with the creation tool, a
// column line added by a click and deleted by a click, and Undo takes the
// deletion back and then does it again; each step's window is compared
// with its stored picture.
#include <gtest/gtest.h>

#include <string>

#include "document/layers/ALayerManager.h"
#include "document/layers/AScaleManager.h"
#include "document/project/ALoomwrightWindow.h"
#include "framework/AToolManager.h"
#include "framework/Commands.h"
#include "grid/AGraphicGrid.h"
#include "grid/AGridLayer.h"
#include "tests/document/ProjectUnderXvfb.h"
#include "tests/support/StoredSnapshots.h"

namespace {

class GridToolsUnderXvfb : public projecttest::ProjectUnderXvfb {
protected:
    const char* WhatIsTried() const override { return "the grid tools"; }
    // The whole window with its palette.
    int ScreenWidth() const override { return 1024; }
    int ScreenHeight() const override { return 768; }
    void SetUp() override {
        ProjectUnderXvfb::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        layer = dynamic_cast<AGridLayer*>(document->GetLayerManager()->FindLayerByName("Grid"));
        ASSERT_NE(layer, nullptr);
        layer->SetGraphicGrid(nullptr);
        ALayerManager* manager = document->GetLayerManager();
        manager->SetCurrentLayer(layer);
        layer->SetVisible(1);
        static_cast<AScaleManager*>(document->GetScaleManager())->SetDrawingArea(ARealRect(0.0, 0.0, 14.0, 12.0));
        document->GetMainWindow()->Show();
        manager->InvalidateDrawing();
        kit::testing::Drain();
    }

    ALocalPoint Port(double x, double y) { return projecttest::PortPointOf(*layer, x, y); }
    // A press and release without a move at the point, long enough after
    // the last one not to make a double click.
    void ClickOnScreen(ALocalPoint at) {
        kit::clock::Advance(1000);
        using A = tools_test::StepSupplier::Action;
        tools_test::StepSupplier input(layer->GetPort(), {{A::Release, at.x, at.y}, {A::Idle}});
        kit::testing::Pointer press;
        press.at = kit::Point{static_cast<std::int16_t>(at.x), static_cast<std::int16_t>(at.y)};
        kit::testing::Press(layer->GetPort(), press);
        ProcessQueue();
    }
    void Choose(const char* button) {
        document->GetToolManager()->SelectToolButton(button);
        kit::testing::Drain();
    }
    void ExpectScreenLikeStored(const char* name) {
        const std::string shot = testing::TempDir() + name;
        ASSERT_TRUE(Screen().WritePng(shot));
        testsupport::ExpectLikeStored(shot, std::string("grid/snapshots/") + name);
    }

    AGridLayer* layer = nullptr;
};

TEST_F(GridToolsUnderXvfb, DrawAGridAddAColumnLineDeleteItAndUndoTwice) {
    Choose("GridCreateButton");
    DragOnScreen(layer->GetPort(), Port(2.0, 9.0), Port(9.0, 3.0));
    AGraphicGrid* grid = layer->GetGraphicGrid();
    ASSERT_NE(grid, nullptr);
    // About 7 × 6 units: spacing 1.
    EXPECT_EQ(grid->NumColumns(), 8);
    EXPECT_EQ(grid->NumRows(), 7);
    EXPECT_EQ(document->GetToolManager()->GetCurrentTool(), document->GetToolManager()->GetDefaultTool());
    ExpectScreenLikeStored("ToolsGridDrawn.png");
    const std::int32_t columns = grid->CountColumnLines();

    Choose("LineCreateButton");
    const double x = grid->GetExtent().x + (grid->GetColumnLine(2) + grid->GetColumnLine(3)) / 2;
    ClickOnScreen(Port(x, 6.0));
    ASSERT_EQ(grid->CountColumnLines(), columns + 1);
    EXPECT_NEAR(grid->GetExtent().x + grid->GetColumnLine(3), x, 0.1);
    ExpectScreenLikeStored("ToolsLineAdded.png");

    Choose("DeleteButton");
    ALocalPoint near = Port(grid->GetExtent().x + grid->GetColumnLine(3), 6.0);
    near.x += 1;
    ClickOnScreen(near);
    EXPECT_EQ(grid->CountColumnLines(), columns);
    ExpectScreenLikeStored("ToolsLineDeleted.png");

    // Undo brings the line back; the second Undo is the redo.
    application->DoMenuCommand(cmd::kUndo);
    ProcessQueue();
    EXPECT_EQ(grid->CountColumnLines(), columns + 1);
    ExpectScreenLikeStored("ToolsDeletionUndone.png");
    application->DoMenuCommand(cmd::kUndo);
    ProcessQueue();
    EXPECT_EQ(grid->CountColumnLines(), columns);
    ExpectScreenLikeStored("ToolsDeletionRedone.png");
}

}  // namespace
