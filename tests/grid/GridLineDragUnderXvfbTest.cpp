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
#include "tests/document/NewProjectFixture.h"
#include "tests/framework/ToolsTestSupport.h"
#include "tests/grid/GridTestSupport.h"
#include "tests/kit/backend/Xvfb.h"

namespace {

using kit::testsupport::Crop;

class GridUnderXvfb : public projecttest::NewProjectTest {
protected:
    void SetUp() override {
        if (!kit::testsupport::HaveProgram("Xvfb")) {
            GTEST_SKIP() << "Xvfb is not installed: the grid is not tried on a display";
        }
        std::string why;
        ASSERT_TRUE(server.Start(800, 600, &why)) << why;
        env = std::make_unique<kit::testsupport::ScopedDisplayEnv>(server.Display());
        NewProjectTest::SetUp();
        document.reset();
        while (!application->QueueIsEmpty()) delete application->NextEvent();
        std::unique_ptr<kit::SdlBackend> made = kit::SdlBackend::Make(&why);
        ASSERT_NE(made, nullptr) << why;
        kit::InstallBackend(std::move(made));
        document = std::make_unique<AMeshDocument>();
        document->InitDocument(application.get(), nullptr, nullptr);
        document->SetUpNewDocument(0);
        RunStartupFunctions();
        layer = dynamic_cast<AGridLayer*>(document->GetLayerManager()->FindLayerByName("Grid"));
        ASSERT_NE(layer, nullptr);
    }
    void TearDown() override {
        if (IsSkipped()) return;
        NewProjectTest::TearDown();
        env.reset();
        server.Stop();
    }
    kit::CairoSurface Screen() {
        kit::CairoSurface shot;
        std::string why;
        EXPECT_TRUE(kit::testsupport::CaptureScreen(server.Display(), &shot, &why)) << why;
        return Crop(shot, WGT_GetBox(document->GetMainWindow()->GetKitWindow()));
    }
    void ProcessQueue() {
        kit::testing::Drain();
        while (AEvent* event = application->NextEvent()) application->ProcessEvent(event);
        kit::testing::Drain();
    }

    kit::testsupport::XvfbServer server;
    std::unique_ptr<kit::testsupport::ScopedDisplayEnv> env;
    AGridLayer* layer = nullptr;
};

TEST_F(GridUnderXvfb, AGridDrawsAsTheHeadlessKitDrawsIt) {
    layer->SetGraphicGrid(gridtest::MakeGrid({0, 2, 3.5, 5, 7, 9}, {0, 1.5, 3, 5, 6}, 0, {2.5, 2.0}, layer).release());
    AGraphicGrid* grid = layer->GetGraphicGrid();
    grid->DeactivateBlock({2, 2});
    grid->DeactivateBlock({3, 2});
    grid->SelectBlock({4, 3});
    grid->SelectBlock({5, 3});
    grid->SetBlockIcon({1, 4}, 1);
    grid->Select(nullptr);
    layer->SetBlockLabelsFlag(1);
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
    ALoomwrightWindow* window = document->GetMainWindow();
    window->Show();
    manager->InvalidateDrawing();
    kit::testing::Drain();
    auto port = [&](double x, double y) { return projecttest::PortPointOf(*layer, x, y); };
    kit::Widget* area = layer->GetPort();
    kit::Point origin{};
    WGT_ConvertWgtToAbs(area, origin);
    kit::Point windowOrigin{};
    WGT_ConvertWgtToAbs(window->GetKitWindow(), windowOrigin);
    const auto box = [&](ALocalPoint centre, int half) {
        return kit::Rect{static_cast<std::int16_t>(centre.x - half + origin.x - windowOrigin.x),
                         static_cast<std::int16_t>(centre.y - half + origin.y - windowOrigin.y),
                         static_cast<std::int16_t>(2 * half + 1), static_cast<std::int16_t>(2 * half + 1)};
    };
    // Column line 2 (x 6) dragged to x 7; the first move passes the drag
    // threshold.
    const ALocalPoint from = port(6.0, 4.0);
    const ALocalPoint to = port(7.0, 4.5);
    const kit::CairoSurface before = Screen();
    using A = tools_test::StepSupplier::Action;
    tools_test::StepSupplier input(area, {{A::Move, from.x + 10, from.y},
                                          {A::Move, to.x, to.y},
                                          {A::Idle},
                                          {A::Idle},
                                          {A::Release, to.x, to.y},
                                          {A::Idle}});
    kit::CairoSurface during;
    input.hookAt = 4;
    input.beforeAction = [&] { during = Screen(); };
    kit::testing::Pointer press;
    press.at = kit::Point{static_cast<std::int16_t>(from.x), static_cast<std::int16_t>(from.y)};
    kit::testing::Press(area, press);
    ProcessQueue();
    const kit::CairoSurface after = Screen();
    ASSERT_FALSE(during.IsNull());
    EXPECT_NEAR(grid->GetColumnLine(2), 5.0, 0.1);
    // The feedback line at the pointer, away from the old line.
    const ALocalPoint feedback = port(7.0, 6.5);
    EXPECT_GT(Crop(during, box(feedback, 1)).CountDifferences(Crop(before, box(feedback, 1))), 0);
    // Dropped: the line is drawn at its new place and gone from the old.
    EXPECT_GT(Crop(after, box(feedback, 1)).CountDifferences(Crop(before, box(feedback, 1))), 0);
    const ALocalPoint old = port(6.0, 6.5);
    EXPECT_GT(Crop(after, box(old, 1)).CountDifferences(Crop(before, box(old, 1))), 0);
    // Undo from the menu puts it back.
    application->DoMenuCommand(cmd::kUndo);
    ProcessQueue();
    EXPECT_DOUBLE_EQ(grid->GetColumnLine(2), 4.0);
    const kit::CairoSurface undone = Screen();
    EXPECT_EQ(Crop(undone, box(old, 1)).CountDifferences(Crop(before, box(old, 1))), 0);
}

}  // namespace
