/*
 * Answers expression functions about the block an evaluation stands on, and registers them in the
 * constructor. Whole calls mostly go through WithBlock, which finds grid and block and turns a
 * failure into "$NaN"; compiled evaluation goes through BlockNumberAt, which returns false
 * instead. Both paths end in the same helpers for area, centre, side length and user numbering, so
 * a change there reaches both. Gradients and aggregates choose their own answers for a missing
 * grid or block. Nothing is kept between calls: the layer comes from the function set, the block
 * from the evaluation context.
 */
#include "grid/AGridFunCx.h"

#include <cmath>
#include <cstdint>
#include <optional>

#include "document/functions/ALayerParamHandler.h"
#include "document/functions/ParameterAggregates.h"
#include "document/functions/QuietErrors.h"
#include "document/layers/ALayer.h"
#include "expression/ExpressionValues.h"
#include "geometry/APolygon.h"
#include "grid/AGraphicGrid.h"
#include "grid/AGridLayer.h"
#include "grid/GridFunctionSupport.h"

using namespace expr;
using gridfunctions::CurrentBlock;
using gridfunctions::GridOf;

namespace {

// The parameter list shared by the bodies registered below. They rely on the names arguments,
// functions, context and result.
#define VELMO_BLOCK_ARGS                                                                                \
    [[maybe_unused]] const double *, [[maybe_unused]] GeneralValueList &arguments, ALWFunctionDesc &, \
        std::intptr_t, AStringMapFunCx &functions, AEvaluateContext &context, GeneralValue &result

// A property of the block of the evaluation: "$NaN" without a grid, without
// a block or for an error inside.
template <class Body>
void WithBlock(AStringMapFunCx& functions, AEvaluateContext& context, GeneralValue& result, Body body) {
    // The lookup of grid and block runs inside the guarded part too, so an error there is answered
    // like one in the body.
    RunQuietly(
        result,
        [&] {
            AGraphicGrid* grid = GridOf(functions.GetLayer());
            const std::optional<ABlockKey> block =
                grid != nullptr ? CurrentBlock(*grid, context) : std::optional<ABlockKey>();
            if (!block) {
                SetNaN(result);
                return;
            }
            body(*grid, *block);
        },
        [](GeneralValue& value) { SetNaN(value); });
}

// The properties of a block that the functions give, for the whole calls
// and the compiled evaluation's bodies alike.
double AreaOfBlock(AGraphicGrid& grid, ABlockKey block) {
    APolygon polygon;
    grid.BuildBlockPolygon(block, polygon);
    // The sign is dropped so that the answer does not depend on the direction in which the outline
    // runs.
    return std::fabs(polygon.Area());
}

template <bool kY>
double CentreOfBlock(AGraphicGrid& grid, ABlockKey block) {
    const ARealPoint centre = grid.GetBlockCentre(block);
    return kY ? centre.y : centre.x;
}

// The block's column or row in the numbering the user sees.
template <bool kRow>
std::int16_t UserNumberOf(AGridLayer& layer, ABlockKey block) {
    // ApplyNumberingDirection changes both numbers in place through 16-bit references, hence the
    // local copies. In a grid of 10 columns counted from the right, internal column 3 is given as
    // 8.
    auto column = static_cast<std::int16_t>(block.Column());
    auto row = static_cast<std::int16_t>(block.Row());
    layer.ApplyNumberingDirection(column, row);
    return kRow ? row : column;
}

// The length of the block's side that n numbers (1 to 4, counted round).
double SideLengthOfBlock(AGraphicGrid& grid, ABlockKey block, std::int64_t n) {
    // Brings n, zero and negative numbers included, to a corner index from 0 to 3. The + 4 and the
    // second % 4 are needed because % keeps the sign: n = 0 gives -1, then 3, the fourth side; n =
    // 5 gives 0, the first.
    const auto k = static_cast<int>(((n - 1) % 4 + 4) % 4);
    APolygon polygon;
    grid.BuildBlockPolygon(block, polygon);
    // For the fourth side k + 1 is 4, so the polygon has to answer for an index one past its four
    // corners.
    const ARealPoint a = polygon.GetVertex(k);
    const ARealPoint b = polygon.GetVertex(k + 1);
    return std::hypot(b.x - a.x, b.y - a.y);
}

void BlockArea(VELMO_BLOCK_ARGS) {
    WithBlock(functions, context, result,
              [&](AGraphicGrid& grid, ABlockKey block) { SetReal(result, AreaOfBlock(grid, block)); });
}

template <bool kRow>
void UserNumber(VELMO_BLOCK_ARGS) {
    WithBlock(functions, context, result, [&](AGraphicGrid&, ABlockKey block) {
        // The layer is used without a test because WithBlock calls this only after it has found a
        // grid through the same function set.
        SetInteger(result, UserNumberOf<kRow>(*gridfunctions::GridLayerOf(functions.GetLayer()), block));
    });
}

template <bool kY>
void BlockCenter(VELMO_BLOCK_ARGS) {
    WithBlock(functions, context, result,
              [&](AGraphicGrid& grid, ABlockKey block) { SetReal(result, CentreOfBlock<kY>(grid, block)); });
}

// The bodies of the compiled evaluation: a number of the block of the
// evaluation, as the function gives it, the arguments being exact integers
// (the side number the last); false without a grid or a block, or for
// anything but a finite number.
template <class Property>
bool BlockNumberAt(AStringMapFunCx& functions, const double* arguments, std::int32_t count,
                   AEvaluateContext& context, double& result, Property property) {
    std::int32_t n = 0;
    // Arguments arrive as doubles, so a side number such as 2.5 is refused, not rounded. The last
    // argument is tested for the other properties as well, though they ignore n.
    if (count > 0 && !ExactInteger(arguments[count - 1], n)) return false;
    AGridLayer* layer = gridfunctions::GridLayerOf(functions.GetLayer());
    AGraphicGrid* grid = layer != nullptr ? layer->GetGraphicGrid() : nullptr;
    const std::optional<ABlockKey> block = grid != nullptr ? CurrentBlock(*grid, context) : std::optional<ABlockKey>();
    if (!block) return false;
    const double value = property(*layer, *grid, *block, n);
    // The result is written only on success; a caller that gets false finds it untouched.
    if (!std::isfinite(value)) return false;
    result = value;
    return true;
}

bool BlockAreaAt(AStringMapFunCx& functions, const double* arguments, std::int32_t count, AEvaluateContext& context,
                 double& result) {
    return BlockNumberAt(functions, arguments, count, context, result,
                         [](AGridLayer&, AGraphicGrid& grid, ABlockKey block, std::int32_t) {
                             return AreaOfBlock(grid, block);
                         });
}

template <bool kY>
bool BlockCenterAt(AStringMapFunCx& functions, const double* arguments, std::int32_t count,
                   AEvaluateContext& context, double& result) {
    return BlockNumberAt(functions, arguments, count, context, result,
                         [](AGridLayer&, AGraphicGrid& grid, ABlockKey block, std::int32_t) {
                             return CentreOfBlock<kY>(grid, block);
                         });
}

template <bool kRow>
bool UserNumberAt(AStringMapFunCx& functions, const double* arguments, std::int32_t count, AEvaluateContext& context,
                  double& result) {
    return BlockNumberAt(functions, arguments, count, context, result,
                         [](AGridLayer& layer, AGraphicGrid&, ABlockKey block, std::int32_t) {
                             return UserNumberOf<kRow>(layer, block);
                         });
}

bool NthBlockSideLengthAt(AStringMapFunCx& functions, const double* arguments, std::int32_t count,
                          AEvaluateContext& context, double& result) {
    // The side number is required. Without this test n would stay 0 and quietly name the fourth
    // side.
    return count > 0 && BlockNumberAt(functions, arguments, count, context, result,
                                      [](AGridLayer&, AGraphicGrid& grid, ABlockKey block, std::int32_t n) {
                                          return SideLengthOfBlock(grid, block, n);
                                      });
}

// The integer answers of the functions registered as boolean.
void BlockIsActive(VELMO_BLOCK_ARGS) {
    WithBlock(functions, context, result,
              [&](AGraphicGrid& grid, ABlockKey block) { SetInteger(result, grid.IsBlockActive(block) != 0 ? 1 : 0); });
}

void BlockOnBoundary(VELMO_BLOCK_ARGS) {
    WithBlock(functions, context, result, [&](AGraphicGrid& grid, ABlockKey block) {
        SetInteger(result, grid.BlockOnBoundary(block) != 0 ? 1 : 0);
    });
}

void BlockIcon(VELMO_BLOCK_ARGS) {
    WithBlock(functions, context, result,
              [&](AGraphicGrid& grid, ABlockKey block) { SetInteger(result, grid.GetBlockIcon(block)); });
}

// Side n of the block counted from 1 round its outline, either way: 1 the
// lower edge, 2 the right, 3 the upper, 4 the left; 5 is 1 again, 0 is 4.
void NthBlockSideLength(VELMO_BLOCK_ARGS) {
    WithBlock(functions, context, result, [&](AGraphicGrid& grid, ABlockKey block) {
        // The side number is the last argument whether it stands alone or follows the two optional
        // integers.
        SetReal(result, SideLengthOfBlock(grid, block, IntOf(arguments.back())));
    });
}

void IsOverriden(VELMO_BLOCK_ARGS) {
    WithBlock(functions, context, result, [&](AGraphicGrid& grid, ABlockKey block) {
        ALayer& layer = *functions.GetLayer();
        if (!arguments.empty()) {
            // A parameter of another layer has no place in this grid's tables, so it gives "$NaN"
            // and not 0, which would read as "not overridden". The type is tested first, so that
            // LayerOf sees only parameter references.
            if (arguments[0].TypeCode() != kLayerParamType || ALayerParamHandler::LayerOf(arguments[0]) != &layer) {
                SetNaN(result);
                return;
            }
            AExpression* parameter = ALayerParamHandler::ExpressionOf(arguments[0]);
            // The table is asked the negative question, so its 0 means overridden and becomes 1
            // here.
            SetInteger(result, grid.GetValues().IsCellNotOverridden(parameter, block) == 0 ? 1 : 0);
            return;
        }
        // Without an argument one overridden parameter is enough for 1. The answer 0 needs the
        // whole list to be gone through, and a layer without parameters gives it too.
        const std::int32_t count = layer.CountParameters(ALayer::kAllParameters);
        for (std::int32_t i = 0; i < count; ++i) {
            AExpression* parameter = layer.GetParameterExpression(ALayer::kAllParameters, i);
            if (grid.GetValues().IsCellNotOverridden(parameter, block) == 0) {
                SetInteger(result, 1);
                return;
            }
        }
        SetInteger(result, 0);
    });
}

// The gradient of the expression along the grid's columns (kY: rows) in
// the internal numbering: one-sided at the first and last block, central
// between; "$N/A" without a block, without a neighbour or for an error.
template <bool kY>
void BlockGrad(VELMO_BLOCK_ARGS) {
    // Set first, so that each early return below leaves "$N/A" as the answer; only a finite
    // gradient at the end replaces it with a number.
    SetNotAvailable(result);
    AGraphicGrid* grid = GridOf(functions.GetLayer());
    if (grid == nullptr) return;
    const std::optional<ABlockKey> block = CurrentBlock(*grid, context);
    if (!block) return;
    RunQuietly(
        result,
        [&] {
            const std::int32_t c = block->Column();
            const std::int32_t r = block->Row();
            // Columns and rows count from 1, so the first has no neighbour before it and the last
            // none after it. In a grid of one column both are false for BlockGradX, and no
            // gradient exists.
            const bool before = (kY ? r : c) > 1;
            const bool after = kY ? r < grid->NumRows() : c < grid->NumColumns();
            if (!before && !after) return;
            AEvaluateContext copy(context);
            GeneralValue value;
            gridfunctions::Evaluate(arguments[0], copy, value);
            const std::optional<double> v = gridfunctions::RealOf(value, copy);
            // The block's own value is required even for the central difference, which does not
            // use it: a block without a value gets no gradient.
            if (!v) return;
            // The value at a neighbour and its distance from the position of
            // the evaluation.
            auto at = [&](ABlockKey neighbour, double& distance) -> std::optional<double> {
                // The neighbour is evaluated on a copy, so the caller's context keeps its own
                // block and position. Key and position move together; otherwise an expression
                // using the block and one using x and y would see different places. Column 3, row
                // 5 gives the key 3 × 65536 + 5 = 196613.
                AEvaluateContext there(context);
                there.fKey0 = 0;
                there.fKey1 = ABlockIdentifier(neighbour).Word();
                const ARealPoint centre = grid->GetBlockCentre(neighbour);
                distance = std::hypot(centre.x - context.fX, centre.y - context.fY);
                there.fX = centre.x;
                there.fY = centre.y;
                GeneralValue out;
                gridfunctions::Evaluate(arguments[0], there, out);
                return gridfunctions::RealOf(out, there);
            };
            double dL = 0.0;
            double dR = 0.0;
            std::optional<double> vL;
            std::optional<double> vR;
            if (before) {
                vL = at(kY ? ABlockKey(c, r - 1) : ABlockKey(c - 1, r), dL);
                if (!vL) return;
            }
            if (after) {
                vR = at(kY ? ABlockKey(c, r + 1) : ABlockKey(c + 1, r), dR);
                if (!vR) return;
            }
            // With neighbours 2 and 8, each 10 away, the central form gives (8 - 2) / 20 = 0.3. At
            // the first block, with its own value 5, it is (8 - 5) / 10 = 0.3. The case without
            // neighbours has returned above, so the last branch has a value in vR.
            const double gradient = before && after ? (*vR - *vL) / (dL + dR)
                                    : before        ? (*v - *vL) / dL
                                                    : (*vR - *v) / dR;
            // A distance of zero gives no finite quotient, and the "$N/A" set at the start stands.
            if (std::isfinite(gradient)) SetReal(result, gradient);
        },
        [](GeneralValue& out) { SetNotAvailable(out); });
}

// The integral of a parameter over the block; 0 without one.
void EffectiveValue(VELMO_BLOCK_ARGS) {
    // The lookup is done here and not by WithBlock because a missing block has to give 0, where
    // WithBlock gives "$NaN".
    AGraphicGrid* grid = GridOf(functions.GetLayer());
    const std::optional<ABlockKey> block = grid != nullptr ? CurrentBlock(*grid, context) : std::nullopt;
    if (!block) {
        SetReal(result, 0.0);
        return;
    }
    APolygon polygon;
    grid->BuildBlockPolygon(*block, polygon);
    // An outline that is not closed encloses nothing to integrate over and counts as 0.
    if (polygon.IsClosed() == 0) {
        SetReal(result, 0.0);
        return;
    }
    RunQuietly(
        result, [&] { AggregateEffectiveValue(result, polygon, arguments, context, functions); },
        [](GeneralValue& value) { SetNaN(value); });
}

// The object aggregates over the block's outline: 0 without a grid, "$NaN"
// without a block.
template <void (*kAggregate)(GeneralValue&, const APolygon&, GeneralValueList&, AEvaluateContext&,
                             AStringMapFunCx&)>
void ObjectsInBlock(VELMO_BLOCK_ARGS) {
    // Looked up ahead of WithBlock only to tell the two cases apart: WithBlock alone would give
    // "$NaN" for a missing grid as well.
    AGraphicGrid* grid = GridOf(functions.GetLayer());
    if (grid == nullptr) {
        SetInteger(result, 0);
        return;
    }
    WithBlock(functions, context, result, [&](AGraphicGrid& g, ABlockKey block) {
        APolygon polygon;
        g.BuildBlockPolygon(block, polygon);
        kAggregate(result, polygon, arguments, context, functions);
    });
}

#undef VELMO_BLOCK_ARGS

// Name lists end with nullptr and type lists with 0; no length is passed with them, so a new list
// needs its end mark too.
const char* const kNoNames[] = {nullptr};
const char* const kExpressionName[] = {"Expression", nullptr};
const char* const kNumberName[] = {"Number", nullptr};
const std::int32_t kTwoIntegers[] = {kIntegerType, kIntegerType, 0};
const std::int32_t kThreeIntegers[] = {kIntegerType, kIntegerType, kIntegerType, 0};
// The expression is passed unevaluated because BlockGrad evaluates it itself, at up to three
// places.
const std::int32_t kOneUnevaluated[] = {kUnevaluatedArgument, 0};
const std::int32_t kOneReference[] = {kLayerParamType, 0};

}  // namespace

AGridFunCx::AGridFunCx(ALayer* layer) : AStringMapFunCx(layer) {
    SetFlagsMask(kKindMask);
    RegisterAggregateFunction(*this, "EffectiveValue", &EffectiveValue, AggregateKind::kIntegral);
    RegisterAggregateFunction(*this, "CountObjectsInBlock", &ObjectsInBlock<&AggregateCountObjects>,
                              AggregateKind::kCount);
    RegisterAggregateFunction(*this, "SumObjectsInBlock", &ObjectsInBlock<&AggregateSumObjects>,
                              AggregateKind::kObjects);
    RegisterAggregateFunction(*this, "WSumObjectsInBlock", &ObjectsInBlock<&AggregateWeightedSumObjects>,
                              AggregateKind::kObjects);
    RegisterAggregateFunction(*this, "AverageObjectsInBlock", &ObjectsInBlock<&AggregateAverageObjects>,
                              AggregateKind::kObjects);
    RegisterAggregateFunction(*this, "SDevObjectsInBlock", &ObjectsInBlock<&AggregateSDevObjects>,
                              AggregateKind::kObjects);
    RegisterFunction("BlockGradX", &BlockGrad<false>, kRealType, 1, 0, kExpressionName, kOneUnevaluated, nullptr, 0);
    RegisterFunction("BlockGradY", &BlockGrad<true>, kRealType, 1, 0, kExpressionName, kOneUnevaluated, nullptr, 0);
    // The two counts are the required and the optional arguments, and together they match the type
    // list: here 0 + 2 for two integers. Only required arguments have a name in the list, so this
    // one is empty.
    RegisterFunction("BlockArea", &BlockArea, kRealType, 0, 2, kNoNames, kTwoIntegers, nullptr, 0);
    RegisterFunction("Column", &UserNumber<false>, kIntegerType, 0, 2, kNoNames, kTwoIntegers, nullptr, 0);
    RegisterFunction("Row", &UserNumber<true>, kIntegerType, 0, 2, kNoNames, kTwoIntegers, nullptr, 0);
    RegisterFunction("BlockCenterX", &BlockCenter<false>, kRealType, 0, 2, kNoNames, kTwoIntegers, nullptr, 0);
    RegisterFunction("BlockCenterY", &BlockCenter<true>, kRealType, 0, 2, kNoNames, kTwoIntegers, nullptr, 0);
    RegisterFunction("BlockIsActive", &BlockIsActive, kBooleanType, 0, 2, kNoNames, kTwoIntegers, nullptr, 0);
    RegisterFunction("BlockOnBoundary", &BlockOnBoundary, kBooleanType, 0, 2, kNoNames, kTwoIntegers, nullptr, 0);
    RegisterFunction("BlockIcon", &BlockIcon, kIntegerType, 0, 2, kNoNames, kTwoIntegers, nullptr, 0);
    // Here the counts are 1 + 2: the side number is required, and so it is the one that is named.
    RegisterFunction("NthBlockSideLength", &NthBlockSideLength, kRealType, 1, 2, kNumberName, kThreeIntegers,
                     nullptr, 0);
    RegisterFunction("IsOverriden", &IsOverriden, kBooleanType, 0, 1, kNoNames, kOneReference, nullptr, 0);
    // The compiled bodies are tied to the functions above by name, so both spellings have to stay
    // alike. The gradients, the aggregates and the block's state and icon have no such body here.
    SetRealFunctionAt("BlockArea", &BlockAreaAt);
    SetRealFunctionAt("BlockCenterX", &BlockCenterAt<false>);
    SetRealFunctionAt("BlockCenterY", &BlockCenterAt<true>);
    SetIntegerFunctionAt("BlockArea", &BlockAreaAt);
    SetIntegerFunctionAt("BlockCenterX", &BlockCenterAt<false>);
    SetIntegerFunctionAt("BlockCenterY", &BlockCenterAt<true>);
    SetIntegerFunctionAt("Column", &UserNumberAt<false>);
    SetIntegerFunctionAt("Row", &UserNumberAt<true>);
    SetIntegerFunctionAt("NthBlockSideLength", &NthBlockSideLengthAt);
}

AGridFunCx::~AGridFunCx() = default;

void AGridFunCx::CategoryName(std::string& out) { out = "Block"; }
