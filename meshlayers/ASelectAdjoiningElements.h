// Mesh › Select Adjoining Elements (111): the selection grows to every
// element connected to a selected one through shared edges.  Nothing is
// deselected; like every selection change it is no undo item.
#pragma once

#include "document/commands/ASelectionCommand.h"

class AGraphicElement;
class AGraphicMesh;
class AMeshLayer;

class ASelectAdjoiningElements : public ASelectionCommand {
public:
    ASelectAdjoiningElements(AMeshLayer* layer, AGraphicMesh* mesh);

    void DoIt() override;

    // Selects every element reached from the handle across edges, on a work
    // list (a long strip would nest as deep as it is long).
    static void FloodFrom(AMeshLayer* layer, AGraphicElement* handle);

private:
    AMeshLayer* layer_;
    AGraphicMesh* mesh_;
};
