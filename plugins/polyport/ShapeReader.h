// Reading a shapefile set's main file, alone or through its index: the
// header, then record after record, each shape turned into point lists
// (one per part, per multipatch triangle or ring, one for a point, and one
// for each point of a multipoint) for a sink that makes objects of them.
#pragma once

#include "plugins/polyport/ShapeStream.h"
#include "plugins/polyport/ShapeWriter.h"

#include <cstdint>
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

private:
    bool Load();
    ShapeStream stream_;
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

    // Reads the header: file code 9994, version 1000 or more.
    bool Open(const std::string& path);
    std::int32_t ShapeType() const { return shapeType_; }
    std::int32_t FileWords() const { return fileWords_; }
    const Extent& Bounds() const { return extent_; }
    ShapeStream& Stream() { return stream_; }

    // Every record, through the index when there is one, else one after
    // the other by their content lengths: the number of records visited,
    // kParseFailed when the file broke, kCancelled when the sink stopped.
    std::int32_t ReadAll(ShapeIndexReader* index, ShapeSink& sink);
    // The record at the stream's position; false when the file broke.
    bool ReadRecord(ShapeSink& sink);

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
    std::int32_t fileWords_ = 0;
    std::int32_t shapeType_ = 0;
    Extent extent_;
    std::vector<double> xy_;
    std::vector<double> ring_;
    std::vector<std::int32_t> parts_;
    std::vector<std::int32_t> partTypes_;
    std::int64_t recordPoints_ = 0;  // the x, y points of the record read
    std::int64_t shapesWithZ_ = 0;
    std::int64_t shapesWithM_ = 0;
};
