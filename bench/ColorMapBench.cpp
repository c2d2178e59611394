// The colour map at scale: Compute (the source's topology, one evaluation
// of the parameter per node, the classes of the triangles) beside the bare
// evaluation of the same parameter at the same nodes, and a full redraw of
// the chart, over meshes of about 100 000 and 1 000 000 triangles.
#include "bench/HeadlessProject.h"
#include "bench/TriangleLattice.h"
#include "document/layers/ALayerManager.h"
#include "document/layers/AScaleManager.h"
#include "document/project/AMeshDocument.h"
#include "expression/AExpression.h"
#include "framework/base/ADataHandlerManager.h"
#include "kit/res/res.h"
#include "kit/testing/testing.h"
#include "meshlayers/AMeshLayer.h"
#include "overlays/AColorMapOverlay.h"
#include "overlays/AOverlayKindRegistry.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

struct ColorMapProject {
    // About `triangles` triangles over a square of unit cells, a node
    // parameter without constants (X() * Y() + X()), and a colour map of
    // it on a picture layer, over the whole drawing.
    explicit ColorMapProject(std::int32_t triangles) {
        benchsupport::OpenHeadlessResources();
        document = std::make_unique<AMeshDocument>();
        document->InitDocument(nullptr, nullptr, nullptr);
        document->SetUpNewDocument(0);
        side = static_cast<std::int32_t>(std::ceil(std::sqrt(triangles / 2.0)));
        static_cast<AScaleManager*>(document->GetScaleManager())->SetDrawingArea(ARealRect(0, 0, side, side));
        ALayerManager* layers = document->GetLayerManager();
        mesh = static_cast<AMeshLayer*>(layers->AddLayer("Big", "Mesh", nullptr));
        benchsupport::FillTriangleLattice(mesh->GetGraphicMesh(), side);
        mesh->GetLayerInfo().GetParameterList().DeleteAll();
        ADataHandler* real = ADataHandlerManager::FindByName("Real");
        auto* expression = new AExpression(mesh, real);
        expression->SetText("X() * Y() + X()");
        mesh->AddParameter(ALayer::kNodeParameters, "Head", "", real, expression);
        host = layers->AddLayer("Charts", "Maps", nullptr);
        overlay.reset(static_cast<AColorMapOverlay*>(NewOverlayOfKind(AColorMapOverlay::kKindName, host)));
        overlay->SetValueName("Head");
        overlay->SetSourceLayerName("Big");
        overlay->SetOverlaySourceData(1);
        overlay->SetShowLegend(0);
        overlay->SetDrawAxes(0);
        overlay->SetShowHeadTitle(0);
    }
    ~ColorMapProject() {
        overlay.reset();
        document.reset();
        kit::res::CloseAllLibraries();
    }

    std::unique_ptr<AMeshDocument> document;
    AMeshLayer* mesh = nullptr;
    ALayer* host = nullptr;
    std::unique_ptr<AColorMapOverlay> overlay;
    std::int32_t side = 0;
};

// Args: triangles.
void BM_ColorMapCompute(benchmark::State& state) {
    ColorMapProject project(static_cast<std::int32_t>(state.range(0)));
    for (auto _ : state) project.overlay->Compute(project.host, 1, nullptr);
    state.counters["triangles"] = project.overlay->CountCells();
}
BENCHMARK(BM_ColorMapCompute)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The bare evaluation that Compute makes: the parameter at every node.
void BM_ColorMapBareValues(benchmark::State& state) {
    ColorMapProject project(static_cast<std::int32_t>(state.range(0)));
    ARealBlock xs;
    ARealBlock ys;
    project.mesh->BuildTopology(xs, ys, nullptr);
    const std::vector<double> x(xs.begin(), xs.end());
    const std::vector<double> y(ys.begin(), ys.end());
    std::vector<double> values;
    for (auto _ : state) {
        project.mesh->GetParameterValuesAt("Head", x, y, values);
        benchmark::DoNotOptimize(values.data());
    }
    state.counters["nodes"] = static_cast<double>(values.size());
}
BENCHMARK(BM_ColorMapBareValues)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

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
