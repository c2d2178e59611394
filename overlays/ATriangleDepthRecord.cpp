#include "overlays/ATriangleDepthRecord.h"

#include "geometry/APolygon.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <optional>

namespace {

// Screen area below this makes a triangle a line or a point.
constexpr double kDegenerateArea = 1e-6;

struct Range {
    double low;
    double high;
};

Range RangeOf(const ATriangleDepthRecord& r, double AHomogeneousPoint::*axis) {
    const double a = r.Point(0).*axis;
    const double b = r.Point(1).*axis;
    const double c = r.Point(2).*axis;
    return {std::min({a, b, c}), std::max({a, b, c})};
}

// Open intervals: ranges that only touch do not overlap.
bool Overlaps(const Range& a, const Range& b) { return a.high > b.low && a.low < b.high; }

APolygon ScreenPolygon(const ATriangleDepthRecord& r) {
    APolygon polygon(4);
    for (int k = 0; k < 3; ++k) polygon.AppendVertex(ARealPoint(r.Point(k).x, r.Point(k).y));
    polygon.AppendVertex(ARealPoint(r.Point(0).x, r.Point(0).y));
    polygon.MakeCounterClockwise();
    return polygon;
}

bool HasArea(const APolygon& polygon) {
    const double area = polygon.ComputeSignedArea();
    return !(area > -kDegenerateArea && area < kDegenerateArea);
}

// The relation test with the screen polygons made once per record.
class OverlapTester {
public:
    explicit OverlapTester(const ATriangleDepthRecordBlock& records) : records_(records), polygons_(records.size()) {}

    bool Test(std::size_t i, std::size_t j, bool& bInFront) {
        const ATriangleDepthRecord& a = records_[i];
        const ATriangleDepthRecord& b = records_[j];
        if (!Overlaps(RangeOf(a, &AHomogeneousPoint::x), RangeOf(b, &AHomogeneousPoint::x))) return false;
        if (!Overlaps(RangeOf(a, &AHomogeneousPoint::y), RangeOf(b, &AHomogeneousPoint::y))) return false;
        if (!Overlaps(RangeOf(a, &AHomogeneousPoint::z), RangeOf(b, &AHomogeneousPoint::z))) {
            bInFront = a.MinDepth() < b.MinDepth();
            return true;
        }
        const APolygon& pa = Polygon(i);
        const APolygon& pb = Polygon(j);
        if (!HasArea(pa) || !HasArea(pb)) return false;
        ARealPoint common;
        if (pa.FindCommonPoint(pb, common) == 0) return false;
        const double za = PlaneDepthAt(a.Point(0), a.Point(1), a.Point(2), common.x, common.y);
        const double zb = PlaneDepthAt(b.Point(0), b.Point(1), b.Point(2), common.x, common.y);
        bInFront = zb > za;
        return true;
    }

private:
    const APolygon& Polygon(std::size_t i) {
        if (!polygons_[i]) polygons_[i] = ScreenPolygon(records_[i]);
        return *polygons_[i];
    }

    const ATriangleDepthRecordBlock& records_;
    std::vector<std::optional<APolygon>> polygons_;
};

}  // namespace

ATriangleDepthRecord::ATriangleDepthRecord(const AHomogeneousPoint& first, const AHomogeneousPoint& second,
                                           const AHomogeneousPoint& third, std::int32_t triangle)
    : fPoints{first, second, third}, fTriangle(triangle) {}

double ATriangleDepthRecord::MinDepth() const { return std::min({fPoints[0].z, fPoints[1].z, fPoints[2].z}); }

double ATriangleDepthRecord::MaxDepth() const { return std::max({fPoints[0].z, fPoints[1].z, fPoints[2].z}); }

void ATriangleDepthRecord::InsertDependant(std::int32_t position) {
    const auto at = std::lower_bound(fDependants.begin(), fDependants.end(), position);
    if (at == fDependants.end() || *at != position) fDependants.insert(at, position);
}

bool DepthLess(const ATriangleDepthRecord& a, const ATriangleDepthRecord& b) { return a.DepthSum() < b.DepthSum(); }

int CompareByMinDepth(const ATriangleDepthRecord& a, const ATriangleDepthRecord& b) {
    const double da = a.MinDepth();
    const double db = b.MinDepth();
    if (da == db) {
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
    const double h = d1x * d2y - d2x * d1y;
    const double nx = d1y * d2z - d2y * d1z;
    const double ny = d2x * d1z - d1x * d2z;
    return p0.z - ((x - p0.x) * nx + (y - p0.y) * ny) / (h != 0.0 ? h : 1.0);
}

bool TestOverlap(const ATriangleDepthRecord& a, const ATriangleDepthRecord& b, bool& bInFront) {
    const ATriangleDepthRecordBlock pair{a, b};
    OverlapTester tester(pair);
    return tester.Test(0, 1, bInFront);
}

void QuickDepthOrder(ATriangleDepthRecordBlock& records, std::vector<std::int32_t>& drawOrder) {
    std::sort(records.begin(), records.end(), DepthLess);
    drawOrder.clear();
    drawOrder.reserve(records.size());
    for (const ATriangleDepthRecord& r : records) drawOrder.push_back(r.GetTriangleIndex());
}

void OrderByDepth(ATriangleDepthRecordBlock& records, std::vector<std::int32_t>& drawOrder) {
    std::sort(records.begin(), records.end(), [](const ATriangleDepthRecord& a, const ATriangleDepthRecord& b) {
        return CompareByMinDepth(a, b) < 0;
    });
    const std::size_t n = records.size();
    // Relations: the scan of later records stops where they lie wholly at or
    // beyond this one's depth range, so only pairs whose ranges meet count.
    OverlapTester tester(records);
    for (std::size_t i = 0; i < n; ++i) {
        const double far = records[i].MaxDepth();
        for (std::size_t j = i + 1; j < n && records[j].MinDepth() < far; ++j) {
            bool bInFront = false;
            if (!tester.Test(i, j, bInFront)) continue;
            if (bInFront) {
                records[j].InsertDependant(static_cast<std::int32_t>(i));
                ++records[i].fDependencyCount;
            } else {
                records[i].InsertDependant(static_cast<std::int32_t>(j));
                ++records[j].fDependencyCount;
            }
        }
    }
    // The intermediate list, front to back.
    std::vector<std::int32_t> list;
    list.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (records[i].fDependencyCount != 0) continue;
        list.push_back(static_cast<std::int32_t>(i));
        records[i].fEmitted = 1;
    }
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
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        drawOrder.push_back(records[static_cast<std::size_t>(*it)].GetTriangleIndex());
    // What a cycle held back is painted last, the farthest first.
    for (std::size_t i = 0; i < n; ++i) {
        if (records[i].fEmitted == 0) drawOrder.push_back(records[i].GetTriangleIndex());
    }
    assert(drawOrder.size() == n);
}
