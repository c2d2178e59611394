/*
 * Keeps a rectangle as two opposite corners, one grabbed and one fixed, each in real coordinates
 * and in pixels. The constructor fills both forms once. Feedback, handle and Shift constraint work
 * from the pixel pair, while MoveCorner applies an offset to the real pair alone. After MoveCorner
 * the pixels therefore still show where the drag began.
 */
#include "document/layers/XRectStretchInformation.h"

#include <cmath>
#include <cstdlib>

#include "framework/ALayerBase.h"
#include "framework/AOIResource.h"
#include "framework/AScaleManagerBase.h"
#include "framework/AStretchRect.h"
#include "kit/core/keys.h"
#include "kit/draw/pen.h"
#include "kit/events/event.h"

namespace {

// The toolkit's "Dash1x1" pen.
constexpr int kDottedPen = 2;

// The magnitude with the sign of the other value (zero counts as positive).
int WithSignOf(double magnitude, int sign) {
    // The cast drops the fraction, so a constrained side never exceeds its exact length: 7.9 with
    // sign -3 gives -7.
    const int value = static_cast<int>(std::fabs(magnitude));
    return sign < 0 ? -value : value;
}

}  // namespace

XRectStretchInformation::XRectStretchInformation(ALayerBase* layer, std::int32_t corner, const ARealRect& rect)
    : fCorner(corner), fLayer(layer) {
    // The scale's ratio goes into the proportions because ConstrainStretch compares pixel sides:
    // 200 wide and 100 high at ratio 1 gives 0.5.
    AScaleManagerBase* scale = layer != nullptr ? layer->GetScaleManager() : nullptr;
    const double ratio = scale != nullptr ? scale->GetXYRatio() : 1.0;
    // A rectangle without width has no proportions to keep.
    fAspectRatio = rect.width != 0.0 ? ratio * rect.height / rect.width : 0.0;
    // Any corner other than 1, 2 or 3 counts as 4.
    const bool left = corner == 1 || corner == 2;
    const bool low = corner == 1 || corner == 3;
    fMovingCorner.x = left ? rect.x : rect.x + rect.width;
    fFixedCorner.x = left ? rect.x + rect.width : rect.x;
    fMovingCorner.y = low ? rect.y : rect.y + rect.height;
    fFixedCorner.y = low ? rect.y + rect.height : rect.y;
    if (layer != nullptr) {
        layer->RealToPixel(fFixedCorner, fFixedPixel);
        layer->RealToPixel(fMovingCorner, fMovingPixel);
    }
}

void XRectStretchInformation::DrawStretchFeedback(AView*, ALocalPoint offset) {
    if (fLayer == nullptr) return;
    const APen dotted = APen::APenById(kDottedPen);
    fLayer->SetPen(dotted.Get());
    ALocalPoint centre;
    const double angle = fLayer->GetRotation(centre);
    if (angle == 0.0) {
        const ALocalPoint moved{fMovingPixel.x + offset.x, fMovingPixel.y + offset.y};
        fLayer->DrawRect(CornerRect(moved, fFixedPixel));
    } else {
        const double c = std::cos(angle), s = std::sin(angle);
        // The offset is turned into the frame of the stored corners, because DrawRotatedRect turns
        // the whole box afterwards.
        const ALocalPoint moved{fMovingPixel.x + static_cast<int>(offset.x * c - offset.y * s),
                                fMovingPixel.y + static_cast<int>(offset.x * s + offset.y * c)};
        fLayer->DrawRotatedRect(CornerRect(moved, fFixedPixel), centre, angle);
    }
    // The pen belongs to the layer, so later drawing would stay dotted without this.
    fLayer->SetPen(PEN_Solid());
}

ALocalRect XRectStretchInformation::GetHandleRect() {
    return ALocalRect{fMovingPixel.x - 1, fMovingPixel.y - 1, 2, 2};
}

ARealRect XRectStretchInformation::MoveCorner(AView*, ALocalPoint offset) {
    AScaleManagerBase* scale = fLayer != nullptr ? fLayer->GetScaleManager() : nullptr;
    if (scale == nullptr) return GetRect();
    ARealPoint d;
    scale->PixelDeltaToReal(offset, d);
    ALocalPoint centre;
    const double angle = fLayer->GetRotation(centre);
    if (angle == 0.0) {
        // The offset is added to the corner's current place, so each call moves it further.
        fMovingCorner += d;
    } else {
        const double c = std::cos(angle), s = std::sin(angle);
        // The sine terms have the opposite signs to those in DrawStretchFeedback, which turns
        // pixels instead of real distances; the two must stay matched.
        fMovingCorner += ARealPoint(d.x * c + d.y * s, d.y * c - d.x * s);
    }
    return GetRect();
}

ARealRect XRectStretchInformation::GetRect() { return ARealRect::ARealRectNormalized(fMovingCorner, fFixedCorner); }

int XRectStretchInformation::ShiftHeld() { return (EVENT_KbUserGetMods() & kit::kModShift) != 0 ? 1 : 0; }

void XRectStretchInformation::ConstrainStretch(std::int32_t, const ALocalPoint& anchor, const ALocalPoint&,
                                               ALocalPoint& current, int) {
    if (ShiftHeld() == 0) return;
    // The signed sides of the dragged box, from the fixed corner to the grabbed one.
    int w = current.x + fMovingPixel.x - anchor.x - fFixedPixel.x;
    int h = current.y + fMovingPixel.y - anchor.y - fFixedPixel.y;
    const double o = w * fAspectRatio;
    // The side that is too long gives way. At proportions 0.5, a box of 100 by 30 wants height 50,
    // so its width drops to 60; a box of 40 by 30 wants 20, so its height drops to 20.
    if (std::fabs(o) >= std::abs(h)) {
        // A ratio of 0 leaves nothing to keep but a flat rectangle.
        w = fAspectRatio != 0.0 ? WithSignOf(h / fAspectRatio, w) : w;
    } else {
        h = WithSignOf(o, h);
    }
    current.x = w + anchor.x + fFixedPixel.x - fMovingPixel.x;
    current.y = h + anchor.y + fFixedPixel.y - fMovingPixel.y;
}
