/*
 * Finds the block an evaluation is about and makes contexts for other blocks, so that an
 * unevaluated argument can be computed there as a number. A block goes through BlockContext into
 * Evaluate, and RealOf then reduces the result to a finite real. No state is kept between calls,
 * and lookups or conversions that fail answer null or nullopt.
 */
#include "grid/GridFunctionSupport.h"

#include <cmath>
#include <cstdint>

#include "expression/AParseNode.h"
#include "framework/base/ADataHandler.h"
#include "framework/base/ADataHandlerManager.h"
#include "grid/AGraphicGrid.h"
#include "grid/AGridLayer.h"

namespace gridfunctions {

AGridLayer* GridLayerOf(ALayer* layer) { return dynamic_cast<AGridLayer*>(layer); }

AGraphicGrid* GridOf(ALayer* layer) {
    AGridLayer* grid = GridLayerOf(layer);
    return grid != nullptr ? grid->GetGraphicGrid() : nullptr;
}

std::optional<ABlockKey> CurrentBlock(const AGraphicGrid& grid, const AEvaluateContext& context) {
    // A key of a node, an element or an address is no block.
    if (context.fKey0 != 0 || context.fKey1 <= 0 || context.fKey1 > 0x7fffffff) return std::nullopt;
    const ABlockKey block(ABlockIdentifier::FromWord(context.ObjectIndex()));
    // Columns and rows count from 1, so in a grid of 10 columns column 10 passes while 0 and 11
    // are refused.
    if (block.Column() < 1 || block.Row() < 1 || block.Column() > grid.NumColumns() || block.Row() > grid.NumRows()) {
        return std::nullopt;
    }
    return block;
}

AEvaluateContext BlockContext(const AEvaluateContext& caller, ALayer* layer, AGraphicGrid& grid, ABlockKey block) {
    // The changes go into a copy, so the caller's context keeps its own layer, object and
    // position.
    AEvaluateContext context(caller);
    context.SetLayer(layer);
    context.fKey0 = 0;
    context.fKey1 = ABlockIdentifier(block).Word();
    const ARealPoint centre = grid.GetBlockCentre(block);
    context.fX = centre.x;
    context.fY = centre.y;
    grid.LinkValues(context);
    return context;
}

void Evaluate(const GeneralValue& argument, AEvaluateContext& context, GeneralValue& out) {
    UnevaluatedNode(argument)->Evaluate(out, context);
}

std::optional<double> RealOf(const GeneralValue& value, AEvaluateContext& context) {
    if (value.IsSpecial()) return std::nullopt;
    ADataHandler* handler = ADataHandlerManager::FindByCode(value.TypeCode());
    GeneralValue real;
    // Special is tested again after the conversion, because an ordinary value may still convert to
    // a special one.
    if (handler == nullptr || handler->ToReal(value, real, &context, 0) == 0 || real.IsSpecial()) return std::nullopt;
    const double x = real.Type() == valuetype::kInteger ? real.IntegerValue() : real.RealValue();
    if (!std::isfinite(x)) return std::nullopt;
    return x;
}

std::optional<std::int32_t> LineNumberOf(double number) {
    if (!std::isfinite(number)) return std::nullopt;
    const double whole = std::trunc(number);
    // Only the low 16 bits count, as in a 16-bit word.
    const double wrapped = std::fmod(whole, 65536.0);
    // The remainder keeps the number's sign and stays below 65536 in size, so it fits the integer
    // cast once negatives are shifted up. For example, 65537 gives 1, and 40000.7 gives 40000,
    // which reads as -25536 when signed.
    const auto bits = static_cast<std::uint16_t>(static_cast<std::int32_t>(wrapped < 0 ? wrapped + 65536.0 : wrapped));
    return static_cast<std::int16_t>(bits);
}

}  // namespace gridfunctions
