// Joins the contour pieces of one level, traced triangle by triangle, into
// longer polylines, by where they cross the triangles' edges.
//
// Two piece ends meet when they name the same crossing (the same edge, the
// same rank along it); coordinates are never compared, so a closed contour
// is closed exactly at any coordinates and ends of unrelated pieces never
// meet.  Pieces of fewer than two points go first.  Linked pieces come out
// as one line that starts at a free end, or, for a closed line, with its
// piece of the highest number (the one whose placing closes it when the
// pieces are taken in order); the joint points are not repeated, nor is any
// point that repeats the one before it.  A piece with no links stays as it
// is.  The lines keep the order of the pieces they start with.
#pragma once

#include <vector>

#include "framework/base/ABlock.h"
#include "geometry/AContourPieceCollector.h"
#include "geometry/ARealPoint.h"

// Appends p to a contour line, leaving out a point that repeats the last
// one and folding back a spike of no width (p equal to the point before the
// last: the line went out and came back along the same segment, around an
// area of no width at the level).
void AppendContourPoint(ARealPointBlock& line, const ARealPoint& p);

// Folds back the spikes of a closed line that pass its first point; false
// when fewer than two points remain (no line).
bool TrimContourLine(ARealPointBlock& line);

// Replaces the pieces (ARealPointBlock pointers; ends[i] names the crossings
// of piece i) by the joined lines; the pieces taken into a line, and those
// of fewer than two points, are deleted.  A crossing named by more than two
// ends joins the first two.
void JoinContourPieces(APtrBlock& pieces, const std::vector<AContourPieceEnds>& ends);
