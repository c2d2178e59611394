// Topologies for tests and benchmarks: the Delaunay triangulation of a set of
// nodes, or a grid of squares each split in two, with one value per node.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "geometry/ATopologyHandler.h"
#include "geometry/DelaunayTriangulation.h"

namespace testsupport {

struct NodeSet {
    std::vector<double> x;
    std::vector<double> y;
    std::int32_t Count() const { return static_cast<std::int32_t>(x.size()); }
};

// n nodes uniform in the unit square, sorted by x.
inline NodeSet RandomNodes(std::int32_t n, std::uint64_t seed) {
    std::mt19937_64 engine(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    NodeSet nodes;
    for (std::int32_t i = 0; i < n; ++i) {
        nodes.x.push_back(unit(engine));
        nodes.y.push_back(unit(engine));
    }
    std::vector<std::int32_t> order(static_cast<std::size_t>(n));
    ReorderNodesByX(n, 2, nodes.x.data(), nodes.y.data(), nullptr, order.data());
    return nodes;
}

// The Delaunay triangulation of the nodes, each holding value(x, y), its
// triangles counter-clockwise; null when the nodes cannot be triangulated.
inline std::unique_ptr<ATopologyHandler> DelaunayTopology(
    const NodeSet& nodes, const std::function<double(double, double)>& value) {
    const std::int32_t n = nodes.Count();
    std::vector<std::int32_t> iadj(6 * static_cast<std::size_t>(n) + 1);
    std::vector<std::int32_t> iend(static_cast<std::size_t>(n) + 1);
    std::int32_t ier = -1;
    TriangulateDelaunay(n, nodes.x.data(), nodes.y.data(), iadj.data(), iend.data(), ier);
    if (ier != 0) return nullptr;
    auto topology = std::make_unique<ATopologyHandler>();
    for (std::int32_t i = 0; i < n; ++i) topology->AddNode({nodes.x[i], nodes.y[i]}, value(nodes.x[i], nodes.y[i]));
    ASortedBlock c0, c1, c2;
    std::int32_t start = 0;
    for (std::int32_t k = 1; k <= n; ++k) {
        const std::int32_t end = iend[k - 1];
        for (std::int32_t p = start; p < end; ++p) {
            // (k, a, b) for consecutive neighbours a, b, taken once: at its
            // smallest node.
            const std::int32_t a = iadj[p];
            const std::int32_t b = iadj[p + 1 < end ? p + 1 : start];
            if (a == 0 || b == 0 || a < k || b < k) continue;
            c0.InsertAt(k - 1, -1);
            c1.InsertAt(a - 1, -1);
            c2.InsertAt(b - 1, -1);
        }
        start = end;
    }
    topology->AddTriangles(c0, c1, c2);
    return topology;
}

// The square [x0, x0 + side]² in cells x cells squares, each split by its
// rising diagonal into two counter-clockwise triangles; each node holds
// value(x, y).
inline std::unique_ptr<ATopologyHandler> GridTopology(double x0, double side, std::int32_t cells,
                                                      const std::function<double(double, double)>& value) {
    auto topology = std::make_unique<ATopologyHandler>();
    const double h = side / cells;
    for (std::int32_t j = 0; j <= cells; ++j) {
        for (std::int32_t i = 0; i <= cells; ++i) {
            const double x = x0 + i * h;
            const double y = x0 + j * h;
            topology->AddNode({x, y}, value(x, y));
        }
    }
    auto node = [cells](std::int32_t i, std::int32_t j) { return j * (cells + 1) + i; };
    for (std::int32_t j = 0; j < cells; ++j) {
        for (std::int32_t i = 0; i < cells; ++i) {
            topology->AddTriangle(node(i, j), node(i + 1, j), node(i + 1, j + 1));
            topology->AddTriangle(node(i, j), node(i + 1, j + 1), node(i, j + 1));
        }
    }
    return topology;
}

}  // namespace testsupport
