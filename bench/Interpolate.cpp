// Inverse-squared-distance interpolation: one million queries over 10 000
// and 100 000 scattered points sampled along wavy lines, like the points a
// contour family feeds its interpolator.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "geometry/AInterpolate.h"

namespace {

double Value(void*, std::int32_t source, AEvaluatePosition&) { return 0.001 * (source >> 16) + (source & 7); }

int SameLine(void*, std::int32_t a, std::int32_t b) { return (a >> 16) == (b >> 16) ? 1 : 0; }

void BM_ValueAt(benchmark::State& state) {
    const int points = static_cast<int>(state.range(0));
    AInterpolate interpolator;
    interpolator.SetCallbacks(nullptr, Value, SameLine);
    // Lines of 100 points across a 1000 x 1000 square, each line's points
    // a little shifted along it.
    const int lines = points / 100;
    for (int line = 0; line < lines; ++line) {
        const double y0 = 1000.0 * (line + 0.5) / lines;
        const double shift = 10.0 * std::fmod(line * 0.618034, 1.0);
        for (int i = 0; i < 100; ++i) {
            const double x = 10.0 * i + shift;
            interpolator.AppendPoint({x, y0 + 3 * std::sin(0.05 * x + line)}, line * 65536 + i);
        }
    }
    interpolator.Prepare();
    std::mt19937 random(3);
    std::uniform_real_distribution<double> coordinate(0, 1000);
    for (auto _ : state) {
        double sum = 0;
        for (int q = 0; q < 1000000; ++q) {
            AEvaluatePosition at(coordinate(random), coordinate(random));
            sum += interpolator.ValueAt(at);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_ValueAt)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
