// The template language: lines, keywords, block checks, arguments and the
// exact messages of the parser.
#include "export/ADefVarExportItem.h"
#include "export/AEvalExportItem.h"
#include "export/AFileExportItem.h"
#include "export/AFormattedExportItem.h"
#include "export/AIfExportItem.h"
#include "export/ALoopExportItem.h"
#include "expression/ExpressionValues.h"
#include "framework/base/ADataHandler.h"
#include "tests/export/ExportTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using exporttest::Parse;
using exporttest::Parsed;

namespace {

using Kinds = std::vector<std::int32_t>;

// Checks the template parser from whole texts down to single loop arguments. Tables of texts go
// through Parse, and the tests compare the kinds, depths, messages and result it collected, or
// cast one item to its class and read its parts. Loop arguments are also given straight to
// ParseLoopArgument, which shows its return value and the loop item it fills. Messages are
// compared as complete texts, so their wording, order, line numbers and line ends all count.
struct LineCase {
    const char* name;
    std::string text;
    Kinds kinds;
    std::string errors;
    int result;
};

class ParseLines : public testing::TestWithParam<LineCase> {};

TEST_P(ParseLines, GivesItemsAndMessages) {
    const LineCase& c = GetParam();
    const Parsed parsed = Parse(c.text);
    EXPECT_EQ(parsed.Kinds(), c.kinds);
    EXPECT_EQ(parsed.errors, c.errors);
    EXPECT_EQ(parsed.result, c.result);
}

// Follows the message for an unknown command; such a line gives no item.
const std::string kSkipped = "    command was skipped.\n";
// Follows a failed block check. The item of the offending line is kept, yet the result is 0.
const std::string kMight = "    Template might NOT execute!\n";

INSTANTIATE_TEST_SUITE_P(
    Table, ParseLines,
    testing::Values(
        LineCase{"LowerCaseFileWithoutBlank", "file:x\nend file", {kFileExportItem, kEndFileExportItem}, "", 1},
        LineCase{"BlankBeforeColonIsUnknown", "FILE :x", {}, "* unknown command: FILE  at line 1.\n" + kSkipped, 0},
        LineCase{"DoubledBlankInKeyword", "End  file", {}, "* unknown command: END  FILE at line 1.\n" + kSkipped, 0},
        LineCase{"LoneLine", "Line\nEnd line", {kLineExportItem, kEndLineExportItem}, "", 1},
        LineCase{"LoneExpr", "Expr", {kExprExportItem}, "", 1},
        LineCase{"IndentedWithTabsAndBlanks", " \tExpr: 1 \t", {kExprExportItem}, "", 1},
        LineCase{"LeadingColonSkipsTheLine", ":Expr", {}, "", 1},
        LineCase{"EmptyText", "", {}, "", 1},
        LineCase{"OnlyLineEnds", std::string("\n\r\n\0", 4), {}, "", 1},
        LineCase{"EndIfWithNothingOpen", "End if",
                 {kEndIfExportItem}, "* 'End if' missing 'If' command at line 1.\n" + kMight, 0},
        LineCase{"EndLoopClosesTheFile", "File: x\nEnd loop",
                 {kFileExportItem, kEndLoopExportItem}, "* 'End loop' missing 'Loop' command at line 2.\n" + kMight, 0},
        LineCase{"ThenEndFileMissesItsFile", "File: x\nEnd loop\nEnd file",
                 {kFileExportItem, kEndLoopExportItem, kEndFileExportItem},
                 "* 'End loop' missing 'Loop' command at line 2.\n" + kMight +
                     "* 'End file' missing 'File' command at line 3.\n" + kMight,
                 0},
        LineCase{"OpenBlocksInnermostFirst", "File: a\n\tLoop: Nodes\n\t\tLine\n\t\tIf: 1\nElse",
                 {kFileExportItem, kLoopExportItem, kLineExportItem, kIfExportItem, kElseExportItem},
                 "* Missing 'End if' command for 'If' command on line 4.\n"
                 "* Missing 'End line' command for 'Line' command on line 3.\n"
                 "* Missing 'End loop' command for 'Loop' command on line 2.\n"
                 "* Missing 'End file' command for 'File' command on line 1.\n" + kMight,
                 0},
        LineCase{"UnknownLoopArgument", "Loop: Nodez\nEnd loop", {kLoopExportItem, kEndLoopExportItem},
                 "* Loop item: 'Nodez' is unknown at line 1.\n    Template will NOT execute!\n", 0},
        LineCase{"CrLfCountsTheEmptyLines", "File: a\r\nEnd loop\r\n", {kFileExportItem, kEndLoopExportItem},
                 "* 'End loop' missing 'Loop' command at line 3.\n" + kMight, 0},
        LineCase{"LoneCarriageReturnsAndNuls", std::string("File: a\rEnd file\0Expr: 1", 24),
                 {kFileExportItem, kEndFileExportItem, kExprExportItem}, "", 1}),
    [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

// Both spellings of a keyword must give the same item kind; EVAL, ALERT, EXEC and SET share
// kPlainExportItem.
TEST(ParseExportTemplate, EveryKeywordInShortAndLongForm) {
    const struct {
        const char* line;
        std::int32_t kind;
    } cases[] = {
        {"File: a", kFileExportItem},
        {"Redirect output to: a", kFileExportItem},
        {"End file", kEndFileExportItem},
        {"Loop: Nodes", kLoopExportItem},
        {"Loop for: Nodes", kLoopExportItem},
        {"End loop", kEndLoopExportItem},
        {"Line", kLineExportItem},
        {"Start a new line", kLineExportItem},
        {"End line", kEndLineExportItem},
        {"If: 1", kIfExportItem},
        {"Else", kElseExportItem},
        {"End if", kEndIfExportItem},
        {"Expr: 1", kExprExportItem},
        {"Export expression: 1", kExprExportItem},
        {"Matrix: 1", kMatrixExportItem},
        {"Export matrix: 1", kMatrixExportItem},
        {"# x", kCommentExportItem},
        {"Comment: x", kCommentExportItem},
        {"Eval: 1", kPlainExportItem},
        {"Evaluate expression: 1", kPlainExportItem},
        {"Alert: 1", kPlainExportItem},
        {"Exec: 1", kPlainExportItem},
        {"Execute external code: 1", kPlainExportItem},
        {"Define: v", kDefineExportItem},
        {"Define variable: v", kDefineExportItem},
        {"Set: v := 1", kPlainExportItem},
        {"Set variable: v := 1", kPlainExportItem},
    };
    // A lone end breaks the block check but still gives its item, so the parse result is not
    // looked at here.
    for (const auto& c : cases) {
        const Parsed parsed = Parse(c.line);
        // Stops here on a wrong count, because the next line reads the first item.
        ASSERT_EQ(parsed.items.size(), 1u) << c.line;
        EXPECT_EQ(parsed.items[0]->ItemKind(), c.kind) << c.line;
    }
    // Of the plain kinds, the class tells them apart.
    EXPECT_NE(dynamic_cast<AAlertExportItem*>(Parse("ALERT: 1").items[0].get()), nullptr);
    // Keywords match in lower case too. The temporary Parsed lives until the end of the statement,
    // so the bare pointer is still valid inside the cast.
    EXPECT_NE(dynamic_cast<AExecExportItem*>(Parse("execute external code: 1").items[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<ASetVarExportItem*>(Parse("Set variable: v := 1").items[0].get()), nullptr);
}

TEST(ParseExportTemplate, DepthOfStartsAndEnds) {
    const Parsed parsed = Parse("File: a\nLoop: Nodes\nLine\nExpr: 1\nEnd line\nEnd loop\nIf: 1\nElse\nEnd if\nEnd file");
    // An end has the depth of its start: Loop and End loop are both at 1. Else counts as content
    // of its If, so it is at 2 while If and End if are at 1.
    EXPECT_EQ(parsed.depths, (std::vector<std::int32_t>{0, 1, 2, 3, 2, 1, 1, 2, 1, 0}));
}

// Blocks nest at most 100 deep: a template 10 000 blocks deep is parsed to
// its hundredth block and stops there with a message naming the line; 100
// blocks deep, closed, parse whole.
TEST(ParseExportTemplate, BlocksNestedPastTheBoundEndTheParsing) {
    // Pairs the line that opens a block with the keyword as the message spells it and the kind of
    // the item.
    const struct Case {
        const char* open;
        const char* word;
        std::int32_t kind;
    } cases[] = {{"Loop: Nodes", "Loop", kLoopExportItem},
                 {"If: 1", "If", kIfExportItem},
                 {"File: a", "File", kFileExportItem},
                 {"Line", "Line", kLineExportItem}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.open);
        std::string text;
        // One block per line, so the line number equals the number of blocks opened so far.
        for (int i = 0; i < 10000; ++i) text += std::string(c.open) + "\n";
        const Parsed parsed = Parse(text);
        EXPECT_EQ(parsed.result, 0);
        EXPECT_EQ(parsed.errors, std::string("* '") + c.word +
                                     "' command at line 101 opens a block nested more than 100 deep.\n"
                                     "    Template will NOT execute!\n");
        // Round brackets matter: this is a vector of 100 equal kinds, where braces would make one
        // of two elements.
        EXPECT_EQ(parsed.Kinds(), Kinds(100, c.kind));
        // Depth starts at 0, so the hundredth block is at 99.
        EXPECT_EQ(parsed.depths.back(), 99);
    }
    std::string closed;
    // Exactly at the bound: 100 starts and 100 ends give 200 items and no error.
    for (int i = 0; i < 100; ++i) closed += "Loop: Nodes\n";
    for (int i = 0; i < 100; ++i) closed += "End loop\n";
    const Parsed parsed = Parse(closed);
    EXPECT_EQ(parsed.result, 1) << parsed.errors;
    EXPECT_EQ(parsed.Kinds().size(), 200u);
}

TEST(ParseExportTemplate, CrLfGivesTheSameItemsAsLf) {
    const std::string lf = "File: $BaseName$\n\tLoop: Nodes\n\tLine\n\tExpr: \"N\";\n\tEnd line\n\tEnd loop\nEnd file\n";
    std::string crlf;
    // Both branches build a std::string so that the conditional has one type.
    for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const Parsed a = Parse(lf);
    // The carriage returns only add empty lines, which give no items; line numbers in messages
    // would differ, but this text has no errors.
    const Parsed b = Parse(crlf);
    EXPECT_EQ(a.Kinds(), b.Kinds());
    EXPECT_EQ(a.depths, b.depths);
    EXPECT_EQ(b.result, 1);
    // Index 3 follows File, Loop and Line. The semicolon and quotes belong to the text, and no
    // carriage return may cling to its end.
    EXPECT_EQ(b.At<AExpressionExportItem>(3).Expression().GetText(), "\"N\";");
}

// The parser gives up at the seventh unknown command.
TEST(ParseExportTemplate, SeventhErrorStopsWithoutEndCheck) {
    std::string text = "File: out\n";
    for (int i = 0; i < 8; ++i) text += "bad " + std::to_string(i) + "\n";
    const Parsed parsed = Parse(text);
    EXPECT_EQ(parsed.result, 0);
    std::string expected;
    for (int i = 0; i < 7; ++i)
        expected += "* unknown command: BAD " + std::to_string(i) + " at line " + std::to_string(i + 2) + ".\n" + kSkipped;
    EXPECT_EQ(parsed.errors, expected);
    // Braces here: a list holding one kind.
    EXPECT_EQ(parsed.Kinds(), Kinds{kFileExportItem});
}

TEST(ParseExportTemplate, Comments) {
    // The sign needs neither a colon nor a blank after it.
    EXPECT_EQ(Parse("#").At<ACommentExportItem>(0).GetText(), "");
    EXPECT_EQ(Parse("# a:b").At<ACommentExportItem>(0).GetText(), "a:b");
    // A colon inside the text does not end a keyword, as the sign alone already is one.
    EXPECT_EQ(Parse("#a:b").At<ACommentExportItem>(0).GetText(), "a:b");
    // Blanks after the keyword's colon are dropped; the second colon stays in the text.
    EXPECT_EQ(Parse("Comment:   keep: it").At<ACommentExportItem>(0).GetText(), "keep: it");
}

TEST(ParseExportTemplate, ArgumentsKeptAsWritten) {
    // Leading blanks go, inner ones stay. Without a base name the $...$ parts are left as they
    // are.
    EXPECT_EQ(Parse("File:   $Layer$ .dat").At<AFileExportItem>(0).GetFileName(), "$Layer$ .dat");
    EXPECT_EQ(Parse("If: a = b").At<AIfExportItem>(0).Condition().GetText(), "a = b");
    // Without a colon the line itself serves as the argument, so the expression is "Expr".
    EXPECT_EQ(Parse("Expr").At<AExpressionExportItem>(0).Expression().GetText(), "Expr");
    // Backslash and n become a real line feed in an EVAL, but stay two characters in the MATRIX
    // below.
    EXPECT_EQ(Parse("Eval: \"a\\nb\"").At<AEvalExportItem>(0).Expression().GetText(), "\"a\nb\"");
    EXPECT_EQ(Parse("Matrix: \"a\\nb\" [G4]").At<AMatrixExportItem>(0).Expression().GetText(), "\"a\\nb\"");
    std::string base = "Out";
    // With a base name given, $BaseName$ is replaced each time it occurs, in capitals or not.
    EXPECT_EQ(Parse("File: $basename$.$BaseName$").At<AFileExportItem>(0).GetFileName(&base), "Out.Out");
}

// One argument with the expected return value of ParseLoopArgument and the state of the item
// afterwards.
struct LoopCase {
    const char* argument;
    int known;
    LoopKind kind;
    std::int32_t mask;
    std::int32_t objects;
};

// Case does not matter, but blanks do: a doubled blank or one at the end makes an argument
// unknown. Objects needs only to be the beginning, so "Objectsfoo" passes. Parameter masks combine
// values: 48 is 32 + 16 for elements, 80 is 64 + 16 for nodes and 144 is 128 + 16 for blocks.
TEST(ParseExportTemplate, LoopKindsAndMasks) {
    const LoopCase cases[] = {
        {"Elements", 1, kLoopElements, 32, 32},
        {"NODES", 1, kLoopNodes, 64, 64},
        {"rows", 1, kLoopRows, 16, 0},
        {"Columns", 1, kLoopColumns, 16, 0},
        {"Blocks", 1, kLoopBlocks, 128, 128},
        {"Layers", 1, kLoopLayers, 16, 16},
        {"Parameters", 1, kLoopParameters, 144, 0},
        {"Element Parameters", 1, kLoopElementParameters, 48, 0},
        {"Node parameters", 1, kLoopNodeParameters, 80, 0},
        {"Block Parameters", 1, kLoopBlockParameters, 144, 0},
        {"Objects", 1, kLoopObjects, 16, 528},
        {"Objectsfoo", 1, kLoopObjects, 16, 528},
        {"Variable i From: 1 To: 2", 1, kLoopVariable, 16, 0},
        {"Node  parameters", 0, kLoopElements, 32, 32},
        {"Nodes ", 0, kLoopElements, 32, 32},
    };
    for (const LoopCase& c : cases) {
        // A new item for each row, so that an unknown argument shows kLoopElements and not the
        // kind of the row before.
        ALoopExportItem item;
        // With a null item the call only tells whether the argument is known; it must agree with
        // the call that fills an item.
        EXPECT_EQ(ParseLoopArgument(c.argument, nullptr), c.known) << c.argument;
        EXPECT_EQ(ParseLoopArgument(c.argument, &item), c.known) << c.argument;
        EXPECT_EQ(item.Kind(), c.kind) << c.argument;
        EXPECT_EQ(item.Mask(), c.mask) << c.argument;
        EXPECT_EQ(item.ObjectKindMask(), c.objects) << c.argument;
    }
}

TEST(ParseExportTemplate, ObjectsLoopLayerText) {
    ALoopExportItem item;
    ParseLoopArgument("Objects", &item);
    EXPECT_EQ(item.Kind(), kLoopObjects);
    EXPECT_EQ(item.SecondaryText(), "");
    // The layer text starts after "layer:" and the blanks and tabs behind it; the blank inside the
    // name is kept.
    ParseLoopArgument("objects layer:\t Rivers Layer", &item);
    EXPECT_EQ(item.SecondaryText(), "Rivers Layer");
}

// From and To are both required. If one is missing, the result is 0, the name and step are empty
// and the bounds read "0", even for the part that was given. A missing Step alone is no failure
// and becomes "1".
TEST(ParseExportTemplate, VariableLoopTexts) {
    struct {
        const char* argument;
        int result;
        const char* name;
        const char* from;
        const char* to;
        const char* step;
    } cases[] = {
        {"Variable i From: 1 To: 10 Step: 3", 1, "i", "1", "10", "3"},
        {"VARIABLE  Count  from:\tx + 1  to: Max(2, 3)  ", 1, "Count", "x + 1", "Max(2, 3)", "1"},
        {"Variable i From: 1", 0, "", "0", "0", ""},
        {"Variable i To: 1", 0, "", "0", "0", ""},
        {"Variable", 0, "", "0", "0", ""},
    };
    for (const auto& c : cases) {
        ALoopExportItem item;
        EXPECT_EQ(ParseLoopArgument(c.argument, &item), c.result) << c.argument;
        // The kind is set even when the texts are refused.
        EXPECT_EQ(item.Kind(), kLoopVariable);
        EXPECT_EQ(item.VariableName(), c.name) << c.argument;
        EXPECT_EQ(item.From().GetText(), c.from) << c.argument;
        EXPECT_EQ(item.To().GetText(), c.to) << c.argument;
        EXPECT_EQ(item.Step().GetText(), c.step) << c.argument;
    }
    // The parser accepts every VARIABLE argument; the run reports it.
    EXPECT_EQ(Parse("Loop: Variable i From: 1\nEnd loop").result, 1);
}

// A format is the bracketed part behind the expression, and text after it is dropped. Brackets
// inside quotes, unclosed or reversed ones belong to the expression, which then gets "G0". A
// lower-case letter is raised: "[e10.3]" reads as "E10.3".
TEST(ParseExportTemplate, ExprFormats) {
    struct {
        const char* line;
        const char* text;
        const char* spec;
        std::int32_t kind;
    } cases[] = {
        {"Expr: PositionX() [G8]", "PositionX()", "G8", ANumberFormat::kGeneral},
        {"Expr: NodeNumber(); [I6]", "NodeNumber();", "I6", ANumberFormat::kInteger},
        {"Expr: x [5F12.4] dropped", "x", "5F12.4", ANumberFormat::kFixed},
        {"Expr: y\t[e10.3]", "y", "E10.3", ANumberFormat::kExponent},
        {"Expr: \"a[1]\"", "\"a[1]\"", "G0", ANumberFormat::kGeneral},
        {"Expr: \"a[\" [G4", "\"a[\" [G4", "G0", ANumberFormat::kGeneral},
        {"Expr: a ] [", "a ] [", "G0", ANumberFormat::kGeneral},
        {"Expr: \"x\\ny\" [G2]", "\"x\ny\"", "G2", ANumberFormat::kGeneral},
    };
    for (const auto& c : cases) {
        const Parsed parsed = Parse(c.line);
        // The reference points into parsed, which therefore has a name and lives through the
        // checks.
        auto& item = parsed.At<AExpressionExportItem>(0);
        EXPECT_EQ(item.Expression().GetText(), c.text) << c.line;
        EXPECT_EQ(item.FormatSpec(), c.spec) << c.line;
        EXPECT_EQ(item.FormatKind(), c.kind) << c.line;
    }
    // The format converts the value: I to an integer, F and E to a real.
    EXPECT_EQ(Parse("Expr: 1 [I6]").At<AExpressionExportItem>(0).Expression().DataHandler(), expr::IntegerHandler());
    EXPECT_EQ(Parse("Expr: 1 [F6.2]").At<AExpressionExportItem>(0).Expression().DataHandler(), expr::RealHandler());
    // G leaves the value's own type alone, so no handler is set.
    EXPECT_EQ(Parse("Expr: 1 [G6]").At<AExpressionExportItem>(0).Expression().DataHandler(), nullptr);
    // Without a format: G, no width, 2 decimals.
    const Parsed plainParsed = Parse("Expr: 1");
        auto& plain = plainParsed.At<AExpressionExportItem>(0);
    // The width 0 is what the "G0" of the table shows; the 2 decimals do not appear in that text.
    EXPECT_EQ(plain.FormatWidth(), 0);
    EXPECT_EQ(plain.FormatDecimals(), 2);
    EXPECT_EQ(plain.FormatRepeatCount(), 0);
}

TEST(ParseExportTemplate, DefineAndSetArguments) {
    // Taken from the handler, so the table does not repeat the integer's code as a number.
    const std::int32_t integer = expr::IntegerHandler()->GetTypeCode();
    // Characters that do not fit a name become underscores: "2nd" gives "_nd" and "a-b" gives
    // "a_b". An unknown type, or none, gives 48, the code of a real. Reversed brackets are no
    // type, so they are turned into underscores as part of the name.
    struct {
        const char* line;
        const char* name;
        std::int32_t type;
    } defines[] = {
        {"Define: count [Integer]", "count", integer},
        {"Define: count[Integer]", "count", integer},
        {"Define: 2nd", "_nd", 48},
        {"Define: x [Nothing]", "x", 48},
        {"Define: y ]Integer[", "y _Integer_", 48},
        {"Define: a-b", "a_b", 48},
    };
    for (const auto& c : defines) {
        const Parsed itemParsed = Parse(c.line);
        auto& item = itemParsed.At<ADefVarExportItem>(0);
        EXPECT_EQ(item.GetName(), c.name) << c.line;
        EXPECT_EQ(item.ValueTypeCode(), c.type) << c.line;
    }
    const Parsed setParsed = Parse("Set: total := \t a + 1\\n");
        auto& set = setParsed.At<ASetVarExportItem>(0);
    // The blank before ":=" stays in the name, while blanks and tabs after it are dropped from the
    // expression.
    EXPECT_EQ(set.GetName(), "total ");
    EXPECT_EQ(set.Expression().GetText(), "a + 1\n");
    const Parsed emptyParsed = Parse("Set: total :=");
        auto& empty = emptyParsed.At<ASetVarExportItem>(0);
    // Nothing after ":=" still sets the name.
    EXPECT_EQ(empty.GetName(), "total ");
    EXPECT_EQ(empty.Expression().GetText(), "");
    const Parsed withoutParsed = Parse("Set: total = 1");
        auto& without = withoutParsed.At<ASetVarExportItem>(0);
    // A plain "=" does not separate the two parts: the item is made, but with both texts empty.
    EXPECT_EQ(without.GetName(), "");
    EXPECT_EQ(without.Expression().GetText(), "");
}

}  // namespace
