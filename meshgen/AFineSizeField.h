// Sizes finer than the background grid's cells can hold: the size sources
// of a narrow gap, a tiny well or a very short segment, each a size at a
// point that grows away from it at the growth rate (size + slope x
// distance).  The grid's cells where such a source could give a smaller
// size than the cell's own are refined by a tree whose leaves name the few
// sources that matter there, so that the size at a point is their smallest
// graded size, answered exactly.  Time and memory follow the sources and
// the cells they reach, not the narrowest gap: the grid itself keeps cells
// of about the mesh's size.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

class ABoundarySide;
struct AMGState;

class AFineSizeField {
public:
    // `slope`: how much the size grows per unit of distance.
    explicit AFineSizeField(double slope) : slope_(slope) {}

    void AddSource(double x, double y, double size);
    std::size_t SourceCount() const { return sources_.size(); }
    double Slope() const { return slope_; }

    // Refines the cells of the state's size grid that some source reaches
    // with a size below the cell's: kDone (0), or -1 when memory runs out.
    std::int32_t Build(const AMGState& s);
    // The size at the point, which lies in the grid's cell `cell`: the
    // cell's own, or a source's graded size where that is smaller.
    double At(const AMGState& s, std::int32_t cell, double x, double y) const;
    // Whether the cell is refined.
    bool Refines(std::int32_t cell) const { return roots_.count(cell) != 0; }
    // How many more elements the refined cells hold than their grid sizes
    // say: the integral of 1 / (0.433 size^2) - 1 / (0.433 own^2) over each
    // unmasked refined cell, own being the cell's size.  With a boundary
    // side, only over the part of a cell the domain holds: a tiny well on
    // a narrow tip refines a disc of which the domain holds a sliver.
    double ExtraElements(const AMGState& s, ABoundarySide* side = nullptr) const;
    // The tree's nodes, for tests of its growth.
    std::size_t NodeCount() const { return nodes_.size(); }

private:
    struct Source {
        double x;
        double y;
        double size;
    };
    // A node of a cell's tree: four children from `child`, or a leaf whose
    // candidates are pool_[first .. first + count).
    struct Node {
        std::int32_t child = -1;
        std::int32_t first = 0;
        std::int32_t count = 0;
    };
    struct Box {
        double x0, y0, x1, y1;
    };
    // The smallest and the largest graded size of the source over the box.
    double Lowest(const Source& source, const Box& box) const;
    double Highest(const Source& source, const Box& box) const;
    double Graded(const Source& source, double x, double y) const;
    // Grows the tree of the box into node `target` over its candidates.
    void Grow(std::int32_t target, const Box& box, std::vector<std::int32_t>& candidates, double own, int depth);
    double LeafSize(const Node& leaf, double x, double y) const;
    double Integral(const AMGState& s, std::int32_t node, const Box& box, double own, int depth,
                    ABoundarySide* side) const;

    double slope_;
    std::vector<Source> sources_;
    std::unordered_map<std::int32_t, std::int32_t> roots_;  // grid cell → its tree's root
    std::vector<Node> nodes_;
    std::vector<std::int32_t> pool_;
};
