/*
 * Spreads a project's time periods out into one row per sub-step and lets the user choose the
 * current row by clicking in the mark column. Attach copies the periods and the current selection
 * from the time manager, BuildRows expands them, and the text and drawing methods read the result.
 * fCurrent is an index from 0 while list rows count from 1, hence the many offsets by one. A click
 * changes only fCurrent, which CurrentStep hands out.
 */
#include "dialogs/ATimeSelectList.h"

#include "dialogs/ListCells.h"
#include "document/project/AMeshDocument.h"
#include "framework/AIcon.h"
#include "kit/draw/draw.h"
#include "kit/objects/wgt.h"
#include "kit/widgets/lbox.h"

#include <new>

namespace {

AOIWidget* CreateTimeSelectList(ACommandHandler* nextHandler, AOIWidget* parent, kit::Widget* child, std::intptr_t) {
    return new (std::nothrow) ATimeSelectList(nextHandler, parent, child);
}

const AWidgetClassRegistrar sRegistrar("TimeSelectList", &CreateTimeSelectList);

}  // namespace

ATimeSelectList::ATimeSelectList(ACommandHandler* nextHandler, AView* superView, kit::Widget* list)
    : AListBox(nextHandler, superView, list) {}

void ATimeSelectList::SetUp() {
    AListBox::SetUp();
    kit::Widget* list = GetKitWidget();
    listcells::EnsureColumns(list, kTimeColumn);
    const int width = WGT_GetBox(list).w;
    // The period column takes the rest, and the widths add up to 2 less than the box: a width of
    // 400 leaves it 174.
    constexpr int kMark = 20, kNumber = 44, kTime = 116;
    listcells::SetColumnWidths(list, {kMark, width - kMark - 2 * kNumber - kTime - 2, kNumber, kNumber, kTime});
}

// Step numbers run on across periods. A period with no steps or no sub-steps adds no rows and uses
// up no number, and its inner loop never reaches the division by stepCount.
std::vector<ATimeSelectList::Row> ATimeSelectList::BuildRows(const std::vector<ATimePeriod>& periods) {
    std::vector<Row> rows;
    std::int32_t step = 1;
    for (std::size_t c = 0; c < periods.size(); ++c) {
        const ATimePeriod& period = periods[c];
        for (std::int32_t i = 0; i < period.repeatCount; ++i) {
            for (std::int32_t j = 0; j < period.stepCount; ++j) {
                Row row;
                row.step = j == 0 ? step++ : 0;
                row.first = j == 0 ? 1 : 0;
                // The sign tells a step's first row from the others: period index 1 is stored as 2
                // on the first row and as ~1 = -2 on the rest.
                row.period = j == 0 ? static_cast<std::int32_t>(c) + 1 : ~static_cast<std::int32_t>(c);
                row.subStep = j + 1;
                const double length = period.length.GetValue();
                // Computed from the period's own start instead of summed up row by row. With start
                // 10, length 2 and 4 sub-steps, i = 1 and j = 3 give 10 + 2 + 1.5 = 13.5.
                row.time = period.start.GetValue() + i * length + j * length / period.stepCount;
                rows.push_back(row);
            }
        }
    }
    return rows;
}

void ATimeSelectList::Attach(AMeshDocument* document) {
    fManager = document != nullptr ? document->GetTimeManager() : nullptr;
    fPeriods = fManager != nullptr ? fManager->Periods() : std::vector<ATimePeriod>{};
    fCurrent = fManager != nullptr ? fManager->GetCurrentSelection() : 0;
    fRows = BuildRows(fPeriods);
    kit::Widget* list = GetKitWidget();
    Reset();
    for (int row = 1; row <= static_cast<int>(fRows.size()); ++row) LBOX_InsertRow(list, row);
    // A selection outside the rows, as when the table is empty, leaves the list without a selected
    // row.
    if (fCurrent >= 0 && fCurrent < static_cast<std::int32_t>(fRows.size())) {
        LBOX_GoColRow(list, kMarkColumn, fCurrent + 1);
        SelectCurrentRow();
        LBOX_CurShow(list);
    }
    SetUp();
    WGT_Inval(list, nullptr);
}

bool ATimeSelectList::HasCurrentText(ACell cell) {
    return cell.col > kMarkColumn && cell.row >= 1 && cell.row <= static_cast<int>(fRows.size());
}

std::string ATimeSelectList::GetCurrentText(ACell cell) {
    if (cell.row < 1 || cell.row > static_cast<int>(fRows.size())) return {};
    const Row& row = fRows[static_cast<std::size_t>(cell.row - 1)];
    switch (cell.col) {
        case kMarkColumn: return {};
        case kPeriodColumn: {
            // The name appears just on the first row of a step; the other rows carry a negative
            // period, which is no index into fPeriods.
            if (row.first == 0 || row.period < 1 || row.period > static_cast<std::int32_t>(fPeriods.size())) return {};
            return fPeriods[static_cast<std::size_t>(row.period - 1)].name;
        }
        case kStepColumn: return row.step > 0 ? std::to_string(row.step) : std::string();
        case kSubStepColumn: return std::to_string(row.subStep);
        case kTimeColumn: return ATimeRecord(row.time).Format();
        default: return "???";
    }
}

void ATimeSelectList::DrawCell(ACell cell, int code, const kit::Rect& cellRect) {
    if (cell.col != kMarkColumn) {
        AListBox::DrawCell(cell, code, cellRect);
        return;
    }
    kit::Widget* list = GetKitWidget();
    if (cell.row - 1 == fCurrent) {
        const AIcon mark("Sb", "ArrowRight2");
        if (!mark.IsEmpty()) DRAW_Icon(list, mark.Get(), kit::Point{cellRect.x, cellRect.y});
    }
    // AListBox::DrawCell is bypassed for the mark column, so the selection has to be shown here,
    // after the icon so that both are inverted together.
    if (LBOX_IsCurSelected(list)) LBOX_CurSelInvert(list);
}

void ATimeSelectList::HandleClick(ACell cell, int code, const kit::Rect& cellRect) {
    kit::Widget* list = GetKitWidget();
    if (cell.col == kMarkColumn && cell.row >= 1 && cell.row <= static_cast<int>(fRows.size()) &&
        cell.row - 1 != fCurrent) {
        // The old mark's cell is invalidated while fCurrent still tells where it is; both cells
        // are then drawn against the new value.
        if (fCurrent >= 0 && fCurrent < static_cast<std::int32_t>(fRows.size())) {
            LBOX_GoColRow(list, kMarkColumn, fCurrent + 1);
            LBOX_CurInval(list);
        }
        fCurrent = cell.row - 1;
        LBOX_GoCell(list, cell);
        LBOX_CurInval(list);
    }
    // Runs for the mark column too, so the click also gets the base class's handling.
    AListBox::HandleClick(cell, code, cellRect);
}

void ATimeSelectList::RebuildKeepingView() { listcells::RebuildKeepingView(*this); }
