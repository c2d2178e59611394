// The grid layer's menus: which items it shows, enables, checks and labels,
// the commands its items post (lock, angle, deactivation, icons, go to
// block), Find Next, and the grid information dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "document/layers/ALayerManager.h"
#include "document/layers/LayerCommands.h"
#include "document/layers/AScaleManager.h"
#include "document/layers/LayerTypeRegistry.h"
#include "framework/AMenuManager.h"
#include "framework/ADialogBox.h"
#include "framework/Commands.h"
#include "grid/ADeactivateCellsCommand.h"
#include "grid/AGotoCellCommand.h"
#include "grid/AGotoCellDialog.h"
#include "grid/AGraphicGrid.h"
#include "grid/AGridAngleCommand.h"
#include "grid/ASetCellIconCommand.h"
#include "grid/Commands.h"
#include "kit/backend/dsply.h"
#include "kit/objects/win.h"
#include "kit/testing/testing.h"
#include "tests/grid/GridProjectFixture.h"
#include "tests/document/MenuItemRecord.h"

namespace {

// The number a hidden "Generate Grid (Test Hook)" item had.
constexpr std::uint16_t kOldAutoGridTestHook = 626;

// Fixture for menu tests on a project that holds one grid layer. A test changes the grid or the
// layer, calls layer->DoMenuCommand, and then either looks at what was posted through Posted() or
// lets it run with RunQueue(). Item() and CheckedIcons() read the state of the menus after a
// refresh.
class GridMenuTest : public gridtest::GridProjectTest {
protected:
    // The base set-up comes first because it provides the document and the layer used here. The
    // queue is drained and emptied after the window is shown, so a test that counts posted
    // commands or beeps starts from nothing.
    void SetUp() override {
        GridProjectTest::SetUp();
        document->GetLayerManager()->SetCurrentLayer(layer);
        document->GetMainWindow()->Show();
        kit::testing::Drain();
        DropPosted();
        kit::ResetBeepCount();
    }
    // The item's record as the main loop's idle turn leaves it.
    const AMenuItemRecord& Item(std::int32_t number) {
        // The menus are refreshed again on each call, so a test may change the layer between two
        // calls and see the change in the next record.
        return projecttest::RefreshedMenuItem(*application, number);
    }
    // The icon items that are checked.
    std::vector<std::int32_t> CheckedIcons() {
        // One refresh serves the whole loop, because the records are then looked up directly and
        // not through Item().
        application->MenuManager().RefreshMenus();
        std::vector<std::int32_t> checked;
        // The item of icon n has the number kBlockIconBase + n, and kNoBlockIcon is the upper end
        // of the range, so the loop includes it. The result comes out in ascending order.
        for (std::int32_t n = cmd::kBlockIconBase + 1; n <= cmd::kNoBlockIcon; ++n) {
            const AMenuItemRecord* record = application->MenuManager().FindRecord(static_cast<std::uint16_t>(n));
            // Not every number in the range needs a menu item; a number without a record is passed
            // over.
            if (record != nullptr && record->checked != 0) checked.push_back(n);
        }
        return checked;
    }
    // Runs what the menu posted.
    void RunQueue() {
        while (AEvent* event = application->NextEvent()) application->ProcessEvent(event);
    }
    // Undo and Redo call the last command directly and not through the Edit menu. They need a
    // command that has already run, so RunQueue() has to come before them.
    void Undo() { document->GetLastCommand()->UndoIt(); }
    void Redo() { document->GetLastCommand()->RedoIt(); }
    // Three columns and two rows of 10 by 10 at (100, 50).
    AGraphicGrid* GiveThreeByTwo() { return Give({0, 10, 20, 30}, {0, 10, 20}, {100, 50}); }
};

// --- Menu set-up ---

TEST_F(GridMenuTest, TheItemsFollowTheGridItsLockAndItsSelection) {
    // Each row is a state of the layer. The columns locked and select have an effect only where
    // grid is true, because they are applied to the new grid.
    const struct {
        const char* name;
        bool grid;
        bool locked;
        bool select;
        std::int32_t edgeLines;
        std::int32_t reverseX;
        std::int32_t reverseY;
    } cases[] = {
        {"NoGridEdgeLines", false, false, false, 1, 0, 0},
        {"NoGridBlockCentred", false, false, false, 0, 1, 0},
        {"GridUnlocked", true, false, false, 1, 0, 1},
        {"GridLockedWithSelection", true, true, true, 1, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The grid of the row before is taken away first, so each row starts without one and
        // without its lock or selection.
        layer->SetGraphicGrid(nullptr);
        layer->SetEdgeLinesFlag(c.edgeLines);
        layer->SetReverseX(c.reverseX);
        layer->SetReverseY(c.reverseY);
        if (c.grid) {
            AGraphicGrid* grid = GiveThreeByTwo();
            if (c.locked) grid->MarkWithFeedback(layer, 0);
            // One selected block is enough to enable the items that need a selection.
            if (c.select) grid->SelectBlock({2, 1});
        }
        // The records hold 0 or 1, so the expected values are kept as numbers, and 1 - grid is
        // what an item shows that is enabled only without a grid.
        const int grid = c.grid ? 1 : 0;
        const int selection = c.select ? 1 : 0;
        // Shown and enabled with the grid.
        for (std::int32_t n : {cmd::kLockGrid, cmd::kSetGridAngle, cmd::kGotoBlock, cmd::kGridInformation}) {
            EXPECT_EQ(Item(n).visible, 1) << n;
            EXPECT_EQ(Item(n).enabled, grid) << n;
        }
        // Shown, and enabled with a selection.
        for (std::int32_t n : {cmd::kDeactivateBlocks, cmd::kBlockInformation, cmd::kBlockIconMenu,
                               cmd::kBlockIconBase + 1, cmd::kBlockIconBase + 10, cmd::kNoBlockIcon}) {
            EXPECT_EQ(Item(n).visible, 1) << n;
            EXPECT_EQ(Item(n).enabled, selection) << n;
        }
        // The label is checked only with a grid, since it tells what the command would do to that
        // grid: "Unlock Grid" when it is locked, "Lock Grid" when it is not.
        if (c.grid) {
            EXPECT_EQ(Item(cmd::kLockGrid).label, c.locked ? "Unlock Grid" : "Lock Grid");
        }
        EXPECT_EQ(Item(cmd::kLockGrid).separatorAfter, 1);
        EXPECT_EQ(Item(cmd::kBlockIconMenu).label, "Block Icon");
        // A grid never changes its kind.
        EXPECT_EQ(Item(cmd::kEdgeLines).enabled, 1 - grid);
        EXPECT_EQ(Item(cmd::kCentreLines).enabled, 1 - grid);
        // The two kinds exclude each other. With edgeLines 0, as in NoGridBlockCentred, the edge
        // item is unchecked and the centre item is checked.
        EXPECT_EQ(Item(cmd::kEdgeLines).checked, c.edgeLines);
        EXPECT_EQ(Item(cmd::kCentreLines).checked, 1 - c.edgeLines);
        EXPECT_EQ(Item(cmd::kGridLinesMenu).visible, 1);
        EXPECT_EQ(Item(cmd::kGridLinesMenu).enabled, 1 - grid);
        // Unlike the kind, the direction of the numbering can be changed while a grid exists, so
        // these items stay enabled in all four rows.
        for (std::int32_t n : {cmd::kGridDirectionMenu, cmd::kColumnsFromLeft,
                               cmd::kColumnsFromRight, cmd::kRowsForward, cmd::kRowsReversed, 740}) {
            EXPECT_EQ(Item(n).visible, 1) << n;
            EXPECT_EQ(Item(n).enabled, 1) << n;
        }
        // Each direction is a pair in which exactly one item is checked. GridUnlocked has reverseX
        // 0 and reverseY 1, so kColumnsFromLeft and kRowsReversed are checked.
        EXPECT_EQ(Item(cmd::kColumnsFromLeft).checked, 1 - c.reverseX);
        EXPECT_EQ(Item(cmd::kColumnsFromRight).checked, c.reverseX);
        EXPECT_EQ(Item(cmd::kRowsForward).checked, 1 - c.reverseY);
        EXPECT_EQ(Item(cmd::kRowsReversed).checked, c.reverseY);
        // The search needs the dialog services, which these tests do not
        // install.
        EXPECT_EQ(Item(cmd::kFindBlocks).enabled, 0);
        EXPECT_EQ(Item(cmd::kBlockValuesWindow).visible, 1);
        EXPECT_EQ(Item(cmd::kBlockValuesWindow).enabled, grid);
        EXPECT_EQ(Item(cmd::kBlockValuesWindow).separatorAfter, 1);
        // The helper gets Item() as a function, so it too reads refreshed records.
        projecttest::ExpectOtherKindsCommandsHidden(*layer, [this](std::int32_t n) { return Item(n); });
        for (std::int32_t n : {610, 611, 612}) EXPECT_EQ(Item(n).enabled, 0) << n;
        // The Edit menu never cuts, copies or pastes a grid: a grid goes to
        // another layer as its export text, which Import takes only into a
        // layer without a grid.
        for (std::int32_t n : {cmd::kCut, cmd::kCopy, cmd::kPaste}) EXPECT_EQ(Item(n).enabled, 0) << n;
        EXPECT_EQ(Item(cmd::kImportLayer).enabled, 1 - grid);
        // The program's menus hold no test hook: the tests start the
        // automatic grid with the magic wand, as a person does.
        Item(cmd::kGridLines);
        // A null record means the item does not exist at all, which is stricter than being hidden.
        // The Item() call before it is made only for its refresh.
        EXPECT_EQ(application->MenuManager().FindRecord(kOldAutoGridTestHook), nullptr);
    }
}

TEST_F(GridMenuTest, TheIconEveryBlockSharesIsChecked) {
    const struct {
        const char* name;
        std::vector<std::int32_t> icons;  // of blocks (1, 1), (2, 1), ...
        // The expected item numbers are those of CheckedIcons(): icon 4 is item 7204, icon 10 is
        // item 7210, and 7299 is the item for no icon.
        std::vector<std::int32_t> checked;
    } cases[] = {
        {"SameIcon", {4, 4}, {7204}},
        {"DifferentIcons", {4, 5}, {}},
        {"NoIcons", {0, 0}, {7299}},
        {"IconAndNone", {0, 3}, {}},
        {"OneBlockIconTen", {10}, {7210}},
        {"NothingSelected", {}, {}},
    };
    AGraphicGrid* grid = GiveThreeByTwo();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All rows share one grid, so the selection and the icons of row 1, the only blocks a case
        // selects, are cleared before each case.
        grid->ClearSelection();
        for (std::int32_t c0 = 1; c0 <= 3; ++c0) grid->SetBlockIcon({c0, 1}, 0);
        // A block that is not selected never counts.
        grid->SetBlockIcon({3, 2}, 7);
        // The position in the list gives the column: in DifferentIcons, block (1, 1) gets icon 4
        // and (2, 1) gets 5, so no icon is shared and nothing is checked. For an empty list the
        // loop selects nothing, and no item may be checked, not even the one for no icon.
        for (std::size_t i = 0; i < c.icons.size(); ++i) {
            const ABlockKey block(static_cast<std::int32_t>(i) + 1, 1);
            grid->SetBlockIcon(block, c.icons[i]);
            grid->SelectBlock(block);
        }
        EXPECT_EQ(CheckedIcons(), c.checked);
    }
}

TEST_F(GridMenuTest, TheDisplayItemsToggleTheirFlagAndCheck) {
    GiveThreeByTwo();
    const struct {
        std::int32_t command;
        // A pointer to the layer's getter lets one loop test all five flags.
        std::int32_t (AGridLayer::*flag)() const;
    } toggles[] = {{cmd::kGridColours, &AGridLayer::GetColourFlag},
                   {cmd::kBlockLabels, &AGridLayer::GetBlockLabelsFlag},
                   {cmd::kBlockIcons, &AGridLayer::GetIconsFlag},
                   {cmd::kBlockBullets, &AGridLayer::GetBulletsFlag},
                   {cmd::kGridLines, &AGridLayer::GetGridLinesFlag}};
    for (const auto& t : toggles) {
        // The starting value is read and not assumed, so the test does not depend on the flags'
        // defaults. 1 - before is the opposite of a flag that is 0 or 1.
        const std::int32_t before = (layer->*t.flag)();
        layer->DoMenuCommand(t.command);
        EXPECT_EQ((layer->*t.flag)(), 1 - before) << t.command;
        EXPECT_EQ(Item(t.command).checked, 1 - before) << t.command;
        EXPECT_EQ(Item(t.command).enabled, 1) << t.command;
    }
}

// --- Commands ---

TEST_F(GridMenuTest, EachItemPostsItsCommandOnlyWithAGrid) {
    // There is no grid yet. The commands are sent straight to the layer, past the disabled menu
    // items, so the layer itself must refuse them.
    for (std::int32_t n : {cmd::kSetGridAngle, cmd::kDeactivateBlocks, cmd::kGotoBlock, cmd::kBlockIconBase + 3,
                           cmd::kNoBlockIcon, cmd::kLockGrid}) {
        layer->DoMenuCommand(n);
        EXPECT_TRUE(Posted().empty()) << n;
    }
    AGraphicGrid* grid = GiveThreeByTwo();
    // Whatever giving the grid may have posted is dropped, so that each command below can be
    // expected to post exactly one.
    DropPosted();
    grid->SelectBlock({1, 1});
    const struct {
        std::int32_t command;
        // The lambdas capture nothing, so they convert to plain function pointers. kLockGrid has
        // no row here because it acts at once and posts nothing.
        bool (*isExpected)(ACommand*);
    } cases[] = {
        {cmd::kSetGridAngle, [](ACommand* c) { return dynamic_cast<AGridAngleCommand*>(c) != nullptr; }},
        {cmd::kDeactivateBlocks, [](ACommand* c) { return dynamic_cast<ADeactivateCellsCommand*>(c) != nullptr; }},
        {cmd::kGotoBlock, [](ACommand* c) { return dynamic_cast<AGotoCellCommand*>(c) != nullptr; }},
        {cmd::kBlockIconBase + 3,
         [](ACommand* c) {
             // The icon is the item number less kBlockIconBase, here 3. The item kNoBlockIcon does
             // not follow this: its command must carry icon 0.
             auto* icon = dynamic_cast<ASetCellIconCommand*>(c);
             return icon != nullptr && icon->GetIcon() == 3;
         }},
        {cmd::kBlockIconBase + 10,
         [](ACommand* c) {
             auto* icon = dynamic_cast<ASetCellIconCommand*>(c);
             return icon != nullptr && icon->GetIcon() == 10;
         }},
        {cmd::kNoBlockIcon,
         [](ACommand* c) {
             auto* icon = dynamic_cast<ASetCellIconCommand*>(c);
             return icon != nullptr && icon->GetIcon() == 0;
         }},
    };
    for (const auto& c : cases) {
        layer->DoMenuCommand(c.command);
        std::vector<ACommand*> posted = Posted();
        // This stops the test on a wrong count, because posted[0] is read next. One command in
        // each round also means that Posted() has to take the commands out of the queue.
        ASSERT_EQ(posted.size(), 1u) << c.command;
        EXPECT_TRUE(c.isExpected(posted[0])) << c.command;
        // These commands never reach ProcessEvent, so the test deletes them itself.
        for (ACommand* command : posted) delete command;
    }
}

TEST_F(GridMenuTest, LockGridLocksAndUnlocksTheFrame) {
    AGraphicGrid* grid = GiveThreeByTwo();
    ASSERT_EQ(grid->IsMarked(), 0);
    // While the grid is unlocked the layer is its own handler; locking hands that role to the
    // grid.
    EXPECT_EQ(layer->GetEffectiveHandler(), layer);
    layer->DoMenuCommand(cmd::kLockGrid);
    EXPECT_EQ(grid->IsMarked(), 1);
    // Locked, the blocks take the clicks.
    EXPECT_EQ(layer->GetEffectiveHandler(), grid);
    EXPECT_EQ(Item(cmd::kLockGrid).label, "Unlock Grid");
    layer->DoMenuCommand(cmd::kLockGrid);
    EXPECT_EQ(grid->IsMarked(), 0);
    EXPECT_EQ(Item(cmd::kLockGrid).label, "Lock Grid");
    // Neither locking nor unlocking went through the queue, which is why the state could be
    // checked without RunQueue().
    EXPECT_TRUE(Posted().empty());
}

TEST_F(GridMenuTest, DeactivateSwapsAnActiveAndAnInactiveBlockAndUndoRestoresThem) {
    AGraphicGrid* grid = GiveThreeByTwo();
    // One of the two blocks selected below is inactive beforehand, so the command must turn each
    // block's own state round and not set one state for both.
    grid->DeactivateBlock({3, 2});
    grid->SelectBlock({1, 1});
    grid->SelectBlock({3, 2});
    // Building the grid may already have counted as a change, so the count is set to 0 to make
    // sure that the command raises it.
    document->SetChangeCount(0);
    layer->DoMenuCommand(cmd::kDeactivateBlocks);
    // The menu item only posts the command; the blocks change when the queue runs.
    RunQueue();
    EXPECT_EQ(grid->IsBlockActive({1, 1}), 0);
    EXPECT_EQ(grid->IsBlockActive({3, 2}), 1);
    // Block (2, 1) is not selected and must keep its state.
    EXPECT_EQ(grid->IsBlockActive({2, 1}), 1);
    // The states are saved with the project: it has changed.
    EXPECT_GT(document->GetChangeCount(), 0);
    Undo();
    EXPECT_EQ(grid->IsBlockActive({1, 1}), 1);
    EXPECT_EQ(grid->IsBlockActive({3, 2}), 0);
    Redo();
    EXPECT_EQ(grid->IsBlockActive({1, 1}), 0);
    EXPECT_EQ(grid->IsBlockActive({3, 2}), 1);
}

TEST_F(GridMenuTest, AnIconItemRecordsTheFormerIconsAndUndoGivesThemBack) {
    AGraphicGrid* grid = GiveThreeByTwo();
    grid->SetBlockIcon({1, 1}, 1);
    grid->SetBlockIcon({2, 2}, 2);
    grid->SetBlockIcon({3, 1}, 5);
    // The blocks are selected in the opposite order to the one expected in the command, so the
    // recorded order must come from the grid and not from the order of selection.
    grid->SelectBlock({2, 2});
    grid->SelectBlock({1, 1});
    document->SetChangeCount(0);
    layer->DoMenuCommand(cmd::kBlockIconBase + 3);
    RunQueue();
    // After RunQueue() the command is the document's last one, which is also what Undo() and
    // Redo() work on.
    auto* command = dynamic_cast<ASetCellIconCommand*>(document->GetLastCommand());
    ASSERT_NE(command, nullptr);
    std::string name;
    command->GetName(name, true);
    EXPECT_EQ(name, "Cell Icon Change");
    // Columns outer: (1, 1) before (2, 2).
    EXPECT_EQ(command->GetOldIcons(), (std::vector<std::int32_t>{1, 2}));
    // The list of blocks runs parallel to the list of former icons: (1, 1) had icon 1 and (2, 2)
    // had icon 2. Undo depends on this pairing.
    EXPECT_EQ(command->GetBlocks(),
              (std::vector<std::int32_t>{ABlockIdentifier(1, 1).Word(), ABlockIdentifier(2, 2).Word()}));
    EXPECT_EQ(grid->GetBlockIcon({1, 1}), 3);
    EXPECT_EQ(grid->GetBlockIcon({2, 2}), 3);
    // Block (3, 1) is not selected, so it keeps icon 5.
    EXPECT_EQ(grid->GetBlockIcon({3, 1}), 5);
    EXPECT_GT(document->GetChangeCount(), 0);
    Undo();
    EXPECT_EQ(grid->GetBlockIcon({1, 1}), 1);
    EXPECT_EQ(grid->GetBlockIcon({2, 2}), 2);
    Redo();
    EXPECT_EQ(grid->GetBlockIcon({1, 1}), 3);
    EXPECT_EQ(grid->GetBlockIcon({2, 2}), 3);
    // "No Icon" removes them; undo gives 3 back.
    layer->DoMenuCommand(cmd::kNoBlockIcon);
    RunQueue();
    EXPECT_EQ(grid->GetBlockIcon({1, 1}), 0);
    // Both selected blocks now share icon 0, so only the item for no icon is checked. The 5 of the
    // unselected (3, 1) does not count.
    EXPECT_EQ(CheckedIcons(), (std::vector<std::int32_t>{cmd::kNoBlockIcon}));
    Undo();
    // Only the latest command is undone, so the block goes back to 3 and not to its first icon 2.
    EXPECT_EQ(grid->GetBlockIcon({2, 2}), 3);
}

// --- Go to block ---

TEST_F(GridMenuTest, GoToBlockSelectsTheBlockOfTheUsersNumberingAlone) {
    AGraphicGrid* grid = GiveThreeByTwo();
    const struct {
        std::int32_t reverseX;
        std::int32_t reverseY;
        std::int32_t column;
        std::int32_t row;
        // This is the grid's own numbering, while column and row are the user's. With three
        // columns and two rows a reversed column is 4 - column and a reversed row is 3 - row: (3,
        // 2) with both reversed gives (1, 1).
        ABlockKey selected;
    } cases[] = {
        {0, 0, 1, 1, {1, 1}}, {1, 0, 1, 1, {3, 1}}, {0, 1, 1, 1, {1, 2}},
        {1, 1, 1, 1, {3, 2}}, {1, 1, 3, 2, {1, 1}}, {0, 0, 2, 2, {2, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.reverseX) + std::to_string(c.reverseY) + " " + std::to_string(c.column) +
                     "," + std::to_string(c.row));
        layer->SetReverseX(c.reverseX);
        layer->SetReverseY(c.reverseY);
        // No case leads to (2, 1), so a count of 1 after GoTo shows that the earlier selection was
        // dropped.
        grid->SelectBlock({2, 1});
        AGotoCellCommand::GoTo(*layer, c.column, c.row);
        EXPECT_EQ(grid->CountSelected(), 1);
        EXPECT_EQ(grid->IsBlockSelected(c.selected), 1);
    }
}

TEST_F(GridMenuTest, GoToBlockFromTheMenuWithBothDirectionsReversedSelectsTheLastBlock) {
    AGraphicGrid* grid = GiveThreeByTwo();
    layer->DoMenuCommand(cmd::kColumnsFromRight);
    layer->DoMenuCommand(cmd::kRowsReversed);
    grid->SelectBlock({1, 1});
    // The script must be in place before the command runs, because it presses Ok in the dialog the
    // command opens. It types nothing, so the dialog's first values, column 1 and row 1, are used;
    // with both directions reversed they mean block (3, 2).
    kit::testing::PlayScriptText("click dGotoBlockDBox/Ok*TButton\n", "goto.script");
    layer->DoMenuCommand(cmd::kGotoBlock);
    RunQueue();
    EXPECT_EQ(grid->CountSelected(), 1);
    EXPECT_EQ(grid->IsBlockSelected({3, 2}), 1);
    EXPECT_EQ(WIN_FindOpen("dGotoBlockDBox"), nullptr);
    // Going somewhere is not undone.
    EXPECT_EQ(dynamic_cast<AGotoCellCommand*>(document->GetLastCommand()), nullptr);
}

TEST_F(GridMenuTest, GoToBlockShowsTheRangesAndRefusesNumbersOutsideThem) {
    // The dialog gets the numbers of columns and rows directly, so its checks can be tested
    // without a grid or a command.
    auto* dialog = new AGotoCellDialog(nullptr, 3, 2);
    dialog->OpenWindow();
    std::string text;
    dialog->GetAreaText("ColRange", text);
    EXPECT_EQ(text, "1...3");
    dialog->GetAreaText("RowRange", text);
    EXPECT_EQ(text, "1...2");
    dialog->GetFieldText("Col", text);
    EXPECT_EQ(text, "1");
    dialog->GetFieldText("Row", text);
    EXPECT_EQ(text, "1");
    const struct {
        const char* column;
        const char* row;
        // The whole field must be one integer within the range. Blanks around it and a plus sign
        // are accepted, while "2x", "2.5" and an empty field are refused. 99999999999 does not fit
        // in 32 bits and must be refused, not wrapped round to some other number.
        int valid;
    } cases[] = {{"3", "2", 1}, {"1", "1", 1}, {"0", "1", 0}, {"4", "1", 0}, {"1", "3", 0},
                 {"-1", "1", 0}, {"x", "1", 0}, {"1", "", 0}, {"2.5", "1", 0},
                 {"2x", "1", 0}, {" 2 ", "+1", 1}, {"99999999999", "1", 0}};
    for (const auto& c : cases) {
        // Alerts pile up over the cases, so each case compares with the count taken just before
        // it.
        const std::size_t before = kit::testing::Alerts().size();
        dialog->SetFieldText("Col", c.column);
        dialog->SetFieldText("Row", c.row);
        EXPECT_EQ(dialog->ValidateValues(), c.valid) << c.column << "," << c.row;
        if (c.valid == 0) {
            // The check must stop the test here, since back() needs at least one alert.
            ASSERT_EQ(kit::testing::Alerts().size(), before + 1);
            EXPECT_EQ(kit::testing::Alerts().back().text, "Please type numbers within the valid range");
        } else {
            EXPECT_EQ(kit::testing::Alerts().size(), before);
        }
    }
    dialog->Close(0);
}

// --- Find Next ---

TEST_F(GridMenuTest, FindNextWalksTheSelectedBlocksColumnsOuterAndBeepsAfterTheLast) {
    AGraphicGrid* grid = GiveThreeByTwo();
    // The order of selection differs from the order of the search, which must go by column and
    // then by row.
    grid->SelectBlock({3, 1});
    grid->SelectBlock({1, 2});
    grid->SelectBlock({3, 2});
    // Column and row are where the search continues, not the block found. Finding (1, 2), the last
    // row of column 1, moves on to (2, 1); finding (3, 1) moves to (3, 2); finding (3, 2) moves to
    // (4, 1), past the last column. From there each further search fails and leaves the position
    // alone.
    const struct {
        int found;
        std::int32_t column;
        std::int32_t row;
    } steps[] = {{1, 2, 1}, {1, 3, 2}, {1, 4, 1}, {0, 4, 1}, {0, 4, 1}};
    int beeps = 0;
    for (const auto& s : steps) {
        layer->DoMenuCommand(cmd::kFindNext);
        // The count runs on from the reset in SetUp(), so a successful step must leave it
        // unchanged and a failed one must add exactly one beep.
        if (s.found == 0) ++beeps;
        EXPECT_EQ(kit::BeepCount(), beeps);
        EXPECT_EQ(layer->GetSearchColumn(), s.column);
        EXPECT_EQ(layer->GetSearchRow(), s.row);
    }
    // From a position inside a column the rows before it are passed over.
    layer->SetSearchPosition(3, 2);
    // The search includes the position it starts from: it finds (3, 2) itself, not (3, 1), and
    // goes on to column 4.
    EXPECT_EQ(layer->FindNextSelectedBlock(), 1);
    EXPECT_EQ(layer->GetSearchColumn(), 4);
    // Without a grid it beeps.
    layer->SetSearchPosition(1, 1);
    layer->SetGraphicGrid(nullptr);
    EXPECT_EQ(layer->FindNextSelectedBlock(), 0);
    // A search without a grid leaves the position where it was.
    EXPECT_EQ(layer->GetSearchColumn(), 1);
}

// --- Grid information ---

TEST_F(GridMenuTest, GridInformationFillsItsTwelveFieldsForARotatedGrid) {
    // Four by four blocks of widths 2, 3, 4, 1 and heights 3, 1, 4, 1, turned
    // by 30 degrees; (2, 2) and (4, 4) inactive, so of the 14 active blocks
    // only (3, 3) has four active neighbours.
    AGraphicGrid* grid = Give({0, 2, 5, 9, 10}, {0, 3, 4, 8, 9}, {10, 20});
    // The turn must not change the area, which follows from the widths and heights alone.
    grid->SetAngle(std::numbers::pi / 6.0);
    grid->DeactivateBlock({2, 2});
    grid->DeactivateBlock({4, 4});
    grid->SelectBlock({1, 1});
    // This block is inactive, yet it counts as selected, so CellsSelected is 3.
    grid->SelectBlock({2, 2});
    grid->SelectBlock({4, 3});
    // The dialog is opened here and not through the menu, so that it stays open while its fields
    // are read.
    auto* dialog = new ADialogBox(nullptr, 0, "FDGrid", AGridLayer::kGridInfoDialog);
    dialog->OpenWindow();
    layer->FillGridInfo(*dialog);
    // The whole grid is 10 by 9, or 90. The inactive blocks take 3 times 1 and 1 times 1 from it,
    // which leaves an active area of 86. Of the 14 active blocks one is internal, so the other 13
    // are on the boundary.
    const struct {
        const char* field;
        const char* text;
    } fields[] = {{"NumCells", "16"},     {"NumCols", "4"},         {"NumRows", "4"},
                  {"CellsExcluded", "2"}, {"CellsIncluded", "14"},  {"CellsOnBoundary", "13"},
                  {"CellsInternal", "1"}, {"CellsSelected", "3"},   {"ActiveArea", "86"},
                  {"RulerUnits", "cm"},    {"Scale", "1"},        {"Zoom", "1"}};
    for (const auto& f : fields) {
        std::string text;
        dialog->GetAreaText(f.field, text);
        EXPECT_EQ(text, f.text) << f.field;
    }
    dialog->Close(0);
    // From the menu it runs and closes.
    kit::testing::PlayScriptText("click dGridInfoDBox/Ok*TButton\n", "info.script");
    // The script loaded just before presses Ok, which lets the dialog end without a user.
    layer->DoMenuCommand(cmd::kGridInformation);
    EXPECT_EQ(WIN_FindOpen(AGridLayer::kGridInfoDialog), nullptr);
    EXPECT_EQ(kit::testing::Alerts().size(), 0u);
    layer->SetGraphicGrid(nullptr);
    // Without a grid there is nothing to show, and the return value 0 says so.
    EXPECT_EQ(layer->ShowGridInfo(), 0);
}

}  // namespace
