/*
 * Gives the selected objects of a container a new colour index and remembers the former ones. DoIt
 * fills two parallel lists, object positions and old colours; UndoIt and RedoIt walk these lists
 * and not the selection, which may have changed since. The positions hold only while the container
 * has the same order as when DoIt ran.
 */
#include "picture/ASetPictColorCommand.h"

#include "document/layers/ALayer.h"
#include "framework/ACommandHandler.h"
#include "picture/APictContainer.h"

ASetPictColorCommand::ASetPictColorCommand(ALayer* layer, APictContainer* container, std::int32_t paletteNumber)
    : ASelectionCommand(layer, container), fLayer(layer), fContainer(container), fPalette(paletteNumber) {
    SetCanUndo(true);
    // Colours are saved with the project: changing them changes it.
    SetCausesChange(true);
}

void ASetPictColorCommand::NotifyLayer() {
    if (fLayer != nullptr) fLayer->NotifyChanged();
}

void ASetPictColorCommand::DoIt() {
    ASelectionCommand::DoIt();
    // Emptied first, so that entries of an earlier run cannot mix with the new ones.
    fOldColors.clear();
    fObjects.clear();
    if (fContainer == nullptr) return;
    for (std::int32_t i = 0; i < fContainer->Count(); ++i) {
        APictObject* object = fContainer->GetObject(i);
        if (object->IsSelected() == 0) continue;
        // The old colour is read before it is overwritten, and both lists grow together: entry k
        // of one belongs to entry k of the other.
        fOldColors.push_back(object->GetColorIndex());
        fObjects.push_back(i);
        object->InvalidateBounds(fLayer);
        object->SetColorIndex(NewColorIndex());
    }
    NotifyLayer();
}

void ASetPictColorCommand::UndoIt() {
    ASelectionCommand::UndoIt();
    if (fContainer == nullptr) return;
    for (std::size_t k = 0; k < fObjects.size(); ++k) {
        if (APictObject* object = fContainer->GetObject(fObjects[k])) {
            object->InvalidateBounds(fLayer);
            // With palette number 5 an object of colour 2 was set to 4, and gets its 2 back here.
            object->SetColorIndex(fOldColors[k]);
        }
    }
}

void ASetPictColorCommand::RedoIt() {
    ASelectionCommand::RedoIt();
    if (fContainer == nullptr) return;
    for (const std::int32_t index : fObjects) {
        if (APictObject* object = fContainer->GetObject(index)) {
            object->InvalidateBounds(fLayer);
            // The new index is worked out again from fPalette, which stays fixed, so no list of
            // new colours is needed.
            object->SetColorIndex(NewColorIndex());
        }
    }
    NotifyLayer();
}

void ASetPictColorCommand::GetName(std::string& name, bool) const { name = "Objects Color Change"; }
