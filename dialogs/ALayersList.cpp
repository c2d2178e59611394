/*
 * Shows the dialog's layer copies as rows of a list box and turns typing, clicks and arrow keys
 * into changes of those copies. The list keeps no layer data: texts, icons and locks are read from
 * the dialog's copy whenever a cell is drawn or tested, so a changed value needs only a redraw,
 * while rows added or removed need the insert, delete or rebuild methods. Rows count from 1 and
 * the dialog's layer row decides which row reacts to a click. Many list box calls act on the
 * list's current cell, so a method moves there first, and some put it back afterwards.
 */
#include "dialogs/ALayersList.h"

#include "dialogs/ALayersDialog.h"
#include "dialogs/ATagsDialog.h"
#include "dialogs/LayersDialogTypes.h"
#include "dialogs/ListCells.h"
#include "document/layers/ALayerInfo.h"
#include "document/layers/ALayerManager.h"
#include "document/project/AMeshDocument.h"
#include "framework/AOIResource.h"
#include "framework/base/ABlock.h"
#include "kit/backend/dsply.h"
#include "kit/core/keys.h"
#include "kit/draw/draw.h"
#include "kit/events/event.h"
#include "kit/objects/menu.h"
#include "kit/objects/wgt.h"
#include "kit/widgets/lbox.h"

#include <algorithm>
#include <new>

namespace {

// The nothrow form makes a failed allocation return null instead of throwing.
AOIWidget* CreateLayersList(ACommandHandler* nextHandler, AOIWidget* parent, kit::Widget* child, std::intptr_t) {
    return new (std::nothrow) ALayersList(nextHandler, parent, child);
}

// A namespace-scope object, so the class name and the factory are handed over during static
// initialization, without a call from elsewhere.
const AWidgetClassRegistrar sRegistrar("LayersList", &CreateLayersList);

// The layer locks of the lock menu, in order.
constexpr std::int32_t kLockBits[] = {
    ALayerInfo::kLockName,         ALayerInfo::kLockUnits,     ALayerInfo::kLockType,      ALayerInfo::kLockInfo,
    ALayerInfo::kLockInterpMethod, ALayerInfo::kLockAllParams, ALayerInfo::kInhibitDelete,
};

// The lock text of one bit without its ", ".
std::string LockLabel(std::int32_t bit) {
    // The result becomes a menu label that ClickLock later hands to ParseLockFlags, so only the
    // separators at the end may go. A text of nothing but separators ends up empty.
    std::string text = ALayerInfo::LockFlagsText(bit);
    while (!text.empty() && (text.back() == ' ' || text.back() == ',')) text.pop_back();
    return text;
}

bool IsGroup(const ALayerInfo& copy) { return copy.Kind().gathersFollowing; }

}  // namespace

// The manager is still null here and neither menu has been filled; Attach does both.
ALayersList::ALayersList(ACommandHandler* nextHandler, AView* superView, kit::Widget* list)
    : AListBox(nextHandler, superView, list),
      fCheckIcon("LayersMod", "Check*Icon"),
      fEyeIcon("LayersMod", "Eye*Icon"),
      fEyeClosedIcon("LayersMod", "EyeClosed*Icon"),
      fLockIcon("LayersMod", "Lock*Icon"),
      fTypeMenu(std::make_unique<APopUpMenu>(nextHandler)),
      fLockMenu(std::make_unique<APopUpMenu>(nextHandler)) {}

ALayersList::~ALayersList() = default;

// Null when the window is missing or of another class, so callers test it. ClickLock, ClickTags
// and ClickType leave that test to HandleClick, which returns before reaching them.
ALayersDialog* ALayersList::Dialog() { return dynamic_cast<ALayersDialog*>(GetWindow()); }

// The title row 0 and rows past the last copy give null. The result points at the dialog's own
// copy, so a write through it changes the dialog's data directly.
ALayerInfo* ALayersList::CopyOf(int row) {
    ALayersDialog* dialog = Dialog();
    if (dialog == nullptr || row < 1 || row > dialog->CountRows()) return nullptr;
    return &dialog->Row(row);
}

// A null document is accepted: the lock menu is still built, and the type menu is filled with no
// items.
void ALayersList::Attach(AMeshDocument* document) {
    fManager = document != nullptr ? document->GetLayerManager() : nullptr;
    BuildMenus();
}

void ALayersList::BuildMenus() {
    const AFont font("CommonResources", "fStdTextFont");
    std::vector<listcells::MenuItem> types;
    if (fManager != nullptr) {
        AStringBlock labels;
        fManager->ListLayerTypeNames(labels);
        for (std::int32_t i = 0; i < labels.Count(); ++i) {
            // The id counts the names kept, not the names listed, so a skipped root leaves no gap:
            // a root followed by two other types gives the ids 1 and 2.
            if (!ALayerManager::IsRootName(labels[i])) types.push_back({labels[i], static_cast<std::int32_t>(types.size()) + 1});
        }
    }
    listcells::FillCheckableMenu(*fTypeMenu, types, &font);
    std::vector<listcells::MenuItem> locks;
    // ClickLock reads the bit back from the item id to decide on the tick.
    for (const std::int32_t bit : kLockBits) locks.push_back({LockLabel(bit), bit});
    listcells::FillCheckableMenu(*fLockMenu, locks);
}

// ---- rows

void ALayersList::SetUp() {
    AListBox::SetUp();
    kit::Widget* list = GetKitWidget();
    listcells::EnsureColumns(list, kTypeColumn);
    constexpr int kMark = 18;
    const int width = WGT_GetBox(list).w;
    // Four mark columns and 2 spare units come off first. A list 374 wide leaves 300, split into
    // 120 for the name, 75 for the units and 105 for the type. The type takes the remainder, so
    // integer rounding loses nothing. Below a width of 164 the minimum of 90 applies and the
    // columns are wider than the list.
    const int rest = std::max(width - 4 * kMark - 2, 90);
    listcells::SetColumnWidths(list, {kMark, kMark, kMark, rest * 4 / 10, rest * 25 / 100, kMark,
                                      rest - rest * 4 / 10 - rest * 25 / 100});
    std::vector<std::string> titles;
    // Columns without a title yield an empty string, which keeps the later titles at their own
    // column.
    for (int col = 1; col <= kTypeColumn; ++col) titles.push_back(GetCellText(col, 0));
    ShowTitles(titles);
    SetTitlePicture(kCurrentColumn, fCheckIcon);
    SetTitlePicture(kVisibleColumn, fEyeIcon);
    SetTitlePicture(kLockColumn, fLockIcon);
    // The type cell of each row carries the row's number.
    for (int row = 1; row <= LBOX_GetUsedRows(list); ++row) {
        LBOX_GoColRow(list, kTypeColumn, row);
        LBOX_CurSetClientData(list, reinterpret_cast<void*>(static_cast<std::intptr_t>(row)));
    }
}

void ALayersList::Reset() { LBOX_Reset(GetKitWidget()); }

void ALayersList::Rebuild() {
    ALayersDialog* dialog = Dialog();
    if (dialog == nullptr) return;
    kit::Widget* list = GetKitWidget();
    LBOX_EndEdit(list);
    // Position and current cell are read before Reset and restored only once the rows exist again.
    const int origin = LBOX_QueryViewOrigin(list);
    const kit::Cell cell = LBOX_CurQueryCell(list);
    Reset();
    for (int row = 1; row <= dialog->CountRows(); ++row) LBOX_InsertRow(list, row);
    SetUp();
    LBOX_GoCell(list, cell);
    LBOX_SetViewOrigin(list, origin);
    WGT_Inval(list, nullptr);
}

void ALayersList::EndCellEdit() {
    kit::Widget* list = GetKitWidget();
    kit::Cell edited;
    if (!LBOX_QueryEditedCell(list, edited)) return;
    // CommitEdit asks whether the current cell is being edited, so the list must stand on the
    // edited cell first; otherwise the typed text would be dropped.
    LBOX_GoCell(list, edited);
    CommitEdit(edited, 0);
}

// Removes the list's row only. The row number comes from the dialog, so the layer row must still
// name the row to remove; one past the list's end is ignored.
void ALayersList::DeleteCurrentRow() {
    ALayersDialog* dialog = Dialog();
    kit::Widget* list = GetKitWidget();
    if (dialog == nullptr || dialog->GetLayerRow() > LBOX_GetUsedRows(list)) return;
    LBOX_GoColRow(list, kNameColumn, dialog->GetLayerRow());
    LBOX_DeleteRow(list);
}

void ALayersList::InsertCurrentRow() {
    ALayersDialog* dialog = Dialog();
    if (dialog == nullptr) return;
    kit::Widget* list = GetKitWidget();
    // The new row takes the layer row's number, so the dialog must have set that before this call.
    LBOX_InsertRow(list, dialog->GetLayerRow());
    LBOX_GoColRow(list, kTypeColumn, dialog->GetLayerRow());
    LBOX_CurSetClientData(list, reinterpret_cast<void*>(static_cast<std::intptr_t>(dialog->CountRows())));
}

// ---- texts and editing

std::string ALayersList::GetCellText(int col, int row) {
    // The titles are answered before the copy is looked up, because CopyOf gives null for row 0.
    if (row == 0) {
        switch (col) {
            case kNameColumn: return "Name";
            case kUnitsColumn: return "Units";
            case kTypeColumn: return "Type";
            default: return {};
        }
    }
    ALayerInfo* copy = CopyOf(row);
    if (copy == nullptr) return {};
    switch (col) {
        case kNameColumn: return copy->GetName();
        // Units held by a copy of another type stay hidden rather than being shown as if they
        // applied.
        case kUnitsColumn: return layersdialog::TypeOf(*copy).IsContour() ? copy->GetUnits() : std::string();
        case kTypeColumn: return Dialog()->GetTypeLabel(row);
        default: return {};
    }
}

// The type column is left out although GetCellText has a text for it: DrawCell draws that one
// itself, together with its button.
bool ALayersList::HasCurrentText(ACell cell) { return IsTextCell(cell.col) && CopyOf(cell.row) != nullptr; }

void ALayersList::SetCurrentText(ACell cell, const std::string& text) {
    ALayersDialog* dialog = Dialog();
    if (dialog == nullptr || CopyOf(cell.row) == nullptr) return;
    if (cell.col == kNameColumn) dialog->SetLayerName(cell.row, text, true, true);
    if (cell.col == kUnitsColumn) dialog->SetLayerUnits(cell.row, text);
    RedrawRow(cell.row);
}

int ALayersList::IsCellEditable(ACell cell) {
    const ALayerInfo* copy = CopyOf(cell.row);
    if (copy == nullptr) return 0;
    const std::int32_t locks = copy->GetLockFlags();
    if (cell.col == kNameColumn) return (locks & ALayerInfo::kLockName) == 0 ? 1 : 0;
    // Both conditions must hold: the type has units at all, and their lock is clear.
    if (cell.col == kUnitsColumn)
        return layersdialog::TypeOf(*copy).IsContour() && (locks & ALayerInfo::kLockUnits) == 0 ? 1 : 0;
    return 0;
}

void ALayersList::CommitEdit(ACell cell, int) {
    // The editor closes first: storing a name may rebuild the rows.
    kit::Widget* list = GetKitWidget();
    if (cell.row < 1 || !LBOX_IsCurEdited(list)) return;
    // The text is fetched while the editor is still open and is kept in a local string, so closing
    // the editor cannot affect it.
    const std::string text = LBOX_GetEditStr(list);
    LBOX_EndEdit(list);
    SetCurrentText(cell, text);
}

void ALayersList::CellChanged(ACell cell, int code) {
    AListBox::CellChanged(cell, code);
    ALayersDialog* dialog = Dialog();
    // Moving between columns of the layer row does not select it again.
    if (dialog != nullptr && CopyOf(cell.row) != nullptr && cell.row != dialog->GetLayerRow())
        dialog->SelectLayerRow(cell.row);
}

// Invalidates cell by cell and then returns to the former current cell, so callers keep their
// place. A row past the end does nothing.
void ALayersList::RedrawRow(int row) {
    kit::Widget* list = GetKitWidget();
    const kit::Cell saved = LBOX_CurQueryCell(list);
    for (int col = 1; col <= LBOX_GetUsedCols(list) && row <= LBOX_GetUsedRows(list); ++col) {
        LBOX_GoColRow(list, col, row);
        LBOX_CurInval(list);
    }
    LBOX_GoCell(list, saved);
}

// ---- drawing

bool ALayersList::ShowsTypeButton(int row) {
    // DrawCell and ClickType share this test, so the type menu opens exactly where the button is
    // drawn.
    ALayersDialog* dialog = Dialog();
    const ALayerInfo* copy = CopyOf(row);
    return dialog != nullptr && copy != nullptr && row == dialog->GetLayerRow() && dialog->CanChangeType(row, false) &&
           (copy->GetLockFlags() & ALayerInfo::kLockType) == 0;
}

void ALayersList::DrawCell(ACell cell, int, const kit::Rect& cellRect) {
    const ALayerInfo* copy = CopyOf(cell.row);
    ALayersDialog* dialog = Dialog();
    if (copy == nullptr || dialog == nullptr) return;
    kit::Widget* list = GetKitWidget();
    const AColor foreground("LBox", "DefFgColor");
    DRAW_SetColors(list, foreground.Get(), nullptr);
    const bool layerRow = cell.row == dialog->GetLayerRow();
    switch (cell.col) {
        case kCurrentColumn:
            if (copy->GetCurrentMark() != 0) listcells::DrawIconInCell(list, fCheckIcon, cellRect);
            break;
        case kVisibleColumn:
            if (copy->IsVisible() != 0) {
                listcells::DrawIconInCell(list, fEyeIcon, cellRect);
            } else {
                listcells::DrawDimmedIconInCell(list, fEyeClosedIcon, cellRect);
            }
            break;
        case kLockColumn:
            if (copy->GetLockFlags() != 0) listcells::DrawIconInCell(list, fLockIcon, cellRect);
            // The same permission is tested in ClickLock, so the button appears only where a click
            // can open the menu.
            if (layerRow && dialog->ChangeLockAllowed())
                listcells::DrawButtonAtRight(list, AIcon("DialogMod", "iPopUpButton"), cellRect);
            break;
        case kTagsColumn:
            listcells::DrawIconInCell(
                list, AIcon("IconsMod", copy->TagNames().Count() > 0 ? "iInfoIcon" : "iNoInfoIcon"), cellRect);
            break;
        case kTypeColumn:
            DrawCellText(GetCellText(cell.col, cell.row));
            if (ShowsTypeButton(cell.row)) {
                const AColor black = AColor::AColorById(3);
                DRAW_SetColors(list, black.Get(), nullptr);
                listcells::DrawButtonAtRight(list, AIcon("DialogMod", "iPopUpButton"), cellRect);
                DRAW_SetColors(list, foreground.Get(), nullptr);
            }
            break;
        // Name and units land here; HasCurrentText reports them as text cells instead.
        default: break;
    }
    // The icons keep their colours on a selected row.
    if (LBOX_IsCurSelected(list)) LBOX_CurSelInvert(list);
}

// ---- clicks and keys

void ALayersList::HandleClick(ACell cell, int code, const kit::Rect& cellRect) {
    ALayersDialog* dialog = Dialog();
    ALayerInfo* copy = CopyOf(cell.row);
    AListBox::HandleClick(cell, code, cellRect);
    if (dialog == nullptr || copy == nullptr) return;
    // If the layer row is still 2 at this point, a click on the eye of row 5 only selects row 5,
    // and a further click there toggles the eye.
    if (cell.row != dialog->GetLayerRow()) {
        dialog->SelectLayerRow(cell.row);
        // The first click on a row edits nothing; the next one may.
        fLastRow = -1;
        return;
    }
    switch (cell.col) {
        case kCurrentColumn:
            // A group cannot become the current layer; the click beeps and changes nothing.
            if (IsGroup(*copy)) {
                DSPLY_Beep();
            } else {
                dialog->SetCurrentLayerRow(cell.row);
            }
            break;
        case kVisibleColumn: dialog->SetLayerVisible(cell.row, copy->IsVisible() != 0 ? 0 : 1); break;
        case kLockColumn: ClickLock(cell.row, cellRect); break;
        case kTagsColumn: ClickTags(cell.row); break;
        case kTypeColumn: ClickType(cell.row, cellRect); break;
        default: break;
    }
    RedrawRow(cell.row);
}

void ALayersList::ClickLock(int row, const kit::Rect& cellRect) {
    ALayersDialog* dialog = Dialog();
    if (!dialog->ChangeLockAllowed()) return;
    const std::int32_t locks = dialog->Row(row).GetLockFlags();
    const bool contour = layersdialog::TypeOf(dialog->Row(row)).IsContour();
    kit::Menu* items = fLockMenu->GetKitMenu();
    if (items == nullptr) return;
    // The menu is shared by all rows, so ticks and visibility are set anew for this layer each
    // time before it opens.
    for (int i = 0; i < MENU_GetNumItems(items); ++i) {
        MENU_GoIndex(items, i);
        const std::int32_t bit = MENU_CurGetId(items);
        MENU_CurSetChecked(items, (locks & bit) != 0 ? 1 : 0);
        if (bit == ALayerInfo::kLockInterpMethod) MENU_CurSetVisibility(items, contour ? 1 : 0);
    }
    // A negative result means nothing was chosen, and the locks stay as they are.
    if (listcells::PopUpMenuAtCell(*this, *fLockMenu, cellRect) < 0) return;
    const std::int32_t bits = ALayerInfo::ParseLockFlags(fLockMenu->GetChosenLabel());
    // Choosing a lock toggles it and keeps the others: with flags 5, choosing bit 4 gives 1, and
    // choosing bit 2 gives 7.
    dialog->SetLayerLock(row, (locks & bits) != 0 ? locks & ~bits : locks | bits);
}

void ALayersList::ClickTags(int row) {
    ALayerInfo& copy = Dialog()->Row(row);
    if ((copy.GetLockFlags() & ALayerInfo::kLockInfo) != 0) return;
    std::vector<ATagsDialog::Tag> tags;
    if (!ATagsDialog::Edit("Layer", copy.TagNames(), copy.TagValues(), tags)) return;
    // The edited list replaces the old tags, so they are cleared first; a cancelled dialog has
    // returned before this and leaves them alone.
    copy.ClearTags();
    for (const ATagsDialog::Tag& tag : tags) copy.AddTag(tag.name, tag.value);
}

void ALayersList::ClickType(int row, const kit::Rect& cellRect) {
    ALayersDialog* dialog = Dialog();
    if (!ShowsTypeButton(row)) return;
    const std::string label = dialog->GetTypeLabel(row);
    const bool anyType = dialog->CanChangeType(row, true);
    // An existing layer turns only into the kind its kind names.
    const char* turnsInto = dialog->Row(row).Kind().turnsInto;
    // A kind that turns into nothing gives an empty name. The test for empty below then disables
    // the item, even if a label's type name were empty too.
    const std::string other = turnsInto != nullptr ? turnsInto : "";
    // Built as it opens: the kinds offered are those registered now.
    BuildMenus();
    kit::Menu* items = fTypeMenu->GetKitMenu();
    if (items == nullptr) return;
    for (int i = 0; i < MENU_GetNumItems(items); ++i) {
        MENU_GoIndex(items, i);
        const std::string item = MENU_CurGetLabel(items);
        // Every type stays listed; those this layer cannot become are disabled, not removed.
        MENU_CurSetChecked(items, item == label ? 1 : 0);
        const bool enabled =
            anyType || (fManager != nullptr && !other.empty() && fManager->TypeNameFromDisplayName(item) == other);
        MENU_CurSetEnabled(items, enabled ? 1 : 0);
    }
    if (listcells::PopUpMenuAtCell(*this, *fTypeMenu, cellRect) >= 0 && fManager != nullptr) {
        const std::string chosen = fManager->TypeNameFromDisplayName(fTypeMenu->GetChosenLabel());
        // An empty type name means the label has no matching type, so the layer is left unchanged.
        if (!chosen.empty()) dialog->ChangeLayerType(row, chosen);
    }
    kit::Widget* list = GetKitWidget();
    LBOX_GoColRow(list, kTypeColumn, row);
    LBOX_CurInval(list);
    dialog->SelectLayerRow(row);
}

void ALayersList::HandleListKey(ACell cell, int code) {
    ALayersDialog* dialog = Dialog();
    AListBox::HandleListKey(cell, code);
    const int key = EVENT_KbUserGetCode();
    if (dialog == nullptr || (key != kit::kKeyUp && key != kit::kKeyDown)) return;
    // Read after the base class has handled the key, so this is the row the key led to.
    const int row = LBOX_CurQueryCell(GetKitWidget()).row;
    if (row == dialog->GetLayerRow() || CopyOf(row) == nullptr) return;
    // The old row is marked while the dialog still names it; its buttons belong to the layer row
    // only and have to disappear.
    RedrawRow(dialog->GetLayerRow());
    dialog->SelectLayerRow(row);
}
