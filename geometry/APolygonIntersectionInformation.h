// Where a polyline crosses the edges of a triangulation: one entry per
// crossing, in four arrays of equal length.
#pragma once

#include <cstdint>

#include "framework/base/ABlock.h"
#include "framework/base/AObject.h"

class APolygonIntersectionInformation : public AObject {
public:
    APolygonIntersectionInformation() = default;
    ~APolygonIntersectionInformation() override = default;

    // Appends one crossing: the triangle, the edge counted from the corner
    // where it starts (0 for corners 0 to 1, 1 for 1 to 2, 2 for 2 to 0), the
    // position along that edge (0 at its start corner, 1 at its end) and the
    // distance from the polyline's first vertex measured along the polyline.
    void Append(std::int32_t triangle, std::int32_t edge, double parameter, double distance);

    std::int32_t Count() const { return triangles_.Count(); }
    std::int32_t Triangle(std::int32_t i) const { return triangles_[i]; }
    std::int32_t Edge(std::int32_t i) const { return edges_[i]; }
    double Parameter(std::int32_t i) const { return parameters_[i]; }
    double Distance(std::int32_t i) const { return distances_[i]; }

    const ASortedBlock& Triangles() const { return triangles_; }
    const ASortedBlock& Edges() const { return edges_; }
    const ARealBlock& Parameters() const { return parameters_; }
    const ARealBlock& Distances() const { return distances_; }

private:
    ASortedBlock triangles_;
    ASortedBlock edges_;
    ARealBlock parameters_;
    ARealBlock distances_;
};
