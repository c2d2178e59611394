/*
 * Edits a working copy of a document's time periods, one list row per period. Attach copies the
 * periods out of the time manager, the cell methods read and change that copy through PeriodAt,
 * and CommitPeriods writes it back. Row n shows element n - 1 of fPeriods, so a change in the
 * number of periods has to be followed by ShowRows. Inserting and deleting first commit the
 * current cell's edit, so that typed text reaches its own period before the rows shift.
 */
#include "dialogs/ATimePeriodList.h"

#include "dialogs/ListCells.h"
#include "document/project/AMeshDocument.h"
#include "framework/AKitResources.h"
#include "kit/objects/menu.h"
#include "kit/objects/wgt.h"
#include "kit/widgets/lbox.h"

#include <new>

namespace {

// Allocates without throwing: when memory runs out the caller gets null instead of an exception.
AOIWidget* CreateTimePeriodList(ACommandHandler* nextHandler, AOIWidget* parent, kit::Widget* child, std::intptr_t) {
    return new (std::nothrow) ATimePeriodList(nextHandler, parent, child);
}

// A namespace-scope object, so the class name is tied to its factory during static initialization.
const AWidgetClassRegistrar sRegistrar("TimePeriodList", &CreateTimePeriodList);

}  // namespace

ATimePeriodList::ATimePeriodList(ACommandHandler* nextHandler, AView* superView, kit::Widget* list)
    : AListBox(nextHandler, superView, list),
      fTypeMenu(std::make_unique<APopUpMenu>(nextHandler, "DialogMod", kPeriodTypeMenu)) {}

ATimePeriodList::~ATimePeriodList() = default;

void ATimePeriodList::SetUp() {
    AListBox::SetUp();
    SetEditable(1);
    kit::Widget* list = GetKitWidget();
    listcells::EnsureColumns(list, kSubStepsColumn);
    // The name column takes what the four equal columns leave, rounding included, so the widths
    // add up to the box: 605 gives 4 columns of 100 and a name column of 205.
    const int width = WGT_GetBox(list).w;
    const int name = width - 4 * (width / 6);
    listcells::SetColumnWidths(list, {name, width / 6, width / 6, width / 6, width / 6});
}

// Turns a row, counted from 1, into a pointer into fPeriods, or null for row 0 and rows past the
// end. The pointer goes stale when fPeriods is resized or replaced.
ATimePeriod* ATimePeriodList::PeriodAt(int row) {
    return row >= 1 && row <= static_cast<int>(fPeriods.size()) ? &fPeriods[static_cast<std::size_t>(row - 1)]
                                                                : nullptr;
}

// The type serves directly as a menu index from 0; one outside the menu gives an empty label. The
// lookup moves the menu's current item.
std::string ATimePeriodList::PeriodTypeLabel(std::int32_t type) {
    kit::Menu* items = fTypeMenu->GetKitMenu();
    if (items == nullptr || type < 0 || type >= MENU_GetNumItems(items)) return {};
    MENU_GoIndex(items, type);
    return MENU_CurGetLabel(items);
}

std::string ATimePeriodList::CellText(int column, int row) {
    const ATimePeriod* period = PeriodAt(row);
    if (period == nullptr) return {};
    switch (column) {
        case kNameColumn: return period->name;
        case kLengthColumn: return listcells::RealText(period->length.GetValue());
        case kStepsColumn: return listcells::RealText(period->repeatCount);
        case kTypeColumn: return PeriodTypeLabel(period->periodType);
        case kSubStepsColumn: return listcells::IntegerText(period->stepCount);
        default: return {};
    }
}

// The type column counts as having no text because DrawCell paints it as a pop-up and its value
// comes from the menu.
bool ATimePeriodList::HasCurrentText(ACell cell) { return cell.col != kTypeColumn && PeriodAt(cell.row) != nullptr; }

std::string ATimePeriodList::GetCurrentText(ACell cell) { return CellText(cell.col, cell.row); }

// Text that does not parse as a number leaves the old value in place. The redraw at the end goes
// to the list's current cell, so the edited cell has to be the current one.
void ATimePeriodList::SetCurrentText(ACell cell, const std::string& text) {
    ATimePeriod* period = PeriodAt(cell.row);
    if (period == nullptr) return;
    double real = 0.0;
    std::int32_t integer = 0;
    switch (cell.col) {
        case kNameColumn: period->name = text; break;
        case kLengthColumn:
            if (listcells::ParseReal(text, real)) period->length = ATimeIntervalRecord(real);
            break;
        case kStepsColumn:
            if (listcells::ParseInteger(text, integer)) period->repeatCount = integer;
            break;
        case kSubStepsColumn:
            if (listcells::ParseInteger(text, integer)) period->stepCount = integer;
            break;
        default: break;
    }
    LBOX_CurInval(GetKitWidget());
}

int ATimePeriodList::IsCellEditable(ACell cell) {
    return cell.col >= kNameColumn && cell.col <= kSubStepsColumn && cell.col != kTypeColumn &&
                   PeriodAt(cell.row) != nullptr
               ? 1
               : 0;
}

void ATimePeriodList::DrawCell(ACell cell, int code, const kit::Rect& cellRect) {
    if (cell.col == kTypeColumn && PeriodAt(cell.row) != nullptr) {
        listcells::DrawPopUpCell(*this, CellText(cell.col, cell.row), cellRect);
        return;
    }
    AListBox::DrawCell(cell, code, cellRect);
}

void ATimePeriodList::HandleClick(ACell cell, int code, const kit::Rect& cellRect) {
    ATimePeriod* period = PeriodAt(cell.row);
    if (cell.col != kTypeColumn || period == nullptr) {
        AListBox::HandleClick(cell, code, cellRect);
        return;
    }
    kit::Widget* list = GetKitWidget();
    // An edit open in another cell is committed before the menu comes up. SetCurrentText changes
    // periods in place without resizing fPeriods, so `period` still points at the clicked row's
    // period afterwards.
    CommitEdit(LBOX_CurQueryCell(list), 0);
    const int chosen = listcells::PopUpAtCell(*this, *fTypeMenu, cellRect, period->periodType);
    // A negative result means nothing was chosen and keeps the old type.
    if (chosen >= 0) period->periodType = chosen;
    LBOX_GoCell(list, cell);
    LBOX_CurInval(list);
}

// Without a document or a time manager the list is simply empty. The manager is not owned and must
// still exist when CommitPeriods runs.
void ATimePeriodList::Attach(AMeshDocument* document) {
    fManager = document != nullptr ? document->GetTimeManager() : nullptr;
    fPeriods = fManager != nullptr ? fManager->Periods() : std::vector<ATimePeriod>{};
    ShowRows();
}

// Replaces the manager's whole vector with the copy as it stands.
void ATimePeriodList::CommitPeriods() {
    if (fManager != nullptr) fManager->Periods() = fPeriods;
}

void ATimePeriodList::ShowRows() {
    kit::Widget* list = GetKitWidget();
    LBOX_EndEdit(list);
    Reset();
    for (int row = 1; row <= static_cast<int>(fPeriods.size()); ++row) LBOX_InsertRow(list, row);
    const AFont font("CommonResources", "fStdTextFont");
    // With no periods the range would end at row 0, ahead of its first row.
    if (!fPeriods.empty()) {
        LBOX_SetCellRangeCx(list, kit::Cell{1, 1},
                            kit::Cell{kSubStepsColumn, static_cast<std::int32_t>(fPeriods.size())},
                            kit::CellContext{font.Get(), 0, 0});
    }
    WGT_Inval(list, nullptr);
}

void ATimePeriodList::InsertPeriod() {
    kit::Widget* list = GetKitWidget();
    CommitEdit(LBOX_CurQueryCell(list), 0);
    const int current = LBOX_CurQueryCell(list).row;
    const int count = static_cast<int>(fPeriods.size());
    // After the current row; at the end when it is the last or there is none.
    const int at = current >= 1 && current < count ? current : count;
    // A new period is one step of length 1 with 10 sub-steps and the menu's first type.
    ATimePeriod period;
    period.name.clear();
    period.length = ATimeIntervalRecord(1.0);
    period.repeatCount = 1;
    period.periodType = 0;
    period.factor = kNewPeriodFactor;
    period.stepCount = 10;
    period.start = ATimeRecord(0.0);
    // `at` is the vector index, so the new row is at + 1. With 3 periods and row 1 current, at is
    // 1 and the new period becomes row 2; with row 3 or none current, at is 3 and it becomes row
    // 4.
    fPeriods.insert(fPeriods.begin() + at, period);
    ShowRows();
    LBOX_AllUnselect(list);
    LBOX_GoColRow(list, kNameColumn, at + 1);
    SelectCurrentRow();
    LBOX_CurShow(list);
    WGT_GainFocus(list);
}

void ATimePeriodList::DeletePeriod() {
    kit::Widget* list = GetKitWidget();
    CommitEdit(LBOX_CurQueryCell(list), 0);
    const int row = LBOX_CurQueryCell(list).row;
    if (PeriodAt(row) == nullptr) return;
    fPeriods.erase(fPeriods.begin() + (row - 1));
    ShowRows();
    if (fPeriods.empty()) return;
    // The row above becomes current: after deleting row 3 it is row 2. After deleting row 1 it is
    // row 1 again, which now holds the following period.
    LBOX_GoColRow(list, kNameColumn, row > 1 ? row - 1 : 1);
    SelectCurrentRow();
    LBOX_CurShow(list);
    WGT_GainFocus(list);
}

void ATimePeriodList::RebuildKeepingView() { listcells::RebuildKeepingView(*this); }
