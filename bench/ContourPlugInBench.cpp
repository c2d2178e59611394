// A plug-in making 10 000 closed contours of 50 vertices in an information
// layer through the host callback (code kPIENewContour), each then shown
// and selected as the plug-in's command does when it lands (then the
// layer hears that its objects changed), with
// intersection not allowed (every placement is checked against the contours
// already there) and allowed.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

#include "document/layers/ALayerManager.h"
#include "infolayers/AContourLayer.h"
#include "pluginapi/PlugInInterface.h"
#include "shell/PIEHostCallback.h"

namespace {

constexpr int kSide = 100;  // 100 x 100 contours
constexpr int kVertices = 50;

// The ring of the lattice at (column, row), closed.
std::vector<double> Ring(int column, int row) {
    std::vector<double> xy;
    for (int i = 0; i < kVertices; ++i) {
        const double angle = 2 * std::numbers::pi * (i % (kVertices - 1)) / (kVertices - 1);
        xy.push_back(column + 0.4 * std::cos(angle));
        xy.push_back(row + 0.4 * std::sin(angle));
    }
    return xy;
}

void BM_PlugInMakesContours(benchmark::State& state) {
    std::vector<std::vector<double>> rings;
    for (int row = 0; row < kSide; ++row) {
        for (int column = 0; column < kSide; ++column) rings.push_back(Ring(column, row));
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto manager = std::make_unique<ALayerManager>();
        auto* layer = dynamic_cast<AContourLayer*>(manager->AddLayer("Rings", "Information", nullptr));
        layer->SetAllowIntersection(static_cast<std::int32_t>(state.range(0)), 1);
        APIEHostContext context;
        std::memset(&context, 0, sizeof context);
        context.layer = layer;
        std::vector<void*> made;
        state.ResumeTiming();
        for (const std::vector<double>& ring : rings) {
            VLMArg args[4] = {};
            args[0].p = static_cast<ALayer*>(layer);
            args[1].i = kVertices;
            args[2].p = ring.data();
            made.push_back(reinterpret_cast<void*>(PIEHostCallback(&context, kPIENewContour, args)));
        }
        for (void* contour : made) layer->InsertPlugInObject(ALayer::kPlugInContours, contour, 0);
        layer->PlugInObjectsChanged(1, 1);
        state.PauseTiming();
        if (layer->CountPlugInObjects(&context, ALayer::kPlugInContours) != kSide * kSide) {
            state.SkipWithError("contours were refused");
        }
        manager.reset();
        state.ResumeTiming();
    }
    state.counters["contours/s"] =
        benchmark::Counter(static_cast<double>(kSide) * kSide, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PlugInMakesContours)->ArgName("intersection")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
