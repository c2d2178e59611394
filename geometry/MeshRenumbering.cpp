#include "geometry/MeshRenumbering.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdlib>
#include <condition_variable>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <numeric>
#include <system_error>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "geometry/AMesh.h"
#include "geometry/LargeArrayAllocator.h"

void BuildMeshAdjacency(const AMesh& mesh, bool diagonals, AMeshAdjacency& adjacency, int threads) {
    const std::int32_t n = mesh.NodeCount();
    adjacency.first.assign(static_cast<std::size_t>(n) + 1, 0);
    adjacency.neighbours.clear();
    if (n == 0) return;
    const std::int32_t base = mesh.GetNode(0)->GetNumber();
    // Each part gathers the lists of a run of nodes on a thread of its own;
    // a gather only reads the mesh.  first[i + 1] is counted within the part
    // until the parts are joined.
    const int parts = std::clamp(threads, 1, std::max(1, n / 4096));
    std::vector<std::vector<std::int32_t>> lists(static_cast<std::size_t>(parts));
    auto gather = [&](int part) {
        const auto from = static_cast<std::int32_t>(static_cast<std::int64_t>(n) * part / parts);
        const auto to = static_cast<std::int32_t>(static_cast<std::int64_t>(n) * (part + 1) / parts);
        std::vector<std::int32_t>& out = lists[static_cast<std::size_t>(part)];
        out.reserve(static_cast<std::size_t>(to - from) * 7);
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
        for (std::int32_t i = from; i < to; ++i) {
            mesh.GetNode(i)->GatherNeighbours(list, diagonals);
            for (const ANode* neighbour : list) out.push_back(indexOf(neighbour));
            adjacency.first[static_cast<std::size_t>(i) + 1] = static_cast<std::int32_t>(out.size());
        }
    };
    {
        std::vector<std::thread> helpers;
        std::vector<std::exception_ptr> failures(static_cast<std::size_t>(parts));
        auto guarded = [&](int part) {
            try {
                gather(part);
            } catch (...) {
                failures[static_cast<std::size_t>(part)] = std::current_exception();
            }
        };
        int made = 1;
        try {
            for (; made < parts; ++made) helpers.emplace_back(guarded, made);
        } catch (const std::system_error&) {
            // The parts without a thread are gathered here.
        }
        guarded(0);
        for (int part = made; part < parts; ++part) guarded(part);
        for (std::thread& helper : helpers) helper.join();
        for (const std::exception_ptr& failure : failures) {
            if (failure) std::rethrow_exception(failure);
        }
    }
    std::size_t total = 0;
    for (const std::vector<std::int32_t>& out : lists) total += out.size();
    adjacency.neighbours.reserve(total);
    for (int part = 0; part < parts; ++part) {
        const auto from = static_cast<std::int32_t>(static_cast<std::int64_t>(n) * part / parts);
        const auto to = static_cast<std::int32_t>(static_cast<std::int64_t>(n) * (part + 1) / parts);
        const auto offset = static_cast<std::int32_t>(adjacency.neighbours.size());
        for (std::int32_t i = from; i < to; ++i) adjacency.first[static_cast<std::size_t>(i) + 1] += offset;
        const std::vector<std::int32_t>& out = lists[static_cast<std::size_t>(part)];
        adjacency.neighbours.insert(adjacency.neighbours.end(), out.begin(), out.end());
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

// Working memory of one thread's walks in one block from the huge-page
// allocator: a fresh page costs far more than a walk's visits to it, and the
// arrays of a large mesh then cost a few page faults instead of one every
// 4 KB.
class Arena {
public:
    explicit Arena(std::size_t bytes) : block_((bytes + sizeof(Unit) - 1) / sizeof(Unit)) {}

    // `count` elements of a trivial type, as they come.
    template <class T>
    T* Take(std::size_t count) {
        static_assert(std::is_trivially_default_constructible_v<T> && alignof(T) <= alignof(Unit));
        const std::size_t units = (count * sizeof(T) + sizeof(Unit) - 1) / sizeof(Unit);
        assert(used_ + units <= block_.size() && "the arena was sized too small");
        T* taken = reinterpret_cast<T*>(block_.data() + used_);
        used_ += units;
        return taken;
    }

    // The bytes that `count` elements of T take.
    template <class T>
    static std::size_t Bytes(std::size_t count) {
        return (count * sizeof(T) + sizeof(Unit) - 1) / sizeof(Unit) * sizeof(Unit);
    }

private:
    using Unit = std::max_align_t;
    geo::LargeUninitializedArray<Unit> block_;
    std::size_t used_ = 0;
};

// The adjacency with the nodes relabelled in the order of a breadth-first
// walk, so that a walk from any start touches memory close together.  A walk
// sees the same sequence of nodes under any labels, neighbours keeping their
// order, so its bandwidth does not change.  Empty until built.
struct LocalAdjacency {
    std::vector<std::int32_t> first;
    geo::LargeVector<std::int32_t> neighbours;
    std::vector<std::int32_t> label;  // by node index
    std::vector<std::int32_t> order;  // node index by label
    bool symmetric = true;            // every node lists each of its neighbours back

    void Build(const AMeshAdjacency& adjacency) {
        assert(order.empty() && "the adjacency is built once");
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
        for (std::int32_t node = 0; node < n && symmetric; ++node) {
            for (std::int32_t k = first[node]; k < first[node + 1] && symmetric; ++k) {
                const std::int32_t other = neighbours[k];
                const auto begin = neighbours.begin() + first[other];
                const auto end = neighbours.begin() + first[other + 1];
                symmetric = std::find(begin, end, node) != end;
            }
        }
    }
};

// One run that gives up once its key reaches the best one.  A node's stamp
// is the run's base plus the node's position in the run: the stamps of
// earlier runs lie below the base, so the stamps need no clearing between
// runs, and a node costs four bytes to look at.
class PrunedRun {
public:
    // `n` is the node count of the adjacency, which may be built later, before
    // the first run.
    PrunedRun(const LocalAdjacency& adjacency, std::size_t n, Arena& arena)
        : adjacency_(adjacency),
          n_(static_cast<std::int32_t>(n)),
          stamps_(arena.Take<std::uint32_t>(static_cast<std::size_t>(n_))),
          queue_(arena.Take<std::int32_t>(static_cast<std::size_t>(n_))),
          parents_(arena.Take<std::uint32_t>(static_cast<std::size_t>(n_))) {
        std::fill(stamps_, stamps_ + n_, 0u);
    }

    static std::size_t Bytes(std::size_t n) {
        return 2 * Arena::Bytes<std::uint32_t>(n) + Arena::Bytes<std::int32_t>(n);
    }

    // The run's bandwidth, or -1 when it stopped because it cannot win;
    // `last` the node index numbered last.
    std::int32_t Run(std::int32_t start, const std::atomic<RunKey>& best, std::int32_t* last = nullptr) {
        const auto count = static_cast<std::uint32_t>(n_);
        // Stamp 0 (never set) minus any base from 1 to the largest below
        // counts as unvisited; the stamps start again before the bases wrap.
        if (base_ > std::numeric_limits<std::uint32_t>::max() - 2 * count) {
            std::fill(stamps_, stamps_ + n_, 0u);
            base_ = 1;
        } else {
            base_ += count;
        }
        const std::uint32_t bandwidth = adjacency_.symmetric ? Walk<true>(start, best) : Walk<false>(start, best);
        if (bandwidth > static_cast<std::uint32_t>(INT32_MAX)) return -1;
        if (last != nullptr) *last = adjacency_.order[static_cast<std::size_t>(queue_[numbered_ - 1])];
        return static_cast<std::int32_t>(bandwidth);
    }

private:
    // The walk of Run from the base_ set; UINT32_MAX when it stopped.  Where
    // every node lists its neighbours back, the smallest number in a node's
    // row is its parent's, the node whose row numbered it: a neighbour
    // numbered before the parent had its row first and would have numbered
    // the node itself.  The row's low end is then kept by position instead
    // of taken neighbour by neighbour.
    template <bool kListsAgree>
    std::uint32_t Walk(std::int32_t start, const std::atomic<RunKey>& best) {
        const auto count = static_cast<std::uint32_t>(n_);
        const std::uint32_t base = base_;
        const std::int32_t from = adjacency_.label[start];
        std::uint32_t* stamps = stamps_;
        std::int32_t* queue = queue_;
        std::uint32_t* parents = parents_;
        queue[0] = from;
        stamps[from] = base;
        parents[0] = 0;
        std::uint32_t bandwidth = 0;
        std::uint32_t next = 1;
        const std::int32_t* first = adjacency_.first.data();
        const std::int32_t* neighbours = adjacency_.neighbours.data();
        for (std::uint32_t head = 0; head < next; ++head) {
            const std::int32_t node = queue[head];
            std::uint32_t lo = kListsAgree ? parents[head] : head;
            std::uint32_t hi = head;
            const std::int32_t end = first[node + 1];
            for (std::int32_t k = first[node]; k < end; ++k) {
                const std::int32_t neighbour = neighbours[k];
                std::uint32_t position = stamps[neighbour] - base;
                if (position >= count) {
                    position = next;
                    stamps[neighbour] = base + next;
                    if constexpr (kListsAgree) parents[next] = head;
                    queue[next++] = neighbour;
                }
                if constexpr (!kListsAgree) lo = std::min(lo, position);
                hi = std::max(hi, position);
            }
            assert(lo <= head && "a node's parent comes before it");
            if (hi - lo > bandwidth) {
                bandwidth = hi - lo;
                // The spread only grows: once it ties or passes the best run
                // (earlier starts win ties) this run cannot be kept.
                if (KeyOf(static_cast<std::int32_t>(bandwidth), start) >= best.load(std::memory_order_relaxed)) {
                    return std::numeric_limits<std::uint32_t>::max();
                }
            }
            if (next == count) break;
        }
        assert(next == count && "the start search needs a connected mesh");
        numbered_ = next;
        return bandwidth;
    }

    const LocalAdjacency& adjacency_;
    std::int32_t n_;
    std::uint32_t base_ = 1;
    std::uint32_t* stamps_;
    std::int32_t* queue_;
    std::uint32_t* parents_;  // by position: the position of the node whose row numbered it
    std::uint32_t numbered_ = 0;  // the nodes the last whole walk numbered
};

// Lower bounds of the bandwidths of 64 starts at once, from the widths of
// the levels of their breadth-first walks, walked side by side one bit per
// start.  In a walk from a start, the node of level L - 1 that numbers the
// last node of level L has a neighbour in level L - 2 and that last node in
// its row, so the row's spread is at least the width of levels L - 1 and L
// together; the start's own row spreads over level 1.  Once that bound of a
// start reaches the best run, the start cannot win and its walk stops;
// starts whose walks end below the best run are left for real runs.  The
// starts of a batch lie close together, so that their walks meet the same
// nodes at much the same levels.  Towards a far end of the mesh the walks'
// levels run side by side, each a start's distance from that end ahead of
// it: a start nearer the end begins its walk that many steps later, and the
// walks then meet those nodes at the same step (a step handles each node
// once for every start that reaches it then).
class LevelBounds {
public:
    static constexpr int kLanes = 64;

    // `n` as for PrunedRun.
    LevelBounds(const LocalAdjacency& adjacency, std::size_t n, Arena& arena)
        : adjacency_(adjacency),
          unseen_(arena.Take<std::uint64_t>(n)),
          slots_(arena.Take<std::uint32_t>(n)),
          touched_(arena.Take<std::int32_t>(n + 1)),
          frontier_(std::make_unique_for_overwrite<Entry[]>(n)),
          next_(std::make_unique_for_overwrite<Entry[]>(n)) {
        std::fill(unseen_, unseen_ + n, ~std::uint64_t{0});
        std::fill(slots_, slots_ + n, 0u);
    }

    static std::size_t Bytes(std::size_t n) {
        return Arena::Bytes<std::uint64_t>(n) + Arena::Bytes<std::uint32_t>(n) + Arena::Bytes<std::int32_t>(n + 1);
    }

    // Sets `survivors` to the starts (node labels) of the batch that may
    // still win, as node indices.  `toEnd` holds every node's distance (by
    // label) from one far end of the mesh: a start farther from it begins
    // its walk earlier, so that the walks' levels running towards that end
    // meet the same nodes at the same step.
    void Run(const std::int32_t* labels, int count, const std::atomic<RunKey>& best, const std::int32_t* toEnd,
             std::vector<std::int32_t>& survivors) {
        survivors.clear();
        std::uint64_t alive = 0;
        std::uint64_t pending = 0;
        std::int32_t start[kLanes];
        std::uint32_t joins[kLanes] = {};
        std::uint32_t bound[kLanes] = {};
        std::uint32_t previous[kLanes] = {};
        std::int32_t farthest = 0;
        for (int k = 0; k < count; ++k) {
            start[k] = adjacency_.order[static_cast<std::size_t>(labels[k])];
            if (KeyOf(0, start[k]) >= best.load(std::memory_order_relaxed)) continue;
            pending |= std::uint64_t{1} << k;
            farthest = std::max(farthest, toEnd[labels[k]]);
        }
        for (std::uint64_t lanes = pending; lanes != 0; lanes &= lanes - 1) {
            const int k = std::countr_zero(lanes);
            joins[k] = static_cast<std::uint32_t>(farthest - toEnd[labels[k]]);
        }
        // The nodes of a step, each once, with the walks that reach them at
        // that step (a step holds every node at most once, so n entries).
        std::uint64_t* unseen = unseen_;
        std::uint32_t* slots = slots_;
        Entry* frontier = frontier_.get();
        Entry* next = next_.get();
        std::int32_t* touched = touched_;
        std::size_t frontierSize = 0;
        std::size_t touchedSize = 0;
        const std::int32_t* first = adjacency_.first.data();
        const std::int32_t* neighbours = adjacency_.neighbours.data();
        for (std::uint32_t step = 0; (alive | pending) != 0; ++step) {
            std::size_t nextSize = 0;
            // The walks `add` reach `node` at this step; `before` are those
            // that had not reached it.  A node's slot is its entry in the
            // step under way when that entry names it.
            auto reach = [&](std::int32_t node, std::uint64_t before, std::uint64_t add) {
                unseen[node] = before ^ add;
                touched[touchedSize] = node;
                touchedSize += before == ~std::uint64_t{0} ? 1 : 0;
                const std::uint32_t slot = slots[node];
                if (slot < nextSize && next[slot].node == node) {
                    next[slot].lanes |= add;
                } else {
                    slots[node] = static_cast<std::uint32_t>(nextSize);
                    next[nextSize++] = Entry{node, add};
                }
            };
            for (std::size_t i = 0; i < frontierSize; ++i) {
                const std::uint64_t from = frontier[i].lanes & alive;
                if (from == 0) continue;
                const std::int32_t node = frontier[i].node;
                const std::int32_t* const end = neighbours + first[node + 1];
                for (const std::int32_t* at = neighbours + first[node]; at != end; ++at) {
                    const std::int32_t neighbour = *at;
                    const std::uint64_t before = unseen[neighbour];
                    const std::uint64_t add = from & before;
                    if (add == 0) [[likely]] continue;
                    reach(neighbour, before, add);
                }
            }
            std::uint64_t joining = 0;
            for (std::uint64_t lanes = pending; lanes != 0; lanes &= lanes - 1) {
                const int k = std::countr_zero(lanes);
                if (joins[k] != step) continue;
                const std::uint64_t bit = std::uint64_t{1} << k;
                reach(labels[k], unseen[labels[k]], bit);
                joining |= bit;
            }
            pending &= ~joining;
            alive |= joining;
            // The step's width for every walk: its nodes counted bit by bit
            // in planes of a binary counter.  Eight nodes at a time go
            // through a tree of carry-save adders into the three lowest
            // planes, and what carries out of them (eights) ripples on; the
            // last few nodes add one by one.
            std::uint64_t planes[32] = {};
            std::size_t counted = 0;
            for (; counted + 8 <= nextSize; counted += 8) {
                const Entry* const eight = next + counted;
                std::uint64_t fours[2];
                for (int half = 0; half < 2; ++half) {
                    const Entry* const four = eight + 4 * half;
                    std::uint64_t pair[2];
                    AddThree(planes[0], four[0].lanes, four[1].lanes, pair[0]);
                    AddThree(planes[0], four[2].lanes, four[3].lanes, pair[1]);
                    AddThree(planes[1], pair[0], pair[1], fours[half]);
                }
                std::uint64_t eights = 0;
                AddThree(planes[2], fours[0], fours[1], eights);
                Ripple(planes, 3, eights);
            }
            for (; counted < nextSize; ++counted) Ripple(planes, 0, next[counted].lanes);
            assert(PlanesTotal(planes) == LanesTotal(next, nextSize) && "the planes count every walk's nodes");
            std::swap(frontier, next);
            frontierSize = nextSize;
            const RunKey limit = best.load(std::memory_order_relaxed);
            int used = 32;
            while (used > 0 && planes[used - 1] == 0) --used;
            for (std::uint64_t lanes = alive & ~joining; lanes != 0; lanes &= lanes - 1) {
                const int k = std::countr_zero(lanes);
                std::uint32_t width = 0;
                for (int j = 0; j < used; ++j) width |= static_cast<std::uint32_t>((planes[j] >> k) & 1u) << j;
                const std::uint64_t bit = std::uint64_t{1} << k;
                if (width == 0) {
                    // The walk is over without reaching the best run.
                    alive &= ~bit;
                    survivors.push_back(start[k]);
                    continue;
                }
                // Level 1 alone bounds the start's own row; later levels
                // with the level before.
                bound[k] = std::max(bound[k], previous[k] + width);
                previous[k] = width;
                if (KeyOf(static_cast<std::int32_t>(std::min<std::uint32_t>(bound[k], INT32_MAX)), start[k]) >= limit) {
                    alive &= ~bit;
                }
            }
        }
        for (std::size_t i = 0; i < touchedSize; ++i) unseen[touched[i]] = ~std::uint64_t{0};
    }

private:
    struct Entry {
        std::int32_t node;
        std::uint64_t lanes;
    };

    // A carry-save adder, bit by bit: low + b + c becomes low + 2 high.
    static void AddThree(std::uint64_t& low, std::uint64_t b, std::uint64_t c, std::uint64_t& high) {
        const std::uint64_t partial = low ^ b;
        high = (low & b) | (partial & c);
        low = partial ^ c;
    }

    // The sum of the counts in the planes, and the walks set in the entries.
    static std::uint64_t PlanesTotal(const std::uint64_t* planes) {
        std::uint64_t total = 0;
        for (int j = 0; j < 32; ++j) total += static_cast<std::uint64_t>(std::popcount(planes[j])) << j;
        return total;
    }
    static std::uint64_t LanesTotal(const Entry* entries, std::size_t count) {
        std::uint64_t total = 0;
        for (std::size_t i = 0; i < count; ++i) total += static_cast<std::uint64_t>(std::popcount(entries[i].lanes));
        return total;
    }

    // Adds `carry` to the binary counter in `planes` from plane j up.
    static void Ripple(std::uint64_t* planes, int j, std::uint64_t carry) {
        for (; carry != 0 && j < 32; ++j) {
            const std::uint64_t both = planes[j] & carry;
            planes[j] ^= carry;
            carry = both;
        }
    }

    const LocalAdjacency& adjacency_;
    // By node label: the starts that have not reached the node (kept as the
    // complement, so that a neighbour costs one masked load), and its
    // entry's place in the step under way.
    std::uint64_t* unseen_;
    std::uint32_t* slots_;
    std::int32_t* touched_;  // every node reached, to reset, and a slot past them
    // A step's nodes, room for every node, of which a step fills a few
    // thousand: apart from the arena's huge pages, they cost only the pages
    // that their entries reach, not whole 2 MB pages cleared.
    std::unique_ptr<Entry[]> frontier_;  // the last step's nodes
    std::unique_ptr<Entry[]> next_;      // the step under way's nodes
};

// The node labels in groups of nodes close together, a batch's worth each:
// a group grows breadth-first from the first node not yet taken, over nodes
// not yet taken.
std::vector<std::int32_t> CompactBatches(const LocalAdjacency& adjacency, std::vector<bool> taken) {
    const auto n = static_cast<std::int32_t>(adjacency.order.size());
    std::vector<std::int32_t> batches;
    batches.reserve(static_cast<std::size_t>(n));
    std::vector<std::int32_t> queue;
    for (std::int32_t root = 0; root < n; ++root) {
        if (taken[static_cast<std::size_t>(root)]) continue;
        const std::size_t begin = batches.size();
        queue.assign(1, root);
        taken[static_cast<std::size_t>(root)] = true;
        for (std::size_t head = 0; head < queue.size() && batches.size() - begin < LevelBounds::kLanes; ++head) {
            const std::int32_t node = queue[head];
            batches.push_back(node);
            for (std::int32_t e = adjacency.first[node]; e < adjacency.first[node + 1]; ++e) {
                const std::int32_t neighbour = adjacency.neighbours[e];
                if (!taken[static_cast<std::size_t>(neighbour)]) {
                    taken[static_cast<std::size_t>(neighbour)] = true;
                    queue.push_back(neighbour);
                }
            }
        }
        // Nodes queued but not placed go back to the pool.
        for (std::size_t head = batches.size() - begin; head < queue.size(); ++head) {
            taken[static_cast<std::size_t>(queue[head])] = false;
        }
    }
    // A group that could not grow to a batch's size (a part of the mesh cut
    // off by nodes taken before) shares its batch with the next group.
    return batches;
}

// Lower bounds of the bandwidths of every start near a centre, from one
// breadth-first walk from the centre.
//
// Take a run from start t with bandwidth W, and let C_t(r) be the number of
// nodes at most r steps from t (every node beyond the last level).  For
// levels B < T, follow the last node numbered in level T (or in the last
// level, when T lies beyond it; its number is C_t(T) - 1) down through the
// nodes that numbered it: v_T, v_T-1, ..., v_B.  A node that numbered
// another has had its row measured (a run stops only after the row of the
// node that numbered the last one), and that row holds the node's own
// discoverer and the node it numbered, so num(v_i+1) - num(v_i-1) <= W; the
// single step from v_B to v_B+1 lies in v_B's row and spans at most W too.
// Two steps at a time down the chain, with num(v_B) <= C_t(B) - 1:
//     W >= (C_t(T) - C_t(B)) / ceil((T - B) / 2).                       (1)
// T = B + 2 is the width of two neighbouring levels; longer spans bound W
// by twice the mean width of their levels, which a nearby centre can tell.
// For a start t at distance d from the centre s (the neighbour lists are
// symmetric, so the distance is the same both ways), every node within
// r - d of s lies within r of t, and every node within r of t lies within
// r + d of s: C_t(T) >= C_s(T - d), C_t(B) <= C_s(B + d), and C_t(0) = 1.
// With B = b - d >= 1 and T = b + k + d, and with B = 0 and T = a + d, (1)
// gives for every start at distance d:
//     W >= (C_s(b + k) - C_s(b)) / ceil((k + 2d) / 2),   b >= d + 1, k >= 1,
//     W >= (C_s(a) - 1) / ceil((a + d) / 2),             a >= 1.
// Both fall as d grows.  The spans k and a come from a sparse ladder (any
// of them gives a sound bound), so a centre's bounds cost a few dozen
// passes over its levels beside the walk itself.
class CentreBounds {
public:
    // `n` as for PrunedRun.
    CentreBounds(const LocalAdjacency& adjacency, std::size_t n, Arena& arena)
        : adjacency_(adjacency),
          n_(static_cast<std::int32_t>(n)),
          stamps_(arena.Take<std::uint32_t>(static_cast<std::size_t>(n_))),
          queue_(arena.Take<std::int32_t>(static_cast<std::size_t>(n_))) {
        std::fill(stamps_, stamps_ + n_, 0u);
    }

    static std::size_t Bytes(std::size_t n) { return Arena::Bytes<std::uint32_t>(n) + Arena::Bytes<std::int32_t>(n); }

    // Walks from the node labelled `centre` and bounds the starts by their
    // distance from it.
    void Walk(std::int32_t centre) {
        if (stamp_ == std::numeric_limits<std::uint32_t>::max()) {
            std::fill(stamps_, stamps_ + n_, 0u);
            stamp_ = 0;
        }
        const std::uint32_t stamp = ++stamp_;
        std::uint32_t* stamps = stamps_;
        std::int32_t* queue = queue_;
        const std::int32_t* first = adjacency_.first.data();
        const std::int32_t* neighbours = adjacency_.neighbours.data();
        queue[0] = centre;
        stamps[centre] = stamp;
        ends_.clear();
        std::int32_t next = 1;
        for (std::int32_t head = 0; head < next;) {
            const std::int32_t levelEnd = next;
            for (; head < levelEnd; ++head) {
                const std::int32_t node = queue[head];
                const std::int32_t* const end = neighbours + first[node + 1];
                for (const std::int32_t* at = neighbours + first[node]; at != end; ++at) {
                    const std::int32_t neighbour = *at;
                    if (stamps[neighbour] != stamp) {
                        stamps[neighbour] = stamp;
                        queue[next++] = neighbour;
                    }
                }
            }
            ends_.push_back(levelEnd);
        }
        assert(next == n_ && "the start search needs a connected mesh");
        ComputeBounds();
    }

    // The number of levels of the last walk; the nodes of level r are
    // Level(r) .. Level(r + 1) - 1 of Node.
    std::int32_t Levels() const { return static_cast<std::int32_t>(ends_.size()); }
    std::int32_t Level(std::int32_t r) const { return r == 0 ? 0 : ends_[static_cast<std::size_t>(r) - 1]; }
    std::int32_t Node(std::int32_t at) const { return queue_[static_cast<std::size_t>(at)]; }
    // The lower bound of the bandwidth of a run from any start at distance d.
    std::int32_t Bound(std::int32_t d) const { return bound_[static_cast<std::size_t>(d)]; }

private:
    static std::int64_t CeilDiv(std::int64_t a, std::int64_t b) { return a <= 0 ? 0 : (a + b - 1) / b; }
    static std::int32_t NextSpan(std::int32_t k) { return k < 8 ? k + 1 : k + k / 8; }

    void ComputeBounds() {
        const std::int32_t levels = Levels();
        const std::int64_t n = n_;
        // C_s(r): the nodes within r steps of the centre.
        auto within = [&](std::int64_t r) -> std::int64_t {
            return r < 0 ? 0 : r >= levels ? n : ends_[static_cast<std::size_t>(r)];
        };
        bound_.assign(static_cast<std::size_t>(levels), 0);
        std::int32_t* bound = bound_.data();
        // A quotient ceil(a / m) passes the bound B only where a > B m, so
        // the division is made only there.
        auto raise = [bound](std::int32_t d, std::int64_t a, std::int64_t m) {
            if (a > bound[d] * m) bound[d] = static_cast<std::int32_t>(CeilDiv(a, m));
        };
        for (std::int32_t k = 1; k < levels; k = NextSpan(k)) {
            // The widest span of k levels beyond level d, largest first.
            std::int64_t widest = 0;
            for (std::int32_t b = levels - 1; b >= 1; --b) {
                widest = std::max(widest, within(b + k) - within(b));
                const std::int32_t d = b - 1;
                raise(d, widest, (k + 2 * static_cast<std::int64_t>(d) + 1) / 2);
            }
            const std::int64_t reached = within(k) - 1;
            if (reached <= 0) continue;
            for (std::int32_t d = 0; d < levels; ++d) raise(d, reached, (k + static_cast<std::int64_t>(d) + 1) / 2);
        }
    }

    const LocalAdjacency& adjacency_;
    std::int32_t n_;
    std::uint32_t stamp_ = 0;
    std::uint32_t* stamps_;
    std::int32_t* queue_;
    std::vector<std::int32_t> ends_;   // ends_[r]: the nodes within r steps
    std::vector<std::int32_t> bound_;  // by distance from the centre
};

// A thread's walkers of every kind, in one arena, for an adjacency of n
// nodes.
struct Walkers {
    Walkers(const LocalAdjacency& local, std::size_t n)
        : arena(PrunedRun::Bytes(n) + LevelBounds::Bytes(n) + CentreBounds::Bytes(n)),
          run(local, n, arena),
          levels(local, n, arena),
          centre(local, n, arena) {}

    Arena arena;
    PrunedRun run;
    LevelBounds levels;
    CentreBounds centre;
};

// Every member's walkers, made on the member's first use unless made
// before.  A member's walkers are made by one thread at a time.
class WalkersByMember {
public:
    WalkersByMember(const LocalAdjacency& local, std::int32_t n, int members)
        : local_(local), n_(static_cast<std::size_t>(n)), walkers_(static_cast<std::size_t>(members)) {}

    Walkers& operator[](int member) {
        std::unique_ptr<Walkers>& mine = walkers_[static_cast<std::size_t>(member)];
        if (!mine) mine = std::make_unique<Walkers>(local_, n_);
        return *mine;
    }

private:
    const LocalAdjacency& local_;
    std::size_t n_;
    std::vector<std::unique_ptr<Walkers>> walkers_;
};

// Every node's distance (by label) from the node labelled `from`; -1 for a
// node that cannot be reached.
std::vector<std::int32_t> DistancesFrom(const LocalAdjacency& adjacency, std::int32_t from) {
    std::vector<std::int32_t> distance(adjacency.order.size(), -1);
    std::vector<std::int32_t> queue(adjacency.order.size());
    queue[0] = from;
    distance[static_cast<std::size_t>(from)] = 0;
    std::size_t next = 1;
    for (std::size_t head = 0; head < next; ++head) {
        const std::int32_t node = queue[head];
        for (std::int32_t k = adjacency.first[node]; k < adjacency.first[node + 1]; ++k) {
            const std::int32_t neighbour = adjacency.neighbours[k];
            if (distance[static_cast<std::size_t>(neighbour)] < 0) {
                distance[static_cast<std::size_t>(neighbour)] = distance[static_cast<std::size_t>(node)] + 1;
                queue[next++] = neighbour;
            }
        }
    }
    return distance;
}

void KeepSmaller(std::atomic<RunKey>& best, RunKey key) {
    RunKey current = best.load();
    while (key < current && !best.compare_exchange_weak(current, key)) {
    }
}

// A calling thread and up to threads - 1 helpers that run one job after
// another together for the length of a search, so that the search's phases
// and rounds start no threads of their own.  Fewer helpers than asked for
// share the work when no more threads can be made.
class WorkerGroup {
public:
    explicit WorkerGroup(int threads) {
        try {
            for (int t = 1; t < threads; ++t) {
                helpers_.emplace_back([this, t] { Serve(t); });
            }
        } catch (const std::system_error&) {
            // The helpers made so far share the work.
        }
    }

    ~WorkerGroup() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            quit_ = true;
        }
        wake_.notify_all();
        for (std::thread& helper : helpers_) helper.join();
    }

    WorkerGroup(const WorkerGroup&) = delete;
    WorkerGroup& operator=(const WorkerGroup&) = delete;

    // The members, the calling thread being member 0.
    int Size() const { return static_cast<int>(helpers_.size()) + 1; }

    // Runs job(0) on the calling thread and job(member) on every helper
    // that wakes before member 0's job is over, and returns once those have
    // finished: a helper that wakes later takes no part, so a job must leave
    // nothing undone when member 0's part returns, whichever members joined
    // (on a busy machine a helper may wake long after the work is gone).
    // When member 0's job throws, `stop` tells the others to finish; the
    // first error of any member passes on once they have.
    void Run(const std::function<void(int)>& job, const std::function<void()>& stop) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            job_ = &job;
            ++generation_;
        }
        wake_.notify_all();
        std::exception_ptr failure;
        try {
            job(0);
        } catch (...) {
            stop();
            failure = std::current_exception();
        }
        std::unique_lock<std::mutex> lock(mutex_);
        job_ = nullptr;
        done_.wait(lock, [this] { return busy_ == 0; });
        if (!failure) failure = std::exchange(failure_, nullptr);
        failure_ = nullptr;
        lock.unlock();
        if (failure) std::rethrow_exception(failure);
    }

private:
    void Serve(int member) {
        std::uint64_t seen = 0;
        for (;;) {
            const std::function<void(int)>* job = nullptr;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [&] { return quit_ || generation_ != seen; });
                if (quit_) return;
                seen = generation_;
                job = job_;
                if (job == nullptr) continue;
                ++busy_;
            }
            std::exception_ptr failure;
            try {
                (*job)(member);
            } catch (...) {
                failure = std::current_exception();
            }
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                if (failure && !failure_) failure_ = failure;
                if (--busy_ == 0) done_.notify_one();
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    const std::function<void(int)>* job_ = nullptr;
    std::uint64_t generation_ = 0;
    int busy_ = 0;
    bool quit_ = false;
    std::exception_ptr failure_;
    std::vector<std::thread> helpers_;
};

// The nodes (labels) in the order in which their walks are tried: nearest to
// both far ends of the mesh first, by the larger of the two distances, ties
// by label.
std::vector<std::int32_t> CentresInOrder(const std::vector<std::int32_t> (&toEnds)[2]) {
    const std::size_t n = toEnds[0].size();
    std::vector<std::int32_t> reach(n);
    std::int32_t farthest = 0;
    for (std::size_t i = 0; i < n; ++i) {
        reach[i] = std::max(toEnds[0][i], toEnds[1][i]);
        assert(reach[i] >= 0 && "the start search needs a connected mesh");
        farthest = std::max(farthest, reach[i]);
    }
    // A counting sort: stable, so equal reaches keep the labels' order.
    std::vector<std::int32_t> place(static_cast<std::size_t>(farthest) + 2, 0);
    for (const std::int32_t r : reach) ++place[static_cast<std::size_t>(r) + 1];
    std::partial_sum(place.begin(), place.end(), place.begin());
    std::vector<std::int32_t> centres(n);
    for (std::size_t i = 0; i < n; ++i) {
        centres[static_cast<std::size_t>(place[static_cast<std::size_t>(reach[i])]++)] = static_cast<std::int32_t>(i);
    }
    return centres;
}

// Walks from central nodes first (CentresInOrder), each closing the starts
// around it that its bounds rule out.  A centre whose own bound leaves it a
// chance stays open.  The walks go in rounds of up to kRound centres: the
// first open centre not yet walked and then, among the open centres after
// it, those whose distances from the two far ends place them farther from
// every centre of the round than half the farthest level the recent walks
// have closed in (a walk closes little around a centre that a nearby walk
// has closed).  The calling thread picks the rounds and takes their
// closures in the round's order; the group's members take a round's walks
// as they come.  A walk costs about what a batch of level walks
// spends on a dozen starts, so the walks stop once the last eight closed
// fewer than 16 starts each on average.  The best run does not change while
// the walks go on, so a walk's closures depend on its centre alone, and the
// rounds and the starts closed are the same on any number of threads.
// `report` is called on the calling thread only.
// The nodes from which the walks of a mesh are shared by threads: a walk
// of a smaller mesh takes less than waking a thread.
constexpr std::int32_t kSharedWalks = 4096;

std::vector<bool> CloseAroundCentres(const LocalAdjacency& local, const std::vector<std::int32_t> (&toEnds)[2],
                                     const std::atomic<RunKey>& best, WorkerGroup& group,
                                     WalkersByMember& walkers, const std::function<void(std::int32_t)>& report) {
    constexpr std::size_t kRound = 8;
    constexpr std::size_t kLookAhead = 4096;

    constexpr int kWindow = 8;
    const auto n = static_cast<std::int32_t>(local.order.size());
    const std::vector<std::int32_t> centres = CentresInOrder(toEnds);
    const RunKey limit = best.load();
    std::vector<bool> closed(static_cast<std::size_t>(n), false);
    std::vector<bool> visited(static_cast<std::size_t>(n), false);
    // A walk's closures and the farthest level they reach.
    struct Closures {
        std::int32_t centre = -1;
        std::int32_t reach = 0;
        std::vector<std::int32_t> nodes;
    };
    std::vector<Closures> round;
    round.reserve(kRound);
    // The round under way: its number from bit 32 on, its size from bit 16
    // and the next walk to take below.  A member takes a walk only of the
    // round it was told of, so one that wakes late takes none of the next;
    // the calling thread waits for the walks taken, not for the members.
    std::atomic<std::uint64_t> claims(0);
    std::atomic<std::size_t> finished(0);
    std::mutex mutex;
    std::condition_variable posted;
    std::condition_variable walked;
    bool over = false;
    auto take = [&](CentreBounds& mine, std::uint64_t number) {
        std::uint64_t claim = claims.load(std::memory_order_acquire);
        for (;;) {
            const std::uint64_t size = (claim >> 16) & 0xffffu;
            if ((claim >> 32) != number || (claim & 0xffffu) >= size) return;
            if (!claims.compare_exchange_weak(claim, claim + 1, std::memory_order_acq_rel)) continue;
            Closures& out = round[claim & 0xffffu];
            mine.Walk(out.centre);
            out.nodes.clear();
            out.reach = 0;
            for (std::int32_t d = 0; d < mine.Levels(); ++d) {
                const std::int32_t bound = mine.Bound(d);
                if (KeyOf(bound, n) < limit) break;
                for (std::int32_t at = mine.Level(d); at < mine.Level(d + 1); ++at) {
                    const std::int32_t other = mine.Node(at);
                    if (KeyOf(bound, local.order[static_cast<std::size_t>(other)]) >= limit) {
                        out.nodes.push_back(other);
                        out.reach = d;
                    }
                }
            }
            if (finished.fetch_add(1, std::memory_order_acq_rel) + 1 == size) {
                const std::lock_guard<std::mutex> lock(mutex);
                walked.notify_one();
            }
            claim = claims.load(std::memory_order_acquire);
        }
    };
    // No two nodes lie closer than their distances from either far end differ.
    auto apart = [&](std::int32_t a, std::int32_t b) {
        return std::max(std::abs(toEnds[0][static_cast<std::size_t>(a)] - toEnds[0][static_cast<std::size_t>(b)]),
                        std::abs(toEnds[1][static_cast<std::size_t>(a)] - toEnds[1][static_cast<std::size_t>(b)]));
    };
    // The calling thread's part: the rounds, their walks with the others,
    // and their closures.
    auto lead = [&] {
        std::int32_t recent[kWindow] = {};
        std::int32_t recentReach[kWindow] = {};
        std::int32_t recentSum = 0;
        int walks = 0;
        std::size_t cursor = 0;
        for (bool going = true; going;) {
            auto done = [&](std::int32_t centre) {
                return closed[static_cast<std::size_t>(centre)] || visited[static_cast<std::size_t>(centre)];
            };
            while (cursor < centres.size() && done(centres[cursor])) ++cursor;
            if (cursor == centres.size()) break;
            // Half the farthest reach: closures thin out towards it, and two
            // centres that close each other's surroundings only in part both
            // close starts of their own.
            const std::int32_t reach = *std::max_element(recentReach, recentReach + kWindow) / 2;
            std::size_t picked = 0;
            for (std::size_t at = cursor, seen = 0; at < centres.size() && picked < kRound && seen < kLookAhead; ++at) {
                const std::int32_t centre = centres[at];
                if (done(centre)) continue;
                ++seen;
                bool alone = true;
                for (std::size_t k = 0; k < picked && alone; ++k) alone = apart(centre, round[k].centre) > reach;
                if (!alone) continue;
                if (round.size() <= picked) round.emplace_back();
                round[picked++].centre = centre;
            }
            round.resize(picked);
            report(0);
            finished.store(0, std::memory_order_relaxed);
            const std::uint64_t number = (claims.load(std::memory_order_relaxed) >> 32) + 1;
            {
                const std::lock_guard<std::mutex> lock(mutex);
                claims.store(number << 32 | std::uint64_t{picked} << 16, std::memory_order_release);
            }
            posted.notify_all();
            take(walkers[0].centre, number);
            {
                std::unique_lock<std::mutex> lock(mutex);
                walked.wait(lock, [&] { return finished.load(std::memory_order_acquire) == picked; });
            }
            for (const Closures& closures : round) {
                visited[static_cast<std::size_t>(closures.centre)] = true;
                if (!going) continue;
                std::int32_t count = 0;
                for (const std::int32_t other : closures.nodes) {
                    if (!closed[static_cast<std::size_t>(other)]) {
                        closed[static_cast<std::size_t>(other)] = true;
                        ++count;
                    }
                }
                recentSum += count - recent[walks % kWindow];
                recent[walks % kWindow] = count;
                recentReach[walks % kWindow] = closures.reach;
                ++walks;
                going = walks < kWindow || recentSum >= kWindow * 16;
            }
        }
    };
    auto end = [&] {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            over = true;
        }
        posted.notify_all();
    };
    // The others walk what they can take of each round until the last.
    if (n < kSharedWalks || group.Size() == 1) {
        lead();
        return closed;
    }
    group.Run(
        [&](int member) {
            if (member == 0) {
                lead();
                end();
                return;
            }
            CentreBounds& mine = walkers[member].centre;
            for (std::uint64_t number = 0;;) {
                {
                    std::unique_lock<std::mutex> lock(mutex);
                    posted.wait(lock, [&] { return over || (claims.load() >> 32) != number; });
                    if (over) return;
                    number = claims.load() >> 32;
                }
                take(mine, number);
            }
        },
        end);
    return closed;
}

}  // namespace

std::int32_t FindBestStart(const AMeshAdjacency& adjacency, std::int32_t limit, int threads,
                           const std::function<void(std::int32_t)>& report) {
    const std::int32_t n = adjacency.NodeCount();
    if (n == 0) return -1;
    report(0);
    WorkerGroup group(threads);
    LocalAdjacency local;
    WalkersByMember walkers(local, n, group.Size());
    if (n < kSharedWalks || group.Size() == 1) {
        local.Build(adjacency);
    } else {
        // A member's walkers are fresh pages, which cost about as much as
        // building the local adjacency: while the calling thread builds it,
        // the first helper makes the calling thread's walkers (and its own
        // on first use, as a helper that wakes too late does) and the other
        // helpers make theirs.
        std::atomic<bool> callerTaken(false);
        group.Run(
            [&](int member) {
                if (member == 0) {
                    local.Build(adjacency);
                } else if (!callerTaken.exchange(true)) {
                    walkers[0];
                } else {
                    walkers[member];
                }
            },
            [] {});
    }
    // Start 0 with the limit: a run that only ties the limit is not kept.
    std::atomic<RunKey> best(KeyOf(limit, 0));
    std::int32_t ends[2] = {0, 0};
    {
        // Peripheral nodes make narrow numberings: two runs from the far
        // ends of the mesh set a tight bound before the others start.
        PrunedRun& run = walkers[0].run;
        std::atomic<RunKey> none(~RunKey{0});
        std::int32_t far = local.order.back();
        for (int seed = 0; seed < 2; ++seed) {
            std::int32_t last = far;
            const std::int32_t bandwidth = run.Run(far, none, &last);
            KeepSmaller(best, KeyOf(bandwidth, far));
            ends[seed] = far;
            far = last;
        }
    }
    // Walks from central nodes rule out the starts around them, as long as
    // they rule out more than a batch of level walks would.
    // Both kinds of bound need every neighbour to list the node back; a
    // mesh whose lists disagree runs every start for real.
    const bool symmetric = local.symmetric;
    std::vector<std::int32_t> toEnds[2];
    if (symmetric && n < kSharedWalks) {
        for (int e = 0; e < 2; ++e) toEnds[e] = DistancesFrom(local, local.label[static_cast<std::size_t>(ends[e])]);
    } else if (symmetric) {
        // Each walk goes to the first member to take it: a helper that has
        // taken one is waited for, one that wakes after both are taken is not.
        std::atomic<int> taken(0);
        group.Run(
            [&](int) {
                for (int e = taken++; e < 2; e = taken++) {
                    toEnds[e] = DistancesFrom(local, local.label[static_cast<std::size_t>(ends[e])]);
                }
            },
            [] {});
    }
    std::vector<bool> closed = symmetric ? CloseAroundCentres(local, toEnds, best, group, walkers, report)
                                         : std::vector<bool>(static_cast<std::size_t>(n), false);
    // The starts left go in batches of nodes close together: the lower
    // bounds of a batch rule out most of its starts; those left run for real.
    const std::vector<std::int32_t> batches = CompactBatches(local, std::move(closed));
    const auto batchCount = static_cast<std::int32_t>((batches.size() + LevelBounds::kLanes - 1) / LevelBounds::kLanes);
    std::atomic<std::int32_t> nextBatch(0);
    auto work = [&](int member) {
        const bool reporting = member == 0;
        LevelBounds& bounds = walkers[member].levels;
        PrunedRun& run = walkers[member].run;
        std::vector<std::int32_t> starts;
        for (;;) {
            const std::int32_t batch = nextBatch.fetch_add(1);
            if (batch >= batchCount) break;
            const std::size_t at = static_cast<std::size_t>(batch) * LevelBounds::kLanes;
            const int count = static_cast<int>(std::min<std::size_t>(LevelBounds::kLanes, batches.size() - at));
            if (reporting) report(static_cast<std::int32_t>(std::min<std::size_t>(at, static_cast<std::size_t>(n - 1))));
            starts.clear();
            if (symmetric) {
                // The walks line up towards the end farther from the batch.
                const auto lead = static_cast<std::size_t>(batches[at]);
                const int end = toEnds[0][lead] >= toEnds[1][lead] ? 0 : 1;
                bounds.Run(batches.data() + at, count, best, toEnds[end].data(), starts);
            } else {
                for (int k = 0; k < count; ++k) starts.push_back(local.order[static_cast<std::size_t>(batches[at + k])]);
            }
            for (const std::int32_t start : starts) {
                if (KeyOf(0, start) >= best.load(std::memory_order_relaxed)) continue;
                const std::int32_t bandwidth = run.Run(start, best);
                if (bandwidth >= 0) KeepSmaller(best, KeyOf(bandwidth, start));
            }
        }
    };
    // When the report fails the helpers finish their batches and stop.
    group.Run(work, [&] { nextBatch = batchCount; });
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
