// The rubber band of the grid-creation tool: the rectangle the user drags
// in a grid layer becomes a new unrotated grid whose spacing is the largest
// power of ten not above half the rectangle's shorter side.  A grid the
// layer held is replaced.  Not undoable.
#pragma once

#include <cstdint>
#include <string>

#include "framework/AStretchRect.h"
#include "geometry/ARealRect.h"

class AGridLayer;

class ACreateGrid : public AStretchRect {
public:
    ACreateGrid(AGridLayer* layer, ALocalPoint startPoint);

    // The rectangle spanned by the anchor and the current point.
    void DoIt() override;

    // The grid over a real rectangle: asks above 2500 cells and answers
    // false when the user declines or the spacing gives no usable grid.
    static bool CreateOver(AGridLayer& layer, const ARealRect& rect);
    // The spacing of a rectangle: 10^floor(log10(shorter side / 2)); 0 for
    // a rectangle without area.
    static double SpacingFor(const ARealRect& rect);
    // The cells the question counts: trunc((w / t) × (h / t)).
    static std::int64_t EstimatedCells(const ARealRect& rect, double spacing);
    // "You are about to create N cells.\nAre you sure you want to continue?"
    // with the count rounded to the nearest thousand.
    static std::string CellCountQuestion(std::int64_t cells);
};
