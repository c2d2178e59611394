/*
 * Runs the parser's lexer alone, without an owner, since splitting text into tokens looks up no
 * names. The table-driven test collects the tokens of a text up to and including the end token,
 * then compares them with the expected list after turning both into strings. Two smaller tests
 * work below and beside that: one on single characters and stepping back, one on where a token
 * starts.
 */
#include "expression/AParser.h"

#include "tests/support/ParamName.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace {

// One token as the lexer leaves it: its code and its text or number.
struct Tok {
    std::int32_t code;
    std::variant<std::monostate, std::string, double> payload;
};

std::vector<Tok> Lex(const std::string& text) {
    AParser parser(text, nullptr, 0x7fff);
    std::vector<Tok> tokens;
    // The bound stops the loop should the lexer never reach the end; the longest expected list has
    // 13 tokens.
    for (int guard = 0; guard < 50; ++guard) {
        const std::int32_t code = parser.NextToken();
        Tok tok{code, {}};
        if (code == AParser::kName || code == AParser::kString) tok.payload = parser.TokenText();
        if (code == AParser::kReal || code == AParser::kInteger) tok.payload = parser.NumberValue();
        tokens.push_back(tok);
        if (code == AParser::kEnd) break;
    }
    return tokens;
}

// Comparing strings spares Tok an equality operator and makes failures readable. Numbers are
// written with six decimals, so the last bits of a parsed 0.3 do not matter.
std::string Describe(const std::vector<Tok>& tokens) {
    std::string out;
    for (const Tok& tok : tokens) {
        out += std::to_string(tok.code);
        if (auto* text = std::get_if<std::string>(&tok.payload)) out += "'" + *text + "'";
        if (auto* number = std::get_if<double>(&tok.payload)) out += "(" + std::to_string(*number) + ")";
        out += " ";
    }
    return out;
}

Tok Name(const std::string& text) { return {AParser::kName, text}; }
Tok Str(const std::string& text) { return {AParser::kString, text}; }
Tok Int(double value) { return {AParser::kInteger, value}; }
Tok Real(double value) { return {AParser::kReal, value}; }
Tok T(std::int32_t code) { return {code, {}}; }
const Tok End = T(AParser::kEnd);

struct LexCase {
    const char* text;
    std::vector<Tok> expected;
};

class LexerTest : public testing::TestWithParam<LexCase> {};

TEST_P(LexerTest, Tokens) {
    const LexCase& c = GetParam();
    EXPECT_EQ(Describe(Lex(c.text)), Describe(c.expected)) << "text: " << c.text;
}

// Some cases rest on where a token stops. A name may contain digits but not start with one, so 2x
// gives two tokens. $NA is matched in either case and as a prefix, so $NAME leaves ME behind. A
// second dot starts a new number: 1.2.3 is 1.2 and .3. An integer above 2147483647 becomes a real.
// An unknown escape such as \q keeps its backslash.
INSTANTIATE_TEST_SUITE_P(
    Cases, LexerTest,
    testing::Values(
        // Names take blanks and dots; trailing blanks go.
        LexCase{"My Layer . Value", {Name("My Layer . Value"), End}},
        LexCase{"  abc   + 1", {Name("abc"), T('+'), Int(1), End}},
        LexCase{"x2", {Name("x2"), End}},
        LexCase{"2x", {Int(2), Name("x"), End}},
        LexCase{"_a$b", {Name("_a$b"), End}},
        LexCase{"$abc", {Name("$abc"), End}},
        LexCase{"'Layer (1)'.Value", {Name("Layer (1)"), T(AParser::kDot), Name("Value"), End}},
        LexCase{"'open", {T(AParser::kUnknown), End}},
        // The not-available constant: only "$NA" or "$N/A" count.
        LexCase{"$nab", {T(AParser::kNotAvailable), Name("b"), End}},
        LexCase{"$N/A", {T(AParser::kNotAvailable), End}},
        LexCase{"$n/a", {T(AParser::kNotAvailable), End}},
        LexCase{"$NAME", {T(AParser::kNotAvailable), Name("ME"), End}},
        LexCase{"$N/x", {Name("$N"), T('/'), Name("x"), End}},
        // Numbers.
        LexCase{"1.2.3", {Real(1.2), Real(0.3), End}},
        LexCase{"2e", {Real(2), End}},
        LexCase{"1.5E+2", {Real(150), End}},
        LexCase{"2147483647", {Int(2147483647), End}},
        LexCase{"2147483648", {Real(2147483648.0), End}},
        LexCase{". 5", {T(AParser::kDot), Int(5), End}},
        // Operators.
        LexCase{"<> != <= >= < > = == ! & |",
                {T(AParser::kNotEqual), T(AParser::kNotEqual), T(AParser::kLessEqual), T(AParser::kGreaterEqual),
                 T(AParser::kLess), T(AParser::kGreater), T(AParser::kEqual), T(AParser::kEqual),
                 T(AParser::kEqual), T('!'), T('&'), T('|'), End}},
        LexCase{"#", {T(AParser::kUnknown), End}},
        // Strings: escapes as in keyword texts; the end also ends a string.
        LexCase{R"("a\"b\n\T\\c\q")", {Str("a\"b\n\t\\c\\q"), End}},
        LexCase{"\"open)", {Str("open)"), End}},
        // A 0xFF byte is an unknown character, not the end of the text.
        LexCase{"1\xff+2", {Int(1), T(AParser::kUnknown), T('+'), Int(2), End}}),
    testsupport::NameBy([](const LexCase& c) { return c.text; }));

TEST(LexerChars, NextCharIsSignedAndBalancedPastTheEnd) {
    AParser parser("a\xe9", nullptr, 0);
    EXPECT_EQ(parser.NextChar(), 'a');
    EXPECT_EQ(parser.NextChar(), static_cast<signed char>('\xe9'));
    EXPECT_EQ(parser.NextChar(), -1);
    // The byte 0xe9 reads as -23 and the end as -1. Reading at the end counts as a step too, so
    // two steps back stand before 0xe9; otherwise they would reach 'a'.
    parser.UnreadChar();
    parser.UnreadChar();
    EXPECT_EQ(parser.NextChar(), static_cast<signed char>('\xe9'));
}

TEST(LexerChars, TokenStartSkipsLeadingBlanks) {
    AParser parser("1 +   name", nullptr, 0);
    parser.NextToken();
    parser.NextToken();
    EXPECT_EQ(parser.NextToken(), AParser::kName);
    // Counted from 0, with the three blanks after the plus at 3 to 5.
    EXPECT_EQ(parser.TokenStart(), 6);
}

}  // namespace
