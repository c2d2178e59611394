// Picture shapes for the container and layer tests, and a layer that
// records the lines, polylines, arcs and ellipses it is asked to draw.
#pragma once

#include "geometry/APolygon.h"
#include "picture/APictArc.h"
#include "picture/APictCircle.h"
#include "picture/APictPolygon.h"
#include "tests/picture/PictureTestSupport.h"

#include <vector>

namespace picturetest {

inline APictPolygon* NewPolygon(std::initializer_list<ARealPoint> points) { return new APictPolygon(APolygon(points)); }

// A square polygon of side 2 from (x, y).
inline APictPolygon* NewSquare(double x, double y) {
    return NewPolygon({{x, y}, {x + 2.0, y}, {x + 2.0, y + 2.0}, {x, y + 2.0}, {x, y}});
}

struct DrawnArc {
    ALocalPoint centre;
    std::int32_t width, height;
    double start, end;
};

class ShapeRecordingLayer : public RecordingLayer {
public:
    using RecordingLayer::RecordingLayer;
    void DrawLine(const ALocalPoint& from, const ALocalPoint& to) override { lines.push_back({from, to}); }
    void DrawPolyline(const std::vector<ALocalPoint>& points) override { polylines.push_back(points); }
    void DoDrawArc(const ALocalPoint& centre, std::int32_t width, std::int32_t height, double start,
                   double end) override {
        arcs.push_back({centre, width, height, start, end});
    }
    void DoDrawEllipse(const ALocalPoint& centre, std::int32_t width, std::int32_t height) override {
        arcs.push_back({centre, width, height, 0.0, 360.0});
    }
    std::size_t DrawnCount() const { return lines.size() + polylines.size() + arcs.size() + rects.size(); }

    std::vector<std::pair<ALocalPoint, ALocalPoint>> lines;
    std::vector<std::vector<ALocalPoint>> polylines;
    std::vector<DrawnArc> arcs;
};

}  // namespace picturetest
