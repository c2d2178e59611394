// Values that vary with model time: a table of (time, value, interpolation
// kind, parameter) entries kept sorted by time, held by a timed value type.
#pragma once

#include "expression/ATimeRecord.h"
#include "framework/base/GeneralValue.h"

#include <cstdint>
#include <string>
#include <vector>

class AEvaluateContext;

struct ATimedValue {
    // Interpolation kinds.
    static constexpr std::int32_t kStep = 1;
    static constexpr std::int32_t kLinear = 2;
    static constexpr std::int32_t kExponential = 3;
    static constexpr std::int32_t kLogarithmic = 4;

    ATimeRecord time{0.0};
    GeneralValue value;
    std::int32_t kind = kStep;
    double parameter = 0.0;  // of the exponential and logarithmic kinds
};

// The entries of a timed value, in ascending time without two equal times
// as long as only InsertSorted adds to it.
class ATimedValueBlock {
public:
    std::int32_t Count() const { return static_cast<std::int32_t>(fEntries.size()); }
    ATimedValue& operator[](std::int32_t index) { return fEntries[static_cast<std::size_t>(index)]; }
    const ATimedValue& operator[](std::int32_t index) const { return fEntries[static_cast<std::size_t>(index)]; }

    // Inserts after the entries with a time not above the entry's; an entry
    // whose time is already present is dropped.  Answers whether it went in.
    bool InsertSorted(ATimedValue entry);
    // The index of the entry at exactly the time, -1 when there is none.
    std::int32_t Find(double time) const;
    // Unordered insertion and removal; a negative index counts from the end
    // (-1 appends, or removes the last).
    void InsertAt(ATimedValue entry, std::int32_t index = -1);
    void RemoveAt(std::int32_t index = -1);
    void Clear() { fEntries.clear(); }

private:
    // The first entry whose time is greater than the time.
    std::size_t UpperBound(double time) const;

    std::vector<ATimedValue> fEntries;
};

// The entries of a value of a timed type, null for any other value.
ATimedValueBlock* TimedValuesOf(const GeneralValue& value);
// The entry at exactly the time, else the first entry; a static entry
// holding "$N/A" for an empty table.
const ATimedValue& TimedEntryAt(const ATimedValueBlock& entries, double time);
// The value at the context's time; "$N/A" without a context.
GeneralValue TimedValueAt(const GeneralValue& value, const AEvaluateContext* context);
// The time of an entry from its text form: a date and a time of day, or a
// time of day alone (within day 0); no text at all is time 0.
ATimeRecord TimedEntryTimeFromText(const std::string& text);
// Turns a plain boolean, integer, real or string into its timed type with
// one step entry at time 0.  Other values stay as they are.
void MakeTimed(GeneralValue& value);
