// The record of the whole grid dragged by its lever or by the band just
// inside its frame: the grid's outline follows the pointer, and at the end
// the grid moves by the real offset.  Undo puts the grid back where the drag
// found it, bit for bit.
#pragma once

#include "document/layers/ADragSelectInfo.h"
#include "grid/AGraphicGrid.h"

class AGridDragInformation : public ADragSelectInfo {
public:
    explicit AGridDragInformation(AGraphicGrid* grid);

    // The outline moved by the offset, dashed; the layer shows the moving
    // cursor meanwhile.
    void DrawDragged(AView* view, ALocalPoint offset) override;
    // The outline's bounding box on screen.
    ALocalRect GetBounds(AView* view) override;
    int Accepts(AView* view, ALocalPoint offset) override;
    void MoveObjects(AView* view, ALocalPoint pixelOffset, const ARealPoint& realOffset, int undoing) override;

private:
    AGraphicGrid* fGrid;
    AGraphicGrid::AShape fBefore;
    AGraphicGrid::AShape fAfter;
    bool fMoved = false;
};
