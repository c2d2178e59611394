// Which closed rings lie inside which: for a polygon set, the rings that a
// polygon holds are its holes, and the rings inside a hole are polygons
// again.
#pragma once

#include <cstdint>
#include <vector>

namespace ringnesting {

// For each ring (x, y pairs, closed: its last point repeats its first), the
// index of the smallest other ring that holds it, or -1.  A ring holds
// another when every point of the other lies inside it or on its edge and
// at least one lies inside.  Rings of fewer than four points hold nothing
// and lie in nothing.
std::vector<std::int64_t> Parents(const std::vector<std::vector<double>>& rings);
// The depth of each ring from its parents: 0 for a ring in no other.
std::vector<std::int32_t> Depths(const std::vector<std::int64_t>& parents);

}  // namespace ringnesting
