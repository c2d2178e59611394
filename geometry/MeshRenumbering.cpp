#include "geometry/MeshRenumbering.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <thread>
#include <unordered_map>

#include "geometry/AMesh.h"

void BuildMeshAdjacency(const AMesh& mesh, bool diagonals, AMeshAdjacency& adjacency) {
    const std::int32_t n = mesh.NodeCount();
    adjacency.first.assign(static_cast<std::size_t>(n) + 1, 0);
    adjacency.neighbours.clear();
    if (n == 0) return;
    adjacency.neighbours.reserve(static_cast<std::size_t>(n) * 7);
    const std::int32_t base = mesh.GetNode(0)->GetNumber();
    std::unordered_map<const ANode*, std::int32_t> positions;  // only for stray numbers
    auto indexOf = [&](const ANode* node) {
        const std::int64_t k = static_cast<std::int64_t>(node->GetNumber()) - base;
        if (k >= 0 && k < n && mesh.GetNode(static_cast<std::int32_t>(k)) == node) {
            return static_cast<std::int32_t>(k);
        }
        if (positions.empty()) {
            for (std::int32_t i = 0; i < n; ++i) positions.emplace(mesh.GetNode(i), i);
        }
        const auto found = positions.find(node);
        assert(found != positions.end() && "a neighbour that is not in the mesh");
        return found != positions.end() ? found->second : std::int32_t{0};
    };
    ANodePtrBlock list;
    for (std::int32_t i = 0; i < n; ++i) {
        mesh.GetNode(i)->GatherNeighbours(list, diagonals);
        for (const ANode* neighbour : list) adjacency.neighbours.push_back(indexOf(neighbour));
        adjacency.first[static_cast<std::size_t>(i) + 1] =
            static_cast<std::int32_t>(adjacency.neighbours.size());
    }
}

bool NumberBreadthFirst(const AMeshAdjacency& adjacency, std::int32_t start,
                        std::int32_t& bandwidth, std::int32_t* numbering) {
    const std::int32_t n = adjacency.NodeCount();
    bandwidth = 0;
    if (n == 0) return true;
    assert(start >= 0 && start < n);
    std::fill(numbering, numbering + n, -1);
    std::vector<std::int32_t> queue(static_cast<std::size_t>(n));
    queue[0] = start;
    numbering[start] = 0;
    bandwidth = 0;
    std::int32_t next = 1;
    if (n >= 2) {
        for (std::int32_t head = 0; head < next; ++head) {
            const std::int32_t node = queue[head];
            std::int32_t lo = head;
            std::int32_t hi = head;
            const std::int32_t end = adjacency.first[node + 1];
            for (std::int32_t k = adjacency.first[node]; k < end; ++k) {
                const std::int32_t neighbour = adjacency.neighbours[k];
                if (numbering[neighbour] == -1) {
                    queue[next] = neighbour;
                    numbering[neighbour] = next++;
                }
                lo = std::min(lo, numbering[neighbour]);
                hi = std::max(hi, numbering[neighbour]);
            }
            bandwidth = std::max(bandwidth, hi - lo);
            if (next == n) break;
        }
    }
    return next == n;
}

namespace {

// A run's standing: its bandwidth in the high word and its start in the low
// one, so that the smaller key is the run the plain loop keeps.
using RunKey = std::uint64_t;

RunKey KeyOf(std::int32_t bandwidth, std::int32_t start) {
    return (static_cast<RunKey>(static_cast<std::uint32_t>(bandwidth)) << 32) |
           static_cast<std::uint32_t>(start);
}

// One run that gives up once its key reaches the best one; the visit marks
// hold the start of the run that numbered a node, so they need no clearing.
class PrunedRun {
public:
    explicit PrunedRun(const AMeshAdjacency& adjacency)
        : adjacency_(adjacency),
          n_(adjacency.NodeCount()),
          position_(static_cast<std::size_t>(n_)),
          mark_(static_cast<std::size_t>(n_), -1),
          queue_(static_cast<std::size_t>(n_)) {}

    // The run's bandwidth, or -1 when it stopped because it cannot win.
    std::int32_t Run(std::int32_t start, const std::atomic<RunKey>& best) {
        queue_[0] = start;
        mark_[start] = start;
        position_[start] = 0;
        std::int32_t bandwidth = 0;
        std::int32_t next = 1;
        for (std::int32_t head = 0; head < next; ++head) {
            const std::int32_t node = queue_[head];
            std::int32_t lo = head;
            std::int32_t hi = head;
            const std::int32_t end = adjacency_.first[node + 1];
            for (std::int32_t k = adjacency_.first[node]; k < end; ++k) {
                const std::int32_t neighbour = adjacency_.neighbours[k];
                if (mark_[neighbour] != start) {
                    mark_[neighbour] = start;
                    queue_[next] = neighbour;
                    position_[neighbour] = next++;
                }
                lo = std::min(lo, position_[neighbour]);
                hi = std::max(hi, position_[neighbour]);
            }
            if (hi - lo > bandwidth) {
                bandwidth = hi - lo;
                // The spread only grows: once it ties or passes the best run
                // (earlier starts win ties) this run cannot be kept.
                if (KeyOf(bandwidth, start) >= best.load(std::memory_order_relaxed)) return -1;
            }
            if (next == n_) break;
        }
        assert(next == n_ && "the start search needs a connected mesh");
        return bandwidth;
    }

private:
    const AMeshAdjacency& adjacency_;
    std::int32_t n_;
    std::vector<std::int32_t> position_;
    std::vector<std::int32_t> mark_;
    std::vector<std::int32_t> queue_;
};

void KeepSmaller(std::atomic<RunKey>& best, RunKey key) {
    RunKey current = best.load();
    while (key < current && !best.compare_exchange_weak(current, key)) {
    }
}

}  // namespace

std::int32_t FindBestStart(const AMeshAdjacency& adjacency, std::int32_t limit, int threads,
                           const std::function<void(std::int32_t)>& report) {
    const std::int32_t n = adjacency.NodeCount();
    if (n == 0) return -1;
    // Start 0 with the limit: a run that only ties the limit is not kept.
    std::atomic<RunKey> best(KeyOf(limit, 0));
    std::atomic<std::int32_t> nextStart(0);
    auto work = [&](bool reporting) {
        PrunedRun run(adjacency);
        for (;;) {
            const std::int32_t start = nextStart.fetch_add(1);
            if (start >= n) break;
            if (reporting) report(start);
            if (KeyOf(0, start) >= best.load(std::memory_order_relaxed)) continue;
            const std::int32_t bandwidth = run.Run(start, best);
            if (bandwidth >= 0) KeepSmaller(best, KeyOf(bandwidth, start));
        }
    };
    report(0);
    std::vector<std::thread> helpers;
    for (int t = 1; t < std::max(threads, 1); ++t) helpers.emplace_back(work, false);
    work(true);
    for (std::thread& helper : helpers) helper.join();
    report(n - 1);
    const RunKey found = best.load();
    if (found == KeyOf(limit, 0)) return -1;
    return static_cast<std::int32_t>(found & 0xffffffffu);
}

int RenumberingThreads(std::int32_t nodeCount) {
    // Below a few thousand nodes a run costs less than starting a thread.
    if (nodeCount < 4096) return 1;
    const unsigned cores = std::thread::hardware_concurrency();
    return static_cast<int>(std::clamp(cores, 1u, 8u));
}
