// Which closed rings lie inside which: for a polygon set, the rings that a
// polygon holds are its holes, and the rings inside a hole are polygons
// again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ringnesting {

// How a point of one ring is found on another ring's edge.
enum class Contact {
    // Exactly, by the coordinates held: the contours of a layer, which
    // never cross or touch each other, lie in each other as they are drawn
    // however near they come.
    kExact,
    // Also a point outside the edge by no more than a millionth of the
    // ring's width plus height: a GIS tool writes a vertex on another
    // ring's edge in decimals, which doubles put a rounding off the line,
    // to either side.
    kRounded,
};

// For each ring (x, y pairs, closed: its last point repeats its first), the
// index of the smallest other ring that holds it, or -1.  A ring holds
// another when no point of the other lies outside it (with the contact
// given) and at least one lies strictly inside it, decided exactly.  Rings
// of fewer than four points hold nothing and lie in nothing.
std::vector<std::int64_t> Parents(const std::vector<std::vector<double>>& rings, Contact contact);
// The depth of each ring from its parents: 0 for a ring in no other.
std::vector<std::int32_t> Depths(const std::vector<std::int64_t>& parents);

// Whether two closed rings (x, y pairs, last point the first) run through
// the same vertices in the same cyclic order, from any start and in either
// direction: the same outline (a park's hole and the lake that fills it).
bool SameRing(const double* a, std::size_t aPoints, const double* b, std::size_t bPoints);

// What equal rings share: their lowest vertex (by x, then y) and their
// number of distinct vertices.  Rings of different keys differ.
struct RingKey {
    double x = 0.0;
    double y = 0.0;
    std::size_t vertices = 0;
    bool operator<(const RingKey& o) const;
    bool operator==(const RingKey& o) const = default;
};
// Whether the points are a closed ring of four or more finite points.
bool IsClosedRing(const double* xy, std::size_t points);
// The key of a closed ring.
RingKey KeyOf(const double* xy, std::size_t points);

// Groups of equal rings: for each ring the index of the first ring of its
// group (itself when it is the first).  Rings that are not closed rings of
// four or more points are in no group but their own.
std::vector<std::size_t> SameRingGroups(const std::vector<std::vector<double>>& rings);

}  // namespace ringnesting
