// Reading a shapefile set's main file, alone or through its index: the
// header, then record after record, each shape turned into point lists
// (one per part, per multipatch triangle or ring, one for a point, and one
// for each point of a multipoint) for a sink that makes objects of them.
//
// An index is used only once it has been checked against the main file:
// entry i must name record i + 1 with its length, no two entries may share
// a byte, and no record may follow the last entry's, so that reading
// through it never takes more than the main file holds, leaves no record
// out, and each record keeps its place (its table row).  Entries need not
// rise: a record that an editor grew may have moved to the end.
#pragma once

#include "plugins/polyport/ShapeStream.h"
#include "plugins/polyport/ShapeWriter.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

class ShapeIndexReader {
public:
    // Reads the header: file code 9994 or 9997, the record count from the
    // file length.  False when the file cannot serve as an index.
    bool Open(const std::string& path);
    std::int32_t RecordCount() const { return records_; }
    // Record i's byte offset and length in the main file (loaded on first
    // use); false when the index cannot give them.
    bool Record(std::int32_t i, std::int64_t& offset, std::int64_t& length);

    // Whether ShapeReader::CheckIndex has looked at it, and what it found
    // wrong: empty when the index may be used.
    bool Checked() const { return checked_; }
    const std::string& Fault() const { return fault_; }

private:
    friend class ShapeReader;
    bool Load();
    ShapeStream stream_;
    bool checked_ = false;
    std::string fault_;
    std::int32_t records_ = 0;
    bool loaded_ = false;
    std::vector<std::int64_t> offsets_;
    std::vector<std::int64_t> lengths_;
};

// What the reading hands on.
class ShapeSink {
public:
    virtual ~ShapeSink() = default;
    // The record's number from 1, or without index the byte position; false
    // stops the reading as cancelled.
    virtual bool Progress(std::int32_t value) = 0;
    // A record was reached (before its shape is read).
    virtual void Record() = 0;
    // One object of n points (x, y pairs).
    virtual void Object(const double* xy, std::int32_t n) = 0;
};

class ShapeReader {
public:
    // Results of ReadAll besides the count of records.
    static constexpr std::int32_t kParseFailed = -1;
    static constexpr std::int32_t kCancelled = -999;
    // The largest magnitude of a coordinate that the program's projects
    // keep (a quarter of the largest double, so that widths and extents
    // between coordinates stay finite).  A shape reaching beyond it, or
    // holding a coordinate that is no number, stops the reading, and
    // Fault() names its record and point.
    static constexpr double kLargestCoordinate = std::numeric_limits<double>::max() / 4.0;

    // Reads the header: file code 9994, version 1000 or more.  False when
    // the file cannot be read as a main file; Fault() then names the cause
    // when there is a plain one.
    bool Open(const std::string& path);
    // What stopped Open or ReadAll, as the end of a sentence about the file
    // ("is empty", "does not exist", "is truncated at byte 40: its header
    // takes 100 bytes"); empty for a fault without a plain cause.
    const std::string& Fault() const { return fault_; }
    std::int32_t ShapeType() const { return shapeType_; }
    std::int32_t FileWords() const { return fileWords_; }
    const Extent& Bounds() const { return extent_; }
    ShapeStream& Stream() { return stream_; }

    // Checks the index against the main file once (see above); false, with
    // the index's Fault() naming the first entry that does not fit, when it
    // must not be used.  Reads nothing but record headers.
    bool CheckIndex(ShapeIndexReader& index);
    // Every record, through the index when there is one that CheckIndex
    // accepts, else one after the other by their content lengths: the
    // number of records visited, kParseFailed when the file broke,
    // kCancelled when the sink stopped.
    std::int32_t ReadAll(ShapeIndexReader* index, ShapeSink& sink);
    // The record at the stream's position, the `ordinal`-th read (from 1,
    // for the messages); false when the file broke.
    bool ReadRecord(ShapeSink& sink, std::int32_t ordinal = 0);

    // The name of a shape type in the field choice's title.
    static const char* TypeName(std::int32_t shapeType);

    // The shapes read that held z values, and those that held m values
    // (measures other than "no data"): objects keep x and y only.
    std::int64_t ShapesWithZ() const { return shapesWithZ_; }
    std::int64_t ShapesWithM() const { return shapesWithM_; }

private:
    bool ReadMultiPart(std::int32_t type, std::int64_t contentBytes, ShapeSink& sink);
    bool ReadMultiPatch(std::int64_t contentBytes, ShapeSink& sink);
    bool ReadPoints(std::int64_t count, std::vector<double>& xy);
    // Part i's points [first, next); false (the stream stopped) when the
    // part starts do not rise inside the points.
    bool PartRange(std::size_t i, std::int64_t points, std::int64_t& first, std::int64_t& next);
    // Looks at the z and m values after the x, y points of a record of the
    // type, up to the record's end, and counts the shape.
    void NoteMeasures(std::int32_t type, std::int64_t points, std::int64_t recordEnd);

    ShapeStream stream_;
    std::string fault_;
    std::int32_t fileWords_ = 0;
    std::int32_t shapeType_ = 0;
    Extent extent_;
    std::vector<double> xy_;
    std::vector<double> ring_;
    std::vector<std::int32_t> parts_;
    std::vector<std::int32_t> partTypes_;
    std::int64_t recordPoints_ = 0;  // the x, y points of the record read
    std::int32_t ordinal_ = 0;       // the record read, from 1 (0: not known)
    std::int64_t shapesWithZ_ = 0;
    std::int64_t shapesWithM_ = 0;
};
