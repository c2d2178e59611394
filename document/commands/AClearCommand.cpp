/*
 * Removes a layer's selected objects through its effective selection handler and keeps the record
 * that Clear returns. Undo and redo pass this record back to the handler, and the command frees it
 * at the end. With no handler, all three steps do nothing.
 */
#include "document/commands/AClearCommand.h"

#include "document/layers/ADragSelectInfo.h"
#include "document/layers/XSelectionHandler.h"
#include "framework/ACommandHandler.h"
#include "framework/ALayerBase.h"

AClearCommand::AClearCommand(ALayerBase* layer) : fLayer(layer) {
    // The layer's own handler may name another one to act for it; that one is used throughout.
    XSelectionHandler* own = SelectionHandlerOf(layer);
    fHandler = own != nullptr ? own->GetEffectiveHandler() : nullptr;
    ACommandHandler* next = fLayer != nullptr ? fLayer->GetNextHandler() : nullptr;
    InitCommand(kNumber, next, true, true, next);
}

AClearCommand::~AClearCommand() {
    // A removal still in force is final now: its objects go with the record.
    if (fClearRecord != nullptr) fClearRecord->DeleteAllIfActive();
    delete fClearRecord;
}

void AClearCommand::DoIt() {
    if (fHandler == nullptr) return;
    fClearRecord = fHandler->Clear(fLayer, nullptr);
    // The last argument tells the two directions apart: 0 after a removal, 1 after an undo.
    fHandler->ClearDone(fLayer, fClearRecord, 0);
}

void AClearCommand::UndoIt() {
    if (fHandler == nullptr) return;
    fHandler->UndoClear(fLayer, fClearRecord);
    fHandler->ClearDone(fLayer, fClearRecord, 1);
}

void AClearCommand::RedoIt() {
    if (fHandler == nullptr) return;
    // The record may be replaced here, so the returned one is kept.
    fClearRecord = fHandler->Clear(fLayer, fClearRecord);
    fHandler->ClearDone(fLayer, fClearRecord, 0);
}

void AClearCommand::GetName(std::string& name, bool) const { name = "Clear"; }
