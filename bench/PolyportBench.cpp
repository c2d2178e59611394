// Writing and reading shapefile sets of 100 000 points and of 10 000
// polygons of 100 vertices (1e6 vertices), each with one real attribute,
// beside shapelib writing and reading the same sets (SHPWriteObject,
// SHPReadObject, DBFReadDoubleAttribute).  The host's object calls are
// measured apart: the records here come from memory.  Goal: reading and
// writing the files within 1.5 x shapelib.
#include "plugins/polyport/DbfTable.h"
#include "plugins/polyport/ShapeReader.h"
#include "plugins/polyport/ShapeWriter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#ifdef VELMO_HAVE_SHAPELIB
#include <shapefil.h>
#endif

namespace {

// Times writing and reading of one point set and one polygon set as .shp, .shx and .dbf files in a
// temporary folder, through this program's own classes and, where it is installed, through
// shapelib. Data builds the sets in memory once and Base names the files, with a separate prefix
// for each side. The read benchmarks write their set first, outside the timed loop, so they do not
// depend on a write benchmark having run. Both readers add up the first x and the attribute of
// each record, so the work they time covers the same values.
struct Shapes {
    // A shapefile type code: 1 is a point and 5 a polygon. Both writers test for 1 and treat
    // anything else as a list of vertices.
    std::int32_t type = 1;
    std::vector<std::vector<double>> rings;  // x, y pairs; a point has one
    std::vector<double> values;
};

// 100 000 points, or 10 000 closed rings of 100 vertices.
const Shapes& Data(bool polygons) {
    // Both sets are built on the first call, whichever is asked for, and later calls return
    // references to them. The benchmarks call this before their loops, so building is not timed.
    static const Shapes points = [] {
        Shapes s;
        s.type = 1;
        for (int i = 0; i < 100000; ++i) {
            // The quotient is an integer division, which gives rows of 317 points: i = 1000 lies
            // in column 49 of row 3, at x 159.25 and y 7.5.
            s.rings.push_back({(i % 317) * 3.25, (i / 317) * 2.5});
            s.values.push_back(i * 0.125);
        }
        return s;
    }();
    static const Shapes rings = [] {
        Shapes s;
        s.type = 5;
        for (int k = 0; k < 10000; ++k) {
            // A grid of 100 by 100 rings: k = 250 has its centre at (1500, 60). With radius 10 and
            // spacing 30, neighbours stay 10 apart.
            const double cx = (k % 100) * 30.0;
            const double cy = (k / 100) * 30.0;
            std::vector<double> ring;
            // Clockwise, closed: 99 distinct vertices and the first again.
            for (int j = 0; j < 99; ++j) {
                // The minus sign makes the angle fall, which turns the ring clockwise, the
                // direction shapefiles use for outer rings.
                const double a = -2.0 * M_PI * j / 99.0;
                ring.push_back(cx + 10.0 * std::cos(a));
                ring.push_back(cy + 10.0 * std::sin(a));
            }
            ring.push_back(ring[0]);
            ring.push_back(ring[1]);
            s.rings.push_back(std::move(ring));
            s.values.push_back(k * 1.5);
        }
        return s;
    }();
    return polygons ? rings : points;
}

std::string Base(const char* who, bool polygons) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "velmo-polyport-bench";
    std::filesystem::create_directories(folder);
    return (folder / (std::string(who) + (polygons ? "-polygons" : "-points"))).string();
}

void WriteOurs(const Shapes& s, const std::string& base) {
    ShapeWriter writer(s.type);
    for (const auto& ring : s.rings) {
        if (s.type == 1) {
            writer.AddPoint(ring[0], ring[1]);
        } else {
            writer.AddPart(ring.data(), static_cast<std::int32_t>(ring.size() / 2));
        }
    }
    ShapeStream main;
    main.OpenForWriting(base + ".shp");
    writer.WriteMain(main);
    main.Close();
    DbfTable table;
    table.AddField("VALUE", dbfvalue::kReal);
    for (const double v : s.values) table.AppendValue(0, &v);
    // A dbf header states the record count and the field widths, so the values are all appended
    // before it is written.
    table.SizeFields();
    ShapeStream dbf;
    dbf.OpenForWriting(base + ".dbf");
    // A fixed date, so the file does not change from one day to the next.
    table.WriteHeader(dbf, 2026, 12, 13);
    table.WriteRecords(dbf);
    dbf.Close();
    ShapeStream index;
    index.OpenForWriting(base + ".shx");
    writer.WriteIndex(index);
    index.Close();
    // Tested after all three are closed; a failed stream ends the process, so no time is reported
    // for a broken set.
    if (!main.IsGood() || !dbf.IsGood() || !index.IsGood()) std::abort();
}

struct SumSink : ShapeSink {
    double sum = 0.0;
    std::int64_t points = 0;
    bool Progress(std::int32_t) override { return true; }
    void Record() override {}
    void Object(const double* xy, std::int32_t n) override {
        sum += xy[0];
        points += n;
    }
};

double ReadOurs(const std::string& base, std::int64_t& points) {
    ShapeReader reader;
    ShapeIndexReader index;
    if (!reader.Open(base + ".shp") || !index.Open(base + ".shx")) std::abort();
    SumSink sink;
    reader.ReadAll(&index, sink);
    ShapeStream stream;
    stream.OpenForReading(base + ".dbf");
    DbfTable table;
    if (!table.ReadHeader(stream)) std::abort();
    // VALUE is field 0 and the one chosen, so words[0] below is its value, read as a double
    // because the field was written as kReal.
    table.MarkChosen(0);
    std::vector<std::int32_t> types;
    std::vector<const void*> words;
    double values = 0.0;
    while (table.ReadNextRecord(stream) && table.ReadChosenValues(stream, types, words)) {
        values += *static_cast<const double*>(words[0]);
    }
    points = sink.points;
    return sink.sum + values;
}

void BM_PolyportWrite(benchmark::State& state) {
    const bool polygons = state.range(0) != 0;
    const Shapes& s = Data(polygons);
    const std::string base = Base("velmo", polygons);
    for (auto _ : state) WriteOurs(s, base);
    // Items are records, so the rate for polygons counts rings, not vertices.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(s.rings.size()));
}
BENCHMARK(BM_PolyportWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PolyportRead(benchmark::State& state) {
    const bool polygons = state.range(0) != 0;
    const std::string base = Base("velmo", polygons);
    WriteOurs(Data(polygons), base);
    std::int64_t points = 0;
    for (auto _ : state) benchmark::DoNotOptimize(ReadOurs(base, points));
    // The total of the last pass: 100 000 for the points, 1 000 000 for the polygons.
    state.counters["vertices"] = static_cast<double>(points);
}
BENCHMARK(BM_PolyportRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A hostile index: one polyline of 100 000 points named by each of 1 000
// or 100 000 index entries (8 KB or 800 KB).  Read through the index that
// asked for 4 GB or 1 TB of points; the index is refused before reading,
// and the polyline is read once.
void BM_PolyportReadIndexNamingOneRecord(benchmark::State& state) {
    const auto entries = static_cast<std::size_t>(state.range(0));
    const std::string base = Base(entries > 1000 ? "repeated-100000" : "repeated-1000", false);
    Shapes line;
    line.type = shapetype::kPolyline;
    line.rings.emplace_back(200000);
    for (std::size_t i = 0; i < line.rings[0].size(); ++i) line.rings[0][i] = static_cast<double>(i);
    line.values = {0.0};
    // Writes a complete set first; the .shx is then overwritten with the repeated entries while
    // the .shp keeps its single record.
    WriteOurs(line, base);
    ShapeStream index;
    index.OpenForWriting(base + ".shx");
    std::uint8_t header[100] = {};
    shapebytes::PutInt32BE(header, 9994);
    // Shapefile lengths count 16-bit words: 50 for the header of 100 bytes and 4 for each entry of
    // 8 bytes, so 1000 entries give 4050.
    shapebytes::PutInt32BE(header + 24, static_cast<std::int32_t>(50 + 4 * entries));
    shapebytes::PutInt32LE(header + 28, 1000);
    shapebytes::PutInt32LE(header + 32, shapetype::kPolyline);
    index.WriteBytes(header, sizeof header);
    std::uint8_t entry[8];
    shapebytes::PutInt32BE(entry, 50);
    // Content length in words: 44 bytes of fixed fields, 4 for the one part index and 8 for each
    // of 200 000 coordinates make 1 600 048 bytes, or 800 024 words.
    shapebytes::PutInt32BE(entry + 4, static_cast<std::int32_t>((44 + 4 + 8 * line.rings[0].size()) / 2));
    for (std::size_t i = 0; i < entries; ++i) index.WriteBytes(entry, sizeof entry);
    index.Close();
    if (!index.IsGood()) std::abort();
    for (auto _ : state) {
        ShapeReader reader;
        ShapeIndexReader named;
        if (!reader.Open(base + ".shp") || !named.Open(base + ".shx")) std::abort();
        SumSink sink;
        if (reader.ReadAll(&named, sink) != 1 || sink.points != 100000) std::abort();
    }
}
BENCHMARK(BM_PolyportReadIndexNamingOneRecord)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

#ifdef VELMO_HAVE_SHAPELIB

void WriteShapelib(const Shapes& s, const std::string& base) {
    SHPHandle shp = SHPCreate(base.c_str(), s.type == 1 ? SHPT_POINT : SHPT_POLYGON);
    DBFHandle dbf = DBFCreate(base.c_str());
    const int field = DBFAddField(dbf, "VALUE", FTDouble, 18, 14);
    std::vector<double> x;
    std::vector<double> y;
    for (std::size_t i = 0; i < s.rings.size(); ++i) {
        const auto& ring = s.rings[i];
        const int n = static_cast<int>(ring.size() / 2);
        x.resize(static_cast<std::size_t>(n));
        y.resize(static_cast<std::size_t>(n));
        for (int j = 0; j < n; ++j) {
            // shapelib takes x and y as separate arrays, so the pairs are split here, inside the
            // timed loop.
            x[static_cast<std::size_t>(j)] = ring[2 * j];
            y[static_cast<std::size_t>(j)] = ring[2 * j + 1];
        }
        SHPObject* object = SHPCreateSimpleObject(s.type == 1 ? SHPT_POINT : SHPT_POLYGON, n, x.data(), y.data(), nullptr);
        // -1 appends the shape, which therefore gets number i, the record number its attribute is
        // stored under.
        SHPWriteObject(shp, -1, object);
        SHPDestroyObject(object);
        DBFWriteDoubleAttribute(dbf, static_cast<int>(i), field, s.values[i]);
    }
    SHPClose(shp);
    DBFClose(dbf);
}

double ReadShapelib(const std::string& base, std::int64_t& points) {
    SHPHandle shp = SHPOpen(base.c_str(), "rb");
    DBFHandle dbf = DBFOpen(base.c_str(), "rb");
    if (shp == nullptr || dbf == nullptr) std::abort();
    int count = 0;
    SHPGetInfo(shp, &count, nullptr, nullptr, nullptr);
    double sum = 0.0;
    points = 0;
    for (int i = 0; i < count; ++i) {
        SHPObject* object = SHPReadObject(shp, i);
        sum += object->padfX[0] + DBFReadDoubleAttribute(dbf, i, 0);
        points += object->nVertices;
        // SHPReadObject allocates each object, so it is freed before the next one is read.
        SHPDestroyObject(object);
    }
    SHPClose(shp);
    DBFClose(dbf);
    return sum;
}

void BM_ShapelibWrite(benchmark::State& state) {
    const bool polygons = state.range(0) != 0;
    const Shapes& s = Data(polygons);
    const std::string base = Base("shapelib", polygons);
    for (auto _ : state) WriteShapelib(s, base);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(s.rings.size()));
}
BENCHMARK(BM_ShapelibWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ShapelibRead(benchmark::State& state) {
    const bool polygons = state.range(0) != 0;
    const std::string base = Base("shapelib", polygons);
    WriteShapelib(Data(polygons), base);
    std::int64_t points = 0;
    for (auto _ : state) benchmark::DoNotOptimize(ReadShapelib(base, points));
    state.counters["vertices"] = static_cast<double>(points);
}
BENCHMARK(BM_ShapelibRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

#endif

}  // namespace
