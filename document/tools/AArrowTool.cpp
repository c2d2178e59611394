/*
 * Turns pointer events on a layer into selection changes, moves and panning. Each event is
 * hit-tested through the layer's selection handler, with a code that names the gesture, and the
 * resulting owner, part and kind decide what follows. Clicks change the selection and post a
 * command, while drags post a tracker that carries on the gesture. The hand variant skips hit
 * testing for the cursor and for drags, and scrolls instead.
 */
#include "document/tools/AArrowTool.h"

#include <memory>

#include "document/tools/ADragTracker.h"
#include "document/tools/ARectSelectTrack.h"
#include "document/commands/ASelectionCommand.h"
#include "document/layers/XSelectionHandler.h"
#include "framework/ALayerBase.h"
#include "framework/AKitResources.h"
#include "framework/AScroller.h"
#include "framework/AToolManager.h"
#include "framework/Alerts.h"
#include "kit/core/err.h"
#include "kit/events/event.h"

namespace {

constexpr const char* kGridModule = "FDGrid";

// The static object below runs this constructor at program start, which registers the button and
// then the tool that names it.
struct ArrowRegistration {
    ArrowRegistration() {
        RegisterToolButton({"ArrowButton", "Arrow*ToolButton", 1, 1});
        ACursorToolRecord record;
        record.name = kArrowToolName;
        record.factory = &MakeCursorTool<AArrowTool>;
        record.button = AToolButtonRef("ArrowButton", 0);
        record.sticky = 1;
        record.isDefault = 1;
        record.layerTypes = {"*"};
        record.modifierTable = {{1, "ZoomTool"}, {5, "ZoomTool"}};
        RegisterCursorTool(record);
    }
};

const ArrowRegistration gArrowRegistration;

// What lies under the point for the layer's selection handler.
struct Hit {
    XSelectionHandler* owner = nullptr;
    // 0 means that the point is on no part.
    ASelectionPart part = 0;
    int partKind = 0;
};

Hit HitTestLayer(ALayerBase* layer, ALocalPoint point, int hitKind) {
    Hit hit;
    XSelectionHandler* handler = SelectionHandlerOf(layer);
    if (handler == nullptr) return hit;
    handler->HitTest(layer, point, hitKind, hit.owner, hit.part, hit.partKind);
    // With nothing more specific found, the layer's own handler becomes the owner. A null owner
    // therefore means that the layer has no handler, and an empty place still has someone to
    // deselect or to start a rectangle.
    if (hit.owner == nullptr) hit.owner = handler;
    return hit;
}

void SetGridCursor(ALayerBase* layer, const char* name) {
    const ACursor cursor(kGridModule, name);
    layer->SetCursor(cursor.Get());
}

}  // namespace

void AArrowTool::AdjustCursor(ALocalPoint point, int duringTracking) {
    if (fLayer == nullptr) return;
    if (GetVariant() == kHandVariant) {
        SetGridCursor(fLayer, "crMoveGridCursor");
        return;
    }
    const Hit hit = HitTestLayer(fLayer, point,
                                 duringTracking != 0 ? XSelectionHandler::kPointerMovedTracking
                                                     : XSelectionHandler::kPointerMoved);
    if (hit.owner == nullptr) return;
    const ACursor cursor(hit.owner->GetCursor(fLayer, hit.part, hit.partKind));
    fLayer->SetCursor(cursor.Get());
}

int AArrowTool::DoClick(ALocalPoint point) {
    if (fLayer == nullptr) return 1;
    const Hit hit = HitTestLayer(fLayer, point, XSelectionHandler::kArrowClick);
    if (hit.owner == nullptr) return 1;
    XSelectionHandler* owner = hit.owner;
    if (ModifierBit3() != 0) {
        // A Shift click on an empty place goes to the owner as part 0 and posts no selection
        // command.
        if (hit.part == 0) {
            owner->ClickPart(fLayer, 0, hit.partKind, point);
            return 1;
        }
        // Made while the old selection still stands and posted after the change; keep this order
        // here and in the plain click below.
        auto* command = new ASelectionCommand(fLayer, owner);
        if (owner->IsPartSelected(hit.part, hit.partKind) != 0) {
            owner->DeselectPart(fLayer, hit.part, hit.partKind);
        } else {
            owner->SelectPart(fLayer, hit.part, hit.partKind);
        }
        fLayer->PostCommand(command);
        return 1;
    }
    // A plain click on a selected part leaves the other selected parts alone here and passes the
    // click to the owner.
    if (hit.part != 0 && owner->IsPartSelected(hit.part, hit.partKind) != 0) {
        owner->ClickPart(fLayer, hit.part, hit.partKind, point);
        return 1;
    }
    auto* command = new ASelectionCommand(fLayer, owner);
    owner->DeselectAll(fLayer, hit.partKind);
    // On an empty place this step is skipped, so the click only deselects, and the command is
    // still posted.
    if (hit.part != 0) owner->SelectPart(fLayer, hit.part, hit.partKind);
    fLayer->PostCommand(command);
    return 1;
}

// Uses fLayer without a test; DoDrag has made sure that it is not null.
void AArrowTool::StartDrag(ALocalPoint point) {
    const bool shift = ModifierBit3() != 0;
    const Hit hit = HitTestLayer(fLayer, point,
                                 shift ? XSelectionHandler::kArrowShiftDrag : XSelectionHandler::kArrowDrag);
    if (hit.owner == nullptr) return;
    ACommandHandler* context = fLayer->GetNextHandler();
    // Shift starts a rectangle even on top of a part, so a move needs a drag without Shift that
    // begins on a part.
    if (shift || hit.part == 0) {
        fLayer->PostCommand(new ARectSelectTrack(0, context, fLayer, point, shift ? 1 : 0, hit.owner, hit.partKind));
        return;
    }
    // An unselected part first becomes the selection. Dragging a selected one keeps the selection
    // as it is, so several parts can be moved by taking hold of one.
    if (hit.owner->IsPartSelected(hit.part, hit.partKind) == 0) {
        hit.owner->DeselectAll(fLayer, hit.partKind);
        hit.owner->SelectPart(fLayer, hit.part, hit.partKind);
        EVENT_Update();
    }
    // Nothing is posted when the drag record cannot be made.
    auto tracker = std::make_unique<ADragTracker>();
    tracker->InitForDrag(0, context, fLayer, point, hit.owner, hit.part, hit.partKind, 0);
    // Until release() the unique_ptr owns the tracker and deletes it if InitForDrag throws.
    fLayer->PostCommand(tracker.release());
}

int AArrowTool::DoDrag(ALocalPoint point) {
    if (fLayer == nullptr) return 0;
    if (GetVariant() == kHandVariant) {
        SetGridCursor(fLayer, "crMovingGridCursor");
        // Without an AScroller around the layer only the cursor changes, and the drag still counts
        // as handled.
        if (auto* scroller = dynamic_cast<AScroller*>(fLayer->FindScroller(0))) scroller->HandScroll();
        SetGridCursor(fLayer, "crMoveGridCursor");
        return 1;
    }
    // Shown to the user: the failure ends here.
    const bool dragged = kit::CatchFrame([&] { StartDrag(point); },
                                         [] { CriticalOkAlert("Cant perform this operation"); });
    // A failure clears the kit's error state and answers 0. A StartDrag that finds no owner
    // returns normally, so that case answers 1.
    if (!dragged) ERR_Clear();
    return dragged ? 1 : 0;
}

int AArrowTool::DoDoubleClick(ALocalPoint point) {
    if (fLayer == nullptr) return 0;
    const Hit hit = HitTestLayer(fLayer, point, XSelectionHandler::kArrowDoubleClick);
    // Unlike DoClick, an empty place answers 0 here, because there is no part to open.
    if (hit.owner == nullptr || hit.part == 0) return 0;
    hit.owner->DoubleClickPart(fLayer, hit.part, hit.partKind, point);
    return 1;
}
