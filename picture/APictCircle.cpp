#include "picture/APictCircle.h"

#include "document/layers/ALayer.h"
#include "framework/base/AStream.h"
#include "geometry/AXformMatrix.h"
#include "picture/PictRound.h"

#include <algorithm>
#include <cmath>
#include <ostream>

namespace {

XSaveable* MakeCircle() { return new APictCircle; }
const int registered = RegisterStreamFactory(&MakeCircle, AStreamTag("Pccr"));

}  // namespace

APictCircle::APictCircle(const ARealPoint& centre, double radius) : fCentre(centre), fRadius(radius) {
    (void)registered;
}

bool APictCircle::HitTest(ALayer*, ALocalPoint, const ARealPoint& real, const ARealPoint& tolerance) {
    return pictround::InRing(fCentre, fRadius, real, tolerance);
}

void APictCircle::Draw(ALayer* layer, std::int32_t) { DrawDragFeedback(layer, ALocalPoint{0, 0}); }

void APictCircle::DrawDragFeedback(AView* view, ALocalPoint offset) {
    ALayer* layer = LayerOf(view);
    if (layer == nullptr || fRadius == 0.0) return;
    ALocalPoint pixel;
    std::int32_t width = 0;
    std::int32_t height = 0;
    pictround::PixelCircle(*layer, fCentre, fRadius, pixel, width, height);
    layer->DrawEllipse(ALocalPoint{pixel.x + offset.x, pixel.y + offset.y}, width, height);
}

void APictCircle::MoveBy(ALayer*, const ARealPoint& offset) {
    fCentre = ARealPoint(fCentre.x + offset.x, fCentre.y + offset.y);
}

void APictCircle::WriteDescriptionBegin(std::ostream& out) {
    out << "Circle:";
    APictObject::WriteDescriptionBegin(out);
}

void APictCircle::WriteDescriptionBody(std::ostream& out) {
    pictround::WriteRadiusAndCentre(out, fRadius, fCentre);
    APictObject::WriteDescriptionBody(out);
}

void APictCircle::GetScreenBounds(AView* view, ALocalRect& bounds) {
    if (ALayer* layer = LayerOf(view)) layer->RealRectToScreen(GetRealBounds(view), bounds);
}

ARealRect APictCircle::GetRealBounds(AView*) {
    return ARealRect(fCentre.x - fRadius, fCentre.y - fRadius, 2.0 * fRadius, 2.0 * fRadius);
}

int APictCircle::Transform(const AXformMatrix& matrix, int, ARealRect& newBounds) {
    const ARealPoint centre = matrix.MapPoint(fCentre);
    const ARealPoint alongX = matrix.MapPoint(ARealPoint(fCentre.x + fRadius, fCentre.y));
    const ARealPoint alongY = matrix.MapPoint(ARealPoint(fCentre.x, fCentre.y + fRadius));
    fCentre = centre;
    fRadius = std::sqrt(std::min(centre.SquaredDistance(alongX), centre.SquaredDistance(alongY)));
    newBounds = GetRealBounds(nullptr);
    return 1;
}

void APictCircle::Write(AStream& stream) {
    APictObject::Write(stream);
    stream.WriteDouble(fCentre.x).WriteDouble(fCentre.y).WriteDouble(fRadius);
}

void APictCircle::Read(AStream& stream) {
    APictObject::Read(stream);
    pictround::ReadCentreAndRadius(stream, fCentre, fRadius);
}
