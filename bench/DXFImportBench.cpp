// Reading and converting a generated DXF drawing of about 50 MB (lines,
// polylines and insertions of a small block) into the plain and the
// sectioned object text, beside dxflib reading the same drawing into a
// creation adapter that keeps nothing (its parse alone).  Goal: reading and
// converting within twice dxflib's parse.
#include "export/dxf/ADXFConverter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <sstream>
#include <string>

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

#ifdef VELMO_HAVE_DXFLIB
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
