// Smooth contouring, over the layer's triangles or its own, of a smooth field,
// sin 6x cos 5y + x, on the Delaunay triangulation of random nodes in a
// square of side 1000 at map coordinates, 20 levels over the field's range.
// The closest-node search and the triangulation still compare every pair of
// nodes, so the node counts stop at 100 000.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>

#include "geometry/ComputeAlgorithm626Contours.h"
#include "geometry/ContourSourceTopology.h"
#include "geometry/XValueFilter.h"
#include "tests/support/ContourLevels.h"
#include "tests/support/TriangulatedNodes.h"

namespace {

using AcceptAll = testsupport::AcceptAllValues;

ATopologyHandler& Topology(std::int32_t count) {
    static std::map<std::int32_t, std::unique_ptr<ATopologyHandler>> cache;
    auto& topology = cache[count];
    if (!topology) {
        testsupport::NodeSet nodes = testsupport::RandomNodes(count, 20240601);
        for (double& x : nodes.x) x = 500000 + 1000 * x;
        for (double& y : nodes.y) y = 6000000 + 1000 * y;
        topology = testsupport::DelaunayTopology(nodes, [](double x, double y) {
            const double u = (x - 500000) / 1000;
            const double v = (y - 6000000) / 1000;
            return std::sin(6 * u) * std::cos(5 * v) + u;
        });
    }
    return *topology;
}

void ContourSmooth(benchmark::State& state) {
    const auto count = static_cast<std::int32_t>(state.range(0));
    const auto layerTriangles = static_cast<std::int32_t>(state.range(1));
    ContourSourceTopology = &Topology(count);
    const double step = 3.0 / 20;
    double points = 0;
    for (auto _ : state) {
        APtrBlock result;
        if (ComputeAlgorithm626Contours(-1, 2 - step / 2, step, result, layerTriangles, AcceptAll(), nullptr) != kSmoothContoursDone) {
            state.SkipWithError("contouring failed");
        }
        state.PauseTiming();
        points = 0;
        for (const testsupport::ContourLevel& level : testsupport::TakeContourLevels(result)) {
            for (const testsupport::ContourLine& line : level) points += static_cast<double>(line.size());
        }
        state.ResumeTiming();
    }
    state.counters["points"] = points;
    ContourSourceTopology = nullptr;
}

BENCHMARK(ContourSmooth)
    ->ArgNames({"nodes", "layer"})
    ->ArgsProduct({{10000, 100000}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
