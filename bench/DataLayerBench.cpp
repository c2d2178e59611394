// The data layer: importing and attaching a gridded data file of 1000 ×
// 1000 points with two parameters, the layer's value at a million positions
// over it, and saving and reading a data layer of a million scattered
// points.  Goals: the import under 1.5 s, the save and the read under 1 s
// each.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bench/HeadlessProject.h"
#include "document/layers/ALayerManager.h"
#include "expression/AEvaluateContext.h"
#include "framework/base/AFileStream.h"
#include "infolayers/ADataContainer.h"
#include "infolayers/ADataImportInfo.h"
#include "infolayers/ADataLayer.h"
#include "tests/framework/base/MemoryFile.h"

namespace {

// The side and its square set the volume of the grid: 1000 × 1000 points are a million values for
// each of the two parameters.
constexpr std::int32_t kSide = 1000;
constexpr std::int32_t kPositions = 1000000;
constexpr std::int32_t kScattered = 1000000;

// Made at the first call and kept until the process ends, so the benchmarks that need a project
// share one.
AMeshDocument& Project() {
    static std::unique_ptr<AMeshDocument> document = benchsupport::NewHeadlessProject();
    return *document;
}

// Looked up by name once; the import and the evaluation then work on the same layer, each import
// going into it again.
ADataLayer& DataLayer() {
    static ADataLayer* layer = dynamic_cast<ADataLayer*>(Project().GetLayerManager()->FindLayerByName("Data"));
    return *layer;
}

// A gridded data file of side × side points, 1 m apart, two parameters.
const std::string& GriddedFile() {
    static const std::string text = [] {
        // The sizes and the parameter count come first, then for each axis a 0 followed by 999
        // ones: with steps of 1 the coordinates run from 0 to 999.
        std::string t = std::to_string(kSide) + " " + std::to_string(kSide) + " 2\n0\n";
        for (std::int32_t i = 1; i < kSide; ++i) t += "1\n";
        t += "0\n";
        for (std::int32_t i = 1; i < kSide; ++i) t += "1\n";
        for (int k = 0; k < 2; ++k) {
            for (std::int32_t r = 0; r < kSide; ++r) {
                for (std::int32_t c = 0; c < kSide; ++c) {
                    // The first parameter is a plane, the second a pattern that repeats: at r =
                    // 10, c = 20 they are 30 and 200 % 97 = 6.
                    t += std::to_string(k == 0 ? r + c : r * c % 97);
                    t += c + 1 < kSide ? ' ' : '\n';
                }
            }
        }
        return t;
    }();
    return text;
}

void ImportGrid() {
    ADataLayer& layer = DataLayer();
    // The description of the file is given to the layer beforehand, because the Import call itself
    // passes only the stream, the extent and the path.
    layer.SetPendingImport(std::make_unique<ADataImportInfo>(ADataImportInfo::kGrid, 1, 0, "", 1));
    std::istringstream in(GriddedFile());
    ARealRect extent;
    const std::string path = "grid.txt";
    std::unique_ptr<AObject> answer(layer.Import(in, 0, extent, 0, 0, 0, &path));
    // A null answer ends the process, so a failed import can't be timed as a fast one.
    if (!answer) std::abort();
}

void BM_ImportGriddedFile(benchmark::State& state) {
    // Builds the text before the loop; otherwise the first iteration would also time the
    // formatting of two million numbers.
    GriddedFile();
    for (auto _ : state) ImportGrid();
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_ImportGriddedFile)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_EvaluateOverGrid(benchmark::State& state) {
    ImportGrid();
    ADataLayer& layer = DataLayer();
    AExpression* parameter = layer.GetParameterExpression(ALayer::kAllParameters, 0);
    std::mt19937_64 engine(7);
    // The upper bound is 999, the last grid coordinate, so the positions stay over the grid.
    std::uniform_real_distribution<double> along(0.0, kSide - 1.0);
    std::vector<ARealPoint> positions(kPositions);
    for (ARealPoint& p : positions) p = ARealPoint(along(engine), along(engine));
    // One context serves all positions; only its coordinates are overwritten in the loop.
    AEvaluateContext context(0.0, 0.0, 1);
    context.SetLayer(&layer);
    double sum = 0.0;
    for (auto _ : state) {
        GeneralValue value;
        for (const ARealPoint& p : positions) {
            context.fX = p.x;
            context.fY = p.y;
            layer.EvaluateExpression(value, context, parameter);
            sum += value.RealValue();
        }
    }
    // Using the sum keeps the compiler from dropping the evaluations as unused work.
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kPositions);
}
BENCHMARK(BM_EvaluateOverGrid)->Unit(benchmark::kMillisecond)->Iterations(1);

// A data layer of no project, as the stream factory makes it, holding a
// million scattered points (made once).
ADataLayer& ScatteredLayer() {
    static ADataLayer* layer = [] {
        // The project's static is finished before the layer's, so at exit the layer is destroyed
        // first.
        Project();
        static ADataLayer data;
        std::mt19937_64 engine(11);
        std::uniform_real_distribution<double> unit(0.0, 1000.0);
        std::vector<double> x(kScattered), y(kScattered), v(kScattered);
        for (std::int32_t i = 0; i < kScattered; ++i) {
            x[i] = unit(engine);
            y[i] = unit(engine);
            v[i] = x[i] + y[i];
        }
        // One pointer per parameter, matching the count of 1 passed just before it.
        const double* values[1] = {v.data()};
        data.SetScatteredData(kScattered, x.data(), y.data(), 1, values, nullptr);
        return &data;
    }();
    return *layer;
}

MemoryFile Saved(ADataLayer& layer) {
    MemoryFile file;
    AFileStream stream(file, AStream::kWriteMode);
    stream.SetBinary(1);
    WriteObjectRef(stream, &layer);
    // The stream outlives the making of the return value, so what it still buffers must reach the
    // file here.
    stream.Flush();
    return file;
}

void BM_SaveScatteredLayer(benchmark::State& state) {
    ADataLayer& layer = ScatteredLayer();
    std::size_t bytes = 0;
    for (auto _ : state) bytes = Saved(layer).bytes.size();
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_SaveScatteredLayer)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadScatteredLayer(benchmark::State& state) {
    MemoryFile file = Saved(ScatteredLayer());
    for (auto _ : state) {
        // Writing, and then each read, leaves the position past the data; every iteration has to
        // start from the beginning.
        file.position = 0;
        AFileStream stream(file, AStream::kReadMode);
        // Must match the mode that Saved wrote in.
        stream.SetBinary(1);
        ADataLayer* read = nullptr;
        ReadObjectRef(stream, read);
        // Freeing the layer read is kept out of the time; it belongs to no project, so it is
        // deleted here, its parameter expressions first.
        state.PauseTiming();
        if (read != nullptr) read->DeleteParameterExpressions();
        delete read;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReadScatteredLayer)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
