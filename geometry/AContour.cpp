#include "geometry/AContour.h"

#include <cassert>
#include <cmath>

AContour::AContour() = default;

AContour::AContour(const APolygon& polygon) : polygon_(polygon) {}

AContour::AContour(const ARealPoint& point) : polygon_(1) { polygon_.AppendVertex(point); }

AContour::~AContour() = default;

int AContour::VertexCount() const { return polygon_.VertexCount(); }

ARealPoint& AContour::GetVertex(ARealPoint& p, int i) const {
    p = polygon_.GetVertex(i);
    return p;
}

void AContour::SetVertex(int i, const ARealPoint& p) { polygon_.SetVertex(i, p); }

AContour* AContour::GetParent() const { return parent_; }

void AContour::SetParent(AContour* parent) {
    assert(parent != this);
    parent_ = parent;
}

bool AContour::IsClosed() const { return polygon_.IsClosed() != 0; }

bool AContour::IsPoint() const { return polygon_.VertexCount() == 1; }

double AContour::Area() const { return IsClosed() ? std::fabs(polygon_.Area()) : 0.0; }

void AContour::Bounds(ARealRect& bounds) const { bounds = polygon_.Bounds(); }

double AContour::Length() const { return polygon_.Length(); }

double AContour::Signed(const ARealPoint& p, double d) const {
    if (!IsClosed()) return d;
    switch (polygon_.ClassifyPoint(p)) {
        case APolygon::kInside:
            return -d;
        case APolygon::kOnVertex:
        case APolygon::kOnEdge:
            return 0.0;
        default:
            return d;
    }
}

double AContour::Distance(const ARealPoint& p, bool isSigned, int* edge, double* position) const {
    const double d = polygon_.DistanceToPoint(p, edge, position);
    return isSigned ? Signed(p, d) : d;
}

double AContour::SquaredDistance(const ARealPoint& p, bool isSigned, double limit, int* edge,
                                 double* position) const {
    const double d = polygon_.SquaredDistanceToPoint(p, limit, edge, position);
    if (!isSigned || (limit > 0.0 && d > limit)) return d;
    return Signed(p, d);
}

double AContour::ScaledDistance(const ARealPoint& p, const ARealPoint& scale, bool isSigned, double /*limit*/,
                                int* edge, double* position) const {
    const double d = polygon_.DistanceToPointScaled(p, scale, edge, position);
    return isSigned ? Signed(p, d) : d;
}

double AContour::ScaledSquaredDistance(const ARealPoint& p, const ARealPoint& scale, bool isSigned,
                                       double limit, int* edge, double* position) const {
    const double d = polygon_.SquaredDistanceToPointScaled(p, scale, edge, position);
    if (!isSigned || (limit > 0.0 && d > limit)) return d;
    return Signed(p, d);
}

int AContour::NearestVertexScaled(const ARealPoint& p, const ARealPoint& scale) const {
    return polygon_.NearestVertexScaled(p, scale);
}

bool AContour::IsSimple() const { return polygon_.IsSimple() != 0; }

APolygon& AContour::GetPolygon() { return polygon_; }

const APolygon& AContour::GetPolygon() const { return polygon_; }

void AContour::SetPolygon(const APolygon& polygon) {
    if (&polygon != &polygon_) polygon_ = polygon;
}

std::int16_t AContour::GetValueIndex() const { return valueIndex_; }

void AContour::SetValueIndex(std::int16_t index) { valueIndex_ = index; }

bool AContour::MakeCounterClockwise() { return polygon_.MakeCounterClockwise() != 0; }

void AContour::AppendVertex(const ARealPoint& p) { polygon_.AppendVertex(p); }

void AContour::RemoveVertex(int i) { polygon_.RemoveVertex(i); }

int AContour::RelationToContour(const AContour& other) const {
    static constexpr int kMap[4] = {kApart, kCrossing, kContains, kInside};
    const int c = polygon_.RelationTo(other.polygon_);
    return c >= 0 && c < 4 ? kMap[c] : kCrossing;
}

int AContour::RelationToPolygon(const APolygon& polygon) const {
    static constexpr int kMap[4] = {kApart, kCrossing, kInside, kContains};
    const int c = polygon.RelationTo(polygon_);
    return c >= 0 && c < 4 ? kMap[c] : kCrossing;
}

int AContour::FirstVertexRelation(const AContour& other) const { return FirstVertexRelation(other.polygon_); }

int AContour::FirstVertexRelation(const APolygon& polygon) const {
    switch (polygon_.ContainmentByFirstVertex(polygon)) {
        case 2:
            return kContains;
        case 3:
            return kInside;
        default:
            return kApart;
    }
}

int AContour::ClassifyPoint(const ARealPoint& p, int* edge, double* position) const {
    switch (polygon_.ClassifyPoint(p, edge, position)) {
        case APolygon::kInside:
            return kPointInside;
        case APolygon::kOnVertex:
            return kOnVertex;
        case APolygon::kOnEdge:
            return kOnEdge;
        default:
            return kPointOutside;
    }
}

int AContour::ClassifySegment(const ARealSegment& segment) const {
    switch (polygon_.ClassifySegment(segment)) {
        case 1:
            return kSegmentOutside;
        case 2:
            return kSegmentInside;
        default:
            return kSegmentTouches;
    }
}
