/*
 * Checks how per-block parameter overrides are keyed, moved when grid lines change, cached,
 * redrawn and registered for streaming. A block is given as (column, row), while the value table
 * stores it under a word with the column in the high half; Entries walks one parameter's overrides
 * and turns those keys back into pairs for comparison. Inserting or deleting lines has to re-key
 * the stored overrides and drop cached values, since both hang on the block number.
 */
#include "grid/ACellOverrideValues.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "expression/AExpression.h"
#include "grid/AGraphicGrid.h"
#include "tests/grid/GridTestSupport.h"

namespace {

// The parameter's values by (column, row).
std::map<std::pair<std::int32_t, std::int32_t>, double> Entries(ACellOverrideValues& values, AExpression* parameter) {
    std::map<std::pair<std::int32_t, std::int32_t>, double> entries;
    // Next has to run before the first read, so the loop steps onto an entry before using it.
    for (AValueTableIter it = values.ListOverrides(parameter); it.Next();) {
        const ABlockKey key = ACellOverrideValues::BlockOf(it.Key());
        entries[{key.Column(), key.Row()}] = it.Value().RealValue();
    }
    return entries;
}

TEST(ABlockKeys, TheTwoOrdersConvertOnlyWhenAsked) {
    const ABlockKey key(3, 7);
    // The row fills the high half of a key's word: block (3, 7) gives 7 * 65536 + 3 = 458755. The
    // identifier swaps the halves to 3 * 65536 + 7 = 196615, and TableKey uses that second order.
    EXPECT_EQ(key.Word(), 7 * 65536 + 3);
    const ABlockIdentifier identifier(key);
    EXPECT_EQ(identifier.Word(), 3 * 65536 + 7);
    EXPECT_EQ(ABlockKey(identifier), key);
    EXPECT_EQ(ABlockKey::FromWord(key.Word()), key);
    EXPECT_EQ(ABlockIdentifier::FromWord(identifier.Word()), identifier);
    EXPECT_EQ(ACellOverrideValues::TableKey(key), (AValueKey{0, 3 * 65536 + 7}));
    EXPECT_EQ(ACellOverrideValues::BlockOf({0, 3 * 65536 + 7}), key);
    // The largest block of a grid packs without overflow.
    EXPECT_EQ(ABlockKey::FromWord(ABlockKey(32767, 32767).Word()), ABlockKey(32767, 32767));
}

TEST(ACellOverrideValues, InsertingAColumnCopiesItAndMovesTheLaterOnes) {
    ACellOverrideValues values;
    AExpression parameter;
    values.SetCellValue(&parameter, {2, 5}, GeneralValue::Real(25));
    values.SetCellValue(&parameter, {3, 1}, GeneralValue::Real(31));
    values.SetCellValue(AGraphicGrid::InactiveTable(), {3, 1}, GeneralValue::Integer(1));
    // Column 2 is duplicated into the new column 3 and the old column 3 becomes 4, so 25 appears
    // twice and 31 moves from (3, 1) to (4, 1).
    values.InsertColumns(2, 1);
    EXPECT_EQ(Entries(values, &parameter),
              (std::map<std::pair<std::int32_t, std::int32_t>, double>{{{2, 5}, 25}, {{3, 5}, 25}, {{4, 1}, 31}}));
    // The reserved tables follow too.
    EXPECT_EQ(values.IsCellNotOverridden(AGraphicGrid::InactiveTable(), {4, 1}), 0);
    EXPECT_EQ(values.IsCellNotOverridden(AGraphicGrid::InactiveTable(), {3, 1}), 1);
}

TEST(ACellOverrideValues, DeletingARowDropsItAndMovesTheLaterOnesBack) {
    ACellOverrideValues values;
    AExpression parameter;
    for (std::int32_t row = 2; row <= 4; ++row) values.SetCellValue(&parameter, {6, row}, GeneralValue::Real(row));
    // Row 3 goes with its value, and the 4 held by row 4 is then found at row 3.
    values.DeleteRows(3, 1);
    EXPECT_EQ(Entries(values, &parameter),
              (std::map<std::pair<std::int32_t, std::int32_t>, double>{{{6, 2}, 2}, {{6, 3}, 4}}));
}

TEST(ACellOverrideValues, ReKeyingDropsTheCachedValues) {
    ACellOverrideValues values;
    AExpression parameter;
    parameter.SetText("1");
    values.SetCaching(1);
    AEvaluateContext context(0, 0, 1);
    const AValueKey key = ACellOverrideValues::TableKey({1, 1});
    values.PrecomputeValue(&parameter, key.word0, key.word1, &context);
    ASSERT_EQ(values.GetCache(&parameter).Count(), 1);
    // The cached entry belongs to block (1, 1) under the numbering before the insertion, so
    // keeping it could answer for the wrong block.
    values.InsertRows(1, 1);
    EXPECT_EQ(values.GetCache(&parameter).Count(), 0);
}

TEST(ACellOverrideValues, AChangedValueRedrawsItsBlockOnlyInAColouredLayer) {
    for (const std::int32_t colored : {0, 1}) {
        gridtest::GridLayer layer;
        layer.fColored = colored;
        auto grid = gridtest::MakeGrid({0, 10, 20}, {0, 10, 30}, 0, {100, 50}, &layer);
        // Clears whatever building the grid recorded, so that the count below covers just the
        // value change.
        layer.fInvalidated.clear();
        AExpression parameter;
        grid->GetValues().SetCellValue(&parameter, {2, 2}, GeneralValue::Real(4));
        grid->GetValues().ValueChanged(&layer, &parameter, ACellOverrideValues::TableKey({2, 2}));
        if (colored == 0) {
            EXPECT_TRUE(layer.fInvalidated.empty());
            continue;
        }
        // Block (2, 2) spans x 110 to 120, y 60 to 80, grown by 2 pixels.
        ASSERT_EQ(layer.fInvalidated.size(), 1u);
        EXPECT_EQ(layer.fInvalidated[0], (ALocalRect{108, 58, 14, 24}));
    }
}

TEST(ACellOverrideValues, BlocksAreObjectKindTwoSavedAsGOvr) {
    ACellOverrideValues values;
    EXPECT_EQ(values.ObjectKind(), 2);
    EXPECT_EQ(values.StreamTag(), AStreamTag("gOvr"));
    XSaveable* made = FindStreamFactory(AStreamTag("gOvr"));
    // The factory hands back a new object through its base, which the caller must delete.
    ASSERT_NE(made, nullptr);
    EXPECT_NE(dynamic_cast<ACellOverrideValues*>(made), nullptr);
    delete made;
}

}  // namespace
