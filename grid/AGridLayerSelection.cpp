// How a grid layer answers the selection tool: what lies under a click and
// which cursor shows, the records that drag the whole grid or stretch it by
// a handle while its frame is unlocked, the forwarding of block selection
// to the grid, and the grid given up whole (cut or clear) and taken back.
#include "grid/AGridLayer.h"

#include "document/layers/ADragSelectInfo.h"
#include "grid/AGraphicGrid.h"
#include "grid/AGridDragInformation.h"
#include "grid/AGridStretchInformation.h"
#include "grid/GridResources.h"

namespace {

// The grid a clear took from its layer, until undo gives it back; a clear
// that is final frees it with the record.
class AGridClearInformation : public ADragSelectInfo {
public:
    // This record only carries the grid for undo. It accepts no drop and moves nothing, so no drag
    // can come of it.
    int Accepts(AView*, ALocalPoint) override { return 0; }
    void MoveObjects(AView*, ALocalPoint, const ARealPoint&, int) override {}
    std::unique_ptr<AGraphicGrid> fGrid;
};

// These codes carry the grid as a whole. Line and handle codes are left out, since NewDragInfo
// sends handles to the stretch record and lines on to the grid itself.
bool IsWholeGridDrag(std::int32_t code) {
    return code == AGraphicGrid::kHitLever || code == AGraphicGrid::kHitMarkedLever ||
           code == AGraphicGrid::kHitFrameBand;
}

}  // namespace

// --- The grid given up and taken back ---

std::unique_ptr<AGraphicGrid> AGridLayer::CutSelection() {
    if (!fGrid) return nullptr;
    // The grid's area has to be marked for redrawing while the layer still owns the grid; after
    // the move fGrid is null and its bounds can no longer be asked for.
    fGrid->InvalidateBounds(this);
    std::unique_ptr<AGraphicGrid> grid = std::move(fGrid);
    fTopology.Clear();
    Changed(kContentRemoved);
    return grid;
}

// The holder is taken by reference because a paste empties it: the layer owns the grid afterwards.
// An empty holder leaves the layer and its present grid as they are.
void AGridLayer::PasteContent(std::unique_ptr<AGraphicGrid>& holder) {
    if (!holder) return;
    // The assignment below destroys a grid already here, so its area is invalidated first. The new
    // grid's area follows once it is bound.
    if (fGrid) fGrid->InvalidateBounds(this);
    fGrid = std::move(holder);
    fGrid->BindToLayer(this);
    SyncBlockTables(nullptr);
    fGrid->InvalidateBounds(this);
    Changed(kContentAdded);
}

// A null record or one of this file's own kind can take the grid; a record of another kind is
// handed back untouched. The result is therefore the given pointer whenever nothing was cleared.
ADragSelectInfo* AGridLayer::MakeClearRecord(AView*, ADragSelectInfo* given) {
    auto* record = dynamic_cast<AGridClearInformation*>(given);
    if (given != nullptr && record == nullptr) return given;
    // Only a grid selected as a whole goes; its blocks are cleared through
    // the grid while the frame is locked.
    if (!fGrid || fGrid->IsSelected() == 0 || fGrid->IsMarked() != 0) return given;
    if (record == nullptr) record = new AGridClearInformation;
    // A record that comes in again, after an undo emptied it, is filled anew here rather than
    // replaced, so the caller's pointer stays valid.
    record->fGrid = CutSelection();
    return record;
}

void AGridLayer::UndoClear(AView*, ADragSelectInfo*& given) {
    auto* record = dynamic_cast<AGridClearInformation*>(given);
    // PasteContent empties the record's holder, so a second undo without a clear in between finds
    // no grid and changes nothing.
    if (record != nullptr && record->fGrid) PasteContent(record->fGrid);
}

// --- Hits, cursors and drags ---

void AGridLayer::HitTest(AView* view, ALocalPoint point, int hitKind, XSelectionHandler*& owner,
                         ASelectionPart& part, int& partKind) {
    // These defaults stand for no hit, with the layer as owner. Each return below that sets
    // nothing leaves them to the caller.
    owner = this;
    part = 0;
    partKind = 0;
    if (!fGrid) return;
    ALocalRect bounds;
    fGrid->GetBounds(this, bounds);
    // The right and bottom edges lie outside: with x 10 and width 5, the columns 10 to 14 are
    // within and 15 is not.
    const bool within = point.x >= bounds.x && point.y >= bounds.y && point.x < bounds.x + bounds.width &&
                        point.y < bounds.y + bounds.height;
    if (!within) {
        fGrid->HitTest(view, point, hitKind, owner, part, partKind);
        return;
    }
    const std::int32_t d = fGrid->HitTest(this, point);
    const bool locked = fGrid->IsMarked() != 0;
    switch (hitKind) {
        case kArrowClick:
        case kArrowDrag:
        case kArrowShiftDrag:
            // Lever, line and frame band hits stay with the layer as owner, locked or not, so the
            // layer's own SelectPart, ClickPart and NewDragInfo receive them.
            if (d == AGraphicGrid::kHitLever || d == AGraphicGrid::kHitMarkedLever || AGraphicGrid::IsLineCode(d) ||
                d == AGraphicGrid::kHitFrameBand) {
                part = PartOfObject(fGrid.get());
                partKind = d;
            } else if (AGraphicGrid::IsHandleCode(d)) {
                // On a locked frame a handle counts as no hit: part and partKind keep their zeros,
                // which fits NewDragInfo giving no stretch record then.
                if (!locked) {
                    part = PartOfObject(fGrid.get());
                    partKind = d;
                }
            } else {
                fGrid->HitTest(view, point, hitKind, owner, part, partKind);
            }
            return;
        case kLassoDrag:
            // A lasso belongs to the grid whatever code lies under its start, even a handle's, so
            // the layer is passed over.
            owner = fGrid.get();
            part = PartOfObject(fGrid.get());
            partKind = d;
            return;
        case kArrowDoubleClick:
            if (AGraphicGrid::IsLineCode(d)) {
                owner = fGrid.get();
                part = PartOfObject(fGrid.get());
                partKind = d;
            } else {
                fGrid->HitTest(view, point, hitKind, owner, part, partKind);
            }
            return;
        case kPointerMoved:
        case kPointerMovedTracking:
            part = PartOfObject(fGrid.get());
            // A locked frame's handle is reported as 0, for which GetCursor falls through to the
            // normal cursor instead of the one for a handle.
            partKind = locked && AGraphicGrid::IsHandleCode(d) ? 0 : d;
            return;
        default:
            return;
    }
}

ACursorId AGridLayer::GetCursor(AView*, ASelectionPart, int partKind) {
    using namespace gridres;
    if (!fGrid) return Cursor(kNormalCursor);
    if (partKind == AGraphicGrid::kHitFrameBand) return Cursor(kMoveGridCursor);
    if (partKind == kHitMovingGrid) return Cursor(kMovingGridCursor);
    // Handles are tested before the switch because they are recognised by a predicate, while the
    // cases below are single codes. Lever and line cursors are left to the grid.
    if (AGraphicGrid::IsHandleCode(partKind)) return Cursor(kAboveNodeCursor);
    switch (partKind) {
        case AGraphicGrid::kHitLever:
        case AGraphicGrid::kHitMarkedLever:
        case AGraphicGrid::kHitRowLine:
        case AGraphicGrid::kHitColumnLine:
            return fGrid->CursorForHit(partKind);
        default:
            return Cursor(kNormalCursor);
    }
}

XSelectionHandler* AGridLayer::GetEffectiveHandler() {
    // While the frame is locked the grid itself answers as the handler; unlocked or missing, the
    // layer does.
    if (fGrid && fGrid->IsMarked() != 0) return fGrid.get();
    return this;
}

void AGridLayer::DeselectAll(AView* view, int partKind) {
    if (fGrid) fGrid->DeselectAll(view, partKind);
}

void AGridLayer::SelectAll(AView* view) {
    if (fGrid) fGrid->SelectAll(view);
}

int AGridLayer::IsPartSelected(ASelectionPart part, int partKind) {
    if (!fGrid) return 0;
    return fGrid->IsPartSelected(part, partKind);
}

void AGridLayer::SelectPart(AView* view, ASelectionPart part, int partKind) {
    if (!fGrid) return;
    // Foreign parts and block words are selections inside the grid and go on to it. Whatever
    // remains is the grid as an object, which is selected whole below.
    if (ObjectOfPart(part) != fGrid.get() || AGraphicGrid::IsBlockWord(partKind)) {
        fGrid->SelectPart(view, part, partKind);
        return;
    }
    fGrid->Select(view);
    // Selecting by the unmarked lever also locks the frame, after which GetEffectiveHandler
    // returns the grid.
    if (partKind == AGraphicGrid::kHitLever) fGrid->Mark(view);
}

void AGridLayer::SelectInRect(AView* view, const ALocalRect& rect, AObject* snapshot) {
    if (fGrid) fGrid->SelectInRect(view, rect, snapshot);
}

void AGridLayer::ToggleInRect(AView* view, const ALocalRect& rect, AObject* snapshot) {
    if (fGrid) fGrid->ToggleInRect(view, rect, snapshot);
}

void AGridLayer::SelectInPolygon(AView* view, const std::vector<ALocalPoint>& screenPath, const APolygon& polygon,
                                 const ALocalRect& screenBounds, const ARealRect& realBounds, int toggle,
                                 AObject* snapshot) {
    if (fGrid) fGrid->SelectInPolygon(view, screenPath, polygon, screenBounds, realBounds, toggle, snapshot);
}

int AGridLayer::CountObjects() { return fGrid ? fGrid->CountObjects() : 0; }

int AGridLayer::CountSelected() { return fGrid ? fGrid->CountSelected() : 0; }

AObject* AGridLayer::TakeSnapshot(AObject* previous) { return fGrid ? fGrid->TakeSnapshot(previous) : nullptr; }

void AGridLayer::RestoreSnapshot(AView* view, AObject* snapshot) {
    if (fGrid) fGrid->RestoreSnapshot(view, snapshot);
}

ADragSelectInfo* AGridLayer::NewDragInfo(AView* view, ASelectionPart part, int partKind, ALocalPoint start) {
    if (!fGrid) return nullptr;
    // The whole-grid drag is tested first and does not ask for the lock, so a locked grid can
    // still be dragged by its lever or frame band.
    if (ObjectOfPart(part) == fGrid.get() && IsWholeGridDrag(partKind)) return new AGridDragInformation(fGrid.get());
    if (ObjectOfPart(part) == fGrid.get() && AGraphicGrid::IsHandleCode(partKind)) {
        // A locked frame offers no handles.
        if (fGrid->IsMarked() != 0) return nullptr;
        return new AGridStretchInformation(this, fGrid.get(), partKind);
    }
    // Everything else, such as a line or a block, gets its record from the grid, with the start
    // point that the two records above do not need.
    return fGrid->NewDragInfo(view, part, partKind, start);
}

void AGridLayer::ConstrainDrag(ADragSelectInfo* info, std::int32_t phase, const ALocalPoint& anchor,
                               const ALocalPoint& previous, ALocalPoint& current, int changed) {
    // Only a stretch is constrained. For other records the cast gives null and the current point
    // stays as the pointer left it.
    if (auto* stretch = dynamic_cast<AGridStretchInformation*>(info)) {
        stretch->ConstrainStretch(phase, anchor, previous, current, changed);
    }
}

ALocalRect AGridLayer::GetDragBounds(AView* view, ADragSelectInfo* info) {
    return fGrid ? fGrid->GetDragBounds(view, info) : ALocalRect{};
}

void AGridLayer::DrawDragFeedback(AView* view, ADragSelectInfo* info, ALocalPoint offset, int show) {
    if (fGrid) fGrid->DrawDragFeedback(view, info, offset, show);
}

int AGridLayer::AcceptMove(AView* view, ADragSelectInfo* info, ALocalPoint offset) {
    // Without a grid the answer is 0, so the move is refused.
    return fGrid ? fGrid->AcceptMove(view, info, offset) : 0;
}

void AGridLayer::MoveBy(AView* view, ADragSelectInfo* info, ALocalPoint pixelOffset, const ARealPoint& realOffset,
                        int undoing) {
    if (fGrid) fGrid->MoveBy(view, info, pixelOffset, realOffset, undoing);
}

void AGridLayer::ClickPart(AView* view, ASelectionPart part, int partKind, ALocalPoint point) {
    if (!fGrid || ObjectOfPart(part) != fGrid.get()) {
        ALayer::ClickPart(view, part, partKind, point);
        return;
    }
    // The lever works as a switch: an unmarked one locks the frame and a marked one unlocks it.
    // Both tests look at the code of the hit, not at the grid's new state, so one click never does
    // both.
    if (partKind == AGraphicGrid::kHitLever) fGrid->Mark(view);
    if (partKind == AGraphicGrid::kHitMarkedLever) fGrid->Unmark(view);
}

void AGridLayer::DoubleClickPart(AView* view, ASelectionPart part, int partKind, ALocalPoint point) {
    if (fGrid) fGrid->DoubleClickPart(view, part, partKind, point);
}
