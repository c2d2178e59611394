/*
 * Checks how times become numbers and text, and how a time manager keeps its table of periods. A
 * time is a count of days with the time of day as its fraction, and the first tests convert dates
 * to such numbers and back, format them and read them from text. Tests that depend on the present
 * moment run under a fixed clock. The manager tests write a table to memory, read it back in the
 * current and in older layouts, and follow what a change of the current time sends out.
 */
#include "document/layers/ATimeManager.h"

#include "expression/ATimeRecord.h"
#include "framework/base/AStream.h"
#include "tests/framework/base/StreamTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

// The computer's clock fixed at 15 June 2021 08:30:00 while a test runs.
double FixedNow() {
    // A default ATimeRecord takes its value from the clock, so using one here would make the clock
    // call itself; the base record is filled by hand instead.
    ABaseTimeRecord record;
    record.SetDateTime(2021, 6, 15, 8, 30, 0);
    return record.GetValue();
}

// SetClock is static, so a clock set by one test would still be in force for the next. TearDown
// takes FixedNow out again; tests that need a known "today" must use this fixture.
class FixedClock : public ::testing::Test {
protected:
    void SetUp() override { ABaseTimeRecord::SetClock(&FixedNow); }
    void TearDown() override { ABaseTimeRecord::SetClock(nullptr); }
};

ABaseTimeRecord Date(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    ABaseTimeRecord record;
    record.SetDateTime(year, month, day, hour, minute, second);
    return record;
}

TEST(ATimeRecordTest, KnownDaysConvertBothWays) {
    // 146097 is the number of days in 400 Gregorian years: 400 x 365 + 97 leap days. 29 February
    // 2000 adds 31 + 28 to it, giving 146156.
    const struct {
        int year, month, day;
        double number;
    } cases[] = {{1900, 1, 1, 109573}, {2000, 1, 1, 146097}, {1970, 1, 1, 135140},
                 {2000, 2, 29, 146156}, {2000, 3, 1, 146157}, {1602, 1, 1, 731}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(Date(c.year, c.month, c.day).GetValue(), c.number);
        int y = 0, m = 0, d = 0, h = 0, mi = 0, s = 0;
        ABaseTimeRecord(c.number).GetDateTime(y, m, d, h, mi, s);
        EXPECT_EQ(y, c.year);
        EXPECT_EQ(m, c.month);
        EXPECT_EQ(d, c.day);
    }
}

TEST(ATimeRecordTest, EveryDayAgreesWithTheProlepticGregorianCalendar) {
    using namespace std::chrono;
    // The expected number is the distance in days from this date, worked out by the standard
    // library. The loop starts at 1602, where 366 + 365 gives 731.
    const sys_days epoch = year{1600} / January / 1;
    for (sys_days day = year{1602} / January / 1; day <= sys_days{year{2100} / December / 31}; day += days{1}) {
        const year_month_day ymd(day);
        const double number = static_cast<double>((day - epoch).count());
        const int y = static_cast<int>(ymd.year());
        const int m = static_cast<int>(static_cast<unsigned>(ymd.month()));
        const int d = static_cast<int>(static_cast<unsigned>(ymd.day()));
        ASSERT_EQ(Date(y, m, d).GetValue(), number) << y << "-" << m << "-" << d;
        int gy = 0, gm = 0, gd = 0, h = 0, mi = 0, s = 0;
        // Three quarters of a day is exact in binary and must come back as 18:00:00 without moving
        // the date.
        ABaseTimeRecord(number + 0.75).GetDateTime(gy, gm, gd, h, mi, s);
        ASSERT_TRUE(gy == y && gm == m && gd == d && h == 18 && mi == 0 && s == 0) << y << "-" << m << "-" << d;
    }
}

TEST(ATimeRecordTest, FieldsAreClampedAndTwoDigitYearsCompleted) {
    // Two-digit years split between 19 and 20: 19 becomes 2019, while 20 becomes 1920.
    EXPECT_EQ(Date(19, 1, 1).GetValue(), Date(2019, 1, 1).GetValue());
    EXPECT_EQ(Date(20, 1, 1).GetValue(), Date(1920, 1, 1).GetValue());
    EXPECT_EQ(Date(2000, 13, 0).GetValue(), Date(2000, 12, 1).GetValue());
    // Each field is clamped by itself, with no carry: hour 30 becomes 24, minute -5 becomes 0 and
    // second 99 becomes 60. That adds one whole day and 60 seconds.
    EXPECT_EQ(Date(2000, 1, 1, 30, -5, 99).GetValue(), 146097 + 1.0 + 60 / 86400.0);
}

TEST(ATimeRecordTest, FormatShowsDateAndTimeOfDay) {
    EXPECT_EQ(ABaseTimeRecord(146097.5).Format(), "1/1/2000 12:00:00");
    // At midnight the time of day is left out, but the space after the date stays.
    EXPECT_EQ(ABaseTimeRecord(146097).Format(), "1/1/2000 ");
    EXPECT_EQ(ABaseTimeRecord(0.25).Format(), "06:00:00");
    EXPECT_EQ(Date(1999, 12, 31, 10, 5, 7).Format(), "12/31/1999 10:05:07");
    EXPECT_EQ(Date(1999, 12, 31, 9, 0, 30).Format(), "12/31/1999 09:00:30");
    // Thirds of a day and a moment before midnight round to whole seconds.
    EXPECT_EQ(ABaseTimeRecord(146097 + 1.0 / 3.0).Format(), "1/1/2000 08:00:00");
    EXPECT_EQ(ABaseTimeRecord(146097 + 2.0 / 3.0).Format(), "1/1/2000 16:00:00");
    // A tenth of a second before midnight rounds up, and the carry must reach the date: the result
    // is the next day, with no time shown.
    EXPECT_EQ(ABaseTimeRecord(146098 - 0.1 / 86400.0).Format(), "1/2/2000 ");
}

TEST_F(FixedClock, TextReadsWhatFormatWritesAndFillsInToday) {
    const struct {
        const char* text;
        ABaseTimeRecord expected;
    } cases[] = {
        {"12/31/1999 10:05:07", Date(1999, 12, 31, 10, 5, 7)},
        {"6/15", Date(2021, 6, 15)},
        {"10:05:07", Date(2021, 6, 15, 10, 5, 7)},
        {"1/1/19", Date(2019, 1, 1)},
        {"1/1/20", Date(1920, 1, 1)},
        {"3/4/2005 x", Date(2005, 3, 4)},
        {"3/4/5/6", Date(2021, 3, 4)},  // the third "/" ends the reading
        {"nothing", Date(2021, 6, 15)},
    };
    // Missing parts come from the fixed clock: "6/15" gets the year 2021 and a lone time gets
    // today's date. A missing time of day is midnight, not 08:30.
    for (const auto& c : cases) {
        ABaseTimeRecord read;
        read.ABaseTimeRecordFromText(c.text);
        EXPECT_EQ(read.GetValue(), c.expected.GetValue()) << c.text;
    }
    EXPECT_EQ(ATimeRecord().GetValue(), FixedNow());
}

TEST_F(FixedClock, ManagerStreamsItsTable) {
    for (int binary : {0, 1}) {
        SCOPED_TRACE(binary);
        ATimeManager written(true);
        EXPECT_EQ(written.GetCurrentTime().GetValue(), FixedNow());
        // The new manager already holds one period, so this one lands at index 1.
        written.Periods().push_back({"Wet", ATimeIntervalRecord(30.0), 3, 1, 0.25, 6, ATimeRecord(0.0)});
        written.SetStart(ATimeRecord(146097.0));
        written.RecomputeStarts();
        // The first period covers one day in all, so the second starts at 146097 + 1.
        EXPECT_EQ(written.Periods()[1].start.GetValue(), 146098.0);
        written.SetCurrentSelection(4);
        written.SetCurrentTime(ATimeRecord(146100.5));
        MemoryFile file;
        streamtest::WriteThrough(file, binary, [&](AStream& out) { written.Write(out); });
        ATimeManager read;
        streamtest::ReadThrough(file, binary, [&](AStream& in) { read.Read(in); });
        ASSERT_EQ(read.Periods().size(), 2u);
        EXPECT_EQ(read.Periods()[1].name, "Wet");
        EXPECT_EQ(read.Periods()[1].length.GetValue(), 30.0);
        EXPECT_EQ(read.Periods()[1].repeatCount, 3);
        EXPECT_EQ(read.Periods()[1].periodType, 1);
        EXPECT_EQ(read.Periods()[1].factor, 0.25);
        EXPECT_EQ(read.Periods()[1].stepCount, 6);
        EXPECT_EQ(read.GetTimeUnit(), 5);
        EXPECT_EQ(read.GetStart().GetValue(), 146097.0);
        EXPECT_EQ(read.GetCurrentSelection(), 4);
        EXPECT_TRUE(read.IsEnabled());
        EXPECT_EQ(read.GetCurrentTime().GetValue(), 146100.5);
    }
}

TEST_F(FixedClock, OldManagersReadWithoutFactorEnabledOrTime) {
    for (const char* version : {"46", "54"}) {
        SCOPED_TRACE(version);
        MemoryFile file;
        streamtest::WriteThrough(file, 0, [&](AStream& out) {
            // The old layout is written by hand, starting with the number of periods; the factor
            // is present only for version 54.
            out.WriteLong(1);
            out.WriteString("P");
            out.WriteDouble(2.0);
            out.WriteInt(1);
            out.WriteInt(0);
            out.WriteInt(10);
            if (std::string(version) == "54") out.WriteDouble(0.75);
            out.WriteInt(3);
            out.WriteDouble(5.0);
            out.WriteInt(0);
            out.WriteInt(777);
        });
        // Two bytes replace two bytes at the start of the file, so the body behind the version
        // does not move.
        file.bytes.replace(0, 2, version);
        ATimeManager read;
        streamtest::ReadThrough(file, 0, [&](AStream& in) {
            read.Read(in);
            // The 777 written last must be the next number read. Any other value means Read took
            // too many or too few fields for this version.
            std::int32_t after = 0;
            in.ReadInt(after);
            EXPECT_EQ(after, 777);
        });
        ASSERT_EQ(read.Periods().size(), 1u);
        // Without a stored factor the period gets 1.5.
        EXPECT_EQ(read.Periods()[0].factor, std::string(version) == "54" ? 0.75 : 1.5);
        EXPECT_FALSE(read.IsEnabled());
        EXPECT_EQ(read.GetCurrentTime().GetValue(), FixedNow());
    }
}

TEST_F(FixedClock, SettingTheTimeShowsItAndTellsDependents) {
    struct Watcher : AObject {
        std::int32_t what = 0;
        void Update(std::int32_t code, AObject*, AChangeData) override { what = code; }
    } watcher;
    ATimeManager manager(false);
    manager.AddDependent(&watcher);
    std::string shown;
    manager.SetTimeField([&](const std::string& text) { shown = text; });
    manager.SetCurrentTime(ATimeRecord(146097.5));
    EXPECT_EQ(shown, "1/1/2000 12:00:00");
    EXPECT_EQ(watcher.what, ATimeManager::kTimeChanged);
    manager.RemoveDependent(&watcher);
}

}  // namespace
