/*
 * Implements a circle on top of the shared round-object base, which supplies the centre, the
 * radius and the ring and pixel-box arithmetic. Drawing at rest goes through the drag feedback
 * with a zero offset, so both show the same outline.
 */
#include "picture/APictCircle.h"

#include "document/layers/ALayer.h"
#include "framework/base/AStream.h"

#include <ostream>

namespace {

XSaveable* MakeCircle() { return new APictCircle; }
// Runs during static initialization, so streams can create a circle by its tag; the tag must match
// the one StreamTag() returns.
const int registered = RegisterStreamFactory(&MakeCircle, AStreamTag("Pccr"));

}  // namespace

APictCircle::APictCircle(const ARealPoint& centre, double radius) : APictRoundObject(centre, radius) {
    (void)registered;
}

bool APictCircle::HitTest(ALayer*, ALocalPoint, const ARealPoint& real, const ARealPoint& tolerance) {
    return InRing(Center(), Radius(), real, tolerance);
}

void APictCircle::Draw(ALayer* layer, std::int32_t) { DrawDragFeedback(layer, ALocalPoint{0, 0}); }

void APictCircle::DrawDragFeedback(AView* view, ALocalPoint offset) {
    ALayer* layer = nullptr;
    ALocalPoint pixel;
    std::int32_t width = 0;
    std::int32_t height = 0;
    if (PixelCircle(view, offset, layer, pixel, width, height)) layer->DrawEllipse(pixel, width, height);
}

void APictCircle::WriteDescriptionBegin(std::ostream& out) {
    out << "Circle:";
    APictObject::WriteDescriptionBegin(out);
}

void APictCircle::WriteDescriptionBody(std::ostream& out) {
    WriteRadiusAndCentre(out);
    APictObject::WriteDescriptionBody(out);
}

ARealRect APictCircle::GetRealBounds(AView*) {
    const double r = Radius();
    // Origin and size, not two corners: centre (5, 5) with radius 2 gives origin (3, 3), width 4
    // and height 4.
    return ARealRect(Center().x - r, Center().y - r, 2.0 * r, 2.0 * r);
}

int APictCircle::Transform(const AXformMatrix& matrix, int, ARealRect& newBounds) {
    TransformCentreAndRadius(matrix);
    // Taken after the change, so the caller gets the new box.
    newBounds = GetRealBounds(nullptr);
    return 1;
}
