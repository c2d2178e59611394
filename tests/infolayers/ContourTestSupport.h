// Small contour fixtures for the information-layer tests.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "geometry/APolygon.h"
#include "geometry/AXformMatrix.h"
#include "infolayers/AGraphicContour.h"
#include "infolayers/ContourOverrideKeys.h"
#include "tests/framework/base/StreamTestSupport.h"

namespace contourtest {

// A closed square, counter-clockwise from (x, y): 5 stored vertices.
inline APolygon Square(double x, double y, double size) {
    return APolygon{{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}, {x, y}};
}

inline APolygon Line(std::initializer_list<ARealPoint> points) { return APolygon(points); }

inline std::int64_t KeyOf(const AContour* contour) { return contourkeys::KeyOf(contour); }

inline AGraphicContour* NewContour(const APolygon& polygon) { return new AGraphicContour(polygon); }

// Every stored vertex, for exact comparisons.
inline std::vector<ARealPoint> Vertices(const AContour& c) {
    std::vector<ARealPoint> out;
    ARealPoint p;
    for (int i = 0; i < c.VertexCount(); ++i) out.push_back(c.GetVertex(p, i));
    return out;
}

// Indices of the selected stored vertices.
inline std::vector<int> Selected(const AGraphicContour& c) {
    std::vector<int> out;
    for (int i = 0; i < c.VertexCount(); ++i) {
        if (c.IsVertexSelected(i) != 0) out.push_back(i);
    }
    return out;
}

inline AXformMatrix Translation(double dx, double dy) {
    AXformMatrix m;
    for (int i = 0; i < 4; ++i) m.At(i, i) = 1.0;
    m.At(3, 0) = dx;
    m.At(3, 1) = dy;
    return m;
}

// An object whose body a test writes field by field, for hand-built streams.
class RawObject : public XSaveable {
public:
    RawObject(const char (&tag)[5], std::function<void(AStream&)> body) : tag_(tag), body_(std::move(body)) {}
    void Write(AStream& stream) override { body_(stream); }
    AStreamTag StreamTag() const override { return tag_; }

private:
    AStreamTag tag_;
    std::function<void(AStream&)> body_;
};

// What an embedded object writes after the stream's header (binary).
inline std::string BodyOf(XSaveable& object) {
    MemoryFile file;
    const std::int32_t header = streamtest::WriteThrough(file, 1, [&](AStream& out) { WriteObject(out, object); });
    return file.bytes.substr(static_cast<std::size_t>(header));
}

// Reads an embedded object from a body written by BodyOf, under the
// program's header or the header of an older version.
inline void ReadBody(const std::string& body, XSaveable& object, int version = 0) {
    MemoryFile file;
    if (version > 0) {
        file.bytes = streamtest::Header(version) + body;
    } else {
        const std::int32_t header = streamtest::WriteThrough(file, 1, [](AStream&) {});
        file.bytes = file.bytes.substr(0, static_cast<std::size_t>(header)) + body;
    }
    streamtest::ReadThrough(file, 1, [&](AStream& in) { ReadObject(in, object); });
}

}  // namespace contourtest
