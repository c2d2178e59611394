// Delaunay triangulation of scattered points in the plane by incremental
// insertion with local edge swapping (Renka's method).
//
// Calling style of the routines: every argument by reference, integers
// 32-bit signed, coordinates doubles, and every array indexed from 1: index 1
// is the first element the caller stores (x[0] in C++ terms).  Positions kept
// in IEND are such 1-based indices into IADJ.  Failures are result codes,
// never errors.
//
// Data structure:
// - nodes 1..N at (X(k), Y(k)), pairwise distinct (the caller removes
//   duplicates first; TriangulateDelaunay refuses a duplicate it meets);
// - IADJ, at least 6N - 9 entries: the neighbours of each node in
//   counter-clockwise order, the lists of nodes 1, 2, ..., N one after the
//   other.  0 stands for the boundary: it ends the list of every node on the
//   convex hull and appears nowhere else;
// - IEND, N entries: IEND(k) is the position in IADJ of the last neighbour of
//   node k; the list of node 1 starts at IADJ(1), that of node k > 1 at
//   IADJ(IEND(k - 1) + 1).
// For a node k and two consecutive nonzero entries a, b of its list (taken
// cyclically), (k, a, b) is a counter-clockwise triangle.
#pragma once

#include <cstddef>
#include <cstdint>

// Result codes of TriangulateDelaunay (IER).
enum : std::int32_t {
    kDelaunayDone = 0,
    // N < 3; IADJ and IEND are unchanged.
    kDelaunayTooFewNodes = 1,
    // All nodes lie on one line; IADJ is unchanged and IEND holds the nodes
    // in their order along the line.
    kDelaunayCollinear = 2,
    // A coordinate is infinite or not a number; IADJ and IEND are unchanged.
    kDelaunayNotFinite = 3,
    // The progress hook asked to stop.  IADJ and IEND hold the triangulation
    // of the nodes 1..k, k being the value last reported to the hook.
    kDelaunayStopped = 4,
    // Two nodes coincide; IADJ and IEND hold no usable triangulation.
    kDelaunayDuplicate = 5,
    // A point location walk or a swap loop did not end within its bound
    // (lists that are not a triangulation); IADJ and IEND hold no usable
    // triangulation.
    kDelaunayLost = 6,
};

// Progress reporting of a triangulation.  After inserting node k, whenever k
// is a multiple of 100, `report` receives k; answering false stops the
// triangulation (kDelaunayStopped).  A null hook, or a null function, reports
// nothing.
struct DelaunayProgress {
    bool (*report)(void* context, double value) = nullptr;
    void* context = nullptr;
};

// Triangulates nodes 1..N into IADJ and IEND; IER receives one of the codes
// above.  The nodes are inserted in index order, each followed by diagonal
// swaps, exactly as InsertNode does one after the other; the lists come out
// the same.  Works in scratch memory of about 75 bytes per node besides the
// caller's arrays (nodes that do not come sorted by x take about 120 more);
// when that memory cannot be had it falls back on
// TriangulateDelaunayInPlace.
void TriangulateDelaunay(const std::int32_t& n, const double x[], const double y[],
                         std::int32_t iadj[], std::int32_t iend[], std::int32_t& ier,
                         const DelaunayProgress* progress = nullptr);

// The triangulation of nodes 1..N for a caller to whom the order of the
// nodes means nothing.  Where no four nodes lie on one circle the Delaunay
// triangulation is unique, and the triangles are exactly those of
// TriangulateDelaunay, in the caller's numbers; a list may start at
// another neighbour.  Such nodes go in along a space-filling curve.  Nodes
// on common circles get the triangles of TriangulateDelaunay on the nodes
// sorted by x (then y): they go in along the curve again, each arc between
// triangles on one circle settled as that insertion settles it; nodes that
// curve does not suit go in so sorted.  The codes are those of
// TriangulateDelaunay, and progress is reported the same way, never going
// back, with these differences: a
// stopped triangulation (kDelaunayStopped), like a duplicate or a lost
// one, leaves IADJ and IEND unchanged; with all nodes on one line
// (kDelaunayCollinear) IEND holds them in their order along it from either
// end.  Takes about 76 bytes of scratch memory a node (nodes sorted by x
// take about 52 more than TriangulateDelaunay); without that memory it is
// TriangulateDelaunay.
void TriangulateDelaunayInAnyOrder(const std::int32_t& n, const double x[], const double y[],
                                   std::int32_t iadj[], std::int32_t iend[], std::int32_t& ier,
                                   const DelaunayProgress* progress = nullptr);

// The same results without any scratch memory: every node goes through
// InsertNode on the packed arrays, which moves the array tails on each
// insertion and swap.  Fine for small sets, slow for large ones.
void TriangulateDelaunayInPlace(const std::int32_t& n, const double x[], const double y[],
                                std::int32_t iadj[], std::int32_t iend[], std::int32_t& ier,
                                const DelaunayProgress* progress = nullptr);

// Sorts A increasingly (SortIndicesByValue) and applies the permutation to A
// when IFLAG >= 1, also to B when IFLAG >= 2, and also to C when IFLAG >= 3.
// IND(i) receives the former index of the element now at place i.  Arrays
// that are not permuted may be null.
void ReorderNodesByX(const std::int32_t& n, const std::int32_t& iflag, double a[], double b[],
                     double c[], std::int32_t ind[]);

// Fills IND with the permutation that sorts A increasingly:
// A(IND(1)) <= A(IND(2)) <= ...; A is not changed.  Nothing for N <= 0.
void SortIndicesByValue(const std::int32_t& n, const double a[], std::int32_t ind[]);

// Reorders A in place so that the new A(i) is the old A(IND(i)).  IND is
// used as a marker while the cycles are followed and restored afterwards.
// Nothing for N < 2.
void PermuteByIndex(const std::int32_t& n, std::int32_t ind[], double a[]);

// Adds node K to the triangulation of nodes 1..K-1, then swaps diagonals
// until the triangulation is Delaunay again.  IER is 1 when nodes 1..K are
// collinear, else 0; kDelaunayLost when the walk or the swaps do not end
// (lists that are not a triangulation).
void InsertNode(const std::int32_t& k, const double x[], const double y[], std::int32_t iadj[],
                std::int32_t iend[], std::int32_t& ier);

// Locates the point P = (PX, PY) walking from node NST (node 1 when
// NST < 1).  Inside the hull: the counter-clockwise vertices I1, I2, I3 of a
// triangle that contains P.  Outside the hull: the first (rightmost) and the
// last (leftmost) boundary nodes visible from P in I1 and I2, and I3 = 0; a
// point on a boundary arc counts as outside, with the arc's ends in I1 and
// I2.  When P and all nodes are collinear, I1 = I2 = I3 = 0.  A walk that
// does not end within its bound (lists that are not a triangulation) gives
// I1 = I2 = I3 = -1.
void FindTriangle(const std::int32_t& nst, const double& px, const double& py, const double x[],
                  const double y[], const std::int32_t iadj[], const std::int32_t iend[],
                  std::int32_t& i1, std::int32_t& i2, std::int32_t& i3);

// Connects node K to the vertices of the counter-clockwise triangle
// (I1, I2, I3) that contains it.  K's list becomes I1, I2, I3.
void AddInteriorNode(const std::int32_t& k, const std::int32_t& i1, const std::int32_t& i2,
                     const std::int32_t& i3, std::int32_t iadj[], std::int32_t iend[]);

// Connects a node K outside the hull to the boundary nodes I1 (first
// visible) and I2 (last visible) and to every boundary node between them.
void AddBoundaryNode(const std::int32_t& k, const std::int32_t& i1, const std::int32_t& i2,
                     std::int32_t iadj[], std::int32_t iend[]);

// In the convex quadrilateral of two adjacent triangles, replaces the arc
// IO1-IO2 by the arc IN1-IN2; (IN1, IO1, IO2) is counter-clockwise.
void SwapDiagonal(const std::int32_t& in1, const std::int32_t& in2, const std::int32_t& io1,
                  const std::int32_t& io2, std::int32_t iadj[], std::int32_t iend[]);

// Whether the arc IO1-IO2 is to be replaced by IN1-IN2: the max-min angle
// test, with no tolerance, its sign decided exactly where rounding could
// change it; never for a quadrilateral that is not strictly convex.
// (IN1, IO1, IO2) is counter-clockwise.
bool SwapTest(const std::int32_t& in1, const std::int32_t& in2, const std::int32_t& io1,
              const std::int32_t& io2, const double x[], const double y[]);

// The position in IADJ of NABOR within the list of NVERTX, searching from the
// end of that list; 0 when NABOR is not in the list.
std::int32_t NeighbourIndex(const std::int32_t& nvertx, const std::int32_t& nabor,
                            const std::int32_t iadj[], const std::int32_t iend[]);

// Moves IARR(NFRST..NLAST) by KK places: towards higher indices for KK > 0,
// towards lower ones for KK < 0.  Nothing when NFRST > NLAST or KK = 0.
void ShiftIntegers(const std::int32_t& nfrst, const std::int32_t& nlast, const std::int32_t& kk,
                   std::int32_t iarr[]);

class XProgress;

// TriangulateDelaunay reporting to a progress dialog (any progress display):
// after inserting node k, whenever k is a multiple of 100, the dialog's value
// becomes k, not forced (the dialog redraws at its own pace).  The caller opens the phase and its
// range.  The triangulation always runs to the end; it does not look for an
// abort request.  A null dialog reports nothing.
void TriangulateDelaunay(const std::int32_t& n, const double x[], const double y[],
                         std::int32_t iadj[], std::int32_t iend[], std::int32_t& ier,
                         XProgress* dialog);
// A literal null for the progress: no reporting.
inline void TriangulateDelaunay(const std::int32_t& n, const double x[], const double y[],
                                std::int32_t iadj[], std::int32_t iend[], std::int32_t& ier,
                                std::nullptr_t) {
    TriangulateDelaunay(n, x, y, iadj, iend, ier, static_cast<const DelaunayProgress*>(nullptr));
}
