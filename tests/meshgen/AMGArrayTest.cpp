#include "meshgen/AMGArray.h"

#include <gtest/gtest.h>

#include "kit/testing/testing.h"

namespace {

TEST(AMGArray, NewTablesHold500ElementsAndGrowByHalfAgain) {
    AMGArray table;
    void** handle = table.New(sizeof(double));
    ASSERT_NE(*handle, nullptr);
    EXPECT_EQ(table.Capacity(), 500);
    EXPECT_EQ(table.Count(), 0);
    EXPECT_EQ(table.SetCount(500), 0);
    EXPECT_EQ(table.Capacity(), 500) << "the count fits: nothing moves";
    EXPECT_EQ(table.SetCount(501), 0);
    EXPECT_EQ(table.Capacity(), 750);
    EXPECT_EQ(table.SetCount(751), 0);
    EXPECT_EQ(table.Capacity(), 1125);
    // A jump beyond half again takes the count and the slack.
    EXPECT_EQ(table.SetCount(5000), 0);
    EXPECT_EQ(table.Capacity(), 5050);
    // Filled one by one to a million, the table moves a few dozen times.
    AMGArray grown;
    grown.NewSingle(sizeof(std::int32_t));
    EXPECT_EQ(grown.Capacity(), 1);
    int moves = 0;
    for (std::int32_t i = 0; i < 1000000; ++i) {
        const std::int32_t before = grown.Capacity();
        ASSERT_EQ(grown.Append<std::int32_t>(i), 0);
        if (grown.Capacity() != before) ++moves;
    }
    EXPECT_LT(moves, 40);
    EXPECT_EQ(grown.At<std::int32_t>(999999), 999999);
}

TEST(AMGArray, FailedStorageIsAResultAndKeepsTheTable) {
    kit::testing::Reset();
    AMGArray table;
    kit::testing::FailNextPtrNew();
    EXPECT_EQ(*table.New(sizeof(double)), nullptr);
    EXPECT_FALSE(table.IsAllocated());
    EXPECT_EQ(table.SetCount(1), -1) << "a table without storage cannot grow";
    ASSERT_NE(*table.New(sizeof(double)), nullptr);
    ASSERT_EQ(table.SetCount(3), 0);
    table.At<double>(2) = 7.5;
    // A size beyond what 32-bit byte counts hold fails and leaves the data.
    EXPECT_EQ(table.SetCount(0x7fffffff), -1);
    EXPECT_EQ(table.SetCount(-1), -1);
    EXPECT_EQ(table.Count(), 3);
    EXPECT_EQ(table.At<double>(2), 7.5);
    table.Dispose();
    EXPECT_FALSE(table.IsAllocated());
    EXPECT_EQ(table.Capacity(), 0);
}

}  // namespace
