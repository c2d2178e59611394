#include "geometry/ContourSourceTopology.h"

#include <cassert>
#include <limits>

#include "geometry/XTopologyHandler.h"

XTopologyHandler* ContourSourceTopology = nullptr;

namespace {

// The assert works only in builds without NDEBUG; storing a topology beforehand remains the
// caller's duty.
const XTopologyHandler& Source() {
    assert(ContourSourceTopology != nullptr);
    return *ContourSourceTopology;
}

}  // namespace

std::int32_t ContourTopoVertexCount() { return Source().VertexCount(); }

std::int32_t ContourTopoTriangleCount() { return Source().TriangleCount(); }

double ContourTopoVertexValue(std::int32_t node, std::int32_t selector) {
    const double* cell = Source().VertexValue(node, selector);
    // Zero could pass for a real value, whereas NaN can be told apart with a finiteness test.
    return cell != nullptr ? *cell : std::numeric_limits<double>::quiet_NaN();
}

ARealPoint& ContourTopoVertexPoint(ARealPoint& point, std::int32_t node) {
    point = Source().VertexPoint(node);
    return point;
}

std::int32_t ContourTopoTrianglesAroundVertex(std::int32_t t, std::int32_t k) {
    return Source().TrianglesAroundVertex(t, k);
}

std::int32_t ContourTopoNthTriangleAroundVertex(std::int32_t t, std::int32_t k, std::int32_t n) {
    return Source().NthTriangleAroundVertex(t, k, n);
}

std::int32_t ContourTopoTriangleNeighbour(std::int32_t t, std::int32_t k) {
    return Source().TriangleNeighbour(t, k);
}

std::int32_t ContourTopoTriangleVertex(std::int32_t t, std::int32_t k) {
    return Source().TriangleVertex(t, k);
}
