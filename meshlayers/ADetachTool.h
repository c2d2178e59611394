// The detach tool of the tool palette ("DetachTool", "DetachButton") for
// triangle and quadrilateral mesh layers: usable while the mesh has a
// selected element and more than one element.  A click on an element
// detaches the selection (or that element alone when it is not selected);
// a press and drag detaches it and drags the cut part away.
#pragma once

#include "framework/ACursorTool.h"

class AMeshLayer;

class ADetachTool : public ACursorTool {
public:
    using ACursorTool::ACursorTool;

    int IsUsable() override;
    // "crDetachCursor" of module "Mesh" over the layer.
    void AdjustCursor(ALocalPoint point, int duringTracking) override;
    int DoClick(ALocalPoint point) override;
    int DoDrag(ALocalPoint point) override;

    // The tool's cursors, loaded at start-up.
    static void LoadCursors();

private:
    AMeshLayer* MeshLayer();
    int PostDetach(ALocalPoint point, int drag);
};
