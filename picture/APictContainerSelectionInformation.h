// The records of a picture container's selected objects: a snapshot of the
// selection, the objects a clear takes out (and owns until they come back),
// and the objects a drag moves.
#pragma once

#include "document/layers/ADragSelectInfo.h"

class ALayer;
class APictContainer;
class APictObject;

class APictContainerSelectionInformation : public ADragSelectInfo {
public:
    explicit APictContainerSelectionInformation(APictContainer* container);
    // Deletes the objects while it owns them (taken out by a clear that was
    // not undone).
    ~APictContainerSelectionInformation() override;

    // Every selected object of the container, in drawing order.
    void CollectSelected() override;
    void DetachObject(AView* view, XGraphicObject* object) override;
    void AttachObject(AView* view, XGraphicObject* object) override;
    void DeleteObject(XGraphicObject* object) override;
    int Accepts(AView*, ALocalPoint) override { return 1; }
    // Every object moves by the real offset.
    void MoveObjects(AView* view, ALocalPoint pixelOffset, const ARealPoint& realOffset, int undoing) override;

    // Selects exactly the recorded objects that the container still holds.
    void Restore(AView* view);
    APictContainer* GetContainer() const { return fContainer; }

protected:
    APictContainer* fContainer;
};

// The record of a drag that moves the selected objects.
class APictContainerSelectionInformationForMove : public APictContainerSelectionInformation {
public:
    using APictContainerSelectionInformation::APictContainerSelectionInformation;
};
