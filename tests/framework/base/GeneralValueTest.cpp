/*
 * Checks the reference-counted value type, the registry that finds a handler by code or name, and
 * the handlers' conversions between booleans, integers, reals and strings. Most tests pick a
 * handler by its numeric type code, pass it a value, text or stream, and then inspect the result's
 * type code and payload. Special values run through all of this as a mark added to a type code, so
 * many expectations check the code as well as the number. The larger tables run one input per row
 * and print that input on failure.
 */
#include "framework/base/ADataHandler.h"
#include "framework/base/ADataHandlerManager.h"
#include "framework/base/ANumberFormat.h"
#include "framework/base/GeneralValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace {

// The lookup result is dereferenced directly, because codes with a mark or with nothing registered
// still get a handler, as 50 and 64 do below.
ADataHandler& Handler(std::int32_t code) { return *ADataHandlerManager::FindByCode(code); }

// --- values -------------------------------------------------------------------

TEST(GeneralValueTest, CopiesOfAStringShareOneContainerUntilTheLastGoes) {
    // Held on the heap so that it can be destroyed in the middle of the test, while its copies
    // still use the container.
    auto* original = new GeneralValue(GeneralValue::Text("shared"));
    ComplexValueContainer* container = original->Container();
    ASSERT_NE(container, nullptr);
    GeneralValue copy(*original);
    GeneralValue assigned;
    assigned = copy;
    EXPECT_EQ(copy.Container(), container);
    EXPECT_EQ(assigned.Container(), container);
    EXPECT_EQ(container->refCount, 3);

    delete original;
    EXPECT_EQ(container->refCount, 2);
    assigned = assigned;  // self-assignment keeps the reference
    EXPECT_EQ(container->refCount, 2);
    // Changing the type has to give up the text first. That leaves copy as the last holder, and
    // its destructor frees the container at the end of the test.
    assigned.SetInteger(4);  // releases one reference
    EXPECT_EQ(container->refCount, 1);
    EXPECT_EQ(*copy.TextValue(), "shared");
    // The sanitizer reports a leak or a double free if the last release does
    // not free the text exactly once.
}

TEST(GeneralValueTest, MovingTakesTheReference) {
    GeneralValue text = GeneralValue::Text("moved");
    ComplexValueContainer* container = text.Container();
    GeneralValue target = GeneralValue::Text("old");
    // The target gives up its old text and takes over the container without raising the count. The
    // source drops to type code 0, so its destructor has no reference left to release.
    target = std::move(text);
    EXPECT_EQ(target.Container(), container);
    EXPECT_EQ(container->refCount, 1);
    EXPECT_EQ(text.TypeCode(), 0);
}

TEST(GeneralValueTest, SpecialsAreRealsWithAMark) {
    GeneralValue na = GeneralValue::Special(valuetype::kNA);
    // 50 is the real code 48 plus the mark 2 of kNA; kNaN is mark 1 and gives 49. A mark without a
    // text of its own, such as 5, is shown as question marks.
    EXPECT_EQ(na.TypeCode(), 50);
    EXPECT_TRUE(na.IsSpecial());
    EXPECT_EQ(ADataHandler::SpecialValueText(na), "$N/A");
    EXPECT_EQ(ADataHandler::SpecialValueText(GeneralValue::Special(valuetype::kNaN)), "$NaN");
    EXPECT_EQ(ADataHandler::SpecialValueText(GeneralValue::Special(5)), "???");
}

TEST(GeneralValueTest, RawAccessForPlugIns) {
    GeneralValue real = GeneralValue::Real(2.5);
    EXPECT_EQ(*static_cast<const double*>(real.RawPointer()), 2.5);
    *static_cast<double*>(real.RawBuffer()) = 4.0;
    // With a null argument the number already written through the raw buffer stays in place.
    real.SetFromRaw(nullptr);
    EXPECT_EQ(real.RealValue(), 4.0);

    GeneralValue text = GeneralValue::Text("in");
    EXPECT_STREQ(static_cast<const char*>(text.RawPointer()), "in");
    // For a string the buffer is a slot for a character pointer, not room for the characters. The
    // plug-in side stores its pointer there, and SetFromRaw takes the text from it.
    void* buffer = text.RawBuffer();
    static const char kOut[] = "from plug-in";
    *static_cast<const char**>(buffer) = kOut;
    text.SetFromRaw(buffer);
    EXPECT_EQ(*text.TextValue(), "from plug-in");

    // ExportRaw stores a pointer to C-allocated text here, and the caller owns it: it must be
    // released with free, not delete.
    char* exported = nullptr;
    Handler(valuetype::kString).ExportRaw(&exported, text);
    EXPECT_STREQ(exported, "from plug-in");
    std::free(exported);
}

// --- the registry ---------------------------------------------------------------

TEST(ADataHandlerManagerTest, FindsHandlersByCodeAndName) {
    EXPECT_EQ(Handler(50).GetTypeName(), "Real");  // the mark is ignored
    EXPECT_EQ(Handler(64).GetTypeName(), "Real");  // nothing registered
    EXPECT_EQ(Handler(4161).GetTypeName(), "String");
    // A handler's own name finds it again.
    EXPECT_EQ(ADataHandlerManager::FindByName(Handler(4160).GetTypeName()), &Handler(4160));
    // Lookup by name ignores case, and an unknown name gives null, unlike an unknown code, which
    // falls back to the Real handler.
    EXPECT_EQ(ADataHandlerManager::FindByName("real"), &Handler(48));
    EXPECT_EQ(ADataHandlerManager::FindByName("Complex"), nullptr);
    EXPECT_EQ(HandlerForName("BOOLEAN"), &Handler(16));

    std::vector<std::string> names;
    ADataHandlerManager::ListTypeNames(names);
    // Further handlers may be registered, so only the first four names and their order are fixed.
    ASSERT_GE(names.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 4),
              (std::vector<std::string>{"Boolean", "Integer", "Real", "String"}));
    AStringBlock block;
    block.InsertAt("first", -1);
    ADataHandlerManager::ListTypeNames(block);
    // The names are added behind the entry already in the block, so the first type name is at
    // index 1.
    ASSERT_EQ(block.Count(), static_cast<int>(names.size()) + 1);
    EXPECT_EQ(block[1], "Boolean");
}

// --- conversions ------------------------------------------------------------------

struct FromStringCase {
    std::int32_t handler;
    const char* text;
    int answer;
    std::int32_t code;
    double number;  // integer or real payload, or truth for booleans
};

// Booleans are read through the integer payload, so the tables can list their truth as 1 or 0.
double Number(const GeneralValue& v) {
    return v.Type() == valuetype::kReal ? v.RealValue() : v.IntegerValue();
}

TEST(ADataHandlerTest, FromStringConvertsLikeScanf) {
    const FromStringCase cases[] = {
        {32, "  42abc", 1, 32, 42},
        {32, "abc", 0, 50, 0},
        {32, "$na", 1, 50, 0},
        {32, "$NaN", 0, 50, 0},
        {32, "-17", 1, 32, -17},
        {32, "99999999999", 1, 32, 2147483647},
        {48, " 2.5e3x", 1, 48, 2500},
        {48, "$N/A", 1, 50, 0},
        {48, ".", 0, 50, 0},
        {48, "-.5", 1, 48, -0.5},
        {48, "1e999", 1, 48, HUGE_VAL},
        {16, "   yes", 1, 16, 1},
        {16, "no", 1, 16, 0},
        {16, "1", 1, 16, 1},
        {16, "", 0, 50, 0},
        {16, "   ", 0, 50, 0},
    };
    for (const FromStringCase& c : cases) {
        GeneralValue result;
        // Leading blanks are skipped and trailing characters ignored, so "  42abc" gives 42. Too
        // large an integer stops at 2147483647, and too large a real becomes infinity, both still
        // with answer 1. A failure answers 0 and leaves the special code 50, the same code that a
        // successful "$na" gives, so only the answer tells them apart.
        EXPECT_EQ(Handler(c.handler).FromString(c.text, result, nullptr), c.answer) << c.text;
        EXPECT_EQ(result.TypeCode(), c.code) << c.text;
        EXPECT_EQ(Number(result), c.number) << c.text;
    }
}

TEST(ADataHandlerTest, StringFromNumbersIsRightAligned) {
    GeneralValue result;
    // Both numbers need three characters and get the same padding, so reals and integers share one
    // field width.
    Handler(4160).FromReal(3.5, result, nullptr);
    EXPECT_EQ(*result.TextValue(), "            3.5");
    Handler(4160).FromInteger(-12, result, nullptr);
    EXPECT_EQ(*result.TextValue(), "            -12");
}

TEST(ADataHandlerTest, ConversionsToNumbers) {
    GeneralValue result;
    Handler(48).ToInteger(GeneralValue::Real(-7.9), result, nullptr, 0);
    EXPECT_EQ(result.TypeCode(), 32);
    EXPECT_EQ(result.IntegerValue(), -7);
    // Beyond 32 bits the low 32 bits of the 64-bit truncation remain.
    Handler(48).ToInteger(GeneralValue::Real(4294967298.5), result, nullptr, 0);
    // 4294967298 is 2 to the power 32 plus 2, so the low 32 bits hold 2.
    EXPECT_EQ(result.IntegerValue(), 2);
    Handler(48).ToInteger(GeneralValue::Real(1e300), result, nullptr, 0);
    EXPECT_EQ(result.IntegerValue(), 0);
    Handler(16).ToInteger(GeneralValue::Boolean(true), result, nullptr, 0);
    EXPECT_EQ(result.TypeCode(), 32);
    EXPECT_EQ(result.IntegerValue(), 1);
    Handler(32).ToReal(GeneralValue::Integer(7), result, nullptr, 0);
    EXPECT_EQ(result.TypeCode(), 48);
    EXPECT_EQ(result.RealValue(), 7.0);

    // A special value becomes the real with the same mark, in every handler.
    for (std::int32_t code : {16, 32, 48, 4160}) {
        GeneralValue special;
        // For the first three handlers the mark is added to their own code, for example 16 becomes
        // 17, and the result is 49, a real with that mark. Even ToInteger gives a real here.
        special.SetPlain(code == 4160 ? 50 : (code | valuetype::kNaN), GeneralValue::Payload{});
        Handler(code).ToReal(special, result, nullptr, 0);
        EXPECT_EQ(result.TypeCode(), code == 4160 ? 50 : 49) << code;
        Handler(code).ToInteger(special, result, nullptr, 0);
        EXPECT_EQ(result.TypeCode(), code == 4160 ? 50 : 49) << code;
    }

    EXPECT_EQ(Handler(4160).ToReal(GeneralValue::Text(" 1.25 m"), result, nullptr, 0), 1);
    EXPECT_EQ(result.RealValue(), 1.25);
    EXPECT_EQ(Handler(4160).ToInteger(GeneralValue::Text("$NA"), result, nullptr, 0), 1);
    EXPECT_EQ(result.TypeCode(), 50);
    EXPECT_EQ(Handler(4160).ToReal(GeneralValue::Text("none"), result, nullptr, 0), 0);
    EXPECT_EQ(result.TypeCode(), 50);
}

TEST(ADataHandlerTest, ConvertFromRawValues) {
    GeneralValue result;
    std::int32_t integer = 5;
    double real = 2.75;
    // The code tells how the pointer is read: 32 as a 32-bit integer, 48 as a double, 4160 as the
    // characters themselves.
    Handler(48).ConvertFrom(result, 32, &integer);
    EXPECT_EQ(result.RealValue(), 5.0);
    Handler(32).ConvertFrom(result, 48, &real);
    EXPECT_EQ(result.IntegerValue(), 2);
    Handler(32).ConvertFrom(result, 4160, "17");
    EXPECT_EQ(result.IntegerValue(), 17);
    Handler(32).ConvertFrom(result, 50, &real);  // special codes leave the default
    EXPECT_EQ(result.TypeCode(), 32);
    EXPECT_EQ(result.IntegerValue(), 0);
}

TEST(ADataHandlerTest, Truth) {
    // The whole text must match, apart from case. This is stricter than converting text to a
    // boolean, where leading blanks and "yes" are accepted.
    ADataHandler& text = Handler(4160);
    for (const char* yes : {"true", "T", "1", "TrUe"}) {
        EXPECT_EQ(text.IsTrue(GeneralValue::Text(yes), nullptr), 1) << yes;
    }
    for (const char* no : {" 1", "yes", "", "0"}) {
        EXPECT_EQ(text.IsTrue(GeneralValue::Text(no), nullptr), 0) << no;
    }
    EXPECT_EQ(Handler(48).IsTrue(GeneralValue::Real(0.5), nullptr), 1);
    EXPECT_EQ(Handler(48).IsTrue(GeneralValue::Real(0.0), nullptr), 0);
    EXPECT_EQ(Handler(32).IsTrue(GeneralValue::Integer(-1), nullptr), 1);
}

// --- text forms ---------------------------------------------------------------------

struct ParseCase {
    std::int32_t handler;
    const char* input;
    int answer;
    std::int32_t code;
    double number;
    const char* rest;  // what is left unread
};

TEST(ADataHandlerTest, ParseValueReadsOneValue) {
    const ParseCase cases[] = {
        {32, "12.9 rest", 1, 32, 12, " rest"},
        {32, "\"34\"x", 1, 32, 34, "x"},
        {32, "\"$N/A\"", 1, 32, 0, ""},
        {32, "$n/a;", 1, 50, 0, ";"},
        {32, "$nix", 1, 32, 0, "ix"},  // matched characters stay consumed
        {32, "abc", 1, 32, 0, "abc"},
        {48, "-2.5e2,", 1, 48, -250, ","},
        {48, "$NaN", 1, 50, 0, ""},
        {16, "yes no", 1, 32, 1, "no"},
        {16, "False", 1, 32, 0, ""},
        {16, "7", 1, 32, 1, ""},
        {16, "$x", 0, 0, 0, "x"},  // unchanged value
    };
    for (const ParseCase& c : cases) {
        std::istringstream in(c.input);
        GeneralValue v;
        // A real is cut to an integer, so 12.9 gives 12, and quotes around a number are consumed.
        // A quoted "$N/A" is no special value and gives 0. The boolean handler stores an integer,
        // code 32, and also takes the blank after the word. Only "$x" answers 0, and it leaves the
        // fresh value at code 0.
        EXPECT_EQ(Handler(c.handler).ParseValue(in, v), c.answer) << c.input;
        EXPECT_EQ(v.TypeCode(), c.code) << c.input;
        EXPECT_EQ(Number(v), c.number) << c.input;
        std::string rest;
        // The null character does not occur in the inputs, so this reads everything left, line
        // breaks included.
        std::getline(in, rest, '\0');
        EXPECT_EQ(rest, c.rest) << c.input;
    }
}

TEST(ADataHandlerTest, StringTextForms) {
    std::istringstream in("\"a b\" word\tnext");
    GeneralValue v;
    Handler(4160).ParseValue(in, v);
    EXPECT_EQ(*v.TextValue(), "a b");
    // Reading stops right behind the closing quote, so the separating blank is taken here before
    // the next value.
    in.get();
    Handler(4160).ParseValue(in, v);
    EXPECT_EQ(*v.TextValue(), "word");
    EXPECT_EQ(in.peek(), '\t');

    std::ostringstream out;
    Handler(4160).WriteText(out, v);
    out << ' ';
    Handler(48).WriteText(out, GeneralValue::Real(0.000012345678));
    out << ' ';
    Handler(48).WriteText(out, GeneralValue::Special(valuetype::kNA));
    // Strings are written in quotes, reals with six significant digits, and a special value as its
    // marker text.
    EXPECT_EQ(out.str(), "\"word\" 1.23457e-05 $N/A");
}

// --- formatting with number formats -------------------------------------------------

TEST(ADataHandlerTest, FormatGivesStringValues) {
    // A width of 1 shortens the boolean to its first letter, while no format gives the full word.
    // Width 6 pads 42 with four blanks, but strings and special values ignore the width.
    ANumberFormat one;
    one.Parse("G1");
    ANumberFormat g6;
    g6.Parse("G6");
    GeneralValue result;
    Handler(16).Format(GeneralValue::Boolean(true), result, nullptr, &one);
    EXPECT_EQ(*result.TextValue(), "T");
    Handler(16).Format(GeneralValue::Boolean(false), result, nullptr, nullptr);
    EXPECT_EQ(*result.TextValue(), "False");
    Handler(32).Format(GeneralValue::Integer(42), result, nullptr, &g6);
    EXPECT_EQ(*result.TextValue(), "    42");
    Handler(48).Format(GeneralValue::Real(2.0), result, nullptr, nullptr);
    EXPECT_EQ(*result.TextValue(), "2.");
    Handler(4160).Format(GeneralValue::Text("as is"), result, nullptr, &g6);
    EXPECT_EQ(*result.TextValue(), "as is");
    for (std::int32_t code : {16, 32, 48}) {
        Handler(code).Format(GeneralValue::Special(valuetype::kNA), result, nullptr, &g6);
        EXPECT_EQ(*result.TextValue(), "$N/A");
        Handler(code).Format(GeneralValue::Special(valuetype::kNaN), result, nullptr, nullptr);
        EXPECT_EQ(*result.TextValue(), "$NaN");
    }
}

}  // namespace
