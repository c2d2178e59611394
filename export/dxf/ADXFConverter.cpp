#include "export/dxf/ADXFConverter.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

constexpr double kDegrees = 0.017453292519943295;
constexpr double kPi = 3.14159265358979323846;
constexpr std::int32_t kByLayer = 256;
constexpr std::int64_t kLastColor = 10;
// Polyline flags, and the vertex flags that they make skipped.
constexpr std::int32_t kClosed = 1;
constexpr std::int32_t kCurveFitAdded = 2;
constexpr std::int32_t kSplineFitAdded = 4;
constexpr std::int32_t kCurveFitVertex = 2;
constexpr std::int32_t kSplineFrameVertex = 16;

struct Marker {
    int keyword;
    std::string_view begin;
    std::string_view end;
};
constexpr Marker kMarkers[] = {
    {dxfkey::kLine, "%%BEGIN LINE\n", "%%END LINE\n"},
    {dxfkey::kPoint, "%%BEGIN POINT\n", "%%END POINT\n"},
    {dxfkey::kCircle, "%%BEGIN CIRCLE\n", "%%END CIRCLE\n"},
    {dxfkey::kArc, "%%BEGIN ARC\n", "%%END ARC\n"},
    {dxfkey::kText, "%%BEGIN TEXT\n", "%%END TEXT\n"},
    {dxfkey::kPolyline, "%%BEGIN POLYGON\n", "%%END POLYGON\n"},
};

// An angle in degrees within [0, 360).
double NormalDegrees(double degrees) {
    double normal = std::fmod(degrees, 360.0);
    if (normal < 0.0) normal += 360.0;
    return normal;
}

}  // namespace

double ADXFConverter::ClampArcStep(double degrees) {
    if (!(degrees >= 0.5)) return 0.5;
    return degrees > 90.0 ? 90.0 : degrees;
}

ADXFConverter::ADXFConverter(std::istream& in, bool sectioned, double arcStepDegrees)
    : reader_(in), sectioned_(sectioned), arcStep_(ClampArcStep(arcStepDegrees)) {}

bool ADXFConverter::Pulse() {
    if (aborted_) return false;
    if (progress_ != nullptr && !progress_(progressContext_, reader_.Position())) aborted_ = true;
    return !aborted_;
}

void ADXFConverter::Number(double value) {
    if (!std::isfinite(value)) {
        overflowed_ = true;
        value = 0.0;
    }
    char buffer[32];
    const std::to_chars_result result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    out_.append(buffer, result.ptr);
}

void ADXFConverter::Integer(std::int64_t value) {
    char buffer[24];
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out_.append(buffer, result.ptr);
}

void ADXFConverter::Color(std::int32_t color, const std::string& layer) {
    const std::int32_t number = color == kByLayer ? reader_.LookUpLayerColor(layer) : color;
    const std::int64_t magnitude = std::llabs(std::int64_t{number});
    Char('\n');
    Integer(magnitude > kLastColor ? kLastColor : magnitude);
    Char('\n');
}

void ADXFConverter::ArcPoints(double cx, double cy, double radius, double start, double step, int n,
                              bool closeRing) {
    for (int i = 0; i <= n; ++i) {
        const double angle = closeRing && i == n ? start : start + i * step;
        Number(cx + radius * std::cos(angle));
        Char(' ');
        Number(cy + radius * std::sin(angle));
        Char('\n');
        Pulse();
    }
}

// --- The entity loop ---

void ADXFConverter::Convert() {
    int keyword = dxfkey::kOther;
    while (keyword != dxfkey::kNone && keyword != dxfkey::kEndOfInput) {
        if (!Pulse()) break;
        switch (keyword) {
            case dxfkey::kSection:
                ReadSection();
                keyword = dxfkey::kOther;
                break;
            case dxfkey::kLine:
            case dxfkey::kPoint:
            case dxfkey::kCircle:
            case dxfkey::kArc:
            case dxfkey::kPolyline: keyword = ConvertMarked(keyword); break;
            case dxfkey::kText: keyword = sectioned_ ? ConvertMarked(keyword) : reader_.NextKeyword(); break;
            case dxfkey::kInsert: keyword = ConvertInsert(); break;
            default: keyword = reader_.NextKeyword(); break;
        }
    }
    if (sectioned_) {
        Text("\n%%BEGIN EOF\n\n%%END EOF\n");
    } else {
        Char('\n');
    }
}

void ADXFConverter::ReadSection() {
    const std::string name = reader_.ReadName();
    if (name == "TABLES") {
        reader_.ReadTables();
    } else if (name == "BLOCKS") {
        reader_.ReadBlocks();
    } else if (name != "ENTITIES") {
        reader_.SkipToValue("ENDSEC");
    }
}

int ADXFConverter::ConvertMarked(int keyword) {
    const Marker* marker = nullptr;
    for (const Marker& m : kMarkers) {
        if (m.keyword == keyword) marker = &m;
    }
    if (sectioned_) Text(marker->begin);
    int next = dxfkey::kEndOfInput;
    switch (keyword) {
        case dxfkey::kLine: next = ConvertLine(); break;
        case dxfkey::kPoint: next = ConvertPoint(); break;
        case dxfkey::kCircle: next = ConvertCircle(); break;
        case dxfkey::kArc: next = ConvertArc(); break;
        case dxfkey::kText: next = ConvertText(); break;
        default: next = ConvertPolyline(); break;
    }
    if (sectioned_) Text(marker->end);
    ++objects_;
    return next;
}

// --- The entities ---

int ADXFConverter::ConvertLine() {
    double x1 = 0.0, y1 = 0.0, z1 = 0.0, x2 = 0.0, y2 = 0.0, z2 = 0.0;
    std::int32_t color = kByLayer;
    layer_.clear();
    for (int code = reader_.ReadGroupCode(); code > 0; code = reader_.ReadGroupCode()) {
        switch (code) {
            case 8: layer_ = reader_.ReadString(); break;
            case 10: x1 = reader_.ReadReal(); break;
            case 20: y1 = reader_.ReadReal(); break;
            case 30: z1 = reader_.ReadReal(); break;
            case 11: x2 = reader_.ReadReal(); break;
            case 21: y2 = reader_.ReadReal(); break;
            case 31: z2 = reader_.ReadReal(); break;
            case 62: color = reader_.ReadInteger(); break;
            default: break;
        }
    }
    reader_.TransformPoint(x1, y1, z1);
    reader_.TransformPoint(x2, y2, z2);
    if (sectioned_) {
        Number(x1), Char(' '), Number(y1), Char(' '), Number(z1), Char('\n');
        Number(x2), Char(' '), Number(y2), Char(' '), Number(z2), Char('\n');
        Color(color, layer_);
        Char('\n');
    } else {
        Text("2 "), Number(z1), Char('\n');
        Number(x1), Char(' '), Number(y1), Char('\n');
        Number(x2), Char(' '), Number(y2), Char('\n'), Char('\n');
    }
    return reader_.ReadKeyword();
}

int ADXFConverter::ConvertPoint() {
    double x = 0.0, y = 0.0, z = 0.0;
    std::int32_t color = kByLayer;
    layer_.clear();
    for (int code = reader_.ReadGroupCode(); code > 0; code = reader_.ReadGroupCode()) {
        switch (code) {
            case 8: layer_ = reader_.ReadString(); break;
            case 10: x = reader_.ReadReal(); break;
            case 20: y = reader_.ReadReal(); break;
            case 30: z = reader_.ReadReal(); break;
            case 62: color = reader_.ReadInteger(); break;
            default: break;
        }
    }
    reader_.TransformPoint(x, y, z);
    if (sectioned_) {
        Number(x), Char(' '), Number(y), Char(' '), Number(z), Char('\n');
        Color(color, layer_);
        Char('\n');
    } else {
        Text("1 "), Number(z), Char('\n');
        Number(x), Char(' '), Number(y), Char('\n'), Char('\n');
    }
    return reader_.ReadKeyword();
}

int ADXFConverter::ConvertCircle() {
    double x = 0.0, y = 0.0, z = 0.0, radius = -1.0;
    bool hasRadius = false;
    std::int32_t color = kByLayer;
    layer_.clear();
    for (int code = reader_.ReadGroupCode(); code > 0; code = reader_.ReadGroupCode()) {
        switch (code) {
            case 8: layer_ = reader_.ReadString(); break;
            case 10: x = reader_.ReadReal(); break;
            case 20: y = reader_.ReadReal(); break;
            case 30: z = reader_.ReadReal(); break;
            case 40:
                radius = reader_.ReadReal();
                hasRadius = true;
                break;
            case 62: color = reader_.ReadInteger(); break;
            default: break;
        }
    }
    reader_.TransformPoint(x, y, z);
    radius = reader_.TransformLength(radius);
    if (sectioned_) {
        if (hasRadius) {
            Number(x), Char(' '), Number(y), Char(' '), Number(z), Char('\n');
            Number(radius), Char('\n');
        }
        Color(color, layer_);
        Char('\n');
    } else if (hasRadius) {
        const int n = static_cast<int>(360.0 / arcStep_);
        Integer(n + 1), Char(' '), Number(z), Char('\n');
        ArcPoints(x, y, radius, 0.0, 2.0 * kPi / n, n, true);
        Char('\n');
    }
    return reader_.ReadKeyword();
}

int ADXFConverter::ConvertArc() {
    double x = 0.0, y = 0.0, z = 0.0, radius = -1.0, start = 0.0, end = 0.0;
    bool hasRadius = false;
    std::int32_t color = kByLayer;
    layer_.clear();
    for (int code = reader_.ReadGroupCode(); code > 0; code = reader_.ReadGroupCode()) {
        switch (code) {
            case 8: layer_ = reader_.ReadString(); break;
            case 10: x = reader_.ReadReal(); break;
            case 20: y = reader_.ReadReal(); break;
            case 30: z = reader_.ReadReal(); break;
            case 40:
                radius = reader_.ReadReal();
                hasRadius = true;
                break;
            case 50: start = reader_.ReadReal(); break;
            case 51: end = reader_.ReadReal(); break;
            case 62: color = reader_.ReadInteger(); break;
            default: break;
        }
    }
    reader_.TransformPoint(x, y, z);
    radius = reader_.TransformLength(radius);
    start = reader_.TransformAngle(start);
    end = reader_.TransformAngle(end);
    // A mirror turns the arc's direction: it runs from the end's image.
    if (reader_.Mirrors()) std::swap(start, end);
    if (!hasRadius) return reader_.ReadKeyword();
    if (sectioned_) {
        Number(x), Char(' '), Number(y), Char(' '), Number(z), Char('\n');
        Number(radius), Char(' '), Number(start), Char(' '), Number(end), Char('\n');
        Color(color, layer_);
        Char('\n');
    } else {
        start = NormalDegrees(start);
        end = NormalDegrees(end);
        if (start >= end) end += 360.0;
        const double sweep = end - start;
        int n = static_cast<int>(sweep / arcStep_);
        if (n < 3) n = 3;
        Integer(n + 1), Char(' '), Number(z), Char('\n');
        ArcPoints(x, y, radius, start * kDegrees, sweep / n * kDegrees, n, false);
        Char('\n');
    }
    return reader_.ReadKeyword();
}

int ADXFConverter::ConvertText() {
    double x = 0.0, y = 0.0, height = 1.0, angle = 0.0;
    std::int32_t color = kByLayer;
    std::string text;
    layer_.clear();
    for (int code = reader_.ReadGroupCode(); code > 0; code = reader_.ReadGroupCode()) {
        switch (code) {
            case 1: text = reader_.ReadString(); break;
            case 8: layer_ = reader_.ReadString(); break;
            case 10: x = reader_.ReadReal(); break;
            case 20: y = reader_.ReadReal(); break;
            case 40: height = reader_.ReadReal(); break;
            case 50: angle = reader_.ReadReal(); break;
            case 62: color = reader_.ReadInteger(); break;
            default: break;
        }
    }
    reader_.TransformPoint(x, y);
    height = reader_.TransformHeight(height, angle);
    angle = reader_.TransformAngle(angle);
    Text(text), Char('\n');
    Number(x), Char(' '), Number(y), Char('\n');
    Number(angle), Char(' '), Number(height);
    Color(color, layer_);
    return reader_.ReadKeyword();
}

int ADXFConverter::ConvertPolyline() {
    struct Vertex {
        double x = 0.0;
        double y = 0.0;
        bool hasY = false;
        bool dropped = false;
    };
    double elevation = 0.0;
    std::int32_t color = kByLayer;
    std::int32_t flags = 0;
    layer_.clear();
    for (int code = reader_.ReadGroupCode(); code > 0; code = reader_.ReadGroupCode()) {
        switch (code) {
            case 8: layer_ = reader_.ReadString(); break;
            case 30: elevation = reader_.ReadReal(); break;
            case 62: color = reader_.ReadInteger(); break;
            case 70: flags = reader_.ReadInteger(); break;
            default: break;
        }
    }
    std::vector<Vertex> vertices;
    int keyword = reader_.ReadKeyword();
    for (; keyword == dxfkey::kVertex; keyword = reader_.ReadKeyword()) {
        bool skipped = false;
        // The record made for this vertex, if any.
        std::size_t made = vertices.size();
        for (int code = reader_.ReadGroupCode(); code > 0; code = reader_.ReadGroupCode()) {
            if (code == 10 && !skipped) {
                made = vertices.size();
                vertices.push_back(Vertex{reader_.ReadReal(), 0.0, false, false});
            } else if (code == 20 && !vertices.empty() && !vertices.back().hasY && !skipped) {
                Vertex& v = vertices.back();
                v.y = reader_.ReadReal();
                v.hasY = true;
                reader_.TransformPoint(v.x, v.y);
            } else if (code == 70) {
                const std::int32_t vertexFlags = reader_.ReadInteger();
                if (((vertexFlags & kCurveFitVertex) != 0 && (flags & kCurveFitAdded) != 0) ||
                    ((vertexFlags & kSplineFrameVertex) != 0 && (flags & kSplineFitAdded) != 0)) {
                    skipped = true;
                    if (made < vertices.size()) vertices[made].dropped = true;
                }
            }
        }
    }
    // Kept: the vertices with both coordinates, each unlike the one before.
    std::vector<Vertex> kept;
    kept.reserve(vertices.size());
    for (const Vertex& v : vertices) {
        if (v.dropped || !v.hasY) continue;
        if (!kept.empty() && kept.back().x == v.x && kept.back().y == v.y) continue;
        kept.push_back(v);
    }
    // A closed polyline whose last vertex repeats the first is closed already.
    bool closed = (flags & kClosed) != 0;
    if (closed && kept.size() > 1 && kept.back().x == kept.front().x && kept.back().y == kept.front().y) {
        closed = false;
    }
    if (kept.empty()) return keyword;
    Integer(static_cast<std::int64_t>(kept.size()) + (closed ? 1 : 0)), Char(' '), Number(elevation), Char('\n');
    for (const Vertex& v : kept) {
        Pulse();
        Number(v.x), Char(' '), Number(v.y), Char('\n');
    }
    if (closed) Number(kept.front().x), Char(' '), Number(kept.front().y), Char('\n');
    if (sectioned_) Color(color, layer_);
    return keyword;
}

int ADXFConverter::ConvertInsert() {
    std::string name;
    double x = 0.0, y = 0.0, z = 0.0, scaleX = 1.0, scaleY = 1.0, scaleZ = 1.0, rotation = 0.0;
    int code = reader_.ReadGroupCode();
    for (; code > 0; code = reader_.ReadGroupCode()) {
        switch (code) {
            case 2: name = reader_.ReadString(); break;
            case 10: x = reader_.ReadReal(); break;
            case 20: y = reader_.ReadReal(); break;
            case 30: z = reader_.ReadReal(); break;
            case 41: scaleX = reader_.ReadReal(); break;
            case 42: scaleY = reader_.ReadReal(); break;
            case 43: scaleZ = reader_.ReadReal(); break;
            case 50: rotation = reader_.ReadReal(); break;
            default: break;
        }
    }
    if (code == 0) reader_.BeginInsert(name, x, y, z, scaleX, scaleY, scaleZ, rotation * kDegrees);
    return reader_.ReadKeyword();
}
