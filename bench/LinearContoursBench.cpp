// Linear contouring of a smooth field, sin 6x cos 5y + x, on the Delaunay
// triangulation of random nodes in the unit square, at 20 and 100 levels
// over the field's range.  Besides the time it reports the peak memory of the
// call (the growth of the resident set's high-water mark above the resident
// set before the call: scratch and result) and the points it returns.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <malloc.h>
#include <map>
#include <memory>
#include <string>

#include "geometry/ComputeLinearContours.h"
#include "geometry/ContourSourceTopology.h"
#include "geometry/XValueFilter.h"
#include "tests/support/ContourLevels.h"
#include "tests/support/TriangulatedNodes.h"

namespace {

using AcceptAll = testsupport::AcceptAllValues;

ATopologyHandler& Topology(std::int32_t nodes) {
    static std::map<std::int32_t, std::unique_ptr<ATopologyHandler>> cache;
    auto& topology = cache[nodes];
    if (!topology) {
        topology = testsupport::DelaunayTopology(testsupport::RandomNodes(nodes, 20240601),
                                                 [](double x, double y) { return std::sin(6 * x) * std::cos(5 * y) + x; });
    }
    return *topology;
}

// A field of /proc/self/status in kB, 0 when it cannot be read.
double StatusKilobytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0) return std::stod(line.substr(field.size() + 1));
    }
    return 0;
}

// Gives the memory freed so far back to the system, then resets the
// high-water mark of the resident set to the current size.
void ResetPeak() {
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

void ContourLinear(benchmark::State& state) {
    const auto nodes = static_cast<std::int32_t>(state.range(0));
    const auto levels = static_cast<double>(state.range(1));
    ContourSourceTopology = &Topology(nodes);
    const double min = -1;
    const double max = 2;
    const double step = (max - min) / levels;
    double peakMegabytes = 0;
    double points = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ResetPeak();
        const double before = StatusKilobytes("VmRSS");
        APtrBlock result;
        state.ResumeTiming();
        if (ComputeLinearContours(min, max - step / 2, step, result, AcceptAll(), nullptr) != kContoursDone) {
            state.SkipWithError("contouring failed");
        }
        state.PauseTiming();
        peakMegabytes = std::max(peakMegabytes, (StatusKilobytes("VmHWM") - before) / 1024);
        points = 0;
        for (void* level : result) {
            for (void* line : *static_cast<APtrBlock*>(level)) points += static_cast<ARealPointBlock*>(line)->Count();
        }
        DeleteContourLevels(result);
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = peakMegabytes;
    state.counters["points"] = points;
    ContourSourceTopology = nullptr;
}

BENCHMARK(ContourLinear)
    ->ArgNames({"nodes", "levels"})
    ->ArgsProduct({{100000, 1000000}, {20, 100}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
