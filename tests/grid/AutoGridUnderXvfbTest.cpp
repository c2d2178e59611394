// The automatic grid on a real display, started by a click of the magic
// wand on the domain's outline: the angle dialog with "Automatic" on, a candidate of
// the angle search drawn over the map, and the new grid with the blocks
// outside the domain hatched.  VELMO_TEST_SHOTS names a folder that keeps
// the pictures for a look.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "document/layers/ALayerManager.h"
#include "document/layers/AScaleManager.h"
#include "document/project/ALoomwrightWindow.h"
#include "framework/ADialogBox.h"
#include "framework/AMenuManager.h"
#include "framework/AOIWidget.h"
#include "framework/AToolManager.h"
#include "grid/AAGGCommand.h"
#include "grid/AGraphicGrid.h"
#include "grid/AGridLayer.h"
#include "grid/AMagicWandTool.h"
#include "infolayers/AContourLayer.h"
#include "infolayers/AGraphicContour.h"
#include "infolayers/AGraphicContourFamily.h"
#include "kit/events/event.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"
#include "kit/testing/testing.h"
#include "tests/document/ProjectUnderXvfb.h"
#include "tests/grid/AutoGridTestSupport.h"
#include "tests/meshgen/MeshgenTestSupport.h"

namespace {

using kit::testsupport::Crop;

using meshgentest::AddContour;

// Looks at the angle dialog on the screen, then presses its OK.
class AngleDialogUser : public kit::InputSupplier {
public:
    explicit AngleDialogUser(std::function<kit::CairoSurface()> screen) : screen_(std::move(screen)) {}
    bool Supply(kit::Need need) override {
        if (need != kit::Need::Input || done) return false;
        auto* dialog = dynamic_cast<ADialogBox*>(WrapperOf(WIN_FindOpen("dRotatedAGGDBox")));
        if (dialog == nullptr) return false;
        done = true;
        automatic = dialog->IsButtonSelected("Automatic") != 0;
        manualEnabled = WGT_IsEnabled(dialog->FindChild("ActiveManual*Panel")->GetKitWidget());
        noteShown = WGT_IsShown(dialog->FindChild("InactiveManual*Panel")->GetKitWidget());
        box = WGT_GetBox(dialog->GetKitWindow());
        shot = screen_();
        kit::testing::Click(dialog->FindChild("Ok*TButton")->GetKitWidget());
        return true;
    }
    bool done = false;
    bool automatic = false;
    bool manualEnabled = true;
    bool noteShown = false;
    kit::Rect box{};
    kit::CairoSurface shot;

private:
    std::function<kit::CairoSurface()> screen_;
};

class AutoGridUnderXvfb : public projecttest::ProjectUnderXvfb {
protected:
    const char* WhatIsTried() const override { return "the automatic grid"; }
    int ScreenWidth() const override { return 1024; }
    int ScreenHeight() const override { return 768; }
    void SetUp() override {
        ProjectUnderXvfb::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ALayerManager* manager = document->GetLayerManager();
        autogridtest::ProjectLayers layers;
        ASSERT_NO_FATAL_FAILURE(layers.Find(*document));
        grid = layers.grid;
        domain = layers.domain;
        density = layers.density;
        // A slanted outline with an island, and a denser strip.
        AddContour(domain, APolygon{{2, 1}, {12, 3}, {11, 10}, {4, 11}, {1, 6}, {2, 1}}, 0.6);
        AddContour(domain, APolygon{{5, 5}, {7, 5}, {7, 7}, {5, 7}, {5, 5}}, 0.6);
        AddContour(density, APolygon{{8, 2}, {10, 2}, {10, 9}, {8, 9}, {8, 2}}, 0.25);
        domain->SetVisible(1);
        grid->SetVisible(1);
        manager->SetCurrentLayer(grid);
        static_cast<AScaleManager*>(document->GetScaleManager())->SetDrawingArea(ARealRect(0.0, 0.0, 14.0, 12.0));
        document->GetMainWindow()->Show();
        manager->InvalidateDrawing();
        ProcessQueue();
    }
    void TearDown() override {
        kit::SetInputSupplier(nullptr);
        if (!IsSkipped() && document) {
            application->MenuManager().ForgetMenuBar(WIN_GetMenuBar(document->GetMainWindow()->GetKitWindow()));
        }
        ProjectUnderXvfb::TearDown();
    }
    std::string ShotPath(const std::string& name) {
        const char* keep = std::getenv("VELMO_TEST_SHOTS");
        return (keep != nullptr ? std::string(keep) + "/" : testing::TempDir()) + name;
    }

    AGridLayer* grid = nullptr;
    AContourLayer* domain = nullptr;
    AContourLayer* density = nullptr;
};

TEST_F(AutoGridUnderXvfb, TheWandAsksTheAngleSearchesAndDrawsTheGrid) {
    const kit::CairoSurface before = Screen();
    AngleDialogUser user([this] { return WholeScreen(); });
    kit::SetInputSupplier(&user);
    // A click of the wand on the outline's first side.
    AToolManager* tools = document->GetToolManager();
    tools->SelectTool(AMagicWandTool::kName);
    auto* wand = dynamic_cast<AMagicWandTool*>(tools->FindTool(AMagicWandTool::kName));
    ASSERT_NE(wand, nullptr);
    ALocalPoint onOutline;
    grid->RealToScreen(ARealPoint(7.0, 2.0), onOutline);
    ASSERT_EQ(wand->Click(onOutline), 1);
    ProcessQueue();
    kit::SetInputSupplier(nullptr);

    // The dialog showed "Automatic" on, the typed angle dimmed and the note.
    ASSERT_TRUE(user.done);
    EXPECT_TRUE(user.automatic);
    EXPECT_FALSE(user.manualEnabled);
    EXPECT_TRUE(user.noteShown);
    EXPECT_TRUE(kit::testing::Alerts().empty());
    EXPECT_EQ(WIN_FindOpen("dRotatedAGGDBox"), nullptr);
    EXPECT_EQ(WIN_FindOpen("dProgressDBox"), nullptr);
    AGraphicGrid* made = grid->GetGraphicGrid();
    ASSERT_NE(made, nullptr);
    EXPECT_GT(made->NumColumns(), 10);
    EXPECT_GT(made->NumRows(), 10);
    EXPECT_LT(made->GetActiveArea(), made->GetArea());
    const kit::CairoSurface after = Screen();
    EXPECT_GT(before.CountDifferences(after), 1000);
    ASSERT_FALSE(user.shot.IsNull());
    EXPECT_TRUE(Crop(user.shot, user.box).WritePng(ShotPath("autogrid-angle-dialog.png")));
    EXPECT_TRUE(before.WritePng(ShotPath("autogrid-before.png")));
    EXPECT_TRUE(after.WritePng(ShotPath("autogrid-after.png")));
}

// One candidate of the search: its rectangle, turned by 30 degrees, drawn
// over the map at once.
TEST_F(AutoGridUnderXvfb, ACandidateOfTheSearchIsDrawnTurned) {
    AGraphicContour* outline = domain->GetContourFamily()->GraphicContourAt(0);
    AAGGCommand command(0, grid, outline);
    const kit::CairoSurface before = Screen();
    command.ComputeGridLines(30 * autogrid::kDegree, 0.6, true);
    kit::testing::Drain();
    const kit::CairoSurface after = Screen();
    EXPECT_GT(before.CountDifferences(after), 100);
    EXPECT_TRUE(after.WritePng(ShotPath("autogrid-candidate.png")));
}

}  // namespace
