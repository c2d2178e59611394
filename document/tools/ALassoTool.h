// The lasso: a drag selects everything inside a free-hand path (Shift
// toggles instead).  Clicks and double clicks with the lasso current go to
// the arrow.  The lasso is not offered on data layers, and is usable only on
// a layer with objects.
#pragma once

#include "framework/ACursorTool.h"

class ALassoTool : public ACursorTool {
public:
    using ACursorTool::ACursorTool;

    int IsUsable() override;
    void AdjustCursor(ALocalPoint point, int duringTracking) override;
    int DoDrag(ALocalPoint point) override;
};
