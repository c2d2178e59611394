/*
 * Stores, parses and prints tables of time-dependent values for four base types, with one handler
 * object per type registered at static initialisation. A table belongs to the value that holds it:
 * MakeEmpty allocates it and ClearValue deletes it. Single values inside a table go through the
 * base type's handler, and the conversions out of a table first pick one entry with TimedValueAt.
 * Stream form and text form each have a writer and a reader here, so a change to one side needs
 * its counterpart.
 */
#include "document/layers/ATimedDataHandler.h"

#include "document/layers/ATimedValue.h"
#include "expression/AEvaluateContext.h"
#include "framework/base/ADataHandlerManager.h"
#include "framework/base/AStream.h"
#include "framework/base/NumberText.h"

#include <istream>
#include <ostream>
#include <sstream>

namespace {

constexpr std::int32_t kTimedBits = 0x3000;
// One of the two timed bits; Format looks up an entry when it is set and otherwise takes the value
// as it stands.
constexpr std::int32_t kFormattedByEntryBit = 0x2000;

struct Registrar {
    Registrar(std::int32_t timedCode, std::int32_t baseCode, const char* name)
        : handler(new ATimedDataHandler(timedCode, baseCode)) {
        ADataHandlerManager::RegisterHandler(timedCode, name, handler);
    }
    ATimedDataHandler* handler;
};

const Registrar gTimedBoolean(valuetype::kTimedBoolean, valuetype::kBoolean, "*Timed Boolean");
const Registrar gTimedInteger(valuetype::kTimedInteger, valuetype::kInteger, "*Timed Integer");
const Registrar gTimedReal(valuetype::kTimedReal, valuetype::kReal, "*Timed Real");
const Registrar gTimedString(valuetype::kTimedString, valuetype::kString, "*Timed String");

void SkipBlanks(std::istream& in) {
    while (in.peek() == ' ' || in.peek() == '\t' || in.peek() == '\n' || in.peek() == '\r') in.get();
}

// Consumes characters up to and including the first of the stops; answers
// the one found, or EOF.
int SkipPast(std::istream& in, const char* stops) {
    // The character is kept as an int so that the end of the stream stays distinct from every real
    // character.
    for (int c = in.get(); c != std::char_traits<char>::eof(); c = in.get()) {
        for (const char* s = stops; *s != '\0'; ++s) {
            if (c == *s) return c;
        }
    }
    return std::char_traits<char>::eof();
}

}  // namespace

ATimedDataHandler::ATimedDataHandler(std::int32_t timedCode, std::int32_t baseCode)
    : ADataHandler("Timed Data", timedCode, baseCode), fBaseCode(baseCode) {}

ADataHandler* ATimedDataHandler::BaseHandler() {
    if (fBase == nullptr) {
        fBase = ADataHandlerManager::FindByCode(fBaseCode);
        SetTypeName(fBase->GetTypeName());
    }
    return fBase;
}

void ATimedDataHandler::MakeEmpty(GeneralValue& v) {
    v.Release();
    v.MakeComplex(BaseHandler()->GetTypeCode() | kTimedBits, new ATimedValueBlock);
}

void ATimedDataHandler::MakeDefault(GeneralValue& result) { MakeEmpty(result); }

void ATimedDataHandler::ClearValue(GeneralValue& v) {
    ComplexValueContainer* container = v.Container();
    if (container == nullptr) return;
    delete static_cast<ATimedValueBlock*>(container->data);
    // With the pointer nulled a second clear deletes nothing, and TimedValuesOf answers null.
    container->data = nullptr;
}

void ATimedDataHandler::WriteValue(AStream& stream, const GeneralValue& v) {
    const ATimedValueBlock* entries = TimedValuesOf(v);
    // A value without a table is written as count 0 and so reads back as an empty table.
    const std::int32_t count = entries != nullptr ? entries->Count() : 0;
    stream.WriteInt(count);
    for (std::int32_t i = 0; i < count; ++i) {
        const ATimedValue& entry = (*entries)[i];
        stream.WriteFiniteDouble(entry.time.GetValue());
        BaseHandler()->WriteValue(stream, entry.value);
        stream.WriteInt(entry.kind);
        stream.WriteDouble(entry.parameter);
    }
}

void ATimedDataHandler::ReadValue(AStream& stream, GeneralValue& v) {
    MakeEmpty(v);
    ATimedValueBlock* entries = TimedValuesOf(v);
    std::int32_t count = 0;
    stream.ReadCount(count);
    for (std::int32_t i = 0; i < count; ++i) {
        ATimedValue entry;
        double time = 0.0;
        stream.ReadFiniteDouble(time);
        entry.time.SetValue(time);
        BaseHandler()->ReadValue(stream, entry.value);
        stream.ReadInt(entry.kind);
        stream.ReadDouble(entry.parameter);
        // Sorting on insertion means the stored order does not matter; of two entries with equal
        // times the first one read stays.
        entries->InsertSorted(std::move(entry));
    }
}

// Accepts either a plain base value or a bracketed table and answers 1 on both paths, even for a
// table cut short by the end of the text. Entries completed before that point stay in v.
int ATimedDataHandler::ParseValue(std::istream& in, GeneralValue& v) {
    MakeEmpty(v);
    SkipBlanks(in);
    if (in.peek() != '[') {
        GeneralValue plain;
        BaseHandler()->ParseValue(in, plain);
        v = std::move(plain);
        return 1;
    }
    in.get();
    ATimedValueBlock* entries = TimedValuesOf(v);
    constexpr int kEnd = std::char_traits<char>::eof();
    while (in.good()) {
        SkipBlanks(in);
        if (in.peek() == kEnd) break;
        if (in.peek() == ']') {
            in.get();
            break;
        }
        ATimedValue entry;
        BaseHandler()->ParseValue(in, entry.value);
        // A value that fails to parse, or that runs into the end of the stream, ends the table
        // without adding its entry.
        if (!in.good()) break;
        SkipBlanks(in);
        bool timed = false;
        if (in.peek() == '@') {
            in.get();
            SkipBlanks(in);
            std::string text;
            while (in.peek() != kEnd && in.peek() != '<' && in.peek() != ';' && in.peek() != ']') {
                text += static_cast<char>(in.get());
            }
            while (!text.empty() && text.back() == ' ') text.pop_back();
            entry.time = TimedEntryTimeFromText(text);
            timed = true;
            SkipBlanks(in);
        }
        int ended = 0;
        // E followed by 0.5 inside the angle brackets gives the exponential kind with parameter
        // 0.5. L reads no parameter, and other letters leave the entry a step.
        if (timed && in.peek() == '<') {
            in.get();
            SkipBlanks(in);
            const int letter = in.get();
            if (letter == 'L') {
                entry.kind = ATimedValue::kLinear;
            } else if (letter == 'E' || letter == 'G') {
                entry.kind = letter == 'E' ? ATimedValue::kExponential : ATimedValue::kLogarithmic;
                SkipBlanks(in);
                if (!numtext::ReadReal(in, entry.parameter)) {
                    entry.parameter = 0.0;
                    // Clears the error state that a failed number can leave, since SkipPast could
                    // otherwise read no further.
                    in.clear();
                }
            }
            // A closing square bracket met first ends the whole table, so the search for the
            // semicolon below must then be skipped.
            ended = SkipPast(in, ">]") == ']';
        }
        if (!ended) ended = SkipPast(in, ";]") != ';';
        // An entry without a time is consumed but not stored. The others are appended in text
        // order, so the text must list ascending times for Find's binary search to work.
        if (timed) entries->InsertAt(std::move(entry), -1);
        if (ended) break;
    }
    return 1;
}

void ATimedDataHandler::WriteText(std::ostream& out, const GeneralValue& v) { WriteTextWithSeparator(out, v, " "); }

void ATimedDataHandler::WriteTextWithSeparator(std::ostream& out, const GeneralValue& v,
                                               const std::string& separator) {
    out << "[ ";
    if (const ATimedValueBlock* entries = TimedValuesOf(v)) {
        for (std::int32_t i = 0; i < entries->Count(); ++i) {
            const ATimedValue& entry = (*entries)[i];
            BaseHandler()->WriteText(out, entry.value);
            out << " @ " << entry.time.Format();
            if (entry.kind == ATimedValue::kLinear) {
                out << " < L >";
            } else if (entry.kind == ATimedValue::kExponential || entry.kind == ATimedValue::kLogarithmic) {
                out << (entry.kind == ATimedValue::kExponential ? " < E " : " < G ")
                    << numtext::PrintStreamDouble(entry.parameter) << " >";
            }
            // The last entry gets its semicolon too; ParseValue then meets the closing bracket at
            // the start of its next round.
            out << ";" << separator;
        }
    }
    out << " ] ";
}

// Without a context, or for a value that holds no table, the base handler receives the special N/A
// value; ToReal and ToInteger work the same way.
int ATimedDataHandler::IsTrue(const GeneralValue& v, AEvaluateContext* context) {
    return BaseHandler()->IsTrue(TimedValueAt(v, context), context);
}

int ATimedDataHandler::Format(const GeneralValue& v, GeneralValue& result, AEvaluateContext* context,
                              const ANumberFormat* format) {
    // One branch is an existing object and the other a returned value, so the conditional yields a
    // temporary in both cases; binding it to the reference keeps it alive to the end of the
    // method.
    const GeneralValue& shown = (v.TypeCode() & kFormattedByEntryBit) == 0 ? v : TimedValueAt(v, context);
    // A plain value of another type (an integer expression of a timed real
    // parameter) is formatted as its own type, not read as the base type.
    ADataHandler* handler = BaseHandler();
    if (!shown.IsComplex() && shown.Type() != handler->TypeCode() && !shown.IsSpecial()) {
        if (ADataHandler* own = ADataHandlerManager::FindByCode(shown.Type())) handler = own;
    }
    return handler->Format(shown, result, context, format);
}

int ATimedDataHandler::ToReal(const GeneralValue& v, GeneralValue& result, AEvaluateContext* context,
                              std::intptr_t extra) {
    return BaseHandler()->ToReal(TimedValueAt(v, context), result, context, extra);
}

int ATimedDataHandler::ToInteger(const GeneralValue& v, GeneralValue& result, AEvaluateContext* context,
                                 std::intptr_t extra) {
    return BaseHandler()->ToInteger(TimedValueAt(v, context), result, context, extra);
}

// Conversions from text and numbers go straight to the base handler, so no table is built here.
int ATimedDataHandler::FromString(const std::string& text, GeneralValue& result, AEvaluateContext* context) {
    return BaseHandler()->FromString(text, result, context);
}

int ATimedDataHandler::FromReal(double x, GeneralValue& result, AEvaluateContext* context) {
    return BaseHandler()->FromReal(x, result, context);
}

int ATimedDataHandler::FromInteger(std::int32_t n, GeneralValue& result, AEvaluateContext* context) {
    return BaseHandler()->FromInteger(n, result, context);
}
