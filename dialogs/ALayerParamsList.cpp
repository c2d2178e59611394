/*
 * Shows the parameters of the layers dialog's chosen layer row, one to a list row, and passes
 * edits on to that row's record. No parameter is kept here: drawing, clicks and commits fetch the
 * record from the dialog anew through Copy(). List rows count from 1 and parameter indexes from 0,
 * hence the "row - 1" throughout. A click on another row only selects it in the dialog; a click on
 * the selected row goes to its column's handler, which tests the locks before it changes anything.
 * Attach supplies the layer manager, the time setting and the menus that those handlers use.
 */
#include "dialogs/ALayerParamsList.h"

#include "dialogs/ALayersDialog.h"
#include "dialogs/ATagsDialog.h"
#include "dialogs/LayersDialogTypes.h"
#include "dialogs/ListCells.h"
#include "document/layers/ALayer.h"
#include "document/layers/ALayerInfo.h"
#include "document/layers/AParameterInfo.h"
#include "document/layers/LayerRoles.h"
#include "document/layers/XStoredData.h"
#include "document/project/AMeshDocument.h"
#include "document/project/XDialogServices.h"
#include "framework/AOIResource.h"
#include "framework/base/ADataHandler.h"
#include "framework/base/ADataHandlerManager.h"
#include "kit/core/keys.h"
#include "kit/draw/draw.h"
#include "kit/events/event.h"
#include "kit/objects/menu.h"
#include "kit/objects/wgt.h"
#include "kit/widgets/lbox.h"

#include <algorithm>
#include <charconv>
#include <system_error>
#include <new>

namespace {

// Returns null when memory runs out, since the allocation does not throw.
AOIWidget* CreateLayerParamsList(ACommandHandler* nextHandler, AOIWidget* parent, kit::Widget* child,
                                 std::intptr_t) {
    return new (std::nothrow) ALayerParamsList(nextHandler, parent, child);
}

// The registrar's constructor ties the name to the factory during static initialisation, so no
// other code here has to call it.
const AWidgetClassRegistrar sRegistrar("LayerParamsList", &CreateLayerParamsList);

// Count, names, texts and locks are asked for with this same kind value, so one index means the
// same parameter in each call. Another value in one of them could shift its indexes against the
// rows.
constexpr std::int32_t kAll = ALayerInfo::kAllKinds;

// The parameter locks of the lock menu, in order ("Lock Time" has none).
constexpr std::int32_t kLockBits[] = {
    AParameterInfo::kLockName,      AParameterInfo::kLockUnits,        AParameterInfo::kLockType,
    AParameterInfo::kLockInfo,      AParameterInfo::kLockDefaultValue, AParameterInfo::kDontOverride,
    AParameterInfo::kInhibitDelete, AParameterInfo::kLockKind,         AParameterInfo::kDontEvalColor,
};

// Strips the separators left at the end, so "X, " becomes "X". ClickLock hands the chosen label
// back to ParseLockFlags, so the label must stay a text which that function can read.
std::string LockLabel(std::int32_t bit) {
    std::string text = AParameterInfo::LockFlagsText(bit);
    while (!text.empty() && (text.back() == ' ' || text.back() == ',')) text.pop_back();
    return text;
}

// For "  12.5 " the first kept character is at 2 and the last at 5, so four characters are taken:
// "12.5".
std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    // A blank text ends here; substr would throw if it were given npos as its start.
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Changes ASCII letters only, whatever the locale; other bytes stay as they are. ClickValue uses
// it to compare parameter names without regard to case.
std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

}  // namespace

// Both menus start without items from here; BuildMenus fills them.
ALayerParamsList::ALayerParamsList(ACommandHandler* nextHandler, AView* superView, kit::Widget* list)
    : AListBox(nextHandler, superView, list),
      fCheckIcon("LayersMod", "Check*Icon"),
      fTypeMenu(std::make_unique<APopUpMenu>(nextHandler)),
      fLockMenu(std::make_unique<APopUpMenu>(nextHandler)) {}

ALayerParamsList::~ALayerParamsList() = default;

// Null when the list's window is not a layers dialog. A non-null Copy() implies a non-null
// Dialog(), which GetCellText relies on.
ALayersDialog* ALayerParamsList::Dialog() { return dynamic_cast<ALayersDialog*>(GetWindow()); }

ALayerInfo* ALayerParamsList::Copy() {
    ALayersDialog* dialog = Dialog();
    // Layer rows count from 1, so row 0 or one past the end means that no layer is chosen.
    if (dialog == nullptr || dialog->GetLayerRow() < 1 || dialog->GetLayerRow() > dialog->CountRows()) return nullptr;
    return &dialog->Row(dialog->GetLayerRow());
}

// Counts the record's parameters, not the rows now in the list. The two can differ until Rebuild
// runs, so methods test their row against this count.
int ALayerParamsList::CountRows() {
    const ALayerInfo* copy = Copy();
    return copy != nullptr ? copy->CountParameters(kAll) : 0;
}

bool ALayerParamsList::IsDataLayer() {
    const ALayerInfo* copy = Copy();
    return copy != nullptr && layersdialog::TypeOf(*copy).IsData();
}

// Override values belong to the record's owner, not to the record, so a record without an owner
// has none. They keep the value type from being changed.
bool ALayerParamsList::HasOverrides(int row) {
    const ALayerInfo* copy = Copy();
    return copy != nullptr && copy->GetOwner() != nullptr && copy->GetOwner()->HasOverrideValues(kAll, row - 1);
}

std::int32_t ALayerParamsList::EffectiveLocks(int row) {
    const ALayerInfo* copy = Copy();
    if (copy == nullptr) return 0;
    // Tested before the row range, so under the layer-wide lock even a row outside the list
    // reports every lock.
    if ((copy->GetLockFlags() & ALayerInfo::kLockAllParams) != 0) return kAllLocks;
    return row >= 1 && row <= CountRows() ? copy->GetParameterLockFlags(kAll, row - 1) : 0;
}

bool ALayerParamsList::IsConstantText(const std::string& typed) {
    const std::string text = Trimmed(typed);
    if (text.empty()) return false;
    // The first quote after the opening one must be the last character. In "a" + "b" that quote is
    // at 2 while the text ends at 8, so it counts as an expression, though it begins and ends with
    // quotes.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        return text.find('"', 1) == text.size() - 1;
    // The whole text one number, in the "C" form ("12.5", "-3e2").
    double value = 0.0;
    const char* end = text.data() + text.size();
    // from_chars takes no leading plus sign, so one is skipped by hand.
    const auto [stop, error] = std::from_chars(text.data() + (text.front() == '+' ? 1 : 0), end, value);
    // The number must use up the whole text: "12.5" passes, "12 m" stops early and fails. A number
    // too large for a double reports an error and so counts as an expression.
    return error == std::errc() && stop == end;
}

void ALayerParamsList::Attach(AMeshDocument* document) {
    // Without a document the manager is null and timing stays off, but the menus are still built.
    fManager = document != nullptr ? document->GetLayerManager() : nullptr;
    BuildMenus();
    // Read only here, so a later change of the project's time setting reaches the list at the next
    // Attach.
    fTimeEnabled = document != nullptr && document->GetPreferences().enableTime;
}

void ALayerParamsList::BuildMenus() {
    const AFont font("CommonResources", "fStdTextFont");
    std::vector<std::string> names;
    ADataHandlerManager::ListTypeNames(names);
    std::vector<listcells::MenuItem> types;
    for (const std::string& name : names) {
        // Ids count the accepted names only: "A", "*B", "C" give A the id 1 and C the id 2.
        if (!name.empty() && name.front() != '*') types.push_back({name, static_cast<std::int32_t>(types.size()) + 1});
    }
    listcells::FillCheckableMenu(*fTypeMenu, types, &font);
    std::vector<listcells::MenuItem> locks;
    // The bit itself is the item's id, which lets ClickLock test each item directly against the
    // lock flags.
    for (const std::int32_t bit : kLockBits) locks.push_back({LockLabel(bit), bit});
    listcells::FillCheckableMenu(*fLockMenu, locks);
}

// ---- rows

void ALayerParamsList::SetUp() {
    AListBox::SetUp();
    kit::Widget* list = GetKitWidget();
    listcells::EnsureColumns(list, kValueColumn);
    constexpr int kMark = 18;
    const int width = WGT_GetBox(list).w;
    // The three mark columns are taken off first. The floor of 120 keeps the text columns usable
    // in a narrow box, where the columns may then be wider than the box.
    const int rest = std::max(width - 3 * kMark - 2, 120);
    // For a width of 256, rest is 200: name 60, units 40, type 40 and value 60, with the marks at
    // 18 each.
    listcells::SetColumnWidths(list, {kMark, kMark, rest * 3 / 10, rest * 2 / 10, rest * 2 / 10, kMark,
                                      rest - rest * 7 / 10});
    std::vector<std::string> titles;
    // Columns without a title give an empty text here; the lock column gets a picture instead.
    for (int col = 1; col <= kValueColumn; ++col) titles.push_back(GetCellText(col, 0));
    ShowTitles(titles);
    SetTitlePicture(kLockColumn, AIcon("LayersMod", "Lock*Icon"));
    for (int row = 1; row <= LBOX_GetUsedRows(list); ++row) {
        LBOX_GoColRow(list, kValueColumn, row);
        // The row number itself is stored in the pointer, so it must never be dereferenced or
        // freed. The loop also moves the list's current cell, which Rebuild puts back afterwards.
        LBOX_CurSetClientData(list, reinterpret_cast<void*>(static_cast<std::intptr_t>(row)));
    }
    // Parameter 1 of an information or domain layer is the layer's own value.
    const ALayerInfo* copy = Copy();
    if (copy != nullptr && LBOX_GetUsedRows(list) > 0 && layersdialog::TypeOf(*copy).IsContour()) {
        const AFont title("CommonResources", "fStdTitleFont");
        LBOX_SetCellRangeCx(list, kit::Cell{kNameColumn, 1}, kit::Cell{kNameColumn, 1},
                            kit::CellContext{title.Get(), 0, 0});
    }
}

void ALayerParamsList::Reset() { LBOX_Reset(GetKitWidget()); }

void ALayerParamsList::Rebuild() {
    kit::Widget* list = GetKitWidget();
    // Ends an open edit without passing its text to SetCurrentText. A caller that wants the typed
    // text kept must call EndCellEdit first.
    LBOX_EndEdit(list);
    // Scroll origin and current cell are read before Reset and restored only after SetUp, which
    // moves the current cell itself.
    const int origin = LBOX_QueryViewOrigin(list);
    const kit::Cell cell = LBOX_CurQueryCell(list);
    Reset();
    const int rows = CountRows();
    for (int row = 1; row <= rows; ++row) LBOX_InsertRow(list, row);
    SetUp();
    LBOX_GoCell(list, cell);
    LBOX_SetViewOrigin(list, origin);
    WGT_Inval(list, nullptr);
}

void ALayerParamsList::EndCellEdit() {
    kit::Widget* list = GetKitWidget();
    kit::Cell edited;
    if (!LBOX_QueryEditedCell(list, edited)) return;
    // CommitEdit asks whether the current cell is being edited, so the edited cell must be made
    // current first.
    LBOX_GoCell(list, edited);
    CommitEdit(edited, 0);
}

// ---- texts and editing

std::string ALayerParamsList::GetCellText(int col, int row) {
    // Titles are answered before any record is fetched, so they show even when no layer is chosen.
    if (row == 0) {
        switch (col) {
            case kNameColumn: return "Name";
            case kUnitsColumn: return "Units";
            case kTypeColumn: return "Type";
            case kValueColumn: return "Value";
            default: return {};
        }
    }
    ALayersDialog* dialog = Dialog();
    ALayerInfo* copy = Copy();
    if (copy == nullptr || row < 1 || row > CountRows()) return {};
    const std::int32_t index = row - 1;
    switch (col) {
        case kNameColumn: return copy->GetParameterName(kAll, index);
        case kUnitsColumn: return dialog->GetParameterUnitsText(index, 0);
        case kTypeColumn: return copy->GetParameterTypeName(kAll, index);
        case kValueColumn: {
            if (IsDataLayer()) {
                const XStoredData* data = StoredDataOf(dynamic_cast<ALayer*>(copy->GetOwner()));
                const std::int32_t columns = data != nullptr ? data->CountDataParameters() : 0;
                // With three data columns, rows 1 to 3 read as static data and row 4 as empty.
                // Without stored data every row reads as empty.
                return row <= columns ? "<Static Data>" : "<Empty Parameter>";
            }
            const std::string text = copy->GetParameterText(kAll, index);
            // The text " 12.5 " shows as "12.5" and "x*2" as "Expression...". This shortened form
            // is for display only: IsCellEditable refuses the value column, so it is not typed
            // back over the real expression.
            return IsConstantText(text) ? Trimmed(text) : "Expression...";
        }
        default: return {};
    }
}

bool ALayerParamsList::HasCurrentText(ACell cell) {
    return IsTextCell(cell.col) && cell.row >= 1 && cell.row <= CountRows();
}

void ALayerParamsList::SetCurrentText(ACell cell, const std::string& text) {
    ALayersDialog* dialog = Dialog();
    ALayerInfo* copy = Copy();
    if (dialog == nullptr || copy == nullptr || cell.row < 1 || cell.row > CountRows()) return;
    const std::int32_t index = cell.row - 1;
    switch (cell.col) {
        // Name and units go through the dialog, while a value is written straight to the record.
        case kNameColumn: dialog->SetParameterName(text, index, 0, true, true); break;
        case kUnitsColumn: dialog->SetParameterUnits(text, index, 0); break;
        case kValueColumn: copy->SetParameterText(kAll, text, index); break;
        default: break;
    }
    // The row is drawn from the record again, so it shows what was really stored, not what was
    // typed.
    RedrawRow(cell.row);
}

int ALayerParamsList::IsCellEditable(ACell cell) {
    if (cell.row < 1 || cell.row > CountRows()) return 0;
    const std::int32_t locks = EffectiveLocks(cell.row);
    if (cell.col == kNameColumn) return (locks & AParameterInfo::kLockName) == 0 ? 1 : 0;
    // A data layer keeps its units fixed, though its parameter names can still be edited unless
    // locked.
    if (cell.col == kUnitsColumn) return !IsDataLayer() && (locks & AParameterInfo::kLockUnits) == 0 ? 1 : 0;
    return 0;
}

void ALayerParamsList::CommitEdit(ACell cell, int) {
    kit::Widget* list = GetKitWidget();
    // Once an edit is committed, a second call finds none open and changes nothing.
    if (cell.row < 1 || !LBOX_IsCurEdited(list)) return;
    // The text must be fetched before the edit ends. It is stored last because SetCurrentText
    // redraws the row and moves through its cells.
    const std::string text = LBOX_GetEditStr(list);
    LBOX_EndEdit(list);
    SetCurrentText(cell, text);
}

void ALayerParamsList::CellChanged(ACell cell, int code) {
    AListBox::CellChanged(cell, code);
    ALayersDialog* dialog = Dialog();
    // The test against the dialog's own row keeps a row that is already selected from being
    // selected again.
    if (dialog != nullptr && cell.row >= 1 && cell.row <= CountRows() && cell.row != dialog->GetParameterRow())
        dialog->SelectParameterRow(cell.row);
}

void ALayerParamsList::RedrawRow(int row) {
    kit::Widget* list = GetKitWidget();
    // Invalidating works on the current cell, so the loop has to move it; it is saved here and
    // restored at the end. A row beyond the used ones draws nothing.
    const kit::Cell saved = LBOX_CurQueryCell(list);
    for (int col = 1; col <= LBOX_GetUsedCols(list) && row <= LBOX_GetUsedRows(list); ++col) {
        LBOX_GoColRow(list, col, row);
        LBOX_CurInval(list);
    }
    LBOX_GoCell(list, saved);
}

// ---- drawing

void ALayerParamsList::DrawCell(ACell cell, int, const kit::Rect& cellRect) {
    ALayersDialog* dialog = Dialog();
    ALayerInfo* copy = Copy();
    if (dialog == nullptr || copy == nullptr || cell.row < 1 || cell.row > CountRows()) return;
    kit::Widget* list = GetKitWidget();
    const AColor foreground("LBox", "DefFgColor");
    DRAW_SetColors(list, foreground.Get(), nullptr);
    // Buttons are drawn on this row only, just as HandleClick acts on this row only.
    const bool parameterRow = cell.row == dialog->GetParameterRow();
    const std::int32_t locks = EffectiveLocks(cell.row);
    // Kept apart from the effective locks: a parameter with locks of its own still gets the menu
    // button, but under the layer-wide lock ClickLock refuses, so no button is drawn.
    const bool allLocked = (copy->GetLockFlags() & ALayerInfo::kLockAllParams) != 0;
    const bool selected = LBOX_IsCurSelected(list);
    switch (cell.col) {
        case kTimedColumn:
            if (copy->IsParameterTimed(cell.row - 1) != 0)
                listcells::DrawIconInCell(list, AIcon("LayersMod", "iClockIcon"), cellRect);
            break;
        case kLockColumn:
            if (locks != 0) listcells::DrawIconInCell(list, AIcon("LayersMod", "Lock*Icon"), cellRect);
            if (parameterRow && dialog->ChangeLockAllowed() && !allLocked)
                listcells::DrawButtonAtRight(list, AIcon("DialogMod", "iPopUpButton"), cellRect);
            break;
        case kTypeColumn:
            // The same conditions guard ClickType. Change both together, or a button may show that
            // does nothing.
            if (parameterRow && (locks & AParameterInfo::kLockType) == 0 && !IsDataLayer() && !HasOverrides(cell.row))
                listcells::DrawTextBeforeButton(*this, GetCellText(cell.col, cell.row),
                                                AIcon("DialogMod", "iPopUpButton"), cellRect);
            else
                DrawCellText(GetCellText(cell.col, cell.row));
            break;
        case kTagsColumn: {
            const AParameterInfo* parameter = copy->GetParameter(kAll, cell.row - 1);
            const bool tagged = parameter != nullptr && parameter->TagNames().Count() > 0;
            listcells::DrawIconInCell(list, AIcon("IconsMod", tagged ? "iInfoIcon" : "iNoInfoIcon"), cellRect);
            break;
        }
        case kValueColumn:
            // Matches the test at the head of ClickValue, so the calculator button appears only
            // where a click on it can open the editor.
            if (parameterRow && (locks & AParameterInfo::kLockDefaultValue) == 0 && !IsDataLayer())
                listcells::DrawTextBeforeButton(*this, GetCellText(cell.col, cell.row),
                                                AIcon("IconsMod", "iCalculatorButton"), cellRect);
            else
                DrawCellText(GetCellText(cell.col, cell.row));
            break;
        default: break;
    }
    // The icons keep their colours on a selected row.
    if (selected) LBOX_CurSelInvert(list);
}

// ---- clicks and keys

void ALayerParamsList::HandleClick(ACell cell, int code, const kit::Rect& cellRect) {
    ALayersDialog* dialog = Dialog();
    AListBox::HandleClick(cell, code, cellRect);
    if (dialog == nullptr || Copy() == nullptr || cell.row < 1 || cell.row > CountRows()) return;
    dialog->EndLayerListEdit();
    if (cell.row != dialog->GetParameterRow()) {
        dialog->SelectParameterRow(cell.row);
        // The first click on a row edits nothing; the next one may.
        fLastRow = -1;
        return;
    }
    switch (cell.col) {
        case kTimedColumn: ClickTimed(cell.row); break;
        case kLockColumn: ClickLock(cell.row, cellRect); break;
        case kTypeColumn: ClickType(cell.row, cellRect); break;
        case kTagsColumn: ClickTags(cell.row); break;
        case kValueColumn: ClickValue(cell.row, cellRect); break;
        default: break;
    }
    // ClickTimed, ClickLock and ClickTags do not redraw anything themselves and depend on this.
    RedrawRow(cell.row);
}

void ALayerParamsList::ClickTimed(int row) {
    if (!fTimeEnabled || (EffectiveLocks(row) & AParameterInfo::kLockTime) != 0) return;
    ALayerInfo* copy = Copy();
    // The record refuses to clear it while the layer holds override values.
    copy->SetParameterTimed(copy->IsParameterTimed(row - 1) != 0 ? 0 : 1, row - 1);
}

void ALayerParamsList::ClickLock(int row, const kit::Rect& cellRect) {
    ALayersDialog* dialog = Dialog();
    // Copy() and Dialog() are used unchecked in the click handlers because HandleClick has already
    // tested both.
    if ((Copy()->GetLockFlags() & ALayerInfo::kLockAllParams) != 0 || !dialog->ChangeLockAllowed()) return;
    const std::int32_t locks = EffectiveLocks(row);
    kit::Menu* items = fLockMenu->GetKitMenu();
    if (items == nullptr) return;
    for (int i = 0; i < MENU_GetNumItems(items); ++i) {
        MENU_GoIndex(items, i);
        MENU_CurSetChecked(items, (locks & MENU_CurGetId(items)) != 0 ? 1 : 0);
    }
    if (listcells::PopUpMenuAtCell(*this, *fLockMenu, cellRect) < 0) return;
    const std::int32_t bits = AParameterInfo::ParseLockFlags(fLockMenu->GetChosenLabel());
    // A lock that is set is cleared and one that is clear is set: locks 5 with bit 4 give 1, and
    // locks 1 with bit 4 give 5. The whole new set is passed, not just the change.
    dialog->SetParameterLock((locks & bits) != 0 ? locks & ~bits : locks | bits, row - 1, 0);
}

void ALayerParamsList::ClickType(int row, const kit::Rect& cellRect) {
    if (IsDataLayer() || HasOverrides(row) || (EffectiveLocks(row) & AParameterInfo::kLockType) != 0) return;
    const std::string current = Copy()->GetParameterTypeName(kAll, row - 1);
    // Built as it opens: the value types offered are those known now.
    BuildMenus();
    kit::Menu* items = fTypeMenu->GetKitMenu();
    if (items == nullptr) return;
    // Stays -1 when the menu does not offer the current type, for example one whose name begins
    // with "*".
    int checked = -1;
    for (int i = 0; i < MENU_GetNumItems(items); ++i) {
        MENU_GoIndex(items, i);
        if (MENU_CurGetLabel(items) == current) checked = i;
    }
    if (listcells::PopUpAtCell(*this, *fTypeMenu, cellRect, checked) >= 0) {
        // A label that no longer names a known handler leaves the type as it was.
        if (ADataHandler* handler = ADataHandlerManager::FindByName(fTypeMenu->GetChosenLabel()))
            Dialog()->SetParameterValueType(handler, row - 1, 0);
    }
    kit::Widget* list = GetKitWidget();
    LBOX_GoColRow(list, kTypeColumn, row);
    LBOX_CurInval(list);
}

void ALayerParamsList::ClickTags(int row) {
    if ((EffectiveLocks(row) & AParameterInfo::kLockInfo) != 0) return;
    AParameterInfo* parameter = Copy()->GetParameter(kAll, row - 1);
    if (parameter == nullptr) return;
    std::vector<ATagsDialog::Tag> tags;
    // The dialog fills a separate list, so a cancelled edit leaves the parameter's tags untouched.
    if (!ATagsDialog::Edit("Parameter", parameter->TagNames(), parameter->TagValues(), tags)) return;
    // The old tags go first, so that those removed in the dialog do not survive beside the new
    // ones.
    parameter->ClearTags();
    for (const ATagsDialog::Tag& tag : tags) parameter->AddTag(tag.name, tag.value);
}

void ALayerParamsList::ClickValue(int row, const kit::Rect& cellRect) {
    if (IsDataLayer() || (EffectiveLocks(row) & AParameterInfo::kLockDefaultValue) != 0) return;
    // Only the calculator button at the cell's right end opens the editor.
    const kit::Point at = WGT_QueryUserEventLoc(GetKitWidget());
    // For a cell at x 100 with width 80, clicks from 164 to 179 count.
    if (at.x < cellRect.x + cellRect.w - kCalculatorWidth || at.x >= cellRect.x + cellRect.w) return;
    ALayersDialog* dialog = Dialog();
    ALayerInfo* copy = Copy();
    const std::int32_t index = row - 1;
    AExpressionEditRequest request;
    request.text = copy->GetParameterText(kAll, index);
    request.layers = fManager;
    request.layer = dynamic_cast<ALayer*>(copy->GetOwner());
    // An index is given only when the record belongs to a layer; -1 stands for none.
    request.editedParameter = request.layer != nullptr ? index : -1;
    request.kinds = dialog->GetParameterKind();
    request.resultHandler = copy->GetParameterHandler(kAll, index);
    // The request carries the text both ways: filled in above, and read back only when the editor
    // reports success.
    if (XDialogServices::RunExpressionEditor(request)) {
        copy->SetParameterText(kAll, request.text, index);
        // A layer coloured by this parameter shows its legend anew.
        ALayer* layer = request.layer;
        if (layer != nullptr && layer->IsColoredByParameter() != 0 && layer->ColorsShown() != 0 &&
            Upper(layer->GetColoringParameterName()) == Upper(copy->GetParameterName(kAll, index)))
            layer->UpdateLegend();
    }
    kit::Widget* list = GetKitWidget();
    LBOX_GoColRow(list, kValueColumn, row);
    LBOX_CurInval(list);
}

void ALayerParamsList::HandleListKey(ACell cell, int code) {
    ALayersDialog* dialog = Dialog();
    // The base class handles the key first, so the current cell read below is the one after the
    // move.
    AListBox::HandleListKey(cell, code);
    const int key = EVENT_KbUserGetCode();
    if (dialog == nullptr || (key != kit::kKeyUp && key != kit::kKeyDown)) return;
    kit::Widget* list = GetKitWidget();
    const kit::Cell current = LBOX_CurQueryCell(list);
    // The row may already be selected by now, since CellChanged also selects; then the key only
    // has to be marked as handled.
    if (current.row == dialog->GetParameterRow()) {
        WGT_KeyHandled(list);
        return;
    }
    if (current.row < 1 || current.row > CountRows()) return;
    // The old row is marked for redrawing while the dialog still knows its number, so that its
    // buttons disappear.
    RedrawRow(dialog->GetParameterRow());
    dialog->SelectParameterRow(current.row);
    // Puts the current cell back where the key left it, in case the selection moved it.
    LBOX_GoCell(list, current);
}
