/*
 * Supplies the fallback behaviour that handlers of single value types override. Conversions a type
 * does not support leave the "$N/A" mark and answer 0, while storage and raw access do nothing.
 * ConvertFrom and Format are built on the virtual methods, so a type that overrides only
 * MakeDefault, the From methods or WriteText already changes their results. The static and
 * protected helpers read and write the text forms the handlers share.
 */
#include "framework/base/ADataHandler.h"

#include <istream>
#include <locale>
#include <sstream>
#include <utility>

ADataHandler::ADataHandler(std::string typeName, std::int32_t typeCode,
                           std::int32_t baseTypeCode)
    : typeName_(std::move(typeName)), typeCode_(typeCode), baseTypeCode_(baseTypeCode) {}

ADataHandler::~ADataHandler() = default;

void ADataHandler::ResetValue(GeneralValue& v) { v.ResetRaw(); }

void ADataHandler::MakeDefault(GeneralValue& result) {
    // A complex type gets code 0 here, because a zeroed payload holds no object for its code to
    // describe.
    result.SetPlain(valuetype::IsComplex(typeCode_) ? 0 : typeCode_, GeneralValue::Payload{});
}

void ADataHandler::ConvertFrom(GeneralValue& result, std::int32_t sourceCode, const void* raw) {
    // Setting the default first gives a null pointer or an unlisted source code a defined result.
    // The answers of the From methods are dropped, so a failed conversion shows only in the value
    // they leave.
    MakeDefault(result);
    if (raw == nullptr) return;
    switch (sourceCode) {
        case valuetype::kBoolean:
        case valuetype::kInteger:
            FromInteger(*static_cast<const std::int32_t*>(raw), result, nullptr);
            break;
        case valuetype::kReal:
            FromReal(*static_cast<const double*>(raw), result, nullptr);
            break;
        case valuetype::kString:
            FromString(static_cast<const char*>(raw), result, nullptr);
            break;
        default:
            break;
    }
}

void ADataHandler::ClearValue(GeneralValue& v) {
    // Complex values stay untouched; a type that owns something must override this to release it.
    if (!v.IsComplex()) MakeDefault(v);
}

void ADataHandler::CopyValue(GeneralValue& destination, const GeneralValue& source) {
    destination = source;
}

ADataHandler* ADataHandler::ElementHandler() { return this; }

void ADataHandler::WriteValue(AStream&, const GeneralValue&) {}

void ADataHandler::ReadValue(AStream&, GeneralValue&) {}

int ADataHandler::ParseValue(std::istream&, GeneralValue&) { return 0; }

void ADataHandler::WriteText(std::ostream&, const GeneralValue&) {}

int ADataHandler::IsTrue(const GeneralValue&, AEvaluateContext*) { return 0; }

int ADataHandler::Format(const GeneralValue& v, GeneralValue& result, AEvaluateContext*,
                         const ANumberFormat*) {
    // Specials are answered here, so WriteText is called only with ordinary values.
    if (v.IsSpecial()) {
        result.SetText(SpecialValueText(v));
        return 1;
    }
    std::ostringstream out;
    // The classic locale keeps the decimal point and digit grouping independent of the user's
    // settings.
    out.imbue(std::locale::classic());
    WriteText(out, v);
    result.SetText(out.str());
    return 1;
}

int ADataHandler::ToReal(const GeneralValue& v, GeneralValue& result, AEvaluateContext*,
                         std::intptr_t) {
    // A special value keeps its mark and counts as converted (1); an ordinary one becomes "$N/A"
    // with 0.
    result.SetSpecial(v.IsSpecial() ? v.Mark() : valuetype::kNA);
    return v.IsSpecial() ? 1 : 0;
}

int ADataHandler::ToInteger(const GeneralValue& v, GeneralValue& result,
                            AEvaluateContext* context, std::intptr_t extra) {
    // The qualified name bypasses virtual dispatch: overriding ToReal alone does not change this
    // result.
    return ADataHandler::ToReal(v, result, context, extra);
}

int ADataHandler::FromString(const std::string&, GeneralValue& result, AEvaluateContext*) {
    result.SetSpecial(valuetype::kNA);
    return 0;
}

int ADataHandler::FromReal(double, GeneralValue& result, AEvaluateContext*) {
    result.SetSpecial(valuetype::kNA);
    return 0;
}

int ADataHandler::FromInteger(std::int32_t, GeneralValue& result, AEvaluateContext*) {
    result.SetSpecial(valuetype::kNA);
    return 0;
}

const void* ADataHandler::RawPointer(const GeneralValue&) { return nullptr; }

void* ADataHandler::NewRawBuffer() { return nullptr; }

void ADataHandler::SetFromRaw(void*, GeneralValue&) {}

void ADataHandler::ExportRaw(void*, const GeneralValue&) {}

int ADataHandler::MatchSpecialText(std::istream& in) {
    // "$", "n", then "/" and "a", or "a" and "n"; any case.
    auto next = [&in](auto accepts) {
        int c = in.peek();
        if (c == std::char_traits<char>::eof() || !accepts(static_cast<char>(c))) return false;
        in.get();
        return true;
    };
    auto is = [](char lower) {
        return [lower](char c) { return c == lower || c == lower - 'a' + 'A'; };
    };
    if (!next([](char c) { return c == '$'; })) return 0;
    if (!next(is('n'))) return 0;
    // The character after "$n" picks the form: '/' leaves "a" to match, otherwise "an" must
    // follow. "$nb" answers 0 with "$n" consumed and 'b' still unread.
    int c = in.peek();
    if (c == '/') {
        in.get();
        return next(is('a')) ? 1 : 0;
    }
    if (!next(is('a'))) return 0;
    return next(is('n')) ? 1 : 0;
}

std::string ADataHandler::SpecialValueText(const GeneralValue& v) {
    switch (v.Mark()) {
        case valuetype::kNaN:
            return "$NaN";
        case valuetype::kNA:
            return "$N/A";
        default:
            return "???";
    }
}

bool ADataHandler::IsNotAvailableText(const std::string& text) {
    std::string upper = text;
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    // "$n/a" and "$NA" match, but "$NaN" does not, nor does a text with blanks around it.
    return upper == "$N/A" || upper == "$NA";
}

std::string ADataHandler::ReadQuotedText(std::istream& in) {
    std::string text;
    // The opening quote is dropped unchecked, so the stream must stand on it at the call.
    in.get();
    // There is no escape for a quote: from "a""b" the first call returns a and leaves "b" with its
    // quotes.
    for (int c = in.get(); c != std::char_traits<char>::eof() && c != '"'; c = in.get()) {
        text += static_cast<char>(c);
    }
    // Without a closing quote the text up to the end of input is returned, and clearing failbit
    // keeps that from counting as a failed read.
    in.clear(in.rdstate() & ~std::ios::failbit);
    return text;
}
