#include "geometry/AElement.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "geometry/ANode.h"
#include "geometry/APolygon.h"
#include "geometry/ARealSegment.h"
#include "geometry/Predicates.h"

void AElement::Hook() {}

ARealPoint AElement::CornerPosition(std::int16_t i) const { return GetNode(i)->Position(); }

namespace {

// The sign of the element's area, decided so that swapping two corners
// always turns it over: a triangle by the exact orientation of its corners,
// a quadrilateral by the cross product of its diagonals (each factor
// changes sign exactly when the corners 1 and 3 change places).  A sign
// taken from the rounded area could stay negative both ways round for a
// flat element, and every read of a project would turn it again.
int AreaSign(const AElement& element) {
    const std::int16_t n = element.NodeCount();
    const ARealPoint a = element.CornerPosition(0);
    const ARealPoint b = element.CornerPosition(1);
    const ARealPoint c = element.CornerPosition(2);
    if (n == 3) return geo::OrientationSign(a.x, a.y, b.x, b.y, c.x, c.y);
    if (n == 4) {
        const ARealPoint d = element.CornerPosition(3);
        const double cross = (c.x - a.x) * (d.y - b.y) - (d.x - b.x) * (c.y - a.y);
        return cross > 0.0 ? 1 : cross < 0.0 ? -1 : 0;
    }
    const double area = element.Area();
    return area > 0.0 ? 1 : area < 0.0 ? -1 : 0;
}

}  // namespace

void AElement::TurnCounterClockwise(std::int16_t i, std::int16_t j) {
    if (AreaSign(*this) < 0) {
        ANode* corner = GetNode(i);
        SetNode(i, GetNode(j));
        SetNode(j, corner);
    }
}

bool AElement::HasNode(const ANode* node) const {
    for (std::int16_t i = 0; i < NodeCount(); ++i) {
        if (GetNode(i) == node) return true;
    }
    return false;
}

void AElement::BuildPolygon(APolygon& polygon) const {
    const std::int16_t n = NodeCount();
    // Emptied vertex by vertex, the polygon keeps the room it has.
    while (polygon.VertexCount() > 0) polygon.RemoveLastVertex();
    for (std::int16_t i = 0; i < n; ++i) polygon.AppendVertex(CornerPosition(i));
    polygon.AppendVertex(CornerPosition(0));
}

void AElement::DetachFromNodes() {
    for (std::int16_t i = 0; i < NodeCount(); ++i) {
        if (ANode* node = GetNode(i)) node->DetachElement(this);
    }
}

void AElement::AttachToNodes() {
    for (std::int16_t i = 0; i < NodeCount(); ++i) {
        if (ANode* node = GetNode(i)) node->AttachElement(this);
    }
}

void AElement::ClearNodes() {
    for (std::int16_t i = 0; i < NodeCount(); ++i) SetNode(i, nullptr);
}

void AElement::ReleaseNodes() {
    // A node at two corners of a degenerate element is deleted once.
    ANode* former[4] = {nullptr, nullptr, nullptr, nullptr};
    const std::int16_t n = std::min<std::int16_t>(NodeCount(), 4);
    for (std::int16_t i = 0; i < n; ++i) {
        ANode* node = GetNode(i);
        SetNode(i, nullptr);
        if (std::find(former, former + i, node) == former + i) former[i] = node;
    }
    for (ANode* node : former) {
        if (node != nullptr && node->ElementCount() == 0) delete node;
    }
}

bool AElement::IntersectsPolygon(const APolygon& polygon) const {
    APolygon own(NodeCount() + 1);
    BuildPolygon(own);
    const int code = own.ClassifyPolygon(polygon);
    return code != 1 && code != 4 && code != 5;
}

bool AElement::Overlaps(const AElement& other) const {
    ARealRect mine;
    ARealRect theirs;
    Bounds(mine);
    other.Bounds(theirs);
    if (!mine.Intersects(theirs)) return false;
    APolygon polygon(other.NodeCount() + 1);
    other.BuildPolygon(polygon);
    return IntersectsPolygon(polygon);
}

bool AElement::CrossedBySegment(const ARealSegment& segment) const {
    ARealRect bounds;
    Bounds(bounds);
    if (!bounds.Intersects(ARealRect::ARealRectNormalized(segment.P1(), segment.P2()))) {
        return false;
    }
    APolygon polygon(NodeCount() + 1);
    BuildPolygon(polygon);
    const int code = polygon.ClassifySegmentContact(segment);
    return code == 0 || code == 2;
}

bool AElement::ContainsPoint(const ARealPoint& p) const {
    APolygon polygon(NodeCount() + 1);
    BuildPolygon(polygon);
    return polygon.ClassifyPoint(p) != APolygon::kOutside;
}

bool AElement::IsInsidePolygon(const APolygon& polygon) const {
    APolygon own(NodeCount() + 1);
    BuildPolygon(own);
    return own.ClassifyPolygon(polygon) == 3;
}

void AElement::ReplaceNode(ANode* oldNode, ANode* newNode) {
    for (std::int16_t i = 0; i < NodeCount(); ++i) {
        if (GetNode(i) == oldNode) SetNode(i, newNode);
    }
    if (newNode != nullptr) newNode->AttachElement(this);
    if (oldNode != nullptr) oldNode->DetachElement(this);
}

double AElement::Area() const {
    // The shoelace sum of the closed corner polygon, as APolygon forms it.
    const std::int16_t n = NodeCount();
    double sum = 0.0;
    for (std::int16_t i = 0; i < n; ++i) {
        const ARealPoint a = CornerPosition(i);
        const ARealPoint b = CornerPosition(static_cast<std::int16_t>((i + 1) % n));
        sum += (b.y - a.y) * a.x - (b.x - a.x) * a.y;
    }
    return sum / 2.0;
}

namespace {

// The interior point of a triangle, as that of its closed corner polygon
// (see APolygon::InteriorPoint) with the same operations in the same order,
// without building the polygon: false when the polygon would not be closed
// (no extent: the tolerance of its width plus height is not above 0).
bool TriangleInteriorPoint(const ARealPoint (&v)[3], ARealPoint& point) {
    double xmin = v[0].x;
    double xmax = v[0].x;
    double ymin = v[0].y;
    double ymax = v[0].y;
    for (int i = 1; i < 3; ++i) {
        xmin = std::min(xmin, v[i].x);
        xmax = std::max(xmax, v[i].x);
        ymin = std::min(ymin, v[i].y);
        ymax = std::max(ymax, v[i].y);
    }
    const double width = xmax - xmin;
    const double height = ymax - ymin;
    // The closing vertex repeats the first: the gap is 0.
    if (!(0.0 < geo::RelativeTolerance(width + height))) return false;
    double s1 = 0.0;
    double s2 = 0.0;
    double s3 = 0.0;
    for (int i = 0; i < 3; ++i) {
        const ARealPoint& c = v[i];
        const ARealPoint& p = v[i == 0 ? 2 : i - 1];
        s1 += (c.x + p.x) * (c.y - p.y);
        s2 += (c.y - p.y) * (c.x * c.x + c.x * p.x + p.x * p.x);
        s3 += (c.x - p.x) * (c.y * c.y + c.y * p.y + p.y * p.y);
    }
    if (s1 != 0.0) {
        point = {s2 / (3.0 * s1), -s3 / (3.0 * s1)};
    } else {
        point = {xmin + width / 2.0, ymin + height / 2.0};
    }
    return true;
}

}  // namespace

void AElement::InteriorPoint(ARealPoint& point) const {
    if (NodeCount() == 3) {
        // The corners' positions read in place (an element is placed at its
        // inside for every evaluation over a mesh's elements).
        const ARealPoint corners[3] = {GetNode(0)->Position(), GetNode(1)->Position(), GetNode(2)->Position()};
        if (!TriangleInteriorPoint(corners, point)) point = corners[0];
        return;
    }
    APolygon polygon(NodeCount() + 1);
    BuildPolygon(polygon);
    if (polygon.IsClosed() == 0) {
        // Every corner at one place: the polygon has no extent to be closed
        // in, and the element's inside is that place.
        point = CornerPosition(0);
        return;
    }
    point = polygon.InteriorPoint();
}

double AElement::CornerCosine(std::int16_t corner, bool& reflex) const {
    const std::int16_t n = NodeCount();
    const ARealPoint p = CornerPosition(corner);
    const ARealPoint q = CornerPosition(static_cast<std::int16_t>((corner + 1) % n));
    const ARealPoint r = CornerPosition(static_cast<std::int16_t>((corner + n - 1) % n));
    const double a = p.SquaredDistance(q);
    const double b = p.SquaredDistance(r);
    const double c = q.SquaredDistance(r);
    const double d = 2.0 * std::sqrt(a * b);
    const double cosine = d == 0.0 ? 1.0 : std::clamp((a + b - c) / d, -1.0, 1.0);
    reflex = geo::OrientationSign(p.x, p.y, q.x, q.y, r.x, r.y) < 0;
    return cosine;
}

double AElement::MaxCornerCosine() const {
    double largest = -1.0;
    for (std::int16_t i = 0; i < NodeCount(); ++i) {
        bool reflex = false;
        const double cosine = CornerCosine(i, reflex);
        if (!reflex && cosine >= largest) largest = cosine;
    }
    return largest;
}

double AElement::MinCornerCosine(bool& reflex) const {
    double smallest = 1.0;
    reflex = false;
    for (std::int16_t i = 0; i < NodeCount(); ++i) {
        bool cornerReflex = false;
        const double cosine = CornerCosine(i, cornerReflex);
        if (cornerReflex) {
            // A reflex corner outweighs every convex one.
            if (!reflex || cosine < smallest) smallest = cosine;
            reflex = true;
        } else if (!reflex && cosine < smallest) {
            smallest = cosine;
        }
    }
    return smallest;
}

bool AElement::IsDistorted(double minTriangle, double minQuad, double maxQuad) const {
    const std::int16_t n = NodeCount();
    if (n == 3) return std::acos(MaxCornerCosine()) < minTriangle;
    if (n != 4) return false;
    if (std::acos(MaxCornerCosine()) < minQuad) return true;
    bool reflex = false;
    double largest = std::acos(MinCornerCosine(reflex));
    if (reflex) largest = 2.0 * std::numbers::pi - largest;
    return largest > maxQuad;
}

bool AElement::HasBoundaryNode() const {
    for (std::int16_t i = 0; i < NodeCount(); ++i) {
        if (GetNode(i)->IsOnBoundary()) return true;
    }
    return false;
}

AElement* AElement::NeighbourAcrossEdge(std::int16_t edge) const {
    const ANode* from = GetNode(edge);
    const ANode* to = GetNode(static_cast<std::int16_t>((edge + 1) % NodeCount()));
    for (std::int32_t k = 0; k < from->ElementCount(); ++k) {
        AElement* element = from->GetElement(k);
        if (element != this && element->HasNode(to)) return element;
    }
    return nullptr;
}

void AElement::NodesMoved(bool) {}

void AElement::ImproveBySwap() {}

void AElement::Bounds(ARealRect& bounds) const {
    bounds = ARealRect();
    for (std::int16_t i = 0; i < NodeCount(); ++i) bounds.IncludePoint(CornerPosition(i));
}

void AElement::AdjacentNodes(const ANode* node, ANode*& next, ANode*& previous) const {
    const std::int16_t n = NodeCount();
    for (std::int16_t i = 0; i < n; ++i) {
        if (GetNode(i) == node) {
            next = GetNode(static_cast<std::int16_t>((i + 1) % n));
            previous = GetNode(static_cast<std::int16_t>((i + n - 1) % n));
            return;
        }
    }
}
