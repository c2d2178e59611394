#include "geometry/MeshRenumbering.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <exception>
#include <system_error>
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

// The adjacency with the nodes relabelled in the order of a breadth-first
// walk, so that a walk from any start touches memory close together.  A walk
// sees the same sequence of nodes under any labels, neighbours keeping their
// order, so its bandwidth does not change.
struct LocalAdjacency {
    std::vector<std::int32_t> first;
    std::vector<std::int32_t> neighbours;
    std::vector<std::int32_t> label;  // by node index
    std::vector<std::int32_t> order;  // node index by label

    explicit LocalAdjacency(const AMeshAdjacency& adjacency) {
        const std::int32_t n = adjacency.NodeCount();
        label.assign(static_cast<std::size_t>(n), -1);
        order.reserve(static_cast<std::size_t>(n));
        for (std::int32_t root = 0; root < n; ++root) {
            if (label[root] >= 0) continue;
            label[root] = static_cast<std::int32_t>(order.size());
            order.push_back(root);
            for (std::size_t head = order.size() - 1; head < order.size(); ++head) {
                const std::int32_t node = order[head];
                for (std::int32_t k = adjacency.first[node]; k < adjacency.first[node + 1]; ++k) {
                    const std::int32_t neighbour = adjacency.neighbours[k];
                    if (label[neighbour] < 0) {
                        label[neighbour] = static_cast<std::int32_t>(order.size());
                        order.push_back(neighbour);
                    }
                }
            }
        }
        first.assign(static_cast<std::size_t>(n) + 1, 0);
        neighbours.reserve(adjacency.neighbours.size());
        for (std::int32_t p = 0; p < n; ++p) {
            const std::int32_t node = order[p];
            for (std::int32_t k = adjacency.first[node]; k < adjacency.first[node + 1]; ++k) {
                neighbours.push_back(label[adjacency.neighbours[k]]);
            }
            first[p + 1] = static_cast<std::int32_t>(neighbours.size());
        }
    }
};

// One run that gives up once its key reaches the best one.  A node's visit
// record holds the run that numbered it and its position in that run, so
// the records need no clearing between runs.
class PrunedRun {
public:
    explicit PrunedRun(const LocalAdjacency& adjacency)
        : adjacency_(adjacency),
          n_(static_cast<std::int32_t>(adjacency.order.size())),
          visits_(static_cast<std::size_t>(n_)),
          queue_(static_cast<std::size_t>(n_)) {}

    // The run's bandwidth, or -1 when it stopped because it cannot win;
    // `last` the node index numbered last.
    std::int32_t Run(std::int32_t start, const std::atomic<RunKey>& best, std::int32_t* last = nullptr) {
        ++run_;
        const std::int32_t from = adjacency_.label[start];
        queue_[0] = from;
        visits_[from] = {run_, 0};
        std::int32_t bandwidth = 0;
        std::int32_t next = 1;
        const std::int32_t* first = adjacency_.first.data();
        const std::int32_t* neighbours = adjacency_.neighbours.data();
        for (std::int32_t head = 0; head < next; ++head) {
            const std::int32_t node = queue_[head];
            std::int32_t lo = head;
            std::int32_t hi = head;
            const std::int32_t end = first[node + 1];
            for (std::int32_t k = first[node]; k < end; ++k) {
                Visit& visit = visits_[neighbours[k]];
                if (visit.run != run_) {
                    visit = {run_, next};
                    queue_[next++] = neighbours[k];
                }
                lo = std::min(lo, visit.position);
                hi = std::max(hi, visit.position);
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
        if (last != nullptr) *last = adjacency_.order[next - 1];
        return bandwidth;
    }

private:
    struct Visit {
        std::uint32_t run = 0;
        std::int32_t position = 0;
    };
    const LocalAdjacency& adjacency_;
    std::int32_t n_;
    std::uint32_t run_ = 0;
    std::vector<Visit> visits_;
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
    report(0);
    const LocalAdjacency local(adjacency);
    // Start 0 with the limit: a run that only ties the limit is not kept.
    std::atomic<RunKey> best(KeyOf(limit, 0));
    {
        // Peripheral nodes make narrow numberings: two runs from the far
        // ends of the mesh set a tight bound before the others start.
        PrunedRun run(local);
        std::atomic<RunKey> none(~RunKey{0});
        std::int32_t far = local.order.back();
        for (int seed = 0; seed < 2; ++seed) {
            std::int32_t last = far;
            const std::int32_t bandwidth = run.Run(far, none, &last);
            KeepSmaller(best, KeyOf(bandwidth, far));
            far = last;
        }
    }
    std::atomic<std::int32_t> nextStart(0);
    auto work = [&](bool reporting) {
        PrunedRun run(local);
        for (;;) {
            const std::int32_t start = nextStart.fetch_add(1);
            if (start >= n) break;
            if (reporting) report(start);
            if (KeyOf(0, start) >= best.load(std::memory_order_relaxed)) continue;
            const std::int32_t bandwidth = run.Run(start, best);
            if (bandwidth >= 0) KeepSmaller(best, KeyOf(bandwidth, start));
        }
    };
    std::vector<std::thread> helpers;
    try {
        for (int t = 1; t < threads; ++t) helpers.emplace_back(work, false);
    } catch (const std::system_error&) {
        // Fewer threads than asked for share the starts.
    }
    std::exception_ptr failure;
    try {
        work(true);
    } catch (...) {
        // The report failed: the helpers finish their runs and stop.
        nextStart = n;
        failure = std::current_exception();
    }
    for (std::thread& helper : helpers) helper.join();
    if (failure) std::rethrow_exception(failure);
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
