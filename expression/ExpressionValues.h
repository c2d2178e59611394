// Value helpers of the expression language: reading and making the values
// that the nodes and the function contexts compute with.
#pragma once

#include "framework/base/GeneralValue.h"

#include <cstdint>
#include <limits>
#include <string>

class ADataHandler;
class AParseNode;

namespace expr {

// The four program-wide handlers.
ADataHandler* RealHandler();
ADataHandler* IntegerHandler();
ADataHandler* StringHandler();
ADataHandler* BooleanHandler();
// The handler registered for the code (low 4 bits ignored); "Real" when none.
ADataHandler* HandlerFor(std::int32_t code);

inline std::int32_t TypeOf(const GeneralValue& value) { return value.TypeCode(); }
inline bool IsSpecial(const GeneralValue& value) { return (TypeOf(value) & 0xf) != 0; }
inline std::int32_t SpecialMark(const GeneralValue& value) { return TypeOf(value) & 0xf; }

// The payload read as a 32-bit integer (its first word) or as a double.
inline std::int32_t IntOf(const GeneralValue& value) { return value.IntegerValue(); }
inline double RealOf(const GeneralValue& value) { return value.RealValue(); }
// The text of a string value.
const std::string& TextOf(const GeneralValue& value);

inline void SetInteger(GeneralValue& value, std::int32_t n) { value.SetInteger(n); }
inline void SetReal(GeneralValue& value, double x) { value.SetReal(x); }
// SetReal for a record that is written again and again: a plain real is
// overwritten in place, with the same result as SetReal.
[[gnu::always_inline]] inline void StoreReal(GeneralValue& value, double x) {
    if (value.TypeCode() == valuetype::kReal && value.GetPayload().words[1] == nullptr) {
        value.MutablePayload().real = x;
        return;
    }
    value.SetReal(x);
}
// A real special value without payload: mark 1 "$NaN", 2 "$N/A".
inline void SetSpecial(GeneralValue& value, std::int32_t mark) { value.SetSpecial(mark); }
inline void SetNaN(GeneralValue& value) { SetSpecial(value, 1); }
inline void SetNotAvailable(GeneralValue& value) { SetSpecial(value, 2); }
// A new string value holding the text.
void SetString(GeneralValue& value, std::string text);

// A value for an array of plain doubles: a real as it is, an integer or a
// boolean as its number; a special value as a quiet NaN with its mark (1
// "$NaN", 2 "$N/A"), any other value (a string) as a quiet NaN with mark 1.
// A number has mark 0.
inline double PlainReal(const GeneralValue& value, std::uint8_t& mark) {
    const std::int32_t code = TypeOf(value);
    mark = static_cast<std::uint8_t>(code & 0xf);
    if (mark == 0) {
        if (code == valuetype::kReal) return value.RealValue();
        if (code == valuetype::kInteger || code == valuetype::kBoolean) return value.IntegerValue();
        mark = valuetype::kNaN;
    }
    return std::numeric_limits<double>::quiet_NaN();
}

// The same with the mark optional.
inline double PlainReal(const GeneralValue& value, std::uint8_t* mark) {
    std::uint8_t own = 0;
    const double real = PlainReal(value, own);
    if (mark != nullptr) *mark = own;
    return real;
}

// "$NaN" for mark 1, "$N/A" for mark 2, "???" otherwise.
std::string SpecialText(const GeneralValue& value);

}  // namespace expr
