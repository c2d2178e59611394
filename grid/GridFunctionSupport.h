// What the "Block" and "Grid" function contexts share: the block that an
// evaluation is about, the context made for another block, and the
// evaluation of an unevaluated argument to a number for the gradients.
#pragma once

#include "document/layers/XGraphicGridAccess.h"
#include "expression/AEvaluateContext.h"
#include "framework/base/GeneralValue.h"

#include <optional>

class AGraphicGrid;
class AGridLayer;
class ALayer;

namespace gridfunctions {

// The grid layer that the function context is bound to, or null.
AGridLayer* GridLayerOf(ALayer* layer);
// Its grid, or null.
AGraphicGrid* GridOf(ALayer* layer);

// The block that the context's object identifier names (column in the high,
// row in the low half), when it lies in the grid; none for identifier 0, for
// an object that is no block and for a block outside the grid.
std::optional<ABlockKey> CurrentBlock(const AGraphicGrid& grid, const AEvaluateContext& context);

// The caller's context made the block's: the layer, the block as object,
// its centre as position and the grid's values as overrides.
AEvaluateContext BlockContext(const AEvaluateContext& caller, ALayer* layer, AGraphicGrid& grid, ABlockKey block);

// An unevaluated argument evaluated in the context.
void Evaluate(const GeneralValue& argument, AEvaluateContext& context, GeneralValue& out);
// The value as a real, none when it is special or does not convert.
std::optional<double> RealOf(const GeneralValue& value, AEvaluateContext& context);

// The real as the 16-bit line number that the line functions take; none
// when it is not finite.
std::optional<std::int32_t> LineNumberOf(double number);

}  // namespace gridfunctions
