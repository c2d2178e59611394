/*
 * Answers geometry questions about one contour by forwarding them to the polygon it holds, then
 * adapting the answers to the contour's conventions. Distances come from the polygon unsigned and
 * pass through Signed when a sign is wanted, which costs a second query to classify the point.
 * Relation and classification codes go through Remap, because the polygon numbers its cases
 * differently. The parent and value index are only stored here; no calculation reads them.
 */
#include "geometry/AContour.h"

#include <cassert>
#include <cmath>
#include <cstddef>

namespace {

// A polygon's code in the contour's terms: map[code], or otherwise for a
// code the map does not list.
template <std::size_t N>
int Remap(int code, const int (&map)[N], int otherwise) {
    // The range test must come before the indexing: with a three-entry map, code 2 reads the last
    // entry, while -1 and 3 give the fallback.
    return code >= 0 && code < static_cast<int>(N) ? map[code] : otherwise;
}

}  // namespace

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
    // The pointer is borrowed: the destructor does not delete it, so whoever links contours must
    // keep the parent alive or reset the link.
    parent_ = parent;
}

bool AContour::IsClosed() const { return polygon_.IsClosed() != 0; }

bool AContour::IsPoint() const { return polygon_.VertexCount() == 1; }

double AContour::Area() const { return IsClosed() ? std::fabs(polygon_.Area()) : 0.0; }

void AContour::Bounds(ARealRect& bounds) const { bounds = polygon_.Bounds(); }

double AContour::Length() const { return polygon_.Length(); }

double AContour::Signed(const ARealPoint& p, double d) const {
    // An open contour has no inside, so its distance stays as measured. The same rule serves
    // squared values: a point 3 inside a closed contour gives -9.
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
    // Skips the classification once the limit is exceeded: with limit 4, a squared distance of 9
    // comes back as 9 even for an inside point. A limit of 0 or less turns this shortcut off.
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
    // The limit is not passed on, so the distance is computed in full and the limit only decides
    // whether the sign is worked out.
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
    // GetPolygon hands out the stored polygon itself, so a caller may pass it back; that case
    // leaves it untouched.
    if (&polygon != &polygon_) polygon_ = polygon;
}

std::int16_t AContour::GetValueIndex() const { return valueIndex_; }

void AContour::SetValueIndex(std::int16_t index) { valueIndex_ = index; }

bool AContour::MakeCounterClockwise() { return polygon_.MakeCounterClockwise() != 0; }

void AContour::AppendVertex(const ARealPoint& p) { polygon_.AppendVertex(p); }

void AContour::RemoveVertex(int i) { polygon_.RemoveVertex(i); }

int AContour::RelationToContour(const AContour& other) const {
    // Code 2 means that the polygon asked contains its argument, here that this contour contains
    // the other.
    static constexpr int kMap[] = {kApart, kCrossing, kContains, kInside};
    return Remap(polygon_.RelationTo(other.polygon_), kMap, kCrossing);
}

int AContour::RelationToPolygon(const APolygon& polygon) const {
    // The question is put to the other polygon, so the last two entries swap: code 2 now says that
    // the argument contains this contour, giving kInside.
    static constexpr int kMap[] = {kApart, kCrossing, kInside, kContains};
    return Remap(polygon.RelationTo(polygon_), kMap, kCrossing);
}

int AContour::FirstVertexRelation(const AContour& other) const { return FirstVertexRelation(other.polygon_); }

int AContour::FirstVertexRelation(const APolygon& polygon) const {
    static constexpr int kMap[] = {kApart, kApart, kContains, kInside};
    return Remap(polygon_.ContainmentByFirstVertex(polygon), kMap, kApart);
}

int AContour::ClassifyPoint(const ARealPoint& p, int* edge, double* position) const {
    static constexpr int kMap[] = {kPointInside, kOnVertex, kOnEdge, kPointOutside};
    return Remap(polygon_.ClassifyPoint(p, edge, position), kMap, kPointOutside);
}

int AContour::ClassifySegment(const ARealSegment& segment) const {
    static constexpr int kMap[] = {kSegmentTouches, kSegmentOutside, kSegmentInside};
    return Remap(polygon_.ClassifySegment(segment), kMap, kSegmentTouches);
}
