// The add-line tool ("AddLineTool", button "LineCreateButton"): a click in
// a grid adds a row line when the button shows its second variant, else a
// column line; a drag replaces the lines of the dragged band.  Usable on an
// unlocked grid; stays chosen after use.
#pragma once

#include "framework/ACursorTool.h"

class AAddLineTool : public ACursorTool {
public:
    static constexpr const char* kName = "AddLineTool";
    // The button variant that adds row lines.
    static constexpr int kRowVariant = 2;

    using ACursorTool::ACursorTool;

    int IsUsable() override;
    void AdjustCursor(ALocalPoint point, int duringTracking) override;
    // Outside the grid's frame (right and bottom edges excluded) both beep.
    int DoClick(ALocalPoint point) override { return Start(point, 1); }
    int DoDrag(ALocalPoint point) override { return Start(point, 0); }

    // The cursor for the button's variant.
    const char* CursorName();
    // 0 for row lines, 1 for column lines.
    int Axis();

private:
    int Start(ALocalPoint point, int click);
};
