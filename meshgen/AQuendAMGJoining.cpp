// After the front has filled the domain: which nodes are interior, the
// merging of the nodes that the two sides of every bridge and slit got
// twice, the test for a triangle with a repeated node, and the marks of the
// nodes that elements use.
#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "meshgen/AQuendAMG.h"

namespace {

std::int32_t& Flags(const AMGState& s, std::int32_t node) { return s.nodeFlags.At<std::int32_t>(node); }
std::int32_t FirstNode(const AMGState& s, std::int32_t k) { return s.boundaryFirstNode.At<std::int32_t>(k); }

// A note of MergeNodes: the other node of a triangle's edge, and the
// triangle.
struct EdgeNote {
    std::int32_t other;
    std::int32_t triangle;
};

// Per node the triangles that use it, in rising order.
void BuildNodeTriangles(AMGState& s) {
    // Starts from one empty list per node, so nothing of an earlier index survives.
    s.nodeTriangles.assign(static_cast<std::size_t>(s.nodeCount), {});
    for (std::int32_t t = 0; t < s.triangleCount; ++t) {
        const TriangleNodes& tri = s.triangles.At<TriangleNodes>(t);
        for (const std::int32_t node : tri.node) {
            std::vector<std::int32_t>& list = s.nodeTriangles[static_cast<std::size_t>(node)];
            // A triangle with a repeated node meets the same list twice. Since t only rises,
            // looking at the last entry is enough to keep it listed once, and the lists come out
            // sorted, which the set_union in MergeNodes relies on.
            if (list.empty() || list.back() != t) list.push_back(t);
        }
    }
}

// Keeps of every triangle's neighbours only those that share an edge with
// it, at most three.
void KeepEdgeNeighbours(AMGState& s) {
    const auto shared = [&s](std::int32_t t, std::int32_t u) {
        const TriangleNodes& a = s.triangles.At<TriangleNodes>(t);
        const TriangleNodes& b = s.triangles.At<TriangleNodes>(u);
        std::int32_t common = 0;
        for (const std::int32_t x : a.node) common += std::count(b.node, b.node + 3, x) > 0 ? 1 : 0;
        return common >= 2;
    };
    for (std::int32_t t = 0; t < s.triangleCount; ++t) {
        TriangleNeighbours& n = s.triangleNeighbours.At<TriangleNeighbours>(t);
        // Three neighbours at most lie in the record itself; further ones wait in
        // neighbourOverflow under the triangle's index and are joined to them here.
        std::vector<std::int32_t> all(n.triangle, n.triangle + std::min(n.count, 3));
        const auto more = s.neighbourOverflow.find(t);
        if (more != s.neighbourOverflow.end()) all.insert(all.end(), more->second.begin(), more->second.end());
        TriangleNeighbours kept;
        for (const std::int32_t u : all) {
            // Drops the triangle itself, those that meet it in one node or none, and repeats,
            // which MergeNodes can cause by reporting the same pair once per shared edge end.
            if (u == t || !shared(t, u) || std::find(kept.triangle, kept.triangle + kept.count, u) != kept.triangle + kept.count) {
                continue;
            }
            // More than two triangles at one edge could give a fourth neighbour; without asserts
            // it is left out, so the record is not overrun.
            assert(kept.count < 3);
            if (kept.count < 3) kept.triangle[kept.count++] = u;
        }
        n = kept;
    }
    // Whatever was kept fits into the records, so the overflow has nothing left to hold.
    s.neighbourOverflow.clear();
}

}  // namespace

// Sets the whole flag word of each node, which also wipes other marks. With frontLength 10 and
// nodeCount 14, nodes 0 to 9 get 0 and nodes 10 to 13 become interior; a well at node 12 then
// takes the mark off that one again.
std::int32_t AQuendAMG::MarkFreeNodes(AMGState& s) {
    if (!s.nodeFlags.IsAllocated() && *s.nodeFlags.New(sizeof(std::int32_t)) == nullptr) return kNoMemory;
    if (s.nodeFlags.SetCount(s.nodeCount) != 0) return kNoMemory;
    for (std::int32_t i = 0; i < s.nodeCount; ++i) Flags(s, i) = i < s.frontLength ? 0 : AMGState::kInteriorNode;
    const std::int32_t wells = s.wells.IsAllocated() ? s.wellCount : 0;
    for (std::int32_t i = 0; i < wells; ++i) {
        // The well's s field carries its node as a number; one outside the node table is passed
        // over.
        const auto node = static_cast<std::int32_t>(s.wells.At<WellRecord>(i).s);
        if (node >= 0 && node < s.nodeCount) Flags(s, node) &= ~AMGState::kInteriorNode;
    }
    return kDone;
}

// Renames drop to keep in the triangles and makes neighbours of those that now meet along an edge.
// The node table is not touched, so drop keeps its number and place. For keep 4 and drop 9,
// triangles (4,1,2) and (9,2,1) both note the nodes 1 and 2, and the matching notes make them
// neighbours.
void AQuendAMG::MergeNodes(AMGState& s, std::int32_t keep, std::int32_t drop) {
    if (keep == drop) return;
    std::vector<EdgeNote> keepNotes;
    std::vector<EdgeNote> dropNotes;
    const auto visit = [&](std::int32_t t) {
        TriangleNodes& tri = s.triangles.At<TriangleNodes>(t);
        for (std::int32_t corner = 0; corner < 3; ++corner) {
            const std::int32_t node = tri.node[corner];
            if (node != keep && node != drop) continue;
            std::vector<EdgeNote>& notes = node == keep ? keepNotes : dropNotes;
            notes.push_back({tri.node[(corner + 1) % 3], t});
            notes.push_back({tri.node[(corner + 2) % 3], t});
            // Renaming comes after the node was sorted into its notes; done earlier, the corner
            // would count as one of keep's.
            if (node == drop) tri.node[corner] = keep;
        }
    };
    const bool indexed = !s.nodeTriangles.empty();
    if (indexed) {
        // The triangles of either node, in the order of the whole walk.
        std::vector<std::int32_t>& kept = s.nodeTriangles[static_cast<std::size_t>(keep)];
        std::vector<std::int32_t>& dropped = s.nodeTriangles[static_cast<std::size_t>(drop)];
        std::vector<std::int32_t> both;
        both.reserve(kept.size() + dropped.size());
        // The union visits a triangle that uses both nodes just once and is itself sorted, so it
        // can serve as keep's list in the next merge.
        std::set_union(kept.begin(), kept.end(), dropped.begin(), dropped.end(), std::back_inserter(both));
        for (const std::int32_t t : both) visit(t);
        kept = std::move(both);
        // The index must follow the renaming: the triangles now belong to keep, and drop has none.
        dropped.clear();
    } else {
        for (std::int32_t t = 0; t < s.triangleCount; ++t) visit(t);
    }
    // Equal other nodes mean that the edges keep-other and drop-other have become one edge.
    for (const EdgeNote& d : dropNotes) {
        for (const EdgeNote& k : keepNotes) {
            if (d.other == k.other) AddTriangleNeighbours(s, d.triangle, k.triangle);
        }
    }
}

void AQuendAMG::MergeIfCoincident(AMGState& s, std::int32_t a, std::int32_t b) {
    // The comparison is exact, without a tolerance, and a is the node that survives.
    if (s.Node(a).x == s.Node(b).x && s.Node(a).y == s.Node(b).y) MergeNodes(s, a, b);
}

// Works in two passes over the bridge records: first the node pairs along each one, then the end
// nodes that different records have in common. The node index is built for these merges and
// dropped afterwards, and the neighbour lists are cleaned last, when no more renaming can change
// which edges are shared.
std::int32_t AQuendAMG::JoinBridgeNodes(AMGState& s) {
    BuildNodeTriangles(s);
    // Flags are optional here: without a table that covers the nodes, the merging still runs and
    // the marks are left alone.
    const auto hasFlags = s.nodeFlags.IsAllocated() && s.nodeFlags.Count() >= s.nodeCount;
    const auto setInterior = [&](std::int32_t node, bool interior) {
        if (!hasFlags) return;
        if (interior) {
            Flags(s, node) |= AMGState::kInteriorNode;
        } else {
            Flags(s, node) &= ~AMGState::kInteriorNode;
        }
    };
    for (std::int32_t i = 0; i < s.bridgeCount; ++i) {
        const BridgeRecord& r = s.Bridge(i);
        // The two sides run against each other, so a falls while j rises. With a starting at 20,
        // firstNode 5 and endNode 8, the pairs are 20-5, 19-6, 18-7 and 17-8, and the nodes 17 to
        // 20 survive.
        std::int32_t a = FirstNode(s, r.out + 1);
        std::int32_t j = r.firstNode;
        bool first = true;
        while (true) {
            MergeNodes(s, a, j);
            if (r.kind != BridgeRecord::kHoleBridge) {
                // Along a hole bridge the merged nodes after the first become interior; along
                // other kinds they stay fixed. The call after the loop takes the mark off the far
                // end again.
                setInterior(a, false);
            } else if (!first) {
                setInterior(a, true);
            }
            first = false;
            if (j == r.endNode) break;
            ++j;
            --a;
            if (j >= s.frontLength) break;
        }
        setInterior(a, false);
    }
    // The end nodes of a record: the first nodes of its back and out
    // segments and of the segments after them (node 0 after the last).
    const std::int32_t lastSegment = s.boundaryPointCount - 2;
    const auto ends = [&](const BridgeRecord& r, std::int32_t out[4]) {
        out[0] = FirstNode(s, r.back);
        out[1] = FirstNode(s, r.out);
        out[2] = r.back == lastSegment ? 0 : FirstNode(s, r.back + 1);
        out[3] = FirstNode(s, r.out + 1);
    };
    // Each pair of records is met in both orders, so a node merged away in one order may become
    // the survivor in the other. What counts is that coincident ends finish as one node.
    for (std::int32_t i = 0; i < s.bridgeCount; ++i) {
        std::int32_t mine[4];
        ends(s.Bridge(i), mine);
        for (std::int32_t o = 0; o < s.bridgeCount; ++o) {
            if (o == i) continue;
            std::int32_t theirs[4];
            ends(s.Bridge(o), theirs);
            // Here the third end is node 0, which is kept in place of the other record's node.
            const bool zeroSurvives = s.Bridge(o).back == lastSegment;
            for (const std::int32_t m : mine) {
                for (std::int32_t e = 0; e < 4; ++e) {
                    if (zeroSurvives && e == 2) {
                        MergeIfCoincident(s, theirs[e], m);
                    } else {
                        MergeIfCoincident(s, m, theirs[e]);
                    }
                }
            }
        }
    }
    s.nodeTriangles.clear();
    KeepEdgeNeighbours(s);
    return kDone;
}

// Merging turns a triangle that used both nodes, such as (4,9,2) with 9 merged into 4, into
// (4,4,2). The first such triangle ends the test with kCannotMesh.
std::int32_t AQuendAMG::CheckTriangles(AMGState& s) {
    for (std::int32_t t = 0; t < s.triangleCount; ++t) {
        const TriangleNodes& tri = s.triangles.At<TriangleNodes>(t);
        if (tri.node[0] == tri.node[1] || tri.node[1] == tri.node[2] || tri.node[0] == tri.node[2]) return kCannotMesh;
    }
    return kDone;
}

std::int32_t AQuendAMG::MarkUsedNodes(AMGState& s) {
    if (!s.nodeFlags.IsAllocated()) return kDone;
    // Old marks go first, so a node that has lost its elements does not stay marked; the other
    // flags are kept.
    for (std::int32_t i = 0; i < s.nodeFlags.Count(); ++i) Flags(s, i) &= ~AMGState::kUsedNode;
    const auto mark = [&s](std::int32_t node) {
        if (node >= 0 && node < s.nodeFlags.Count()) Flags(s, node) |= AMGState::kUsedNode;
    };
    // Only the table of the requested element kind counts: a node used by triangles alone stays
    // unmarked in a quadrilateral mesh.
    if (s.meshKind == AMGState::kQuads) {
        for (std::int32_t q = 0; q < s.quadCount; ++q) {
            for (const std::int32_t node : s.quads.At<QuadNodes>(q).node) mark(node);
        }
    } else {
        for (std::int32_t t = 0; t < s.triangleCount; ++t) {
            for (const std::int32_t node : s.triangles.At<TriangleNodes>(t).node) mark(node);
        }
    }
    return kDone;
}
