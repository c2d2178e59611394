#include "geometry/ANode.h"

#include <cmath>
#include <utility>
#include <vector>

#include "geometry/AElement.h"
#include "geometry/APolygon.h"
#include "geometry/Predicates.h"

namespace {

// The direction from p to q in degrees, from 0 up to 360.
double DegreesTowards(const ARealPoint& p, const ARealPoint& q) {
    double angle = std::atan2(q.y - p.y, q.x - p.x);
    if (angle < 0.0) angle += 6.2831852;
    return angle * 57.295780490442965;
}

// A smoothing move may close a gap between two neighbours below this angle
// (degrees) only as far as it was already closed.
constexpr double kNarrowGap = 22.5;

// A quadrilateral's shape with the corner `moving` at `at`: twice its
// signed area and how many corners turn counter-clockwise, the way every
// element's corners run.
struct QuadShape {
    double area = 0.0;
    int turning = 0;
};
QuadShape ShapeWith(const AElement& quad, const ANode* moving, const ARealPoint& at) {
    ARealPoint p[4];
    for (std::int16_t i = 0; i < 4; ++i) {
        const ANode* node = quad.GetNode(i);
        p[i] = node == moving ? at : node->Position();
    }
    QuadShape shape;
    for (int i = 0; i < 4; ++i) {
        shape.area += p[i].x * p[(i + 1) % 4].y - p[(i + 1) % 4].x * p[i].y;
        const ARealPoint& a = p[(i + 3) % 4];
        const ARealPoint& c = p[(i + 1) % 4];
        if (geo::OrientationSign(a.x, a.y, p[i].x, p[i].y, c.x, c.y) > 0) ++shape.turning;
    }
    return shape;
}

// Whether moving the node from `from` to `at` spoils the quadrilateral:
// fewer corners turning the right way, or an area that is gone or turned
// and smaller than before.  A quadrilateral with a corner turned inward
// may be mended by the move; none gets worse, and a flat one (every corner
// on one line) is never turned over.
bool SpoilsQuad(const AElement& quad, const ANode* moving, const ARealPoint& from, const ARealPoint& at) {
    const QuadShape before = ShapeWith(quad, moving, from);
    const QuadShape after = ShapeWith(quad, moving, at);
    return after.turning < before.turning || (!(after.area > 0.0) && after.area < before.area);
}

}  // namespace

void ANode::Hook() {}

void ANode::SetPosition(const ARealPoint& position, std::int32_t) { position_ = position; }

void ANode::AbsorbNode(ANode* other) {
    if (other == nullptr || other == this) return;
    for (std::int32_t count = other->ElementCount(); count > 0;) {
        other->GetElement(0)->ReplaceNode(other, this);
        const std::int32_t left = other->ElementCount();
        if (left >= count) break;  // an element that would not let go
        count = left;
    }
}

void ANode::GatherNeighbours(ANodePtrBlock& list, bool all) const {
    list.SetCount(0);
    const std::int32_t elements = ElementCount();
    if (list.Capacity() < 2 * elements) list.SetCapacity(2 * elements);
    for (std::int32_t e = 0; e < elements; ++e) {
        const AElement* element = GetElement(e);
        ANode* next = nullptr;
        ANode* previous = nullptr;
        element->AdjacentNodes(this, next, previous);
        if (next != nullptr) list.AddUnique(next);
        if (previous != nullptr) list.AddUnique(previous);
        if (!all) continue;
        for (std::int16_t i = 0; i < element->NodeCount(); ++i) {
            ANode* corner = element->GetNode(i);
            if (corner != nullptr && corner != this && corner != next && corner != previous) {
                list.AddUnique(corner);
            }
        }
    }
}

bool ANode::IsOnBoundary() const {
    // Every edge at an interior node is met twice, once from each side.
    thread_local ANodePtrBlock open;
    open.SetCount(0);
    for (std::int32_t e = 0; e < ElementCount(); ++e) {
        ANode* ends[2] = {nullptr, nullptr};
        GetElement(e)->AdjacentNodes(this, ends[0], ends[1]);
        for (ANode* end : ends) {
            const int at = open.IndexOf(end);
            if (at >= 0) {
                open.RemoveAt(at);
            } else {
                open.InsertAt(end, -1);
            }
        }
    }
    return !open.IsEmpty();
}

void ANode::Smooth() {
    if (IsOnBoundary() || IsFixed() != 0) return;
    thread_local ANodePtrBlock neighbours;
    thread_local std::vector<ARealPoint> ring;
    thread_local std::vector<double> before;
    thread_local std::vector<double> after;
    GatherNeighbours(neighbours, false);
    const int m = neighbours.Count();
    if (m < 3) return;

    const ARealPoint centre = position_;
    ring.resize(static_cast<std::size_t>(m));
    before.resize(static_cast<std::size_t>(m) + 1);
    after.resize(static_cast<std::size_t>(m) + 1);
    // Neighbours by angle about the node; equal angles keep their order.
    for (int k = 0; k < m; ++k) {
        const ARealPoint p = neighbours[k]->Position();
        const double angle = DegreesTowards(centre, p);
        int j = k;
        for (; j > 0 && before[j - 1] > angle; --j) {
            before[j] = before[j - 1];
            ring[j] = ring[j - 1];
        }
        before[j] = angle;
        ring[j] = p;
    }
    before[m] = before[0] + 360.0;

    // The area-weighted centroid of the fan of triangles over the ring.
    double weights = 0.0;
    double sx = 0.0;
    double sy = 0.0;
    for (int k = 0; k < m; ++k) {
        const ARealPoint& a = ring[k];
        const ARealPoint& b = ring[(k + 1) % m];
        const double w = std::fabs((a.y - centre.y) * (b.x - centre.x) -
                                   (b.y - centre.y) * (a.x - centre.x));
        weights += w;
        sx += w * (centre.x + a.x + b.x) / 3.0;
        sy += w * (centre.y + a.y + b.y) / 3.0;
    }
    if (!(weights > 0.0)) return;  // every triangle of the fan is flat
    const ARealPoint moved(sx / weights, sy / weights);

    for (int k = 0; k < m; ++k) {
        double angle = DegreesTowards(moved, ring[k]);
        if (std::fabs(angle - before[k]) > 180.0) angle += before[k] < 180.0 ? -360.0 : 360.0;
        after[k] = angle;
    }
    after[m] = after[0] + 360.0;
    // The ring must keep its order, and narrow gaps must not narrow further.
    for (int k = 0; k < m; ++k) {
        const double gap = after[k + 1] - after[k];
        if (gap < 0.0) return;
        if (gap < kNarrowGap && gap < before[k + 1] - before[k]) return;
    }
    // Nor may a quadrilateral at the node lose a convex corner or turn over.
    for (std::int32_t e = 0; e < ElementCount(); ++e) {
        const AElement* element = GetElement(e);
        if (element->NodeCount() != 4) continue;
        if (SpoilsQuad(*element, this, centre, moved)) return;
    }
    SetPosition(moved, 0);
}

void ANode::BuildCellPolygon(APolygon& polygon) const {
    // Emptied vertex by vertex, the polygon keeps its room for the next cell.
    while (polygon.VertexCount() > 0) polygon.RemoveLastVertex();
    const std::int32_t elements = ElementCount();
    thread_local std::vector<ARealPoint> points;
    thread_local std::vector<double> keys;
    points.clear();
    const ARealPoint centre = position_;
    auto midpoint = [&centre](const ANode* other) {
        const ARealPoint& p = other->Position();
        return ARealPoint((centre.x + p.x) / 2.0, (centre.y + p.y) / 2.0);
    };
    double scale = 0.0;
    ARealPoint lastInterior;
    for (std::int32_t e = 0; e < elements; ++e) {
        const AElement* element = GetElement(e);
        ANode* next = nullptr;
        ANode* previous = nullptr;
        element->AdjacentNodes(this, next, previous);
        if (next == nullptr || previous == nullptr) continue;
        ARealPoint interior;
        element->InteriorPoint(interior);
        points.push_back(midpoint(next));
        points.push_back(interior);
        points.push_back(midpoint(previous));
        if (std::fabs(interior.x - centre.x) > scale) {
            scale = std::fabs(interior.x - centre.x);
        } else if (std::fabs(interior.y - centre.y) > scale) {
            scale = std::fabs(interior.y - centre.y);
        }
        lastInterior = interior;
    }
    if (points.empty()) return;

    // Around the node by direction: any later point with a smaller direction
    // takes position k.
    const std::size_t count = points.size();
    keys.resize(count);
    for (std::size_t k = 0; k < count; ++k) keys[k] = centre.PseudoAngle(points[k]);
    for (std::size_t k = 0; k < count; ++k) {
        for (std::size_t j = k + 1; j < count; ++j) {
            if (keys[j] < keys[k]) {
                std::swap(keys[j], keys[k]);
                std::swap(points[j], points[k]);
            }
        }
    }

    // Walk from interior point to interior point: the two edge midpoints
    // between them are one point when the edge is shared, otherwise the ring
    // is open there and the node itself closes it.  One round at most: an
    // interior point that is not a number equals nothing, not even itself,
    // and would keep the walk going for ever.
    const double t = geo::RelativeTolerance(scale);
    std::size_t d = 0;
    while (d < count && points[d] != lastInterior) ++d;
    std::int32_t rounds = 0;
    do {
        const std::size_t n = points.size();
        std::size_t a = (d + 1) % n;
        const std::size_t b = (a + 1) % n;
        const double gx = points[a].x - points[b].x;
        const double gy = points[a].y - points[b].y;
        if (-t < gx && gx < t && -t < gy && gy < t) {
            points.erase(points.begin() + static_cast<std::ptrdiff_t>(a));
            d = a + 1;
        } else {
            points.insert(points.begin() + static_cast<std::ptrdiff_t>(b), centre);
            if (b < a) ++a;
            d = a + 3;
        }
        d %= points.size();
    } while (points[d] != lastInterior && ++rounds < elements);

    for (const ARealPoint& p : points) polygon.AppendVertex(p);
    if (polygon.IsClosed() == 0) polygon.AppendVertex(points.front());
}
