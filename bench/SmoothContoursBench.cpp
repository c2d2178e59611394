// Smooth contouring, over the layer's triangles or its own, of a smooth field,
// sin 6x cos 5y + x, on the Delaunay triangulation of random nodes in a
// square of side 1000 at map coordinates, 20 levels over the field's range.
// The nodes come sorted by x or in random order (the derivatives' closest
// nodes are found through a grid, so the order costs nothing).  Beside it,
// on the same data: linear contouring, and the Delaunay triangulation that
// makes the layer's triangles.
#include <benchmark/benchmark.h>

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <utility>

#include "geometry/ComputeAlgorithm626Contours.h"
#include "geometry/ComputeLinearContours.h"
#include "geometry/ContourSourceTopology.h"
#include "geometry/XValueFilter.h"
#include "tests/support/ContourLevels.h"
#include "tests/support/TriangulatedNodes.h"

namespace {

using AcceptAll = testsupport::AcceptAllValues;

ATopologyHandler& Topology(std::int32_t count, bool shuffled) {
    static std::map<std::pair<std::int32_t, bool>, std::unique_ptr<ATopologyHandler>> cache;
    auto& topology = cache[{count, shuffled}];
    if (!topology) {
        testsupport::NodeSet nodes = testsupport::RandomNodes(count, 20240601);
        if (shuffled) {
            std::mt19937_64 engine(626);
            for (std::size_t k = nodes.x.size(); k > 1; --k) {
                const std::size_t other = std::uniform_int_distribution<std::size_t>(0, k - 1)(engine);
                std::swap(nodes.x[k - 1], nodes.x[other]);
                std::swap(nodes.y[k - 1], nodes.y[other]);
            }
        }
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
    ContourSourceTopology = &Topology(count, state.range(2) != 0);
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

void ContourLinear(benchmark::State& state) {
    ContourSourceTopology = &Topology(static_cast<std::int32_t>(state.range(0)), state.range(1) != 0);
    const double step = 3.0 / 20;
    for (auto _ : state) {
        APtrBlock result;
        if (ComputeLinearContours(-1, 2 - step / 2, step, result, AcceptAll(), nullptr) != kContoursDone) {
            state.SkipWithError("contouring failed");
        }
        DeleteContourLevels(result);
    }
    ContourSourceTopology = nullptr;
}

void Triangulate(benchmark::State& state) {
    const auto count = static_cast<std::int32_t>(state.range(0));
    testsupport::NodeSet nodes = testsupport::RandomNodes(count, 20240601);
    for (auto _ : state) {
        auto topology = testsupport::DelaunayTopology(nodes, [](double x, double) { return x; });
        benchmark::DoNotOptimize(topology.get());
    }
}

BENCHMARK(ContourSmooth)
    ->ArgNames({"nodes", "layer", "shuffled"})
    ->ArgsProduct({{100000, 1000000}, {1}, {0, 1}})
    ->ArgsProduct({{10000, 100000}, {0}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

BENCHMARK(ContourLinear)
    ->ArgNames({"nodes", "shuffled"})
    ->ArgsProduct({{100000, 1000000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

BENCHMARK(Triangulate)->ArgNames({"nodes"})->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
