// What one click of the element creation tools asks of a mesh of 1 000 000
// triangles: whether the point lies inside an element (a free point beside
// the mesh and a point inside it), whether the side to the previous point
// crosses one, and whether the new triangle overlaps one.  The goal is under
// 10 ms a click.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "geometry/ARealSegment.h"
#include "meshlayers/AGraphicMesh.h"
#include "meshlayers/AGraphicTriElement.h"

namespace {

constexpr std::int32_t kTriangles = 1000000;

struct BigMesh {
    BigMesh() {
        side = static_cast<std::int32_t>(std::ceil(std::sqrt(kTriangles / 2.0)));
        std::vector<AGraphicNode*> nodes;
        for (std::int32_t r = 0; r <= side; ++r) {
            for (std::int32_t c = 0; c <= side; ++c) nodes.push_back(new AGraphicNode(ARealPoint(c, r)));
        }
        const auto at = [&](std::int32_t r, std::int32_t c) {
            return nodes[static_cast<std::size_t>(r) * static_cast<std::size_t>(side + 1) + static_cast<std::size_t>(c)];
        };
        for (std::int32_t r = 0; r < side; ++r) {
            for (std::int32_t c = 0; c < side; ++c) {
                mesh.AddElement(new AGraphicTriElement(at(r, c), at(r, c + 1), at(r + 1, c)));
                mesh.AddElement(new AGraphicTriElement(at(r, c + 1), at(r + 1, c + 1), at(r + 1, c)));
            }
        }
    }
    AGraphicMesh mesh;
    std::int32_t side = 0;
};

BigMesh& Mesh() {
    static BigMesh big;
    return big;
}

void BM_ClickBesideTheMesh(benchmark::State& state) {
    BigMesh& big = Mesh();
    const double x = big.side + 2.0;
    const ARealPoint p1(x, 1.0), p2(x + 3.0, 1.0), p3(x, 4.0);
    AGraphicNode a(p1), b(p2), c(p3);
    AGraphicTriElement triangle(&a, &b, &c);
    for (auto _ : state) {
        benchmark::DoNotOptimize(big.mesh.IsInteriorPoint(p1));
        benchmark::DoNotOptimize(big.mesh.SegmentCrossesElements(ARealSegment(p1, p2)));
        benchmark::DoNotOptimize(big.mesh.OverlapsAnyElement(triangle));
    }
    triangle.GetElement()->DetachFromNodes();
    state.counters["elements"] = big.mesh.ElementCount();
}
BENCHMARK(BM_ClickBesideTheMesh)->Unit(benchmark::kMillisecond);

void BM_StartInsideTheMesh(benchmark::State& state) {
    BigMesh& big = Mesh();
    const ARealPoint inside(big.side / 2.0 + 0.25, big.side / 2.0 + 0.25);
    for (auto _ : state) benchmark::DoNotOptimize(big.mesh.IsInteriorPoint(inside));
}
BENCHMARK(BM_StartInsideTheMesh)->Unit(benchmark::kMillisecond);

}  // namespace
