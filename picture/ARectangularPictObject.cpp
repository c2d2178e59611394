/*
 * Implements a picture object whose geometry is one rectangle in real coordinates. Moving,
 * transforming and putting a kept shape back all go through the virtual SetRect, so that derived
 * kinds can follow the change. Hit testing works in pixels, on screen bounds converted anew from
 * the rectangle at each call.
 */
#include "picture/ARectangularPictObject.h"

#include "document/layers/ALayer.h"
#include "framework/base/AStream.h"
#include "geometry/AXformMatrix.h"

#include <cmath>

ARectangularPictObject::ARectangularPictObject(ALayer*, const ARealRect& rect) : fRect(rect) {}

bool ARectangularPictObject::HitTest(ALayer* layer, ALocalPoint pixel, const ARealPoint&, const ARealPoint&) {
    ALocalRect r;
    GetScreenBounds(layer, r);
    // The whole inside hits, not only the outline. A box with x 10 and width 20 is hit from pixel
    // 7 to pixel 33, both included.
    return pixel.x >= r.x - kHitMargin && pixel.y >= r.y - kHitMargin && pixel.x <= r.x + r.width + kHitMargin &&
           pixel.y <= r.y + r.height + kHitMargin;
}

void ARectangularPictObject::Draw(ALayer* layer, std::int32_t) { DrawDragFeedback(layer, ALocalPoint{0, 0}); }

void ARectangularPictObject::MoveBy(ALayer*, const ARealPoint& offset) {
    ARealRect moved = fRect;
    moved.x += offset.x;
    moved.y += offset.y;
    SetRect(moved);
}

void ARectangularPictObject::GetScreenBounds(AView* view, ALocalRect& bounds) {
    // A view for which LayerOf gives no layer leaves the bounds untouched.
    if (ALayer* layer = LayerOf(view)) layer->RealRectToScreen(fRect, bounds);
}

ARealRect ARectangularPictObject::GetRealBounds(AView*) { return fRect; }

// Scaling by 2 turns (1, 2, 3, 4) into origin (2, 4), side end (8, 4) and upper end (2, 12), hence
// (2, 4, 6, 8). The extents are distances and so never negative; a rotation moves the origin but
// does not turn the sides.
ARealRect ARectangularPictObject::TransformedRect(const ARealRect& rect, const AXformMatrix& matrix) {
    const ARealPoint origin = matrix.MapPoint(rect.Origin());
    const ARealPoint side = matrix.MapPoint(ARealPoint(rect.x + rect.width, rect.y));
    const ARealPoint up = matrix.MapPoint(ARealPoint(rect.x, rect.y + rect.height));
    return ARealRect(origin.x, origin.y, origin.Distance(side), origin.Distance(up));
}

std::function<void()> ARectangularPictObject::KeepShape(int) {
    // The rectangle is copied but the object is held by pointer, so the function must be called
    // while the object still lives.
    return [this, rect = fRect] { SetRect(rect); };
}

int ARectangularPictObject::Transform(const AXformMatrix& matrix, int, ARealRect& newBounds) {
    SetRect(TransformedRect(fRect, matrix));
    newBounds = GetRealBounds(nullptr);
    return 1;
}

ARealRect ARectangularPictObject::TransformedReach(const AXformMatrix& matrix, int) {
    ARealRect reach;
    reach.IncludeReach(TransformedRect(fRect, matrix));
    return reach;
}

void ARectangularPictObject::Write(AStream& stream) {
    APictObject::Write(stream);
    WriteFiniteRealRect(stream, fRect);
}

// The order must match Write, base part first. The values go straight into fRect, so an overridden
// SetRect is not called on loading.
void ARectangularPictObject::Read(AStream& stream) {
    APictObject::Read(stream);
    // The rectangle becomes pixels: a NaN or an infinity is a damaged file.
    stream.ReadFiniteDouble(fRect.x).ReadFiniteDouble(fRect.y);
    stream.ReadFiniteDouble(fRect.width).ReadFiniteDouble(fRect.height);
}
