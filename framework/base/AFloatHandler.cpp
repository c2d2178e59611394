/*
 * Handles real values: their stream record, their text and their conversions. A value may carry a
 * special mark such as kNA instead of a number, so WriteText, Format, ToReal and ToInteger test
 * for it before they use the number. In a stream the payload comes first and its type code second,
 * and reading needs both before it can set the value.
 */
#include "framework/base/AFloatHandler.h"

#include "framework/base/ANumberFormat.h"
#include "framework/base/AStream.h"
#include "framework/base/NumberText.h"

#include <istream>
#include <ostream>

namespace {

// A real record carries its code and eight payload bytes: any plain type
// whose payload fits them (boolean, integer, real, or no type at all).  A
// complex type or a reference would take the bytes for pointers.
bool FitsRealRecord(std::int32_t code) {
    if (valuetype::IsComplex(code)) return false;
    std::int32_t type = valuetype::TypeOf(code);
    return type == 0 || type == valuetype::kBoolean || type == valuetype::kInteger ||
           type == valuetype::kReal;
}

}  // namespace

AFloatHandler::AFloatHandler() : ADataHandler("Real", valuetype::kReal, valuetype::kReal) {}

void AFloatHandler::MakeDefault(GeneralValue& result) { result.SetReal(0.0); }

void AFloatHandler::WriteValue(AStream& stream, const GeneralValue& v) {
    stream.WriteDouble(v.RealValue());
    stream.WriteShort(static_cast<std::int16_t>(v.TypeCode()));
}

void AFloatHandler::ReadValue(AStream& stream, GeneralValue& v) {
    GeneralValue::Payload payload{};
    stream.ReadDouble(payload.real);
    // Streams before version 24 hold the double alone, so the code stays kReal; reading a short
    // there would take two bytes of the next item.
    std::int32_t code = valuetype::kReal;
    if (stream.GetVersion().DataVersion() >= 24) {
        std::int16_t stored = 0;
        stream.ReadShort(stored);
        code = stored;
        if (!FitsRealRecord(code)) AStream::FailBadFormat();
    }
    v.SetPlain(code, payload);
}

int AFloatHandler::ParseValue(std::istream& in, GeneralValue& v) {
    // Only peeks, so that the reader chosen below still sees the first character. The answer is 1
    // for every input: text that is no number gives 0.0.
    int next = in.peek();
    if ((next >= '0' && next <= '9') || next == '+' || next == '-' || next == '.') {
        double number = 0.0;
        // Set again on failure, so that the result does not depend on what a failed read left in
        // the variable.
        if (!numtext::ReadReal(in, number)) number = 0.0;
        v.SetReal(number);
    } else if (next == '"') {
        double number = 0.0;
        if (!numtext::ScanReal(ReadQuotedText(in), number)) number = 0.0;
        v.SetReal(number);
    } else if (next == '$' && MatchSpecialText(in) != 0) {
        // Whichever special text matched, the value becomes kNA. A "$" that starts none of them
        // ends in the last branch as 0.0.
        v.SetSpecial(valuetype::kNA);
    } else {
        v.SetReal(0.0);
    }
    return 1;
}

void AFloatHandler::WriteText(std::ostream& out, const GeneralValue& v) {
    if (v.IsSpecial()) {
        out << SpecialValueText(v);
    } else {
        out << numtext::PrintGeneral(v.RealValue(), 0, 6);
    }
}

int AFloatHandler::IsTrue(const GeneralValue& v, AEvaluateContext*) {
    // The mark is not tested here. A NaN differs from 0.0 and counts as true, while -0.0 counts as
    // false.
    return v.RealValue() != 0.0 ? 1 : 0;
}

int AFloatHandler::Format(const GeneralValue& v, GeneralValue& result, AEvaluateContext*,
                          const ANumberFormat* format) {
    if (v.IsSpecial()) {
        result.SetText(SpecialValueText(v));
    } else {
        result.SetText(FormatReal(v.RealValue(), format));
    }
    return 1;
}

int AFloatHandler::ToReal(const GeneralValue& v, GeneralValue& result, AEvaluateContext*,
                          std::intptr_t) {
    if (v.IsSpecial()) {
        // The mark itself is passed on, so a kNA stays a kNA instead of turning into a number.
        result.SetSpecial(v.Mark());
    } else {
        result.SetReal(v.RealValue());
    }
    return 1;
}

int AFloatHandler::ToInteger(const GeneralValue& v, GeneralValue& result, AEvaluateContext*,
                             std::intptr_t) {
    if (v.IsSpecial()) {
        result.SetSpecial(v.Mark());
    } else {
        result.SetInteger(numtext::TruncateToInt32(v.RealValue()));
    }
    return 1;
}

int AFloatHandler::FromString(const std::string& text, GeneralValue& result, AEvaluateContext*) {
    if (IsNotAvailableText(text)) {
        result.SetSpecial(valuetype::kNA);
        return 1;
    }
    double number = 0.0;
    // Text that cannot be read gives kNA just as the not-available text does; only the answer, 0
    // against 1, tells the two apart. ParseValue gives 0.0 in such a case.
    if (!numtext::ScanReal(text, number)) {
        result.SetSpecial(valuetype::kNA);
        return 0;
    }
    result.SetReal(number);
    return 1;
}

int AFloatHandler::FromReal(double x, GeneralValue& result, AEvaluateContext*) {
    result.SetReal(x);
    return 1;
}

int AFloatHandler::FromInteger(std::int32_t n, GeneralValue& result, AEvaluateContext*) {
    // A double holds every 32-bit integer exactly, so nothing is rounded.
    result.SetReal(n);
    return 1;
}

// The caller's memory must have room and alignment for a double. The mark is not exported with it.
void AFloatHandler::ExportRaw(void* out, const GeneralValue& v) {
    *static_cast<double*>(out) = v.RealValue();
}
