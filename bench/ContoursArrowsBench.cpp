// The contour map and the arrow field at scale.  Contours over a mesh of
// about 1 000 000 triangles at 20 and 100 levels, linear and Algorithm 626
// (the layer's triangles): Compute (the source's topology, one evaluation
// per node, the contouring, the extent and the layout) beside its parts
// alone, the bare evaluation and the bare contouring of the same topology
// at the same levels; and a full redraw.  Arrows at about 1 000 000 points:
// Compute (two evaluations, the factor, the layout) and a full redraw.
#include "bench/MeshChartProject.h"
#include "geometry/ComputeAlgorithm626Contours.h"
#include "geometry/ComputeLinearContours.h"
#include "geometry/ContourSourceTopology.h"
#include "overlays/AArrowsOverlay.h"
#include "overlays/AContoursOverlay.h"
#include "overlays/AOverlayKindRegistry.h"
#include "tests/support/ContourLevels.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr std::int32_t kMillionTriangles = 1000000;
constexpr const char* kField = "SIN(X() / 60) * COS(Y() / 50) + X() / 700";

enum Algorithm : std::int64_t { kLinear = 0, kSmooth = 1 };

struct ContoursProject {
    // The field's range split into `levels` levels.
    ContoursProject(std::int32_t levels, std::int64_t algorithm) : base(kMillionTriangles, {{"Head", kField}}) {
        contours.reset(static_cast<AContoursOverlay*>(NewOverlayOfKind(AContoursOverlay::kKindName, base.host)));
        contours->SetValueParameter("Head");
        contours->SetSourceLayerName("Big");
        contours->SetOverlaySourceData(1);
        contours->SetShowLegend(0);
        contours->SetDrawAxes(0);
        contours->SetShowHeadTitle(0);
        contours->SetAlgorithm(algorithm == kLinear ? AContoursOverlay::kLinear : AContoursOverlay::kLayerTriangulation);
        // The range first, from automatic levels.
        contours->SetAutoCalc(true);
        contours->Compute(base.host, 1, nullptr);
        contours->SetAutoCalc(false);
        contours->SetDelta((contours->GetMaximum() - contours->GetMinimum()) / (levels - 1));
    }
    ~ContoursProject() { contours.reset(); }

    benchsupport::MeshChartProject base;
    std::unique_ptr<AContoursOverlay> contours;
};

std::size_t PointCount(const AContoursOverlay& contours) {
    std::size_t n = 0;
    for (const auto& level : contours.GetLevels()) {
        for (const auto& line : level) n += static_cast<std::size_t>(line.Count());
    }
    return n;
}

// Args: levels, algorithm.
void BM_ContoursCompute(benchmark::State& state) {
    ContoursProject project(static_cast<std::int32_t>(state.range(0)), state.range(1));
    for (auto _ : state) project.contours->Compute(project.base.host, 1, nullptr);
    state.counters["nodes"] = project.contours->GetSourceX().Count();
    state.counters["points"] = static_cast<double>(PointCount(*project.contours));
}
BENCHMARK(BM_ContoursCompute)
    ->Args({20, kLinear})
    ->Args({100, kLinear})
    ->Args({20, kSmooth})
    ->Args({100, kSmooth})
    ->Unit(benchmark::kMillisecond);

// The evaluation alone: the parameter at every node.
void BM_ContoursBareValues(benchmark::State& state) {
    ContoursProject project(20, kLinear);
    const std::vector<double> x(project.contours->GetSourceX().begin(), project.contours->GetSourceX().end());
    const std::vector<double> y(project.contours->GetSourceY().begin(), project.contours->GetSourceY().end());
    std::vector<double> values;
    for (auto _ : state) {
        project.base.mesh->GetParameterValuesAt("Head", x, y, values);
        benchmark::DoNotOptimize(values.data());
    }
    state.counters["nodes"] = static_cast<double>(values.size());
}
BENCHMARK(BM_ContoursBareValues)->Unit(benchmark::kMillisecond);

// The source's topology alone, as Compute rebuilds it: the mesh layer's
// nodes and triangles into its topology handler.
void BM_ContoursSourceTopology(benchmark::State& state) {
    ContoursProject project(20, kLinear);
    ARealBlock xs;
    ARealBlock ys;
    for (auto _ : state) project.base.mesh->BuildTopology(xs, ys, nullptr);
    state.counters["nodes"] = xs.Count();
}
BENCHMARK(BM_ContoursSourceTopology)->Unit(benchmark::kMillisecond);

// The contouring alone, on the topology and levels that Compute uses.
void BM_ContoursBareDriver(benchmark::State& state) {
    ContoursProject project(static_cast<std::int32_t>(state.range(0)), state.range(1));
    AContoursOverlay& contours = *project.contours;
    contours.Compute(project.base.host, 1, nullptr);
    const double upper = contours.GetMaximum() + 1e-6 * contours.GetDelta();
    const testsupport::AcceptAllValues all;
    ContourSourceTopology = project.base.mesh->GetTopologyHandler();
    for (auto _ : state) {
        APtrBlock levels;
        if (state.range(1) == kLinear) {
            ComputeLinearContours(contours.GetMinimum(), upper, contours.GetDelta(), levels, all, nullptr);
        } else {
            ComputeAlgorithm626Contours(contours.GetMinimum(), upper, contours.GetDelta(), levels, 1, all, nullptr);
        }
        DeleteContourLevels(levels);
    }
    ContourSourceTopology = nullptr;
}
BENCHMARK(BM_ContoursBareDriver)
    ->Args({20, kLinear})
    ->Args({100, kLinear})
    ->Args({20, kSmooth})
    ->Args({100, kSmooth})
    ->Unit(benchmark::kMillisecond);

// A full redraw: every line in the update rectangle.
void BM_ContoursRedraw(benchmark::State& state) {
    ContoursProject project(static_cast<std::int32_t>(state.range(0)), kLinear);
    project.contours->Compute(project.base.host, 1, nullptr);
    const ALocalRect everything{-1000000, -1000000, 2000000, 2000000};
    for (auto _ : state) project.contours->Draw(project.base.host, everything, 0, 0);
    state.counters["points"] = static_cast<double>(PointCount(*project.contours));
}
BENCHMARK(BM_ContoursRedraw)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond);

struct ArrowsProject {
    // About a million nodes, each an arrow of the field's gradient.
    ArrowsProject()
        : base(2 * kMillionTriangles, {{"VX", "COS(X() / 60) * COS(Y() / 50)"}, {"VY", "SIN(X() / 60) * SIN(Y() / 50)"}}) {
        arrows.reset(static_cast<AArrowsOverlay*>(NewOverlayOfKind(AArrowsOverlay::kKindName, base.host)));
        arrows->SetSourceLayerName("Big");
        arrows->SetXValueName("VX");
        arrows->SetYValueName("VY");
        arrows->SetColorByLength(true);
        arrows->SetOverlaySourceData(1);
        arrows->SetShowLegend(0);
        arrows->SetDrawAxes(0);
        arrows->SetShowHeadTitle(0);
    }
    ~ArrowsProject() { arrows.reset(); }

    benchsupport::MeshChartProject base;
    std::unique_ptr<AArrowsOverlay> arrows;
};

void BM_ArrowsCompute(benchmark::State& state) {
    ArrowsProject project;
    for (auto _ : state) project.arrows->Compute(project.base.host, 0, nullptr);
    state.counters["arrows"] = static_cast<double>(project.arrows->GetScreenBases().size());
}
BENCHMARK(BM_ArrowsCompute)->Unit(benchmark::kMillisecond);

void BM_ArrowsRedraw(benchmark::State& state) {
    ArrowsProject project;
    project.arrows->Compute(project.base.host, 0, nullptr);
    const ALocalRect everything{-1000000, -1000000, 2000000, 2000000};
    for (auto _ : state) project.arrows->Draw(project.base.host, everything, 0, 0);
    state.counters["arrows"] = static_cast<double>(project.arrows->GetScreenBases().size());
}
BENCHMARK(BM_ArrowsRedraw)->Unit(benchmark::kMillisecond);

}  // namespace
