// Which polygon records the closed contours of a layer make, and which rings
// each record holds.  A layer gives a place the values of the innermost
// contour around it, so each contour's record holds its own ring and, as
// holes, the rings of the contours just inside it: no place lies in two
// records.  A contour that holds values of its own (what the layer stores
// for it, whatever they are, even equal to the values around it) is a record
// with its row; a contour inside another that holds none (a hole that came
// in from a set) is only a hole of the record around it.  Contours of one
// outline (a lake that fills a park's hole) are written as one ring.
#pragma once

#include <cstddef>
#include <vector>

namespace polygonrecords {

// For each contour, the rings of its record (its own first, then its
// holes, as contour indices), or none when it writes no record.  `rings`
// holds each contour's closed ring (x, y pairs, last point the first), or
// nothing for a contour that is no closed ring: such a contour writes no
// record here.  `own` tells for each contour whether it holds values of its
// own; a contour outside every other is a record all the same (it holds the
// layer's values there).  Without `own` (a layer without parameters) the
// depth decides: rings inside an odd number of others are holes.
std::vector<std::vector<std::size_t>> Records(const std::vector<std::vector<double>>& rings,
                                              const std::vector<bool>* own);

}  // namespace polygonrecords
