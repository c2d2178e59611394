/*
 * Carries one new picture object through doing, undoing and redoing a create command. fOwnsObject
 * follows the object: false once the layer holds it, true after Undo. The same flag makes a second
 * Undo or Redo in a row do nothing.
 */
#include "picture/APictCreation.h"

#include <cassert>

#include "picture/APictLayer.h"

APictCreation::~APictCreation() {
    if (fOwnsObject) delete fObject;
    delete fSelection;
}

void APictCreation::Add(APictObject* object) {
    assert(fObject == nullptr && object != nullptr);
    fObject = object;
    APictContainer& container = fLayer->GetContainer();
    fLayer->AddToContainer(object);
    // Must come before DeselectAll, or the snapshot would have no earlier selection for Undo to
    // bring back.
    fSelection = container.TakeSnapshot(nullptr);
    container.DeselectAll(fLayer, 0);
    object->InvalidateBounds(fLayer);
    object->Select(fLayer);
    fOwnsObject = false;
}

void APictCreation::Undo() {
    if (fObject == nullptr || fOwnsObject) return;
    fObject->InvalidateBounds(fLayer);
    fObject->Deselect(fLayer);
    fLayer->RemoveFromContainer(fObject);
    fLayer->GetContainer().RestoreSnapshot(fLayer, fSelection);
    fOwnsObject = true;
}

void APictCreation::Redo() {
    if (fObject == nullptr || !fOwnsObject) return;
    APictContainer& container = fLayer->GetContainer();
    fLayer->AddToContainer(fObject);
    container.DeselectAll(fLayer, 0);
    fObject->InvalidateBounds(fLayer);
    fObject->Select(fLayer);
    fOwnsObject = false;
}
