// The grid layer's answers over every block: parameter extremes, the colour
// range, and the contouring topology with its node values.
#include "grid/AGridLayer.h"

#include "framework/base/ADataHandler.h"
#include "geometry/XTopologyHandler.h"
#include "tests/grid/GridProjectFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using gridtest::GridProjectTest;

// Checks a grid layer's numeric answers against values worked out by hand on small grids. Each
// test builds a grid from its column and row lines, gives parameters formulas, overrides single
// blocks and then queries the layer, so an expected number is either the formula at a block centre
// or an override. Special makes the marked values that stand in for blocks without a usable
// number. The queries are also made without a grid or a valid block, to fix what the layer then
// answers.
GeneralValue Special(std::int32_t mark) {
    GeneralValue value = GeneralValue::Real(0.0);
    value.SetSpecial(mark);
    return value;
}

TEST_F(GridProjectTest, ExtremesSkipSpecialBlocksAndAnswerZeroWhenNoneIsValid) {
    GeneralValue low;
    AddParameter("Head", "X()");
    const std::int32_t head = IndexOf("Head");
    layer->GetParameterMinimum(low, head);
    EXPECT_EQ(low.TypeCode(), 50) << "no grid: a real not available";
    EXPECT_EQ(ADataHandler::SpecialValueText(low), "$N/A");

    // Block centres at x = 5, 15, 25 in two rows.
    Give({0, 10, 20, 30}, {0, 10, 20});
    // Overrides are kept per expression, so the expression rather than the parameter index is what
    // ClearTable and Override take below.
    AExpression* expression = layer->GetParameterExpression(ALayer::kAllParameters, head);
    GeneralValue high;
    layer->GetParameterMinimum(low, head);
    layer->GetParameterMaximum(high, head);
    EXPECT_EQ(low.TypeCode(), 48);
    EXPECT_EQ(low.RealValue(), 5.0);
    EXPECT_EQ(high.RealValue(), 25.0);

    // Keys are {column, row}, counted from 1. X() is the same in both rows, so masking (1, 1)
    // alone leaves 5 as the minimum through (1, 2); only masking the whole first column raises it
    // to 15.
    const struct {
        const char* name;
        std::vector<ABlockKey> special;
        double minimum;
        double maximum;
    } cases[] = {
        {"the first column is $NaN", {{1, 1}, {1, 2}}, 15.0, 25.0},
        {"one block of the first column", {{1, 1}}, 5.0, 25.0},
        {"the last column", {{3, 1}, {3, 2}}, 5.0, 15.0},
        {"every block", {{1, 1}, {1, 2}, {2, 1}, {2, 2}, {3, 1}, {3, 2}}, 0.0, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the overrides of the previous case. Without this, (1, 2) would still be special in
        // the second case and the minimum would be 15 instead of 5.
        layer->GetGraphicGrid()->GetValues().ClearTable(expression);
        for (const ABlockKey block : c.special) Override(expression, block, Special(valuetype::kNaN));
        layer->GetParameterMinimum(low, head);
        layer->GetParameterMaximum(high, head);
        // With every block special the answer is still a valid real, type code 48 and value 0,
        // unlike the code 50 given when there is no grid.
        EXPECT_EQ(low.TypeCode(), 48);
        EXPECT_EQ(high.TypeCode(), 48);
        EXPECT_EQ(low.RealValue(), c.minimum);
        EXPECT_EQ(high.RealValue(), c.maximum);
    }
}

TEST_F(GridProjectTest, OnTiesTheLaterBlockInColumnOrderGivesTheExtreme) {
    // 0 and -0 compare equal: the sign tells which block gave the answer.
    // Blocks in column order: (1, 1), (1, 2), (2, 1), (2, 2).
    Give({0, 10, 20}, {0, 10, 20});
    AExpression* expression = AddParameter("Level", "7");
    const std::int32_t level = IndexOf("Level");
    for (const char* formula : {"7", "-7"}) {
        expression->SetText(formula);
        // With "7" the two zeros lie below the other blocks and tie for the minimum; with "-7"
        // they lie above them and tie for the maximum.
        const bool minimum = formula[0] == '7';
        for (const bool negativeLater : {true, false}) {
            SCOPED_TRACE(std::string(formula) + (negativeLater ? ", -0 later" : ", -0 first"));
            // Both blocks are written again in each pass, so no sign from the pass before can
            // decide the result.
            Override(expression, {1, 1}, GeneralValue::Real(negativeLater ? 0.0 : -0.0));
            Override(expression, {2, 1}, GeneralValue::Real(negativeLater ? -0.0 : 0.0));
            GeneralValue extreme;
            if (minimum) {
                layer->GetParameterMinimum(extreme, level);
            } else {
                layer->GetParameterMaximum(extreme, level);
            }
            // This holds for either zero; only the sign bit below tells the blocks apart.
            EXPECT_EQ(extreme.RealValue(), 0.0);
            EXPECT_EQ(std::signbit(extreme.RealValue()), negativeLater);
        }
    }
}

TEST_F(GridProjectTest, TheColourRangeIsThatOfTheColouringParameterElse0To100) {
    // Starting at -1 shows that the call itself writes 0 and 100 when it has no range to report.
    double minimum = -1.0;
    double maximum = -1.0;
    layer->GetAutoRange(minimum, maximum);
    EXPECT_EQ(minimum, 0.0);
    EXPECT_EQ(maximum, 100.0);
    Give({0, 10, 20, 30}, {0, 10, 20});
    AExpression* expression = AddParameter("Head", "X() + Y()");
    minimum = maximum = -1.0;
    layer->GetAutoRange(minimum, maximum);
    EXPECT_EQ(minimum, 0.0) << "no colouring parameter";
    EXPECT_EQ(maximum, 100.0);
    layer->SetColoringParameter("Head");
    layer->GetAutoRange(minimum, maximum);
    // Centres are x = 5, 15, 25 and y = 5, 15, so the sums run from 5 + 5 = 10 to 25 + 15 = 40.
    EXPECT_EQ(minimum, 10.0);
    EXPECT_EQ(maximum, 40.0);
    // Block (3, 2) held the maximum of 40. Its override becomes the minimum, and the largest sum
    // left is 30, from 15 + 15 and 25 + 5.
    Override(expression, {3, 2}, GeneralValue::Real(-3.0));
    layer->GetAutoRange(minimum, maximum);
    EXPECT_EQ(minimum, -3.0);
    EXPECT_EQ(maximum, 30.0);
    for (std::int32_t c = 1; c <= 3; ++c) {
        for (std::int32_t r = 1; r <= 2; ++r) Override(expression, {c, r}, Special(valuetype::kNA));
    }
    layer->GetAutoRange(minimum, maximum);
    EXPECT_EQ(minimum, 0.0) << "no valid block";
    EXPECT_EQ(maximum, 100.0);
}

TEST_F(GridProjectTest, TheTopologyJoinsTheBlockCentresRowByRow) {
    ARealBlock xs;
    ARealBlock ys;
    // A leftover entry, so that the count of 0 below proves the build empties the list it is
    // given.
    xs.InsertAt(9.0, -1);
    layer->BuildTopology(xs, ys, nullptr);
    EXPECT_EQ(xs.Count(), 0) << "no grid: empty";
    XTopologyHandler* topology = layer->GetTopologyHandler();
    ASSERT_NE(topology, nullptr);
    EXPECT_EQ(topology->VertexCount(), 0);

    // All three centres lie at y = 2. Triangles need two neighbouring rows, so there are nodes but
    // no triangles.
    Give({0, 10, 20, 30}, {0, 4});
    layer->BuildTopology(xs, ys, nullptr);
    EXPECT_EQ(topology->VertexCount(), 3) << "one row";
    EXPECT_EQ(topology->TriangleCount(), 0);

    // The third argument is the origin: the centres 5, 15 and 2, 6 become 105, 115 and 202, 206.
    Give({0, 10, 20}, {0, 4, 8}, {100.0, 200.0});
    layer->BuildTopology(xs, ys, nullptr);
    ASSERT_EQ(topology->VertexCount(), 4);
    ASSERT_EQ(topology->TriangleCount(), 2);
    const double expectedX[] = {105, 115, 105, 115};
    const double expectedY[] = {202, 202, 206, 206};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(xs[i], expectedX[i]);
        EXPECT_EQ(ys[i], expectedY[i]);
        EXPECT_EQ(topology->VertexPoint(i).x, expectedX[i]);
        EXPECT_EQ(topology->VertexPoint(i).y, expectedY[i]);
    }
    // Nodes 0 and 1 are the first row, 2 and 3 the second. The cell is cut along 0-3, and both
    // triangles run the same way round.
    const int corners[2][3] = {{0, 2, 3}, {0, 3, 1}};
    for (int t = 0; t < 2; ++t) {
        for (int k = 0; k < 3; ++k) EXPECT_EQ(topology->TriangleVertex(t, k), corners[t][k]);
    }
    // The two triangles share the diagonal.
    EXPECT_EQ(topology->TriangleNeighbour(0, 1), 1);
}

TEST_F(GridProjectTest, ValuesAtTheTopologyNodesAreTheBlockValues) {
    AGraphicGrid* grid = Give({0, 10, 20, 30}, {0, 4, 8}, {0.0, 0.0});
    // On a turned grid the nodes no longer line up with the axes, so the lookup has to cope with
    // turned coordinates.
    grid->SetAngle(0.5);
    AExpression* head = AddParameter("Head", "X() * 10 + Y()", AGridLayer::kBlockParameters);
    Override(head, {2, 1}, GeneralValue::Real(-1.0));
    AddParameter("Count", "2", ALayer::kLayerParameters);
    AExpression* whole = layer->GetParameterExpression(ALayer::kAllParameters, IndexOf("Count"));
    whole->SetDataHandler(expr::IntegerHandler());
    ARealBlock xs;
    ARealBlock ys;
    layer->BuildTopology(xs, ys, nullptr);
    const std::vector<double> x(xs.begin(), xs.end());
    const std::vector<double> y(ys.begin(), ys.end());
    std::vector<double> values;
    layer->GetParameterValuesAt("Head", x, y, values);
    ASSERT_EQ(values.size(), 6u);
    int i = 0;
    for (std::int32_t r = 1; r <= 2; ++r) {
        // The index i advances with the columns inside the rows, the order in which the nodes were
        // built; values[1] is therefore block (2, 1).
        for (std::int32_t c = 1; c <= 3; ++c, ++i) {
            GeneralValue block;
            grid->GetBlockValue(block, head, {c, r}, 1);
            EXPECT_DOUBLE_EQ(values[i], block.RealValue()) << c << "," << r;
        }
    }
    EXPECT_EQ(values[1], -1.0) << "the override of block (2, 1)";
    // An integer parameter gives its number.
    layer->GetParameterValuesAt("Count", x, y, values);
    ASSERT_EQ(values.size(), 6u);
    EXPECT_EQ(values[5], 2.0);
}

}  // namespace
