/*
 * Fits the general drag and selection record to a picture container: it collects the selected
 * objects, takes them out or puts them back, moves them and selects them again. The records are
 * held as XGraphicObject pointers, so the steps that need a picture cast back to APictObject and
 * pass over anything else.
 */
#include "picture/APictContainerSelectionInformation.h"

#include "document/layers/ALayer.h"
#include "picture/APictContainer.h"

APictContainerSelectionInformation::APictContainerSelectionInformation(APictContainer* container)
    : fContainer(container) {}

// Has to run here: once the base destructor is reached, virtual calls no longer arrive at this
// class's DeleteObject.
APictContainerSelectionInformation::~APictContainerSelectionInformation() { DeleteAllIfActive(); }

void APictContainerSelectionInformation::CollectSelected() {
    if (fContainer == nullptr) return;
    for (APictObject* object : fContainer->Objects()) {
        if (object->IsSelected() != 0) AddObject(object);
    }
}

void APictContainerSelectionInformation::DetachObject(AView* view, XGraphicObject* object) {
    if (auto* picture = dynamic_cast<APictObject*>(object)) fContainer->RemoveObject(APictObject::LayerOf(view), picture);
}

void APictContainerSelectionInformation::AttachObject(AView* view, XGraphicObject* object) {
    if (auto* picture = dynamic_cast<APictObject*>(object)) fContainer->AddObject(APictObject::LayerOf(view), picture);
}

void APictContainerSelectionInformation::DeleteObject(XGraphicObject* object) {
    delete dynamic_cast<APictObject*>(object);
}

void APictContainerSelectionInformation::MoveObjects(AView* view, ALocalPoint, const ARealPoint& realOffset, int) {
    ALayer* layer = APictObject::LayerOf(view);
    for (XGraphicObject* object : fObjects) {
        if (auto* picture = dynamic_cast<APictObject*>(object)) picture->MoveBy(layer, realOffset);
    }
}

void APictContainerSelectionInformation::Restore(AView* view) {
    if (fContainer == nullptr) return;
    // Clearing first makes the result match the record exactly. Objects taken out since have an
    // index below 0 and are passed over.
    fContainer->DeselectAll(view, 0);
    for (XGraphicObject* object : fObjects) {
        auto* picture = dynamic_cast<APictObject*>(object);
        if (picture != nullptr && fContainer->IndexOf(picture) >= 0) picture->Select(view);
    }
}
