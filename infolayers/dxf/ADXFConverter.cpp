#include "infolayers/dxf/ADXFConverter.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "geometry/APolygon.h"
#include "geometry/ARealRect.h"

namespace {

constexpr double kDegrees = 0.017453292519943295;
constexpr double kPi = 3.14159265358979323846;
constexpr std::int32_t kByLayer = 256;
constexpr std::int64_t kLastColor = 10;
// Polyline flags, and the vertex flags that they make skipped.
constexpr std::int32_t kClosed = 1;
constexpr std::int32_t kCurveFitAdded = 2;
constexpr std::int32_t kSplineFitAdded = 4;
constexpr std::int32_t k3DPolyline = 8;
constexpr std::int32_t kPolygonMesh = 16;
constexpr std::int32_t kPolyfaceMesh = 64;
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
    std::vector<std::string> parts;
    std::uint64_t total = 0;
    if (!unconverted_.empty()) {
        std::vector<std::pair<std::string, std::uint64_t>> kinds = unconverted_;
        std::stable_sort(kinds.begin(), kinds.end(),
                         [](const auto& a, const auto& b) { return a.second > b.second; });
        std::string text;
        std::uint64_t entities = 0;
        for (std::size_t i = 0; i < kinds.size(); ++i) {
            if (i > 0) text += i + 1 == kinds.size() ? " and " : ", ";
            text += std::to_string(kinds[i].second) + " " + kinds[i].first;
            entities += kinds[i].second;
        }
        parts.push_back(text + (entities == 1 ? " entity" : " entities"));
        total += entities;
    }
    if (splinePaths_ + ellipsePaths_ > 0) {
        std::string text;
        auto paths = [](std::uint64_t n) {
            return std::to_string(n) + (n == 1 ? " HATCH boundary path" : " HATCH boundary paths");
        };
        if (splinePaths_ > 0) text = paths(splinePaths_) + " with spline edges";
        if (ellipsePaths_ > 0) {
            text += splinePaths_ > 0 ? " and " + std::to_string(ellipsePaths_) : paths(ellipsePaths_);
            text += " with ellipse edges";
        }
        parts.push_back(text);
        total += splinePaths_ + ellipsePaths_;
    }
    if (parts.empty()) return {};
    std::string text = parts[0];
    if (parts.size() > 1) text += " and " + parts[1];
    return text + (total == 1 ? " was not imported" : " were not imported");
}

void ADXFConverter::CountUnconverted(std::string_view word, bool paperSpace) {
    if (!inEntities_ && !reader_.Replaying()) return;
    if (!IsDrawnEntity(word)) return;
    CountNotImported(paperSpace ? "paper-space " + DrawingName(word) : DrawingName(word));
}

void ADXFConverter::CountNotImported(const std::string& name) {
    for (auto& [kind, count] : unconverted_) {
        if (kind == name) {
            ++count;
            return;
        }
    }
    if (unconverted_.size() < kMostKinds) {
        unconverted_.emplace_back(name, 1);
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
    : reader_(in), sectioned_(sectioned), arcStep_(ClampArcStep(arcStepDegrees)) {
    // A circle's steps and its closing point: no arc or curved side has more.
    reader_.SetCirclePoints(static_cast<std::uint64_t>(StepCount(360.0, arcStep_)) + 1);
}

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
            case dxfkey::kText: keyword = sectioned_ ? ConvertMarked(keyword) : SkipEntity(); break;
            case dxfkey::kInsert: keyword = ConvertInsert(); break;
            case dxfkey::kHatch: keyword = ConvertHatch(); break;
            case dxfkey::kEndSection:
                inEntities_ = false;
                keyword = reader_.NextKeyword();
                break;
            default: keyword = SkipEntity(); break;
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
    const std::size_t mark = out_.size();
    entityWord_ = reader_.LastWord();
    if (sectioned_) Text(marker->begin);
    leftOut_ = false;
    asPolygon_ = false;
    // Until the entity gives its own, points are the drawing's.
    reader_.SetExtrusion(0.0, 0.0, 1.0);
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
    if (leftOut_) {
        out_.resize(mark);
        return next;
    }
    if (sectioned_ && asPolygon_) {
        out_.replace(mark, marker->begin.size(), "%%BEGIN POLYGON\n");
        Text("%%END POLYGON\n");
    } else if (sectioned_) {
        Text(marker->end);
    }
    ++objects_;
    return next;
}

bool ADXFConverter::InPaperSpace(const Entity& e) const {
    if (!inEntities_ || reader_.Replaying()) return false;
    return e.paperSpace || (!e.owner.empty() && reader_.IsPaperSpaceOwner(e.owner));
}

int ADXFConverter::SkipEntity() {
    const std::string word(reader_.LastWord());
    Entity e;
    layer_.clear();
    int code = reader_.ReadGroupCode();
    for (; code > 0; code = reader_.ReadGroupCode()) ReadCommonGroup(code, e);
    CountUnconverted(word, InPaperSpace(e));
    return code < 0 ? dxfkey::kEndOfInput : reader_.ReadKeyword();
}

// --- The entities ---

bool ADXFConverter::ReadCommonGroup(int code, Entity& e) {
    switch (code) {
        case 8: layer_ = reader_.ReadString(); return true;
        case 62: e.color = reader_.ReadInteger(); return true;
        // Read as text: a flag that is not a number leaves the entity in
        // the model space rather than ending the drawing.
        case 67: e.paperSpace = reader_.ReadString() == "1"; return true;
        case 210: e.extrusionX = reader_.ReadReal(); return true;
        case 220: e.extrusionY = reader_.ReadReal(); return true;
        case 230: e.extrusionZ = reader_.ReadReal(); return true;
        case 102: {
            // "{ACAD_REACTORS" ... "}": an application's group, whose 330
            // groups name reactors, before the owner's.
            const std::string mark = reader_.ReadString();
            e.inAppGroup = !mark.empty() && mark.front() == '{';
            return true;
        }
        case 330:
            // The first outside the applications' groups is the owner;
            // later ones name sources.
            if (!e.inAppGroup && e.owner.empty()) {
                e.owner = reader_.ReadString();
                return true;
            }
            return false;
        default: return false;
    }
}

int ADXFConverter::ReadEntity(Entity& e) {
    layer_.clear();
    int code = reader_.ReadGroupCode();
    for (; code > 0; code = reader_.ReadGroupCode()) {
        if (ReadCommonGroup(code, e)) continue;
        switch (code) {
            case 1: e.text = reader_.ReadString(); break;
            case 2: e.name = reader_.ReadString(); break;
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
            case 44: e.columnSpacing = reader_.ReadReal(); break;
            case 45: e.rowSpacing = reader_.ReadReal(); break;
            case 50: e.angle = reader_.ReadReal(); break;
            case 51: e.endAngle = reader_.ReadReal(); break;
            case 70: e.flags = reader_.ReadInteger(); break;
            case 71: e.rows = reader_.ReadInteger(); break;
            default: break;
        }
    }
    return code;
}

bool ADXFConverter::LeaveOut(const Entity& e) {
    if (!InPaperSpace(e)) return false;
    leftOut_ = true;
    CountUnconverted(entityWord_, true);
    return true;
}

int ADXFConverter::ConvertLine() {
    Entity e;
    ReadEntity(e);
    if (LeaveOut(e)) return reader_.ReadKeyword();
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
    if (LeaveOut(e)) return reader_.ReadKeyword();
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

void ADXFConverter::ArcPointsCarried(double cx, double cy, double cz, double radius, double start, double step,
                                     int n, bool closeRing) {
    for (int i = 0; i <= n; ++i) {
        const double angle = closeRing && i == n ? start : start + i * step;
        double x = cx + radius * std::cos(angle);
        double y = cy + radius * std::sin(angle);
        double z = cz;
        reader_.TransformPoint(x, y, z);
        Point(x, y);
        Pulse();
    }
}

void ADXFConverter::ArcAsPoints(const Entity& e, double start, double step, int n, bool closeRing) {
    // The value is the height of the centre's image, as for a circle that
    // the transform keeps.
    double cx = e.x, cy = e.y, cz = e.z;
    reader_.TransformPoint(cx, cy, cz);
    asPolygon_ = true;
    PlainName();
    Integer(n + 1), Char(' '), Number(cz), Char('\n');
    ArcPointsCarried(e.x, e.y, e.z, e.size, start, step, n, closeRing);
    if (sectioned_) {
        Color(e.color, layer_);
    } else {
        Char('\n');
    }
}

int ADXFConverter::ConvertCircle() {
    Entity e;
    ReadEntity(e);
    if (LeaveOut(e)) return reader_.ReadKeyword();
    UseExtrusion(e);
    const int n = StepCount(360.0, arcStep_);
    // A circle that the transform makes an ellipse: its points.
    if (e.hasSize && !reader_.KeepsCircles()) {
        ArcAsPoints(e, 0.0, 2.0 * kPi / n, n, true);
        return reader_.ReadKeyword();
    }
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
    if (LeaveOut(e)) return reader_.ReadKeyword();
    UseExtrusion(e);
    if (!e.hasSize) return reader_.ReadKeyword();
    const double drawn = Sweep(e.angle, e.endAngle);
    const int n = std::max(StepCount(drawn, arcStep_), 3);
    // An arc that the transform makes part of an ellipse: its points.
    if (!reader_.KeepsCircles()) {
        ArcAsPoints(e, NormalDegrees(e.angle) * kDegrees, drawn / n * kDegrees, n, false);
        return reader_.ReadKeyword();
    }
    reader_.TransformPoint(e.x, e.y, e.z);
    const double radius = reader_.TransformLength(e.size);
    double start = reader_.TransformAngle(e.angle);
    double end = reader_.TransformAngle(e.endAngle);
    // A mirror turns the arc's direction: it runs from the end's image.
    if (reader_.Mirrors()) std::swap(start, end);
    if (sectioned_) {
        Point(e.x, e.y, e.z);
        Number(radius), Char(' '), Number(start), Char(' '), Number(end), Char('\n');
        Color(e.color, layer_);
        Char('\n');
    } else {
        // The steps are those of the arc as drawn: the sweep carried
        // through insertions may be a rounding error off, or wrap round a
        // whole turn.
        double sweep = Sweep(start, end);
        if (sweep - drawn > 180.0) {
            sweep -= 360.0;
        } else if (drawn - sweep > 180.0) {
            sweep += 360.0;
        }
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
    if (LeaveOut(e)) return reader_.ReadKeyword();
    UseExtrusion(e);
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
    // Meshes are no lines: their vertices are passed over, and they are
    // named.
    const bool mesh = (flags & (kPolygonMesh | kPolyfaceMesh)) != 0;
    const bool leftOut = LeaveOut(header);
    if (mesh && !leftOut) {
        leftOut_ = true;
        CountNotImported((flags & kPolyfaceMesh) != 0 ? "polyface-mesh POLYLINE" : "polygon-mesh POLYLINE");
    }
    // The vertices read, each with its state.
    std::vector<PolylineVertex>& vertices = polyline_;
    std::vector<std::uint8_t>& states = vertexStates_;
    vertices.clear();
    states.clear();
    int keyword = reader_.ReadKeyword();
    for (; keyword == dxfkey::kVertex; keyword = reader_.ReadKeyword()) {
        bool skipped = leftOut_;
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
            } else if (code == 70 && !skipped) {
                const std::int32_t vertexFlags = reader_.ReadInteger();
                if (((vertexFlags & kCurveFitVertex) != 0 && (flags & kCurveFitAdded) != 0) ||
                    ((vertexFlags & kSplineFrameVertex) != 0 && (flags & kSplineFitAdded) != 0)) {
                    skipped = true;
                    if (made < vertices.size()) states[made] |= kDropped;
                }
            }
        }
    }
    if (leftOut_) return keyword;
    // The vertices with both coordinates that no flag dropped.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        if (states[i] == kHasY) vertices[kept++] = vertices[i];
    }
    vertices.resize(kept);
    // A polyline in the plane has its vertices in its object coordinates;
    // a 3D polyline's are the drawing's.
    if ((flags & k3DPolyline) == 0) UseExtrusion(header);
    WritePolyline(vertices, (flags & kClosed) != 0, header.z, header.color);
    return keyword;
}

int ADXFConverter::ConvertLwPolyline() {
    // Groups: 8 layer, 38 elevation, 62 colour, 70 flags (1 closed), 90
    // the vertex count, then per vertex 10 x, 20 y and 42 its bulge; the
    // widths (40, 41, 43) are not drawn.
    layer_.clear();
    Entity e;
    double elevation = 0.0;
    std::vector<PolylineVertex>& vertices = polyline_;
    vertices.clear();
    bool hasY = true;
    for (int code = reader_.ReadGroupCode(); code > 0; code = reader_.ReadGroupCode()) {
        if (ReadCommonGroup(code, e)) continue;
        switch (code) {
            case 38: elevation = reader_.ReadReal(); break;
            case 70: e.flags = reader_.ReadInteger(); break;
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
    if (LeaveOut(e)) return reader_.ReadKeyword();
    if (!hasY) vertices.pop_back();
    UseExtrusion(e);
    WritePolyline(vertices, (e.flags & kClosed) != 0, elevation, e.color);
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

bool ADXFConverter::PolylinePoints(const std::vector<PolylineVertex>& vertices, bool closed, std::vector<double>& xy) {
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
    xy.clear();
    if (kept.empty()) return false;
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
    return true;
}

void ADXFConverter::WritePoints(const std::vector<double>& xy, double elevation, std::int32_t color,
                                bool withValue) {
    PlainName();
    Integer(static_cast<std::int64_t>(xy.size() / 2));
    if (withValue || sectioned_) Char(' '), Number(elevation);
    Char('\n');
    for (std::size_t i = 0; i + 1 < xy.size(); i += 2) {
        Pulse();
        // The elevation is the points' height in their object
        // coordinates: a tilted plane lies off the origin by it.
        double x = xy[i];
        double y = xy[i + 1];
        double z = elevation;
        reader_.TransformPoint(x, y, z);
        Point(x, y);
    }
    if (sectioned_) Color(color, layer_);
}

void ADXFConverter::WritePolyline(std::vector<PolylineVertex>& vertices, bool closed, double elevation,
                                  std::int32_t color) {
    std::vector<double>& xy = polylinePoints_;
    if (PolylinePoints(vertices, closed, xy)) WritePoints(xy, elevation, color, true);
}

int ADXFConverter::ConvertInsert() {
    entityWord_ = "INSERT";
    Entity e;
    const int code = ReadEntity(e);
    if (LeaveOut(e)) return reader_.ReadKeyword();
    if (code == 0) {
        ADXFInsertion at;
        at.x = e.x, at.y = e.y, at.z = e.z;
        at.scaleX = e.scaleX, at.scaleY = e.scaleY, at.scaleZ = e.scaleZ;
        at.rotation = e.angle * kDegrees;
        at.extrusionX = e.extrusionX, at.extrusionY = e.extrusionY, at.extrusionZ = e.extrusionZ;
        at.columns = e.flags, at.rows = e.rows;
        at.columnSpacing = e.columnSpacing, at.rowSpacing = e.rowSpacing;
        reader_.BeginInsert(e.name, at, layer_);
    }
    return reader_.ReadKeyword();
}

// --- Hatches ---

namespace {

// One boundary path of a hatch as read: a polyline path's vertices, or an
// edge path's edges.
struct HatchEdge {
    std::int32_t type = 0;  // 1 line, 2 arc, 3 ellipse, 4 spline
    double x = 0.0, y = 0.0, x2 = 0.0, y2 = 0.0;
    double radius = 0.0, start = 0.0, end = 0.0;
    bool counterClockwise = true;
};

constexpr std::int32_t kLineEdge = 1;
constexpr std::int32_t kArcEdge = 2;
constexpr std::int32_t kEllipseEdge = 3;
constexpr std::int32_t kSplineEdge = 4;
constexpr std::int32_t kPolylinePath = 2;

// Points of a path closer than this (relative to their size) are one.
bool SamePoint(double ax, double ay, double bx, double by) {
    const double scale = std::max({1.0, std::fabs(ax), std::fabs(ay), std::fabs(bx), std::fabs(by)});
    return std::fabs(ax - bx) <= 1e-9 * scale && std::fabs(ay - by) <= 1e-9 * scale;
}

// Work on the nesting of one hatch's paths is held to about this many
// vertex tests; paths past it count as outside the others.
constexpr std::uint64_t kNestingWork = std::uint64_t{1} << 27;

// Whether ring a lies inside ring b: its first vertex off b's boundary is
// inside b.
bool RingInside(const APolygon& a, const APolygon& b) {
    for (int i = 0; i < a.VertexCount(); ++i) {
        const int code = b.ClassifyPoint(a.GetVertex(i));
        if (code == APolygon::kInside) return true;
        if (code == APolygon::kOutside) return false;
    }
    return false;
}

}  // namespace

struct ADXFConverter::HatchPath {
    bool polyline = false;
    std::vector<PolylineVertex> vertices;
    std::vector<HatchEdge> edges;
    // The edge kind that makes the path unreadable (spline before
    // ellipse), 0 when it is readable.
    std::int32_t unreadable = 0;
    std::vector<double> xy;
};

void ADXFConverter::EdgePathPoints(HatchPath& path) {
    std::vector<double>& xy = path.xy;
    xy.clear();
    auto add = [&xy](double x, double y) {
        const std::size_t n = xy.size();
        if (n >= 2 && SamePoint(xy[n - 2], xy[n - 1], x, y)) return;
        xy.push_back(x);
        xy.push_back(y);
    };
    for (const HatchEdge& edge : path.edges) {
        if (edge.type == kLineEdge) {
            add(edge.x, edge.y);
            add(edge.x2, edge.y2);
            continue;
        }
        if (edge.type != kArcEdge) continue;
        // A clockwise arc is written with the angles of its mirror image:
        // it runs from the negated start angle, clockwise.
        const double sweep = Sweep(edge.start, edge.end);
        const int n = std::max(StepCount(sweep, arcStep_), 3);
        const double start = (edge.counterClockwise ? edge.start : -edge.start) * kDegrees;
        const double step = (edge.counterClockwise ? sweep : -sweep) / n * kDegrees;
        for (int i = 0; i <= n; ++i) {
            add(edge.x + edge.radius * std::cos(start + i * step), edge.y + edge.radius * std::sin(start + i * step));
        }
    }
    // A ring: its last point is its first.
    const std::size_t n = xy.size();
    if (n >= 4 && SamePoint(xy[0], xy[1], xy[n - 2], xy[n - 1])) {
        xy[n - 2] = xy[0];
        xy[n - 1] = xy[1];
    } else if (n >= 2) {
        xy.push_back(xy[0]);
        xy.push_back(xy[1]);
    }
}

int ADXFConverter::ConvertHatch() {
    // Groups: 8 layer, 62 colour, 67 paper space, 330 owner, 30 the
    // elevation, 210-230 the extrusion, 91 the number of paths; then per
    // path 92 its flags (2: a polyline path) and for a polyline path 72
    // whether it has bulges, 73 whether closed, 93 the vertex count and per
    // vertex 10 x, 20 y and 42 its bulge, for an edge path 93 the edge count
    // and per edge 72 its type with its groups (line 10, 20, 11, 21; arc 10,
    // 20 centre, 40 radius, 50 and 51 angles, 73 counter-clockwise); 97 and
    // 330 name a path's source objects.  Group 75, the hatch style, ends
    // the paths; the pattern and seed points after it are not read.
    entityWord_ = "HATCH";
    layer_.clear();
    Entity e;
    std::vector<HatchPath> paths;
    enum class Part { kHeader, kPaths, kTail } part = Part::kHeader;
    bool hasY = true;
    int code = reader_.ReadGroupCode();
    for (; code > 0; code = reader_.ReadGroupCode()) {
        // The layer, colour and paper-space flag come before the paths, but
        // wherever they stand they mean the same.
        if ((code == 8 || code == 62 || code == 67) && ReadCommonGroup(code, e)) continue;
        if (part == Part::kHeader) {
            if (ReadCommonGroup(code, e)) continue;
            if (code == 30) e.z = reader_.ReadReal();
            if (code == 91) part = Part::kPaths;
            continue;
        }
        if (part == Part::kTail) continue;
        if (code == 75) {
            part = Part::kTail;
            continue;
        }
        if (code == 92) {
            if (!hasY) paths.back().vertices.pop_back();
            hasY = true;
            paths.emplace_back();
            paths.back().polyline = (reader_.ReadInteger() & kPolylinePath) != 0;
            continue;
        }
        if (paths.empty()) continue;
        HatchPath& path = paths.back();
        if (path.polyline) {
            if (code == 10) {
                if (!hasY) path.vertices.pop_back();
                path.vertices.push_back(PolylineVertex{reader_.ReadReal(), 0.0, 0.0});
                hasY = false;
            } else if (code == 20 && !hasY) {
                path.vertices.back().y = reader_.ReadReal();
                hasY = true;
            } else if (code == 42 && !path.vertices.empty()) {
                path.vertices.back().bulge = reader_.ReadReal();
            }
            continue;
        }
        if (code == 72) {
            path.edges.push_back(HatchEdge{reader_.ReadInteger()});
            const std::int32_t type = path.edges.back().type;
            if (type == kSplineEdge || (type == kEllipseEdge && path.unreadable == 0)) path.unreadable = type;
            continue;
        }
        if (path.edges.empty()) continue;
        HatchEdge& edge = path.edges.back();
        switch (code) {
            case 10: edge.x = reader_.ReadReal(); break;
            case 20: edge.y = reader_.ReadReal(); break;
            case 11: edge.x2 = reader_.ReadReal(); break;
            case 21: edge.y2 = reader_.ReadReal(); break;
            case 40: edge.radius = reader_.ReadReal(); break;
            case 50: edge.start = reader_.ReadReal(); break;
            case 51: edge.end = reader_.ReadReal(); break;
            case 73: edge.counterClockwise = reader_.ReadInteger() != 0; break;
            default: break;
        }
    }
    if (!paths.empty() && !hasY) paths.back().vertices.pop_back();
    const int next = code < 0 ? dxfkey::kEndOfInput : reader_.ReadKeyword();
    if (LeaveOut(e)) return next;
    // The rings of the readable paths, in the hatch's own coordinates.
    std::vector<APolygon> rings;
    std::vector<std::size_t> ringPath;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        HatchPath& path = paths[i];
        if (path.unreadable == kSplineEdge) ++splinePaths_;
        if (path.unreadable == kEllipseEdge) ++ellipsePaths_;
        if (path.unreadable != 0) continue;
        if (path.polyline) {
            // Closed whatever its flag says: a hatch fills what it bounds.
            if (!PolylinePoints(path.vertices, true, path.xy)) continue;
        } else {
            EdgePathPoints(path);
        }
        if (path.xy.empty()) continue;
        APolygon ring(static_cast<int>(path.xy.size() / 2));
        for (std::size_t k = 0; k + 1 < path.xy.size(); k += 2) {
            ring.AppendVertex(ARealPoint(path.xy[k], path.xy[k + 1]));
        }
        rings.push_back(std::move(ring));
        ringPath.push_back(i);
    }
    // A hatch without a path is named as an entity not imported.
    const bool unreadable =
        std::any_of(paths.begin(), paths.end(), [](const HatchPath& p) { return p.unreadable != 0; });
    if (rings.empty() && !unreadable) {
        CountUnconverted(entityWord_);
        return next;
    }
    // A ring inside an odd number of the others is a hole.
    std::vector<ARealRect> bounds;
    for (const APolygon& ring : rings) bounds.push_back(ring.Bounds());
    std::uint64_t work = 0;
    UseExtrusion(e);
    for (std::size_t i = 0; i < rings.size(); ++i) {
        int around = 0;
        for (std::size_t j = 0; j < rings.size() && work < kNestingWork; ++j) {
            const ARealRect& a = bounds[i];
            const ARealRect& b = bounds[j];
            if (i == j || a.x < b.x || a.y < b.y || a.x + a.width > b.x + b.width || a.y + a.height > b.y + b.height) {
                continue;
            }
            work += static_cast<std::uint64_t>(rings[j].VertexCount());
            if (RingInside(rings[i], rings[j])) ++around;
        }
        if (sectioned_) Text("%%BEGIN POLYGON\n");
        WritePoints(paths[ringPath[i]].xy, e.z, e.color, around % 2 == 0);
        if (sectioned_) Text("%%END POLYGON\n");
        ++objects_;
    }
    return next;
}
