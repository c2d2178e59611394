// Readable, stable names for the cases of parameterised tests, made from a
// text of each case (an expression, a message): what a filter can name and
// what stays the same from run to run.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <string_view>

namespace testsupport {

// The text as a test name: letters and digits as they are, blanks as one
// "_", every other character spelled out ("1 + x.y" gives "1_Plus_xDoty",
// "\"a\"" gives "QuoteaQuote"); at most 80 characters.  Different texts
// give different names unless they differ only in blanks or past the
// 80th character (gtest refuses a repeated name, so a table cannot hide
// one).
inline std::string ReadableName(std::string_view text) {
    static const std::map<char, const char*> spelled = {
        {'+', "Plus"},    {'-', "Minus"},   {'*', "Times"},    {'/', "Slash"},   {'^', "Pow"},
        {'=', "Eq"},      {'<', "Lt"},      {'>', "Gt"},       {'!', "Not"},     {'&', "And"},
        {'|', "Or"},      {'$', "Dollar"},  {'.', "Dot"},      {',', "Comma"},   {'%', "Percent"},
        {'#', "Hash"},    {'@', "At"},      {'_', "_"},        {'?', "Query"},   {'~', "Tilde"},
        {'\\', "Bs"},    {'"', "Quote"},   {'\'', "Apos"},    {'(', "Open"},    {')', "Close"},
        {'[', "OpenSq"},  {']', "CloseSq"}, {'{', "OpenBr"},   {'}', "CloseBr"}, {':', "Colon"},
        {';', "Semi"},    {'`', "Tick"},
    };
    std::string name;
    bool blank = false;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u == ' ' || u == '\t' || u == '\n' || u == '\r') {
            blank = true;
            continue;
        }
        if (blank && !name.empty()) name += '_';
        blank = false;
        if (u < 0x80 && std::isalnum(u)) {
            name += c;
        } else if (auto it = spelled.find(c); it != spelled.end()) {
            name += it->second;
        } else {
            static const char hex[] = "0123456789ABCDEF";
            name += 'x';
            name += hex[u >> 4];
            name += hex[u & 15];
        }
    }
    if (name.size() > 80) name.resize(80);
    return name.empty() ? "Empty" : name;
}

// A name generator for INSTANTIATE_TEST_SUITE_P: the readable name of the
// text that `textOf` gives for a case.
template <class TextOf>
auto NameBy(TextOf textOf) {
    return [textOf](const auto& info) { return ReadableName(textOf(info.param)); };
}

// Names the cases of a test over a stream's text (0) and binary (1)
// sub-modes.
inline std::string SubModeName(const testing::TestParamInfo<int>& info) { return info.param != 0 ? "Binary" : "Text"; }

}  // namespace testsupport
