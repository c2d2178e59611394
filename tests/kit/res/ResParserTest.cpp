/*
 * Tests the resource text format from parsing to lookup. Texts are parsed straight into node trees
 * to check nesting, attributes and the wording of syntax errors. Further on, texts and files are
 * opened as named libraries, and strings, lists and other resources are looked up by module and
 * name. Open libraries and the error state are shared by the whole process, so tests that touch
 * them clear them again. One test opens the program's own resource file and pins the sizes of its
 * message lists.
 */
#include "kit/core/err.h"
#include "kit/core/keys.h"
#include "kit/res/res.h"
#include "tests/support/ParamName.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Parses a text that should fail and returns the first argument of the failure record, which holds
// the message with file and line. The error state is cleared so that one case can't affect the
// next. A text that parses gives "(no error)", which matches no expected fragment and so fails the
// test.
std::string ParseError(const std::string& text) {
    try {
        kit::res::ParseText(text, "/fixtures/t.dat", "Test");
    } catch (const kit::Failure& f) {
        ERR_Clear();
        return f.Record().args[0];
    }
    return "(no error)";
}

TEST(ResParser, ReadsWindowsWithNestedChildrenAndAttributes) {
    const auto resources = kit::res::ParseText(
        "module Mod  # trailing comment\n"
        "dialog dMain box 10 20 300 200 label \"Main # not a comment\" {\n"
        "  button Ok*TButton box 5 5 80 24 label OK\n"
        "  panel Inner*Panel box 0 40 300 100 {\n"
        "    textfield \"Name Field*TField\" box 1 2 3 4 text \"a \\\"b\\\"\\n\" value -7\n"
        "  }\n"
        "}\n",
        "/fixtures/t.dat", "Test");
    ASSERT_EQ(resources.size(), 1u);
    const kit::res::Node& dlg = resources[0].node;
    EXPECT_EQ(resources[0].module, "Mod");
    EXPECT_EQ(dlg.kind, "dialog");
    EXPECT_EQ(dlg.name, "dMain");
    // Values of an attribute are indexed from 0: in "box 10 20 300 200" index 3 is the height,
    // 200.
    EXPECT_EQ(dlg.Int("box", 3), 200);
    EXPECT_EQ(dlg.Text("label"), "Main # not a comment");
    ASSERT_EQ(dlg.children.size(), 2u);
    EXPECT_EQ(dlg.children[0].name, "Ok*TButton");
    EXPECT_EQ(dlg.children[0].line, 3);
    const kit::res::Node& field = dlg.children[1].children.at(0);
    EXPECT_EQ(field.name, "Name Field*TField");
    // Past the C++ escaping, the file holds \" and \n inside the quotes; the parser turns them
    // into a quote mark and a line break.
    EXPECT_EQ(field.Text("text"), "a \"b\"\n");
    EXPECT_EQ(field.Int("value"), -7);
    EXPECT_EQ(field.Where(), "/fixtures/t.dat:5");
}

TEST(ResParser, ReadsMenusStringListsAndKeys) {
    const auto resources = kit::res::ParseText(
        "module M\n"
        "menubar bar {\n"
        "  menu \"&File\" id 1 {\n"
        "    item \"&Open...\" id 1510 key Ctrl+O\n"
        "    separator\n"
        "    menu Import id 1515 {\n"
        "      item DXF id 15152 enabled 0\n"
        "    }\n"
        "  }\n"
        "}\n"
        "strings List {\n"
        "  \"one\"\n"
        "  \"\"\n"
        "}\n"
        "pen dashed width 1 dash 2 3 4\n",
        "f", "L");
    ASSERT_EQ(resources.size(), 3u);
    const kit::res::Node& file = resources[0].node.children.at(0);
    // A separator takes a place among the children, so the submenu sits at index 2.
    ASSERT_EQ(file.children.size(), 3u);
    EXPECT_EQ(file.children[0].Text("key"), "Ctrl+O");
    EXPECT_EQ(file.children[1].kind, "separator");
    EXPECT_EQ(file.children[2].children.at(0).Int("id"), 15152);
    // Entries of a string list go into texts rather than children, and an empty entry is kept.
    // Dropping it would shift the numbers of those after it.
    EXPECT_EQ(resources[1].node.texts, (std::vector<std::string>{"one", ""}));
    // "dash" takes a varying number of values, here 2, 3 and 4, unlike "box" with its fixed four.
    EXPECT_EQ(resources[2].node.Find("dash")->values.size(), 3u);
}

struct ErrorCase {
    const char* text;
    const char* expected;  // "file:line: ..." prefix and a fragment
};

// googletest finds this by argument lookup and prints the expected message for a failing case
// instead of the raw bytes of the struct.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.expected; }

class ResSyntaxError : public testing::TestWithParam<ErrorCase> {};

// Searches for a fragment, so a table entry may leave out the folder of the file and the end of
// the message.
TEST_P(ResSyntaxError, NamesFileAndLine) {
    const std::string message = ParseError(GetParam().text);
    EXPECT_NE(message.find(GetParam().expected), std::string::npos) << message;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ResSyntaxError,
    testing::Values(
        ErrorCase{"string s \"x\"\n", "/fixtures/t.dat:1: \"string\" before the first \"module\""},
        ErrorCase{"module M\nwindw w box 0 0 1 1\n", "t.dat:2: unknown keyword \"windw\""},
        ErrorCase{"module M\nbutton b box 0 0 1 1\n", "t.dat:2: \"button\" is not allowed in a module"},
        ErrorCase{"module M\nwindow w box 0 0 1\n", "t.dat:2: attribute \"box\" needs 4 value(s)"},
        ErrorCase{"module M\nwindow w box 0 0 1 x\n", "t.dat:2: attribute \"box\" needs a whole number, not \"x\""},
        ErrorCase{"module M\nwindow w box 0 0 1 40000\n", "t.dat:2: value 40000 of \"box\" is outside"},
        ErrorCase{"module M\nwindow w label x\n", "t.dat:2: \"window\" needs the attribute \"box\""},
        ErrorCase{"module M\nwindow w box 0 0 1 1 colour 3\n", "t.dat:2: \"window\" has no attribute \"colour\""},
        ErrorCase{"module M\nwindow w box 0 0 1 1 label a label b\n", "t.dat:2: attribute \"label\" given twice"},
        ErrorCase{"module M\nwindow w box 0 0 1 1 mode sometimes\n", "t.dat:2: attribute \"mode\" is one of modal|modeless"},
        ErrorCase{"module M\nwindow w box 0 0 1 1 {\n  panel p box 0 0 1 1 anchor rl\n}\n",
                  "t.dat:3: attribute \"anchor\" is one of l|t|r|b|lt"},
        ErrorCase{"module M\nwindow w box 0 0 1 1 resizable 0 10\n", "t.dat:2: value 0 of \"resizable\" is outside"},
        ErrorCase{"module M\nstring s \"open\n", "t.dat:2: a quoted text is not closed"},
        ErrorCase{"module M\nstring s \"a\\qb\"\n", "t.dat:2: unknown escape"},
        ErrorCase{"module M\nstring s ab\"c\"\n", "t.dat:2: a quote mark inside the word"},
        ErrorCase{"module M\nwindow w box 0 0 1 1 {\n  button b box 0 0 1 1\n", "t.dat:2: the block of window \"w\" opened here is never closed"},
        ErrorCase{"module M\n}\n", "t.dat:2: \"}\" without an open block"},
        ErrorCase{"module M\nwindow w box 0 0 1 1 {\nmodule N\n}\n", "t.dat:3: \"module\" inside the block"},
        ErrorCase{"module M\nstring a \"x\"\nstring a \"y\"\n", "t.dat:3: module \"M\" already holds a resource named \"a\""},
        ErrorCase{"module M\nstrings l {\n  plain\n}\n", "t.dat:3: a line of the string list \"l\" must be one quoted text"},
        ErrorCase{"module M\nstrings l\n", "t.dat:2: \"strings\" needs a block"},
        ErrorCase{"module M\nbutton\n", "t.dat:2: \"button\" is not allowed"},
        ErrorCase{"module M\nwindow w box 0 0 1 1 {\n  button b box 0 0 1 1 {\n  }\n}\n", "t.dat:3: \"button\" takes no block"},
        ErrorCase{"module M\nmenu m {\n  item x key Ctrl+\n}\n", "t.dat:3: \"Ctrl+\" is not a key"},
        ErrorCase{"module M\nmenu m {\n  item x id 70000\n}\n", "t.dat:3: value 70000 of \"id\" is outside 0..65535"},
        ErrorCase{"module M\ncursor c stock 2 file x.png hotspot 0 0\n", "t.dat:2: a cursor has either"},
        ErrorCase{"module M\ncursor c stock 0\n", "t.dat:2: value 0 of \"stock\" is outside 1..10"},
        ErrorCase{"module M\nicon i file missing.png\n", "t.dat:2: the file \"/fixtures/icons/missing.png\" does not exist"},
        ErrorCase{"module M\nicon i file ../x.png\n", "t.dat:2: \"../x.png\" must be a plain file name"},
        ErrorCase{"module M\nwindow w box 0 0 -1 1\n", "t.dat:2: the width and height of a box may not be negative"},
        ErrorCase{"module M\nwindow w box 0 0 1 1 {\n  toolbar t box 0 0 1 1 {\n    tool \"A\" type 4\n  }\n}\n",
                  "t.dat:4: value 4 of \"type\" is outside 0..3"},
        ErrorCase{"module M\nwindow w box 0 0 1 1 {\n  tool \"A\"\n}\n", "t.dat:3: \"tool\" is not allowed inside a window or panel"},
        ErrorCase{"module M\nwindow w box 0 0 1 1 { x\n", "t.dat:2: \"{\" must end the line"},
        ErrorCase{"module M\nmenubar b {\n}\nmodule N\nwindow w box 0 0 1 1 menubar b\n", "t.dat:5: module \"N\" has no menu bar named \"b\""}),
    testsupport::NameBy([](const ErrorCase& c) {
        std::string expected = c.expected;
        std::erase(expected, '"');
        // Names the case by the message behind the position: "t.dat:2: unknown escape" gives
        // "unknown escape". The colon before the line number is no match, as a digit follows it
        // instead of a space. Every expected text therefore has to contain a colon and a space.
        return expected.substr(expected.find(": ") + 2);
    }));

TEST(ResParser, SyntaxErrorRaisesTheKitFailure) {
    try {
        kit::res::ParseText("module M\nnonsense\n", "bad.dat", "L");
        // Reached when the parser accepts the text; without it the test would go on to the check
        // of the error state with no hint of the cause.
        FAIL() << "no error";
    } catch (const kit::Failure& f) {
        EXPECT_EQ(f.Record().severity, 4);
        EXPECT_EQ(f.Record().code, -996);
        // The third argument is the file name handed to ParseText, while the first is the message
        // that ParseError reads.
        EXPECT_EQ(f.Record().args[2], "bad.dat");
    }
    // Catching the exception does not reset the error state. It has to be cleared by hand, or the
    // tests that follow would start in error.
    EXPECT_TRUE(ERR_InError());
    ERR_Clear();
}

// Letters come back in lower case, and Shift is reported as a modifier: "Ctrl+O" gives 'o'. Since
// "+" separates the parts, the plus key is written as "Plus". Keys such as Escape have a code of
// their own and character 0. An unknown modifier, an unknown key name and an empty text give no
// key.
TEST(ResKeys, ParsesModifiersAndNamedKeys) {
    using kit::res::Key;
    EXPECT_EQ(kit::res::ParseKey("Ctrl+O"), (Key{kit::kKeyChar, 'o', kit::kModControl}));
    EXPECT_EQ(kit::res::ParseKey("Ctrl+Shift+z"), (Key{kit::kKeyChar, 'z', kit::kModControl | kit::kModShift}));
    EXPECT_EQ(kit::res::ParseKey("Ctrl+0"), (Key{kit::kKeyChar, '0', kit::kModControl}));
    EXPECT_EQ(kit::res::ParseKey("Ctrl+Plus"), (Key{kit::kKeyChar, '+', kit::kModControl}));
    EXPECT_EQ(kit::res::ParseKey("Escape"), (Key{kit::kKeyEscape, 0, 0}));
    EXPECT_EQ(kit::res::ParseKey("Alt+PageDown"), (Key{kit::kKeyPageDown, 0, kit::kModAlt}));
    EXPECT_FALSE(kit::res::ParseKey("Hyper+X"));
    EXPECT_FALSE(kit::res::ParseKey("Ctrl+Fx"));
    EXPECT_FALSE(kit::res::ParseKey(""));
}

// For tests that open libraries. Closing them after each test keeps a module named "M" of one test
// from answering the lookups of the next.
class ResRegistry : public testing::Test {
protected:
    void TearDown() override {
        kit::res::CloseAllLibraries();
        ERR_Clear();
    }
};

// Two libraries may hold the same module. The one opened first wins for "s", and a name it lacks,
// such as "t", is found in the second.
TEST_F(ResRegistry, LooksUpByModuleAndNameAcrossLibraries) {
    kit::res::OpenLibraryText("A", "module M\nstring s \"from A\"\nstrings l {\n \"x\"\n \"y\"\n}\n", "a.dat");
    kit::res::OpenLibraryText("B", "module M\nstring s \"from B\"\nstring t \"only B\"\nmodule N\nstring s \"N\"\n", "b.dat");
    EXPECT_EQ(STR_ResLoad("M", "s", 0), "from A");
    EXPECT_EQ(STR_ResLoad("M", "t", 0), "only B");
    EXPECT_EQ(STR_ResLoad("N", "s", 0), "N");
    EXPECT_EQ(STR_ResLoad("M", "missing", 0), "");
    EXPECT_EQ(STR_ResLoad("M", "l", 0), "");  // a list is not a string
    EXPECT_EQ(kit::res::Find("Nope", "s"), nullptr);
    // Entries are numbered from 1: of the two entries, 2 is the last, and both 0 and 3 give
    // nothing.
    EXPECT_EQ(kit::res::StringListEntry("M", "l", 2), "y");
    EXPECT_FALSE(kit::res::StringListEntry("M", "l", 0));
    EXPECT_FALSE(kit::res::StringListEntry("M", "l", 3));
    EXPECT_EQ(kit::res::StringListCount("M", "l"), 2);
    // Counts what both libraries hold for "M": "s" and "l" from A, "s" and "t" from B. The "s" of
    // B is counted although A's hides it from lookup, and the one in module N is left out.
    EXPECT_EQ(kit::res::Enumerate("M").size(), 4u);

    // With A gone, the string it was hiding comes to light.
    kit::res::CloseLibrary("A");
    EXPECT_EQ(STR_ResLoad("M", "s", 0), "from B");
}

TEST_F(ResRegistry, FailedOpenKeepsTheLibraryAsItWas) {
    kit::res::OpenLibraryText("A", "module M\nstring s \"old\"\n", "a.dat");
    // The fault is on the third line, after a valid new "s". The old value has to survive, so
    // nothing may be replaced before the whole text has been parsed.
    EXPECT_THROW(kit::res::OpenLibraryText("A", "module M\nstring s \"new\"\nbroken\n", "a.dat"), kit::Failure);
    EXPECT_EQ(STR_ResLoad("M", "s", 0), "old");
}

TEST_F(ResRegistry, FindsTheFileAlongNdPath) {
    const auto dir = std::filesystem::temp_directory_path() / "kit_res_path_test";
    std::filesystem::create_directories(dir / "second");
    std::ofstream(dir / "second" / "Probe.dat") << "module P\nstring where \"second\"\n";
    const char* old = std::getenv("ND_PATH");
    // Copied before setenv, which may invalidate the pointer that getenv returned.
    const std::string saved = old ? old : "";
    // Folders are separated by semicolons. "first" is never created, so the search has to pass
    // over a missing folder and go on to "second".
    setenv("ND_PATH", ((dir / "first").string() + ";" + (dir / "second").string()).c_str(), 1);

    kit::res::OpenLibrary("Probe", "Probe.dat");
    EXPECT_EQ(STR_ResLoad("P", "where", 0), "second");
    EXPECT_EQ(kit::res::LibraryPath("Probe"), (dir / "second" / "Probe.dat").string());
    // Runs while ND_PATH still names the test folders, neither of which has such a file.
    EXPECT_THROW(kit::res::OpenLibrary("X", "NotThere.dat"), kit::Failure);

    setenv("ND_PATH", saved.c_str(), 1);
    std::filesystem::remove_all(dir);
}

TEST_F(ResRegistry, ProgramResourceFileOpensAndHoldsTheMessagePools) {
    kit::res::OpenLibrary("Loomwright", "Velmo.dat");
    // Exact sizes: whoever adds a message to one of these lists or removes one has to change its
    // number here.
    EXPECT_EQ(kit::res::StringListCount("ErrorsMod", "VelmoMessages"), 12);
    EXPECT_EQ(kit::res::StringListCount("ErrorsMod", "Pool2Messages"), 31);
    EXPECT_EQ(kit::res::StringListCount("ErrorsMod", "Pool3Messages"), 16);
    EXPECT_EQ(kit::res::StringListCount("ErrorsMod", "Pool4Messages"), 2);
    EXPECT_EQ(kit::res::StringListCount("ErrorsMod", "Pool5Messages"), 11);
    for (const char* font : {"fStdTextFont", "fStdTitleFont", "fStdHelpFont", "fStdSmallTextFont",
                             "fStdSmallTitleFont", "fStdFancyFont"})
        EXPECT_NE(kit::res::Find("CommonResources", font), nullptr) << font;
}

}  // namespace
