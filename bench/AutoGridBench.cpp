// Automatic grid generation to about 1000 × 1000 blocks over a wavy outline
// of 1 000 vertices with 20 density contours and 50 islands: the whole
// command (lines, grid, inactivation) by block polygon and by block centre,
// and the line computation of one angle alone.
#include "bench/HeadlessProject.h"
#include "document/layers/ALayerManager.h"
#include "document/layers/APreferences.h"
#include "document/project/AMeshDocument.h"
#include "framework/ProgramEntry.h"
#include "geometry/APolygon.h"
#include "grid/AAGGCommand.h"
#include "grid/AGraphicGrid.h"
#include "grid/AGridLayer.h"
#include "infolayers/AContourLayer.h"
#include "infolayers/AGraphicContour.h"
#include "infolayers/AGraphicContourFamily.h"
#include "kit/core/err.h"
#include "kit/res/res.h"
#include "kit/testing/testing.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

// Times automatic grid generation on a document built without user interaction. Project assembles
// the document and its three layers, and its constructor and destructor bracket the resource
// libraries that the document lives on. The two whole-command benchmarks share
// GenerateAndInactivate and differ only in the inactivation mode stored in the preferences. The
// third calls ComputeGridLines directly on a command that is never executed, so neither the grid
// nor the inactivation enters its time.
constexpr double kPi = 3.141592653589793;
constexpr int kOutlineVertices = 1000;
constexpr int kDensityContours = 20;
constexpr int kIslands = 50;
// The confirmation's answer "yes".
constexpr int kConfirmed = 4;

APolygon Square(double x, double y, double size) {
    return APolygon{{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}, {x, y}};
}

// The layer and contour pointers are borrowed from the document, so none of them may be used once
// it has been reset.
struct Project {
    Project() {
        benchsupport::OpenHeadlessResources();
        RunStartupFunctions();
        document = std::make_unique<AMeshDocument>();
        document->InitDocument(nullptr, nullptr, nullptr);
        document->SetUpNewDocument(0);
        document->GetPreferences().allowRotatedGrid = false;
        ALayerManager* manager = document->GetLayerManager();
        grid = dynamic_cast<AGridLayer*>(manager->FindLayerByName("Grid"));
        domain = dynamic_cast<AContourLayer*>(manager->FindLayerByName("Domain Outline"));
        density = dynamic_cast<AContourLayer*>(manager->FindLayerByName("Density"));
        // A wavy ring of radius about 500 about (500, 500): at spacing 1
        // about 1000 × 1000 blocks.
        APolygon ring;
        // The loop runs one step past the last vertex and the modulo brings that step back to t =
        // 0, so the ring's 1001st vertex equals its first exactly. Using the full turn instead
        // would leave a rounding error in the sine and an unclosed ring.
        for (int i = 0; i <= kOutlineVertices; ++i) {
            const double t = 2.0 * kPi * (i % kOutlineVertices) / kOutlineVertices;
            // The radius swings between 485 and 505 in twelve waves. At t = 0 and at half a turn
            // it is 505, so x runs from -5 to 1005.
            const double r = 495.0 + 10.0 * std::cos(12.0 * t);
            ring.AppendVertex(ARealPoint(500.0 + r * std::cos(t), 500.0 + r * std::sin(t)));
        }
        outline = Add(domain, ring, 1.0);
        // Islands on a ring inside, density strips that refine nothing.
        for (int i = 0; i < kIslands; ++i) {
            // Neighbouring corners lie about 37.7 apart and a square's diagonal is about 17, so
            // the islands stay clear of each other and of the outline.
            const double t = 2.0 * kPi * i / kIslands;
            Add(domain, Square(500.0 + 300.0 * std::cos(t), 500.0 + 300.0 * std::sin(t), 12.0), 1.0);
        }
        for (int i = 0; i < kDensityContours; ++i) {
            // The steps of 35 and 30 exceed the size 17.3, so the squares are disjoint; the last
            // starts at (785, 720).
            Add(density, Square(120.0 + 35.0 * i, 150.0 + 30.0 * i, 17.3), 1.0);
        }
    }
    ~Project() {
        // Members are destroyed only after this body ends, so without the explicit reset the
        // document would outlive the libraries closed below.
        document.reset();
        kit::res::CloseAllLibraries();
    }
    static AGraphicContour* Add(AContourLayer* layer, const APolygon& polygon, double value) {
        AGraphicContourFamily& family = layer->EnsureContourFamily();
        AGraphicContour* contour = family.NewContour(polygon);
        family.AddLayerContour(layer, contour, true);
        family.SetContourValue(layer->GetParameterExpression(ALayer::kLayerParameters, 0), contour,
                               GeneralValue::Real(value));
        return contour;
    }
    std::unique_ptr<AMeshDocument> document;
    AGridLayer* grid = nullptr;
    AContourLayer* domain = nullptr;
    AContourLayer* density = nullptr;
    AGraphicContour* outline = nullptr;
};

void GenerateAndInactivate(benchmark::State& state, std::int32_t mode) {
    Project project;
    project.document->GetPreferences().aggInactive = mode;
    std::int64_t blocks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Each pass starts without a grid and with the confirmation answered anew, both outside
        // the measured time.
        project.grid->SetGraphicGrid(nullptr);
        kit::testing::AnswerAlert(kConfirmed);
        state.ResumeTiming();
        AAGGCommand command(0, project.grid, project.outline);
        if (!kit::CatchFrame([&] { command.DoIt(); })) state.SkipWithError("the generation failed");
        const AGraphicGrid* made = project.grid->GetGraphicGrid();
        // Widening one factor first makes the product 64-bit. A pass that leaves no grid reports 0
        // blocks, and the counter shows the last pass.
        blocks = made != nullptr ? static_cast<std::int64_t>(made->NumColumns()) * made->NumRows() : 0;
    }
    state.counters["blocks"] = static_cast<double>(blocks);
}

void BM_AutoGridByBlockPolygon(benchmark::State& state) { GenerateAndInactivate(state, AAGGCommand::kByPolygon); }
BENCHMARK(BM_AutoGridByBlockPolygon)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_AutoGridByBlockCentre(benchmark::State& state) { GenerateAndInactivate(state, AAGGCommand::kByCentre); }
BENCHMARK(BM_AutoGridByBlockCentre)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_AutoGridLinesOfOneAngle(benchmark::State& state) {
    Project project;
    AAGGCommand command(0, project.grid, project.outline);
    // The angle goes straight into the computation, although Project turns rotated grids off in
    // the preferences. The same command object serves every pass, so the row count read afterwards
    // comes from the last one.
    for (auto _ : state) command.ComputeGridLines(20 * autogrid::kDegree, 1.0, false);
    state.counters["rows"] = static_cast<double>(command.Rows().positions.size());
}
BENCHMARK(BM_AutoGridLinesOfOneAngle)->Unit(benchmark::kMillisecond);

}  // namespace
