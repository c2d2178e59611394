/*
 * Converts 32-bit integer values to and from streams, parsed text, display text and reals. A value
 * may instead hold a special mark, and the text, format and conversion methods test for it before
 * they touch the integer, so the mark passes through rather than turning into a number. The int
 * results report success; among the conversions, only unreadable text in FromString gives 0.
 */
#include "framework/base/AIntHandler.h"

#include "framework/base/ANumberFormat.h"
#include "framework/base/AStream.h"
#include "framework/base/NumberText.h"

#include <istream>
#include <ostream>

AIntHandler::AIntHandler() : ADataHandler("Integer", valuetype::kInteger, valuetype::kInteger) {}

void AIntHandler::MakeDefault(GeneralValue& result) { result.SetInteger(0); }

void AIntHandler::WriteValue(AStream& stream, const GeneralValue& v) {
    stream.WriteInt(v.IntegerValue());
}

void AIntHandler::ReadValue(AStream& stream, GeneralValue& v) {
    // Starts at 0 so that the value is defined even if the read leaves it alone.
    std::int32_t stored = 0;
    stream.ReadInt(stored);
    v.SetInteger(stored);
}

// Peeks at one character to choose the reader without consuming it. Bare numbers are read as reals
// and then cut to an integer, while quoted text must scan as an integer. Whatever can't be read,
// end of input included, becomes 0, and the result is still 1.
int AIntHandler::ParseValue(std::istream& in, GeneralValue& v) {
    int next = in.peek();
    if ((next >= '0' && next <= '9') || next == '+' || next == '-' || next == '.') {
        double number = 0.0;
        if (!numtext::ReadReal(in, number)) number = 0.0;
        v.SetInteger(numtext::TruncateToInt32(number));
    } else if (next == '"') {
        std::int32_t number = 0;
        if (!numtext::ScanInteger(ReadQuotedText(in), number)) number = 0;
        v.SetInteger(number);
    } else if (next == '$' && MatchSpecialText(in) != 0) {
        v.SetSpecial(valuetype::kNA);
    } else {
        v.SetInteger(0);
    }
    return 1;
}

void AIntHandler::WriteText(std::ostream& out, const GeneralValue& v) {
    if (v.IsSpecial()) {
        out << SpecialValueText(v);
    } else {
        out << numtext::PrintInteger(v.IntegerValue());
    }
}

int AIntHandler::IsTrue(const GeneralValue& v, AEvaluateContext*) {
    return v.IntegerValue() != 0 ? 1 : 0;
}

int AIntHandler::Format(const GeneralValue& v, GeneralValue& result, AEvaluateContext*,
                        const ANumberFormat* format) {
    if (v.IsSpecial()) {
        result.SetText(SpecialValueText(v));
    } else {
        // Fixed and exponent formats render through FormatReal, so 5 with F8.2 gives four blanks
        // and 5.00.
        result.SetText(FormatInteger(v.IntegerValue(), format));
    }
    return 1;
}

int AIntHandler::ToReal(const GeneralValue& v, GeneralValue& result, AEvaluateContext*,
                        std::intptr_t) {
    if (v.IsSpecial()) {
        result.SetSpecial(v.Mark());
    } else {
        result.SetReal(v.IntegerValue());
    }
    return 1;
}

int AIntHandler::ToInteger(const GeneralValue& v, GeneralValue& result, AEvaluateContext*,
                           std::intptr_t) {
    if (v.IsSpecial()) {
        result.SetSpecial(v.Mark());
    } else {
        result.SetInteger(v.IntegerValue());
    }
    return 1;
}

// Both failures and recognised not-available text store kNA; only the return value tells them
// apart.
int AIntHandler::FromString(const std::string& text, GeneralValue& result, AEvaluateContext*) {
    if (IsNotAvailableText(text)) {
        result.SetSpecial(valuetype::kNA);
        return 1;
    }
    std::int32_t number = 0;
    if (!numtext::ScanInteger(text, number)) {
        result.SetSpecial(valuetype::kNA);
        return 0;
    }
    result.SetInteger(number);
    return 1;
}

int AIntHandler::FromReal(double x, GeneralValue& result, AEvaluateContext*) {
    result.SetInteger(numtext::TruncateToInt32(x));
    return 1;
}

int AIntHandler::FromInteger(std::int32_t n, GeneralValue& result, AEvaluateContext*) {
    result.SetInteger(n);
    return 1;
}

// The caller must supply room for an aligned 32-bit integer.
void AIntHandler::ExportRaw(void* out, const GeneralValue& v) {
    *static_cast<std::int32_t*>(out) = v.IntegerValue();
}
