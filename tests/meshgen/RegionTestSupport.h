// Small domains for the region pre-processor's tests.
#pragma once

#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "geometry/AContour.h"
#include "geometry/AContourFamily.h"
#include "geometry/APolygon.h"
#include "meshgen/RegionCheck.h"
#include "meshgen/RegionPreprocessor.h"

namespace regiontest {

// A closed polygon: the corners, then the first again.
inline APolygon Closed(std::initializer_list<ARealPoint> corners) {
    APolygon p;
    for (const ARealPoint& c : corners) p.AppendVertex(c);
    p.AppendVertex(*corners.begin());
    return p;
}

inline APolygon Open(std::initializer_list<ARealPoint> vertices) {
    APolygon p;
    for (const ARealPoint& v : vertices) p.AppendVertex(v);
    return p;
}

inline std::vector<ARealPoint> Points(const APolygon& p) {
    std::vector<ARealPoint> points;
    for (int i = 0; i < p.VertexCount(); ++i) points.push_back(p.GetVertex(i));
    return points;
}

inline std::vector<const APolygon*> Pointers(const std::vector<std::unique_ptr<APolygon>>& polygons) {
    std::vector<const APolygon*> pointers;
    for (const auto& p : polygons) pointers.push_back(p.get());
    return pointers;
}

// The workspace as loading leaves it, with these polygons as the sources
// (the last one the outline) and no contours behind them.
inline void Load(regions::RegionWorkspace& w, const std::vector<APolygon>& polygons) {
    for (const APolygon& p : polygons) {
        w.sourcePolygons.push_back(std::make_unique<APolygon>(p));
        w.sourceContours.push_back(nullptr);
    }
    const std::size_t n = polygons.size();
    w.openStartPoint.assign(n, ARealPoint());
    w.openEndPoint.assign(n, ARealPoint());
    w.openStartIndex.assign(n, -1);
    w.openEndIndex.assign(n, -1);
    w.polygonRoles.assign(n, regions::kClosedRole);
}

// Loads the polygons and runs the pipeline up to the splitting.
inline void SplitOnly(regions::RegionWorkspace& w, const std::vector<APolygon>& polygons) {
    Load(w, polygons);
    regions::ExtendOpenContours(w);
    regions::BuildSegmentTable(w);
    regions::SplitAtIntersections(w);
}

// An outline and its inner contours, cut into regions.
struct Domain {
    Domain(const APolygon& outlinePolygon, const std::vector<APolygon>& inner) : outline(outlinePolygon) {
        for (const APolygon& p : inner) scratch.AddContour(new AContour(p), false);
    }

    std::int32_t Run() {
        result = regions::PrepareRegions(outline, scratch, family, containers, kinds);
        return result;
    }
    int Count() const { return family.ContourCount(); }
    const APolygon& Region(int i) const { return family.GetContour(i)->GetPolygon(); }
    std::vector<const APolygon*> Regions() const {
        std::vector<const APolygon*> all;
        for (int i = 0; i < Count(); ++i) all.push_back(&Region(i));
        return all;
    }
    double Area(int i) const { return std::fabs(Region(i).ComputeSignedArea()); }
    std::string Check(double* areaSum = nullptr) const {
        return regions::CheckRegions(outline.GetPolygon(), Regions(), kinds, areaSum);
    }
    // The region holding the point strictly inside; -1 when none does.
    int RegionAt(const ARealPoint& p) const {
        for (int i = 0; i < Count(); ++i) {
            if (Region(i).ClassifyPoint(p) == APolygon::kInside) return i;
        }
        return -1;
    }
    int CountOf(int region, const AContour* contour) const {
        int n = 0;
        for (const AContour* c : containers[std::size_t(region)]) n += c == contour ? 1 : 0;
        return n;
    }
    const AContour* Inner(int i) const { return scratch.GetContour(i); }

    AContour outline;
    AContourFamily scratch{1};
    AContourFamily family{1};
    ARegionContainers containers;
    ARegionEdgeKinds kinds;
    std::int32_t result = 0;
};

}  // namespace regiontest
