#include "geometry/XTopologyHandler.h"

#include <memory>
#include <vector>

namespace {

// The tag stands for the interface only: reading it makes no object.
const int kRegistered =
    RegisterStreamFactory([]() -> XSaveable* { return nullptr; }, AStreamTag("XTpH"));

// Adds the node to the set when it is absent, removes it when present.
void Toggle(ASortedBlock& set, std::int32_t node) {
    if (!set.RemoveEqual(node)) set.InsertSorted(node);
}

}  // namespace

AStreamTag XTopologyHandler::StreamTag() const {
    return AStreamTag("XTpH");
}

std::shared_ptr<const LargeVector<ATopologyCorners>> XTopologyHandler::SharedCorners() const {
    auto corners = std::make_shared<LargeVector<ATopologyCorners>>(static_cast<std::size_t>(TriangleCount()));
    for (std::size_t t = 0; t < corners->size(); ++t) {
        for (int k = 0; k < 3; ++k) (*corners)[t].nodes[k] = TriangleVertex(static_cast<std::int32_t>(t), k);
    }
    return corners;
}

void XTopologyHandler::BuildBoundaryLoops(APtrBlock& loops) const {
    const std::int32_t count = VertexCount();
    // For each node, the nodes it shares an edge with along the boundary.
    // Every inner edge is seen from two triangles and toggles out again.
    std::vector<std::unique_ptr<ASortedBlock>> sets(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t t = VertexFirstTriangle(i);
        std::int32_t k = VertexFirstCorner(i);
        while (t >= 0) {
            auto& set = sets[static_cast<std::size_t>(i)];
            if (!set) set = std::make_unique<ASortedBlock>();
            Toggle(*set, TriangleVertex(t, (k + 1) % 3));
            Toggle(*set, TriangleVertex(t, (k + 2) % 3));
            std::int32_t next = NextTriangleAroundVertex(t, k);
            k = NextCornerAroundVertex(t, k);
            t = next;
        }
        if (sets[static_cast<std::size_t>(i)] && sets[static_cast<std::size_t>(i)]->IsEmpty()) {
            sets[static_cast<std::size_t>(i)].reset();
        }
    }

    auto removeFrom = [&sets](std::int32_t owner, std::int32_t node) {
        auto& set = sets[static_cast<std::size_t>(owner)];
        if (!set) return;
        set->RemoveEqual(node);
        if (set->IsEmpty()) set.reset();
    };

    for (std::int32_t i = 0; i < count; ++i) {
        if (!sets[static_cast<std::size_t>(i)]) continue;
        auto loop = std::make_unique<ASortedBlock>();
        loop->InsertAt(i, -1);
        std::int32_t current = i;
        // Every step removes at least one entry, so the walk ends.
        while (sets[static_cast<std::size_t>(current)]) {
            std::int32_t m = (*sets[static_cast<std::size_t>(current)])[0];
            removeFrom(current, m);
            if (m < 0 || m >= count) break;
            removeFrom(m, current);
            loop->InsertAt(m, -1);
            current = m;
        }
        loops.InsertAt(loop.release(), -1);
    }
}
