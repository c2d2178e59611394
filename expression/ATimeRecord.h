// Points in time and durations as one double: for a point in time the whole
// days since 1 January 1600 (1 January 2000 is 146097) with the time of day
// as the fraction.  Small value objects: they never have dependents.
//
// The two conversions agree for day numbers from 731 (1 January 1602) on.
#pragma once

#include "framework/base/AObject.h"

#include <string>

class ABaseTimeRecord : public AObject {
public:
    explicit ABaseTimeRecord(double value = 0.0) : fValue(value) { fFlags |= kNoDependents; }

    double GetValue() const { return fValue; }
    void SetValue(double value) { fValue = value; }

    bool operator==(const ABaseTimeRecord& other) const { return fValue == other.fValue; }

    // From a calendar date and time of day.  Years below 100 are two-digit
    // (0-19 are 20xx, 20-99 are 19xx); the other fields are clamped.
    void SetDateTime(int year, int month, int day, int hour, int minute, int second);
    void GetDateTime(int& year, int& month, int& day, int& hour, int& minute, int& second) const;
    // Reads "month/day/year hour:minute:second", any part left out: the date
    // defaults to today and the time to midnight.
    void ABaseTimeRecordFromText(const std::string& text);
    // "12/31/1999 " for a whole day number of at least 1, "10:05:07" for a
    // time of day, both for a day number with a fraction.
    std::string Format() const;

    // The source of the computer's local date and time, as a day number;
    // tests install a fixed one.  Null restores the computer's clock.
    using Clock = double (*)();
    static void SetClock(Clock clock);
    static double Now();

protected:
    double fValue;
};

// A point in time.  The default is the computer's date and time to the
// second.
class ATimeRecord : public ABaseTimeRecord {
public:
    ATimeRecord() : ABaseTimeRecord(Now()) {}
    explicit ATimeRecord(double value) : ABaseTimeRecord(value) {}
};

// A duration in days.
class ATimeIntervalRecord : public ABaseTimeRecord {
public:
    explicit ATimeIntervalRecord(double value = 0.0) : ABaseTimeRecord(value) {}
};
