// How the contours of a family draw: in the layer's context set afresh, in
// order, or from the last to the first when contours may cross, so that
// the first contour lies on top.
#include "infolayers/AGraphicContourFamily.h"

#include "document/layers/ALayer.h"
#include "geometry/ARealRect.h"
#include "infolayers/AGraphicContour.h"

namespace {

void ResetContext(AView* view) {
    if (auto* layer = dynamic_cast<ALayer*>(view)) layer->SetEvaluateContext(nullptr, 1);
}

}  // namespace

void AGraphicContourFamily::Draw(AView* view, const ALocalRect& area, int plain) {
    ResetContext(view);
    const int n = ContourCount();
    const bool reversed = GetAllowIntersection() != 0;
    for (int k = 0; k < n; ++k) Member(reversed ? n - 1 - k : k)->Draw(view, area, plain);
}

void AGraphicContourFamily::DrawIfInRect(AView* view, int plain, const ALocalRect& update, int) {
    ResetContext(view);
    const int n = ContourCount();
    const bool reversed = GetAllowIntersection() != 0;
    for (int k = 0; k < n; ++k) Member(reversed ? n - 1 - k : k)->DrawIfInRect(view, plain, update, plain);
}

void AGraphicContourFamily::DrawOverview(AView* view) {
    for (int i = 0; i < ContourCount(); ++i) Member(i)->DrawOverview(view);
}

void AGraphicContourFamily::InvalidateBounds(AView* view) {
    for (int i = 0; i < ContourCount(); ++i) Member(i)->InvalidateBounds(view);
}

ARealRect AGraphicContourFamily::GetRealBounds(AView*) { return GetContoursBounds(0); }
