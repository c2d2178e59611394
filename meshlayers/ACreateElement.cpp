/*
 * Checks three corner points one at a time as they are placed and builds a triangle from them at
 * the third. A refusal raises an error, so control leaves the check at once and no later test
 * runs. The accepted triangle waits in creation_; DoIt adds it to the layer, and undo and redo
 * remove and add that same one.
 */
#include "meshlayers/ACreateElement.h"

#include <cmath>
#include <cstdio>

#include "framework/base/AErrorState.h"
#include "geometry/ARealSegment.h"
#include "kit/core/err.h"
#include "meshlayers/AGraphicTriElement.h"
#include "meshlayers/AMeshLayer.h"

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;

}  // namespace

ACreateElement::ACreateElement(AMeshLayer* layer, ALocalPoint start) : layer_(layer) {
    InitForLayer(layer, start, true, true);
}

void ACreateElement::Refuse(std::int32_t message, std::string argument) {
    AErrorState::Raise(AErrorState::kWarning, kRefusedCode, message, std::move(argument));
}

void ACreateElement::CheckNewPoint(int ordinal) {
    if (!kit::CatchFrame([&] { AStretchTriangle::CheckNewPoint(ordinal); })) Refuse(kDegenerate);
    AGraphicMesh& mesh = layer_->GetGraphicMesh();
    if (ordinal == 1) {
        if (mesh.IsInteriorPoint(layer_->SnapToNode(fP1))) Refuse(kOverElements);
    } else if (ordinal == 2) {
        if (mesh.SegmentCrossesElements(ARealSegment(layer_->SnapToNode(fP1), layer_->SnapToNode(fP2)))) {
            Refuse(kOverElements);
        }
    } else if (ordinal == 3) {
        auto* triangle = new AGraphicTriElement(layer_->NodeAtScreenPoint(fP1), layer_->NodeAtScreenPoint(fP2),
                                                layer_->NodeAtScreenPoint(fP3));
        double minAngle = 0.0, maxAngle = 0.0;
        layer_->GetAngleLimits(minAngle, maxAngle);
        if (mesh.OverlapsAnyElement(*triangle)) {
            // Refuse does not return, so the triangle must be released before it is called.
            AElementCreation::Release(triangle);
            Refuse(kOverElements);
        }
        // The smallest angle has the largest cosine, so one comparison covers all corners. With a
        // limit of 20 degrees (cosine 0.940), a 15 degree corner gives 0.966 and is refused.
        if (triangle->MaxCornerCosine() > std::cos(minAngle)) {
            AElementCreation::Release(triangle);
            char degrees[32];
            std::snprintf(degrees, sizeof degrees, "%6.3g", minAngle * kDegreesPerRadian);
            Refuse(kTooThin, degrees);
        }
        creation_.Keep(triangle);
    }
}

void ACreateElement::DoIt() {
    // Without a kept triangle the command finishes as no change and offers no undo.
    if (creation_.GetElement() == nullptr || layer_ == nullptr) {
        SetCanUndo(false);
        SetCausesChange(false);
        return;
    }
    creation_.Add(*layer_);
}

void ACreateElement::UndoIt() {
    if (layer_ != nullptr) creation_.Remove(*layer_);
}

void ACreateElement::RedoIt() {
    if (layer_ != nullptr) creation_.Add(*layer_);
}

void ACreateElement::GetName(std::string& name, bool) const { name = "Element Creation"; }
