// The search of a large mesh: one element-parameter criterion and a name
// test over every element, beside the bare evaluation of the same parameter
// at the same elements.  The goal is a search within 1.5 times the bare
// evaluation; the ratio is reported as a counter of the search.
#include "bench/HeadlessProject.h"
#include "bench/TriangleLattice.h"
#include "dialogs/ADialogServices.h"
#include "dialogs/ASearchCommand.h"
#include "document/layers/AParameterRequest.h"
#include "document/project/XDialogServices.h"
#include "expression/AEvaluateContext.h"
#include "expression/AExpression.h"
#include "framework/base/ADataHandlerManager.h"
#include "meshlayers/AGraphicMesh.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr std::int32_t kElementParameters = 32;

struct SearchProject {
    explicit SearchProject(std::int32_t triangles) {
        document = benchsupport::NewHeadlessProject();
        ADialogServices::InstallOnce();
        layer = dynamic_cast<AMeshLayer*>(document->GetLayerManager()->AddLayer("Big", "Mesh", nullptr));
        side = static_cast<std::int32_t>(std::ceil(std::sqrt(triangles / 2.0)));
        AGraphicMesh& mesh = layer->GetGraphicMesh();
        const benchsupport::TriangleLattice lattice = benchsupport::FillTriangleLattice(mesh, side);
        // Every third cell's first triangle is an "Old well".
        for (std::size_t k = 0; k < lattice.elements.size(); k += 2)
            lattice.elements[k]->SetIconName((k + 2) % 3 == 0 ? "Old well" : "Field");
        ADataHandler* real = ADataHandlerManager::FindByName("Real");
        parameter = new AExpression(layer, real);
        layer->AddParameter(kElementParameters, "P", "", real, parameter);
        parameter->SetText("X() + Y()");
        mesh.SyncOverrideTables(*layer, layer->GetLayerInfo().GetParameterList(), {});
    }
    ~SearchProject() {
        document.reset();
        kit::res::CloseAllLibraries();
    }

    // The bare evaluation of the parameter at every element, in seconds.
    double Evaluate() {
        const auto start = std::chrono::steady_clock::now();
        AGraphicMesh& mesh = layer->GetGraphicMesh();
        AEvaluateContext context(layer->GetEvaluateContext());
        mesh.ElementOverridesInto(context);
        double sum = 0.0;
        for (std::int32_t i = 0; i < mesh.ElementCount(); ++i) {
            mesh.PlaceOn(context, mesh.GetElementHandle(i));
            GeneralValue value;
            context.Evaluate(value, parameter);
            sum += value.RealValue();
        }
        benchmark::DoNotOptimize(sum);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    // A search of the elements whose name test and criterion on P are
    // set by `set`.
    template <class Set>
    std::unique_ptr<ASearchCommand> Search(Set set) {
        std::unique_ptr<ASearchCommand> command(
            dynamic_cast<ASearchCommand*>(XDialogServices::MakeSearchCommand(layer, &layer->GetGraphicMesh(), 1)));
        ASearchRequest& request = command->GetRequest();
        request.searchFor = 0;
        request.paramKinds = 48;
        request.name = 1;
        AParameterRequest& criterion = request.Criterion(0);
        criterion.enabled = 1;
        criterion.paramName = "P";
        set(request, criterion);
        return command;
    }

    std::unique_ptr<AMeshDocument> document;
    AMeshLayer* layer = nullptr;
    AExpression* parameter = nullptr;
    std::int32_t side = 0;
};

void BM_EvaluateElements(benchmark::State& state) {
    SearchProject project(static_cast<std::int32_t>(state.range(0)));
    for (auto _ : state) project.Evaluate();
    state.SetItemsProcessed(state.iterations() * project.layer->GetGraphicMesh().ElementCount());
}
BENCHMARK(BM_EvaluateElements)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

// A criterion on P and a name test that every element passes, so that the
// parameter is evaluated everywhere as in the bare loop.
void BM_SearchElements(benchmark::State& state) {
    SearchProject project(static_cast<std::int32_t>(state.range(0)));
    double searched = 0.0;
    double bare = 0.0;
    for (auto _ : state) {
        auto command = project.Search([&](ASearchRequest& request, AParameterRequest& criterion) {
            request.nameMatch = 0;
            request.namePattern = "";
            criterion.fromText = "0";
            criterion.toText = std::to_string(project.side);
        });
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(command->Search());
        searched += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        bare += project.Evaluate();
        state.ResumeTiming();
    }
    state.counters["ratio_to_bare"] = searched / bare;
    state.SetItemsProcessed(state.iterations() * project.layer->GetGraphicMesh().ElementCount());
}
BENCHMARK(BM_SearchElements)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

// A name test that passes a third of the elements: the others are never
// evaluated.
void BM_SearchCheapTestsFirst(benchmark::State& state) {
    SearchProject project(static_cast<std::int32_t>(state.range(0)));
    for (auto _ : state) {
        auto command = project.Search([](ASearchRequest& request, AParameterRequest& criterion) {
            request.nameMatch = 3;
            request.namePattern = "WELL";
            criterion.rangeType = 3;
            criterion.fromText = "0";
        });
        benchmark::DoNotOptimize(command->Search());
    }
    state.SetItemsProcessed(state.iterations() * project.layer->GetGraphicMesh().ElementCount());
}
BENCHMARK(BM_SearchCheapTestsFirst)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
