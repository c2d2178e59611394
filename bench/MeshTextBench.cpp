// A mesh layer of a million triangles (half a million nodes): importing and
// exporting its mesh text (the export with two node parameters), the colour
// range and a parameter's maximum with X()*Y(), and the topology handed to
// contouring.
#include "bench/HeadlessProject.h"
#include "bench/TriangleLattice.h"
#include "document/layers/ALayerManager.h"
#include "document/project/AMeshDocument.h"
#include "kit/res/res.h"
#include "kit/testing/testing.h"
#include "meshlayers/AMeshLayer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t kTriangles = 1000000;

// One document with two mesh layers: the full one is exported and measured, the empty one receives
// the imports. The text to import is the full layer's own export, made once here.
struct TextProject {
    TextProject() {
        benchsupport::OpenHeadlessResources();
        document = std::make_unique<AMeshDocument>();
        document->InitDocument(nullptr, nullptr, nullptr);
        document->SetUpNewDocument(0);
        ALayerManager* manager = document->GetLayerManager();
        const std::string parameters =
            "Parameter: { Name: \"K\" Value Type: Real Value: \"X()*Y()\" Parameter Type: Element } "
            "Parameter: { Name: \"H\" Value Type: Real Value: \"X()*Y()\" Parameter Type: Node } "
            "Parameter: { Name: \"G\" Value Type: Real Value: \"X()+Y()\" Parameter Type: Node }";
        manager->AddLayersFromText("Layer: { Name: \"Big\" Type: \"Mesh\" " + parameters + " }\n"
                                   "Layer: { Name: \"Empty\" Type: \"Mesh\" }\n",
                                   nullptr);
        // The casts give null for a layer that is not found or is no AMeshLayer, so the names and
        // type in the text above must match.
        layer = dynamic_cast<AMeshLayer*>(manager->FindLayerByName("Big"));
        empty = dynamic_cast<AMeshLayer*>(manager->FindLayerByName("Empty"));
        // Sets the colouring parameter, K with X()*Y(), before BM_MeshColorRange asks the layer
        // for its range.
        layer->InitColoringParameter("K");
        // A square of cells of two triangles each, jitter-free but with
        // coordinates that need their nine digits.
        const auto side = static_cast<std::int32_t>(std::ceil(std::sqrt(kTriangles / 2.0)));
        // The side is sqrt(500000) = 707.1 rounded up to 708 cells, which makes 2 * 708 * 708 =
        // 1002528 triangles on 709 * 709 = 502681 nodes.
        benchsupport::FillTriangleLattice(layer->GetGraphicMesh(), side,
                                          [](std::int32_t r, std::int32_t c) { return ARealPoint(c * 1.37, r * 0.91); });
        std::ostringstream out;
        layer->WriteMeshExport(out, nullptr);
        text = out.str();
    }

    std::unique_ptr<AMeshDocument> document;
    // Both layer pointers are borrowed from the document's layer manager and are not deleted here.
    AMeshLayer* layer = nullptr;
    AMeshLayer* empty = nullptr;
    std::string text;
};

// Built on the first call and kept until the process ends, since nothing deletes it. The
// benchmarks call this ahead of their loops, so the costly set-up is not timed, and they share the
// one document.
TextProject& Project() {
    static TextProject* project = new TextProject;
    return *project;
}

void BM_ImportMeshText(benchmark::State& state) {
    TextProject& p = Project();
    for (auto _ : state) {
        // Copying the text into the stream falls within the timed part, along with the import
        // itself.
        std::istringstream in(p.text);
        ARealRect extent;
        p.empty->ImportMesh(in, extent, false);
        state.PauseTiming();
        benchmark::DoNotOptimize(p.empty->GetGraphicMesh().ElementCount());
        // Empties the target off the clock, so that every import starts with a mesh that holds
        // nothing.
        p.empty->GetGraphicMesh().RemoveAll();
        state.ResumeTiming();
    }
    state.counters["triangles"] = static_cast<double>(p.layer->GetGraphicMesh().ElementCount());
    // The rate is in bytes of mesh text read: the length of the text for each pass.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * p.text.size()));
}
BENCHMARK(BM_ImportMeshText)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ExportMeshText(benchmark::State& state) {
    TextProject& p = Project();
    for (auto _ : state) {
        // A real file, so that every write the export makes reaches the
        // system.
        std::ofstream out("/dev/null", std::ios::binary);
        // The stream is closed at the end of each pass, inside the timing, so its last buffered
        // bytes are counted too.
        p.layer->WriteMeshExport(out, nullptr);
    }
}
BENCHMARK(BM_ExportMeshText)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MeshColorRange(benchmark::State& state) {
    TextProject& p = Project();
    for (auto _ : state) {
        double minimum = 0.0;
        double maximum = 0.0;
        p.layer->GetAutoRange(minimum, maximum);
        benchmark::DoNotOptimize(maximum);
    }
}
BENCHMARK(BM_MeshColorRange)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MeshParameterMaximum(benchmark::State& state) {
    TextProject& p = Project();
    for (auto _ : state) {
        // A new value each pass, so no maximum is carried over from the one before.
        GeneralValue maximum;
        p.layer->GetParameterMaximum(maximum, 0);
        benchmark::DoNotOptimize(maximum);
    }
}
BENCHMARK(BM_MeshParameterMaximum)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MeshBuildTopology(benchmark::State& state) {
    TextProject& p = Project();
    for (auto _ : state) {
        // Fresh blocks each pass, so no coordinates or storage carry over from the pass before.
        ARealBlock xs;
        ARealBlock ys;
        p.layer->BuildTopology(xs, ys, nullptr);
        // The triangles are read back from the layer's topology handler, whereas the coordinates
        // go to the two local blocks.
        benchmark::DoNotOptimize(p.layer->GetTopologyHandler()->TriangleCount());
    }
}
BENCHMARK(BM_MeshBuildTopology)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
