// Which ring of a polygon record lies in which: a vertex on another ring's
// edge, as a GIS tool writes it, lies on that edge whichever side its
// rounding puts it.
#include "plugins/polyport/RingNesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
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
                ringnesting::Parents({reversed ? Reversed(kShell) : kShell, c.inner}, ringnesting::Contact::kRounded);
            ASSERT_EQ(parents.size(), 2u);
            EXPECT_EQ(parents[0], -1);
            EXPECT_EQ(parents[1], c.parent);
        }
    }
}

// The rings of a layer never cross or touch: a vertex a rounding off an
// edge lies on the side it lies, and a ring with a vertex outside lies in
// no ring, however near the vertex comes.
TEST(RingNesting, WithExactContactAVertexOffTheEdgeByARoundingLiesOutside) {
    const Ring touching{512351.26, 4123457.28, 512370.0, 4123475.0, 512365.0, 4123480.0, 512351.26, 4123457.28};
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "the shell drawn the other way" : "the shell as written");
        const Ring shell = reversed ? Reversed(kShell) : kShell;
        EXPECT_EQ(ringnesting::Parents({shell, touching}, ringnesting::Contact::kExact)[1], -1);
        EXPECT_EQ(ringnesting::Parents({shell, touching}, ringnesting::Contact::kRounded)[1], 0);
    }
}

// A ring lies in another however near their edges come: an island clear
// of two sides of a 10 km outline by a metre, a centimetre or a
// millimetre (a millionth of the outline's width plus height is 2 cm), a
// 1 cm square 5 mm from a corner, and an island clear of every side, at
// the origin and at map coordinates; the same rings moved beside the
// outline lie in nothing.
TEST(RingNesting, ARingLiesInAnotherHoweverNearTheirEdgesCome) {
    const auto rectangle = [](double x0, double y0, double x1, double y1) {
        return Ring{x0, y0, x1, y0, x1, y1, x0, y1, x0, y0};
    };
    const auto moved = [](Ring ring, double dx, double dy) {
        for (std::size_t i = 0; i + 1 < ring.size(); i += 2) {
            ring[i] += dx;
            ring[i + 1] += dy;
        }
        return ring;
    };
    for (const double clear : {1.0, 0.01, 0.001}) {
        for (const auto& [ox, oy] : {std::pair{0.0, 0.0}, std::pair{500000.0, 5700000.0}}) {
            SCOPED_TRACE(testing::Message() << clear << " m clear at (" << ox << ", " << oy << ")");
            const Ring outline = moved(rectangle(0, 0, 10000, 10000), ox, oy);
            const struct Case {
                const char* name;
                Ring inner;
                std::int64_t parent;
            } cases[] = {
                {"an island clear of two sides", rectangle(3000, clear, 6000, 10000 - clear), 0},
                {"a 1 cm square near a corner", rectangle(clear / 2, clear / 2, clear / 2 + 0.01, clear / 2 + 0.01), 0},
                {"an island clear of every side", rectangle(clear, clear, 10000 - clear, 10000 - clear), 0},
                {"an island beside the outline", rectangle(10000 + clear, 3000, 13000, 10000 - clear), -1},
                {"a square beside a corner", rectangle(-clear - 0.01, -clear - 0.01, -clear, -clear), -1},
            };
            for (const Case& c : cases) {
                SCOPED_TRACE(c.name);
                for (const auto contact : {ringnesting::Contact::kExact, ringnesting::Contact::kRounded}) {
                    for (const bool reversed : {false, true}) {
                        const Ring inner = moved(reversed ? Reversed(c.inner) : c.inner, ox, oy);
                        const std::vector<std::int64_t> parents = ringnesting::Parents({outline, inner}, contact);
                        EXPECT_EQ(parents, (std::vector<std::int64_t>{-1, c.parent}))
                            << (contact == ringnesting::Contact::kExact ? "exact" : "rounded")
                            << (reversed ? ", the island drawn the other way" : "");
                    }
                }
            }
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
            for (const auto contact : {ringnesting::Contact::kExact, ringnesting::Contact::kRounded}) {
                const std::vector<std::int64_t> parents = first ? ringnesting::Parents({c.outer, c.inner}, contact)
                                                                : ringnesting::Parents({c.inner, c.outer}, contact);
                ASSERT_EQ(parents.size(), 2u);
                EXPECT_EQ(parents[first ? 1 : 0], first ? 0 : 1);
                EXPECT_EQ(parents[first ? 0 : 1], -1);
            }
        }
    }
}

}  // namespace
