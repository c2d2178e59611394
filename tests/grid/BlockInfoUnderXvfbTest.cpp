// The block information dialog on a real display: a double click on a block
// of a locked grid opens the dialog for that block, and OK after choosing an
// icon draws the icon on the block.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "document/layers/ALayerManager.h"
#include "document/layers/AScaleManager.h"
#include "document/project/AInfoDialog.h"
#include "document/project/ALoomwrightWindow.h"
#include "framework/AEventHandler.h"
#include "grid/AGraphicGrid.h"
#include "grid/AGridLayer.h"
#include "kit/events/event.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"
#include "kit/testing/testing.h"
#include "tests/document/ProjectUnderXvfb.h"
#include "tests/grid/GridTestSupport.h"
#include "tests/support/StoredSnapshots.h"

namespace {

// Reads the dialog on the screen, chooses the first icon (a well) and
// presses OK.
class BlockDialogUser : public kit::InputSupplier {
public:
    explicit BlockDialogUser(std::function<kit::CairoSurface()> screen) : screen_(std::move(screen)) {}
    bool Supply(kit::Need need) override {
        if (need != kit::Need::Input || done) return false;
        auto* dialog = dynamic_cast<AInfoDialog*>(WrapperOf(WIN_FindOpen(AGraphicGrid::kBlockInfoDialog)));
        if (dialog == nullptr) return false;
        done = true;
        dialog->GetAreaText("Title", title);
        shown = WGT_IsShown(dialog->GetKitWindow());
        shot = screen_();
        dialog->SelectComboIndex("Icons", 0);
        kit::testing::Click(dialog->FindChild("Ok*TButton")->GetKitWidget());
        return true;
    }
    bool done = false;
    bool shown = false;
    std::string title;
    kit::CairoSurface shot;

private:
    std::function<kit::CairoSurface()> screen_;
};

class BlockInfoUnderXvfb : public projecttest::ProjectUnderXvfb {
protected:
    const char* WhatIsTried() const override { return "the block information dialog"; }
    // A screen that holds the whole main window: on a smaller one the window
    // starts at the screen's corner and the layers window beside it covers
    // the drawing where the test clicks.
    int ScreenWidth() const override { return 1280; }
    int ScreenHeight() const override { return 1024; }
    void TearDown() override {
        kit::SetInputSupplier(nullptr);
        ProjectUnderXvfb::TearDown();
    }
};

TEST_F(BlockInfoUnderXvfb, ADoubleClickOnABlockOpensItsDialogAndOkDrawsTheChosenIcon) {
    ALayerManager* manager = document->GetLayerManager();
    auto* layer = dynamic_cast<AGridLayer*>(manager->FindLayerByName("Grid"));
    ASSERT_NE(layer, nullptr);
    layer->SetGraphicGrid(gridtest::MakeGrid({0, 2, 4, 6, 8}, {0, 3, 6}, 0, {2.0, 2.0}, layer).release());
    AGraphicGrid* grid = layer->GetGraphicGrid();
    grid->Select(nullptr);
    grid->MarkWithFeedback(layer, 0);
    layer->SetIconsFlag(1);
    manager->SetCurrentLayer(layer);
    layer->SetVisible(1);
    static_cast<AScaleManager*>(document->GetScaleManager())->SetDrawingArea(ARealRect(0.0, 0.0, 14.0, 12.0));
    document->GetMainWindow()->Show();
    manager->InvalidateDrawing();
    ProcessQueue();

    kit::Widget* area = layer->GetPort();
    // Block (3, 2): x 6 to 8, y 5 to 8.
    const ALocalPoint centre = projecttest::PortPointOf(*layer, 7.0, 6.5);
    const kit::Rect box = BoxAround(area, centre, 14);
    const kit::CairoSurface before = kit::testsupport::Crop(Screen(), box);
    BlockDialogUser user([this] { return WholeScreen(); });
    kit::SetInputSupplier(&user);
    kit::testing::Pointer at;
    at.at = kit::Point{static_cast<std::int16_t>(centre.x), static_cast<std::int16_t>(centre.y)};
    kit::testing::Click(area, at);
    kit::testing::Pointer second = at;
    second.doubleClick = true;
    kit::testing::Press(area, second);
    kit::testing::Release(area, at);
    ProcessQueue();
    kit::SetInputSupplier(nullptr);

    ASSERT_TRUE(user.done) << "no block dialog opened";
    EXPECT_TRUE(user.shown);
    EXPECT_EQ(user.title, "Information about block 2, 3:");
    EXPECT_EQ(WIN_FindOpen(AGraphicGrid::kBlockInfoDialog), nullptr);
    EXPECT_EQ(grid->GetBlockIcon({3, 2}), 1);
    EXPECT_EQ(grid->GetBlockIcon({2, 2}), 0);
    ProcessQueue();
    const kit::CairoSurface after = kit::testsupport::Crop(Screen(), box);
    EXPECT_GT(after.CountDifferences(before), 0);
    testsupport::ExpectPictureLikeStored(after, testsupport::DataPath("grid/snapshots/BlockIconFromInfoDialog.png"));
    if (const char* keep = std::getenv("VELMO_TEST_SHOTS")) {
        user.shot.WritePng(std::string(keep) + "/block-info-dialog.png");
        kit::testsupport::Crop(WholeScreen(), WGT_GetBox(document->GetMainWindow()->GetKitWindow()))
            .WritePng(std::string(keep) + "/block-icon-window.png");
    }
}

}  // namespace
