// Smooth contouring of a node set in tests: the lines of its levels over
// its Delaunay triangles.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <vector>

#include "geometry/ComputeAlgorithm626Contours.h"
#include "geometry/ContourSourceTopology.h"
#include "tests/support/ContourLevels.h"
#include "tests/support/TriangulatedNodes.h"

namespace testsupport {

struct SmoothLines {
    std::vector<ContourLevel> levels;
    std::unique_ptr<ATopologyHandler> topology;
};

// The smooth lines of the nodes, holding the values, at min, min + step,
// ... up to max; no topology (and no lines) when the nodes cannot be
// triangulated.
inline SmoothLines DrawSmoothLines(const NodeSet& nodes, const std::vector<double>& values, double min, double max,
                                   double step) {
    SmoothLines drawn;
    std::size_t next = 0;
    drawn.topology = DelaunayTopology(nodes, [&](double, double) { return values[next++]; });
    if (!drawn.topology) return drawn;
    ContourSourceTopology = drawn.topology.get();
    APtrBlock result;
    EXPECT_EQ(ComputeAlgorithm626Contours(min, max + 1e-6 * step, step, result, 1, AcceptAllValues(), nullptr),
              kSmoothContoursDone);
    ContourSourceTopology = nullptr;
    drawn.levels = TakeContourLevels(result);
    return drawn;
}

}  // namespace testsupport
