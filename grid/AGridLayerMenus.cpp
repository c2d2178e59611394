// The grid layer's menus: the display toggles of the type's command table,
// which items the layer shows, enables, checks and labels, and the commands
// its items make: locking, the angle, deactivation, block icons, going to a
// block, finding the next selected block, the grid and block information,
// the kind of grid new grids get and the numbering direction.
#include "grid/AGridLayer.h"

#include "document/layers/AMenuCommandInfo.h"
#include "document/layers/AScaleManager.h"
#include "document/layers/LayerInformationDialog.h"
#include "document/project/XDialogServices.h"
#include "framework/ADialogBox.h"
#include "framework/AMenuManager.h"
#include "framework/Alerts.h"
#include "grid/ADeactivateCellsCommand.h"
#include "grid/AGotoCellCommand.h"
#include "grid/AGraphicGrid.h"
#include "grid/AGridAngleCommand.h"
#include "grid/ASetCellIconCommand.h"
#include "grid/Commands.h"
#include "grid/GridResources.h"
#include "kit/backend/dsply.h"

#include <algorithm>
#include <cassert>

namespace {

// The layer kind that the search command is told.
constexpr std::int32_t kSearchOfGrid = 2;

// The cast is unchecked, so the command table may be used with grid layers only.
AGridLayer& AsGridLayer(ALayer& layer) { return static_cast<AGridLayer&>(layer); }
int Always(ALayer&) { return 1; }
// This and the four functions below report the display flags that DoMenuCommand toggles, for use
// as the last callback of a table entry.
int Colours(ALayer& layer) { return AsGridLayer(layer).GetColourFlag(); }
int Labels(ALayer& layer) { return AsGridLayer(layer).GetBlockLabelsFlag(); }
int Icons(ALayer& layer) { return AsGridLayer(layer).GetIconsFlag(); }
int Bullets(ALayer& layer) { return AsGridLayer(layer).GetBulletsFlag(); }
int Lines(ALayer& layer) { return AsGridLayer(layer).GetGridLinesFlag(); }


}  // namespace

AMenuCommandInfo* const* GridMenuCommandTable() {
    // The static is built on the first call, and later calls return the same table. Its entries
    // hold no layer: the callbacks get the layer as their argument, so one table serves all grid
    // layers.
    static AMenuCommandInfo* const* const table = MakeCommandTable({
        AMenuCommandInfo(cmd::kGridColours, &Always, &Always, &Colours),
        AMenuCommandInfo(cmd::kGridValues),
        AMenuCommandInfo(cmd::kBlockLabels, &Always, &Always, &Labels),
        AMenuCommandInfo(cmd::kBlockIcons, &Always, &Always, &Icons),
        AMenuCommandInfo(cmd::kBlockBullets, &Always, &Always, &Bullets),
        AMenuCommandInfo(cmd::kGridLines, &Always, &Always, &Lines),
    });
    return table;
}

void AGridLayer::UpdateMenuState() {
    // The base class goes first, so that the capabilities set below have the last word.
    ALayer::UpdateMenuState();
    // Layer import only into a layer without a grid; the grid is never cut,
    // copied or pasted as a layer's objects.
    SetCapabilities(CanExport(), CanExportByTemplate(), CanCopy(), fGrid ? 0 : 1, CanImportDXF());
    DisableEditCommands();
}

// Returns the icon number that all selected blocks share, where 0 means that none of them has an
// icon. The answer is -1 without a grid or a selection and -2 when the icons differ. For selected
// blocks with the icons 3, 3 and 5 the value goes from -1 to 3, stays at 3 and ends at -2. Icon
// numbers must not be negative, or they would be mistaken for these two marks.
std::int32_t AGridLayer::SharedIconOfSelection() {
    if (!fGrid) return -1;
    std::int32_t shared = -1;
    // Both loops test for -2, so the search ends at the first difference instead of going on with
    // the next column.
    for (std::int32_t c = 1; c <= fGrid->NumColumns() && shared != -2; ++c) {
        for (std::int32_t r = 1; r <= fGrid->NumRows() && shared != -2; ++r) {
            if (fGrid->IsBlockSelected({c, r}) == 0) continue;
            const std::int32_t icon = fGrid->GetBlockIcon({c, r});
            if (icon != shared) shared = shared == -1 ? icon : -2;
        }
    }
    return shared;
}

void AGridLayer::SetUpMenus() {
    ALayer::SetUpMenus();
    // A layer that is not current stops here and leaves the grid items alone.
    if (IsCurrent() == 0) return;
    // The palette follows the grid's lock, however it was set (the menu
    // or a click on the lever).
    UpdateToolButtons();
    const bool grid = fGrid != nullptr;
    // Gates the items that work on selected blocks: deactivation, block information and the icons.
    // The grid is tested first because the count needs one.
    const bool selection = grid && fGrid->CountSelected() > 0;
    SetMenuCommandVisible(cmd::kDeactivateBlocks, true);
    EnableMenuCommand(cmd::kDeactivateBlocks, selection);
    SetMenuCommandVisible(cmd::kLockGrid, true);
    EnableMenuCommand(cmd::kLockGrid, grid);
    // The label names what a click will do, so a marked grid, which is a locked one, offers
    // "Unlock". DoMenuCommand decides by the same test, and the two must agree.
    if (grid) SetMenuCommandMarkedLabel(cmd::kLockGrid, fGrid->IsMarked() != 0 ? "Unlock &Grid" : "Lock &Grid");
    SetMenuCommandSeparatorAfter(cmd::kLockGrid, true);
    SetMenuCommandVisible(cmd::kSetGridAngle, true);
    EnableMenuCommand(cmd::kSetGridAngle, grid);
    // The submenus' heads are enabled with their items.
    for (const std::int32_t n : {cmd::kGridLinesMenu, cmd::kGridDirectionMenu}) SetMenuCommandVisible(n, true);
    // The search command is made by the installed dialog services, so the item stays disabled
    // where none are installed.
    EnableMenuCommand(cmd::kFindBlocks, grid && XDialogServices::Installed() != nullptr);

    // A grid keeps the kind it was made with.
    EnableMenuCommand(cmd::kEdgeLines, !grid);
    EnableMenuCommand(cmd::kCentreLines, !grid);
    // Both checks read the same flag, so exactly one item of the pair is checked. The column and
    // row directions below work the same way.
    SetMenuCommandChecked(cmd::kEdgeLines, fEdgeLines != 0);
    SetMenuCommandChecked(cmd::kCentreLines, fEdgeLines == 0);
    // The directions are flags of the layer and not of the grid, so they can be chosen before a
    // grid exists.
    for (const std::int32_t n : {cmd::kColumnsFromLeft, cmd::kColumnsFromRight, cmd::kRowsForward,
                                 cmd::kRowsReversed}) {
        EnableMenuCommand(n, true);
    }
    SetMenuCommandChecked(cmd::kColumnsFromLeft, fReverseX == 0);
    SetMenuCommandChecked(cmd::kColumnsFromRight, fReverseX != 0);
    SetMenuCommandChecked(cmd::kRowsForward, fReverseY == 0);
    SetMenuCommandChecked(cmd::kRowsReversed, fReverseY != 0);

    SetMenuCommandVisible(cmd::kBlockValuesWindow, true);
    SetMenuCommandSeparatorAfter(cmd::kBlockValuesWindow, true);
    SetMenuCommandVisible(cmd::kGotoBlock, true);
    EnableMenuCommand(cmd::kGotoBlock, grid);
    SetMenuCommandVisible(cmd::kGridInformation, true);
    EnableMenuCommand(cmd::kGridInformation, grid);
    SetMenuCommandVisible(cmd::kBlockInformation, true);
    EnableMenuCommand(cmd::kBlockInformation, selection);
    SetMenuCommandSeparatorAfter(cmd::kGotoPosition, true);

    SetMenuCommandVisible(cmd::kBlockIconMenu, true);
    EnableMenuCommand(cmd::kBlockIconMenu, selection);
    SetMenuCommandLabel(cmd::kBlockIconMenu, "Block Icon");
    // Clears the check of every icon item first, because the selection may have changed since the
    // last call. The shared icon is checked after the loop; doing it earlier would lose the check
    // again.
    for (std::int32_t icon = 1; icon <= cmd::kHighestBlockIcon; ++icon) {
        EnableMenuCommand(cmd::kBlockIconBase + icon, selection);
        SetMenuCommandChecked(cmd::kBlockIconBase + icon, false);
    }
    EnableMenuCommand(cmd::kNoBlockIcon, selection);
    SetMenuCommandChecked(cmd::kNoBlockIcon, false);
    // The icon that every selected block shares is checked.
    const std::int32_t shared = SharedIconOfSelection();
    // The marks -1 and -2 match neither test, so an empty or mixed selection leaves all icon items
    // unchecked.
    if (shared == 0) SetMenuCommandChecked(cmd::kNoBlockIcon, true);
    if (shared > 0) SetMenuCommandChecked(cmd::kBlockIconBase + shared, true);
    EnableMenuCommand(cmd::kIconSizeMenu, true);
}

void AGridLayer::DoMenuCommand(std::int32_t number) {
    // The command is chosen by the low 16 bits, so 0x10005 is handled as 5. The base class gets
    // the full number at the end.
    const std::int32_t n = number & 0xFFFF;
    // A display toggle: the item's check follows at once.
    auto toggle = [this, n](std::int32_t& flag) {
        flag = flag != 0 ? 0 : 1;
        SetMenuCommandChecked(n, flag != 0);
        // Without a grid the flag and the check still change; there is just nothing to redraw.
        if (fGrid) fGrid->InvalidateBounds(this);
    };
    // Sets a given value instead of flipping it, so choosing the same direction twice changes
    // nothing. The checks are left to SetUpMenus, which reads them from the flags.
    auto renumber = [this](std::int32_t& flag, std::int32_t value) {
        flag = value;
        if (fGrid) fGrid->InvalidateBounds(this);
    };
    switch (n) {
        case cmd::kGridColours: toggle(fColourFlag); return;
        case cmd::kBlockLabels: toggle(fBlockLabels); return;
        case cmd::kBlockIcons: toggle(fIcons); return;
        case cmd::kBlockBullets: toggle(fBullets); return;
        case cmd::kGridLines: toggle(fGridLines); return;
        // This and the next case set the flag for grids made later and leave an existing grid as
        // it is, so nothing is redrawn.
        case cmd::kEdgeLines: fEdgeLines = 1; return;
        case cmd::kCentreLines: fEdgeLines = 0; return;
        case cmd::kColumnsFromLeft: renumber(fReverseX, 0); return;
        case cmd::kColumnsFromRight: renumber(fReverseX, 1); return;
        case cmd::kRowsForward: renumber(fReverseY, 0); return;
        case cmd::kRowsReversed: renumber(fReverseY, 1); return;
        case cmd::kFindNext: FindNextSelectedBlock(); return;
        case cmd::kFindBlocks:
            if (fGrid) {
                // The services may return no command, in which case nothing is posted.
                if (ACommand* search = XDialogServices::MakeSearchCommand(this, fGrid.get(), kSearchOfGrid)) {
                    PostCommand(search);
                }
            }
            return;
        case cmd::kLockGrid:
            if (!fGrid) return;
            // Locking acts on the grid at once, unlike the angle, deactivation and icon changes,
            // which are posted as commands.
            if (fGrid->IsMarked() != 0) {
                fGrid->UnmarkWithFeedback(this, 0);
            } else {
                fGrid->MarkWithFeedback(this, 0);
            }
            UpdateToolButtons();
            return;
        case cmd::kSetGridAngle:
            if (fGrid) PostCommand(new AGridAngleCommand(this));
            return;
        case cmd::kDeactivateBlocks:
            if (fGrid) PostCommand(new ADeactivateCellsCommand(this));
            return;
        case cmd::kGotoBlock:
            if (fGrid) PostCommand(new AGotoCellCommand(this));
            return;
        case cmd::kGridInformation: ShowGridInfo(); return;
        case cmd::kBlockInformation:
            if (fGrid) fGrid->ShowBlockInfo(this);
            return;
        case cmd::kNoBlockIcon:
            // Icon 0 removes the icon, in line with SharedIconOfSelection, which reports 0 for
            // blocks without one.
            if (fGrid) PostCommand(new ASetCellIconCommand(this, 0));
            return;
        default: break;
    }
    // The icon items form one run of numbers after the base: base + 3 sets icon 3. The base itself
    // is not an icon and falls through to the base class.
    if (n > cmd::kBlockIconBase && n <= cmd::kBlockIconBase + cmd::kHighestBlockIcon) {
        if (fGrid) PostCommand(new ASetCellIconCommand(this, n - cmd::kBlockIconBase));
        return;
    }
    ALayer::DoMenuCommand(number);
}

// Searches column by column in the grid's own numbering, starting at the stored position, and
// shows the first selected block it meets. The stored position then moves to the block after it,
// so that the next call goes on from there. If nothing is found, it beeps, returns 0 and leaves
// the position alone; the search does not wrap round, and RestartFindNext takes it back to the
// start.
std::int32_t AGridLayer::FindNextSelectedBlock() {
    const std::int32_t c0 = fSearchColumn;
    const std::int32_t r0 = fSearchRow;
    // After a hit on the very last block the stored column lies one past the grid, and this test
    // ends the search.
    if (fGrid && c0 <= fGrid->NumColumns()) {
        const std::int32_t columns = fGrid->NumColumns();
        const std::int32_t rows = fGrid->NumRows();
        for (std::int32_t c = std::max(c0, 1); c <= columns; ++c) {
            // The stored row counts in the starting column only; later columns are searched from
            // row 1.
            for (std::int32_t r = c == c0 ? std::max(r0, 1) : 1; r <= rows; ++r) {
                if (fGrid->IsBlockSelected({c, r}) == 0) continue;
                // Past the last row the position moves to the next column: with 4 rows, a hit at
                // column 2, row 4 stores column 3, row 1, while a hit at row 2 stores column 2,
                // row 3.
                if (r + 1 > rows) {
                    SetSearchPosition(c + 1, 1);
                } else {
                    SetSearchPosition(c, r + 1);
                }
                ShowPosition(fGrid->GetBlockCentre({c, r}), 1);
                return 1;
            }
        }
    }
    DSPLY_Beep();
    return 0;
}

void AGridLayer::FillGridInfo(ADialogBox& dialog) {
    // The grid must exist; ShowGridInfo tests for it before it opens the dialog.
    assert(fGrid);
    std::int32_t selected = 0;
    std::int32_t active = 0;
    std::int32_t boundary = 0;
    for (std::int32_t c = 1; c <= fGrid->NumColumns(); ++c) {
        for (std::int32_t r = 1; r <= fGrid->NumRows(); ++r) {
            // Selected blocks are counted before inactive ones are skipped, so the selected count
            // may include inactive blocks. The boundary count covers active blocks only, which
            // keeps the internal count below from turning negative.
            if (fGrid->IsBlockSelected({c, r}) != 0) ++selected;
            if (fGrid->IsBlockActive({c, r}) == 0) continue;
            ++active;
            if (fGrid->BlockOnBoundary({c, r}) != 0) ++boundary;
        }
    }
    // The remaining figures follow from the counts: of 20 blocks with 15 active and 6 of those on
    // the boundary, 5 are excluded and 9 internal.
    const std::int32_t blocks = fGrid->NumColumns() * fGrid->NumRows();
    dialog.SetAreaInteger("NumCells", blocks);
    dialog.SetAreaInteger("NumCols", fGrid->NumColumns());
    dialog.SetAreaInteger("NumRows", fGrid->NumRows());
    dialog.SetAreaInteger("CellsExcluded", blocks - active);
    dialog.SetAreaInteger("CellsIncluded", active);
    dialog.SetAreaInteger("CellsOnBoundary", boundary);
    dialog.SetAreaInteger("CellsInternal", active - boundary);
    dialog.SetAreaInteger("CellsSelected", selected);
    dialog.SetAreaMeasure("ActiveArea", fGrid->GetActiveArea());
    FillScaleFields(dialog, GetScaleManager());
}

std::int32_t AGridLayer::ShowGridInfo() {
    if (!fGrid) return 0;
    return RunLayerInformationDialog(gridres::kModule, kGridInfoDialog, [this](ADialogBox& dialog) { FillGridInfo(dialog); });
}
