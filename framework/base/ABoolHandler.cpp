/*
 * Moves truth values between text, numbers, raw memory and a one-character stream record. A
 * nonzero integer payload counts as true. Formatting and the conversions to real and integer test
 * for a special value before they look at the payload, so a mark is passed on and not taken for
 * true or false.
 */
#include "framework/base/ABoolHandler.h"

#include "framework/base/ANumberFormat.h"
#include "framework/base/AStream.h"
#include "framework/base/NumberText.h"

#include <istream>
#include <ostream>

namespace {

bool IsWordEnd(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

ABoolHandler::ABoolHandler() : ADataHandler("Boolean", valuetype::kBoolean, valuetype::kBoolean) {}

void ABoolHandler::MakeDefault(GeneralValue& result) { result.SetBoolean(false); }

void ABoolHandler::WriteValue(AStream& stream, const GeneralValue& v) {
    // The record is one character, and ReadValue takes everything except 'T' as false.
    stream.WriteChar(v.IntegerValue() != 0 ? 'T' : 'F');
}

void ABoolHandler::ReadValue(AStream& stream, GeneralValue& v) {
    char stored = 0;
    stream.ReadChar(stored);
    v.SetBoolean(stored == 'T');
}

int ABoolHandler::ParseValue(std::istream& in, GeneralValue& v) {
    // Peeking leaves the character in the stream, so the chosen branch still reads its text from
    // the start.
    int next = in.peek();
    if (next == '$') {
        if (MatchSpecialText(in) == 0) return 0;
        v.SetSpecial(valuetype::kNA);
        return 1;
    }
    if ((next >= '0' && next <= '9') || next == '+' || next == '-' || next == '.') {
        std::int32_t number = 0;
        numtext::ReadInteger(in, number);
        v.SetInteger(number != 0 ? 1 : 0);
        return 1;
    }
    // A word, read up to and including the white space after it.
    std::string word;
    // The white space that ends the word is consumed too. "yes " gives "YES" and true; an unknown
    // or empty word gives false, still with the answer 1.
    for (int c = in.get(); c != std::char_traits<char>::eof() && !IsWordEnd(c); c = in.get()) {
        word += Upper(static_cast<char>(c));
    }
    // Reaching the end of input in get() sets failbit as well as eofbit. A word that ends the
    // input is valid, so only failbit is dropped and the end stays visible to the caller.
    in.clear(in.rdstate() & ~std::ios::failbit);
    bool yes = word == "TRUE" || word == "T" || word == "YES" || word == "Y" || word == "1";
    v.SetInteger(yes ? 1 : 0);
    return 1;
}

void ABoolHandler::WriteText(std::ostream& out, const GeneralValue& v) {
    if (v.IsSpecial()) {
        out << SpecialValueText(v);
    } else {
        out << numtext::PrintInteger(v.IntegerValue());
    }
}

int ABoolHandler::IsTrue(const GeneralValue& v, AEvaluateContext*) {
    return v.IntegerValue() != 0 ? 1 : 0;
}

int ABoolHandler::Format(const GeneralValue& v, GeneralValue& result, AEvaluateContext*,
                         const ANumberFormat* format) {
    if (v.IsSpecial()) {
        result.SetText(SpecialValueText(v));
        return 1;
    }
    std::string text = v.IntegerValue() != 0 ? "True" : "False";
    if (format != nullptr) {
        std::int32_t n = format->FieldLength();
        // The field length only shortens: 1 turns "True" into "T", while 10 leaves it unpadded.
        // Testing n > 0 first keeps a negative length from becoming a huge unsigned size.
        if (n > 0 && static_cast<std::size_t>(n) < text.size()) text.resize(static_cast<std::size_t>(n));
    }
    result.SetText(std::move(text));
    return 1;
}

int ABoolHandler::ToReal(const GeneralValue& v, GeneralValue& result, AEvaluateContext*,
                         std::intptr_t) {
    if (v.IsSpecial()) {
        result.SetSpecial(v.Mark());
    } else {
        result.SetReal(v.IntegerValue() != 0 ? 1.0 : 0.0);
    }
    return 1;
}

int ABoolHandler::ToInteger(const GeneralValue& v, GeneralValue& result, AEvaluateContext*,
                            std::intptr_t) {
    if (v.IsSpecial()) {
        result.SetSpecial(v.Mark());
    } else {
        result.SetInteger(v.IntegerValue() != 0 ? 1 : 0);
    }
    return 1;
}

int ABoolHandler::FromString(const std::string& text, GeneralValue& result, AEvaluateContext*) {
    std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        result.SetSpecial(valuetype::kNA);
        return 0;
    }
    // Only the first character after the blanks decides, in either case: "  yes" and "T" are true,
    // "no" is false.
    char c = Upper(text[first]);
    result.SetBoolean(c == '1' || c == 'T' || c == 'Y');
    return 1;
}

int ABoolHandler::FromReal(double x, GeneralValue& result, AEvaluateContext*) {
    // No rounding takes place: 0.25 is true, and so is a NaN, since it compares unequal to 0.0.
    result.SetBoolean(x != 0.0);
    return 1;
}

int ABoolHandler::FromInteger(std::int32_t n, GeneralValue& result, AEvaluateContext*) {
    result.SetBoolean(n != 0);
    return 1;
}

// The caller's buffer must hold a 32-bit integer; the payload is copied as stored, not reduced to
// 0 or 1.
void ABoolHandler::ExportRaw(void* out, const GeneralValue& v) {
    *static_cast<std::int32_t*>(out) = v.IntegerValue();
}
