/*
 * Runs formulas through the built-in string functions, and calls SubstringOf directly, to pin down
 * positions, counts and letter case at their edges.
 */
#include "expression/AStringFunCx.h"

#include "FunctionTestSupport.h"
#include "expression/ExpressionValues.h"

#include <gtest/gtest.h>

using namespace expr;

namespace {

TEST(AStringFunCxTest, SearchesAreExactBytes) {
    struct Case {
        const char* text;
        std::int32_t value;
    };
    // Positions count from 1, so "cd" starts at 3, while 0 means not found; an empty search text
    // matches at 1. Length measures 12.5 as its four characters.
    const Case cases[] = {
        {"StrIndex(\"abcdef\", \"cd\")", 3}, {"StrIndex(\"abc\", \"x\")", 0}, {"StrIndex(\"abc\", \"\")", 1},
        {"StrIndex(\"\", \"\")", 1},         {"StrIndex(\"abc\", \"B\")", 0}, {"Contains(\"abc\", \"\")", 1},
        {"Contains(\"ab\", \"abc\")", 0},    {"Contains(\"abc\", \"bc\")", 1}, {"Length(\"\")", 0},
        {"Length(12.5)", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const GeneralValue result = EvaluateFormula(c.text);
        EXPECT_EQ(TypeOf(result), 32);
        EXPECT_EQ(IntOf(result), c.value);
    }
}

TEST(AStringFunCxTest, SubstringCountsFromEitherEnd) {
    struct Case {
        std::int32_t from;
        std::int32_t count;
        const char* expected;
    };
    // A negative from counts back from the end, and a negative count takes the characters that end
    // at from: 4 with -2 gives "cd". The extreme counts must be cut to the text without
    // overflowing.
    const Case cases[] = {{2, 3, "bcd"}, {-1, 1, "f"}, {0, 1, ""},   {7, 1, ""},         {5, 10, "ef"},
                          {4, -2, "cd"}, {2, -5, "ab"}, {3, 0, ""},  {-6, 2, "ab"},       {-100, 3, ""},
                          {1, 2147483647, "abcdef"}, {6, -2147483647 - 1, "abcdef"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + ", " + std::to_string(c.count));
        EXPECT_EQ(SubstringOf("abcdef", c.from, c.count), c.expected);
    }
    EXPECT_EQ(TextOf(EvaluateFormula("Substring(\"abcdef\", 2.2, \"3\")")), "bcd");
}

TEST(AStringFunCxTest, CaseChangesTouchOnlyAsciiLetters) {
    // Byte E4 must come through unchanged, although Latin-1 has a capital for it.
    EXPECT_EQ(TextOf(EvaluateFormula("Upper(\"ab\xE4z-1\")")), "AB\xE4Z-1");
    EXPECT_EQ(TextOf(EvaluateFormula("Lower(\"AB\xC4Z-1\")")), "ab\xC4z-1");
}

}  // namespace
