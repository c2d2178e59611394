// The region pre-processor at scale: 50 wavy contours of 1 000 vertices
// each, crossing each other, inside an outline of 10 000 vertices, cut into
// regions; and the splitting alone on a smaller set, with candidate pairs
// from the grid of segment boxes and by the full scan of every record.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "geometry/AContour.h"
#include "geometry/AContourFamily.h"
#include "geometry/APolygon.h"
#include "meshgen/RegionPreprocessor.h"

namespace {

// A closed wavy ring of n vertices around (cx, cy).
APolygon Ring(double cx, double cy, double radius, int n, double wave, int waves) {
    APolygon polygon;
    for (int k = 0; k < n; ++k) {
        // Dividing by n stops the last angle one step short of the full turn: n = 4 gives 0, 90,
        // 180 and 270 degrees.
        const double a = 2.0 * std::numbers::pi * k / n;
        // The factor stays between 1 - wave and 1 + wave, so with a wave below 1 the radius never
        // reaches zero and the ring does not cross itself. A radius of 300 with wave 0.15 varies
        // between 255 and 345.
        const double r = radius * (1.0 + wave * std::sin(waves * a));
        polygon.AppendVertex({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    // Repeating the first vertex closes the ring, so n steps append n + 1 vertices.
    polygon.AppendVertex(polygon.GetVertex(0));
    return polygon;
}

struct Layout {
    Layout(int contours, int contourVertices, int outlineVertices) : outline(Ring(0, 0, 1000.0, outlineVertices, 0.02, 13)) {
        // The fixed seed gives equal arguments equal contours, so both splitting variants work on
        // the same input.
        std::mt19937 random(85);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        for (int k = 0; k < contours; ++k) {
            const double a = 2.0 * std::numbers::pi * unit(random);
            // The square root spreads the centres evenly over the disc's area; without it they
            // would crowd at the middle. A draw of 0.25 gives 325, half the full 650, and a disc
            // of half the radius has a quarter of the area.
            const double r = 650.0 * std::sqrt(unit(random));
            inner.push_back(Ring(r * std::cos(a), r * std::sin(a), 150.0 + 150.0 * unit(random), contourVertices, 0.15,
                                 5 + k % 7));
        }
    }
    APolygon outline;
    std::vector<APolygon> inner;
};

void BM_PrepareRegions(benchmark::State& state) {
    const Layout layout(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                        static_cast<int>(state.range(2)));
    std::size_t regions = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Contours, families and results are made anew with the timer stopped, so no pass starts
        // from what an earlier one left.
        AContour outline(layout.outline);
        AContourFamily scratch(1), family(1);
        for (const APolygon& p : layout.inner) scratch.AddContour(new AContour(p), false);
        ARegionContainers containers;
        ARegionEdgeKinds kinds;
        state.ResumeTiming();
        const std::int32_t result = regions::PrepareRegions(outline, scratch, family, containers, kinds);
        benchmark::DoNotOptimize(result);
        regions = containers.size();
        state.PauseTiming();
        if (result != regions::kDone) state.SkipWithError("the domain could not be cut");
        state.ResumeTiming();
    }
    state.counters["regions"] = static_cast<double>(regions);
}
BENCHMARK(BM_PrepareRegions)->Args({50, 1000, 10000})->Args({10, 200, 1000})->Unit(benchmark::kMillisecond);

void BM_SplitAtIntersections(benchmark::State& state) {
    const Layout layout(10, 200, 1000);
    std::size_t vertices = 0;
    for (auto _ : state) {
        state.PauseTiming();
        regions::RegionWorkspace w;
        w.indexedSplitting = state.range(0) != 0;
        for (const APolygon& p : layout.inner) w.sourcePolygons.push_back(std::make_unique<APolygon>(p));
        w.sourcePolygons.push_back(std::make_unique<APolygon>(layout.outline));
        const std::size_t n = w.sourcePolygons.size();
        // These lists run parallel to sourcePolygons, so they are sized once the outline has
        // joined as the last polygon: n is 11. All the polygons are closed rings, hence the one
        // role and the open-end indices of -1.
        w.sourceContours.assign(n, nullptr);
        w.openStartPoint.assign(n, ARealPoint());
        w.openEndPoint.assign(n, ARealPoint());
        w.openStartIndex.assign(n, -1);
        w.openEndIndex.assign(n, -1);
        w.polygonRoles.assign(n, regions::kClosedRole);
        regions::BuildSegmentTable(w);
        state.ResumeTiming();
        regions::SplitAtIntersections(w);
        // Reset in each pass, so the counter shows one pass and not a sum. For comparison, Ring
        // appended 10 * 201 + 1001 = 3011 vertices before the splitting.
        vertices = 0;
        for (const auto& p : w.sourcePolygons) vertices += std::size_t(p->VertexCount());
    }
    state.counters["vertices"] = static_cast<double>(vertices);
}
BENCHMARK(BM_SplitAtIntersections)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
