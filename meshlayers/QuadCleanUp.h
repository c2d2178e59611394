// The geometry of the quadrilateral clean-up: two quadrilaterals that share
// an edge, the hexagon they form, and the worst corner angle of the
// quadrilaterals into which the two re-meshing templates would divide them.
// Nothing here changes a mesh.
//
// A quadrilateral q has a large corner at node a; its neighbour n lies
// across edge e, which is a + 1 or a + 2 (mod 4), an edge that does not
// touch the corner.  Template 1 divides the pair into three quadrilaterals
// around one new node X, the area-weighted interior point of the pair;
// template 2 into four around two new nodes, X1 the middle of the shared
// edge and X2 a quarter of the way from X1 to the middle of n's far edge.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "geometry/ARealPoint.h"

class AElement;
class ANode;

namespace quadclean {

// 140 degrees, above which a corner is large.
inline constexpr double kLargeAngle = 2.443460952792061;
// The nearly straight corners of the straight-corner flag: strictly between
// 179 and 181 degrees.
inline constexpr double kStraightLow = 3.12413936106985;
inline constexpr double kStraightHigh = 3.159045946109736;
// The score of a template whose new node falls outside the allowed element
// or that would make an invalid element, and of a missing candidate.
inline constexpr double kOutside = 999.0;
inline constexpr double kNoCandidate = 1000.0;

// The corners of a quadrilateral as positions.
using AQuadCorners = std::array<ARealPoint, 4>;

// The angle at corner i of the corners (radians, 0 to 2 pi): the arc cosine
// of the corner's cosine, 2 pi minus it where the corner turns clockwise.
double CornerAngle(const AQuadCorners& corners, int i);
// The largest of the four corner angles.
double LargestAngle(const AQuadCorners& corners);
// The largest angle of an element, from its largest-angle cosine.
double LargestAngle(const AElement& element);
// Whether the corners turn counter-clockwise at every corner: a valid
// element, strictly convex.  No template makes any other.
bool IsValidQuad(const AQuadCorners& corners);
// Whether the four corners, closed, make a simple outline.
bool IsSimpleOutline(const AQuadCorners& corners);

// How many of the 16 node pairs of two quadrilaterals are the same node.
int CountCommonNodes(const AElement& u, const AElement& v);
// The six nodes around two quadrilaterals that share an edge, in ring order
// from u's node 0, v's two other nodes between the ends of the shared edge;
// entry 6 repeats entry 0.  Empty when they share no edge.
std::vector<ANode*> HexagonRing(const AElement& u, const AElement& v);
// (area(u) ip(u) + area(v) ip(v)) / (area(u) + area(v)), ip the interior
// point.
ARealPoint AreaWeightedPoint(const AElement& u, const AElement& v);

// The corners of the quadrilaterals a template makes, counter-clockwise,
// with the new node positions; the first entries are q and n as they stay
// (their shared node next to the corner replaced).
struct ATemplateLayout {
    std::vector<AQuadCorners> quads;
    // The new nodes' positions: X for template 1, X1 and X2 for template 2.
    std::vector<ARealPoint> newNodes;
    // Whether the new node lies where the template allows it.
    bool fits = false;
};
ATemplateLayout LayOutThreeQuads(const AElement& q, const AElement& n, int corner, int edge);
ATemplateLayout LayOutFourQuads(const AElement& q, const AElement& n, int corner, int edge);

// The worst corner angle (radians) of the quadrilaterals of a template, or
// kOutside when its new node falls outside the allowed element or one of
// them is no valid element.
double ScoreThreeQuads(const AElement& q, const AElement& n, int corner, int edge);
double ScoreFourQuads(const AElement& q, const AElement& n, int corner, int edge);

// The nodes of the pair as the templates name them: s the shared node next
// to the corner, t the other shared node, gs and gt the far nodes of n next
// to s and to t.
struct APairNodes {
    ANode* s = nullptr;
    ANode* t = nullptr;
    ANode* gs = nullptr;
    ANode* gt = nullptr;
};
APairNodes PairNodes(const AElement& q, const AElement& n, int corner, int edge);

// --- The clean-up of large corners at boundary nodes ---

// The score of an outline that is not simple, in whole degrees.
inline constexpr int kNotSimple = 1000;
// Whole degrees of an angle in radians, truncated.
int WholeDegrees(double radians);
// The worst corner of the quadrilaterals in whole degrees; an outline that
// is not simple, or not strictly convex, counts as kNotSimple.
int WorstWholeDegrees(const std::vector<AQuadCorners>& quads);
// The mean of the six ring positions.
ARealPoint RingMean(const std::vector<ANode*>& ring);
// Whether the ring node at position p (mod 6) lies on a straight line
// between its ring neighbours: their directions differ by 179 to 181 whole
// degrees.
bool StraightRingNode(const std::vector<ANode*>& ring, int p);
// The three quadrilaterals around the centre c, with r the ring position of
// the large corner: (r, c, r+4, r+5), (r, r+1, r+2, c), (r+2, r+3, r+4, c).
std::vector<AQuadCorners> ThreeAroundCentre(const std::vector<ANode*>& ring, int r, const ARealPoint& c);
// The four quadrilaterals of rotation m (0 to 2) of the ring, h_i the ring
// node at m + i: with D = ((h1 - h0) + (h3 - h4)) / 2, K = (h0 + h4) / 2 +
// D / 4 and L = K + D / 2, the quadrilaterals (h0, h1, L, K), (h1, h2, h3,
// L), (h3, h4, K, L), (h4, h5, h0, K); newNodes holds K and L.
ATemplateLayout LayOutTwoNodeRotation(const std::vector<ANode*>& ring, int m);

}  // namespace quadclean
