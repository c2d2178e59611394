// The grid export text and the grid import of a grid layer of a new
// project.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "document/commands/AExportLayerCommand.h"
#include "document/layers/ALayerManager.h"
#include "document/project/AMeshDocument.h"
#include "framework/ACommandHandler.h"
#include "document/layers/APreferences.h"
#include "expression/AExpression.h"
#include "framework/ADialogBox.h"
#include "framework/ProgramEntry.h"
#include "framework/base/ADataHandlerManager.h"
#include "framework/base/AErrorState.h"
#include "framework/base/XProgress.h"
#include "grid/AGraphicGrid.h"
#include "grid/AGridLayer.h"
#include "grid/AGridLayerExportInfo.h"
#include "grid/GridExportDialog.h"
#include "grid/GridText.h"
#include "kit/core/err.h"
#include "kit/testing/testing.h"
#include "tests/grid/GridInProjectFixture.h"
#include "tests/grid/GridTestSupport.h"
#include "tests/support/ExpectedFiles.h"
#include "tests/support/TestData.h"

namespace {

// A progress whose break is pressed once `breakAfter` rows were asked.
class BreakingProgress : public XProgress {
public:
    // With 1 the first question is answered no and the second yes: the count is compared before it
    // is lowered, so 1 <= 0 fails, then 0 <= 0 holds.
    explicit BreakingProgress(int breakAfter) : fLeft(breakAfter) {}
    void SetRange(double, double, double) override {}
    void SetValue(double, int) override {}
    void Step(double) override {}
    void Close(int) override {}
    bool AbortRequested() const override { return fLeft-- <= 0; }

private:
    // Mutable because AbortRequested is const in XProgress and still has to count down.
    mutable int fLeft;
};

// Export and Import work on the fixture's layer, so a test can export its grid, import the text in
// its place and look at the layer again. The parameter's formula gives the x of the block centres,
// which is why the value tables below repeat the same row of numbers.
class GridTextTest : public gridtest::GridInProjectTest {
protected:
    GridTextTest() : GridInProjectTest("BlockCenterX()") {}

    // The worked example: 2 rows of 10 and 3 columns of 5 at the origin.
    AGraphicGrid* GiveExample() {
        // MakeGrid takes line positions, not widths: four column positions make three columns of
        // 5, three row positions two rows of 10.
        layer->SetGraphicGrid(gridtest::MakeGrid({0, 5, 10, 15}, {0, 10, 20}, 0, {}, layer).release());
        return layer->GetGraphicGrid();
    }

    std::string Export(const std::string& delimiter, bool titles, bool data, bool widths = true) {
        // A new info for each export, handed to the layer as a raw pointer and not deleted here.
        auto* info = new AGridLayerExportInfo(APreferences());
        info->SetDelimiter(delimiter);
        info->SetTitles(titles ? 1 : 0);
        info->SetData(data ? 1 : 0);
        info->SetWidthsForm(widths ? 1 : 0);
        // WriteExport is not passed the options, so they have to be pending on the layer before it
        // is called.
        layer->SetPendingExport(info);
        std::ostringstream out;
        layer->WriteExport(out, 0, 0, 0);
        return out.str();
    }

    // Imports the text into the layer, emptied first; the pending error
    // when it was refused (severity, code, message), else none.
    std::vector<std::int32_t> Import(const std::string& text) {
        // Without this a refused import could leave the previous grid in place, and a check for a
        // null grid afterwards would say nothing about the import.
        layer->SetGraphicGrid(nullptr);
        std::istringstream in(text);
        ARealRect extent;
        std::vector<std::int32_t> error;
        // Import returns the record for undo, which these tests do not need. Deleting it leaves
        // the new grid in the layer.
        kit::CatchFrame([&] { delete layer->Import(in, 0, extent, 0, 0, 0, nullptr); },
                        [&] {
                            // The error is copied while it is still pending, since the Clear below
                            // wipes it. An empty vector therefore means the text was accepted.
                            error = {AErrorState::Severity(), AErrorState::Code(), AErrorState::MessageId()};
                        });
        // Tests import many texts in a row; an error left pending would carry over into the next
        // one.
        AErrorState::Clear();
        return error;
    }
};

// Turns "2 3\n" into "2 3\r\n". The text given must have bare line feeds, or the carriage returns
// would be doubled.
std::string WithCrLf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

TEST_F(GridTextTest, TheWorkedExampleIsWrittenByteForByte) {
    GiveExample();
    // The two characters "^t" stand for a tab in the written text.
    const std::string text = Export("^t", true, true);
    testsupport::ExpectBytesLikeStored(std::vector<std::uint8_t>(text.begin(), text.end()),
                                       testsupport::DataPath("grid/WorkedExample.exp"));
}

// Runs the command twice with the same answers: first to the end, then with the break requested.
// The second run must fail as a silent cancel and leave nothing at the path.
TEST_F(GridTextTest, TheExportCommandAsksTheOptionsAndABreakLeavesNoFile) {
    GiveExample();
    APreferences& preferences = document->GetPreferences();
    // The script presses Ok without touching an option, so the choices have to be set in the
    // preferences beforehand.
    preferences.exportTitles = true;
    preferences.exportParameters = true;
    preferences.exportDelimiter = "^t";
    const std::string path = testing::TempDir() + "grid_export.exp";
    std::remove(path.c_str());
    auto run = [&] {
        // The file name and the script are laid ready before DoIt, which asks for both while it
        // runs.
        kit::testing::AnswerFile(path);
        kit::testing::PlayScriptText("wait window dExportDBox\nclick dExportDBox/Ok*TButton\n", "export.script");
        AExportLayerCommand command(AExportLayerCommand::kNumber, layer);
        // CatchFrame answers true when the command ended without raising an error.
        const bool ran = kit::CatchFrame([&] { command.DoIt(); });
        kit::testing::StopScript();
        return ran;
    };
    ASSERT_TRUE(run());
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(bytes, testsupport::ReadStoredBytes(testsupport::DataPath("grid/WorkedExample.exp")));
    // The first run's file has to go, or the check at the end would find it and not one left by
    // the broken run.
    std::remove(path.c_str());
    // Break, as Ctrl-C in the progress dialog asks for it.
    gAbortRequested = 1;
    const bool ran = run();
    // Read before Clear, and the global flag is put back before the expectations, so that a
    // failure here cannot break later exports.
    const bool silent = AErrorState::IsSilentCancel();
    gAbortRequested = 0;
    AErrorState::Clear();
    EXPECT_FALSE(ran);
    EXPECT_TRUE(silent);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(GridTextTest, TitlesDataAndTheFormOfTheLines) {
    GiveExample();
    // The header is rows, columns, number of tables and rotation. Then come the first row position
    // and the heights, the first column position and the widths, the active blocks and the values.
    // Without data the third number drops from 2 to 1.
    EXPECT_EQ(Export(" ", false, true),
              "2 3 2 0\n0\n10\n10\n0\n5\n5\n5\n1 1 1\n1 1 1\n2.5 7.5 12.5\n2.5 7.5 12.5\n");
    EXPECT_EQ(Export(",", false, false), "2,3,1,0\n0\n10\n10\n0\n5\n5\n5\n1,1,1\n1,1,1\n");
    // With the widths form off, positions replace the widths: 0 10 20 where the other form has 0,
    // 10 10. "^T" gives a tab just as "^t" does.
    EXPECT_EQ(Export("^T", true, false, false),
              "# Rows\tColumns\tNumber of Sub Parameters\tRotation\n2\t3\t1\t0\n"
              "\n# Rows' positions\n0\n10\n20\n\n# Columns' positions\n0\n5\n10\n15\n"
              "\n# Existency table:\n1\t1\t1\n1\t1\t1\n");
}

TEST_F(GridTextTest, ReversedNumberingStartsWithTheLastBlockAndWidth) {
    AGraphicGrid* grid = gridtest::MakeGrid({0, 1, 3, 6}, {0, 2, 7}, 0, {}, layer).release();
    layer->SetGraphicGrid(grid);
    grid->DeactivateBlock({3, 2});
    grid->DeactivateBlock({1, 1});
    layer->SetReverseX(1);
    layer->SetReverseY(1);
    // The widths 1 2 3 are written 3 2 1 and the heights 2 5 as 5 2, while both starts stay 0.
    // Block {3, 2}, last on both axes, becomes the first entry of the first table row, and {1, 1}
    // the last entry of the last. The centres 0.5 2 4.5 turn round too.
    EXPECT_EQ(Export(" ", false, true), "2 3 2 0\n0\n5\n2\n0\n3\n2\n1\n0 1 1\n1 1 0\n4.5 2 0.5\n4.5 2 0.5\n");
}

TEST_F(GridTextTest, AQuarterTurnShowsAsNinetyDegrees) {
    AGraphicGrid* grid = GiveExample();
    ASSERT_TRUE(grid->SetAngle(std::numbers::pi / 2));
    // SetAngle takes radians and the text holds degrees. The comparison ends with the 90, so the
    // lines after it do not matter.
    EXPECT_EQ(Export(" ", false, false).substr(0, 8), "2 3 1 90");
}

TEST_F(GridTextTest, ABreakStopsTheTablesAndSaysSo) {
    GiveExample();
    gridtext::Options options;
    std::ostringstream whole;
    EXPECT_TRUE(gridtext::Write(whole, *layer, options, nullptr));
    std::ostringstream broken;
    // The first question lets the writing go on and the second stops it, so part of the text is
    // already out when Write answers false.
    BreakingProgress progress(1);
    EXPECT_FALSE(gridtext::Write(broken, *layer, options, &progress));
    EXPECT_LT(broken.str().size(), whole.str().size());
}

TEST_F(GridTextTest, TheWidthsFormReadsBackToTheSameLinesAndRotation) {
    AGraphicGrid* grid = gridtest::MakeGrid({0, 1.25, 3, 6.5}, {0, 2, 7}, 0, {-3.5, 1e-7}, layer).release();
    layer->SetGraphicGrid(grid);
    ASSERT_TRUE(grid->SetAngle(0.3));
    // Copies, because Import replaces the layer's grid and the pointer must not be used after
    // that.
    const std::vector<double> columns = grid->ColumnLines();
    const std::vector<double> rows = grid->RowLines();
    const ARealRect extent = grid->GetExtent();
    for (const std::string& delimiter : {std::string("^t"), std::string(" ")}) {
        for (bool titles : {true, false}) {
            // From the second pass on, this exports the grid read by the pass before, so any loss
            // in the text would add up over the passes.
            const std::string text = Export(delimiter, titles, true);
            for (const std::string& form : {text, WithCrLf(text)}) {
                ASSERT_TRUE(Import(form).empty()) << form;
                AGraphicGrid* read = layer->GetGraphicGrid();
                ASSERT_NE(read, nullptr);
                EXPECT_EQ(read->ColumnLines(), columns);
                EXPECT_EQ(read->RowLines(), rows);
                EXPECT_EQ(read->GetExtent().x, extent.x);
                EXPECT_EQ(read->GetExtent().y, extent.y);
                // The angle goes from radians to degrees and back, which may round; the lines and
                // the origin must come back exactly.
                EXPECT_NEAR(read->GetAngle(), 0.3, 1e-14);
            }
        }
    }
    // The header alone, then the lines.
    ASSERT_TRUE(Import("5 4\n0\n1\n1\n1\n1\n1\n2\n2\n2\n2\n2\n").empty());
    // A header of two numbers gives no rotation, which reads as 0. Four widths of 2 make the
    // extent 8 wide.
    EXPECT_EQ(layer->GetGraphicGrid()->GetAngle(), 0.0);
    EXPECT_EQ(layer->GetGraphicGrid()->NumRows(), 5);
    EXPECT_EQ(layer->GetGraphicGrid()->NumColumns(), 4);
    EXPECT_EQ(layer->GetGraphicGrid()->GetExtent().width, 8.0);
}

// The grid is made of its lines; an exported text's table of active
// blocks and its tables of values are not read, and the import says how
// many lines it passed over.  A text of the lines alone says nothing.
TEST_F(GridTextTest, AnImportSaysThatTheTablesAfterTheLinesWereNotRead) {
    AGraphicGrid* grid = GiveExample();
    grid->DeactivateBlock({2, 1});
    const std::string text = Export("^t", true, true);
    const std::string lines = Export("^t", true, false);
    auto alertsOf = [&](const std::string& imported) {
        // Drops earlier alerts, so that the list returned belongs to this import alone.
        kit::dialogs::ClearRecords();
        EXPECT_TRUE(Import(imported).empty());
        std::vector<std::string> texts;
        for (const auto& alert : kit::testing::Alerts()) texts.push_back(alert.text);
        return texts;
    };
    // Two rows of the table of active blocks and two of the values of the
    // one parameter.
    EXPECT_EQ(alertsOf(text), std::vector<std::string>{
                                  "The import file holds 4 more lines after its 3 column widths; they were not read."});
    EXPECT_EQ(layer->GetGraphicGrid()->NumColumns(), 3);
    // Without values the table of active blocks is left.
    EXPECT_EQ(alertsOf(lines), std::vector<std::string>{
                                   "The import file holds 2 more lines after its 3 column widths; they were not read."});
    // Blank lines and lines starting with # are not counted as lines left over, so no alert
    // appears.
    EXPECT_TRUE(alertsOf("2 3\n0\n10\n10\n0\n5\n5\n5\n\n# the end\n").empty());
}

TEST_F(GridTextTest, UndoingAnImportTakesTheGridAwayAndRedoBringsItBack) {
    std::istringstream in("2 3\n0\n10\n10\n0\n5\n5\n5\n");
    ARealRect extent;
    std::unique_ptr<AObject> record(layer->Import(in, 0, extent, 0, 0, 0, nullptr));
    ASSERT_NE(layer->GetGraphicGrid(), nullptr);
    // Import fills in the extent from the sums of the widths and heights: 5 + 5 + 5 and 10 + 10.
    EXPECT_EQ(extent.width, 15.0);
    EXPECT_EQ(extent.height, 20.0);
    layer->UndoImport(record.get());
    EXPECT_EQ(layer->GetGraphicGrid(), nullptr);
    layer->RedoImport(record.get());
    ASSERT_NE(layer->GetGraphicGrid(), nullptr);
    EXPECT_EQ(layer->GetGraphicGrid()->ColumnLines(), (std::vector<double>{0, 5, 10, 15}));
    // The record given back its grid is freed without it.
    layer->UndoImport(record.get());
    record.reset();
}

TEST_F(GridTextTest, ABlockCentredLayerReadsOneLineLessPerAxis) {
    layer->SetEdgeLinesFlag(0);
    // The header still counts blocks, but the text gives the distances between their centres: one
    // for 2 rows, two for 3 columns. The starts 0 and 10 are not part of the lines, which begin at
    // 0.
    ASSERT_TRUE(Import("2 3 1 0\n0\n4\n10\n2\n2\n").empty());
    AGraphicGrid* grid = layer->GetGraphicGrid();
    EXPECT_EQ(grid->IsBlockCentred(), 1);
    EXPECT_EQ(grid->RowLines(), (std::vector<double>{0, 4}));
    EXPECT_EQ(grid->ColumnLines(), (std::vector<double>{0, 2, 4}));
    // One row leaves the grid no second line.
    EXPECT_FALSE(Import("1 3\n0\n10\n2\n2\n").empty());
}

TEST_F(GridTextTest, AnUnreadableTextBuildsNoGrid) {
    GiveExample();
    const std::string example = Export("^t", true, true);
    // Among these are a delimiter the import does not read, counts out of range, widths of zero or
    // below, and values that are not finite. In the last but one, 1e308 is a valid number, but two
    // of them add up to more than a double can hold.
    std::vector<std::string> texts = {
        Export(",", true, true),
        "0 3\n0\n0\n5\n5\n5\n",
        "-2 3\n0\n10\n10\n0\n5\n5\n5\n",
        "2 32767\n0\n10\n10\n0\n5\n",
        "40000 1\n0\n1\n",
        "2 3\n0\n10\n0\n0\n5\n5\n5\n",
        "2 3\n0\n10\n-10\n0\n5\n5\n5\n",
        "2 3\n0\n10\nten\n0\n5\n5\n5\n",
        "2 3\n0\n10\n10\n0\n5\ninf\n5\n",
        "2 3\nnan\n10\n10\n0\n5\n5\n5\n",
        "2 3 1 1e999\n0\n10\n10\n0\n5\n5\n5\n",
        "2 3 x\n0\n10\n10\n0\n5\n5\n5\n",
        "2 3 1 0\n0\n1e308\n1e308\n0\n5\n5\n5\n",
        "",
    };
    // Every truncation before the last width.
    const std::size_t lastWidth = example.find("5\n\n# Existency");
    // lastWidth is the index of the third 5, so even the longest cut lacks one column width. The
    // step of 7 samples the cuts.
    for (std::size_t cut = 0; cut < lastWidth; cut += 7) texts.push_back(example.substr(0, cut));
    for (const std::string& text : texts) {
        EXPECT_EQ(Import(text), (std::vector<std::int32_t>{3, 2, 4002})) << text;
        EXPECT_EQ(layer->GetGraphicGrid(), nullptr) << text;
    }
}

TEST_F(GridTextTest, TheExportDialogShowsAndReadsTheOptions) {
    auto* box = new ADialogBox(nullptr, 0, "Mesh", "dExportDBox");
    ADialogBox& dialog = *box;
    dialog.OpenWindow();
    AGridLayerExportInfo info(APreferences{});
    EXPECT_EQ(info.GetDelimiter(), "^t");
    EXPECT_EQ(info.GetWidthsForm(), 1);
    info.SetTitles(1);
    info.SetData(0);
    gridexportdialog::Fill(dialog, info);
    // "^t" is no tab: it shows under "Other".
    EXPECT_EQ(dialog.IsButtonSelected("Other"), 1);
    EXPECT_EQ(dialog.IsButtonSelected("Tab"), 0);
    std::string other;
    dialog.GetFieldText("Other", other);
    EXPECT_EQ(other, "^t");
    // A second info, so that what is checked below has passed through the dialog.
    AGridLayerExportInfo read(APreferences{});
    gridexportdialog::Read(dialog, read);
    EXPECT_EQ(read.GetDelimiter(), "^t");
    EXPECT_EQ(read.GetTitles(), 1);
    EXPECT_EQ(read.GetData(), 0);
    // The old choice is taken off before the new one is set, leaving a single delimiter button
    // selected for Read.
    dialog.SetButtonSelected("Other", 0);
    dialog.SetButtonSelected("Comma", 1);
    gridexportdialog::Read(dialog, read);
    EXPECT_EQ(read.GetDelimiter(), ",");
    // A real tab character selects the Tab button, unlike the two characters "^t" above.
    info.SetDelimiter("\t");
    gridexportdialog::Fill(dialog, info);
    EXPECT_EQ(dialog.IsButtonSelected("Tab"), 1);
    dialog.Close(0);
}

}  // namespace
