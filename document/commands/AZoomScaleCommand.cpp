/*
 * Saves the scale manager's state when the command is built and lets that state object carry out
 * undo and redo; without a layer or a scale manager nothing is saved, and both do nothing.
 */
#include "document/commands/AZoomScaleCommand.h"

#include "framework/ALayerBase.h"
#include "framework/AScroller.h"

AZoomScaleCommand::AZoomScaleCommand(std::int32_t number, ALayerBase* layer, bool canUndo, bool causesChange,
                                     std::string name)
    : fName(std::move(name)) {
    ACommandHandler* context = layer != nullptr ? layer->GetNextHandler() : nullptr;
    if (layer != nullptr) {
        if (AScaleManagerBase* manager = layer->GetScaleManager()) {
            // The cast gives null when scroller 0 is missing or is no AScroller.
            fStateInfo = manager->NewStateInfo(dynamic_cast<AScroller*>(layer->FindScroller(0)));
        }
    }
    InitCommand(number, context, canUndo, causesChange, context);
}

void AZoomScaleCommand::GetName(std::string& name, bool) const { name = fName; }

void AZoomScaleCommand::UndoIt() {
    if (fStateInfo != nullptr) fStateInfo->Restore();
}

void AZoomScaleCommand::RedoIt() {
    if (fStateInfo != nullptr) fStateInfo->Reapply();
}
