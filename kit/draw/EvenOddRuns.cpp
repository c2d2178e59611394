#include "kit/draw/EvenOddRuns.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace kit {

namespace {

// Cairo's fixed point: 256 steps a pixel.
constexpr std::int64_t kSteps = 256;
constexpr std::int64_t kHalf = kSteps / 2;
// A row is sampled this many steps below its top (just above its centre),
// and a crossing is rounded up to a pixel's side from this many steps past
// it.
constexpr std::int64_t kSampleRow = kSteps / 2 - 1;
constexpr std::int64_t kRoundUp = kSteps / 2 - 1;

// Floored quotient and remainder, the remainder in [0, b) for b > 0.
void FloorDivide(std::int64_t a, std::int64_t b, std::int64_t& quotient, std::int64_t& remainder) {
    quotient = a / b;
    remainder = a % b;
    if (remainder < 0) {
        quotient -= 1;
        remainder += b;
    }
}

std::int64_t FloorShift(std::int64_t value) { return value >= 0 ? value / kSteps : -((-value + kSteps - 1) / kSteps); }

}  // namespace

const std::vector<PixelRun>& EvenOddRuns::Make(const Point* points, int count) {
    return Make(points, &count, 1);
}

const std::vector<PixelRun>& EvenOddRuns::Make(const Point* points, const int* counts, int parts) {
    runs_.clear();
    if (points == nullptr || counts == nullptr) return runs_;
    // The edges from top to bottom, rows not counted.  Edges on the same
    // two corners cross each row at the same place: they are kept once,
    // with the parity of their number (a pair changes no parity, and counts
    // only where it meets another crossing or the gap after one).
    keys_.clear();
    for (int part = 0, first = 0; part < parts; first += counts[part], ++part) {
        const int count = counts[part];
        if (count < 2) continue;
        for (int i = 0; i < count; ++i) {
            Point a = points[first + i];
            Point b = points[first + (i + 1) % count];
            if (a.y == b.y) continue;
            if (a.y > b.y) std::swap(a, b);
            const auto field = [](std::int16_t v) {
                return static_cast<std::uint64_t>(static_cast<std::uint16_t>(v ^ 0x8000));
            };
            keys_.push_back(field(a.y) << 48 | field(a.x) << 32 | field(b.y) << 16 | field(b.x));
        }
    }
    std::sort(keys_.begin(), keys_.end());
    edges_.clear();
    for (std::size_t k = 0; k < keys_.size();) {
        std::size_t same = k + 1;
        while (same < keys_.size() && keys_[same] == keys_[k]) ++same;
        const auto field = [&](int shift) {
            return static_cast<int>(static_cast<std::int16_t>(static_cast<std::uint16_t>(keys_[k] >> shift) ^ 0x8000));
        };
        edges_.push_back(Edge{field(32), field(48), field(0), field(16), static_cast<int>((same - k) & 1)});
        k = same;
    }
    if (edges_.empty()) return runs_;
    // From left to right by their middles, so that a row's crossings come
    // nearly in order (edges that share a row seldom cross there) and
    // sorting them is mostly a check.
    std::sort(edges_.begin(), edges_.end(),
              [](const Edge& a, const Edge& b) { return a.topX + a.bottomX < b.topX + b.bottomX; });
    int top = edges_.front().topY;
    int bottom = edges_.front().bottomY;
    for (const Edge& e : edges_) {
        top = std::min(top, e.topY);
        bottom = std::max(bottom, e.bottomY);
    }
    const int rows = bottom - top;
    // An edge from corner row a to corner row b crosses rows a to b - 1:
    // counted, then placed row by row.
    rowStart_.assign(static_cast<std::size_t>(rows) + 1, 0);
    for (const Edge& e : edges_) {
        ++rowStart_[static_cast<std::size_t>(e.topY - top)];
        --rowStart_[static_cast<std::size_t>(e.bottomY - top)];
    }
    int active = 0;
    int total = 0;
    for (std::size_t r = 0; r < static_cast<std::size_t>(rows); ++r) {
        active += rowStart_[r];
        rowStart_[r] = total;
        total += active;
    }
    rowStart_[static_cast<std::size_t>(rows)] = total;
    crossings_.resize(static_cast<std::size_t>(total));
    rowFill_.assign(rowStart_.begin(), rowStart_.end() - 1);
    int* at = crossings_.data();
    for (const Edge& e : edges_) {
        const std::int64_t dx = static_cast<std::int64_t>(e.bottomX) - e.topX;
        const std::int64_t dy = static_cast<std::int64_t>(e.bottomY) - e.topY;
        // The crossing at row r, in steps: the top corner's centre plus
        // floor((256 (r - top) - 1) dx / dy), kept as a quotient and a
        // remainder and stepped a row at a time; stored as twice the pixel
        // plus the edge's parity.
        const std::int64_t base = kSteps * e.topX + kHalf + kRoundUp;
        std::int64_t q = 0;
        std::int64_t rem = 0;
        FloorDivide((kSampleRow - kHalf) * dx, dy, q, rem);
        std::int64_t stepQ = 0;
        std::int64_t stepR = 0;
        FloorDivide(kSteps * dx, dy, stepQ, stepR);
        for (int r = e.topY - top, end = e.bottomY - top; r < end; ++r) {
            at[rowFill_[static_cast<std::size_t>(r)]++] = static_cast<int>(FloorShift(base + q) * 2 + e.odd);
            q += stepQ;
            rem += stepR;
            if (rem >= dy) {
                ++q;
                rem -= dy;
            }
        }
    }
    for (int r = 0; r < rows; ++r) {
        int* first = at + rowStart_[static_cast<std::size_t>(r)];
        int* last = at + rowStart_[static_cast<std::size_t>(r) + 1];
        // Insertion while the crossings come nearly in order; a row that
        // does not is sorted outright.
        std::ptrdiff_t moves = 8 * (last - first) + 16;
        int* k = first + 1;
        for (; k < last && moves > 0; ++k) {
            const int v = *k;
            int* j = k;
            for (; j > first && *(j - 1) > v; --j) *j = *(j - 1);
            *j = v;
            moves -= k - j;
        }
        if (k < last) std::sort(first, last);
        // Crossings at one pixel go together: reaching them from outside
        // starts a run there (unless one is pending), and a run ends after
        // them when the parity is even again and the next crossing is more
        // than one pixel further (so a gap of one pixel is filled).
        int start = INT_MIN;
        bool inside = false;
        for (int* g = first; g < last;) {
            const int x = *g >> 1;
            int odd = 0;
            for (; g < last && (*g >> 1) == x; ++g) odd ^= *g & 1;
            if (!inside && start == INT_MIN) start = x;
            inside = inside != (odd != 0);
            if (!inside && (g == last || (*g >> 1) > x + 1)) {
                if (x > start) runs_.push_back(PixelRun{top + r, start, x});
                start = INT_MIN;
            }
        }
    }
    return runs_;
}

}  // namespace kit
