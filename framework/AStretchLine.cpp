/*
 * Draws one line from the anchor to the pointer and leaves the choice of pen and snapping step to
 * virtual methods. InitForLayer has to run before tracking; until then there is no layer and
 * DrawFeedback does nothing.
 */
#include "framework/AStretchLine.h"

#include <cmath>
#include <vector>

#include "framework/ALayerBase.h"
#include "framework/AStretchRect.h"
#include "kit/draw/pen.h"

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;

}  // namespace

// The step must not be 0, as the angle is divided by it. From (0, 0) to (30, 40) is about 53
// degrees and length 50; a step of 15 turns it to 60 degrees, giving (25, 43). Floor after adding
// 0.5 rounds negative coordinates in the same direction as positive ones.
ALocalPoint SnapDirection(const ALocalPoint& anchor, const ALocalPoint& current, double stepDegrees) {
    const double step = stepDegrees * kRadiansPerDegree;
    const double a = std::atan2(static_cast<double>(current.y - anchor.y), static_cast<double>(current.x - anchor.x));
    const double snapped = std::floor(a / step + 0.5) * step;
    const double dx = anchor.x - current.x;
    const double dy = anchor.y - current.y;
    const double d = std::sqrt(dx * dx + dy * dy);
    return ALocalPoint{static_cast<std::int32_t>(std::floor(std::cos(snapped) * d + anchor.x + 0.5)),
                       static_cast<std::int32_t>(std::floor(std::sin(snapped) * d + anchor.y + 0.5))};
}

void AStretchLine::InitForLayer(ALayerBase* layer, ALocalPoint startPoint, bool canUndo, bool causesChange) {
    ACommandHandler* context = layer != nullptr ? layer->GetNextHandler() : nullptr;
    InitTracker(0, context, canUndo, causesChange, context, layer, layer != nullptr ? layer->FindScroller(0) : nullptr,
                startPoint);
    fLayer = layer;
}

kit::Pen* AStretchLine::GetFeedbackPen() { return PEN_Solid(); }

ATracker* AStretchLine::TrackStep(std::int32_t, ALocalPoint&, ALocalPoint&, ALocalPoint&, int) { return this; }

void AStretchLine::ConstrainPoint(std::int32_t phase, const ALocalPoint& anchor, const ALocalPoint& previous,
                                  ALocalPoint& current, int changed) {
    ATracker::ConstrainPoint(phase, anchor, previous, current, changed);
    // Snapping works on the point the base class has already constrained. Equal points have no
    // direction to snap.
    if (ModifierBit3() != 0 && current != anchor) current = SnapDirection(anchor, current, GetAngleStep());
}

void AStretchLine::DrawFeedback(std::int32_t, const ALocalPoint& anchor, const ALocalPoint&,
                                const ALocalPoint& current, int, int) {
    if (fLayer == nullptr) return;
    if (fDrawingExtraSide == 0) ShowLayerStatus(fLayer, current);
    fLayer->SetPen(GetFeedbackPen());
    fLayer->DrawPolygon(std::vector<ALocalPoint>{anchor, current});
}
