// The record of the grid stretched by one of its four corner handles: the
// dotted frame follows the pointer (Shift keeps the proportions), and at the
// end the grid takes the new extent in its own frame.  The lines beyond a
// shrinking edge go and a growing edge gets lines at the spacing next to it;
// every block that remains keeps its values, inactive mark and icon.  Undo
// puts back the old extent, lines and block tables.
#pragma once

#include "document/layers/ADragSelectInfo.h"
#include "document/layers/XRectStretchInformation.h"
#include "grid/AGraphicGrid.h"

#include <memory>

class ALayer;

class AGridStretchInformation : public ADragSelectInfo, public XRectStretchInformation {
public:
    // The corner of the rectangle stretch that a handle's hit code grabs.
    static std::int32_t StretchKindOf(std::int32_t handleCode);

    AGridStretchInformation(ALayer* layer, AGraphicGrid* grid, std::int32_t handleCode);
    ~AGridStretchInformation() override;

    void DrawDragged(AView* view, ALocalPoint offset) override;
    ALocalRect GetBounds(AView* view) override;
    // A stretch that leaves the grid without width or height, or moves the
    // grabbed corner past the fixed one, is refused.
    int Accepts(AView* view, ALocalPoint offset) override;
    void MoveObjects(AView* view, ALocalPoint pixelOffset, const ARealPoint& realOffset, int undoing) override;

    // The grid-frame extent the stretch gave (valid once it moved).
    const ARealRect& GetTarget() const { return fTarget; }

private:
    // The extent the corner gives at the offset, and whether the corner
    // reached or passed the fixed one; the record stays as it was.
    ARealRect ExtentAt(AView* view, ALocalPoint offset, bool& crossed);

    AGraphicGrid* fGrid;
    AGraphicGrid::AShape fBefore;
    std::unique_ptr<ACellOverrideValues> fValuesBefore;
    ARealRect fTarget;
    bool fStretched = false;
};
