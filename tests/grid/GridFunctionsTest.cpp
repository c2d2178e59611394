// The "Block" and "Grid" functions of a grid layer of a new project.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "document/layers/ALayerManager.h"
#include "expression/AEvaluateContext.h"
#include "expression/AExpression.h"
#include "expression/AProgram.h"
#include "expression/ExpressionValues.h"
#include "framework/ProgramEntry.h"
#include "framework/base/ADataHandlerManager.h"
#include "grid/AGraphicGrid.h"
#include "grid/AGridFunCx.h"
#include "grid/AGridLayer.h"
#include "grid/AGridLayerFunCx.h"
#include "tests/grid/GridInProjectFixture.h"
#include "tests/grid/GridTestSupport.h"
#include "tests/support/CompiledCallOutcomes.h"

namespace {

class GridFunctionsTest : public gridtest::GridInProjectTest {
protected:
    // This is the formula of K. It is linear in both coordinates, so results can be worked out by
    // hand: its gradients are 2 and 1, and at the centre (7, 7) it gives 2 * 7 + 7 = 21.
    GridFunctionsTest() : GridInProjectTest("BlockCenterX() * 2 + BlockCenterY()") {}

    // The lists hold line positions measured from the origin, one more than there are blocks: {0,
    // 2, 5, 9} makes three columns 2, 3 and 4 wide. The layer receives the grid, and the returned
    // pointer is only borrowed from it.
    AGraphicGrid* Give(const std::vector<double>& columns, const std::vector<double>& rows, ARealPoint origin = {}) {
        layer->SetGraphicGrid(gridtest::MakeGrid(columns, rows, 0, origin, layer).release());
        return layer->GetGraphicGrid();
    }

    // The formula evaluated in the layer at the block (column, row) of the
    // internal numbering, at its centre; (0, 0) evaluates at no block.
    GeneralValue Eval(const std::string& text, std::int32_t column = 0, std::int32_t row = 0) {
        AExpression expression(layer, nullptr);
        expression.SetText(text);
        std::string message;
        // A fatal assertion cannot be used in a function that returns a value, so a formula that
        // does not validate is reported here and evaluation still goes on.
        EXPECT_NE(expression.Validate(message, 0x7fff, 1), 0) << text << ": " << message;
        AEvaluateContext context(0.0, 0.0, 0);
        context.SetLayer(layer);
        context.fKey0 = 0;
        // With fKey0 at 0 the word in fKey1 names a block. The word is built from internal
        // numbers, so reversing the layer's numbering does not change which block is evaluated.
        context.fKey1 = ABlockIdentifier(column, row).Word();
        // Without a grid the context keeps its position (0, 0) and nothing is linked, which is how
        // the tests for a layer without a grid reach the functions.
        if (AGraphicGrid* grid = layer->GetGraphicGrid()) {
            grid->LinkValues(context);
            if (column > 0) {
                const ARealPoint centre = grid->GetBlockCentre(ABlockKey(column, row));
                context.fX = centre.x;
                context.fY = centre.y;
            }
        }
        GeneralValue out;
        expression.Evaluate(context, out);
        return out;
    }

    // Turns a result into text so that numbers and special values fit in one table. Special values
    // come out as "$NaN" or "$N/A", and anything that is not real is read as an integer, so a
    // yes-or-no answer shows as 1 or 0. Fifteen digits hide rounding noise in the last places of a
    // double while still showing any 32-bit integer in full.
    std::string Shown(const std::string& text, std::int32_t column = 0, std::int32_t row = 0) {
        const GeneralValue value = Eval(text, column, row);
        if (value.IsSpecial()) return expr::SpecialText(value);
        const double x = value.Type() == valuetype::kReal ? value.RealValue() : value.IntegerValue();
        std::ostringstream out;
        out.precision(15);
        out << x;
        return out.str();
    }
};

TEST_F(GridFunctionsTest, TheLayerRegistersBothGroupsWithTheirKindsAndNames) {
    // The positions matter: "Grid" is expected at index 0 and "Block" at index 1, and the shortcut
    // test at the end fetches the block functions by that index without a checked cast.
    auto* grid = dynamic_cast<AGridLayerFunCx*>(layer->FunctionContextAt(0));
    auto* block = dynamic_cast<AGridFunCx*>(layer->FunctionContextAt(1));
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(grid->FlagsMask(), 146);
    EXPECT_EQ(block->FlagsMask(), 128);
    std::string name;
    grid->CategoryName(name);
    EXPECT_EQ(name, "Grid");
    block->CategoryName(name);
    EXPECT_EQ(name, "Block");
    // The all-lower-case entry shows that names are found without regard to case; the table below
    // looks the same function up as "SDevBlocks".
    for (const char* aggregate : {"CountBlocks", "sdevblocks", "AverageBlocks", "SumBlocks", "CalcAtBlock"}) {
        EXPECT_EQ(grid->ArgumentFlags(aggregate), 144) << aggregate;
    }
    EXPECT_EQ(grid->ArgumentFlags("NumRows"), 0);
    const struct {
        AStringMapFunCx* functions;
        const char* name;
        std::int32_t result, required, optional;
    } table[] = {
        {block, "EffectiveValue", 48, 1, 0},      {block, "CountObjectsInBlock", 32, 1, 4},
        {block, "SDevObjectsInBlock", 48, 1, 4},  {block, "BlockGradX", 48, 1, 0},
        {block, "BlockGradY", 48, 1, 0},          {block, "BlockArea", 48, 0, 2},
        {block, "Column", 32, 0, 2},              {block, "Row", 32, 0, 2},
        {block, "BlockCenterX", 48, 0, 2},        {block, "BlockIsActive", 16, 0, 2},
        {block, "BlockOnBoundary", 16, 0, 2},     {block, "BlockIcon", 32, 0, 2},
        {block, "NthBlockSideLength", 48, 1, 2},  {block, "IsOverriden", 16, 0, 1},
        {grid, "NthColumnPos", 48, 1, 0},         {grid, "NthRowHeight", 48, 1, 0},
        {grid, "GridAngle", 48, 0, 0},            {grid, "NumBlocks", 32, 0, 0},
        {grid, "NumBlockParameters", 32, 0, 0},   {grid, "CalcAtBlock", 48, 3, 0},
        {grid, "CountBlocks", 32, 1, 0},          {grid, "SDevBlocks", 48, 2, 0},
    };
    for (const auto& row : table) {
        ALWFunctionDesc* entry = row.functions->FunctionNamed(row.name);
        // Fatal, since the lines after it read through the pointer.
        ASSERT_NE(entry, nullptr) << row.name;
        EXPECT_EQ(entry->ResultType(), row.result) << row.name;
        EXPECT_EQ(entry->RequiredCount(), row.required) << row.name;
        EXPECT_EQ(entry->OptionalCount(), row.optional) << row.name;
    }
    // Hidden does not mean unusable: CalcAtBlock still validates and evaluates in formulas, as the
    // later tests do with it.
    EXPECT_EQ(grid->FunctionNamed("CalcAtBlock")->IsHidden(), 1);
}

TEST_F(GridFunctionsTest, AtNoBlockTheBlockFunctionsAnswerNaNButTheIntegralAndGradients) {
    Give({0, 5, 10, 15}, {0, 10, 20});
    // Each formula is tried twice: at the key (0, 0), and at column 4 of a grid that has three
    // columns.
    for (const char* text : {"BlockArea()", "Column()", "Row()", "BlockCenterX()", "BlockCenterY()",
                             "BlockIsActive()", "BlockOnBoundary()", "BlockIcon()", "NthBlockSideLength(1)",
                             "IsOverriden()", "IsOverriden(K)", "CountObjectsInBlock(K)", "SumObjectsInBlock(K)"}) {
        EXPECT_EQ(Shown(text), "$NaN") << text;
        // A block past the grid is no block either.
        EXPECT_EQ(Shown(text, 4, 1), "$NaN") << text;
    }
    // These three do not follow the rule above. Code that looks only for $NaN would take the 0 for
    // a real value and miss the $N/A of the gradients.
    EXPECT_EQ(Shown("EffectiveValue(K)"), "0");
    EXPECT_EQ(Shown("BlockGradX(1)"), "$N/A");
    EXPECT_EQ(Shown("BlockGradY(1)"), "$N/A");
}

// No grid is given here, and the answers fall into three kinds: 0 for the values gathered over a
// block, $NaN for geometry and line queries, and $N/A for gradients and the functions that
// evaluate over blocks. CountObjectsInBlock(K) thus gives 0 without a grid, but $NaN at no block
// of an existing one.
TEST_F(GridFunctionsTest, WithoutAGridTheAggregatesAnswerZero) {
    for (const char* text : {"CountObjectsInBlock(K)", "AverageObjectsInBlock(K)", "EffectiveValue(K)"}) {
        EXPECT_EQ(Shown(text, 1, 1), "0") << text;
    }
    EXPECT_EQ(Shown("BlockArea()", 1, 1), "$NaN");
    EXPECT_EQ(Shown("BlockGradX(1)", 1, 1), "$N/A");
    EXPECT_EQ(Shown("NumRows()"), "$NaN");
    EXPECT_EQ(Shown("NthColumnPos(0)"), "$NaN");
    EXPECT_EQ(Shown("CountBlocks(1)"), "$N/A");
    EXPECT_EQ(Shown("CalcAtBlock(1, 1, 2)"), "$N/A");
    // Needs no grid.
    EXPECT_EQ(Shown("NumBlockParameters()"), "1");
}

TEST_F(GridFunctionsTest, GeometryNumberingAndStateOfTheCurrentBlock) {
    // With the origin at (1, 1), block (2, 1) is 3 wide and 4 high, so its area is 12 and its
    // centre x is 1 + 3.5 = 4.5. Row 2 runs from 4 to 10, which puts its centre y at 1 + 7 = 8.
    AGraphicGrid* grid = Give({0, 2, 5, 9}, {0, 4, 10}, {1, 1});
    grid->DeactivateBlock({2, 1});
    grid->SetBlockIcon({3, 2}, 4);
    const struct {
        const char* text;
        std::int32_t column, row;
        const char* value;
    } cases[] = {
        {"BlockArea()", 2, 1, "12"},
        // The arguments are taken and not used.
        {"BlockArea(3, 4)", 2, 1, "12"},
        {"BlockCenterX()", 2, 1, "4.5"},
        {"BlockCenterY()", 2, 2, "8"},
        {"Column()", 3, 2, "3"},
        {"Row()", 3, 2, "2"},
        {"BlockIsActive()", 2, 1, "0"},
        {"BlockIsActive()", 1, 1, "1"},
        {"BlockIcon()", 3, 2, "4"},
        {"BlockIcon()", 1, 2, "0"},
        {"NthBlockSideLength(1)", 2, 1, "3"},
        {"NthBlockSideLength(2)", 2, 1, "4"},
        {"NthBlockSideLength(6)", 2, 1, "4"},
        {"NthBlockSideLength(0)", 2, 2, "6"},
        {"NthBlockSideLength(9, 8, 3)", 2, 2, "3"},
        {"NthBlockSideLength(-1)", 2, 2, "3"},
    };
    // The side lengths depend only on whether the number is odd or even: odd sides give the width,
    // even ones the height. So 1, 9 and -1 give 3, while 2 and 6 give 4 in row 1 and 0 gives 6 in
    // row 2. Zero and negative numbers are accepted as well.
    for (const auto& c : cases) EXPECT_EQ(Shown(c.text, c.column, c.row), c.value) << c.text;
}

TEST_F(GridFunctionsTest, ColumnAndRowFollowTheUsersNumbering) {
    Give({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {0, 1, 2});
    layer->SetReverseX(1);
    // The user's number is the column count plus 1 less the internal one: 10 + 1 - 1 = 10. Rows
    // keep their numbers until their own flag is set, as the next checks show.
    EXPECT_EQ(Shown("Column()", 1, 1), "10");
    EXPECT_EQ(Shown("Column()", 10, 1), "1");
    EXPECT_EQ(Shown("Row()", 1, 1), "1");
    layer->SetReverseY(1);
    EXPECT_EQ(Shown("Row()", 1, 1), "2");
}

TEST_F(GridFunctionsTest, GradientsAreOneSidedAtTheEndsAndCentralBetween) {
    // Column centres 1, 3.5 and 7; row centres 2 and 7.
    Give({0, 2, 5, 9}, {0, 4, 10});
    // The x² cases tell the difference quotients apart. The centres give 1, 12.25 and 49, so
    // column 1 has 11.25 / 2.5 = 4.5 and column 3 has 36.75 / 3.5 = 10.5. Column 2 has 48 / 6 = 8:
    // the quotient spans both neighbours without weighting for their unequal distances, although
    // the slope of x² at 3.5 is 7.
    const struct {
        const char* text;
        std::int32_t column, row;
        const char* value;
    } cases[] = {
        // Exact on a linear field, wherever the block lies.
        {"BlockGradX(BlockCenterX() * 2 + BlockCenterY())", 1, 1, "2"},
        {"BlockGradX(K)", 2, 2, "2"},
        {"BlockGradX(K)", 3, 1, "2"},
        {"BlockGradY(K)", 1, 1, "1"},
        {"BlockGradY(K)", 2, 2, "1"},
        // x²: one-sided to column 2, central over columns 1 and 3.
        {"BlockGradX(BlockCenterX() * BlockCenterX())", 1, 1, "4.5"},
        {"BlockGradX(BlockCenterX() * BlockCenterX())", 2, 1, "8"},
        {"BlockGradX(BlockCenterX() * BlockCenterX())", 3, 1, "10.5"},
        // An expression that gives no number.
        {"BlockGradX(1 / 0)", 2, 1, "$N/A"},
    };
    for (const auto& c : cases) EXPECT_EQ(Shown(c.text, c.column, c.row), c.value) << c.text;
    // One column has no neighbour across.
    Give({0, 3}, {0, 4, 10});
    EXPECT_EQ(Shown("BlockGradX(K)", 1, 1), "$N/A");
    // The two directions are independent: the two rows still give a gradient along y where the
    // single column gives none along x.
    EXPECT_EQ(Shown("BlockGradY(K)", 1, 1), "1");
}

TEST_F(GridFunctionsTest, IsOverridenLooksAtTheBlocksOwnValues) {
    AGraphicGrid* grid = Give({0, 5, 10}, {0, 10});
    EXPECT_EQ(Shown("IsOverriden()", 2, 1), "0");
    EXPECT_EQ(Shown("IsOverriden(K)", 2, 1), "0");
    // Only column 2 gets a value of its own. Without an argument the function answers for
    // whichever parameter is overridden there; with K it asks about that one alone, and column 1
    // still says 0.
    grid->GetValues().SetCellValue(K(), {2, 1}, GeneralValue::Real(3));
    EXPECT_EQ(Shown("IsOverriden()", 2, 1), "1");
    EXPECT_EQ(Shown("IsOverriden(K)", 2, 1), "1");
    EXPECT_EQ(Shown("IsOverriden(K)", 1, 1), "0");
    // A name that exists in the document but is no block parameter of this layer gives $NaN rather
    // than 0.
    document->GetLayerManager()->AddLayer("Other", "Information", nullptr);
    EXPECT_EQ(Shown("IsOverriden(Other)", 2, 1), "$NaN");
}

TEST_F(GridFunctionsTest, LinePositionsAndWidthsInTheUsersNumbering) {
    AGraphicGrid* grid = Give({0, 2, 5, 9}, {0, 4, 10}, {1.5, -2});
    const struct {
        const char* text;
        const char* value;
    } forward[] = {
        {"NthColumnPos(0)", "1.5"},   {"NthColumnPos(2.7)", "6.5"}, {"NthColumnPos(99)", "10.5"},
        {"NthRowPos(1)", "2"},        {"NthColumnWidth(0)", "2"},   {"NthColumnWidth(99)", "4"},
        {"NthRowHeight(1)", "6"},     {"NthColumnPos(-1)", "$NaN"}, {"NthRowHeight(-3)", "$NaN"},
        {"NumColumns()", "3"},        {"NumRows()", "2"},           {"NumBlocks()", "6"},
        {"TotalArea()", "90"},        {"GridAngle()", "0"},
    };
    for (const auto& c : forward) EXPECT_EQ(Shown(c.text), c.value) << c.text;
    layer->SetReverseX(1);
    layer->SetReverseY(1);
    EXPECT_EQ(Shown("NthColumnPos(0)"), "10.5");
    EXPECT_EQ(Shown("NthColumnWidth(0)"), "4");
    EXPECT_EQ(Shown("NthColumnWidth(2)"), "2");
    EXPECT_EQ(Shown("NthRowHeight(0)"), "6");
    // The numbering goes back to normal so that the next checks show the effect of the angle
    // alone.
    layer->SetReverseX(0);
    layer->SetReverseY(0);
    // Positions are measured along the grid's own turned axes. After a quarter turn the origin
    // (1.5, -2) lies at -2 along the columns' axis and at -1.5 along the rows' axis, which gives
    // -1.5 + 4 = 2.5 and -2 + 2 = 0.
    ASSERT_TRUE(grid->SetAngle(std::numbers::pi / 2));
    EXPECT_EQ(Shown("NthRowPos(1)"), "2.5");  // -x0 + 4
    EXPECT_EQ(Shown("NthColumnPos(1)"), "0");  // y0 + 2
}

TEST_F(GridFunctionsTest, BlockAggregatesAndCalcAtBlock) {
    AGraphicGrid* grid = Give({0, 2, 5, 9}, {0, 4, 10});
    // Takes 8 off the total area of 90, hence the 82 below. CountBlocks(1) still finds 6, so
    // inactive blocks take part unless the condition leaves them out.
    grid->DeactivateBlock({1, 1});
    const struct {
        const char* text;
        const char* value;
    } cases[] = {
        {"CountBlocks(1)", "6"},
        {"CountBlocks(BlockIsActive())", "5"},
        {"SumBlocks(BlockIsActive(), BlockArea())", "82"},
        {"ActiveArea()", "82"},
        {"AverageBlocks(Column() = 3, K)", "18.5"},
        {"AverageBlocks(0, K)", "0"},
        {"SumBlocks(0, K)", "0"},
        {"SDevBlocks(1, 0.1)", "0"},
        {"SDevBlocks(Row() = 1, Column())", "0.816496580927726"},
        {"CalcAtBlock(3, 2, K)", "21"},
        {"CalcAtBlock(3, 2, Row() * 10 + Column())", "23"},
        {"CalcAtBlock(0, 1, K)", "$N/A"},
        {"CalcAtBlock(4, 1, K)", "$N/A"},
        {"CalcAtBlock(1, 3, K)", "$N/A"},
        {"CalcAtBlock(1, 1, 1 / 0)", "$NaN"},
    };
    // Column 3 has K = 16 and 21, so the average is 18.5. The deviation of 1, 2 and 3 is the
    // square root of 2/3, dividing by the count and not by one less. Equal values of 0.1 must give
    // exactly 0, with no rounding residue. When the condition picks no block, sum and average are
    // 0. CalcAtBlock takes the column before the row. It answers $N/A for a block outside the grid
    // but $NaN when the formula itself fails.
    for (const auto& c : cases) EXPECT_EQ(Shown(c.text), c.value) << c.text;
    layer->SetReverseX(1);
    // CalcAtBlock's arguments are in the user's numbering: column 1 is now the internal column 3,
    // whose centre is 7.
    EXPECT_EQ(Shown("CalcAtBlock(1, 2, BlockCenterX())"), "7");
}

// Block formulas give, through the real shortcuts of the block functions,
// exactly what the whole calls give: without a grid, at every block, past
// the grid, at no block and at a node's key, quiet or not, for divisions by
// zero and domain errors.
TEST_F(GridFunctionsTest, TheRealShortcutsGiveWhatTheWholeCallsGive) {
    auto* blockFunctions = static_cast<AGridFunCx*>(layer->FunctionContextAt(1));
    for (const char* name : {"BlockArea", "BlockCenterX", "BlockCenterY"}) {
        EXPECT_EQ(blockFunctions->HasRealCall(blockFunctions->FunctionNamed(name)), AFunctionContext::kRealCallAt)
            << name;
    }
    // The gradient has no real shortcut, so the formula below that uses it mixes both kinds of
    // call.
    EXPECT_EQ(blockFunctions->HasRealCall(blockFunctions->FunctionNamed("BlockGradX")), 0);
    testsupport::Unhurried<AGridFunCx> slowBlocks(layer);
    // The constants are chosen to hit errors on the grid given below. Column 1 has its centre at
    // 2, so the division is by zero. Row 1 has its centre at 3, so the root is taken of -1. Block
    // (1, 1) has the area 8, so the logarithm is taken of 0.
    const char* const formulas[] = {
        "BlockArea()",
        "BlockCenterX() * 2 - BlockCenterY() + X()",
        "1 / (BlockCenterX() - 2)",
        "Sqrt(BlockCenterY() - 4) + BlockArea(3, 4)",
        "Log(BlockArea() - 8) * BlockCenterY(9, 9)",
        "BlockCenterX() + Column() * Row()",
        "NthBlockSideLength(5) / BlockArea() + BlockGradX(BlockCenterY())",
        "K * BlockArea() + EffectiveValue(K)",
    };
    // Calls taking or giving integers; `fast`: the program starts on the
    // numbers alone.
    const struct {
        // Several of these press on the integer limits. Column() * 2147483647 passes the 32-bit
        // range from column 2 on, and the lowest 32-bit integer is written as -2147483647 - 1
        // because 2147483648 alone does not fit. Column() - 2 is zero in the middle column, with
        // either numbering.
        const char* text;
        bool fast;
    } integerFormulas[] = {
        {"Column() + Row()", true},
        {"Column() * 2147483647 + Row() * 65536", true},
        {"Row(1, 2) - Column(7) / 2", true},
        {"NthBlockSideLength(1) + NthBlockSideLength(6) * NthBlockSideLength(-1)", true},
        {"NthBlockSideLength(2147483647) - NthBlockSideLength(-2147483647 - 1)", true},
        {"BlockCenterY(Row() * 0, 2) + Column() * NthBlockSideLength(X())", true},
        {"BlockArea(Column(), Row()) / BlockCenterX(1, 1)", true},
        {"1 / (Column() - 2) + BlockArea(0)", true},
    };
    // Without a grid, with one, and with one numbered from the other ends.
    for (int withGrid : {0, 1, 2}) {
        if (withGrid == 1) Give({0, 2, 5, 9}, {0, 4, 10}, {1, 1});
        // Keeps the grid given in the pass before and only changes its numbering, so the order of
        // the passes matters.
        if (withGrid == 2) layer->SetGridFlags(1, 1, 0);
        AGraphicGrid* grid = layer->GetGraphicGrid();
        std::vector<AEvaluateContext> contexts;
        // Four blocks of the 3 by 2 grid, then one past its last column and one that means no
        // block.
        const std::pair<std::int32_t, std::int32_t> blocks[] = {{1, 1}, {2, 1}, {3, 2}, {1, 2}, {4, 1}, {0, 0}};
        for (std::int32_t quiet : {0, 1}) {
            for (const auto& [column, row] : blocks) {
                AEvaluateContext context(0.5, 0.5, quiet);
                context.SetLayer(layer);
                context.fKey0 = 0;
                context.fKey1 = ABlockIdentifier(column, row).Word();
                if (grid != nullptr) {
                    grid->LinkValues(context);
                    // Only a column inside the grid has its centre looked up; the other contexts
                    // stay at (0.5, 0.5).
                    if (column > 0 && column <= grid->NumColumns()) {
                        const ARealPoint centre = grid->GetBlockCentre(ABlockKey(column, row));
                        context.fX = centre.x;
                        context.fY = centre.y;
                    }
                }
                contexts.push_back(context);
            }
            // A node's key names no block.
            AEvaluateContext node = contexts.back();
            node.fKey0 = 1;
            node.fKey1 = 5;
            contexts.push_back(node);
        }
        auto check = [&](const char* text, bool wantFast) {
            std::string message;
            AExpression fast(layer, nullptr);
            fast.SetText(text);
            ASSERT_NE(fast.Validate(message, 0x7fff, 1), 0) << text << ": " << message;
            // The slow block functions stand in for the real ones only while the second expression
            // is validated, which ties it to them. The first was validated before the exchange and
            // keeps the shortcuts.
            testsupport::ReplaceFunctionContext(*layer, blockFunctions, &slowBlocks);
            AExpression slow(layer, nullptr);
            slow.SetText(text);
            const int valid = slow.Validate(message, 0x7fff, 1);
            // Put back before the result of the validation is asserted. A failed ASSERT leaves the
            // lambda at once, and the layer would then go on using slowBlocks, a local of this
            // test.
            testsupport::ReplaceFunctionContext(*layer, &slowBlocks, blockFunctions);
            ASSERT_NE(valid, 0) << text << ": " << message;
            testsupport::ExpectSameOutcomes(fast, slow, contexts,
                                            std::string(text) + (withGrid != 0 ? " with a grid " : " without a grid ") +
                                                std::to_string(withGrid));
            // False makes no demand: such a formula may run fast or not, and only its results are
            // compared.
            if (wantFast) {
                EXPECT_TRUE(fast.Tree()->Program().RunsFast()) << text;
            }
        };
        for (const char* text : formulas) check(text, false);
        for (const auto& formula : integerFormulas) check(formula.text, formula.fast);
    }
}

}  // namespace
