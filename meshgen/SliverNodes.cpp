/*
 * Relaxes interior nodes whose triangles have become too thin, changing positions in the state but
 * not the connectivity. One pass lists the triangles around each node, and because no triangle
 * changes its nodes, those lists serve every sweep. Each sweep scores a node by the smallest angle
 * around it, tries two positions towards its neighbours' mean and stores the better one at once,
 * so nodes later in the same sweep already work from it.
 */
#include "meshgen/SliverNodes.h"

#include <algorithm>
#include <vector>

#include "geometry/Predicates.h"
#include "meshgen/FrontGeometry.h"

namespace slivernodes {

namespace {

constexpr std::int32_t kSweeps = 4;

// Which way the triangle turns: 1 counter-clockwise, -1 clockwise, 0 flat.
int Turn(const MeshPoint& a, const MeshPoint& b, const MeshPoint& c) {
    return geo::OrientationSign(a.x, a.y, b.x, b.y, c.x, c.y);
}

bool IsTriangle(const TriangleNodes& t, std::int32_t nodes) {
    for (int k = 0; k < 3; ++k) {
        if (t.node[k] < 0 || t.node[k] >= nodes) return false;
    }
    return t.node[0] != t.node[1] && t.node[1] != t.node[2] && t.node[0] != t.node[2];
}

}  // namespace

std::int32_t LiftSliverNodes(AMGState& s) {
    // Interior nodes are known only by their flags, so unless each node has one nothing is moved.
    if (!s.nodeFlags.IsAllocated() || s.nodeFlags.Count() < s.nodeCount) return 0;
    std::vector<std::vector<std::int32_t>> fans(static_cast<std::size_t>(s.nodeCount));
    for (std::int32_t t = 0; t < s.triangleCount; ++t) {
        const TriangleNodes& tri = s.triangles.At<TriangleNodes>(t);
        if (!IsTriangle(tri, s.nodeCount)) continue;
        for (const std::int32_t node : tri.node) fans[static_cast<std::size_t>(node)].push_back(t);
    }
    // The smallest angle over the node's triangles with the node at `at`,
    // or -1 when one of them would turn over or go flat.
    const auto fanQuality = [&s, &fans](std::int32_t node, const MeshPoint& at) {
        double worst = 180.0;
        for (const std::int32_t t : fans[static_cast<std::size_t>(node)]) {
            const TriangleNodes& tri = s.triangles.At<TriangleNodes>(t);
            MeshPoint c[3];
            for (int k = 0; k < 3; ++k) c[k] = tri.node[k] == node ? at : s.Node(tri.node[k]);
            MeshPoint before[3];
            for (int k = 0; k < 3; ++k) before[k] = s.Node(tri.node[k]);
            // The turn is compared with the one the stored nodes give, so a clockwise triangle may
            // stay clockwise: -1 * -1 = 1 passes, while a flipped or flat one gives -1 or 0.
            if (Turn(before[0], before[1], before[2]) * Turn(c[0], c[1], c[2]) <= 0) return -1.0;
            worst = std::min(worst, frontgeometry::SmallestAngle(c[0].x, c[0].y, c[1].x, c[1].y, c[2].x, c[2].y));
        }
        return worst;
    };
    std::int32_t moves = 0;
    std::vector<std::int32_t> ring;
    for (std::int32_t sweep = 0; sweep < kSweeps; ++sweep) {
        std::int32_t moved = 0;
        for (std::int32_t node = 0; node < s.nodeCount; ++node) {
            if ((s.nodeFlags.At<std::int32_t>(node) & AMGState::kInteriorNode) == 0) continue;
            const std::vector<std::int32_t>& fan = fans[static_cast<std::size_t>(node)];
            if (fan.size() < 3) continue;
            const MeshPoint here = s.Node(node);
            const double now = fanQuality(node, here);
            if (!(now < kSliverAngle)) continue;
            ring.clear();
            for (const std::int32_t t : fan) {
                for (const std::int32_t other : s.triangles.At<TriangleNodes>(t).node) {
                    // Neighbouring triangles share a node, so each is entered once; otherwise it
                    // would pull the mean twice. Three proper triangles leave at least two
                    // entries, so the divisions below are never by zero.
                    if (other != node && std::find(ring.begin(), ring.end(), other) == ring.end()) ring.push_back(other);
                }
            }
            MeshPoint mean{0.0, 0.0, here.w};
            for (const std::int32_t other : ring) {
                mean.x += s.Node(other).x;
                mean.y += s.Node(other).y;
            }
            mean.x /= static_cast<double>(ring.size());
            mean.y /= static_cast<double>(ring.size());
            const MeshPoint half{(here.x + mean.x) / 2.0, (here.y + mean.y) / 2.0, here.w};
            double best = now;
            MeshPoint to = here;
            for (const MeshPoint& candidate : {mean, half}) {
                const double quality = fanQuality(node, candidate);
                // With 4 degrees now, a mean that flips a triangle scores -1 and a half-way point
                // at 12 is taken; on a tie the earlier position stays.
                if (quality > best) {
                    best = quality;
                    to = candidate;
                }
            }
            if (best > now) {
                s.Node(node) = to;
                ++moved;
            }
        }
        // Counts moves, not nodes: a node lifted in two sweeps adds two.
        moves += moved;
        if (moved == 0) break;
    }
    return moves;
}

}  // namespace slivernodes
