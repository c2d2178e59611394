#include "geometry/ComputeLinearContours.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "framework/base/XProgress.h"
#include "geometry/ARealPoint.h"
#include "geometry/ContourSourceTopology.h"
#include "geometry/JoinContourPieces.h"
#include "geometry/XValueFilter.h"
#include "kit/core/ptr.h"

namespace {

// A scratch array from the toolkit's allocator, zero-filled, freed with the
// call.  Allocation failures are answers, never exceptions.
template <class T>
class Scratch {
public:
    Scratch() = default;
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    ~Scratch() { PTR_Dispose(items_); }

    bool Allocate(std::size_t count) {
        assert(items_ == nullptr);
        if (count > SIZE_MAX / sizeof(T)) return false;
        items_ = static_cast<T*>(PTR_New(count * sizeof(T)));
        capacity_ = items_ != nullptr ? count : 0;
        return items_ != nullptr;
    }
    // Room for at least `count` items, keeping the content.
    bool Reserve(std::size_t count) {
        if (count <= capacity_) return true;
        const std::size_t wanted = std::max(count, capacity_ + capacity_ / 2 + 16);
        if (items_ == nullptr) return Allocate(wanted);
        if (wanted > SIZE_MAX / sizeof(T) || !PTR_SetSize(&items_, wanted * sizeof(T))) return false;
        capacity_ = wanted;
        return true;
    }

    void Swap(Scratch& other) {
        std::swap(items_, other.items_);
        std::swap(capacity_, other.capacity_);
    }

    T& operator[](std::size_t i) { return items_[i]; }
    const T& operator[](std::size_t i) const { return items_[i]; }
    T* Data() { return items_; }

private:
    T* items_ = nullptr;
    std::size_t capacity_ = 0;
};

// Crossing codes: 3 + k the edge opposite corner k.  A node whose value
// equals the level counts as above it, so a level never passes through a
// node: it crosses an edge whose one end is below and the other at or
// above, and a triangle in exactly two edges or none.
constexpr std::int8_t kNoCrossing = -1;
constexpr std::int8_t kFirstEdgeCode = 3;

double MinOfThree(double a, double b, double c) { return std::min(std::min(a, b), c); }
double MaxOfThree(double a, double b, double c) { return std::max(std::max(a, b), c); }

// Whether a value lies at or above the level (a difference of 0 counts as
// above).
bool AtOrAbove(double difference) { return difference >= 0; }

// A half line: the points met walking from the start triangle one way.
struct HalfLine {
    Scratch<ARealPoint> points;
    std::size_t count = 0;

    bool Append(const ARealPoint& p) {
        if (!points.Reserve(count + 1)) return false;
        points[count++] = p;
        return true;
    }
};

// The state of one contouring call.
class LinearContouring {
public:
    LinearContouring(double min, double max, double step, const XValueFilter& filter)
        : min_(min), max_(max), step_(step), filter_(filter) {}

    // Levels, maps and scratch; false when the input is refused or memory
    // is short.
    bool Prepare();
    // Traces every level into `levels_`; false when memory ran short.
    bool TraceAll(XProgress* progress);
    // Moves the gathered level arrays to the end of the result.
    bool Deliver(APtrBlock& result);

    ~LinearContouring() { DeleteContourLevels(levels_); }

private:
    std::int8_t& Code(std::int32_t t, std::int32_t i) { return codes_[2 * static_cast<std::size_t>(t) + i]; }
    std::int8_t& FirstCode(std::int32_t t) { return Code(t, 0); }
    double CornerValue(std::int32_t t, std::int32_t k) const {
        return values_[static_cast<std::size_t>(ContourTopoTriangleVertex(t, k))];
    }

    void FetchVertexValues();
    void BuildLevelRanges();
    void UpdateActiveTriangles(std::int32_t j);
    void ClassifyTriangleCrossings(std::int32_t t, double level);
    bool TraceLevelLines(std::int32_t j, APtrBlock& lines);
    bool TraceHalfLine(std::int32_t start, std::int32_t pass, double level, HalfLine& buffer);
    std::int32_t EnterTriangle(std::int32_t t, std::int32_t previous, std::int32_t pass, double level,
                               HalfLine& buffer, bool& ok);
    bool AppendCrossingPoint(std::int32_t t, std::int32_t crossing, double level, HalfLine& buffer);

    const double min_;
    const double max_;
    const double step_;
    const XValueFilter& filter_;

    std::int32_t nodeCount_ = 0;
    std::int32_t triangleCount_ = 0;
    std::int32_t levelCount_ = 0;

    Scratch<double> levelValues_;
    Scratch<std::int32_t> nodeMap_;
    Scratch<double> values_;
    // The levels that cross each remaining triangle: firstLevel_ to
    // lastLevel_ (an empty range for a triangle left out).
    Scratch<std::int32_t> firstLevel_;
    Scratch<std::int32_t> lastLevel_;
    // The triangles ordered by their first level, by index within a level.
    Scratch<std::int32_t> byFirstLevel_;
    Scratch<std::int32_t> levelStart_;
    // The triangles that the current level crosses, by index.
    Scratch<std::int32_t> active_;
    Scratch<std::int32_t> merged_;
    std::size_t activeCount_ = 0;
    // The first two crossing codes of every triangle at the current level;
    // the first is kNoCrossing unless the level crosses the triangle in
    // exactly two places and the triangle is not yet traced.
    Scratch<std::int8_t> codes_;
    HalfLine halves_[2];

    APtrBlock levels_;
};

bool LinearContouring::Prepare() {
    if (!(step_ > 0)) return false;
    const double count = (max_ - min_) / step_ + 1;
    if (std::isnan(count) || count >= 2147483648.0) return false;
    levelCount_ = count >= 1 ? static_cast<std::int32_t>(count) : 0;
    nodeCount_ = std::max(ContourTopoVertexCount(), 0);
    triangleCount_ = std::max(ContourTopoTriangleCount(), 0);
    const auto nodes = static_cast<std::size_t>(nodeCount_);
    const auto triangles = static_cast<std::size_t>(triangleCount_);
    const auto levels = static_cast<std::size_t>(levelCount_);
    if (!levelValues_.Allocate(levels) || !nodeMap_.Allocate(nodes) || !values_.Allocate(nodes) ||
        !firstLevel_.Allocate(triangles) || !lastLevel_.Allocate(triangles) ||
        !byFirstLevel_.Allocate(triangles) || !levelStart_.Allocate(levels + 1) ||
        !active_.Allocate(triangles) || !merged_.Allocate(triangles) || !codes_.Allocate(2 * triangles) ||
        !halves_[0].points.Reserve(64) || !halves_[1].points.Reserve(64)) {
        return false;
    }
    for (std::int32_t j = 0; j < levelCount_; ++j) levelValues_[j] = min_ + 0.01 * step_ + j * step_;
    std::memset(codes_.Data(), 0xff, 2 * triangles);
    FetchVertexValues();
    BuildLevelRanges();
    return true;
}

// The node values, and the node map: each accepted node's number among the
// accepted nodes, -1 for a node the filter rejects.
void LinearContouring::FetchVertexValues() {
    std::int32_t accepted = 0;
    for (std::int32_t i = 0; i < nodeCount_; ++i) {
        values_[i] = ContourTopoVertexValue(i, 1);
        nodeMap_[i] = filter_.Accepts(&values_[i]) ? accepted++ : -1;
    }
}

// Which levels cross each triangle: those from the smallest to the largest
// corner value.  The triangles are then sorted by their first level.
void LinearContouring::BuildLevelRanges() {
    const double* levelsBegin = levelValues_.Data();
    const double* levelsEnd = levelsBegin + levelCount_;
    for (std::int32_t t = 0; t < triangleCount_; ++t) {
        firstLevel_[t] = levelCount_;
        lastLevel_[t] = -1;
        double z[3];
        bool kept = true;
        for (std::int32_t k = 0; k < 3 && kept; ++k) {
            const std::int32_t node = ContourTopoTriangleVertex(t, k);
            kept = nodeMap_[node] >= 0 && std::isfinite(values_[node]);
            z[k] = values_[node];
        }
        if (!kept) continue;
        const double low = MinOfThree(z[0], z[1], z[2]);
        const double high = MaxOfThree(z[0], z[1], z[2]);
        const auto first = static_cast<std::int32_t>(std::lower_bound(levelsBegin, levelsEnd, low) - levelsBegin);
        const auto last = static_cast<std::int32_t>(std::upper_bound(levelsBegin, levelsEnd, high) - levelsBegin) - 1;
        if (first > last) continue;
        firstLevel_[t] = first;
        lastLevel_[t] = last;
        ++levelStart_[first + 1];
    }
    for (std::int32_t j = 0; j < levelCount_; ++j) levelStart_[j + 1] += levelStart_[j];
    // Each level's start serves as its fill position, which leaves it at the
    // next level's start; the starts then move up by one.
    for (std::int32_t t = 0; t < triangleCount_; ++t) {
        if (firstLevel_[t] < levelCount_) byFirstLevel_[levelStart_[firstLevel_[t]]++] = t;
    }
    for (std::int32_t j = levelCount_; j > 0; --j) levelStart_[j] = levelStart_[j - 1];
    levelStart_[0] = 0;
}

// The triangles crossed by level j, by index: those still crossed from the
// level before, merged with those whose first level is j.
void LinearContouring::UpdateActiveTriangles(std::int32_t j) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < activeCount_; ++i) {
        if (lastLevel_[active_[i]] >= j) active_[kept++] = active_[i];
    }
    const std::int32_t* added = &byFirstLevel_[levelStart_[j]];
    const std::int32_t* addedEnd = &byFirstLevel_[0] + levelStart_[j + 1];
    const std::int32_t* old = active_.Data();
    const std::int32_t* oldEnd = old + kept;
    std::int32_t* out = merged_.Data();
    while (old != oldEnd || added != addedEnd) {
        if (added == addedEnd || (old != oldEnd && *old < *added)) {
            *out++ = *old++;
        } else {
            *out++ = *added++;
        }
    }
    activeCount_ = static_cast<std::size_t>(out - merged_.Data());
    active_.Swap(merged_);
}

// The crossings of the level with triangle t: the edges 2-0, 0-1 and 1-2
// with one end below the level and the other at or above it.  A level
// crosses a triangle in two edges or none.
void LinearContouring::ClassifyTriangleCrossings(std::int32_t t, double level) {
    const bool above0 = AtOrAbove(CornerValue(t, 0) - level);
    const bool above1 = AtOrAbove(CornerValue(t, 1) - level);
    const bool above2 = AtOrAbove(CornerValue(t, 2) - level);
    std::int8_t found[2] = {kNoCrossing, kNoCrossing};
    std::int32_t count = 0;
    auto record = [&](bool crosses, std::int8_t code) {
        if (crosses) found[count++] = code;
    };
    record(above2 != above0, kFirstEdgeCode + 1);
    record(above1 != above0, kFirstEdgeCode + 2);
    record(above1 != above2, kFirstEdgeCode + 0);
    assert(count == 0 || count == 2);
    Code(t, 0) = count == 2 ? found[0] : kNoCrossing;
    Code(t, 1) = found[1];
}

bool LinearContouring::TraceAll(XProgress* progress) {
    levels_.SetCapacity(levelCount_);
    for (std::int32_t j = 0; j < levelCount_; ++j) {
        if (progress != nullptr) progress->SetValue(levelValues_[j], 0);
        UpdateActiveTriangles(j);
        for (std::size_t i = 0; i < activeCount_; ++i) ClassifyTriangleCrossings(active_[i], levelValues_[j]);
        auto* lines = new APtrBlock;
        levels_.InsertAt(lines, -1);  // the room is there
        if (!TraceLevelLines(j, *lines)) return false;
        for (std::size_t i = 0; i < activeCount_; ++i) FirstCode(active_[i]) = kNoCrossing;
    }
    return true;
}

// Every line of level j: from each triangle not yet traced, by index, the
// half line of its first crossing reversed, then that of its second one
// without the start triangle's two crossings.  Repeated points are left
// out and spikes of no width fold back (around nodes at the level whose
// neighbours lie below on both sides); a line that shrinks to one point is
// no line.
bool LinearContouring::TraceLevelLines(std::int32_t j, APtrBlock& lines) {
    const double level = levelValues_[j];
    for (std::size_t i = 0; i < activeCount_; ++i) {
        const std::int32_t start = active_[i];
        const std::int8_t saved = FirstCode(start);
        if (saved == kNoCrossing) continue;
        if (!TraceHalfLine(start, 0, level, halves_[0])) return false;
        FirstCode(start) = saved;
        if (!TraceHalfLine(start, 1, level, halves_[1])) return false;
        const HalfLine& back = halves_[0];
        const HalfLine& ahead = halves_[1];
        assert(back.count >= 2 && ahead.count >= 2);
        const std::size_t count = back.count + ahead.count - 2;
        auto line = std::make_unique<ARealPointBlock>(static_cast<int>(count));
        for (std::size_t p = back.count; p-- > 0;) AppendContourPoint(*line, back.points[p]);
        for (std::size_t p = 2; p < ahead.count; ++p) AppendContourPoint(*line, ahead.points[p]);
        if (!TrimContourLine(*line)) continue;
        lines.InsertAt(line.get(), -1);
        line.release();
    }
    return true;
}

// Walks from the start triangle through its crossing 1 - pass, triangle by
// triangle across the crossed edges, marking each traced, until the line
// leaves the remaining triangles or comes back to a traced one.
bool LinearContouring::TraceHalfLine(std::int32_t start, std::int32_t pass, double level,
                                     HalfLine& buffer) {
    buffer.count = 0;
    std::int32_t current = start;
    std::int32_t previous = -1;
    for (;;) {
        bool ok = true;
        const std::int32_t exit = EnterTriangle(current, previous, pass, level, buffer, ok);
        if (!ok) return false;
        std::int32_t next = ContourTopoTriangleNeighbour(current, Code(current, exit) - kFirstEdgeCode);
        if (next >= 0 && FirstCode(next) == kNoCrossing) next = -1;
        if (next < 0 && !AppendCrossingPoint(current, exit, level, buffer)) return false;
        FirstCode(current) = kNoCrossing;
        if (next < 0) return true;
        previous = current;
        current = next;
    }
}

// Appends the point where the walk enters triangle t (crossing `pass` in
// the start triangle, else the edge shared with the previous triangle) and
// answers the index of the crossing where it leaves.
std::int32_t LinearContouring::EnterTriangle(std::int32_t t, std::int32_t previous, std::int32_t pass,
                                             double level, HalfLine& buffer, bool& ok) {
    std::int32_t entry = pass;
    if (previous >= 0) entry = ContourTopoTriangleNeighbour(t, Code(t, 0) - kFirstEdgeCode) == previous ? 0 : 1;
    ok = AppendCrossingPoint(t, entry, level, buffer);
    return 1 - entry;
}

// The point of crossing `crossing` of triangle t: where the linear value
// along the crossed edge reaches the level.  It is computed from the edge's
// lower-numbered node, so the two triangles of an edge give the same point
// to the last bit and a closed line ends exactly where it begins.
bool LinearContouring::AppendCrossingPoint(std::int32_t t, std::int32_t crossing, double level,
                                           HalfLine& buffer) {
    const std::int32_t k = Code(t, crossing) - kFirstEdgeCode;
    std::int32_t a = ContourTopoTriangleVertex(t, (k + 1) % 3);
    std::int32_t b = ContourTopoTriangleVertex(t, (k + 2) % 3);
    if (b < a) std::swap(a, b);
    ARealPoint pa;
    ARealPoint pb;
    ContourTopoVertexPoint(pa, a);
    ContourTopoVertexPoint(pb, b);
    const double za = values_[a];
    const double zb = values_[b];
    const double s = (level - za) / (zb - za);
    ARealPoint point = s == 1 ? pb : pa;
    if (s != 0 && s != 1) {
        point.x = pa.x + s * (pb.x - pa.x);
        point.y = pa.y + s * (pb.y - pa.y);
    }
    return buffer.Append(point);
}

bool LinearContouring::Deliver(APtrBlock& result) {
    result.SetCapacity(std::max(result.Capacity(), result.Count() + levels_.Count()));
    for (void* level : levels_) result.InsertAt(level, -1);
    levels_.SetCount(0);
    return true;
}

}  // namespace

std::int32_t ComputeLinearContours(double min, double max, double step, APtrBlock& result,
                                   const XValueFilter& filter, XProgress* progress) {
    try {
        LinearContouring contouring(min, max, step, filter);
        if (!contouring.Prepare() || !contouring.TraceAll(progress) || !contouring.Deliver(result)) {
            return kContoursFailed;
        }
    } catch (const std::bad_alloc&) {
        return kContoursFailed;
    }
    return kContoursDone;
}

void DeleteContourLevels(APtrBlock& levels) {
    for (void* item : levels) {
        auto* level = static_cast<APtrBlock*>(item);
        if (level != nullptr) level->DeleteAll<ARealPointBlock>();
        delete level;
    }
    levels.Clear();
}

bool ContourLevelsAreValid(const APtrBlock& levels) {
    for (const void* item : levels) {
        const auto* level = static_cast<const APtrBlock*>(item);
        if (level == nullptr) return false;
        for (const void* lineItem : *level) {
            const auto* line = static_cast<const ARealPointBlock*>(lineItem);
            if (line == nullptr || line->Count() < 2) return false;
            for (const ARealPoint& p : *line) {
                if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
            }
        }
    }
    return true;
}
