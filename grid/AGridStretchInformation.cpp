/*
 * Carries out a corner stretch of the grid as a drag record. Both the test of a drop and the first
 * move get the new extent from ExtentAt; the first move also saves the block values and keeps that
 * extent for redo. Undo needs both the old shape and those values.
 */
#include "grid/AGridStretchInformation.h"

#include "document/layers/ALayer.h"

AGridStretchInformation::~AGridStretchInformation() = default;

std::int32_t AGridStretchInformation::StretchKindOf(std::int32_t handleCode) {
    constexpr std::int32_t kLowLeft = AGraphicGrid::kHitHandle + 768;
    constexpr std::int32_t kLowRight = AGraphicGrid::kHitHandle + 512;
    constexpr std::int32_t kHighLeft = AGraphicGrid::kHitHandle + 256;
    switch (handleCode) {
        case kLowLeft: return 1;
        case kLowRight: return 3;
        case kHighLeft: return 2;
        default: return 4;
    }
}

AGridStretchInformation::AGridStretchInformation(ALayer* layer, AGraphicGrid* grid, std::int32_t handleCode)
    : XRectStretchInformation(layer, StretchKindOf(handleCode), grid->GetExtent()), fGrid(grid),
      fBefore(grid->GetShape()) {}

void AGridStretchInformation::DrawDragged(AView* view, ALocalPoint offset) { DrawStretchFeedback(view, offset); }

ALocalRect AGridStretchInformation::GetBounds(AView*) { return GetHandleRect(); }

ARealRect AGridStretchInformation::ExtentAt(AView* view, ALocalPoint offset, bool& crossed) {
    const ARealPoint moving = fMovingCorner;
    const ARealRect extent = MoveCorner(view, offset);
    // The grabbed corner stays on its side of the fixed one: a grid is
    // never turned inside out.
    crossed = (moving.x - fFixedCorner.x) * (fMovingCorner.x - fFixedCorner.x) <= 0.0 ||
              (moving.y - fFixedCorner.y) * (fMovingCorner.y - fFixedCorner.y) <= 0.0;
    // MoveCorner shifts the stored corner, so it is put back; otherwise repeated tests would add
    // up their offsets.
    fMovingCorner = moving;
    return extent;
}

int AGridStretchInformation::Accepts(AView* view, ALocalPoint offset) {
    // A stretch already made was tested before, so a redo passes.
    if (fStretched) return 1;
    bool crossed = false;
    const ARealRect extent = ExtentAt(view, offset, crossed);
    return !crossed && extent.width > 0.0 && extent.height > 0.0 ? 1 : 0;
}

void AGridStretchInformation::MoveObjects(AView* view, ALocalPoint pixelOffset, const ARealPoint&, int undoing) {
    auto* layer = dynamic_cast<ALayer*>(view);
    if (undoing != 0) {
        if (!fStretched) return;
        // The old lines return first, because the saved values belong to their blocks.
        fGrid->SetShape(layer, fBefore);
        fGrid->RestoreValues(*fValuesBefore);
        return;
    }
    // Only the first move reads the offset; a redo reuses fTarget.
    if (!fStretched) {
        bool crossed = false;
        fTarget = ExtentAt(view, pixelOffset, crossed);
        fValuesBefore = std::make_unique<ACellOverrideValues>(layer);
        fGrid->SaveValues(*fValuesBefore);
        fStretched = true;
    }
    // The tables are re-keyed by the stretch itself: the blocks that remain
    // keep their values.
    fGrid->StretchTo(layer, fTarget);
}
