/*
 * Works on a centre and a radius in real coordinates and derives pixel sizes and bounds from them
 * when asked, so there is no stored geometry to refresh after a change. Transforms map points of
 * the circle and measure the radius anew, which keeps the shape round under any matrix. Derived
 * classes build their drawing on PixelCircle and supply the real bounds used here.
 */
#include "picture/APictRoundObject.h"

#include "document/layers/ALayer.h"
#include "framework/base/AStream.h"
#include "geometry/AXformMatrix.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ostream>

bool APictRoundObject::InRing(const ARealPoint& centre, double radius, const ARealPoint& point,
                              const ARealPoint& tolerance) {
    const double dx = point.x - centre.x;
    const double dy = point.y - centre.y;
    const double ox = radius + tolerance.x;
    const double oy = radius + tolerance.y;
    // Written as negations so that a value that is not a number ends in false. The test also keeps
    // the divisions below away from zero.
    if (!(ox > 0.0) || !(oy > 0.0)) return false;
    if (!(dx * dx / (ox * ox) + dy * dy / (oy * oy) < 1.0)) return false;
    const double ix = radius - tolerance.x;
    const double iy = radius - tolerance.y;
    // A ring whose inner ellipse has no extent holds everything inside.
    if (ix <= 0.0 || iy <= 0.0) return true;
    return dx * dx / (ix * ix) + dy * dy / (iy * iy) > 1.0;
}

void APictRoundObject::MoveBy(ALayer*, const ARealPoint& offset) {
    fCentre = ARealPoint(fCentre.x + offset.x, fCentre.y + offset.y);
}

void APictRoundObject::GetScreenBounds(AView* view, ALocalRect& bounds) {
    if (ALayer* layer = LayerOf(view)) layer->RealRectToScreen(GetRealBounds(view), bounds);
}

bool APictRoundObject::PixelCircle(AView* view, ALocalPoint offset, ALayer*& layer, ALocalPoint& pixel,
                                   std::int32_t& width, std::int32_t& height) {
    layer = LayerOf(view);
    if (layer == nullptr || fRadius == 0.0) return false;
    ALocalPoint corner;
    layer->RealToScreen(fCentre, pixel);
    layer->RealToScreen(ARealPoint(fCentre.x + fRadius, fCentre.y + fRadius), corner);
    // The absolute value is needed because an axis may run either way on the screen. Doubling the
    // converted half keeps both sizes even and the box centred on the pixel.
    width = 2 * std::abs(corner.x - pixel.x);
    height = 2 * std::abs(corner.y - pixel.y);
    // Shifted only after the sizes are measured, or the drag offset would change them.
    pixel.x += offset.x;
    pixel.y += offset.y;
    return true;
}

void APictRoundObject::TransformCentreAndRadius(const AXformMatrix& matrix) {
    // All three points are mapped from the old centre before it is replaced. Stretching x by 2 and
    // y by 3 takes a radius of 5 to distances 10 and 15, and the radius becomes 10.
    const ARealPoint centre = matrix.MapPoint(fCentre);
    const ARealPoint alongX = matrix.MapPoint(ARealPoint(fCentre.x + fRadius, fCentre.y));
    const ARealPoint alongY = matrix.MapPoint(ARealPoint(fCentre.x, fCentre.y + fRadius));
    fCentre = centre;
    fRadius = std::min(centre.Distance(alongX), centre.Distance(alongY));
}

ARealRect APictRoundObject::TransformedReach(const AXformMatrix& matrix, int selectedOnly) {
    // The centre, which an arc's bounds need not hold, and the new bounds.
    return TriedTransformReach(matrix, selectedOnly, [this](const ARealRect& bounds) {
        ARealRect reach;
        reach.IncludeReach(fCentre);
        reach.IncludeReach(bounds);
        return reach;
    });
}

std::function<void()> APictRoundObject::KeepShape(int) {
    // Refers to this object by pointer, so it must be called while the object still exists.
    return [this, centre = fCentre, radius = fRadius] {
        fCentre = centre;
        fRadius = radius;
    };
}

void APictRoundObject::WriteRadiusAndCentre(std::ostream& out) {
    out << "Radius: " << fRadius << "\r\n";
    out << "Center:{ x: " << fCentre.x << "\r\ny: " << fCentre.y << "}\r\n";
}

void APictRoundObject::Write(AStream& stream) {
    APictObject::Write(stream);
    WriteFiniteRealPoint(stream, fCentre).WriteFiniteDouble(fRadius);
}

void APictRoundObject::Read(AStream& stream) {
    APictObject::Read(stream);
    // The centre and the radius become pixels: a value that is no number is
    // a damaged file.
    stream.ReadFiniteDouble(fCentre.x).ReadFiniteDouble(fCentre.y).ReadFiniteDouble(fRadius);
}
