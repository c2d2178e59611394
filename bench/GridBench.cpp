// The grid object on a grid of 1000 × 1000 blocks: a column line inserted
// in the middle while a parameter table holds a value on every block (the
// table of 1 000 000 entries is re-keyed), every block's value evaluated
// into the cache, and block look-ups at 1 000 000 random points.  Beside
// the evaluation, the same expression evaluated at as many positions
// without the grid shows the engine's own per-position speed.
#include "document/layers/ALayer.h"
#include "expression/AEvaluateContext.h"
#include "expression/AExpression.h"
#include "expression/AMathFunCx.h"
#include "expression/XFunctionAware.h"
#include "grid/AGraphicGrid.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kBlocks = 1000;
constexpr int kPoints = 1000000;
constexpr const char* kFormula = "X() * 2.5 + Y()";

class BuiltIns : public XFunctionAware {
public:
    BuiltIns() { AddFunctionContext(new AMathFunCx(nullptr)); }
};

// 1000 blocks per axis: trunc(999.5 / 1) + 1.
std::unique_ptr<AGraphicGrid> MakeGrid() {
    auto grid = std::make_unique<AGraphicGrid>(nullptr, ARealRect(0, 0, 999.5, 999.5), 0, 1.0, 1.0);
    return grid;
}

// The grid with the parameter's value on every block.
std::unique_ptr<AGraphicGrid> MakeFullGrid(AExpression& parameter) {
    auto grid = MakeGrid();
    for (std::int32_t c = 1; c <= grid->NumColumns(); ++c) {
        for (std::int32_t r = 1; r <= grid->NumRows(); ++r) {
            grid->GetValues().SetCellValue(&parameter, {c, r}, GeneralValue::Real(c + r));
        }
    }
    return grid;
}

void BM_AddColumnLineReKeysAFullTable(benchmark::State& state) {
    BuiltIns owner;
    AExpression parameter(&owner, nullptr);
    parameter.SetText(kFormula);
    auto grid = MakeFullGrid(parameter);
    const double middle = grid->GetColumnLine(kBlocks / 2) + 0.25;
    for (auto _ : state) {
        benchmark::DoNotOptimize(grid->AddColumnLine(nullptr, middle, 0));
        state.PauseTiming();
        grid->RemoveColumnLine(kBlocks / 2 + 1);
        state.ResumeTiming();
    }
    state.counters["entries"] = grid->GetValues().CountValues(&parameter);
}

void BM_RemoveColumnLineReKeysAFullTable(benchmark::State& state) {
    BuiltIns owner;
    AExpression parameter(&owner, nullptr);
    parameter.SetText(kFormula);
    auto grid = MakeFullGrid(parameter);
    const double middle = grid->GetColumnLine(kBlocks / 2) + 0.25;
    for (auto _ : state) {
        state.PauseTiming();
        grid->AddColumnLine(nullptr, middle, 0);
        state.ResumeTiming();
        grid->RemoveColumnLine(kBlocks / 2 + 1);
    }
}

void BM_EvaluateAllBlocks(benchmark::State& state) {
    BuiltIns owner;
    AExpression parameter(&owner, nullptr);
    parameter.SetText(kFormula);
    ALayer layer;
    auto grid = MakeGrid();
    grid->GetValues().SetCaching(1);
    for (auto _ : state) grid->EvaluateAllBlocks(&layer, &parameter);
    state.SetItemsProcessed(state.iterations() * kBlocks * kBlocks);
}

// The engine alone: the same expression at as many positions.
void BM_EvaluateAtAsManyPositions(benchmark::State& state) {
    BuiltIns owner;
    AExpression parameter(&owner, nullptr);
    parameter.SetText(kFormula);
    AEvaluateContext context(0, 0, 1);
    GeneralValue out;
    for (auto _ : state) {
        double sum = 0.0;
        for (int c = 0; c < kBlocks; ++c) {
            for (int r = 0; r < kBlocks; ++r) {
                context.fX = c + 0.5;
                context.fY = r + 0.5;
                parameter.Evaluate(context, out);
                sum += out.RealValue();
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kBlocks * kBlocks);
}

void BM_BlockAtPoint(benchmark::State& state) {
    auto grid = MakeGrid();
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> coordinate(0.0, 999.5);
    std::vector<ARealPoint> points(kPoints);
    for (ARealPoint& p : points) p = {coordinate(random), coordinate(random)};
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (const ARealPoint& p : points) sum += grid->BlockAtPoint(p).Word();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

}  // namespace

BENCHMARK(BM_AddColumnLineReKeysAFullTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemoveColumnLineReKeysAFullTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EvaluateAllBlocks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EvaluateAtAsManyPositions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlockAtPoint)->Unit(benchmark::kMillisecond);
