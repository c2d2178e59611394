// The block information dialog "dBlockInfoDBox1": a block's place, size,
// state and icon beside its parameter values, for one block or stepping
// through the selected ones.  The values are edited by the store's override
// dialog; the grid fills and applies what belongs to the block.
#include "framework/DialogFrame.h"
#include "grid/AGraphicGrid.h"

#include "document/project/AInfoDialog.h"
#include "grid/AGridLayer.h"
#include "grid/GridResources.h"
#include "infolayers/AGraphicContourFamily.h"

#include <string>
#include <vector>

namespace {

constexpr const char* kIcons = "Icons";
// The icon box: item d stands for icon d + 1 (d from 0 to 9), item 11 for
// no icon.
constexpr int kHighestIconItem = 9;
constexpr int kNoIconItem = 11;
constexpr std::int32_t kHighestIcon = kHighestIconItem + 1;

}  // namespace

// Block numbers start at 1, so a key with a zero, negative or too large column or row names no
// block. The two methods below take such a key to mean that the selection should be used instead.
bool AGraphicGrid::HasBlock(ABlockKey key) const {
    return key.Column() >= 1 && key.Row() >= 1 && key.Column() <= NumColumns() && key.Row() <= NumRows();
}

std::int32_t AGraphicGrid::ShowBlockInfo(AGridLayer* layer, ABlockKey block) {
    if (layer == nullptr || (!HasBlock(block) && HasSelection() == 0)) return 0;
    return RunBlockInfo(layer, new AInfoDialog(nullptr, 0, gridres::kModule, kBlockInfoDialog, layer), block);
}

// Runs the dialog for one block or for the selection. The selection is copied into a vector first,
// so the store's dialog gets a fixed list to step through. An identifier that names no block is
// replaced by the first selected one.
std::int32_t AGraphicGrid::RunBlockInfo(AGridLayer* layer, AInfoDialog* dialog, ABlockKey block) {
    // The selection table is kept in identifier order: columns outer, rows
    // inner.
    std::vector<AValueKey> selected;
    for (AValueTableIter it = fValues->ListOverrides(SelectionTable()); it.Next();) selected.push_back(it.Key());
    if (!HasBlock(block)) {
        if (selected.empty() || layer == nullptr) {
            dialog->Close(0);
            return 0;
        }
        // With blocks (column 2, row 5) and (column 3, row 1) selected, the dialog opens on column
        // 2, row 5, because columns come first in the order.
        block = ACellOverrideValues::BlockOf(selected.front());
    }
    // The hook captures this grid and the layer, so it must not stay in the store after the
    // dialog. The destructor removes it however the function is left, by an exception too.
    struct ClearHook {
        ACellOverrideValues& values;
        ~ClearHook() { values.SetShowHook({}); }
    } clear{*fValues};
    std::int32_t accepted = 0;
    dialog->SetShowsSet(selected.size() > 1 ? 1 : 0);
    WithOpenDialog(*dialog, [&](ADialogBox&) {
        // The icon box needs its items before FillBlockInfo selects one by index, and the hook
        // must be in place before the store's dialog runs.
        AGraphicContourFamily::FillIconBox(*dialog);
        fValues->SetShowHook([this, layer](AInfoDialog* shown, AValueKey key) {
            FillBlockInfo(*shown, ACellOverrideValues::BlockOf(key), layer);
        });
        accepted = fValues->RunOverrideDialog(
            dialog, ACellOverrideValues::TableKey(block), selected, GetBlockCentre(block),
            [this](AValueKey key) { return GetBlockCentre(ACellOverrideValues::BlockOf(key)); },
            [this, layer](AInfoDialog* shown, AValueKey key) {
                ApplyBlockInfo(*shown, ACellOverrideValues::BlockOf(key), layer);
            });
    });
    return accepted;
}

void AGraphicGrid::FillBlockInfo(AInfoDialog& dialog, ABlockKey block, AGridLayer* layer) {
    // The numbering direction is applied to copies. The key keeps the internal numbers, which the
    // geometry and state calls below need.
    auto column = static_cast<std::int16_t>(block.Column());
    auto row = static_cast<std::int16_t>(block.Row());
    if (layer != nullptr) layer->ApplyNumberingDirection(column, row);
    dialog.SetAreaText("Title", "Information about block " + std::to_string(row) + ", " + std::to_string(column) + ":");
    const ARealRect rect = GetBlockRect(block);
    const ARealPoint centre = GetBlockCentre(block);
    // HDist and VDist are measured from the corner of the grid's extent.
    dialog.SetAreaMeasure("HDist", rect.x - fExtent.x);
    dialog.SetAreaMeasure("VDist", rect.y - fExtent.y);
    dialog.SetAreaMeasure("Width", rect.width);
    dialog.SetAreaMeasure("Height", rect.height);
    dialog.SetAreaMeasure("CenterX", centre.x);
    dialog.SetAreaMeasure("CenterY", centre.y);
    dialog.SetAreaMeasure("Area", rect.width * rect.height);
    dialog.SetAreaText("Inactive", IsBlockActive(block) != 0 ? "Active" : "Inactive");
    const std::int32_t icon = GetBlockIcon(block);
    // Icon 3 selects item 2 and icon 10 selects item 9; icon 0, or a number above 10, selects item
    // 11.
    dialog.SelectComboIndex(kIcons, icon >= 1 && icon <= kHighestIcon ? icon - 1 : kNoIconItem);
}

void AGraphicGrid::ApplyBlockInfo(AInfoDialog& dialog, ABlockKey block, AGridLayer* layer) {
    const int item = dialog.GetComboIndex(kIcons);
    // An index that stands for nothing, such as -1 or 10, leaves the block's icon as it was.
    if ((item < 0 || item > kHighestIconItem) && item != kNoIconItem) return;
    if (layer != nullptr) InvalidateBlock(layer, block);
    // The reverse of the mapping in FillBlockInfo: item 4 stores icon 5, item 11 stores 0. The
    // block is invalidated on both sides of the change, for the old look and the new.
    SetBlockIcon(block, item == kNoIconItem ? 0 : item + 1);
    if (layer != nullptr) InvalidateBlock(layer, block);
}
