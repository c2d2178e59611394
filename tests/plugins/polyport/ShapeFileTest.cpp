// The main file and index as written and read: layouts, record lengths,
// ring orientation, and the reading of multipart, multipatch, Z and M
// records with and without an index, and of broken files.
#include "plugins/polyport/ShapeReader.h"
#include "plugins/polyport/ShapeWriter.h"
#include "tests/plugins/polyport/PolyportTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace polyporttest;

// What the reader hands on.
struct RecordingSink : ShapeSink {
    // One entry per Object call, laid out flat as x0, y0, x1, y1, so a ring of 5 vertices gives 10
    // doubles.
    std::vector<std::vector<double>> objects;
    int records = 0;
    int progress = 0;
    // Number of Progress calls that may succeed before reading is told to stop; any negative value
    // means no limit.
    int stopAfter = -1;
    // With stopAfter at 4 the calls numbered 0 to 3 return true and the fifth returns false. With
    // no limit the test short-circuits and progress stays at 0.
    bool Progress(std::int32_t) override { return stopAfter < 0 || progress++ < stopAfter; }
    void Record() override { ++records; }
    // Here n counts points, not doubles, hence 2 * n. The values are copied so that a test can
    // compare them after the reading is over.
    void Object(const double* xy, std::int32_t n) override { objects.emplace_back(xy, xy + 2 * n); }
};

// Takes the path without its extension and writes the .shp and .shx from the same writer. It has
// to return void because ASSERT_TRUE leaves the function by a plain return; a failure here ends
// the helper, while the calling test goes on.
void WriteSet(const std::filesystem::path& base, const ShapeWriter& writer) {
    ShapeStream main;
    main.OpenForWriting(base.string() + ".shp");
    writer.WriteMain(main);
    main.Close();
    ASSERT_TRUE(main.IsGood());
    ShapeStream index;
    index.OpenForWriting(base.string() + ".shx");
    writer.WriteIndex(index);
    index.Close();
    ASSERT_TRUE(index.IsGood());
}

TEST(ShapeWriterFiles, AnEmptyItemGivesHeadersOnly) {
    const auto folder = FreshFolder("empty-set");
    WriteSet(folder / "empty", ShapeWriter(shapetype::kPolygon));
    for (const char* ext : {".shp", ".shx"}) {
        const auto bytes = Bytes(folder / (std::string("empty") + ext));
        // An assertion rather than an expectation, because the checks below read at fixed offsets
        // up to byte 99.
        ASSERT_EQ(bytes.size(), 100u) << ext;
        EXPECT_EQ(BigEndian32(bytes, 0), 9994);
        // Lengths in these files count 16-bit words, so the bare header of 100 bytes is stored as
        // 50. The code and length are big-endian, the version and shape type little-endian.
        EXPECT_EQ(BigEndian32(bytes, 24), 50) << ext;
        EXPECT_EQ(LittleEndian32(bytes, 28), 1000);
        EXPECT_EQ(LittleEndian32(bytes, 32), 5);
        // Eight doubles at bytes 36 to 99 hold the extent: x and y minimum, x and y maximum, then
        // the Z and M ranges. With no shapes, zeros are expected in all of them.
        for (std::size_t at = 36; at < 100; at += 8) EXPECT_EQ(LittleEndianDouble(bytes, at), 0.0) << at;
    }
}

TEST(ShapeWriterFiles, PointAndRingRecordsWithTheirIndex) {
    const auto folder = FreshFolder("records");
    ShapeWriter points(shapetype::kPoint);
    points.AddPoint(1.5, -2.0);
    points.AddPoint(3.0, 4.0);
    WriteSet(folder / "p", points);
    const auto shp = Bytes(folder / "p.shp");
    const auto shx = Bytes(folder / "p.shx");
    // Each point record takes 28 bytes: a header of 8 (number and content length), then 4 for the
    // type and 16 for x and y.
    ASSERT_EQ(shp.size(), 100u + 2 * 28);
    // The whole file in words: 156 bytes / 2 = 78.
    EXPECT_EQ(BigEndian32(shp, 24), 78);
    EXPECT_EQ(BigEndian32(shp, 100), 1);
    // The content length leaves out the record's own 8-byte header: 4 + 16 = 20 bytes, or 10
    // words.
    EXPECT_EQ(BigEndian32(shp, 104), 10);
    EXPECT_EQ(LittleEndian32(shp, 108), 1);
    EXPECT_EQ(LittleEndianDouble(shp, 112), 1.5);
    // The second record starts at 100 + 28 = 128, and record numbers count from 1.
    EXPECT_EQ(BigEndian32(shp, 128), 2);
    // Extent of the header.
    EXPECT_EQ(LittleEndianDouble(shp, 36), 1.5);
    EXPECT_EQ(LittleEndianDouble(shp, 44), -2.0);
    EXPECT_EQ(LittleEndianDouble(shp, 52), 3.0);
    EXPECT_EQ(LittleEndianDouble(shp, 60), 4.0);
    // An index entry is 8 bytes, an offset and a content length, so two entries give 100 + 16.
    ASSERT_EQ(shx.size(), 116u);
    EXPECT_EQ(BigEndian32(shx, 24), 58);
    // Offsets are in words as well and point at the record's header, not its content: 50 is byte
    // 100, and 64 further down is byte 128.
    EXPECT_EQ(BigEndian32(shx, 100), 50);
    EXPECT_EQ(BigEndian32(shx, 104), 10);
    EXPECT_EQ(BigEndian32(shx, 108), 64);
    EXPECT_EQ(BigEndian32(shx, 112), 10);

    // A closed ring of 5 vertices: content 22 + 2 + 40 words, clockwise.
    ShapeWriter rings(shapetype::kPolygon);
    const double clockwise[] = {0, 0, 0, 1, 1, 1, 1, 0, 0, 0};
    // Each AddPart call makes a record of its own here, which is why the second ring is looked for
    // behind a second record header and not as part two of the first.
    rings.AddPart(clockwise, 5);
    const double counter[] = {0, 0, 2, 0, 2, 2, 0, 2, 0, 0};
    rings.AddPart(counter, 5);
    WriteSet(folder / "r", rings);
    const auto ring = Bytes(folder / "r.shp");
    EXPECT_EQ(BigEndian32(ring, 104), 64);
    // Content starts at byte 108; after the type (4 bytes) and the extent (32) come the part count
    // at 144, the point count at 148 and the first part's start at 152. The points follow from
    // 156, 16 bytes each, so + 16 and + 24 are x and y of the second vertex.
    EXPECT_EQ(LittleEndian32(ring, 144), 1);
    EXPECT_EQ(LittleEndian32(ring, 148), 5);
    EXPECT_EQ(LittleEndian32(ring, 152), 0);
    // The clockwise ring as given; the counter-clockwise one turned round.
    EXPECT_EQ(LittleEndianDouble(ring, 156 + 16), 0.0);
    EXPECT_EQ(LittleEndianDouble(ring, 156 + 24), 1.0);
    // Start of the second record: file header, first record header and 128 bytes of content, 236
    // in all. Its points begin 56 bytes on (8 + 44 + 4) and its extent 12 bytes on (8 + 4). Turned
    // round, the ring still starts at (0, 0) but goes to (0, 2) next instead of (2, 0).
    const std::size_t second = 100 + 8 + 128;
    EXPECT_EQ(LittleEndianDouble(ring, second + 56 + 16), 0.0);
    EXPECT_EQ(LittleEndianDouble(ring, second + 56 + 24), 2.0);
    // Record extents.
    EXPECT_EQ(LittleEndianDouble(ring, second + 12 + 16), 2.0);
}

// A polygon's outer ring is written clockwise and its holes counter-
// clockwise however small a ring is beside its coordinates: a square of a
// millimetre, a centimetre or a metre in a 10 km square at the origin and
// at map coordinates, each given either way round.  (The sign of a sum of
// rounded products turned a centimetre's hole at map coordinates the wrong
// way, and a GIS read the record as invalid.)
TEST(ShapeWriterFiles, RingsTurnTheirWayHoweverSmallBesideTheirCoordinates) {
    // A square from its lower left corner, counter-clockwise or not.
    const auto square = [](double x, double y, double side, bool clockwise) {
        // Both forms start and end at the lower left corner and differ in the second vertex alone:
        // straight up when clockwise, to the right when not. The check at the end of the test
        // depends on this.
        return clockwise ? std::vector<double>{x, y, x, y + side, x + side, y + side, x + side, y, x, y}
                         : std::vector<double>{x, y, x + side, y, x + side, y + side, x, y + side, x, y};
    };
    const auto folder = FreshFolder("small-rings");
    // Numbers the file sets so that each combination gets its own files in the folder.
    int set = 0;
    for (const double side : {0.001, 0.01, 1.0}) {
        for (const auto& [ox, oy] : {std::pair{0.0, 0.0}, std::pair{500000.0, 5700000.0}, std::pair{1e7, -1e7}}) {
            for (const bool given : {false, true}) {
                SCOPED_TRACE(testing::Message() << side << " m at (" << ox << ", " << oy << ")"
                                                << (given ? ", given clockwise" : ""));
                ShapeWriter writer(shapetype::kPolygon);
                // The outer ring comes first, then a hole half a side away from its corner and
                // another in the middle. The two holes are given opposite ways round, so each pass
                // has at least one ring to turn: the middle hole when given is false, the outer
                // ring and the corner hole when it is true.
                writer.AddPolygon({square(ox, oy, 10000, !given), square(ox + side / 2, oy + side / 2, side, given),
                                   square(ox + 5000, oy + 5000, side, !given)});
                const auto base = folder / ("set" + std::to_string(set++));
                WriteSet(base, writer);
                RecordingSink sink;
                ShapeReader reader;
                ASSERT_TRUE(reader.Open(base.string() + ".shp"));
                reader.ReadAll(nullptr, sink);
                ASSERT_EQ(sink.objects.size(), 3u);
                // From the lower left corner: up first when clockwise.
                for (std::size_t k = 0; k < 3; ++k) {
                    const std::vector<double>& ring = sink.objects[k];
                    ASSERT_EQ(ring.size(), 10u);
                    // Equal x in the first two vertices means the ring goes up first, which is
                    // clockwise and wanted for the outer ring alone. Reversing a closed ring keeps
                    // its start point, so the comparison holds for turned rings too.
                    EXPECT_EQ(ring[2] == ring[0], k == 0) << "ring " << k;
                }
            }
        }
    }
}

// The records of a written file read back, with and without the index.
TEST(ShapeReaderFiles, ReadsWhatWeWriteWithAndWithoutIndex) {
    const auto folder = FreshFolder("roundtrip");
    ShapeWriter lines(shapetype::kPolyline);
    const double a[] = {0, 0, 5, 5, 10, 0};
    const double b[] = {1, 1, 2, 2};
    lines.AddPart(a, 3);
    lines.AddPart(b, 2);
    WriteSet(folder / "l", lines);
    // The index is opened in both passes but handed over in the first; a null index makes the
    // reader walk the main file record by record.
    for (const bool withIndex : {true, false}) {
        ShapeReader reader;
        ASSERT_TRUE(reader.Open((folder / "l.shp").string()));
        EXPECT_EQ(reader.ShapeType(), 3);
        ShapeIndexReader index;
        ASSERT_TRUE(index.Open((folder / "l.shx").string()));
        RecordingSink sink;
        // ReadAll returns the number of records read, or one of the reader's failure codes.
        EXPECT_EQ(reader.ReadAll(withIndex ? &index : nullptr, sink), 2);
        ASSERT_EQ(sink.objects.size(), 2u);
        EXPECT_EQ(sink.objects[0], std::vector<double>(a, a + 6));
        EXPECT_EQ(sink.objects[1], std::vector<double>(b, b + 4));
    }
}

// Little helpers that build records byte by byte.
struct Bytes32 {
    std::vector<std::uint8_t> b;
    void BE(std::int32_t v) {
        // High byte first: 9994 is 0x270A and becomes 00 00 27 0A. The cast to unsigned comes
        // before the shift so that negative values, such as a part count of -1, give their plain
        // bit pattern.
        for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> s));
    }
    void LE(std::int32_t v) {
        // Low byte first: 1000 is 0x3E8 and becomes E8 03 00 00.
        for (int s = 0; s < 32; s += 8) b.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> s));
    }
    void D(double v) {
        std::uint8_t raw[8];
        // Copies the double in the machine's own byte order, so the files built here come out
        // right on a little-endian machine.
        std::memcpy(raw, &v, 8);
        b.insert(b.end(), raw, raw + 8);
    }
};

// A main file of one type holding the given record contents.
std::vector<std::uint8_t> MainFile(std::int32_t type, const std::vector<std::vector<std::uint8_t>>& contents) {
    // Length in words: 50 for the file header, then 4 for each record header plus the content. One
    // content of 80 bytes gives 50 + 4 + 40 = 94. Contents need an even number of bytes, since the
    // division drops a remainder.
    std::int32_t words = 50;
    for (const auto& c : contents) words += 4 + static_cast<std::int32_t>(c.size() / 2);
    Bytes32 f;
    f.BE(9994);
    // Five unused integers bring the length field to byte 24; with the version, the type and the
    // eight doubles below, the header comes to exactly 100 bytes.
    for (int i = 0; i < 5; ++i) f.BE(0);
    f.BE(words);
    f.LE(1000);
    f.LE(type);
    for (int i = 0; i < 8; ++i) f.D(0.0);
    for (std::size_t r = 0; r < contents.size(); ++r) {
        f.BE(static_cast<std::int32_t>(r + 1));
        f.BE(static_cast<std::int32_t>(contents[r].size() / 2));
        f.b.insert(f.b.end(), contents[r].begin(), contents[r].end());
    }
    return f.b;
}

// Builds one multipatch content in file order: type, extent, counts, the start of each part, the
// type of each part, then the points. The types need one entry per start, as the part count is
// taken from the starts alone.
std::vector<std::uint8_t> MultiPatch(const std::vector<std::int32_t>& starts, const std::vector<std::int32_t>& types,
                                     const std::vector<double>& xy, bool withZ) {
    Bytes32 c;
    c.LE(31);
    for (int i = 0; i < 4; ++i) c.D(0.0);
    c.LE(static_cast<std::int32_t>(starts.size()));
    c.LE(static_cast<std::int32_t>(xy.size() / 2));
    for (auto s : starts) c.LE(s);
    for (auto t : types) c.LE(t);
    for (double v : xy) c.D(v);
    if (withZ) {
        // The Z block is a minimum and a maximum followed by one value per point, hence 2 + n
        // doubles. The value 7 occurs in none of the points, so a Z read as x or y would show up.
        for (std::size_t i = 0; i < 2 + xy.size() / 2; ++i) c.D(7.0);
    }
    return c.b;
}

TEST(ShapeReaderFiles, MultipatchStripsAndFansBecomeClosedTriangles) {
    const auto folder = FreshFolder("multipatch");
    const std::vector<double> five = {0, 0, 1, 0, 0, 1, 1, 1, 0, 2};
    // A strip, a fan, and a ring, with Z values behind the points.
    WriteBytes(folder / "m.shp",
               MainFile(31, {MultiPatch({0}, {0}, five, true), MultiPatch({0}, {1}, five, true),
                             MultiPatch({0, 3}, {0, 5}, {0, 0, 1, 0, 0, 1, 5, 5, 6, 5, 5, 6, 5, 5}, false)}));
    ShapeReader reader;
    ASSERT_TRUE(reader.Open((folder / "m.shp").string()));
    RecordingSink sink;
    EXPECT_EQ(reader.ReadAll(nullptr, sink), 3);
    // A strip or fan of n points yields n - 2 triangles, so the first two records give 3 each. The
    // third has a strip of points 0 to 2, giving 1 triangle, and a ring of points 3 to 6, handed
    // on whole.
    ASSERT_EQ(sink.objects.size(), 3u + 3u + 1u + 1u);
    // Strip triangle k takes points k, k + 1 and k + 2 and repeats its first point to close. The
    // order is that of the points; every second triangle is not turned round.
    EXPECT_EQ(sink.objects[0], (std::vector<double>{0, 0, 1, 0, 0, 1, 0, 0}));
    EXPECT_EQ(sink.objects[1], (std::vector<double>{1, 0, 0, 1, 1, 1, 1, 0}));
    EXPECT_EQ(sink.objects[2], (std::vector<double>{0, 1, 1, 1, 0, 2, 0, 1}));
    // Fan triangles all start at point 0 and take the next two neighbours: 0-1-2, 0-2-3, 0-3-4.
    EXPECT_EQ(sink.objects[3], (std::vector<double>{0, 0, 1, 0, 0, 1, 0, 0}));
    EXPECT_EQ(sink.objects[4], (std::vector<double>{0, 0, 0, 1, 1, 1, 0, 0}));
    EXPECT_EQ(sink.objects[5], (std::vector<double>{0, 0, 1, 1, 0, 2, 0, 0}));
    EXPECT_EQ(sink.objects[6], (std::vector<double>{0, 0, 1, 0, 0, 1, 0, 0}));
    EXPECT_EQ(sink.objects[7], (std::vector<double>{5, 5, 6, 5, 5, 6, 5, 5}));
}

TEST(ShapeReaderFiles, BrokenFilesFailWithoutReadingPastThem) {
    const auto folder = FreshFolder("broken");
    // The counts are written as passed and are not derived from starts or doubles, so a record can
    // claim more than it holds.
    auto polyline = [](std::int32_t parts, std::int32_t points, std::vector<std::int32_t> starts, std::size_t doubles) {
        Bytes32 c;
        c.LE(3);
        for (int i = 0; i < 4; ++i) c.D(0.0);
        c.LE(parts);
        c.LE(points);
        for (auto s : starts) c.LE(s);
        for (std::size_t i = 0; i < doubles; ++i) c.D(1.0);
        return c.b;
    };
    struct Case {
        const char* what;
        std::vector<std::uint8_t> file;
    };
    std::vector<std::uint8_t> cut = MainFile(3, {polyline(1, 2, {0}, 4)});
    // Drops the last y value while the lengths in the file header and record header still promise
    // it.
    cut.resize(cut.size() - 8);
    std::vector<std::uint8_t> wrongFamily = MainFile(3, {polyline(1, 2, {0}, 4)});
    // Byte 108 is the low byte of the record's type, just behind the two headers; it turns the
    // polyline into a polygon inside a polyline file.
    wrongFamily[108] = 5;
    const Case cases[] = {
        {"more points than the content", MainFile(3, {polyline(1, 1000000, {0}, 4)})},
        {"negative part count", MainFile(3, {polyline(-1, 2, {}, 4)})},
        {"part start beyond the points", MainFile(3, {polyline(2, 2, {0, 7}, 4)})},
        {"parts out of order", MainFile(3, {polyline(2, 2, {1, 0}, 4)})},
        {"file cut inside a record", cut},
        {"record of another family", wrongFamily},
    };
    for (const Case& c : cases) {
        WriteBytes(folder / "b.shp", c.file);
        ShapeReader reader;
        // Opening succeeds in each case because the file header is sound; the fault comes to light
        // when the records are read.
        ASSERT_TRUE(reader.Open((folder / "b.shp").string())) << c.what;
        RecordingSink sink;
        EXPECT_EQ(reader.ReadAll(nullptr, sink), ShapeReader::kParseFailed) << c.what;
        // A broken record must hand on nothing at all, not even the parts or points that could
        // still be read.
        EXPECT_TRUE(sink.objects.empty()) << c.what;
    }
    // Headers that are no main file.
    std::vector<std::uint8_t> code = MainFile(3, {});
    // Clears the low byte of the file code, so 9994 reads as 9984.
    code[3] = 0;
    std::vector<std::uint8_t> version = MainFile(3, {});
    // Bytes 28 and 29 hold the two non-zero bytes of version 1000. The third input in the loop is
    // shorter than a header.
    version[28] = 0;
    version[29] = 0;
    for (const auto& bytes : {code, version, std::vector<std::uint8_t>(60, 0)}) {
        WriteBytes(folder / "h.shp", bytes);
        ShapeReader reader;
        EXPECT_FALSE(reader.Open((folder / "h.shp").string()));
    }
}

TEST(ShapeReaderFiles, NullRecordsAndUnknownFileTypesMakeNothingButEnd) {
    const auto folder = FreshFolder("null");
    Bytes32 null;
    null.LE(0);
    Bytes32 odd;
    odd.LE(9);
    odd.D(1.0);
    WriteBytes(folder / "n.shp", MainFile(9, {odd.b, null.b, odd.b}));
    ShapeReader reader;
    ASSERT_TRUE(reader.Open((folder / "n.shp").string()));
    RecordingSink sink;
    // Records that give no object still count: a null record has just a type of 0, and the two
    // around it have a type the reader does not know.
    EXPECT_EQ(reader.ReadAll(nullptr, sink), 3);
    EXPECT_TRUE(sink.objects.empty());
    EXPECT_STREQ(ShapeReader::TypeName(9), "Unknown");
}

TEST(ShapeReaderFiles, ABreakStopsTheReading) {
    const auto folder = FreshFolder("break");
    ShapeWriter points(shapetype::kPoint);
    for (int i = 0; i < 10; ++i) points.AddPoint(i, i);
    WriteSet(folder / "p", points);
    ShapeReader reader;
    ASSERT_TRUE(reader.Open((folder / "p.shp").string()));
    RecordingSink sink;
    sink.stopAfter = 4;
    // The fifth Progress call refuses, so four of the ten records are counted and the result is
    // kCancelled instead of a count.
    EXPECT_EQ(reader.ReadAll(nullptr, sink), ShapeReader::kCancelled);
    EXPECT_EQ(sink.records, 4);
}

// A polyline record's content: one part of the points (x, y pairs).
std::vector<std::uint8_t> Polyline(const std::vector<double>& xy) {
    // The fields before the points take 48 bytes (4 + 32 + 4 + 4 + 4), so two points make a
    // content of 80 bytes. The index tests compute offsets from this.
    Bytes32 c;
    c.LE(3);
    for (int i = 0; i < 4; ++i) c.D(0.0);
    c.LE(1);
    c.LE(static_cast<std::int32_t>(xy.size() / 2));
    c.LE(0);
    for (const double v : xy) c.D(v);
    return c.b;
}

// An index of the entries (byte offset, content length in bytes).
std::vector<std::uint8_t> IndexFile(const std::vector<std::pair<std::int64_t, std::int64_t>>& entries) {
    Bytes32 f;
    f.BE(9994);
    for (int i = 0; i < 5; ++i) f.BE(0);
    // Each entry takes 8 bytes, or 4 words: three entries give 62.
    f.BE(static_cast<std::int32_t>(50 + 4 * entries.size()));
    f.LE(1000);
    f.LE(3);
    for (int i = 0; i < 8; ++i) f.D(0.0);
    for (const auto& [offset, length] : entries) {
        // Entries arrive in bytes and are stored in words, so odd values would lose their last
        // byte.
        f.BE(static_cast<std::int32_t>(offset / 2));
        f.BE(static_cast<std::int32_t>(length / 2));
    }
    return f.b;
}

// Each record's (offset, content length) in a main file of the contents.
std::vector<std::pair<std::int64_t, std::int64_t>> Entries(const std::vector<std::vector<std::uint8_t>>& contents) {
    std::vector<std::pair<std::int64_t, std::int64_t>> entries;
    // Offsets name record headers. With contents of 80 and 96 bytes the entries are (100, 80) and
    // (188, 96), and a third record would start at 188 + 8 + 96 = 292.
    std::int64_t at = 100;
    for (const auto& c : contents) {
        entries.emplace_back(at, static_cast<std::int64_t>(c.size()));
        at += 8 + static_cast<std::int64_t>(c.size());
    }
    return entries;
}

// An index that does not fit its main file would put records on other
// table rows or read one record many times: it is left aside, with the
// entry that does not fit named, and the main file is read in turn.
TEST(ShapeReaderFiles, AnIndexThatDoesNotFitIsLeftAsideWithItsCause) {
    const auto folder = FreshFolder("index-faults");
    // The middle line has three points, so its length differs from its neighbours' and the wrong
    // order shows in the objects.
    const std::vector<double> a = {0, 0, 1, 1}, b = {2, 2, 3, 3, 4, 4}, c = {5, 5, 6, 6};
    const std::vector<std::vector<std::uint8_t>> contents = {Polyline(a), Polyline(b), Polyline(c)};
    const std::vector<std::uint8_t> main = MainFile(3, contents);
    const auto e = Entries(contents);
    // A record whose points hold what looks like the header of record 2:
    // an entry there would read the bytes of record 1 again.
    std::vector<double> big(40, 0.0);
    std::vector<std::vector<std::uint8_t>> one = {Polyline(big)};
    std::vector<std::uint8_t> nested = MainFile(3, one);
    // File header, record header and the 48 bytes before the points, then one point: byte 172, the
    // start of the second point. The loop puts a big-endian record number 2 and a length of 50
    // words there, matching the index entry (inner, 100), so the overlap with record 1 is the one
    // thing to object to.
    const std::int64_t inner = 100 + 8 + 48 + 16;
    for (const auto& [at, v] : {std::pair{inner, 2}, std::pair{inner + 4, 50}}) {
        for (int s = 0; s < 4; ++s)
            nested[static_cast<std::size_t>(at + s)] = static_cast<std::uint8_t>(v >> (24 - 8 * s));
    }
    struct Case {
        const char* what;
        std::vector<std::uint8_t> main;
        std::vector<std::pair<std::int64_t, std::int64_t>> entries;
        // The exact text expected from Fault(), with entries and records counted from 1 and
        // positions in bytes.
        std::string fault;
    };
    const Case cases[] = {
        {"backwards", main, {e[2], e[1], e[0]}, "entry 1 points at record 3"},
        {"one record many times", main, {e[0], e[0], e[0]}, "entry 2 points at record 1"},
        {"a record left out", main, {e[0], e[2]}, "entry 2 points at record 3"},
        {"cut short", main, {e[0], e[1]},
         "it has 2 entries, but the shape file holds record 3 at byte " + std::to_string(e[2].first)},
        {"no entry", main, {}, "it has 0 entries, but the shape file holds record 1 at byte 100"},
        {"past the end",
         main,
         {e[0], e[1], {4000, 10}},
         "entry 3 points at byte 4000, outside the records of the shape file (bytes 100 to " +
             std::to_string(main.size()) + ")"},
        {"another length",
         main,
         {e[0], {e[1].first, e[1].second + 2}, e[2]},
         "entry 2 gives record 2 " + std::to_string(e[1].second + 2) + " bytes where the shape file gives it " +
             std::to_string(e[1].second)},
        {"records sharing bytes",
         nested,
         {{100, static_cast<std::int64_t>(one[0].size())}, {inner, 100}},
         "record 2 starts at byte " + std::to_string(inner) + ", inside record 1 (bytes 100 to " +
             std::to_string(nested.size()) + ")"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Each case overwrites the same two files; the readers live in the loop body and are gone
        // before the next case writes.
        WriteBytes(folder / "f.shp", k.main);
        WriteBytes(folder / "f.shx", IndexFile(k.entries));
        ShapeReader reader;
        ASSERT_TRUE(reader.Open((folder / "f.shp").string()));
        ShapeIndexReader index;
        ASSERT_TRUE(index.Open((folder / "f.shx").string()));
        // CheckIndex reports the misfit without reading shapes into a sink and leaves its cause in
        // the index object.
        EXPECT_FALSE(reader.CheckIndex(index));
        EXPECT_EQ(index.Fault(), k.fault);
        RecordingSink sink;
        ShapeReader again;
        ASSERT_TRUE(again.Open((folder / "f.shp").string()));
        // A fresh reader gets the index already refused above and must still read every record in
        // file order: three from the ordinary file, one from the nested file.
        EXPECT_EQ(again.ReadAll(&index, sink), k.main == main ? 3 : 1);
        if (k.main == main) {
            EXPECT_EQ(sink.objects, (std::vector<std::vector<double>>{a, b, c}));
        }
    }
}

// An editor that grows a record writes it again at the end of the main
// file and points the index there: the entries do not rise, the old bytes
// stay behind, and only the index reads the file right.
TEST(ShapeReaderFiles, AnIndexWhoseRecordMovedToTheEndIsUsed) {
    const auto folder = FreshFolder("index-moved");
    const std::vector<double> a = {0, 0, 1, 1}, old = {2, 2, 3, 3}, c = {5, 5, 6, 6}, grown = {2, 2, 3, 3, 9, 9};
    // The offsets are 100, 188, 276 and 364, so the old version of record 2 stays at 188, where no
    // index entry points.
    std::vector<std::uint8_t> main = MainFile(3, {Polyline(a), Polyline(old), Polyline(c), Polyline(grown)});
    const auto e = Entries({Polyline(a), Polyline(old), Polyline(c), Polyline(grown)});
    // The grown record keeps its number, 2.
    main[static_cast<std::size_t>(e[3].first) + 3] = 2;
    WriteBytes(folder / "m.shp", main);
    // Entry 2 jumps to byte 364 and entry 3 goes back to 276. This passes because each entry meets
    // a record with its own number and no two share bytes.
    WriteBytes(folder / "m.shx", IndexFile({e[0], e[3], e[2]}));
    ShapeReader reader;
    ASSERT_TRUE(reader.Open((folder / "m.shp").string()));
    ShapeIndexReader index;
    ASSERT_TRUE(index.Open((folder / "m.shx").string()));
    EXPECT_TRUE(reader.CheckIndex(index)) << index.Fault();
    RecordingSink sink;
    EXPECT_EQ(reader.ReadAll(&index, sink), 3);
    // Objects come in index order, with the grown line in second place. Walking the main file
    // would give four records, the old line among them.
    EXPECT_EQ(sink.objects, (std::vector<std::vector<double>>{a, grown, c}));
}

// One polyline of 100 000 points and an index of 100 000 entries naming it
// (800 KB): the index is refused before any shape is read, and the
// polyline is read once, not 100 000 times (1 TB of points).
TEST(ShapeReaderFiles, AnIndexNamingOneLargeRecordManyTimesIsRefusedBeforeReading) {
    const auto folder = FreshFolder("index-repeated");
    std::vector<double> xy(200000);
    for (std::size_t i = 0; i < xy.size(); ++i) xy[i] = static_cast<double>(i);
    const std::vector<std::vector<std::uint8_t>> contents = {Polyline(xy)};
    WriteBytes(folder / "r.shp", MainFile(3, contents));
    // The same entry 100 000 times: the first fits record 1, and the second is already a misfit
    // because it should meet record 2.
    WriteBytes(folder / "r.shx", IndexFile(std::vector(100000, Entries(contents)[0])));
    // A sink that stops the reading once it has more points than the file.
    struct BoundedSink : ShapeSink {
        std::int64_t points = 0;
        // One full reading reaches exactly 100 000 points and may go on; a second one passes the
        // limit, so if the index were followed the test would fail soon instead of running on.
        bool Progress(std::int32_t) override { return points <= 100000; }
        void Record() override {}
        void Object(const double*, std::int32_t n) override { points += n; }
    } sink;
    ShapeReader reader;
    ASSERT_TRUE(reader.Open((folder / "r.shp").string()));
    ShapeIndexReader index;
    ASSERT_TRUE(index.Open((folder / "r.shx").string()));
    EXPECT_EQ(reader.ReadAll(&index, sink), 1);
    EXPECT_EQ(sink.points, 100000);
    EXPECT_EQ(index.Fault(), "entry 2 points at record 1");
}

// Sets made by GDAL: Z and M lines with and without their index, and a
// polygon with a hole.
TEST(ShapeReaderFiles, ReadsGdalSetsOfZAndMLinesAndHoles) {
    if (!HaveCommand("ogr2ogr")) VELMO_SKIP_WITHOUT_TOOL() << "ogr2ogr (gdal-bin) is not installed";
    const auto folder = FreshFolder("gdal");
    // The temporary stream closes at the end of the statement, so the file is complete before
    // ogr2ogr reads it.
    std::ofstream(folder / "lines.csv") << "id,WKT\n"
                                           "1,\"LINESTRING Z (0 0 1,10 0 2,10 10 3)\"\n"
                                           "2,\"LINESTRING Z (-5 -5 0,-6 -7 0)\"\n"
                                           "3,\"LINESTRING Z (1 2 3,4 5 6)\"\n";
    std::ofstream(folder / "hole.csv") << "id,WKT\n"
                                          "1,\"POLYGON ((0 0,0 10,10 10,10 0,0 0),(2 2,8 2,8 8,2 8,2 2))\"\n";
    // Changing into the folder lets the commands use bare file names, and && keeps ogr2ogr from
    // running elsewhere if that fails.
    const std::string base = "cd " + Quoted(folder) + " && ogr2ogr -q -f 'ESRI Shapefile' ";
    int status = 0;
    std::string out = RunCommand(base + "linez.shp lines.csv -oo GEOM_POSSIBLE_NAMES=WKT -oo KEEP_GEOM_COLUMNS=NO -nlt LINESTRING25D", &status);
    ASSERT_EQ(status, 0) << out;
    // The same lines once more, forced to x, y and M, so both sets must give the same plane
    // coordinates.
    out = RunCommand(base + "linem.shp lines.csv -oo GEOM_POSSIBLE_NAMES=WKT -oo KEEP_GEOM_COLUMNS=NO -nlt LINESTRINGM -dim XYM", &status);
    ASSERT_EQ(status, 0) << out;
    out = RunCommand(base + "hole.shp hole.csv -oo GEOM_POSSIBLE_NAMES=WKT -oo KEEP_GEOM_COLUMNS=NO", &status);
    ASSERT_EQ(status, 0) << out;

    // Shape types for polylines with Z and with M; the plain polyline of the other tests is 3.
    const std::pair<const char*, std::int32_t> sets[] = {{"linez", 13}, {"linem", 23}};
    for (const auto& [name, type] : sets) {
        for (const bool withIndex : {true, false}) {
            ShapeReader reader;
            ASSERT_TRUE(reader.Open((folder / (std::string(name) + ".shp")).string())) << name;
            EXPECT_EQ(reader.ShapeType(), type) << name;
            ShapeIndexReader index;
            ASSERT_TRUE(index.Open((folder / (std::string(name) + ".shx")).string()));
            RecordingSink sink;
            EXPECT_EQ(reader.ReadAll(withIndex ? &index : nullptr, sink), 3) << name << withIndex;
            ASSERT_EQ(sink.objects.size(), 3u) << name << withIndex;
            // Just x and y reach the sink: the third values of the source lines are not among the
            // points, nor do they shift them.
            EXPECT_EQ(sink.objects[0], (std::vector<double>{0, 0, 10, 0, 10, 10})) << name;
            EXPECT_EQ(sink.objects[1], (std::vector<double>{-5, -5, -6, -7})) << name;
            EXPECT_EQ(sink.objects[2], (std::vector<double>{1, 2, 4, 5})) << name;
        }
    }
    ShapeReader reader;
    ASSERT_TRUE(reader.Open((folder / "hole.shp").string()));
    RecordingSink sink;
    // One record, but two objects: each ring of the polygon is handed on separately.
    EXPECT_EQ(reader.ReadAll(nullptr, sink), 1);
    ASSERT_EQ(sink.objects.size(), 2u);
    EXPECT_EQ(sink.objects[0].size(), 10u);
    EXPECT_EQ(sink.objects[1].size(), 10u);
    // The hole has corners at 2 and 8 and the outer ring at 0 and 10, so a first x of 2 shows that
    // the hole comes second.
    EXPECT_EQ(sink.objects[1][0], 2.0);
}

}  // namespace
