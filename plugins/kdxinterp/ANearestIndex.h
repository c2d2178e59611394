// A k-d tree over scattered points that answers the nearest point of a
// position exactly as a scan in point order would: the smallest squared
// distance (x - xi)² + (y - yi)², computed in T, and of equally near points
// the one given first.  Subtrees are skipped only when the squared distance
// to their points' bounding box, computed the same way, is strictly larger
// than the best so far; rounding is monotone, so that bound never exceeds the
// computed distance of a point inside, and no answer depends on the tree.
// A subtree whose bound equals the best distance is skipped too when all its
// points were given after the best one, so that many points at one place
// cost no more than one.  Points whose coordinates are not finite are left out: they are never the
// nearest.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

namespace kdx {

template <typename T>
class ANearestIndex {
public:
    static constexpr std::int32_t kNone = std::numeric_limits<std::int32_t>::max();

    struct Hit {
        std::int32_t index = kNone;  // kNone: no point
        T distance = std::numeric_limits<T>::infinity();
        bool Found() const { return index != kNone; }
    };

    // Indexes points 0 to n - 1.
    void Build(std::int32_t n, const T* x, const T* y);
    // The nearest point other than `skip` (-1 skips none); none for a
    // position that is not a number.
    Hit Nearest(T x, T y, std::int32_t skip = -1) const;
    // Points in the tree.
    std::int32_t Size() const { return static_cast<std::int32_t>(fIndex.size()); }
    // Whether every node's box holds its points and its children's; for tests.
    bool IsValid() const;

private:
    struct Node {
        T minX, maxX, minY, maxY;
        std::int32_t first, count;  // the node's points in fX, fY, fIndex
        std::int32_t lowestIndex;   // the smallest point number among them
        std::int32_t left = -1;     // -1: a leaf; else the children left and left + 1
    };
    void BuildNodes();
    T BoxDistance(const Node& node, T x, T y) const;

    std::vector<T> fX, fY;
    std::vector<std::int32_t> fIndex;
    std::vector<Node> fNodes;
};

extern template class ANearestIndex<float>;
extern template class ANearestIndex<double>;

}  // namespace kdx
