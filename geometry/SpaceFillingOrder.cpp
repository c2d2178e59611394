#include "geometry/SpaceFillingOrder.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <limits>

namespace geo {

namespace {

constexpr int kBits = 16;
constexpr double kCells = 65536.0;

// One level of the curve, in a state (bit 0: x and y swapped, bit 1: both
// complemented) that the levels above leave: the digit of the quadrant of
// the bits of x and y, and the state the levels below see.
struct HilbertStep {
    std::uint8_t digits;
    std::uint8_t state;
};

constexpr HilbertStep OneLevel(unsigned state, unsigned bx, unsigned by) {
    unsigned tx = (state & 1u) != 0 ? by : bx;
    unsigned ty = (state & 1u) != 0 ? bx : by;
    if ((state & 2u) != 0) {
        tx ^= 1u;
        ty ^= 1u;
    }
    // The curve turns in the lower quadrants: swapped, and in the lower
    // right one also complemented.
    unsigned next = state;
    if (ty == 0) next ^= tx == 1 ? 3u : 1u;
    return {static_cast<std::uint8_t>((3u * tx) ^ ty), static_cast<std::uint8_t>(next)};
}

// Two levels at once, by the state and the bits x1 y1 x0 y0.
constexpr std::array<HilbertStep, 64> kTwoLevels = [] {
    std::array<HilbertStep, 64> table{};
    for (unsigned state = 0; state < 4; ++state) {
        for (unsigned in = 0; in < 16; ++in) {
            const HilbertStep high = OneLevel(state, (in >> 3) & 1u, (in >> 2) & 1u);
            const HilbertStep low = OneLevel(high.state, (in >> 1) & 1u, in & 1u);
            table[state << 4 | in] = {static_cast<std::uint8_t>(high.digits << 2 | low.digits), low.state};
        }
    }
    return table;
}();

}  // namespace

std::uint32_t HilbertIndex(std::uint32_t x, std::uint32_t y, int bits) {
    assert(bits >= 1 && bits <= 16);
    std::uint32_t d = 0;
    unsigned state = 0;
    int level = bits;
    if ((bits & 1) != 0) {
        --level;
        const HilbertStep step = OneLevel(0, (x >> level) & 1u, (y >> level) & 1u);
        d = step.digits;
        state = step.state;
    }
    while (level > 0) {
        level -= 2;
        const unsigned in = ((x >> (level + 1)) & 1u) << 3 | ((y >> (level + 1)) & 1u) << 2 |
                            ((x >> level) & 1u) << 1 | ((y >> level) & 1u);
        const HilbertStep step = kTwoLevels[state << 4 | in];
        d = d << 4 | step.digits;
        state = step.state;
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
