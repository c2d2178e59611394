// How close the contour lines of both methods come to the true level sets of
// analytic fields sampled at scattered nodes: the largest and the RMS
// distance of the lines' points from the true level set (to first order,
// the value's error over the slope; points where the slope is below 0.2
// are left out), over [0.1, 0.9]² in units of the unit square, for random nodes
// and a jittered grid of 100 to 100 000 nodes.  Each row runs once; the
// figures are its counters ("max", "rms"), the time is the contouring's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "geometry/ComputeAlgorithm626Contours.h"
#include "geometry/ComputeLinearContours.h"
#include "geometry/ContourSourceTopology.h"
#include "tests/support/ContourLevels.h"
#include "tests/support/TriangulatedNodes.h"

namespace {

struct Field {
    std::function<double(double, double)> value;
    double min, max, step;
};

double Hill(double x, double y) { return std::exp(-((x - 0.5) * (x - 0.5) + (y - 0.45) * (y - 0.45)) / 0.05); }

double Franke(double x, double y) {
    return 0.75 * std::exp(-((9 * x - 2) * (9 * x - 2) + (9 * y - 2) * (9 * y - 2)) / 4) +
           0.75 * std::exp(-(9 * x + 1) * (9 * x + 1) / 49 - (9 * y + 1) / 10) +
           0.5 * std::exp(-((9 * x - 7) * (9 * x - 7) + (9 * y - 3) * (9 * y - 3)) / 4) -
           0.2 * std::exp(-(9 * x - 4) * (9 * x - 4) - (9 * y - 7) * (9 * y - 7));
}

Field FieldOf(int which) {
    switch (which) {
        case 0:
            return {Hill, 0.1, 0.9, 0.075};
        case 1:
            return {[](double x, double y) { return (x - 0.5) * (y - 0.47); }, -0.18, 0.2, 0.04};
        default:
            return {Franke, 0.1, 1.15, 0.1};
    }
}

testsupport::NodeSet Nodes(std::int32_t count, bool jitteredGrid) {
    if (!jitteredGrid) return testsupport::RandomNodes(count, 56);
    std::mt19937_64 engine(56);
    std::uniform_real_distribution<double> jitter(-0.3, 0.3);
    const auto side = static_cast<std::int32_t>(std::lround(std::sqrt(count)));
    testsupport::NodeSet nodes;
    for (std::int32_t j = 0; j < side; ++j) {
        for (std::int32_t i = 0; i < side; ++i) {
            nodes.x.push_back(std::clamp((i + 0.5 + jitter(engine)) / side, 0.0, 1.0));
            nodes.y.push_back(std::clamp((j + 0.5 + jitter(engine)) / side, 0.0, 1.0));
        }
    }
    return nodes;
}

// The slope below which the distance to a level set is not measured: near
// a critical point of the field (Franke's function has several within its
// levels) the level set has no well-defined nearest point.
constexpr double kLeastSlope = 0.2;

// The distance from p to the level set of f at level, to first order:
// |f(p) - level| / |grad f(p)| (central differences); negative where the
// slope at p is below kLeastSlope.
double DistanceToLevelSet(const std::function<double(double, double)>& f, double level, double x, double y) {
    const double h = 1e-6;
    const double gx = (f(x + h, y) - f(x - h, y)) / (2 * h);
    const double gy = (f(x, y + h) - f(x, y - h)) / (2 * h);
    const double slope = std::hypot(gx, gy);
    if (!(slope >= kLeastSlope)) return -1;
    return std::abs(f(x, y) - level) / slope;
}

void ContourAccuracy(benchmark::State& state) {
    const auto count = static_cast<std::int32_t>(state.range(0));
    const Field field = FieldOf(static_cast<int>(state.range(1)));
    const bool smooth = state.range(2) != 0;
    const bool grid = state.range(3) != 0;
    auto topology = testsupport::DelaunayTopology(Nodes(count, grid), field.value);
    ContourSourceTopology = topology.get();
    std::vector<testsupport::ContourLevel> levels;
    for (auto _ : state) {
        APtrBlock result;
        const std::int32_t code =
            smooth ? ComputeAlgorithm626Contours(field.min, field.max, field.step, result, 1,
                                                 testsupport::AcceptAllValues(), nullptr)
                   : ComputeLinearContours(field.min, field.max, field.step, result, testsupport::AcceptAllValues(),
                                           nullptr);
        if (code != 0) state.SkipWithError("contouring failed");
        levels = testsupport::TakeContourLevels(result);
    }
    ContourSourceTopology = nullptr;
    double largest = 0, sum = 0;
    std::size_t points = 0;
    for (std::size_t j = 0; j < levels.size(); ++j) {
        const double level = smooth ? field.min + static_cast<double>(j) * field.step
                                    : field.min + 0.01 * field.step + static_cast<double>(j) * field.step;
        for (const testsupport::ContourLine& line : levels[j]) {
            for (const ARealPoint& p : line) {
                // Along the hull of scattered nodes long, thin triangles
                // show the hull's sampling rather than the method's.
                if (p.x < 0.1 || p.x > 0.9 || p.y < 0.1 || p.y > 0.9) continue;
                const double d = DistanceToLevelSet(field.value, level, p.x, p.y);
                if (d < 0) continue;
                largest = std::max(largest, d);
                sum += d * d;
                ++points;
            }
        }
    }
    state.counters["max"] = largest;
    state.counters["rms"] = points > 0 ? std::sqrt(sum / static_cast<double>(points)) : 0;
    state.counters["points"] = static_cast<double>(points);
}

BENCHMARK(ContourAccuracy)
    ->ArgNames({"nodes", "field", "smooth", "grid"})
    ->ArgsProduct({{100, 1000, 10000, 100000}, {0, 1, 2}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
