// The mesh generator for domains whose contours do not cross: an advancing
// front over a background size grid.  Its entries copy the command's record
// into a fresh state, open the progress dialog and run the stage driver,
// turning its result into the error the user sees.  Every stage is a
// virtual operation on that state, so the second generator can replace
// stages and tests can stand in for them.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "meshgen/AMGState.h"
#include "meshgen/AMeshGeneratorGlue.h"

class AClearanceIndex;
struct ARealPoint;

class APreferences;
class AProgressDialog;

// The switches and weights of the minimal size and the size grid: well to
// well, contour to well, contour to contour, small segments.
struct ASizeTerms {
    std::int32_t wells = 1;
    std::int32_t wellToWell = 0;
    std::int32_t contourToWell = 0;
    std::int32_t contourToContour = 0;
    std::int32_t smallSegments = 0;
    double weights[4] = {0.25, 0.25, 0.6, 1.3};
    // The terms the run's switches in the state turn on.
    static ASizeTerms Of(const AMGState& s) {
        ASizeTerms terms;
        terms.wellToWell = s.wellToWell;
        terms.contourToWell = s.contourToWell;
        terms.contourToContour = s.contourToContour;
        terms.smallSegments = s.smallSegments;
        return terms;
    }
};

class AQuendAMG : public AMeshGeneratorGlue {
public:
    // Results of the driver and the stages.
    static constexpr std::int32_t kDone = 0;
    static constexpr std::int32_t kNoMemory = -1;
    static constexpr std::int32_t kCannotMesh = -2;
    static constexpr std::int32_t kCancelled = -9;
    // The error the entries raise for a failed run, and its messages.
    static constexpr std::int32_t kErrorCode = 2004;
    static constexpr std::int32_t kNoMemoryMessage = 2018;
    static constexpr std::int32_t kCannotMeshMessage = 2019;
    // Contours that meet, which this generator does not take: the code the
    // check gives, and the messages that name the contours and the place.
    static constexpr std::int32_t kContoursMeet = -3;
    static constexpr std::int32_t kContoursMeetMessage = 2024;
    static constexpr std::int32_t kContourCrossesItselfMessage = 2025;
    // A well the front shut inside its triangles, no node of them: the
    // code the check gives, and the message that names the wells (@1) and
    // the place of the first (@3).  @4 holds their indices in the
    // command's list of wells, so that the command can name them.
    static constexpr std::int32_t kWellLost = -4;
    static constexpr std::int32_t kWellLostMessage = 2029;
    // A mesh that the check before the layer keeps it finds no valid mesh
    // of its domain: the code, and the message that gives the fault.
    static constexpr std::int32_t kInvalidMesh = -6;
    static constexpr std::int32_t kInvalidMeshMessage = 2030;
    // Above this many elements the user is asked first.
    static constexpr std::int32_t kConfirmAbove = 2500;
    // Degrees in a radian, as front angles are measured.
    static constexpr double kDegreesPerRadian = 57.29577951308232;
    // Removing nearly collinear vertices never moves the boundary farther
    // than this share of the local size from a vertex it drops: the
    // density there, or the gap to another contour where that is smaller.
    static constexpr double kOutlineDeviationShare = 0.05;

    // --- Entries ---
    void MeshTriangles(const AAMGInput& input) override;
    void MeshQuads(const AAMGInput& input) override;

    // --- The stage driver ---
    // Runs every stage on the state: kDone, or the code that ended it.
    // Every way out leaves no table allocated.
    virtual std::int32_t RunMeshGenerator(AMGState& s, APreferences* prefs, std::int32_t kind);
    // Before any work: kContoursMeet, with the place in s.meeting, when two
    // geometry contours cross, touch or overlap or one crosses itself,
    // which one boundary with bridged holes cannot take; else kDone.
    virtual std::int32_t CheckContoursApart(AMGState& s);
    // Once the front is done: kWellLost, with the wells in s.lostWells,
    // when its triangles cover a well that is no node of theirs; else kDone.
    virtual std::int32_t CheckWellsPlaced(AMGState& s);
    // Sets the bar to the value without forcing a redraw; the abort flag.
    virtual std::int32_t StepMeshProgress(AMGState& s, std::int32_t value);
    // The run's progress dialog; tests stand in for it.
    virtual AProgressDialog* NewProgressDialog(const std::string& title);

    // --- Input preparation and minimal size ---
    virtual std::int32_t ReadGeometryContoursRaw(AMGState& s);
    virtual std::int32_t ReadDensityContours(AMGState& s);
    virtual std::int32_t LoadWells(AMGState& s);
    virtual void FreeContourArrays(AMGState& s);
    virtual void ShiftToLocalOrigin(AMGState& s);
    virtual void ShiftContoursToLocalOrigin(AMGState& s);
    // The smallest element size of the run; negative to end it.
    virtual double ComputeMinimalSize(AMGState& s, const ASizeTerms& terms);
    virtual std::int32_t ReadGeometryContours(AMGState& s);
    virtual std::int32_t RemoveCollinearPoints(AMGState& s);
    virtual std::int32_t CopyOutline(AMGState& s);
    virtual std::int32_t OrientContours(AMGState& s);
    // 1 when contour i runs clockwise (y up), judged at its leftmost vertex.
    virtual std::int32_t IsClockwise(const AMGState& s, std::int32_t i);
    virtual void ReverseContour(AMGState& s, std::int32_t i);
    // 1 when the point (real coordinates) lies on an edge of an open
    // geometry contour.
    virtual std::int32_t IsOnOpenContour(const AMGState& s, const ARealPoint& p);
    // Finds the wells that lie on a line of the geometry contours
    // (lineWells): each becomes a vertex of its line as the contours are
    // read.
    virtual void FindWellsOnLines(AMGState& s);
    // Once the size grid is built: the wells a line or an earlier well
    // holds leave the table of wells, since those nodes are theirs.
    virtual void ReleaseHeldWells(AMGState& s);
    // Whether well i of the table is held by a line or an earlier well: its
    // gap to the contours is no gap (the contours' own clearances measure
    // it), nor its gap to the well that holds it.
    static bool IsWellHeld(const AMGState& s, std::int32_t i);
    // Whether well i of the table lies on the spot of an earlier well.
    static bool IsWellOnWell(const AMGState& s, std::int32_t i);

    // --- Building the layer's mesh, smoothing, the element-count question ---
    virtual std::int32_t BuildTriMesh(AMGState& s);
    virtual std::int32_t BuildQuadMesh(AMGState& s);
    // Starts the bar's phase of the advancing front and asks the user
    // before more than 2500 elements: -1 when declined, else 0.
    virtual std::int32_t ConfirmElementCount(AMGState& s, std::int32_t n, std::int32_t quads);
    virtual void BeginSmoothingPass(AMGState& s, std::int32_t nodes, std::int32_t elements, std::int32_t passes);
    virtual void EndSmoothingPass(AMGState& s);
    // The question's text for n elements.
    static std::string ElementCountQuestion(std::int32_t n);

    // --- Front geometry and distances (AQuendAMGFrontGeometry.cpp) ---
    // Whole degrees from the node of slot a to the node of slot b.
    virtual std::int32_t FrontEdgeAngle(const AMGState& s, std::int32_t a, std::int32_t b);
    // The inner angle of the front at slot a, 0 to 360 whole degrees.
    virtual std::int32_t FrontAngle(const AMGState& s, std::int32_t a);
    virtual void ComputeFrontAngles(AMGState& s);
    virtual std::int32_t SegmentsIntersect(double x1, double y1, double x2, double y2, double x3, double y3,
                                           double x4, double y4);
    virtual std::int32_t IsPointInTriangle(const AMGState& s, double x, double y, double x1, double y1, double x2,
                                           double y2, double x3, double y3);
    virtual std::int32_t SegmentsCross(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                                       double y4);
    // The distance from point d of geometry contour c, at (x, y), to the
    // nearest segment that counts; 1e10 when none does.
    virtual double ContourPointClearance(const AMGState& s, double x, double y, std::int32_t c, std::int32_t d);
    // The same through an index of the segments, for the contour-to-contour
    // terms that ask it of every contour point; only a clearance below the
    // limit is sought, infinity standing for any other.
    virtual double IndexedContourPointClearance(const AMGState& s, const AClearanceIndex& index, double x, double y,
                                                std::int32_t c, std::int32_t d, double limit);
    // The distance from (x, y) to the joined boundary, skipping the point's
    // own segments (index k, -1 for none) and the bridges; -1 when no
    // segment counts.
    virtual double BoundaryDistance(const AMGState& s, double x, double y, std::int32_t k);
    // 0 when the node of slot p lies inside the triangle of slots a, b, c
    // or on its edges, else 1 (also on a corner).
    virtual std::int32_t IsOutsideFrontTriangle(const AMGState& s, std::int32_t a, std::int32_t b, std::int32_t c,
                                                std::int32_t p);
    virtual std::int32_t IsOnBridgedContour(const AMGState& s, std::int32_t slot);
    virtual std::int32_t EstimateElementCount(const AMGState& s);
    // The occupied slot after (step 1) or before (step -1) the slot,
    // wrapping at the ends of the front; the slot itself when no other is
    // occupied.
    virtual std::int32_t NextFrontSlot(const AMGState& s, std::int32_t slot, std::int32_t step);

    // --- Background size grid (AQuendAMGSizeGrid.cpp) ---
    // The direction of outline segment i, degrees from 0 to 360.
    virtual double OutlineSegmentAngle(const AMGState& s, std::int32_t i);
    virtual void FreeSizeSourceWork(AMGState& s);
    // Offers the size v * e at the cell of (x, y) when the cell's size
    // times d exceeds v; a newly stamped cell joins the ring.
    virtual std::int32_t StampSizeSource(AMGState& s, double x, double y, double v, double d, double e);
    virtual std::int32_t BuildSizeGrid(AMGState& s, const ASizeTerms& terms);
    virtual void FreeDensityGridWork(AMGState& s);
    virtual std::int32_t AllocateDensityGrids(AMGState& s);
    virtual void ClearCoverage(AMGState& s);
    virtual std::int32_t ComputeSegmentDirections(AMGState& s);
    virtual std::int32_t TurnsAtSegmentEnd(const AMGState& s, std::int32_t k);
    virtual void CountColumnCrossing(AMGState& s, double x, double y);
    virtual void CountRowCrossing(AMGState& s, double x, double y);
    virtual void CrossColumnLine(AMGState& s, double x, std::int32_t k);
    virtual void CrossRowLine(AMGState& s, double y, std::int32_t k);
    virtual void CountScanLineCrossings(AMGState& s);
    virtual void CoverOpenContour(AMGState& s);
    virtual void CoverClosedContour(AMGState& s);
    virtual void InvertCoverage(AMGState& s, double x);
    virtual double RecordPreviousDensity(AMGState& s);
    virtual void TraceOutlineCells(AMGState& s);
    virtual void MaskOutsideCells(AMGState& s);
    virtual void LowerSizeToCoverage(AMGState& s);
    virtual void RaiseSizeInside(AMGState& s, double x);
    virtual void FillUnreachedCells(AMGState& s);
    // Spreads the ring one cell outward at the level: 1 when a cell joined.
    virtual std::int32_t ExpandCoverageRing(AMGState& s, double level);
    virtual std::int32_t GradeCoverage(AMGState& s, double from, double target);
    virtual std::int32_t CollectCoverageBoundary(AMGState& s);
    virtual std::int32_t RasteriseDensityContour(AMGState& s, std::int32_t k);
    virtual void ShiftDensityContours(AMGState& s);
    virtual std::int32_t RasteriseDensityContours(AMGState& s);
    // Lowers every unmasked cell that exceeds one growth step from a
    // 4-neighbour, so that sizes never jump between neighbours.
    virtual std::int32_t LimitSizeJumps(AMGState& s);
    virtual std::int32_t BuildDensityGrid(AMGState& s);

    // --- Tables ---
    virtual void FreeWorkArrays(AMGState& s);
    virtual void FreeResultArrays(AMGState& s);
    // Resets the counts and origin and makes the first tables.
    virtual std::int32_t AllocateArrays(AMGState& s);

    // --- Hole bridging and boundary discretisation (AQuendAMGBridging.cpp,
    // AQuendAMGBoundary.cpp) ---
    // Splices every inner contour into one boundary polygon through the
    // shortest acceptable bridge: 0, -1, -2 (a contour cannot be reached)
    // or -9.
    virtual std::int32_t BridgeHoles(AMGState& s);
    // The shortest acceptable bridge to a contour not yet joined: contour c
    // (-1 when none), boundary point b, vertex v, and whether the contour is
    // open.  The contour found is marked joined.
    virtual void FindBridge(AMGState& s, std::int32_t& c, std::int32_t& b, std::int32_t& v, std::int32_t& open);
    // 1 when the segment from boundary point b to vertex v of contour c
    // crosses no boundary segment and no contour not yet joined.
    virtual std::int32_t BridgeIsClear(AMGState& s, std::int32_t b, std::int32_t v, std::int32_t c);
    // 1 when a bridge joins boundary segment k and point b at a bridge end.
    virtual std::int32_t IsBridgeNeighbourSegment(const AMGState& s, std::int32_t k, std::int32_t b);
    // 1 when more than two bridges end at the place of boundary point b.
    virtual std::int32_t IsCrowdedBridgeEnd(const AMGState& s, std::int32_t b);
    // 1 when a bridge from vertex v of contour c arrives at boundary point b
    // from inside the domain.
    virtual std::int32_t BridgeLeavesInward(const AMGState& s, std::int32_t b, std::int32_t v, std::int32_t c);
    // 1 when the bridge from boundary point b arrives at the inner vertex v
    // of the open contour c between its next and its previous vertex.
    virtual std::int32_t BridgeArrivesInward(const AMGState& s, std::int32_t c, std::int32_t v, std::int32_t b);
    // 1 when boundary segment k runs back along a bridge: the record's out
    // segment and the record's index (the last such record).
    virtual std::int32_t IsBridgeSegment(const AMGState& s, std::int32_t k, std::int32_t& out, std::int32_t& record);
    // Places the boundary nodes at the size grid's sizes: 0 or -1.
    virtual std::int32_t DiscretiseBoundary(AMGState& s);

    // --- Advancing front (AQuendAMGFront.cpp) ---
    virtual std::int32_t AllocateFront(AMGState& s);
    virtual std::int32_t AdvanceFront(AMGState& s);
    // Recomputes the front angles of the two slots and makes both active.
    virtual void RefreshFrontAngles(AMGState& s, std::int32_t a, std::int32_t b);
    virtual double FrontEdgeLength(const AMGState& s, std::int32_t a, std::int32_t b);
    // Opens an empty slot directly before the slot (which may move): 1, or
    // 0 when a table cannot grow.
    virtual std::int32_t InsertFrontSlot(AMGState& s, std::int32_t& slot);
    virtual void SetFrontEdgeTriangle(AMGState& s, std::int32_t slot);
    // A triangle of the nodes of three slots: 0, or -1.
    virtual std::int32_t AddTriangle(AMGState& s, std::int32_t a, std::int32_t b, std::int32_t c);
    virtual void AddTriangleNeighbours(AMGState& s, std::int32_t t, std::int32_t u);
    // 1 when the segment a-b (mode 1: slots, 2: nodes) crosses no front
    // edge, crossings at bridges excused in mode 1.
    virtual std::int32_t EdgeClearsFront(AMGState& s, std::int32_t a, std::int32_t b, std::int32_t mode);
    // 1 when the crossing of edge a-b with edge c-d (nodes) is only the
    // meeting of a bridge's two sides.
    virtual std::int32_t IsBridgeCrossing(const AMGState& s, std::int32_t a, std::int32_t b, std::int32_t c,
                                          std::int32_t d);
    virtual std::int32_t AreBoundaryNeighbours(const AMGState& s, std::int32_t m, std::int32_t n);
    virtual std::int32_t PlaceNewPoint(AMGState& s, std::int32_t& slot, double size, std::int32_t& added);
    virtual std::int32_t AddFrontNode(AMGState& s, std::int32_t& slot);
    virtual std::int32_t CloseFrontTriangle(AMGState& s, std::int32_t slot);
    virtual std::int32_t SplitBoundaryChord(AMGState& s, std::int32_t p, std::int32_t k, std::int32_t n);

    // --- Joining, node flags and the triangle test (AQuendAMGJoining.cpp) ---
    virtual std::int32_t MarkFreeNodes(AMGState& s);
    virtual void MergeNodes(AMGState& s, std::int32_t keep, std::int32_t drop);
    virtual void MergeIfCoincident(AMGState& s, std::int32_t a, std::int32_t b);
    virtual std::int32_t JoinBridgeNodes(AMGState& s);
    virtual std::int32_t ConvertToQuads(AMGState& s);
    virtual std::int32_t CheckTriangles(AMGState& s);
    virtual std::int32_t MarkUsedNodes(AMGState& s);

protected:
    // The run's kind, switches, growth and quality factor from the
    // preferences; no triangle yet.
    static void ReadRunSettings(AMGState& s, const APreferences& prefs, std::int32_t kind);
    // Raises the error of a run's result, naming what the state found.
    [[noreturn]] static void RaiseResult(const AMGState& s, std::int32_t result);
    // How a message names contour i of list A: its name in quotes, or what
    // it is.
    static std::string ContourLabel(const AMGState& s, std::int32_t i);
    // A table to make and the size of its elements.
    struct ATableSpec {
        AMGArray* table;
        std::int32_t size;
    };
    // Makes every table (capacity 500): kDone, or kNoMemory when any fails.
    static std::int32_t NewTables(std::initializer_list<ATableSpec> tables);
    // The entries' common frame: kind 1 triangles, 2 quadrilaterals.
    void Mesh(const AAMGInput& input, std::int32_t kind);
    static void CopyInput(AMGState& s, const AAMGInput& input);
    // The run on a state that holds its input, inside the progress dialog
    // and an error frame; a result that is not kDone is raised.
    void RunInFrame(AMGState& s, std::int32_t kind);
    // The build phase of the bar (15 per cent): the nodes and twice the
    // elements.
    void BeginBuildPhase(AMGState& s, std::int32_t nodes, std::int32_t elements);
    // A phase of the bar from 0 to the maximum, with its share (per cent).
    static void SetBarPhase(AMGState& s, double maximum, double share);
    // The layer's mesh from the triangles or the quadrilaterals
    // (AQuendAMGBuild.cpp): kDone, kCancelled on a break, kCannotMesh for an
    // element on a node no element uses; an error passes on.  Unless it is
    // kDone the layer is left as it was.
    std::int32_t BuildLayerMesh(AMGState& s, bool quads);
    // Raises the error of a driver result that is not kDone.
    [[noreturn]] static void RaiseResult(std::int32_t result);
};

// The second generator, for domains whose contours may cross
// (AQuendMWAMG.h).
class AQuendMWAMG;

// The one instance of each generator.
AQuendAMG& TheQuendAMG();
AQuendMWAMG& TheQuendMWAMG();
