/*
 * Exercises grids built in memory: how spacings become lines, how blocks and points map to each
 * other, and how values and marks follow their blocks. Lines are offsets from the extent's origin,
 * block keys count columns and rows from 1, and a turned grid rotates about that origin.
 * Overrides, selection, inactive marks and icons share one value store, so adding, removing or
 * stretching lines must re-key them together. GridLayer records the redraws that some checks
 * count. Expected numbers are worked out by hand from small line lists.
 */
#include "grid/AGraphicGrid.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "expression/AExpression.h"
#include "geometry/APolygon.h"
#include "geometry/AXformMatrix.h"
#include "tests/expression/FunctionTestSupport.h"
#include "tests/grid/GridTestSupport.h"

using gridtest::MakeGrid;

namespace {

constexpr double kPi = std::numbers::pi;

// Reads an integer or a real as a double, so a check doesn't depend on which of the two the
// evaluation gave.
double Number(const GeneralValue& value) {
    return value.Type() == valuetype::kInteger ? value.IntegerValue() : value.RealValue();
}

std::vector<double> Widths(const std::vector<double>& lines) {
    std::vector<double> widths;
    for (std::size_t i = 1; i < lines.size(); ++i) widths.push_back(lines[i] - lines[i - 1]);
    return widths;
}

// --- Construction ---

struct ConstructionCase {
    const char* name;
    double dx;
    double dy;
    std::int32_t columns;
    std::int32_t rows;
};

class AGraphicGridConstruction : public testing::TestWithParam<ConstructionCase> {};

TEST_P(AGraphicGridConstruction, SpacingsGiveEqualBlocksNarrowerThanThem) {
    const ConstructionCase& c = GetParam();
    AGraphicGrid grid(nullptr, ARealRect(5, 7, 100, 50), 0, c.dx, c.dy);
    ASSERT_EQ(grid.NumColumns(), c.columns);
    ASSERT_EQ(grid.NumRows(), c.rows);
    // With 11 columns each is 100 / 11, about 9.09, wide: the spacing is an upper bound and the
    // blocks share the extent evenly.
    for (const double width : Widths(grid.ColumnLines())) EXPECT_NEAR(width, 100.0 / c.columns, 1e-12);
    for (const double height : Widths(grid.RowLines())) EXPECT_NEAR(height, 50.0 / c.rows, 1e-12);
    EXPECT_EQ(grid.ColumnLines().front(), 0.0);
    EXPECT_EQ(grid.ColumnLines().back(), 100.0);
    EXPECT_EQ(grid.RowLines().back(), 50.0);
    EXPECT_EQ(grid.GetAngle(), 0.0);
    EXPECT_EQ(grid.IsMarked(), 0);
    for (AExpression* table : {AGraphicGrid::SelectionTable(), AGraphicGrid::InactiveTable(), AGraphicGrid::IconTable()}) {
        EXPECT_EQ(grid.HasValueTable(table), 1);
    }
}

// For the 100 by 50 extent a spacing of 10 gives 100 / 10 + 1 = 11 columns and 50 / 10 + 1 = 6
// rows. A spacing of 1000 leaves one block between the two border lines. Negative spacings give
// one block, and a zero in one direction alone does so in both.
INSTANTIATE_TEST_SUITE_P(Cases, AGraphicGridConstruction,
                         testing::Values(ConstructionCase{"NoRowSpacingGivesOneBlock", 10, 0, 1, 1},
                                         ConstructionCase{"NoColumnSpacingGivesOneBlock", 0, 10, 1, 1},
                                         ConstructionCase{"SpacingTenGives11By6", 10, 10, 11, 6},
                                         ConstructionCase{"SpacingBeyondTheExtentGivesTwo", 1000, 1000, 1, 1},
                                         ConstructionCase{"NegativeSpacingGivesOneBlock", -10, -10, 1, 1}),
                         [](const testing::TestParamInfo<ConstructionCase>& info) { return std::string(info.param.name); });

TEST(AGraphicGrid, MoreLinesThanTheStreamCountsAreRefused) {
    // 32 766 blocks take 32 767 lines, the most a stored grid can count.
    EXPECT_TRUE(AGraphicGrid::FitsLineLimit(ARealRect(0, 0, 32765.5, 10), 1, 10));
    EXPECT_FALSE(AGraphicGrid::FitsLineLimit(ARealRect(0, 0, 32766.5, 10), 1, 10));
    // Here the quotient overflows to infinity, which must count as too many.
    EXPECT_FALSE(AGraphicGrid::FitsLineLimit(ARealRect(0, 0, 10, 1e300), 10, 1e-300));
    EXPECT_FALSE(AGraphicGrid::FitsLineLimit(ARealRect(0, 0, 10, 10), 10, std::nan("")));

    AGraphicGrid widest(nullptr, ARealRect(0, 0, 32765.5, 10), 0, 1, 10);
    ASSERT_EQ(widest.CountColumnLines(), AGraphicGrid::kMaxLines);
    EXPECT_EQ(widest.AddColumnLine(nullptr, 0.25, 0), AGraphicGrid::kMaxLines);
    EXPECT_EQ(widest.CountColumnLines(), AGraphicGrid::kMaxLines);
    // A grid built past the limit all the same keeps its border lines.
    AGraphicGrid refused(nullptr, ARealRect(0, 0, 32766.5, 10), 0, 1, 10);
    EXPECT_EQ(refused.CountColumnLines(), 2);
}

// --- Angle ---

TEST(AGraphicGrid, SetAngleKeepsTheAngleWithinAFullTurn) {
    struct Case {
        double angle;
        double stored;
    };
    // Stored angles run from 0 to a full turn, both ends included: -pi / 2 becomes 3 pi / 2, 7
    // becomes about 0.717, a full turn stays and its negative becomes 0.
    for (const Case& c : {Case{-kPi / 2, 3 * kPi / 2}, Case{7, 7 - AGraphicGrid::kTwoPi},
                          Case{AGraphicGrid::kTwoPi, AGraphicGrid::kTwoPi}, Case{0, 0}, Case{-AGraphicGrid::kTwoPi, 0}}) {
        AGraphicGrid grid;
        EXPECT_TRUE(grid.SetAngle(c.angle));
        EXPECT_DOUBLE_EQ(grid.GetAngle(), c.stored) << c.angle;
        // Negative zero equals 0 in the check above, and a remainder of -2 pi can produce it, so
        // the sign is tested apart.
        EXPECT_FALSE(std::signbit(grid.GetAngle())) << c.angle;
    }
}

TEST(AGraphicGrid, SetAngleRefusesWhatIsNoNumberAndEndsOnHugeAngles) {
    AGraphicGrid grid;
    ASSERT_TRUE(grid.SetAngle(1.0));
    for (const double bad : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_FALSE(grid.SetAngle(bad));
        EXPECT_EQ(grid.GetAngle(), 1.0);
    }
    // At this size one turn is smaller than the gap between neighbouring doubles, so subtracting
    // turns one by one would never end.
    for (const double huge : {1e300, -1e300, std::numeric_limits<double>::max()}) {
        ASSERT_TRUE(grid.SetAngle(huge));
        EXPECT_GE(grid.GetAngle(), 0.0);
        EXPECT_LE(grid.GetAngle(), AGraphicGrid::kTwoPi);
    }
}

// --- Geometry ---

TEST(AGraphicGrid, BlockCentredLinesCarryTheCentresAndHalfBlocksEndTheAxis) {
    // Three lines give three blocks whose inner edges are the midpoints 5 and 15; the border lines
    // end the first and last block, which are therefore half as wide.
    const auto grid = MakeGrid({0, 10, 20}, {0, 10, 20}, 1);
    ASSERT_EQ(grid->NumColumns(), 3);
    ASSERT_EQ(grid->NumRows(), 3);
    const std::vector<std::pair<double, double>> spans{{0, 5}, {5, 15}, {15, 20}};
    for (std::int32_t c = 1; c <= 3; ++c) {
        const ARealRect rect = grid->GetBlockRect({c, 1});
        EXPECT_EQ(rect.x, spans[c - 1].first) << c;
        EXPECT_EQ(rect.x + rect.width, spans[c - 1].second) << c;
    }
    EXPECT_EQ(grid->GetBlockCentre({2, 3}), ARealPoint(10, 20));
    EXPECT_EQ(grid->ColumnCentre(1), 10.0);
    // Midpoints must lie strictly below the point.
    EXPECT_EQ(grid->BlockAtPoint({15, 5}), ABlockKey(2, 1));
    EXPECT_EQ(grid->BlockAtPoint({15.1, 5.1}), ABlockKey(3, 2));
    EXPECT_EQ(grid->BlockAtPoint({-3, 30}), ABlockKey(1, 3));
}

TEST(AGraphicGrid, EdgeLinesGiveTheBlockAfterALineAndTheLastBlockAtTheFarEdge) {
    const auto grid = MakeGrid({0, 10, 20}, {0, 5}, 0, {100, 100});
    struct Case {
        double x;
        std::int32_t column;
    };
    // x = 10 lies on an inner line and goes to column 2, but 20, on the last line, has no block
    // after it and stays in column 2. Points outside fall to the nearest border block.
    for (const Case& c : {Case{-1, 1}, Case{5, 1}, Case{10, 2}, Case{19.9, 2}, Case{20, 2}, Case{1e9, 2}}) {
        EXPECT_EQ(grid->BlockAtPoint({100 + c.x, 102}), ABlockKey(c.column, 1)) << c.x;
    }
    // An empty grid answers the first block rather than reading past nothing.
    AGraphicGrid empty;
    EXPECT_EQ(empty.BlockAtPoint({3, 3}), ABlockKey(1, 1));
    // The key (1, 1) is no proof that the block exists, so a caller has to look at the counts.
    EXPECT_EQ(empty.NumColumns(), 0);
}

TEST(AGraphicGrid, BlockPolygonAndOutlineAreTurnedAboutTheOrigin) {
    const auto grid = MakeGrid({0, 10, 20}, {0, 4}, 0, {1, 2});
    ASSERT_TRUE(grid->SetAngle(kPi / 2));
    APolygon polygon;
    grid->BuildBlockPolygon({2, 1}, polygon);
    // The fifth vertex repeats the first to close the ring.
    ASSERT_EQ(polygon.VertexCount(), 5);
    // Block 2 spans x 11 to 21, y 2 to 6 in the grid frame.
    const std::vector<ARealPoint> expected{{1, 12}, {1, 22}, {-3, 22}, {-3, 12}, {1, 12}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(polygon.GetVertex(i).x, expected[i].x, 1e-12) << i;
        EXPECT_NEAR(polygon.GetVertex(i).y, expected[i].y, 1e-12) << i;
    }
    grid->BuildOutline(polygon);
    EXPECT_NEAR(polygon.GetVertex(2).x, -3, 1e-12);
    EXPECT_NEAR(polygon.GetVertex(2).y, 22, 1e-12);
    const ARealPoint back = grid->WorldToGrid(grid->GridToWorld({7, 3}));
    EXPECT_NEAR(back.x, 7, 1e-12);
    EXPECT_NEAR(back.y, 3, 1e-12);
    const ARealRect bounds = grid->GridRectToWorldBounds(grid->GetExtent());
    EXPECT_NEAR(bounds.x, -3, 1e-12);
    EXPECT_NEAR(bounds.height, 20, 1e-12);
}

TEST(AGraphicGrid, TransformTurnsTheAngleAndTheOrigin) {
    auto grid = MakeGrid({0, 10, 30}, {0, 20}, 0, {5, 0});
    ASSERT_TRUE(grid->SetAngle(30 * kPi / 180));
    // A turn of 10 degrees about (2, 3).
    AXformMatrix to;
    to.SetTranslationTo(2, 3, 0);
    AXformMatrix turn;
    turn.SetRotationZ(10 * kPi / 180);
    AXformMatrix back;
    back.SetTranslationTo(-2, -3, 0);
    // The rightmost factor acts first: the centre (2, 3) goes to the origin, the turn follows, and
    // the centre goes back.
    const AXformMatrix matrix = to.Multiply(turn).Multiply(back);
    ARealRect bounds;
    EXPECT_EQ(grid->Transform(matrix, 0, bounds), 1);
    EXPECT_NEAR(grid->GetAngle(), 40 * kPi / 180, 1e-12);
    const double a = 10 * kPi / 180;
    // The origin (5, 0) lies at (3, -3) from the turning centre; turning that offset by a gives 3
    // cos a + 3 sin a and 3 sin a - 3 cos a.
    EXPECT_NEAR(grid->GetExtent().x, 2 + 3 * std::cos(a) + 3 * std::sin(a), 1e-12);
    EXPECT_NEAR(grid->GetExtent().y, 3 + 3 * std::sin(a) - 3 * std::cos(a), 1e-12);
    EXPECT_NEAR(grid->GetExtent().width, 30, 1e-12);
    EXPECT_NEAR(grid->GetColumnLine(1), 10, 1e-12);
    const ARealRect world = grid->GridRectToWorldBounds(grid->GetExtent());
    EXPECT_EQ(bounds, world);
}

TEST(AGraphicGrid, TransformScalesTheLinesToTheNewEdges) {
    auto grid = MakeGrid({0, 10, 40}, {0, 5, 10}, 0, {1, 1});
    AXformMatrix scale;
    scale.SetScaling(2, 3, 1);
    ARealRect bounds;
    grid->Transform(scale, 0, bounds);
    // Scaling works about the world origin, so the extent's corner moves from (1, 1) to (2, 3)
    // while its size grows from 40 by 10 to 80 by 30.
    EXPECT_EQ(grid->GetExtent(), ARealRect(2, 3, 80, 30));
    EXPECT_EQ(grid->ColumnLines(), (std::vector<double>{0, 20, 80}));
    EXPECT_EQ(grid->RowLines(), (std::vector<double>{0, 15, 30}));
    EXPECT_EQ(grid->GetAngle(), 0.0);
}

// --- Lines and the values on their blocks ---

TEST(AGraphicGrid, AddColumnLineInsertsAfterAnEqualLineAndNothingAtTheEnd) {
    auto grid = MakeGrid({0, 10, 20}, {0, 10});
    // The new line goes behind the equal line at index 1, which leaves a block of width 0 between
    // them.
    EXPECT_EQ(grid->AddColumnLine(nullptr, 10, 0), 2);
    EXPECT_EQ(grid->ColumnLines(), (std::vector<double>{0, 10, 10, 20}));
    // The far border takes no second line: the line count comes back and the list stays as it is,
    // and the same holds for NaN.
    EXPECT_EQ(grid->AddColumnLine(nullptr, 20, 0), 4);
    EXPECT_EQ(grid->AddColumnLine(nullptr, std::nan(""), 0), 4);
    EXPECT_EQ(grid->CountColumnLines(), 4);
    EXPECT_EQ(grid->AddRowLine(nullptr, 3, 0), 1);
    EXPECT_EQ(grid->RowLines(), (std::vector<double>{0, 3, 10}));
}

TEST(AGraphicGrid, AnAddedLineRedrawsTheBandOfItsTwoBlocks) {
    gridtest::GridLayer layer;
    auto grid = MakeGrid({0, 10, 20}, {0, 8}, 0, {100, 0});
    grid->AddColumnLine(&layer, 12, 1);
    ASSERT_EQ(layer.fInvalidatedReal.size(), 1u);
    EXPECT_EQ(layer.fInvalidatedReal[0], ARealRect(110, 0, 10, 8));
    grid->AddColumnLine(&layer, 14, 0);
    EXPECT_EQ(layer.fInvalidatedReal.size(), 1u);
}

TEST(AGraphicGrid, SplitAndMergedBlocksKeepTheirValues) {
    AExpression parameter;
    parameter.SetText("0");
    auto grid = MakeGrid({0, 10, 20, 30}, {0, 10});
    grid->GetValues().SetCellValue(&parameter, {2, 1}, GeneralValue::Real(2));
    grid->GetValues().SetCellValue(&parameter, {3, 1}, GeneralValue::Real(3));
    grid->DeactivateBlock({3, 1});
    grid->SetBlockIcon({2, 1}, 5);

    ASSERT_EQ(grid->AddColumnLine(nullptr, 15, 0), 2);
    ACellOverrideValues& values = grid->GetValues();
    EXPECT_EQ(values.IsCellNotOverridden(&parameter, {1, 1}), 1);
    for (const auto& [column, value] : std::vector<std::pair<std::int32_t, double>>{{2, 2}, {3, 2}, {4, 3}}) {
        GeneralValue out;
        values.GetCellValue(out, &parameter, {column, 1}, 1);
        EXPECT_EQ(Number(out), value) << column;
    }
    EXPECT_EQ(grid->GetBlockIcon({3, 1}), 5);
    EXPECT_EQ(grid->IsBlockActive({3, 1}), 1);
    EXPECT_EQ(grid->IsBlockActive({4, 1}), 0);

    // Removing line 1 merges blocks 1 and 2 into 1, which keeps block 2's.
    grid->RemoveColumnLine(1);
    EXPECT_EQ(grid->ColumnLines(), (std::vector<double>{0, 15, 20, 30}));
    GeneralValue out;
    values.GetCellValue(out, &parameter, {1, 1}, 1);
    EXPECT_EQ(Number(out), 2);
    EXPECT_EQ(grid->IsBlockActive({3, 1}), 0);
    EXPECT_EQ(grid->GetBlockIcon({1, 1}), 5);
}

TEST(AGraphicGrid, RowLinesReKeyTheRowsOfEveryColumn) {
    auto grid = MakeGrid({0, 10, 20}, {0, 10, 20});
    grid->SelectBlock({1, 2});
    grid->SelectBlock({2, 1});
    // Row 1 splits at 5: the mark on (2, 1) is copied to (2, 2), and the one on (1, 2) moves to
    // (1, 3).
    ASSERT_EQ(grid->AddRowLine(nullptr, 5, 0), 1);
    EXPECT_EQ(grid->IsBlockSelected({1, 3}), 1);
    EXPECT_EQ(grid->IsBlockSelected({2, 1}), 1);
    EXPECT_EQ(grid->IsBlockSelected({2, 2}), 1);
    EXPECT_EQ(grid->IsBlockSelected({1, 2}), 0);
    // Merging rows 2 and 3 keeps row 3's state, so (1, 3) comes back as (1, 2) and the mark on (2,
    // 2) is lost, because (2, 3) had none.
    grid->RemoveRowLine(2);
    EXPECT_EQ(grid->IsBlockSelected({1, 2}), 1);
    EXPECT_EQ(grid->IsBlockSelected({2, 1}), 1);
    EXPECT_EQ(grid->IsBlockSelected({2, 2}), 0);
}

// --- StretchTo ---

struct StretchCase {
    const char* name;
    ARealRect to;  // grid frame, absolute
    std::vector<double> columns;
    std::vector<double> rows;
    // Column c's value (row 1), 0 for none; then row r's value (column 1).
    std::vector<double> columnValues;
    std::vector<double> rowValues;
};

void PrintTo(const StretchCase& c, std::ostream* os) { *os << c.name; }

class AGraphicGridStretch : public testing::TestWithParam<StretchCase> {};

// Columns 0, 10, 20, 30, 40 holding the values 1 to 4 in row 1; rows 0, 10,
// 20, 30 holding 10, 20, 30 in column 1.
TEST_P(AGraphicGridStretch, LinesFollowTheEdgesAndValuesTheirBlocks) {
    const StretchCase& c = GetParam();
    AExpression parameter;
    parameter.SetText("0");
    auto grid = MakeGrid({0, 10, 20, 30, 40}, {0, 10, 20, 30});
    ACellOverrideValues& values = grid->GetValues();
    for (std::int32_t column = 2; column <= 4; ++column) values.SetCellValue(&parameter, {column, 1}, GeneralValue::Real(column));
    for (std::int32_t row = 1; row <= 3; ++row) values.SetCellValue(&parameter, {1, row}, GeneralValue::Real(10.0 * row));
    // Column 1 of row 1 holds both: it is read as a column.
    values.SetCellValue(&parameter, {1, 1}, GeneralValue::Real(1));

    grid->StretchTo(nullptr, c.to);
    EXPECT_EQ(grid->GetExtent(), c.to);
    ASSERT_EQ(grid->ColumnLines().size(), c.columns.size());
    for (std::size_t i = 0; i < c.columns.size(); ++i) EXPECT_NEAR(grid->ColumnLines()[i], c.columns[i], 1e-9) << i;
    ASSERT_EQ(grid->RowLines().size(), c.rows.size());
    for (std::size_t i = 0; i < c.rows.size(); ++i) EXPECT_NEAR(grid->RowLines()[i], c.rows[i], 1e-9) << i;
    // Answers 0 for a block without an override, so that a value missing after the stretch is told
    // apart from one carried along.
    auto value = [&](ABlockKey key) {
        if (values.IsCellNotOverridden(&parameter, key) != 0) return 0.0;
        GeneralValue out;
        values.GetCellValue(out, &parameter, key, 1);
        return Number(out);
    };
    for (std::size_t i = 0; i < c.columnValues.size(); ++i) {
        EXPECT_EQ(value({static_cast<std::int32_t>(i + 1), 1}), c.columnValues[i]) << "column " << i + 1;
    }
    for (std::size_t i = 1; i < c.rowValues.size(); ++i) {
        EXPECT_EQ(value({1, static_cast<std::int32_t>(i + 1)}), c.rowValues[i]) << "row " << i + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sides, AGraphicGridStretch,
    testing::Values(
        StretchCase{"RightShrinksPastALineWithinFivePercent", {0, 0, 30.4, 30}, {0, 10, 20, 30.4}, {0, 10, 20, 30},
                    {1, 2, 4, 0}, {1, 20, 30}},
        StretchCase{"RightShrinksKeepingALineFartherIn", {0, 0, 34.6, 30}, {0, 10, 20, 30, 34.6}, {0, 10, 20, 30},
                    {1, 2, 3, 4}, {1, 20, 30}},
        StretchCase{"RightGrowsAtTheLastSpacing", {0, 0, 60, 30}, {0, 10, 20, 30, 40, 50, 60}, {0, 10, 20, 30},
                    {1, 2, 3, 4, 4, 4}, {1, 20, 30}},
        StretchCase{"LeftGrowsCopyingTheFirstColumn", {-20, 0, 60, 30}, {0, 10, 20, 30, 40, 50, 60}, {0, 10, 20, 30},
                    {1, 1, 1, 2, 3, 4}, {1, 20, 30}},
        StretchCase{"LeftShrinksWithoutTolerance", {15, 0, 25, 30}, {0, 5, 15, 25}, {0, 10, 20, 30}, {2, 3, 4},
                    {2, 0, 0}},
        StretchCase{"TopGrowsWithoutCopyingValues", {0, 0, 40, 50}, {0, 10, 20, 30, 40}, {0, 10, 20, 30, 40, 50},
                    {1, 2, 3, 4}, {1, 20, 30, 0, 0}},
        StretchCase{"BottomGrowsCopyingTheFirstRow", {0, -10, 40, 40}, {0, 10, 20, 30, 40}, {0, 10, 20, 30, 40},
                    {1, 2, 3, 4}, {1, 1, 20, 30}},
        StretchCase{"TopShrinksMergingTheOuterRow", {0, 0, 40, 20.2}, {0, 10, 20, 30, 40}, {0, 10, 20.2},
                    {1, 2, 3, 4}, {1, 30}}),
    [](const testing::TestParamInfo<StretchCase>& info) { return std::string(info.param.name); });

TEST(AGraphicGrid, StretchingATurnedGridMovesItsOriginInTheWorld) {
    auto grid = MakeGrid({0, 10, 20}, {0, 10});
    ASSERT_TRUE(grid->SetAngle(kPi / 2));
    // The new corner is at x = -20 in the grid frame; a quarter turn makes that offset (0, -20) in
    // the world. Two columns of width 10 are added on that side.
    grid->StretchTo(nullptr, ARealRect(-20, 0, 40, 10));
    EXPECT_NEAR(grid->GetExtent().x, 0, 1e-12);
    EXPECT_NEAR(grid->GetExtent().y, -20, 1e-12);
    EXPECT_EQ(grid->GetExtent().width, 40);
    EXPECT_EQ(grid->ColumnLines(), (std::vector<double>{0, 10, 20, 30, 40}));
}

TEST(AGraphicGrid, StretchingFarStopsAtTheLineLimit) {
    auto grid = MakeGrid({0, 1, 2, 3}, {0, 1});
    // At spacing 1 this would take some 2e9 lines, so growth has to stop at the limit and still
    // end on both borders.
    grid->StretchTo(nullptr, ARealRect(-1e9, 0, 2e9, 1));
    EXPECT_EQ(grid->CountColumnLines(), AGraphicGrid::kMaxLines);
    EXPECT_EQ(grid->ColumnLines().front(), 0.0);
    EXPECT_EQ(grid->ColumnLines().back(), 2e9);
}

// --- Marks and values ---

TEST(AGraphicGrid, BoundaryBlocksAreActiveOnesOfTheOuterRingOrBesideAnInactiveOne) {
    auto grid = MakeGrid({0, 1, 2, 3, 4}, {0, 1, 2, 3, 4});
    grid->DeactivateBlock({2, 2});
    grid->DeactivateBlock({1, 4});
    struct Case {
        ABlockKey key;
        std::int32_t boundary;
    };
    // Blocks (2, 2) and (1, 4) are inactive and so don't count, even in the corner. Blocks (3, 2)
    // and (2, 3) share a side with (2, 2), while (3, 3) touches it only at a corner and stays
    // inside.
    for (const Case& c : {Case{{2, 2}, 0}, Case{{1, 4}, 0}, Case{{1, 3}, 1}, Case{{4, 4}, 1}, Case{{3, 1}, 1},
                          Case{{3, 2}, 1}, Case{{2, 3}, 1}, Case{{3, 3}, 0}}) {
        EXPECT_EQ(grid->BlockOnBoundary(c.key), c.boundary) << c.key.Column() << "," << c.key.Row();
    }
    EXPECT_DOUBLE_EQ(grid->GetActiveArea(), 14.0);
    grid->ToggleBlockActive({2, 2});
    EXPECT_EQ(grid->IsBlockActive({2, 2}), 1);
    grid->ActivateAllBlocks();
    EXPECT_DOUBLE_EQ(grid->GetActiveArea(), 16.0);
}

TEST(AGraphicGrid, SelectionAndIcons) {
    gridtest::GridLayer layer;
    auto grid = MakeGrid({0, 1, 2}, {0, 1, 2});
    EXPECT_EQ(grid->HasSelection(), 0);
    grid->SelectBlock({2, 1});
    grid->SelectBlock({1, 2});
    EXPECT_EQ(grid->HasSelection(), 1);
    grid->SetIconOfSelected(&layer, 3);
    EXPECT_EQ(grid->GetBlockIcon({2, 1}), 3);
    EXPECT_EQ(grid->GetBlockIcon({1, 2}), 3);
    EXPECT_EQ(grid->GetBlockIcon({1, 1}), 0);
    EXPECT_EQ(layer.fInvalidated.size(), 4u);
    grid->SetBlockIcon({2, 1}, 0);
    // Icon 0 removes the entry instead of storing a 0, so only block (1, 2) still has one.
    EXPECT_EQ(grid->GetValues().CountValues(AGraphicGrid::IconTable()), 1);
    grid->SelectAllBlocks();
    EXPECT_EQ(grid->GetValues().CountValues(AGraphicGrid::SelectionTable()), 4);
    grid->ClearSelection();
    EXPECT_EQ(grid->HasSelection(), 0);
}

TEST(AGraphicGrid, ABlockWithoutOverrideIsEvaluatedAtItsCentre) {
    BuiltInFunctions functions;
    AExpression parameter(&functions, nullptr);
    parameter.SetText("X() * 1000 + Y()");
    struct Case {
        std::int32_t centred;
        ABlockKey key;
        double value;
    };
    // Origin (100, 200); lines 0, 10, 30 and 0, 4, 6.
    for (const Case& c : {Case{0, {2, 1}, 120 * 1000 + 202}, Case{0, {1, 2}, 105 * 1000 + 205},
                          Case{1, {2, 3}, 110 * 1000 + 206}, Case{1, {3, 1}, 130 * 1000 + 200}}) {
        auto grid = MakeGrid({0, 10, 30}, {0, 4, 6}, c.centred, {100, 200});
        GeneralValue out;
        grid->GetBlockValue(out, &parameter, c.key, 1);
        EXPECT_DOUBLE_EQ(Number(out), c.value) << c.centred << " " << c.key.Column() << "," << c.key.Row();
        grid->GetValues().SetCellValue(&parameter, c.key, GeneralValue::Real(-1));
        grid->GetBlockValue(out, &parameter, c.key, 1);
        EXPECT_EQ(Number(out), -1);
    }
}

TEST(AGraphicGrid, EvaluateAllBlocksFillsTheCacheInKeyOrder) {
    gridtest::GridLayer layer;
    BuiltInFunctions functions;
    AExpression parameter(&functions, nullptr);
    parameter.SetText("X() + Y() / 100");
    auto grid = MakeGrid({0, 10, 20, 30}, {0, 10, 20}, 0, {0, 0}, &layer);
    // Half a turn takes (x, y) to (-x, -y), so block (2, 1), centred at (15, 5), is evaluated at
    // (-15, -5) and gives -15 - 0.05.
    ASSERT_TRUE(grid->SetAngle(kPi));
    grid->GetValues().SetCellValue(&parameter, {3, 2}, GeneralValue::Real(7));
    grid->GetValues().SetCaching(1);
    grid->EvaluateAllBlocks(&layer, &parameter);
    const AOverrideCache& cache = grid->GetValues().GetCache(&parameter);
    ASSERT_EQ(cache.Count(), 6);
    // Strictly rising keys also rule out duplicates; the column weighs most, so the cache runs
    // through column 1 before column 2.
    for (std::int32_t i = 1; i < cache.Count(); ++i) EXPECT_LT(cache[i - 1].key, cache[i].key);
    GeneralValue out;
    grid->GetBlockValue(out, &parameter, {3, 2}, 1);
    EXPECT_EQ(Number(out), 7);
    grid->GetBlockValue(out, &parameter, {2, 1}, 1);
    EXPECT_NEAR(Number(out), -15 - 0.05, 1e-12);
    EXPECT_EQ(grid->GetValues().GetCache(&parameter).Count(), 6);
}

TEST(AGraphicGrid, TheLayerHandsOutItsGridThroughTheSeam) {
    gridtest::GridLayer layer;
    auto grid = MakeGrid({0, 10, 20}, {0, 5}, 0, {0, 0}, &layer);
    layer.fGrid = grid.get();
    XGraphicGridAccess* access = layer.GetGraphicGridAccess();
    ASSERT_NE(access, nullptr);
    EXPECT_EQ(access->CountColumnLines(), 3);
    EXPECT_EQ(access->GetColumnLine(1), 10.0);
    EXPECT_EQ(access->IsNotBlockCentred(), 1);
    grid->DeactivateBlock({2, 1});
    EXPECT_EQ(access->IsBlockActive({2, 1}), 0);
    ALayer plain;
    // A layer without a grid answers null, so callers have to check.
    EXPECT_EQ(plain.GetGraphicGridAccess(), nullptr);
}

}  // namespace
