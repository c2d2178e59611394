// The delete-line tool ("DeleteLineTool", button "DeleteButton"): a click
// deletes the interior lines within 3 pixels, a drag those inside the
// dragged rectangle.  Usable on an unlocked grid; stays chosen after use.
#pragma once

#include "framework/ACursorTool.h"

class ADeleteLineTool : public ACursorTool {
public:
    static constexpr const char* kName = "DeleteLineTool";

    using ACursorTool::ACursorTool;

    int IsUsable() override;
    // The layer's delete-line cursor.
    void AdjustCursor(ALocalPoint point, int duringTracking) override;
    int DoClick(ALocalPoint point) override { return Start(point, 1); }
    int DoDrag(ALocalPoint point) override { return Start(point, 0); }

private:
    int Start(ALocalPoint point, int click);
};
