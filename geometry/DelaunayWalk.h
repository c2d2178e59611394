// The point location walk and the insertion of a node with its swap loop,
// written once for every form of the adjacency lists: the packed arrays IADJ
// and IEND of the public routines, and the triangles and per-node lists of
// ADelaunayBuilder (the triangles insert with a loop of their own that makes
// the same tests).  All forms must make exactly the same tests in the same
// order, so that they build exactly the same lists.
//
// A list form `Lists` offers, with `Pos` a position in the lists:
//   First(n), Last(n)  the positions of the first and last neighbour of n;
//   Next(p), Prev(p)   the neighbouring positions within one list (Next of a
//                      last or Prev of a first position is never asked for);
//   At(p)              the node at a position;
//   Find(n, nb)        the position of nb in the list of n, searched from the
//                      end (nb is in the list);
//   Arc, ArcOf(p, a, b)   the arc a -> b (a triangle left of it), b next
//                      after a, a at position p, in the list of a node;
//   Beyond(arc)        the third node of the triangle right of it, or 0;
//   FirstPart(arc, c), SecondPart(arc, c)   for c = Beyond(a -> b), the
//                      arcs a -> c and c -> b;
//   Reached(arc)       told the arc of the triangle a walk ends in;
// and, for insertion with ConnectAndSwap, AddInterior(k, i1, i2, i3), AddBoundary(k, i1, i2) and
// Swap(in1, in2, io1, io2) with the effects of AddInteriorNode,
// AddBoundaryNode and SwapDiagonal, and InsertedBefore(p): after
// Swap(in1, k, io1, io2) with k the newest node and io1 at position p in k's
// list, the position of in1 (which the swap puts just before io1).
#pragma once

#include <cmath>
#include <cstdint>

#include "geometry/DelaunayTriangulation.h"
#include "geometry/Predicates.h"

namespace delaunay_detail {

using geo::OrientationSign;

// Whether (x0, y0) lies on or to the left of the directed line from
// (x1, y1) to (x2, y2), with no tolerance.
inline bool LeftOf(double x1, double y1, double x2, double y2, double x0, double y0) {
    return OrientationSign(x1, y1, x2, y2, x0, y0) >= 0;
}

// The swap test, decided exactly: in2 strictly inside the circle through
// in1, io1 and io2, and io1 strictly right, io2 strictly left of the line
// from in1 to in2.  (Points as x, y pairs.)
bool SwapWantedExactly(const double* in1, const double* in2, const double* io1, const double* io2);
// Whether io1 lies strictly right and io2 strictly left of the line from
// in1 to in2, decided exactly.
bool SeparatesExactly(const double* in1, const double* in2, const double* io1, const double* io2);

// The max-min angle test for the points in1, in2, io1 and io2 (x, y
// pairs): the arc io1-io2 goes when the angles at in1 and in2 that face it
// add up to more than 180 degrees; both acute or both obtuse decide
// without the sines, an exact 180 degrees keeps the arc.  The test is
// worked out in doubles; wherever rounding could have changed its answer,
// the answer of exact arithmetic is taken instead: in2 strictly inside the
// circle through in1, io1 and io2.  And the arc is never swapped unless the
// new one separates io1 and io2 strictly, so that both new triangles are
// proper (a quadrilateral that is not convex keeps its diagonal).
inline bool SwapWantedAt(const double* in1, const double* in2, const double* io1, const double* io2) {
    const double dx11 = io1[0] - in1[0];
    const double dx12 = io2[0] - in1[0];
    const double dx22 = io2[0] - in2[0];
    const double dx21 = io1[0] - in2[0];
    const double dy11 = io1[1] - in1[1];
    const double dy12 = io2[1] - in1[1];
    const double dy22 = io2[1] - in2[1];
    const double dy21 = io1[1] - in2[1];
    // The angles at in1 and in2 that face the arc, as the in-circle sign of
    // in2 against (io1, io2, in1); in doubt, exact arithmetic decides.
    const int inside = geo::AngleSumInCircleSign(dx11, dy11, dx12, dy12, dx22, dy22, dx21, dy21);
    if (inside < 0) return false;
    if (inside == 0) return SwapWantedExactly(in1, in2, io1, io2);
    auto abs = [](double v) { return std::fabs(v); };
    // A swap: io1 right and io2 left of in1 -> in2, beyond doubt or exactly.
    const double dxk = in2[0] - in1[0];
    const double dyk = in2[1] - in1[1];
    const double a1 = dxk * dy11;
    const double b1 = dyk * dx11;
    const double a2 = dxk * dy12;
    const double b2 = dyk * dx12;
    if (b1 - a1 > geo::kOrientationErrorBound * (abs(a1) + abs(b1)) + geo::kUnderflowErrorBound &&
        a2 - b2 > geo::kOrientationErrorBound * (abs(a2) + abs(b2)) + geo::kUnderflowErrorBound) {
        return true;
    }
    return SeparatesExactly(in1, in2, io1, io2);
}

// SwapTest for nodes indexed from 1, node i at x[(i - 1) * Stride] and
// y[(i - 1) * Stride].
template <int Stride = 1>
inline bool SwapWanted(std::int32_t in1, std::int32_t in2, std::int32_t io1, std::int32_t io2,
                       const double* x, const double* y) {
    if constexpr (Stride == 2) {
        if (y == x + 1) {
            return SwapWantedAt(x + 2 * (in1 - 1), x + 2 * (in2 - 1), x + 2 * (io1 - 1), x + 2 * (io2 - 1));
        }
    }
    const double p1[2] = {x[(in1 - 1) * Stride], y[(in1 - 1) * Stride]};
    const double p2[2] = {x[(in2 - 1) * Stride], y[(in2 - 1) * Stride]};
    const double o1[2] = {x[(io1 - 1) * Stride], y[(io1 - 1) * Stride]};
    const double o2[2] = {x[(io2 - 1) * Stride], y[(io2 - 1) * Stride]};
    return SwapWantedAt(p1, p2, o1, o2);
}

// The most steps a walk to node k takes in a consistent triangulation of
// nodes 1..k-1, with room to spare: it crosses no triangle twice and turns
// around no node twice.  A walk that takes more is stopped.
inline std::int64_t WalkLimit(std::int32_t k) { return 16 * (static_cast<std::int64_t>(k) + 64); }

// Reports node k to the hook when k is a multiple of 100; false when the
// hook says stop.
inline bool ReportProgress(const DelaunayProgress* progress, std::int32_t k) {
    if (progress == nullptr || progress->report == nullptr || k % 100 != 0) return true;
    return progress->report(progress->context, static_cast<double>(k));
}

// Read access to the packed arrays IADJ and IEND.
class PackedView {
public:
    using Pos = std::int32_t;

    PackedView(const std::int32_t* iadj, const std::int32_t* iend) : fAdj(iadj), fEnd(iend) {}

    Pos First(std::int32_t n) const { return n == 1 ? 1 : fEnd[n - 2] + 1; }
    Pos Last(std::int32_t n) const { return fEnd[n - 1]; }
    static Pos Next(Pos p) { return p + 1; }
    static Pos Prev(Pos p) { return p - 1; }
    // The list of the newest node is the last one: a node inserted into it
    // moves the entries before it down by one.
    static Pos InsertedBefore(Pos p) { return p - 1; }
    std::int32_t At(Pos p) const { return fAdj[p - 1]; }
    Pos Find(std::int32_t n, std::int32_t nb) const {
        Pos p = Last(n);
        while (At(p) != nb) --p;
        return p;
    }

    // An arc from one node to another, with the triangle on its left.
    struct Arc {
        std::int32_t from;
        std::int32_t to;
    };
    // The arc a -> b that follows the arc from n0 to a at position p of
    // the list of n0.
    static Arc ArcOf(Pos, std::int32_t a, std::int32_t b) { return {a, b}; }
    // The third node of the triangle right of the arc a -> b: the neighbour
    // of b that follows a; 0 when the arc is on the boundary.
    std::int32_t Beyond(Arc arc) const {
        Pos indx = Last(arc.to);
        if (At(indx) == arc.from) return At(First(arc.to));
        do {
            --indx;
        } while (At(indx) != arc.from);
        return At(indx + 1);
    }
    // The arcs a -> c and c -> b, c being Beyond(a -> b).
    static Arc FirstPart(Arc arc, std::int32_t c) { return {arc.from, c}; }
    static Arc SecondPart(Arc arc, std::int32_t c) { return {c, arc.to}; }
    static void Reached(Arc) {}

private:
    const std::int32_t* fAdj;
    const std::int32_t* fEnd;
};

// The packed arrays with the public insertion routines.
class PackedLists : public PackedView {
public:
    PackedLists(std::int32_t* iadj, std::int32_t* iend)
        : PackedView(iadj, iend), fAdj(iadj), fEnd(iend) {}

    void AddInterior(std::int32_t k, std::int32_t i1, std::int32_t i2, std::int32_t i3) {
        AddInteriorNode(k, i1, i2, i3, fAdj, fEnd);
    }
    void AddBoundary(std::int32_t k, std::int32_t i1, std::int32_t i2) {
        AddBoundaryNode(k, i1, i2, fAdj, fEnd);
    }
    void Swap(std::int32_t in1, std::int32_t in2, std::int32_t io1, std::int32_t io2) {
        SwapDiagonal(in1, in2, io1, io2, fAdj, fEnd);
    }

private:
    std::int32_t* fAdj;
    std::int32_t* fEnd;
};

// Locates P = (xp, yp) walking from node nst (see FindTriangle).  Every
// step of the walk counts against `budget`; when the budget runs out the
// walk gives up and answers false, leaving i1, i2 and i3 undefined.  The
// steps taken go to `taken` when it is not null.
// The coordinates of node i are x[(i - 1) * Stride] and y[(i - 1) * Stride].
template <class Lists, int Stride = 1>
bool LocatePoint(const Lists& lists, std::int32_t nst, double xp, double yp, const double* x,
                 const double* y, std::int32_t& i1, std::int32_t& i2, std::int32_t& i3,
                 std::int64_t budget, std::int64_t* taken = nullptr) {
    using Pos = typename Lists::Pos;
    auto X = [x](std::int32_t i) { return x[(i - 1) * Stride]; };
    auto Y = [y](std::int32_t i) { return y[(i - 1) * Stride]; };
    // Whether P lies on or left of the directed line a -> b.
    auto left = [&](std::int32_t a, std::int32_t b) {
        return LeftOf(X(a), Y(a), X(b), Y(b), xp, yp);
    };
    std::int64_t steps = 0;
    auto spent = [&steps, budget] { return ++steps > budget; };
    // Tells the steps taken on every way out.
    struct Tell {
        std::int64_t* to;
        const std::int64_t& steps;
        ~Tell() {
            if (to != nullptr) *to = steps;
        }
    } tell{taken, steps};

    std::int32_t n0 = nst < 1 ? 1 : nst;
    std::int32_t n1 = 0;
    std::int32_t n2 = 0;
    std::int32_t nf = 0;
    std::int32_t nl = 0;
    // Set when P turns out to lie outside the boundary: nf and nl are then
    // adjacent boundary nodes visible from P, unless the first visible node
    // is already known (in i1).
    bool outside = false;
    bool firstKnown = false;
    Pos at1{};  // Where n1 stands in the list of n0, once the cone is found.

    // Find a cone with apex n0 and sides n0-n1, n0-n2 (n1 adjacent to n2)
    // that contains P.
    for (;;) {
        if (spent()) return false;
        Pos indx = lists.Last(n0);
        nl = lists.At(indx);
        indx = lists.First(n0);
        nf = lists.At(indx);
        n1 = nf;
        if (nl == 0) {
            // n0 is a boundary node: nl becomes its last nonzero neighbour.
            nl = lists.At(lists.Prev(lists.Last(n0)));
            if (!left(n0, nf)) {
                nl = n0;
                outside = true;
                break;
            }
            if (!left(nl, n0)) {
                // Outside, and n0 is the first visible boundary node.
                i1 = n0;
                firstKnown = true;
                outside = true;
                break;
            }
        } else {
            // n0 is an interior node: find n1 with P on or left of n0-n1.
            bool found = true;
            while (!left(n0, n1)) {
                if (spent()) return false;
                indx = lists.Next(indx);
                n1 = lists.At(indx);
                if (n1 == nl) {
                    found = false;
                    break;
                }
            }
            if (!found) {
                // P lies between the arcs n0-nl and n0-nf.
                n2 = nf;
                at1 = indx;
                break;
            }
        }
        // n2 := the next neighbour of n0 while P stays on or left of n0-n2.
        bool cone = false;
        bool collinear = false;
        for (;;) {
            if (spent()) return false;
            at1 = indx;
            indx = lists.Next(indx);
            n2 = lists.At(indx);
            if (!left(n0, n2)) {
                cone = true;
                break;
            }
            n1 = n2;
            if (n1 != nl) continue;
            if (!left(n0, nf)) {
                n2 = nf;
                at1 = indx;
                cone = true;
                break;
            }
            if (xp == X(n0) && yp == Y(n0)) break;  // P = n0: start over from n1.
            // P is on or left of every arc n0-nb.  All points are collinear
            // when P is also on or left of every nb-n0; search the neighbours
            // backwards for one that P lies right of.
            for (;;) {
                if (spent()) return false;
                if (!LeftOf(X(n1), Y(n1), X(n0), Y(n0), xp, yp)) break;
                if (n1 == nf) {
                    collinear = true;
                    break;
                }
                indx = lists.Prev(indx);
                n1 = lists.At(indx);
            }
            break;
        }
        if (cone) break;
        if (collinear) {
            i1 = i2 = i3 = 0;
            return true;
        }
        // P lies right of n1-n0, or P = n0: start over from n1.
        n0 = n1;
    }

    if (!outside) {
        // Walk across the arcs n1-n2 that cut the segment n0-P; n3 is the
        // third vertex of the triangle on the near side of n1-n2.
        std::int32_t n3 = n0;
        typename Lists::Arc arc = lists.ArcOf(at1, n1, n2);
        for (;;) {
            if (spent()) return false;
            if (left(n1, n2)) {
                // P lies in the triangle (n1, n2, n3) and not on n2-n3.  When
                // it lies on a boundary arc n3-n1 or n1-n2, it counts as
                // outside.
                Pos indx = lists.Last(n1);
                if (lists.At(indx) == 0) {
                    if (n3 == lists.At(lists.Prev(indx)) && LeftOf(X(n1), Y(n1), X(n3), Y(n3), xp, yp)) {
                        i1 = n1;
                        i2 = n3;
                        i3 = 0;
                        return true;
                    }
                    if (n2 == lists.At(lists.First(n1)) && LeftOf(X(n2), Y(n2), X(n1), Y(n1), xp, yp)) {
                        i1 = n2;
                        i2 = n1;
                        i3 = 0;
                        return true;
                    }
                }
                lists.Reached(arc);
                i1 = n1;
                i2 = n2;
                i3 = n3;
                return true;
            }
            // n4 := the neighbour of n2 that follows n1: the third node of
            // the triangle on the far side of n1-n2.
            const std::int32_t n4 = lists.Beyond(arc);
            if (n4 == 0) {
                // n1-n2 is a boundary arc: P lies outside.
                nf = n2;
                nl = n1;
                outside = true;
                break;
            }
            // The arc n1-n4 or n4-n2 cuts n0-P next.
            if (left(n0, n4)) {
                n3 = n1;
                n1 = n4;
                arc = lists.SecondPart(arc, n4);
            } else {
                n3 = n2;
                n2 = n4;
                arc = lists.FirstPart(arc, n4);
            }
        }
    }

    // P lies outside: follow the boundary from the visible arc both ways.
    if (!firstKnown) {
        for (;;) {
            if (spent()) return false;
            std::int32_t next = lists.At(lists.First(nf));
            if (LeftOf(X(nf), Y(nf), X(next), Y(next), xp, yp)) break;
            nf = next;
        }
        i1 = nf;
    }
    for (;;) {
        if (spent()) return false;
        std::int32_t next = lists.At(lists.Prev(lists.Last(nl)));
        if (LeftOf(X(next), Y(next), X(nl), Y(nl), xp, yp)) break;
        nl = next;
    }
    i2 = nl;
    i3 = 0;
    return true;
}

// Whether node k, located in (i1, i2, i3) by LocatePoint, coincides with an
// earlier node.  With exact side tests a node at the place of another is
// always located at a vertex of the triangle or arc found, or reported
// collinear with everything (i1 = 0), which cannot happen otherwise once a
// triangle exists.
template <int Stride = 1>
inline bool IsDuplicate(std::int32_t k, std::int32_t i1, std::int32_t i2, std::int32_t i3,
                        const double* x, const double* y) {
    if (i1 == 0) return true;
    for (std::int32_t v : {i1, i2, i3}) {
        if (v != 0 && x[(v - 1) * Stride] == x[(k - 1) * Stride] &&
            y[(v - 1) * Stride] == y[(k - 1) * Stride]) {
            return true;
        }
    }
    return false;
}

// Adds node k, located in (i1, i2, i3) by LocatePoint (i1 nonzero), and
// swaps diagonals around it until every arc opposite k passes the swap
// test.  Each swap gives k a neighbour, so the loop ends after at most two
// steps per node; false when it does not (lists that are not a
// triangulation).
template <class Lists, int Stride = 1>
bool ConnectAndSwap(Lists& lists, std::int32_t k, std::int32_t i1, std::int32_t i2, std::int32_t i3,
                    const double* x, const double* y) {
    using Pos = typename Lists::Pos;
    if (i3 == 0) {
        lists.AddBoundary(k, i1, i2);
    } else {
        lists.AddInterior(k, i1, i2, i3);
    }
    // Walk the arcs io1-io2 opposite k, starting with k's first two
    // neighbours; in1 is the vertex across the arc from k.
    const std::int32_t nabor1 = lists.At(lists.First(k));
    std::int32_t io2 = nabor1;
    Pos indk1 = lists.Next(lists.First(k));
    std::int32_t io1 = lists.At(indk1);
    for (std::int64_t steps = 2 * static_cast<std::int64_t>(k) + 8; steps > 0; --steps) {
        Pos ind21 = lists.Find(io2, io1);
        std::int32_t in1;
        bool across = true;
        if (ind21 == lists.First(io2)) {
            in1 = lists.At(lists.Last(io2));
            across = in1 != 0;
        } else {
            in1 = lists.At(lists.Prev(ind21));
        }
        if (across && SwapWanted<Stride>(in1, k, io1, io2, x, y)) {
            // Two new arcs lie opposite k; test in1-io2 next.
            lists.Swap(in1, k, io1, io2);
            io1 = in1;
            indk1 = lists.InsertedBefore(indk1);
            continue;
        }
        if (io1 == nabor1) return true;
        io2 = io1;
        indk1 = indk1 == lists.Last(k) ? lists.First(k) : lists.Next(indk1);
        io1 = lists.At(indk1);
        if (io1 == 0) return true;
    }
    return false;
}

}  // namespace delaunay_detail
