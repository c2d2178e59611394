// The zoom tool: a click doubles the scale around the clicked point (with
// Shift halves it), a drag fits the dragged rectangle into the view (with
// Shift the view into the rectangle).  It is used once: the default tool
// comes back after it.
#pragma once

#include "framework/ACursorTool.h"

class AZoomRectTool : public ACursorTool {
public:
    using ACursorTool::ACursorTool;

    // "crZoomOut" while Shift is held, else "crZoomIn".
    void AdjustCursor(ALocalPoint point, int duringTracking) override;
    int DoClick(ALocalPoint point) override;
    int DoDrag(ALocalPoint point) override;
};
