// Polygon caches and classification on large star-shaped polygons with a
// wavy outline, like a digitised contour.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <random>

#include "geometry/APolygon.h"

namespace {

APolygon Star(int corners) {
    std::mt19937 random(1);
    std::uniform_real_distribution<double> unit(0, 1);
    APolygon p(corners + 1);
    for (int i = 0; i < corners; ++i) {
        double a = (i + 0.9 * unit(random)) * 2 * std::numbers::pi / corners;
        double r = 100 * (1 + 0.3 * std::sin(7 * a) + 0.001 * unit(random));
        p.AppendVertex({r * std::cos(a), r * std::sin(a)});
    }
    p.AppendVertex(p.GetVertex(0));
    return p;
}

void BM_BuildEdgeCaches(benchmark::State& state) {
    APolygon star = Star(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        APolygon copy(star);
        benchmark::DoNotOptimize(copy.Bounds());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_BuildEdgeCaches)->Range(1 << 10, 1 << 17)->Complexity();

void BM_ClassifyPoint(benchmark::State& state) {
    APolygon star = Star(static_cast<int>(state.range(0)));
    star.EnsureCaches(APolygon::kEdgeCaches | APolygon::kClosedCache);
    std::mt19937 random(2);
    std::uniform_real_distribution<double> coordinate(-160, 160);
    for (auto _ : state) {
        benchmark::DoNotOptimize(star.ClassifyPoint({coordinate(random), coordinate(random)}));
    }
}
BENCHMARK(BM_ClassifyPoint)->Range(1 << 10, 1 << 17);

void BM_IsSimple(benchmark::State& state) {
    APolygon star = Star(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(star.IsSimple());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_IsSimple)->Range(1 << 10, 1 << 15)->Complexity();

}  // namespace
