/*
 * Computes the order in which projected triangles are painted so that nearer ones cover farther
 * ones. QuickDepthOrder is a plain sort by summed depth. OrderByDepth sorts by least depth, finds
 * pairs that overlap on the screen with a sweep along x, asks OverlapTester which of the two is in
 * front, and turns the answers into a graph stored in the records themselves. It then lists the
 * graph front to back and reverses the list for painting. After the sort, records are known by
 * their position in the block, so they must not be moved again.
 */
#include "overlays/ATriangleDepthRecord.h"

#include "geometry/Predicates.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace {

// Screen area below this makes a triangle a line or a point.
constexpr double kDegenerateArea = 1e-6;

struct Range {
    double low;
    double high;
};

// The axis is a pointer to member, so one function serves x, y and z.
Range RangeOf(const ATriangleDepthRecord& r, double AHomogeneousPoint::*axis) {
    const double a = r.Point(0).*axis;
    const double b = r.Point(1).*axis;
    const double c = r.Point(2).*axis;
    return {std::min({a, b, c}), std::max({a, b, c})};
}

// Open intervals: ranges that only touch do not overlap.
bool Overlaps(const Range& a, const Range& b) { return a.high > b.low && a.low < b.high; }

using Ring = std::vector<ARealPoint>;

// Twice the signed area of (p, q, s): positive when s lies left of p -> q.
double Orient2D(const ARealPoint& p, const ARealPoint& q, const ARealPoint& s) {
    // With p (0,0), q (1,0) and s (0,1) this gives 1 * 1 - 0 * 0 = 1, so s is on the left.
    return (q.x - p.x) * (s.y - p.y) - (s.x - p.x) * (q.y - p.y);
}

// The screen triangle, counter-clockwise.
Ring ScreenTriangle(const ATriangleDepthRecord& r) {
    Ring ring{ARealPoint(r.Point(0).x, r.Point(0).y), ARealPoint(r.Point(1).x, r.Point(1).y),
              ARealPoint(r.Point(2).x, r.Point(2).y)};
    // Swapping two corners reverses the winding. CommonPoint needs this because it takes the left
    // side of an edge as the inside. Corner k of the ring may then differ from Point(k), so depths
    // are read from the record and not through the ring.
    if (geo::OrientationSign(ring[0].x, ring[0].y, ring[1].x, ring[1].y, ring[2].x, ring[2].y) < 0) std::swap(ring[1], ring[2]);
    return ring;
}

// Shoelace sum, positive for a counter-clockwise ring: (0,0), (2,0), (0,2) gives 0 + 4 + 0 = 4, an
// area of 2.
double TwiceArea(const Ring& ring) {
    double sum = 0.0;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const ARealPoint& a = ring[i];
        const ARealPoint& b = ring[(i + 1) % ring.size()];
        sum += a.x * b.y - b.x * a.y;
    }
    return sum;
}

// A point inside both counter-clockwise triangles: the mean of the
// corners of their common part, which is convex.  None when they only
// touch or are apart.
bool CommonPoint(const Ring& a, const Ring& b, ARealPoint& point) {
    // Starts with the whole of a and cuts it by the three edges of b in turn, keeping what lies to
    // the left of each.
    Ring part = a;
    for (std::size_t e = 0; e < 3 && !part.empty(); ++e) {
        const ARealPoint& p = b[e];
        const ARealPoint& q = b[(e + 1) % 3];
        Ring clipped;
        for (std::size_t i = 0; i < part.size(); ++i) {
            const ARealPoint& s = part[i];
            const ARealPoint& f = part[(i + 1) % part.size()];
            const double ds = Orient2D(p, q, s);
            const double df = Orient2D(p, q, f);
            // A corner exactly on the edge line is kept here, and the strict signs below then add
            // no crossing for it, so it is not doubled.
            if (ds >= 0.0) clipped.push_back(s);
            if ((ds > 0.0 && df < 0.0) || (ds < 0.0 && df > 0.0)) {
                // The crossing divides s to f in proportion to the distances from the edge line:
                // ds = 1 and df = -3 give t = 1 / 4. The signs differ, so the divisor is not zero.
                const double t = ds / (ds - df);
                clipped.emplace_back(s.x + t * (f.x - s.x), s.y + t * (f.y - s.y));
            }
        }
        part = std::move(clipped);
    }
    // Triangles that share just an edge or a corner leave a part without area, which counts as no
    // overlap.
    if (part.size() < 3 || TwiceArea(part) <= 0.0) return false;
    double x = 0.0;
    double y = 0.0;
    for (const ARealPoint& v : part) {
        x += v.x;
        y += v.y;
    }
    point = ARealPoint(x / static_cast<double>(part.size()), y / static_cast<double>(part.size()));
    return true;
}

// The relation test with the screen triangles made once per record.
class OverlapTester {
public:
    // The tester keeps a reference to the block, which must outlive it and keep its order, since
    // the cached rings are found by position.
    explicit OverlapTester(const ATriangleDepthRecordBlock& records) : records_(records), rings_(records.size()) {}

    bool Test(std::size_t i, std::size_t j, bool& bInFront) {
        const ATriangleDepthRecord& a = records_[i];
        const ATriangleDepthRecord& b = records_[j];
        if (!Overlaps(RangeOf(a, &AHomogeneousPoint::x), RangeOf(b, &AHomogeneousPoint::x))) return false;
        if (!Overlaps(RangeOf(a, &AHomogeneousPoint::y), RangeOf(b, &AHomogeneousPoint::y))) return false;
        // With separate depth ranges the order is the same wherever the two meet, so overlapping x
        // and y ranges are enough and no ring is built. Depths 1 to 2 for a and 3 to 4 for b put b
        // in front.
        if (!Overlaps(RangeOf(a, &AHomogeneousPoint::z), RangeOf(b, &AHomogeneousPoint::z))) {
            bInFront = a.MinDepth() < b.MinDepth();
            return true;
        }
        // Making the second ring cannot invalidate the reference to the first, because the ring
        // vector got its full size in the constructor.
        const Ring& ra = Triangle(i);
        const Ring& rb = Triangle(j);
        if (!HasArea(ra) || !HasArea(rb)) return false;
        ARealPoint common;
        if (!CommonPoint(ra, rb, common)) return false;
        const double za = PlaneDepthAt(a.Point(0), a.Point(1), a.Point(2), common.x, common.y);
        const double zb = PlaneDepthAt(b.Point(0), b.Point(1), b.Point(2), common.x, common.y);
        // Both planes are compared at one shared screen point. On equal depths the first record,
        // a, counts as the one in front.
        bInFront = zb > za;
        return true;
    }

private:
    static bool HasArea(const Ring& ring) {
        const double area = TwiceArea(ring) / 2.0;
        // The threshold applies to the area itself, hence the halving of the doubled sum, and to
        // either sign.
        return !(area > -kDegenerateArea && area < kDegenerateArea);
    }

    const Ring& Triangle(std::size_t i) {
        if (rings_[i].empty()) rings_[i] = ScreenTriangle(records_[i]);
        return rings_[i];
    }

    const ATriangleDepthRecordBlock& records_;
    std::vector<Ring> rings_;
};

}  // namespace

ATriangleDepthRecord::ATriangleDepthRecord(const AHomogeneousPoint& first, const AHomogeneousPoint& second,
                                           const AHomogeneousPoint& third, std::int32_t triangle)
    : fPoints{first, second, third}, fTriangle(triangle) {}

double ATriangleDepthRecord::MinDepth() const { return std::min({fPoints[0].z, fPoints[1].z, fPoints[2].z}); }

double ATriangleDepthRecord::MaxDepth() const { return std::max({fPoints[0].z, fPoints[1].z, fPoints[2].z}); }

// Keeps the list sorted and free of duplicates, so the order of the later walk does not depend on
// the order in which the sweep meets the pairs.
void ATriangleDepthRecord::InsertDependant(std::int32_t position) {
    const auto at = std::lower_bound(fDependants.begin(), fDependants.end(), position);
    if (at == fDependants.end() || *at != position) fDependants.insert(at, position);
}

bool DepthLess(const ATriangleDepthRecord& a, const ATriangleDepthRecord& b) { return a.DepthSum() < b.DepthSum(); }

int CompareByMinDepth(const ATriangleDepthRecord& a, const ATriangleDepthRecord& b) {
    const double da = a.MinDepth();
    const double db = b.MinDepth();
    if (da == db) {
        // The index settles equal depths, so the sorted order does not hang on how the records
        // were arranged before.
        const std::int32_t d = a.GetTriangleIndex() - b.GetTriangleIndex();
        return d < 0 ? -1 : d > 0 ? 1 : 0;
    }
    return da > db ? 1 : -1;
}

double PlaneDepthAt(const AHomogeneousPoint& p0, const AHomogeneousPoint& p1, const AHomogeneousPoint& p2, double x,
                    double y) {
    const double d1x = p1.x - p0.x;
    const double d1y = p1.y - p0.y;
    const double d1z = p1.z - p0.z;
    const double d2x = p2.x - p0.x;
    const double d2y = p2.y - p0.y;
    const double d2z = p2.z - p0.z;
    // h, nx and ny are the components of the cross product of two edges, the plane's normal. With
    // (0,0,0), (1,0,1) and (0,1,0) they are h = 1, nx = -1, ny = 0, so the depth at (0.5, 0.25) is
    // 0 - (0.5 * -1) / 1 = 0.5.
    const double h = d1x * d2y - d2x * d1y;
    const double nx = d1y * d2z - d2y * d1z;
    const double ny = d2x * d1z - d1x * d2z;
    return p0.z - ((x - p0.x) * nx + (y - p0.y) * ny) / (h != 0.0 ? h : 1.0);
}

bool TestOverlap(const ATriangleDepthRecord& a, const ATriangleDepthRecord& b, bool& bInFront) {
    // A local copy of both records lets the single test run through the same code as the full
    // order. When the result is false, bInFront keeps the caller's value.
    const ATriangleDepthRecordBlock pair{a, b};
    OverlapTester tester(pair);
    return tester.Test(0, 1, bInFront);
}

void QuickDepthOrder(ATriangleDepthRecordBlock& records, std::vector<std::int32_t>& drawOrder) {
    // Reorders the caller's block in place; records with equal sums may come out in either order.
    std::sort(records.begin(), records.end(), DepthLess);
    drawOrder.clear();
    drawOrder.reserve(records.size());
    for (const ATriangleDepthRecord& r : records) drawOrder.push_back(r.GetTriangleIndex());
}

void OrderByDepth(ATriangleDepthRecordBlock& records, std::vector<std::int32_t>& drawOrder) {
    // Expects records with zero counts, no emitted mark and no dependants, as newly made ones
    // have; nothing here resets them, so leftovers from an earlier run would mix with the new
    // relations.
    std::sort(records.begin(), records.end(), [](const ATriangleDepthRecord& a, const ATriangleDepthRecord& b) {
        return CompareByMinDepth(a, b) < 0;
    });
    const std::size_t n = records.size();
    // Relations of every pair that TestOverlap relates.  The candidates come
    // from a sweep along x: a pair whose x ranges do not overlap is never
    // related.  (Limiting the pairs to those whose depth ranges meet would
    // leave a triangle wholly behind another unrelated to it, and painted
    // after it.)
    std::vector<std::int32_t> byX(n);
    std::vector<Range> xRanges(n);
    for (std::size_t i = 0; i < n; ++i) {
        byX[i] = static_cast<std::int32_t>(i);
        xRanges[i] = RangeOf(records[i], &AHomogeneousPoint::x);
    }
    std::sort(byX.begin(), byX.end(), [&xRanges](std::int32_t a, std::int32_t b) {
        return xRanges[static_cast<std::size_t>(a)].low < xRanges[static_cast<std::size_t>(b)].low;
    });
    OverlapTester tester(records);
    for (std::size_t s = 0; s < n; ++s) {
        const auto first = static_cast<std::size_t>(byX[s]);
        const double right = xRanges[first].high;
        for (std::size_t u = s + 1; u < n; ++u) {
            const auto second = static_cast<std::size_t>(byX[u]);
            // The records are sorted by their low end, so once one starts at or beyond the right
            // end, all later ones do too. For x ranges 0 to 4, 1 to 3 and 5 to 6, the first record
            // is tested against the second and stops at the third.
            if (xRanges[second].low >= right) break;
            // The record of smaller depth is a, as in a scan of the sorted
            // records.
            const std::size_t i = std::min(first, second);
            const std::size_t j = std::max(first, second);
            bool bInFront = false;
            if (!tester.Test(i, j, bInFront)) continue;
            if (bInFront) {
                // The nearer record lists the one it hides, and the hidden one counts it. The
                // sweep meets a pair once, which keeps the two in step: InsertDependant would
                // ignore a repeat, but the count would still grow and never come back to zero.
                records[j].InsertDependant(static_cast<std::int32_t>(i));
                ++records[i].fDependencyCount;
            } else {
                records[i].InsertDependant(static_cast<std::int32_t>(j));
                ++records[j].fDependencyCount;
            }
        }
    }
    // The intermediate list, front to back: first every record that
    // nothing hides, then each record once all that hide it are listed.
    std::vector<std::int32_t> list;
    list.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (records[i].fDependencyCount != 0) continue;
        list.push_back(static_cast<std::int32_t>(i));
        records[i].fEmitted = 1;
    }
    // The list doubles as a queue and grows while it is walked, hence the index. If 0 hides 1 and
    // 2, and 1 hides 2, the counts are 0, 1 and 2: 0 releases 1 and lowers 2 to one, 1 then
    // releases 2, and the list is 0, 1, 2.
    for (std::size_t e = 0; e < list.size(); ++e) {
        for (const std::int32_t k : records[static_cast<std::size_t>(list[e])].GetDependants()) {
            ATriangleDepthRecord& dependant = records[static_cast<std::size_t>(k)];
            if (dependant.fEmitted != 0) continue;
            if (--dependant.fDependencyCount == 0) {
                list.push_back(k);
                dependant.fEmitted = 1;
            }
        }
    }
    drawOrder.clear();
    drawOrder.reserve(n);
    // Read backwards, the list runs from back to front, so 0, 1, 2 from the front is painted 2, 1,
    // 0.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        drawOrder.push_back(records[static_cast<std::size_t>(*it)].GetTriangleIndex());
    // What a cycle held back is painted last, the farthest first.
    for (std::size_t i = 0; i < n; ++i) {
        if (records[i].fEmitted == 0) drawOrder.push_back(records[i].GetTriangleIndex());
    }
    assert(drawOrder.size() == n);
}
