// The palette tool that inserts a vertex into the edge under the pointer
// ("AddVertexTool" on information layers, "GeoAddVertexTool" on domain
// layers).  Usable while some contour has an edge.
#pragma once

#include "framework/ACursorTool.h"

class AAddVertexTool : public ACursorTool {
public:
    using ACursorTool::ACursorTool;

    int IsUsable() override;
    // Enabled where a contour lies within the pick tolerance.
    void AdjustCursor(ALocalPoint point, int duringTracking) override;
    int DoClick(ALocalPoint point) override { return DoDrag(point); }
    // Posts the insertion; the command checks the pick itself.
    int DoDrag(ALocalPoint point) override;
};
