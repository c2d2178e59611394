// The order of positions along a Hilbert curve over their bounds, so that a
// walk over many positions (a mesh's nodes, a grid's blocks) meets the same
// figures one after the other and finds them in the caches.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "geometry/ARealPoint.h"

namespace geo {

// The indices of the positions, each once, in the order of their cells of a
// 65536 by 65536 grid over the positions' bounds along the curve; positions
// in one cell keep their order, and positions that are not finite go with
// the curve's last cell.
std::vector<std::uint32_t> HilbertOrder(std::span<const ARealPoint> positions);

// The distance along the curve of the cell (x, y) of a grid of 2^bits by
// 2^bits cells, bits at most 16.
std::uint32_t HilbertIndex(std::uint32_t x, std::uint32_t y, int bits);

// True when the order holds every index below n exactly once.
bool IsOrderOf(std::span<const std::uint32_t> order, std::size_t n);

}  // namespace geo
