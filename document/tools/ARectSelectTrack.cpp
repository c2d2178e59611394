/*
 * Turns the rectangle spanned by the drag into a selection change. Depending on fExtend, the
 * handler either toggles the objects in the rectangle or deselects first and then selects.
 */
#include "document/tools/ARectSelectTrack.h"

#include "document/commands/ASelectionCommand.h"
#include "document/layers/XSelectionHandler.h"
#include "framework/ALayerBase.h"

ARectSelectTrack::ARectSelectTrack(std::int32_t number, ACommandHandler* context, ALayerBase* layer,
                                   ALocalPoint startPoint, int extend, XSelectionHandler* handler, int partKind)
    : AStretchRect(number, context, false, false, layer, startPoint),
      fExtend(extend),
      fHandler(handler),
      fPartKind(partKind) {}

void ARectSelectTrack::DoIt() {
    if (fHandler == nullptr || fLayer == nullptr) return;
    const ALocalRect rect = GetSpannedRect(GetAnchor(), GetCurrent());
    // Made before the handler is called, because both branches pass its snapshot on, and posted
    // only after the selection has changed.
    auto* command = new ASelectionCommand(fLayer, fHandler);
    if (fExtend != 0) {
        fHandler->ToggleInRect(fLayer, rect, command->GetBeforeSnapshot());
    } else {
        fHandler->DeselectAll(fLayer, fPartKind);
        fHandler->SelectInRect(fLayer, rect, command->GetBeforeSnapshot());
    }
    fLayer->PostCommand(command);
}
