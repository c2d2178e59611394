#include "meshgen/AFineSizeField.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <queue>
#include <utility>
#include <vector>

#include "meshgen/ABoundarySide.h"
#include "meshgen/AMGState.h"
#include "meshgen/SizeGrid.h"

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// A leaf names at most this many sources...
constexpr std::size_t kLeafSources = 4;
// ... or this many, the least first, in a box that is small for its sizes
// or lies at the deepest level.
constexpr std::size_t kCrowdedLeafSources = 16;
// A box at most this share of the smallest size in it is small for its
// sizes: over it each source's size changes by at most a quarter or so.
constexpr double kSmallBoxShare = 2.0;
// ... unless the sizes over its box differ by less than this share, when
// it keeps the nearest few of them; or it lies this deep.
constexpr double kFlatShare = 0.02;
constexpr int kDeepest = 40;
// The elements of a box are counted from the size at its centre once its
// side is at most this share of the smallest size in it.
constexpr double kCountingShare = 0.5;
// A cell's elements, as the generator's estimate counts them.
constexpr double kTriangleArea = 0.433;
// Which side of the boundary a box lies on is judged by the boundary
// within this many cells of it: a point of a cell the boundary passes
// through lies that near it.
constexpr double kSideReach = 2.0;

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

        // The sources by the cell they lie in.
        std::unordered_map<std::int32_t, std::vector<std::int32_t>> inCell;
        double smallest = kInfinity;
        for (std::size_t i = 0; i < sources_.size(); ++i) {
            const sizegrid::Cell at = sizegrid::CellAt(s, sources_[i].x, sources_[i].y);
            inCell[sizegrid::CellIndex(s, at.column, at.row)].push_back(static_cast<std::int32_t>(i));
            smallest = std::min(smallest, sources_[i].size);
        }
        // The cells some source makes finer than their own size, each with
        // the source that gives the least at it, spread from the sources'
        // cells outward, the least first: time and memory follow the cells
        // reached, however many sources lie close together.
        struct Reach {
            std::int32_t source;
            double lowest;
        };
        std::unordered_map<std::int32_t, Reach> reached;
        using Entry = std::pair<double, std::int32_t>;
        std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
        for (const auto& [c, members] : inCell) {
            for (const std::int32_t i : members) {
                const double lowest = Lowest(sources_[static_cast<std::size_t>(i)], cellBox(c));
                if (!(lowest < own(c))) continue;
                const auto found = reached.find(c);
                if (found != reached.end() && !(lowest < found->second.lowest)) continue;
                reached[c] = Reach{i, lowest};
                open.emplace(lowest, c);
            }
        }
        while (!open.empty()) {
            const auto [lowest, c] = open.top();
            open.pop();
            const Reach here = reached.at(c);
            if (lowest != here.lowest) continue;  // lowered again since
            const Source& source = sources_[static_cast<std::size_t>(here.source)];
            const std::int32_t ci = c % columns;
            const std::int32_t cj = c / columns;
            for (std::int32_t dj = -1; dj <= 1; ++dj) {
                for (std::int32_t di = -1; di <= 1; ++di) {
                    const std::int32_t ni = ci + di;
                    const std::int32_t nj = cj + dj;
                    if ((di == 0 && dj == 0) || ni < 0 || nj < 0 || ni >= columns || nj >= rows) continue;
                    const std::int32_t n = nj * columns + ni;
                    const double value = Lowest(source, cellBox(n));
                    if (!(value < own(n))) continue;
                    const auto found = reached.find(n);
                    if (found != reached.end() && !(value < found->second.lowest)) continue;
                    reached[n] = Reach{here.source, value};
                    open.emplace(value, n);
                }
            }
        }
        // A tree for each cell reached.  Near the sources, where sizes fall
        // below the cell's side, every source that could be the least
        // somewhere in the cell is a candidate, found among the sources of
        // the cells around it; farther out the sizes change little over a
        // cell, and the sources that reached the cell and its neighbours
        // answer there.
        const double ceiling = h;
        std::vector<std::int32_t> candidates;
        for (const auto& [c, reach] : reached) {
            const Box box = cellBox(c);
            candidates.assign(1, reach.source);
            const std::int32_t ci = c % columns;
            const std::int32_t cj = c / columns;
            if (!(reach.lowest < ceiling)) {
                for (std::int32_t nj = std::max(cj - 1, 0); nj <= std::min(cj + 1, rows - 1); ++nj) {
                    for (std::int32_t ni = std::max(ci - 1, 0); ni <= std::min(ci + 1, columns - 1); ++ni) {
                        const auto found = reached.find(nj * columns + ni);
                        if (found == reached.end()) continue;
                        const std::int32_t i = found->second.source;
                        if (std::find(candidates.begin(), candidates.end(), i) == candidates.end()) candidates.push_back(i);
                    }
                }
            } else {
                const double bound = std::min(own(c), Highest(sources_[static_cast<std::size_t>(reach.source)], box));
                const double radius = (bound - smallest) / slope_;
                const auto span = static_cast<std::int32_t>(std::min(std::ceil(radius / h), 1e6)) + 1;
                for (std::int32_t nj = std::max(cj - span, 0); nj <= std::min(cj + span, rows - 1); ++nj) {
                    for (std::int32_t ni = std::max(ci - span, 0); ni <= std::min(ci + span, columns - 1); ++ni) {
                        const auto found = inCell.find(nj * columns + ni);
                        if (found == inCell.end()) continue;
                        for (const std::int32_t i : found->second) {
                            if (i != reach.source && Lowest(sources_[static_cast<std::size_t>(i)], box) < bound) {
                                candidates.push_back(i);
                            }
                        }
                    }
                }
            }
            const std::int32_t root = static_cast<std::int32_t>(nodes_.size());
            nodes_.emplace_back();
            Grow(root, box, candidates, own(c), 0);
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
    // A box well inside the smallest size in it is no place for a size to
    // change: its sources, the least first, answer there together.  Many
    // sources of slightly different sizes close together (a line digitised
    // finely) would otherwise be divided down to the deepest level.
    const bool small = box.x1 - box.x0 <= kSmallBoxShare * lowest;
    if (kept.size() <= kLeafSources || flat || small || depth >= kDeepest || !(lowest < own)) {
        Node leaf;
        leaf.first = static_cast<std::int32_t>(pool_.size());
        const std::size_t count =
            std::min(kept.size(), depth >= kDeepest || small ? kCrowdedLeafSources : kLeafSources);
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

double AFineSizeField::Integral(const AMGState& s, std::int32_t index, const Box& box, double own, int depth,
                                ABoundarySide* side) const {
    const Node& node = nodes_[static_cast<std::size_t>(index)];
    const double mx = (box.x0 + box.x1) / 2.0;
    const double my = (box.y0 + box.y1) / 2.0;
    const Box quarters[4] = {{box.x0, box.y0, mx, my}, {mx, box.y0, box.x1, my}, {box.x0, my, mx, box.y1},
                             {mx, my, box.x1, box.y1}};
    if (node.child >= 0) {
        double sum = 0.0;
        for (std::int32_t q = 0; q < 4; ++q) sum += Integral(s, node.child + q, quarters[q], own, depth + 1, side);
        return sum;
    }
    double lowest = own;
    for (std::int32_t k = 0; k < node.count; ++k) {
        lowest = std::min(lowest, Lowest(sources_[static_cast<std::size_t>(pool_[static_cast<std::size_t>(node.first + k)])], box));
    }
    const double width = box.x1 - box.x0;
    const double area = width * (box.y1 - box.y0);
    if (width <= kCountingShare * lowest || depth >= kDeepest + 8) {
        if (side != nullptr && !side->Inside(mx, my, kSideReach * s.cellSize)) return 0.0;
        const double size = std::min(own, LeafSize(node, mx, my));
        return area / kTriangleArea * (1.0 / (size * size) - 1.0 / (own * own));
    }
    // The same leaf over smaller boxes.
    double sum = 0.0;
    for (const Box& quarter : quarters) sum += Integral(s, index, quarter, own, depth + 1, side);
    return sum;
}

double AFineSizeField::ExtraElements(const AMGState& s, ABoundarySide* side) const {
    const double h = s.cellSize;
    const std::int32_t columns = s.gridColumns + 1;
    double extra = 0.0;
    for (const auto& [cell, root] : roots_) {
        if (s.gridMask.IsAllocated() && s.gridMask.At<std::int32_t>(cell) != 0) continue;
        const double own = s.sizeGrid.At<double>(cell);
        if (!(own > 0.0)) continue;
        const double x0 = (cell % columns) * h;
        const double y0 = (cell / columns) * h;
        // Only a cell the boundary passes near holds a part outside.
        ABoundarySide* near = side != nullptr && side->Near(x0, y0, x0 + h, y0 + h, kSideReach * h) ? side : nullptr;
        extra += Integral(s, root, Box{x0, y0, x0 + h, y0 + h}, own, 0, near);
    }
    return extra;
}
