#include "plugins/polyport/PolygonRecords.h"

#include "plugins/polyport/RingNesting.h"

#include <algorithm>
#include <cstdint>

namespace polygonrecords {

namespace {

enum class Role { kFilled, kMerged, kHole };

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

}  // namespace

std::vector<std::vector<std::size_t>> Records(const std::vector<std::vector<double>>& rings, const Values* values) {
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

    std::vector<Role> role(n, Role::kFilled);
    std::vector<std::size_t> root(n, kNone);       // the outline whose record holds the place
    std::vector<std::size_t> standsFor(n, kNone);  // the contour whose values the outline holds
    std::vector<std::vector<std::size_t>> writers(n);
    for (const std::size_t g : heads) {
        const std::size_t p = parent[g];
        std::vector<std::size_t>& own = writers[g];
        if (values == nullptr) {
            role[g] = p == kNone || role[p] == Role::kHole ? Role::kFilled : Role::kHole;
            if (role[g] == Role::kFilled) own.push_back(g);
            standsFor[g] = g;
        } else {
            // Members with values of their own, one of each.
            bool merged = false;
            for (const std::size_t m : members[g]) {
                if (p != kNone && values->same(m, standsFor[p])) {
                    merged = merged || values->unionOfEqual;
                    continue;
                }
                if (p != kNone && values->ownless(m)) continue;
                const bool again =
                    std::any_of(own.begin(), own.end(), [&](std::size_t w) { return values->same(w, m); });
                if (!again) own.push_back(m);
            }
            if (!own.empty()) {
                role[g] = Role::kFilled;
                standsFor[g] = own.front();
            } else if (merged) {
                role[g] = Role::kMerged;
                standsFor[g] = standsFor[p];
            } else {
                role[g] = Role::kHole;
                standsFor[g] = members[g].front();
            }
        }
        root[g] = role[g] == Role::kMerged ? root[p] : g;
    }
    // The holes of each record: the outlines just inside it, or inside an
    // outline merged into it, that are not merged themselves.
    std::vector<std::vector<std::size_t>> holes(n);
    for (const std::size_t g : heads) {
        if (parent[g] != kNone && role[g] != Role::kMerged) holes[root[parent[g]]].push_back(g);
    }
    for (const std::size_t g : heads) {
        if (role[g] != Role::kFilled) continue;
        std::sort(holes[g].begin(), holes[g].end());
        std::vector<std::size_t> ringsOf{g};
        ringsOf.insert(ringsOf.end(), holes[g].begin(), holes[g].end());
        for (const std::size_t w : writers[g]) records[w] = ringsOf;
    }
    return records;
}

}  // namespace polygonrecords
