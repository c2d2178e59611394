// The one-line-per-variable text of the global variables: what each line
// reads as, which lines are skipped, and that writing gives the lines back.
#include "document/layers/GlobalVariablesText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The variables of a text as "name|type|layer|value" lines.
std::string Parsed(const std::string& text) {
    AStringBlock names, types, layers, values;
    EXPECT_EQ(ParseGlobalVariables(text, names, types, layers, values), 1);
    std::string out;
    for (int i = 0; i < names.Count(); ++i) out += names[i] + "|" + types[i] + "|" + layers[i] + "|" + values[i] + "\n";
    return out;
}

TEST(GlobalVariablesTextTest, LinesReadAsNameTypeLayerAndValue) {
    const struct {
        const char* text;
        const char* variables;
    } cases[] = {
        {"Pi\t=\t3.14159", "Pi|Real|No Layer|3.14159\n"},
        {"Depth\t[Integer, Layer 1] =\t12\r\n", "Depth|Integer|Layer 1|12\n"},
        {"Name [String] = \"a = b\"", "Name|String|No Layer|\"a = b\"\n"},
        // A type that no handler bears is "Real"; an empty layer part stays.
        {"V\t[Decimal, ] =\t2", "V|Real||2\n"},
        // Comments, lines without "=", and brackets after the "=" or in the
        // wrong order are skipped; the last line needs no line feed.
        {"# A = 1\nno value\nB = [1]\nC ]x[ = 2\n\nD = 4", "D|Real|No Layer|4\n"},
        {"A = 1\nB [Boolean] = X() > 0\n", "A|Real|No Layer|1\nB|Boolean|No Layer|X() > 0\n"},
        // An indented comment is a comment: a variable " #x" would otherwise
        // be written back as "#x", a comment, and lost on the next read.
        {" #x = 1\n\t# y = 2\nx# = 3", "x#|Real|No Layer|3\n"},
        // A carriage return before the mark is a blank too.
        {"\r# z = 4\n\r\t#w = 5\nv = 6", "v|Real|No Layer|6\n"},
        {"a]b = 1\nc = d]", "c|Real|No Layer|d]\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(Parsed(c.text), c.variables) << c.text;
}

TEST(GlobalVariablesTextTest, WritingGivesTheLinesBack) {
    const std::string text = "Pi\t=\t3.14159\r\nDepth\t[Integer, Layer 1] =\t12\r\nFlag\t[Boolean] =\t1\r\n"
                             "Near\t[Real, Top] =\tX()\r\n";
    AStringBlock names, types, layers, values;
    ParseGlobalVariables(text, names, types, layers, values);
    std::string written;
    FormatGlobalVariables(written, names, types, layers, values, "\r\n");
    EXPECT_EQ(written, text);
}

TEST(GlobalVariablesTextTest, EveryAcceptedNameComesBackFromItsLine) {
    for (const char* name : {"x", "x#", "a b", "Depth9"}) {
        ASSERT_TRUE(IsGlobalVariableName(name)) << name;
        AStringBlock names, types, layers, values;
        names.InsertAt(name);
        types.InsertAt("Real");
        layers.InsertAt("No Layer");
        values.InsertAt("1");
        std::string text;
        FormatGlobalVariables(text, names, types, layers, values, "\n");
        EXPECT_EQ(Parsed(text), std::string(name) + "|Real|No Layer|1\n");
    }
    for (const char* name : {" #x", "#", "", " ", "a=b", "a[", "]", "a\rb"}) EXPECT_FALSE(IsGlobalVariableName(name)) << name;
}

TEST(GlobalVariablesTextTest, AValueWithBracketsComesBack) {
    // Read, "B = [1]" is skipped (brackets after the "="); written, the
    // type's bracket comes first so that the variable reads back.
    for (const char* value : {"[1]", "\"][\"", "a ] b"}) {
        AStringBlock names, types, layers, values;
        names.InsertAt("B");
        types.InsertAt("Real");
        layers.InsertAt("No Layer");
        values.InsertAt(value);
        std::string text;
        FormatGlobalVariables(text, names, types, layers, values, "\n");
        EXPECT_EQ(Parsed(text), std::string("B|Real|No Layer|") + value + "\n") << text;
    }
}

}  // namespace
