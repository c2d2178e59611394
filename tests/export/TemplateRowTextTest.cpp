// The template editor's row texts are template lines: every item of every
// kind gives a row that the parser reads back to the same item; the rows
// make the template file's text; template files are written whole or not
// at all and read as they are.
#include "export/ADefVarExportItem.h"
#include "export/AEvalExportItem.h"
#include "export/AFileExportItem.h"
#include "export/AFormattedExportItem.h"
#include "export/AIfExportItem.h"
#include "export/ALoopExportItem.h"
#include "export/TemplateFile.h"
#include "framework/base/ADataHandler.h"
#include "framework/base/ADataHandlerManager.h"
#include "tests/export/ExportTestSupport.h"
#include "tests/kit/TempFolder.h"
#include "tests/support/SpecialFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

using exporttest::Parse;

namespace {

// What an item holds that its row must carry: kind and texts.
std::string Describe(AExportItem& item) {
    // The kind comes first, but EVAL, ALERT and EXEC share one number, so this text alone does not
    // tell them apart.
    std::string text = std::to_string(item.ItemKind());
    if (auto* file = dynamic_cast<AFileExportItem*>(&item)) text += "|" + file->GetFileName();
    if (auto* loop = dynamic_cast<ALoopExportItem*>(&item)) {
        text += "|" + std::to_string(loop->Kind());
        // Only these loops write bounds and a step into their row; for other kinds the texts would
        // not come back and must stay out of the comparison.
        if (loop->Kind() == kLoopVariable)
            text += "|" + loop->VariableName() + "|" + loop->From().GetText() + "|" + loop->To().GetText() + "|" +
                    loop->Step().GetText();
        if (loop->Kind() == kLoopObjects) text += "|" + loop->LayerText().GetText();
    }
    if (auto* condition = dynamic_cast<AIfExportItem*>(&item)) text += "|" + condition->Condition().GetText();
    // EXPR and MATRIX are both covered through their common base.
    if (auto* formatted = dynamic_cast<AFormattedExportItem*>(&item))
        text += "|" + formatted->Expression().GetText() + "|" + formatted->FormatSpec();
    if (auto* eval = dynamic_cast<AEvalExportItem*>(&item)) text += "|" + eval->Expression().GetText();
    if (auto* comment = dynamic_cast<ACommentExportItem*>(&item)) text += "|" + comment->GetText();
    // The type is compared by code, not by the name shown in the row.
    if (auto* define = dynamic_cast<ADefVarExportItem*>(&item))
        text += "|" + define->GetName() + "|" + std::to_string(define->ValueTypeCode());
    if (auto* set = dynamic_cast<ASetVarExportItem*>(&item))
        text += "|" + set->GetName() + "|" + set->Expression().GetText();
    return text;
}

// Random items of every kind with texts a user may type: no line ends but
// the expressions' line feeds, no backslash, no blank at either end.
class ItemMaker {
public:
    // A fixed seed repeats the same items on each run of one build, so a failure can be run again.
    explicit ItemMaker(unsigned seed) : fRandom(seed) {}

    // Draws one of 17 cases, 0 to 16; the default is case 16. A new kind needs both a case and a
    // larger count, or it is never drawn.
    std::unique_ptr<AExportItem> Make() {
        switch (Pick(17)) {
            case 0: {
                auto item = std::make_unique<AFileExportItem>();
                // The minimum of 1 counts before the blanks are trimmed, so the name can still be
                // empty.
                item->SetFileName(Text(kAnyText, 1));
                return item;
            }
            case 1: return Loop();
            case 2: return std::make_unique<ALineExportItem>();
            case 3: {
                auto item = std::make_unique<AIfExportItem>();
                item->Condition().SetText(Text(kAnyText, 0));
                return item;
            }
            case 4: return std::make_unique<AElseExportItem>();
            // Line feeds are allowed here because the row writes them as a backslash and n.
            case 5: return Formatted(std::make_unique<AExpressionExportItem>(), Text(kAnyText, 0, true));
            case 6: {
                // Half of the texts are quoted, as a MATRIX that begins with a quote treats its
                // format differently.
                const bool quoted = Pick(2) == 0;
                // Gives a third of the quoted texts an ending such as "[12]", which looks like a
                // format and makes the row carry a real one behind it.
                const std::string index = Pick(3) == 0 ? "[" + Text("0123", 1) + "]" : std::string();
                // The quoted part uses kLoopText, which has no double quote, so the pair stays
                // whole.
                return Formatted(std::make_unique<AMatrixExportItem>(),
                                 quoted ? "\"" + Text(kLoopText, 0) + "\"" + index : Text(kAnyText, 0));
            }
            case 7: return WithText(std::make_unique<AEvalExportItem>());
            case 8: return WithText(std::make_unique<AAlertExportItem>());
            case 9: return WithText(std::make_unique<AExecExportItem>());
            case 10: {
                auto item = std::make_unique<ACommentExportItem>();
                item->SetText(Text(kAnyText, 0));
                return item;
            }
            case 11: {
                auto item = std::make_unique<ADefVarExportItem>();
                // A variable without a name shows no type: it is a real.
                if (Pick(3) != 0) {
                    // The name starts with "v" and has only letters, digits and underscores, so
                    // the parser replaces nothing in it.
                    item->SetName(Name());
                    // Type codes that must survive being written as a name in brackets and read
                    // back.
                    static constexpr std::int32_t kTypes[] = {16, 32, 48, 4160};
                    item->SetValueTypeCode(kTypes[Pick(4)]);
                }
                return item;
            }
            case 12: {
                auto item = std::make_unique<ASetVarExportItem>();
                item->SetName(Name());
                item->Expression().SetText(Text(kAnyText, 1, true));
                return item;
            }
            case 13: return std::make_unique<AEndFileExportItem>();
            case 14: return std::make_unique<AEndLoopExportItem>();
            case 15: return std::make_unique<AEndLineExportItem>();
            default: return std::make_unique<AEndIfExportItem>();
        }
    }

private:
    // Holds no square brackets, which could be read as a format or type, and no backslash, which
    // could be taken for a written line feed.
    static constexpr const char* kAnyText = "abXY09 +-*/()<>=,.$_'\":;&|!";
    // Loop texts hold no colon: "from:", "to:" and "step:" mark their parts.
    static constexpr const char* kLoopText = "abXY09 +-*/()<>=,.$_'";

    // The distribution includes both ends, so the result is 0 to count - 1 and count must be at
    // least 1.
    int Pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(fRandom); }

    // Draws minimum to minimum + 11 letters and then trims blanks from both ends, because the
    // parser would drop them and the item would not read back. Line feeds at the ends stay.
    std::string Text(const char* alphabet, int minimum, bool lineFeeds = false) {
        const std::string letters = alphabet;
        const int length = minimum + Pick(12);
        std::string text;
        for (int i = 0; i < length; ++i) {
            // About one place in eight becomes a line feed, where the caller allows them.
            if (lineFeeds && Pick(8) == 0) {
                text += '\n';
            } else {
                text += letters[static_cast<std::size_t>(Pick(static_cast<int>(letters.size())))];
            }
        }
        while (!text.empty() && text.front() == ' ') text.erase(0, 1);
        while (!text.empty() && text.back() == ' ') text.pop_back();
        return text;
    }

    // Never empty, even when Text gives nothing.
    std::string Name() { return "v" + Text("abcXYZ_09", 0); }

    std::unique_ptr<AExportItem> Loop() {
        // The twelve kinds must match the Pick(12) below.
        static constexpr LoopKind kKinds[] = {
            kLoopElements,          kLoopNodes,          kLoopRows,           kLoopColumns,
            kLoopBlocks,            kLoopLayers,         kLoopParameters,     kLoopElementParameters,
            kLoopNodeParameters,    kLoopBlockParameters, kLoopObjects,       kLoopVariable,
        };
        auto item = std::make_unique<ALoopExportItem>();
        item->SetKind(kKinds[Pick(12)]);
        if (item->Kind() == kLoopVariable) {
            // A quarter of the variable loops have no name, which must read back as an empty one.
            item->SetVariableName(Pick(4) == 0 ? std::string() : Name());
            item->From().SetText(Text(kLoopText, 0));
            item->To().SetText(Text(kLoopText, 0));
            item->Step().SetText(Text(kLoopText, 0));
        }
        // The layer text is drawn only for the kind whose row shows it.
        if (item->Kind() == kLoopObjects) item->LayerText().SetText(Text(kLoopText, 0));
        return item;
    }

    std::unique_ptr<AExportItem> Formatted(std::unique_ptr<AFormattedExportItem> item, const std::string& text) {
        // Also serves as the condition for decimals: kinds 0 and 1 get 0, since decimals drawn for
        // them might not show in the row.
        const std::int32_t kind = Pick(4);
        // The order in which these arguments are drawn is up to the compiler, so one seed may give
        // other items in another build. A third of the formats draw a repeat count of 0 to 9, the
        // rest take 0.
        item->SetFormat(kind, Pick(20), kind >= 2 ? Pick(8) : 0, Pick(3) == 0 ? Pick(10) : 0);
        item->SetExpressionText(text);
        return item;
    }

    // Item is the concrete class, since Expression() is no member used through AExportItem here.
    template <class Item>
    std::unique_ptr<AExportItem> WithText(std::unique_ptr<Item> item) {
        item->Expression().SetText(Text(kAnyText, 0, true));
        return item;
    }

    std::mt19937 fRandom;
};

// Each item is written as a row, parsed and compared with the original. The quoted MATRIX is the
// one exception, handled before the general comparison.
TEST(TemplateRowText, EveryItemReadsBackFromItsRow) {
    ItemMaker maker(8711);
    for (int i = 0; i < 3000; ++i) {
        const std::unique_ptr<AExportItem> item = maker.Make();
        const std::string row = item->OutlineText();
        SCOPED_TRACE(row);
        // A line feed in an expression must be escaped, or the parser would see two lines.
        ASSERT_EQ(row.find('\n'), std::string::npos) << "a row is one line";
        exporttest::Parsed parsed = Parse(row);
        // Lone ends and Else also give an item, so the count is 1 for every kind; the parse result
        // is not checked because of them.
        ASSERT_EQ(parsed.items.size(), 1u);
        AExportItem& again = *parsed.items[0];
        // A MATRIX whose text begins with a double quote carries no format:
        // it reads back with the initial one.
        auto* matrix = dynamic_cast<AMatrixExportItem*>(item.get());
        // A quoted text that itself ends like a format does get one in its row, so it is left to
        // the full comparison below.
        if (matrix != nullptr && matrix->Expression().GetText().starts_with('"') &&
            !AFormattedExportItem::EndsWithFormat(matrix->Expression().GetText())) {
            EXPECT_EQ(dynamic_cast<AMatrixExportItem&>(again).Expression().GetText(), matrix->Expression().GetText());
            // The drawn format is lost on the way, so the expected one is that of a new item.
            EXPECT_EQ(dynamic_cast<AMatrixExportItem&>(again).FormatSpec(), AMatrixExportItem().FormatSpec());
            continue;
        }
        EXPECT_EQ(Describe(again), Describe(*item));
        // Writing the item read back gives the same row, so saving repeatedly changes nothing.
        EXPECT_EQ(again.OutlineText(), row);
    }
}

struct RowCase {
    // Becomes part of the test's name, so it holds letters only.
    const char* name;
    std::string line;  // a template line, read into an item
    std::string row;   // the item's row
};

class RowTexts : public testing::TestWithParam<RowCase> {};

TEST_P(RowTexts, ShowTheItemAsATemplateLine) {
    const RowCase& c = GetParam();
    exporttest::Parsed parsed = Parse(c.line);
    // Some lines are faulty on purpose, such as the unknown loop kind, so only the item is
    // required and not a result of 1.
    ASSERT_EQ(parsed.items.size(), 1u);
    EXPECT_EQ(parsed.items[0]->OutlineText(), c.row);
}

// Short keywords come out in their long form, and defaults are written out: step 1, [G0] and
// [Real]. An unknown loop kind shows as Elements. A quoted MATRIX drops its format, except when
// its text ends in brackets: without "[I4]" behind it, the "[2]" of "a[2]" would be taken for the
// format.
INSTANTIATE_TEST_SUITE_P(
    Table, RowTexts,
    testing::Values(RowCase{"ShortFile", "FILE: $BaseName$.dat", "Redirect output to: $BaseName$.dat"},
                    RowCase{"VariableLoop", "Loop: VARIABLE i FROM: 1 TO: N() STEP: 2",
                            "Loop for: Variable i from: 1 to: N() step: 2"},
                    RowCase{"VariableLoopWithoutStep", "Loop: Variable k from: 0 to: 9", "Loop for: Variable k from: 0 to: 9 step: 1"},
                    RowCase{"ObjectsLoop", "Loop for: objects in layer: Wells", "Loop for: Objects in layer: Wells"},
                    RowCase{"UnknownLoopKind", "Loop: Triangles", "Loop for: Elements"},
                    RowCase{"ExprWithLineFeed", "Expr: \"a\\nb\" [G8]", "Export expression: \"a\\nb\" [G8]"},
                    RowCase{"ExprWithoutFormat", "Expr: X()", "Export expression: X() [G0]"},
                    RowCase{"RepeatedFormat", "Expr: Y() [5F12.4]", "Export expression: Y() [5F12.4]"},
                    RowCase{"QuotedMatrixShowsNoFormat", "Matrix: \"x\" [I4]", "Export matrix: \"x\""},
                    RowCase{"QuotedMatrixWithoutFormat", "Matrix: \"x\"", "Export matrix: \"x\""},
                    RowCase{"QuotedMatrixEndingInBrackets", "Matrix: \"x\" + a[2] [I4]",
                            "Export matrix: \"x\" + a[2] [I4]"},
                    RowCase{"Matrix", "Matrix: Head() [E10.3]", "Export matrix: Head() [E10.3]"},
                    RowCase{"DefineWithoutName", "Define:", "Define Variable: "},
                    RowCase{"DefineWithoutType", "Define: count", "Define Variable: count [Real]"},
                    RowCase{"DefineInteger", "DEFINE VARIABLE: n [integer]", "Define Variable: n [Integer]"},
                    RowCase{"SetWithoutName", "Set: 1", "Set Variable: "},
                    RowCase{"Set", "Set: n := n + 1", "Set Variable: n := n + 1"},
                    RowCase{"Comment", "Comment: note", "# note"},
                    RowCase{"ElseAndEnds", "Else", "Else"}),
    [](const testing::TestParamInfo<RowCase>& info) { return info.param.name; });

TEST(TemplateRowText, ADefineWithoutANameIsARealVariableWithAnEmptyName) {
    // Starts from a new item and not from a text, so the row written for a nameless variable is
    // tried as well.
    exporttest::Parsed parsed = Parse(ADefVarExportItem().OutlineText());
    ASSERT_EQ(parsed.items.size(), 1u);
    auto& define = parsed.At<ADefVarExportItem>(0);
    EXPECT_EQ(define.GetName(), "");
    // The same code that a define without a type gets.
    EXPECT_EQ(define.ValueTypeCode(), 48);
}

TEST(TemplateFileText, BlocksIndentByATabAndTheTextEndsWithAnEmptyLine) {
    exporttest::Parsed parsed = Parse(
        "File: a\nLoop: Nodes\nLine\nExpr: 1 [I3]\nEnd line\nIf: 1\nEval: 2\nElse\n# c\nEnd if\nEnd loop\nEnd file");
    ASSERT_EQ(parsed.result, 1) << parsed.errors;
    std::vector<const AExportItem*> items;
    // Borrowed pointers: parsed keeps owning the items and must outlive the list.
    for (const auto& item : parsed.items) items.push_back(item.get());
    // TextOfItems gets no depths and works out the indent from the items. Else stands level with
    // its If here, although the parser gives it a depth one greater.
    EXPECT_EQ(templatefile::TextOfItems(items),
              "Redirect output to: a\n"
              "\tLoop for: Nodes\n"
              "\t\tStart a new line\n"
              "\t\t\tExport expression: 1 [I3]\n"
              "\t\tEnd line\n"
              "\t\tIf: 1\n"
              "\t\t\tEvaluate expression: 2\n"
              "\t\tElse\n"
              "\t\t\t# c\n"
              "\t\tEnd if\n"
              "\tEnd loop\n"
              "End file\n"
              "\n");
    // Without items, only the empty line at the end remains.
    EXPECT_EQ(templatefile::TextOfItems({}), "\n");
}

// The indent never goes below zero: "End loop" with nothing open stays at the left, and so does
// Else, but what follows Else is indented by one tab.
TEST(TemplateFileText, EndsWithoutTheirBlocksStayAtTheLeft) {
    exporttest::Parsed parsed = Parse("End loop\nElse\nExpr: 1");
    std::vector<const AExportItem*> items;
    for (const auto& item : parsed.items) items.push_back(item.get());
    EXPECT_EQ(templatefile::TextOfItems(items), "End loop\nElse\n\tExport expression: 1 [G0]\n\n");
}

TEST(TemplateFiles, AreWrittenWholeOrNotAtAll) {
    kittest::TempFolder folder;
    const std::string path = (folder / "model.met");
    std::string reason;
    ASSERT_TRUE(templatefile::Write(path, "File: x\nEnd file\n\n", reason)) << reason;
    std::string text;
    ASSERT_TRUE(templatefile::Read(path, text, reason)) << reason;
    EXPECT_EQ(text, "File: x\nEnd file\n\n");
    // No partial file may stay beside the template after a save.
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));

    // A folder cannot be written over: the file beside stays whole.
    std::filesystem::create_directory((folder / "taken.met"));
    // The target's name is taken by a folder, so the save has to fail and give a reason.
    EXPECT_FALSE(templatefile::Write((folder / "taken.met"), "x", reason));
    EXPECT_FALSE(reason.empty());
    EXPECT_FALSE(std::filesystem::exists((folder / "taken.met.part")));
    // A byte order mark that an editor put in front is no part of the text.
    {
        // Binary, so that the line ends reach the file exactly as written.
        std::ofstream out((folder / "marked.met"), std::ios::binary);
        // The literal is split after the mark because "F" is a hex digit and would otherwise be
        // read as part of the last escape.
        out << "\xEF\xBB\xBF" "File: x\r\nEnd file\r\n";
    }
    ASSERT_TRUE(templatefile::Read((folder / "marked.met"), text, reason)) << reason;
    // Only the mark is removed; the carriage returns stay.
    EXPECT_EQ(text, "File: x\r\nEnd file\r\n");
    // The parent folder does not exist, and saving does not create it.
    EXPECT_FALSE(templatefile::Write((folder / "missing/a.met"), "x", reason));
    // The failed saves have left the first file as it was.
    ASSERT_TRUE(templatefile::Read(path, text, reason));
    EXPECT_EQ(text, "File: x\nEnd file\n\n");
}

// A template saved through a symbolic link writes the file it names; the
// link stays a link.
TEST(TemplateFiles, SavedThroughALinkWriteTheLinkedFile) {
    kittest::TempFolder folder;
    std::filesystem::create_directory(folder.Path() / "shared");
    // The temporary stream is closed at the end of the statement, so the old content is in the
    // file before the save.
    std::ofstream((folder / "shared/model.met"), std::ios::binary) << "old";
    // The link's target is relative and is resolved from the folder that holds the link.
    std::filesystem::create_symlink("shared/model.met", (folder / "model.met"));
    std::string reason;
    ASSERT_TRUE(templatefile::Write((folder / "model.met"), "File: x\nEnd file\n\n", reason)) << reason;
    // Moving a new file onto the link's name would have replaced the link itself.
    EXPECT_TRUE(std::filesystem::is_symlink((folder / "model.met")));
    std::string text;
    // Read by its real path, so the link plays no part in the check.
    ASSERT_TRUE(templatefile::Read((folder / "shared/model.met"), text, reason)) << reason;
    EXPECT_EQ(text, "File: x\nEnd file\n\n");
    // Looks in both folders, beside the link and beside the file it names.
    EXPECT_FALSE(std::filesystem::exists((folder / "model.met.part")));
    EXPECT_FALSE(std::filesystem::exists((folder / "shared/model.met.part")));
}

// A saved template keeps the permissions of the file it replaces, through a
// link too.
TEST(TemplateFiles, KeepTheirPermissionsWhenSaved) {
    // 0444 has no write permission for anyone, yet the save must succeed and leave the file just
    // as read-only.
    const struct {
        mode_t mode;
        bool linked;
    } cases[] = {{0600, false}, {0640, false}, {0444, false}, {0604, true}, {0444, true}};
    for (const auto& c : cases) {
        // Octal, so a failure shows the mode as it is written in the table.
        SCOPED_TRACE(testing::Message() << std::oct << c.mode << (c.linked ? " through a link" : ""));
        kittest::TempFolder folder;
        std::filesystem::create_directory(folder.Path() / "shared");
        // The file that really holds the text; the save below always goes to "model.met" in the
        // outer folder, which is a link in the linked cases.
        const std::filesystem::path file = c.linked ? folder / "shared/model.met" : folder / "model.met";
        std::ofstream(file, std::ios::binary) << "old";
        // Set after creation, because the mode of a new file also depends on the process's umask.
        ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
        if (c.linked) std::filesystem::create_symlink("shared/model.met", (folder / "model.met"));
        std::string reason;
        ASSERT_TRUE(templatefile::Write((folder / "model.met"), "File: x\nEnd file\n\n", reason)) << reason;
        struct stat info {};
        ASSERT_EQ(::stat(file.c_str(), &info), 0);
        // The mask keeps the permission bits and drops the file type that st_mode also holds.
        EXPECT_EQ(info.st_mode & 07777, c.mode);
        std::string text;
        ASSERT_TRUE(templatefile::Read(file, text, reason)) << reason;
        EXPECT_EQ(text, "File: x\nEnd file\n\n");
    }
}

TEST(TemplateFiles, ThatCannotBeReadLeaveTheTextAlone) {
    kittest::TempFolder folder;
    // A known text that both failed reads must leave in place.
    std::string text = "kept";
    std::string reason;
    EXPECT_FALSE(templatefile::Read((folder / "none.met"), text, reason));
    // A folder can exist and still not be read as a template.
    EXPECT_FALSE(templatefile::Read(folder.Path().string(), text, reason));
    EXPECT_EQ(text, "kept");
    // Bytes of any kind are read as they are.
    const std::string bytes("File: \0\xff\r\n\x01", 10);
    std::ofstream((folder / "raw.met"), std::ios::binary) << bytes;
    ASSERT_TRUE(templatefile::Read((folder / "raw.met"), text, reason));
    EXPECT_EQ(text, bytes);
    // A named pipe that nobody writes and /dev/zero are refused at once,
    // the reason saying what they are.
    testsupport::EachRefusedAtOnce(folder.Path(), "model.met", [&](const testsupport::SpecialFiles::Case& c) {
        // Runs once for each kind of special file placed at the path.
        EXPECT_FALSE(templatefile::Read(c.path.string(), text, reason));
        EXPECT_EQ(reason, c.reason);
        // The text still holds what the last successful read gave.
        EXPECT_EQ(text, bytes);
    });
}

}  // namespace
