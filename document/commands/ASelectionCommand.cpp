/*
 * Keeps snapshots of a selection from before and after a change and swaps between them. The first
 * is taken at construction, so the command must be made before the selection is altered. DoIt
 * changes no selected objects; it saves and clears the layer's selection word and notifies the
 * window.
 */
#include "document/commands/ASelectionCommand.h"

#include "document/layers/XSelectionHandler.h"
#include "framework/ACommandHandler.h"
#include "framework/ALayerBase.h"

ASelectionCommand::ASelectionCommand(ALayerBase* layer, XSelectionHandler* handler)
    : fLayer(layer), fHandler(handler) {
    fBefore = fHandler != nullptr ? fHandler->TakeSnapshot(nullptr) : nullptr;
    ACommandHandler* next = fLayer != nullptr ? fLayer->GetNextHandler() : nullptr;
    InitCommand(kNumber, next, false, false, next);
}

ASelectionCommand::~ASelectionCommand() {
    delete fBefore;
    delete fAfter;
}

void ASelectionCommand::NotifyWindow() {
    if (fLayer == nullptr) return;
    if (ACommandHandler* window = fLayer->GetNextHandler()) window->Changed(kSelectionChanged);
}

void ASelectionCommand::DoIt() {
    if (fLayer != nullptr) {
        // Undo puts this word back, while redo clears it again.
        fSavedLayerState = fLayer->GetSelectionWord();
        fLayer->SetSelectionWord(0);
    }
    NotifyWindow();
}

void ASelectionCommand::UndoIt() {
    if (fHandler == nullptr) return;
    // This must come before the restore, which replaces the selection being captured. Later undos
    // keep the first snapshot.
    if (fAfter == nullptr) fAfter = fHandler->TakeSnapshot(fBefore);
    fHandler->RestoreSnapshot(fLayer, fBefore);
    if (fLayer != nullptr) fLayer->SetSelectionWord(fSavedLayerState);
}

void ASelectionCommand::RedoIt() {
    // The after snapshot exists only once an undo has taken it.
    if (fHandler != nullptr) fHandler->RestoreSnapshot(fLayer, fAfter);
    if (fLayer != nullptr) fLayer->SetSelectionWord(0);
    NotifyWindow();
}

void ASelectionCommand::GetName(std::string& name, bool) const { name = "Selection"; }
