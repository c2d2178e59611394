/*
 * Copies a grid's shape and values and gives both back, dropping evaluated values that no longer
 * fit.
 */
#include "grid/AGridEditState.h"

#include "document/layers/ALayer.h"

void AGridEditState::Take(AGraphicGrid& grid) {
    fShape = grid.GetShape();
    grid.SaveValues(fValues);
}

void AGridEditState::Put(ALayer* layer, AGraphicGrid& grid) {
    grid.SetShape(layer, fShape);
    grid.RestoreValues(fValues);
    grid.FlushEvaluatedValues();
}
