/*
 * Copies the grid's extent and line lists out and puts them back, invalidating the bounds before
 * and after; angle and values are not part of the shape.
 */
#include "grid/AGraphicGrid.h"

#include "document/layers/ALayer.h"

AGraphicGrid::AShape AGraphicGrid::GetShape() const { return AShape{fExtent, fColumnLines, fRowLines}; }

void AGraphicGrid::SetShape(ALayer* layer, const AShape& shape) {
    InvalidateBounds(layer);
    fExtent = shape.extent;
    fColumnLines = shape.columns;
    fRowLines = shape.rows;
    InvalidateBounds(layer);
}
