// The colour map at scale: Compute (the source's topology, one evaluation
// of the parameter per node, the classes of the triangles) beside the bare
// evaluation of the same parameter at the same nodes, and a full redraw of
// the chart, over meshes of about 100 000 and 1 000 000 triangles.
#include "bench/MeshChartProject.h"
#include "overlays/AColorMapOverlay.h"
#include "overlays/AOverlayKindRegistry.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <memory>
#include <vector>

namespace {

struct ColorMapProject {
    // About `triangles` triangles, a node parameter without constants
    // (X() * Y() + X()), and a colour map of it on the picture layer, over
    // the whole drawing.
    explicit ColorMapProject(std::int32_t triangles) : base(triangles, {{"Head", "X() * Y() + X()"}}) {
        mesh = base.mesh;
        host = base.host;
        overlay.reset(static_cast<AColorMapOverlay*>(NewOverlayOfKind(AColorMapOverlay::kKindName, host)));
        overlay->SetValueName("Head");
        overlay->SetSourceLayerName("Big");
        overlay->SetOverlaySourceData(1);
        overlay->SetShowLegend(0);
        overlay->SetDrawAxes(0);
        overlay->SetShowHeadTitle(0);
    }
    ~ColorMapProject() { overlay.reset(); }

    benchsupport::MeshChartProject base;
    AMeshLayer* mesh = nullptr;
    ALayer* host = nullptr;
    std::unique_ptr<AColorMapOverlay> overlay;
};

// Args: triangles.
void BM_ColorMapCompute(benchmark::State& state) {
    ColorMapProject project(static_cast<std::int32_t>(state.range(0)));
    for (auto _ : state) project.overlay->Compute(project.host, 1, nullptr);
    state.counters["triangles"] = project.overlay->CountCells();
}
BENCHMARK(BM_ColorMapCompute)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The positions of the mesh's nodes in the order of its contouring topology.
void NodePositions(ColorMapProject& project, std::vector<double>& x, std::vector<double>& y) {
    ARealBlock xs;
    ARealBlock ys;
    project.mesh->BuildTopology(xs, ys, nullptr);
    x.assign(xs.begin(), xs.end());
    y.assign(ys.begin(), ys.end());
}

// The bare evaluation that Compute makes: the parameter at every node.
void BM_ColorMapBareValues(benchmark::State& state) {
    ColorMapProject project(static_cast<std::int32_t>(state.range(0)));
    std::vector<double> x;
    std::vector<double> y;
    NodePositions(project, x, y);
    std::vector<double> values;
    for (auto _ : state) {
        project.mesh->GetParameterValuesAt("Head", x, y, values);
        benchmark::DoNotOptimize(values.data());
    }
    state.counters["nodes"] = static_cast<double>(values.size());
}
BENCHMARK(BM_ColorMapBareValues)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The limit of the bare evaluation: the same formula written as a plain loop
// over the nodes' positions, into the same array.
void BM_PlainLoopValues(benchmark::State& state) {
    ColorMapProject project(static_cast<std::int32_t>(state.range(0)));
    std::vector<double> x;
    std::vector<double> y;
    NodePositions(project, x, y);
    std::vector<double> values;
    for (auto _ : state) {
        values.resize(x.size());
        for (std::size_t i = 0; i < x.size(); ++i) values[i] = x[i] * y[i] + x[i];
        benchmark::DoNotOptimize(values.data());
    }
    state.counters["nodes"] = static_cast<double>(values.size());
}
BENCHMARK(BM_PlainLoopValues)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// A full redraw: every triangle in the update rectangle.
void BM_ColorMapRedraw(benchmark::State& state) {
    ColorMapProject project(static_cast<std::int32_t>(state.range(0)));
    project.overlay->Compute(project.host, 1, nullptr);
    const ALocalRect everything{-1000000, -1000000, 2000000, 2000000};
    for (auto _ : state) project.overlay->Draw(project.host, everything, 0, 0);
    state.counters["triangles"] = project.overlay->CountCells();
}
BENCHMARK(BM_ColorMapRedraw)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
