// The two conditions that decide which values an overlay uses ("v > 5 and
// v <= 20").  A condition is a type (the comparison) and a value; type 0
// lets every value pass.  The contouring takes it directly as its filter.
#pragma once

#include "framework/base/AObject.h"
#include "geometry/XValueFilter.h"

#include <cstdint>
#include <string>

class AOverlayValidRangInfo : public AObject, public XValueFilter {
public:
    enum ExcludeType : std::int32_t {
        kNone = 0,
        kGreater = 1,
        kGreaterOrEqual = 2,
        kNotEqual = 3,
        kLessOrEqual = 4,
        kLess = 5,
        kEqual = 6
    };

    // Whether v satisfies the condition "v <type> threshold"; unknown types
    // never do.
    // Inline: a colour map asks it of every node.
    static bool Compare(double value, std::int32_t type, double threshold) {
        switch (type) {
            case kNone: return true;
            case kGreater: return value > threshold;
            case kGreaterOrEqual: return value >= threshold;
            case kNotEqual: return value != threshold;
            case kLessOrEqual: return !(value > threshold);
            case kLess: return !(value >= threshold);
            case kEqual: return value == threshold;
            default: return false;
        }
    }

    // Whether every value passes, not a number included.
    bool AcceptsEverything() const { return fType1 == kNone && fType2 == kNone; }
    // Both conditions hold.
    bool Accepts(double value) const { return Compare(value, fType1, fValue1) && Compare(value, fType2, fValue2); }
    bool Accepts(const double* value) const override { return value != nullptr && Accepts(*value); }
    // Whether some value can satisfy both conditions (only the bounds of
    // types 1, 2, 4 and 5 count).
    bool CheckConsistency() const;
    // "<= 5 and > 5": each set condition's operator and value.
    std::string Describe() const;

    std::int32_t GetType1() const { return fType1; }
    std::int32_t GetType2() const { return fType2; }
    double GetValue1() const { return fValue1; }
    double GetValue2() const { return fValue2; }
    void SetType1(std::int32_t type) { fType1 = type; }
    void SetType2(std::int32_t type) { fType2 = type; }
    void SetValue1(double value) { fValue1 = value; }
    void SetValue2(double value) { fValue2 = value; }

private:
    std::int32_t fType1 = kNone;
    std::int32_t fType2 = kNone;
    double fValue1 = 0.0;
    double fValue2 = 0.0;
};

// The operator text of a type ("" for 0 and for unknown types).
std::string ExcludeTypeText(std::int32_t type);
// The type of an operator text, the whole text compared exactly; 0 for
// any other text.
std::int32_t ParseExcludeType(const std::string& text);
