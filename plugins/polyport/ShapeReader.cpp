#include "plugins/polyport/ShapeReader.h"

#include <algorithm>

namespace {

constexpr std::int32_t kFileCode = 9994;
constexpr std::int32_t kOldIndexCode = 9997;
constexpr std::int32_t kVersion = 1000;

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
    const std::int32_t code = stream_.ReadInt32BE();
    stream_.Skip(20);
    const std::int32_t words = stream_.ReadInt32BE();
    stream_.Skip(72);
    if (!stream_.IsGood() || (code != kFileCode && code != kOldIndexCode)) return false;
    const std::int64_t bytes = 2 * static_cast<std::int64_t>(words);
    if (bytes < 100 || stream_.Size() < 100) return false;
    // Never more records than the file holds.
    const std::int64_t records = std::min(bytes, stream_.Size()) - 100;
    records_ = static_cast<std::int32_t>(records / 8);
    return true;
}

bool ShapeIndexReader::Load() {
    loaded_ = true;
    std::vector<std::uint8_t> buffer(8 * static_cast<std::size_t>(records_));
    stream_.ReadBytes(buffer.data(), buffer.size());
    if (!stream_.IsGood()) return false;
    offsets_.resize(static_cast<std::size_t>(records_));
    lengths_.resize(static_cast<std::size_t>(records_));
    for (std::size_t i = 0; i < offsets_.size(); ++i) {
        offsets_[i] = 2 * static_cast<std::int64_t>(shapebytes::Int32BE(buffer.data() + 8 * i));
        lengths_[i] = 2 * static_cast<std::int64_t>(shapebytes::Int32BE(buffer.data() + 8 * i + 4));
    }
    return true;
}

bool ShapeIndexReader::Record(std::int32_t i, std::int64_t& offset, std::int64_t& length) {
    if (!loaded_ && !Load()) return false;
    if (!stream_.IsGood() || i < 0 || i >= records_) return false;
    offset = offsets_[static_cast<std::size_t>(i)];
    length = lengths_[static_cast<std::size_t>(i)];
    return true;
}

// --- Main file ---

bool ShapeReader::Open(const std::string& path) {
    if (!stream_.OpenForReading(path)) return false;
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
        stream_.Fail();
        return false;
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

std::int32_t ShapeReader::ReadAll(ShapeIndexReader* index, ShapeSink& sink) {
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
            if (!sink.Progress(static_cast<std::int32_t>(stream_.Position()))) return kCancelled;
        }
        ++count;
        sink.Record();
        if (!ReadRecord(sink)) break;
    }
    return stream_.IsGood() ? count : kParseFailed;
}

bool ShapeReader::ReadPoints(std::int64_t count, std::vector<double>& xy) {
    xy.resize(2 * static_cast<std::size_t>(count));
    stream_.ReadBytes(xy.data(), xy.size() * sizeof(double));
    if (!stream_.IsGood()) return false;
    // The file's doubles are little-endian.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(xy.data());
    for (std::size_t i = 0; i < xy.size(); ++i) xy[i] = shapebytes::DoubleLE(bytes + 8 * i);
    return true;
}

bool ShapeReader::ReadRecord(ShapeSink& sink) {
    const std::int64_t start = stream_.Position();
    stream_.ReadInt32BE();  // record number
    const std::int64_t contentBytes = 2 * static_cast<std::int64_t>(stream_.ReadInt32BE());
    // The record must hold its shape type and lie inside the file.
    if (!stream_.IsGood() || contentBytes < 4 || start + 8 + contentBytes > stream_.Size()) {
        stream_.Fail();
        return false;
    }
    const std::int64_t recordEnd = start + 8 + contentBytes;
    const std::int32_t type = stream_.ReadInt32LE();
    recordPoints_ = 0;
    const std::int32_t family = Family(type);
    if (type != shapetype::kNull && Family(shapeType_) != 0) {
        if (family != Family(shapeType_)) {
            stream_.Fail();
            return false;
        }
        switch (family) {
            case 1: {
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
        NoteMeasures(type, recordPoints_, recordEnd);
    }
    // Z and measure values, and whatever else the record holds, are left by
    // the record's own length.
    stream_.SeekTo(recordEnd);
    return stream_.IsGood();
}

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
    const std::int64_t at = stream_.Position() + (z ? values : 0);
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
        if (!PartRange(i, points, first, next)) return false;
        if (next > first) sink.Object(xy_.data() + 2 * first, static_cast<std::int32_t>(next - first));
    }
    return true;
}

bool ShapeReader::ReadMultiPatch(std::int64_t contentBytes, ShapeSink& sink) {
    stream_.Skip(32);
    const std::int64_t parts = stream_.ReadInt32LE();
    const std::int64_t points = stream_.ReadInt32LE();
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
                for (std::int64_t a = first; a + 2 < next; ++a) triangle(a, a + 1, a + 2);
                break;
            case 1:  // triangle fan
                for (std::int64_t b = first + 1; b + 1 < next; ++b) triangle(first, b, b + 1);
                break;
            case 2: case 3: case 4: case 5:  // rings
                if (next > first) sink.Object(xy_.data() + 2 * first, static_cast<std::int32_t>(next - first));
                break;
            default:
                break;
        }
    }
    return true;
}
