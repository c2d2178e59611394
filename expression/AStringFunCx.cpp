/*
 * Provides byte-wise string functions to expressions. The constructor enters each callback in the
 * table of AStringMapFunCx together with its result type, argument names and argument types. The
 * base class wraps the arguments in conversions to those types at lookup, so the callbacks read
 * them as text or integers without checking. Each callback computes its value inside RunInOwnFrame
 * and writes it to the result.
 */
#include "expression/AStringFunCx.h"

#include "expression/ExpressionValues.h"

using namespace expr;

std::string SubstringOf(const std::string& text, std::int64_t from, std::int64_t count) {
    const auto length = static_cast<std::int64_t>(text.size());
    // For "Hello" a start of -1 becomes 5, the last byte. A start of -6 becomes 0, which the range
    // test below turns into an empty string.
    if (from < 0) from += length + 1;
    if (count < 0) {
        // A negative count ends at the start position. With "Hello", 4 and -2, count becomes 2 and
        // from becomes 3, giving "ll". A count reaching past the front is cut first: 2 and -5
        // become count 2 from 1, giving "He".
        if (count + from < 0) count = -from;
        count = -count;
        from = from + 1 - count;
    }
    // A count past the end is cut to what is left: from 4, count 10 gives 2, so "lo".
    if (from + count - 1 > length) count = length - from + 1;
    if (from < 1 || from > length || count <= 0) return std::string();
    return text.substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(count));
}

namespace {

#define VELMO_STRING_ARGS                                                                                   \
    const double *, GeneralValueList &arguments, ALWFunctionDesc &, std::intptr_t, AStringMapFunCx &, \
        AEvaluateContext &, GeneralValue &result

// 0-based position of the first occurrence, -1 when none; "" is found at 0.
std::int64_t Search(const GeneralValueList& arguments) {
    const std::string::size_type at = TextOf(arguments[0]).find(TextOf(arguments[1]));
    return at == std::string::npos ? -1 : static_cast<std::int64_t>(at);
}

void Contains(VELMO_STRING_ARGS) {
    RunInOwnFrame(result, [&] { SetInteger(result, Search(arguments) >= 0 ? 1 : 0); });
}

void StrIndex(VELMO_STRING_ARGS) {
    // Adding 1 turns the offset into a position from 1 and the -1 of a failed search into 0.
    RunInOwnFrame(result, [&] { SetInteger(result, static_cast<std::int32_t>(Search(arguments) + 1)); });
}

void Length(VELMO_STRING_ARGS) {
    RunInOwnFrame(result, [&] { SetInteger(result, static_cast<std::int32_t>(TextOf(arguments[0]).size())); });
}

void Substring(VELMO_STRING_ARGS) {
    RunInOwnFrame(result, [&] {
        SetString(result, SubstringOf(TextOf(arguments[0]), IntOf(arguments[1]), IntOf(arguments[2])));
    });
}

template <char kFirst, char kLast, int kShift>
void ChangeCase(VELMO_STRING_ARGS) {
    RunInOwnFrame(result, [&] {
        std::string text = TextOf(arguments[0]);
        for (char& c : text) {
            // Bytes outside the range stay as they are, including those of multi-byte characters.
            if (c >= kFirst && c <= kLast) c = static_cast<char>(c + kShift);
        }
        SetString(result, std::move(text));
    });
}

#undef VELMO_STRING_ARGS

const char* const kSearchNames[] = {"String", "Substring", nullptr};
const char* const kStringName[] = {"String", nullptr};
const char* const kSubstringNames[] = {"String", "From", "Count", nullptr};
const std::int32_t kTwoStrings[] = {kStringType, kStringType, 0};
const std::int32_t kOneString[] = {kStringType, 0};
const std::int32_t kSubstringTypes[] = {kStringType, kIntegerType, kIntegerType, 0};

}  // namespace

AStringFunCx::AStringFunCx(ALayer* layer) : AStringMapFunCx(layer) {
    SetFlagsMask(0x7fff);
    RegisterFunction("Contains", &Contains, kBooleanType, 2, 0, kSearchNames, kTwoStrings, nullptr, 0);
    RegisterFunction("StrIndex", &StrIndex, kIntegerType, 2, 0, kSearchNames, kTwoStrings, nullptr, 0);
    RegisterFunction("Length", &Length, kIntegerType, 1, 0, kStringName, kOneString, nullptr, 0);
    RegisterFunction("Substring", &Substring, kStringType, 3, 0, kSubstringNames, kSubstringTypes, nullptr, 0);
    RegisterFunction("Upper", &ChangeCase<'a', 'z', 'A' - 'a'>, kStringType, 1, 0, kStringName, kOneString, nullptr,
                     0);
    RegisterFunction("Lower", &ChangeCase<'A', 'Z', 'a' - 'A'>, kStringType, 1, 0, kStringName, kOneString, nullptr,
                     0);
}

AStringFunCx::~AStringFunCx() = default;

void AStringFunCx::CategoryName(std::string& out) { out = "String"; }
