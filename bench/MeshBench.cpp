// The abstract mesh's whole-mesh operations over the tests' concrete mesh:
// jittered grids of triangles with random diagonals, and for renumbering the
// Delaunay triangulation of random points in their random order.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/APolygon.h"
#include "geometry/MeshRenumbering.h"
#include "tests/support/TestMesh.h"

namespace {

using testmesh::Mesh;

// A grid of about n nodes.
std::unique_ptr<Mesh> Grid(std::int64_t n) {
    auto mesh = std::make_unique<Mesh>();
    // The side counts cells, one fewer than the nodes along it, and rounding makes n approximate:
    // 100000 gives 316 - 1 = 315 cells, so 316 * 316 = 99856 nodes.
    const int side = static_cast<int>(std::lround(std::sqrt(static_cast<double>(n)))) - 1;
    testmesh::BuildTriangleGrid(*mesh, side, side, testmesh::Diagonals::kRandom, 0.2, 7);
    return mesh;
}

void Bandwidth(benchmark::State& state) {
    const auto mesh = Grid(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(mesh->Bandwidth(false));
    // Reports the nodes really built, since the grid rounds the requested number.
    state.counters["nodes"] = mesh->NodeCount();
}

void SmoothAll(benchmark::State& state) {
    const auto mesh = Grid(state.range(0));
    // The iterations share one mesh, so each pass after the first starts from the positions the
    // previous one left.
    for (auto _ : state) mesh->SmoothAll();
    state.counters["nodes"] = mesh->NodeCount();
}

void ImproveTriangles(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        // The call changes the mesh, so each iteration needs a fresh grid, built while the clock
        // is stopped.
        auto mesh = Grid(state.range(0));
        state.ResumeTiming();
        benchmark::DoNotOptimize(mesh->ImproveTriangles());
        state.PauseTiming();
        // Frees the mesh before the clock restarts; left to the end of the scope, its destruction
        // would be timed.
        mesh.reset();
        state.ResumeTiming();
    }
}

void BuildCellPolygons(benchmark::State& state) {
    const auto mesh = Grid(state.range(0));
    APolygon cell;
    for (auto _ : state) {
        // One polygon is reused for all nodes, so an iteration times the whole sweep; the count
        // read afterwards is that of the last node's cell.
        for (std::int32_t i = 0; i < mesh->NodeCount(); ++i) mesh->GetNode(i)->BuildCellPolygon(cell);
        benchmark::DoNotOptimize(cell.VertexCount());
    }
}

// The fixed last argument gives the bandwidth benchmarks the same mesh for the same n, which keeps
// their times comparable.
std::unique_ptr<Mesh> RandomlyNumbered(std::int64_t n) {
    auto mesh = std::make_unique<Mesh>();
    testmesh::BuildDelaunayMesh(*mesh, static_cast<std::int32_t>(n), 11);
    return mesh;
}

void OptimizeBandwidth(benchmark::State& state) {
    const auto mesh = RandomlyNumbered(state.range(0));
    AMeshNumbering numbering;
    for (auto _ : state) mesh->OptimizeBandwidth(numbering, false);
    state.counters["before"] = mesh->Bandwidth(false);
}

// The same search as one plain run per start on one thread, for the ratio.
void OptimizeBandwidthPlainLoop(benchmark::State& state) {
    const auto mesh = RandomlyNumbered(state.range(0));
    AMeshAdjacency adjacency;
    BuildMeshAdjacency(*mesh, false, adjacency);
    const std::int32_t n = adjacency.NodeCount();
    std::vector<std::int32_t> numbering(static_cast<std::size_t>(n));
    for (auto _ : state) {
        // Starts from the limit that the one-thread benchmark hands to FindBestStart, twice the
        // current bandwidth; it remains the result if no start does better.
        std::int32_t best = 2 * mesh->Bandwidth(false);
        for (std::int32_t start = 0; start < n; ++start) {
            std::int32_t bandwidth = 0;
            // Every run overwrites the same numbering array, as only the bandwidth is compared.
            NumberBreadthFirst(adjacency, start, bandwidth, numbering.data());
            best = std::min(best, bandwidth);
        }
        benchmark::DoNotOptimize(best);
    }
}

void OptimizeBandwidthOneThread(benchmark::State& state) {
    const auto mesh = RandomlyNumbered(state.range(0));
    AMeshAdjacency adjacency;
    BuildMeshAdjacency(*mesh, false, adjacency);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            FindBestStart(adjacency, 2 * mesh->Bandwidth(false), 1, [](std::int32_t) {}));
    }
}

}  // namespace

BENCHMARK(Bandwidth)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(SmoothAll)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
// The iteration count is fixed because paused time does not count towards the library's minimum
// running time, and the untimed grid building would be repeated many times.
BENCHMARK(ImproveTriangles)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BuildCellPolygons)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(OptimizeBandwidth)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(OptimizeBandwidthOneThread)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
// Runs at the smaller size only: ten times the nodes means ten times the starts, each over a graph
// ten times larger, so about 100 times the work.
BENCHMARK(OptimizeBandwidthPlainLoop)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
