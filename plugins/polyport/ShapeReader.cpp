/*
 * Reads a shapefile's main file, with or without its index, and hands each shape to a sink as runs
 * of x, y pairs. Opening either file checks its 100-byte header and leaves the stream at the first
 * record, where the later reading starts. ReadAll first holds the index against the main file and
 * drops it when the two disagree, then reads record by record. A failure is kept in the stream's
 * own state: whatever finds bad data calls Fail, the later steps see IsGood turn false, and
 * ReadAll returns kParseFailed. Where a reason can be told, it is left in fault_.
 */
#include "plugins/polyport/ShapeReader.h"

#include "kit/files/file.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

constexpr std::int32_t kFileCode = 9994;
// An index may start with this code instead of kFileCode; the main file may not.
constexpr std::int32_t kOldIndexCode = 9997;
constexpr std::int32_t kVersion = 1000;
constexpr std::int64_t kHeaderBytes = 100;
// A record's number and content length.
constexpr std::int64_t kRecordHeaderBytes = 8;

std::string Number(std::int64_t n) { return std::to_string(n); }

// A coordinate in a message, to six digits; to all its digits where six
// would read as the largest coordinate kept.
std::string Coordinate(double value) {
    char text[32];
    // to_chars ignores the locale, so the decimal sign is a point everywhere, and it writes no
    // final zero, which is why the string is built up to result.ptr.
    std::to_chars_result result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
    std::string shown(text, result.ptr);
    // The limit itself keeps the short form. A value a hair beyond it gets all its digits, so that
    // a message does not show the same number as both the coordinate and the limit it exceeds.
    if (std::fabs(value) != ShapeReader::kLargestCoordinate &&
        std::fabs(value) >= ShapeReader::kLargestCoordinate * (1 - 1e-6)) {
        result = std::to_chars(text, text + sizeof text, value);
        shown.assign(text, result.ptr);
    }
    return shown;
}

// The family of a shape type: its plain type (Z and M variants fold onto
// it); 0 for a type that is none of the readable ones.
std::int32_t Family(std::int32_t type) {
    switch (type) {
        case 1: case 11: case 21: return 1;
        case 3: case 13: case 23: return 3;
        case 5: case 15: case 25: return 5;
        case 8: case 18: case 28: return 8;
        case 31: return 31;
        default: return 0;
    }
}

}  // namespace

// --- Index ---

bool ShapeIndexReader::Open(const std::string& path) {
    if (!stream_.OpenForReading(path)) return false;
    // The header's parts add up to 100 bytes: the code (4), a gap (20), the length (4) and the
    // rest (72). The stream then stands at the first entry, where Load starts to read.
    const std::int32_t code = stream_.ReadInt32BE();
    stream_.Skip(20);
    const std::int32_t words = stream_.ReadInt32BE();
    stream_.Skip(72);
    if (!stream_.IsGood() || (code != kFileCode && code != kOldIndexCode)) return false;
    // The header counts 16-bit words, and widening before doubling keeps a large count from
    // overflowing. A length of 66 words is 132 bytes: less the header, 32 bytes, or four entries
    // of 8.
    const std::int64_t bytes = 2 * static_cast<std::int64_t>(words);
    if (bytes < 100 || stream_.Size() < 100) return false;
    // Never more records than the file holds.
    const std::int64_t records = std::min(bytes, stream_.Size()) - 100;
    records_ = static_cast<std::int32_t>(records / 8);
    return true;
}

// Reads the entries in one go from where Open left the stream, so it has to run after Open and
// before anything else moves the stream.
bool ShapeIndexReader::Load() {
    // Set before the reading, so that a load that failed is not tried again from a stream that has
    // moved on. The arrays then stay empty.
    loaded_ = true;
    std::vector<std::uint8_t> buffer(8 * static_cast<std::size_t>(records_));
    stream_.ReadBytes(buffer.data(), buffer.size());
    if (!stream_.IsGood()) return false;
    offsets_.resize(static_cast<std::size_t>(records_));
    lengths_.resize(static_cast<std::size_t>(records_));
    for (std::size_t i = 0; i < offsets_.size(); ++i) {
        // Offsets and lengths are stored in 16-bit words and kept here in bytes: a stored offset
        // of 50 is byte 100, the first one after the main file's header.
        offsets_[i] = 2 * static_cast<std::int64_t>(shapebytes::Int32BE(buffer.data() + 8 * i));
        lengths_[i] = 2 * static_cast<std::int64_t>(shapebytes::Int32BE(buffer.data() + 8 * i + 4));
    }
    return true;
}

bool ShapeIndexReader::Record(std::int32_t i, std::int64_t& offset, std::int64_t& length) {
    if (!loaded_ && !Load()) return false;
    // After a failed load the stream is no longer good, so later calls stop here before they reach
    // the empty arrays.
    if (!stream_.IsGood() || i < 0 || i >= records_) return false;
    offset = offsets_[static_cast<std::size_t>(i)];
    length = lengths_[static_cast<std::size_t>(i)];
    return true;
}

// --- Main file ---

bool ShapeReader::Open(const std::string& path) {
    fault_.clear();
    if (!stream_.OpenForReading(path)) {
        const int error = stream_.Error();
        if (error == ENOENT) {
            fault_ = "does not exist";
        } else if (error != 0) {
            fault_ = "cannot be read: " + FILE_ErrorReason(error);
        }
        return false;
    }
    // The code and the length are big-endian, the version, type and extent little-endian. The
    // reads and skips add up to the 100 header bytes, which leaves the stream at the first record
    // for a reading without an index.
    const std::int32_t code = stream_.ReadInt32BE();
    stream_.Skip(20);
    fileWords_ = stream_.ReadInt32BE();
    const std::int32_t version = stream_.ReadInt32LE();
    shapeType_ = stream_.ReadInt32LE();
    extent_.xmin = stream_.ReadDoubleLE();
    extent_.ymin = stream_.ReadDoubleLE();
    extent_.xmax = stream_.ReadDoubleLE();
    extent_.ymax = stream_.ReadDoubleLE();
    stream_.Skip(32);
    if (!stream_.IsGood() || code != kFileCode || version < kVersion) {
        // Only a file too short for its header gets a reason here; a wrong code or version returns
        // false with fault_ empty.
        if (stream_.Size() == 0) {
            fault_ = "is empty";
        } else if (stream_.Size() < kHeaderBytes) {
            fault_ = "is truncated at byte " + Number(stream_.Size()) + ": its header takes 100 bytes";
        }
        stream_.Fail();
        return false;
    }
    return true;
}

// Compares the index with the record headers of the main file, and keeps the verdict in the index,
// so a second call costs nothing. An empty fault_ there means that the index fits. The main file's
// position is put back, because ReadAll goes on from it when the index is dropped.
bool ShapeReader::CheckIndex(ShapeIndexReader& index) {
    if (index.checked_) return index.fault_.empty();
    // A main file that broke fails its reading whatever the index says.
    if (!stream_.IsGood()) return true;
    index.checked_ = true;
    const std::int64_t size = stream_.Size();
    const std::int64_t resume = stream_.Position();
    const auto entries = static_cast<std::size_t>(index.RecordCount());
    const auto entry = [](std::size_t i) { return "entry " + Number(static_cast<std::int64_t>(i) + 1); };
    // Record may have tried the load before and failed; loaded_ is then set though the arrays are
    // empty, and only the comparison of sizes tells.
    if ((!index.loaded_ && !index.Load()) || index.offsets_.size() != entries) {
        index.fault_ = "it cannot be read";
        return false;
    }
    const std::vector<std::int64_t>& offsets = index.offsets_;
    const std::vector<std::int64_t>& lengths = index.lengths_;
    // The entries in the order of their records in the main file.
    std::vector<std::size_t> order(entries);
    for (std::size_t i = 0; i < entries; ++i) {
        order[i] = i;
        // Past this loop each entry has a whole 8-byte record header inside the file, which the
        // block reading below relies on.
        if (offsets[i] < kHeaderBytes || offsets[i] + kRecordHeaderBytes > size) {
            index.fault_ = entry(i) + " points at byte " + Number(offsets[i]) +
                           ", outside the records of the shape file (bytes " + Number(kHeaderBytes) + " to " +
                           Number(size) + ")";
            return false;
        }
    }
    // Most checks need the entries by number, but blocks and overlaps need them by place in the
    // file, so the order is kept apart and the arrays stay as they are.
    if (!std::is_sorted(offsets.begin(), offsets.end())) {
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return offsets[a] < offsets[b]; });
    }
    // Each named record's number and content length, read block by block
    // in the order of the file.
    constexpr std::int64_t kBlock = 1 << 16;
    std::vector<std::uint8_t> block;
    std::int64_t blockStart = 0;
    std::vector<std::int32_t> numbers(entries);
    std::vector<std::int64_t> contents(entries);
    for (const std::size_t i : order) {
        const std::int64_t at = offsets[i];
        // Records near each other share one read. A new block starts at the wanted header itself,
        // and since that header lies inside the file, the block holds at least its 8 bytes.
        if (block.empty() || at < blockStart || at + kRecordHeaderBytes > blockStart + std::ssize(block)) {
            block.resize(static_cast<std::size_t>(std::min(kBlock, size - at)));
            blockStart = at;
            stream_.SeekTo(at);
            stream_.ReadBytes(block.data(), block.size());
            if (!stream_.IsGood()) {
                index.fault_ = entry(i) + " points at bytes the shape file does not give";
                return false;
            }
        }
        const std::uint8_t* header = block.data() + (at - blockStart);
        numbers[i] = shapebytes::Int32BE(header);
        contents[i] = 2 * static_cast<std::int64_t>(shapebytes::Int32BE(header + 4));
    }
    stream_.SeekTo(resume);
    for (std::size_t i = 0; i < entries; ++i) {
        // Entry 1 must lead to record 1, entry 2 to record 2 and so on, though the records
        // themselves may lie in the file in another order.
        if (numbers[i] != static_cast<std::int64_t>(i) + 1) {
            index.fault_ = entry(i) + " points at record " + Number(numbers[i]);
            return false;
        }
        if (contents[i] != lengths[i]) {
            index.fault_ = entry(i) + " gives record " + Number(numbers[i]) + " " + Number(lengths[i]) +
                           " bytes where the shape file gives it " + Number(contents[i]);
            return false;
        }
    }
    // No byte read twice: what the index makes the reader take is bounded
    // by the main file.
    for (std::size_t k = 1; k < entries; ++k) {
        const std::size_t before = order[k - 1];
        const std::size_t after = order[k];
        // A negative content length counts as none, so an end never falls before its own header. A
        // record at byte 100 with 48 content bytes ends at 156: a next one at 156 passes, one at
        // 150 lies inside it.
        const std::int64_t end = offsets[before] + kRecordHeaderBytes + std::max<std::int64_t>(contents[before], 0);
        if (offsets[after] < end) {
            index.fault_ = "record " + Number(numbers[after]) + " starts at byte " + Number(offsets[after]) +
                           ", inside record " + Number(numbers[before]) + " (bytes " + Number(offsets[before]) +
                           " to " + Number(end) + ")";
            return false;
        }
    }
    // Nor may the index stop short of the records: one that follows the
    // last entry's record (an index cut short, or records added after it)
    // would be left out.
    const std::int64_t last = entries == 0 ? kHeaderBytes
                                           : offsets[order.back()] + kRecordHeaderBytes +
                                                 std::max<std::int64_t>(contents[order.back()], 0);
    // Room for one more record header must be left within both the file and the length its header
    // gives. Bytes there are held against the index only when they carry the very next number;
    // anything else is taken as filler.
    if (last + kRecordHeaderBytes <= std::min(size, 2 * static_cast<std::int64_t>(fileWords_))) {
        std::uint8_t header[kRecordHeaderBytes];
        stream_.SeekTo(last);
        stream_.ReadBytes(header, sizeof header);
        stream_.SeekTo(resume);
        const std::int64_t next = static_cast<std::int64_t>(entries) + 1;
        if (stream_.IsGood() && shapebytes::Int32BE(header) == next) {
            index.fault_ = "it has " + Number(static_cast<std::int64_t>(entries)) +
                           (entries == 1 ? " entry" : " entries") + ", but the shape file holds record " +
                           Number(next) + " at byte " + Number(last);
            return false;
        }
    }
    return true;
}

const char* ShapeReader::TypeName(std::int32_t shapeType) {
    switch (shapeType) {
        case 1: return "Points";
        case 3: return "Arcss";
        case 5: return "Poolygons";
        case 8: return "Multi-Points";
        default: return "Unknown";
    }
}

// Counts the records read, null shapes included. The loop ends at the last index entry, or without
// an index at the length the main header gives. The sink hears of a record before it is parsed, so
// one that then fails has been announced already.
std::int32_t ShapeReader::ReadAll(ShapeIndexReader* index, ShapeSink& sink) {
    // An index that does not fit the main file is left aside: the records
    // are read in their order in the main file.
    if (index != nullptr && !CheckIndex(*index)) index = nullptr;
    std::int32_t count = 0;
    const std::int64_t end = 2 * static_cast<std::int64_t>(fileWords_);
    for (std::int32_t record = 0;; ++record) {
        if (index != nullptr) {
            if (record >= index->RecordCount()) break;
            std::int64_t offset = 0;
            std::int64_t length = 0;
            if (!index->Record(record, offset, length) || offset < 100) {
                stream_.Fail();
                break;
            }
            stream_.SeekTo(offset);
            if (!stream_.IsGood()) break;
            if (!sink.Progress(record + 1)) return kCancelled;
        } else {
            if (stream_.Position() >= end || !stream_.IsGood()) break;
            // Without an index the number of records is not known, so progress is told as a byte
            // position here and as a record number above.
            if (!sink.Progress(static_cast<std::int32_t>(stream_.Position()))) return kCancelled;
        }
        ++count;
        sink.Record();
        if (!ReadRecord(sink, record + 1)) break;
    }
    return stream_.IsGood() ? count : kParseFailed;
}

bool ShapeReader::ReadPoints(std::int64_t count, std::vector<double>& xy) {
    // The count comes from the file, but callers have checked it against the record's length, and
    // ReadRecord that length against the file's, so a forged count cannot ask for more memory than
    // the file's size warrants.
    xy.resize(2 * static_cast<std::size_t>(count));
    stream_.ReadBytes(xy.data(), xy.size() * sizeof(double));
    if (!stream_.IsGood()) return false;
    // The file's doubles are little-endian.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(xy.data());
    // Decoding in place works because each value is taken from the same 8 bytes it then
    // overwrites.
    for (std::size_t i = 0; i < xy.size(); ++i) xy[i] = shapebytes::DoubleLE(bytes + 8 * i);
    // A project keeps no coordinate beyond the limit (nor one that is no
    // number): the file is refused, naming the record and the point.
    for (std::size_t i = 0; i + 1 < xy.size(); i += 2) {
        // Asking for "within the limit" rather than "beyond it" matters: a NaN fails every
        // comparison, so it does not pass here and is refused.
        if (std::fabs(xy[i]) <= kLargestCoordinate && std::fabs(xy[i + 1]) <= kLargestCoordinate) continue;
        const std::string record = ordinal_ > 0 ? "record " + Number(ordinal_) : std::string("a record");
        fault_ = "reaches farther out than a project keeps coordinates: " + record + " reaches (" +
                 Coordinate(xy[i]) + ", " + Coordinate(xy[i + 1]) + "), and a project keeps no coordinate larger than " +
                 Coordinate(kLargestCoordinate);
        stream_.Fail();
        return false;
    }
    return true;
}

// Reads one record from the stream's position and leaves the stream at the record's end. `ordinal`
// only serves the messages, where 0 gives "a record" without a number.
bool ShapeReader::ReadRecord(ShapeSink& sink, std::int32_t ordinal) {
    ordinal_ = ordinal;
    const std::int64_t start = stream_.Position();
    const std::int64_t size = stream_.Size();
    auto truncated = [&](std::int64_t end) {
        const std::string record = ordinal > 0 ? "record " + Number(ordinal) : std::string("a record");
        fault_ = "is truncated at byte " + Number(size) + ": ";
        // When the file ends before this record begins, there is no record to name, and the length
        // claimed in the main header is reported instead.
        fault_ += start >= size
                      ? "its header says it is " + Number(2 * static_cast<std::int64_t>(fileWords_)) + " bytes long"
                      : record + " ends at byte " + Number(end);
        stream_.Fail();
        return false;
    };
    if (stream_.IsGood() && start + kRecordHeaderBytes > size) return truncated(start + kRecordHeaderBytes);
    stream_.ReadInt32BE();  // record number
    const std::int64_t contentBytes = 2 * static_cast<std::int64_t>(stream_.ReadInt32BE());
    // The record must hold its shape type and lie inside the file.
    if (!stream_.IsGood() || contentBytes < 4) {
        stream_.Fail();
        return false;
    }
    // The length counts from behind the 8-byte header: a record at byte 100 with 48 content bytes
    // needs a file of at least 156.
    if (start + kRecordHeaderBytes + contentBytes > size) return truncated(start + kRecordHeaderBytes + contentBytes);
    const std::int64_t recordEnd = start + 8 + contentBytes;
    const std::int32_t type = stream_.ReadInt32LE();
    recordPoints_ = 0;
    const std::int32_t family = Family(type);
    // Null shapes may stand among shapes of any type and give no object. When the main header's
    // type is not a readable one, records are stepped over without a look at their shapes.
    if (type != shapetype::kNull && Family(shapeType_) != 0) {
        // Families are compared, not types, so a record of type 11 passes in a file of type 1,
        // while one of type 5 fails the whole reading.
        if (family != Family(shapeType_)) {
            stream_.Fail();
            return false;
        }
        switch (family) {
            case 1: {
                // The 20 bytes are the type (4) and x and y (8 each).
                if (contentBytes < 20 || !ReadPoints(1, xy_)) {
                    stream_.Fail();
                    return false;
                }
                recordPoints_ = 1;
                sink.Object(xy_.data(), 1);
                break;
            }
            case 3:
            case 5:
            case 8:
                if (!ReadMultiPart(family, contentBytes, sink)) return false;
                break;
            case 31:
                if (!ReadMultiPatch(contentBytes, sink)) return false;
                break;
            default:
                break;
        }
        // This has to come while the stream still stands right behind the points, since the z and
        // m values are found from there.
        NoteMeasures(type, recordPoints_, recordEnd);
    }
    // Z and measure values, and whatever else the record holds, are left by
    // the record's own length.
    stream_.SeekTo(recordEnd);
    return stream_.IsGood();
}

// Counts the record among the shapes with z values by its type alone, and among those with
// measures only when at least one measure holds data.
void ShapeReader::NoteMeasures(std::int32_t type, std::int64_t points, std::int64_t recordEnd) {
    const bool z = type == 11 || type == 13 || type == 15 || type == 18 || type == 31;
    const bool m = z || type == 21 || type == 23 || type == 25 || type == 28;
    if (!m || points <= 0 || !stream_.IsGood()) return;
    if (z) ++shapesWithZ_;
    // After the points: the z values, then the m values when the record
    // holds them; each a range and a value per point, a point's without the
    // range.
    const std::int64_t range = type == 11 || type == 21 ? 0 : 16;
    const std::int64_t values = range + 8 * points;
    // For type 13 with 2 points, z takes a 16-byte range and two values, 32 bytes in all, so the
    // measures start 32 bytes on and need 32 more.
    const std::int64_t at = stream_.Position() + (z ? values : 0);
    // Measures are optional in the z types; a record that ends before them is no error.
    if (at + values > recordEnd) return;
    stream_.SeekTo(at + range);
    // Measures below -10^38 are "no data".
    constexpr double kNoData = -1e38;
    for (std::int64_t i = 0; i < points && stream_.IsGood(); ++i) {
        if (stream_.ReadDoubleLE() > kNoData) {
            ++shapesWithM_;
            return;
        }
    }
}

// Gives the points of part i as a range that leaves out `next`; the last part runs to the end.
// Starts 0 and 4 with 9 points give 0 to 4 and 4 to 9. An empty part is allowed, a start that goes
// backwards or past the points is not.
bool ShapeReader::PartRange(std::size_t i, std::int64_t points, std::int64_t& first, std::int64_t& next) {
    first = parts_[i];
    next = i + 1 < parts_.size() ? parts_[i + 1] : points;
    if (first < 0 || first > next || next > points) {
        stream_.Fail();
        return false;
    }
    return true;
}

bool ShapeReader::ReadMultiPart(std::int32_t family, std::int64_t contentBytes, ShapeSink& sink) {
    stream_.Skip(32);  // extent
    std::int64_t parts = 1;
    if (family != 8) parts = stream_.ReadInt32LE();
    const std::int64_t points = stream_.ReadInt32LE();
    // The fixed bytes are the type (4), the extent (32) and one or two counts (4 each): one part
    // with 5 points needs 44 + 4 + 80 = 128. Checking this before anything is resized keeps the
    // counts within the record.
    const std::int64_t needed = family == 8 ? 40 + 16 * points : 44 + 4 * parts + 16 * points;
    if (!stream_.IsGood() || parts < 0 || points < 0 || contentBytes < needed) {
        stream_.Fail();
        return false;
    }
    recordPoints_ = points;
    if (family == 8) {
        // A multipoint is points, each its own object.
        if (!ReadPoints(points, xy_)) return false;
        for (std::int64_t i = 0; i < points; ++i) sink.Object(xy_.data() + 2 * i, 1);
        return true;
    }
    parts_.resize(static_cast<std::size_t>(parts));
    for (std::int32_t& p : parts_) p = stream_.ReadInt32LE();
    if (!ReadPoints(points, xy_)) return false;
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        std::int64_t first = 0;
        std::int64_t next = 0;
        // Earlier parts have gone to the sink by now; the failed stream makes ReadAll return
        // kParseFailed for the whole file.
        if (!PartRange(i, points, first, next)) return false;
        if (next > first) sink.Object(xy_.data() + 2 * first, static_cast<std::int32_t>(next - first));
    }
    return true;
}

// Breaks a multipatch into flat outlines: strips and fans become single triangles, rings go out as
// they are. Heights are not passed on.
bool ShapeReader::ReadMultiPatch(std::int64_t contentBytes, ShapeSink& sink) {
    stream_.Skip(32);
    const std::int64_t parts = stream_.ReadInt32LE();
    const std::int64_t points = stream_.ReadInt32LE();
    // Each part takes 8 bytes here, its start and its type, where the other shapes with parts take
    // 4.
    if (!stream_.IsGood() || parts < 0 || points < 0 || contentBytes < 44 + 8 * parts + 16 * points) {
        stream_.Fail();
        return false;
    }
    parts_.resize(static_cast<std::size_t>(parts));
    for (std::int32_t& p : parts_) p = stream_.ReadInt32LE();
    partTypes_.resize(static_cast<std::size_t>(parts));
    for (std::int32_t& t : partTypes_) t = stream_.ReadInt32LE();
    recordPoints_ = points;
    if (!ReadPoints(points, xy_)) return false;
    auto triangle = [&](std::int64_t a, std::int64_t b, std::int64_t c) {
        // The first corner is repeated at the end, so a triangle reaches the sink as a closed ring
        // of four points.
        const double ring[8] = {xy_[2 * a], xy_[2 * a + 1], xy_[2 * b], xy_[2 * b + 1],
                                xy_[2 * c], xy_[2 * c + 1], xy_[2 * a], xy_[2 * a + 1]};
        sink.Object(ring, 4);
    };
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        std::int64_t first = 0;
        std::int64_t next = 0;
        if (!PartRange(i, points, first, next)) return false;
        switch (partTypes_[i]) {
            case 0:  // triangle strip
                // Each point from the third on closes a triangle with the two before it: five
                // points give 0-1-2, 1-2-3 and 2-3-4. Fewer than three give none.
                for (std::int64_t a = first; a + 2 < next; ++a) triangle(a, a + 1, a + 2);
                break;
            case 1:  // triangle fan
                // The triangles share the part's first point: five points give 0-1-2, 0-2-3 and
                // 0-3-4.
                for (std::int64_t b = first + 1; b + 1 < next; ++b) triangle(first, b, b + 1);
                break;
            case 2: case 3: case 4: case 5:  // rings
                if (next > first) sink.Object(xy_.data() + 2 * first, static_cast<std::int32_t>(next - first));
                break;
            // A part of another type gives no object, but the rest of the record is still read.
            default:
                break;
        }
    }
    return true;
}
