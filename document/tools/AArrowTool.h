// The arrow, the default tool of the palette: a click selects an object
// (Shift toggles it), a drag moves the selection or, from an empty place or
// with Shift, selects by a rubber-band rectangle; the hand variant pans the
// view.  Every selection change is a selection command, every move the
// undoable "Edit" of a drag tracker.
#pragma once

#include <cstdint>

#include "framework/ACursorTool.h"

class XSelectionHandler;

class AArrowTool : public ACursorTool {
public:
    // The button variant of the hand.
    static constexpr std::int16_t kHandVariant = 2;

    using ACursorTool::ACursorTool;

    void AdjustCursor(ALocalPoint point, int duringTracking) override;
    int DoClick(ALocalPoint point) override;
    int DoDrag(ALocalPoint point) override;
    int DoDoubleClick(ALocalPoint point) override;

private:
    // Starts a move or a rectangle; raises what the layer raises.
    void StartDrag(ALocalPoint point);
};

// The name under which the arrow is registered.
inline constexpr const char* kArrowToolName = "ArrowTool";
