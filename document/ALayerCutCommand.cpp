/*
 * Copies a layer's selection to the clipboard as export text and then has the layer's effective
 * handler remove the objects. The record returned by Clear is owned by this command and links the
 * steps: undo and redo hand it back to the handler.
 */
#include "document/ALayerCutCommand.h"

#include "document/ADragSelectInfo.h"
#include "document/ALayer.h"
#include "document/ALayerCopyCommand.h"
#include "framework/SystemServices.h"

ALayerCutCommand::ALayerCutCommand(std::int32_t number, ALayer* layer) : fLayer(layer) {
    fHandler = layer != nullptr ? layer->GetEffectiveHandler() : nullptr;
    ACommandHandler* next = layer != nullptr ? layer->GetNextHandler() : nullptr;
    InitCommand(number, next, true, true, next);
}

ALayerCutCommand::~ALayerCutCommand() {
    // A cut still in force is final now: its objects go with the record.
    if (fCutRecord != nullptr) fCutRecord->DeleteAllIfActive();
    delete fCutRecord;
}

void ALayerCutCommand::DoIt() {
    if (fLayer == nullptr || fHandler == nullptr) return;
    // The text has to be taken before Clear, while the selected objects are still in the layer.
    PutClipboardText(SelectionExportText(*fLayer));
    fCutRecord = fHandler->Clear(fLayer, nullptr);
    fHandler->ClearDone(fLayer, fCutRecord, 0);
}

void ALayerCutCommand::UndoIt() {
    if (fHandler == nullptr) return;
    fHandler->UndoClear(fLayer, fCutRecord);
    fHandler->ClearDone(fLayer, fCutRecord, 1);
}

void ALayerCutCommand::RedoIt() {
    if (fHandler == nullptr) return;
    // Redo gives Clear the earlier record instead of null and leaves the clipboard alone.
    fCutRecord = fHandler->Clear(fLayer, fCutRecord);
    fHandler->ClearDone(fLayer, fCutRecord, 0);
}

void ALayerCutCommand::GetName(std::string& name, bool) const { name = "Cut"; }
