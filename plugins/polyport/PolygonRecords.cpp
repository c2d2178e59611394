#include "plugins/polyport/PolygonRecords.h"

#include "plugins/polyport/RingNesting.h"

#include <algorithm>
#include <cstdint>

namespace polygonrecords {

namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

}  // namespace

std::vector<std::vector<std::size_t>> Records(const std::vector<std::vector<double>>& rings,
                                              const std::vector<bool>* own) {
    const std::size_t n = rings.size();
    std::vector<std::vector<std::size_t>> records(n);
    // Equal rings are one outline: its first ring stands for it (its head).
    const std::vector<std::size_t> head = ringnesting::SameRingGroups(rings);
    std::vector<std::size_t> parent(n, kNone);
    {
        const std::vector<std::int64_t> found = ringnesting::Parents(rings);
        for (std::size_t k = 0; k < n; ++k) {
            if (head[k] == k && found[k] >= 0) parent[k] = head[static_cast<std::size_t>(found[k])];
        }
    }
    std::vector<std::int64_t> parents(n, -1);
    std::vector<std::vector<std::size_t>> members(n);
    std::vector<std::size_t> heads;
    for (std::size_t k = 0; k < n; ++k) {
        if (rings[k].empty()) continue;
        members[head[k]].push_back(k);
        if (head[k] != k) continue;
        heads.push_back(k);
        if (parent[k] != kNone) parents[k] = static_cast<std::int64_t>(parent[k]);
    }
    // Outer outlines before the ones they hold.
    const std::vector<std::int32_t> depth = ringnesting::Depths(parents);
    std::stable_sort(heads.begin(), heads.end(), [&](std::size_t a, std::size_t b) { return depth[a] < depth[b]; });

    // The contours that write each outline's record; none for a hole.
    std::vector<std::vector<std::size_t>> writers(n);
    std::vector<bool> filled(n, false);
    for (const std::size_t g : heads) {
        const std::size_t p = parent[g];
        if (own == nullptr) {
            filled[g] = p == kNone || !filled[p];
            if (filled[g]) writers[g].push_back(g);
            continue;
        }
        for (const std::size_t m : members[g]) {
            if ((*own)[m]) writers[g].push_back(m);
        }
        if (writers[g].empty() && p == kNone) writers[g].push_back(g);
        filled[g] = !writers[g].empty();
    }
    // The holes of each record: the outlines just inside it.
    std::vector<std::vector<std::size_t>> holes(n);
    for (const std::size_t g : heads) {
        if (parent[g] != kNone) holes[parent[g]].push_back(g);
    }
    for (const std::size_t g : heads) {
        if (!filled[g]) continue;
        std::sort(holes[g].begin(), holes[g].end());
        std::vector<std::size_t> ringsOf{g};
        ringsOf.insert(ringsOf.end(), holes[g].begin(), holes[g].end());
        for (const std::size_t w : writers[g]) records[w] = ringsOf;
    }
    return records;
}

}  // namespace polygonrecords
