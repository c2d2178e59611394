/*
 * Converts a DXF drawing, read through reader_, into layer text collected in out_. Convert is a
 * loop over keywords: each entity's method reads its groups, applies the reader's transform,
 * appends text and answers the keyword that follows, which drives the next round. Sectioned output
 * puts each kind between %%BEGIN and %%END marks with colours, while plain output gives a point
 * count and z followed by x y rows. An abort or a number too large is recorded in a flag and does
 * not interrupt the entity at hand, so the caller must look at the flags before using the text.
 */
#include "export/dxf/ADXFConverter.h"

#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

constexpr double kDegrees = 0.017453292519943295;
constexpr double kPi = 3.14159265358979323846;
// The DXF colour number that means "as the layer".
constexpr std::int32_t kByLayer = 256;
// Larger colour numbers are written as this one.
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
    // fmod keeps the sign, so -390 gives -30 and then 330.
    double normal = std::fmod(degrees, 360.0);
    if (normal < 0.0) normal += 360.0;
    return normal;
}

}  // namespace

// Keeps the step within 0.5 to 90 degrees, so that a circle gets 4 to 720 steps and never a
// division by zero. The negated test also sends a NaN to 0.5.
double ADXFConverter::ClampArcStep(double degrees) {
    if (!(degrees >= 0.5)) return 0.5;
    return degrees > 90.0 ? 90.0 : degrees;
}

ADXFConverter::ADXFConverter(std::istream& in, bool sectioned, double arcStepDegrees)
    : reader_(in), sectioned_(sectioned), arcStep_(ClampArcStep(arcStepDegrees)) {}

// False once the conversion is aborted. The flag stays set and the progress function is not called
// again after it has refused.
bool ADXFConverter::Pulse() {
    if (aborted_) return false;
    if (progress_ != nullptr && !progress_(progressContext_, reader_.Position())) aborted_ = true;
    return !aborted_;
}

void ADXFConverter::Number(double value) {
    if (!std::isfinite(value)) {
        // An infinity or NaN is written as 0 to keep the text well formed, and the flag tells the
        // caller that the result is not to be used.
        overflowed_ = true;
        value = 0.0;
    }
    char buffer[32];
    // Fifteen significant digits hide the noise of binary fractions: 0.1 + 0.2 is written as 0.3.
    // The longest result, with sign, point and exponent, fits the buffer.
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

// Starts with a line feed of its own. After a finished row this makes an empty line; after the
// unfinished last row of a text it ends that row.
void ADXFConverter::Color(std::int32_t color, const std::string& layer) {
    const std::int32_t number = color == kByLayer ? reader_.LookUpLayerColor(layer) : color;
    // The sign is dropped, so -3 is written as 3, and 40 becomes 10. Widening to 64 bits first
    // keeps the smallest 32-bit number from overflowing.
    const std::int64_t magnitude = std::llabs(std::int64_t{number});
    Char('\n');
    Integer(magnitude > kLastColor ? kLastColor : magnitude);
    Char('\n');
}

// Writes n + 1 points, the count that callers have put before them. Angles are in radians.
void ADXFConverter::ArcPoints(double cx, double cy, double radius, double start, double step, int n,
                              bool closeRing) {
    for (int i = 0; i <= n; ++i) {
        // A ring's last point reuses the start angle itself, as start + n * step could differ in
        // the last digits and leave the ring open.
        const double angle = closeRing && i == n ? start : start + i * step;
        Point(cx + radius * std::cos(angle), cy + radius * std::sin(angle));
        // The answer is ignored, because the point count is already written. An abort takes effect
        // at the next keyword in Convert.
        Pulse();
    }
}

// --- The entity loop ---

void ADXFConverter::Convert() {
    // No real keyword yet: kOther falls to the default case, which fetches the first one.
    int keyword = dxfkey::kOther;
    while (keyword != dxfkey::kNone && keyword != dxfkey::kEndOfInput) {
        if (!Pulse()) break;
        switch (keyword) {
            case dxfkey::kSection:
                ReadSection();
                // The section's own contents come next. For ENTITIES nothing has been read past
                // the name, and the entities arrive through this same loop.
                keyword = dxfkey::kOther;
                break;
            case dxfkey::kLine:
            case dxfkey::kPoint:
            case dxfkey::kCircle:
            case dxfkey::kArc:
            case dxfkey::kPolyline: keyword = ConvertMarked(keyword); break;
            // Plain output has no form for text, so the entity is passed over and not counted.
            case dxfkey::kText: keyword = sectioned_ ? ConvertMarked(keyword) : reader_.NextKeyword(); break;
            case dxfkey::kInsert: keyword = ConvertInsert(); break;
            default: keyword = reader_.NextKeyword(); break;
        }
    }
    // Written after an abort too, as the loop is left by a break.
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
        // Skips other sections whole, so that nothing inside them is taken for an entity.
        reader_.SkipToValue("ENDSEC");
    }
}

int ADXFConverter::ConvertMarked(int keyword) {
    const Marker* marker = nullptr;
    for (const Marker& m : kMarkers) {
        if (m.keyword == keyword) marker = &m;
    }
    // Holds as long as every keyword that Convert sends here has a row in kMarkers; a new kind
    // needs both, and a case below.
    assert(marker != nullptr);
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

int ADXFConverter::ReadEntity(Entity& e) {
    // The layer name is a member shared by all entities. Without the reset, an entity that names
    // no layer would take the colour of the one before.
    layer_.clear();
    int code = reader_.ReadGroupCode();
    // Group code 0 starts the next entity. The loop stops with its keyword still unread, and the
    // caller fetches that with ReadKeyword.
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
                // Tells a missing radius or height from one given as 0.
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
    // Zero for an entity that ended at the next one; ConvertInsert relies on this.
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
        // The plain form has one z for the whole line, taken from its first end.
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
        // The division is cut to whole steps and the circle is then shared out evenly among them.
        // A step of 18 degrees gives 20 steps and 21 points; a step of 25 gives 14 steps of about
        // 25.7 degrees.
        const int n = static_cast<int>(360.0 / arcStep_);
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
    // Without a radius there is no arc to write, but the next keyword must still be read for
    // Convert.
    if (!e.hasSize) return reader_.ReadKeyword();
    if (sectioned_) {
        Point(e.x, e.y, e.z);
        Number(radius), Char(' '), Number(start), Char(' '), Number(end), Char('\n');
        Color(e.color, layer_);
        Char('\n');
    } else {
        start = NormalDegrees(start);
        end = NormalDegrees(end);
        // Makes the sweep positive. From 350 to 10 the end becomes 370 and the sweep 20; equal
        // angles, such as 0 and 360 after normalising, give a full turn.
        if (start >= end) end += 360.0;
        const double sweep = end - start;
        int n = static_cast<int>(sweep / arcStep_);
        // Short arcs still get four points. The sweep of 20 at a step of 18 would be one step and
        // becomes three of about 6.7 degrees.
        if (n < 3) n = 3;
        Integer(n + 1), Char(' '), Number(e.z), Char('\n');
        ArcPoints(e.x, e.y, radius, start * kDegrees, sweep / n * kDegrees, n, false);
        Char('\n');
    }
    return reader_.ReadKeyword();
}

int ADXFConverter::ConvertText() {
    Entity e;
    ReadEntity(e);
    // A text without a height gets 1, which is then transformed like a given one.
    const double height = e.hasSize ? e.size : 1.0;
    reader_.TransformPoint(e.x, e.y);
    Text(e.text), Char('\n');
    Point(e.x, e.y);
    Number(reader_.TransformAngle(e.angle)), Char(' '), Number(reader_.TransformHeight(height, e.angle));
    Color(e.color, layer_);
    return reader_.ReadKeyword();
}

int ADXFConverter::ConvertPolyline() {
    struct Vertex {
        double x = 0.0;
        double y = 0.0;
        bool hasY = false;
        bool dropped = false;
    };
    Entity header;
    // Sets layer_ for the whole polyline. The vertices are read by the loop below and not by
    // ReadEntity, so the name still stands when the colour is written.
    ReadEntity(header);
    const std::int32_t flags = header.flags;
    std::vector<Vertex> vertices;
    int keyword = reader_.ReadKeyword();
    for (; keyword == dxfkey::kVertex; keyword = reader_.ReadKeyword()) {
        bool skipped = false;
        // The record made for this vertex, if any.
        std::size_t made = vertices.size();
        for (int code = reader_.ReadGroupCode(); code > 0; code = reader_.ReadGroupCode()) {
            // Code 10 starts a record and code 20 completes the latest one. The transform waits
            // for the y because it needs both coordinates.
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
                    // The flags may come after the coordinates, when the record is already made
                    // and has to be marked. When they come first, the skipped flag keeps a record
                    // from being made.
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
        // Compared with the last kept vertex and not the last read one, so a run of equal points
        // shrinks to one even with dropped vertices between them.
        if (!kept.empty() && kept.back().x == v.x && kept.back().y == v.y) continue;
        kept.push_back(v);
    }
    // A closed polyline whose last vertex repeats the first is closed already.
    bool closed = (flags & kClosed) != 0;
    // Four distinct vertices with the closed flag give a count of 5 and the first point again at
    // the end. If the drawing already repeats the first point as a fifth, the flag is cleared and
    // the count is 5 as well.
    if (closed && kept.size() > 1 && kept.back().x == kept.front().x && kept.back().y == kept.front().y) {
        closed = false;
    }
    if (kept.empty()) return keyword;
    Integer(static_cast<std::int64_t>(kept.size()) + (closed ? 1 : 0)), Char(' '), Number(header.z), Char('\n');
    for (const Vertex& v : kept) {
        Pulse();
        Point(v.x, v.y);
    }
    if (closed) Point(kept.front().x, kept.front().y);
    if (sectioned_) Color(header.color, layer_);
    return keyword;
}

int ADXFConverter::ConvertInsert() {
    Entity e;
    // An insertion cut off before the next entity is not begun. The angle goes to the reader in
    // radians, unlike the arc angles above.
    if (ReadEntity(e) == 0) {
        reader_.BeginInsert(e.name, e.x, e.y, e.z, e.scaleX, e.scaleY, e.scaleZ, e.angle * kDegrees);
    }
    return reader_.ReadKeyword();
}
