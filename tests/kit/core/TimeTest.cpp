/*
 * Checks the program's clock in its two modes, hand-driven and real, and the wall-clock date,
 * which is fixed separately. The manual clock stands still until Advance, WaitUntil or Sleep moves
 * it, so those tests name exact milliseconds, while the real clock can be checked only against
 * bounds. The clock mode, the fixed date and the TZ variable outlive a test, so the manual fixture
 * and the wall-clock test put them back.
 */
#include "kit/core/time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

class ManualClockTest : public testing::Test {
protected:
    void SetUp() override { kit::clock::UseManual(1000); }
    void TearDown() override { kit::clock::UseReal(); }
};

TEST_F(ManualClockTest, StandsStillUntilAdvancedAndNeverRunsBackwards) {
    EXPECT_TRUE(kit::clock::IsManual());
    EXPECT_EQ(TIME_GetCurMillisecs(), 1000);
    EXPECT_EQ(TIME_GetCurMillisecs(), 1000);
    kit::clock::Advance(250);
    EXPECT_EQ(TIME_GetCurMillisecs(), 1250);
    // A negative step is ignored, so the time stays at 1250.
    kit::clock::Advance(-100);
    EXPECT_EQ(TIME_GetCurMillisecs(), 1250);
}

TEST_F(ManualClockTest, WaitsAdvanceTheClockInsteadOfSleeping) {
    kit::clock::WaitUntil(1600);
    EXPECT_EQ(kit::clock::Now(), 1600);
    kit::clock::WaitUntil(1200);  // already passed: no step back
    EXPECT_EQ(kit::clock::Now(), 1600);
    // Sleep is relative where WaitUntil takes an absolute time: 1600 + 450 = 2050.
    kit::clock::Sleep(450);
    EXPECT_EQ(kit::clock::Now(), 2050);
}

// A status throttle: the next allowed time moves on from its own value.
TEST_F(ManualClockTest, TimeValuesCompareAndAdd) {
    TIME_Val next = TIME_QueryCurVal();
    const TIME_Val step = TIME_MillisecsToVal(200);
    EXPECT_EQ(TIME_ValCmp(TIME_QueryCurVal(), next), 0);
    // 1000 + 200 = 1200, while the clock still reads 1000, so now compares as earlier.
    next = TIME_ValAdd(next, step);
    EXPECT_LT(TIME_ValCmp(TIME_QueryCurVal(), next), 0);
    EXPECT_GT(TIME_ValCmp(next, TIME_QueryCurVal()), 0);
    // Goes one past the due time, 1201 against 1200, so that the comparison is greater and not
    // equal.
    kit::clock::Advance(201);
    EXPECT_GT(TIME_ValCmp(TIME_QueryCurVal(), next), 0);
    EXPECT_EQ(TIME_ValAdd(next, step).millisecs, 1400);
}

TEST(RealClockTest, CountsForwardFromStartUpAndWaitsForReal) {
    ASSERT_FALSE(kit::clock::IsManual());
    const std::int64_t before = TIME_GetCurMillisecs();
    EXPECT_GE(before, 0);
    kit::clock::Advance(100000);  // only moves the hand-driven clock
    // Holds as long as fewer than 100 seconds pass between the two readings.
    EXPECT_LT(TIME_GetCurMillisecs(), before + 100000);
    kit::clock::WaitUntil(before + 5);
    EXPECT_GE(TIME_GetCurMillisecs(), before + 5);
}

}  // namespace

namespace {

TEST(WallClockTest, FixedForTestsAndBrokenDownInTheLocalZone) {
    const char* oldZone = std::getenv("TZ");
    // The value is copied before setenv, which may make the pointer from getenv invalid.
    const std::optional<std::string> saved =
        oldZone ? std::optional<std::string>(oldZone) : std::nullopt;
    setenv("TZ", "UTC", 1);
    tzset();
    // 3723 seconds after midnight are 1 * 3600 + 2 * 60 + 3.
    kit::clock::SetWallSeconds(951782400 + 3723);  // 2000-02-29 01:02:03 UTC
    EXPECT_EQ(kit::clock::WallSeconds(), 951786123);
    const std::tm local = kit::clock::LocalTime(kit::clock::WallSeconds());
    // tm_year counts from 1900 and tm_mon from 0, so 100 and 1 mean February 2000.
    EXPECT_EQ(local.tm_year, 100);
    EXPECT_EQ(local.tm_mon, 1);
    EXPECT_EQ(local.tm_mday, 29);
    EXPECT_EQ(local.tm_hour, 1);
    EXPECT_EQ(local.tm_min, 2);
    EXPECT_EQ(local.tm_sec, 3);
    kit::clock::SetWallSeconds(std::nullopt);
    EXPECT_GT(kit::clock::WallSeconds(), 1600000000);  // the system's date again
    if (saved) {
        setenv("TZ", saved->c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

}  // namespace
