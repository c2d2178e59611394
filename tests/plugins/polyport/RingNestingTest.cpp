// Which ring of a polygon record lies in which: a vertex on another ring's
// edge, as a GIS tool writes it, lies on that edge whichever side its
// rounding puts it.
#include "plugins/polyport/RingNesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

using Ring = std::vector<double>;

Ring Reversed(const Ring& ring) {
    Ring out;
    for (std::size_t i = ring.size(); i >= 2; i -= 2) {
        out.push_back(ring[i - 2]);
        out.push_back(ring[i - 1]);
    }
    return out;
}

// A shell at map coordinates with two decimals.  (512351.26, 4123457.28)
// and (512367.94, 4123460.82) lie on its first edge in decimals, a tenth and
// four tenths of the way along, but off it in doubles: both on the outer
// side of the line.
const Ring kShell{512345.7, 4123456.1, 512401.3, 4123467.9, 512371.9, 4123521.7, 512345.7, 4123456.1};

TEST(RingNesting, ARingOnAnotherRingsEdgeLiesInItWithinTheTolerance) {
    const struct Case {
        const char* name;
        Ring inner;
        std::int64_t parent;
    } cases[] = {
        {"a hole touching the shell at a vertex on its edge",
         {512351.26, 4123457.28, 512370.0, 4123475.0, 512365.0, 4123480.0, 512351.26, 4123457.28}, 0},
        {"a hole touching the shell further along",
         {512367.94, 4123460.82, 512370.0, 4123475.0, 512365.0, 4123480.0, 512367.94, 4123460.82}, 0},
        {"a hole wholly inside", {512370.0, 4123470.0, 512375.0, 4123475.0, 512365.0, 4123480.0, 512370.0, 4123470.0},
         0},
        {"a ring reaching a metre beyond the edge",
         {512362.38, 4123458.64, 512370.0, 4123475.0, 512365.0, 4123480.0, 512362.38, 4123458.64}, -1},
        {"a ring beside the shell sharing part of its edge",
         {512351.26, 4123457.28, 512367.94, 4123460.82, 512360.0, 4123440.0, 512351.26, 4123457.28}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool reversed : {false, true}) {
            SCOPED_TRACE(reversed ? "the shell drawn the other way" : "the shell as written");
            const std::vector<std::int64_t> parents =
                ringnesting::Parents({reversed ? Reversed(kShell) : kShell, c.inner});
            ASSERT_EQ(parents.size(), 2u);
            EXPECT_EQ(parents[0], -1);
            EXPECT_EQ(parents[1], c.parent);
        }
    }
}

// A ring far smaller than the largest ring of the set: its area is a
// number too small for a double (a unit square beside a ring at 1e200, a
// ring 1e-170 wide in a unit square), yet it lies where it lies.
TEST(RingNesting, ARingFarSmallerThanTheOthersLiesInTheRingAroundIt) {
    const auto square = [](double x, double y, double side) {
        return Ring{x, y, x + side, y, x + side, y + side, x, y + side, x, y};
    };
    const struct Case {
        const char* name;
        Ring outer;
        Ring inner;
    } cases[] = {
        {"a unit square in a ring at 1e200", square(-1e200, -1e200, 2e200), square(1.0, 1.0, 1.0)},
        {"a ring 1e-170 wide in a unit square", square(-0.5, -0.5, 1.0), square(1e-170, 1e-170, 1e-170)},
        {"a ring 1e-100 wide in a ring at 1e200", square(-1e200, -1e200, 2e200), square(1e-100, 1e-100, 1e-100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool first : {true, false}) {
            const std::vector<std::int64_t> parents =
                first ? ringnesting::Parents({c.outer, c.inner}) : ringnesting::Parents({c.inner, c.outer});
            ASSERT_EQ(parents.size(), 2u);
            EXPECT_EQ(parents[first ? 1 : 0], first ? 0 : 1);
            EXPECT_EQ(parents[first ? 0 : 1], -1);
        }
    }
}

}  // namespace
