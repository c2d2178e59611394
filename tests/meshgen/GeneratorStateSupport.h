// Generator states built by hand for the stage tests: contours loaded and
// oriented as input preparation leaves them, a size grid filled directly,
// and the stages from bridging to the triangle test run in the driver's
// order.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "meshgen/AQuendAMG.h"
#include "meshgen/TriangulationCheck.h"

namespace meshgentest {

using Ring = std::vector<MeshPoint>;

inline Ring Rectangle(double x0, double y0, double x1, double y1) {
    return {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}, {x0, y0, 0}};
}

inline bool IsClosed(const Ring& r) { return r.front().x == r.back().x && r.front().y == r.back().y; }

// Contour 0 the outline, made clockwise; closed inner contours made
// counter-clockwise; open ones as given.  Also the empty bridge and joined
// tables that input preparation makes.
inline void LoadContours(AMGState& s, std::vector<Ring> contours) {
    s.contourPoints.clear();
    s.contourPointCounts.New(sizeof(std::int32_t));
    s.contourCount = static_cast<std::int32_t>(contours.size());
    for (std::size_t c = 0; c < contours.size(); ++c) {
        Ring& ring = contours[c];
        if (IsClosed(ring)) {
            const double area = triangulationcheck::SignedArea(ring);
            if ((c == 0 && area > 0.0) || (c > 0 && area < 0.0)) std::reverse(ring.begin(), ring.end());
        }
        AMGArray points;
        points.New(sizeof(MeshPoint));
        points.SetCount(static_cast<std::int32_t>(ring.size()) + 1);
        for (std::size_t i = 0; i < ring.size(); ++i) points.At<MeshPoint>(static_cast<std::int32_t>(i)) = ring[i];
        points.SetCount(static_cast<std::int32_t>(ring.size()));
        s.contourPoints.push_back(std::move(points));
        s.contourPointCounts.Append<std::int32_t>(static_cast<std::int32_t>(ring.size()));
    }
    s.bridges.New(sizeof(BridgeRecord));
    s.contourJoined.New(sizeof(std::int32_t));
    s.contourJoined.SetCount(s.contourCount);
}

// A size grid of cells of side h over [0, width] x [0, height], each cell
// taking size(x, y) at its centre.
inline void FillSizeGrid(AMGState& s, double width, double height, double h,
                         const std::function<double(double, double)>& size) {
    s.cellSize = h;
    s.gridColumns = static_cast<std::int32_t>(width / h + 1);
    s.gridRows = static_cast<std::int32_t>(height / h + 1);
    s.outlineWidth = width;
    const std::int32_t cells = (s.gridColumns + 1) * (s.gridRows + 1);
    s.sizeGrid.New(sizeof(double));
    s.gridMask.New(sizeof(std::int32_t));
    s.sizeGrid.SetCount(cells);
    s.gridMask.SetCount(cells);
    for (std::int32_t row = 0; row <= s.gridRows; ++row) {
        for (std::int32_t column = 0; column <= s.gridColumns; ++column) {
            const std::int32_t cell = row * (s.gridColumns + 1) + column;
            s.sizeGrid.At<double>(cell) = size((column + 0.5) * h, (row + 0.5) * h);
            s.gridMask.At<std::int32_t>(cell) = 0;
        }
    }
}

inline void UniformSizeGrid(AMGState& s, double width, double height, double size) {
    FillSizeGrid(s, width, height, size, [size](double, double) { return size; });
}

inline void LoadWells(AMGState& s, const std::vector<MeshPoint>& wells) {
    s.wells.New(sizeof(WellRecord));
    for (const MeshPoint& w : wells) s.wells.Append(WellRecord{w.x, w.y, 0.0});
    s.wellCount = static_cast<std::int32_t>(wells.size());
}

// The domain the state's contour tables and wells describe, in local
// coordinates, for the validity checks: closed contours bound it (the
// first less the others); an open one is no boundary, elements lying on
// both sides of it, and is only counted.
inline triangulationcheck::Domain LocalDomain(const AMGState& s, std::int32_t* openContours = nullptr) {
    triangulationcheck::Domain domain;
    for (std::int32_t c = 0; c < s.contourCount; ++c) {
        std::vector<MeshPoint> ring;
        for (std::int32_t i = 0; i < s.ContourPointCount(c); ++i) ring.push_back(s.ContourPoint(c, i));
        if (!IsClosed(ring)) {
            if (openContours != nullptr) ++*openContours;
            continue;
        }
        const double area = std::fabs(triangulationcheck::SignedArea(ring));
        domain.area += c == 0 ? area : -area;
        domain.edges.push_back(ring);
    }
    for (std::int32_t i = 0; i < s.wellCount; ++i) {
        const WellRecord& w = s.wells.At<WellRecord>(i);
        domain.wells.push_back({w.x, w.y, 0});
    }
    return domain;
}

// A fresh state with the run's first tables, as the driver starts it.
inline void StartRun(AQuendAMG& g, AMGState& s) {
    g.AllocateArrays(s);
    s.triangleCount = 0;
}

// The stages from boundary discretisation to the triangle test, in the
// driver's order, after bridging: 0 or the first stage's code.
struct StateNode {
    double x;
    double y;
    bool free;
};

// A state holding the nodes and, flagged as boundary triangles so that the
// conversion finds their neighbours, the triangles.
inline void LoadState(AMGState& s, const std::vector<StateNode>& nodes, const std::vector<std::vector<std::int32_t>>& triangles) {
    s.nodes.New(sizeof(MeshPoint));
    s.nodeFlags.New(sizeof(std::int32_t));
    s.triangles.New(sizeof(TriangleNodes));
    s.triangleFlags.New(sizeof(std::int32_t));
    s.triangleNeighbours.New(sizeof(TriangleNeighbours));
    s.nodeCount = 0;
    for (const StateNode& n : nodes) {
        s.nodes.Append(MeshPoint{n.x, n.y, 0.0});
        s.nodeFlags.Append<std::int32_t>(n.free ? AMGState::kInteriorNode : 0);
        ++s.nodeCount;
    }
    s.triangleCount = 0;
    for (const auto& t : triangles) {
        TriangleNodes tri;
        std::copy(t.begin(), t.end(), tri.node);
        s.triangles.Append(tri);
        s.triangleFlags.Append<std::int32_t>(AMGState::kBoundaryTriangle);
        s.triangleNeighbours.Append(TriangleNeighbours{});
        ++s.triangleCount;
    }
    s.toReal.SetIdentity();
    s.toLocal.SetIdentity();
}

inline std::int32_t MeshFromBoundary(AQuendAMG& g, AMGState& s) {
    std::int32_t r = g.DiscretiseBoundary(s);
    if (r != 0) return r;
    if ((r = g.AllocateFront(s)) != 0) return r;
    g.ComputeFrontAngles(s);
    const std::int32_t boundaryNodes = s.frontLength;
    r = g.AdvanceFront(s);
    s.frontLength = boundaryNodes;
    if (r != 0) return r;
    if ((r = g.MarkFreeNodes(s)) != 0) return r;
    if ((r = g.JoinBridgeNodes(s)) != 0) return r;
    return g.CheckTriangles(s);
}

inline std::int32_t MeshFromContours(AQuendAMG& g, AMGState& s) {
    const std::int32_t r = g.BridgeHoles(s);
    return r != 0 ? r : MeshFromBoundary(g, s);
}

}  // namespace meshgentest
