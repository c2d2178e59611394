// Where points, segments and polygons lie relative to a polygon.
#include <algorithm>
#include "geometry/Predicates.h"
#include <cmath>
#include <utility>

#include "geometry/APolygon.h"

namespace {

// Coordinates beyond which (or below whose inverse) the products of a few
// of them may overflow (or vanish).
constexpr double kLargeForProducts = 0x1p200;

// Whether a lies within tol of b on both axes (strict).
bool Within(const ARealPoint& a, const ARealPoint& b, double tol) {
    return std::fabs(a.x - b.x) < tol && std::fabs(a.y - b.y) < tol;
}

// The position of p along the edge a -> b, measured on the axis along which
// p lies farther from a.
double EdgeFraction(const ARealPoint& p, const ARealPoint& a, const ARealPoint& b) {
    double ax = std::fabs(p.x - a.x);
    double ay = std::fabs(p.y - a.y);
    double bx = std::fabs(b.x - a.x);
    double by = std::fabs(b.y - a.y);
    if (ax > ay && bx != 0.0) return ax / bx;
    if (ay > 0.0 && by != 0.0) return ay / by;
    return 0.0;
}

// Whether the edges a-b and c-d cross at a point inside both, decided
// exactly.
bool CrossProperly(const ARealPoint& a, const ARealPoint& b, const ARealPoint& c, const ARealPoint& d) {
    const int c1 = geo::OrientationSign(a.x, a.y, b.x, b.y, c.x, c.y);
    const int c2 = geo::OrientationSign(a.x, a.y, b.x, b.y, d.x, d.y);
    if (c1 == 0 || c2 == 0 || c1 == c2) return false;
    const int c3 = geo::OrientationSign(c.x, c.y, d.x, d.y, a.x, a.y);
    const int c4 = geo::OrientationSign(c.x, c.y, d.x, d.y, b.x, b.y);
    return c3 != 0 && c4 != 0 && c3 != c4;
}

// Whether a comes before b in (x, then y) order.
bool Before(const ARealPoint& a, const ARealPoint& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); }

// How two edges of a polygon meet.
enum EdgeContact { kApart = 0, kEndsTouch = 1, kEdgesMeet = 2 };

// How the edges a-b and c-d meet: kEdgesMeet when they cross or overlap,
// kEndsTouch when they only touch at an end (within either edge's
// tolerance), kApart otherwise.  The answer is the same whichever way each
// edge runs and whichever is named first, so that a polygon and its reverse
// agree: a proper crossing is decided exactly, and the tolerance tests run
// on the edges put in one order, from one origin, each edge's tolerance in
// turn.
int MeetEdges(ARealPoint a, ARealPoint b, ARealPoint c, ARealPoint d) {
    if (CrossProperly(a, b, c, d)) return kEdgesMeet;
    if (Before(b, a)) std::swap(a, b);
    if (Before(d, c)) std::swap(c, d);
    if (Before(c, a) || (c == a && Before(d, b))) {
        std::swap(a, c);
        std::swap(b, d);
    }
    const ARealPoint origin = a;
    const ARealSegment e(a - origin, b - origin);
    const ARealSegment g(c - origin, d - origin);
    int contact = kApart;
    for (int code : {e.Intersect(g), g.Intersect(e)}) {
        if (code == ARealSegment::kCross || code == ARealSegment::kOverlap) return kEdgesMeet;
        if (code != ARealSegment::kNoContact) contact = kEndsTouch;
    }
    return contact;
}

}  // namespace

int APolygon::ClassifyPoint(const ARealPoint& p, int* edge, double* fraction) const {
    const ARealPointBlock& v = Vertices();
    int n = v.Count();
    if (n <= 1) return kOutside;
    ARealRect box = Bounds();
    double tol = geo::RelativeTolerance(box.width + box.height);
    if (NearBounds(p) == 0) return kOutside;
    auto hit = [&](int code, int k, double f) {
        if (edge != nullptr) *edge = k;
        if (fraction != nullptr) *fraction = f;
        return code;
    };
    bool plain = n <= kPlainScanVertices && PlainBounds();
    if (plain || EdgeBins() != nullptr) {
        // The edges level with the point, from the bins (or all of them for
        // a small polygon), in any order: of the edges that hold the point,
        // the first in the order of the y cache answers, the one with the
        // lowest lower end (on a tie the higher edge number), as the walk
        // through that cache would have met it first.
        if (Within(p, v[0], tol)) return hit(kOnVertex, 0, 1.0);
        const ARealPoint* w = v.Data();
        int crossings = 0;
        int bestCode = -1;
        int bestEdge = 0;
        double bestLow = 0.0;
        double bestFraction = 0.0;
        double below = p.y - tol;
        double above = p.y + tol;
        auto test = [&](int k) {
            const ARealPoint& a = w[k - 1];
            const ARealPoint& b = w[k];
            bool up = a.y <= b.y;
            double low = up ? a.y : b.y;
            double high = up ? b.y : a.y;
            if (low > above || high < below) return;
            int code;
            double f;
            if (Within(p, b, tol)) {
                code = kOnVertex;
                f = 1.0;
            } else {
                int c = ARealSegment(a, b).RayCrossing(p);
                if (c != ARealSegment::kRayOnSegment) {
                    if (c == ARealSegment::kRayCrosses) ++crossings;
                    return;
                }
                code = kOnEdge;
                f = EdgeFraction(p, a, b);
            }
            if (bestCode < 0 || low < bestLow || (low == bestLow && k > bestEdge)) {
                bestCode = code;
                bestEdge = k;
                bestLow = low;
                bestFraction = f;
            }
        };
        if (plain) {
            for (int k = 1; k < n; ++k) test(k);
        } else {
            EdgeBins()->ForEachEdgeNear(w, below, above, test);
        }
        if (bestCode >= 0) return hit(bestCode, bestEdge, bestFraction);
        return (IsClosed() != 0 && crossings % 2 == 1) ? kInside : kOutside;
    }
    // The ray is horizontal: only the edges level with the point (within
    // the tolerances of the polygon and of its edges, which are smaller)
    // can hold it or cross the ray.
    int yFirst, yLast;
    double magnitude = std::max({std::fabs(box.x), std::fabs(box.x + box.width),
                                 std::fabs(box.y), std::fabs(box.y + box.height)});
    CacheRange(YEdgeCache(), ySample_, p.y, p.y,
               geo::CandidateMargin(box.width + box.height, magnitude),
               yFirst, yLast);
    if (Within(p, v[0], tol)) return hit(kOnVertex, 0, 1.0);
    const ASortedRecordBlock& ys = YEdgeCache();
    int crossings = 0;
    for (int i = yFirst; i <= yLast; ++i) {
        // Edges starting above the point's band, and (below) those ending
        // under it, neither hold the point nor cross its ray: the tolerances
        // of the edges are at most the polygon's.
        if (ys[i].key > p.y + tol) break;
        int id = ys[i].tag;
        if (id >= 0) continue;
        int k = -id;
        if (yTop_[static_cast<std::size_t>(k)] < p.y - tol) continue;
        if (Within(p, v[k], tol)) return hit(kOnVertex, k, 1.0);
        int c = ARealSegment(v[k - 1], v[k]).RayCrossing(p);
        if (c == ARealSegment::kRayOnSegment) return hit(kOnEdge, k, EdgeFraction(p, v[k - 1], v[k]));
        if (c == ARealSegment::kRayCrosses) ++crossings;
    }
    return (IsClosed() != 0 && crossings % 2 == 1) ? kInside : kOutside;
}

int APolygon::ClassifySegment(const ARealSegment& s) const {
    const ARealPointBlock& v = Vertices();
    int n = v.Count();
    ARealPoint p1 = s.P1();
    ARealPoint p2 = s.P2();
    double tol = geo::RelativeTolerance(std::max(std::fabs(s.Dx()), std::fabs(s.Dy())));
    EnsureCaches(kEdgeCaches);
    int result;
    if (n == 0) {
        result = 1;
    } else if (n == 1) {
        if (Within(p1, v[0], tol)) return 3;
        result = s.ContainsPoint(v[0], tol) != 0 ? 0 : 1;
    } else {
        ARealSegment r(ARealPoint(0, 0), p2 - p1);
        ASortedBlock near;
        EdgeIndicesNear(s, near);
        bool closing = false;
        bool ended = false;
        int c = 0;
        int t = 0;
        int lastC = 0;
        int lastT = -1;
        for (int k : near) {
            t = k - 1;
            ARealSegment e(v[t] - p1, v[k] - p1);
            c = e.Intersect(r, tol);
            if (c == 2 && t == 0 && Within(p2, v[0], tol)) {
                if (r.Intersect(e, tol) == 1) {
                    closing = true;
                    c = 0;
                } else {
                    c = 3;
                }
            }
            if (c != 0) {
                lastC = c;
                lastT = t;
            }
            if (c == 3 || c == 4) {
                ended = true;
                break;
            }
        }
        if (!ended) {
            if (lastT >= 0) {
                c = lastC;
                t = lastT;
            } else {
                c = 0;
            }
        }
        if (c == 0) {
            result = closing ? 0 : 1;
        } else if (c == 1 && t == n - 2 && IsClosed() == 0) {
            return closing ? 4 : 3;
        } else {
            result = 0;
        }
    }
    if (result == 1 && ClassifyPoint(p1) == kInside) result = 2;
    return result;
}

int APolygon::AddVertexChecked(const ARealPoint& p) {
    int n = VertexCount();
    if (n == 0) {
        AppendVertex(p);
        return 1;
    }
    ARealPoint last = GetVertex(n - 1);
    if (p == last) return 0;
    int c = ClassifySegment(ARealSegment(last, p));
    if (c == 3 || c == 4) {
        AppendVertex(p);
        return 1;
    }
    return 0;
}

int APolygon::RelationTo(const APolygon& q) const {
    const ARealPointBlock& v = Vertices();
    int n = v.Count();
    if (n == 0) return 0;
    if (n == 1) {
        int c = q.ClassifyPoint(v[0]);
        if (c == kInside) return 3;
        if (c == kOutside) return 0;
        return 1;
    }
    // A point: decided as above, by this polygon's classification of it
    // with this polygon's tolerance.  The bounds test below knows no
    // tolerance, so a point just beyond the bounds of a large polygon would
    // be apart here but on its edge when the point asks, and two contours
    // would meet or not depending on which was placed first.
    if (q.VertexCount() == 1) {
        int c = ClassifyPoint(q.GetVertex(0));
        if (c == kInside) return 2;
        if (c == kOutside) return 0;
        return 1;
    }
    if (!Bounds().Intersects(q.Bounds())) return 0;
    for (int i = 1; i < n; ++i) {
        int c = q.ClassifySegment(ARealSegment(v[i - 1], v[i]));
        if (c == 0 || c == 3 || c == 4) return 1;
    }
    if (q.IsClosed() != 0 && q.ClassifyPoint(v[0]) == kInside) return 3;
    if (IsClosed() != 0 && q.VertexCount() != 0 && ClassifyPoint(q.GetVertex(0)) == kInside) {
        return 2;
    }
    return 0;
}

int APolygon::ContainmentByFirstVertex(const APolygon& q) const {
    if (VertexCount() == 0 || q.VertexCount() == 0) return 0;
    // Decided exactly: the contours of a layer never touch, so however
    // near a vertex comes to an edge it lies on the side it lies (a
    // tolerance would leave an island a centimetre from a 10 km outline in
    // no outline).
    const auto holds = [](const APolygon& ring, const ARealPoint& p) {
        const ARealPointBlock& v = ring.Vertices();
        return ring.IsClosed() != 0 &&
               geo::PointInRingSign(
                   static_cast<std::size_t>(v.Count()), [&](std::size_t i) { return v[static_cast<int>(i)]; }, p.x,
                   p.y) > 0;
    };
    if (holds(*this, q.GetVertex(0))) return 2;
    if (holds(q, GetVertex(0))) return 3;
    return 0;
}

int APolygon::ClassifySegmentContact(const ARealSegment& s) const {
    const ARealPointBlock& v = Vertices();
    int n = v.Count();
    ARealPoint p1 = s.P1();
    ARealPoint p2 = s.P2();
    ARealSegment r(ARealPoint(0, 0), p2 - p1);
    const ARealPoint rs = r.P1();
    const ARealPoint re = r.P2();
    constexpr double kAbsolute = geo::kAbsoluteTolerance;
    int result = 1;
    int contacts = 0;
    for (int t = 0; t + 1 < n && result != 0; ++t) {
        ARealSegment e(v[t] - p1, v[t + 1] - p1);
        const ARealPoint es = e.P1();
        const ARealPoint ee = e.P2();
        int c = e.Intersect(r);
        if (c == 2) {
            bool endsMeet = Within(es, rs, kAbsolute) || Within(es, re, kAbsolute) || Within(ee, rs, kAbsolute) ||
                            Within(ee, re, kAbsolute);
            if (!endsMeet) {
                result = 0;
                continue;
            }
            c = 1;
        }
        switch (c) {
            case 1:
                ++contacts;
                if (contacts <= 2 && ClassifyPoint(p1) != kInside && ClassifyPoint(p2) != kInside) {
                    if (result != 4) result = 3;
                } else {
                    result = 0;
                }
                break;
            case 3:
                result = 0;
                break;
            case 4:
                if ((Within(es, rs, kAbsolute) && Within(ee, re, kAbsolute)) ||
                    (Within(es, re, kAbsolute) && Within(ee, rs, kAbsolute))) {
                    result = 4;
                } else {
                    result = 0;
                }
                break;
            default:
                break;
        }
    }
    if (result == 1 && ClassifyPoint(p1) == kInside) result = 2;
    return result;
}

int APolygon::ClassifyPolygon(const APolygon& q) const {
    // An empty polygon has no first vertex to test: it meets nothing.
    if (VertexCount() == 0 || q.VertexCount() == 0) return 1;
    if (!Bounds().Intersects(q.Bounds())) return 1;
    int m = q.VertexCount();
    bool overlap = false;
    bool sharedEdge = false;
    int vertexContacts = 0;
    for (int i = 1; i < m && !overlap; ++i) {
        int c = ClassifySegmentContact(ARealSegment(q.GetVertex(i - 1), q.GetVertex(i)));
        if (c == 0) {
            overlap = true;
        } else if (c == 3) {
            if (++vertexContacts == 3) overlap = true;
        } else if (c == 4) {
            if (sharedEdge) {
                overlap = true;
            } else {
                sharedEdge = true;
            }
        }
    }
    int result;
    if (overlap) {
        result = 0;
    } else if (sharedEdge) {
        result = 5;
    } else if (vertexContacts > 0) {
        result = 4;
    } else if (q.IsClosed() != 0) {
        if (q.ClassifyPoint(GetVertex(0)) == kInside) {
            result = 3;
        } else if (ClassifyPoint(q.GetVertex(0)) == kInside) {
            result = 2;
        } else {
            result = 1;
        }
    } else {
        result = ClassifyPoint(q.GetVertex(0)) == kInside ? 2 : 1;
    }
    int n = VertexCount();
    if ((result == 4 || result == 5) && n > 1) {
        for (int i = 0; i <= n - 2; ++i) {
            if (q.ClassifyPoint(GetVertex(i)) == kInside) return 0;
        }
    }
    return result;
}

int APolygon::IsSimple() const {
    const ARealPointBlock& v = Vertices();
    int n = v.Count();
    if (n < 3) return 1;
    // The edge tests multiply coordinates, which far from 1 overflows or
    // vanishes: a polygon that far out (within what a project keeps), or
    // that small, is judged at a power-of-two scale that brings it near 1,
    // where no digit changes and the tolerances, relative to the edges,
    // stay what they were.
    double largest = 0.0;
    for (int i = 0; i < n; ++i) largest = std::max({largest, std::fabs(v[i].x), std::fabs(v[i].y)});
    if ((largest > kLargeForProducts || (largest > 0.0 && largest < 1.0 / kLargeForProducts)) &&
        std::isfinite(largest)) {
        const int exponent = std::ilogb(largest);
        APolygon scaled;
        for (int i = 0; i < n; ++i) {
            scaled.AppendVertex(ARealPoint(std::scalbn(v[i].x, -exponent), std::scalbn(v[i].y, -exponent)));
        }
        return scaled.IsSimple();
    }
    bool closed = IsClosed() != 0;
    ASortedBlock near;
    for (int c = 1; c <= n - 1; ++c) {
        near.SetCount(0);
        EdgeIndicesNear(ARealSegment(v[c - 1], v[c]), near);
        for (int d : near) {
            if (d - 1 <= c - 1) continue;
            int contact = MeetEdges(v[c - 1], v[c], v[d - 1], v[d]);
            // Consecutive edges touch at their shared vertex only, and so
            // do the first and the last of a closed polygon.
            bool shareVertex = d == c + 1 || (c == 1 && closed && d == n - 1);
            if (contact == kEdgesMeet || (contact == kEndsTouch && !shareVertex)) return 0;
            if (contact == kApart && d == c + 1) return 0;
        }
    }
    return 1;
}

int APolygon::LocateOnEdge(const ARealPoint& p, double tol, int& edge, double& fraction) const {
    const ARealPointBlock& v = Vertices();
    for (int k = 1; k < v.Count(); ++k) {
        const ARealPoint& a = v[k - 1];
        const ARealPoint& b = v[k];
        if (ARealSegment(a, b).ContainsPoint(p, tol) == 0) continue;
        edge = k;
        double bx = std::fabs(b.x - a.x);
        double by = std::fabs(b.y - a.y);
        if (bx > by) {
            fraction = std::fabs(p.x - a.x) / bx;
        } else if (by > 0.0) {
            fraction = std::fabs(p.y - a.y) / by;
        } else {
            fraction = 0.0;
        }
        return 1;
    }
    return 0;
}
