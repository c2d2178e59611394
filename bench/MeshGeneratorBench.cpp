// The mesh generator from bridging to the triangle test on a square domain
// with three holes at a uniform size: the front's crossing test through the
// index of front edges against the walk over the whole front.
#include <benchmark/benchmark.h>

#include "meshgen/AQuendAMG.h"
#include "tests/meshgen/GeneratorStateSupport.h"

namespace {

using meshgentest::Rectangle;

// Meshes the domain at the size; the number of triangles.
std::int32_t MeshDomain(double size, bool wholeFrontWalk) {
    AQuendAMG g;
    AMGState s;
    meshgentest::StartRun(g, s);
    meshgentest::LoadContours(s, {Rectangle(1, 1, 101, 101), Rectangle(20, 20, 35, 30), Rectangle(60, 55, 80, 85),
                                  Rectangle(30, 70, 40, 75)});
    meshgentest::FillSizeGrid(s, 102, 102, 3 * size, [size](double, double) { return size; });
    s.wholeFrontWalk = wholeFrontWalk;
    if (meshgentest::MeshFromContours(g, s) != 0) return -1;
    return s.triangleCount;
}

// The argument is the size in thousandths.
void Run(benchmark::State& state, bool wholeFrontWalk) {
    const double size = static_cast<double>(state.range(0)) / 1000.0;
    std::int32_t triangles = 0;
    for (auto _ : state) {
        triangles = MeshDomain(size, wholeFrontWalk);
        benchmark::DoNotOptimize(triangles);
    }
    if (triangles < 0) state.SkipWithError("the domain could not be meshed");
    state.counters["triangles"] = triangles;
}

void BM_AdvancingFrontIndexed(benchmark::State& state) { Run(state, false); }
void BM_AdvancingFrontWholeWalk(benchmark::State& state) { Run(state, true); }

BENCHMARK(BM_AdvancingFrontIndexed)->Arg(1000)->Arg(300)->Arg(150)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_AdvancingFrontWholeWalk)->Arg(1000)->Arg(300)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
