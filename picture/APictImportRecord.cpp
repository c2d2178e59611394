/*
 * Undoes and redoes an import by moving the same objects out of the layer and back. fOwned makes a
 * repeated call do nothing.
 */
#include "picture/APictImportRecord.h"

#include "picture/APictLayer.h"
#include "picture/APictObject.h"

APictImportRecord::~APictImportRecord() {
    if (!fOwned) return;
    for (APictObject* object : fObjects) delete object;
}

void APictImportRecord::Undo(APictLayer& layer) {
    if (fOwned) return;
    for (APictObject* object : fObjects) {
        object->InvalidateBounds(&layer);
        object->Deselect(&layer);
        layer.RemoveFromContainer(object);
    }
    fOwned = true;
}

void APictImportRecord::Redo(APictLayer& layer) {
    if (!fOwned) return;
    // Going forward through the list restores the objects' order among themselves.
    for (APictObject* object : fObjects) {
        layer.AddToContainer(object);
        object->Select(&layer);
        object->InvalidateBounds(&layer);
    }
    fOwned = false;
}
