// Smooth contouring, over the layer's triangles or its own, of a smooth field,
// sin 6x cos 5y + x, on the Delaunay triangulation of random nodes in a
// square of side 1000 at map coordinates, 20 levels over the field's range.
// The nodes come sorted by x or in random order (the derivatives' closest
// nodes are found through a grid, so the order costs nothing).  Beside it,
// on the same data: linear contouring, and the Delaunay triangulation that
// makes the layer's triangles.  And the same field (x and y in thousands)
// on bent survey lines: 30 lines 3 700 long, 30 apart give or take 12,
// each bent by 40 sin(2 pi x / 1500 + 0.3 k) (line k), their nodes 1.1
// apart along them (27 times denser), at map coordinates; the
// derivative fits of such nodes reach the next lines, and the walks run
// lengthwise through the needles between the lines (processor time of all
// threads).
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

ATopologyHandler& SurveyLines(std::int32_t count) {
    static std::map<std::int32_t, std::unique_ptr<ATopologyHandler>> cache;
    auto& topology = cache[count];
    if (!topology) {
        constexpr int kLines = 30;
        constexpr double kLength = 3700, kApart = 30, kBend = 40, kWave = 1500;
        const double pi = 4 * std::atan(1.0);
        const std::int32_t perLine = count / kLines;
        std::mt19937_64 engine(30);
        std::uniform_real_distribution<double> along(-0.2, 0.2), across(-0.5, 0.5);
        testsupport::NodeSet nodes;
        for (int k = 0; k < kLines; ++k) {
            for (std::int32_t i = 0; i < perLine; ++i) {
                const double x = (i + 0.5 + along(engine)) * kLength / perLine;
                nodes.x.push_back(500000 + x);
                nodes.y.push_back(6000000 + kApart * k + kBend * std::sin(2 * pi * x / kWave + 0.3 * k) + across(engine));
            }
        }
        topology = testsupport::DelaunayTopology(nodes, [](double x, double y) {
            const double u = (x - 500000) / 1000;
            const double v = (y - 6000000) / 1000;
            return std::sin(6 * u) * std::cos(5 * v) + u;
        });
    }
    return *topology;
}

void ContourSmoothOnSurveyLines(benchmark::State& state) {
    ContourSourceTopology = &SurveyLines(static_cast<std::int32_t>(state.range(0)));
    const auto layerTriangles = static_cast<std::int32_t>(state.range(1));
    const double step = 3.0 / 20;
    for (auto _ : state) {
        APtrBlock result;
        if (ComputeAlgorithm626Contours(-1, 2 - step / 2, step, result, layerTriangles, AcceptAll(), nullptr) !=
            kSmoothContoursDone) {
            state.SkipWithError("contouring failed");
        }
        state.PauseTiming();
        DeleteContourLevels(result);
        state.ResumeTiming();
    }
    ContourSourceTopology = nullptr;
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

BENCHMARK(ContourSmoothOnSurveyLines)
    ->ArgNames({"nodes", "layer"})
    ->ArgsProduct({{100000}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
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
