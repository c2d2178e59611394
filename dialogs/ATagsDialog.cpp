/*
 * Lets the user edit a list of name and value tags in a modal dialog. Edit runs it from
 * construction to Close and copies the rows out only on confirmation. The constructor's tags
 * merely fill the list at opening; after that the list box holds the working data. Inserting and
 * removing therefore commit the open cell, read the rows into a vector, change it and rebuild the
 * whole list from it.
 */
#include "dialogs/ATagsDialog.h"

#include "framework/AKitResources.h"
#include "framework/AListBox.h"
#include "framework/base/ABlock.h"
#include "kit/objects/wgt.h"
#include "kit/widgets/lbox.h"
#include "kit/widgets/tarea.h"

#include <algorithm>

namespace {

constexpr int kNameColumn = 1;
constexpr int kValueColumn = 2;

// The scan resumes behind the inserted text, so a replacement that contains the mark is not
// replaced again. The mark must not be empty: an empty string is found at every position and the
// loop would not end.
void ReplaceAll(std::string& text, const std::string& what, const std::string& with) {
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

}  // namespace

ATagsDialog::ATagsDialog(const std::string& kind, const AStringBlock& names, const AStringBlock& values)
    : ADialogBox(nullptr, 0, kModule, kResourceName) {
    const int click = AOIWidget::kChildClick;
    SetChildHandlerSelf("Insert*TButton", &ATagsDialog::InsertTag, click);
    SetChildHandlerSelf("Remove*TButton", &ATagsDialog::RemoveTag, click);
    // The names set the number of tags: a missing value becomes empty and surplus values are
    // dropped.
    for (std::int32_t i = 0; i < names.Count(); ++i)
        fInitial.push_back({names[i], i < values.Count() ? values[i] : std::string()});
    // "@1" names what the tags belong to; "@2" and "@3" stay empty.
    if (kit::Widget* title = ChildWidget("Title", "*TArea")) {
        std::string text = TAREA_GetLabel(title);
        ReplaceAll(text, "@1", kind);
        ReplaceAll(text, "@2", "");
        ReplaceAll(text, "@3", "");
        TAREA_SetLabel(title, text);
    }
}

AListBox* ATagsDialog::List() { return ListChild("Info"); }

void ATagsDialog::OpenWindow() {
    ADialogBox::OpenWindow();
    if (AListBox* list = List()) {
        list->SetEditable(1);
        kit::Widget* widget = list->GetKitWidget();
        // The width calls act on the current column, so the cursor moves there first. A width of
        // 200 gives 80 for names and 118 for values, leaving 2 over.
        const int width = WGT_GetBox(widget).w;
        LBOX_GoColRow(widget, kNameColumn, 1);
        LBOX_SetCurColWidth(widget, width * 2 / 5);
        LBOX_GoColRow(widget, kValueColumn, 1);
        LBOX_SetCurColWidth(widget, width - width * 2 / 5 - 2);
    }
    ShowRows(fInitial, 1);
}

// Leaves the caller's tags untouched unless the modal run returns 1. The rows are read before
// Close, while the list is still there.
bool ATagsDialog::Edit(const std::string& kind, const AStringBlock& names, const AStringBlock& values,
                       std::vector<Tag>& tags) {
    auto* dialog = new ATagsDialog(kind, names, values);
    dialog->OpenWindow();
    const bool confirmed = dialog->RunModal() == 1;
    if (confirmed) tags = dialog->Rows();
    dialog->Close(0);
    return confirmed;
}

// Reading moves the list's current cell, so it is saved first and put back at the end. A cell
// without text yields an empty string.
std::vector<ATagsDialog::Tag> ATagsDialog::Rows() {
    std::vector<Tag> tags;
    AListBox* list = List();
    if (list == nullptr) return tags;
    kit::Widget* widget = list->GetKitWidget();
    const kit::Cell saved = LBOX_CurQueryCell(widget);
    for (int row = 1; row <= LBOX_GetUsedRows(widget); ++row) {
        Tag tag;
        for (int col : {kNameColumn, kValueColumn}) {
            const kit::Cell cell{col, row};
            LBOX_GoCell(widget, cell);
            const std::string text = list->HasCurrentText(cell) ? list->GetCurrentText(cell) : std::string();
            (col == kNameColumn ? tag.name : tag.value) = text;
        }
        tags.push_back(std::move(tag));
    }
    LBOX_GoCell(widget, saved);
    return tags;
}

// Ends any edit before the reset, then makes the given row current, counting from 1.
void ATagsDialog::ShowRows(const std::vector<Tag>& tags, int current) {
    AListBox* list = List();
    if (list == nullptr) return;
    kit::Widget* widget = list->GetKitWidget();
    LBOX_EndEdit(widget);
    list->Reset();
    const int rows = static_cast<int>(tags.size());
    for (int row = 1; row <= rows; ++row) {
        LBOX_InsertRow(widget, row);
        const Tag& tag = tags[static_cast<std::size_t>(row - 1)];
        for (int col : {kNameColumn, kValueColumn}) {
            const kit::Cell cell{col, row};
            LBOX_GoCell(widget, cell);
            list->SetCurrentText(cell, col == kNameColumn ? tag.name : tag.value);
        }
    }
    // The clamp needs at least one row, since its upper bound must not fall below 1. With 3 rows,
    // a request for row 5 lands on row 3.
    if (rows > 0) {
        const AFont font("CommonResources", "fStdTextFont");
        LBOX_SetCellRangeCx(widget, kit::Cell{1, 1}, kit::Cell{kValueColumn, rows},
                            kit::CellContext{font.Get(), 0, 0});
        LBOX_AllUnselect(widget);
        LBOX_GoColRow(widget, kNameColumn, std::clamp(current, 1, rows));
        list->SelectCurrentRow();
        LBOX_CurShow(widget);
    }
    WGT_Inval(widget, nullptr);
}

void ATagsDialog::EndCellEdit() {
    AListBox* list = List();
    if (list == nullptr) return;
    kit::Widget* widget = list->GetKitWidget();
    kit::Cell edited;
    // Without an open edit there is nothing to commit.
    if (!LBOX_QueryEditedCell(widget, edited)) return;
    LBOX_GoCell(widget, edited);
    list->CommitEdit(edited, 0);
}

void ATagsDialog::InsertTag(AOIWidget*, std::intptr_t) {
    // Must come before Rows, so that text still being typed is in the list when it is read.
    EndCellEdit();
    AListBox* list = List();
    if (list == nullptr) return;
    std::vector<Tag> tags = Rows();
    // The new tag goes below the current row: with row 2 of 3 current it is inserted at index 2
    // and shown as row 3. In an empty list it becomes row 1.
    const int current = tags.empty() ? 0 : LBOX_CurQueryCell(list->GetKitWidget()).row;
    const int at = std::clamp(current, 0, static_cast<int>(tags.size()));
    tags.insert(tags.begin() + at, Tag{kNewTagName, ""});
    ShowRows(tags, at + 1);
    WGT_GainFocus(list->GetKitWidget());
}

void ATagsDialog::RemoveTag(AOIWidget*, std::intptr_t) {
    EndCellEdit();
    AListBox* list = List();
    if (list == nullptr) return;
    std::vector<Tag> tags = Rows();
    const int row = LBOX_CurQueryCell(list->GetKitWidget()).row;
    // Without a valid current row nothing is removed.
    if (row < 1 || row > static_cast<int>(tags.size())) return;
    tags.erase(tags.begin() + (row - 1));
    // The row above becomes current, or the new first row when row 1 was removed.
    ShowRows(tags, row > 1 ? row - 1 : 1);
    if (!tags.empty()) WGT_GainFocus(list->GetKitWidget());
}
