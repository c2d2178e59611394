// The line spacing of an automatic grid along one axis, and where its lines
// go.  Along an axis the spacing is piecewise constant: breakpoints B, sorted
// and distinct, with S[i] the spacing from B[i] to B[i+1] (the last spacing
// holds beyond the last breakpoint).  Sections Z, sorted and possibly
// repeating, are the values the lines are fitted between: each stretch of a
// section between two breakpoints is cut into equal intervals, as many as
// its spacing fits into it (rounded down, at least one, and two where the
// spacing fits exactly once).
//
// Also the small rules of the automatic generation that tests check on their
// own: the angle search's choice, the rows and columns inside the grid, the
// limits and the rounded block count of the confirmation.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace autogrid {

struct AxisSpacing {
    std::vector<double> breakpoints;  // B
    std::vector<double> spacings;     // S, one per breakpoint
    std::vector<double> sections;     // Z
    std::vector<double> positions;    // the lines, ascending

    // B = [lo, hi], S = [s, s], Z = [lo, hi], no positions.
    void Start(double lo, double hi, double s);
    void Clear();
};

// The number of items not above the value: the index of the first item
// greater than it.
std::size_t UpperBound(const std::vector<double>& items, double value);

// Lowers the spacing to v over [lo, hi], adding lo and hi as breakpoints:
// an interval reaching beyond the last breakpoint appends hi, one starting
// before the first is cut there; an interval wholly outside changes nothing.
void ApplySpacingInterval(double lo, double hi, AxisSpacing& axis, double v);

// Inserts the value into the sections after any equal ones; a value before
// the first section is dropped.
void AddSectionPoint(AxisSpacing& axis, double value);

// More positions than this are never placed on one axis: a grid that large
// is refused by the limits long before.
inline constexpr std::size_t kPositionCap = std::size_t{1} << 20;

// Fills the positions from the sections, breakpoints and spacings.  Each
// section contributes its start and its interior lines; the end of the last
// section reached is appended last.  The tolerances are a millionth of the
// sections' span.  `aborted` is asked before each section; once it answers
// true no further section is placed.
void PlaceLines(AxisSpacing& axis, const std::function<bool()>& aborted);

// Empty when the axis keeps its invariants, else what is wrong: breakpoints
// sorted and distinct, one spacing per breakpoint, each positive, sections
// sorted, positions ascending.
std::string CheckAxis(const AxisSpacing& axis);

// The angle search: the candidates -45 to 45 degrees by 5, in that order;
// a candidate wins with a smaller count, or an equal one while it is not
// positive.  Answers the winner in radians.
inline constexpr double kDegree = 0.017453292519943295;
double SearchBestAngle(const std::function<std::int64_t(double angle)>& count);

// How many intervals of the positions lie between lo and hi: from the first
// position not below lo to the first not below hi (each search stops at the
// last position).
std::int32_t IntervalsWithin(const std::vector<double>& positions, double lo, double hi);

// The most rows or columns an automatic grid may have: one line more than
// that on an axis must still fit the grid's 32767 lines.
inline constexpr std::int64_t kMaxRowsOrColumns = 32766;
// Above this many blocks the user is asked first.
inline constexpr std::int64_t kQuietBlockCount = 2500;
// The refusal of too many rows (named first) or columns; empty when both
// keep to the limit.
std::string LimitMessage(std::int64_t rows, std::int64_t columns);
// The block count rounded to the nearest thousand, halves up.
std::int64_t RoundedBlockCount(std::int64_t blocks);
// The confirmation question for a block count above kQuietBlockCount.
std::string BlockCountQuestion(std::int64_t blocks);

}  // namespace autogrid
