/*
 * Builds candidate quadrilaterals for a pair of neighbours or a six-node ring and rates them by
 * their worst corner. For a pair, PairNodes turns a corner and an edge number into four named
 * nodes, a layout function turns those into corner lists and new positions, and Worst reduces the
 * layout to one number. For a ring, HexagonRing supplies the nodes, and the ring functions index
 * them modulo 6, so its closing seventh entry plays no part there. Nothing is kept between calls;
 * corner indices are wrapped modulo 4, so callers may pass a corner plus an offset.
 */
#include "meshlayers/QuadCleanUp.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geometry/AElement.h"
#include "geometry/ANode.h"
#include "geometry/APolygon.h"
#include "geometry/Predicates.h"

namespace quadclean {

namespace {

// The remainder of a negative number is negative in C++, so 4 is added before the second
// remainder: -1 gives 3. Both CornerAngle (i - 1) and PairNodes (edge - corner) pass such values.
int Wrap(int i) { return ((i % 4) + 4) % 4; }

ARealPoint At(const AElement& element, int i) { return element.CornerPosition(static_cast<std::int16_t>(Wrap(i))); }

ANode* NodeAt(const AElement& element, int i) { return element.GetNode(static_cast<std::int16_t>(Wrap(i))); }

// The corner of the element next to `node` that is not `other`.
ANode* OtherAdjacent(const AElement& element, const ANode* node, const ANode* other) {
    // When `other` is not a neighbour of `node` at all, the result is simply the next node.
    ANode* next = nullptr;
    ANode* previous = nullptr;
    element.AdjacentNodes(node, next, previous);
    return next != other ? next : previous;
}

ARealPoint Mid(const ARealPoint& a, const ARealPoint& b) { return ARealPoint((a.x + b.x) / 2.0, (a.y + b.y) / 2.0); }

// The penalty of 999 lies above any real angle, which stays within 2 pi, so a refused layout
// compares worse than any valid one. One invalid quadrilateral refuses the whole layout.
double Worst(const ATemplateLayout& layout) {
    if (!layout.fits) return kOutside;
    double worst = 0.0;
    for (const AQuadCorners& quad : layout.quads) {
        if (!IsValidQuad(quad)) return kOutside;
        worst = std::max(worst, LargestAngle(quad));
    }
    return worst;
}

}  // namespace

double CornerAngle(const AQuadCorners& corners, int i) {
    // The cosine as the element computes it, and the same reflex test.
    const ARealPoint& p = corners[Wrap(i)];
    const ARealPoint& q = corners[Wrap(i + 1)];
    const ARealPoint& r = corners[Wrap(i - 1)];
    const double a = p.SquaredDistance(q);
    const double b = p.SquaredDistance(r);
    const double c = q.SquaredDistance(r);
    const double d = 2.0 * std::sqrt(a * b);
    // A side of no length makes d zero and counts as angle 0. The clamp catches rounding just past
    // 1 or -1, for which acos would give no number. With unit sides and c = 2 the cosine is 0, a
    // right angle.
    const double cosine = d == 0.0 ? 1.0 : std::clamp((a + b - c) / d, -1.0, 1.0);
    const double angle = std::acos(cosine);
    // acos only covers 0 to pi, so the turn direction must tell a corner of 120 degrees from one
    // of 240, which have the same cosine.
    const bool reflex = geo::OrientationSign(p.x, p.y, q.x, q.y, r.x, r.y) < 0;
    return reflex ? 2.0 * std::numbers::pi - angle : angle;
}

double LargestAngle(const AQuadCorners& corners) {
    double largest = 0.0;
    for (int i = 0; i < 4; ++i) largest = std::max(largest, CornerAngle(corners, i));
    return largest;
}

double LargestAngle(const AElement& element) {
    bool reflex = false;
    // The largest angle up to pi has the smallest cosine. `reflex` is filled by this call, so it
    // may be read only afterwards.
    const double angle = std::acos(element.MinCornerCosine(reflex));
    return reflex ? 2.0 * std::numbers::pi - angle : angle;
}

bool IsValidQuad(const AQuadCorners& corners) { return geo::TurnsStrictly(corners, 1); }

bool IsSimpleOutline(const AQuadCorners& corners) {
    APolygon polygon;
    for (const ARealPoint& p : corners) polygon.AppendVertex(p);
    // The first corner is appended again to close the outline, which makes five vertices.
    polygon.AppendVertex(corners[0]);
    return polygon.IsSimple() != 0;
}

int CountCommonNodes(const AElement& u, const AElement& v) {
    int common = 0;
    for (std::int16_t i = 0; i < u.NodeCount(); ++i) {
        for (std::int16_t j = 0; j < v.NodeCount(); ++j) common += u.GetNode(i) == v.GetNode(j) ? 1 : 0;
    }
    return common;
}

// With u = (A, B, C, D) and the shared edge B-C (k = 1), w1 is v's other neighbour of B and w2 the
// node beyond it, so the ring is A, B, w1, w2, C, D, A. For k = 3 both new nodes come after D.
std::vector<ANode*> HexagonRing(const AElement& u, const AElement& v) {
    for (int k = 0; k < 4; ++k) {
        ANode* from = NodeAt(u, k);
        ANode* to = NodeAt(u, k + 1);
        if (!v.HasNode(from) || !v.HasNode(to)) continue;
        // v runs the shared edge the other way: to, from, w1, w2.
        ANode* w1 = OtherAdjacent(v, from, to);
        ANode* w2 = OtherAdjacent(v, w1, from);
        std::vector<ANode*> ring;
        for (int i = 0; i <= k; ++i) ring.push_back(NodeAt(u, i));
        ring.push_back(w1);
        ring.push_back(w2);
        for (int i = k + 1; i < 4; ++i) ring.push_back(NodeAt(u, i));
        ring.push_back(ring.front());
        return ring;
    }
    return {};
}

ARealPoint AreaWeightedPoint(const AElement& u, const AElement& v) {
    ARealPoint iu;
    ARealPoint iv;
    u.InteriorPoint(iu);
    v.InteriorPoint(iv);
    const double au = u.Area();
    const double av = v.Area();
    const double total = au + av;
    // Two elements without area give no weights to divide by, so the plain middle is taken. Areas
    // 3 and 1 put the point a quarter of the way from iu to iv.
    if (total == 0.0) return Mid(iu, iv);
    return ARealPoint((au * iu.x + av * iv.x) / total, (au * iu.y + av * iv.y) / total);
}

APairNodes PairNodes(const AElement& q, const AElement& n, int corner, int edge) {
    APairNodes pair;
    // Edge i runs from corner i to i + 1, so edge corner + 1 begins next to the corner and edge
    // corner + 2 ends next to it on the other side; t is opposite the corner in both cases. Corner
    // 3 with edge 0 wraps to 1, giving s = node 0 and t = node 1.
    const bool first = Wrap(edge - corner) == 1;
    pair.s = NodeAt(q, first ? corner + 1 : corner + 3);
    pair.t = NodeAt(q, corner + 2);
    pair.gs = OtherAdjacent(n, pair.s, pair.t);
    pair.gt = OtherAdjacent(n, pair.t, pair.s);
    return pair;
}

ATemplateLayout LayOutThreeQuads(const AElement& q, const AElement& n, int corner, int edge) {
    ATemplateLayout layout;
    const APairNodes pair = PairNodes(q, n, corner, edge);
    const ARealPoint x = AreaWeightedPoint(q, n);
    const ARealPoint c = At(q, corner);
    const ARealPoint s = pair.s->Position();
    const ARealPoint t = pair.t->Position();
    const ARealPoint gs = pair.gs->Position();
    const ARealPoint gt = pair.gt->Position();
    // The two cases are mirror images. Each needs its own corner order, because a list that ran
    // clockwise would fail IsValidQuad and be scored as kOutside.
    if (Wrap(edge - corner) == 1) {
        layout.quads = {{c, x, t, At(q, corner + 3)}, {x, gs, gt, t}, {c, s, gs, x}};
    } else {
        layout.quads = {{c, At(q, corner + 1), t, x}, {x, t, gt, gs}, {c, x, gs, s}};
    }
    layout.newNodes = {x};
    layout.fits = q.ContainsPoint(x) || n.ContainsPoint(x);
    return layout;
}

ATemplateLayout LayOutFourQuads(const AElement& q, const AElement& n, int corner, int edge) {
    ATemplateLayout layout;
    const APairNodes pair = PairNodes(q, n, corner, edge);
    const ARealPoint c = At(q, corner);
    const ARealPoint s = pair.s->Position();
    const ARealPoint t = pair.t->Position();
    const ARealPoint gs = pair.gs->Position();
    const ARealPoint gt = pair.gt->Position();
    const ARealPoint x1 = Mid(s, t);
    const ARealPoint m = Mid(gs, gt);
    // For unit squares side by side with the shared edge at x = 1, x1 is (1, 0.5), m is (2, 0.5)
    // and x2 becomes (1.25, 0.5).
    const ARealPoint x2((3.0 * x1.x + m.x) / 4.0, (3.0 * x1.y + m.y) / 4.0);
    if (Wrap(edge - corner) == 1) {
        layout.quads = {{c, x1, t, At(q, corner + 3)}, {x2, s, gs, gt}, {c, s, x2, x1}, {x1, x2, gt, t}};
    } else {
        layout.quads = {{c, At(q, corner + 1), t, x1}, {s, x2, gt, gs}, {c, x1, x2, s}, {x1, t, gt, x2}};
    }
    layout.newNodes = {x1, x2};
    // Only x2 is tested, and only against n: x1 is on the shared edge by construction.
    layout.fits = n.ContainsPoint(x2);
    return layout;
}

double ScoreThreeQuads(const AElement& q, const AElement& n, int corner, int edge) {
    return Worst(LayOutThreeQuads(q, n, corner, edge));
}

double ScoreFourQuads(const AElement& q, const AElement& n, int corner, int edge) {
    return Worst(LayOutFourQuads(q, n, corner, edge));
}

int WholeDegrees(double radians) { return static_cast<int>(radians * 57.29577951308232); }

int WorstWholeDegrees(const std::vector<AQuadCorners>& quads) {
    int worst = 0;
    for (const AQuadCorners& quad : quads) {
        if (!IsValidQuad(quad)) return kNotSimple;
        worst = std::max(worst, WholeDegrees(LargestAngle(quad)));
    }
    return worst;
}

ARealPoint RingMean(const std::vector<ANode*>& ring) {
    double x = 0.0;
    double y = 0.0;
    // Six entries are summed, not ring.size(), since entry 6 repeats entry 0 and would weigh the
    // first node twice.
    for (int i = 0; i < 6; ++i) {
        x += ring[i]->Position().x;
        y += ring[i]->Position().y;
    }
    return ARealPoint(x / 6.0, y / 6.0);
}

bool StraightRingNode(const std::vector<ANode*>& ring, int p) {
    const ARealPoint& at = ring[p % 6]->Position();
    const ARealPoint& before = ring[(p + 5) % 6]->Position();
    const ARealPoint& after = ring[(p + 1) % 6]->Position();
    const double d1 = std::atan2(before.y - at.y, before.x - at.x);
    const double d2 = std::atan2(after.y - at.y, after.x - at.x);
    // The raw difference can reach 360 degrees, but a straight line gives 180 whichever way the
    // directions wrap: neighbours to the left and right give pi and 0. Truncation means that
    // anything from 179 up to just under 182 passes.
    const int difference = WholeDegrees(std::fabs(d1 - d2));
    return difference >= 179 && difference <= 181;
}

std::vector<AQuadCorners> ThreeAroundCentre(const std::vector<ANode*>& ring, int r, const ARealPoint& c) {
    auto p = [&ring, r](int k) { return ring[(r + k) % 6]->Position(); };
    // The centre is joined to ring nodes r, r + 2 and r + 4, so the large corner at r is split
    // between the first two quadrilaterals.
    return {{p(0), c, p(4), p(5)}, {p(0), p(1), p(2), c}, {p(2), p(3), p(4), c}};
}

// Rotation m + 3 would only swap k and l and give the same four quadrilaterals, so 0 to 2 cover
// all the distinct layouts. With h0 = (0, 0), h1 = (4, 0), h3 = (4, 2) and h4 = (0, 2), d is (4,
// 0), k is (1, 1) and l is (3, 1).
ATemplateLayout LayOutTwoNodeRotation(const std::vector<ANode*>& ring, int m) {
    auto p = [&ring, m](int i) { return ring[(m + i) % 6]->Position(); };
    const ARealPoint d(((p(1).x - p(0).x) + (p(3).x - p(4).x)) / 2.0, ((p(1).y - p(0).y) + (p(3).y - p(4).y)) / 2.0);
    const ARealPoint k((p(0).x + p(4).x) / 2.0 + d.x / 4.0, (p(0).y + p(4).y) / 2.0 + d.y / 4.0);
    const ARealPoint l(k.x + d.x / 2.0, k.y + d.y / 2.0);
    ATemplateLayout layout;
    layout.quads = {{p(0), p(1), l, k}, {p(1), p(2), p(3), l}, {p(3), p(4), k, l}, {p(4), p(5), p(0), k}};
    layout.newNodes = {k, l};
    // No containment test is made here; whether the layout is usable rests on the validity of its
    // quadrilaterals alone.
    layout.fits = true;
    return layout;
}

}  // namespace quadclean
