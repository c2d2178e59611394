// A contour family of 5 000 contours: 1 250 nests of four rings on a grid,
// added in shuffled order.  The nesting is rebuilt from scratch and the
// interpolator refilled with points sampled along every contour.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "geometry/AContourFamily.h"
#include "geometry/AInterpolate.h"

namespace {

// Builds a shuffled family of nested rings and times two steps on it: deriving the hierarchy and
// refilling the interpolator. Nest centres lie 10 apart and the outermost radius is 4.5, so nests
// never touch, while radii 4.5, 3.5, 2.5 and 1.5 put each ring inside the previous one. The fixed
// shuffle seed gives both benchmarks the same insertion order.
std::vector<APolygon> Rings() {
    std::vector<APolygon> rings;
    for (int gx = 0; gx < 50; ++gx) {
        for (int gy = 0; gy < 25; ++gy) {
            for (int depth = 0; depth < 4; ++depth) {
                const int n = 24 + 8 * depth;
                const double r = 4.5 - depth;
                APolygon p(n + 1);
                for (int i = 0; i < n; ++i) {
                    const double a = 2 * std::numbers::pi * i / n;
                    p.AppendVertex({10.0 * gx + r * std::cos(a), 10.0 * gy + r * std::sin(a)});
                }
                p.AppendVertex(p.GetVertex(0));
                rings.push_back(p);
            }
        }
    }
    std::shuffle(rings.begin(), rings.end(), std::mt19937(4));
    return rings;
}

void Fill(AContourFamily& family) {
    // Contours are only added here; callers run UpdateHierarchy themselves, which lets one
    // benchmark time it and the other keep it out of the measurement.
    for (const APolygon& p : Rings()) family.AddContour(new AContour(p), false);
}

void BM_UpdateHierarchy(benchmark::State& state) {
    AContourFamily family;
    Fill(family);
    for (auto _ : state) family.UpdateHierarchy(nullptr);
    state.counters["contours"] = family.ContourCount();
}
BENCHMARK(BM_UpdateHierarchy)->Unit(benchmark::kMillisecond);

void BM_RebuildInterpolator(benchmark::State& state) {
    AContourFamily family;
    Fill(family);
    family.UpdateHierarchy(nullptr);
    // The hierarchy is built once beforehand, so the loop measures the refill alone.
    for (auto _ : state) family.RebuildInterpolator();
    state.counters["points"] = family.GetInterpolator()->PointCount();
}
BENCHMARK(BM_RebuildInterpolator)->Unit(benchmark::kMillisecond);

}  // namespace
