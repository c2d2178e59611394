// Smooth contour lines of node values over a triangulation, after ACM TOMS
// Algorithm 626 (Preusser 1984, TRICP) with the derivative estimation of
// Algorithm 526 (Akima 1978).
//
// On each triangle the value is Akima's C1 quintic, built from the three node
// values and first and second partial derivatives estimated at the nodes.
// Contour points are roots of quintics along lines: on the sides, where the
// roots of the successive derivatives bracket those of the quintic, and
// inside, where a predictor-corrector walk follows the contour from one side
// root to another.  Each piece is reported through an AContourPieceCollector;
// the driver then joins the pieces of neighbouring triangles.
//
// Calling style of the routines below the driver: every argument by
// reference, integers 32-bit signed, reals doubles, arrays indexed from 1
// (index 1 is the first element the caller stores); failures are result
// codes or marks in the arrays.  Their working state lives in an object per
// call, so calls never share it.
#pragma once

#include <cstdint>

#include "framework/base/ABlock.h"
#include "geometry/ARealPoint.h"

class AContourPieceCollector;
struct AHullSlivers;
class XProgress;
class XValueFilter;

// Results of ComputeAlgorithm626Contours.
enum : std::int32_t {
    kSmoothContoursDone = 0,
    // Memory could not be had, or the step is not a positive number or
    // gives more levels than a 32-bit count; nothing is appended.
    kSmoothContoursFailed = 1,
    // No node passes the filter; the result holds the empty level lists.
    kSmoothContoursNoNode = -1,
    // With the algorithm's own triangulation, which takes one node at each
    // place, nodes at one place hold different values
    // (LastRepeatedContourNodes names them); the result holds the empty
    // level lists.
    kSmoothContoursRepeatedNodes = 2,
};

// Where the last run of ComputeAlgorithm626Contours with its own
// triangulation found nodes at one place holding different values: the
// first such place (in the order of the accepted nodes), two of its values,
// and how many places hold such nodes; `places` is 0 when none did.
struct ARepeatedContourNodes {
    ARealPoint at;
    double first = 0, second = 0;
    std::int32_t places = 0;
};
const ARepeatedContourNodes& LastRepeatedContourNodes();

// Closest nodes per node used for the derivatives.
inline constexpr std::int32_t kClosestNodesPerNode = 4;

// Contours the topology stored in ContourSourceTopology (values with
// selector 1) at the levels min, min + step, ... while below max (the overlay
// passes max + 1e-6 step), appending one new APtrBlock of polylines
// (ARealPointBlock) per level to the result, which the caller owns.  With
// the flag set the layer's triangles are used (those with a node the filter
// rejects left out, clockwise ones turned); otherwise the accepted nodes
// are triangulated anew, nodes at one place with one value taken as one
// (the triangulation takes each place once; where their values differ, the
// run stops with kSmoothContoursRepeatedNodes).  The derivatives come from quadratic fits
// (EstimatePartialDerivativesByQuadraticFits), not from the published
// planes through three nodes: those reproduce planes only, and the smooth
// lines were no closer to the true ones than straight lines; so no
// closest-node lists are built.  The slivers along the hull
// (FindHullSlivers) take the values along their long sides from the nodes
// of their band (TraceTriangleContours): the quintics there, from the two
// far ends alone, drew levels along the hull where the field is far from
// them.  A band's nodes are its own (along the hull) or those with their
// neighbours, whichever foretells its own nodes' values better.
// Pieces are joined where they name the same crossing.  The progress
// display is not used.
std::int32_t ComputeAlgorithm626Contours(double min, double max, double step, APtrBlock& result,
                                         std::int32_t useLayerTriangulation, const XValueFilter& filter,
                                         XProgress* progress);

// The five derivatives per node (PD as WK below) that
// ComputeAlgorithm626Contours builds its quintics on, for nodes 1..N and the
// NT triangles of IPT (counter-clockwise, nodes numbered from 1); false when
// they cannot be had (fewer than 3 nodes, a coordinate not a finite number).
bool EstimateSmoothSurfaceDerivatives(const std::int32_t& n, const double x[], const double y[], const double z[],
                                      const std::int32_t& nt, const std::int32_t ipt[], double pd[]);

// TRICP: the preparation that MODE selects, then TraceTriangleContours on the
// triangles of IWK.
// - IWK(1) = NT, IWK(2) to IWK(3NT + 1) the triangles' nodes counter-
//   clockwise, then from IWK(3NT + 2) the closest-node lists (4N entries);
// - WK(5i - 4) to WK(5i): ∂z/∂x, ∂z/∂y, ∂²z/∂x², ∂²z/∂x∂y, ∂²z/∂y² at node i;
// - MODE 1: triangles given, closest nodes and derivatives computed;
//   MODE 2: closest nodes given too; MODE 3: derivatives given too; any
//   other MODE: the nodes are triangulated first (TriangulateAkima; IWK
//   then needs 31N entries).
// Fewer than 5 nodes, or a failed closest-node search, give no lines.
void ContourTriangulatedData(const double x[], const double y[], const double z[], const std::int32_t& n,
                             const double cn[], const std::int32_t& nc, double wk[], std::int32_t iwk[],
                             const std::int32_t& mode, AContourPieceCollector& collector);

// IDTANG: triangulates nodes 1..N (Lawson's max-min-angle exchange), adding
// them by distance from the midpoint of the closest pair.  NT receives the
// triangle count and IPT (6N - 15 entries) the triangles counter-clockwise;
// NL the count and IPL (6N entries) the border lines, each two nodes and its
// triangle.  IWL (18N), IWP (N) and WK (N) are scratch.  NT = 0 when N < 4,
// two nodes coincide, a coordinate is not a finite number or all nodes are
// collinear.  The closest pair, the order of the nodes and the triangles on
// a line are found without comparing every pair, with the published results.
void TriangulateAkima(const std::int32_t& n, const double x[], const double y[], std::int32_t& nt,
                      std::int32_t ipt[], std::int32_t& nl, std::int32_t ipl[], std::int32_t iwl[],
                      std::int32_t iwp[], double wk[]);

namespace akima_detail {

// The same, with byScans finding the closest pair, the order of the nodes
// and the triangles on a line by the published scans.
void TriangulateAkima(const std::int32_t& n, const double x[], const double y[], std::int32_t& nt,
                      std::int32_t ipt[], std::int32_t& nl, std::int32_t ipl[], std::int32_t iwl[],
                      std::int32_t iwp[], double wk[], bool byScans);

}  // namespace akima_detail

// IDXCHG: 1 when the quadrilateral of the triangles (I1, I3, I4) and
// (I2, I4, I3) has the larger smallest angle with the diagonal I1-I2 than
// with I3-I4, else 0.
std::int32_t ExchangeTest(const double x[], const double y[], const std::int32_t& i1, const std::int32_t& i2,
                          const std::int32_t& i3, const std::int32_t& i4);

// TRICP's contouring core: every level CN(1..NC) (ascending) in every one of
// the NT triangles of IPT, reported to the collector with the level's
// number.  PDD holds the five derivatives per node as WK above.  A side's
// crossings are found on its edge's quintic taken from the lower-numbered
// node, so both triangles of an edge find them alike; a node value equal
// to a level counts as above it, and an edge between two nodes at a level
// is not crossed.  Each piece names the crossings it starts and ends at
// (MarkCrossing); every crossing ends one piece of each triangle: a walk
// that finds no unused end root ends at the closest unused one.
//
// Lines are traced straight where walks cannot be trusted: in a triangle
// whose smallest height is below a hundredth of its longest side, in a
// sliver along the hull, and in a triangle whose walks cross or touch one
// another or themselves (by the tests of CheckContourLines).  There the
// triangle is cut into a ladder of small triangles between its longest
// side and the other two, with places along the sides where the value
// runs straight between them and the sides' crossings are kept; each
// level's line is straight in each small triangle, so no two lines meet.
// Where that fails, each level's crossings are joined two by two around the
// border, cutting off the stretches below the level.
//
// With `hullSides` (one mark per triangle, FindHullSides) the sides on the
// hull carry cubics (see EvaluateTriangleQuintic).
//
// With `slivers` (FindHullSlivers over the same triangles, band nodes as
// the driver chooses them) the values along each side of a sliver that no
// other triangle but a sliver shares (on the hull or between two slivers)
// are the blend of the quadratics of the band's nodes closest to it
// (Franke and Little's weights), sampled and joined straight: the quintics
// there, from the side's two far ends alone, disagree with one another.
void TraceTriangleContours(const double x[], const double y[], const double z[], const double cn[],
                           const std::int32_t& nc, const std::int32_t ipt[], const double pdd[],
                           const std::int32_t& nt, AContourPieceCollector& collector,
                           const std::uint8_t hullSides[] = nullptr, const AHullSlivers* slivers = nullptr);

// The value at (PX, PY) of the quintic that TraceTriangleContours contours
// on triangle IT of IPT (with the derivatives PDD); a place outside the
// triangle counts as the closest place inside.  With `hullSides`, along a
// side on the hull the quintic is the cubic through its nodes' values and
// slopes: only the second derivatives along that side change at its ends,
// so the surface stays C1 across the sides that two triangles share.
double EvaluateTriangleQuintic(const double x[], const double y[], const double z[], const std::int32_t ipt[],
                               const double pdd[], const std::int32_t& it, const double& px, const double& py,
                               const std::uint8_t hullSides[] = nullptr);

// abs(a) with the sign of b, b = 0 counting as positive.
double TransferSign(double a, double b);
