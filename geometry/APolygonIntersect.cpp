// Overlays of two polygons, or of a polygon and a polyline: the contacts of
// their boundaries, the area of the intersection, a common point, and the
// length of a polyline inside a polygon or a grid cell.
#include <algorithm>
#include "geometry/Predicates.h"
#include <cmath>
#include <cstdint>
#include <vector>

#include "geometry/APolygon.h"

namespace {

constexpr double kAbsolute = geo::kAbsoluteTolerance;

// Whether a lies within 1e-6 of b on both axes (strict).
bool Near(const ARealPoint& a, const ARealPoint& b) {
    return std::fabs(a.x - b.x) < kAbsolute && std::fabs(a.y - b.y) < kAbsolute;
}

// The parameter of p along a -> b, measured on the axis along which the
// segment is longer; 0 for a segment without length.
double ParameterAlong(const ARealPoint& p, const ARealPoint& a, const ARealPoint& b) {
    double dx = b.x - a.x;
    double dy = b.y - a.y;
    if (std::fabs(dx) > std::fabs(dy)) return (p.x - a.x) / dx;
    if (dy == 0.0) return 0.0;
    return (p.y - a.y) / dy;
}

// Parameters of touching ends snap to the ends.
double SnapToEnds(double u) {
    if (u < geo::kRelativeTolerance) return 0.0;
    if (u > 1.0 - geo::kRelativeTolerance) return 1.0;
    return u;
}

ASortedRecordBlock& ListAt(AIntersectionLists& lists, int index) {
    if (lists[index] == nullptr) lists[index] = new ASortedRecordBlock();
    return *lists[index];
}

void AddHit(AIntersectionLists& lists, int index, double t, int other) {
    ListAt(lists, index).InsertSorted(AEdgeHitRecord{t, other, 0, 0});
}

ARealPoint PointAt(const ARealPoint& a, const ARealPoint& b, double t) {
    return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
}

// Calls meet (k, i) for every edge k of a (vertex k to k + 1) and edge i of
// b whose intervals on both axes come within the margin of each other, each
// pair once, in no particular order.  A sweep along x over the two sorted
// x caches keeps the edges of each polygon that the sweep line passes
// through (those of a grown by the margin); an edge entering is paired with
// the other polygon's edges there that also overlap it in y.
template <class Meet>
void ForEachNearEdgePair(const APolygon& a, const APolygon& b, double margin, Meet meet) {
    const ASortedRecordBlock& xa = a.XEdgeCache();
    const ASortedRecordBlock& xb = b.XEdgeCache();
    const ARealPointBlock& v = a.Vertices();
    const ARealPointBlock& w = b.Vertices();
    // The stretch of the sweep each polygon's records form: enters are the
    // lower ends (id < 0), leaves the upper ones.
    struct Stream {
        const ASortedRecordBlock* cache;
        bool enters;
        double shift;
        int at;
    };
    Stream streams[4] = {{&xa, true, -margin, 0}, {&xa, false, margin, 0},
                         {&xb, true, 0.0, 0}, {&xb, false, 0.0, 0}};
    auto skip = [](Stream& s) {
        while (s.at < s.cache->Count() && ((*s.cache)[s.at].tag < 0) != s.enters) ++s.at;
    };
    for (Stream& s : streams) skip(s);
    std::vector<int> active[2];
    std::vector<int> position[2] = {std::vector<int>(static_cast<std::size_t>(v.Count()) + 1, -1),
                                    std::vector<int>(static_cast<std::size_t>(w.Count()) + 1, -1)};
    auto yRange = [](const ARealPointBlock& p, int id, double& lo, double& hi) {
        lo = std::min(p[id - 1].y, p[id].y);
        hi = std::max(p[id - 1].y, p[id].y);
    };
    for (;;) {
        // The next record along x; at equal positions edges enter before
        // others leave, so that intervals meeting at one point overlap.
        int pick = -1;
        double best = 0.0;
        for (int s = 0; s < 4; ++s) {
            const Stream& stream = streams[s];
            if (stream.at >= stream.cache->Count()) continue;
            double key = (*stream.cache)[stream.at].key + stream.shift;
            if (pick < 0 || key < best || (key == best && stream.enters && !streams[pick].enters)) {
                pick = s;
                best = key;
            }
        }
        if (pick < 0) break;
        Stream& stream = streams[pick];
        int id = std::abs((*stream.cache)[stream.at].tag);
        ++stream.at;
        skip(stream);
        int side = pick < 2 ? 0 : 1;
        std::vector<int>& own = active[side];
        std::vector<int>& ownPosition = position[side];
        auto slot = static_cast<std::size_t>(id);
        if (!stream.enters) {
            int at = ownPosition[slot];
            if (at < 0) continue;
            int moved = own.back();
            own[static_cast<std::size_t>(at)] = moved;
            ownPosition[static_cast<std::size_t>(moved)] = at;
            own.pop_back();
            ownPosition[slot] = -1;
            continue;
        }
        double lo;
        double hi;
        yRange(side == 0 ? v : w, id, lo, hi);
        for (int other : active[1 - side]) {
            double otherLo;
            double otherHi;
            yRange(side == 0 ? w : v, other, otherLo, otherHi);
            // The margin grows a's edges.
            double aLo = side == 0 ? lo : otherLo;
            double aHi = side == 0 ? hi : otherHi;
            double bLo = side == 0 ? otherLo : lo;
            double bHi = side == 0 ? otherHi : hi;
            if (aLo - margin > bHi || bLo > aHi + margin) continue;
            if (side == 0) {
                meet(id - 1, other - 1);
            } else {
                meet(other - 1, id - 1);
            }
        }
        if (ownPosition[slot] < 0) {
            ownPosition[slot] = static_cast<int>(own.size());
            own.push_back(id);
        }
    }
}

}  // namespace

// --- Contacts of two boundaries ---

int APolygon::EdgeIntersectionParameters(const APolygon& q, AIntersectionLists& mine,
                                         AIntersectionLists& theirs) const {
    mine.DeleteAll();
    theirs.DeleteAll();
    if (!Bounds().Intersects(q.Bounds())) return 0;
    const ARealPointBlock& v = Vertices();
    const ARealPointBlock& w = q.Vertices();
    int n = v.Count();
    int m = w.Count();
    mine.SetCount(n);
    theirs.SetCount(m);
    if (n < 2 || m < 2) return 0;

    int result = 0;
    // Every pair of edges that can meet within their tolerances: the band of
    // both polygons' extents holds them all.
    ARealRect box = Bounds();
    ARealRect qBox = q.Bounds();
    double magnitude = std::max({std::fabs(box.x), std::fabs(box.x + box.width),
                                 std::fabs(box.y), std::fabs(box.y + box.height),
                                 std::fabs(qBox.x), std::fabs(qBox.x + qBox.width),
                                 std::fabs(qBox.y), std::fabs(qBox.y + qBox.height)});
    double margin = geo::CandidateMargin(
        box.width + box.height + qBox.width + qBox.height, magnitude);
    auto meet = [&](int k, int i) {
        // Both edges are moved by -o to keep the arithmetic near the origin.
        const ARealPoint o = v[k];
        ARealSegment e(ARealPoint(0, 0), v[k + 1] - o);
        ARealSegment g(w[i] - o, w[i + 1] - o);
        int c = e.Intersect(g);
        if (c == ARealSegment::kNoContact) return;
        result = 1;
        const ARealPoint es = e.P1();
        const ARealPoint ee = e.P2();
        const ARealPoint gs = g.P1();
        const ARealPoint ge = g.P2();
        // One contact, at t along this edge and u along q's (the lists are
        // sorted sets, so the order of the records does not matter).
        auto hit = [&](double t, double u) {
            AddHit(mine, k, t, i);
            AddHit(theirs, i, u, k);
        };
        if (c == ARealSegment::kEndMeetsStart || c == ARealSegment::kTouchAtEnd) {
            bool esOnG = g.ContainsPoint(es) != 0;
            bool eeOnG = g.ContainsPoint(ee) != 0;
            bool gsOnE = e.ContainsPoint(gs) != 0;
            bool geOnE = e.ContainsPoint(ge) != 0;
            ListAt(mine, k);
            ListAt(theirs, i);
            if (esOnG) hit(0.0, SnapToEnds(ParameterAlong(es, gs, ge)));
            if (eeOnG) hit(1.0, SnapToEnds(ParameterAlong(ee, gs, ge)));
            if (gsOnE) hit(SnapToEnds(ParameterAlong(gs, es, ee)), 0.0);
            if (geOnE) hit(SnapToEnds(ParameterAlong(ge, es, ee)), 1.0);
        } else if (c == ARealSegment::kCross) {
            ARealPoint p = e.LineIntersection(g);
            hit(ParameterAlong(p, es, ee), ParameterAlong(p, gs, ge));
        } else if (c == ARealSegment::kOverlap) {
            bool alongX = std::fabs(e.Dx()) > std::fabs(e.Dy());
            double e0 = alongX ? es.x : es.y;
            double e1 = alongX ? ee.x : ee.y;
            double g0 = alongX ? gs.x : gs.y;
            double g1 = alongX ? ge.x : ge.y;
            double s1 = (g0 - e0) / (e1 - e0);
            double s2 = (g1 - e0) / (e1 - e0);
            double s3 = (e0 - g0) / (g1 - g0);
            double s4 = (e1 - g0) / (g1 - g0);
            auto unit = [](double s) { return s >= 0.0 && s <= 1.0; };
            if (unit(s1)) hit(s1, 0.0);
            if (unit(s2)) hit(s2, 1.0);
            if (unit(s3)) hit(0.0, s3);
            if (unit(s4)) hit(1.0, s4);
        }
    };
    // Small pairs test every pair of edges; larger ones look up the edges of
    // q in its bins, or sweep along the sorted caches when a coordinate is
    // not finite.  Each finds the pairs whose boxes come within the margin,
    // this polygon's grown by it, and meet adds its contacts to sorted
    // lists, so all give the same lists.
    auto near = [margin](const ARealPoint& a0, const ARealPoint& a1, const ARealPoint& b0,
                         const ARealPoint& b1) {
        return std::min(a0.x, a1.x) - margin <= std::max(b0.x, b1.x) &&
               std::min(b0.x, b1.x) <= std::max(a0.x, a1.x) + margin &&
               std::min(a0.y, a1.y) - margin <= std::max(b0.y, b1.y) &&
               std::min(b0.y, b1.y) <= std::max(a0.y, a1.y) + margin;
    };
    bool finite = PlainBounds() && q.PlainBounds();
    if (finite && static_cast<std::int64_t>(n) * m <= kPlainPairs) {
        for (int k = 0; k + 1 < n; ++k) {
            for (int i = 0; i + 1 < m; ++i) {
                if (near(v[k], v[k + 1], w[i], w[i + 1])) meet(k, i);
            }
        }
    } else if (const AEdgeBins* bins = finite ? q.EdgeBins() : nullptr) {
        const ARealPoint* wp = w.Data();
        for (int k = 0; k + 1 < n; ++k) {
            const ARealPoint& a0 = v[k];
            const ARealPoint& a1 = v[k + 1];
            bins->ForEachEdgeNear(wp, std::min(a0.y, a1.y) - margin, std::max(a0.y, a1.y) + margin,
                                  [&](int i) {
                                      if (near(a0, a1, wp[i - 1], wp[i])) meet(k, i - 1);
                                  });
        }
    } else {
        ForEachNearEdgePair(*this, q, margin, meet);
    }
    return result;
}

void BuildAugmentedPolygon(const APolygon& polygon, const AIntersectionLists& lists,
                           APolygon& augmented, AVertexMarks& marks) {
    augmented.Clear();
    marks.Clear();
    int n = polygon.VertexCount();
    if (n == 0) return;
    int pending = -1;
    for (int k = 0; k + 1 < n; ++k) {
        const ARealPoint a = polygon.GetVertex(k);
        const ARealPoint b = polygon.GetVertex(k + 1);
        int count = augmented.VertexCount();
        if (count == 0 || !Near(augmented.GetVertex(count - 1), a)) {
            augmented.AppendVertex(a);
            marks.InsertAt(pending, -1);
        }
        pending = -1;
        const ASortedRecordBlock* list = k < lists.Count() ? lists[k] : nullptr;
        if (list == nullptr) continue;
        for (const AEdgeHitRecord& hit : *list) {
            if (hit.key == 0.0) {
                marks.Last() = hit.tag;
            } else if (hit.key == 1.0) {
                pending = hit.tag;  // marks the next vertex appended
            } else {
                ARealPoint p = PointAt(a, b, hit.key);
                if (!Near(augmented.GetVertex(augmented.VertexCount() - 1), p)) {
                    augmented.AppendVertex(p);
                    marks.InsertAt(hit.tag, -1);
                }
            }
        }
    }
    if (augmented.IsClosed() == 0) {
        augmented.AppendVertex(polygon.GetVertex(0));
        marks.InsertAt(-1, -1);
    }
}

// --- Area of the intersection ---

namespace {

// Whether a stretch running along d lies on the other polygon's boundary in
// the direction of that boundary there: on edge k (code 2), or at vertex k
// (code 1) along whichever of the two edges meeting there is more nearly in
// line with it.
bool RunsWithBoundary(const ARealPointBlock& w, int code, int k, const ARealPoint& d) {
    int m = w.Count();
    if (m < 2) return false;
    auto along = [&](int e) {  // the edge from vertex e - 1 to vertex e
        return w[e] - w[e - 1];
    };
    auto cosine = [&](const ARealPoint& e) {
        double le = std::sqrt(e.x * e.x + e.y * e.y) * std::sqrt(d.x * d.x + d.y * d.y);
        return le > 0.0 ? (e.x * d.x + e.y * d.y) / le : 0.0;
    };
    if (code == APolygon::kOnEdge) return k >= 1 && k < m && cosine(along(k)) > 0.0;
    // At a vertex: the edge arriving there and the one leaving it, the
    // closing vertex standing for vertex 0.
    int in = k >= 1 ? k : m - 1;
    int out = k + 1 < m ? k + 1 : 1;
    double a = cosine(along(in));
    double b = cosine(along(out));
    return std::fabs(a) >= std::fabs(b) ? a > 0.0 : b > 0.0;
}

double Cross(const ARealPoint& a, const ARealPoint& b) { return a.x * b.y - a.y * b.x; }

// The part of the boundary integral of (x dy - y dx) / 2, measured from o,
// over the stretches of a's boundary that lie in b: strictly inside, or
// (when shared is set) on b's boundary running the same way as b's, so that
// a stretch both boundaries follow counts once, and not at all where the
// two interiors lie on its opposite sides.  The stretches are a's edges cut
// at every contact in the lists.  An edge without contacts lies wholly
// inside or wholly outside, as the edge before it did when that one had no
// contacts either, so only the edges next to contacts are classified.
double BoundaryPartInside(const APolygon& a, const AIntersectionLists& lists, const APolygon& b,
                          bool shared, const ARealPoint& o) {
    const ARealPointBlock& v = a.Vertices();
    const ARealPointBlock& w = b.Vertices();
    int n = v.Count();
    double sum = 0.0;
    enum { kUnknown, kIn, kOut } status = kUnknown;
    std::vector<double> cuts;
    // A stretch of the edge from p to q between the parameters t0 and t1.
    auto stretchIn = [&](const ARealPoint& p, const ARealPoint& q, double t0, double t1,
                         int* code) {
        int k = 0;
        int c = b.ClassifyPoint(PointAt(p, q, (t0 + t1) / 2.0), &k);
        *code = c;
        if (c == APolygon::kInside) return true;
        if (c == APolygon::kOutside || !shared) return false;
        return RunsWithBoundary(w, c, k, q - p);
    };
    // The edges k -> k + 1, and the gap from the last vertex back to the
    // first when the ring closes only within the tolerance.
    int edges = v[n - 1] == v[0] ? n - 1 : n;
    for (int k = 0; k < edges; ++k) {
        const ARealPoint p = v[k];
        const ARealPoint q = v[k + 1 < n ? k + 1 : 0];
        const ASortedRecordBlock* list = k < lists.Count() && k + 1 < n ? lists[k] : nullptr;
        if (list == nullptr) {
            if (status == kUnknown) {
                int code = 0;
                bool in = stretchIn(p, q, 0.0, 1.0, &code);
                if (in) sum += Cross(p - o, q - o);
                // Only a definite answer carries over to the next edges.
                if (code == APolygon::kInside) status = kIn;
                if (code == APolygon::kOutside) status = kOut;
            } else if (status == kIn) {
                sum += Cross(p - o, q - o);
            }
            continue;
        }
        status = kUnknown;
        cuts.clear();
        cuts.push_back(0.0);
        // Contacts at the ends, or just beyond them, cut nothing.
        for (const AEdgeHitRecord& hit : *list) {
            if (hit.key > 0.0 && hit.key < 1.0) cuts.push_back(hit.key);
        }
        cuts.push_back(1.0);
        std::sort(cuts.begin(), cuts.end());
        for (std::size_t i = 1; i < cuts.size(); ++i) {
            double t0 = cuts[i - 1];
            double t1 = cuts[i];
            if (!(t1 > t0)) continue;
            int code = 0;
            if (stretchIn(p, q, t0, t1, &code)) {
                sum += Cross(PointAt(p, q, t0) - o, PointAt(p, q, t1) - o);
            }
        }
    }
    return sum / 2.0;
}

}  // namespace

double APolygon::IntersectionArea(const APolygon& q) const {
    if (q.IsClosed() == 0 || IsClosed() == 0) return 0.0;
    AIntersectionLists listsP;
    AIntersectionLists listsQ;
    if (EdgeIntersectionParameters(q, listsP, listsQ) == 0) {
        listsP.DeleteAll();
        listsQ.DeleteAll();
        // The boundaries do not meet: one polygon holds the other, or they
        // lie apart.
        if (q.ClassifyPoint(GetVertex(0)) == kInside) return Area();
        if (ClassifyPoint(q.GetVertex(0)) == kInside) return q.Area();
        return 0.0;
    }
    // The boundary of the common region is made of the stretches of each
    // boundary that lie inside the other, and of the stretches both follow
    // in the same direction (counted once, with this polygon's); by Green's
    // theorem its area is the sum of the integrals of (x dy - y dx) / 2 over
    // them.  No loop is traced, so nothing depends on how the pieces of the
    // common region touch each other, and every edge is visited once.
    const ARealPoint o = GetVertex(0);
    double sum = BoundaryPartInside(*this, listsP, q, true, o) +
                 BoundaryPartInside(q, listsQ, *this, false, o);
    listsP.DeleteAll();
    listsQ.DeleteAll();
    return sum;
}

// --- A common point ---

int APolygon::FindCommonPoint(const APolygon& q, ARealPoint& point) const {
    if (q.IsClosed() == 0) return 0;
    // An interior point is the centroid of most polygons, which a concave
    // polygon need not hold; it serves only where it lies in its own polygon.
    ARealPoint inQ = q.InteriorPoint();
    bool inQHeld = q.ClassifyPoint(inQ) != kOutside;
    if (inQHeld && ClassifyPoint(inQ) == kInside) {
        point = inQ;
        return 1;
    }
    ARealPoint inThis = InteriorPoint();
    bool inThisHeld = ClassifyPoint(inThis) != kOutside;
    if (inThisHeld && q.ClassifyPoint(inThis) == kInside) {
        point = inThis;
        return 1;
    }
    switch (ClassifyPolygon(q)) {
        case 1:
        case 4:
        case 5:
            return 0;
        case 2:
            if (!inQHeld) break;
            point = inQ;
            return 1;
        case 3:
            if (!inThisHeld) break;
            point = inThis;
            return 1;
        default:
            break;
    }
    AIntersectionLists listsP;
    AIntersectionLists listsQ;
    EdgeIntersectionParameters(q, listsP, listsQ);
    int found = 0;
    for (int k = 0; k < listsP.Count() && found == 0; ++k) {
        if (listsP[k] == nullptr) continue;
        for (const AEdgeHitRecord& hit : *listsP[k]) {
            if (hit.key != 0.0 && hit.key != 1.0) {
                point = PointAt(GetVertex(k), GetVertex(k + 1), hit.key);
                found = 1;
                break;
            }
        }
    }
    listsP.DeleteAll();
    listsQ.DeleteAll();
    return found;
}

// --- Lengths inside ---

int APolygon::IntersectAxisEdge(const ARealPoint& u, const ARealPoint& s, ARealPoint p,
                                ARealPoint q, int axis, double& value) const {
    if (Near(u, s) || Near(p, q)) return 0;
    if (std::fabs(u.x - s.x) < kAbsolute) {
        axis = 2;
    } else if (std::fabs(u.y - s.y) < kAbsolute) {
        axis = 1;
    }
    if (axis != 1 && axis != 2) return 0;
    bool swapped = false;
    if ((axis == 1 && p.x > q.x) || (axis == 2 && p.y > q.y)) {
        std::swap(p, q);
        swapped = true;
    }
    // Work on (along, across): along the edge, and across it.
    auto along = [axis](const ARealPoint& a) { return axis == 1 ? a.x : a.y; };
    auto across = [axis](const ARealPoint& a) { return axis == 1 ? a.y : a.x; };
    if (across(p) != across(q)) {
        double r = (across(u) - across(p)) / (across(q) - across(p));
        double x = along(p) + r * (along(q) - along(p));
        // The crossing must lie on both: within the edge, and within the
        // segment (which the test on x alone misses when the segment runs
        // straight across the edge's line).
        if (along(u) <= x && x <= along(s) && along(p) <= x && x <= along(q) && r >= 0.0 &&
            r <= 1.0) {
            value = along(p) == along(q) ? r : (x - along(p)) / (along(q) - along(p));
            if (swapped) value = 1.0 - value;
            return 1;
        }
        return 0;
    }
    if (across(u) == across(p) && along(s) >= along(p) && along(u) <= along(q)) {
        value = std::min(along(s), along(q)) - std::max(along(u), along(p));
        return 3;
    }
    return 0;
}

double APolygon::LengthInsideRectangle(const APolygon& q) const {
    int m = q.VertexCount();
    if (m < 2 || VertexCount() < 4) return 0.0;
    const ARealPointBlock& v = Vertices();
    int ll = 0;
    for (int i = 1; i < 4; ++i) {
        if (v[i].x <= v[ll].x && v[i].y <= v[ll].y) ll = i;
    }
    const ARealPoint lowerLeft = v[ll];
    ARealPoint upperLeft;
    ARealPoint upperRight = v[(ll + 2) % 4];
    ARealPoint lowerRight;
    if (v[(ll + 1) % 4].x != lowerLeft.x) {
        upperLeft = v[(ll + 3) % 4];
        lowerRight = v[(ll + 1) % 4];
    } else {
        upperLeft = v[(ll + 1) % 4];
        lowerRight = v[(ll + 3) % 4];
    }
    struct Edge {
        ARealPoint u;
        ARealPoint s;
        int axis;
        bool counts;  // a stretch along it counts for this cell
    };
    const Edge edges[4] = {{lowerLeft, upperLeft, 2, true},
                           {lowerRight, upperRight, 2, false},
                           {upperLeft, upperRight, 1, true},
                           {lowerLeft, lowerRight, 1, false}};

    double total = 0.0;
    std::vector<double> params;
    for (int j = 1; j < m; ++j) {
        const ARealPoint p = q.GetVertex(j - 1);
        const ARealPoint r = q.GetVertex(j);
        double length = std::sqrt(p.SquaredDistance(r));
        params.clear();
        bool alongBoundary = false;
        for (const Edge& edge : edges) {
            double value = 0.0;
            int c = IntersectAxisEdge(edge.u, edge.s, p, r, edge.axis, value);
            if (c == 1) {
                params.push_back(value);
            } else if (c == 3) {
                alongBoundary = true;
                if (edge.counts) total += value;
            }
        }
        if (alongBoundary) continue;
        std::sort(params.begin(), params.end());
        params.push_back(1.0);
        double t0 = 0.0;
        for (double t1 : params) {
            ARealPoint mid = PointAt(p, r, (t0 + t1) / 2.0);
            if (lowerLeft.x <= mid.x && mid.x <= upperRight.x && lowerLeft.y <= mid.y &&
                mid.y <= upperRight.y) {
                total += (t1 - t0) * length;
            }
            t0 = t1;
        }
    }
    return total;
}

double APolygon::LengthInside(const APolygon& q) const {
    int m = q.VertexCount();
    if (m < 2) return 0.0;
    const ARealPointBlock& v = Vertices();
    int n = v.Count();
    const ARealPoint o = q.GetVertex(0);
    double total = 0.0;
    ARealBlock params;
    for (int j = 1; j < m; ++j) {
        const ARealPoint p = q.GetVertex(j - 1);
        const ARealPoint r = q.GetVertex(j);
        ARealSegment s(p, r);
        ARealSegment moved(p - o, r - o);
        double length = std::sqrt(s.SquaredLength());
        int c = ClassifySegment(s);
        if (c == 2) {
            total += length;
        } else if (c == 0) {
            params.SetCount(0);
            params.InsertSorted(0.0);
            for (int k = 1; k < n; ++k) {
                ARealSegment edge(v[k - 1] - o, v[k] - o);
                int hit = moved.Intersect(edge);
                if (hit == ARealSegment::kTouchAtEnd || hit == ARealSegment::kCross) {
                    params.InsertSorted(
                        ParameterAlong(moved.LineIntersection(edge), moved.P1(), moved.P2()));
                }
            }
            params.InsertSorted(1.0);
            for (int i = 1; i < params.Count(); ++i) {
                double t0 = params[i - 1];
                double t1 = params[i];
                if (ClassifyPoint(PointAt(p, r, (t0 + t1) / 2.0)) == kInside) {
                    total += (t1 - t0) * length;
                }
            }
        } else if (c == 3) {
            bool ccw = IsCounterClockwise() != 0;
            bool descending = moved.IsDescending() != 0;
            for (int k = 1; k < n; ++k) {
                ARealSegment edge(v[k - 1] - o, v[k] - o);
                if (moved.Intersect(edge) == ARealSegment::kOverlap && ccw == descending) {
                    total += moved.OverlapLength(edge);
                }
            }
        }
    }
    return total;
}
