/*
 * Exercises the ordered table from two-word keys to general values, and the map that keeps one
 * such table per expression pointer. The line-moving tests pack a column and a row into the key's
 * second word, insert or delete lines, and compare the whole table unpacked into a std::map. That
 * std::map sorts and merges keys itself, so a separate walk checks the table's own order and entry
 * count. The other tests cover absent keys, removal during a walk, and entries created by lookup.
 */
#include "expression/AGeneralValueTable.h"

#include "expression/ExpressionValues.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <map>
#include <string>

using namespace expr;

namespace {

// A grid block key: the row in the low, the column in the high 16 bits.
AValueKey Block(std::int32_t column, std::int32_t row) {
    // Masking the row keeps a negative one out of the column bits: Block(2, -1) gives 0x0002ffff,
    // which sorts after column 2's other rows.
    return {0, static_cast<std::int32_t>((static_cast<std::uint32_t>(column) << 16) |
                                         (static_cast<std::uint32_t>(row) & 0xffff))};
}

GeneralValue Real(double x) {
    GeneralValue value;
    SetReal(value, x);
    return value;
}

// The table's entries as column/row -> value.
std::map<std::pair<int, int>, double> Contents(AGeneralValueTable& table) {
    std::map<std::pair<int, int>, double> out;
    for (AValueTableIter it = table.Begin(); it.Next();) {
        const auto w = static_cast<std::int32_t>(it.Key().word1);
        // The casts to 16 bits bring the sign back: a low half of 0xffff is row -1, not 65535.
        out[{static_cast<std::int16_t>(w >> 16), static_cast<std::int16_t>(w & 0xffff)}] = RealOf(it.Value());
    }
    return out;
}

using Contents_t = std::map<std::pair<int, int>, double>;

TEST(GeneralValueTable, InsertAndDeleteRowsMoveTheValues) {
    AGeneralValueTable table(RealHandler());
    table.SetValue(Block(2, 5), Real(5));
    table.SetValue(Block(2, 6), Real(6));
    table.SetValue(Block(2, 4), Real(4));
    table.SetValue(Block(3, 5), Real(35));

    AGeneralValueTable inserted(table);
    // Rows from 5 on move up by one, and row 5 also keeps its values: the 5 ends at rows 5 and 6,
    // the 6 at row 7.
    inserted.InsertRows(5, 1);
    EXPECT_EQ(Contents(inserted),
              (Contents_t{{{2, 4}, 4}, {{2, 5}, 5}, {{2, 6}, 5}, {{2, 7}, 6}, {{3, 5}, 35}, {{3, 6}, 35}}));

    AGeneralValueTable deleted(table);
    deleted.DeleteRows(5, 1);
    EXPECT_EQ(Contents(deleted), (Contents_t{{{2, 4}, 4}, {{2, 5}, 6}}));

    AGeneralValueTable wide(table);
    // With a count of 3 the copy of row 4 lands at 4 + 3 = 7 and rows 5 and 6 stay empty. Deleting
    // rows 5 to 7 then drops that copy and brings rows 8 and 9 back to 5 and 6, which restores the
    // original table.
    wide.InsertRows(4, 3);
    EXPECT_EQ(Contents(wide), (Contents_t{{{2, 4}, 4}, {{2, 7}, 4}, {{2, 8}, 5}, {{2, 9}, 6}, {{3, 8}, 35}}));
    wide.DeleteRows(5, 3);
    EXPECT_EQ(Contents(wide), (Contents_t{{{2, 4}, 4}, {{2, 5}, 5}, {{2, 6}, 6}, {{3, 5}, 35}}));
}

TEST(GeneralValueTable, InsertAndDeleteColumnsMoveTheValues) {
    AGeneralValueTable table(RealHandler());
    table.SetValue(Block(1, 0), Real(10));
    table.SetValue(Block(2, 0), Real(20));
    table.SetValue(Block(2, -1), Real(-21));
    table.InsertColumns(1, 1);
    EXPECT_EQ(Contents(table), (Contents_t{{{1, 0}, 10}, {{2, 0}, 10}, {{3, -1}, -21}, {{3, 0}, 20}}));
    table.DeleteColumns(1, 2);
    EXPECT_EQ(Contents(table), (Contents_t{{{1, -1}, -21}, {{1, 0}, 20}}));
}

// A full block of rows and columns re-keyed: the entries come out in key
// order, each where its line moved.
TEST(GeneralValueTable, ReKeyedEntriesStayInKeyOrder) {
    for (const bool columns : {true, false}) {
        AGeneralValueTable table(RealHandler());
        for (int c = 1; c <= 4; ++c) {
            for (int r = 1; r <= 4; ++r) table.SetValue(Block(c, r), Real(10 * c + r));
        }
        if (columns) {
            table.InsertColumns(2, 1);
        } else {
            table.InsertRows(2, 1);
        }
        Contents_t expected;
        for (int c = 1; c <= 4; ++c) {
            for (int r = 1; r <= 4; ++r) {
                const int line = columns ? c : r;
                const int moved = line > 2 ? line + 1 : line;
                expected[columns ? std::pair{moved, r} : std::pair{c, moved}] = 10 * c + r;
                if (line == 2) expected[columns ? std::pair{3, r} : std::pair{c, 3}] = 10 * c + r;
            }
        }
        EXPECT_EQ(Contents(table), expected) << columns;
        std::vector<AValueKey> keys;
        for (AValueTableIter it = table.Begin(); it.Next();) keys.push_back(it.Key());
        EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end())) << columns;
        EXPECT_EQ(keys.size(), 20u);
        if (columns) {
            table.DeleteColumns(2, 1);
        } else {
            table.DeleteRows(2, 1);
        }
        EXPECT_EQ(table.Count(), 16);
        GeneralValue value;
        table.GetValue(value, Block(4, 4));
        EXPECT_EQ(RealOf(value), 44.0);
    }
}

TEST(GeneralValueTable, AbsentKeysAnswerTheDefaultSource) {
    AGeneralValueTable table(RealHandler());
    GeneralValue result;
    // A leftover integer shows that GetValue overwrites the result even when the key is absent.
    SetInteger(result, 9);
    table.GetValue(result, {0, 42});
    EXPECT_EQ(TypeOf(result), 0);
    EXPECT_EQ(table.HasValue({0, 42}), 0);

    table.SetValue({0, 42}, Real(1.5));
    table.GetValue(result, {0, 42});
    EXPECT_DOUBLE_EQ(RealOf(result), 1.5);
    // Keys compare both words as signed numbers.
    table.SetValue({-1, 42}, Real(2.5));
    // Read as unsigned, -1 would be the largest first word and come last; here it must come first.
    AValueTableIter it = table.Begin();
    ASSERT_TRUE(it.Next());
    EXPECT_EQ(it.Key(), (AValueKey{-1, 42}));

    table.RemoveValue({7, 7});
    EXPECT_EQ(table.Count(), 2);
    table.RemoveValue({0, 42});
    EXPECT_EQ(table.HasValue({0, 42}), 0);
    table.Clear();
    EXPECT_EQ(table.Count(), 0);
}

TEST(GeneralValueTable, RemovingWhileIteratingIsDeferred) {
    AGeneralValueTable table(StringHandler());
    for (int i = 0; i < 4; ++i) {
        GeneralValue text;
        SetString(text, "v" + std::to_string(i));
        table.SetValue({0, i}, text);
    }
    // Visiting v0 removes key 1 and visiting v2 removes key 3. The walk must skip each removed
    // entry and go on from the current one.
    std::string walked;
    for (AValueTableIter it = table.Begin(); it.Next();) {
        walked += TextOf(it.Value());
        table.RemoveValue({0, it.Key().word1 + 1});
    }
    EXPECT_EQ(walked, "v0v2");
    EXPECT_EQ(table.Count(), 2);
}

TEST(ExprValueTableMap, LookupCreatesEmptyTablesAndRemoveReports) {
    AExprValueTableMap map;
    // Made-up addresses serve as keys only, so the map must not dereference them.
    auto* a = reinterpret_cast<AExpression*>(std::uintptr_t{0x1000});
    auto* b = reinterpret_cast<AExpression*>(std::uintptr_t{0x2000});
    map.Lookup(a).SetDefaultSource(RealHandler());
    map.Lookup(a).SetValue({0, 1}, Real(3));
    // This first lookup of b adds its entry, which is why the map then counts 2.
    EXPECT_EQ(map.Lookup(b).Count(), 0);
    EXPECT_EQ(map.Lookup(b).DefaultSource(), nullptr);
    EXPECT_EQ(map.Count(), 2);
    AExprValueTableMap::Iter found = map.Find(a);
    EXPECT_TRUE(found.AtEntry());
    EXPECT_EQ(found.Value().Count(), 1);
    EXPECT_EQ(map.Remove(a), 1);
    EXPECT_EQ(map.Remove(a), 0);
    EXPECT_EQ(map.Count(), 1);
}

}  // namespace
