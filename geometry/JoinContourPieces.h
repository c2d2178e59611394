// Joins the contour pieces of one level, traced triangle by triangle, into
// longer polylines.
//
// Two points match when |a.x - b.x| < 1e-5 |a.x| and |a.y - b.y| < 1e-5 |a.y|,
// a being the point of the piece being placed and 1 standing for a zero
// coordinate of a.  Pieces are placed in order; each end of a new piece links
// to the first matching free end of the pieces before it, the most recent
// first.  Linked pieces then come out as one line that starts at a free end,
// or, for a closed line, with the piece whose placing closed it; the joint
// points are not repeated.  A piece with no links stays as it is.  The lines
// keep the order of the pieces they start with.
#pragma once

#include "framework/base/ABlock.h"
#include "geometry/ARealPoint.h"

// Whether b matches a within the relative tolerance above.
bool ContourPointsMatch(const ARealPoint& a, const ARealPoint& b);

// Deletes the pieces (ARealPointBlock pointers) of fewer than two points.
void RemoveShortContourPieces(APtrBlock& pieces);

// Replaces the pieces (ARealPointBlock pointers of at least two points each)
// by the joined lines; the pieces taken into a line are deleted.
void JoinContourPieces(APtrBlock& pieces);
