/*
 * Computes the expression functions of the "Grid" category and registers them with the expression
 * system. The constructor ties a name to a static callback, together with the result type,
 * argument names and argument types. A callback finds the layer through the function object, looks
 * up the grid anew on each call and leaves its answer in the result. Values of the grid go through
 * WithGrid and aggregates through OverBlocks, which differ in the special value they leave when
 * there is no grid or an error occurs. Condition and block expressions arrive unevaluated, since
 * they are computed in the context of one block at a time.
 */
#include "grid/AGridLayerFunCx.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "document/functions/ALayerParamHandler.h"
#include "document/layers/ALayer.h"
#include "expression/AEvaluateContext.h"
#include "expression/ExpressionValues.h"
#include "framework/base/ADataHandler.h"
#include "grid/AGraphicGrid.h"
#include "grid/AGridLayer.h"
#include "grid/GridFunctionSupport.h"
#include "document/functions/ObjectFunctionSupport.h"
#include "document/functions/QuietErrors.h"

using namespace expr;
using gridfunctions::GridOf;

namespace {

// The parameter list that the callbacks share, so that plain functions and template instances fit
// the same registration call. Several parameters may go unused, because a callback such as
// GridAngle needs neither arguments nor context.
#define VELMO_GRID_ARGS                                                                                 \
    [[maybe_unused]] const double *, [[maybe_unused]] GeneralValueList &arguments, ALWFunctionDesc &, \
        std::intptr_t, AStringMapFunCx &functions, [[maybe_unused]] AEvaluateContext &context, GeneralValue &result

// A value of the grid: "$NaN" without one or for an error inside.
template <class Body>
void WithGrid(AStringMapFunCx& functions, GeneralValue& result, Body body) {
    RunQuietly(
        result,
        [&] {
            // The lookup runs inside the guarded body, so an error raised by it ends in the same
            // handler as an error of the body.
            AGraphicGrid* grid = GridOf(functions.GetLayer());
            if (grid == nullptr) {
                SetNaN(result);
                return;
            }
            body(*grid);
        },
        [](GeneralValue& value) { SetNaN(value); });
}

// Rows follow the Y flag and columns the X flag. The layer is used without a null test, so call
// this only where a grid has already been found, as the WithGrid bodies below do.
bool Reversed(AStringMapFunCx& functions, bool rows) {
    const AGridLayer* layer = gridfunctions::GridLayerOf(functions.GetLayer());
    return (rows ? layer->IsReverseY() : layer->IsReverseX()) != 0;
}

// The line number of the call; none for a negative one, which names no
// line, or one that is not a number.
std::optional<std::int32_t> LineNumber(const GeneralValueList& arguments) {
    const std::optional<std::int32_t> n = gridfunctions::LineNumberOf(RealOf(arguments[0]));
    // Zero passes: the callers use the number as an index from 0, so 0 is the first line in the
    // user's direction.
    if (!n || *n < 0) return std::nullopt;
    return n;
}

// The position of line n of an axis along the grid's direction of that
// axis, in the world turned by the grid angle about the world origin.
template <bool kRow>
void NthLinePos(VELMO_GRID_ARGS) {
    WithGrid(functions, result, [&](AGraphicGrid& grid) {
        const std::int32_t lines = kRow ? grid.CountRowLines() : grid.CountColumnLines();
        const std::optional<std::int32_t> n = LineNumber(arguments);
        if (!n || lines < 1) {
            SetNaN(result);
            return;
        }
        // A number past the end means the last line: with 5 lines, 9 becomes 4. The clamp must
        // come before the reversal, which then gives 4 - 4 = 0; reversing 9 directly would give
        // the index -5.
        std::int32_t index = std::min(*n, lines - 1);
        if (Reversed(functions, kRow)) index = lines - 1 - index;
        const ARealRect extent = grid.GetExtent();
        const double a = grid.GetAngle();
        // Projects the extent's x and y onto the axis direction, which is (cos a, sin a) for
        // columns and (-sin a, cos a) for rows. At angle 0 this is plain extent.x or extent.y; at
        // a quarter turn the column start becomes extent.y and the row start -extent.x. The line's
        // own offset is added to it below.
        const double along = kRow ? extent.y * std::cos(a) - extent.x * std::sin(a)
                                  : extent.x * std::cos(a) + extent.y * std::sin(a);
        SetReal(result, along + (kRow ? grid.GetRowLine(index) : grid.GetColumnLine(index)));
    });
}

// The width of interval n of an axis in the user's numbering; "$NaN" for
// an axis of one line, which has none.
template <bool kRow>
void NthLineWidth(VELMO_GRID_ARGS) {
    WithGrid(functions, result, [&](AGraphicGrid& grid) {
        const std::int32_t lines = kRow ? grid.CountRowLines() : grid.CountColumnLines();
        const std::optional<std::int32_t> n = LineNumber(arguments);
        if (!n || lines < 2) {
            SetNaN(result);
            return;
        }
        auto line = [&](std::int32_t i) { return kRow ? grid.GetRowLine(i) : grid.GetColumnLine(i); };
        // There is one interval fewer than lines, so 5 lines allow the indices 0 to 3 and a larger
        // number means the last interval.
        const std::int32_t index = std::min(*n, lines - 2);
        if (Reversed(functions, kRow)) {
            const std::int32_t i = lines - 1 - index;
            SetReal(result, line(i) - line(i - 1));
        } else {
            SetReal(result, line(index + 1) - line(index));
        }
    });
}

// The angle is in radians, as NthLinePos passes the same value to std::cos and std::sin.
void GridAngle(VELMO_GRID_ARGS) {
    WithGrid(functions, result, [&](AGraphicGrid& grid) { SetReal(result, grid.GetAngle()); });
}

void NumColumns(VELMO_GRID_ARGS) {
    WithGrid(functions, result, [&](AGraphicGrid& grid) { SetInteger(result, grid.NumColumns()); });
}

void NumRows(VELMO_GRID_ARGS) {
    WithGrid(functions, result, [&](AGraphicGrid& grid) { SetInteger(result, grid.NumRows()); });
}

// Rows times columns, so inactive blocks count too.
void NumBlocks(VELMO_GRID_ARGS) {
    WithGrid(functions, result, [&](AGraphicGrid& grid) { SetInteger(result, grid.NumRows() * grid.NumColumns()); });
}

void TotalArea(VELMO_GRID_ARGS) {
    WithGrid(functions, result, [&](AGraphicGrid& grid) { SetReal(result, grid.GetArea()); });
}

void ActiveArea(VELMO_GRID_ARGS) {
    WithGrid(functions, result, [&](AGraphicGrid& grid) { SetReal(result, grid.GetActiveArea()); });
}

// Calls RunQuietly directly instead of WithGrid, because the parameters belong to the layer and
// can be counted before it has a grid.
void NumBlockParameters(VELMO_GRID_ARGS) {
    RunQuietly(
        result,
        [&] {
            SetInteger(result,
                       functions.GetLayer()->CountParameters(AGridLayerFunCx::kBlockAndLayerParameters));
        },
        [](GeneralValue& value) { SetNaN(value); });
}

// The expression at the block (column, row) of the user's numbering:
// "$N/A" without a grid or outside it, "$NaN" when the evaluation fails.
void CalcAtBlock(VELMO_GRID_ARGS) {
    // The lookup and the range test stay outside RunQuietly, which keeps "$N/A" for a block that
    // does not exist apart from "$NaN" for a failed evaluation.
    AGraphicGrid* grid = GridOf(functions.GetLayer());
    if (grid == nullptr) {
        SetNotAvailable(result);
        return;
    }
    const std::int32_t c = IntOf(arguments[0]);
    const std::int32_t r = IntOf(arguments[1]);
    // Tests the full 32-bit numbers before they are narrowed below: 65537 cut to 16 bits would
    // become 1 and pass for a real block.
    if (c < 1 || r < 1 || r > grid->NumRows() || c > grid->NumColumns()) {
        SetNotAvailable(result);
        return;
    }
    RunQuietly(
        result,
        [&] {
            auto column = static_cast<std::int16_t>(c);
            auto row = static_cast<std::int16_t>(r);
            // Changes both numbers in place from the user's numbering to the grid's own, which the
            // block key needs. The range test above holds for either numbering, as a reversal
            // stays within the same counts.
            gridfunctions::GridLayerOf(functions.GetLayer())->ApplyNumberingDirection(column, row);
            AEvaluateContext blockContext =
                gridfunctions::BlockContext(context, functions.GetLayer(), *grid, ABlockKey(column, row));
            // The third argument is registered as unevaluated, so it is computed here for the
            // first time, with the chosen block as its object.
            objectfunctions::EvaluateForObject(result, arguments[2], blockContext);
        },
        [](GeneralValue& value) { SetNaN(value); });
}

// Every block, active or not, column by column, each in the context of
// its own; a value that does not convert is left out.
objectfunctions::Moments Gather(AStringMapFunCx& functions, AGraphicGrid& grid, AEvaluateContext& context,
                                GeneralValueList& arguments, bool withValues) {
    const std::int32_t rows = grid.NumRows();
    ALayer* layer = functions.GetLayer();
    // Turns a running index from 0 into a block: with 4 rows, index 6 gives 6 / 4 + 1 = column 2
    // and 6 % 4 + 1 = row 3. The numbering direction is not applied, since the aggregates take in
    // the whole grid and do not report which block a value came from.
    auto bind = [&](std::int32_t i, AEvaluateContext& blockContext) {
        blockContext = gridfunctions::BlockContext(context, layer, grid, ABlockKey(i / rows + 1, i % rows + 1));
    };
    // Values are asked for by the aggregates that have a second argument, the expression;
    // CountBlocks has the condition alone and passes false.
    return objectfunctions::GatherMoments(grid.NumColumns() * rows, context, bind, arguments, withValues, false);
}

// Runs an aggregate over the grid; "$N/A" without one or for an error inside.
template <class Body>
void OverBlocks(AStringMapFunCx& functions, GeneralValue& result, Body body) {
    // A missing grid is answered here, before the guarded call, so the bodies can rely on the
    // reference they get.
    AGraphicGrid* grid = GridOf(functions.GetLayer());
    if (grid == nullptr) {
        SetNotAvailable(result);
        return;
    }
    RunQuietly(result, [&] { body(*grid); }, [](GeneralValue& value) { SetNotAvailable(value); });
}

void CountBlocks(VELMO_GRID_ARGS) {
    OverBlocks(functions, result, [&](AGraphicGrid& grid) {
        SetInteger(result, static_cast<std::int32_t>(Gather(functions, grid, context, arguments, false).Count()));
    });
}

void SumBlocks(VELMO_GRID_ARGS) {
    OverBlocks(functions, result,
               [&](AGraphicGrid& grid) { SetReal(result, Gather(functions, grid, context, arguments, true).Sum()); });
}

void AverageBlocks(VELMO_GRID_ARGS) {
    OverBlocks(functions, result, [&](AGraphicGrid& grid) {
        SetReal(result, Gather(functions, grid, context, arguments, true).Average());
    });
}

// The population standard deviation; rounding cannot make it negative.
void SDevBlocks(VELMO_GRID_ARGS) {
    OverBlocks(functions, result, [&](AGraphicGrid& grid) {
        SetReal(result, Gather(functions, grid, context, arguments, true).PopulationDeviation());
    });
}

#undef VELMO_GRID_ARGS

// The result type of CalcAtBlock: that of its expression (the third
// argument), a referenced parameter's own value type for a reference.
ADataHandler* ExpressionResult(std::int32_t, ParseNodeBlock& arguments) {
    // Works on the parse tree, before there are values. A missing or empty third argument gives no
    // handler, so the result type stays open.
    if (arguments.Count() < 3 || arguments.At(2) == nullptr) return nullptr;
    AParseNode* expression = arguments.At(2);
    ADataHandler* handler = expression->ResultHandler();
    // A parameter reference reports the reference type as its handler, so the type of the value
    // behind it is looked up separately; other expressions keep the handler they report.
    if (handler != nullptr && handler->GetTypeCode() == kLayerParamType) return HandlerFor(expression->ResultType());
    return handler;
}

// Name lists end with a null pointer and type lists with 0. The entries before the end match the
// argument count given at registration, so a change to one needs the same change in the other two.
const char* const kNoNames[] = {nullptr};
const char* const kNumberName[] = {"Number", nullptr};
const char* const kCalcNames[] = {"Cell_Row", "Cell_Col", "Cell_Expression", nullptr};
const char* const kConditionName[] = {"Condition", nullptr};
const char* const kAggregateNames[] = {"Condition", "Cell_Expression", nullptr};
const std::int32_t kOneReal[] = {kRealType, 0};
const std::int32_t kNoTypes[] = {0};
// The block's two numbers arrive as evaluated integers, while the expression is handed over
// unevaluated for CalcAtBlock to compute.
const std::int32_t kCalcTypes[] = {kIntegerType, kIntegerType, kUnevaluatedArgument, 0};
const std::int32_t kOneUnevaluated[] = {kUnevaluatedArgument, 0};
const std::int32_t kTwoUnevaluated[] = {kUnevaluatedArgument, kUnevaluatedArgument, 0};
// The extra word of CalcAtBlock's registration: it keeps the function out
// of the expression editor's list.
constexpr std::int32_t kHidden = 1;

}  // namespace

AGridLayerFunCx::AGridLayerFunCx(ALayer* layer) : AStringMapFunCx(layer) {
    SetFlagsMask(kKindMask);
    // One template serves both axes: false stands for columns and true for rows, here and for the
    // widths below.
    RegisterFunction("NthColumnPos", &NthLinePos<false>, kRealType, 1, 0, kNumberName, kOneReal, nullptr, 0);
    RegisterFunction("NthRowPos", &NthLinePos<true>, kRealType, 1, 0, kNumberName, kOneReal, nullptr, 0);
    RegisterFunction("NthColumnWidth", &NthLineWidth<false>, kRealType, 1, 0, kNumberName, kOneReal, nullptr, 0);
    RegisterFunction("NthRowHeight", &NthLineWidth<true>, kRealType, 1, 0, kNumberName, kOneReal, nullptr, 0);
    RegisterFunction("GridAngle", &GridAngle, kRealType, 0, 0, kNoNames, kNoTypes, nullptr, 0);
    RegisterFunction("NumColumns", &NumColumns, kIntegerType, 0, 0, kNoNames, kNoTypes, nullptr, 0);
    RegisterFunction("NumRows", &NumRows, kIntegerType, 0, 0, kNoNames, kNoTypes, nullptr, 0);
    RegisterFunction("NumBlocks", &NumBlocks, kIntegerType, 0, 0, kNoNames, kNoTypes, nullptr, 0);
    RegisterFunction("TotalArea", &TotalArea, kRealType, 0, 0, kNoNames, kNoTypes, nullptr, 0);
    RegisterFunction("ActiveArea", &ActiveArea, kRealType, 0, 0, kNoNames, kNoTypes, nullptr, 0);
    RegisterFunction("NumBlockParameters", &NumBlockParameters, kIntegerType, 0, 0, kNoNames, kNoTypes, nullptr, 0);
    // The result is registered as real, but ExpressionResult goes with it because the actual type
    // depends on the expression in the call.
    RegisterFunction("CalcAtBlock", &CalcAtBlock, kRealType, 3, 0, kCalcNames, kCalcTypes, &ExpressionResult,
                     kHidden);
    RegisterFunction("CountBlocks", &CountBlocks, kIntegerType, 1, 0, kConditionName, kOneUnevaluated, nullptr, 0);
    RegisterFunction("SDevBlocks", &SDevBlocks, kRealType, 2, 0, kAggregateNames, kTwoUnevaluated, nullptr, 0);
    RegisterFunction("AverageBlocks", &AverageBlocks, kRealType, 2, 0, kAggregateNames, kTwoUnevaluated, nullptr,
                     0);
    RegisterFunction("SumBlocks", &SumBlocks, kRealType, 2, 0, kAggregateNames, kTwoUnevaluated, nullptr, 0);
}

AGridLayerFunCx::~AGridLayerFunCx() = default;

void AGridLayerFunCx::CategoryName(std::string& out) { out = "Grid"; }

std::int32_t AGridLayerFunCx::ArgumentFlags(const std::string& name) {
    const std::string upper = UpperCasedName(name);
    // Compares upper-cased names, so the case in which a call is written does not matter. A new
    // function with a block expression must be added to this list as well as to the constructor;
    // otherwise it gets 0 here and not the block and layer parameters.
    const bool aggregate = upper == "COUNTBLOCKS" || upper == "SDEVBLOCKS" || upper == "AVERAGEBLOCKS" ||
                           upper == "SUMBLOCKS" || upper == "CALCATBLOCK";
    return aggregate ? kBlockAndLayerParameters : 0;
}
