// Triangulation of random points in the unit square, as the data layers
// prepare them (sorted by x) and in their original random order, and in any
// order for callers to whom the order means nothing; with CGAL installed,
// its Delaunay triangulation of the same points beside ours.
#include <benchmark/benchmark.h>

#if VELMO_BENCH_WITH_CGAL
#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "geometry/DelaunayTriangulation.h"

namespace {

struct Points {
    std::vector<double> x;
    std::vector<double> y;
};

// Uniform in the unit square; or, clustered, 99 of every 100 points in a
// square a millionth of the width of the others.
Points RandomPoints(std::int32_t n, bool sortedByX, bool clustered = false) {
    std::mt19937_64 engine(20240601);
    auto unit = [&engine] { return static_cast<double>(engine() >> 11) * 0x1.0p-53; };
    Points p;
    p.x.resize(static_cast<std::size_t>(n));
    p.y.resize(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) {
        const double scale = clustered && i % 100 != 0 ? 1e-6 : 1.0;
        const double origin = clustered && i % 100 != 0 ? 0.5 : 0.0;
        p.x[i] = origin + scale * unit();
        p.y[i] = origin + scale * unit();
    }
    if (sortedByX) {
        std::vector<std::int32_t> ind(static_cast<std::size_t>(n));
        ReorderNodesByX(n, 2, p.x.data(), p.y.data(), nullptr, ind.data());
    }
    return p;
}

// How the nodes of a grid come.
enum class GridOrder {
    kRows,           // row by row, as a file of gridded data lists them
    kByX,            // those rows sorted by x, as the data layers sort them
    kByXThenY,       // column by column
};

// A square grid of about n nodes at map coordinates, 25 m apart.  Every
// cell's corners share a circle.
Points GridPoints(std::int32_t n, GridOrder order) {
    const auto side = static_cast<std::int32_t>(std::lround(std::sqrt(static_cast<double>(n))));
    Points p;
    for (std::int32_t j = 0; j < side; ++j) {
        for (std::int32_t i = 0; i < side; ++i) {
            p.x.push_back(352500.0 + 25.0 * i);
            p.y.push_back(5812000.0 + 25.0 * j);
        }
    }
    if (order == GridOrder::kRows) return p;
    const auto count = static_cast<std::int32_t>(p.x.size());
    std::vector<std::int32_t> ind(static_cast<std::size_t>(count));
    ReorderNodesByX(count, 2, p.x.data(), p.y.data(), nullptr, ind.data());
    if (order == GridOrder::kByXThenY) {
        // Each run of equal x sorted by y.
        for (std::int32_t a = 0; a < count;) {
            std::int32_t b = a;
            while (b < count && p.x[b] == p.x[a]) ++b;
            std::sort(p.y.begin() + a, p.y.begin() + b);
            a = b;
        }
    }
    return p;
}

using TriangulateFunction = void (*)(const std::int32_t&, const double[], const double[], std::int32_t[],
                                     std::int32_t[], std::int32_t&, const DelaunayProgress*);

// Times one triangulation of the points.  The lists it writes are made
// inside the timing, as CGAL makes its triangulation there: fresh memory is
// part of the work of either.
void TimeTriangulation(benchmark::State& state, TriangulateFunction triangulate, const Points& p) {
    const auto n = static_cast<std::int32_t>(p.x.size());
    for (auto _ : state) {
        const auto iadj = std::make_unique_for_overwrite<std::int32_t[]>(6 * static_cast<std::size_t>(n));
        const auto iend = std::make_unique_for_overwrite<std::int32_t[]>(static_cast<std::size_t>(n));
        std::int32_t ier = -1;
        triangulate(n, p.x.data(), p.y.data(), iadj.get(), iend.get(), ier, nullptr);
        if (ier != 0) state.SkipWithError("triangulation failed");
        benchmark::DoNotOptimize(iadj.get());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

template <TriangulateFunction Triangulate, bool clustered = false>
void Run(benchmark::State& state) {
    TimeTriangulation(state, Triangulate,
                      RandomPoints(static_cast<std::int32_t>(state.range(0)), state.range(1) != 0, clustered));
}

// A grid in the order of argument 1, a GridOrder.
template <TriangulateFunction Triangulate>
void RunGrid(benchmark::State& state) {
    TimeTriangulation(state, Triangulate,
                      GridPoints(static_cast<std::int32_t>(state.range(0)), static_cast<GridOrder>(state.range(1))));
}

void Triangulate(benchmark::State& state) { Run<TriangulateDelaunay>(state); }
void TriangulateGrid(benchmark::State& state) { RunGrid<TriangulateDelaunay>(state); }
void TriangulateGridInAnyOrder(benchmark::State& state) { RunGrid<TriangulateDelaunayInAnyOrder>(state); }
void TriangulateClustered(benchmark::State& state) { Run<TriangulateDelaunay, true>(state); }
// The same points for a caller to whom their order means nothing: inserted
// sorted by x, numbered back.
void TriangulateInAnyOrder(benchmark::State& state) { Run<TriangulateDelaunayInAnyOrder>(state); }
// The insertion into the packed arrays alone, for comparison.
void TriangulateInPlace(benchmark::State& state) { Run<TriangulateDelaunayInPlace>(state); }

#if VELMO_BENCH_WITH_CGAL
// CGAL's Delaunay triangulation with exact predicates of the same points,
// inserted as one range (CGAL orders them along a space-filling curve
// first), and the neighbour count read back so that nothing is left out.
void TriangulateCgal(benchmark::State& state) {
    using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
    using Triangulation = CGAL::Delaunay_triangulation_2<Kernel>;
    const auto n = static_cast<std::int32_t>(state.range(0));
    const Points p = RandomPoints(n, state.range(1) != 0);
    std::vector<Kernel::Point_2> points;
    points.reserve(p.x.size());
    for (std::size_t i = 0; i < p.x.size(); ++i) points.emplace_back(p.x[i], p.y[i]);
    for (auto _ : state) {
        Triangulation triangulation(points.begin(), points.end());
        if (triangulation.number_of_vertices() != static_cast<std::size_t>(n)) {
            state.SkipWithError("points lost");
        }
        benchmark::DoNotOptimize(triangulation.number_of_faces());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// CGAL on the grid, from its rows.
void TriangulateGridCgal(benchmark::State& state) {
    using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
    using Triangulation = CGAL::Delaunay_triangulation_2<Kernel>;
    const Points p = GridPoints(static_cast<std::int32_t>(state.range(0)), GridOrder::kRows);
    std::vector<Kernel::Point_2> points;
    points.reserve(p.x.size());
    for (std::size_t i = 0; i < p.x.size(); ++i) points.emplace_back(p.x[i], p.y[i]);
    for (auto _ : state) {
        Triangulation triangulation(points.begin(), points.end());
        if (triangulation.number_of_vertices() != points.size()) state.SkipWithError("points lost");
        benchmark::DoNotOptimize(triangulation.number_of_faces());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(points.size()));
}

BENCHMARK(TriangulateGridCgal)
    ->ArgNames({"points"})
    ->Args({250000})
    ->Args({1000000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(TriangulateCgal)
    ->ArgNames({"points", "sorted"})
    ->ArgsProduct({{10000, 100000, 1000000}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
#endif

BENCHMARK(Triangulate)
    ->ArgNames({"points", "sorted"})
    ->ArgsProduct({{10000, 100000, 1000000}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(TriangulateInAnyOrder)
    ->ArgNames({"points", "sorted"})
    ->ArgsProduct({{100000, 1000000}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// Orders 1 (by x) and 2 (by x then y).
BENCHMARK(TriangulateGrid)
    ->ArgNames({"points", "order"})
    ->ArgsProduct({{250000, 1000000}, {1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// Orders 0 (rows) and 2 (by x then y).
BENCHMARK(TriangulateGridInAnyOrder)
    ->ArgNames({"points", "order"})
    ->ArgsProduct({{250000, 1000000}, {0, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(TriangulateClustered)
    ->ArgNames({"points", "sorted"})
    ->ArgsProduct({{1000000}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(TriangulateInPlace)
    ->ArgNames({"points", "sorted"})
    ->ArgsProduct({{10000, 100000}, {1}})
    ->Args({10000, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
