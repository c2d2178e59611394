// What a line edit of a grid changes, kept for its undo and redo: the
// extent and lines, and every value table (marks, icons and overrides).
#pragma once

#include "grid/ACellOverrideValues.h"
#include "grid/AGraphicGrid.h"

class ALayer;

class AGridEditState {
public:
    // Copies the grid's lines and values.
    void Take(AGraphicGrid& grid);
    // Gives them back to the grid and redraws it in the layer.
    void Put(ALayer* layer, AGraphicGrid& grid);

    const AGraphicGrid::AShape& GetShape() const { return fShape; }
    ACellOverrideValues& GetValues() { return fValues; }

private:
    AGraphicGrid::AShape fShape;
    ACellOverrideValues fValues;
};
