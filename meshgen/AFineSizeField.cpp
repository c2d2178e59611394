#include "meshgen/AFineSizeField.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <numeric>

#include "meshgen/AMGState.h"
#include "meshgen/SizeGrid.h"

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// A leaf names at most this many sources...
constexpr std::size_t kLeafSources = 4;
// ... unless the sizes over its box differ by less than this share, when
// it keeps the nearest few of them; or it lies this deep.
constexpr double kFlatShare = 0.02;
constexpr int kDeepest = 40;
// The elements of a box are counted from the size at its centre once its
// side is at most this share of the smallest size in it.
constexpr double kCountingShare = 0.5;
// A cell's elements, as the generator's estimate counts them.
constexpr double kTriangleArea = 0.433;

}  // namespace

void AFineSizeField::AddSource(double x, double y, double size) { sources_.push_back({x, y, size}); }

double AFineSizeField::Graded(const Source& source, double x, double y) const {
    return source.size + slope_ * std::hypot(x - source.x, y - source.y);
}

double AFineSizeField::Lowest(const Source& source, const Box& box) const {
    const double dx = std::max({box.x0 - source.x, 0.0, source.x - box.x1});
    const double dy = std::max({box.y0 - source.y, 0.0, source.y - box.y1});
    return source.size + slope_ * std::hypot(dx, dy);
}

double AFineSizeField::Highest(const Source& source, const Box& box) const {
    const double dx = std::max(std::fabs(source.x - box.x0), std::fabs(source.x - box.x1));
    const double dy = std::max(std::fabs(source.y - box.y0), std::fabs(source.y - box.y1));
    return source.size + slope_ * std::hypot(dx, dy);
}

std::int32_t AFineSizeField::Build(const AMGState& s) {
    roots_.clear();
    nodes_.clear();
    pool_.clear();
    if (sources_.empty()) return 0;
    try {
        const double h = s.cellSize;
        const std::int32_t columns = s.gridColumns + 1;
        const std::int32_t rows = s.gridRows + 1;
        const auto cellBox = [h, columns](std::int32_t c) {
            const double i = c % columns;
            const double j = c / columns;
            return Box{i * h, j * h, (i + 1.0) * h, (j + 1.0) * h};
        };
        const auto own = [&s](std::int32_t c) { return s.sizeGrid.At<double>(c); };

        // Each source walks the cells where it could be the smallest size,
        // finest sources first so that the cells' upper bounds fall early.
        std::vector<std::int32_t> order(sources_.size());
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(),
                  [this](std::int32_t a, std::int32_t b) { return sources_[a].size < sources_[b].size; });
        std::unordered_map<std::int32_t, std::int32_t> slotOf;
        std::vector<std::int32_t> cells;
        std::vector<std::vector<std::int32_t>> lists;
        std::vector<double> upper;
        std::unordered_map<std::int32_t, std::int32_t> visitedBy;
        std::vector<std::int32_t> stack;
        for (const std::int32_t i : order) {
            const Source& source = sources_[static_cast<std::size_t>(i)];
            const sizegrid::Cell start = sizegrid::CellAt(s, source.x, source.y);
            stack.assign(1, sizegrid::CellIndex(s, start.column, start.row));
            while (!stack.empty()) {
                const std::int32_t c = stack.back();
                stack.pop_back();
                std::int32_t& visited = visitedBy[c];
                if (visited == i + 1) continue;
                visited = i + 1;
                const Box box = cellBox(c);
                const double lowest = Lowest(source, box);
                const auto found = slotOf.find(c);
                const double bound = found != slotOf.end() ? upper[static_cast<std::size_t>(found->second)] : kInfinity;
                if (!(lowest < own(c) && lowest < bound)) continue;
                std::int32_t slot = 0;
                if (found == slotOf.end()) {
                    slot = static_cast<std::int32_t>(cells.size());
                    slotOf.emplace(c, slot);
                    cells.push_back(c);
                    lists.emplace_back();
                    upper.push_back(kInfinity);
                } else {
                    slot = found->second;
                }
                lists[static_cast<std::size_t>(slot)].push_back(i);
                upper[static_cast<std::size_t>(slot)] = std::min(bound, Highest(source, box));
                const std::int32_t ci = c % columns;
                const std::int32_t cj = c / columns;
                for (std::int32_t dj = -1; dj <= 1; ++dj) {
                    for (std::int32_t di = -1; di <= 1; ++di) {
                        const std::int32_t ni = ci + di;
                        const std::int32_t nj = cj + dj;
                        if ((di != 0 || dj != 0) && ni >= 0 && nj >= 0 && ni < columns && nj < rows) {
                            stack.push_back(nj * columns + ni);
                        }
                    }
                }
            }
        }
        // A tree for each cell some source reaches below its own size.
        for (std::size_t slot = 0; slot < cells.size(); ++slot) {
            const std::int32_t c = cells[slot];
            const std::int32_t root = static_cast<std::int32_t>(nodes_.size());
            nodes_.emplace_back();
            Grow(root, cellBox(c), lists[slot], own(c), 0);
            roots_.emplace(c, root);
        }
    } catch (const std::bad_alloc&) {
        roots_.clear();
        nodes_.clear();
        pool_.clear();
        return -1;
    }
    return 0;
}

void AFineSizeField::Grow(std::int32_t target, const Box& box, std::vector<std::int32_t>& candidates, double own,
                          int depth) {
    // The sources that could give the smallest size somewhere in the box.
    double upper = own;
    double lowest = kInfinity;
    for (const std::int32_t i : candidates) {
        upper = std::min(upper, Highest(sources_[static_cast<std::size_t>(i)], box));
        lowest = std::min(lowest, Lowest(sources_[static_cast<std::size_t>(i)], box));
    }
    std::vector<std::pair<double, std::int32_t>> kept;
    for (const std::int32_t i : candidates) {
        const double low = Lowest(sources_[static_cast<std::size_t>(i)], box);
        if (low < upper || low == lowest) kept.emplace_back(low, i);
    }
    std::sort(kept.begin(), kept.end());
    const bool flat = upper - lowest <= kFlatShare * lowest;
    if (kept.size() <= kLeafSources || flat || depth >= kDeepest || !(lowest < own)) {
        Node leaf;
        leaf.first = static_cast<std::int32_t>(pool_.size());
        const std::size_t count = std::min(kept.size(), depth >= kDeepest ? 4 * kLeafSources : kLeafSources);
        for (std::size_t k = 0; k < count; ++k) pool_.push_back(kept[k].second);
        leaf.count = static_cast<std::int32_t>(count);
        nodes_[static_cast<std::size_t>(target)] = leaf;
        return;
    }
    std::vector<std::int32_t> passed;
    passed.reserve(kept.size());
    for (const auto& entry : kept) passed.push_back(entry.second);
    const auto first = static_cast<std::int32_t>(nodes_.size());
    nodes_.resize(nodes_.size() + 4);
    nodes_[static_cast<std::size_t>(target)].child = first;
    const double mx = (box.x0 + box.x1) / 2.0;
    const double my = (box.y0 + box.y1) / 2.0;
    const Box quarters[4] = {{box.x0, box.y0, mx, my}, {mx, box.y0, box.x1, my}, {box.x0, my, mx, box.y1},
                             {mx, my, box.x1, box.y1}};
    for (std::int32_t q = 0; q < 4; ++q) {
        std::vector<std::int32_t> quarterCandidates = passed;
        Grow(first + q, quarters[q], quarterCandidates, own, depth + 1);
    }
}

double AFineSizeField::LeafSize(const Node& leaf, double x, double y) const {
    double size = kInfinity;
    for (std::int32_t k = 0; k < leaf.count; ++k) {
        size = std::min(size, Graded(sources_[static_cast<std::size_t>(pool_[static_cast<std::size_t>(leaf.first + k)])], x, y));
    }
    return size;
}

double AFineSizeField::At(const AMGState& s, std::int32_t cell, double x, double y) const {
    const double own = s.sizeGrid.At<double>(cell);
    const auto found = roots_.find(cell);
    if (found == roots_.end()) return own;
    const double h = s.cellSize;
    const std::int32_t columns = s.gridColumns + 1;
    double x0 = (cell % columns) * h;
    double y0 = (cell / columns) * h;
    double side = h;
    const Node* node = &nodes_[static_cast<std::size_t>(found->second)];
    while (node->child >= 0) {
        side /= 2.0;
        std::int32_t q = 0;
        if (x >= x0 + side) {
            q += 1;
            x0 += side;
        }
        if (y >= y0 + side) {
            q += 2;
            y0 += side;
        }
        node = &nodes_[static_cast<std::size_t>(node->child + q)];
    }
    return std::min(own, LeafSize(*node, x, y));
}

double AFineSizeField::Integral(const AMGState& s, std::int32_t index, const Box& box, double own, int depth) const {
    const Node& node = nodes_[static_cast<std::size_t>(index)];
    const double mx = (box.x0 + box.x1) / 2.0;
    const double my = (box.y0 + box.y1) / 2.0;
    const Box quarters[4] = {{box.x0, box.y0, mx, my}, {mx, box.y0, box.x1, my}, {box.x0, my, mx, box.y1},
                             {mx, my, box.x1, box.y1}};
    if (node.child >= 0) {
        double sum = 0.0;
        for (std::int32_t q = 0; q < 4; ++q) sum += Integral(s, node.child + q, quarters[q], own, depth + 1);
        return sum;
    }
    double lowest = own;
    for (std::int32_t k = 0; k < node.count; ++k) {
        lowest = std::min(lowest, Lowest(sources_[static_cast<std::size_t>(pool_[static_cast<std::size_t>(node.first + k)])], box));
    }
    const double side = box.x1 - box.x0;
    const double area = side * (box.y1 - box.y0);
    if (side <= kCountingShare * lowest || depth >= kDeepest + 8) {
        const double size = std::min(own, LeafSize(node, mx, my));
        return area / (kTriangleArea * size * size);
    }
    // The same leaf over smaller boxes.
    double sum = 0.0;
    for (const Box& quarter : quarters) sum += Integral(s, index, quarter, own, depth + 1);
    return sum;
}

double AFineSizeField::ExtraElements(const AMGState& s) const {
    const double h = s.cellSize;
    const std::int32_t columns = s.gridColumns + 1;
    double extra = 0.0;
    for (const auto& [cell, root] : roots_) {
        if (s.gridMask.IsAllocated() && s.gridMask.At<std::int32_t>(cell) != 0) continue;
        const double own = s.sizeGrid.At<double>(cell);
        if (!(own > 0.0)) continue;
        const double x0 = (cell % columns) * h;
        const double y0 = (cell / columns) * h;
        extra += Integral(s, root, Box{x0, y0, x0 + h, y0 + h}, own, 0) - h * h / (kTriangleArea * own * own);
    }
    return extra;
}
