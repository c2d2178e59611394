// Fuzz target of the keyword texts and their block parsers.  The first byte
// picks the block (point, rectangle, polygon, transform block, transform
// text); the rest is the text.  The target checks:
// - escaping any text and unescaping it gives the text back;
// - what a block reads survives a write to the object stream and a read
//   back (a polygon with a vertex that is not a finite number is refused by
//   the stream as a bad file format, never kept);
// - a transform printed and parsed again is the same transform;
// - what was read is safe for the geometry that uses it.
#include "framework/base/AFileStream.h"
#include "framework/base/AResourceParser.h"
#include "fuzz/FuzzSupport.h"
#include "geometry/APolygon.h"
#include "geometry/APolygonParser.h"
#include "geometry/ARealPointParser.h"
#include "geometry/ARealRect.h"
#include "geometry/ARealRectParser.h"
#include "geometry/AXformMatrix.h"
#include "geometry/AXformMatrixParser.h"
#include "tests/framework/base/MemoryFile.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <sstream>
#include <string>

using fuzzsupport::Check;

namespace {

// Writes with `write`, reads back with `read`; false when the stream refused
// the read (which must then be a bad file format).
bool StreamRoundTrip(const std::function<void(AStream&)>& write, const std::function<void(AStream&)>& read) {
    MemoryFile file;
    {
        AFileStream out(file, AStream::kWriteMode);
        out.SetBinary(1);
        write(out);
        out.Flush();
    }
    file.position = 0;
    ERR_Clear();
    try {
        AFileStream in(file, AStream::kReadMode);
        in.SetBinary(1);
        read(in);
    } catch (const kit::Failure& failure) {
        fuzzsupport::CheckBadFormat(failure);
        fuzzsupport::EndError();
        return false;
    }
    return true;
}

bool Same(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool Finite(const ARealPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

void CheckPoint(const std::string& text) {
    ARealPoint point(0, 0);
    ParseKeywordText<ARealPointParser>(text, point);
    ARealPoint back;
    Check(StreamRoundTrip([&](AStream& s) { WriteRealPoint(s, point); }, [&](AStream& s) { ReadRealPoint(s, back); }),
          "a point block's point was refused by the stream");
    Check(Same(back.x, point.x) && Same(back.y, point.y), "a point block's point read back changed");
}

void CheckRect(const std::string& text) {
    ARealRect rect(9, 9, 9, 9);
    ParseKeywordText<ARealRectParser>(text, rect);
    ARealRect back;
    Check(StreamRoundTrip([&](AStream& s) { WriteRealRect(s, rect); }, [&](AStream& s) { ReadRealRect(s, back); }),
          "a rectangle block's rectangle was refused by the stream");
    Check(Same(back.x, rect.x) && Same(back.y, rect.y) && Same(back.width, rect.width) &&
              Same(back.height, rect.height),
          "a rectangle block's rectangle read back changed");
}

void CheckPolygon(const std::string& text) {
    APolygon polygon;
    ParseKeywordText<APolygonParser>(text, polygon);
    bool finite = true;
    for (int i = 0; i < polygon.VertexCount(); ++i) finite = finite && Finite(polygon.GetVertex(i));
    APolygon back;
    const bool kept = StreamRoundTrip([&](AStream& s) { WritePolygon(s, polygon); },
                                      [&](AStream& s) { ReadPolygon(s, back); });
    Check(kept == finite, finite ? "a polygon of finite vertices was refused by the stream"
                                 : "the stream kept a polygon with a vertex that is not a finite number");
    if (!finite) return;
    Check(back.VertexCount() == polygon.VertexCount(), "a polygon read back has another vertex count");
    for (int i = 0; i < polygon.VertexCount(); ++i)
        Check(Same(back.GetVertex(i).x, polygon.GetVertex(i).x) && Same(back.GetVertex(i).y, polygon.GetVertex(i).y),
              "a polygon's vertex read back changed");
    (void)polygon.Area();
    (void)polygon.IsSimple();
    if (polygon.VertexCount() > 0) {
        (void)polygon.ClassifyPoint(polygon.InteriorPoint());
        ASortedBlock indices;
        const double length = polygon.Length();
        if (length > 0 && std::isfinite(length)) polygon.SampleIndices(indices, length / 16);
    }
}

bool FiniteMatrix(const AXformMatrix& m) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (!std::isfinite(m.At(r, c))) return false;
    return true;
}

bool SameMatrix(const AXformMatrix& a, const AXformMatrix& b) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (!Same(a.At(r, c), b.At(r, c))) return false;
    return true;
}

// Printed with every digit a double needs, the matrix parses back exactly.
void CheckPrinted(const AXformMatrix& matrix) {
    if (!FiniteMatrix(matrix)) return;
    std::ostringstream out;
    out.precision(std::numeric_limits<double>::max_digits10);
    PrintXformMatrix(out, matrix);
    std::istringstream in(out.str());
    AXformMatrix back;
    ParseXformMatrix(in, back);
    Check(!in.fail(), "a printed transform does not parse");
    Check(SameMatrix(back, matrix), "a printed transform parses to another one");
}

void CheckXformBlock(const std::string& text) {
    AXformMatrix matrix;
    ParseKeywordText<AXformMatrixParser>(text, matrix);
    AXformMatrix back;
    Check(StreamRoundTrip([&](AStream& s) { WriteXformMatrix(s, matrix); },
                          [&](AStream& s) { ReadXformMatrix(s, back); }),
          "a transform block's matrix was refused by the stream");
    Check(SameMatrix(back, matrix), "a transform block's matrix read back changed");
    CheckPrinted(matrix);
}

void CheckXformText(const std::string& text) {
    AXformMatrix matrix;
    matrix.SetIdentity();
    std::istringstream in(text);
    ParseXformMatrix(in, matrix);
    CheckPrinted(matrix);
    (void)matrix.MapPoint(ARealPoint(1, 2));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    Check(UnescapeText(EscapeText(text)) == text, "an escaped text unescapes to another text");
    switch (data[0] % 5) {
        case 0: CheckPoint(text); break;
        case 1: CheckRect(text); break;
        case 2: CheckPolygon(text); break;
        case 3: CheckXformBlock(text); break;
        default: CheckXformText(text); break;
    }
    return 0;
}
