/*
 * Sweeps the triangles over the wells that are no nodes yet, sorted by x. Each triangle marks the
 * wells in its x range that it covers, and those that sit on one of its corners; wells with the
 * first mark but not the second are returned. The marks go by position in the sorted list, not by
 * table index.
 */
#include "meshgen/LostWells.h"

#include <algorithm>

#include "meshgen/AMGState.h"
#include "meshgen/FrontGeometry.h"

namespace lostwells {

std::vector<std::int32_t> Find(const AMGState& s) {
    std::vector<std::int32_t> free;
    const std::int32_t wells = s.wells.IsAllocated() ? s.wellCount : 0;
    for (std::int32_t i = 0; i < wells; ++i) {
        if (s.wells.At<WellRecord>(i).s == 0.0) free.push_back(i);
    }
    if (free.empty() || !s.triangles.IsAllocated()) return {};
    const auto well = [&s](std::int32_t i) -> const WellRecord& { return s.wells.At<WellRecord>(i); };
    std::sort(free.begin(), free.end(), [&](std::int32_t a, std::int32_t b) { return well(a).x < well(b).x; });
    std::vector<std::uint8_t> covered(free.size(), 0);
    std::vector<std::uint8_t> corner(free.size(), 0);
    for (std::int32_t t = 0; t < s.triangleCount; ++t) {
        const TriangleNodes& tri = s.triangles.At<TriangleNodes>(t);
        const MeshPoint& a = s.Node(tri.node[0]);
        const MeshPoint& b = s.Node(tri.node[1]);
        const MeshPoint& c = s.Node(tri.node[2]);
        const double x0 = std::min({a.x, b.x, c.x});
        const double x1 = std::max({a.x, b.x, c.x});
        // A triangle from x = 2 to x = 5 starts at the first well with x of at least 2 and stops
        // at the first beyond 5.
        auto k = std::lower_bound(free.begin(), free.end(), x0,
                                  [&](std::int32_t i, double x) { return well(i).x < x; });
        for (; k != free.end() && well(*k).x <= x1; ++k) {
            const WellRecord& w = well(*k);
            if (frontgeometry::PointInTriangle(w.x, w.y, a.x, a.y, b.x, b.y, c.x, c.y) == 0) continue;
            const auto at = static_cast<std::size_t>(k - free.begin());
            covered[at] = 1;
            for (const MeshPoint* p : {&a, &b, &c}) {
                // The match is exact, with no tolerance.
                if (p->x == w.x && p->y == w.y) corner[at] = 1;
            }
        }
    }
    std::vector<std::int32_t> lost;
    for (std::size_t k = 0; k < free.size(); ++k) {
        if (covered[k] != 0 && corner[k] == 0) lost.push_back(free[k]);
    }
    // Sorting by index undoes the order by x.
    std::sort(lost.begin(), lost.end());
    return lost;
}

}  // namespace lostwells
