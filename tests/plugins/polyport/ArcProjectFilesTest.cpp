// The ArcView and ArcExplorer project files: the bytes of the ArcView file
// against a stored file, its objects and scripts, the ArcExplorer text read
// by Python's configparser, and the names that could break either.
#include "plugins/polyport/ArcProjectFiles.h"
#include "tests/plugins/polyport/PolyportTestSupport.h"
#include "tests/support/ExpectedFiles.h"
#include "tests/support/NeededTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace polyporttest;

// The tests pass this date in, so that the written project does not depend on the clock and can be
// compared with a stored file.
constexpr char kDate[] = "Fri Dec 11 14:08:21 2026";

// The item starts as a fully marked information layer, and callers change the state afterwards
// where they need another. Each pair is a parameter's name and whether it is selected.
LayerExportItem Exported(const std::string& label, std::vector<std::pair<std::string, bool>> parameters,
                         Extent extent = {}) {
    LayerExportItem item;
    item.label = label;
    item.layerKind = vlm::kInformationLayer;
    item.state = SelectionState::kAll;
    for (const auto& [name, selected] : parameters) {
        item.parameters.push_back(ExportParameter{name, "Real", static_cast<std::uint8_t>(selected)});
    }
    item.extent = extent;
    return item;
}

// A before B, and two items that are not exported: a group and an unmarked one.
std::vector<LayerExportItem> TwoItems() {
    std::vector<LayerExportItem> items;
    items.push_back(Exported("Wells A", {{"Head", true}, {"Skipped", false}, {"Recharge rate", true}},
                             Extent{-10.5, 2.0, 40.0, 7.25}));
    // The group is marked kAll like the first item, so it is its kind alone that must keep it out
    // of the project.
    LayerExportItem group;
    group.label = "Group";
    group.layerKind = vlm::kGroupLayer;
    group.state = SelectionState::kAll;
    items.push_back(group);
    items.push_back(Exported("B", {{"Unused", false}}, Extent{0.0, -3.0, 12.0, 1e-5}));
    // B is marked kSome although none of its parameters is selected: the state decides whether an
    // item is exported, and the selected parameters decide its aliases.
    items.back().state = SelectionState::kSome;
    // The extent is far larger than the others, so it would show at once in the union extent if an
    // unmarked item were counted.
    items.push_back(Exported("Unmarked", {{"Head", false}}, Extent{-1000.0, -1000.0, 1000.0, 1000.0}));
    items.back().state = SelectionState::kNone;
    return items;
}

// Empty pieces are kept, and so is what follows the last separator: "a\r\nb\r\n" gives "a", "b"
// and "". Callers rely on that final empty piece to see whether a text ends with a line end.
std::vector<std::string> Lines(const std::string& text, const std::string& end) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t at = text.find(end); at != std::string::npos; at = text.find(end, from)) {
        lines.push_back(text.substr(from, at - from));
        from = at + end.size();
    }
    lines.push_back(text.substr(from));
    return lines;
}

// The value of a "Source" field as the script it holds: \n, \" and \\ read.
std::string ScriptOf(const std::string& fieldLine) {
    const std::size_t open = fieldLine.find('"');
    std::string script;
    // The loop starts after the opening quote and stops before the last character, which is taken
    // to be the closing quote. An empty line, as SourceLine gives when it finds nothing, yields an
    // empty script.
    for (std::size_t i = open + 1; i + 1 < fieldLine.size(); ++i) {
        if (fieldLine[i] == '\\') {
            const char next = fieldLine[++i];
            script += next == 'n' ? '\n' : next;
        } else {
            EXPECT_NE(fieldLine[i], '"') << "an unescaped quote ends the field early";
            script += fieldLine[i];
        }
    }
    return script;
}

std::string SourceLine(const std::vector<std::string>& lines, int nth) {
    int seen = 0;
    for (const std::string& line : lines) {
        // The counter moves on matching lines alone, because && skips it for the others. Counting
        // starts at 0: the first script is the one that sets legends, the second the startup
        // script.
        if (line.rfind("\tSource:\t", 0) == 0 && seen++ == nth) return line;
    }
    return {};
}

TEST(ArcViewProject, MatchesTheStoredFileByteForByte) {
    const auto folder = FreshFolder("apr-golden");
    const std::string date = kDate;
    ASSERT_TRUE(arcproject::WriteArcViewProject((folder / "Result").string(), TwoItems(), &date));
    testsupport::ExpectBytesLikeStored(Bytes(folder / "Result.apr"),
                                       VELMO_SOURCE_DIR "/tests/data/plugins/polyport/Result.apr");
}

TEST(ArcViewProject, ObjectsAndScriptsHoldTheirShape) {
    const std::string text = arcproject::ArcViewProjectText("Result", TwoItems(), kDate);
    // Every line ends with "\r\n": no bare line feed anywhere.
    std::size_t bare = 0;
    // Each line feed without a carriage return before it adds 1. The test for i == 0 comes first
    // so that text[i - 1] is not read before the start.
    for (std::size_t i = 0; i < text.size(); ++i) bare += text[i] == '\n' && (i == 0 || text[i - 1] != '\r');
    EXPECT_EQ(bare, 0u);
    const std::vector<std::string> lines = Lines(text, "\r\n");
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines.front(), "/3.0");
    // 33 objects (24, then 781 to 789), each "(" closed by ")" and followed by an empty line; two
    // after the last.
    int objects = 0;
    bool open = false;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (lines[i].rfind("(", 0) == 0) {
            EXPECT_FALSE(open) << lines[i];
            open = true;
            ++objects;
        } else if (lines[i] == ")") {
            EXPECT_TRUE(open);
            open = false;
            // Reading one line further needs a piece after each ")", which Lines supplies as long
            // as the text ends with a line end.
            EXPECT_EQ(lines[i + 1], "");
        } else if (open) {
            // An empty line inside an object fails here too: index 0 of an empty string reads as
            // the null character, not as a tab.
            EXPECT_EQ(lines[i][0], '\t') << lines[i];
        }
    }
    EXPECT_FALSE(open);
    EXPECT_EQ(objects, 33);
    EXPECT_TRUE(text.ends_with(")\r\n\r\n\r\n"));
    EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string("\tCreationDate:\t\"") + kDate + "\""), 4);

    // The Startup object's window and coordinate manager are those of the
    // SetLegend object.
    const auto startup = std::find(lines.begin(), lines.end(), "(SEd.8");
    ASSERT_NE(startup, lines.end());
    // The fields are found by their distance from the object's opening line, so a field added
    // before them in the writer moves these numbers.
    EXPECT_EQ(startup[5], "\tWin:\t6");
    EXPECT_EQ(startup[6], "\tCSMgr:\t7");

    const std::vector<std::string> legend = Lines(ScriptOf(SourceLine(lines, 0)), "\n");
    EXPECT_EQ(legend.size(), 63u);
    EXPECT_EQ(legend.front(), "theView = av.FindDoc(\"View\")");
    EXPECT_EQ(legend.back(), "end");  // no \n after the last line
}

TEST(ArcViewProject, StartupLoadsTheItemsFromTheLastWithTheirAliases) {
    // StartupScript returns the bare script with \n line ends; the escaping for the "Source" field
    // is not yet applied, so ScriptOf is not needed.
    const std::vector<std::string> lines = Lines(arcproject::StartupScript(TwoItems()), "\n");
    EXPECT_EQ(lines.back(), "") << "every line ends with \\n, the last too";
    std::vector<std::string> loads;
    std::vector<std::string> aliases;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The status and its message stand on two lines of the script and are joined here to check
        // them as a pair.
        if (lines[i].rfind("av.SetStatus(", 0) == 0) loads.push_back(lines[i] + " " + lines[i + 1]);
        if (lines[i].find("SetAlias") != std::string::npos) aliases.push_back(lines[i]);
    }
    // The status is the share of items already loaded: with two items 0, then 50, then 100 before
    // the legends. B comes first because loading runs from the last item. The blank in "Wells A"
    // becomes an underscore in the file name.
    EXPECT_EQ(loads, (std::vector<std::string>{"av.SetStatus(0) av.ShowMsg(\"Loading B.shp\")",
                                               "av.SetStatus(50) av.ShowMsg(\"Loading Wells_A.shp\")",
                                               "av.SetStatus(100) av.ShowMsg(\"Setting legends\")"}));
    // B has no selected parameter: no alias line; A's fields 1 and 2 get the
    // full names of its selected parameters.
    EXPECT_EQ(aliases, (std::vector<std::string>{"    aVTab.GetFields.Get(1).SetAlias(\"Head\")",
                                                 "    aVTab.GetFields.Get(2).SetAlias(\"Recharge rate\")"}));
}

// The name passes through two levels of quoting, once as a string literal in the script and once
// as part of the "Source" field. ScriptOf undoes the outer level, so what is compared below is the
// script as it would run.
TEST(ArcViewProject, NamesCannotBreakTheScriptsOrTheFile) {
    std::vector<LayerExportItem> items = {Exported("A", {{"say \"hi\"\\\nend\r\nx", true}})};
    // With a set name given, the shape file is called after it and not after the label "A".
    items[0].setName = "A_1";
    const std::vector<std::string> lines = Lines(arcproject::ArcViewProjectText("Result", items, kDate), "\r\n");
    // A line break let through from the name could start a line with "(" or split a field. The
    // count stays the 33 that the two-item project has.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("(", 0) == 0; }),
              33);
    const std::vector<std::string> script = Lines(ScriptOf(SourceLine(lines, 1)), "\n");
    const auto alias = std::find_if(script.begin(), script.end(),
                                    [](const std::string& l) { return l.find("SetAlias") != std::string::npos; });
    ASSERT_NE(alias, script.end());
    // Inside the script the name is one string literal with its quote and
    // backslash escaped and its line breaks turned into blanks.
    EXPECT_EQ(*alias, R"(    aVTab.GetFields.Get(1).SetAlias("say \"hi\"\\ end  x"))");
    // The next line of the script is still its own "end", so the statement closed where it should.
    EXPECT_EQ(alias[1], "  end");
    EXPECT_NE(std::find(script.begin(), script.end(), "av.ShowMsg(\"Loading A_1.shp\")"), script.end());
}

TEST(ArcExplorerProject, NamesAndFoldersWithLineBreaksStayOnTheirLines) {
    // Let through unchanged, this label would start a section of its own in the project file.
    std::vector<LayerExportItem> items = {Exported("A\r\n[MAPLAYER9]", {{"Head", true}})};
    const std::string text = arcproject::ArcExplorerProjectText("/data/new\nfolder", items);
    const std::vector<std::string> lines = Lines(text, "\r\n");
    EXPECT_EQ(lines.size(), 28u) << "27 lines, 4 of them for the one layer, and the empty end";
    for (const std::string& line : lines) {
        // Lines splits at the full "\r\n", so a lone carriage return or line feed from a name
        // would remain inside a piece and be found here.
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
        if (line.starts_with("[")) {
            EXPECT_EQ(line.find('[', 1), std::string::npos) << line;
        }
    }
    EXPECT_NE(std::find(lines.begin(), lines.end(), "WORKSPACE=/data/new folder/"), lines.end());
}

TEST(ArcExplorerProject, LayersFromTheLastAndTheUnionExtent) {
    const auto folder = FreshFolder("aep");
    ASSERT_TRUE(arcproject::WriteArcExplorerProject((folder / "Result").string(), TwoItems()));
    const std::vector<std::uint8_t> bytes = Bytes(folder / "Result.aep");
    const std::string text(bytes.begin(), bytes.end());
    const std::vector<std::string> lines = Lines(text, "\r\n");
    EXPECT_EQ(lines[0], "[ARCEXPLORER]");
    // The order is left, right, top, bottom, each taken over both exported items: min(-10.5, 0),
    // max(40, 12), max(7.25, 0.00001) and min(2, -3).
    EXPECT_EQ(lines[6], "EXTENT=-10.5^40^7.25^-3");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "LAYERCOUNT=2"), lines.end());
    // The section numbers run downwards: B, the last item, is written first as MAPLAYER1 and
    // Wells_A follows four lines later as MAPLAYER0.
    const auto first = std::find(lines.begin(), lines.end(), "[MAPLAYER1]");
    ASSERT_NE(first, lines.end());
    EXPECT_EQ(first[1], "WORKSPACE=" + folder.string() + "/");
    EXPECT_EQ(first[2], "BASE=0^B.SHP^B");
    EXPECT_EQ(first[4], "[MAPLAYER0]");
    EXPECT_EQ(first[6], "BASE=0^Wells_A.SHP^Wells_A");
    EXPECT_EQ(lines.back(), "") << "the last line ends with \\r\\n too";

    const std::string python = testsupport::PythonWithModule("configparser");
    if (python.empty()) VELMO_SKIP_WITHOUT_TOOL() << "python3 with configparser is not installed";
    const std::string script =
        "import configparser,sys\n"
        "c=configparser.ConfigParser()\n"
        "c.read(sys.argv[1])\n"
        "print(c['MAP']['EXTENT'], c['MAP']['LAYERCOUNT'], c['MAPLAYER0']['BASE'], c['MAPLAYER1']['BASE'],"
        " c['AEWEB']['AEWEBCOUNT'])\n";
    // The temporary stream is closed at the end of this statement, so the script is on disk before
    // Python is started.
    std::ofstream(folder / "read.py") << script;
    int status = -1;
    const std::string out = RunCommand(python + " " + Quoted(folder / "read.py") + " " + Quoted(folder / "Result.aep"),
                                       &status);
    EXPECT_EQ(status, 0) << out;
    // Python's ConfigParser is strict by default and raises an error on a repeated section or key,
    // so a clean exit also shows that the sections are distinct.
    EXPECT_EQ(out, "-10.5^40^7.25^-3 2 0^Wells_A.SHP^Wells_A 0^B.SHP^B 0\n");
}

TEST(ArcExplorerProject, NumbersAreWrittenAsPercentG) {
    struct Case {
        double value;
        const char* text;
    };
    // Six significant digits are kept and trailing zeros dropped. The exponent form begins at 1e6
    // and below 0.0001, and the cases stand on both sides of these limits: 100000 against 1e+06,
    // 0.0001 against -2.25e-05.
    for (const Case& c : {Case{0.0, "0"}, Case{1.5, "1.5"}, Case{-2.25e-5, "-2.25e-05"}, Case{123456789.0, "1.23457e+08"},
                          Case{100000.0, "100000"}, Case{1e6, "1e+06"}, Case{0.0001, "0.0001"}}) {
        EXPECT_EQ(arcproject::FormatG(c.value), c.text);
    }
}

TEST(ArcViewProject, DatesInTheFormOfAsctime) {
    std::tm t{};
    // In std::tm years count from 1900, months from 0 and weekdays from Sunday as 0, so month 11
    // is December and weekday 5 is Friday.
    t.tm_year = 2026 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 11;
    t.tm_wday = 5;
    t.tm_hour = 14;
    t.tm_min = 8;
    t.tm_sec = 21;
    EXPECT_EQ(arcproject::AscTime(t), kDate);
    // One-digit days are padded with a blank but hours with a zero. The weekday is taken from
    // tm_wday and not worked out from the date: 1 January 2026 is a Thursday, yet "Tue" is
    // expected.
    t.tm_mday = 1;
    t.tm_wday = 2;
    t.tm_hour = 3;
    t.tm_mon = 0;
    EXPECT_EQ(arcproject::AscTime(t), "Tue Jan  1 03:08:21 2026");
    // The C function asctime ends its text with a line feed as a 25th character; 24 shows that it
    // is left off here, so the date fits inside a quoted field.
    EXPECT_EQ(arcproject::LocalAscTime().size(), 24u);
}

}  // namespace
