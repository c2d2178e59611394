// Where BLOCKS loops and MATRIX items evaluate: a grid block as the user
// numbers it.
#pragma once

#include <cstdint>

class AEvaluateContext;
class AGridLayer;

// Points the context at the block of the user's column and row (both from
// 1, in the layer's numbering direction): the grid's block values, the
// block's identifier and its centre.  Nothing changes when the layer holds
// no grid.
void PointContextAtBlock(AGridLayer& layer, std::int32_t column, std::int32_t row, AEvaluateContext& context);
