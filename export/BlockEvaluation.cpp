/*
 * Turns a user's column and row into a grid block and loads the context with that block's values,
 * key and centre.
 */
#include "export/BlockEvaluation.h"

#include "expression/AEvaluateContext.h"
#include "grid/AGraphicGrid.h"
#include "grid/AGridLayer.h"

void PointContextAtBlock(AGridLayer& layer, std::int32_t userColumn, std::int32_t userRow, AEvaluateContext& context) {
    AGraphicGrid* grid = layer.GetGraphicGrid();
    if (grid == nullptr) return;
    auto column = static_cast<std::int16_t>(userColumn);
    auto row = static_cast<std::int16_t>(userRow);
    // Changes both numbers in place, so it must precede the identifier and the centre.
    layer.ApplyNumberingDirection(column, row);
    grid->LinkValues(context);
    context.fKey0 = 0;
    context.fKey1 = ABlockIdentifier(column, row).Word();
    const ARealPoint centre = grid->GetBlockCentre(ABlockKey(column, row));
    context.fX = centre.x;
    context.fY = centre.y;
}
