// The palette tool that adds triangles to "Mesh" layers: a drag starts a
// triangle at the press ("ElementCreateTool").  Over a node the pointer
// snaps to it and shows the node cursor.
#pragma once

#include "framework/ACursorTool.h"

class AMeshLayer;

class AElementCreateTool : public ACursorTool {
public:
    using ACursorTool::ACursorTool;

    // Snaps the reported point onto a node under it and sets the cursor.
    void MouseMoved(ALocalPoint& point, int duringTracking) override;
    void AdjustCursor(ALocalPoint point, int duringTracking) override;
    int DoClick(ALocalPoint) override { return 0; }
    // Posts a new triangle tracker at the point.
    int DoDrag(ALocalPoint point) override;

protected:
    AMeshLayer* MeshLayer();
};
