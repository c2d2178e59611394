// The grid export text of a grid of 1000 × 1000 blocks with three block
// parameters, beside a hand-written loop that computes the same values
// directly and writes them in the same format, and reading the text's
// header and lines back.
#include "document/layers/ALayerManager.h"
#include "document/project/AMeshDocument.h"
#include "expression/AExpression.h"
#include "expression/ExpressionValues.h"
#include "bench/HeadlessProject.h"
#include "grid/AGraphicGrid.h"
#include "grid/AGridLayer.h"
#include "grid/GridText.h"
#include "kit/res/res.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>
#include <string>

namespace {

constexpr double kSide = 999.5;
constexpr std::int32_t kBlockParameters = 128;

// The formulas below are repeated as plain arithmetic in BM_HandWrittenGridTables, in the same
// order. A change to one must be made in the other, or the two benchmarks no longer do the same
// work.
struct Project {
    Project() : document(benchsupport::NewHeadlessProject()) {
        layer = dynamic_cast<AGridLayer*>(document->GetLayerManager()->FindLayerByName("Grid"));
        // 1000 blocks per axis: trunc(999.5 / 1) + 1.
        layer->SetGraphicGrid(new AGraphicGrid(layer, ARealRect(0, 0, kSide, kSide), 0, 1.0, 1.0));
        grid = layer->GetGraphicGrid();
        const char* formulas[] = {"X() * 2.5 + Y()", "X() - Y() / 3", "BlockCenterX() * 0.001"};
        // Matched to the formulas by index, so both lists must keep the same length and order.
        const char* names[] = {"Head", "Depth", "K"};
        for (int i = 0; i < 3; ++i) {
            auto* expression = new AExpression(layer, nullptr);
            expression->SetText(formulas[i]);
            layer->AddParameter(kBlockParameters, names[i], "", expr::RealHandler(), expression);
        }
    }
    ~Project() {
        // Releases the document before the libraries close; left to the member's own destructor,
        // it would go after them.
        document.reset();
        kit::res::CloseAllLibraries();
    }
    std::unique_ptr<AMeshDocument> document;
    AGridLayer* layer = nullptr;
    AGraphicGrid* grid = nullptr;
};

// Separates values with tabs and asks for titles; options not set here keep their defaults.
// Writing and reading share it, so both work on the same text.
gridtext::Options Untitled() {
    gridtext::Options options;
    options.delimiter = "\t";
    options.titles = true;
    return options;
}

void BM_GridExportText(benchmark::State& state) {
    Project project;
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::ostringstream out;
        gridtext::Write(out, *project.layer, Untitled(), nullptr);
        // Taking the string copies the whole text inside the timed loop. The hand-written loop
        // does the same, so the cost falls on both sides.
        bytes = out.str().size();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_GridExportText)->Unit(benchmark::kMillisecond);

// The same three tables, their values computed here at the block centres.
void BM_HandWrittenGridTables(benchmark::State& state) {
    Project project;
    // The column count serves for rows as well, which holds because the grid is square.
    const std::int32_t n = project.grid->NumColumns();
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::ostringstream out;
        std::string text;
        for (int p = 0; p < 3; ++p) {
            for (std::int32_t r = 1; r <= n; ++r) {
                for (std::int32_t c = 1; c <= n; ++c) {
                    const ARealPoint centre = project.grid->GetBlockCentre(ABlockKey(c, r));
                    // The table number picks the formula. A centre at x = 2.5, y = 0.5 gives 6.75
                    // in the first table, about 2.333 in the second and 0.0025 in the third.
                    const double value = p == 0   ? centre.x * 2.5 + centre.y
                                         : p == 1 ? centre.x - centre.y / 3
                                                  : centre.x * 0.001;
                    // The tab goes before every value but the first, so a row of 1000 values has
                    // 999 tabs and none at its end.
                    if (c > 1) text += '\t';
                    gridtext::AppendReal(text, value);
                }
                text += '\n';
            }
        }
        out << text;
        bytes = out.str().size();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_HandWrittenGridTables)->Unit(benchmark::kMillisecond);

void BM_GridTextRead(benchmark::State& state) {
    Project project;
    std::ostringstream out;
    gridtext::Write(out, *project.layer, Untitled(), nullptr);
    // The text is made once, before timing, so only reading is measured.
    const std::string text = out.str();
    for (auto _ : state) {
        // Reading uses the stream up, so each iteration starts a new one; its copy of the text is
        // part of the measured time.
        std::istringstream in(text);
        benchmark::DoNotOptimize(gridtext::Read(in, true, nullptr));
    }
}
BENCHMARK(BM_GridTextRead)->Unit(benchmark::kMillisecond);

}  // namespace
