// The grid layer of a headless project window with a grid of 1000 × 1000
// blocks coloured by a parameter: drawing every block (an update rectangle
// over the whole grid), drawing what the window shows, drawing after one
// block was invalidated, and hit tests at 100 000 random points.
#include "bench/HeadlessProject.h"
#include "document/layers/ALayerManager.h"
#include "document/layers/AScaleManager.h"
#include "document/project/ALoomwrightWindow.h"
#include "document/project/AMeshDocument.h"
#include "expression/AExpression.h"
#include "geometry/APolygon.h"
#include "expression/ExpressionValues.h"
#include "framework/ProgramEntry.h"
#include "grid/AGraphicGrid.h"
#include "grid/AGridLayer.h"
#include "kit/res/res.h"
#include "kit/testing/testing.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

namespace {

// Kept below 1000 on purpose: a side of exactly 1000 would give trunc(1000 / 1) + 1 = 1001 blocks
// per axis.
constexpr double kSide = 999.5;

// Each benchmark function builds its own project before its timed loop, so the set-up is not
// measured. Making one resets the kit and disposes every window, so two must not be alive at the
// same time.
struct Project {
    Project() {
        document = benchsupport::NewHeadlessProject();
        ALayerManager* manager = document->GetLayerManager();
        layer = dynamic_cast<AGridLayer*>(manager->FindLayerByName("Grid"));
        // 1000 blocks per axis: trunc(999.5 / 1) + 1.
        layer->SetGraphicGrid(new AGraphicGrid(layer, ARealRect(0, 0, kSide, kSide), 0, 1.0, 1.0));
        grid = layer->GetGraphicGrid();
        grid->Select(nullptr);
        auto* expression = new AExpression(layer, nullptr);
        expression->SetText("X() * 2.5 + Y()");
        layer->AddParameter(ALayer::kLayerParameters, "Head", "m", expr::RealHandler(), expression);
        // The parameter is chosen by name, so it has to be added first.
        layer->SetColoringParameter("Head");
        // Covers everything the formula can give on this grid: with X and Y from 0 to 999.5 the
        // largest value is 999.5 * 2.5 + 999.5 = 3498.25.
        layer->SetColorRange(0.0, 3500.0);
        document->SetColorPanelOpen(1);
        static_cast<AScaleManager*>(document->GetScaleManager())->SetDrawingArea(ARealRect(0, 0, 1000, 1000));
        manager->SetCurrentLayer(layer);
        layer->SetVisible(1);
        document->GetMainWindow()->Show();
        kit::testing::Drain();
    }
    ~Project() {
        // The document is released by hand because members are destroyed only after this body has
        // run, which would be after the resource libraries had closed.
        document.reset();
        kit::res::CloseAllLibraries();
    }
    std::unique_ptr<AMeshDocument> document;
    // The layer and the grid are borrowed: they are reached through the document and must not be
    // used once it has gone.
    AGridLayer* layer = nullptr;
    AGraphicGrid* grid = nullptr;
};

void BM_DrawEveryBlockColoured(benchmark::State& state) {
    Project project;
    ALocalRect whole;
    // The conversion to screen coordinates is done once, outside the loop, so only the drawing is
    // timed.
    project.layer->RealRectToScreen(ARealRect(0, 0, kSide, kSide), whole);
    for (auto _ : state) project.layer->DrawContents(whole);
    state.counters["blocks"] = project.grid->CountObjects();
}
BENCHMARK(BM_DrawEveryBlockColoured)->Unit(benchmark::kMillisecond);

void BM_DrawTheWindowColoured(benchmark::State& state) {
    Project project;
    ALocalRect visible;
    project.layer->GetVisibleRect(visible);
    for (auto _ : state) project.layer->DrawContents(visible);
}
BENCHMARK(BM_DrawTheWindowColoured)->Unit(benchmark::kMillisecond);

void BM_DrawOneInvalidatedBlock(benchmark::State& state) {
    Project project;
    APolygon polygon;
    // A block in the middle of the grid, addressed as column and row. Its polygon is in real
    // coordinates, so its bounds still have to be converted to the screen.
    project.grid->BuildBlockPolygon({500, 500}, polygon);
    ALocalRect block;
    project.layer->RealRectToScreen(polygon.Bounds(), block);
    // Two pixels are added on every side, hence 4 on the width and height: a block 1 pixel wide
    // gives an area 5 wide.
    const ALocalRect area{block.x - 2, block.y - 2, block.width + 4, block.height + 4};
    for (auto _ : state) project.layer->DrawContents(area);
}
BENCHMARK(BM_DrawOneInvalidatedBlock)->Unit(benchmark::kMicrosecond);

void BM_HitTest100000Points(benchmark::State& state) {
    Project project;
    ALocalRect frame;
    project.layer->RealRectToScreen(ARealRect(0, 0, kSide, kSide), frame);
    std::mt19937 random(7);
    // The distribution includes both ends, so a point may also fall exactly on the far edge of the
    // frame.
    std::uniform_int_distribution<std::int32_t> x(frame.x, frame.x + frame.width);
    std::uniform_int_distribution<std::int32_t> y(frame.y, frame.y + frame.height);
    std::vector<ALocalPoint> points(100000);
    // Values in braces are evaluated from left to right, so with the fixed seed x is always drawn
    // before y and the points are the same in every run.
    for (ALocalPoint& p : points) p = {x(random), y(random)};
    std::int64_t lines = 0;
    for (auto _ : state) {
        // The total uses every hit test's result, so the compiler cannot drop the calls. It runs
        // on over all iterations and is not reported.
        for (const ALocalPoint& p : points) lines += AGraphicGrid::IsLineCode(project.grid->HitTest(project.layer, p));
    }
    benchmark::DoNotOptimize(lines);
}
BENCHMARK(BM_HitTest100000Points)->Unit(benchmark::kMillisecond);

}  // namespace
