// The main file and the index of a shapefile set: the records of one shape
// type collected with their extents, then written in the published layout
// (big-endian record headers, little-endian contents).
#pragma once

#include "plugins/polyport/ShapeStream.h"

#include <cstdint>
#include <vector>

namespace shapetype {
constexpr std::int32_t kNull = 0;
constexpr std::int32_t kPoint = 1;
constexpr std::int32_t kPolyline = 3;
constexpr std::int32_t kPolygon = 5;
constexpr std::int32_t kMultiPoint = 8;
constexpr std::int32_t kMultiPatch = 31;
}  // namespace shapetype

// A bounding box; empty when min > max on an axis or all four are 0.
struct Extent {
    double xmin = 0.0, ymin = 0.0, xmax = 0.0, ymax = 0.0;
    bool IsEmpty() const;
    void AddPoint(double x, double y);
    void Union(const Extent& other);
};

class ShapeWriter {
public:
    static constexpr std::int32_t kHeaderBytes = 100;
    static constexpr std::int32_t kHeaderWords = 50;

    explicit ShapeWriter(std::int32_t shapeType);

    std::int32_t ShapeType() const { return shapeType_; }
    // A point record.
    void AddPoint(double x, double y);
    // A single-part polyline or polygon record of n points (x, y pairs) in
    // the order given; a polygon ring is written clockwise, as the format
    // wants an outer ring.
    void AddPart(const double* xy, std::int32_t n);
    // A polygon record of rings (x, y pairs each): the first is the outer
    // ring, written clockwise, the others its holes, written
    // counter-clockwise after it.
    void AddPolygon(const std::vector<std::vector<double>>& rings);
    std::int32_t RecordCount() const { return static_cast<std::int32_t>(starts_.size()); }
    const Extent& TotalExtent() const { return total_; }
    // Each record's start in 16-bit words, then the end of the file.
    const std::vector<std::int32_t>& Offsets() const { return offsets_; }

    // The 100-byte header of the main file (or of the index, with its own
    // file length).
    void FillHeader(std::uint8_t header[kHeaderBytes], std::int32_t fileWords) const;
    void WriteMain(ShapeStream& out) const;
    void WriteIndex(ShapeStream& out) const;

private:
    std::int32_t shapeType_;
    Extent total_;
    // Appends a ring, turned to run clockwise or counter-clockwise.
    void AppendRing(const double* xy, std::int32_t n, bool clockwise);

    std::vector<double> xy_;               // every point of every record
    std::vector<std::int64_t> starts_;     // first point of each record
    std::vector<std::int64_t> parts_;      // first point of each part
    std::vector<std::int64_t> firstPart_;  // first part of each record
    std::vector<std::int32_t> offsets_{kHeaderWords};
};
