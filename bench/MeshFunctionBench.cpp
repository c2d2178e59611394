// The node and mesh functions over jittered triangle meshes of 100 000 and
// 1 000 000 nodes: a parameter of an information layer of 1 000 contours
// integrated over every node's control area; the length along a contour of
// 10 000 vertices at every node; the number search of CalcAtNodeNumber in a
// numbering with gaps, beside a plain binary search over the same nodes;
// SumNodes(1, X()) evaluated once; and formulas of the node, element and
// contour functions at every node, element or contour, of plain reals and
// of integers.
#include "bench/HeadlessProject.h"
#include "bench/TriangleLattice.h"
#include "document/layers/ALayerManager.h"
#include "document/layers/AScaleManager.h"
#include "document/project/AMeshDocument.h"
#include "expression/AEvaluateContext.h"
#include "expression/AExpression.h"
#include "framework/base/ADataHandlerManager.h"
#include "infolayers/AContourLayer.h"
#include "infolayers/AGraphicContour.h"
#include "infolayers/AGraphicContourFamily.h"
#include "infolayers/ContourOverrideKeys.h"
#include "kit/res/res.h"
#include "kit/testing/testing.h"
#include "meshlayers/AGraphicTriElement.h"
#include "meshlayers/AMeshLayer.h"
#include "meshlayers/MeshFunctionSupport.h"
#include "meshlayers/NumberSearch.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

struct MeshProject {
    // About `count` nodes on a square of cells of side 1, interior nodes
    // jittered by up to 0.3; with gaps, the numbers step by 1 to 3.
    explicit MeshProject(std::int32_t count, bool gaps = false) {
        benchsupport::OpenHeadlessResources();
        document = std::make_unique<AMeshDocument>();
        document->InitDocument(nullptr, nullptr, nullptr);
        document->SetUpNewDocument(0);
        side = static_cast<std::int32_t>(std::ceil(std::sqrt(static_cast<double>(count)))) - 1;
        static_cast<AScaleManager*>(document->GetScaleManager())->SetDrawingArea(ARealRect(0, 0, side, side));
        layer = static_cast<AMeshLayer*>(document->GetLayerManager()->AddLayer("Big", "Mesh", nullptr));
        std::mt19937 random(7);
        std::uniform_real_distribution<double> jitter(-0.3, 0.3);
        std::uniform_int_distribution<std::int32_t> step(1, 3);
        const auto place = [&](std::int32_t r, std::int32_t c) {
            const bool inner = r > 0 && c > 0 && r < side && c < side;
            const double x = c + (inner ? jitter(random) : 0.0);
            const double y = r + (inner ? jitter(random) : 0.0);
            return ARealPoint(x, y);
        };
        const auto next = [&](std::int32_t previous) { return previous + (gaps ? step(random) : 1); };
        AGraphicMesh& mesh = layer->GetGraphicMesh();
        lattice = benchsupport::FillTriangleLattice(mesh, side, place, next);
        benchmark::DoNotOptimize(mesh.GetGraphicNode(0));
    }
    ~MeshProject() {
        document.reset();
        kit::res::CloseAllLibraries();
    }
    AGraphicNode* At(std::int32_t r, std::int32_t c) const { return lattice.At(r, c); }

    // A parameter of the layer with the expression.
    static AExpression* AddParameter(ALayer* owner, std::int32_t kind, const char* name, const char* text) {
        ADataHandler* real = ADataHandlerManager::FindByName("Real");
        auto* expression = new AExpression();
        expression->SetText(text);
        owner->AddParameter(kind, name, "", real, expression);
        owner->BindParameterList();
        return expression;
    }
    AContourLayer* InformationLayer(const char* name) {
        auto* info = static_cast<AContourLayer*>(document->GetLayerManager()->AddLayer(name, "Information", nullptr));
        info->EnsureContourFamily();
        return info;
    }
    // The node parameter's value at every node.
    double EvaluateNodes(AExpression* parameter) {
        AGraphicMesh& mesh = layer->GetGraphicMesh();
        double sum = 0.0;
        for (std::int32_t i = 0; i < mesh.NodeCount(); ++i) sum += mesh.NodeValueAt(parameter, i, document.get()).RealValue();
        return sum;
    }

    std::unique_ptr<AMeshDocument> document;
    AMeshLayer* layer = nullptr;
    std::int32_t side = 0;
    benchsupport::TriangleLattice lattice;
};

// NodeEffectiveValue(P) of every node, P of 1 000 closed contours spread
// over the mesh (about a third of its area).
void BM_NodeEffectiveValue(benchmark::State& state) {
    MeshProject project(static_cast<std::int32_t>(state.range(0)));
    AContourLayer* info = project.InformationLayer("Soil");
    MeshProject::AddParameter(info, ALayer::kLayerParameters, "P", "1");
    AGraphicContourFamily& family = info->EnsureContourFamily();
    const double size = project.side / 60.0;
    for (int k = 0; k < 1000; ++k) {
        const double x = (k % 32 + 0.25) * project.side / 32.0;
        const double y = (k / 32 + 0.25) * project.side / 32.0;
        family.AddLayerContour(
            info, family.NewContour(APolygon{{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}, {x, y}}),
            true);
    }
    AExpression* parameter =
        MeshProject::AddParameter(project.layer, ALayer::kNodeParameters, "E", "NodeEffectiveValue(Soil.P)");
    for (auto _ : state) benchmark::DoNotOptimize(project.EvaluateNodes(parameter));
    state.counters["nodes"] = project.layer->GetGraphicMesh().NodeCount();
}
BENCHMARK(BM_NodeEffectiveValue)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

// NodeCumulativeLength of every node along a contour of 10 000 vertices
// that runs through the middle row of nodes.
void BM_NodeCumulativeLength(benchmark::State& state) {
    MeshProject project(static_cast<std::int32_t>(state.range(0)));
    AContourLayer* info = project.InformationLayer("River");
    MeshProject::AddParameter(info, ALayer::kLayerParameters, "P", "1");
    const std::int32_t row = project.side / 2;
    const std::int32_t between = 10000 / project.side;
    APolygon river;
    for (std::int32_t c = 0; c <= project.side; ++c) {
        const ARealPoint a = project.At(row, c)->Position();
        river.AppendVertex(a);
        if (c == project.side) break;
        const ARealPoint b = project.At(row, c + 1)->Position();
        for (std::int32_t k = 1; k < between; ++k) {
            const double t = static_cast<double>(k) / between;
            river.AppendVertex(ARealPoint(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)));
        }
    }
    AGraphicContourFamily& family = info->EnsureContourFamily();
    family.AddLayerContour(info, family.NewContour(river), true);
    AExpression* parameter =
        MeshProject::AddParameter(project.layer, ALayer::kNodeParameters, "L", "NodeCumulativeLength(River)");
    for (auto _ : state) benchmark::DoNotOptimize(project.EvaluateNodes(parameter));
    state.counters["nodes"] = project.layer->GetGraphicMesh().NodeCount();
    state.counters["vertices"] = river.VertexCount();
}
BENCHMARK(BM_NodeCumulativeLength)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The number search of CalcAtNodeNumber (arg 1 = 0) beside a plain binary
// search (arg 1 = 1), 100 000 random numbers in a numbering with gaps.
void BM_FindNodeNumber(benchmark::State& state) {
    MeshProject project(static_cast<std::int32_t>(state.range(0)), true);
    AGraphicMesh& mesh = project.layer->GetGraphicMesh();
    const std::int32_t count = mesh.NodeCount();
    const auto numberAt = [&mesh](std::int32_t i) { return mesh.GetGraphicNode(i)->GetNumber(); };
    std::mt19937 random(11);
    std::uniform_int_distribution<std::int32_t> pick(numberAt(0), numberAt(count - 1));
    std::vector<std::int32_t> wanted(100000);
    for (std::int32_t& n : wanted) n = pick(random);
    const bool binary = state.range(1) != 0;
    for (auto _ : state) {
        std::int64_t found = 0;
        for (std::int32_t n : wanted) {
            if (binary) {
                std::int32_t low = 0;
                std::int32_t high = count;
                while (low < high) {
                    const std::int32_t middle = low + (high - low) / 2;
                    if (numberAt(middle) < n) {
                        low = middle + 1;
                    } else {
                        high = middle;
                    }
                }
                found += low < count && numberAt(low) == n ? low : -1;
            } else {
                found += numbersearch::FindByNumber(count, n, numberAt);
            }
        }
        benchmark::DoNotOptimize(found);
    }
    state.counters["lookups"] = benchmark::Counter(static_cast<double>(wanted.size()) * state.iterations(),
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FindNodeNumber)
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Args({1000000, 0})
    ->Args({1000000, 1})
    ->Unit(benchmark::kMillisecond);

// SumNodes(1, X()) evaluated once, from a node of the mesh.
void BM_SumNodes(benchmark::State& state) {
    MeshProject project(static_cast<std::int32_t>(state.range(0)));
    AExpression expression(project.layer, nullptr);
    expression.SetText("SumNodes(1, X())");
    std::string message;
    expression.Validate(message, ALayer::kNodeParameters, 1);
    AEvaluateContext context(0.0, 0.0, 1);
    meshfunctions::BindToNode(context, *project.layer, project.lattice.nodes[0]);
    for (auto _ : state) {
        GeneralValue sum;
        expression.Evaluate(context, sum);
        benchmark::DoNotOptimize(sum.RealValue());
    }
    state.counters["nodes"] = project.layer->GetGraphicMesh().NodeCount();
}
BENCHMARK(BM_SumNodes)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// A formula of the node, element or contour functions of plain reals
// evaluated at every object, each with a context of its own.
double EvaluateEach(const char* text, std::int32_t kind, ALayer* layer, std::vector<AEvaluateContext>& contexts) {
    AExpression expression(layer, nullptr);
    expression.SetText(text);
    std::string message;
    if (expression.Validate(message, kind, 1) == 0) std::abort();
    double sum = 0.0;
    for (AEvaluateContext& context : contexts) sum += expression.EvaluateReal(context);
    return sum;
}

// The formula at every node of a mesh of about that many nodes.
void EvaluateAtNodes(benchmark::State& state, const char* text) {
    MeshProject project(static_cast<std::int32_t>(state.range(0)));
    AGraphicMesh& mesh = project.layer->GetGraphicMesh();
    std::vector<AEvaluateContext> contexts(static_cast<std::size_t>(mesh.NodeCount()));
    for (std::int32_t i = 0; i < mesh.NodeCount(); ++i) {
        meshfunctions::BindToNode(contexts[static_cast<std::size_t>(i)], *project.layer, mesh.GetGraphicNode(i));
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(EvaluateEach(text, ALayer::kNodeParameters, project.layer, contexts));
    }
    state.counters["nodes"] = mesh.NodeCount();
}

// The formula at every element.
void EvaluateAtElements(benchmark::State& state, const char* text) {
    MeshProject project(static_cast<std::int32_t>(state.range(0)));
    AGraphicMesh& mesh = project.layer->GetGraphicMesh();
    std::vector<AEvaluateContext> contexts(static_cast<std::size_t>(mesh.ElementCount()));
    for (std::int32_t i = 0; i < mesh.ElementCount(); ++i) {
        meshfunctions::BindToElement(contexts[static_cast<std::size_t>(i)], *project.layer, mesh.GetElementHandle(i));
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(EvaluateEach(text, ALayer::kElementParameters, project.layer, contexts));
    }
    state.counters["elements"] = mesh.ElementCount();
}

void BM_NodeRealFunctions(benchmark::State& state) {
    EvaluateAtNodes(state, "EffectiveArea() * 2 + PositionX() - PositionY()");
}
BENCHMARK(BM_NodeRealFunctions)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ElementRealFunctions(benchmark::State& state) {
    EvaluateAtElements(state, "ElementArea() * 2 + GCenterX() - MinAngle() / 60");
}
BENCHMARK(BM_ElementRealFunctions)->Arg(100000)->Unit(benchmark::kMillisecond);

// Functions of integer result or integer arguments.
void BM_NodeIntegerFunctions(benchmark::State& state) { EvaluateAtNodes(state, "NodeNumber() * 2"); }
BENCHMARK(BM_NodeIntegerFunctions)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ElementIntegerFunctions(benchmark::State& state) {
    EvaluateAtElements(state, "NthNodeX(2) - NthNodeX(1)");
}
BENCHMARK(BM_ElementIntegerFunctions)->Arg(100000)->Unit(benchmark::kMillisecond);

// A function that only the whole call answers (a boolean result).
void BM_NodeWholeCall(benchmark::State& state) { EvaluateAtNodes(state, "NodeOnBoundary() * 2"); }
BENCHMARK(BM_NodeWholeCall)->Arg(100000)->Unit(benchmark::kMillisecond);

// At every contour of an information layer of that many squares:
// "ContourArea() * 2 + ContourLength() - X()".
void BM_ContourRealFunctions(benchmark::State& state) {
    MeshProject project(100);
    AContourLayer* info = project.InformationLayer("Soil");
    AGraphicContourFamily& family = info->EnsureContourFamily();
    const auto count = static_cast<std::int32_t>(state.range(0));
    for (std::int32_t k = 0; k < count; ++k) {
        const double x = (k % 1000) * 2.0;
        const double y = (k / 1000) * 2.0;
        family.AddLayerContour(
            nullptr, family.NewContour(APolygon{{x, y}, {x + 1, y}, {x + 1, y + 1}, {x, y + 1}, {x, y}}), false);
    }
    family.ContourChanged(nullptr);
    std::vector<AEvaluateContext> contexts(static_cast<std::size_t>(family.ContourCount()));
    for (std::int32_t i = 0; i < family.ContourCount(); ++i) {
        AEvaluateContext& context = contexts[static_cast<std::size_t>(i)];
        context.SetLayer(info);
        context.fKey0 = 0;
        context.fKey1 = contourkeys::KeyOf(family.GetContour(i));
        family.BindOverrides(context);
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            EvaluateEach("ContourArea() * 2 + ContourLength() - X()", 0x7fff, info, contexts));
    }
    state.counters["contours"] = family.ContourCount();
}
BENCHMARK(BM_ContourRealFunctions)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
