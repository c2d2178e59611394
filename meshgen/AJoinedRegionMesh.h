// The mesh that collects the regions of the second generator's run: every
// region's nodes and triangles, with a node on a boundary that an earlier
// region already placed shared between both.  Nodes enter in the order
// triangles first use them, so the order is what a drawable mesh that took
// the triangles one by one would hold.
//
// Looking up the node near a point is a hash grid over the nodes, which
// finds exactly the node a scan over every node in order would find (the
// last one that comes nearer on both axes at once).
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

class AJoinedRegionMesh {
public:
    struct Node {
        double x = 0.0;
        double y = 0.0;
        bool fixed = false;
    };
    struct Triangle {
        std::int32_t node[3] = {0, 0, 0};
        // The region whose mesh the triangle belongs to.
        std::int32_t region = 0;
    };
    static constexpr std::int32_t kNoNode = -1;

    std::int32_t NodeCount() const { return static_cast<std::int32_t>(nodes_.size()); }
    const Node& NodeAt(std::int32_t i) const { return nodes_[static_cast<std::size_t>(i)]; }
    std::int32_t TriangleCount() const { return static_cast<std::int32_t>(triangles_.size()); }
    const Triangle& TriangleAt(std::int32_t i) const { return triangles_[static_cast<std::size_t>(i)]; }

    // The node within (dx, dy) of the point, as the whole scan finds it:
    // in node order, a node is taken when its squared offsets on both axes
    // lie below the running bounds, which start at half the squared
    // tolerances and shrink to the taken node's offsets.  kNoNode when none.
    std::int32_t NearestNode(double x, double y, double dx, double dy) const;
    // The same by the whole scan; tests compare the two.
    std::int32_t NearestNodeByScan(double x, double y, double dx, double dy) const;

    std::int32_t AddNode(double x, double y, bool fixed);
    // Once fixed by any region, a node stays fixed.
    void Fix(std::int32_t node) { nodes_[static_cast<std::size_t>(node)].fixed = true; }
    void AddTriangle(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t region = 0);

private:
    using Key = std::uint64_t;
    Key KeyOf(std::int64_t column, std::int64_t row) const;
    std::int64_t CellOf(double v) const;
    // The scan's rule over the candidates in their order (every node when
    // null).
    std::int32_t NearestAmong(const std::vector<std::int32_t>* candidates, double x, double y, double dx,
                              double dy) const;
    // Makes the cells at least this wide, placing every node again.
    void Regrid(double side) const;

    std::vector<Node> nodes_;
    std::vector<Triangle> triangles_;
    // The grid is laid out by the lookups that need it.
    mutable double side_ = 0.0;
    mutable std::unordered_map<Key, std::vector<std::int32_t>> cells_;
};
