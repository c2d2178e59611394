// Which polygon records the closed contours of a layer make, and which rings
// each record holds.  A layer gives a place the values of the innermost
// contour around it, whether that contour holds values of its own or gives
// its parameters' own: so every contour is a record with the values it
// gives, its own ring with the rings of the contours just inside it as
// holes, and every place inside a contour lies in exactly one record.  A
// domain's islands are holes of their outline and nothing more, whatever
// their values, as the mesh takes them; picture polygons, which give no
// values, alternate the same way (a ring inside an odd number of others is
// a hole).  Contours of one outline (a lake that fills a park's hole) are
// one ring, written once, by the first of them: the one whose values the
// layer gives there.
#pragma once

#include <cstddef>
#include <vector>

namespace polygonrecords {

// How the rings inside others count.
enum class Nesting {
    // Every outline is a record (the contours of an information layer, and
    // of a domain layer whose contours may cross: there no contour is an
    // island).
    kEveryOutline,
    // Outlines inside an odd number of others are holes only (a domain's
    // islands, picture polygons).
    kAlternate,
};

struct Layout {
    // For each contour, the rings of its record (its own first, then its
    // holes, as contour indices), or none when it writes no record.
    std::vector<std::vector<std::size_t>> records;
    // For each contour, the contour whose record holds its outline in its
    // place when it lies exactly on another contour's ring (an equal
    // outline, the first of them writing); itself otherwise.
    std::vector<std::size_t> writtenAs;
};

// `rings` holds each contour's closed ring (x, y pairs, last point the
// first), or nothing for a contour that is no closed ring: such a contour
// writes no record here.
Layout Records(const std::vector<std::vector<double>>& rings, Nesting nesting);

}  // namespace polygonrecords
