// The grid layer of a new project: hit codes and cursors, rubber-band
// selection, the line position, angle and deactivation commands with undo,
// numbering, the information line, properties, menus, the project file,
// the interrupted colour pass and headless snapshots.
#include "grid/AGridLayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "document/layers/ALayerManager.h"
#include "document/layers/AParameterInfo.h"
#include "document/layers/AScaleManager.h"
#include "expression/AExpression.h"
#include "expression/ExpressionValues.h"
#include "framework/AOIWidget.h"
#include "framework/ProgramEntry.h"
#include "grid/ADeactivateCellsCommand.h"
#include "grid/AGraphicGrid.h"
#include "grid/AGridAngleCommand.h"
#include "grid/ALineDragInformation.h"
#include "grid/ALinePosDialog.h"
#include "document/project/ADataValuesWindowInformationRecord.h"
#include "grid/ASetLinePosCommand.h"
#include "grid/Commands.h"
#include "kit/core/keys.h"
#include "kit/testing/testing.h"
#include "tests/document/NewProjectFixture.h"
#include "tests/export/EditorTestSupport.h"
#include "tests/document/OldLayerStream.h"
#include "tests/infolayers/OldValuesWindowState.h"
#include "tests/document/ProjectTestSupport.h"
#include "tests/grid/GridProjectFixture.h"
#include "tests/grid/GridTestSupport.h"

namespace {

// Puts small grids with hand-picked lines on a project's grid layer and checks what the grid, the
// layer and their commands answer. Give lays out the lines, Pixel turns world coordinates into
// screen points and Frame supplies the grid's screen rectangle, so expected hits follow the
// current zoom instead of fixed pixels. Commands run directly through DoIt, UndoIt and RedoIt, or
// are collected from the posted queue, which is emptied first. Dialogs are answered by callbacks,
// an overridden RunDialog, scripted clicks or queued keys, and these answers must be in place
// before the call that opens the dialog.
constexpr double kPi = std::numbers::pi;

class GridLayerTest : public gridtest::GridProjectTest {};

// --- Hit codes and cursors ---

TEST_F(GridLayerTest, HitCodesOfAnUnrotatedSelectedGrid) {
    // The row lines are uneven on purpose. Half the height is y = 10, which lies 3 units from the
    // line at 7, so the edge cases at mid-height cannot hit a row line by accident.
    AGraphicGrid* grid = Give({0, 10, 20, 30}, {0, 7, 20});
    grid->Select(nullptr);
    const ALocalRect f = Frame();
    const std::int32_t middle = f.y + f.height / 2;
    const ALocalPoint line2 = Pixel(20.0, 5.0);
    const struct {
        const char* name;
        ALocalPoint point;
        bool marked;
        std::int32_t code;
    } cases[] = {
        {"3 px inside the left edge", {f.x + 3, middle}, false, 4099},
        {"3 px inside, marked", {f.x + 3, middle}, true, 0},
        {"6 px inside", {f.x + 6, middle}, false, 8194},
        {"6 px inside, marked", {f.x + 6, middle}, true, 8194},
        {"on column line 2", line2, false, 8197},
        {"on column line 2, marked", line2, true, 8194},
        {"on row line 1", Pixel(15.0, 7.0), false, 8196},
        {"top-left handle", {f.x - 2, f.y - 2}, false, 4360},
        {"bottom-right handle", {f.x + f.width + 2, f.y + f.height + 2}, false, 4104 + 512},
        {"outside", {f.x - 20, middle}, false, 0},
        {"lever", {f.x + 1, f.y + 1}, false, 4098},
        {"lever, marked", {f.x + 1, f.y + 1}, true, 8193},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The mark is set or cleared for each case, so no case depends on the state left by the
        // one before it.
        if (c.marked) {
            grid->MarkWithFeedback(nullptr, 0);
        } else {
            grid->UnmarkWithFeedback(nullptr, 0);
        }
        EXPECT_EQ(grid->HitTest(layer, c.point), c.code);
    }
}

TEST_F(GridLayerTest, TheLineUnderAPointIsTheOneAScanOfEveryLineFinds) {
    // Uneven lines, some closer than a pixel.
    AGraphicGrid* grid = Give({0, 0.3, 0.31, 1, 2.5, 2.52, 2.9, 4, 7, 7.01, 9}, {0, 0.02, 3, 3.01, 6}, {1.5, 0.5});
    grid->Select(nullptr);
    double tx = 0.0;
    double ty = 0.0;
    // The tolerance comes back in world units through the two references, so the scan below can
    // compare it directly with line positions.
    grid->HalfPixelTolerance(layer, tx, ty);
    const ALocalRect f = Frame();
    // The 6 pixel margin keeps the points out of the edge band, which has codes of its own. Every
    // pixel is tried across but only every third one down, as the closely spaced lines are mostly
    // columns.
    for (std::int32_t y = f.y + 6; y < f.y + f.height - 6; y += 3) {
        for (std::int32_t x = f.x + 6; x < f.x + f.width - 6; ++x) {
            // The lever has its own hit code, which the plain scan below does not model.
            if (grid->HitsLever(layer, {x, y})) continue;
            ARealPoint real;
            layer->ScreenToReal({x, y}, real);
            // The point keeps the grid's origin after this conversion, which is why 1.5 and 0.5
            // are added to the line positions in the comparisons.
            const ARealPoint at = grid->WorldToGrid(real);
            std::int32_t expected = AGraphicGrid::kHitInside;
            std::int32_t lastColumn = 0;
            // Outer lines are left out: with 11 column lines, i runs from 9 down to 1. Going
            // downwards makes lastColumn the highest index within the tolerance, for instance 2
            // rather than 1 when the lines at 0.3 and 0.31 are both in reach.
            for (std::int32_t i = grid->CountColumnLines() - 2; i >= 1; --i) {
                if (std::fabs(1.5 + grid->GetColumnLine(i) - at.x) < tx) expected = AGraphicGrid::kHitColumnLine;
                if (lastColumn == 0 && std::fabs(1.5 + grid->GetColumnLine(i) - at.x) < tx) lastColumn = i;
            }
            // Columns win over rows: row lines count only where no column line was close enough.
            if (expected == AGraphicGrid::kHitInside) {
                for (std::int32_t i = 1; i + 1 < grid->CountRowLines(); ++i) {
                    if (std::fabs(0.5 + grid->GetRowLine(i) - at.y) < ty) expected = AGraphicGrid::kHitRowLine;
                }
            }
            ASSERT_EQ(grid->HitTest(layer, {x, y}), expected) << x << "," << y;
            // Starting from -1 exposes a search that leaves the index untouched, since the
            // expected value is 0 when no line is near and at least 1 otherwise.
            std::int32_t index = -1;
            std::int32_t screen = 0;
            double position = 0.0;
            grid->FindLineNear(layer, {x, y}, AGraphicGrid::kColumnAxis, index, screen, position);
            ASSERT_EQ(index, lastColumn) << x << "," << y;
        }
    }
}

// The second point lies 6 pixels inside the left edge, where a selected, unrotated grid answers
// 8194. Without the selection it answers 0, while the lever still gives 4098, so an unselected
// grid can be picked up there.
TEST_F(GridLayerTest, AGridNotSelectedAnswersOnlyItsLever) {
    AGraphicGrid* grid = Give({0, 10, 20, 30}, {0, 10, 20});
    const ALocalRect f = Frame();
    EXPECT_EQ(grid->HitTest(layer, {f.x + 1, f.y + 1}), 4098);
    EXPECT_EQ(grid->HitTest(layer, {f.x + 6, f.y + f.height / 2}), 0);
}

TEST_F(GridLayerTest, TheLineCursorsFollowTheAngle) {
    AGraphicGrid* grid = Give({0, 10, 20}, {0, 10, 20});
    // The angles sit on both sides of the switch: 44 degrees keeps the plain cursors, 45 already
    // swaps them and 135 swaps them back. 270 behaves like 90, because half a turn leaves the
    // direction of a line unchanged.
    const struct {
        double degrees;
        const char* row;
        const char* column;
    } cases[] = {{0, "crMoveHLineCursor", "crMoveVLineCursor"},
                 {44, "crMoveHLineCursor", "crMoveVLineCursor"},
                 {45, "crMoveVLineCursor", "crMoveHLineCursor"},
                 {90, "crMoveVLineCursor", "crMoveHLineCursor"},
                 {135, "crMoveHLineCursor", "crMoveVLineCursor"},
                 {270, "crMoveVLineCursor", "crMoveHLineCursor"}};
    for (const auto& c : cases) {
        grid->SetAngle(c.degrees * kPi / 180.0);
        EXPECT_EQ(grid->CursorForHit(AGraphicGrid::kHitRowLine).name, c.row) << c.degrees;
        EXPECT_EQ(grid->CursorForHit(AGraphicGrid::kHitColumnLine).name, c.column) << c.degrees;
        EXPECT_EQ(grid->CursorForHit(AGraphicGrid::kHitColumnLine).module, "FDGrid");
    }
    EXPECT_EQ(grid->CursorForHit(AGraphicGrid::kHitLever).name, "crOpenLeverHandCursor");
    EXPECT_EQ(grid->CursorForHit(AGraphicGrid::kHitInside).name, "crNormalCursor");
}

// --- Selection ---

TEST_F(GridLayerTest, ARubberBandSelectsOnlyTheBlocksWhollyInside) {
    for (const std::int32_t centred : {0, 1}) {
        SCOPED_TRACE(centred);
        AGraphicGrid* grid = Give({0, 10, 20, 30}, {0, 10, 20}, {}, centred);
        // From left of the grid to the middle of the third column (edge
        // lines) or of the block around line 2 (block-centred), all rows.
        const ALocalPoint a = Pixel(-1.0, 21.0);
        // With edge lines the columns are 0-10, 10-20 and 20-30, so a band ending at 25 cuts the
        // third. Block-centred columns are 0-5, 5-15, 15-25 and 25-30, so a band ending at 20 also
        // holds just the first two.
        const ALocalPoint b = Pixel(centred != 0 ? 20.0 : 25.0, -1.0);
        grid->SelectInRect(layer, {a.x, a.y, b.x - a.x, b.y - a.y}, nullptr);
        const std::int32_t wholeColumns = centred != 0 ? 2 : 2;
        for (std::int32_t c = 1; c <= grid->NumColumns(); ++c) {
            for (std::int32_t r = 1; r <= grid->NumRows(); ++r) {
                EXPECT_EQ(grid->IsBlockSelected({c, r}), c <= wholeColumns ? 1 : 0) << c << "," << r;
            }
        }
        // The total guards against blocks counted twice: 2 columns by 2 rows give 4 with edge
        // lines, and 2 by 3 give 6 when block-centred, because three lines then make three rows.
        EXPECT_EQ(grid->CountSelected(), wholeColumns * grid->NumRows());
    }
}

TEST_F(GridLayerTest, ABlockRangeOfABlockCentredGridEndsAtTheMidpoints) {
    AGraphicGrid* grid = Give({0, 10, 20}, {0, 10}, {}, 1);
    std::int32_t r0 = 0, r1 = 0, c0 = 0, c1 = 0;
    // Columns 0-5, 5-15, 15-20: a rectangle over 4 … 16 holds column 2 only.
    const ALocalPoint a = Pixel(4.0, 11.0);
    const ALocalPoint b = Pixel(16.0, -1.0);
    grid->BlockRangeInScreenRect(layer, {a.x, a.y, b.x - a.x, b.y - a.y}, r0, r1, c0, c1);
    EXPECT_EQ(c0, 2);
    EXPECT_EQ(c1, 2);
    EXPECT_EQ(r0, 1);
    EXPECT_EQ(r1, 2);
}

// --- Commands ---

TEST_F(GridLayerTest, ALinePositionIsTypedBetweenItsNeighboursWithUndo) {
    AGraphicGrid* grid = Give({0, 10, 20}, {0, 10, 20}, {50, 100});
    const bool shown = grid->WithLinePosDialog(AGraphicGrid::kRowAxis, 1, [](ALinePosDialog& dialog) {
        std::string text;
        dialog.GetAreaText("Limits", text);
        EXPECT_EQ(text, "100..120");
        dialog.GetFieldText("Pos", text);
        EXPECT_EQ(text, "110");
        // The limits themselves are refused, as a line there would coincide with its neighbour.
        // Infinity and NaN are rejected as no number at all, before the range comes into question.
        const struct {
            const char* typed;
            int valid;
            const char* alert;
        } cases[] = {{"120", 0, "Please specify a position within the valid range: 100..120"},
                     {"100", 0, "Please specify a position within the valid range: 100..120"},
                     {"inf", 0, "Please enter a valid number"},
                     {"nan", 0, "Please enter a valid number"},
                     {"abc", 0, "Please enter a valid number"},
                     {"119.5", 1, nullptr}};
        for (const auto& c : cases) {
            // Alerts pile up over the whole test, so each entry is compared with the count just
            // before it. An accepted entry must add none.
            const std::size_t before = kit::testing::Alerts().size();
            dialog.SetFieldText("Pos", c.typed);
            EXPECT_EQ(dialog.ValidateValues(), c.valid) << c.typed;
            if (c.alert != nullptr) {
                ASSERT_EQ(kit::testing::Alerts().size(), before + 1) << c.typed;
                EXPECT_EQ(kit::testing::Alerts().back().text, c.alert);
            } else {
                EXPECT_EQ(kit::testing::Alerts().size(), before);
            }
        }
    });
    // Without this check the expectations inside the callback would pass unnoticed if the dialog
    // never opened.
    EXPECT_TRUE(shown);
    // An outer line has no position dialog.
    EXPECT_FALSE(grid->WithLinePosDialog(AGraphicGrid::kRowAxis, 2,
                                         [](ALinePosDialog&) { ADD_FAILURE() << "opened for an outer line"; }));
    // The command takes the world position too: 119.5 less the origin 100 is stored as 19.5.
    ASetLinePosCommand command(layer, AGraphicGrid::kRowAxis, 1, 119.5);
    std::string name;
    command.GetName(name, true);
    EXPECT_EQ(name, "Set Line Pos");
    EXPECT_TRUE(command.CanUndo());
    EXPECT_TRUE(command.CausesChange());
    command.DoIt();
    EXPECT_DOUBLE_EQ(grid->GetRowLine(1), 19.5);
    command.UndoIt();
    EXPECT_DOUBLE_EQ(grid->GetRowLine(1), 10.0);
    command.RedoIt();
    EXPECT_DOUBLE_EQ(grid->GetRowLine(1), 19.5);
}

// Stands in for the user at the angle dialog. RunDialog notes the text the field opens with, then
// enters the given strings one by one until one validates and returns 1 for a confirmed dialog. If
// the list runs out it returns 0, which the command treats as cancelled, so an empty list plays an
// immediate cancel.
class PlayedAngle : public AGridAngleCommand {
public:
    PlayedAngle(AGridLayer* layer, std::vector<std::string> typed) : AGridAngleCommand(layer), typed_(std::move(typed)) {}
    std::vector<std::string> shown;

protected:
    int RunDialog(ADialogBox& dialog) override {
        std::string text;
        dialog.GetFieldText("Angle", text);
        shown.push_back(text);
        for (const std::string& t : typed_) {
            dialog.SetFieldText("Angle", t);
            if (dialog.ValidateValues() != 0) return 1;
        }
        return 0;
    }

private:
    std::vector<std::string> typed_;
};

TEST_F(GridLayerTest, TheAngleIsTypedInDegreesAndRefusesWhatIsNoNumber) {
    AGraphicGrid* grid = Give({0, 10, 20}, {0, 10, 20});
    // The first three entries are refused and the dialog stays in use; the fourth is accepted and
    // ends it. The angle is normalised to a full turn: -90 degrees becomes 270, or 3π/2 in
    // radians.
    PlayedAngle command(layer, {"nan", "inf", "x", "-90"});
    command.DoIt();
    // Exactly three alerts also shows that the negative angle was taken without complaint.
    ASSERT_EQ(kit::testing::Alerts().size(), 3u);
    EXPECT_EQ(kit::testing::Alerts()[0].text, "Please enter a valid number");
    EXPECT_DOUBLE_EQ(grid->GetAngle(), 3.0 * kPi / 2.0);
    command.UndoIt();
    EXPECT_DOUBLE_EQ(grid->GetAngle(), 0.0);
    command.RedoIt();
    EXPECT_DOUBLE_EQ(grid->GetAngle(), 3.0 * kPi / 2.0);
    std::string name;
    command.GetName(name, true);
    EXPECT_EQ(name, "Set Grid Angle");
    // Cancelled: nothing changes.
    PlayedAngle cancelled(layer, {});
    cancelled.DoIt();
    EXPECT_DOUBLE_EQ(grid->GetAngle(), 3.0 * kPi / 2.0);
    // The field opens with the current angle in degrees, so the earlier -90 is now shown as 270.
    EXPECT_EQ(cancelled.shown.at(0), "270");
}

// By the keyboard alone: Tab reaches the angle field and selects its text,
// the digits typed replace it and Return confirms.  Shift+Tab from the only
// field comes round to it again.
TEST_F(GridLayerTest, TheAngleDialogIsFilledByTheKeyboardAlone) {
    AGraphicGrid* grid = Give({0, 10, 20}, {0, 10, 20});
    const struct {
        const char* name;
        int mods;
    } cases[] = {{"Tab", 0}, {"Shift+Tab", kit::kModShift}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Going back to zero keeps the second round from passing on the 30 degrees left by the
        // first.
        grid->SetAngle(0.0);
        editortest::Steps user;
        // The step runs while DoIt is waiting inside the dialog. Only then is the dialog window
        // open, so it has to be looked up here and not before the command starts.
        user.steps = {[&] {
            kit::Window* dialog = WIN_FindOpen("dGridAngleDBox");
            ASSERT_NE(dialog, nullptr);
            kit::testing::Key(dialog, kit::kKeyTab, 0, c.mods);
            kit::testing::Type(dialog, "30");
            kit::testing::Key(dialog, kit::kKeyReturn);
        }};
        kit::SetInputSupplier(&user);
        AGridAngleCommand command(layer);
        command.DoIt();
        // The supplier points to the local variable user, so it must be taken out before that
        // variable goes out of scope at the end of the round.
        kit::SetInputSupplier(nullptr);
        // Confirms that the step really ran; its own assertions cannot fail if it is never called.
        EXPECT_TRUE(user.AllTaken());
        EXPECT_NEAR(grid->GetAngle(), kPi / 6.0, 1e-12);
    }
}

TEST_F(GridLayerTest, DeactivateTogglesTheSelectedBlocksWithUndo) {
    AGraphicGrid* grid = Give({0, 10, 20, 30}, {0, 10, 20});
    const std::vector<ABlockKey> chosen = {{1, 1}, {2, 1}, {3, 2}, {1, 2}};
    // One of the four chosen blocks starts inactive, so the test can tell a toggle from a plain
    // switch-off: DoIt turns three blocks off and {1, 2} on, and undo restores this mixed state.
    grid->DeactivateBlock({1, 2});
    for (const ABlockKey key : chosen) grid->SelectBlock(key);
    ADeactivateCellsCommand command(layer);
    EXPECT_TRUE(command.CanUndo());
    command.DoIt();
    EXPECT_EQ(command.GetToggled().size(), 4u);
    for (const ABlockKey key : chosen) EXPECT_EQ(grid->IsBlockActive(key), key == ABlockKey(1, 2) ? 1 : 0);
    // Block {2, 2} was never selected and must stay as it was.
    EXPECT_EQ(grid->IsBlockActive({2, 2}), 1);
    command.UndoIt();
    for (const ABlockKey key : chosen) EXPECT_EQ(grid->IsBlockActive(key), key == ABlockKey(1, 2) ? 0 : 1);
    command.RedoIt();
    EXPECT_EQ(grid->IsBlockActive({1, 1}), 0);
    std::string name;
    command.GetName(name, true);
    EXPECT_EQ(name, "Deactivate");
}

TEST_F(GridLayerTest, TheKeyDPostsADeactivation) {
    // The key is tried before a grid exists: the layer then leaves it unhandled and returns 0. The
    // second try, with a grid and a capital D, returns 1.
    EXPECT_EQ(layer->HandleKey(0, 'd'), 0);
    Give({0, 10}, {0, 10});
    // Clears the queue so that the count below covers only what the key posts.
    DropPosted();
    EXPECT_EQ(layer->HandleKey(0, 'D'), 1);
    std::vector<ACommand*> posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_NE(dynamic_cast<ADeactivateCellsCommand*>(posted[0]), nullptr);
    // The posted command is never handed on to be executed here, so the test deletes it itself.
    delete posted[0];
}

TEST_F(GridLayerTest, ADraggedLineStaysOnePixelInsideItsNeighboursAndUndoPutsItBack) {
    AGraphicGrid* grid = Give({0, 10, 20, 30}, {0, 10, 20}, {1, 2});
    grid->Select(nullptr);
    const ALocalPoint on = Pixel(21.0, 7.0);
    ASSERT_EQ(grid->HitTest(layer, on), AGraphicGrid::kHitColumnLine);
    // One record serves the move, its undo and its redo, so it has to outlive them all; the cast
    // pointer below only looks into it.
    std::unique_ptr<ADragSelectInfo> record(grid->NewDragInfo(layer, PartOfObject(grid), AGraphicGrid::kHitColumnLine, on));
    auto* line = dynamic_cast<ALineDragInformation*>(record.get());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetIndex(), 2);
    EXPECT_EQ(line->GetLowerLimit(), Pixel(11.0, 0.0).x + 1);
    EXPECT_EQ(line->GetUpperLimit(), Pixel(31.0, 0.0).x - 1);
    // Onto the right neighbour's pixel: refused, with a beep.
    const int beeps = kit::testing::Beeps();
    // The offset is counted from the pressed pixel. It takes the line onto the neighbour's own
    // pixel, one beyond the upper limit.
    const ALocalPoint onNeighbour{Pixel(31.0, 0.0).x - on.x, 0};
    EXPECT_EQ(grid->AcceptMove(layer, record.get(), onNeighbour), 0);
    EXPECT_EQ(kit::testing::Beeps(), beeps + 1);
    // Two pixels short of the neighbour is one pixel inside the limit. The y offset of 5 must have
    // no effect, as a column line moves only across.
    const ALocalPoint inside{onNeighbour.x - 2, 5};
    ASSERT_EQ(grid->AcceptMove(layer, record.get(), inside), 1);
    grid->MoveBy(layer, record.get(), inside, {}, 0);
    ARealPoint dropped;
    layer->ScreenToReal({on.x + inside.x, 0}, dropped);
    // The pixel where the line is dropped converts to a world position, and taking off the
    // origin's x of 1 gives the stored one.
    EXPECT_DOUBLE_EQ(grid->GetColumnLine(2), dropped.x - 1.0);
    // A bound independent of the conversion above: the line must land just short of its neighbour
    // at 30.
    EXPECT_GT(grid->GetColumnLine(2), 28.0);
    EXPECT_LT(grid->GetColumnLine(2), 30.0);
    // The last argument is 1 for undo, with the offset negated. The exact 20 is expected, although
    // a pixel position need not convert back to a round number.
    grid->MoveBy(layer, record.get(), {-inside.x, -inside.y}, {}, 1);
    EXPECT_DOUBLE_EQ(grid->GetColumnLine(2), 20.0);
    grid->MoveBy(layer, record.get(), inside, {}, 0);
    EXPECT_DOUBLE_EQ(grid->GetColumnLine(2), dropped.x - 1.0);
    // Only lines make drag records.
    EXPECT_EQ(grid->NewDragInfo(layer, PartOfObject(grid), AGraphicGrid::kHitInside, on), nullptr);
}

TEST_F(GridLayerTest, ADoubleClickOnARowLineOpensItsPositionDialog) {
    AGraphicGrid* grid = Give({0, 10, 20}, {0, 10, 20}, {0, 0});
    grid->Select(nullptr);
    // The script has to be ready first, because the double click opens the dialog and needs the Ok
    // click to get out of it.
    kit::testing::PlayScriptText("click dLinePosDialogBox/Ok*TButton\n", "ok.script");
    DropPosted();
    grid->DoubleClickPart(layer, PartOfObject(grid), AGraphicGrid::kHitInside, Pixel(5.0, 10.0));
    std::vector<ACommand*> posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    auto* command = dynamic_cast<ASetLinePosCommand*>(posted[0]);
    ASSERT_NE(command, nullptr);
    command->DoIt();
    // Ok was pressed on the unchanged text, so running the command leaves the line at 10.
    EXPECT_DOUBLE_EQ(grid->GetRowLine(1), 10.0);
    delete command;
}

// --- The layer ---

TEST_F(GridLayerTest, ReversedNumberingIsItsOwnInverse) {
    Give({0, 1, 2, 3, 4, 5}, {0, 1, 2});
    layer->SetReverseX(1);
    // Five columns mirror as 6 - c: 1 becomes 5, 3 stays 3, and applying the direction again
    // returns the start value. The row must not move while only X is reversed.
    for (std::int16_t c = 1; c <= 5; ++c) {
        std::int16_t column = c;
        std::int16_t row = 1;
        layer->ApplyNumberingDirection(column, row);
        EXPECT_EQ(column, 6 - c);
        EXPECT_EQ(row, 1);
        layer->ApplyNumberingDirection(column, row);
        EXPECT_EQ(column, c);
    }
    layer->SetReverseY(1);
    std::int16_t column = 2;
    std::int16_t row = 1;
    layer->ApplyNumberingDirection(column, row);
    // With two rows, row 1 becomes 2 + 1 - 1 = 2.
    EXPECT_EQ(row, 2);
}

TEST_F(GridLayerTest, TheInformationLineNamesTheBlockInsideTheOuterPixel) {
    Give({0, 10, 20, 30}, {0, 10, 20});
    // The qualified call skips the grid layer's override and yields the part of the text that
    // stands before the row and column.
    const std::string base = layer->ALayer::GetInfoText(Pixel(15.0, 5.0), nullptr);
    EXPECT_EQ(layer->GetInfoText(Pixel(15.0, 5.0), nullptr), base + "Row: 1      Col: 2     ");
    layer->SetReverseX(1);
    // Column 2 of 3 is its own mirror image, so this text stays the same. The next point lies in
    // column 1, which reversed numbering calls 3.
    EXPECT_EQ(layer->GetInfoText(Pixel(15.0, 5.0), nullptr), base + "Row: 1      Col: 2     ");
    EXPECT_EQ(layer->GetInfoText(Pixel(5.0, 15.0), nullptr).substr(base.size()), "Row: 2      Col: 3     ");
    const ALocalRect f = Frame();
    // One point on each border: the first and last pixel column and the first and last pixel row
    // of the frame. None of them may name a block.
    for (const ALocalPoint p : {ALocalPoint{f.x, f.y + 5}, ALocalPoint{f.x + 5, f.y},
                                ALocalPoint{f.x + f.width - 1, f.y + 5}, ALocalPoint{f.x + 5, f.y + f.height - 1}}) {
        const std::string text = layer->GetInfoText(p, nullptr);
        EXPECT_EQ(text.find("Row:"), std::string::npos) << p.x << "," << p.y;
    }
}

TEST_F(GridLayerTest, TheReverseDirectionPropertiesTakeBooleansOnly) {
    Give({0, 10}, {0, 10});
    EXPECT_EQ(layer->SetLayerProperty("gridReverseXDirection", GeneralValue::Boolean(true)), 1);
    EXPECT_EQ(layer->IsReverseX(), 1);
    // The integer is refused with 0 and the flag stays off, even though the name matches
    // regardless of case.
    EXPECT_EQ(layer->SetLayerProperty("GRIDREVERSEYDIRECTION", GeneralValue::Integer(1)), 0);
    EXPECT_EQ(layer->IsReverseY(), 0);
    GeneralValue value;
    EXPECT_EQ(layer->GetLayerProperty("GridReverseXDirection", value), 1);
    EXPECT_EQ(value.IntegerValue(), 1);
    // Reading gives an integer although writing took a boolean, so the two directions use
    // different value types.
    EXPECT_EQ(value.Type(), valuetype::kInteger);
    EXPECT_EQ(layer->SetLayerProperty("GRIDREVERSEXDIRECTION", GeneralValue::Boolean(false)), 1);
    EXPECT_EQ(layer->IsReverseX(), 0);
}

TEST_F(GridLayerTest, LayerImportIsOfferedOnlyWithoutAGrid) {
    layer->UpdateMenuState();
    EXPECT_EQ(layer->CanImport(), 1);
    // A sum of 0 checks the three edit commands together. They stay disabled even when, further
    // down, all blocks are selected.
    EXPECT_EQ(layer->IsCutEnabled() + layer->IsCopyEnabled() + layer->IsPasteEnabled(), 0);
    AGraphicGrid* grid = Give({0, 10, 20}, {0, 10});
    grid->SelectAllBlocks();
    layer->UpdateMenuState();
    EXPECT_EQ(layer->CanImport(), 0);
    EXPECT_EQ(layer->IsCutEnabled() + layer->IsCopyEnabled() + layer->IsPasteEnabled(), 0);
}

TEST_F(GridLayerTest, TheLayerTextsBlockCentredFlagIsTheEdgeLinesFlag) {
    // A new layer answers 1 to both questions. Code that reads IsBlockCentered on the layer
    // therefore gets the edge lines setting.
    EXPECT_EQ(layer->GetEdgeLinesFlag(), 1);
    EXPECT_EQ(layer->IsBlockCentered(), 1);
    layer->SetGridFlags(1, 0, 0);
    EXPECT_EQ(layer->GetEdgeLinesFlag(), 0);
    EXPECT_EQ(layer->IsReverseX(), 1);
}

// --- Colouring ---

TEST_F(GridLayerTest, CtrlCStopsTheColourPassAndSwitchesColoursOff) {
    Give({0, 1, 2, 3, 4, 5, 6}, {0, 1, 2, 3, 4});
    auto* expression = new AExpression(layer, nullptr);
    expression->SetText("X()");
    layer->AddParameter(ALayer::kLayerParameters, "Head", "m", expr::RealHandler(), expression);
    layer->SetColoringParameter("Head");
    document->SetColorPanelOpen(1);
    ASSERT_EQ(layer->IsColoredByParameter(), 1);
    ALayerManager* manager = document->GetLayerManager();
    manager->SetCurrentLayer(layer);
    layer->SetVisible(1);
    document->GetMainWindow()->Show();
    // Pending drawing is finished before the key is queued, so an ordinary repaint cannot use it
    // up. The assertion after this shows that an undisturbed pass leaves the colours on.
    kit::testing::Drain();
    ASSERT_EQ(layer->IsColoredByParameter(), 1);
    // Character 3 is the control code of Ctrl+C. It must already be waiting when DrawContents
    // starts, since the colour pass runs within that one call.
    kit::testing::Key(document->GetMainWindow()->GetKitWindow(), kit::kKeyChar, 3, kit::kModControl);
    layer->DrawContents({-10000, -10000, 20000, 20000});
    EXPECT_EQ(document->ColorDrawingFlag(), 0);
    EXPECT_EQ(layer->IsColoredByParameter(), 0);
}

// --- Project file ---

TEST_F(GridLayerTest, AGridLayerComesBackFromTheProjectFile) {
    AGraphicGrid* grid = Give({0, 10, 20, 30}, {0, 10, 20}, {5, 6});
    grid->DeactivateBlock({2, 1});
    grid->SetAngle(0.5);
    // These settings are given values to be recognised after reading; the grid lines flag is left
    // alone and must come back as 1.
    layer->SetBlockLabelsFlag(1);
    layer->SetBulletsFlag(1);
    layer->SetReverseY(1);
    layer->SetEdgeLinesFlag(0);
    const std::vector<char> bytes = projecttest::SavedBytes(*document);
    auto reopened = std::make_unique<AMeshDocument>();
    // The order is that of opening a project: the document is initialised, then read, then set up,
    // and only after that are its layers looked up.
    reopened->InitDocument(application.get(), nullptr, nullptr);
    {
        AMemoryFile file(bytes);
        AFileStream stream(file, AStream::kReadMode);
        reopened->Read(stream);
    }
    reopened->SetUpNewDocument(0);
    auto* read = dynamic_cast<AGridLayer*>(reopened->GetLayerManager()->FindLayerByName("Grid"));
    ASSERT_NE(read, nullptr);
    ASSERT_NE(read->GetGraphicGrid(), nullptr);
    EXPECT_EQ(read->GetGraphicGrid()->IsBlockActive({2, 1}), 0);
    EXPECT_DOUBLE_EQ(read->GetGraphicGrid()->GetAngle(), 0.5);
    EXPECT_EQ(read->GetBlockLabelsFlag(), 1);
    EXPECT_EQ(read->GetBulletsFlag(), 1);
    EXPECT_EQ(read->IsReverseY(), 1);
    EXPECT_EQ(read->GetEdgeLinesFlag(), 0);
    EXPECT_EQ(read->GetGridLinesFlag(), 1);
    // Saving the reopened project must give identical bytes, which also covers stored fields that
    // have no expectation of their own above.
    EXPECT_EQ(projecttest::SavedBytes(*reopened), bytes);
}

// The body of a grid layer as a file of that version holds it: no grid,
// every flag the other way from its default.
void WriteOldGridLayer(AStream& out, int version, const XSaveable* self) {
    oldlayer::WriteLayerPart(out, version, "grdl", false, self);
    out.WriteBool(true);
    out.WriteBool(true);
    out.WriteBool(true);
    out.WriteBool(false);
    if (version >= 3) out.WriteBool(true);
    if (version >= 44) out.WriteBool(false);
    // Both branches say that there is no grid: from version 77 as a false flag, before that as a
    // null object reference.
    if (version >= 77) {
        out.WriteBool(false);
    } else {
        WriteObjectRef(out, nullptr);
    }
    if (version >= 8) out.WriteBool(false);
    if (version >= 45) {
        out.WriteBool(true);
        out.WriteBool(true);
    }
    oldlayer::WriteValuesWindowState(out, version);
    oldlayer::WriteEnd(out);
}

TEST(GridLayerStreamTest, OlderFilesReadTheFieldsOfTheirVersion) {
    // The test files carry a two-digit version and the layer part of
    // versions up to 66: the gates of versions 3 (bullets) and 8 (edge
    // lines) are met from above only, that of 77 (the has-grid flag) by the
    // project round trips.
    for (const int version : {10, 43, 44, 45, 62, 63, 66}) {
        // The versions lie on both sides of the gates: 43 and 44 for the grid lines, 44 and 45 for
        // the reversed numbering, 62 and 63 for the values window state. At 66 the window's record
        // also has its page.
        SCOPED_TRACE(version);
        XSaveable self;
        MemoryFile file = oldlayer::OldFile(version, [&](AStream& out) { WriteOldGridLayer(out, version, &self); });
        std::int32_t after = 0;
        std::unique_ptr<AGridLayer> read(oldlayer::ReadLayer<AGridLayer>(file, after));
        ASSERT_NE(read, nullptr);
        // The marker written behind the layer comes out right only if the reader took exactly as
        // many bytes as that version holds.
        EXPECT_EQ(after, oldlayer::kAfter);
        EXPECT_EQ(read->GetColourFlag(), 1);
        EXPECT_EQ(read->GetIconsFlag(), 0);
        EXPECT_EQ(read->GetBulletsFlag(), 1);
        // A field the file does not have keeps its default: version 43 leaves the grid lines on,
        // while 44 reads the stored false.
        EXPECT_EQ(read->GetGridLinesFlag(), version >= 44 ? 0 : 1);
        EXPECT_EQ(read->GetEdgeLinesFlag(), version >= 8 ? 0 : 1);
        EXPECT_EQ(read->IsReverseX(), version >= 45 ? 1 : 0);
        EXPECT_EQ(read->ValuesWindowState(0).open, version >= 63 ? 1 : 0);
        EXPECT_EQ(read->ValuesWindowState(0).frame.origin.x, version >= 63 ? 1 : 0);
        ASSERT_NE(read->ValuesWindowState(0).record, nullptr);
        // Version 63 restores the window's state but still gives page 0; the stored page 3 is
        // expected at 66.
        EXPECT_EQ(read->ValuesWindowState(0).record->GetCurrentPage(), version >= 66 ? 3 : 0);
        EXPECT_EQ(read->GetGraphicGrid(), nullptr);
    }
}

// --- Snapshots ---

class GridSnapshotTest : public GridLayerTest {
protected:
    void Build(double degrees) { gridtest::GiveSampleGrid(*layer, degrees * kPi / 180.0); }
};

TEST_F(GridSnapshotTest, AnUnrotatedGridDrawsAsStored) {
    Build(0.0);
    projecttest::ExpectWindowLikeStored(*document, layer, "grid/snapshots/GridUnrotated.png");
}

TEST_F(GridSnapshotTest, AGridTurnedBy30DegreesDrawsAsStored) {
    Build(30.0);
    projecttest::ExpectWindowLikeStored(*document, layer, "grid/snapshots/GridTurned30.png");
}

TEST_F(GridSnapshotTest, ABlockCentredColouredGridDrawsAsStored) {
    AGraphicGrid* grid = Give({0, 2, 4, 6, 8}, {0, 2, 4, 6}, {2.0, 2.0}, 1);
    auto* expression = new AExpression(layer, nullptr);
    expression->SetText("X() + Y()");
    layer->AddParameter(ALayer::kLayerParameters, "Head", "m", expr::RealHandler(), expression);
    layer->SetColoringParameter("Head");
    // A fixed range keeps the colours independent of the automatic one. The grid spans x from 2 to
    // 10 and y from 2 to 8, so X() + Y() lies between 4 and 18 and fits inside it.
    layer->SetColorRange(4.0, 20.0);
    document->SetColorPanelOpen(1);
    layer->SetColourFlag(1);
    layer->SetBulletsFlag(1);
    grid->DeactivateBlock({1, 1});
    // The picture combines an inactive block, two selected ones and the marked grid, so it also
    // covers how these states are drawn over the colours.
    grid->SelectBlock({3, 2});
    grid->SelectBlock({4, 2});
    grid->Select(nullptr);
    grid->MarkWithFeedback(nullptr, 0);
    projecttest::ExpectWindowLikeStored(*document, layer, "grid/snapshots/GridBlockCentredColoured.png");
}

// A block parameter colours the grid as a user picks it from the colour
// button's pop-up: each block in the colour of its own value (every block
// overridden, the formula's 1 nowhere), not of a value shared by all.
TEST_F(GridSnapshotTest, ABlockParameterPickedFromTheColourButtonColoursEachBlock) {
    Give({0, 2, 4, 6, 8}, {0, 2, 4});
    AddParameter("Level", "X()");
    AExpression* head = AddParameter("Head", "1", AParameterInfo::kBlockKind);
    // The first index is the column and the second the row, both less one: block {3, 1} takes
    // heads[2][0], which is 120. All eight values differ, so a value shared between blocks would
    // show in the picture.
    const double heads[4][2] = {{52.0, 256.0}, {80.0, 200.0}, {120.0, 160.0}, {240.0, 60.0}};
    for (std::int32_t c = 1; c <= 4; ++c) {
        for (std::int32_t r = 1; r <= 2; ++r) Override(head, {c, r}, GeneralValue::Real(heads[c - 1][r - 1]));
    }
    document->SetColorPanelOpen(1);
    document->GetLayerManager()->SetCurrentLayer(layer);
    layer->SetVisible(1);
    document->GetMainWindow()->Show();
    kit::testing::Drain();
    AOIWidget* button = document->FindNamedWindow("ColorsMenu*IButton");
    ASSERT_NE(button, nullptr);
    // The choice is arranged before the click, because the click is what opens the pop-up that
    // asks for it.
    kit::testing::ChoosePopUp("Head");
    kit::testing::Click(button->GetKitWidget());
    kit::testing::Drain();
    ASSERT_EQ(kit::testing::PopUps().size(), 1u);
    EXPECT_EQ(kit::testing::PopUps()[0].labels, (std::vector<std::string>{"None", "-", "Level", "Head"}));
    ASSERT_EQ(layer->GetColoringParameterName(), "Head");
    ASSERT_EQ(layer->IsColoredByParameter(), 1);
    double minimum = 0.0;
    double maximum = 0.0;
    layer->GetAutoRange(minimum, maximum);
    // The range spans the smallest and largest override. Had the formula's 1 been used for some
    // block, the minimum would be 1 and not 52.
    EXPECT_EQ(minimum, 52.0);
    EXPECT_EQ(maximum, 256.0);
    layer->SetColorRange(minimum, maximum);
    projecttest::ExpectWindowLikeStored(*document, layer, "grid/snapshots/GridColouredByBlockParameter.png");
}

}  // namespace
