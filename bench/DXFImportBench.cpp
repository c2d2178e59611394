// Reading and converting a generated DXF drawing of about 50 MB (lines,
// polylines and insertions of a small block) into the plain and the
// sectioned object text, beside dxflib reading the same drawing into a
// creation adapter that keeps nothing (its parse alone).  Goal: reading and
// converting within twice dxflib's parse.
//
// The whole "Import DXF" of a drawing of 10^5 lines into an information
// layer (reading, converting, the layer's contours made, placed and named),
// beside dxflib's parse of the same file and the layer holding the same
// contours made directly.  Goal: the import within twice dxflib's parse
// plus the holding.
//
// A drawing whose blocks insert each other 10^12 times, refused: the time
// and the peak memory of the process (run this row alone for the peak).
#include "infolayers/dxf/ADXFConverter.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/HeadlessProject.h"
#include "document/commands/ExportByTemplateMaker.h"
#include "document/layers/AScaleManager.h"
#include "document/layers/LayerCommands.h"
#include "framework/AFile.h"
#include "geometry/APolygon.h"
#include "infolayers/AContourLayer.h"
#include "infolayers/AGraphicContour.h"
#include "expression/AExpression.h"
#include "framework/base/GeneralValue.h"
#include "infolayers/AGraphicContourFamily.h"

#ifdef VELMO_HAVE_DXFLIB
#include <dl_creationadapter.h>
#include <dl_dxf.h>
#endif

namespace {

constexpr std::size_t kTargetBytes = std::size_t{50} << 20;

void Group(std::string& out, int code, const char* value) {
    char line[64];
    std::snprintf(line, sizeof line, "%3d\n", code);
    out += line;
    out += value;
    out += '\n';
}

void Group(std::string& out, int code, double value) {
    char number[40];
    std::snprintf(number, sizeof number, "%.6f", value);
    Group(out, code, number);
}

// A drawing as CAD programs write it: layers, one block, then entities.
const std::string& Drawing() {
    static const std::string drawing = [] {
        std::string out;
        out.reserve(kTargetBytes + (1 << 20));
        for (const char* g : {"SECTION", "TABLES"}) Group(out, g[0] == 'S' ? 0 : 2, g);
        Group(out, 0, "TABLE"), Group(out, 2, "LAYER"), Group(out, 70, "2");
        Group(out, 0, "LAYER"), Group(out, 2, "Walls"), Group(out, 70, "0"), Group(out, 62, "3");
        Group(out, 0, "LAYER"), Group(out, 2, "Trees"), Group(out, 70, "0"), Group(out, 62, "5");
        Group(out, 0, "ENDTAB"), Group(out, 0, "ENDSEC");
        Group(out, 0, "SECTION"), Group(out, 2, "BLOCKS");
        Group(out, 0, "BLOCK"), Group(out, 8, "0"), Group(out, 2, "Tree"), Group(out, 70, "0");
        Group(out, 10, 0.0), Group(out, 20, 0.0), Group(out, 30, 0.0);
        for (int i = 0; i < 3; ++i) {
            Group(out, 0, "LINE"), Group(out, 8, "Trees");
            Group(out, 10, 0.0), Group(out, 20, 0.0), Group(out, 30, 0.0);
            Group(out, 11, 1.0 + i), Group(out, 21, 2.0 - i), Group(out, 31, 0.0);
        }
        Group(out, 0, "ENDBLK"), Group(out, 8, "0"), Group(out, 0, "ENDSEC");
        Group(out, 0, "SECTION"), Group(out, 2, "ENTITIES");
        for (int n = 0; out.size() < kTargetBytes; ++n) {
            const double x = (n % 1000) * 10.0;
            const double y = (n / 1000) * 10.0;
            Group(out, 0, "LINE"), Group(out, 8, "Walls");
            Group(out, 10, x), Group(out, 20, y), Group(out, 30, 0.0);
            Group(out, 11, x + 7.5), Group(out, 21, y + 2.25), Group(out, 31, 0.0);
            Group(out, 0, "POLYLINE"), Group(out, 8, "Walls"), Group(out, 66, "1");
            Group(out, 10, 0.0), Group(out, 20, 0.0), Group(out, 30, 0.0), Group(out, 70, "1");
            for (int v = 0; v < 8; ++v) {
                Group(out, 0, "VERTEX"), Group(out, 8, "Walls");
                Group(out, 10, x + v), Group(out, 20, y + (v % 2) * 3.0), Group(out, 30, 0.0);
            }
            Group(out, 0, "SEQEND"), Group(out, 8, "Walls");
            Group(out, 0, "INSERT"), Group(out, 8, "Trees"), Group(out, 2, "Tree");
            Group(out, 10, x + 5.0), Group(out, 20, y + 5.0), Group(out, 30, 0.0);
            Group(out, 41, 1.5), Group(out, 42, 1.5), Group(out, 50, 30.0);
        }
        Group(out, 0, "ENDSEC"), Group(out, 0, "EOF");
        return out;
    }();
    return drawing;
}

void BM_DXFConvert(benchmark::State& state) {
    const std::string& drawing = Drawing();
    const bool sectioned = state.range(0) != 0;
    std::size_t written = 0;
    for (auto _ : state) {
        std::istringstream in(drawing);
        ADXFConverter converter(in, sectioned, 18.0);
        converter.Convert();
        if (!converter.Complete()) state.SkipWithError("the drawing did not convert whole");
        written = converter.Text().size();
        benchmark::DoNotOptimize(written);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * drawing.size()));
    state.counters["text_MB"] = static_cast<double>(written) / (1 << 20);
}
BENCHMARK(BM_DXFConvert)->ArgName("sectioned")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A drawing of n lines as a CAD program writes it, none crossing another,
// on two drawing layers; written once to a file, as the import reads one.
std::string LinesDrawing(std::int64_t n) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("velmo-bench-lines-" + std::to_string(n) + ".dxf"))
                                 .string();
    if (std::filesystem::exists(path)) return path;
    std::string out;
    Group(out, 0, "SECTION"), Group(out, 2, "ENTITIES");
    for (std::int64_t k = 0; k < n; ++k) {
        const double x = static_cast<double>(k % 400) * 10.0;
        const double y = static_cast<double>(k / 400) * 10.0;
        Group(out, 0, "LINE"), Group(out, 8, k % 2 == 0 ? "ROAD" : "RIVER");
        Group(out, 10, x), Group(out, 20, y), Group(out, 30, 0.0);
        Group(out, 11, x + 7.5), Group(out, 21, y + 2.25), Group(out, 31, 0.0);
    }
    Group(out, 0, "ENDSEC"), Group(out, 0, "EOF");
    std::ofstream(path, std::ios::binary) << out;
    return path;
}

// One headless project for every benchmark of this binary (making a second
// would reset the kit under the first one's windows), with an information
// layer and a domain layer that take the lines.
struct LinesProject {
    LinesProject() {
        document = benchsupport::NewHeadlessProject();
        ALayerManager* manager = document->GetLayerManager();
        lines = dynamic_cast<AContourLayer*>(manager->AddLayer("Lines", "Information", nullptr));
        // A domain layer, whose placement looks at the nesting of what it
        // holds.
        domainLines = dynamic_cast<AContourLayer*>(manager->AddLayer("Domain Lines", "Domain", nullptr));
        // Wide enough for the drawing, and a project that holds something:
        // the import asks nothing about its extent.
        static_cast<AScaleManager*>(document->GetScaleManager())
            ->ScaleToRect(ARealRect(-100.0, -100.0, 5000.0, 5000.0));
        auto* marker = dynamic_cast<AContourLayer*>(manager->AddLayer("Marker", "Information", nullptr));
        APolygon point;
        point.AppendVertex(ARealPoint(-50.0, -50.0));
        marker->AddContour(marker->NewContour(point), false);
        marker->RearrangeContours();
    }
    std::unique_ptr<AMeshDocument> document;
    AContourLayer* lines = nullptr;
    AContourLayer* domainLines = nullptr;
};

LinesProject& TheLinesProject() {
    static LinesProject project;
    return project;
}

void ImportLines(benchmark::State& state, AContourLayer* layer) {
    const std::string path = LinesDrawing(state.range(0));
    TheLinesProject().document->GetLayerManager()->SetCurrentLayer(layer);
    for (auto _ : state) {
        auto* file = new AFile();
        kit::testing::AnswerFile(path);
        file->ChooseExistingFile("Choose DXF file to import:", std::string());
        std::unique_ptr<ACommand> command(MakeDXFImportCommand(cmd::kImportDXF, layer, file));
        command->DoIt();
        state.PauseTiming();
        const std::int32_t made =
            layer->GetContourFamily() != nullptr ? layer->GetContourFamily()->ContourCount() : 0;
        if (made != state.range(0)) state.SkipWithError("the layer did not get every line");
        command->UndoIt();
        command.reset();
        state.ResumeTiming();
    }
}

void BM_DXFImportContours(benchmark::State& state) { ImportLines(state, TheLinesProject().lines); }
BENCHMARK(BM_DXFImportContours)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DXFImportDomainLines(benchmark::State& state) { ImportLines(state, TheLinesProject().domainLines); }
BENCHMARK(BM_DXFImportDomainLines)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor of the import: the same contours made, named and given their
// value, added to the layer directly, and placed once.
void BM_DXFHoldContours(benchmark::State& state) {
    AContourLayer* layer = TheLinesProject().lines;
    TheLinesProject().document->GetLayerManager()->SetCurrentLayer(layer);
    const std::int64_t n = state.range(0);
    AExpression* value = layer->GetParameterExpression(ALayer::kLayerParameters, 0);
    for (auto _ : state) {
        std::vector<AGraphicContour*> made;
        made.reserve(static_cast<std::size_t>(n));
        for (std::int64_t k = 0; k < n; ++k) {
            const double x = static_cast<double>(k % 400) * 10.0;
            const double y = static_cast<double>(k / 400) * 10.0;
            APolygon polygon;
            polygon.AppendVertex(ARealPoint(x, y));
            polygon.AppendVertex(ARealPoint(x + 7.5, y + 2.25));
            AGraphicContour* contour = layer->NewContour(polygon);
            contour->SetName(k % 2 == 0 ? "ROAD" : "RIVER");
            layer->EnsureContourFamily().SetContourValue(value, contour, GeneralValue::Real(0.0));
            layer->AddContour(contour, false);
            contour->Select(nullptr);
            made.push_back(contour);
        }
        layer->RearrangeContours();
        state.PauseTiming();
        for (AGraphicContour* contour : made) layer->RemoveContour(contour, false);
        for (AGraphicContour* contour : made) delete contour;
        layer->RearrangeContours();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DXFHoldContours)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The project's own seed of a drawing whose blocks insert each other 10^12
// times, converted for a "Maps" layer: refused.
void BM_DXFMultiplyingRefused(benchmark::State& state) {
    const std::filesystem::path seed =
        benchsupport::SourceResources().parent_path() / "fuzz" / "corpus" / "dxf" / "multiplying.dxf";
    std::ifstream in(seed, std::ios::binary);
    const std::string drawing{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (drawing.empty()) state.SkipWithError("no multiplying.dxf");
    for (auto _ : state) {
        std::istringstream text(drawing);
        ADXFConverter converter(text, true, 18.0);
        converter.Convert();
        if (!converter.Reader().OverLimit()) state.SkipWithError("the drawing was not refused");
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_DXFMultiplyingRefused)->Unit(benchmark::kMillisecond);

#ifdef VELMO_HAVE_DXFLIB
void BM_DxflibParseLines(benchmark::State& state) {
    const std::string path = LinesDrawing(state.range(0));
    for (auto _ : state) {
        DL_Dxf dxf;
        DL_CreationAdapter adapter;
        if (!dxf.in(path, &adapter)) state.SkipWithError("dxflib refused the drawing");
    }
}
BENCHMARK(BM_DxflibParseLines)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DxflibParse(benchmark::State& state) {
    const std::string& drawing = Drawing();
    for (auto _ : state) {
        std::istringstream in(drawing);
        DL_Dxf dxf;
        DL_CreationAdapter adapter;
        if (!dxf.in(in, &adapter)) state.SkipWithError("dxflib refused the drawing");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * drawing.size()));
}
BENCHMARK(BM_DxflibParse)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
