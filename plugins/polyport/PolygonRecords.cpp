#include "plugins/polyport/PolygonRecords.h"

#include "plugins/polyport/RingNesting.h"

#include <algorithm>
#include <cstdint>

namespace polygonrecords {

namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

}  // namespace

Layout Records(const std::vector<std::vector<double>>& rings, Nesting nesting) {
    const std::size_t n = rings.size();
    Layout layout;
    layout.records.resize(n);
    layout.writtenAs.resize(n);
    for (std::size_t k = 0; k < n; ++k) layout.writtenAs[k] = k;
    // Equal rings are one outline: its first ring stands for it (its head).
    const std::vector<std::size_t> head = ringnesting::SameRingGroups(rings);
    std::vector<std::size_t> parent(n, kNone);
    {
        // A layer's contours nest as they are drawn, however near two come:
        // a layer refuses contours that touch.
        const std::vector<std::int64_t> found = ringnesting::Parents(rings, ringnesting::Contact::kExact);
        for (std::size_t k = 0; k < n; ++k) {
            if (head[k] == k && found[k] >= 0) parent[k] = head[static_cast<std::size_t>(found[k])];
        }
    }
    std::vector<std::int64_t> parents(n, -1);
    std::vector<std::size_t> heads;
    for (std::size_t k = 0; k < n; ++k) {
        if (rings[k].empty()) continue;
        layout.writtenAs[k] = head[k];
        if (head[k] != k) continue;
        heads.push_back(k);
        if (parent[k] != kNone) parents[k] = static_cast<std::int64_t>(parent[k]);
    }
    const std::vector<std::int32_t> depth = ringnesting::Depths(parents);
    // The holes of each record: the outlines just inside it.
    std::vector<std::vector<std::size_t>> holes(n);
    for (const std::size_t g : heads) {
        if (parent[g] != kNone) holes[parent[g]].push_back(g);
    }
    for (const std::size_t g : heads) {
        if (nesting == Nesting::kAlternate && depth[g] % 2 == 1) continue;
        std::vector<std::size_t>& record = layout.records[g];
        record.push_back(g);
        std::sort(holes[g].begin(), holes[g].end());
        record.insert(record.end(), holes[g].begin(), holes[g].end());
    }
    return layout;
}

}  // namespace polygonrecords
