/*
 * Checks how text of "key: value" entries and brace blocks is cut into entries, and that text
 * escaping can be undone. A recording parser registers one handler for its plain keys and one for
 * nested blocks; the reader drives it, and what it saw is compared with expected lists. The table
 * cases run twice, with "\n" and with "\r\n" line ends. The remaining tests cover the lifetime of
 * the dispatch map shared by a parser class, stream input, the single reading steps that handlers
 * can call, and the escape functions.
 */
#include "framework/base/AResourceParser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Entry = std::pair<std::string, std::string>;

// What a recording parser saw: "<begin>" and "<end>" around the entries.
struct Recording {
    std::vector<Entry> entries;
};

// Records every entry of the keys it is given (and, for "SUB", reads the
// value with a nested reader of its own class).
class RecordingParser : public ATokenParser {
public:
    explicit RecordingParser(std::vector<std::string> keys) : keys_(std::move(keys)) {}

    // All the plain keys share one handler, so Record learns from its key argument which one
    // matched. "SUB" is registered on top, whatever keys were passed in.
    void RegisterKeys() override {
        for (const std::string& key : keys_) RegisterKey(key, &RecordingParser::Record);
        RegisterKey("SUB", &RecordingParser::Nested);
    }
    // Hands out the address of the class-wide pointer, so the reader can set and clear it. All
    // instances share that one slot, including an inner parser running inside an outer one's
    // handler.
    ParserDispatchMap** DispatchMapSlot() override { return &sMap; }
    // The target arrives untyped and is cast without a check, so whoever starts a parse with this
    // class must pass a Recording.
    void BeginBlock(void* target) override {
        static_cast<Recording*>(target)->entries.emplace_back("<begin>", "");
    }
    void EndBlock(void* target) override {
        static_cast<Recording*>(target)->entries.emplace_back("<end>", "");
    }

    static ParserDispatchMap* Slot() { return sMap; }
    // Counts calls of Record only; a "SUB" entry does not raise it.
    int handled = 0;

private:
    int Record(const std::string& key, const std::string& value, void* target,
               AResourceParser& reader) {
        // The map belongs to the class, not the instance, so this proves the handler runs on the
        // parser its reader was built with, also during nested parsing.
        EXPECT_EQ(&reader.TokenParser(), this);
        ++handled;
        static_cast<Recording*>(target)->entries.emplace_back(key, value);
        return 0;
    }
    int Nested(const std::string&, const std::string& value, void* target, AResourceParser&) {
        RecordingParser inner({"A"});
        Recording seen;
        {
            AResourceParser reader(inner);
            reader.ParseText(value, &seen);
        }
        EXPECT_EQ(inner.handled, 1);
        for (const Entry& e : seen.entries) {
            // The prefix keeps inner entries, and the inner begin and end marks, apart from the
            // outer ones in the same list.
            static_cast<Recording*>(target)->entries.emplace_back("SUB/" + e.first, e.second);
        }
        return 0;
    }

    std::vector<std::string> keys_;
    static inline ParserDispatchMap* sMap = nullptr;
};

// The odd keys at the end catch text that is split in an unusual way. Unregistered keys are
// dropped silently, so without "X:", "1" or the empty key such splits would leave no trace in the
// results.
const std::vector<std::string> kKeys = {
    "LAYER", "NAME", "VISIBLE", "PARAMETER", "VALUE TYPE", "PATH", "A", "B", "L",
    "KEY ", "X:", "1", "", "# NOTE", "YES", "ABC"};

// Expects a result of 1 even for malformed text, then strips the two marks. Empty text therefore
// gives an empty list, not a missing begin or end.
std::vector<Entry> Parse(const std::string& text) {
    RecordingParser parser(kKeys);
    AResourceParser reader(parser);
    Recording seen;
    EXPECT_EQ(reader.ParseText(text, &seen), 1);
    EXPECT_EQ(seen.entries.front().first, "<begin>");
    EXPECT_EQ(seen.entries.back().first, "<end>");
    return {seen.entries.begin() + 1, seen.entries.end() - 1};
}

// Expects input with bare "\n" only; an existing "\r\n" would become "\r\r\n".
std::string WithCrLf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

struct TextCase {
    // Becomes part of the test's name, so it must be unique and made of characters GoogleTest
    // accepts there: letters and digits.
    const char* name;
    std::string text;
    std::vector<Entry> expected;
};

// Values of keys without quotes come out in upper case; quoted text and blocks keep their case and
// their backslashes. An example of recovery is "KEY {\nX: 1\n}": the brace ends the key "KEY " and
// is used up, "X:" becomes its value, "1" is the next key with an empty value, and "}" ends an
// empty key. In "QuotedRunningIntoLineEnd" reading resumes right after the opening quote, so abc
// turns into a key, and the final 2 is dropped as an unknown one.
const std::vector<TextCase> kTextCases = {
    {"EmptyText", "", {}},
    {"WordIsUpperCased", "Visible: Yes", {{"VISIBLE", "YES"}}},
    {"QuotedKeepsCase", "Name: \"Density\"\nVisible: no\n", {{"NAME", "Density"}, {"VISIBLE", "NO"}}},
    {"KeysMatchWithoutCase", "vAlUe TyPe: Real", {{"VALUE TYPE", "REAL"}}},
    {"TrailingBlankMakesAnotherKey", "Value Type : Real", {}},
    {"UnknownKeysAreSkipped", "Colour: Red\nName: x", {{"NAME", "X"}}},
    {"BlockWithNestedBraces",
     "Layer:\n{\n\tName: \"Domain\"\n\tParameter: \n\t{\n\t\tName: \"D\"\n\t}\n}\nVisible: No",
     {{"LAYER", "\n\tName: \"Domain\"\n\tParameter: \n\t{\n\t\tName: \"D\"\n\t}\n"},
      {"VISIBLE", "NO"}}},
    {"CommentLineInBlockHidesBrace",
     "Layer: {\n# closes } too early?\nName: x\n}\nVisible: Yes",
     {{"LAYER", "\n# closes } too early?\nName: x\n"}, {"VISIBLE", "YES"}}},
    {"QuoteInCommentInBlock", "L: {\n# it\"s\n}\nA: 1", {{"L", "\n# it\"s\n"}, {"A", "1"}}},
    {"BracesInQuotedTextOfBlock", "L: { Name: \"a}b{\" }\nA: 1", {{"L", " Name: \"a}b{\" "}, {"A", "1"}}},
    {"EscapedQuoteDoesNotEndQuoted", "Name: \"say \\\"hi\\\"\" A: 2",
     {{"NAME", "say \\\"hi\\\""}, {"A", "2"}}},
    {"EscapedBackslashBeforeClosingQuote", "Path: \"C:\\\\dir\\\\\"\nVisible: Yes",
     {{"PATH", "C:\\\\dir\\\\"}, {"VISIBLE", "YES"}}},
    {"EscapedBackslashInBlock", "L: { Path: \"C:\\\\\" }\nA: 1",
     {{"L", " Path: \"C:\\\\\" "}, {"A", "1"}}},
    {"CommentAfterBlank", "Visible: Yes # shown\nName: x", {{"VISIBLE", "YES"}, {"NAME", "X"}}},
    {"CommentLines", "\n# heading\n\n  # indented\nA: 1\n#last", {{"A", "1"}}},
    {"HashRightAfterValueIsText", "A: 1#2", {{"A", "1#2"}}},
    {"HashAtVeryStartIsAKey", "# note\nVisible: Yes", {{"# NOTE", "VISIBLE:"}, {"YES", ""}}},
    {"KeyWithoutColonLosesBrace", "KEY {\nX: 1\n}", {{"KEY ", "X:"}, {"1", ""}, {"", ""}}},
    {"QuotedRunningIntoLineEnd", "Name: \"abc\nB: 2", {{"NAME", ""}, {"ABC", "B:"}}},
    {"BlockNeverClosed", "L: { A: 1 B: 2", {{"L", " A: 1 B: 2"}}},
    {"WordEndsAtBrace", "A: x}B: y", {{"A", "X"}, {"", "B:"}}},
    {"KeyAtEndOfText", "A: 1\nB", {{"A", "1"}, {"B", ""}}},
};

class TextCaseTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextCaseTest, Entries) {
    const TextCase& c = GetParam();
    EXPECT_EQ(Parse(c.text), c.expected);
}

// The expected lists still hold "\n" alone, so "\r\n" must be reduced to "\n" inside block values
// too, not just skipped between entries.
TEST_P(TextCaseTest, SameEntriesWithCrLfLineEnds) {
    const TextCase& c = GetParam();
    EXPECT_EQ(Parse(WithCrLf(c.text)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Texts, TextCaseTest, ::testing::ValuesIn(kTextCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Only a "\r" before "\n" belongs to a line end. Alone it neither ends a word nor breaks quoted
// text.
TEST(AResourceParserTest, CarriageReturnAloneIsOrdinary) {
    EXPECT_EQ(Parse("A: x\ry\nB: \"p\rq\""), (std::vector<Entry>{{"A", "X\rY"}, {"B", "p\rq"}}));
}

TEST(AResourceParserTest, MapLivesForOneReaderAndNestedReadersOfTheSameClassKeepIt) {
    EXPECT_EQ(RecordingParser::Slot(), nullptr);
    // The outer parser knows B but not A, and the inner one A but not B. The expected list thus
    // needs the inner keys to work during a "Sub" block and the outer ones to work again after it.
    RecordingParser outer({"B"});
    Recording seen;
    {
        AResourceParser reader(outer);
        // The map exists once the reader is built, before any text is parsed.
        ASSERT_NE(RecordingParser::Slot(), nullptr);
        EXPECT_EQ(reader.DispatchMap(), RecordingParser::Slot());
        reader.ParseText("B: 1\nSub: { A: 2 }\nB: 3\nSub: { A: 4 }\nB: 5", &seen);
        EXPECT_EQ(RecordingParser::Slot(), reader.DispatchMap());
    }
    EXPECT_EQ(RecordingParser::Slot(), nullptr);
    // The three B entries; the A entries were counted by the inner parsers.
    EXPECT_EQ(outer.handled, 3);
    EXPECT_EQ(seen.entries,
              (std::vector<Entry>{{"<begin>", ""},
                                  {"B", "1"},
                                  {"SUB/<begin>", ""},
                                  {"SUB/A", "2"},
                                  {"SUB/<end>", ""},
                                  {"B", "3"},
                                  {"SUB/<begin>", ""},
                                  {"SUB/A", "4"},
                                  {"SUB/<end>", ""},
                                  {"B", "5"},
                                  {"<end>", ""}}));
}

TEST(AResourceParserTest, StreamIsReadWholeAcrossPieces) {
    // Entries straddle the 1024-byte pieces.
    std::string text;
    std::vector<Entry> expected;
    for (int i = 0; i < 300; ++i) {
        std::string name = "name number " + std::to_string(i);
        text += "Name: \"" + name + "\"\r\n";
        expected.emplace_back("NAME", name);
    }
    // Guards the purpose of the test: if the entries were shortened, the text might no longer span
    // several pieces.
    ASSERT_GT(text.size(), 4096u);
    RecordingParser parser(kKeys);
    AResourceParser reader(parser);
    Recording seen;
    std::istringstream in(text);
    EXPECT_EQ(reader.ParseStream(in, &seen), 1);
    // Two more than expected for the begin and end marks. It must stop the test on failure, since
    // the next line steps over both ends.
    ASSERT_EQ(seen.entries.size(), expected.size() + 2);
    EXPECT_EQ(std::vector<Entry>(seen.entries.begin() + 1, seen.entries.end() - 1), expected);

    // The same reader takes a second input, and an empty one still yields both marks.
    std::istringstream empty("");
    Recording nothing;
    EXPECT_EQ(reader.ParseStream(empty, &nothing), 1);
    EXPECT_EQ(nothing.entries.size(), 2u);
}

TEST(AResourceParserTest, StepsForHandlers) {
    RecordingParser parser({});
    AResourceParser reader(parser);
    // ReadKey uses up the brace that ends the key, while ReadWord stops in front of one. That is
    // why "rest" leaves a "}" for the next ReadKey, and "word" leaves "} tail". These steps also
    // keep the case of the text, unlike the entries of a whole parse.
    reader.SetText("  # skipped\r\n\tKey{rest} \"q\\\"x\" word} tail");
    reader.SkipBlanks();
    EXPECT_EQ(reader.PeekChar(), 'K');
    EXPECT_EQ(reader.ReadKey(), "Key");
    EXPECT_EQ(reader.PeekChar(), 'r');
    EXPECT_EQ(reader.ReadWord(), "rest");
    EXPECT_EQ(reader.ReadKey(), "");  // the "}" ends an empty key
    reader.SkipBlanks();
    EXPECT_EQ(reader.ReadQuoted(), "q\\\"x");
    reader.SkipBlanks(false);
    EXPECT_EQ(reader.ReadWord(), "word");
    EXPECT_EQ(reader.RemainingText(), "} tail");
    EXPECT_FALSE(reader.AtEnd());
    reader.SetText("");
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(reader.PeekChar(), '\0');
}

// Unlike a block that merely lacks its closing brace, which yields the rest of the text, a quote
// left open at a line end gives an empty block. Only the "{" is used up, although a "}" follows
// later.
TEST(AResourceParserTest, BrokenQuotedTextInBlockLeavesReaderAfterBrace) {
    RecordingParser parser({});
    AResourceParser reader(parser);
    reader.SetText("{ A: \"open\n B: 1 }");
    EXPECT_EQ(reader.ReadBlock(), "");
    EXPECT_EQ(reader.RemainingText(), " A: \"open\n B: 1 }");
}

TEST(EscapeTextTest, Escapes) {
    // Braces and "#" need no escape, because inside quotes they have no special meaning to the
    // reader.
    EXPECT_EQ(EscapeText("a\tb\nc\"d\\e{#}"), "a\\tb\\nc\\\"d\\\\e{#}");
    EXPECT_EQ(EscapeText(""), "");
}

TEST(EscapeTextTest, Unescapes) {
    struct Case {
        std::string raw;
        std::string text;
    };
    // Pairs are taken from left to right: three backslashes give one from the first pair, and the
    // last stays as it is, making two. The letters t and n count in either case.
    const Case cases[] = {
        {"\\t\\T\\n\\N\\\"\\\\", "\t\t\n\n\"\\"},
        {"a\\xb", "a\\xb"},      // unknown escapes stay
        {"end\\", "end\\"},      // a final backslash stays
        {"\\\\n", "\\n"},        // an escaped backslash does not escape the n
        {"\\\\\\", "\\\\"},
        {"plain", "plain"},
    };
    for (const Case& c : cases) EXPECT_EQ(UnescapeText(c.raw), c.text) << c.raw;
}

// Escaping a newline matters because quoted text cannot cross a line end. The value "\" is written
// as two backslashes, so the quote after them still closes the text.
TEST(EscapeTextTest, QuotedValuesSurviveWritingAndReading) {
    const std::string values[] = {"C:\\data\\",        "say \"hi\"", "tab\there\nnext line",
                                  "braces } { and # hash", "\\",       "ends in quote\"",
                                  ""};
    std::string text;
    std::vector<Entry> expected;
    for (const std::string& v : values) {
        text += "\tName: \"" + EscapeText(v) + "\"\r\n";
        expected.emplace_back("NAME", v);
    }
    // Also inside a block, which must find its real end.
    text = "L:\r\n{\r\n" + text + "}\r\nA: 1\r\n";
    std::vector<Entry> outer = Parse(text);
    ASSERT_EQ(outer.size(), 2u);
    // This entry after the block shows that no brace or quote within the values moved the block's
    // end.
    EXPECT_EQ(outer[1], Entry("A", "1"));
    std::vector<Entry> inner = Parse(outer[0].second);
    // The reader returns quoted text with its escapes, so undoing them is left to the caller.
    for (Entry& e : inner) e.second = UnescapeText(e.second);
    EXPECT_EQ(inner, expected);
}

}  // namespace
