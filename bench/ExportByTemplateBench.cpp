// "Export by template" on a large mesh: the default mesh template over a
// lattice of n × n nodes (two triangles a cell) with two node parameters,
// written to a file, beside a hand-written loop that formats the same
// numbers with the same formats into the same kind of buffered file.
#include "bench/HandWrittenMeshExport.h"
#include "document/layers/ALayerManager.h"
#include "document/layers/AParameterInfo.h"
#include "document/layers/APreferences.h"
#include "export/AExportTemplate.h"
#include "export/AFileExportOutput.h"
#include "expression/AExpression.h"
#include "expression/ExpressionValues.h"
#include "framework/base/ANumberFormat.h"
#include "geometry/AElement.h"
#include "meshlayers/AMeshLayer.h"
#include "tests/export/MeshFunctionsStandIn.h"
#include "tests/meshlayers/MeshTestSupport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// A mesh layer holding the lattice, with the node parameters "Head" and
// "Conc".
struct LatticeProject {
    explicit LatticeProject(int n) {
        layer = dynamic_cast<AMeshLayer*>(manager.AddLayer("Mesh", "Mesh", nullptr));
        AGraphicMesh& mesh = layer->GetGraphicMesh();
        std::vector<AGraphicNode*> nodes;
        nodes.reserve(static_cast<std::size_t>(n) * n);
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) nodes.push_back(meshtest::Node(i * 10.0, j * 7.5, j * n + i + 1));
        const auto at = [&](int i, int j) { return nodes[static_cast<std::size_t>(j * n + i)]; };
        std::int32_t number = 0;
        for (int j = 0; j + 1 < n; ++j) {
            for (int i = 0; i + 1 < n; ++i) {
                mesh.AddElement(meshtest::Tri(at(i, j), at(i + 1, j), at(i + 1, j + 1), ++number));
                mesh.AddElement(meshtest::Tri(at(i, j), at(i + 1, j + 1), at(i, j + 1), ++number));
            }
        }
        for (const auto& [name, text] : {std::pair{"Head", "X() * 0.5 + Y()"}, std::pair{"Conc", "X() / 3"}}) {
            auto* expression = new AExpression(layer, nullptr);
            expression->SetText(text);
            layer->AddParameter(AParameterInfo::kNodeKind, name, "", expr::RealHandler(), expression);
        }
        exporttest::OfferMeshFunctions(*layer);
    }
    ~LatticeProject() { manager.DeleteLayerTree(); }

    ALayerManager manager;
    AMeshLayer* layer = nullptr;
};

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A name of this process's own: two runs of the benchmark at once would
// otherwise write and compare each other's files.
std::string OutputPath() {
    return (std::filesystem::temp_directory_path() / ("velmo-bench-export-" + std::to_string(getpid()) + ".exp"))
        .string();
}

void BM_DefaultMeshTemplate(benchmark::State& state) {
    LatticeProject project(static_cast<int>(state.range(0)));
    const std::string path = OutputPath();
    for (auto _ : state) {
        AExportTemplate run(DefaultMeshExportTemplate());
        run.SetShowsProgress(false);
        run.Run(project.layer, path, " ", 0);
        if (!run.GetErrors().empty()) state.SkipWithError(run.GetErrors().substr(0, 200).c_str());
    }
    state.counters["nodes"] = project.layer->GetGraphicMesh().NodeCount();
    state.counters["elements"] = project.layer->GetGraphicMesh().ElementCount();
    // The run must write what the hand-written loop writes, byte for byte.
    const std::string byHand = path + ".hand";
    ANumberFormat g8;
    g8.Parse("G8");
    benchsupport::WriteMeshByHand(project.layer->GetGraphicMesh(), byHand, g8);
    if (FileBytes(path) != FileBytes(byHand)) state.SkipWithError("the template wrote other bytes than the hand-written loop");
    std::filesystem::remove(path);
    std::filesystem::remove(byHand);
}

// The same file by hand: the same formats, the parameters computed in place.
void BM_HandWrittenLoop(benchmark::State& state) {
    LatticeProject project(static_cast<int>(state.range(0)));
    const AGraphicMesh& mesh = project.layer->GetGraphicMesh();
    const std::string path = OutputPath();
    ANumberFormat g8;
    g8.Parse("G8");
    for (auto _ : state) {
        benchsupport::WriteMeshByHand(mesh, path, g8);
    }
    std::filesystem::remove(path);
}

BENCHMARK(BM_DefaultMeshTemplate)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_HandWrittenLoop)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
