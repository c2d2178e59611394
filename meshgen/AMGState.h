// The working state of one mesh generator run: the inputs copied from the
// command's record, the run's parameters and every table the stages read
// and write.  One state belongs to one run and is handed to every stage, so
// that each stage can be tried on a state built by hand and a second run
// never sees what the first left behind.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "geometry/ARealPoint.h"
#include "geometry/AXformMatrix.h"
#include "meshgen/AAMGInput.h"
#include "meshgen/AMGArray.h"
#include "meshgen/ASizeGridWork.h"
#include "meshgen/CornerWalk.h"
#include "meshgen/CrossingContours.h"
#include "meshgen/WellsOnLines.h"

class AContourFamily;
class AFineSizeField;
class AFrontEdgeIndex;
class AJoinedRegionMesh;
class AFrontSlotQueue;
class AProgressDialog;

// A point of the point tables: x, y and a word whose meaning each table
// gives.
struct MeshPoint {
    double x = 0.0;
    double y = 0.0;
    double w = 0.0;
};

// A well: its position and, until the size grid is built, its element
// size; afterwards 0 for "not yet a node", then its node index.
struct WellRecord {
    double x = 0.0;
    double y = 0.0;
    double s = 0.0;
};

// A bridge that joins an inner contour to the boundary, or one side of a
// slit.
struct BridgeRecord {
    // Kinds.
    static constexpr std::int32_t kHoleBridge = 0;
    static constexpr std::int32_t kSlitSide = 1;
    static constexpr std::int32_t kSlitEnd = 2;

    std::int32_t back = 0;       // the boundary segment that runs back
    std::int32_t out = 0;        // the boundary segment that runs out
    std::int32_t firstNode = 0;  // the first node on the back segment (a front slot)
    std::int32_t endNode = 0;    // the node count after the back segment's nodes
    std::int32_t kind = kHoleBridge;
};

// A triangle's neighbours: how many, and their indices.
struct TriangleNeighbours {
    std::int32_t count = 0;
    std::int32_t triangle[3] = {0, 0, 0};
};

struct TriangleNodes {
    std::int32_t node[3] = {0, 0, 0};
};

struct QuadNodes {
    std::int32_t node[4] = {0, 0, 0, 0};
};

struct AMGState {
    // Mesh kinds.
    static constexpr std::int32_t kTriangles = 1;
    static constexpr std::int32_t kQuads = 2;
    // Node flag bits.
    static constexpr std::int32_t kInteriorNode = 1;
    static constexpr std::int32_t kQuadNode = 2;
    static constexpr std::int32_t kUsedNode = 4;
    // Triangle flag bit: an edge on the domain boundary.
    static constexpr std::int32_t kBoundaryTriangle = 16;
    // frontEdgeTriangle: a boundary edge no triangle uses yet, an empty slot.
    static constexpr std::int32_t kUnusedBoundaryEdge = -2;
    static constexpr std::int32_t kEmptySlot = -1;

    // --- Inputs, copied from the record by the entry ---
    AAMGInput input;
    AXformMatrix toLocal;
    AXformMatrix toReal;
    AProgressDialog* progress = nullptr;
    // The top of the bar's current phase: a value beyond it (more triangles
    // than the estimate) shows a full phase rather than none.
    double barMaximum = 0.0;

    // --- Run parameters ---
    std::int32_t meshKind = kTriangles;
    double growth = 1.1;
    double qualityFactor = 1.0;
    double minimalSize = 0.0;
    std::int32_t estimatedElements = 0;
    double originX = 0.0;
    double originY = 0.0;
    std::int32_t quadriClear = 0;
    std::int32_t reactivated = 0;
    // The preference switches the driver reads.
    std::int32_t wellToWell = 0;
    std::int32_t contourToWell = 0;
    std::int32_t contourToContour = 0;
    std::int32_t smallSegments = 0;
    std::int32_t removePoints = 0;

    // Where two geometry contours meet, when the first generator found
    // that it cannot take them.
    crossingcontours::Meeting meeting;
    // Why the mesh the run made is no valid mesh of its domain, when the
    // check before the layer keeps it finds a fault.
    std::string invalidMesh;

    // --- Contour tables ---
    std::int32_t contourCount = 0;
    std::vector<AMGArray> contourPoints;  // MeshPoint, one table per contour
    AMGArray contourPointCounts;          // int32
    AMGArray densities;                   // double
    AMGArray outlinePoints;               // MeshPoint
    std::int32_t outlinePointCount = 0;
    AMGArray contourJoined;  // int32

    // --- Boundary ---
    AMGArray boundaryPoints;  // MeshPoint
    std::int32_t boundaryPointCount = 0;
    AMGArray boundaryFirstNode;  // int32
    AMGArray bridges;            // BridgeRecord
    std::int32_t bridgeCount = 0;

    // --- Wells ---
    AMGArray wells;  // WellRecord
    std::int32_t wellCount = 0;
    // The wells that lie on a drawn line, by their index in the command's
    // list: each is a vertex of its line (inserted where it splits an
    // edge), sets its size as any well, and leaves the table of wells once
    // the size grid is built, since the line's nodes hold it.
    std::vector<wellsonlines::LineWell> lineWells;
    // Per well of the table until they leave it: whether a line holds it,
    // or an earlier well on its spot, whose node is then its node.
    static constexpr std::uint8_t kFreeWell = 0;
    static constexpr std::uint8_t kWellOnLine = 1;
    static constexpr std::uint8_t kWellOnWell = 2;
    std::vector<std::uint8_t> wellHeld;
    // Per well of the table, its index in the command's list of wells.
    std::vector<std::int32_t> wellSource;
    // The wells the front shut inside its triangles, by their index in the
    // command's list, and where the first of them lies (real coordinates).
    std::vector<std::int32_t> lostWells;
    ARealPoint lostWellAt;

    // --- Nodes, front and triangles ---
    AMGArray nodes;  // MeshPoint
    std::int32_t nodeCount = 0;
    AMGArray nodeFlags;  // int32
    AMGArray front;      // int32: node index, -1 for an empty slot
    std::int32_t frontLength = 0;
    std::int32_t frontNodeCount = 0;
    AMGArray frontAngles;        // int32, whole degrees
    AMGArray frontActive;        // int32
    AMGArray frontEdgeTriangle;  // int32
    AMGArray triangles;          // TriangleNodes
    std::int32_t triangleCount = 0;
    AMGArray triangleFlags;       // int32
    AMGArray triangleNeighbours;  // TriangleNeighbours
    AMGArray quads;               // QuadNodes
    std::int32_t quadCount = 0;
    // The number of boundary nodes: the front's length when the advancing
    // front began.
    std::int32_t boundaryNodeCount = 0;
    // Neighbours beyond a triangle's three places, until joining keeps only
    // the triangles that share an edge with it.
    std::unordered_map<std::int32_t, std::vector<std::int32_t>> neighbourOverflow;
    // While bridge nodes are joined: per node the triangles that use it, in
    // rising order (empty when not built).
    std::vector<std::vector<std::int32_t>> nodeTriangles;
    // The front's edges by place, so that a crossing test looks at the
    // edges near the segment only.
    std::shared_ptr<AFrontEdgeIndex> frontIndex;
    // The front's slots by angle, for the choice of the next slot.
    std::shared_ptr<AFrontSlotQueue> slotQueue;
    // While the front advances: the wells of the table by x, so that the
    // wells near a new point are found among a few.
    std::vector<std::int32_t> wellsByX;
    // Tests only: every crossing test walks the whole front, and every
    // choice of slot looks at every slot.
    bool wholeFrontWalk = false;
    // Tests only: the quadrilateral conversion and clean-up find neighbours
    // and quadrilaterals by walking their whole lists.
    bool wholeQuadScans = false;

    // --- Background size grid ---
    double cellSize = 0.0;
    // The most cells the grid may have, 0 for sizegrid::kMaxCells; tests
    // lower it to build a capped grid in little time.
    std::int64_t maxGridCells = 0;
    std::int32_t gridColumns = 0;
    std::int32_t gridRows = 0;
    AMGArray sizeGrid;  // double, (gridColumns + 1) * (gridRows + 1), row-major
    AMGArray gridMask;  // int32: 1 outside the outline
    double outlineWidth = 0.0;
    // The finest density asked for (list C) of an area: the outline's or a
    // closed or open contour's, not a point's (a well's).
    double smallestDensity = 0.0;
    // Sizes below this are finer than the grid's cells hold: their sources
    // refine the cells they reach instead (0: the grid holds every size).
    double fineBelow = 0.0;
    std::shared_ptr<AFineSizeField> fineSizes;
    // The grid's work tables while it is built (ASizeGridWork.h); the
    // lookup is SizeAt (SizeGrid.h).
    ASizeGridWork sizeWork;

    // --- The second generator's regions and joined mesh ---
    // The regions (closed contours in real coordinates) and, per region and
    // boundary edge, 1 for an edge on a contour and 0 for one the region
    // pre-processor added.  Both belong to the entry.
    const AContourFamily* regionFamily = nullptr;
    const std::vector<std::vector<std::int32_t>>* regionEdgeKinds = nullptr;
    std::int32_t regionIndex = 0;
    // Per region: whether its contour table runs the other way round than
    // the region (its edge kinds are then read backwards).
    std::vector<std::int32_t> regionReversed;
    // Per segment of the boundary being meshed: its edge kind.
    std::vector<std::int32_t> boundaryEdgeKinds;
    // The directions of the regions' edges at each of their points, in
    // local coordinates: the boundary walk's narrow corners.
    cornerwalk::CornerDirections cornerDirections;
    // Every region's nodes and triangles during a run, in local
    // coordinates; freed with the result tables.
    std::shared_ptr<AJoinedRegionMesh> joinedMesh;
    // Per triangle of the joined mesh, its region (empty when the mesh is
    // one region's): an edge between two regions' triangles lies along a
    // region's boundary.
    std::vector<std::int32_t> triangleRegions;
    // The inner edges between fixed nodes that lie along drawn lines (a
    // slit, a region's boundary), as pairs of node indices, once the
    // quadrilateral pairing has found them; the layer's clean-ups merge
    // nothing across them.  Without `keptEdgesKnown` every inner edge
    // between fixed nodes counts as one.
    std::vector<std::pair<std::int32_t, std::int32_t>> keptEdges;
    bool keptEdgesKnown = false;

    // Frees every table of the work group: the boundary, front, contour,
    // bridge, well and size-grid tables.
    void FreeWorkArrays();
    // Frees every table of the result group: nodes, triangles, their flags
    // and neighbours, and the quadrilaterals.
    void FreeResultArrays();
    // Whether any table holds storage.
    bool HoldsAnyTable() const;

    // Typed element access.
    MeshPoint& Node(std::int32_t i) const { return nodes.At<MeshPoint>(i); }
    std::int32_t FrontNode(std::int32_t slot) const { return front.At<std::int32_t>(slot); }
    MeshPoint& BoundaryPoint(std::int32_t i) const { return boundaryPoints.At<MeshPoint>(i); }
    BridgeRecord& Bridge(std::int32_t i) const { return bridges.At<BridgeRecord>(i); }
    MeshPoint& ContourPoint(std::int32_t contour, std::int32_t i) const {
        return contourPoints[static_cast<std::size_t>(contour)].At<MeshPoint>(i);
    }
    std::int32_t ContourPointCount(std::int32_t contour) const {
        return contourPointCounts.At<std::int32_t>(contour);
    }
};
