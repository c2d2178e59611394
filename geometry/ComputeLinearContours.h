// Contour lines of node values over a triangulation, the value taken as
// linear inside each triangle.
//
// The triangulation is the one stored in ContourSourceTopology, read through
// its accessors (node values with selector 1).  A filter removes nodes; every
// triangle that uses a removed node is left out, and lines stop at its edges.
//
// Levels: L = trunc((max - min) / step + 1) of them, level j at
// min + 0.01 step + j step (j = 0 .. L - 1), one hundredth of a step above
// each step counted from min, so that levels rarely pass exactly through
// nodes of round values.  The contours overlay passes max + 1e-6 step.
//
// Result: one new APtrBlock per level, in level order, also for a level
// without lines, appended to `result`.  Each holds the level's polylines in
// the order traced, each a new ARealPointBlock; the caller owns everything
// appended (DeleteContourLevels frees it).
//
// Tracing: a node whose value equals a level counts as above it, so a level
// crosses an edge whose one end lies below it and the other at or above it
// (at that end's node when its value is the level), and a triangle in two
// edges or none.  The crossed triangles are joined into lines through the
// edges they share; each segment is traced once, a flat area at a level
// gives its boundary once, and lines of one level never cross.  A line
// starts in the first crossed triangle, by index, not yet traced; it is
// traced from there in both directions and ends at the border of the
// remaining triangles, or where it began when it is closed (its first
// point is then repeated at its end, to the last bit).  Repeated points are
// left out and a spike of no width (along nodes at the level with values
// below on both sides) folds back; a line that shrinks to one point is no
// line.  A triangle whose
// values are not all finite numbers gives no line.
#pragma once

#include <cstdint>

#include "framework/base/ABlock.h"

class XProgress;
class XValueFilter;

// Results of ComputeLinearContours.
enum : std::int32_t {
    kContoursDone = 0,
    // Scratch memory could not be had, the step is not a positive number or
    // the level count does not fit in 32 bits; nothing is appended.
    kContoursFailed = 1,
};

// Contours the stored topology at the levels above and appends them to the
// result.  The progress display, when given, receives each level's value as
// that level is traced (not forced).  max below min gives no levels.
std::int32_t ComputeLinearContours(double min, double max, double step, APtrBlock& result,
                                   const XValueFilter& filter, XProgress* progress);

// Deletes every level array of a contouring's result with its polylines and
// empties the array.
void DeleteContourLevels(APtrBlock& levels);

// Whether every item of the array is a level array whose polylines each hold
// at least two points with finite coordinates.
bool ContourLevelsAreValid(const APtrBlock& levels);
