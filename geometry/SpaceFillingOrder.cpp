#include "geometry/SpaceFillingOrder.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

namespace geo {

namespace {

constexpr int kBits = 16;
constexpr double kCells = 65536.0;

}  // namespace

std::uint32_t HilbertIndex(std::uint32_t x, std::uint32_t y, int bits) {
    assert(bits >= 1 && bits <= 16);
    std::uint32_t d = 0;
    for (std::uint32_t s = 1u << (bits - 1); s > 0; s >>= 1) {
        const std::uint32_t rx = (x & s) != 0 ? 1u : 0u;
        const std::uint32_t ry = (y & s) != 0 ? 1u : 0u;
        d += s * s * ((3u * rx) ^ ry);
        // Rotate the quadrant so that the curve runs on inside it.
        if (ry == 0) {
            if (rx == 1) {
                x = s - 1 - (x & (s - 1));
                y = s - 1 - (y & (s - 1));
            }
            std::swap(x, y);
        }
        x &= s - 1;
        y &= s - 1;
    }
    return d;
}

std::vector<std::uint32_t> HilbertOrder(std::span<const ARealPoint> positions) {
    assert(positions.size() <= std::numeric_limits<std::uint32_t>::max());
    double xmin = std::numeric_limits<double>::infinity(), ymin = xmin, xmax = -xmin, ymax = -xmin;
    for (const ARealPoint& p : positions) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
        xmin = std::min(xmin, p.x);
        xmax = std::max(xmax, p.x);
        ymin = std::min(ymin, p.y);
        ymax = std::max(ymax, p.y);
    }
    const double sx = xmax > xmin ? (kCells - 1.0) / (xmax - xmin) : 0.0;
    const double sy = ymax > ymin ? (kCells - 1.0) / (ymax - ymin) : 0.0;
    // The key above, the index below: one sort orders both.
    std::vector<std::uint64_t> keyed(positions.size());
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const ARealPoint& p = positions[i];
        std::uint64_t key = std::numeric_limits<std::uint32_t>::max();
        if (std::isfinite(p.x) && std::isfinite(p.y)) {
            const auto x = static_cast<std::uint32_t>(std::clamp((p.x - xmin) * sx, 0.0, kCells - 1.0));
            const auto y = static_cast<std::uint32_t>(std::clamp((p.y - ymin) * sy, 0.0, kCells - 1.0));
            key = HilbertIndex(x, y, kBits);
        }
        keyed[i] = key << 32 | static_cast<std::uint64_t>(i);
    }
    std::sort(keyed.begin(), keyed.end());
    std::vector<std::uint32_t> order(positions.size());
    for (std::size_t i = 0; i < keyed.size(); ++i) order[i] = static_cast<std::uint32_t>(keyed[i]);
    return order;
}

bool IsOrderOf(std::span<const std::uint32_t> order, std::size_t n) {
    if (order.size() != n) return false;
    std::vector<char> seen(n, 0);
    for (std::uint32_t i : order) {
        if (i >= n || seen[i] != 0) return false;
        seen[i] = 1;
    }
    return true;
}

}  // namespace geo
