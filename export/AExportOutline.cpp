/*
 * A list of template rows that keeps the editor's panel in step with the current row. Both ways of
 * changing rows note the old row, let the base class move, then tell the dialog. Each row owns its
 * export item.
 */
#include "export/AExportOutline.h"

#include "document/project/AMeshDocument.h"
#include "export/AExportDialog.h"
#include "export/AExportItem.h"

namespace {

AOIWidget* CreateExportOutline(ACommandHandler* nextHandler, AOIWidget* parent, kit::Widget* child, std::intptr_t) {
    return new AExportOutline(nextHandler, parent, child);
}

const AWidgetClassRegistrar gRegistrar("ExportOutline", &CreateExportOutline);

}  // namespace

AExportOutline::AExportOutline(ACommandHandler* nextHandler, AView* superView, kit::Widget* list)
    : AListOutline(nextHandler, superView, list) {}

void AExportOutline::SetLayerManager(AMeshDocument* document) {
    fLayerManager = document != nullptr ? document->GetLayerManager() : nullptr;
}

AExportDialog* AExportOutline::Dialog() { return dynamic_cast<AExportDialog*>(GetWindow()); }

void AExportOutline::CellChanged(ACell cell, int code) {
    // Taken before the base call, which may move the current row.
    const std::int32_t previous = GetOutline()->GetCurrent();
    AListOutline::CellChanged(cell, code);
    if (AExportDialog* dialog = Dialog()) dialog->CurrentRowChanged(previous);
}

// Cell rows count from 1 and outline rows from 0, so cell 3 is index 2. Clicks outside the rows
// reach only the base class.
void AExportOutline::HandleClick(ACell cell, int code, const kit::Rect& cellRect) {
    const std::int32_t previous = GetOutline()->GetCurrent();
    AExportDialog* dialog = Dialog();
    // What was typed into the panel belongs to the row being left.
    if (dialog != nullptr && cell.row >= 1 && cell.row <= CountRows() && cell.row - 1 != previous)
        dialog->ReadCurrentPanel();
    AListOutline::HandleClick(cell, code, cellRect);
    if (dialog != nullptr && cell.row >= 1 && cell.row <= CountRows()) dialog->CurrentRowChanged(previous);
}

// The unchecked cast relies on every row being made by MakeRow.
AExportItem* AExportOutline::ItemAt(std::int32_t index) {
    AOutlineItem* row = GetOutline()->GetItem(index);
    return row != nullptr ? static_cast<AExportItem*>(row->data.get()) : nullptr;
}

std::int32_t AExportOutline::LevelAt(std::int32_t index) {
    AOutlineItem* row = GetOutline()->GetItem(index);
    return row != nullptr ? row->level : -1;
}

// The row takes ownership of the item, so the caller must not delete it.
AOutlineItem* AExportOutline::MakeRow(AExportItem* item) {
    auto* row = new AOutlineItem(0);
    row->text = item->OutlineText();
    row->data.reset(item);
    return row;
}
