// The interpolation plug-in's methods: prepare and 1 000 000 evaluations over
// 10 000 and 100 000 scattered points.  NN2D runs beside CGAL's nearest-vertex
// query of a Delaunay triangulation of the same points (its construction
// counted like our prepare); InvDistSq sums every point for every position
// and is measured on 10 000 positions, in point terms a second.
#include <benchmark/benchmark.h>

#if VELMO_BENCH_WITH_CGAL
#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#endif

#include <cstdint>
#include <random>
#include <vector>

#include "plugins/kdxinterp/AInvDistSq.h"
#include "plugins/kdxinterp/ANearestNeighbour.h"
#include "plugins/kdxinterp/AScannNetwork.h"

namespace {

constexpr int kPositions = 1000000;
constexpr int kInvDistSqPositions = 10000;
constexpr double kExtent = 1000.0;

struct Data {
    std::vector<double> x, y, v;
    std::vector<double> qx, qy;
};

// The points uniform over the square, valued 1 to 24; the positions over the
// square and a margin of a tenth around it.
const Data& DataOf(int n) {
    static std::vector<std::pair<int, Data>> made;
    for (const auto& [count, data] : made) {
        if (count == n) return data;
    }
    Data d;
    std::mt19937_64 engine(static_cast<std::uint64_t>(n));
    std::uniform_real_distribution<double> inside(0.0, kExtent);
    std::uniform_real_distribution<double> around(-0.1 * kExtent, 1.1 * kExtent);
    for (int i = 0; i < n; ++i) {
        d.x.push_back(inside(engine));
        d.y.push_back(inside(engine));
        d.v.push_back(1 + i % 24);
    }
    for (int i = 0; i < kPositions; ++i) {
        d.qx.push_back(around(engine));
        d.qy.push_back(around(engine));
    }
    made.emplace_back(n, std::move(d));
    return made.back().second;
}

template <typename Method>
void RunMethod(benchmark::State& state, int positions) {
    const int n = static_cast<int>(state.range(0));
    const Data& d = DataOf(n);
    double sum = 0.0;
    for (auto _ : state) {
        const Method method(n, d.x.data(), d.y.data(), d.v.data());
        for (int i = 0; i < positions; ++i) {
            sum += method.Evaluate(d.qx[static_cast<std::size_t>(i)], d.qy[static_cast<std::size_t>(i)]);
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * positions);
}

void BM_NN2D(benchmark::State& state) { RunMethod<kdx::ANearestNeighbour>(state, kPositions); }
void BM_SCANN2D(benchmark::State& state) { RunMethod<kdx::AScannNetwork>(state, kPositions); }

void BM_InvDistSq(benchmark::State& state) {
    RunMethod<kdx::AInvDistSq>(state, kInvDistSqPositions);
    state.counters["point_terms"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kInvDistSqPositions * static_cast<double>(state.range(0)),
        benchmark::Counter::kIsRate);
}

// The SCANN2D network alone, at 100 000 points: every unit's nearest other
// point comes from the index, not from a search of all pairs.
void BM_SCANN2DPrepare(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const Data& d = DataOf(n);
    for (auto _ : state) {
        const kdx::AScannNetwork network(n, d.x.data(), d.y.data(), d.v.data());
        benchmark::DoNotOptimize(network.UnitCount());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

BENCHMARK(BM_NN2D)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SCANN2D)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SCANN2DPrepare)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InvDistSq)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

#if VELMO_BENCH_WITH_CGAL
using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Delaunay = CGAL::Delaunay_triangulation_2<Kernel>;

void BM_CGAL_NearestVertex(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const Data& d = DataOf(n);
    std::vector<Kernel::Point_2> points;
    for (int i = 0; i < n; ++i) points.emplace_back(d.x[static_cast<std::size_t>(i)], d.y[static_cast<std::size_t>(i)]);
    double sum = 0.0;
    for (auto _ : state) {
        Delaunay triangulation(points.begin(), points.end());
        for (int i = 0; i < kPositions; ++i) {
            const auto k = static_cast<std::size_t>(i);
            sum += triangulation.nearest_vertex(Kernel::Point_2(d.qx[k], d.qy[k]))->point().x();
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kPositions);
}
BENCHMARK(BM_CGAL_NearestVertex)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
