/*
 * Draws the dotted frame between the press point and the pointer, and supplies helpers that the
 * lasso and line trackers also use. On a rotated layer the corners are turned about the layer's
 * centre before their extent is measured, both for the frame and for GetSpannedRect.
 */
#include "framework/AStretchRect.h"

#include <algorithm>
#include <cstdlib>

#include "framework/ALayerBase.h"
#include "framework/AKitResources.h"

namespace {

// The toolkit's "Dash1x1" pen.
constexpr int kDottedPen = 2;

}  // namespace

// Both end pixels count, so (10, 10) and (4, 20) give 7 by 11 at (4, 10), and equal points give 1
// by 1.
ALocalRect SpanRect(const ALocalPoint& a, const ALocalPoint& b) {
    return ALocalRect{std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x) + 1, std::abs(b.y - a.y) + 1};
}

// The points (10, 10) and (4, 20) give 6 by 10 here, and equal points give a zero extent.
ALocalRect CornerRect(const ALocalPoint& a, const ALocalPoint& b) {
    return ALocalRect{std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

void ShowLayerStatus(ALayerBase* layer, const ALocalPoint& point) {
    if (layer == nullptr) return;
    kit::Point port;
    layer->LocalToPort(point, port);
    layer->ShowStatusAtPoint(port, 1);
}

AStretchRect::AStretchRect(std::int32_t number, ACommandHandler* context, bool canUndo, bool causesChange,
                           ALayerBase* layer, ALocalPoint startPoint)
    : fLayer(layer) {
    InitTracker(number, context, canUndo, causesChange, context, layer,
                layer != nullptr ? layer->FindScroller(0) : nullptr, startPoint);
}

ATracker* AStretchRect::TrackStep(std::int32_t, ALocalPoint&, ALocalPoint&, ALocalPoint&, int) { return this; }

ALocalRect AStretchRect::GetSpannedRect(const ALocalPoint& a, const ALocalPoint& b) {
    ALocalPoint centre;
    // A missing layer counts as angle 0 and returns early, so the layer is present where it is
    // used below.
    const double angle = fLayer != nullptr ? fLayer->GetRotation(centre) : 0.0;
    if (angle == 0.0) return SpanRect(a, b);
    ALocalPoint ra, rb;
    fLayer->ToScreenRect(ra, a, centre, angle);
    fLayer->ToScreenRect(rb, b, centre, angle);
    return SpanRect(ra, rb);
}

void AStretchRect::DrawFeedback(std::int32_t, const ALocalPoint& anchor, const ALocalPoint&,
                                const ALocalPoint& current, int, int) {
    if (fLayer == nullptr) return;
    ShowLayerStatus(fLayer, current);
    // The local pen object lives until the method returns, so it covers both drawing branches.
    const APen dotted = APen::APenById(kDottedPen);
    fLayer->SetPen(dotted.Get());
    ALocalPoint centre;
    const double angle = fLayer->GetRotation(centre);
    if (angle == 0.0) {
        fLayer->DrawRect(CornerRect(anchor, current));
        return;
    }
    ALocalPoint ra, rb;
    fLayer->ToScreenRect(ra, anchor, centre, angle);
    fLayer->ToScreenRect(rb, current, centre, angle);
    fLayer->DrawRotatedRect(CornerRect(ra, rb), centre, angle);
}
