#include "infolayers/dxf/ADXFConverter.h"

#include <algorithm>
#include <cassert>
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
    {dxfkey::kLwPolyline, "%%BEGIN POLYGON\n", "%%END POLYGON\n"},
};

// An angle in degrees within [0, 360).
double NormalDegrees(double degrees) {
    double normal = std::fmod(degrees, 360.0);
    if (normal < 0.0) normal += 360.0;
    return normal;
}

// The counter-clockwise sweep from start to end in degrees, (0, 360]:
// equal angles sweep a whole turn.
double Sweep(double start, double end) {
    start = NormalDegrees(start);
    end = NormalDegrees(end);
    if (start >= end) end += 360.0;
    return end - start;
}

// Words of group 0 in the entities that are no entity a person drew:
// section and table marks, the parts of polylines, and the attribute
// definitions of blocks (which are not shown where the block is
// inserted); "Dummy" ends the replay of a block.
bool IsDrawnEntity(std::string_view word) {
    constexpr std::string_view kNotDrawn[] = {"ENDSEC", "EOF",   "SEQEND", "VERTEX", "Dummy",  "ATTDEF",
                                              "SECTION", "ENDBLK", "BLOCK", "TABLE", "ENDTAB"};
    if (word.empty()) return false;
    return std::find(std::begin(kNotDrawn), std::end(kNotDrawn), word) == std::end(kNotDrawn);
}

// At most so many kinds of unconverted entities are told apart.
constexpr std::size_t kMostKinds = 32;

bool IsUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t more = 0;
        if (c < 0x80) {
            more = 0;
        } else if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
        } else {
            return false;
        }
        if (i + more >= text.size() && more > 0) return false;
        for (std::size_t k = 1; k <= more; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        }
        i += more + 1;
    }
    return true;
}

void AppendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

// A name of the drawing as UTF-8: its "\U+00E4" escapes decoded, and the
// bytes of a drawing written in a Windows code page (not UTF-8) read as
// Windows-1252.
std::string DrawingName(std::string_view name) {
    static constexpr std::uint16_t kWindows1252[32] = {
        0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
    const bool utf8 = IsUtf8(name);
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c == '\\' && i + 6 < name.size() && name.compare(i, 3, "\\U+") == 0) {
            std::uint32_t code = 0;
            const auto [end, error] = std::from_chars(name.data() + i + 3, name.data() + i + 7, code, 16);
            if (error == std::errc() && end == name.data() + i + 7 && code != 0) {
                AppendUtf8(out, code);
                i += 6;
                continue;
            }
        }
        if (utf8 || c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else {
            AppendUtf8(out, c < 0xA0 ? kWindows1252[c - 0x80] : c);
        }
    }
    return out;
}

}  // namespace

double ADXFConverter::ClampArcStep(double degrees) {
    if (!(degrees >= 0.5)) return 0.5;
    return degrees > 90.0 ? 90.0 : degrees;
}

int ADXFConverter::StepCount(double sweep, double step) {
    // A sweep carried through insertions comes out a rounding error off: a
    // quarter turn mirrored is 89.99999999999999 degrees.
    const double steps = std::floor(sweep / step + 1e-9);
    return steps > 0.0 ? static_cast<int>(steps) : 0;
}

std::string ADXFConverter::UnconvertedText() const {
    if (unconverted_.empty()) return {};
    std::vector<std::pair<std::string, std::uint64_t>> kinds = unconverted_;
    std::stable_sort(kinds.begin(), kinds.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    std::string text;
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        if (i > 0) text += i + 1 == kinds.size() ? " and " : ", ";
        text += std::to_string(kinds[i].second) + " " + kinds[i].first;
        total += kinds[i].second;
    }
    return text + (total == 1 ? " entity was not imported" : " entities were not imported");
}

void ADXFConverter::CountUnconverted() {
    if (!inEntities_ && !reader_.Replaying()) return;
    const std::string_view word = reader_.LastWord();
    if (!IsDrawnEntity(word)) return;
    for (auto& [kind, count] : unconverted_) {
        if (kind == word) {
            ++count;
            return;
        }
    }
    if (unconverted_.size() < kMostKinds) {
        unconverted_.emplace_back(DrawingName(word), 1);
        return;
    }
    // Past so many kinds, the rest count together.
    unconverted_.back().first = "other";
    ++unconverted_.back().second;
}

void ADXFConverter::PlainName() {
    if (sectioned_) return;
    const std::string* layer = &layer_;
    if ((layer->empty() || *layer == "0") && reader_.Replaying()) layer = &reader_.InsertLayer();
    if (layer->empty() || *layer == "0") return;
    Text("## Name:"), Text(DrawingName(*layer)), Char('\n');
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

void ADXFConverter::Point(double x, double y) {
    Number(x), Char(' '), Number(y), Char('\n');
}

void ADXFConverter::Point(double x, double y, double z) {
    Number(x), Char(' '), Number(y), Char(' '), Number(z), Char('\n');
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
        Point(cx + radius * std::cos(angle), cy + radius * std::sin(angle));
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
            case dxfkey::kPolyline:
            case dxfkey::kLwPolyline: keyword = ConvertMarked(keyword); break;
            case dxfkey::kText:
                if (sectioned_) {
                    keyword = ConvertMarked(keyword);
                } else {
                    CountUnconverted();
                    keyword = reader_.NextKeyword();
                }
                break;
            case dxfkey::kInsert: keyword = ConvertInsert(); break;
            default:
                if (keyword == dxfkey::kEndSection) {
                    inEntities_ = false;
                } else {
                    CountUnconverted();
                }
                keyword = reader_.NextKeyword();
                break;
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
    inEntities_ = name == "ENTITIES";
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
    assert(marker != nullptr);
    if (sectioned_) Text(marker->begin);
    int next = dxfkey::kEndOfInput;
    switch (keyword) {
        case dxfkey::kLine: next = ConvertLine(); break;
        case dxfkey::kPoint: next = ConvertPoint(); break;
        case dxfkey::kCircle: next = ConvertCircle(); break;
        case dxfkey::kArc: next = ConvertArc(); break;
        case dxfkey::kText: next = ConvertText(); break;
        case dxfkey::kLwPolyline: next = ConvertLwPolyline(); break;
        default: next = ConvertPolyline(); break;
    }
    if (sectioned_) Text(marker->end);
    ++objects_;
    return next;
}

// --- The entities ---

int ADXFConverter::ReadEntity(Entity& e) {
    layer_.clear();
    int code = reader_.ReadGroupCode();
    for (; code > 0; code = reader_.ReadGroupCode()) {
        switch (code) {
            case 1: e.text = reader_.ReadString(); break;
            case 2: e.name = reader_.ReadString(); break;
            case 8: layer_ = reader_.ReadString(); break;
            case 10: e.x = reader_.ReadReal(); break;
            case 20: e.y = reader_.ReadReal(); break;
            case 30: e.z = reader_.ReadReal(); break;
            case 11: e.x2 = reader_.ReadReal(); break;
            case 21: e.y2 = reader_.ReadReal(); break;
            case 31: e.z2 = reader_.ReadReal(); break;
            case 40:
                e.size = reader_.ReadReal();
                e.hasSize = true;
                break;
            case 41: e.scaleX = reader_.ReadReal(); break;
            case 42: e.scaleY = reader_.ReadReal(); break;
            case 43: e.scaleZ = reader_.ReadReal(); break;
            case 50: e.angle = reader_.ReadReal(); break;
            case 51: e.endAngle = reader_.ReadReal(); break;
            case 62: e.color = reader_.ReadInteger(); break;
            case 70: e.flags = reader_.ReadInteger(); break;
            default: break;
        }
    }
    return code;
}

int ADXFConverter::ConvertLine() {
    Entity e;
    ReadEntity(e);
    reader_.TransformPoint(e.x, e.y, e.z);
    reader_.TransformPoint(e.x2, e.y2, e.z2);
    if (sectioned_) {
        Point(e.x, e.y, e.z);
        Point(e.x2, e.y2, e.z2);
        Color(e.color, layer_);
        Char('\n');
    } else {
        PlainName();
        Text("2 "), Number(e.z), Char('\n');
        Point(e.x, e.y);
        Point(e.x2, e.y2), Char('\n');
    }
    return reader_.ReadKeyword();
}

int ADXFConverter::ConvertPoint() {
    Entity e;
    ReadEntity(e);
    reader_.TransformPoint(e.x, e.y, e.z);
    if (sectioned_) {
        Point(e.x, e.y, e.z);
        Color(e.color, layer_);
        Char('\n');
    } else {
        PlainName();
        Text("1 "), Number(e.z), Char('\n');
        Point(e.x, e.y), Char('\n');
    }
    return reader_.ReadKeyword();
}

int ADXFConverter::ConvertCircle() {
    Entity e;
    ReadEntity(e);
    reader_.TransformPoint(e.x, e.y, e.z);
    const double radius = reader_.TransformLength(e.size);
    if (sectioned_) {
        if (e.hasSize) {
            Point(e.x, e.y, e.z);
            Number(radius), Char('\n');
        }
        Color(e.color, layer_);
        Char('\n');
    } else if (e.hasSize) {
        const int n = StepCount(360.0, arcStep_);
        PlainName();
        Integer(n + 1), Char(' '), Number(e.z), Char('\n');
        ArcPoints(e.x, e.y, radius, 0.0, 2.0 * kPi / n, n, true);
        Char('\n');
    }
    return reader_.ReadKeyword();
}

int ADXFConverter::ConvertArc() {
    Entity e;
    ReadEntity(e);
    reader_.TransformPoint(e.x, e.y, e.z);
    const double radius = reader_.TransformLength(e.size);
    double start = reader_.TransformAngle(e.angle);
    double end = reader_.TransformAngle(e.endAngle);
    // A mirror turns the arc's direction: it runs from the end's image.
    if (reader_.Mirrors()) std::swap(start, end);
    if (!e.hasSize) return reader_.ReadKeyword();
    if (sectioned_) {
        Point(e.x, e.y, e.z);
        Number(radius), Char(' '), Number(start), Char(' '), Number(end), Char('\n');
        Color(e.color, layer_);
        Char('\n');
    } else {
        // The steps are those of the arc as drawn: the sweep carried
        // through insertions may be a rounding error off, or wrap round a
        // whole turn.
        const double drawn = Sweep(e.angle, e.endAngle);
        double sweep = Sweep(start, end);
        if (sweep - drawn > 180.0) {
            sweep -= 360.0;
        } else if (drawn - sweep > 180.0) {
            sweep += 360.0;
        }
        const int n = std::max(StepCount(drawn, arcStep_), 3);
        PlainName();
        Integer(n + 1), Char(' '), Number(e.z), Char('\n');
        ArcPoints(e.x, e.y, radius, NormalDegrees(start) * kDegrees, sweep / n * kDegrees, n, false);
        Char('\n');
    }
    return reader_.ReadKeyword();
}

int ADXFConverter::ConvertText() {
    Entity e;
    ReadEntity(e);
    const double height = e.hasSize ? e.size : 1.0;
    reader_.TransformPoint(e.x, e.y);
    Text(e.text), Char('\n');
    Point(e.x, e.y);
    Number(reader_.TransformAngle(e.angle)), Char(' '), Number(reader_.TransformHeight(height, e.angle));
    Color(e.color, layer_);
    return reader_.ReadKeyword();
}

int ADXFConverter::ConvertPolyline() {
    constexpr std::uint8_t kHasY = 1;
    constexpr std::uint8_t kDropped = 2;
    Entity header;
    ReadEntity(header);
    const std::int32_t flags = header.flags;
    // The vertices read, each with its state.
    std::vector<PolylineVertex>& vertices = polyline_;
    std::vector<std::uint8_t>& states = vertexStates_;
    vertices.clear();
    states.clear();
    int keyword = reader_.ReadKeyword();
    for (; keyword == dxfkey::kVertex; keyword = reader_.ReadKeyword()) {
        bool skipped = false;
        // The record made for this vertex, if any.
        std::size_t made = vertices.size();
        for (int code = reader_.ReadGroupCode(); code > 0; code = reader_.ReadGroupCode()) {
            if (code == 10 && !skipped) {
                made = vertices.size();
                vertices.push_back(PolylineVertex{reader_.ReadReal(), 0.0, 0.0});
                states.push_back(0);
            } else if (code == 20 && !vertices.empty() && (states.back() & kHasY) == 0 && !skipped) {
                vertices.back().y = reader_.ReadReal();
                states.back() |= kHasY;
            } else if (code == 42 && made < vertices.size() && !skipped) {
                vertices[made].bulge = reader_.ReadReal();
            } else if (code == 70) {
                const std::int32_t vertexFlags = reader_.ReadInteger();
                if (((vertexFlags & kCurveFitVertex) != 0 && (flags & kCurveFitAdded) != 0) ||
                    ((vertexFlags & kSplineFrameVertex) != 0 && (flags & kSplineFitAdded) != 0)) {
                    skipped = true;
                    if (made < vertices.size()) states[made] |= kDropped;
                }
            }
        }
    }
    // The vertices with both coordinates that no flag dropped.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        if (states[i] == kHasY) vertices[kept++] = vertices[i];
    }
    vertices.resize(kept);
    WritePolyline(vertices, (flags & kClosed) != 0, header.z, header.color);
    return keyword;
}

int ADXFConverter::ConvertLwPolyline() {
    // Groups: 8 layer, 38 elevation, 62 colour, 70 flags (1 closed), 90
    // the vertex count, then per vertex 10 x, 20 y and 42 its bulge; the
    // widths (40, 41, 43) are not drawn.
    layer_.clear();
    double elevation = 0.0;
    std::int32_t color = kByLayer;
    std::int32_t flags = 0;
    std::vector<PolylineVertex>& vertices = polyline_;
    vertices.clear();
    bool hasY = true;
    for (int code = reader_.ReadGroupCode(); code > 0; code = reader_.ReadGroupCode()) {
        switch (code) {
            case 8: layer_ = reader_.ReadString(); break;
            case 38: elevation = reader_.ReadReal(); break;
            case 62: color = reader_.ReadInteger(); break;
            case 70: flags = reader_.ReadInteger(); break;
            case 10:
                // A vertex without its y is left out.
                if (!hasY) vertices.pop_back();
                vertices.push_back(PolylineVertex{reader_.ReadReal(), 0.0, 0.0});
                hasY = false;
                break;
            case 20:
                if (!vertices.empty() && !hasY) {
                    vertices.back().y = reader_.ReadReal();
                    hasY = true;
                }
                break;
            case 42:
                if (!vertices.empty()) vertices.back().bulge = reader_.ReadReal();
                break;
            default: break;
        }
    }
    if (!hasY) vertices.pop_back();
    WritePolyline(vertices, (flags & kClosed) != 0, elevation, color);
    return reader_.ReadKeyword();
}

void ADXFConverter::BulgePoints(const PolylineVertex& a, const PolylineVertex& b, std::vector<double>& xy) const {
    const double bulge = a.bulge;
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double chord = std::hypot(dx, dy);
    if (bulge == 0.0 || !std::isfinite(bulge) || !(chord > 0.0) || !std::isfinite(chord)) return;
    // The included angle; its centre lies left of the chord for a
    // counter-clockwise side that is less than half a turn.
    const double included = 4.0 * std::atan(std::fabs(bulge));
    const double radius = chord / (2.0 * std::sin(included / 2.0));
    const double toCentre = radius * std::cos(included / 2.0);
    const double side = bulge > 0.0 ? 1.0 : -1.0;
    const double cx = (a.x + b.x) / 2.0 - side * dy / chord * toCentre;
    const double cy = (a.y + b.y) / 2.0 + side * dx / chord * toCentre;
    const double start = std::atan2(a.y - cy, a.x - cx);
    const int n = std::max(StepCount(included / kDegrees, arcStep_), 3);
    const double step = side * included / n;
    for (int i = 1; i < n; ++i) {
        xy.push_back(cx + radius * std::cos(start + i * step));
        xy.push_back(cy + radius * std::sin(start + i * step));
    }
}

void ADXFConverter::WritePolyline(std::vector<PolylineVertex>& vertices, bool closed, double elevation,
                                  std::int32_t color) {
    // A vertex like the one before it goes; the side after it, and its
    // bulge, start at the one kept.
    std::vector<PolylineVertex>& kept = keptVertices_;
    kept.clear();
    for (const PolylineVertex& v : vertices) {
        if (!kept.empty() && kept.back().x == v.x && kept.back().y == v.y) {
            kept.back().bulge = v.bulge;
            continue;
        }
        kept.push_back(v);
    }
    // A closed polyline whose last vertex repeats the first is closed already.
    if (closed && kept.size() > 1 && kept.back().x == kept.front().x && kept.back().y == kept.front().y) {
        closed = false;
    }
    if (kept.empty()) return;
    std::vector<double>& xy = polylinePoints_;
    xy.clear();
    for (std::size_t i = 0; i < kept.size(); ++i) {
        xy.push_back(kept[i].x);
        xy.push_back(kept[i].y);
        if (i + 1 < kept.size()) {
            BulgePoints(kept[i], kept[i + 1], xy);
        } else if (closed) {
            BulgePoints(kept[i], kept[0], xy);
        }
    }
    if (closed) {
        xy.push_back(kept[0].x);
        xy.push_back(kept[0].y);
    }
    PlainName();
    Integer(static_cast<std::int64_t>(xy.size() / 2)), Char(' '), Number(elevation), Char('\n');
    for (std::size_t i = 0; i < xy.size(); i += 2) {
        Pulse();
        double x = xy[i];
        double y = xy[i + 1];
        reader_.TransformPoint(x, y);
        Point(x, y);
    }
    if (sectioned_) Color(color, layer_);
}

int ADXFConverter::ConvertInsert() {
    Entity e;
    if (ReadEntity(e) == 0) {
        reader_.BeginInsert(e.name, e.x, e.y, e.z, e.scaleX, e.scaleY, e.scaleZ, e.angle * kDegrees, layer_);
    }
    return reader_.ReadKeyword();
}
