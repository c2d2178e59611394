// Points in time and durations as one double: for a point in time the whole
// days since 1 January 1600 (1 January 2000 is 146097) with the time of day
// as the fraction.  Small value objects: they never have dependents.
#pragma once

#include "framework/base/AObject.h"

class ABaseTimeRecord : public AObject {
public:
    explicit ABaseTimeRecord(double value = 0.0) : fValue(value) { fFlags |= kNoDependents; }

    double GetValue() const { return fValue; }
    void SetValue(double value) { fValue = value; }

    bool operator==(const ABaseTimeRecord& other) const { return fValue == other.fValue; }

protected:
    double fValue;
};

// A point in time.
class ATimeRecord : public ABaseTimeRecord {
public:
    explicit ATimeRecord(double value) : ABaseTimeRecord(value) {}
};
