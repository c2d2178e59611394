/*
 * Shapes are collected in flat arrays and then laid out as a main file and its index. Each shape
 * added appends its points to xy_, one entry each to starts_ and firstPart_ (its first point and
 * first part), and the end of its record to offsets_, counted in 16-bit words. offsets_ therefore
 * holds one entry more than there are records, and needs its first before any shape is added. Both
 * write methods take record positions and lengths from offsets_ alone, so the sizes added there
 * must match the bytes that WriteMain puts out. They change nothing in the writer and can run in
 * either order once the shapes are in.
 */
#include "plugins/polyport/ShapeWriter.h"

#include "geometry/Predicates.h"

#include <algorithm>
#include <cassert>

namespace {

constexpr std::int32_t kFileCode = 9994;
constexpr std::int32_t kVersion = 1000;
// Words of a point record with its header, and of a multi-part record's
// fixed part with its header (each part adds 2, each point 8).
constexpr std::int32_t kPointRecordWords = 14;
// 52 bytes: 8 of record header, 4 of shape type, 32 of box and 4 for each of the two counts. A
// change to the layout in WriteMain must change these sums too.
constexpr std::int32_t kPartRecordWords = 26;

// Twice the signed area of the ring, summed from its first point:
// positive counter-clockwise.
double TwiceArea(const double* xy, std::int32_t n) {
    double sum = 0.0;
    for (std::int32_t i = 0; i < n; ++i) {
        const std::int32_t j = i + 1 < n ? i + 1 : 0;
        // Taking coordinates relative to the first point keeps the products small. The square
        // (0,0), (1,0), (1,1), (0,1) adds 0, 1, 1 and 0, so 2 for an area of 1. A repeated closing
        // point adds nothing.
        sum += (xy[2 * i] - xy[0]) * (xy[2 * j + 1] - xy[1]) - (xy[2 * j] - xy[0]) * (xy[2 * i + 1] - xy[1]);
    }
    return sum;
}

// Which way the ring runs: 1 counter-clockwise, -1 clockwise, 0 when it
// has no area.  Decided exactly by the turn at its lowest point (the
// leftmost of them), where a ring that does not cross itself turns the way
// it runs, as GIS tools decide it: the sign of a sum of rounded products
// is no answer for a ring small beside its coordinates (a centimetre at
// map coordinates).  A ring that runs back on itself there turns neither
// way, and its area decides.
int Turn(const double* xy, std::int32_t n) {
    if (n < 3) return 0;
    std::int32_t low = 0;
    for (std::int32_t i = 1; i < n; ++i) {
        if (xy[2 * i + 1] < xy[2 * low + 1] || (xy[2 * i + 1] == xy[2 * low + 1] && xy[2 * i] < xy[2 * low])) low = i;
    }
    const double x = xy[2 * low];
    const double y = xy[2 * low + 1];
    const auto same = [&](std::int32_t i) { return xy[2 * i] == x && xy[2 * i + 1] == y; };
    std::int32_t before = low;
    std::int32_t after = low;
    // Steps over copies of the lowest point, such as the closing point of a ring: in (0,0), (4,0),
    // (0,4), (0,0) the neighbours become (0,4) and (4,0), a counter-clockwise turn. The bound on k
    // ends the search when all points coincide.
    for (std::int32_t k = 1; k < n && same(before); ++k) before = (low + n - k) % n;
    for (std::int32_t k = 1; k < n && same(after); ++k) after = (low + k) % n;
    if (same(before) || same(after)) return 0;
    const int turn = geo::OrientationSign(xy[2 * before], xy[2 * before + 1], x, y, xy[2 * after], xy[2 * after + 1]);
    if (turn != 0) return turn;
    const double area = TwiceArea(xy, n);
    return (area > 0.0) - (area < 0.0);
}

}  // namespace

bool Extent::IsEmpty() const {
    return xmin > xmax || ymin > ymax || (xmin == 0.0 && ymin == 0.0 && xmax == 0.0 && ymax == 0.0);
}

void Extent::AddPoint(double x, double y) {
    if (IsEmpty()) {
        xmin = xmax = x;
        ymin = ymax = y;
        return;
    }
    if (x < xmin) xmin = x;
    if (x > xmax) xmax = x;
    if (y < ymin) ymin = y;
    if (y > ymax) ymax = y;
}

void Extent::Union(const Extent& other) {
    // Returns before the corners are compared, so that those of an empty extent never widen this
    // one.
    if (other.IsEmpty()) return;
    if (IsEmpty()) {
        *this = other;
        return;
    }
    xmin = std::min(xmin, other.xmin);
    ymin = std::min(ymin, other.ymin);
    xmax = std::max(xmax, other.xmax);
    ymax = std::max(ymax, other.ymax);
}

ShapeWriter::ShapeWriter(std::int32_t shapeType) : shapeType_(shapeType) {}

// A point has no part, so parts_ does not grow, but firstPart_ still gets its entry to stay in
// step with starts_. The assert is gone in builds with NDEBUG, so the caller must see to the shape
// type.
void ShapeWriter::AddPoint(double x, double y) {
    assert(shapeType_ == shapetype::kPoint);
    firstPart_.push_back(static_cast<std::int64_t>(parts_.size()));
    starts_.push_back(static_cast<std::int64_t>(xy_.size() / 2));
    xy_.push_back(x);
    xy_.push_back(y);
    total_.AddPoint(x, y);
    offsets_.push_back(offsets_.back() + kPointRecordWords);
}

void ShapeWriter::AppendRing(const double* xy, std::int32_t n, bool clockwise) {
    const std::size_t first = xy_.size();
    // Counted over the points of all records; WriteMain makes it relative to the record.
    parts_.push_back(static_cast<std::int64_t>(first / 2));
    xy_.insert(xy_.end(), xy, xy + 2 * static_cast<std::size_t>(std::max(n, 0)));
    // Reverses only a polygon ring that runs against the wanted direction. Polylines keep their
    // order, and so does a ring for which Turn finds no direction. The copy is reversed, never the
    // caller's array.
    const bool turn = shapeType_ == shapetype::kPolygon && Turn(xy, n) == (clockwise ? 1 : -1);
    if (turn) {
        // Reversed, pairs kept together.
        double* begin = xy_.data() + first;
        for (std::int32_t i = 0, j = n - 1; i < j; ++i, --j) {
            std::swap(begin[2 * i], begin[2 * j]);
            std::swap(begin[2 * i + 1], begin[2 * j + 1]);
        }
    }
    for (std::int32_t i = 0; i < n; ++i) total_.AddPoint(xy[2 * i], xy[2 * i + 1]);
}

void ShapeWriter::AddPart(const double* xy, std::int32_t n) {
    assert(shapeType_ == shapetype::kPolyline || shapeType_ == shapetype::kPolygon);
    firstPart_.push_back(static_cast<std::int64_t>(parts_.size()));
    starts_.push_back(static_cast<std::int64_t>(xy_.size() / 2));
    AppendRing(xy, n, true);
    // The 2 words are the single part start, the 8 per point its two doubles: 5 points take 26 + 2
    // + 40 = 68 words, or 136 bytes.
    offsets_.push_back(offsets_.back() + kPartRecordWords + 2 + 8 * n);
}

// The first ring is the outer one and is stored clockwise, the others are holes and run
// counter-clockwise. All share one record: rings of 5 and 4 points take 26 + 4 + 72 = 102 words.
void ShapeWriter::AddPolygon(const std::vector<std::vector<double>>& rings) {
    assert(shapeType_ == shapetype::kPolygon && !rings.empty());
    firstPart_.push_back(static_cast<std::int64_t>(parts_.size()));
    starts_.push_back(static_cast<std::int64_t>(xy_.size() / 2));
    std::int32_t points = 0;
    for (std::size_t i = 0; i < rings.size(); ++i) {
        const auto n = static_cast<std::int32_t>(rings[i].size() / 2);
        AppendRing(rings[i].data(), n, i == 0);
        points += n;
    }
    offsets_.push_back(offsets_.back() + kPartRecordWords + 2 * static_cast<std::int32_t>(rings.size()) + 8 * points);
}

// Main file and index differ here only in the length, given in words. Code and length are
// big-endian, the rest little-endian, and bytes not set below stay zero.
void ShapeWriter::FillHeader(std::uint8_t header[kHeaderBytes], std::int32_t fileWords) const {
    std::fill(header, header + kHeaderBytes, std::uint8_t{0});
    shapebytes::PutInt32BE(header, kFileCode);
    shapebytes::PutInt32BE(header + 24, fileWords);
    shapebytes::PutInt32LE(header + 28, kVersion);
    shapebytes::PutInt32LE(header + 32, shapeType_);
    shapebytes::PutDoubleLE(header + 36, total_.xmin);
    shapebytes::PutDoubleLE(header + 44, total_.ymin);
    shapebytes::PutDoubleLE(header + 52, total_.xmax);
    shapebytes::PutDoubleLE(header + 60, total_.ymax);
}

void ShapeWriter::WriteMain(ShapeStream& out) const {
    std::uint8_t header[kHeaderBytes];
    // The end of the last record is also the length of the whole file.
    FillHeader(header, offsets_.back());
    out.WriteBytes(header, kHeaderBytes);
    std::vector<std::uint8_t> buffer;
    constexpr std::size_t kFlushAt = 1 << 16;
    buffer.reserve(kFlushAt + 64);
    auto put32BE = [&](std::int32_t v) {
        buffer.resize(buffer.size() + 4);
        shapebytes::PutInt32BE(buffer.data() + buffer.size() - 4, v);
    };
    auto put32LE = [&](std::int32_t v) {
        buffer.resize(buffer.size() + 4);
        shapebytes::PutInt32LE(buffer.data() + buffer.size() - 4, v);
    };
    auto putDouble = [&](double v) {
        buffer.resize(buffer.size() + 8);
        shapebytes::PutDoubleLE(buffer.data() + buffer.size() - 8, v);
    };
    const std::size_t records = starts_.size();
    for (std::size_t r = 0; r < records && out.IsGood(); ++r) {
        // The length in a record header leaves out the header's own 4 words: a point record of 14
        // words states 10.
        const std::int32_t contentWords = offsets_[r + 1] - offsets_[r] - 4;
        put32BE(static_cast<std::int32_t>(r + 1));
        put32BE(contentWords);
        put32LE(shapeType_);
        const double* p = xy_.data() + 2 * starts_[r];
        if (shapeType_ == shapetype::kPoint) {
            putDouble(p[0]);
            putDouble(p[1]);
        } else {
            // The last record has no successor to end it, so its points run to the end of xy_, and
            // its parts likewise to the end of parts_.
            const auto n = static_cast<std::int32_t>(
                (r + 1 < records ? starts_[r + 1] : static_cast<std::int64_t>(xy_.size() / 2)) - starts_[r]);
            const std::int64_t firstPart = firstPart_[r];
            const std::int64_t endPart =
                r + 1 < records ? firstPart_[r + 1] : static_cast<std::int64_t>(parts_.size());
            // The box of this record alone; total_ in the file header covers them all.
            Extent box;
            for (std::int32_t i = 0; i < n; ++i) box.AddPoint(p[2 * i], p[2 * i + 1]);
            putDouble(box.xmin);
            putDouble(box.ymin);
            putDouble(box.xmax);
            putDouble(box.ymax);
            put32LE(static_cast<std::int32_t>(endPart - firstPart));
            put32LE(n);
            for (std::int64_t part = firstPart; part < endPart; ++part) {
                // A record that starts at point 12 with rings at 12 and 17 writes 0 and 5.
                put32LE(static_cast<std::int32_t>(parts_[static_cast<std::size_t>(part)] - starts_[r]));
            }
            for (std::int32_t i = 0; i < n; ++i) {
                putDouble(p[2 * i]);
                putDouble(p[2 * i + 1]);
                // Checked inside the loop too, so that one record with very many points does not
                // pile up in memory.
                if (buffer.size() >= kFlushAt) {
                    out.WriteBytes(buffer.data(), buffer.size());
                    buffer.clear();
                }
            }
        }
        if (buffer.size() >= kFlushAt) {
            out.WriteBytes(buffer.data(), buffer.size());
            buffer.clear();
        }
    }
    if (!buffer.empty()) out.WriteBytes(buffer.data(), buffer.size());
}

void ShapeWriter::WriteIndex(ShapeStream& out) const {
    std::uint8_t header[kHeaderBytes];
    const std::int32_t records = RecordCount();
    // Each entry takes 8 bytes, so three records add 12 words to the header.
    FillHeader(header, kHeaderWords + 4 * records);
    out.WriteBytes(header, kHeaderBytes);
    std::vector<std::uint8_t> buffer(8 * static_cast<std::size_t>(records));
    for (std::int32_t r = 0; r < records; ++r) {
        const auto i = static_cast<std::size_t>(r);
        // Position and length come from the same offsets_ as the record headers in WriteMain,
        // which keeps the two files in agreement.
        shapebytes::PutInt32BE(buffer.data() + 8 * i, offsets_[i]);
        shapebytes::PutInt32BE(buffer.data() + 8 * i + 4, offsets_[i + 1] - offsets_[i] - 4);
    }
    // Without records the buffer is empty, and WriteBytes returns before it touches the pointer.
    out.WriteBytes(buffer.data(), buffer.size());
}
