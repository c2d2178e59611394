/*
 * Turns the drag of a corner handle into scale factors and applies them to the grabbed object
 * alone. The stretch base supplies the moving and the fixed corner and the feedback, while
 * ScaleAt() derives the factors from them. The first MoveObjects() call fixes the factors; undo
 * and redo then use them without looking at the pointer offset again.
 */
#include "picture/APictContainerResizeInformation.h"

#include "document/layers/ALayer.h"
#include "geometry/AXformMatrix.h"
#include "picture/APictObject.h"

namespace {

// Pixels around the old and new rectangle that the end of a resize redraws.
constexpr std::int32_t kRedrawMargin = 4;

// Grows the pixel box on all four sides: (10, 20) with size 100 by 50 becomes (6, 16) with size
// 108 by 58.
void InvalidateGrown(ALayer* layer, const ARealRect& rect) {
    ALocalRect pixels;
    layer->RealRectToScreen(rect, pixels);
    layer->InvalidateScreenRect(ALocalRect{pixels.x - kRedrawMargin, pixels.y - kRedrawMargin,
                                           pixels.width + 2 * kRedrawMargin, pixels.height + 2 * kRedrawMargin});
}

}  // namespace

APictContainerSelectionInformationForResize::APictContainerSelectionInformationForResize(
    ALayer* layer, std::int32_t handle, const ARealRect& rect, APictContainer* container, APictObject* grabbed)
    : APictContainerSelectionInformation(container), XRectStretchInformation(layer, handle, rect), fGrabbed(grabbed),
      fOldRect(rect) {}

void APictContainerSelectionInformationForResize::DrawDragged(AView* view, ALocalPoint offset) {
    DrawStretchFeedback(view, offset);
}

ALocalRect APictContainerSelectionInformationForResize::GetBounds(AView*) { return GetHandleRect(); }

void APictContainerSelectionInformationForResize::ConstrainDrag(std::int32_t phase, const ALocalPoint& anchor,
                                                               const ALocalPoint& previous, ALocalPoint& current,
                                                               int changed) {
    ConstrainStretch(phase, anchor, previous, current, changed);
}

// Moves the corner for a trial and puts it back, so asking has no effect on the drag. With the
// fixed corner at x 10, a corner dragged from 30 to 50 gives 40 / 20 = 2.
bool APictContainerSelectionInformationForResize::ScaleAt(AView* view, ALocalPoint offset, double& sx, double& sy) {
    const ARealPoint before = fMovingCorner;
    MoveCorner(view, offset);
    const ARealPoint after = fMovingCorner;
    fMovingCorner = before;
    const double dx0 = before.x - fFixedCorner.x;
    const double dy0 = before.y - fFixedCorner.y;
    // An axis without extent keeps its scale.
    sx = dx0 != 0.0 ? (after.x - fFixedCorner.x) / dx0 : 1.0;
    sy = dy0 != 0.0 ? (after.y - fFixedCorner.y) / dy0 : 1.0;
    return sx > 0.0 && sy > 0.0;
}

int APictContainerSelectionInformationForResize::Accepts(AView* view, ALocalPoint offset) {
    // Once the factors are fixed, the offset no longer matters and a redo is accepted.
    if (fScaled) return 1;
    double sx = 1.0;
    double sy = 1.0;
    return ScaleAt(view, offset, sx, sy) ? 1 : 0;
}

void APictContainerSelectionInformationForResize::Apply(ALayer* layer, double sx, double sy) {
    if (fGrabbed == nullptr) return;
    // Must be read before Transform(), or the old place would not be redrawn.
    const ARealRect before = fGrabbed->GetRealBounds(layer);
    AXformMatrix matrix;
    matrix.SetScalingAbout(AHomogeneousPoint::AHomogeneousPointXYZ(sx, sy, 1.0),
                           AHomogeneousPoint::AHomogeneousPointXY(fFixedCorner.x, fFixedCorner.y));
    ARealRect after;
    fGrabbed->Transform(matrix, 0, after);
    // Without a layer the object is still scaled; only the redraw is left out.
    if (layer == nullptr) return;
    InvalidateGrown(layer, before);
    InvalidateGrown(layer, after);
}

void APictContainerSelectionInformationForResize::MoveObjects(AView* view, ALocalPoint pixelOffset,
                                                             const ARealPoint&, int undoing) {
    ALayer* layer = APictObject::LayerOf(view);
    if (undoing != 0) {
        // The division is sound because fScaled is set only after ScaleAt() found both factors
        // above zero. A factor of 2 is undone by 0.5 about the same fixed corner.
        if (fScaled) Apply(layer, 1.0 / fScaleX, 1.0 / fScaleY);
        return;
    }
    // The scale is taken once: a redo scales by the same factors.
    if (!fScaled) {
        // A refused scale leaves fScaled false, so the factors it wrote are not used by a later
        // undo.
        if (!ScaleAt(view, pixelOffset, fScaleX, fScaleY)) return;
        fScaled = true;
    }
    Apply(layer, fScaleX, fScaleY);
}
