// Fuzz target of the shapefile reader: the input is the index's length (2
// bytes, little-endian), the index and the main file, written side by side
// and read as "Import Shapefile..." reads them, through the index and in
// turn without it.  The target checks:
// - every read either ends with a count of records or reports the broken
//   file, and never reports more records than the file could hold;
// - every object handed on has points, and no more than the main file
//   holds bytes for, through the index too (an index is used only when
//   its entries name their records and share no byte);
// - an index that is left aside gives the reading in turn;
// - a main file that opens is read the same way twice;
// - the objects read, written back by the export's writer, read again to
//   the same points bit for bit;
// - the closed rings read, laid out as polygon records, give records of
//   rings read.
#include "fuzz/FuzzSupport.h"
#include "plugins/polyport/PolygonRecords.h"
#include "plugins/polyport/RingNesting.h"
#include "plugins/polyport/ShapeReader.h"
#include "plugins/polyport/ShapeWriter.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using fuzzsupport::Check;

namespace {

constexpr std::size_t kMaxInput = 1 << 16;

struct CountingSink : ShapeSink {
    std::int64_t limit = 0;
    std::int64_t points = 0;
    std::int32_t records = 0;
    std::int32_t objects = 0;
    // Each object's points as the file holds them, bit for bit.
    std::vector<std::vector<double>> lists;
    bool Progress(std::int32_t) override { return true; }
    void Record() override { ++records; }
    void Object(const double* xy, std::int32_t n) override {
        Check(n >= 1 && xy != nullptr, "an object without points");
        points += n;
        ++objects;
        // A multipatch triangle repeats points: at most four per point read.
        Check(points <= 4 * limit, "more points than the file holds");
        lists.emplace_back(xy, xy + 2 * static_cast<std::size_t>(n));
    }
};

bool SameBits(const std::vector<std::vector<double>>& a, const std::vector<std::vector<double>>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].size() != b[i].size()) return false;
        if (!a[i].empty() && std::memcmp(a[i].data(), b[i].data(), a[i].size() * sizeof(double)) != 0) return false;
    }
    return true;
}

std::string Folder() {
    static const std::string folder = [] {
        std::string pattern = "/tmp/velmo-fuzz-shp-XXXXXX";
        Check(mkdtemp(pattern.data()) != nullptr, "no temporary folder");
        return pattern;
    }();
    return folder;
}

void Write(const std::string& path, const std::uint8_t* data, std::size_t size) {
    FILE* file = std::fopen(path.c_str(), "wb");
    Check(file != nullptr, "temporary file");
    if (size > 0) std::fwrite(data, 1, size, file);
    std::fclose(file);
}

std::int32_t ReadOnce(const std::string& main, ShapeIndexReader* index, std::int64_t size, CountingSink& sink) {
    ShapeReader reader;
    if (!reader.Open(main)) return -2;
    sink.limit = size / 16 + 1;
    const std::int32_t result = reader.ReadAll(index, sink);
    Check(result == ShapeReader::kParseFailed || result >= 0, "an unknown result");
    // A record takes 12 bytes at least (its header and its type).
    if (result >= 0 && index == nullptr) Check(result <= size / 12, "more records than the file holds");
    if (result >= 0) {
        Check(reader.ShapesWithZ() <= result && reader.ShapesWithM() <= result, "more shapes with z or m than read");
    }
    return result;
}

// The objects read, written by the export's writer as a polyline set (a
// part each, in the order read: a polyline keeps its points' order) and
// read again, through the index and without it, are the same objects.
void CheckWrittenBack(const CountingSink& read) {
    if (read.lists.empty()) return;
    ShapeWriter writer(shapetype::kPolyline);
    for (const std::vector<double>& xy : read.lists) {
        writer.AddPart(xy.data(), static_cast<std::int32_t>(xy.size() / 2));
    }
    const std::string main = Folder() + "/back.shp";
    const std::string index = Folder() + "/back.shx";
    for (const bool isMain : {true, false}) {
        ShapeStream out;
        Check(out.OpenForWriting(isMain ? main : index), "temporary file");
        if (isMain) {
            writer.WriteMain(out);
        } else {
            writer.WriteIndex(out);
        }
        Check(out.IsGood(), "a written set failed");
        out.Close();
    }
    CountingSink sequential;
    ShapeReader reader;
    Check(reader.Open(main), "a written set could not be opened");
    sequential.limit = read.points + 1;
    Check(reader.ReadAll(nullptr, sequential) == writer.RecordCount(), "a written set read back to other records");
    Check(SameBits(sequential.lists, read.lists), "a written set read back to other objects");
    ShapeIndexReader indexReader;
    Check(indexReader.Open(index) && indexReader.RecordCount() == writer.RecordCount(),
          "a written index lists other records");
    CountingSink indexed;
    ShapeReader again;
    Check(again.Open(main), "a written set could not be opened");
    indexed.limit = read.points + 1;
    Check(again.ReadAll(&indexReader, indexed) == writer.RecordCount(),
          "a written set read back through its index to other records");
    Check(SameBits(indexed.lists, read.lists), "a written set read back through its index to other objects");
}

// The closed rings read, laid out as the export lays out the records of
// nested contours, both ways of nesting: every record holds rings read, its
// own outline first, none twice; a contour without a record lies on the
// outline of one that has one, or is a hole of the alternating kind.
void CheckPolygonRecords(const CountingSink& read) {
    std::vector<std::vector<double>> rings;
    for (const std::vector<double>& xy : read.lists) {
        const bool closed = ringnesting::IsClosedRing(xy.data(), xy.size() / 2);
        rings.push_back(closed ? xy : std::vector<double>{});
    }
    for (const auto nesting : {polygonrecords::Nesting::kEveryOutline, polygonrecords::Nesting::kAlternate}) {
        const polygonrecords::Layout layout = polygonrecords::Records(rings, nesting);
        const auto& records = layout.records;
        Check(records.size() == rings.size() && layout.writtenAs.size() == rings.size(), "records of other contours");
        for (std::size_t k = 0; k < records.size(); ++k) {
            const std::size_t on = layout.writtenAs[k];
            Check(on <= k, "a contour written as a later one");
            if (records[k].empty()) {
                Check(rings[k].empty() || on != k || nesting == polygonrecords::Nesting::kAlternate,
                      "an outline of its own without a record");
                continue;
            }
            Check(!rings[k].empty() && on == k, "a record of no closed ring");
            const std::size_t own = records[k][0];
            Check(own < rings.size() && ringnesting::SameRing(rings[own].data(), rings[own].size() / 2,
                                                              rings[k].data(), rings[k].size() / 2),
                  "a record whose outline is not its contour's");
            std::vector<std::size_t> sorted = records[k];
            std::sort(sorted.begin(), sorted.end());
            Check(std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end(), "a ring twice in a record");
            Check(sorted.back() < rings.size(), "a record of rings not read");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2 || size > kMaxInput) return 0;
    const std::size_t indexLength = std::min<std::size_t>(size - 2, data[0] | (data[1] << 8));
    const std::string main = Folder() + "/set.shp";
    const std::string index = Folder() + "/set.shx";
    Write(index, data + 2, indexLength);
    Write(main, data + 2 + indexLength, size - 2 - indexLength);
    const auto mainSize = static_cast<std::int64_t>(size - 2 - indexLength);

    CountingSink first;
    CountingSink second;
    const std::int32_t sequential = ReadOnce(main, nullptr, mainSize, first);
    const std::int32_t again = ReadOnce(main, nullptr, mainSize, second);
    Check(sequential == again && first.objects == second.objects && first.points == second.points,
          "the same file read twice differently");
    CheckWrittenBack(first);
    CheckPolygonRecords(first);
    ShapeIndexReader indexReader;
    if (indexReader.Open(index)) {
        CountingSink through;
        const std::int32_t result = ReadOnce(main, &indexReader, mainSize, through);
        if (indexReader.Checked() && !indexReader.Fault().empty()) {
            Check(result == sequential && SameBits(through.lists, first.lists),
                  "an index left aside read otherwise than in turn");
        } else {
            Check(through.records <= indexReader.RecordCount(), "more records than the index lists");
        }
    }
    return 0;
}
