// The region pre-processor of the generator for intersecting domains: the
// outline and the inner contours of a domain, which may cross each other,
// are cut into regions, the faces of the planar arrangement they form.
//
// The pipeline (PrepareRegions) loads the contours as polygons, joins the
// dangling ends of open contours to the closed contours around them, splits
// every polygon wherever it meets another, collects the distinct vertices as
// the nodes of a graph, gives every node its edges sorted by direction,
// traces the faces, cuts regions with holes into hole-free polygons, splits
// pinched regions, settles which source contours hold each region and
// emits the regions as contours.  Every step is a free function over one
// RegionWorkspace passed along; nothing is kept between runs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "geometry/AContour.h"
#include "geometry/APolygon.h"
#include "geometry/ARealPoint.h"

class AContourFamily;

// For region i, the source contours that hold it (a contour may appear more
// than once).
using ARegionContainers = std::vector<std::vector<AContour*>>;
// For region i, one entry per boundary edge in boundary order: 1 for an edge
// on a source contour, 0 for an edge the pre-processor added.
using ARegionEdgeKinds = std::vector<std::vector<std::int32_t>>;

namespace regions {

// Results of PrepareRegions.
inline constexpr std::int32_t kDone = 0;
// A region could not be cut through its holes, or the splitting did not
// settle: the domain cannot be meshed.
inline constexpr std::int32_t kCannotMesh = -2;

// Roles of the source polygons.
inline constexpr std::int32_t kClosedRole = 1;
inline constexpr std::int32_t kOpenRole = 2;

// Flag bits of a graph edge.
inline constexpr std::int32_t kOnContour = 1;
inline constexpr std::int32_t kTraced = 2;

// Two coordinates closer than this on both axes are one point.
inline constexpr double kNear = 1e-6;
// The tolerance of the line comparisons of the splitting.
inline constexpr double kLineTolerance = 1e-6;
// How far from both segments a crossing may lie.
inline constexpr double kOnSegmentTolerance = 1e-12;
// Degrees in a radian.
inline constexpr double kDegreesPerRadian = 57.29577951308232;

// Segment s of a source polygon joins its vertices s and s + 1.
struct SegmentRecord {
    std::int32_t polygon = 0;
    std::int32_t segment = 0;
};

struct GraphEdge {
    std::int32_t target = 0;  // index of the neighbour in graphNodes
    std::int32_t flags = 0;   // kOnContour, kTraced
    double direction = 0.0;   // degrees, 0 up to 360
    // The source contours that hold the side left of the edge.
    std::vector<AContour*> containers;
};

struct GraphNode {
    ARealPoint point;
    // A vertex of a closed contour.
    bool onClosedContour = false;
    // Sorted by direction, no two of exactly equal direction.
    std::vector<GraphEdge> edges;
};

// Hashing of points as compared exactly (0.0 and -0.0 are one point).
struct PointHash {
    std::size_t operator()(const ARealPoint& p) const;
};

// Which faces TraceFaces follows.
enum class FaceKind { kRegions, kOuterFaces };

// The grid and the bookkeeping of the indexed splitting.
struct ASplitIndex;

struct RegionWorkspace {
    RegionWorkspace();
    ~RegionWorkspace();
    RegionWorkspace(const RegionWorkspace&) = delete;
    RegionWorkspace& operator=(const RegionWorkspace&) = delete;

    // The inner contours' polygons in family order, the outline's last.
    std::vector<std::unique_ptr<APolygon>> sourcePolygons;
    // The contour of each source polygon.
    std::vector<AContour*> sourceContours;
    std::vector<std::int32_t> polygonRoles;
    std::vector<SegmentRecord> segmentTable;
    std::vector<ARealPoint> openStartPoint;
    std::vector<ARealPoint> openEndPoint;
    std::vector<std::int32_t> openStartIndex;
    std::vector<std::int32_t> openEndIndex;
    // Ordered by x, then y.
    std::vector<GraphNode> graphNodes;
    std::vector<std::unique_ptr<APolygon>> regionPolygons;
    std::vector<std::unique_ptr<APolygon>> outerFacePolygons;

    // kDone, or kCannotMesh once a step found the domain unmeshable.
    std::int32_t result = kDone;
    // Candidate pairs of the splitting come from a grid of segment boxes;
    // off, every record is visited (the same answers, far slower).
    bool indexedSplitting = true;
    // Only while the splitting runs.
    std::unique_ptr<ASplitIndex> splitIndex;
};

// --- The pipeline ---

// Cuts the domain into regions: the region family receives one closed
// contour per region, the two lists one entry per region.  kDone, or
// kCannotMesh when a region cannot be cut through its holes (the regions
// are emitted all the same), or when a coordinate is not a finite number
// or the splitting does not settle (nothing is emitted).
std::int32_t PrepareRegions(AContour& outline, AContourFamily& scratch, AContourFamily& regionFamily,
                            ARegionContainers& regionContainers, ARegionEdgeKinds& regionEdgeKinds);

// --- Contour splitting ---
void LoadSourcePolygons(RegionWorkspace& w, AContour& outline, AContourFamily& scratch);
void ExtendOpenContours(RegionWorkspace& w);
void BuildSegmentTable(RegionWorkspace& w);
void SplitAtIntersections(RegionWorkspace& w);
// Splits record i's segment S (of polygon p, segment s, taken before the
// call) and record l's segment where they meet: 1 when S was split.
std::int32_t SplitSegmentPair(RegionWorkspace& w, const ARealPoint& sa, const ARealPoint& sb, std::int32_t l,
                              std::int32_t i);
// 1 when the point lies in the segment's closed box; an axis on which both
// ends are equal always passes.
std::int32_t PointInSegmentBox(const ARealPoint& a, const ARealPoint& b, const ARealPoint& p);
void RelocateOpenEnds(RegionWorkspace& w);
void CollectGraphNodes(RegionWorkspace& w);
// The index of the node at exactly this point; -1 when none is.
std::int32_t FindGraphNode(const RegionWorkspace& w, const ARealPoint& p);

// --- Graph, faces and regions ---
// The direction from a to b in degrees, 0 up to 360.
double DirectionDegrees(const ARealPoint& a, const ARealPoint& b);
void BuildGraphEdges(RegionWorkspace& w);
void TraceFaces(RegionWorkspace& w, ARegionContainers& containers, ARegionEdgeKinds& kinds, FaceKind kind);
void AttachHoles(RegionWorkspace& w, ARegionContainers& containers, ARegionEdgeKinds& kinds);
// Cuts the region t[0] through its holes t[1..] into two hole-free
// polygons, appended to regionPolygons with their kinds: false when no
// chain of bridges exists (nothing is appended).
bool CutRegionThroughHoles(RegionWorkspace& w, const std::vector<const APolygon*>& t, ARegionEdgeKinds& kinds);
// Whether the segment between two points crosses or overlaps none of the
// edges a caller tests.
using AVisibleTest = std::function<bool(const ARealPoint&, const ARealPoint&)>;
// The nearest vertex of polygon j of t seen from p, the last one on a tie,
// never vertex `excluded` of t[0] (-1: none excluded); -1 when none is seen.
// Vertices farther than `bound` are not looked at.  squared receives the
// found vertex's squared distance.
std::int32_t NearestVisibleVertex(const std::vector<const APolygon*>& t, const ARealPoint& p, std::int32_t j,
                                  const AVisibleTest& visible, std::int32_t excluded, double bound,
                                  double& squared);
void AddOutlineContainer(RegionWorkspace& w, AContour& outline, ARegionContainers& containers);
void RemoveOuterRegions(RegionWorkspace& w, const AContour& outline, ARegionContainers& containers,
                        ARegionEdgeKinds& kinds);
void SplitPinchedRegions(RegionWorkspace& w, ARegionContainers& containers, ARegionEdgeKinds& kinds);
void AddInnermostContainer(RegionWorkspace& w, AContour& outline, ARegionContainers& containers);
void EmitRegions(RegionWorkspace& w, AContourFamily& regionFamily);
void FreeRegionWorkspace(RegionWorkspace& w);

// A polygon whose last vertex is exactly its first.
bool IsClosedExactly(const APolygon& p);

}  // namespace regions
