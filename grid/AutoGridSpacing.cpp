/*
 * Turns spacing limits along an axis into grid line positions. Start sets one spacing over the
 * whole span, ApplySpacingInterval refines parts of it, AddSectionPoint adds places where a line
 * should fall, and PlaceLines then divides the stretches between them; CheckAxis tests the rules
 * these steps rely on. The remaining functions choose a grid angle by the lowest count, count
 * intervals in a range and word the messages about size.
 */
#include "grid/AutoGridSpacing.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <sstream>

namespace autogrid {

namespace {

// A stretch or a remainder shorter than this share of the sections' span is
// no stretch of its own.
constexpr double kRelativeTolerance = 1e-6;

// The candidates of the angle search, in degrees.
constexpr int kFirstAngle = -45;
constexpr int kLastAngle = 45;
// Both ends are included, which makes 19 candidates.
constexpr int kAngleStep = 5;

void InsertAt(std::vector<double>& items, std::size_t index, double value) {
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(index), value);
}

}  // namespace

void AxisSpacing::Start(double lo, double hi, double s) {
    breakpoints = {lo, hi};
    // Spacing i holds from breakpoint i up to the next one, so the two lists must always have
    // equal length.
    spacings = {s, s};
    sections = {lo, hi};
    positions.clear();
}

void AxisSpacing::Clear() {
    breakpoints.clear();
    spacings.clear();
    sections.clear();
    positions.clear();
}

std::size_t UpperBound(const std::vector<double>& items, double value) {
    // The result is the index of the first item above the value; the item before it, if there is
    // one, is the last at or below it.
    return static_cast<std::size_t>(std::upper_bound(items.begin(), items.end(), value) - items.begin());
}

// The interval's ends become breakpoints, then the spacings between them are lowered. With
// breakpoints 0, 100 and spacing 10, applying 4 to 20..50 gives breakpoints 0, 20, 50, 100 and
// spacings 10, 4, 10, 10.
void ApplySpacingInterval(double lo, double hi, AxisSpacing& axis, double v) {
    std::vector<double>& b = axis.breakpoints;
    std::vector<double>& s = axis.spacings;
    assert(!b.empty() && b.size() == s.size());
    if (hi < b.front() || lo > b.back()) return;
    std::size_t k = UpperBound(b, hi);
    std::size_t j = 0;
    if (k > 0 && b[k - 1] == hi) {
        j = k - 1;
    } else {
        // k > 0: hi is not below the first breakpoint.
        InsertAt(b, k, hi);
        // The new breakpoint inherits the spacing in force there, so splitting a stretch changes
        // nothing by itself.
        InsertAt(s, k, s[k - 1]);
        j = k;
    }
    const std::size_t m = UpperBound(b, lo);
    std::size_t i = 0;
    if (m == 0) {
        // An interval that begins before the first breakpoint takes effect from that breakpoint,
        // and none is added.
        i = 0;
    } else if (b[m - 1] == lo) {
        i = m - 1;
    } else {
        InsertAt(b, m, lo);
        InsertAt(s, m, s[m - 1]);
        i = m;
        // The insertion at lo pushed the breakpoint for hi one place up.
        ++j;
    }
    for (std::size_t t = i; t < j; ++t) {
        // A spacing is only ever lowered, so where intervals overlap the finest one wins.
        if (v < s[t]) s[t] = v;
    }
}

void AddSectionPoint(AxisSpacing& axis, double value) {
    const std::size_t k = UpperBound(axis.sections, value);
    // A value before the first section point, or any value while there are none, is dropped. A
    // duplicate is kept, but its empty section places no line.
    if (k != 0) InsertAt(axis.sections, k, value);
}

void PlaceLines(AxisSpacing& axis, const std::function<bool()>& aborted) {
    const std::vector<double>& z = axis.sections;
    const std::vector<double>& b = axis.breakpoints;
    const std::vector<double>& s = axis.spacings;
    std::vector<double>& out = axis.positions;
    out.clear();
    if (z.empty()) return;
    const double tolerance = kRelativeTolerance * (z.back() - z.front());
    double cur = z.front();
    for (std::size_t i = 1; i < z.size() && out.size() < kPositionCap; ++i) {
        if (aborted && aborted()) break;
        // Each section starts again at its exact point, which discards rounding drift and any
        // remainder within the tolerance.
        cur = z[i - 1];
        const double end = z[i];
        while (end - cur > tolerance && out.size() < kPositionCap) {
            // A breakpoint a sliver after cur starts no stretch of its own:
            // the stretch takes the spacing after it.
            std::size_t k = UpperBound(b, cur);
            while (k < b.size() && b[k] - cur <= tolerance) ++k;
            const double segEnd = k < b.size() && b[k] < end ? b[k] : end;
            const double length = segEnd - cur;
            assert(length > tolerance);
            // The spacing in force just after cur; before the first breakpoint the first spacing
            // serves.
            const double spacing = s[k > 0 ? k - 1 : 0];
            const double quotient = std::trunc(length / spacing);
            // The quotient is compared as a double because a huge one could not be cast.
            std::int64_t n = quotient < static_cast<double>(kPositionCap) ? static_cast<std::int64_t>(quotient)
                                                                          : static_cast<std::int64_t>(kPositionCap);
            // Raises 0 to 1, which keeps the division below valid, and 1 to 2. At spacing 10, a
            // length of 8 stays one step, 15 becomes two of 7.5, and 25 becomes two of 12.5.
            if (n < 2) ++n;
            // The loop condition leaves room for at least one position, so n stays positive.
            n = std::min<std::int64_t>(n, static_cast<std::int64_t>(kPositionCap - out.size()));
            const double step = length / static_cast<double>(n);
            // The end of the stretch is left out, because the next stretch or the final push adds
            // it; otherwise shared ends would appear twice.
            for (std::int64_t j = 0; j < n; ++j) out.push_back(cur + static_cast<double>(j) * step);
            cur = cur + static_cast<double>(n) * step;
        }
    }
    // Closes the last interval. After an abort or at the cap this is the point reached so far, and
    // the list may hold one more than the cap.
    out.push_back(cur);
}

std::string CheckAxis(const AxisSpacing& axis) {
    const auto& b = axis.breakpoints;
    if (b.size() != axis.spacings.size()) return "one spacing per breakpoint";
    for (std::size_t i = 1; i < b.size(); ++i) {
        // The negated comparison also reports a NaN. Sections, unlike breakpoints and positions,
        // may repeat.
        if (!(b[i - 1] < b[i])) return "breakpoints not sorted and distinct at " + std::to_string(i);
    }
    for (double spacing : axis.spacings) {
        if (!(spacing > 0.0)) return "a spacing that is not positive";
    }
    if (!std::is_sorted(axis.sections.begin(), axis.sections.end())) return "sections not sorted";
    for (std::size_t i = 1; i < axis.positions.size(); ++i) {
        if (!(axis.positions[i - 1] < axis.positions[i])) return "positions not ascending at " + std::to_string(i);
    }
    return {};
}

double SearchBestAngle(const std::function<std::int64_t(double angle)>& count) {
    std::int64_t best = INT64_MAX;
    double bestAngle = 0.0;
    for (int degrees = kFirstAngle; degrees <= kLastAngle; degrees += kAngleStep) {
        const double angle = degrees * kDegree;
        const std::int64_t p = count(angle);
        // On a tie a later angle replaces the best only up to 0 degrees, so equal counts at -10, 0
        // and 10 give 0, and a positive angle has to be strictly better.
        if (p < best || (p == best && degrees <= 0)) {
            best = p;
            bestAngle = angle;
        }
    }
    return bestAngle;
}

std::int32_t IntervalsWithin(const std::vector<double>& positions, double lo, double hi) {
    if (positions.empty()) return 0;
    const std::size_t last = positions.size() - 1;
    std::size_t first = 0;
    while (first < last && positions[first] < lo) ++first;
    std::size_t end = first;
    while (end < last && positions[end] < hi) ++end;
    // Both ends move up to the first position not below their limit, or stop at the last one. For
    // positions 0, 10, 20, 30 the range 10..30 gives 2, and 5..18 gives 1, the interval from 10 to
    // 20.
    return static_cast<std::int32_t>(end - first);
}

std::string LimitMessage(std::int64_t rows, std::int64_t columns) {
    const char* what = nullptr;
    std::int64_t number = 0;
    // Rows are reported first when both are too many; an empty result means both are within the
    // limit, which is itself allowed.
    if (rows > kMaxRowsOrColumns) {
        what = "rows (";
        number = rows;
    } else if (columns > kMaxRowsOrColumns) {
        what = "columns (";
        number = columns;
    } else {
        return {};
    }
    return std::string("The number of ") + what + std::to_string(number) + ")" + " exceeded the maximum allowed (" +
           std::to_string(kMaxRowsOrColumns) +
           "), Auto Grid Generation can't proceed. Please reduce grid density and try again.";
}

// Rounds to the nearest thousand with halves going up: 1499 gives 1000, 1500 gives 2000, and fewer
// than 500 blocks give 0.
std::int64_t RoundedBlockCount(std::int64_t blocks) { return (blocks + 500) - ((blocks + 500) % 1000); }

std::string BlockCountQuestion(std::int64_t blocks) {
    return "Auto Grid Generator is about to create a grid with approxematly " +
           std::to_string(RoundedBlockCount(blocks)) + " blocks.\nAre you sure you want to continue?";
}

}  // namespace autogrid
