// Contour text read into an information layer: 10 000 closed contours of
// 100 vertices (1 000 000 vertices, a lattice of rings with a value each),
// with intersection not allowed (every contour's placement is checked
// against the contours already in the layer) and allowed; and SumContours
// of the parameter over the 10 000 contours.
#include <benchmark/benchmark.h>

#include <cmath>
#include <locale>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>

#include "document/layers/ALayerManager.h"
#include "expression/AEvaluateContext.h"
#include "expression/AExpression.h"
#include "framework/base/ADataHandlerManager.h"
#include "infolayers/AContourLayer.h"
#include "infolayers/AImportContourInfo.h"

namespace {

// Writes a lattice of rings as text once, then imports it through a string stream for both
// benchmarks. The import benchmark builds a new layer for each pass and checks that no ring was
// refused; the sum benchmark imports once and repeatedly evaluates an expression over the result.
// Rings have radius 0.4 on a lattice of spacing 1, so neighbours stay 0.2 apart and all are
// accepted even when intersection is forbidden.
constexpr int kSide = 100;  // 100 x 100 contours
constexpr int kVertices = 100;

// The lattice as contour text, as an export writes it.
const std::string& LatticeText() {
    // The static is filled on the first call and shared afterwards, so later calls cost nothing
    // but the reference.
    static const std::string text = [] {
        std::ostringstream out;
        // The classic locale fixes the decimal point and leaves out digit grouping; the reader
        // sets the same one.
        out.imbue(std::locale::classic());
        out.precision(15);
        for (int row = 0; row < kSide; ++row) {
            for (int column = 0; column < kSide; ++column) {
                // The value cycles through 0 to 96: ring 0/98 gets 98 % 97 = 1.
                out << "## Name:Ring " << row << "/" << column << "\n## Icon:0\n# Points Count\tValue\n"
                    << kVertices << "\t" << (row * kSide + column) % 97 << "\n# X pos\tY pos\n";
                for (int i = 0; i < kVertices; ++i) {
                    // Taking i modulo 99 makes vertex 99 repeat vertex 0, so the 100 lines hold 99
                    // distinct positions and a closing one.
                    const double angle = 2 * std::numbers::pi * (i % (kVertices - 1)) / (kVertices - 1);
                    out << column + 0.4 * std::cos(angle) << "\t" << row + 0.4 * std::sin(angle) << "\n";
                }
                out << "\n";
            }
        }
        return out.str();
    }();
    return text;
}

std::unique_ptr<AImportContourInfo> ImportLattice(AContourLayer& layer) {
    std::istringstream in(LatticeText());
    in.imbue(std::locale::classic());
    ARealRect extent(0.0, 0.0, -1.0, -1.0);
    // The caller takes ownership of the record that the import returns.
    return std::unique_ptr<AImportContourInfo>(layer.ImportContours(in, extent, 0, 0));
}

void BM_ImportContours(benchmark::State& state) {
    // Builds the text before timing starts; otherwise the first pass would pay for it.
    LatticeText();
    for (auto _ : state) {
        state.PauseTiming();
        // A new manager and layer for each pass keep rings of earlier passes out of the placement
        // checks.
        auto manager = std::make_unique<ALayerManager>();
        auto* layer = dynamic_cast<AContourLayer*>(manager->AddLayer("Rings", "Information", nullptr));
        layer->SetAllowIntersection(static_cast<std::int32_t>(state.range(0)), 1);
        state.ResumeTiming();
        std::unique_ptr<AImportContourInfo> record = ImportLattice(*layer);
        benchmark::DoNotOptimize(record->CreatedCount());
        state.PauseTiming();
        // A refused ring would mean less work done and a flattering time, so any count other than
        // 10 000 fails the run.
        if (record->CreatedCount() != kSide * kSide) state.SkipWithError("contours were refused");
        // The record goes before the manager and its layer, and the teardown stays untimed.
        record.reset();
        manager.reset();
        state.ResumeTiming();
    }
    // The counter is given per pass, 1 000 000 vertices; the library multiplies it by the passes
    // and divides by the elapsed time.
    state.counters["vertices/s"] =
        benchmark::Counter(static_cast<double>(kSide) * kSide * kVertices, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ImportContours)->ArgName("intersection")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SumContours(benchmark::State& state) {
    ALayerManager manager;
    auto* layer = dynamic_cast<AContourLayer*>(manager.AddLayer("Rings", "Information", nullptr));
    // The parameter gets its name before the import, and the formula below refers to it by that
    // name.
    layer->GetLayerInfo().SetParameterName(ALayer::kLayerParameters, "P", 0, 0);
    std::unique_ptr<AImportContourInfo> record = ImportLattice(*layer);
    AExpression sum(layer, ADataHandlerManager::FindByName("Real"));
    sum.SetText("SumContours(1, P)");
    AEvaluateContext context(0.0, 0.0, 1);
    context.SetLayer(layer);
    // Text, layer and context are set once, so the loop repeats only Evaluate, on a fresh result
    // value.
    for (auto _ : state) {
        GeneralValue value;
        sum.Evaluate(context, value);
        benchmark::DoNotOptimize(value.RealValue());
    }
    state.counters["contours/s"] =
        benchmark::Counter(static_cast<double>(kSide) * kSide, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SumContours)->Unit(benchmark::kMillisecond);

}  // namespace
