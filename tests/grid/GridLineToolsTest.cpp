// Drawing a grid by hand, adding and deleting its lines with undo, the
// number-of-lines dialog, and the palette's grid tools with their cursors,
// enabling and the magic wand.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "document/layers/ALayerManager.h"
#include "document/layers/AScaleManager.h"
#include "framework/AKitResources.h"
#include "framework/AToolButton.h"
#include "framework/AToolManager.h"
#include "grid/AAGGCommand.h"
#include "grid/AAddGridLine.h"
#include "document/tools/AAddLineIButton.h"
#include "document/tools/AArrowTool.h"
#include "grid/AAddLineTool.h"
#include "grid/ACreateGrid.h"
#include "grid/ADeleteGridLine.h"
#include "grid/ADeleteLineTool.h"
#include "grid/AGridCreateTool.h"
#include "grid/AMagicWandTool.h"
#include "grid/ANumLinesDialog.h"
#include "grid/Commands.h"
#include "grid/GridResources.h"
#include "infolayers/AContourLayer.h"
#include "infolayers/AGraphicContour.h"
#include "infolayers/AGraphicContourFamily.h"
#include "kit/backend/dsply.h"
#include "kit/core/keys.h"
#include "kit/objects/wgt.h"
#include "kit/testing/testing.h"
#include "tests/grid/GridProjectFixture.h"

namespace {

// The tests here run the grid's line commands, its dialog and its palette tools against a real
// project document. A typical test gives the layer a grid, then either builds a command with its
// pixel points or clicks a tool and takes the command that the click posted. It performs the
// command and compares line positions and stored values before, after, undone and redone. Events,
// beeps and alerts pile up in state shared within a test, so checks start from an emptied queue or
// compare with a count taken just before. An answer to an alert has to be set before the call that
// asks.
constexpr int kConfirm = 4;
// With this answer ACreateGrid::CreateOver returns false and leaves the layer without a grid; with
// kConfirm it goes on past the question.
constexpr int kDecline = 3;

using gridtest::At;

// The add-line command with the dialog's fields typed in and confirmed
// without a modal run.
class TypedAddGridLine : public At<AAddGridLine> {
public:
    using At<AAddGridLine>::At;
    // Text typed into the dialog; a field left empty here keeps what the dialog itself put there.
    // Horizontal governs the column lines: "5" over a band from 0 to 30 gives 5, 10, 15, 20 and
    // 25.
    std::string horizontal;
    std::string vertical;

protected:
    // Runs the real dialog's steps in order, so only the modal wait is replaced. The result tells
    // the command whether there are positions to use; on false fAddedRows and fAddedColumns have
    // not been filled by ApplyValues.
    bool AskForPositions(const ALocalPoint& anchor, const ALocalPoint& current) override {
        // Closing deletes the dialog.
        auto* dialog = new ANumLinesDialog(ANumLinesDialog::kModule, ANumLinesDialog::kResource, fGridLayer, anchor,
                                           current, &fAddedRows, &fAddedColumns);
        dialog->OpenWindow();
        if (!horizontal.empty()) dialog->SetFieldText("Horizontal", horizontal);
        if (!vertical.empty()) dialog->SetFieldText("Vertical", vertical);
        // Validation comes first because ApplyValues turns the fields into positions and writes
        // them through the two pointers given to the constructor.
        const bool ok = dialog->ValidateValues() != 0;
        if (ok) dialog->ApplyValues();
        // Needed on both outcomes, or a refused dialog would stay open. The result is already held
        // in a local, since the dialog must not be touched after this.
        dialog->Close(0);
        return ok;
    }
};

// Adds to the project fixture a known scale, an empty event queue, a beep count of zero and the
// block parameter K, plus helpers to read the grid and collect posted commands.
class GridLineToolsTest : public gridtest::GridProjectTest {
protected:
    void SetUp() override {
        GridProjectTest::SetUp();
        scales = static_cast<AScaleManager*>(document->GetScaleManager());
        // Fixes the scale before the first Pixel call, as the points of all tests are given in
        // real units and turned into pixels through it.
        scales->SetDrawingArea(ARealRect(0.0, 0.0, 60.0, 40.0));
        ALocalPoint a = Pixel(0, 0), b = Pixel(1, 0);
        // The clicks below need a few pixels per unit.
        ASSERT_GE(b.x - a.x, 6) << "pixels per unit";
        kit::ResetBeepCount();
        // Events left over from building the project would otherwise be counted by TakePosted,
        // which expects exactly one.
        DropPosted();
        // K's expression is "1", so a block without an override reads 1. The tests use other
        // numbers for overrides to tell the two apart.
        K = AddParameter("K", "1", AGridLayer::kBlockParameters);
    }

    // Empties the queue and hands the events to the caller, who must delete them. An event that is
    // not a command becomes a null entry, so it still counts in the size.
    std::vector<ACommand*> Posted() {
        std::vector<ACommand*> commands;
        while (!application->QueueIsEmpty()) commands.push_back(dynamic_cast<ACommand*>(application->NextEvent()));
        return commands;
    }
    void DropPosted() {
        while (!application->QueueIsEmpty()) delete application->NextEvent();
    }
    // The one command posted, of the class.
    template <class Command>
    std::unique_ptr<Command> TakePosted() {
        // Takes the whole queue, so a second call finds nothing. The caller owns the result and
        // has to check it for null, which stands for a wrong number of events or a wrong class.
        std::vector<ACommand*> posted = Posted();
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function with a result. The plain if below therefore handles the failed case.
        EXPECT_EQ(posted.size(), 1u);
        if (posted.size() != 1u) {
            for (ACommand* c : posted) delete c;
            return nullptr;
        }
        auto* command = dynamic_cast<Command*>(posted[0]);
        EXPECT_NE(command, nullptr);
        // A command of another class would have no owner once null is returned, so it is deleted
        // here.
        if (command == nullptr) delete posted[0];
        return std::unique_ptr<Command>(command);
    }
    // Every value the grid's store holds, table by table, in block order.
    std::string Values() {
        // Builds a text that two moments of one test can be compared by: equal text means the same
        // tables with the same blocks and numbers.
        std::ostringstream out;
        ACellOverrideValues& values = layer->GetGraphicGrid()->GetValues();
        for (AExpression* table : values.ListTables()) {
            // The table's address serves as its name, so the text is only good for comparing
            // within one run while the expressions live.
            out << reinterpret_cast<std::intptr_t>(table) << ":";
            // Sorting by column, then row, makes the text independent of the order in which the
            // store lists its overrides, which an undo may change.
            std::map<std::pair<int, int>, double> sorted;
            for (AValueTableIter it = values.ListOverrides(table); it.Next();) {
                const ABlockKey key = ACellOverrideValues::BlockOf(it.Key());
                GeneralValue v = it.Value();
                // A special value has no number to print and is written as -1. The overrides of K
                // in this file are all positive, so none of them looks like it.
                sorted[{key.Column(), key.Row()}] = v.IsSpecial() ? -1.0 : v.RealValue();
            }
            for (const auto& [block, v] : sorted) out << " (" << block.first << "," << block.second << ")=" << v;
            out << ";";
        }
        return out.str();
    }
    // A block override of K, an inactive block and an icon.
    void Decorate(AGraphicGrid* grid) {
        // Blocks are named column first and counted from 1. The three values sit on both sides of
        // the first inner column line and the first inner row line, so adding or deleting a line
        // there must move, copy or merge them. The grid needs at least two columns and two rows.
        Override(K, {1, 1}, GeneralValue::Real(7.0));
        Override(K, {2, 1}, GeneralValue::Real(8.0));
        Override(K, {1, 2}, GeneralValue::Real(9.0));
        grid->DeactivateBlock({2, 2});
        grid->SetBlockIcon({1, 2}, 3);
    }
    // Gives the value in force, not just an override: 7 where Decorate set 7, and 1, from K's
    // expression, where nothing is overridden.
    double KAt(ABlockKey block) {
        GeneralValue v;
        layer->GetGraphicGrid()->GetBlockValue(v, K, block, 1);
        return v.RealValue();
    }
    // Positions are measured from the grid's own origin along its own axes. A grid placed at {20,
    // 5} and turned still reports 0, 10, 20.
    std::vector<double> Columns() { return layer->GetGraphicGrid()->ColumnLines(); }
    std::vector<double> Rows() { return layer->GetGraphicGrid()->RowLines(); }
    AToolManager* Tools() { return document->GetToolManager(); }
    // The tool of the name, bound to the grid layer as the palette binds it.
    template <class Tool>
    Tool* ToolNamed(const char* name) {
        // The layer is made current and the tools are bound to it before the lookup, so that
        // IsUsable and Click judge this layer's grid. A missing tool gives null, which callers
        // check before use.
        document->GetLayerManager()->SetCurrentLayer(layer);
        Tools()->SetEnabledTools("Grid", layer);
        auto* tool = dynamic_cast<Tool*>(Tools()->FindTool(name));
        EXPECT_NE(tool, nullptr) << name;
        return tool;
    }

    AScaleManager* scales = nullptr;
    AExpression* K = nullptr;
};

// --- Drawing a grid by hand ---

TEST_F(GridLineToolsTest, ADraggedRectangleGetsAPowerOfTenSpacingAndAsksAboveTwoAndAHalfThousandCells) {
    // The estimate is width / spacing times height / spacing: 350 x 120 with spacing 10 gives 35 x
    // 12 = 420. The expected columns and rows are the whole steps plus one, here 36 and 13. The
    // last two widths are exact in binary, so they fall precisely on the limit and one cell above
    // it. The question shows a rounded number, 3000 for 2501.
    const struct {
        double width, height;
        double spacing;
        std::int64_t cells;
        std::int32_t columns, rows;
        const char* question;
    } cases[] = {
        {350, 120, 10, 420, 36, 13, nullptr},
        {2000, 1500, 100, 300, 21, 16, nullptr},
        {20000, 600, 100, 1200, 201, 7, nullptr},
        // 156.25 × 16 and 156.3125 × 16 with spacing 1: 2500 and 2501 cells.
        {156.25, 16, 1, 2500, 157, 17, nullptr},
        {156.3125, 16, 1, 2501, 157, 17, "You are about to create 3000 cells.\nAre you sure you want to continue?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        // Each case starts without a grid; otherwise the check for null after a declined question
        // would see the grid of the case before.
        layer->SetGraphicGrid(nullptr);
        const ARealRect rect(5.0, 3.0, c.width, c.height);
        EXPECT_DOUBLE_EQ(ACreateGrid::SpacingFor(rect), c.spacing);
        EXPECT_EQ(ACreateGrid::EstimatedCells(rect, c.spacing), c.cells);
        const std::size_t alerts = kit::testing::Alerts().size();
        if (c.question != nullptr) {
            // Declined first, to show that nothing is created, then confirmed, so that the same
            // rectangle goes through the checks shared with the other cases.
            kit::testing::AnswerAlert(kDecline);
            EXPECT_FALSE(ACreateGrid::CreateOver(*layer, rect));
            ASSERT_EQ(kit::testing::Alerts().size(), alerts + 1);
            EXPECT_EQ(kit::testing::Alerts().back().text, c.question);
            EXPECT_EQ(layer->GetGraphicGrid(), nullptr);
            kit::testing::AnswerAlert(kConfirm);
        }
        ASSERT_TRUE(ACreateGrid::CreateOver(*layer, rect));
        // Two alerts where there is a question, one for the declined call and one for the
        // confirmed call; none for the other cases.
        EXPECT_EQ(kit::testing::Alerts().size(), alerts + (c.question != nullptr ? 2 : 0));
        AGraphicGrid* grid = layer->GetGraphicGrid();
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->NumColumns(), c.columns);
        EXPECT_EQ(grid->NumRows(), c.rows);
        // The extent is the dragged rectangle itself, not rounded to whole steps: 156.25 stays
        // 156.25 although the spacing is 1.
        EXPECT_EQ(grid->GetExtent(), rect);
        EXPECT_EQ(grid->GetAngle(), 0.0);
        EXPECT_EQ(grid->IsSelected(), 1);
        EXPECT_EQ(grid->IsBlockCentred(), 0);
    }
}

TEST_F(GridLineToolsTest, ADragOverALayerWithAGridReplacesItWithoutAQuestion) {
    AGraphicGrid* old = Give({0, 10, 20}, {0, 10, 20}, {1, 1});
    // With the flag off the new grid comes out block centred, which is checked below; the grids of
    // the test before, made without touching the flag, do not.
    layer->SetEdgeLinesFlag(0);
    At<ACreateGrid> drag(layer, Pixel(2, 30));
    // Sets the start and end of the drag directly, in place of mouse tracking. With spacing 1 the
    // area has about 35 x 12 = 420 cells, far below the limit, so the size gives no reason for a
    // question either.
    drag.Points(Pixel(2, 30), Pixel(37, 18));
    const std::size_t alerts = kit::testing::Alerts().size();
    drag.DoIt();
    EXPECT_EQ(kit::testing::Alerts().size(), alerts);
    AGraphicGrid* grid = layer->GetGraphicGrid();
    ASSERT_NE(grid, nullptr);
    // The old pointer is only compared here, never followed, as its grid has been replaced.
    EXPECT_NE(grid, old);
    // About 35 × 12 real units (one pixel more): spacing 1, lines through
    // the block centres as the layer's option says.
    EXPECT_NEAR(grid->GetExtent().x, 2.0, 0.5);
    EXPECT_NEAR(grid->GetExtent().width, 35.0, 0.5);
    EXPECT_EQ(grid->IsBlockCentred(), 1);
    // Replacing the grid cannot be taken back, yet it still reports itself as a change.
    EXPECT_FALSE(drag.CanUndo());
    EXPECT_TRUE(drag.CausesChange());
}

TEST_F(GridLineToolsTest, AThinBandWithTooManyLinesIsRefusedAfterTheQuestion) {
    // The answer is yes, so the missing grid comes from the refusal that follows and not from a
    // declined question. That is why at least two alerts are expected.
    kit::testing::AnswerAlert(kConfirm);
    EXPECT_FALSE(ACreateGrid::CreateOver(*layer, ARealRect(0, 0, 1.0e6, 2.0)));
    EXPECT_EQ(layer->GetGraphicGrid(), nullptr);
    ASSERT_GE(kit::testing::Alerts().size(), 2u);
}

// --- The number-of-lines dialog ---

class NumLinesDialogTest : public GridLineToolsTest {
protected:
    // The dialog is opened on a band drawn from top left to bottom right, and the tests then work
    // on its fields without a modal run.
    void SetUp() override {
        GridLineToolsTest::SetUp();
        Give({0, 10, 20, 30, 40, 50, 60}, {0, 10, 20});
        // x 12 … 48 holds lines 20, 30 and 40 between 10 and 50; y 2 … 8
        // lies between rows 0 and 10.
        dialog = std::make_unique<ANumLinesDialog>(ANumLinesDialog::kModule, ANumLinesDialog::kResource, layer,
                                                   Pixel(12, 8), Pixel(48, 2), &rows, &columns);
        dialog->OpenWindow();
    }
    // Closing deletes the dialog, so the unique_ptr must let go of it and not delete it a second
    // time. This comes before the base teardown, while the layer the dialog was given still
    // exists. The null check covers a setup that stopped early.
    void TearDown() override {
        if (dialog) dialog->Close(0);
        dialog.release();
        GridLineToolsTest::TearDown();
    }
    std::string Field(const char* name) {
        std::string text;
        dialog->GetFieldText(name, text);
        // Cuts leading blanks so that numbers compare as plain text. For a text of blanks only,
        // the search gives npos and the erase leaves an empty string.
        return text.erase(0, text.find_first_not_of(' '));
    }
    std::string Area(const char* name) {
        std::string text;
        dialog->GetAreaText(name, text);
        return text;
    }

    std::unique_ptr<ANumLinesDialog> dialog;
    // The dialog holds the addresses of these two vectors and fills them in ApplyValues; until
    // then they are empty.
    std::vector<double> rows;
    std::vector<double> columns;
};

TEST_F(NumLinesDialogTest, TheBandSnapsToTheEnclosingLinesAndOkSpacesTheCountEvenly) {
    EXPECT_DOUBLE_EQ(dialog->GetSnappedRect().x, 10.0);
    EXPECT_DOUBLE_EQ(dialog->GetSnappedRect().width, 40.0);
    EXPECT_DOUBLE_EQ(dialog->GetSnappedRect().y, 0.0);
    EXPECT_DOUBLE_EQ(dialog->GetSnappedRect().height, 10.0);
    // The starting counts are the lines strictly inside the snapped band: 20, 30 and 40 across,
    // none between rows 0 and 10.
    EXPECT_EQ(Field("Horizontal"), "3");
    EXPECT_EQ(Field("Vertical"), "0");
    EXPECT_EQ(Area("HorizTitle"), "Horizontal Count:");
    EXPECT_EQ(dialog->IsButtonSelected("ByCount"), 1);
    ASSERT_EQ(dialog->ValidateValues(), 1);
    dialog->ApplyValues();
    // The left edge, three positions w/4 apart and the right edge; of the
    // rows only those strictly inside the grid.
    EXPECT_EQ(columns, (std::vector<double>{10, 20, 30, 40, 50}));
    // The band's row edges are 0 and 10. 0 is the grid's border and is left out; 10 lies inside
    // the grid and stays. Both column edges, 10 and 50, lie inside a grid that runs to 60.
    EXPECT_EQ(rows, (std::vector<double>{10}));
}

TEST_F(NumLinesDialogTest, CountsAndDistancesSwitchBackAndForth) {
    // A count of n lines becomes the distance size / (n + 1): 40 / 4 = 10 across and 10 / 1 = 10
    // down.
    dialog->OnByDist(nullptr, 2);
    EXPECT_EQ(Field("Horizontal"), "10");
    // 0 rows inside: the whole height.
    EXPECT_EQ(Field("Vertical"), "10");
    EXPECT_EQ(Area("VertTitle"), "Vertical Distance:");
    EXPECT_EQ(dialog->IsButtonSelected("ByDist"), 1);
    EXPECT_EQ(dialog->IsCountMode(), 0);
    // The way back is size / distance - 1: 40 / 10 - 1 = 3 and 10 / 10 - 1 = 0, so switching to
    // and fro loses nothing.
    dialog->OnByCount(nullptr, 2);
    EXPECT_EQ(Field("Horizontal"), "3");
    EXPECT_EQ(Field("Vertical"), "0");
    // A distance left at 0 switches back to the count 1.
    dialog->OnByDist(nullptr, 2);
    dialog->SetFieldText("Vertical", "0");
    dialog->OnByCount(nullptr, 2);
    EXPECT_EQ(Field("Vertical"), "1");
    // A distance of the whole width: the two edges only.
    dialog->OnByDist(nullptr, 2);
    // 40 / 40 is a single step, so no line falls between the edges 10 and 50.
    dialog->SetFieldText("Horizontal", "40");
    ASSERT_EQ(dialog->ValidateValues(), 1);
    dialog->ApplyValues();
    EXPECT_EQ(columns, (std::vector<double>{10, 50}));
}

TEST_F(NumLinesDialogTest, DistancesThatGiveNoLineOrTooManyAreRefusedBeforeAnyPositionIsMade) {
    dialog->OnByDist(nullptr, 2);
    // The three ways to be refused: 40 / 0.0001 would be 400 000 positions, -5 gives no line, and
    // nan compares false with everything, so a plain test for "zero or less" would let it through.
    for (const char* typed : {"0.0001", "-5", "nan"}) {
        SCOPED_TRACE(typed);
        dialog->SetFieldText("Horizontal", typed);
        // Counted anew on each pass, as each refusal must raise exactly one alert of its own.
        const std::size_t alerts = kit::testing::Alerts().size();
        EXPECT_EQ(dialog->ValidateValues(), 0);
        ASSERT_EQ(kit::testing::Alerts().size(), alerts + 1);
        EXPECT_EQ(kit::testing::Alerts().back().text, ANumLinesDialog::kBadValues);
    }
    // 40 / 0.0025 = 16 000 positions are taken.
    dialog->SetFieldText("Horizontal", "0.0025");
    EXPECT_EQ(dialog->ValidateValues(), 1);
}

// --- Adding lines ---

TEST_F(GridLineToolsTest, AClickAddsARowLineAndUndoLeavesEveryValueAsBefore) {
    AGraphicGrid* grid = Give({0, 10, 20}, {0, 10, 20});
    Decorate(grid);
    const std::string before = Values();
    // The last argument is 1 for a click and 0 for a drag, here and in the other line commands
    // below. The row axis makes the y of the point count, so the x of 4 has no effect.
    At<AAddGridLine> click(layer, grid, Pixel(4, 5), AGraphicGrid::kRowAxis, 1);
    click.Points(Pixel(4, 5), Pixel(4, 5));
    click.DoIt();
    ASSERT_EQ(grid->CountRowLines(), 4);
    // One unit is at least 6 pixels, so rounding to a pixel shifts the line by at most 1/6, about
    // 0.17.
    EXPECT_NEAR(grid->GetRowLine(1), 5.0, 0.2);
    EXPECT_EQ(Columns(), (std::vector<double>{0, 10, 20}));
    // The split block's values on both halves.
    EXPECT_EQ(KAt({1, 1}), 7.0);
    EXPECT_EQ(KAt({1, 2}), 7.0);
    // The new line splits row 1 into rows 1 and 2, so the old row 2 is now row 3 and its 9 moves
    // from {1, 2} to {1, 3}.
    EXPECT_EQ(KAt({1, 3}), 9.0);
    EXPECT_TRUE(click.CanUndo());
    std::string name;
    click.GetName(name, true);
    EXPECT_EQ(name, "Add Grid Line");
    click.UndoIt();
    EXPECT_EQ(Rows(), (std::vector<double>{0, 10, 20}));
    // Compares the whole store, so an override left behind on a half of the split block, or one
    // under its shifted row number, would show up.
    EXPECT_EQ(Values(), before);
    click.RedoIt();
    EXPECT_EQ(grid->CountRowLines(), 4);
    EXPECT_EQ(KAt({1, 3}), 9.0);
}

TEST_F(GridLineToolsTest, AClickOnTheFirstLineOrBeyondTheLastAddsNothing) {
    AGraphicGrid* grid = Give({0, 10, 20}, {0, 10, 20});
    // On the first border line, on the last one, and outside the grid.
    for (double x : {0.0, 20.0, 25.0}) {
        At<AAddGridLine> click(layer, grid, Pixel(x, 5), AGraphicGrid::kColumnAxis, 1);
        click.Points(Pixel(x, 5), Pixel(x, 5));
        click.DoIt();
        EXPECT_EQ(Columns(), (std::vector<double>{0, 10, 20})) << x;
        // A command that changed nothing must not offer an undo step.
        EXPECT_FALSE(click.CanUndo());
    }
}

TEST_F(GridLineToolsTest, ADragReplacesTheBandsLinesAndKeepsTheValuesOutsideIt) {
    AGraphicGrid* grid = Give({0, 10, 20, 30, 40}, {0, 10, 20});
    // The grid has four columns. Column 4, from 30 to 40, lies outside the band and must keep its
    // value, inactive block and icon; columns 1 and 2 lie inside and must lose theirs.
    Override(K, {4, 1}, GeneralValue::Real(4.0));
    Override(K, {1, 1}, GeneralValue::Real(5.0));
    grid->DeactivateBlock({4, 2});
    grid->SelectBlock({2, 2});
    grid->SetBlockIcon({4, 1}, 2);
    const std::string before = Values();
    // Over lines 10 and 20; the rows keep their place.
    TypedAddGridLine drag(layer, grid, Pixel(8, 17), AGraphicGrid::kColumnAxis, 0);
    // x 8 to 22 snaps outward to 0 and 30, so the band takes in columns 1 to 3.
    drag.Points(Pixel(8, 17), Pixel(22, 3));
    drag.horizontal = "5";
    drag.DoIt();
    EXPECT_EQ(drag.RemovedColumns(), (std::vector<double>{30, 20, 10}));
    EXPECT_EQ(Columns(), (std::vector<double>{0, 5, 10, 15, 20, 25, 30, 40}));
    EXPECT_EQ(Rows(), (std::vector<double>{0, 10, 20}));
    // The band's blocks start afresh; the last column keeps its values.
    EXPECT_EQ(KAt({1, 1}), 1.0);
    // The value 1 alone could also come from an override that happens to be 1; this shows that the
    // override itself is gone.
    EXPECT_EQ(grid->GetValues().IsCellNotOverridden(K, {1, 1}), 1);
    EXPECT_EQ(grid->IsBlockSelected({2, 2}), 0);
    // Eight lines make seven columns, so the old column 4 is now column 7, with its value, its
    // inactive block and its icon.
    EXPECT_EQ(KAt({7, 1}), 4.0);
    EXPECT_EQ(grid->IsBlockActive({7, 2}), 0);
    EXPECT_EQ(grid->GetBlockIcon({7, 1}), 2);
    drag.UndoIt();
    EXPECT_EQ(Columns(), (std::vector<double>{0, 10, 20, 30, 40}));
    // The undo also brings back what the band had lost, such as the 5 in block {1, 1}.
    EXPECT_EQ(Values(), before);
    drag.RedoIt();
    EXPECT_EQ(Columns().size(), 8u);
    EXPECT_EQ(KAt({7, 1}), 4.0);
}

TEST_F(GridLineToolsTest, AReplacementOfExactly2500CellsAsksNothingAnd2501Ask) {
    // One row of blocks; the band holds the middle line (1 cell goes) and
    // the typed count makes the new ones.  The width keeps 2500 steps
    // exact.
    const double w = 2500.0 / 1024.0;
    for (const auto& [typed, asks] : {std::pair{"2499", false}, std::pair{"2500", true}}) {
        SCOPED_TRACE(typed);
        AGraphicGrid* grid = Give({0, w / 2, w}, {0, 10});
        // The press and the release lie on either side of the middle line and within the grid, so
        // the band snaps to the whole width from 0 to w.
        TypedAddGridLine drag(layer, grid, Pixel(w / 2 - 0.5, 8), AGraphicGrid::kColumnAxis, 0);
        drag.Points(Pixel(w / 2 - 0.5, 8), Pixel(w / 2 + 0.5, 2));
        drag.horizontal = typed;
        const std::size_t alerts = kit::testing::Alerts().size();
        // Set only where a question is due; the other case has to get through without any alert.
        if (asks) kit::testing::AnswerAlert(kDecline);
        drag.DoIt();
        const auto made = static_cast<std::int64_t>(drag.AddedColumns().size());
        if (asks) {
            // The limit counts removed and created cells together: 1 + 2499 = 2500 passes, 1 +
            // 2500 = 2501 asks.
            EXPECT_GT(1 + made, 2500);
            ASSERT_EQ(kit::testing::Alerts().size(), alerts + 1);
            EXPECT_EQ(kit::testing::Alerts().back().text, AAddGridLine::ReplacementQuestion(1, made));
            // The first 43 characters end just before the number of new cells, so this pins the
            // wording without depending on how that number is written.
            EXPECT_EQ(kit::testing::Alerts().back().text.substr(0, 43),
                      "You are about to remove 1 cells and create ");
            EXPECT_EQ(Columns(), (std::vector<double>{0, w / 2, w}));
            EXPECT_FALSE(drag.CanUndo());
        } else {
            // Only the inner lines are listed as added. The two borders stay, which gives 2499 + 2
            // = 2501 lines below.
            EXPECT_EQ(made, 2499);
            EXPECT_EQ(kit::testing::Alerts().size(), alerts);
            EXPECT_EQ(grid->CountColumnLines(), 2501);
        }
    }
}

// --- Deleting lines ---

TEST_F(GridLineToolsTest, AClickNearAnInteriorLineDeletesItAndUndoBringsBackItsBlocksValues) {
    AGraphicGrid* grid = Give({0, 10, 20, 30}, {0, 10, 20});
    Decorate(grid);
    const std::string before = Values();
    ALocalPoint near = Pixel(10, 5);
    // Two pixels beside the line, to show that a click need not hit it exactly.
    near.x += 2;
    At<ADeleteGridLine> click(layer, grid, near, 1);
    click.Points(near, near);
    click.DoIt();
    EXPECT_EQ(Columns(), (std::vector<double>{0, 20, 30}));
    EXPECT_EQ(click.DeletedColumns(), (std::vector<double>{10}));
    std::string name;
    click.GetName(name, true);
    EXPECT_EQ(name, "Delete");
    click.UndoIt();
    EXPECT_EQ(Columns(), (std::vector<double>{0, 10, 20, 30}));
    // Columns 1 and 2, holding 7 and 8 in row 1, had become one block, which cannot hold both. The
    // undo must therefore restore saved values and cannot work them out from the merged grid.
    EXPECT_EQ(Values(), before);
    EXPECT_EQ(KAt({1, 1}), 7.0);
    EXPECT_EQ(KAt({2, 1}), 8.0);
    EXPECT_EQ(grid->IsBlockActive({2, 2}), 0);
    EXPECT_EQ(grid->GetBlockIcon({1, 2}), 3);
    click.RedoIt();
    EXPECT_EQ(Columns(), (std::vector<double>{0, 20, 30}));
}

TEST_F(GridLineToolsTest, TheBorderLinesStayAndADragDeletesEveryInteriorLineInside) {
    AGraphicGrid* grid = Give({0, 10, 20, 30}, {0, 10, 20});
    // Clicks on the corner: the square covers two border lines.
    At<ADeleteGridLine> corner(layer, grid, Pixel(0, 0), 1);
    corner.Points(Pixel(0, 0), Pixel(0, 0));
    corner.DoIt();
    EXPECT_EQ(Columns(), (std::vector<double>{0, 10, 20, 30}));
    EXPECT_EQ(Rows(), (std::vector<double>{0, 10, 20}));
    EXPECT_FALSE(corner.CanUndo());
    At<ADeleteGridLine> drag(layer, grid, Pixel(-2, 22), 0);
    drag.Points(Pixel(-2, 22), Pixel(25, 8));
    drag.DoIt();
    EXPECT_EQ(Columns(), (std::vector<double>{0, 30}));
    EXPECT_EQ(Rows(), (std::vector<double>{0, 20}));
    // One undo brings back the lines of both axes.
    drag.UndoIt();
    EXPECT_EQ(Columns(), (std::vector<double>{0, 10, 20, 30}));
    EXPECT_EQ(Rows(), (std::vector<double>{0, 10, 20}));
}

// --- The tools ---

TEST_F(GridLineToolsTest, TheAddLineToolFollowsItsButtonAndBeepsOutsideTheFrame) {
    AGraphicGrid* grid = Give({0, 10, 20}, {0, 10, 20});
    auto* tool = ToolNamed<AAddLineTool>(AAddLineTool::kName);
    ASSERT_NE(tool, nullptr);
    Tools()->SelectTool(AAddLineTool::kName);
    AToolButton* button = Tools()->FindToolButton("LineCreateButton");
    ASSERT_NE(button, nullptr);
    // Value 2 stands for row lines and 0 for column lines. The cursor follows the value at once,
    // and so does the command made by the next click.
    button->SetValue(2);
    EXPECT_STREQ(tool->CursorName(), gridres::kCreateHLineCursor);
    // The click itself does not change the grid: it returns 1 and posts a command, which the test
    // takes from the queue and performs.
    EXPECT_EQ(tool->Click(Pixel(4, 5)), 1);
    std::unique_ptr<AAddGridLine> command = TakePosted<AAddGridLine>();
    ASSERT_NE(command, nullptr);
    // Tracked without a move, then performed.
    command->BeginTracking(command->GetStartPoint(), ALocalPoint{});
    command->DoIt();
    EXPECT_EQ(grid->CountRowLines(), 4);
    EXPECT_EQ(Columns().size(), 3u);
    // The tool stays chosen.
    EXPECT_EQ(Tools()->GetCurrentTool(), AAddLineTool::kName);
    button->SetValue(0);
    EXPECT_STREQ(tool->CursorName(), gridres::kCreateVLineCursor);

    // Exactly on the frame's right and bottom edges: outside.
    ALocalRect frame;
    grid->GetScreenFrame(layer, frame);
    // Each point lies on one far edge and 3 pixels in along the other, so the corner plays no part
    // and each edge is tried on its own.
    for (ALocalPoint p : {ALocalPoint{frame.x + frame.width, frame.y + 3}, ALocalPoint{frame.x + 3, frame.y + frame.height}}) {
        const int beeps = kit::testing::Beeps();
        EXPECT_EQ(tool->Click(p), 0);
        EXPECT_EQ(kit::testing::Beeps(), beeps + 1);
    }
    // The refused clicks must not have posted anything; the first command was already taken from
    // the queue.
    EXPECT_TRUE(Posted().empty());
}

// On a turned grid the press point is taken into the grid's frame: the
// line goes where the block under the pointer is, for a click and a drag.
TEST_F(GridLineToolsTest, OnATurnedGridTheLineGoesUnderThePointer) {
    AGraphicGrid* grid = Give({0, 10, 20}, {0, 10, 20}, {20, 5});
    grid->SetAngle(0.5);
    auto* tool = ToolNamed<AAddLineTool>(AAddLineTool::kName);
    ASSERT_NE(tool, nullptr);
    Tools()->SelectTool(AAddLineTool::kName);
    // The grid's origin is {20, 5}, so this is the point 4 across and 6 up within the grid,
    // carried to where it appears after the turn.
    const ARealPoint world = grid->GridToWorld({20 + 4, 5 + 6});
    const ALocalPoint at = Pixel(world.x, world.y);
    EXPECT_EQ(tool->Click(at), 1);
    std::unique_ptr<AAddGridLine> command = TakePosted<AAddGridLine>();
    ASSERT_NE(command, nullptr);
    command->BeginTracking(command->GetStartPoint(), ALocalPoint{});
    command->DoIt();
    ASSERT_EQ(grid->CountColumnLines(), 4);
    // Wider than on an upright grid: rounding in x and in y both count along a turned axis, at
    // most 1/6 times the root of 2, about 0.24.
    EXPECT_NEAR(grid->GetColumnLine(1), 4.0, 0.3);
    EXPECT_EQ(Rows(), (std::vector<double>{0, 10, 20}));
}

TEST_F(GridLineToolsTest, TheDeleteToolDeletesTheLineNextToAClickAndStaysChosen) {
    Give({0, 10, 20}, {0, 10, 20});
    auto* tool = ToolNamed<ADeleteLineTool>(ADeleteLineTool::kName);
    ASSERT_NE(tool, nullptr);
    Tools()->SelectTool(ADeleteLineTool::kName);
    ALocalPoint near = Pixel(10, 5);
    near.x += 1;
    EXPECT_EQ(tool->Click(near), 1);
    std::unique_ptr<ADeleteGridLine> command = TakePosted<ADeleteGridLine>();
    ASSERT_NE(command, nullptr);
    // The click only recorded the start point; tracking has to begin from it before DoIt, as there
    // is no mouse to do so.
    command->BeginTracking(command->GetStartPoint(), ALocalPoint{});
    command->DoIt();
    EXPECT_EQ(Columns(), (std::vector<double>{0, 20}));
    EXPECT_EQ(Tools()->GetCurrentTool(), ADeleteLineTool::kName);
}

TEST_F(GridLineToolsTest, LockingTheGridDisablesTheLineToolsAndTheWandAndTheCreateToolWantsNoGrid) {
    ALayerManager* manager = document->GetLayerManager();
    auto* domain = dynamic_cast<AContourLayer*>(manager->FindLayerByName("Domain Outline"));
    ASSERT_NE(domain, nullptr);
    layer->GetLayerInfo().SetDomainLayer(domain);
    AGraphicContourFamily& family = domain->EnsureContourFamily();
    // The wand needs an outline to work from. The first point is repeated at the end to close the
    // polygon.
    family.AddLayerContour(domain, family.NewContour(APolygon{{1, 1}, {30, 1}, {30, 25}, {1, 25}, {1, 1}}), true);

    auto* create = ToolNamed<AGridCreateTool>(AGridCreateTool::kName);
    auto* add = ToolNamed<AAddLineTool>(AAddLineTool::kName);
    auto* erase = ToolNamed<ADeleteLineTool>(ADeleteLineTool::kName);
    auto* wand = ToolNamed<AMagicWandTool>(AMagicWandTool::kName);
    ASSERT_TRUE(create && add && erase && wand);
    // Without a grid only the tools that make one are usable; the line tools need lines to work
    // on.
    EXPECT_EQ(create->IsUsable(), 1);
    EXPECT_EQ(add->IsUsable(), 0);
    EXPECT_EQ(erase->IsUsable(), 0);
    EXPECT_EQ(wand->IsUsable(), 1);
    AGraphicGrid* grid = Give({0, 10, 20}, {0, 10, 20});
    EXPECT_EQ(create->IsUsable(), 0);
    EXPECT_EQ(add->IsUsable(), 1);
    EXPECT_EQ(erase->IsUsable(), 1);
    EXPECT_EQ(wand->IsUsable(), 1);
    // Marking is what locks the grid. It is done directly on the grid here; the next test goes
    // through the menu command.
    grid->MarkWithFeedback(layer, 0);
    EXPECT_EQ(add->IsUsable(), 0);
    EXPECT_EQ(erase->IsUsable(), 0);
    EXPECT_EQ(wand->IsUsable(), 0);
    grid->UnmarkWithFeedback(layer, 0);
    EXPECT_EQ(add->IsUsable(), 1);
    EXPECT_EQ(erase->IsUsable(), 1);
    EXPECT_EQ(wand->IsUsable(), 1);
}

// Locking from the menu dims the line tools in the palette at once, and a
// line tool in use gives way to the default tool: a locked grid takes no
// new line.  Unlocking gives the buttons back.
TEST_F(GridLineToolsTest, LockingFromTheMenuDimsTheLineButtonsAndDropsTheLineTool) {
    Give({0, 10, 20}, {0, 10, 20});
    // Called for its side effect too: it makes the layer current and binds the palette, without
    // which the buttons would not follow the grid.
    ASSERT_NE(ToolNamed<AAddLineTool>(AAddLineTool::kName), nullptr);
    const auto enabled = [&](const char* id) {
        AToolButton* button = Tools()->FindToolButton(id);
        // A button that is not there counts as disabled, so both are first required to be enabled;
        // otherwise the checks after locking could pass without any button.
        return button != nullptr && WGT_IsEnabled(button->GetKitWidget());
    };
    Tools()->SelectTool(AAddLineTool::kName);
    ASSERT_EQ(Tools()->GetCurrentTool(), AAddLineTool::kName);
    ASSERT_TRUE(enabled("LineCreateButton"));
    ASSERT_TRUE(enabled("DeleteButton"));
    layer->DoMenuCommand(cmd::kLockGrid);
    ASSERT_NE(layer->GetGraphicGrid()->IsMarked(), 0);
    EXPECT_FALSE(enabled("LineCreateButton"));
    EXPECT_FALSE(enabled("DeleteButton"));
    EXPECT_EQ(Tools()->GetCurrentTool(), Tools()->GetDefaultTool());
    // The same command unlocks a locked grid, so no second command is needed.
    layer->DoMenuCommand(cmd::kLockGrid);
    ASSERT_EQ(layer->GetGraphicGrid()->IsMarked(), 0);
    EXPECT_TRUE(enabled("LineCreateButton"));
    EXPECT_TRUE(enabled("DeleteButton"));
}

TEST_F(GridLineToolsTest, TheDeleteCursorIsActiveOnALineInactiveElsewhereOnTheGridAndDimmedOutside) {
    // Without any grid the cursor is the same as outside one.
    EXPECT_STREQ(layer->DeleteLineCursorName(Pixel(5, 5)), gridres::kDeleteDimmedCursor);
    AGraphicGrid* grid = Give({0, 10, 20}, {0, 10, 20}, {2, 2});
    // Lines are hit on a selected grid.
    grid->Select(nullptr);
    // The grid's origin is {2, 2}, so its lines at 10 appear at 12 on the drawing.
    const struct {
        ALocalPoint at;
        const char* cursor;
    } cases[] = {
        {Pixel(12, 7), gridres::kDeleteActiveCursor},   // column line 10
        {Pixel(7, 12), gridres::kDeleteActiveCursor},   // row line 10
        {Pixel(7, 7), gridres::kDeleteInactiveCursor},  // inside a block
        {Pixel(40, 30), gridres::kDeleteDimmedCursor},  // away from the grid
    };
    for (const auto& c : cases) EXPECT_STREQ(layer->DeleteLineCursorName(c.at), c.cursor);
    grid->MarkWithFeedback(layer, 0);
    // Once the grid is locked, the place no longer matters: even the points on a line get the
    // dimmed cursor.
    for (const auto& c : cases) EXPECT_STREQ(layer->DeleteLineCursorName(c.at), gridres::kDeleteDimmedCursor);
}

TEST_F(GridLineToolsTest, TheWandGeneratesTheGridOfTheClickedOutlineAndBeepsAwayFromIt) {
    auto* domain = dynamic_cast<AContourLayer*>(document->GetLayerManager()->FindLayerByName("Domain Outline"));
    ASSERT_NE(domain, nullptr);
    layer->GetLayerInfo().SetDomainLayer(domain);
    AGraphicContourFamily& family = domain->EnsureContourFamily();
    AGraphicContour* outline = family.NewContour(APolygon{{1, 1}, {20, 1}, {20, 15}, {1, 15}, {1, 1}});
    family.AddLayerContour(domain, outline, true);
    auto* wand = ToolNamed<AMagicWandTool>(AMagicWandTool::kName);
    ASSERT_NE(wand, nullptr);
    Tools()->SelectTool(AMagicWandTool::kName);
    // The whole inside of the outline counts as a hit, not just its line: {10, 8} is well away
    // from each edge.
    EXPECT_EQ(wand->FindDomainContour(Pixel(10, 8)), outline);
    EXPECT_EQ(wand->FindDomainContour(Pixel(40, 30)), nullptr);
    const int beeps = kit::testing::Beeps();
    EXPECT_EQ(wand->Click(Pixel(40, 30)), 0);
    EXPECT_EQ(kit::testing::Beeps(), beeps + 1);
    EXPECT_TRUE(Posted().empty());
    EXPECT_EQ(wand->Click(Pixel(10, 8)), 1);
    // The command is checked for its class and domain layer but not performed, so no grid is
    // generated here.
    std::unique_ptr<AAGGCommand> command = TakePosted<AAGGCommand>();
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->GetDomainLayer(), domain);
    // One click, then the default tool again.
    EXPECT_EQ(Tools()->GetCurrentTool(), Tools()->GetDefaultTool());
}

TEST_F(GridLineToolsTest, InAMeshLayerWithoutADomainLayerTheWandIsDisabledAndOnlyBeeps) {
    ALayer* mesh = document->GetLayerManager()->FindLayerByName("TriMesh");
    ASSERT_NE(mesh, nullptr);
    // Cleared explicitly, so the test does not depend on what a new project assigns.
    mesh->GetLayerInfo().SetDomainLayer(nullptr);
    document->GetLayerManager()->SetCurrentLayer(mesh);
    // Bound by hand because ToolNamed ties the tools to the grid layer.
    Tools()->SetEnabledTools("Mesh", mesh);
    auto* wand = dynamic_cast<AMagicWandTool*>(Tools()->FindTool(AMagicWandTool::kName));
    ASSERT_NE(wand, nullptr);
    EXPECT_EQ(wand->IsUsable(), 0);
    const int beeps = kit::testing::Beeps();
    // Click is called directly, past the disabled button, and must still refuse by itself.
    EXPECT_EQ(wand->Click(Pixel(5, 5)), 0);
    EXPECT_EQ(kit::testing::Beeps(), beeps + 1);
    EXPECT_TRUE(Posted().empty());
}

// The add-line tool's palette button: a click chooses the tool and frames
// the button with the thick kit pen 15 for row lines (value 2) or the thin
// pen 14 for column lines (value 0).
TEST_F(GridLineToolsTest, TheAddLineButtonsFrameShowsRowsOrColumns) {
    Give({0, 10, 20}, {0, 10, 20});
    document->GetLayerManager()->SetCurrentLayer(layer);
    auto* button = dynamic_cast<AAddLineIButton*>(Tools()->FindToolButton("LineCreateButton"));
    ASSERT_NE(button, nullptr) << "the palette's add-line button";
    // Rows come twice, so the change from columns back to rows is tried as well.
    for (const auto& [value, pen] : {std::pair{2, 15}, std::pair{0, 14}, std::pair{2, 15}}) {
        SCOPED_TRACE(value);
        // Going back to the arrow takes the frame off the button; the check below then proves that
        // the click puts it on.
        Tools()->SelectTool(kArrowToolName);
        EXPECT_NE(WGT_GetPen(button->GetKitWidget()), APen::APenById(pen).Get());
        // The value is set before the click because the frame's pen is chosen from it.
        button->SetValue(value);
        // What a press on the button ends in, after the kit followed it.
        button->Click(kit::kNfyPress);
        EXPECT_EQ(Tools()->GetCurrentTool(), AAddLineTool::kName);
        EXPECT_EQ(button->IsSelected(), 1);
        EXPECT_EQ(WGT_GetPen(button->GetKitWidget()), APen::APenById(pen).Get());
    }
}

TEST_F(GridLineToolsTest, TheFourToolsAreRegisteredWithTheirButtonsAndLayerKinds) {
    // Names are spelled out instead of taken from the classes' constants, so a changed constant
    // shows up here. The kinds are compared as a list, so their order counts too.
    const struct {
        const char* tool;
        const char* button;
        int sticky;
        std::vector<std::string> kinds;
    } tools[] = {{"AddLineTool", "LineCreateButton", 1, {"Grid"}},
                 {"DeleteLineTool", "DeleteButton", 1, {"Grid"}},
                 {"GridCreateTool", "GridCreateButton", 0, {"Grid"}},
                 {"MagicWandTool", "MagicWandButton", 0, {"Mesh", "Grid", "QuadMesh"}}};
    for (const auto& t : tools) {
        const ACursorToolRecord* record = FindCursorToolRecord(t.tool);
        ASSERT_NE(record, nullptr) << t.tool;
        EXPECT_EQ(record->button.id, t.button);
        // 1 means the tool stays chosen after use, as the add and delete tools do above; 0 means
        // the default tool returns, as after the wand's click.
        EXPECT_EQ(record->sticky, t.sticky);
        EXPECT_EQ(record->layerTypes, t.kinds);
        EXPECT_NE(Tools()->FindToolButton(t.button), nullptr) << t.button;
    }
    // Every cursor the tools set is in the resource file.
    const std::pair<const char*, const char*> cursors[] = {
        {gridres::kModule, gridres::kCreateHLineCursor},   {gridres::kModule, gridres::kCreateVLineCursor},
        {gridres::kModule, gridres::kCreationCursor},      {gridres::kModule, gridres::kDeleteActiveCursor},
        {gridres::kModule, gridres::kDeleteInactiveCursor}, {gridres::kModule, gridres::kDeleteDimmedCursor},
        {AMagicWandTool::kModule, AMagicWandTool::kActiveCursor},
        {AMagicWandTool::kModule, AMagicWandTool::kInactiveCursor}};
    for (const auto& [module, name] : cursors) EXPECT_NE(ACursor(module, name).Get(), nullptr) << name;
    // Loading alone would not notice two names ending in the same cursor, so these two, which tell
    // a hit from a miss, are also compared with each other.
    EXPECT_NE(ACursor(gridres::kModule, gridres::kDeleteActiveCursor).Get(),
              ACursor(gridres::kModule, gridres::kDeleteInactiveCursor).Get());
}

}  // namespace
