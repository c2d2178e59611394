// A mesh layer at scale: drawing a jittered triangle mesh into the kit's
// Cairo surface, plain and coloured by X()+Y(); clearing a tenth of the
// elements; and checking the drag of a selected block of nodes, whose cost
// follows the block, not the mesh.
#include "bench/HeadlessProject.h"
#include "bench/TriangleLattice.h"
#include "document/layers/ADragSelectInfo.h"
#include "document/layers/ALayerManager.h"
#include "document/layers/APreferences.h"
#include "document/layers/AScaleManager.h"
#include "document/layers/LayerTypeRegistry.h"
#include "document/project/AMeshDocument.h"
#include "expression/AExpression.h"
#include "framework/base/ADataHandlerManager.h"
#include "kit/core/err.h"
#include "kit/res/res.h"
#include "kit/testing/testing.h"
#include "meshlayers/AMeshLayer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

namespace {

// A mesh layer coloured by its first parameter whenever it has one.
class BenchMeshLayer : public AMeshLayer {
public:
    using AMeshLayer::AMeshLayer;
    std::int32_t IsColoredByParameter() const override {
        return colours && GetLayerDocument() != nullptr && GetLayerDocument()->ColorDrawingFlag() != 0 ? 1 : 0;
    }
    bool colours = false;
};

ALayer* MakeBenchLayer(ACommandHandler* handler, ALayer* parent, const std::string& type, ALayerManager* manager) {
    return new BenchMeshLayer(handler, parent, {}, type, manager);
}

struct MeshProject {
    // About `triangles` triangles over a square of cells, interior nodes
    // jittered by up to 0.3 of a cell; the drawing shows them all, or (for
    // drags of a pixel a small part of a cell) 14 x 12 cells.
    explicit MeshProject(std::int32_t triangles, bool showAll = true) {
        benchsupport::OpenHeadlessResources();
        static ALayerTypeInfo type{.factory = &MakeBenchLayer, .displayName = "Bench Mesh"};
        RegisterLayerType("BenchMesh", &type);
        document = std::make_unique<AMeshDocument>();
        document->InitDocument(nullptr, nullptr, nullptr);
        document->SetUpNewDocument(0);
        side = static_cast<std::int32_t>(std::ceil(std::sqrt(triangles / 2.0)));
        static_cast<AScaleManager*>(document->GetScaleManager())
            ->SetDrawingArea(showAll ? ARealRect(0, 0, side, side) : ARealRect(0, 0, 14, 12));
        layer = static_cast<BenchMeshLayer*>(document->GetLayerManager()->AddLayer("Big", "BenchMesh", nullptr));
        document->GetLayerManager()->SetCurrentLayer(layer);
        std::mt19937 random(7);
        std::uniform_real_distribution<double> jitter(-0.3, 0.3);
        const auto place = [&](std::int32_t r, std::int32_t c) {
            const bool inner = r > 0 && c > 0 && r < side && c < side;
            const double x = c + (inner ? jitter(random) : 0.0);
            const double y = r + (inner ? jitter(random) : 0.0);
            return ARealPoint(x, y);
        };
        AGraphicMesh& mesh = layer->GetGraphicMesh();
        lattice = benchsupport::FillTriangleLattice(mesh, side, place);
        benchmark::DoNotOptimize(mesh.FindElement(1));
    }
    ~MeshProject() {
        document.reset();
        kit::res::CloseAllLibraries();
    }
    AGraphicNode* At(std::int32_t r, std::int32_t c) const { return lattice.At(r, c); }
    void ColourByXPlusY() {
        ADataHandler* real = ADataHandlerManager::FindByName("Real");
        auto* expression = new AExpression();
        expression->SetText("X()+Y()");
        layer->AddParameter(ALayer::kLayerParameters, "P", "", real, expression);
        layer->BindParameterList();
        layer->InitColoringParameter(ALayer::kFirstParameter);
        layer->SetColorRange(0.0, 2.0 * side);
        layer->colours = true;
    }

    std::unique_ptr<AMeshDocument> document;
    BenchMeshLayer* layer = nullptr;
    std::int32_t side = 0;
    benchsupport::TriangleLattice lattice;
};

// Args: triangles, coloured.
void BM_DrawMesh(benchmark::State& state) {
    MeshProject project(static_cast<std::int32_t>(state.range(0)));
    if (state.range(1) != 0) project.ColourByXPlusY();
    AMeshLayer& layer = *project.layer;
    // Every element is in the area; the port clips to its surface.
    const ALocalRect everything{-1000000, -1000000, 2000000, 2000000};
    for (auto _ : state) {
        project.document->SetColorDrawingFlag(1);
        layer.GetGraphicMesh().DrawMesh(layer, 0, everything);
    }
    state.counters["elements"] = layer.GetGraphicMesh().ElementCount();
}
BENCHMARK(BM_DrawMesh)
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Args({1000000, 0})
    ->Args({1000000, 1})
    ->Unit(benchmark::kMillisecond);

// Clears 100 000 selected elements of about 1 000 000 (the undo is not
// measured).
void BM_ClearSelected(benchmark::State& state) {
    MeshProject project(1000000);
    AGraphicMesh& mesh = project.layer->GetGraphicMesh();
    for (std::int32_t i = 0; i < 100000; ++i) mesh.GetElementHandle(i * 10)->Select(project.layer);
    for (auto _ : state) {
        ADragSelectInfo* record = mesh.Clear(project.layer, nullptr);
        state.PauseTiming();
        mesh.UndoClear(project.layer, record);
        delete record;
        state.ResumeTiming();
    }
    state.counters["elements"] = mesh.ElementCount();
}
BENCHMARK(BM_ClearSelected)->Unit(benchmark::kMillisecond)->Iterations(5);

// Checks the drag of a selected block of 100 x 100 inner nodes by one
// pixel, in meshes of about 250 000 and 1 000 000 triangles.
void BM_ValidateBlockDrag(benchmark::State& state) {
    MeshProject project(static_cast<std::int32_t>(state.range(0)), false);
    // The jittered mesh has thin triangles of its own: the angle limits
    // let every move through, so that the whole check runs.
    project.document->GetPreferences().minAngle = 0.001;
    project.document->GetPreferences().maxAngle = 3.14;
    AGraphicMesh& mesh = project.layer->GetGraphicMesh();
    const std::int32_t first = project.side / 2 - 50;
    for (std::int32_t r = first; r < first + 100; ++r) {
        for (std::int32_t c = first; c < first + 100; ++c) project.At(r, c)->Select(project.layer);
    }
    std::unique_ptr<ADragSelectInfo> info(mesh.NewDragInfo(project.layer, 0, 0, ALocalPoint{}));
    for (auto _ : state) {
        benchmark::DoNotOptimize(mesh.AcceptMove(project.layer, info.get(), ALocalPoint{1, 0}));
    }
    state.counters["nodes"] = mesh.NodeCount();
}
BENCHMARK(BM_ValidateBlockDrag)->Arg(250000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
