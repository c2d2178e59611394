/*
 * Draws its rows from the outline instead of from texts stored in the cells, whose client values
 * are mere markers. A click or cursor change in the list moves the outline's current item, while a
 * movement in the outline is followed by a new selection in the list. Adding and removing must
 * change both sides, because a row finds its item by position alone.
 */
#include "framework/AListOutline.h"

#include <new>

namespace {

// The client value of every row: it only marks the row as used.
void* const kUsedRow = reinterpret_cast<void*>(std::intptr_t{1});

}  // namespace

AListOutline::AListOutline(ACommandHandler* nextHandler, AView* superView, kit::Widget* list)
    : AListBox(nextHandler, superView, list), fOutline(std::make_unique<AOutline>()) {}

AListOutline::~AListOutline() = default;

void AListOutline::SetUp() {
    // The base set-up must still run, since it prepares the editor for Hebrew.
    AListBox::SetUp();
    LBOX_GoColRow(GetKitWidget(), 1, 1);
    LBOX_CurSetClientData(GetKitWidget(), kUsedRow);
}

// Replaces the base version, which would take the row marker for a pointer to a string. Row 3
// shows item 2, and at level 2 its text gets four blanks; a negative level counts as 0.
std::string AListOutline::GetCurrentText(ACell cell) {
    if (cell.col == 0) return std::to_string(cell.row);
    AOutlineItem* item = fOutline->GetItem(cell.row - 1);
    if (item == nullptr) return {};
    return std::string(static_cast<std::size_t>(std::max(item->level, 0)) * 2, ' ') + item->text;
}

void AListOutline::CellChanged(ACell cell, int code) {
    // The superview is told inside this call, before the outline's current item changes.
    AListBox::CellChanged(cell, code);
    fOutline->SetCurrent(cell.row - 1);
}

// A click on an item's row makes that item current.
void AListOutline::HandleClick(ACell cell, int code, const kit::Rect& cellRect) {
    AListBox::HandleClick(cell, code, cellRect);
    // Clicks on the titles or below the last item leave the current item as it is.
    if (cell.row >= 1 && cell.row <= fOutline->GetCount()) fOutline->SetCurrent(cell.row - 1);
}

void AListOutline::Reset() {
    AListBox::Reset();
    fOutline->Clear();
}

void AListOutline::SelectItem(std::int32_t index) {
    kit::Widget* list = GetKitWidget();
    LBOX_GoColRow(list, 1, index + 1);
    LBOX_AllUnselect(list);
    // Sets fLastRow as SelectCurrentRow does, so a following click on this row counts as the
    // second one.
    fLastRow = index + 1;
    LBOX_CurSelectRow(list);
    fOutline->SetCurrent(index);
    LBOX_CurInval(list);
}

void AListOutline::SyncSelection() {
    kit::Widget* list = GetKitWidget();
    LBOX_GoColRow(list, 1, fOutline->GetCurrent() + 1);
    LBOX_AllUnselect(list);
    fLastRow = fOutline->GetCurrent() + 1;
    LBOX_CurSelectRow(list);
}

int AListOutline::GoToLevel(std::int32_t level) {
    const int answer = fOutline->GoToLevel(level);
    // The selection is set again whatever the answer, so list and outline agree even when the
    // movement fails.
    SyncSelection();
    return answer;
}

std::int32_t AListOutline::GoPrevious() {
    const std::int32_t answer = fOutline->GoPrevious();
    SyncSelection();
    return answer;
}

std::int32_t AListOutline::GoNext() {
    const std::int32_t answer = fOutline->GoNext();
    SyncSelection();
    return answer;
}

int AListOutline::GoPreviousSibling() {
    const int answer = fOutline->GoPreviousSibling();
    SyncSelection();
    return answer;
}

int AListOutline::GoNextSibling() {
    const int answer = fOutline->GoNextSibling();
    SyncSelection();
    return answer;
}

void AListOutline::RemoveRow(std::int32_t index) {
    kit::Widget* list = GetKitWidget();
    LBOX_GoColRow(list, 1, index + 1);
    LBOX_DeleteRow(list);
    // The row and the item go together; removing only one would make every later row show the
    // wrong item.
    fOutline->RemoveAt(index);
}

// The rows count the items: the marker row that SetUp leaves in an empty
// list serves the first item rather than standing as a row of its own.
void AListOutline::AddRow() {
    kit::Widget* list = GetKitWidget();
    const int rows = LBOX_GetUsedRows(list);
    // Expects the item to be in the outline already. For the first item there is one row and a
    // count of 1, so row 1 is reused; for the second the count is 2 and row 2 is added. The new
    // row can stand at the end wherever the item went, as rows hold no text.
    LBOX_GoColRow(list, 1, rows < fOutline->GetCount() ? rows + 1 : fOutline->GetCount());
    LBOX_CurSetClientData(list, kUsedRow);
}

void AListOutline::AppendItem(AOutlineItem* item) {
    fOutline->AppendChild(item);
    AddRow();
    SyncSelection();
}

void AListOutline::AppendSiblingItem(AOutlineItem* item) {
    fOutline->AppendSibling(item);
    AddRow();
    SyncSelection();
}

void AListOutline::RemoveCurrentItem() {
    const std::int32_t first = fOutline->GetCurrent();
    // The next sibling marks the end of the subtree: if the current item is 2 and the sibling is
    // 5, items 2 to 4 are removed.
    GoNextSibling();
    if (fOutline->GetCurrent() == first + 1) {
        RemoveRow(first);
    } else {
        // Goes from the last item to the first, so that the indices still to be removed do not
        // shift.
        for (std::int32_t i = fOutline->GetCurrent() - 1; i >= first; --i) RemoveRow(i);
    }
    // The item before the removed ones becomes current, or the new first item when the removal
    // began at 0.
    SelectItem(first > 0 ? first - 1 : 0);
}
