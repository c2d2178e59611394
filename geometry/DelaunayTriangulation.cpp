#include "geometry/DelaunayTriangulation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <optional>

#include "geometry/ADelaunayBuilder.h"
#include "geometry/DelaunayWalk.h"

using delaunay_detail::WalkLimit;
using geo::DotProductSign;
using geo::OrientationSign;
using delaunay_detail::PackedLists;
using delaunay_detail::PackedView;
using delaunay_detail::ReportProgress;

namespace {

// Element i (from 1) of an array whose first element is at p.
template <class T>
class OneBased {
public:
    explicit OneBased(T* p) : fP(p) {}
    T& operator()(std::int32_t i) const { return fP[i - 1]; }

private:
    T* fP;
};

bool AllFinite(std::int32_t n, const double x[], const double y[]) {
    for (std::int32_t i = 0; i < n; ++i) {
        if (!std::isfinite(x[i]) || !std::isfinite(y[i])) return false;
    }
    return true;
}

// Whether two nodes of the line next to each other coincide.  The order
// along the line puts a node equal to a listed one right next to it, except
// a node equal to the left end: it becomes the new left end, and the next
// node may go between the two (StartTriangulation catches that case).
bool LineHasDuplicate(std::int32_t count, const double x[], const double y[],
                      const std::int32_t order[]) {
    for (std::int32_t i = 1; i < count; ++i) {
        const std::int32_t a = order[i - 1];
        const std::int32_t b = order[i];
        if (x[a - 1] == x[b - 1] && y[a - 1] == y[b - 1]) return true;
    }
    return false;
}

// Orders the nodes along their common line while they are collinear, then
// joins the first node off the line to all earlier ones.  Answers the first
// node still to be inserted, or 0 when IER is set to a failure.
std::int32_t StartTriangulation(std::int32_t nn, const double xs[], const double ys[],
                                std::int32_t iadjs[], std::int32_t iends[], std::int32_t& ier) {
    OneBased<const double> X(xs);
    OneBased<const double> Y(ys);
    OneBased<std::int32_t> IADJ(iadjs);
    OneBased<std::int32_t> IEND(iends);

    ier = kDelaunayTooFewNodes;
    if (nn < 3) return 0;
    ier = kDelaunayDone;
    if (X(1) == X(2) && Y(1) == Y(2)) {
        // No line to order the others along.
        ier = kDelaunayDuplicate;
        return 0;
    }

    // While nodes 1..k are collinear, IEND lists them in their order along
    // the line, from the left end (xl, yl) to the right end (xr, yr).
    IEND(1) = 1;
    IEND(2) = 2;
    double xl = X(1);
    double yl = Y(1);
    double xr = X(2);
    double yr = Y(2);
    std::int32_t k = 2;
    std::int32_t km1 = 0;
    int cprod = 0;
    bool leftEndTwice = false;  // A node equal to the left end of its time.
    for (;;) {
        if (k == nn) {
            ier = kDelaunayCollinear;
            return 0;
        }
        km1 = k;
        k = km1 + 1;
        const double xk = X(k);
        const double yk = Y(k);
        // The side of the line that node k lies on.
        cprod = OrientationSign(xl, yl, xr, yr, xk, yk);
        if (cprod != 0) break;
        // Node k lies on the line.
        if (xk == xl && yk == yl) leftEndTwice = true;
        // The scalar products' signs are exact, like the side tests.
        if (DotProductSign(xl, yl, xr, yr, xk, yk) <= 0) {
            // Left of the left end: k becomes the left end.
            ShiftIntegers(1, km1, 1, iends);
            IEND(1) = k;
            xl = xk;
            yl = yk;
            continue;
        }
        // Before the first listed node n0 beyond it, or at the right end.
        bool placed = false;
        for (std::int32_t ind = 2; ind <= km1; ++ind) {
            const std::int32_t n0 = IEND(ind);
            if (DotProductSign(X(n0), Y(n0), xl, yl, xk, yk) >= 0) {
                ShiftIntegers(ind, km1, 1, iends);
                IEND(ind) = k;
                placed = true;
                break;
            }
        }
        if (!placed) {
            IEND(k) = k;
            xr = xk;
            yr = yk;
        }
    }

    // Node k is the first one off the line.
    if (leftEndTwice || LineHasDuplicate(km1, xs, ys, iends)) {
        ier = kDelaunayDuplicate;
        return 0;
    }
    // Order the line so that k lies to its right, seen from the first listed
    // node to the last.
    if (cprod > 0) {
        const std::int32_t half = km1 / 2;
        for (std::int32_t i = 1; i <= half; ++i) {
            std::swap(IEND(i), IEND(k - i));
        }
    }
    const std::int32_t nl = IEND(1);
    const std::int32_t nr = IEND(km1);

    // The fan: every node on the line gets its line neighbours, k and the
    // boundary (four entries each, three for the two ends), written in node
    // order and backwards within each list.
    for (std::int32_t ind = 1; ind <= km1; ++ind) {
        const std::int32_t n0 = IEND(ind);
        std::int32_t indx = 4 * n0;
        if (n0 >= nl) --indx;
        if (n0 >= nr) --indx;
        IADJ(indx) = 0;
        --indx;
        if (ind < km1) {
            IADJ(indx) = IEND(ind + 1);
            --indx;
        }
        IADJ(indx) = k;
        if (ind != 1) IADJ(indx - 1) = IEND(ind - 1);
    }
    // The list of k: the line from right to left, then the boundary.
    std::int32_t indx = 5 * km1 - 1;
    IADJ(indx) = 0;
    for (std::int32_t ind = 1; ind <= km1; ++ind) {
        --indx;
        IADJ(indx) = IEND(ind);
    }
    // IEND becomes the end pointers.
    indx = 0;
    for (std::int32_t ind = 1; ind <= km1; ++ind) {
        indx += 4;
        if (ind == nl || ind == nr) --indx;
        IEND(ind) = indx;
    }
    indx += k;
    IEND(k) = indx;
    return k + 1;
}

// Inserts nodes first..n one at a time into the packed arrays, as
// InsertNode does.
void InsertInPlace(std::int32_t first, std::int32_t n, const double x[], const double y[],
                   std::int32_t iadj[], std::int32_t iend[], std::int32_t& ier,
                   const DelaunayProgress* progress) {
    PackedLists lists(iadj, iend);
    for (std::int32_t k = first; k <= n; ++k) {
        std::int32_t i1 = 0;
        std::int32_t i2 = 0;
        std::int32_t i3 = 0;
        if (!delaunay_detail::LocatePoint(lists, k - 1, x[k - 1], y[k - 1], x, y, i1, i2, i3,
                                          WalkLimit(k))) {
            ier = kDelaunayLost;
            return;
        }
        if (delaunay_detail::IsDuplicate(k, i1, i2, i3, x, y)) {
            ier = kDelaunayDuplicate;
            return;
        }
        if (!delaunay_detail::ConnectAndSwap(lists, k, i1, i2, i3, x, y)) {
            ier = kDelaunayLost;
            return;
        }
        if (!ReportProgress(progress, k)) {
            ier = kDelaunayStopped;
            return;
        }
    }
}

// The checks and the start common to both ways of triangulating: answers the
// first node still to be inserted, or 0 when IER tells why there is nothing
// more to do.
std::int32_t BeginTriangulation(std::int32_t n, const double x[], const double y[],
                                std::int32_t iadj[], std::int32_t iend[], std::int32_t& ier) {
    if (n < 3) {
        ier = kDelaunayTooFewNodes;
        return 0;
    }
    if (!AllFinite(n, x, y)) {
        ier = kDelaunayNotFinite;
        return 0;
    }
    const std::int32_t first = StartTriangulation(n, x, y, iadj, iend, ier);
    return first > n ? 0 : first;
}

}  // namespace

void TriangulateDelaunay(const std::int32_t& n, const double x[], const double y[],
                         std::int32_t iadj[], std::int32_t iend[], std::int32_t& ier,
                         const DelaunayProgress* progress) {
    delaunay_detail::TriangulateWithWalkBudget(n, x, y, iadj, iend, ier, progress,
                                               ADelaunayBuilder::kDefaultWalkBudget);
}

void delaunay_detail::TriangulateWithWalkBudget(std::int32_t n, const double x[], const double y[],
                                                std::int32_t iadj[], std::int32_t iend[],
                                                std::int32_t& ier, const DelaunayProgress* progress,
                                                std::int64_t walkBudget, bool perNodeLists) {
    const std::int32_t first = BeginTriangulation(n, x, y, iadj, iend, ier);
    if (first == 0) return;
    std::optional<ADelaunayBuilder> builder;
    try {
        builder.emplace(n, x, y);
    } catch (const std::bad_alloc&) {
        // Without scratch memory the packed arrays do the work, slowly.
        InsertInPlace(first, n, x, y, iadj, iend, ier, progress);
        return;
    }
    builder->SetWalkBudget(walkBudget);
    builder->SetPerNodeLists(perNodeLists);
    ier = builder->Run(first, iadj, iend, progress);
}

void TriangulateDelaunayInPlace(const std::int32_t& n, const double x[], const double y[],
                                std::int32_t iadj[], std::int32_t iend[], std::int32_t& ier,
                                const DelaunayProgress* progress) {
    const std::int32_t first = BeginTriangulation(n, x, y, iadj, iend, ier);
    if (first == 0) return;
    InsertInPlace(first, n, x, y, iadj, iend, ier, progress);
}

void ReorderNodesByX(const std::int32_t& n, const std::int32_t& iflag, double a[], double b[],
                     double c[], std::int32_t ind[]) {
    const std::int32_t nn = n;
    const std::int32_t nv = iflag;
    SortIndicesByValue(nn, a, ind);
    if (nv <= 0) return;
    PermuteByIndex(nn, ind, a);
    if (nv == 1) return;
    PermuteByIndex(nn, ind, b);
    if (nv == 2) return;
    PermuteByIndex(nn, ind, c);
}

void SortIndicesByValue(const std::int32_t& n, const double as[], std::int32_t inds[]) {
    if (n <= 0) return;
    OneBased<const double> A(as);
    OneBased<std::int32_t> IND(inds);

    // Bounds of the portions waiting to be sorted; the smaller part of a
    // partition is always processed first, so at most log2(n) wait.
    std::int32_t il[40];
    std::int32_t iu[40];
    for (std::int32_t i = 1; i <= n; ++i) IND(i) = i;
    std::int32_t m = 1;
    std::int32_t i = 1;
    std::int32_t j = n;
    double r = 0.375;

    enum class Step { Top, Partition, NextPortion, Dispatch };
    Step step = Step::Top;
    for (;;) {
        switch (step) {
        case Step::Top:
            if (i >= j) {
                step = Step::NextPortion;
                break;
            }
            // The pseudo-random factor that picks the central element.
            if (r > 0.5898437) {
                r -= 0.21875;
            } else {
                r += 0.0390625;
            }
            step = Step::Partition;
            break;

        case Step::Partition: {
            std::int32_t k = i;
            const std::int32_t ij = i + static_cast<std::int32_t>(r * static_cast<double>(j - i));
            std::int32_t it = IND(ij);
            double t = A(it);
            // Put the first, the central and the last element in order.
            std::int32_t indx = IND(i);
            if (A(indx) > t) {
                IND(ij) = indx;
                IND(i) = it;
                it = indx;
                t = A(it);
            }
            std::int32_t l = j;
            indx = IND(j);
            if (A(indx) < t) {
                IND(ij) = indx;
                IND(j) = it;
                it = indx;
                t = A(it);
                indx = IND(i);
                if (A(indx) > t) {
                    IND(ij) = indx;
                    IND(i) = it;
                    it = indx;
                    t = A(it);
                }
            }
            // Elements greater than t go up, smaller ones down.
            for (;;) {
                do {
                    --l;
                } while (A(IND(l)) > t);
                do {
                    ++k;
                } while (A(IND(k)) < t);
                if (k > l) break;
                std::swap(IND(l), IND(k));
            }
            // Keep the larger part for later.
            if (l - i <= j - k) {
                il[m - 1] = k;
                iu[m - 1] = j;
                j = l;
            } else {
                il[m - 1] = i;
                iu[m - 1] = l;
                i = k;
            }
            ++m;
            step = Step::Dispatch;
            break;
        }

        case Step::NextPortion:
            --m;
            if (m == 0) return;
            i = il[m - 1];
            j = iu[m - 1];
            step = Step::Dispatch;
            break;

        case Step::Dispatch:
            if (j - i >= 11) {
                step = Step::Partition;
                break;
            }
            if (i == 1) {
                step = Step::Top;
                break;
            }
            // Straight insertion of elements i..j; element i - 1 is no
            // larger than any of them and stops the search.
            --i;
            for (;;) {
                ++i;
                if (i == j) break;
                std::int32_t it = IND(i + 1);
                const double t = A(it);
                if (A(IND(i)) <= t) continue;
                std::int32_t k = i;
                do {
                    IND(k + 1) = IND(k);
                    --k;
                } while (t < A(IND(k)));
                IND(k + 1) = it;
            }
            step = Step::NextPortion;
            break;
        }
    }
}

void PermuteByIndex(const std::int32_t& n, std::int32_t inds[], double as[]) {
    const std::int32_t nn = n;
    if (nn < 2) return;
    OneBased<std::int32_t> IP(inds);
    OneBased<double> A(as);
    // Follow each cycle of the permutation, marking visited entries of IND
    // by negating them.
    for (std::int32_t k = 1; k <= nn; ++k) {
        if (IP(k) < 0) continue;
        std::int32_t j = k;
        const double temp = A(k);
        for (;;) {
            const std::int32_t ipj = IP(j);
            IP(j) = -ipj;
            if (ipj == k) break;
            A(j) = A(ipj);
            j = ipj;
        }
        A(j) = temp;
    }
    for (std::int32_t k = 1; k <= nn; ++k) IP(k) = -IP(k);
}

void InsertNode(const std::int32_t& kk, const double x[], const double y[], std::int32_t iadj[],
                std::int32_t iend[], std::int32_t& ier) {
    ier = 0;
    const std::int32_t k = kk;
    PackedLists lists(iadj, iend);
    std::int32_t i1 = 0;
    std::int32_t i2 = 0;
    std::int32_t i3 = 0;
    if (!delaunay_detail::LocatePoint(lists, k - 1, x[k - 1], y[k - 1], x, y, i1, i2, i3,
                                      WalkLimit(k))) {
        ier = kDelaunayLost;
        return;
    }
    if (i1 == 0) {
        ier = 1;
        return;
    }
    if (!delaunay_detail::ConnectAndSwap(lists, k, i1, i2, i3, x, y)) ier = kDelaunayLost;
}

void FindTriangle(const std::int32_t& nst, const double& px, const double& py, const double x[],
                  const double y[], const std::int32_t iadj[], const std::int32_t iend[],
                  std::int32_t& i1, std::int32_t& i2, std::int32_t& i3) {
    // The node count is not known here: the bound is that of the largest
    // triangulation the arrays can hold.
    if (!delaunay_detail::LocatePoint(PackedView(iadj, iend), nst, px, py, x, y, i1, i2, i3,
                                      WalkLimit(std::numeric_limits<std::int32_t>::max()))) {
        i1 = i2 = i3 = -1;
    }
}

void AddInteriorNode(const std::int32_t& kk, const std::int32_t& i1, const std::int32_t& i2,
                     const std::int32_t& i3, std::int32_t iadjs[], std::int32_t iends[]) {
    OneBased<std::int32_t> IADJ(iadjs);
    OneBased<std::int32_t> IEND(iends);
    const std::int32_t k = kk;
    const std::int32_t nodes[3] = {i1, i2, i3};
    auto N = [&nodes](std::int32_t i) { return nodes[i - 1]; };

    // nft(i): the position after vertex i + 1 in the list of vertex i, where
    // k goes.
    std::int32_t nft[3];
    for (std::int32_t i = 1; i <= 3; ++i) {
        const std::int32_t n1 = N(i);
        const std::int32_t n2 = N(i % 3 + 1);
        std::int32_t indx = IEND(n1) + 1;
        do {
            --indx;
        } while (IADJ(indx) != n2);
        nft[i - 1] = indx + 1;
    }
    // Order the vertices by decreasing index: ip1, ip2, ip3.
    std::int32_t ip1 = 1;
    std::int32_t ip2 = 2;
    std::int32_t ip3 = 3;
    if (N(2) > N(1)) {
        ip1 = 2;
        ip2 = 1;
    }
    if (N(3) > N(ip1)) {
        ip3 = ip1;
        ip1 = 3;
    }
    if (N(ip3) > N(ip2)) std::swap(ip2, ip3);

    // Insert k into each vertex's list, moving the array from its end.
    const std::int32_t km1 = k - 1;
    std::int32_t nl = IEND(km1);
    std::int32_t nf = nft[ip1 - 1];
    ShiftIntegers(nf, nl, 3, iadjs);
    IADJ(nf + 2) = k;
    std::int32_t imin = N(ip1);
    std::int32_t imax = km1;
    for (std::int32_t i = imin; i <= imax; ++i) IEND(i) += 3;

    nl = nf - 1;
    nf = nft[ip2 - 1];
    ShiftIntegers(nf, nl, 2, iadjs);
    IADJ(nf + 1) = k;
    imax = imin - 1;
    imin = N(ip2);
    for (std::int32_t i = imin; i <= imax; ++i) IEND(i) += 2;

    nl = nf - 1;
    nf = nft[ip3 - 1];
    ShiftIntegers(nf, nl, 1, iadjs);
    IADJ(nf) = k;
    imax = imin - 1;
    imin = N(ip3);
    for (std::int32_t i = imin; i <= imax; ++i) IEND(i) += 1;

    // The list of k.
    std::int32_t indx = IEND(km1);
    IEND(k) = indx + 3;
    for (std::int32_t i = 1; i <= 3; ++i) IADJ(++indx) = N(i);
}

void AddBoundaryNode(const std::int32_t& kk, const std::int32_t& i1, const std::int32_t& i2,
                     std::int32_t iadjs[], std::int32_t iends[]) {
    OneBased<std::int32_t> IADJ(iadjs);
    OneBased<std::int32_t> IEND(iends);
    const std::int32_t k = kk;
    const std::int32_t km1 = k - 1;
    const std::int32_t nright = i1;
    const std::int32_t nleft = i2;

    // n1: the first position of nleft's list; n2: the last (the 0) of
    // nright's list.
    std::int32_t nl = IEND(km1);
    const std::int32_t n1 = nleft == 1 ? 1 : IEND(nleft - 1) + 1;
    const std::int32_t n2 = IEND(nright);
    std::int32_t nf = std::max(n1, n2);

    // k into the list of the larger of nright and nleft.
    ShiftIntegers(nf, nl, 2, iadjs);
    IADJ(nf + 1) = k;
    std::int32_t imin = std::max(nright, nleft);
    for (std::int32_t i = imin; i <= km1; ++i) IEND(i) += 2;

    // k into the list of the smaller one.
    std::int32_t kend = nl + 3;
    nl = nf - 1;
    nf = std::min(n1, n2);
    ShiftIntegers(nf, nl, 1, iadjs);
    IADJ(nf) = k;
    const std::int32_t imax = imin - 1;
    imin = std::min(nright, nleft);
    for (std::int32_t i = imin; i <= imax; ++i) IEND(i) += 1;

    // The list of k: nright, the boundary nodes between, nleft and 0.  The
    // nodes between leave the boundary: k replaces their 0.
    IADJ(kend) = nright;
    std::int32_t indx = IEND(nright) - 2;
    for (;;) {
        const std::int32_t next = IADJ(indx);
        if (next == nleft) break;
        IADJ(++kend) = next;
        indx = IEND(next);
        IADJ(indx) = k;
        --indx;
    }
    IADJ(kend + 1) = nleft;
    kend += 2;
    IADJ(kend) = 0;
    IEND(k) = kend;
}

void SwapDiagonal(const std::int32_t& nin1, const std::int32_t& nin2, const std::int32_t& nout1,
                  const std::int32_t& nout2, std::int32_t iadjs[], std::int32_t iends[]) {
    OneBased<std::int32_t> IADJ(iadjs);
    OneBased<std::int32_t> IEND(iends);
    const PackedView view(iadjs, iends);
    auto index = [&view](std::int32_t vertex, std::int32_t nabor) { return view.Find(vertex, nabor); };

    // in: nin1 and nin2 by increasing index; io: nout1 and nout2 likewise;
    // io[ip1] precedes io[ip2] as a neighbour of in[1].
    std::int32_t in[3] = {0, nin1, nin2};
    std::int32_t io[3] = {0, nout1, nout2};
    std::int32_t ip1 = 1;
    if (in[1] > in[2]) {
        in[1] = in[2];
        in[2] = nin1;
        ip1 = 2;
    }
    if (io[1] > io[2]) {
        io[1] = io[2];
        io[2] = nout1;
        ip1 = 3 - ip1;
    }
    std::int32_t ip2 = 3 - ip1;

    if (io[2] < in[1]) {
        // Order io1, io2, in1, in2: delete io2 by moving up by 1.
        std::int32_t nf = 1 + index(io[1], io[2]);
        std::int32_t nl = -1 + index(io[2], io[1]);
        ShiftIntegers(nf, nl, -1, iadjs);
        for (std::int32_t i = io[1]; i <= io[2] - 1; ++i) IEND(i) -= 1;
        // Delete io1 moving up by 2 and insert in2.
        nf = nl + 2;
        nl = -1 + index(in[1], io[ip2]);
        ShiftIntegers(nf, nl, -2, iadjs);
        IADJ(nl - 1) = in[2];
        for (std::int32_t i = io[2]; i <= in[1] - 1; ++i) IEND(i) -= 2;
        // Move up by 1 and insert in1.
        nf = nl + 1;
        nl = -1 + index(in[2], io[ip1]);
        ShiftIntegers(nf, nl, -1, iadjs);
        IADJ(nl) = in[1];
        for (std::int32_t i = in[1]; i <= in[2] - 1; ++i) IEND(i) -= 1;
        return;
    }
    if (in[2] < io[1]) {
        // Order in1, in2, io1, io2: delete io1 by moving down by 1.
        std::int32_t nf = 1 + index(io[1], io[2]);
        std::int32_t nl = -1 + index(io[2], io[1]);
        ShiftIntegers(nf, nl, 1, iadjs);
        for (std::int32_t i = io[1]; i <= io[2] - 1; ++i) IEND(i) += 1;
        // Delete io2 moving down by 2 and insert in1.
        nl = nf - 2;
        nf = 1 + index(in[2], io[ip2]);
        ShiftIntegers(nf, nl, 2, iadjs);
        IADJ(nf + 1) = in[1];
        for (std::int32_t i = in[2]; i <= io[1] - 1; ++i) IEND(i) += 2;
        // Move down by 1 and insert in2.
        nl = nf - 1;
        nf = 1 + index(in[1], io[ip1]);
        ShiftIntegers(nf, nl, 1, iadjs);
        IADJ(nf) = in[2];
        for (std::int32_t i = in[1]; i <= in[2] - 1; ++i) IEND(i) += 1;
        return;
    }
    // in1 and io1 precede in2 and io2.  For (j, k) = (1, 2) and (2, 1),
    // delete io[k] from the list of io[j] and insert in[k] into the list of
    // in[j], moving the part of the array between them by one place.
    for (std::int32_t j = 1; j <= 2; ++j) {
        const std::int32_t k = 3 - j;
        if (in[j] < io[j]) {
            const std::int32_t nf = 1 + index(in[j], io[ip1]);
            const std::int32_t nl = -1 + index(io[j], io[k]);
            ShiftIntegers(nf, nl, 1, iadjs);
            IADJ(nf) = in[k];
            for (std::int32_t i = in[j]; i <= io[j] - 1; ++i) IEND(i) += 1;
        } else {
            const std::int32_t nf = 1 + index(io[j], io[k]);
            const std::int32_t nl = -1 + index(in[j], io[ip2]);
            ShiftIntegers(nf, nl, -1, iadjs);
            IADJ(nl) = in[k];
            for (std::int32_t i = io[j]; i <= in[j] - 1; ++i) IEND(i) -= 1;
        }
        // Seen from in2, the order of the two io is reversed.
        ip1 = ip2;
        ip2 = 3 - ip1;
    }
}

bool delaunay_detail::SwapWantedExactly(const double* in1, const double* in2, const double* io1,
                                        const double* io2) {
    if (geo::InCircleSign(in1[0], in1[1], io1[0], io1[1], io2[0], io2[1], in2[0], in2[1]) <= 0) {
        return false;
    }
    return SeparatesExactly(in1, in2, io1, io2);
}

bool delaunay_detail::SeparatesExactly(const double* in1, const double* in2, const double* io1,
                                       const double* io2) {
    return OrientationSign(in1[0], in1[1], in2[0], in2[1], io1[0], io1[1]) < 0 &&
           OrientationSign(in1[0], in1[1], in2[0], in2[1], io2[0], io2[1]) > 0;
}

bool SwapTest(const std::int32_t& in1, const std::int32_t& in2, const std::int32_t& io1,
              const std::int32_t& io2, const double x[], const double y[]) {
    return delaunay_detail::SwapWanted(in1, in2, io1, io2, x, y);
}

std::int32_t NeighbourIndex(const std::int32_t& nvertx, const std::int32_t& nabor,
                            const std::int32_t iadj[], const std::int32_t iend[]) {
    const PackedView view(iadj, iend);
    const std::int32_t first = view.First(nvertx);
    for (std::int32_t indx = view.Last(nvertx); indx >= first; --indx) {
        if (view.At(indx) == nabor) return indx;
    }
    return 0;
}

void ShiftIntegers(const std::int32_t& nfrst, const std::int32_t& nlast, const std::int32_t& kk,
                   std::int32_t iarrs[]) {
    OneBased<std::int32_t> IARR(iarrs);
    constexpr std::int32_t inc = 5;
    const std::int32_t k = kk;
    const std::int32_t nf = nfrst;
    const std::int32_t nl = nlast;
    if (nf > nl || k == 0) return;
    const std::int32_t nlp1 = nl + 1;
    const std::int32_t ns = nlp1 - nf;
    const std::int32_t nsl = inc * (ns / inc);
    if (k > 0) {
        // Towards higher indices, starting from the far end, five at a time.
        for (std::int32_t i = 1; i <= nsl; i += inc) {
            const std::int32_t ibak = nlp1 - i;
            const std::int32_t indx = ibak + k;
            IARR(indx) = IARR(ibak);
            IARR(indx - 1) = IARR(ibak - 1);
            IARR(indx - 2) = IARR(ibak - 2);
            IARR(indx - 3) = IARR(ibak - 3);
            IARR(indx - 4) = IARR(ibak - 4);
        }
        // The remaining ns - nsl one at a time.
        for (std::int32_t ibak = nlp1 - nsl - 1; ibak >= nf; --ibak) IARR(ibak + k) = IARR(ibak);
        return;
    }
    // Towards lower indices, starting from the near end.
    for (std::int32_t i = nf; i < nf + nsl; i += inc) {
        const std::int32_t indx = i + k;
        IARR(indx) = IARR(i);
        IARR(indx + 1) = IARR(i + 1);
        IARR(indx + 2) = IARR(i + 2);
        IARR(indx + 3) = IARR(i + 3);
        IARR(indx + 4) = IARR(i + 4);
    }
    for (std::int32_t i = nsl + nf; i <= nl; ++i) IARR(i + k) = IARR(i);
}
