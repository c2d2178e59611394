// The second generator's entries and stage driver, and the stages it
// replaces: regions instead of one bridged boundary, a boundary stepped
// from each segment's lexicographically smaller end so that two regions
// place the same nodes on the segment they share, and the joined mesh.
#include "meshgen/AQuendMWAMG.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "document/layers/APreferences.h"
#include "framework/AProgressDialog.h"
#include "framework/base/AScopeGuard.h"
#include "geometry/AContourFamily.h"
#include "geometry/Predicates.h"
#include "infolayers/AGraphicContour.h"
#include "kit/core/err.h"
#include "meshgen/AClearanceIndex.h"
#include "meshgen/AJoinedRegionMesh.h"
#include "meshgen/APlainStages.h"
#include "meshgen/ASegmentGrid.h"
#include "meshgen/ClearanceRule.h"
#include "meshgen/ContourTables.h"
#include "meshgen/CrossingContours.h"
#include "meshgen/CornerWalk.h"
#include "meshgen/FrontGeometry.h"
#include "meshgen/RegionPreprocessor.h"
#include "meshgen/SizeGrid.h"
#include "meshgen/WellsOnLines.h"

// Meshes a domain with triangles or quadrilaterals, one closed region at a time, and joins the
// pieces. MeshRegions decides whether the plain stages suffice; otherwise it prepares the regions,
// drops those without density and splits their edges at wells. RunMeshGenerator then works on one
// shared AMGState: minimal size, density grid, size grid, then boundary, front and joining for
// each region in turn. The contour tables hold first the regions, then the density contours, then
// the regions again, so a stage must run while its own contours are loaded. Counters and node
// tables restart with each region, while the joined mesh accumulates.
AQuendMWAMG& TheQuendMWAMG() {
    static AQuendMWAMG generator;
    return generator;
}

namespace {

// The minimal size before any term lowers it.
constexpr double kNoSize = 1e19;
// Farther than any clearance, squared.
constexpr double kFarSquared = 1e20;
// Nodes on a boundary closer than this share of the cell side, or of the
// size there where that is smaller, to the node placed before them are not
// placed.
constexpr double kCloseShare = 0.001;
// The join tolerance per unit of the region's first boundary edge.
constexpr double kJoinShare = 0.00005;
// A short segment counts above this share of the smaller side of the
// regions' enlarged box.
constexpr double kShortestSegmentShare = 1e-6;
// The box around the regions is widened by this share on every side.
constexpr double kBoxMargin = 0.01;

// A family over contours it does not own: the pre-processor reads the
// inner geometry contours through it without their being stamped or
// changed.
class ABorrowedContours : public AContourFamily {
public:
    // Keeps the bare pointer, so the contour must outlive this family.
    void Borrow(AContour* contour) { contours_.push_back(contour); }
    int ContourCount() const override { return static_cast<int>(contours_.size()); }
    // The index must lie in 0 to ContourCount() - 1; it is not checked.
    AContour* GetContour(int i) const override { return contours_[static_cast<std::size_t>(i)]; }
    AContour* MemberAt(int i) const override { return GetContour(i); }

private:
    std::vector<AContour*> contours_;
};

// Starts inside out, with each minimum above its maximum, so that the first widened point sets all
// four sides. Until then Empty() holds.
struct Box {
    double minX = 1e19;
    double minY = 1e19;
    double maxX = -1e19;
    double maxY = -1e19;
    void Widen(double x, double y) {
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    }
    // The comparisons are strict, so a box around a single point, with zero width and height, does
    // not count as empty.
    bool Empty() const { return maxX < minX || maxY < minY; }
};

// The regions' box in the generator's coordinates.
Box RegionBox(const AMGState& s) {
    Box box;
    if (s.regionFamily == nullptr) return box;
    for (int r = 0; r < s.regionFamily->ContourCount(); ++r) {
        // Vertices are mapped before they widen the box. Boxing first and mapping the corners
        // afterwards would give a different box if the mapping turns.
        for (const ARealPoint& v : s.regionFamily->GetContour(r)->GetPolygon().Vertices()) {
            const ARealPoint p = s.toLocal.MapPoint(v);
            box.Widen(p.x, p.y);
        }
    }
    // Regions without a vertex would leave the inverted box, whose width comes out near -2e19; a
    // zero box gives zero widths instead.
    if (box.Empty()) box = Box{0.0, 0.0, 0.0, 0.0};
    return box;
}

// Whether the point lies inside the closed contour table or on its edge.
bool InsideOrOn(const AMGState& s, std::int32_t c, double x, double y) {
    // The table repeats its first point at the end, so n points make n - 1 edges. The loop counts,
    // by parity, the edges that a ray toward larger x crosses.
    const std::int32_t n = s.ContourPointCount(c);
    bool inside = false;
    for (std::int32_t i = 0; i + 1 < n; ++i) {
        const MeshPoint& a = s.ContourPoint(c, i);
        const MeshPoint& b = s.ContourPoint(c, i + 1);
        // Tested before the parity, which would put points on an edge inside or outside depending
        // on the side they lie on. The comparison is exact: a point a rounding error away is left
        // to the parity.
        if (frontgeometry::NearestPointOnSegment(x, y, a.x, a.y, b.x, b.y).squaredDistance == 0.0) return true;
        // One end must lie above y and the other at or below it, so a vertex at the ray's height
        // is not counted twice, and a horizontal edge is skipped before the division by b.y - a.y.
        // For the square from (0,0) to (2,2) and the point (1,1), the edge at x = 2 flips the
        // parity and the edge at x = 0 does not, so the point is inside.
        if ((a.y > y) != (b.y > y) && x < a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y)) inside = !inside;
    }
    return inside;
}


// Whether the domain needs regions at all: not when every inner contour is
// a hole (closed, carrying no density) or a slit (open), inside the outline
// and apart from every other contour, so that nothing crosses.  Such a
// domain is the first generator's: one boundary with its holes bridged,
// and none of the regions' extra edges and corners.
bool NeedsRegions(const AAMGInput& input) {
    // Contour 0 is the outline; the contours from 1 on are the inner ones. The caller has already
    // ruled out an empty block.
    const AGraphicContourPtrBlock& contours = *input.geometryContours;
    const APolygon& outline = contours[0]->GetPolygon();
    // Compares pointers, not shapes: a density contour with the same points but another object
    // does not match.
    const auto carriesDensity = [&input](const AGraphicContour* contour) {
        if (input.densityContours == nullptr) return false;
        for (const AGraphicContour* other : *input.densityContours) {
            if (other == contour) return true;
        }
        return false;
    };
    std::vector<const APolygon*> polygons{&outline};
    std::vector<const APolygon*> holes;
    for (std::int32_t i = 1; i < contours.Count(); ++i) {
        const APolygon& polygon = contours[i]->GetPolygon();
        // A contour of fewer than two vertices has no edge and takes no part in the decision.
        // MeshRegions leaves such contours out of the regions too.
        if (polygon.VertexCount() < 2) continue;
        const bool closed = polygon.GetVertex(0) == polygon.GetVertex(polygon.VertexCount() - 1);
        if (closed && carriesDensity(contours[i])) return true;
        // Testing the first vertex is enough, because the crossing search at the end rejects
        // contours that meet the outline: one that starts inside and never meets it stays inside.
        // Any answer but kInside asks for regions.
        if (outline.ClassifyPoint(polygon.GetVertex(0)) != APolygon::kInside) return true;
        polygons.push_back(&polygon);
        if (closed) holes.push_back(&polygon);
    }
    // With no inner contour left the outline goes to the plain stages at once, without a search
    // for crossings.
    if (polygons.size() == 1) return false;
    // Nothing inside a hole.
    for (std::size_t i = 1; i < polygons.size(); ++i) {
        // Again a single vertex stands for the whole contour, on the strength of the crossing
        // search below. The hole is skipped when it is compared with itself, since its own vertex
        // does not lie outside it.
        for (const APolygon* hole : holes) {
            if (hole != polygons[i] && hole->ClassifyPoint(polygons[i]->GetVertex(0)) != APolygon::kOutside) return true;
        }
    }
    // No contour meets another, not even at a point, and none crosses
    // itself.
    return crossingcontours::Find(polygons).Found();
}

// The directions of every region's edges at their points, both ways, from
// the regions in the contour tables.
void GatherCornerDirections(AMGState& s) {
    s.cornerDirections.Clear();
    for (std::int32_t region = 0; region < s.contourCount; ++region) {
        const std::int32_t n = s.ContourPointCount(region);
        for (std::int32_t i = 0; i + 1 < n; ++i) {
            const MeshPoint& p = s.ContourPoint(region, i);
            const MeshPoint& q = s.ContourPoint(region, i + 1);
            // Both ends get the edge, each with the direction leading away from it. A point shared
            // by several regions so collects the edges of all of them, and the narrowest angle
            // found there is the same whichever region is being stepped. Different angles would
            // give the two sides of a shared segment different stations.
            s.cornerDirections.Add(p.x, p.y, q.x, q.y);
            s.cornerDirections.Add(q.x, q.y, p.x, p.y);
        }
    }
}

}  // namespace

// ---------------------------------------------------------------- entries

void AQuendMWAMG::MeshTriangles(const AAMGInput& input) { MeshRegions(input, AMGState::kTriangles); }

void AQuendMWAMG::MeshQuads(const AAMGInput& input) { MeshRegions(input, AMGState::kQuads); }

// Chooses between the plain stages and the regions, then prepares what the run borrows. Missing or
// empty geometry, a failed preparation or an empty set of regions is raised as an error instead of
// being returned.
void AQuendMWAMG::MeshRegions(const AAMGInput& input, std::int32_t kind) {
    if (input.geometryContours == nullptr || input.geometryContours->Count() == 0) RaiseResult(kCannotMesh);
    if (!NeedsRegions(input)) {
        // Nothing crosses: the first generator's stages, with this
        // generator's progress, question and smoothing.
        APlainStages plain(*this);
        plain.Mesh(input, kind);
        return;
    }
    AContour& outline = *(*input.geometryContours)[0];
    ABorrowedContours scratch;
    // Starts at 1 because the outline is passed to PrepareRegions separately.
    for (std::int32_t i = 1; i < input.geometryContours->Count(); ++i) {
        AGraphicContour* contour = (*input.geometryContours)[i];
        if (contour->GetPolygon().VertexCount() > 1) scratch.Borrow(contour);
    }
    // The three containers run in parallel: entry r of containers and of edgeKinds belongs to
    // region r. Whatever removes or reorders regions has to do the same to the other two.
    AContourFamily regionFamily;
    ARegionContainers containers;
    ARegionEdgeKinds edgeKinds;
    const std::int32_t prepared = PrepareRegions(outline, scratch, regionFamily, containers, edgeKinds);
    if (prepared != kDone) RaiseResult(prepared);

    // Only regions whose every holder carries a density are meshed.
    const auto carriesDensity = [&input](const AContour* holder) {
        if (input.densityContours == nullptr) return false;
        for (const AGraphicContour* contour : *input.densityContours) {
            if (static_cast<const AContour*>(contour) == holder) return true;
        }
        return false;
    };
    // Goes backwards because a removal shifts the later indices alone: after region 2 is removed,
    // regions 1 and 0 still stand where the loop looks for them.
    for (int r = regionFamily.ContourCount() - 1; r >= 0; --r) {
        const auto& holders = containers[static_cast<std::size_t>(r)];
        // A region held by the outline and an inner contour needs both among the density contours.
        // Without density contours, a region with any holder is dropped; a region with no holders
        // at all passes, since all_of is true for an empty range.
        if (std::all_of(holders.begin(), holders.end(), carriesDensity)) continue;
        AContour* region = regionFamily.GetContour(r);
        // The region is taken out of the family first and then deleted here, so that the family is
        // not left with a dangling pointer.
        regionFamily.RemoveContour(region, false);
        delete region;
        containers.erase(containers.begin() + r);
        edgeKinds.erase(edgeKinds.begin() + r);
    }
    if (regionFamily.ContourCount() == 0) RaiseResult(kCannotMesh);
    // Comes after the filter, while regions and kinds match index for index, and before the state
    // takes its pointers to them.
    if (input.wellPositions != nullptr) InsertWellsIntoRegions(*input.wellPositions, regionFamily, edgeKinds);

    AMGState s;
    CopyInput(s, input);
    // The state borrows these local objects, so its region pointers are good only until this
    // method returns. The run has to finish inside RunInFrame.
    s.regionFamily = &regionFamily;
    s.regionEdgeKinds = &edgeKinds;
    RunInFrame(s, kind);
}

void AQuendMWAMG::InsertWellsIntoRegions(const ARealPointBlock& wells, AContourFamily& regionFamily,
                                         ARegionEdgeKinds& edgeKinds) {
    // Makes the wells that lie on a region's edges into vertices of that region and keeps one edge
    // kind per edge. Regions are handled one by one, so a well on an edge shared by two regions is
    // put into both.
    const std::vector<ARealPoint> places(wells.begin(), wells.end());
    for (int r = 0; r < regionFamily.ContourCount(); ++r) {
        AContour* region = regionFamily.GetContour(r);
        const APolygon& polygon = region->GetPolygon();
        // The search sees one polygon alone, which is why the split below asks for polygon 0
        // whatever r is.
        const std::vector<wellsonlines::LineWell> on = wellsonlines::Find({&polygon}, places);
        if (on.empty()) continue;
        std::vector<std::int32_t> sourceEdge;
        const APolygon split = wellsonlines::WithWells(polygon, on, 0, &sourceEdge);
        // An equal count means that the wells found sit on existing vertices, so neither the
        // polygon nor its kinds change.
        if (split.VertexCount() == polygon.VertexCount()) continue;
        if (static_cast<std::size_t>(r) < edgeKinds.size()) {
            // A copy on purpose: splitKinds refers to the same vector and is cleared next, which
            // would lose the old kinds.
            const std::vector<std::int32_t> kinds = edgeKinds[static_cast<std::size_t>(r)];
            std::vector<std::int32_t>& splitKinds = edgeKinds[static_cast<std::size_t>(r)];
            splitKinds.clear();
            for (int k = 0; k + 1 < split.VertexCount(); ++k) {
                const auto edge = static_cast<std::size_t>(sourceEdge[static_cast<std::size_t>(k)]);
                // Each part of a split edge inherits the kind of the edge it came from. With kinds
                // 1, 0, 1, 1 and a well inside edge 1, the source edges are 0, 1, 1, 2, 3 and the
                // new kinds 1, 0, 0, 1, 1. An edge without a recorded kind gets 1, the kind of an
                // edge that was not added.
                splitKinds.push_back(edge < kinds.size() ? kinds[edge] : 1);
            }
        }
        // Done last because polygon refers to the region's own polygon, which this call replaces.
        region->SetPolygon(split);
    }
}

// Searches all regions together, unlike InsertWellsIntoRegions, and records the result for the
// run. The list is cleared first, so a run without regions or wells does not keep the previous
// run's entries.
void AQuendMWAMG::FindWellsOnLines(AMGState& s) {
    s.lineWells.clear();
    if (s.regionFamily == nullptr || s.input.wellPositions == nullptr) return;
    std::vector<const APolygon*> regions;
    for (int r = 0; r < s.regionFamily->ContourCount(); ++r) regions.push_back(&s.regionFamily->GetContour(r)->GetPolygon());
    const ARealPointBlock& positions = *s.input.wellPositions;
    s.lineWells = wellsonlines::Find(regions, std::vector<ARealPoint>(positions.begin(), positions.end()));
}

std::int32_t AQuendMWAMG::PrepareRegions(AContour& outline, AContourFamily& scratch, AContourFamily& regionFamily,
                                         ARegionContainers& containers, ARegionEdgeKinds& edgeKinds) {
    return regions::PrepareRegions(outline, scratch, regionFamily, containers, edgeKinds);
}

// ---------------------------------------------------------------- driver

std::int32_t AQuendMWAMG::RunMeshGenerator(AMGState& s, APreferences* prefs, std::int32_t kind) {
    // Whatever the way out, a raised error included, no table and no
    // joined mesh outlive the run.
    AScopeGuard freeTables([this, &s] {
        FreeWorkArrays(s);
        FreeResultArrays(s);
    });
    // Clears whatever an earlier use of the state may have left. The guard above does the same on
    // the way out, so both calls must bear being repeated on tables already freed.
    FreeWorkArrays(s);
    FreeResultArrays(s);
    s.meshKind = kind;
    if (prefs == nullptr || s.regionFamily == nullptr) return kNoMemory;
    ReadRunSettings(s, *prefs, kind);
    FindWellsOnLines(s);
    const ASizeTerms terms = ASizeTerms::Of(s);
    // Region contours are never thinned.
    s.removePoints = 0;
    try {
        // A fresh joined mesh for each run; AppendRegionMesh adds to it region by region and
        // LoadJoinedMesh reads it back at the end.
        s.joinedMesh = std::make_shared<AJoinedRegionMesh>();
    } catch (const std::bad_alloc&) {
        return kNoMemory;
    }
    s.triangleCount = 0;
    // A nonzero answer from the progress step means that the user has cancelled. The stages
    // between these checks report cancelling through their own result codes.
    const auto cancelled = [this, &s] { return StepMeshProgress(s, s.triangleCount) != 0; };
    const auto end = [this, &s](std::int32_t code) { return FreeArraysAndReturn(s, code); };
    std::int32_t r = kDone;

    if (cancelled()) return end(kCancelled);
    // The first load of the regions. It also sets the local origin, which the shifts below
    // subtract, and gives ComputeMinimalSize its contours.
    if ((r = ReadRegions(s)) != kDone) return end(r);
    if ((r = LoadWells(s)) != kDone) return end(r);
    // A negative value is a result code carried in the double, such as kCancelled; real sizes are
    // positive. It has to be sorted out before the value is stored as a size.
    const double minimal = ComputeMinimalSize(s, terms);
    if (minimal < 0.0) return end(static_cast<std::int32_t>(minimal));
    s.minimalSize = minimal;

    // The size grid over the regions' box from the density contours, read
    // and moved to the local origin first.
    FreeContourArrays(s);
    // Needs s.minimalSize, from which the cell size is derived, so it cannot move above the
    // minimal size stage. The density contours go into the same tables that held the regions.
    if ((r = ReadRegionDensityContours(s)) != kDone) return end(r);
    ShiftContoursToLocalOrigin(s);
    // The wells are shifted once, while contours are shifted after each reading because they are
    // read afresh in unshifted coordinates. A second call would move the wells away from the
    // regions.
    ShiftWellsToLocalOrigin(s);
    if ((r = BuildDensityGrid(s)) != kDone) return end(r);
    if (cancelled()) return end(kCancelled);
    // Drops the density contours and their densities, so the density grid must be complete by now.
    FreeContourArrays(s);
    // The second load finds the same box and therefore the same origin as the first, so the wells
    // shifted above still match. These tables then stay in place for the whole region loop.
    if ((r = ReadRegions(s)) != kDone) return end(r);
    ShiftContoursToLocalOrigin(s);
    if ((r = BuildSizeGrid(s, terms)) != kDone) return end(r);
    if (cancelled()) return end(kCancelled);
    // ComputeMinimalSize tells held wells from the others, so they are released only after the
    // sizes have been settled.
    ReleaseHeldWells(s);

    std::int32_t estimate = EstimateElementCount(s);
    // A quadrilateral takes the place of two triangles, so an estimate of 1000 triangles becomes
    // 500 elements.
    if (kind == AMGState::kQuads) estimate /= 2;
    s.estimatedElements = estimate;
    if (ConfirmElementCount(s, estimate, kind == AMGState::kQuads ? 1 : 0) != 0) return end(kCancelled);
    if ((r = AllocateArrays(s)) != kDone) return end(r);
    // Has to follow the shift to the local origin: DiscretiseBoundary looks corners up by the
    // shifted coordinates of the boundary points.
    GatherCornerDirections(s);

    for (std::int32_t region = 0; region < s.contourCount; ++region) {
        // The node, triangle and front tables are reused, so their counters go back to zero for
        // each region. What the previous region produced is already in the joined mesh.
        s.regionIndex = region;
        s.frontNodeCount = 0;
        s.nodeCount = 0;
        s.triangleCount = 0;
        s.frontLength = 0;
        s.reactivated = 0;
        s.neighbourOverflow.clear();
        s.nodeTriangles.clear();
        // Overwrites the wells' size field, so it cannot come before the sizes have been read from
        // it.
        ResetWellsForRegion(s, region);
        if (cancelled()) return end(kCancelled);
        // The order from here is fixed: the boundary's points and edge kinds, then its nodes, then
        // the front over those nodes and its angles.
        if ((r = LoadRegionBoundary(s, region)) != kDone) return end(r);
        if ((r = DiscretiseBoundary(s)) != kDone) return end(r);
        if (AllocateFront(s) != kDone) return end(kNoMemory);
        if (cancelled()) return end(kCancelled);
        ComputeFrontAngles(s);
        if (cancelled()) return end(kCancelled);
        // The count of boundary nodes is kept over the advance and put back afterwards.
        // MarkFreeNodes and AppendRegionMesh take the nodes below s.frontLength as boundary nodes
        // and would misjudge them by any other value.
        const std::int32_t boundaryNodes = s.frontLength;
        r = AdvanceFront(s);
        s.frontLength = boundaryNodes;
        // A region the front cannot fill is no mesh with a hole in it.
        if (r != kDone) return end(r);
        if ((r = CheckWellsPlaced(s)) != kDone) return end(r);
        if (cancelled()) return end(kCancelled);
        // Comes before AppendRegionMesh, which reads the node flags to decide which joined nodes
        // are fixed.
        if ((r = MarkFreeNodes(s)) != kDone) return end(r);
        if (kind == AMGState::kTriangles && (r = CheckTriangles(s)) != kDone) return end(r);
        if ((r = AppendRegionMesh(s)) != kDone) return end(r);
    }

    // From here on the tables hold the joined mesh instead of the last region, so quadrilaterals
    // are made from the triangles of all regions at once.
    if ((r = LoadJoinedMesh(s)) != kDone) return end(r);
    if (kind == AMGState::kQuads && (r = ConvertToQuads(s)) != kDone) return end(r);
    // The work tables go before the final mesh is built, the result tables only after it.
    FreeWorkArrays(s);
    if ((r = MarkUsedNodes(s)) != kDone) return end(r);
    if ((r = kind == AMGState::kQuads ? BuildQuadMesh(s) : BuildTriMesh(s)) != kDone) return end(r);
    FreeResultArrays(s);
    return kDone;
}

// Lets the driver free the tables and leave in one expression; the code passes through unchanged.
std::int32_t AQuendMWAMG::FreeArraysAndReturn(AMGState& s, std::int32_t code) {
    FreeWorkArrays(s);
    FreeResultArrays(s);
    return code;
}

// ---------------------------------------------------------------- regions and input

std::int32_t AQuendMWAMG::ReadRegions(AMGState& s) {
    if (s.regionFamily == nullptr || contourtables::NewContourTables(s) != 0) return kNoMemory;
    const int regions = s.regionFamily->ContourCount();
    for (int r = 0; r < regions; ++r) {
        if (contourtables::AppendContour(s, s.regionFamily->GetContour(r)->GetPolygon()) != 0) return kNoMemory;
    }
    // Set before OrientRegions, which loops over this count.
    s.contourCount = regions;
    const Box box = RegionBox(s);
    s.outlineWidth = box.maxX - box.minX;
    // The origin lies one hundredth of the box's size outside its lower left corner. For a box
    // from x = 100 to 300 it is 98, so shifted x runs from 2 to 202 and stays positive.
    s.originX = box.minX - kBoxMargin * (box.maxX - box.minX);
    s.originY = box.minY - kBoxMargin * (box.maxY - box.minY);
    // Comes after the tables are filled, because it turns the points in them and leaves the
    // polygons in the family as they are.
    OrientRegions(s);
    return kDone;
}

std::int32_t AQuendMWAMG::ReadRegionDensityContours(AMGState& s) {
    if (contourtables::ReadDensityTables(s) != 0) return kNoMemory;
    const Box box = RegionBox(s);
    // Widened on both sides to match the origin's margin: a box 200 wide gets a grid 204 wide,
    // which holds shifted coordinates from 2 to 202.
    const double width = (1.0 + 2.0 * kBoxMargin) * (box.maxX - box.minX);
    const double height = (1.0 + 2.0 * kBoxMargin) * (box.maxY - box.minY);
    // Asks for cells three times the raster size that goes with the minimal size, subject to the
    // cap. The rows and columns below are counted from the resulting cell, so the three values
    // change together.
    s.cellSize = sizegrid::CappedCellSize(width, height, sizegrid::RasterSize(s, s.minimalSize) * 3.0, sizegrid::CellCap(s));
    s.gridColumns = static_cast<std::int32_t>(sizegrid::LineCount(width, s.cellSize));
    s.gridRows = static_cast<std::int32_t>(sizegrid::LineCount(height, s.cellSize));
    return kDone;
}

// ---------------------------------------------------------------- the size grid's variants

std::int32_t AQuendMWAMG::BuildDensityGrid(AMGState& s) {
    // The density contours, their densities, the grid's cells and the
    // local origin are set already; the density list stays.
    s.sizeGrid.Dispose();
    s.gridMask.Dispose();
    // Each exit below goes through here, which releases the rasteriser's work tables on success
    // and on failure alike.
    const auto end = [this, &s](std::int32_t result) {
        FreeDensityGridWork(s);
        return result;
    };
    if (*s.sizeWork.directions.New(sizeof(std::int32_t)) == nullptr) return end(kNoMemory);
    if (StepMeshProgress(s, 0) != 0) return end(kCancelled);
    if (s.contourCount == 0 || !s.densities.IsAllocated()) return end(kNoMemory);
    if (StepMeshProgress(s, 20) != 0) return end(kCancelled);
    if (AllocateDensityGrids(s) != kDone) return end(kNoMemory);
    if (StepMeshProgress(s, 30) != 0) return end(kCancelled);
    std::int32_t r = RasteriseDensityContours(s);
    // Jumps are limited only on a raster that was completed; a failure or a cancel keeps its own
    // code and skips this step.
    if (r == kDone) r = LimitSizeJumps(s);
    if (r != kDone) return end(r);
    if (StepMeshProgress(s, 80) != 0) return end(kCancelled);
    return end(kDone);
}

std::int32_t AQuendMWAMG::RasteriseDensityContours(AMGState& s) {
    // The contours were moved to the local origin as they were read.
    if (!s.sizeWork.coverage.IsAllocated()) return kNoMemory;
    for (std::int32_t k = 0; k < s.contourCount; ++k) {
        const std::int32_t r = RasteriseDensityContour(s, k);
        // Cancelling keeps its code so that the driver can tell it from a failure. Any other
        // result but kDone is reported as kNoMemory.
        if (r == kCancelled) return r;
        if (r != kDone) return kNoMemory;
    }
    return kDone;
}

void AQuendMWAMG::CountScanLineCrossings(AMGState& s) {
    // The vertical scan lines alone: a closed contour's cells inside are
    // found by the column parity, and the row walk adds nothing.
    const double h = s.cellSize;
    const std::int32_t segments = s.ContourPointCount(s.sizeWork.contour) - 1;
    for (std::int32_t k = 0; k < segments; ++k) {
        const MeshPoint& a = s.ContourPoint(s.sizeWork.contour, k);
        const MeshPoint& b = s.ContourPoint(s.sizeWork.contour, k + 1);
        const double lo = std::min(a.x, b.x);
        const double hi = std::max(a.x, b.x);
        const double first = std::max(std::floor(lo / h - 0.5) - 1.0, 0.0);
        const double last = std::min(std::ceil(hi / h - 0.5) + 1.0, static_cast<double>(s.gridColumns - 1));
        // The counter stays a double, so a contour far outside the grid causes no out-of-range
        // conversion to an integer here.
        for (double i = first; i <= last; ++i) CrossColumnLine(s, (i + 0.5) * h, k);
    }
    // Crossings below the grid were piled into row 0; only their parity
    // matters there.
    const CellBox& box = s.sizeWork.box;
    // The test on box.j0 sits in the loop condition: a contour whose box does not reach row 0
    // skips the loop altogether.
    for (std::int32_t i = box.i0; i <= box.i1 && box.j0 == 0; ++i) {
        if (s.sizeWork.columnTouched.At<std::int32_t>(i) != 0) continue;
        double& cell = s.sizeWork.coverage.At<double>(sizegrid::CellIndex(s, i, 0));
        // A cell packs two counts into one number: row crossings as multiples of kRowCrossing and
        // column crossings as the remainder. The inner fmod takes out the column count, the outer
        // one its parity.
        if (std::fmod(std::fmod(cell, sizegrid::kRowCrossing), 2.0) == 0.0) {
            // An even pile cancels out, so the column part is cleared and the row part kept. With
            // 4 column crossings the cell falls to its multiple of kRowCrossing; with 3 it is left
            // alone.
            cell = std::floor(cell / sizegrid::kRowCrossing) * sizegrid::kRowCrossing;
        }
    }
}

void AQuendMWAMG::FreeDensityGridWork(AMGState& s) { s.sizeWork.Free(); }

// Also drops the densities, which belong to the contours being freed. Callers that still need them
// must finish first.
void AQuendMWAMG::FreeContourArrays(AMGState& s) {
    AQuendAMG::FreeContourArrays(s);
    s.densities.Dispose();
}

void AQuendMWAMG::ShiftWellsToLocalOrigin(AMGState& s) {
    for (std::int32_t i = 0; i < s.wellCount; ++i) {
        WellRecord& w = s.wells.At<WellRecord>(i);
        w.x -= s.originX;
        w.y -= s.originY;
    }
}

// Leaves each region clockwise in the tables and remembers which ones were turned. Edge kinds are
// stored in the polygons' order, so LoadRegionBoundary needs that record to match them to the
// edges.
void AQuendMWAMG::OrientRegions(AMGState& s) {
    s.regionReversed.assign(static_cast<std::size_t>(s.contourCount), 0);
    for (std::int32_t c = 0; c < s.contourCount; ++c) {
        if (IsClockwise(s, c) != 0) continue;
        ReverseContour(s, c);
        s.regionReversed[static_cast<std::size_t>(c)] = 1;
    }
}

std::int32_t AQuendMWAMG::LoadRegionBoundary(AMGState& s, std::int32_t region) {
    const std::int32_t n = s.ContourPointCount(region);
    if (!s.boundaryPoints.IsAllocated() && *s.boundaryPoints.New(sizeof(MeshPoint)) == nullptr) return kNoMemory;
    // The table is kept from region to region and only resized, so a region never sees points left
    // over from a larger one.
    if (s.boundaryPoints.SetCount(n) != 0) return kNoMemory;
    for (std::int32_t i = 0; i < n; ++i) {
        const MeshPoint& p = s.ContourPoint(region, i);
        s.BoundaryPoint(i) = MeshPoint{p.x, p.y, 0.0};
    }
    s.boundaryPointCount = n;
    // The kinds in the table's order: backwards when the table was turned.
    const std::vector<std::int32_t>* kinds =
        s.regionEdgeKinds != nullptr && static_cast<std::size_t>(region) < s.regionEdgeKinds->size()
            ? &(*s.regionEdgeKinds)[static_cast<std::size_t>(region)]
            : nullptr;
    const bool reversed = static_cast<std::size_t>(region) < s.regionReversed.size() &&
                          s.regionReversed[static_cast<std::size_t>(region)] != 0;
    const std::int32_t segments = std::max(n - 1, 0);
    // Edges without a recorded kind count as 1. DiscretiseBoundary treats 0 as an edge added by
    // the pre-processor.
    s.boundaryEdgeKinds.assign(static_cast<std::size_t>(segments), 1);
    for (std::int32_t i = 0; kinds != nullptr && i < segments; ++i) {
        // Turning the points A B C D A gives A D C B A, whose first edge, AD, was the last one
        // before. With 4 segments, i = 0 therefore reads kind 3 and i = 3 reads kind 0.
        const std::int32_t k = reversed ? segments - 1 - i : i;
        if (static_cast<std::size_t>(k) < kinds->size()) {
            s.boundaryEdgeKinds[static_cast<std::size_t>(i)] = (*kinds)[static_cast<std::size_t>(k)];
        }
    }
    return kDone;
}

void AQuendMWAMG::ResetWellsForRegion(AMGState& s, std::int32_t region) {
    for (std::int32_t i = 0; i < s.wellCount; ++i) {
        WellRecord& w = s.wells.At<WellRecord>(i);
        // The field s changes its meaning here. Until now it held the well's size; for the
        // region's run, 0 marks a well inside or on the edge and -1 one outside. MarkFreeNodes
        // later reads a positive value as the number of the well's node.
        w.s = InsideOrOn(s, region, w.x, w.y) ? 0.0 : -1.0;
    }
}

// ---------------------------------------------------------------- minimal size and clearances

double AQuendMWAMG::ContourPointClearance(const AMGState& s, double x, double y, std::int32_t c, std::int32_t d) {
    // With d >= 0 the point is point d of contour c and the rule picks the segments that count;
    // the segments meeting at d would otherwise give a distance of zero. With d < 0 the segments
    // all count. If nothing counts, the result is the root of 1e20, which is 1e10.
    double best = kFarSquared;
    const std::int32_t count = s.ContourPointCount(c);
    if (d >= 0) {
        const ClearanceRule rule(s, x, y, c, d);
        for (std::int32_t j = 0; j + 1 < count; ++j) {
            const MeshPoint& a = s.ContourPoint(c, j);
            const MeshPoint& b = s.ContourPoint(c, j + 1);
            const frontgeometry::NearestOnSegment near = frontgeometry::NearestPointOnSegment(x, y, a.x, a.y, b.x, b.y);
            // The distance is compared first, so the rule is asked only about segments that would
            // improve the result.
            if (near.squaredDistance < best && rule.Counts(c, j, near)) best = near.squaredDistance;
        }
    } else {
        for (std::int32_t j = 0; j + 1 < count; ++j) {
            const MeshPoint& a = s.ContourPoint(c, j);
            const MeshPoint& b = s.ContourPoint(c, j + 1);
            best = std::min(best, frontgeometry::NearestPointOnSegment(x, y, a.x, a.y, b.x, b.y).squaredDistance);
        }
    }
    return std::sqrt(best);
}

double AQuendMWAMG::IndexedContourPointClearance(const AMGState&, const AClearanceIndex& index, double x, double y,
                                                 std::int32_t c, std::int32_t d, double limit) {
    // The limit lets the caller say which clearances are still of interest. Infinity stands for no
    // clearance, so a caller taking the smallest value ignores it without a special case.
    const double distance = index.OwnClearance(x, y, c, d, limit);
    // A point that touches its own region elsewhere sets no size.
    return distance > 0.0 ? distance : std::numeric_limits<double>::infinity();
}

double AQuendMWAMG::BoundaryDistance(const AMGState& s, double x, double y, std::int32_t k) {
    // A contour number of 0 or more is the base's case. A negative one asks for the distance to
    // the nearest region.
    if (k >= 0) return AQuendAMG::BoundaryDistance(s, x, y, k);
    double best = kNoSize;
    for (std::int32_t c = 0; c < s.contourCount; ++c) {
        const double distance = ContourPointClearance(s, x, y, c, -1);
        // Regions at distance zero are passed over, so a point on one region's edge gets its
        // distance to the nearest other region. If no region lies at a positive distance, the
        // answer is -1.
        if (distance > 0.0 && distance < best) best = distance;
    }
    return best < kNoSize ? best : -1.0;
}

double AQuendMWAMG::ComputeMinimalSize(AMGState& s, const ASizeTerms& terms) {
    const auto cancelled = [this, &s] { return StepMeshProgress(s, s.triangleCount) != 0; };
    const double q = s.qualityFactor;
    // The four weights in order: between wells, from contour to well, from contour to contour, and
    // for the length of a short segment.
    const auto& [a, b, c, e] = terms.weights;
    double m = kNoSize;
    // Takes positive values alone, so coincident points or a well without a size cannot pull the
    // minimal size to zero. A NaN fails both comparisons and is ignored too.
    const auto lower = [&m](double t) {
        if (t > 0.0 && t < m) m = t;
    };
    // The code travels back as a double, and the driver recognises it by its being negative.
    if (cancelled()) return kCancelled;
    // At this stage s still holds the well's own size; ResetWellsForRegion reuses the field later.
    for (std::int32_t i = 0; terms.wells != 0 && i < s.wellCount; ++i) lower(s.wells.At<WellRecord>(i).s);
    if (cancelled()) return kCancelled;
    for (std::int32_t i = 0; terms.wellToWell != 0 && i < s.wellCount; ++i) {
        if (IsWellOnWell(s, i)) continue;
        const WellRecord& w1 = s.wells.At<WellRecord>(i);
        // Starts at i + 1 because the distance is symmetric, so each pair is weighed once.
        for (std::int32_t j = i + 1; j < s.wellCount; ++j) {
            if (IsWellOnWell(s, j)) continue;
            const WellRecord& w2 = s.wells.At<WellRecord>(j);
            // Two wells 30 apart, with a = 0.5 and q = 3, propose a size of 5.
            lower(a * std::hypot(w2.x - w1.x, w2.y - w1.y) / q);
        }
    }
    if (cancelled()) return kCancelled;
    for (std::int32_t i = 0; terms.contourToWell != 0 && i < s.wellCount; ++i) {
        if (IsWellHeld(s, i)) continue;
        const WellRecord& w = s.wells.At<WellRecord>(i);
        // The well is no point of the contour, so -1 is passed and all segments are measured.
        for (std::int32_t k = 0; k < s.contourCount; ++k) lower(b * ContourPointClearance(s, w.x, w.y, k, -1) / q);
    }
    std::optional<AClearanceIndex> index;
    // Built from the regions now in the contour tables, and only when the term is wanted. It must
    // not be used after those tables are freed.
    if (terms.contourToContour != 0) index.emplace(s);
    for (std::int32_t k = 0; terms.contourToContour != 0 && k < s.contourCount; ++k) {
        if (cancelled()) return kCancelled;
        for (std::int32_t d = 0; d < s.ContourPointCount(k); ++d) {
            // The limit passed below solves c * clearance / q < m for the clearance. With m = 4, q
            // = 2 and c = 0.5 it is 16, and a clearance of 16 gives exactly 4, which lowers
            // nothing. As m falls the limit shrinks, so later points need a narrower search.
            const MeshPoint& p = s.ContourPoint(k, d);
            // Only a clearance that lowers the size is sought.
            const double clearance = index->OwnClearance(p.x, p.y, k, d, m * q / c);
            // Values from 1e10 up stand for no clearance, infinity among them, and set no size.
            if (clearance < 1e10) lower(c * clearance / q);
        }
    }
    const Box box = RegionBox(s);
    // Keeps a nearly degenerate segment from setting the size of the whole mesh. For regions 1000
    // by 500 the threshold is 0.00051, and it is compared with the weighted length, not the bare
    // one.
    const double shortest = kShortestSegmentShare * (1.0 + 2.0 * kBoxMargin) *
                            std::min(box.maxX - box.minX, box.maxY - box.minY);
    for (std::int32_t k = 0; terms.smallSegments != 0 && k < s.contourCount; ++k) {
        for (std::int32_t j = 0; j + 1 < s.ContourPointCount(k); ++j) {
            const MeshPoint& p = s.ContourPoint(k, j);
            const MeshPoint& r = s.ContourPoint(k, j + 1);
            const double t = e * std::hypot(r.x - p.x, r.y - p.y);
            if (t > shortest) lower(t);
        }
    }
    // If no term applied, this is still the starting value of 1e19.
    return m;
}

// ---------------------------------------------------------------- tables, boundary, front

std::int32_t AQuendMWAMG::AllocateArrays(AMGState& s) {
    // No counter and no origin is reset: the run keeps them.
    return NewTables({{&s.boundaryPoints, sizeof(MeshPoint)},
                      {&s.outlinePoints, sizeof(MeshPoint)},
                      {&s.front, sizeof(std::int32_t)},
                      {&s.frontEdgeTriangle, sizeof(std::int32_t)},
                      {&s.nodes, sizeof(MeshPoint)},
                      {&s.frontActive, sizeof(std::int32_t)},
                      {&s.triangles, sizeof(TriangleNodes)},
                      {&s.triangleFlags, sizeof(std::int32_t)},
                      {&s.triangleNeighbours, sizeof(TriangleNeighbours)},
                      {&s.nodeFlags, sizeof(std::int32_t)}});
}

std::int32_t AQuendMWAMG::DiscretiseBoundary(AMGState& s) {
    if (!s.front.IsAllocated() && *s.front.New(sizeof(std::int32_t)) == nullptr) return kNoMemory;
    if (!s.nodes.IsAllocated() && *s.nodes.New(sizeof(MeshPoint)) == nullptr) return kNoMemory;
    if (!s.nodeFlags.IsAllocated() && *s.nodeFlags.New(sizeof(std::int32_t)) == nullptr) return kNoMemory;
    // Two regions place the same nodes on a shared segment because its stations depend on the
    // segment's ends, the size grid and the corner directions alone, none of which changes between
    // regions.
    const double h = s.cellSize;
    // Grows the three tables before it writes or counts anything, so a failure leaves the counters
    // unchanged. The front gets one slot more than it has nodes.
    const auto place = [&s](double x, double y, std::int32_t flags) {
        if (s.front.SetCount(s.frontNodeCount + 2) != 0 || s.nodes.SetCount(s.nodeCount + 1) != 0 ||
            s.nodeFlags.SetCount(s.nodeCount + 1) != 0) {
            return kNoMemory;
        }
        s.Node(s.nodeCount) = MeshPoint{x, y, 0.0};
        s.nodeFlags.At<std::int32_t>(s.nodeCount) = flags;
        // Both counters start at zero for a region and grow together here, so front slot i holds
        // node i and the boundary nodes are numbered from 0 to frontLength - 1. MarkFreeNodes and
        // AppendRegionMesh rely on this.
        s.front.At<std::int32_t>(s.frontNodeCount) = s.nodeCount;
        ++s.nodeCount;
        ++s.frontNodeCount;
        return kDone;
    };
    std::vector<double> steps;
    std::vector<double> walk;
    for (std::int32_t i = 0; i + 1 < s.boundaryPointCount; ++i) {
        const MeshPoint& p = s.BoundaryPoint(i);
        const MeshPoint& q = s.BoundaryPoint(i + 1);
        // Stepped from the smaller end in x, then y, so that the region on
        // the other side places the same points.
        const bool reversed = p.x > q.x || (p.x == q.x && p.y >= q.y);
        // For a segment from (10, 0) to (4, 0), from is (4, 0) and to is (10, 0). The stations are
        // worked out in that direction and read backwards when the nodes are placed.
        const MeshPoint& from = reversed ? q : p;
        const MeshPoint& to = reversed ? p : q;
        const double length = std::hypot(to.x - from.x, to.y - from.y);
        // Repeated points give no segment and would make the division by length below fail.
        // Written as a negation so that a NaN length is skipped as well.
        if (!(length > 0.0)) continue;
        const auto at = [&](double t) {
            return MeshPoint{from.x + t * (to.x - from.x) / length, from.y + t * (to.y - from.y) / length, 0.0};
        };
        // Next to a narrow corner at either end the corner sets the
        // stations (cornerwalk::CornerStations), and the walk steps between
        // them; without room for that, only the first station at each end
        // is kept, or none.  Quadrilaterals pair the triangles of a wedge
        // on their own terms, so their runs walk in equal steps.
        const bool corners = s.meshKind == AMGState::kTriangles;
        // The head stations are distances from `from` and the tail stations distances from `to`,
        // each list growing away from its own corner.
        std::vector<double> head =
            corners ? cornerwalk::CornerStations(SizeAt(s, from.x, from.y),
                                                 s.cornerDirections.NarrowestAngle(from.x, from.y, to.x, to.y))
                    : std::vector<double>{};
        std::vector<double> tail =
            corners ? cornerwalk::CornerStations(SizeAt(s, to.x, to.y),
                                                 s.cornerDirections.NarrowestAngle(to.x, to.y, from.x, from.y))
                    : std::vector<double>{};
        // Tests whether the stretch between the two farthest corner stations is long enough for
        // the walk. With a length of 100, head stations 5 and 12 and tail stations 4 and 10, it
        // runs from 12 to 90, and these 78 are compared with kLeastRoom times 4, the shorter first
        // station.
        const auto roomy = [&] {
            if (head.empty() && tail.empty()) return true;
            const double begin = head.empty() ? 0.0 : head.back();
            const double finish = length - (tail.empty() ? 0.0 : tail.back());
            const double first = std::min(head.empty() ? length : head.front(), tail.empty() ? length : tail.front());
            return finish - begin >= cornerwalk::kLeastRoom * first;
        };
        // The test is made again after the lists are cut, since begin and finish move outward: in
        // the same example to 5 and 96.
        if (!roomy()) {
            while (head.size() > 1) head.pop_back();
            while (tail.size() > 1) tail.pop_back();
        }
        if (!roomy()) {
            head.clear();
            tail.clear();
        }
        const double begin = head.empty() ? 0.0 : head.back();
        const double finish = length - (tail.empty() ? 0.0 : tail.back());
        walk.clear();
        // Each step is as long as the size at the point it leaves, so the last one lands on finish
        // or beyond it.
        for (double t = begin; t < finish;) {
            const MeshPoint point = at(t);
            const double size = SizeAt(s, point.x, point.y);
            // A size that would never carry the walk to the end.
            if (!(size > 0.0)) return kNoMemory;
            t += size;
            walk.push_back(t);
        }
        // Stations from `from`: its corner's, the walk's scaled to end on
        // `finish`, then the other corner's.
        steps.assign(1, 0.0);
        steps.insert(steps.end(), head.begin(), head.end());
        // Shrinks the walk so that its overshoot is spread over all its steps. From 0 to 10 with a
        // size of 4 the walk gives 4, 8 and 12; the scale of 10/12 moves the first two to about
        // 3.33 and 6.67, and the third is replaced by finish itself, free of rounding.
        const double scale = (finish - begin) / (walk.back() - begin);
        for (std::size_t w = 0; w + 1 < walk.size(); ++w) steps.push_back(begin + (walk[w] - begin) * scale);
        steps.push_back(finish);
        // The farthest tail station is already there as finish, so the loop starts with the next
        // one in. With a length of 100 and tail stations 4 and 10, finish is 90, and 96 and then
        // 100 follow.
        for (std::size_t k = tail.size(); k-- > 1;) steps.push_back(length - tail[k - 1]);
        if (!tail.empty()) steps.push_back(length);
        const auto m = static_cast<std::int32_t>(steps.size()) - 1;
        // Kind 0 marks an added edge. Its first point, at j = 0, stays fixed all the same, because
        // it is a corner shared with other edges.
        const bool added = i < static_cast<std::int32_t>(s.boundaryEdgeKinds.size()) &&
                           s.boundaryEdgeKinds[static_cast<std::size_t>(i)] == 0;
        for (std::int32_t j = 0; j < m; ++j) {
            // Point i first, then toward point i + 1, which the next
            // segment places.
            const std::int32_t k = reversed ? m - j : j;
            // The ends are taken from the table itself and not computed, so segments that meet
            // share exactly the same coordinates. When reversed, k runs from m down to 1, which
            // puts `to`, the table's point i, first.
            const MeshPoint point = k == 0 ? from : k == m ? to : at(steps[static_cast<std::size_t>(k)]);
            // A point on the node before (where segments meet) is that
            // node; nearness is judged against the size there, so that
            // the nodes a tiny well's size packs near it all stay, its own
            // vertex among them.
            if (s.nodeCount > 0) {
                const MeshPoint& before = s.Node(s.nodeCount - 1);
                // With cells of 10 and a size of 2 at the point, nodes closer than 0.002 to the
                // one before are dropped.
                const double close = kCloseShare * std::min(h, SizeAt(s, point.x, point.y));
                if (std::hypot(point.x - before.x, point.y - before.y) < close) continue;
            }
            // On an edge the pre-processor added, only the nodes inside it
            // are free.
            const std::int32_t flags = added && j != 0 ? AMGState::kInteriorNode : 0;
            if (place(point.x, point.y, flags) != kDone) return kNoMemory;
        }
    }
    // Fixes the number of boundary nodes for the region; the front starts out with exactly these.
    s.frontLength = s.frontNodeCount;
    if (!s.frontActive.IsAllocated() && *s.frontActive.New(sizeof(std::int32_t)) == nullptr) return kNoMemory;
    if (!s.frontAngles.IsAllocated() && *s.frontAngles.New(sizeof(std::int32_t)) == nullptr) return kNoMemory;
    if (s.frontActive.SetCount(s.frontLength) != 0 || s.frontAngles.SetCount(s.frontLength + 1) != 0) {
        return kNoMemory;
    }
    // The whole boundary takes part in the front at the start.
    for (std::int32_t slot = 0; slot < s.frontLength; ++slot) s.frontActive.At<std::int32_t>(slot) = 1;
    return kDone;
}

std::int32_t AQuendMWAMG::IsBridgeCrossing(const AMGState&, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {
    // A region has no bridges: every crossing counts.
    return 0;
}

// Records the newest triangle, so the triangle count must already include it when this is called.
void AQuendMWAMG::SetFrontEdgeTriangle(AMGState& s, std::int32_t slot) {
    s.frontEdgeTriangle.At<std::int32_t>(slot) = s.triangleCount - 1;
}

// Any two nodes pass as neighbours here, whatever the arguments.
std::int32_t AQuendMWAMG::AreBoundaryNeighbours(const AMGState&, std::int32_t, std::int32_t) { return 1; }

std::int32_t AQuendMWAMG::MarkFreeNodes(AMGState& s) {
    if (!s.nodeFlags.IsAllocated() && *s.nodeFlags.New(sizeof(std::int32_t)) == nullptr) return kNoMemory;
    if (s.nodeFlags.SetCount(s.nodeCount + 1) != 0) return kNoMemory;
    // Leaves the flags of the boundary nodes as DiscretiseBoundary set them, since some of those
    // are free as well. Nodes from frontLength on were made by the front.
    for (std::int32_t i = s.frontLength; i < s.nodeCount; ++i) s.nodeFlags.At<std::int32_t>(i) = AMGState::kInteriorNode;
    for (std::int32_t i = 0; i < s.wellCount; ++i) {
        const double node = s.wells.At<WellRecord>(i).s;
        // Here s is a node number: 0 and -1, the values set before the region's run, name no node
        // and are passed over. Clearing the flag keeps the node at a well from counting as free.
        // The upper bound guards the table access.
        if (node > 0.0 && node < s.nodeCount) {
            s.nodeFlags.At<std::int32_t>(static_cast<std::int32_t>(node)) &= ~AMGState::kInteriorNode;
        }
    }
    return kDone;
}

// ---------------------------------------------------------------- the joined mesh

std::int32_t AQuendMWAMG::AppendRegionMesh(AMGState& s) {
    if (s.joinedMesh == nullptr) return kNoMemory;
    AJoinedRegionMesh& joined = *s.joinedMesh;
    // Two nodes count as one within a tolerance scaled to the region's first boundary edge. For an
    // edge from (0, 0) to (3, 4) it is 0.00005 * 7 = 0.00035. With fewer than two nodes it stays
    // zero.
    double tolerance = 0.0;
    if (s.nodeCount > 1) {
        const MeshPoint& n0 = s.Node(0);
        const MeshPoint& n1 = s.Node(1);
        tolerance = kJoinShare * (std::fabs(n1.y - n0.y) + std::fabs(n1.x - n0.x));
    }
    try {
        // The boundary nodes an earlier region placed; the region's own
        // nodes enter with its triangles, so they are no candidates.
        std::vector<std::int32_t> chosen(static_cast<std::size_t>(s.nodeCount), AJoinedRegionMesh::kNoNode);
        // The lookups are finished before the region adds any node, so two nodes of the same
        // region are not merged with each other through this search.
        for (std::int32_t i = 0; i < s.frontLength && i < s.nodeCount; ++i) {
            const MeshPoint& p = s.Node(i);
            const std::int32_t found = joined.NearestNode(p.x, p.y, tolerance, tolerance);
            chosen[static_cast<std::size_t>(i)] = found;
            // Fixing works one way: a node free in an earlier region becomes fixed if this region
            // holds it fixed, and a free node here does not release a fixed one.
            if (found != AJoinedRegionMesh::kNoNode && (s.nodeFlags.At<std::int32_t>(i) & AMGState::kInteriorNode) == 0) {
                joined.Fix(found);
            }
        }
        for (std::int32_t t = 0; t < s.triangleCount; ++t) {
            std::int32_t corners[3];
            for (std::int32_t k = 0; k < 3; ++k) {
                const std::int32_t i = s.triangles.At<TriangleNodes>(t).node[k];
                // A reference into chosen, so the first triangle to use a node adds it and records
                // its joined number for the triangles after it. Nodes that no triangle uses do not
                // enter the joined mesh.
                std::int32_t& node = chosen[static_cast<std::size_t>(i)];
                if (node == AJoinedRegionMesh::kNoNode) {
                    const MeshPoint& p = s.Node(i);
                    node = joined.AddNode(p.x, p.y, (s.nodeFlags.At<std::int32_t>(i) & AMGState::kInteriorNode) == 0);
                }
                corners[k] = node;
            }
            joined.AddTriangle(corners[0], corners[1], corners[2], s.regionIndex);
        }
    } catch (const std::bad_alloc&) {
        return kNoMemory;
    }
    return kDone;
}

// Replaces the last region's contents of the tables with the whole joined mesh, so it can run only
// after the last region has been appended.
std::int32_t AQuendMWAMG::LoadJoinedMesh(AMGState& s) {
    if (s.joinedMesh == nullptr) return kNoMemory;
    const AJoinedRegionMesh& joined = *s.joinedMesh;
    s.nodeCount = joined.NodeCount();
    s.triangleCount = joined.TriangleCount();
    // Joined nodes are not ordered with the boundary first, so from now on the flags alone tell
    // which nodes are fixed.
    s.frontLength = 0;
    for (AMGArray* table : {&s.nodes, &s.nodeFlags}) {
        if (table->SetCount(s.nodeCount + 1) != 0) return kNoMemory;
    }
    for (AMGArray* table : {&s.triangles, &s.triangleNeighbours, &s.triangleFlags}) {
        if (table->SetCount(s.triangleCount + 1) != 0) return kNoMemory;
    }
    // Neighbour entries left from the last region use that region's own triangle numbers, which
    // mean nothing in the joined mesh.
    s.neighbourOverflow.clear();
    try {
        s.triangleRegions.assign(static_cast<std::size_t>(s.triangleCount), 0);
    } catch (const std::bad_alloc&) {
        return kNoMemory;
    }
    for (std::int32_t i = 0; i < s.nodeCount; ++i) {
        const AJoinedRegionMesh::Node& node = joined.NodeAt(i);
        s.Node(i) = MeshPoint{node.x, node.y, 0.0};
        // Turns the joined node's fixed mark back into the flag form that MarkFreeNodes uses: no
        // flag for a fixed node, kInteriorNode for a free one.
        s.nodeFlags.At<std::int32_t>(i) = node.fixed ? 0 : AMGState::kInteriorNode;
    }
    for (std::int32_t t = 0; t < s.triangleCount; ++t) {
        const AJoinedRegionMesh::Triangle& triangle = joined.TriangleAt(t);
        s.triangles.At<TriangleNodes>(t) = TriangleNodes{{triangle.node[0], triangle.node[1], triangle.node[2]}};
        // Neighbours start out empty for the same reason; none are carried over from the regions.
        s.triangleNeighbours.At<TriangleNeighbours>(t) = TriangleNeighbours{};
        s.triangleFlags.At<std::int32_t>(t) = AMGState::kBoundaryTriangle;
        // Keeps the region each triangle came from, as passed to AddTriangle, since the joined
        // numbering no longer shows it.
        s.triangleRegions[static_cast<std::size_t>(t)] = triangle.region;
    }
    return kDone;
}
