// Adds a quadrilateral to a quadrilateral mesh layer from four clicked
// points.  Each click is checked against the mesh and, from the third on,
// the project's angle limits; a refused click only beeps.  A start inside
// an element refuses the whole creation.  A point over a node takes the
// node.  Undoable ("Element Creation").
#pragma once

#include <string>

#include "document/tools/AStretchPolygon.h"
#include "meshlayers/AElementCreation.h"

class AMeshLayer;

class ACreateQuadElement : public AStretchPolygon {
public:
    static constexpr int kCorners = 4;

    ACreateQuadElement(AMeshLayer* layer, ALocalPoint start);

    int IsTrackingDone() override;
    // The position of a node under the pixel, else the pixel's.
    ARealPoint ScreenToReal(ALocalPoint pixel) override;
    // The rule for the next corner by the corners accepted so far; the
    // fourth makes the quadrilateral, which must overlap nothing, be simple
    // and keep its angles within the limits.
    int CanAddVertex(const ARealPoint& real) override;

    void DoIt() override;
    void UndoIt() override;
    void RedoIt() override;
    void GetName(std::string& name, bool done) const override;

    bool IsRefusedAtStart() const { return refusedAtStart_; }
    AGraphicElement* GetElement() const { return creation_.GetElement(); }

private:
    AMeshLayer* layer_ = nullptr;
    bool refusedAtStart_ = false;
    AElementCreation creation_;
};
