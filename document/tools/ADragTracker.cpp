/*
 * Runs a drag of selected objects by handing each stage to a selection handler. InitForDrag
 * obtains a drag record from the handler, and that same record goes back to it for the bounds, the
 * constraint, the feedback and the final move. While the pointer moves, ConstrainPoint keeps the
 * dragged box inside the visible rectangle. DoIt then stores the total displacement in fOffset,
 * which UndoIt applies negated, so UndoIt relies on an earlier DoIt.
 */
#include "document/tools/ADragTracker.h"

#include <algorithm>

#include "document/layers/ADragSelectInfo.h"
#include "framework/ALayerBase.h"
#include "framework/AScaleManagerBase.h"
#include "framework/AStretchRect.h"
#include "geometry/ARealPoint.h"

// The tracker owns the drag record. It is kept after DoIt because UndoIt passes it to the handler
// again.
ADragTracker::~ADragTracker() { delete fDragInfo; }

void ADragTracker::InitForDrag(std::int32_t number, ACommandHandler* context, ALayerBase* layer,
                               ALocalPoint startPoint, XSelectionHandler* handler, ASelectionPart hitPart, int hitKind,
                               int noUndo) {
    // A non-zero noUndo clears both the undo flag and the change flag.
    InitTracker(number, context, noUndo == 0, noUndo == 0, context, layer,
                layer != nullptr ? layer->FindScroller(0) : nullptr, startPoint);
    fLayer = layer;
    fHandler = handler;
    fHitPart = hitPart;
    fHitKind = hitKind;
    if (fHandler != nullptr) {
        fDragInfo = fHandler->NewDragInfo(layer, hitPart, hitKind, startPoint);
        fConstrainEnabled = fHandler->IsDragConstrained(fDragInfo);
        fAutoScroll = fHandler->DragMayScroll(fDragInfo);
    }
    RegisterLayer(layer);
}

void ADragTracker::ConstrainPoint(std::int32_t phase, const ALocalPoint& anchor, const ALocalPoint& previous,
                                  ALocalPoint& current, int changed) {
    ATracker::ConstrainPoint(phase, anchor, previous, current, changed);
    if (fHandler == nullptr || fLayer == nullptr) return;
    // The bounds are fetched once, because the displacement added below is measured from the
    // anchor and so needs the box as it was at the start.
    if (fBoundsKnown == 0) {
        fDragBounds = fHandler->GetDragBounds(fLayer, fDragInfo);
        fBoundsKnown = 1;
    }
    ALocalRect visible;
    fLayer->GetVisibleRect(visible);
    ALocalPoint moved{fDragBounds.x + current.x - anchor.x, fDragBounds.y + current.y - anchor.y};
    // With a visible range of 0 to 100, a box at 10 of width 30, anchor 20 and current 95, moved
    // is 85, cut to 70, and current becomes 80. The lower limit is applied last, so a box wider
    // than the view lines up with its left edge.
    moved.x = std::min(moved.x, visible.x + visible.width - fDragBounds.width);
    moved.x = std::max(moved.x, visible.x);
    moved.y = std::min(moved.y, visible.y + visible.height - fDragBounds.height);
    moved.y = std::max(moved.y, visible.y);
    current = ALocalPoint{anchor.x + moved.x - fDragBounds.x, anchor.y + moved.y - fDragBounds.y};
    // The handler has the last word: its result is not clamped again.
    fHandler->ConstrainDrag(fDragInfo, phase, anchor, previous, current, changed);
}

void ADragTracker::DrawFeedback(std::int32_t, const ALocalPoint& anchor, const ALocalPoint&,
                                const ALocalPoint& current, int, int show) {
    ShowLayerStatus(fLayer, current);
    if (fHandler != nullptr) {
        fHandler->DrawDragFeedback(fLayer, fDragInfo, ALocalPoint{current.x - anchor.x, current.y - anchor.y}, show);
    }
}

ATracker* ADragTracker::TrackStep(std::int32_t, ALocalPoint&, ALocalPoint&, ALocalPoint&, int) { return this; }

int ADragTracker::AllowsSnapping() {
    return fHandler != nullptr ? fHandler->DragAllowsSnapping(fLayer, fDragInfo) : 0;
}

namespace {

ARealPoint RealOffset(ALayerBase* layer, ALocalPoint offset) {
    ARealPoint real;
    AScaleManagerBase* scale = layer != nullptr ? layer->GetScaleManager() : nullptr;
    if (scale != nullptr) scale->PixelDeltaToReal(offset, real);
    return real;
}

}  // namespace

void ADragTracker::DoIt() {
    fOffset = ALocalPoint{GetCurrent().x - GetAnchor().x, GetCurrent().y - GetAnchor().y};
    if (fHandler == nullptr) return;
    if (fHandler->AcceptMove(fLayer, fDragInfo, fOffset) != 0) {
        fHandler->MoveBy(fLayer, fDragInfo, fOffset, RealOffset(fLayer, fOffset), 0);
    }
    // The drag is ended even when the handler refused the move.
    fHandler->EndDrag(fLayer, fDragInfo, 0);
}

void ADragTracker::UndoIt() {
    if (fHandler == nullptr) return;
    const ARealPoint real = RealOffset(fLayer, fOffset);
    fHandler->MoveBy(fLayer, fDragInfo, ALocalPoint{-fOffset.x, -fOffset.y}, ARealPoint(-real.x, -real.y), 1);
    fHandler->EndDrag(fLayer, fDragInfo, 1);
}

void ADragTracker::GetName(std::string& name, bool) const { name = "Edit"; }
