// The cross section and the path lines at scale: a section of three
// parameters along a 1 000-vertex path over about 1 000 000 triangles, and
// path lines from 200 seeds of up to 1 000 steps each (two evaluations a
// step) over about 100 000 triangles.
#include "bench/HeadlessProject.h"
#include "document/layers/AScaleManager.h"
#include "expression/AExpression.h"
#include "framework/base/ADataHandlerManager.h"
#include "geometry/APolygonIntersectionInformation.h"
#include "geometry/XTopologyHandler.h"
#include "overlays/ACrossSectionOverlay.h"
#include "overlays/AFlowLinesOverlay.h"
#include "overlays/AOverlayKindRegistry.h"
#include "tests/meshlayers/MeshTestSupport.h"
#include "tests/meshlayers/NodeParameters.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace {

struct GridProject {
    // About `triangles` triangles over a square of unit cells, node
    // parameters of the expressions, and the "Maps" layer "Charts".
    GridProject(std::int32_t triangles, const std::vector<std::pair<std::string, std::string>>& parameters) {
        document = benchsupport::NewHeadlessProject();
        side = static_cast<std::int32_t>(std::ceil(std::sqrt(triangles / 2.0)));
        static_cast<AScaleManager*>(document->GetScaleManager())->SetDrawingArea(ARealRect(0, 0, side, side));
        ALayerManager* layers = document->GetLayerManager();
        mesh = static_cast<AMeshLayer*>(layers->AddLayer("Big", "Mesh", nullptr));
        std::vector<AGraphicNode*> nodes;
        const auto n = static_cast<std::size_t>(side + 1);
        for (std::int32_t r = 0; r <= side; ++r) {
            for (std::int32_t c = 0; c <= side; ++c)
                nodes.push_back(meshtest::Node(c, r, static_cast<std::int32_t>(nodes.size()) + 1));
        }
        auto at = [&](std::int32_t r, std::int32_t c) { return nodes[static_cast<std::size_t>(r) * n + static_cast<std::size_t>(c)]; };
        AGraphicMesh& graphic = mesh->GetGraphicMesh();
        for (std::int32_t r = 0; r < side; ++r) {
            for (std::int32_t c = 0; c < side; ++c) {
                graphic.AddElement(meshtest::Tri(at(r, c), at(r, c + 1), at(r + 1, c)));
                graphic.AddElement(meshtest::Tri(at(r, c + 1), at(r + 1, c + 1), at(r + 1, c)));
            }
        }
        meshtest::SetNodeParameters(*mesh, parameters);
        host = layers->AddLayer("Charts", "Maps", nullptr);
    }
    ~GridProject() {
        document.reset();
        kit::res::CloseAllLibraries();
    }

    std::unique_ptr<AMeshDocument> document;
    AMeshLayer* mesh = nullptr;
    ALayer* host = nullptr;
    std::int32_t side = 0;
};

// The waving path of BM_CrossSectionCompute over a square of the side.
APolygon WavingPath(std::int32_t vertices, double side) {
    APolygon path;
    for (std::int32_t i = 0; i < vertices; ++i) {
        const double t = (i + 0.5) / vertices;
        path.AppendVertex(ARealPoint(t * side, 0.5 * side + 0.37 + 5.0 * std::sin(t * 40.0)));
    }
    return path;
}

// Args: triangles, path vertices.  The path runs across the mesh from its
// left edge to its right one, waving up and down by a few cells.
void BM_CrossSectionCompute(benchmark::State& state) {
    GridProject project(static_cast<std::int32_t>(state.range(0)),
                        {{"Top", "X() * 0.01 + 10"}, {"Middle", "Y() * 0.02"}, {"Bottom", "X() * Y() * 1e-6 - 10"}});
    ACrossSectionOverlay section(0);
    section.SetLayer(project.host);
    section.SetSourceLayerName("Big");
    for (const char* name : {"Top", "Middle", "Bottom"}) section.AddParameter(name);
    section.SetSectionPath(WavingPath(static_cast<std::int32_t>(state.range(1)), project.side));
    section.SetUseFill(true);
    for (auto _ : state) section.Compute(project.host, 1, nullptr);
    state.counters["samples"] = static_cast<double>(section.GetDistances().size());
}
BENCHMARK(BM_CrossSectionCompute)->Args({1000000, 1000})->Args({100000, 1000})->Unit(benchmark::kMillisecond);

// The part of that computation past the source's topology and values: the
// path's crossings, their distances and three curves read off the nodes'
// values (the mesh layer rebuilds its topology at every computation, which
// the colour map's benchmark measures).
void BM_CrossSectionCrossings(benchmark::State& state) {
    GridProject project(static_cast<std::int32_t>(state.range(0)), {});
    ARealBlock xs;
    ARealBlock ys;
    project.mesh->BuildTopology(xs, ys, nullptr);
    XTopologyHandler* topology = project.mesh->GetTopologyHandler();
    ARealBlock values;
    for (std::int32_t i = 0; i < xs.Count(); ++i) values.InsertAt(xs[i] * 0.5 + ys[i]);
    topology->SetValues(values);
    const APolygon path = WavingPath(static_cast<std::int32_t>(state.range(1)), project.side);
    std::size_t samples = 0;
    for (auto _ : state) {
        const std::unique_ptr<APolygonIntersectionInformation> crossings(topology->IntersectPolygon(path));
        ARealBlock distances;
        double low = 0.0;
        double high = 0.0;
        topology->IntersectionDistances(*crossings, distances, low, high);
        for (int k = 0; k < 3; ++k) {
            const std::unique_ptr<ARealBlock> curve(topology->IntersectionValues(*crossings, low, high));
            benchmark::DoNotOptimize(curve->begin());
        }
        samples = static_cast<std::size_t>(distances.Count());
    }
    state.counters["samples"] = static_cast<double>(samples);
}
BENCHMARK(BM_CrossSectionCrossings)->Args({1000000, 1000})->Unit(benchmark::kMillisecond);

// Args: triangles, seeds, most steps.  A rotating field about the mesh's
// centre with short steps keeps the lines inside for all their steps; the
// seeds where the field points out are traced backwards.
void BM_PathLinesCompute(benchmark::State& state) {
    GridProject project(static_cast<std::int32_t>(state.range(0)), {{"U", "0 - (Y() - 112)"}, {"V", "X() - 112"}});
    AFlowLinesOverlay lines;
    lines.SetLayer(project.host);
    lines.SetSourceLayerName("Big");
    lines.SetXValue("U");
    lines.SetYValue("V");
    lines.SetAutoFactor(false);
    lines.SetFactor(0.0001);
    lines.SetBackTracking(true);
    lines.SetAutoSpacing(false);
    // 50 seeds on each edge: 200 lines.
    lines.SetSeedSpacing(project.side / 50.0 * (1.0 - 1e-9));
    lines.SetMaximumIterations(static_cast<std::int32_t>(state.range(2)));
    std::size_t points = 0;
    for (auto _ : state) {
        lines.Compute(project.host, 1, nullptr);
        points = 0;
        for (const auto& line : lines.GetLines()) points += line.size();
    }
    state.counters["lines"] = static_cast<double>(lines.GetLines().size());
    state.counters["evaluations"] = 2.0 * static_cast<double>(points);
}
BENCHMARK(BM_PathLinesCompute)->Args({100000, 200, 1000})->Unit(benchmark::kMillisecond);

}  // namespace
