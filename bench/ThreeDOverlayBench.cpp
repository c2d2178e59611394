// The 3D chart at scale: re-projecting and painting a surface of about
// 100 000 triangles in the quick (summed-depth) order, and the full
// painter's order (pairs related through a sweep along x) at 5 000 and
// 20 000 triangles, seen from the top (flat) and in the default oblique
// view.
#include "bench/HeadlessProject.h"
#include "document/layers/AScaleManager.h"
#include "expression/AExpression.h"
#include "framework/base/ADataHandlerManager.h"
#include "meshlayers/AGraphicTriElement.h"
#include "overlays/A3DOverlay.h"
#include "overlays/AOverlayKindRegistry.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// A surface of about `triangles` triangles over a square of unit cells,
// heights X() * Y() + X(), shown by a 3D chart over the whole drawing and
// computed once.
struct ThreeDProject {
    explicit ThreeDProject(std::int32_t triangles) {
        document = benchsupport::NewHeadlessProject();
        const auto side = static_cast<std::int32_t>(std::ceil(std::sqrt(triangles / 2.0)));
        static_cast<AScaleManager*>(document->GetScaleManager())->SetDrawingArea(ARealRect(0, 0, side, side));
        ALayerManager* layers = document->GetLayerManager();
        auto* mesh = static_cast<AMeshLayer*>(layers->AddLayer("Surface", "Mesh", nullptr));
        const std::int32_t row = side + 1;
        std::vector<AGraphicNode*> nodes(static_cast<std::size_t>(row * row));
        for (std::size_t k = 0; k < nodes.size(); ++k) {
            const auto i = static_cast<std::int32_t>(k);
            nodes[k] = new AGraphicNode(ARealPoint(i % row, i / row));
            nodes[k]->SetNumber(i + 1);
        }
        std::int32_t number = 0;
        for (std::int32_t cell = 0; cell < side * side; ++cell) {
            const auto k = static_cast<std::size_t>(cell / side * row + cell % side);
            const auto up = k + static_cast<std::size_t>(row);
            for (auto* element : {new AGraphicTriElement(nodes[k], nodes[k + 1], nodes[up]),
                                  new AGraphicTriElement(nodes[k + 1], nodes[up + 1], nodes[up])}) {
                element->SetNumber(++number);
                mesh->GetGraphicMesh().AddElement(element);
            }
        }
        mesh->GetLayerInfo().GetParameterList().DeleteAll();
        ADataHandler* real = ADataHandlerManager::FindByName("Real");
        auto* heights = new AExpression(mesh, real);
        heights->SetText("X() * Y() + X()");
        mesh->AddParameter(ALayer::kNodeParameters, "Head", "", real, heights);
        host = layers->AddLayer("Charts", "Maps", nullptr);
        overlay.reset(static_cast<A3DOverlay*>(NewOverlayOfKind(A3DOverlay::kKindName, host)));
        overlay->SetSourceLayerName("Surface");
        overlay->AddValueParameter("Head");
        overlay->SetShowLegend(0);
        overlay->SetShowHeadTitle(0);
        overlay->StoreBoundRect(ARealRect(0, 0, side, side));
        overlay->Compute(host, 0, nullptr);
    }
    ~ThreeDProject() {
        overlay.reset();
        document.reset();
        kit::res::CloseAllLibraries();
    }

    std::unique_ptr<AMeshDocument> document;
    ALayer* host = nullptr;
    std::unique_ptr<A3DOverlay> overlay;
};

// Args: triangles.  One layout (projection, shades, quick order) and
// one full redraw.
void BM_3DLayoutAndDrawQuick(benchmark::State& state) {
    ThreeDProject project(static_cast<std::int32_t>(state.range(0)));
    const ALocalRect everything{-1000000, -1000000, 2000000, 2000000};
    for (auto _ : state) {
        project.overlay->UpdateLayout(project.host, 0);
        project.overlay->Draw(project.host, everything, 0, 0);
    }
    state.counters["triangles"] = project.overlay->CountTriangles();
}
BENCHMARK(BM_3DLayoutAndDrawQuick)->Arg(100000)->Unit(benchmark::kMillisecond);

// Args: triangles, oblique (1) or from the top (0).  One layout with the
// full painter's order.
void BM_3DFullOrder(benchmark::State& state) {
    ThreeDProject project(static_cast<std::int32_t>(state.range(0)));
    project.overlay->SetQuickOrder(0);
    if (state.range(1) == 0) {
        AXformMatrix top;
        top.SetIdentity();
        project.overlay->SetViewMatrix(top);
    }
    for (auto _ : state) project.overlay->UpdateLayout(project.host, 0);
    state.counters["triangles"] = project.overlay->CountTriangles();
}
BENCHMARK(BM_3DFullOrder)
    ->Args({5000, 0})
    ->Args({5000, 1})
    ->Args({20000, 0})
    ->Args({20000, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
