// The painter's order of the 3D overlay's triangles.  Each triangle gets a
// record of its three projected points (x and y in the drawing plane, z the
// depth after the view matrix: larger is nearer to the viewer).  The quick
// order sorts the records by their summed depth; the full order relates
// every pair whose screen triangles and depth ranges meet, and paints the
// one behind before the one in front.
#pragma once

#include "geometry/AXformMatrix.h"

#include <cstdint>
#include <vector>

class ATriangleDepthRecord {
public:
    ATriangleDepthRecord() = default;
    ATriangleDepthRecord(const AHomogeneousPoint& first, const AHomogeneousPoint& second,
                         const AHomogeneousPoint& third, std::int32_t triangle);

    const AHomogeneousPoint& Point(int k) const { return fPoints[k]; }
    std::int32_t GetTriangleIndex() const { return fTriangle; }
    double MinDepth() const;
    double MaxDepth() const;
    double DepthSum() const { return fPoints[0].z + fPoints[1].z + fPoints[2].z; }

    // The positions of the records that come after this one in the
    // front-to-back list (those it hides), ascending, each once.
    const std::vector<std::int32_t>& GetDependants() const { return fDependants; }
    void InsertDependant(std::int32_t position);
    std::int32_t fDependencyCount = 0;
    std::int32_t fEmitted = 0;

private:
    AHomogeneousPoint fPoints[3];
    std::int32_t fTriangle = 0;
    std::vector<std::int32_t> fDependants;
};

using ATriangleDepthRecordBlock = std::vector<ATriangleDepthRecord>;

// DepthSum(a) < DepthSum(b).
bool DepthLess(const ATriangleDepthRecord& a, const ATriangleDepthRecord& b);
// By MinDepth, equal ones by triangle index: negative, 0 or positive.
int CompareByMinDepth(const ATriangleDepthRecord& a, const ATriangleDepthRecord& b);
// The depth at (x, y) of the plane through the three points; a plane seen
// edge-on divides by 1.
double PlaneDepthAt(const AHomogeneousPoint& p0, const AHomogeneousPoint& p1, const AHomogeneousPoint& p2, double x,
                    double y);
// Whether the two triangles must be painted in a given order; when they
// must, bInFront tells whether b is the one in front.  Ranges that only
// touch do not overlap; a triangle without screen area relates to nothing.
bool TestOverlap(const ATriangleDepthRecord& a, const ATriangleDepthRecord& b, bool& bInFront);
// The triangle indexes sorted by summed depth, the farthest first.
void QuickDepthOrder(ATriangleDepthRecordBlock& records, std::vector<std::int32_t>& drawOrder);
// The full order: the records are sorted by MinDepth, every pair that
// TestOverlap relates is related, and each triangle is painted after those
// it hides.  The draw order names every triangle once: triangles caught in
// a cycle of relations (and those behind them) follow the rest in MinDepth
// order.
void OrderByDepth(ATriangleDepthRecordBlock& records, std::vector<std::int32_t>& drawOrder);
