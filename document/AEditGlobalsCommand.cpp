/*
 * Runs the modal dialog of global variables and handles its Insert and Remove buttons. The
 * variables being edited are rows of text in the list widget, and beside them fOpeningNames holds
 * one entry per row, with row r at index r - 1. Each change to the rows must make the same change
 * to that vector, or later removals would record the wrong names. The button handlers need an open
 * dialog, so they may run only between OpenDialog and CloseDialog.
 */
#include "document/AEditGlobalsCommand.h"

#include "document/AGlobalVariablesList.h"
#include "framework/ADialogBox.h"
#include "kit/widgets/lbox.h"

#include <algorithm>
#include <cassert>

AEditGlobalsCommand::AEditGlobalsCommand(ACommandHandler* document, ALayerManager* layers) : fLayers(layers) {
    InitCommand(kCommandNumber, document, false, true, document);
}

AEditGlobalsCommand::~AEditGlobalsCommand() { CloseDialog(); }

void AEditGlobalsCommand::DoIt() {
    OpenDialog();
    fDialog->RunModal();
    CloseDialog();
}

// The window is opened before its children are looked up and given handlers, and shown only once
// the list has its layer manager and the Remove button its state. The bookkeeping of an earlier
// run is cleared here.
void AEditGlobalsCommand::OpenDialog() {
    fDialog = new ADialogBox(nullptr, 0, "DialogMod", "dGlobalsDialogBox");
    fDialog->OpenWindow();
    fDialog->SetChildHandler("Insert*TButton", this, &AEditGlobalsCommand::InsertRow, AOIWidget::kChildClick);
    fDialog->SetChildHandler("Remove*TButton", this, &AEditGlobalsCommand::RemoveRow, AOIWidget::kChildClick);
    fList = dynamic_cast<AGlobalVariablesList*>(fDialog->FindChild("Globals*GlobalVariablesList"));
    assert(fList != nullptr);
    fList->SetLayerManager(fLayers);
    fOpeningNames.clear();
    fRemovedNames.clear();
    UpdateRemoveButton();
    fDialog->Show();
}

// Both members are cleared before Close runs, so a nested or repeated call returns at once. That
// lets DoIt close the dialog and the destructor call this again.
void AEditGlobalsCommand::CloseDialog() {
    if (fDialog == nullptr) return;
    ADialogBox* dialog = fDialog;
    fDialog = nullptr;
    fList = nullptr;
    dialog->Close(0);
}

// CommitEdit is run with the edited cell as the current one, and then the earlier position is
// restored. The button handlers call this before they change rows, because afterwards the edited
// cell's row number could belong to another row.
void AEditGlobalsCommand::EndEditing() {
    kit::Widget* list = fList->GetKitWidget();
    ACell edited;
    if (!LBOX_QueryEditedCell(list, edited)) return;
    const ACell here = LBOX_CurQueryCell(list);
    LBOX_GoCell(list, edited);
    fList->CommitEdit(edited, 0);
    LBOX_GoCell(list, here);
}

// A missing list counts as having no rows, but fDialog itself must be set.
void AEditGlobalsCommand::UpdateRemoveButton() {
    if (fList != nullptr && fList->CountRows() > 0) {
        fDialog->EnableChild("Remove*TButton");
    } else {
        fDialog->DisableChild("Remove*TButton");
    }
}

void AEditGlobalsCommand::InsertRow(AOIWidget*, std::intptr_t) {
    EndEditing();
    kit::Widget* list = fList->GetKitWidget();
    const int rows = fList->CountRows();
    const int current = LBOX_CurQueryCell(list).row;
    // The new row goes below the current one: with three rows and row 2 current it becomes row 3,
    // and with row 3 current it is appended as row 4. An empty list takes row 1 whatever the
    // current cell says.
    const int row = rows == 0 ? 1 : std::clamp(current + 1, 1, rows + 1);
    // The empty opening name marks the row as added in this dialog, which RemoveRow relies on.
    fOpeningNames.insert(fOpeningNames.begin() + (row - 1), std::string());
    LBOX_InsertRow(list, row);
    fList->SetCellText(AGlobalVariablesList::kNameColumn, row, kNewVariableName);
    fList->SetCellText(AGlobalVariablesList::kTypeColumn, row, "Real");
    fList->SetCellText(AGlobalVariablesList::kValueColumn, row, "0");
    fList->SetCellText(AGlobalVariablesList::kLayerColumn, row, AGlobalVariablesList::kNoLayer);
    LBOX_AllUnselect(list);
    LBOX_GoColRow(list, AGlobalVariablesList::kNameColumn, row);
    LBOX_CurSelect(list);
    fDialog->FocusChild("Globals*GlobalVariablesList");
    UpdateRemoveButton();
}

void AEditGlobalsCommand::RemoveRow(AOIWidget*, std::intptr_t) {
    EndEditing();
    kit::Widget* list = fList->GetKitWidget();
    const int rows = fList->CountRows();
    const int row = LBOX_CurQueryCell(list).row;
    // Covers an empty list and a current cell outside the rows; the index below is valid only
    // after this test.
    if (row < 1 || row > rows) return;
    const auto index = static_cast<std::size_t>(row - 1);
    assert(index < fOpeningNames.size());
    // A row added since the opening has no earlier name, so removing it leaves nothing to record.
    if (!fOpeningNames[index].empty()) fRemovedNames.push_back(fOpeningNames[index]);
    fOpeningNames.erase(fOpeningNames.begin() + static_cast<std::ptrdiff_t>(index));
    // FreeCurrentText works on the current cell, so each column is visited while the row still
    // exists.
    for (int column = AGlobalVariablesList::kNameColumn; column <= AGlobalVariablesList::kLayerColumn; ++column) {
        LBOX_GoColRow(list, column, row);
        fList->FreeCurrentText(LBOX_CurQueryCell(list));
    }
    LBOX_GoColRow(list, AGlobalVariablesList::kNameColumn, row);
    LBOX_DeleteRow(list);
    if (fList->CountRows() > 0) {
        LBOX_AllUnselect(list);
        // Selects the row above the removed one, or the new first row when row 1 was removed.
        LBOX_GoColRow(list, AGlobalVariablesList::kNameColumn, std::max(1, row - 1));
        LBOX_CurSelect(list);
        fDialog->FocusChild("Globals*GlobalVariablesList");
    }
    UpdateRemoveButton();
}

void AEditGlobalsCommand::AppendRow(const std::string& name, const std::string& type, const std::string& value,
                                    const std::string& layer, const std::string& openingName) {
    // The row number is taken before the insertion, and the opening name goes to the end of the
    // vector, so the two stay in step.
    const int row = fList->CountRows() + 1;
    LBOX_InsertRow(fList->GetKitWidget(), row);
    fOpeningNames.push_back(openingName);
    fList->SetCellText(AGlobalVariablesList::kNameColumn, row, name);
    fList->SetCellText(AGlobalVariablesList::kTypeColumn, row, type);
    fList->SetCellText(AGlobalVariablesList::kValueColumn, row, value);
    fList->SetCellText(AGlobalVariablesList::kLayerColumn, row, layer);
}
