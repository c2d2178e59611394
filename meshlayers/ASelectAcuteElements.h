// Mesh › Select Acute Elements (110): selects the elements whose angles
// break the project's limits (a triangle's smallest angle below MINANGLE; a
// quadrilateral's below MINANGLE or its largest above MAXANGLE) and shows
// the first of them; when there is none the selection is empty and the
// dialog "dNoBadGuys" says so.  It is no undo item.
#pragma once

#include "document/commands/ASelectionCommand.h"

class AGraphicMesh;
class AMeshLayer;

class ASelectAcuteElements : public ASelectionCommand {
public:
    ASelectAcuteElements(AMeshLayer* layer, AGraphicMesh* mesh);

    void DoIt() override;

private:
    AMeshLayer* layer_;
    AGraphicMesh* mesh_;
};
