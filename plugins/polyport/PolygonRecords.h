// Which polygon records the closed contours of a layer make, and which rings
// each record holds.  A layer gives a place the values of the innermost
// contour around it, so a contour inside another is written by what it
// holds there:
// - the values of the contour around it: no ring of its own, the place
//   belongs to the record around it (nested records of equal values are
//   written as their union, never as their difference);
// - the values a contour without values of its own has (a hole that came
//   in from a set): a hole of the record around it, and no record;
// - other values: a hole of the record around it and a record of its own.
// Contours of one outline (a lake that fills a park's hole) are written as
// one ring: the one of them that holds values of its own decides.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

namespace polygonrecords {

struct Values {
    // Whether two contours hold the same values.
    std::function<bool(std::size_t, std::size_t)> same;
    // Whether a contour holds the values of a contour without values of
    // its own.
    std::function<bool(std::size_t)> ownless;
    // Whether a contour of the values of the one around it belongs to that
    // one's record; without, it is a hole as one without values is (a
    // domain's island is a hole whatever its values).
    bool unionOfEqual = true;
};

// For each contour, the rings of its record (its own first, then its
// holes, as contour indices), or none when it writes no record.  `rings`
// holds each contour's closed ring (x, y pairs, last point the first), or
// nothing for a contour that is no closed ring: such a contour writes no
// record here.  Without `values` (a layer without parameters) the depth
// decides: rings inside an odd number of others are holes.
std::vector<std::vector<std::size_t>> Records(const std::vector<std::vector<double>>& rings, const Values* values);

}  // namespace polygonrecords
