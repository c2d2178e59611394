/*
 * Handles string values held as a heap std::string in a value's container: storing them in a
 * stream, parsing and printing them, and converting them to and from numbers and raw C pointers.
 * Code that only needs the characters goes through one helper that turns a missing text into an
 * empty one. Conversions deal with special values first, by their mark, and look at the text only
 * afterwards. Raw input takes two steps: a pointer-sized buffer is handed out for the caller to
 * fill, then consumed and freed.
 */
#include "framework/base/AStringHandler.h"

#include "framework/base/ANumberFormat.h"
#include "framework/base/AStream.h"
#include "framework/base/NumberText.h"

#include <cstdlib>
#include <cstring>
#include <istream>
#include <ostream>

namespace {

// The shared empty string lets this return a reference even when the value has no text. Otherwise
// the reference points into the value, so it must not outlive that text.
const std::string& TextOf(const GeneralValue& v) {
    static const std::string kEmpty;
    const std::string* text = v.TextValue();
    return text != nullptr ? *text : kEmpty;
}

// Changes ASCII a to z only, so the result does not depend on the locale.
std::string UpperCased(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

}  // namespace

AStringHandler::AStringHandler() : ADataHandler("String", valuetype::kString, valuetype::kString) {}

void AStringHandler::MakeDefault(GeneralValue& result) { result.SetText(std::string()); }

void AStringHandler::ClearValue(GeneralValue& v) {
    ComplexValueContainer* container = v.Container();
    if (container == nullptr) return;
    delete static_cast<std::string*>(container->data);
    // The container stays with the value. Nulling its data makes a second clear a harmless delete
    // of null.
    container->data = nullptr;
}

void AStringHandler::WriteValue(AStream& stream, const GeneralValue& v) {
    stream.WriteString(TextOf(v));
    stream.WriteShort(static_cast<std::int16_t>(v.TypeCode()));
}

// Reads in the order WriteValue wrote: text first, then the type code that decides whether the
// text is kept.
void AStringHandler::ReadValue(AStream& stream, GeneralValue& v) {
    std::string text;
    std::int16_t stored = 0;
    stream.ReadString(text);
    stream.ReadShort(stored);
    std::int32_t code = stored;
    if (valuetype::TypeOf(code) == valuetype::kString) {
        // The new string is the one ClearValue later deletes through the container.
        v.MakeComplex(code, new std::string(std::move(text)));
    } else if (!valuetype::IsComplex(code) && valuetype::MarkOf(code) != 0) {
        // A special value that stood where a string was expected.
        v.SetPlain(code, GeneralValue::Payload{});
    } else {
        AStream::FailBadFormat();
    }
}

int AStringHandler::ParseValue(std::istream& in, GeneralValue& v) {
    std::string text;
    if (in.peek() == '"') {
        text = ReadQuotedText(in);
    } else {
        for (int c = in.peek(); c != std::char_traits<char>::eof() && c != ' ' && c != '\t' &&
                                c != '\n';
             c = in.peek()) {
            text += static_cast<char>(in.get());
        }
        // On empty input the first peek sets eofbit and the next one failbit. Dropping failbit
        // lets an empty field parse as an empty string, while eofbit stays set.
        in.clear(in.rdstate() & ~std::ios::failbit);
    }
    v.SetText(std::move(text));
    return 1;
}

void AStringHandler::WriteText(std::ostream& out, const GeneralValue& v) {
    out << '"' << TextOf(v) << '"';
}

// True for "t", "True" or "1"; other text, such as "yes" or " 1", is false.
int AStringHandler::IsTrue(const GeneralValue& v, AEvaluateContext*) {
    const std::string& text = TextOf(v);
    std::string upper = UpperCased(text);
    return (upper == "T" || upper == "TRUE" || text == "1") ? 1 : 0;
}

int AStringHandler::Format(const GeneralValue& v, GeneralValue& result, AEvaluateContext*,
                           const ANumberFormat*) {
    if (v.IsSpecial()) {
        result.SetText(SpecialValueText(v));
    } else {
        result.SetText(TextOf(v));
    }
    return 1;
}

int AStringHandler::ToReal(const GeneralValue& v, GeneralValue& result, AEvaluateContext*,
                           std::intptr_t) {
    if (v.IsSpecial()) {
        result.SetSpecial(v.Mark());
        return 1;
    }
    const std::string& text = TextOf(v);
    double number = 0.0;
    if (IsNotAvailableText(text)) {
        result.SetSpecial(valuetype::kNA);
    } else if (numtext::ScanReal(text, number)) {
        result.SetReal(number);
    } else {
        // Unreadable text also yields the not-available mark, so only the return value 0 tells it
        // from text that really says so.
        result.SetSpecial(valuetype::kNA);
        return 0;
    }
    return 1;
}

int AStringHandler::ToInteger(const GeneralValue& v, GeneralValue& result, AEvaluateContext*,
                              std::intptr_t) {
    if (v.IsSpecial()) {
        result.SetSpecial(v.Mark());
        return 1;
    }
    const std::string& text = TextOf(v);
    std::int32_t number = 0;
    if (IsNotAvailableText(text)) {
        result.SetSpecial(valuetype::kNA);
    } else if (numtext::ScanInteger(text, number)) {
        result.SetInteger(number);
    } else {
        result.SetSpecial(valuetype::kNA);
        return 0;
    }
    return 1;
}

int AStringHandler::FromString(const std::string& text, GeneralValue& result, AEvaluateContext*) {
    result.SetText(text);
    return 1;
}

int AStringHandler::FromReal(double x, GeneralValue& result, AEvaluateContext*) {
    result.SetText(numtext::PrintGeneral(x, 15, 6));
    return 1;
}

int AStringHandler::FromInteger(std::int32_t n, GeneralValue& result, AEvaluateContext*) {
    result.SetText(numtext::PrintInteger(n, 15));
    return 1;
}

// The pointer is borrowed from the value and lasts only while its string is unchanged.
const void* AStringHandler::RawPointer(const GeneralValue& v) {
    const std::string* text = v.TextValue();
    return text != nullptr ? text->c_str() : nullptr;
}

void* AStringHandler::NewRawBuffer() { return new const char*(nullptr); }

void AStringHandler::SetFromRaw(void* buffer, GeneralValue& v) {
    auto* holder = static_cast<const char**>(buffer);
    if (holder == nullptr) return;
    v.SetText(*holder != nullptr ? *holder : "");
    // Frees only the pointer cell from NewRawBuffer, not the characters it names. The buffer must
    // not be used again.
    delete holder;
}

void AStringHandler::ExportRaw(void* out, const GeneralValue& v) {
    const std::string& text = TextOf(v);
    // The receiver owns this copy and must release it with free. The extra byte holds the
    // terminator, so "abc" takes 4 bytes; a failed allocation hands out null.
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy != nullptr) std::memcpy(copy, text.c_str(), text.size() + 1);
    *static_cast<char**>(out) = copy;
}
