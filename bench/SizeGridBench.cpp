// The mesh generator's background size grid at scale: an outline of 1 000
// or 100 000 vertices with 100 density contours and 1 000 wells, painted
// and stamped at about 1e6 and 1e7 cells with every size source on; and
// the smallest contour-to-contour clearance of the contour points, as the
// minimal size asks it, through the segment index and by the scan over
// every segment.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "geometry/APolygon.h"
#include "meshgen/AClearanceIndex.h"
#include "meshgen/AQuendAMG.h"
#include "meshgen/SizeGrid.h"
#include "tests/meshgen/GeneratorInputsFixture.h"

namespace {

constexpr double kRadius = 10000.0;

// A closed wavy ring of n vertices around (cx, cy).
APolygon Ring(double cx, double cy, double radius, int n, double wave) {
    APolygon polygon;
    for (int k = 0; k < n; ++k) {
        const double a = 2.0 * M_PI * k / n;
        const double r = radius * (1.0 + wave * std::sin(7.0 * a));
        polygon.AppendVertex({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    polygon.AppendVertex(polygon.GetVertex(0));
    return polygon;
}

struct Layout {
    explicit Layout(int outlineVertices) {
        std::mt19937 random(72);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        const APolygon outline = Ring(0, 0, kRadius, outlineVertices, 0.05);
        in.Geometry(outline);
        in.Density(outline, 100.0);
        for (int k = 0; k < 100; ++k) {
            const double a = 2.0 * M_PI * unit(random);
            const double r = 0.8 * kRadius * std::sqrt(unit(random));
            in.Density(Ring(r * std::cos(a), r * std::sin(a), 200.0 + 800.0 * unit(random), 16, 0.1),
                       10.0 + 90.0 * unit(random));
        }
        for (int k = 0; k < 1000; ++k) {
            const double a = 2.0 * M_PI * unit(random);
            const double r = 0.9 * kRadius * std::sqrt(unit(random));
            in.Well(r * std::cos(a), r * std::sin(a), 2.0 + 8.0 * unit(random));
        }
    }

    // A state read as the driver has it before the density grid, with the
    // minimal size that gives about `cells` cells.
    std::unique_ptr<AMGState> State(double cells) {
        auto s = std::make_unique<AMGState>();
        s->input = in.s.input;
        s->toLocal = in.s.toLocal;
        s->toReal = in.s.toReal;
        s->growth = in.s.growth;
        s->qualityFactor = in.s.qualityFactor;
        AQuendAMG& g = TheQuendAMG();
        g.AllocateArrays(*s);
        g.ReadGeometryContours(*s);
        g.CopyOutline(*s);
        g.OrientContours(*s);
        g.LoadWells(*s);
        // The joined boundary is the outline alone.
        for (std::int32_t k = 0; k < s->outlinePointCount; ++k) s->boundaryPoints.Append(s->outlinePoints.At<MeshPoint>(k));
        s->boundaryPointCount = s->boundaryPoints.Count();
        const double side = 2.2 * kRadius / std::sqrt(cells);
        s->minimalSize = side / 3.0;
        g.FreeContourArrays(*s);
        return s;
    }

    meshgentest::GeneratorInputs in;
};

void BM_BuildSizeGrid(benchmark::State& state) {
    Layout layout(static_cast<int>(state.range(0)));
    const double cells = static_cast<double>(state.range(1));
    const ASizeTerms terms = meshgentest::Switches(1, 1, 1, 1);
    AQuendAMG& g = TheQuendAMG();
    double built = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        auto s = layout.State(cells);
        state.ResumeTiming();
        if (g.BuildDensityGrid(*s) != 0) state.SkipWithError("density grid");
        g.ShiftToLocalOrigin(*s);
        g.FreeContourArrays(*s);
        g.ReadGeometryContoursRaw(*s);
        g.OrientContours(*s);
        g.ShiftContoursToLocalOrigin(*s);
        if (g.BuildSizeGrid(*s, terms) != 0) state.SkipWithError("size grid");
        built = static_cast<double>(s->sizeGrid.Count());
        state.PauseTiming();
        s.reset();
        state.ResumeTiming();
    }
    state.counters["cells"] = built;
}
BENCHMARK(BM_BuildSizeGrid)
    ->Args({1000, 1000000})
    ->Args({1000, 10000000})
    ->Args({100000, 1000000})
    ->Args({100000, 10000000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Contour tables of one wavy outline of n points.
std::unique_ptr<AMGState> OutlineTables(int n) {
    auto s = std::make_unique<AMGState>();
    s->contourPointCounts.New(sizeof(std::int32_t));
    const APolygon ring = Ring(0, 0, kRadius, n, 0.05);
    s->contourPointCounts.Append<std::int32_t>(ring.VertexCount());
    s->contourPoints.emplace_back();
    s->contourPoints.back().New(sizeof(MeshPoint));
    for (int k = 0; k < ring.VertexCount(); ++k) {
        s->contourPoints.back().Append(MeshPoint{ring.GetVertex(k).x, ring.GetVertex(k).y, 0.0});
    }
    s->contourCount = 1;
    return s;
}

void BM_ClearanceIndexed(benchmark::State& state) {
    const auto s = OutlineTables(static_cast<int>(state.range(0)));
    double smallest = 0.0;
    for (auto _ : state) {
        const AClearanceIndex index(*s);
        smallest = 1e300;
        for (std::int32_t d = 0; d < s->ContourPointCount(0); ++d) {
            const MeshPoint& p = s->ContourPoint(0, d);
            smallest = std::min(smallest, index.Clearance(p.x, p.y, 0, d, smallest));
        }
    }
    state.counters["minimum"] = smallest;
}
BENCHMARK(BM_ClearanceIndexed)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ClearanceScan(benchmark::State& state) {
    const auto s = OutlineTables(static_cast<int>(state.range(0)));
    AQuendAMG& g = TheQuendAMG();
    double smallest = 0.0;
    for (auto _ : state) {
        smallest = 1e300;
        for (std::int32_t d = 0; d < s->ContourPointCount(0); ++d) {
            const MeshPoint& p = s->ContourPoint(0, d);
            smallest = std::min(smallest, g.ContourPointClearance(*s, p.x, p.y, 0, d));
        }
    }
    state.counters["minimum"] = smallest;
}
BENCHMARK(BM_ClearanceScan)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
