// The grid-creation tool ("GridCreateTool", button "GridCreateButton"): a
// drag in a grid layer without a grid draws a new one; the palette then
// returns to its default tool.
#pragma once

#include "framework/ACursorTool.h"

class AGridCreateTool : public ACursorTool {
public:
    static constexpr const char* kName = "GridCreateTool";

    using ACursorTool::ACursorTool;

    int IsUsable() override;
    void AdjustCursor(ALocalPoint point, int duringTracking) override;
    int DoDrag(ALocalPoint point) override;
};
