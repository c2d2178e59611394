// Saving and reopening a project of 100 layers, each with parameters whose
// values are expressions: the body written to memory, read back, and read
// back with the project set up again (managers bound, main window built).
#include "bench/HeadlessProject.h"
#include "document/layers/ALayerManager.h"
#include "document/project/AMeshDocument.h"
#include "framework/base/AFileStream.h"
#include "framework/base/AMemoryFile.h"
#include "kit/core/err.h"
#include "kit/res/res.h"
#include "kit/testing/testing.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// 93 information layers beside the seven of a new project, three
// parameters each: a constant and two expressions.
std::string MoreLayers() {
    std::string text;
    for (int i = 0; i < 93; ++i) {
        const std::string n = std::to_string(i);
        text += "Layer: { Name: \"Layer" + n + "\" Type: \"Information\" Units: \"m\" ";
        // K is 0.5 in Layer0 and 92.5 in Layer92, so no two of these layers hold the same
        // constant.
        text += "Parameter: { Name: \"K\" Value Type: Real Value: \"" + n + ".5\" Parameter Type: Layer } ";
        text += "Parameter: { Name: \"Head\" Value Type: Real Value: \"K * 2 + Sqrt(X() * X() + Y() * Y())\" "
                "Parameter Type: Layer } ";
        // With K = i + 0.5 the condition first holds in Layer10 (10.5): Layer0 to Layer9 give 2,
        // the other 83 give 1. The last brace closes the layer opened at the top of the loop body.
        text += "Parameter: { Name: \"Zone\" Value Type: Integer Value: \"If(K > 10, 1, 2)\" Parameter Type: Layer } }\n";
    }
    return text;
}

struct Project {
    Project() {
        benchsupport::OpenHeadlessResources();
        document = std::make_unique<AMeshDocument>();
        document->InitDocument(nullptr, nullptr, nullptr);
        document->SetUpNewDocument(0);
        document->GetLayerManager()->AddLayersFromText(MoreLayers(), nullptr);
    }
    // The document goes first, while the resource libraries are still open. Left to the member's
    // own destruction it would outlive CloseAllLibraries, since members are destroyed after this
    // body.
    ~Project() {
        document.reset();
        kit::res::CloseAllLibraries();
    }
    std::vector<char> Save() const {
        AMemoryFile file;
        {
            // The stream is flushed and destroyed in a block of its own, so the bytes are taken
            // only once writing has ended.
            AFileStream stream(file, AStream::kWriteMode);
            document->Write(stream);
            stream.Flush();
        }
        return file.Bytes();
    }
    std::unique_ptr<AMeshDocument> document;
};

void BM_SaveProject(benchmark::State& state) {
    Project project;
    std::size_t size = 0;
    for (auto _ : state) size = project.Save().size();
    state.counters["layers"] = project.document->GetLayerManager()->CountLayers();
    state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_SaveProject)->Unit(benchmark::kMillisecond);

void BM_ReopenProject(benchmark::State& state) {
    Project project;
    // Saved once before the loop, so that writing is not timed. The project stays alive through
    // the loop, and its destructor closes the libraries only after the last reopened document is
    // gone.
    const std::vector<char> bytes = project.Save();
    const bool setUp = state.range(0) != 0;
    for (auto _ : state) {
        AMemoryFile file(bytes);
        auto document = std::make_unique<AMeshDocument>();
        document->InitDocument(nullptr, nullptr, nullptr);
        {
            AFileStream stream(file, AStream::kReadMode);
            document->Read(stream);
        }
        // Argument 0 times the reading without this step, 1 adds it. Making and destroying the
        // document count in both cases.
        if (setUp) document->SetUpNewDocument(0);
        benchmark::DoNotOptimize(document->GetLayerManager());
    }
}
BENCHMARK(BM_ReopenProject)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
