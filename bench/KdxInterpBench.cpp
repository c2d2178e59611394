// The interpolation plug-in's methods: prepare and 1 000 000 evaluations over
// 10 000 and 100 000 scattered points.  NN2D runs beside CGAL's k-d tree
// answering the same nearest-point queries (the structure CGAL offers for
// queries at random positions; its construction counted like our prepare,
// and the value of the point found read as ours is); InvDistSq sums every
// point for every position and is measured on 10 000 positions, in point
// terms a second.
#include <benchmark/benchmark.h>

#if VELMO_BENCH_WITH_CGAL
#include <CGAL/Orthogonal_k_neighbor_search.h>
#include <CGAL/Search_traits_2.h>
#include <CGAL/Search_traits_adapter.h>
#include <CGAL/Simple_cartesian.h>
#include <CGAL/property_map.h>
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
// A k-d tree over the points' indices (their positions through a property
// map), as CGAL's spatial searching is used for nearest points at random
// positions.
using Kernel = CGAL::Simple_cartesian<double>;
using Point = Kernel::Point_2;
using PointMap = CGAL::Pointer_property_map<Point>::type;
using Traits = CGAL::Search_traits_adapter<std::size_t, PointMap, CGAL::Search_traits_2<Kernel>>;
using NearestSearch = CGAL::Orthogonal_k_neighbor_search<Traits>;
using Tree = NearestSearch::Tree;
using Distance = NearestSearch::Distance;

void BM_CGAL_KdTreeNearest(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const Data& d = DataOf(n);
    std::vector<Point> points;
    for (int i = 0; i < n; ++i) points.emplace_back(d.x[static_cast<std::size_t>(i)], d.y[static_cast<std::size_t>(i)]);
    const PointMap map = CGAL::make_property_map(points);
    std::vector<std::size_t> indices(points.size());
    for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = i;
    double sum = 0.0;
    for (auto _ : state) {
        Tree tree(indices.begin(), indices.end(), Tree::Splitter(), Traits(map));
        tree.build();
        const Distance distance(map);
        for (int i = 0; i < kPositions; ++i) {
            const auto k = static_cast<std::size_t>(i);
            const NearestSearch search(tree, Point(d.qx[k], d.qy[k]), 1, 0.0, true, distance);
            sum += d.v[search.begin()->first];
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kPositions);
}
BENCHMARK(BM_CGAL_KdTreeNearest)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
