/*
 * Converts between a day number held as one double and calendar fields or text. SetDateTime builds
 * the number and GetDateTime takes it apart. Text goes in by filling six fields and handing them
 * to SetDateTime, and comes out through the fields of GetDateTime. The current time comes from one
 * replaceable process-wide clock, which also supplies the default date when text is read.
 */
#include "expression/ATimeRecord.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace {

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int YearLength(int year) { return IsLeapYear(year) ? 366 : 365; }

constexpr int kDaysBeforeMonth[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

// Uses the base record because the default constructor of ATimeRecord calls Now(), which would
// come straight back here.
double ComputerClock() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    ABaseTimeRecord record;
    record.SetDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                       local.tm_sec);
    return record.GetValue();
}

// Null selects ComputerClock; the pointer is shared by the whole process and is not locked.
ABaseTimeRecord::Clock gClock = nullptr;

void AppendTwoDigits(std::string& text, int value) {
    if (value < 10) text += '0';
    text += std::to_string(value);
}

}  // namespace

void ABaseTimeRecord::SetClock(Clock clock) { gClock = clock; }

double ABaseTimeRecord::Now() { return gClock ? gClock() : ComputerClock(); }

void ABaseTimeRecord::SetDateTime(int year, int month, int day, int hour, int minute, int second) {
    if (year < 0) year = 0;
    // 19 becomes 2019 and 20 becomes 1920; a negative year was set to 0 above, so it ends as 2000.
    if (year < 100) year += year < 20 ? 2000 : 1900;
    month = std::clamp(month, 1, 12);
    day = std::clamp(day, 1, 31);
    // The upper limits 24 and 60 are let through because the sum below carries them: hour 24 is
    // the next day's midnight.
    hour = std::clamp(hour, 0, 24);
    minute = std::clamp(minute, 0, 60);
    second = std::clamp(second, 0, 60);
    const int y = year - 1601;
    // Leap days of the years before this one are counted here, its own after February below. For 1
    // January 2000, y is 399: 146000 - 3 + 99 + 0, plus day 1, gives 146097.
    long days = 365L * (year - 1600) - y / 100 + y / 4 + y / 400;
    days += kDaysBeforeMonth[month - 1];
    if (month > 2 && IsLeapYear(year)) ++days;
    days += day;
    fValue = static_cast<double>(days) + minute / 1440.0 + hour / 24.0 + second / 86400.0;
}

void ABaseTimeRecord::GetDateTime(int& year, int& month, int& day, int& hour, int& minute, int& second) const {
    // Day numbers past some 270 000 years either way are held there, so
    // that no conversion below leaves the integers.
    constexpr double kFarthestDay = 1e8;
    const double held = std::isfinite(fValue) ? std::clamp(fValue, -kFarthestDay, kFarthestDay) : 0.0;
    // To the nearest second first, so that no field rounds up to 60 (or 24)
    // and a time just before midnight is the next day's midnight.
    const double value = std::round(held * 86400.0) / 86400.0;
    // A first estimate of the years since 1600 that can fall short; the loop below moves it
    // forward. For 146097, a is 399 and b is 366, which exceeds the 365 days of 1999, so the
    // result is day 1 of 2000.
    int a = static_cast<int>((400.0 * value + 97.0) / 146097.0 - 1.0);
    int b = static_cast<int>(value - 365.0 * a - (a - 1) / 4 + (a - 1) / 100 - (a - 1) / 400);
    while (b > YearLength(1600 + a)) {
        b -= YearLength(1600 + a);
        ++a;
    }
    year = 1600 + a;
    static constexpr int kMonthLength[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    month = 1;
    for (; month < 12; ++month) {
        const int length = kMonthLength[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
        if (b <= length) break;
        b -= length;
    }
    day = b;
    const double f = value - static_cast<double>(static_cast<long long>(value));
    // Rounded again because the subtraction leaves a fraction that can lie just under a whole
    // second.
    const long long seconds = std::llround(f * 86400.0);
    hour = static_cast<int>(seconds / 3600);
    minute = static_cast<int>(seconds / 60 % 60);
    second = static_cast<int>(seconds % 60);
}

void ABaseTimeRecord::ABaseTimeRecordFromText(const std::string& text) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    {
        ABaseTimeRecord today(Now());
        today.GetDateTime(year, month, day, hour, minute, second);
        hour = minute = second = 0;
    }
    // State 0 awaits a first number, 1 a day, 3 a year, 5 a minute and 6 a second. A number waits
    // in pending until a separator or the end of the text assigns it. In "3/15/99 10:05:07" the
    // space stores the year 99, which SetDateTime turns into 1999.
    int state = 0;
    double pending = 0.0;
    const auto closeGroup = [&] {
        if (state == 1) day = static_cast<int>(pending);
        else if (state == 3) year = static_cast<int>(pending);
        else if (state == 6) second = static_cast<int>(pending);
        state = 0;
    };
    std::size_t i = 0;
    bool ended = false;
    while (i < text.size() && !ended) {
        const char c = text[i];
        if (std::isdigit(static_cast<unsigned char>(c))) {
            int consumed = 0;
            // Consuming at least one character keeps the loop moving when the scan fails.
            if (std::sscanf(text.c_str() + i, "%lf%n", &pending, &consumed) != 1 || consumed <= 0) consumed = 1;
            i += static_cast<std::size_t>(consumed);
            continue;
        }
        if (c == '/') {
            if (state == 0) {
                month = static_cast<int>(pending);
                state = 1;
            } else if (state == 1) {
                day = static_cast<int>(pending);
                state = 3;
            } else {
                ended = true;
            }
        } else if (c == ':') {
            if (state == 0) {
                hour = static_cast<int>(pending);
                state = 5;
            } else if (state == 5) {
                minute = static_cast<int>(pending);
                state = 6;
            } else {
                ended = true;
            }
        } else if (c == ' ') {
            closeGroup();
        }
        ++i;
    }
    if (!ended) closeGroup();
    SetDateTime(year, month, day, hour, minute, second);
}

std::string ABaseTimeRecord::Format() const {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    GetDateTime(year, month, day, hour, minute, second);
    std::string text;
    // What shows is the time to the nearest second.
    const double shown = std::isfinite(fValue) ? std::round(fValue * 86400.0) / 86400.0 : fValue;
    if (shown >= 1.0) {
        text = std::to_string(month) + "/" + std::to_string(day) + "/" + std::to_string(year) + " ";
    }
    // NaN differs from its own truncation, so without the finite test it would print as 00:00:00.
    if (std::isfinite(shown) && shown != std::trunc(shown)) {
        AppendTwoDigits(text, hour);
        text += ':';
        AppendTwoDigits(text, minute);
        text += ':';
        AppendTwoDigits(text, second);
    }
    return text;
}
