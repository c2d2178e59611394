// The record of one interior grid line dragged with the mouse: where the
// line was, the open interval of grid-frame screen coordinates it may take
// (one pixel inside its neighbours) and the extent of its drawn feedback.
// Undo puts the line back where the drag found it.
#pragma once

#include "document/layers/ADragSelectInfo.h"

#include <cstdint>

class AGraphicGrid;
class ALayer;

class ALineDragInformation : public ADragSelectInfo {
public:
    // The line of the axis nearest the raw screen point (index 0: none).
    ALineDragInformation(ALayer* layer, AGraphicGrid* grid, std::int32_t axis, ALocalPoint point);

    std::int32_t GetIndex() const { return fIndex; }
    std::int32_t GetAxis() const { return fAxis; }
    std::int32_t GetScreenCoordinate() const { return fScreen; }
    std::int32_t GetLowerLimit() const { return fLower; }
    std::int32_t GetUpperLimit() const { return fUpper; }
    // The grid-frame screen coordinate the line takes at a mouse offset.
    std::int32_t CoordinateAt(AView* view, ALocalPoint offset) const;
    bool IsWithinLimits(std::int32_t coordinate) const { return fLower < coordinate && coordinate < fUpper; }

    // The line at the offset, only while it lies within the limits.
    void DrawDragged(AView* view, ALocalPoint offset) override;
    ALocalRect GetBounds(AView* view) override;
    int Accepts(AView* view, ALocalPoint offset) override;
    // Moves the line to the offset; undoing puts it back.
    void MoveObjects(AView* view, ALocalPoint pixelOffset, const ARealPoint& realOffset, int undoing) override;

private:
    AGraphicGrid* fGrid;
    std::int32_t fIndex = 0;
    std::int32_t fAxis = 0;
    std::int32_t fScreen = 0;
    double fPosition = 0.0;
    std::int32_t fLineStart = 0;
    std::int32_t fLineEnd = 0;
    std::int32_t fLower = 0;
    std::int32_t fUpper = 0;
    // The positions before and after the move, for undo and redo.
    double fBefore = 0.0;
    double fAfter = 0.0;
    bool fMoved = false;
};
