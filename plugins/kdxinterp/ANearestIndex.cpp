/*
 * Builds a k-d tree as a flat array of nodes over reordered copies of the points, and searches it
 * without recursion. Build filters the points and BuildNodes then permutes fX, fY and fIndex
 * together, so that each node owns one contiguous range of them. Nearest walks the nodes from the
 * root with a small stack, using BoxDistance to pass over subtrees that cannot improve on the best
 * point. Build must run before Nearest can find anything; until then every query answers with no
 * point.
 */
#include "plugins/kdxinterp/ANearestIndex.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace kdx {

namespace {

// A node of 8 points stays a leaf; one of 9 is split into 4 and 5.
constexpr std::int32_t kLeafSize = 8;
// Deep enough for any balanced tree of 2^31 points.
constexpr int kStackSize = 128;

template <typename T>
struct Point {
    T x, y;
    std::int32_t index;
};

template <typename T>
T Square(T d) {
    return d * d;
}

}  // namespace

template <typename T>
void ANearestIndex<T>::Build(std::int32_t n, const T* x, const T* y) {
    std::vector<Point<T>> points;
    points.reserve(static_cast<std::size_t>(std::max(n, 0)));
    for (std::int32_t i = 0; i < n; ++i) {
        // The caller's number travels with the point, so hits keep the original numbering even
        // when points are dropped. A NaN let through would also break the ordering that
        // nth_element relies on.
        if (std::isfinite(x[i]) && std::isfinite(y[i])) points.push_back({x[i], y[i], i});
    }
    fNodes.clear();
    // An estimate only: leaves may hold as few as 4 points, so the array can still grow while
    // nodes are built.
    fNodes.reserve(2 * points.size() / kLeafSize + 2);
    fX.resize(points.size());
    fY.resize(points.size());
    fIndex.resize(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        fX[i] = points[i].x;
        fY[i] = points[i].y;
        fIndex[i] = points[i].index;
    }
    // Leaves fNodes empty, which Nearest checks; BuildNodes needs at least one point, as it reads
    // the first of its range.
    if (points.empty()) return;
    BuildNodes();
    assert(IsValid());
}

// Node 0 holds every point; a node of more than a leaf's points is split at
// the median of its box's longer side into two children made side by side.
template <typename T>
void ANearestIndex<T>::BuildNodes() {
    struct Task {
        std::int32_t node, first, count;
    };
    fNodes.emplace_back();
    std::vector<Task> tasks{{0, 0, Size()}};
    std::vector<Point<T>> scratch;
    while (!tasks.empty()) {
        const Task task = tasks.back();
        tasks.pop_back();
        // Filled in a local copy and stored at the end, since adding children to fNodes may move
        // its elements.
        Node node;
        node.first = task.first;
        node.count = task.count;
        node.minX = node.maxX = fX[static_cast<std::size_t>(task.first)];
        node.minY = node.maxY = fY[static_cast<std::size_t>(task.first)];
        node.lowestIndex = kNone;
        for (std::int32_t i = task.first; i < task.first + task.count; ++i) {
            const auto k = static_cast<std::size_t>(i);
            node.lowestIndex = std::min(node.lowestIndex, fIndex[k]);
            node.minX = std::min(node.minX, fX[k]);
            node.maxX = std::max(node.maxX, fX[k]);
            node.minY = std::min(node.minY, fY[k]);
            node.maxY = std::max(node.maxY, fY[k]);
        }
        if (task.count > kLeafSize) {
            scratch.resize(static_cast<std::size_t>(task.count));
            for (std::int32_t i = 0; i < task.count; ++i) {
                const auto k = static_cast<std::size_t>(task.first + i);
                scratch[static_cast<std::size_t>(i)] = {fX[k], fY[k], fIndex[k]};
            }
            const bool alongX = node.maxX - node.minX >= node.maxY - node.minY;
            const std::int32_t half = task.count / 2;
            // Points equal at the median may land on either side, so the children's boxes can
            // touch. Splitting by count rather than by coordinate makes the tree balanced and ends
            // the work even when all points coincide.
            std::nth_element(scratch.begin(), scratch.begin() + half, scratch.end(),
                             [alongX](const Point<T>& a, const Point<T>& b) {
                                 return alongX ? a.x < b.x : a.y < b.y;
                             });
            for (std::int32_t i = 0; i < task.count; ++i) {
                const auto k = static_cast<std::size_t>(task.first + i);
                const Point<T>& p = scratch[static_cast<std::size_t>(i)];
                fX[k] = p.x;
                fY[k] = p.y;
                fIndex[k] = p.index;
            }
            // Both children get their slots now, before they are processed, which keeps the right
            // one at left + 1 whatever order the tasks run in.
            node.left = static_cast<std::int32_t>(fNodes.size());
            fNodes.emplace_back();
            fNodes.emplace_back();
            tasks.push_back({node.left, task.first, half});
            tasks.push_back({node.left + 1, task.first + half, task.count - half});
        }
        fNodes[static_cast<std::size_t>(task.node)] = node;
    }
}

template <typename T>
T ANearestIndex<T>::BoxDistance(const Node& node, T x, T y) const {
    // Zero along an axis where the position lies within the box. For a box of x 2 to 5 and y 1 to
    // 3, position (7, 0) gives 2 and 1, hence 5.
    const T dx = x < node.minX ? node.minX - x : (x > node.maxX ? x - node.maxX : T(0));
    const T dy = y < node.minY ? node.minY - y : (y > node.maxY ? y - node.maxY : T(0));
    return Square(dx) + Square(dy);
}

template <typename T>
typename ANearestIndex<T>::Hit ANearestIndex<T>::Nearest(T x, T y, std::int32_t skip) const {
    // Starts at infinite distance and kNone, so the tie rule accepts even a point whose squared
    // distance overflows to infinity.
    Hit best;
    if (fNodes.empty() || std::isnan(x) || std::isnan(y)) return best;
    struct Entry {
        std::int32_t node;
        T bound;
    };
    // Each inner node is replaced by its two children, so the stack grows by at most one entry per
    // level of the tree.
    Entry stack[kStackSize];
    int top = 0;
    stack[top++] = {0, BoxDistance(fNodes[0], x, y)};
    while (top > 0) {
        const Entry entry = stack[--top];
        const Node& node = fNodes[static_cast<std::size_t>(entry.node)];
        // Tested when popped rather than when pushed, because the best point may have improved in
        // between.
        if (entry.bound > best.distance || (entry.bound == best.distance && node.lowestIndex > best.index)) {
            continue;
        }
        if (node.left < 0) {
            for (std::int32_t i = node.first; i < node.first + node.count; ++i) {
                const auto k = static_cast<std::size_t>(i);
                const T d = Square(x - fX[k]) + Square(y - fY[k]);
                const std::int32_t index = fIndex[k];
                // Of points 7 and 3 at the same distance, 3 wins whichever leaf is visited first.
                if ((d < best.distance || (d == best.distance && index < best.index)) && index != skip) {
                    best.distance = d;
                    best.index = index;
                }
            }
            continue;
        }
        const Entry a{node.left, BoxDistance(fNodes[static_cast<std::size_t>(node.left)], x, y)};
        const Entry b{node.left + 1, BoxDistance(fNodes[static_cast<std::size_t>(node.left + 1)], x, y)};
        assert(top + 2 <= kStackSize);
        // The nearer box is searched first.
        if (a.bound <= b.bound) {
            stack[top++] = b;
            stack[top++] = a;
        } else {
            stack[top++] = a;
            stack[top++] = b;
        }
    }
    return best;
}

template <typename T>
bool ANearestIndex<T>::IsValid() const {
    for (const Node& node : fNodes) {
        for (std::int32_t i = node.first; i < node.first + node.count; ++i) {
            const auto k = static_cast<std::size_t>(i);
            if (fX[k] < node.minX || fX[k] > node.maxX || fY[k] < node.minY || fY[k] > node.maxY) return false;
        }
        if (node.left >= 0) {
            const Node& a = fNodes[static_cast<std::size_t>(node.left)];
            const Node& b = fNodes[static_cast<std::size_t>(node.left + 1)];
            // The children must split the parent's range without gap or overlap, and lowestIndex
            // must be exact, as a value too high would make Nearest skip a tied point with a lower
            // number.
            if (a.first != node.first || b.first != a.first + a.count || a.count + b.count != node.count ||
                node.lowestIndex != std::min(a.lowestIndex, b.lowestIndex)) {
                return false;
            }
        }
    }
    return true;
}

// The member templates are defined only here, so these instantiations supply the code that the
// header's extern declarations promise; another T would need its own line in both places.
template class ANearestIndex<float>;
template class ANearestIndex<double>;

}  // namespace kdx
