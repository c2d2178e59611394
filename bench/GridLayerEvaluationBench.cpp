// The grid layer's passes over every block of a 1000 × 1000 grid: the
// minimum and maximum of a parameter and the colour range (one evaluation
// per block each, with an override table consulted), and the contouring
// topology of the block centres with the values at its nodes; and a formula
// of the block functions of plain reals, and one of integers, at every
// block.
#include "bench/HeadlessProject.h"
#include "document/layers/ALayerManager.h"
#include "document/project/AMeshDocument.h"
#include "expression/AEvaluateContext.h"
#include "expression/AExpression.h"
#include "expression/ExpressionValues.h"
#include "framework/ProgramEntry.h"
#include "geometry/XTopologyHandler.h"
#include "grid/AGraphicGrid.h"
#include "grid/AGridLayer.h"
#include "kit/res/res.h"
#include "kit/testing/testing.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kSide = 999.5;

// Holds two parameters with one formula: "Head", a block parameter with overridden values, and
// "Level", a layer parameter used for colouring. The benchmarks choose between them by index, by
// name or through the colouring.
struct Project {
    Project() {
        document = benchsupport::NewHeadlessProject();
        layer = dynamic_cast<AGridLayer*>(document->GetLayerManager()->FindLayerByName("Grid"));
        // 1000 blocks per axis: trunc(999.5 / 1) + 1.
        layer->SetGraphicGrid(new AGraphicGrid(layer, ARealRect(0, 0, kSide, kSide), 0, 1.0, 1.0));
        grid = layer->GetGraphicGrid();
        head = new AExpression(layer, nullptr);
        head->SetText("X() * 2.5 + Y()");
        layer->AddParameter(AGridLayer::kBlockParameters, "Head", "m", expr::RealHandler(), head);
        // Comes after "Head" is added, so that the parameter is present when the tables are
        // synchronised, and before values are stored for it.
        layer->SyncBlockTables(nullptr);
        // One block in a hundred overridden.
        for (std::int32_t c = 1; c <= grid->NumColumns(); c += 10) {
            // Columns and rows 1, 11, up to 991 are taken, 100 of each, so 10,000 of the 1,000,000
            // blocks get a value.
            for (std::int32_t r = 1; r <= grid->NumRows(); r += 10) {
                // The formula is never negative on this grid, so -1 stands apart from every
                // computed value and becomes the minimum once the overrides are consulted.
                grid->GetValues().SetCellValue(head, {c, r}, GeneralValue::Real(-1.0));
            }
        }
        // The colour scale runs on a layer parameter of the same formula.
        auto* level = new AExpression(layer, nullptr);
        level->SetText("X() * 2.5 + Y()");
        layer->AddParameter(ALayer::kLayerParameters, "Level", "m", expr::RealHandler(), level);
        layer->SetColoringParameter("Level");
        // Means "Head": "Level" was added after it, so it is taken as last but one, index 3 in a
        // list of 5. Adding another parameter after these changes the offset.
        index = layer->CountParameters(ALayer::kAllParameters) - 2;
    }
    ~Project() {
        // Explicit, so that the document goes while the resource libraries are still open; the
        // member would otherwise outlive this body.
        document.reset();
        kit::res::CloseAllLibraries();
    }
    std::unique_ptr<AMeshDocument> document;
    AGridLayer* layer = nullptr;
    AGraphicGrid* grid = nullptr;
    AExpression* head = nullptr;
    std::int32_t index = 0;
};

// Argument 0 the minimum, 1 the maximum.
void BM_GridParameterExtreme(benchmark::State& state) {
    Project project;
    GeneralValue value;
    for (auto _ : state) {
        if (state.range(0) == 0) {
            project.layer->GetParameterMinimum(value, project.index);
        } else {
            project.layer->GetParameterMaximum(value, project.index);
        }
        benchmark::DoNotOptimize(value);
    }
    // The figure is for one iteration; the library multiplies it by the iterations and divides by
    // the time. Two passes in 0.1 s show as 20 million blocks a second.
    state.counters["blocks/s"] = benchmark::Counter(1e6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_GridParameterExtreme)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_GridColourRange(benchmark::State& state) {
    Project project;
    // Declared outside the loop because the maximum is checked once timing is over.
    double minimum = 0.0;
    double maximum = 0.0;
    for (auto _ : state) {
        project.layer->GetAutoRange(minimum, maximum);
        benchmark::DoNotOptimize(maximum);
    }
    // "Level" approaches 3498 at the far corner, so a maximum under 3400 means the range came from
    // something else. The run is then reported as an error instead of a time.
    if (maximum < 3400.0) state.SkipWithError("the range missed the colouring parameter");
    state.counters["blocks/s"] = benchmark::Counter(1e6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_GridColourRange)->Unit(benchmark::kMillisecond);

void BM_GridTopology(benchmark::State& state) {
    Project project;
    ARealBlock xs;
    ARealBlock ys;
    for (auto _ : state) {
        // The same two blocks receive the coordinates in every iteration.
        project.layer->BuildTopology(xs, ys, nullptr);
        benchmark::DoNotOptimize(project.layer->GetTopologyHandler()->TriangleCount());
    }
    state.counters["triangles"] = project.layer->GetTopologyHandler()->TriangleCount();
}
BENCHMARK(BM_GridTopology)->Unit(benchmark::kMillisecond);

void BM_GridValuesAtTopologyNodes(benchmark::State& state) {
    Project project;
    ARealBlock xs;
    ARealBlock ys;
    // Built once, before timing: here only the values are measured, not the making of the nodes.
    project.layer->BuildTopology(xs, ys, nullptr);
    // The coordinates are copied into plain vectors for GetParameterValuesAt; x and y at the same
    // index belong to one node.
    const std::vector<double> x(xs.begin(), xs.end());
    const std::vector<double> y(ys.begin(), ys.end());
    std::vector<double> values;
    for (auto _ : state) {
        // Asks for "Head", the parameter with the overrides, and reuses the result vector from one
        // iteration to the next.
        project.layer->GetParameterValuesAt("Head", x, y, values);
        benchmark::DoNotOptimize(values.data());
    }
}
BENCHMARK(BM_GridValuesAtTopologyNodes)->Unit(benchmark::kMillisecond);

// The formula at every block, each with a context of its own.
void EvaluateAtBlocks(benchmark::State& state, const char* text) {
    Project project;
    // Declared after the project and therefore destroyed before it, while the layer it refers to
    // still exists.
    AExpression expression(project.layer, nullptr);
    expression.SetText(text);
    std::string message;
    // A formula that does not validate stops the program, so no time is reported for an expression
    // that cannot be evaluated.
    if (expression.Validate(message, 0x7fff, 1) == 0) std::abort();
    std::vector<AEvaluateContext> contexts;
    // Room for all 1000 * 1000 contexts is taken at once, so none of them moves as the list grows.
    contexts.reserve(1000000);
    for (std::int32_t c = 1; c <= project.grid->NumColumns(); ++c) {
        for (std::int32_t r = 1; r <= project.grid->NumRows(); ++r) {
            AEvaluateContext& context = contexts.emplace_back();
            context.SetLayer(project.layer);
            context.fKey0 = 0;
            // The context identifies its block twice: by column and row packed into one word here,
            // and by the block's centre in fX and fY below.
            context.fKey1 = ABlockIdentifier(c, r).Word();
            project.grid->LinkValues(context);
            const ARealPoint centre = project.grid->GetBlockCentre(ABlockKey(c, r));
            context.fX = centre.x;
            context.fY = centre.y;
        }
    }
    for (auto _ : state) {
        double sum = 0.0;
        // The contexts are ready by now, so the loop times evaluation alone. Formulas of integer
        // result are also read as reals here, so both benchmarks run the same loop.
        for (AEvaluateContext& context : contexts) sum += expression.EvaluateReal(context);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["blocks"] = static_cast<double>(contexts.size());
}

void BM_GridBlockRealFunctions(benchmark::State& state) {
    EvaluateAtBlocks(state, "BlockArea() * 2 + BlockCenterX() - BlockCenterY()");
}
BENCHMARK(BM_GridBlockRealFunctions)->Unit(benchmark::kMillisecond);

// Functions of integer result.
void BM_GridBlockIntegerFunctions(benchmark::State& state) { EvaluateAtBlocks(state, "Column() + Row()"); }
BENCHMARK(BM_GridBlockIntegerFunctions)->Unit(benchmark::kMillisecond);

}  // namespace
