/*
 * Displays the parameter rows of an AInfoDialog and hands edits back to it. AttachDialog has to
 * come first: without a dialog IsRow refuses each row, so cells have no text and clicks only reach
 * the base class. Text, marks and frames are read from the dialog whenever they are needed, so
 * after a change it is enough to invalidate the cell. Typed text goes through SetCurrentText,
 * while timed values are edited in a modal dialog of their own.
 */
#include "dialogs/AParamDataList.h"

#include "dialogs/ATimedValuesList.h"
#include "dialogs/ListCells.h"
#include "document/layers/ATimedDataHandler.h"
#include "document/project/AInfoDialog.h"
#include "document/project/AMeshDocument.h"
#include "framework/ADialogBox.h"
#include "kit/draw/color.h"
#include "kit/draw/draw.h"
#include "kit/objects/wgt.h"
#include "kit/widgets/lbox.h"

#include <new>

namespace {

AOIWidget* CreateParamDataList(ACommandHandler* nextHandler, AOIWidget* parent, kit::Widget* child, std::intptr_t) {
    return new (std::nothrow) AParamDataList(nextHandler, parent, child);
}

const AWidgetClassRegistrar sRegistrar("LayersDataList", &CreateParamDataList);

// The colour of the frame of an overridden value.
constexpr int kOverriddenColor = 11;
constexpr int kIconColumnWidth = 20;

}  // namespace

AParamDataList::AParamDataList(ACommandHandler* nextHandler, AView* superView, kit::Widget* list)
    : AListBox(nextHandler, superView, list),
      fClockIcon("LayersMod", "iClockIcon"),
      fCheckIcon("LayersMod", "Check*Icon"),
      fCalculatorIcon("IconsMod", "iCalculatorIcon") {}

void AParamDataList::SetUp() {
    AListBox::SetUp();
    SetEditable(1);
    kit::Widget* list = GetKitWidget();
    listcells::EnsureColumns(list, AInfoDialog::kUnitsColumn);
    // What the three icon columns leave is shared by name, value and units at about 4 : 4 : 2. A
    // list 402 wide leaves 340, giving 136, 136 and 68; the units column takes what the integer
    // division drops.
    const int rest = WGT_GetBox(list).w - 3 * kIconColumnWidth - 2;
    listcells::SetColumnWidths(list, {kIconColumnWidth, kIconColumnWidth, rest * 4 / 10, kIconColumnWidth,
                                      rest * 4 / 10, rest - 2 * (rest * 4 / 10)});
    // The clock's title is drawn empty, the calculator's as its picture.
    std::vector<std::string> titles;
    for (int col = 1; col <= AInfoDialog::kUnitsColumn; ++col)
        titles.push_back(col == AInfoDialog::kClockColumn || col == AInfoDialog::kCalculatorColumn
                             ? std::string()
                             : GetCurrentText(ACell{col, 0}));
    ShowTitles(titles);
    SetTitlePicture(AInfoDialog::kCalculatorColumn, fCalculatorIcon);
}

void AParamDataList::AttachDialog(AInfoDialog* dialog, AObject* owner, std::intptr_t word) {
    fDialog = dialog;
    fOwner = owner;
    fWord = word;
    // Without a dialog, or with an owner that is no AMeshDocument, the time manager becomes null
    // and EditTimedValue does nothing.
    auto* document = dynamic_cast<AMeshDocument*>(dialog != nullptr ? dialog->OwnerDocument() : nullptr);
    fTimeManager = document != nullptr ? document->GetTimeManager() : nullptr;
}

// The kit reports sizes only for its current cell, so the list goes to row 1 of the column and
// then back to the saved cell. Without the return, a later call that works on the current cell
// would hit the wrong one.
int AParamDataList::ColumnWidth(int column) {
    kit::Widget* list = GetKitWidget();
    const kit::Cell saved = LBOX_CurQueryCell(list);
    LBOX_GoColRow(list, column, 1);
    kit::Rect cell, clip;
    LBOX_CurQueryRects(list, cell, clip);
    LBOX_GoCell(list, saved);
    return cell.w;
}

void AParamDataList::SetColumnWidth(int column, int width) {
    kit::Widget* list = GetKitWidget();
    const kit::Cell saved = LBOX_CurQueryCell(list);
    LBOX_GoColRow(list, column, 1);
    LBOX_SetCurColWidth(list, width);
    LBOX_GoCell(list, saved);
}

// Rows count from 1, as row 0 is the titles. This check also covers a missing dialog, so it must
// come before each use of fDialog that depends on a row.
bool AParamDataList::IsRow(int row) const { return fDialog != nullptr && row >= 1 && row <= fDialog->CountRows(); }

bool AParamDataList::HasCurrentText(ACell cell) {
    return IsRow(cell.row) && (cell.col == AInfoDialog::kNameColumn || cell.col == AInfoDialog::kValueColumn ||
                               cell.col == AInfoDialog::kUnitsColumn);
}

std::string AParamDataList::GetCurrentText(ACell cell) {
    // Titles are answered before the row check, so SetUp can ask for them with no dialog attached.
    if (cell.row == 0) {
        switch (cell.col) {
            case AInfoDialog::kSetColumn: return "Set";
            case AInfoDialog::kNameColumn: return "Parameter";
            case AInfoDialog::kValueColumn: return "Value";
            case AInfoDialog::kUnitsColumn: return "Units";
            default: return "???";
        }
    }
    if (!IsRow(cell.row)) return {};
    switch (cell.col) {
        case AInfoDialog::kNameColumn: return fDialog->RowName(cell.row);
        case AInfoDialog::kValueColumn: return fDialog->ValueText(cell.row);
        case AInfoDialog::kUnitsColumn: return fDialog->RowUnits(cell.row);
        default: return {};
    }
}

void AParamDataList::SetCurrentText(ACell cell, const std::string& text) {
    if (cell.col != AInfoDialog::kValueColumn || !IsRow(cell.row)) return;
    if (text.empty()) {
        fDialog->SetOverridden(cell.row, 0);
    } else if (fDialog->IsOverridden(cell.row) != 0 || text != fDialog->ValueText(cell.row)) {
        // However the edit ended, a typed value is the user's; one its type
        // cannot hold is refused, and the user told why.
        fDialog->TakeTypedValue(cell.row, text);
    }
    // Redrawn even after a refusal, so the cell shows the dialog's value again. This acts on the
    // list's current cell, which must therefore be the edited one.
    LBOX_CurInval(GetKitWidget());
}

// The flag that forbids editing is also the one that makes DrawCell show the calculator, so the
// picture and the behaviour agree.
int AParamDataList::IsCellEditable(ACell cell) {
    return cell.col == AInfoDialog::kValueColumn && IsRow(cell.row) &&
                   (fDialog->RowFlags(cell.row) & AInfoDialog::kNotEditable) == 0
               ? 1
               : 0;
}

void AParamDataList::DrawCell(ACell cell, int code, const kit::Rect& cellRect) {
    if (!IsRow(cell.row)) {
        AListBox::DrawCell(cell, code, cellRect);
        return;
    }
    kit::Widget* list = GetKitWidget();
    // Each test below belongs to a different column, so at most one picks an icon; a cell with
    // none stays blank.
    const AIcon* icon = nullptr;
    if (cell.col == AInfoDialog::kSetColumn && fDialog->IsSelected(cell.row) != 0) icon = &fCheckIcon;
    if (cell.col == AInfoDialog::kClockColumn && fDialog->IsTimed(cell.row) != 0) icon = &fClockIcon;
    if (cell.col == AInfoDialog::kCalculatorColumn &&
        (fDialog->RowFlags(cell.row) & AInfoDialog::kNotEditable) != 0)
        icon = &fCalculatorIcon;
    if (icon != nullptr && !icon->IsEmpty()) DRAW_Icon(list, icon->Get(), kit::Point{cellRect.x, cellRect.y});
    if (LBOX_IsCurSelected(list)) LBOX_CurSelInvert(list);
}

void AParamDataList::DrawCellText(const std::string& text) {
    // The text is drawn first so that the frame lies on top of it.
    AListBox::DrawCellText(text);
    kit::Widget* list = GetKitWidget();
    const kit::Cell cell = LBOX_CurQueryCell(list);
    if (cell.col != AInfoDialog::kValueColumn || !IsRow(cell.row) || fDialog->IsOverridden(cell.row) == 0) return;
    kit::Rect rect, clip;
    LBOX_CurQueryRects(list, rect, clip);
    const AColor frame(COLOR_LoadById(kOverriddenColor), 1);
    DRAW_SetColors(list, frame.Get(), nullptr);
    // The frame sits one pixel inside the cell: a cell at x 10 with width 100 gets a frame at 11
    // with width 98.
    DRAW_Rect(list, kit::Rect{static_cast<std::int16_t>(rect.x + 1), static_cast<std::int16_t>(rect.y + 1),
                              static_cast<std::int16_t>(rect.w - 2), static_cast<std::int16_t>(rect.h - 2)});
}

void AParamDataList::HandleClick(ACell cell, int code, const kit::Rect& cellRect) {
    kit::Widget* list = GetKitWidget();
    if (IsRow(cell.row) && cell.col == AInfoDialog::kSetColumn) {
        fDialog->SetSelected(cell.row, fDialog->IsSelected(cell.row) != 0 ? 0 : 1);
        LBOX_GoCell(list, cell);
        LBOX_CurInval(list);
        AListBox::HandleClick(cell, code, cellRect);
        return;
    }
    if (IsRow(cell.row) && cell.col == AInfoDialog::kClockColumn) {
        // Returns at once for a row that is not timed. Otherwise the base class sees the click
        // only after the modal dialog has ended.
        EditTimedValue(cell.row);
        AListBox::HandleClick(cell, code, cellRect);
        return;
    }
    AListBox::HandleClick(cell, code, cellRect);
}

void AParamDataList::EditTimedValue(int row) {
    if (fTimeManager == nullptr || !IsRow(row) || fDialog->IsTimed(row) == 0) return;
    auto* timed = dynamic_cast<ATimedDataHandler*>(fDialog->RowHandler(row));
    if (timed == nullptr) return;
    kit::Widget* list = GetKitWidget();
    kit::Cell edited;
    // An edit still open in the list is committed first; otherwise the timed-values dialog would
    // start from the value before the typing. Going to the edited cell makes it the current one,
    // which SetCurrentText redraws.
    if (LBOX_QueryEditedCell(list, edited)) {
        LBOX_GoCell(list, edited);
        CommitEdit(edited, 0);
    }
    auto* dialog = new ADialogBox(nullptr, 0, "DialogMod", ATimedValuesList::kDialog);
    auto* values = dynamic_cast<ATimedValuesList*>(dialog->FindChild(ATimedValuesList::kList));
    dialog->OpenWindow();
    if (values != nullptr) {
        values->Attach(fDialog->GetCaller(), timed->BaseHandler(), fDialog->CopyValue(row), dialog, nullptr);
    }
    // Only a result of 1 changes the row; any other result leaves its value and its overridden
    // mark alone.
    if (dialog->RunModal() == 1 && values != nullptr) {
        GeneralValue value;
        values->GetTimedValue(value);
        fDialog->SetOverridden(row, 1);
        fDialog->SetValue(row, value);
    }
    // Reached whether or not the value was taken. The values list is a child of this dialog, so
    // its value has to be read before the close.
    dialog->Close(0);
}
