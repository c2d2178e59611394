/*
 * Shows the global variables as rows of a modal dialog and writes the rows back on OK. Row r of
 * the list and entry r - 1 of fOpeningNames belong together, so code that inserts or deletes a row
 * must change both; an empty entry marks a row that has no variable yet. The buttons leave the
 * variables alone; ApplyRows changes them in one pass. OpenDialog must run before the row methods,
 * since they use fList, and CloseDialog clears it again.
 */
#include "document/project/AEditGlobalsCommand.h"

#include "document/project/AGlobalVariablesList.h"
#include "document/layers/ALayer.h"
#include "document/layers/ALayerManager.h"
#include "document/layers/ALoomwrightFile.h"
#include "document/project/AMeshDocument.h"
#include "document/functions/AVariableFunCx.h"
#include "document/layers/GlobalVariablesText.h"
#include "framework/AApplication.h"
#include "framework/ADialogBox.h"
#include "framework/AFile.h"
#include "framework/Alerts.h"
#include "framework/SystemServices.h"
#include "framework/base/ADataHandler.h"
#include "framework/base/ADataHandlerManager.h"
#include "kit/objects/wgt.h"
#include "kit/widgets/lbox.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <fstream>
#include <memory>

namespace {

constexpr const char* kRealTypeName = "Real";

// An unknown type name, as may stand in pasted text, is treated as Real instead of being refused.
ADataHandler* HandlerOrReal(const std::string& typeName) {
    if (ADataHandler* handler = ADataHandlerManager::FindByName(typeName)) return handler;
    return ADataHandlerManager::FindByName(kRealTypeName);
}

std::unique_ptr<AFile> VariablesFile() {
    return std::make_unique<ALoomwrightFile>(ALoomwrightFile::kGlobalVariables);
}

}  // namespace

AEditGlobalsCommand::AEditGlobalsCommand(AMeshDocument* document)
    : fDocument(document), fVariables(document->GetGlobalVariables()), fLayers(document->GetLayerManager()) {
    assert(fVariables != nullptr);
    InitCommand(kCommandNumber, document, false, true, document);
}

// Covers a command destroyed with its dialog still open, as when DoIt was left by an error; after
// a normal run CloseDialog finds nothing to do.
AEditGlobalsCommand::~AEditGlobalsCommand() { CloseDialog(); }

void AEditGlobalsCommand::DoIt() {
    OpenDialog();
    while (fDialog->RunModal() == 1) {
        const std::string problems = ApplyRows();
        // The rows are already applied when the question appears, so Cancel in the alert keeps
        // them, problems included, and OK runs the same dialog again.
        if (problems.empty() || !WarningAlert(kProblemsHeading + problems + kProblemsQuestion)) break;
    }
    CloseDialog();
}

std::string AEditGlobalsCommand::ApplyRows() {
    EndEditing();
    // Removals go first so that a row may reuse a removed name: after deleting x and inserting a
    // new x, the old variable goes before the new one is added. The other way round the new one
    // would be lost.
    for (const std::string& name : fRemovedNames) {
        // A variable that is gone already needs nothing more.
        AVariableRec* record = fVariables->GetVariable(name);
        if (record == nullptr) continue;
        // The record is passed along, so this has to run while the variable still exists.
        if (fLayers != nullptr) fLayers->InvalidateReferences(name, record, 0);
        fVariables->RemoveVariable(name);
    }
    fRemovedNames.clear();
    std::string problems;
    for (int row = 1; row <= fList->CountRows(); ++row) {
        const std::string name = fList->CellText(AGlobalVariablesList::kNameColumn, row);
        ADataHandler* handler = HandlerOrReal(fList->CellText(AGlobalVariablesList::kTypeColumn, row));
        const std::string value = fList->CellText(AGlobalVariablesList::kValueColumn, row);
        const std::string layer = fList->CellText(AGlobalVariablesList::kLayerColumn, row);
        std::string& opening = fOpeningNames[static_cast<std::size_t>(row - 1)];
        // A row inserted as y has an empty entry and is added in the first pass. Its entry then
        // holds y, so a second OK sets the variable instead of adding it twice.
        if (opening.empty() || fVariables->GetVariable(opening) == nullptr) {
            fVariables->AddVariable(name, handler, value, layer);
        } else if (opening != name) {
            // References are renamed while the variable still has its old name, because
            // RenameReferences looks up its record by that name.
            RenameReferences(opening, name);
            fVariables->RenameVariable(opening, name);
            fVariables->SetVariable(name, handler, value, layer);
        } else {
            fVariables->SetVariable(name, handler, value, layer);
        }
        // The row now stands for the variable as it is.
        opening = name;
        std::string problem;
        if (fVariables->CheckVariable(name, problem) == 0) problems += "\nFor variable '" + name + "':\n" + problem;
    }
    if (fLayers != nullptr) {
        if (ALayer* root = fLayers->GetRootLayer()) root->Changed(2);
    }
    return problems;
}

void AEditGlobalsCommand::RenameReferences(const std::string& oldName, const std::string& newName) {
    const std::array<void*, 1> items{fVariables->GetVariable(oldName)};
    fDocument->BeginRename();
    fDocument->PrepareRename(oldName, newName, items);
    fDocument->ApplyRename(oldName, newName);
}

void AEditGlobalsCommand::OpenDialog() {
    fDialog = new ADialogBox(nullptr, 0, "DialogMod", "dGlobalsDialogBox");
    fDialog->OpenWindow();
    fDialog->SetChildHandler("Insert*TButton", this, &AEditGlobalsCommand::InsertRow, AOIWidget::kChildClick);
    fDialog->SetChildHandler("Remove*TButton", this, &AEditGlobalsCommand::RemoveRow, AOIWidget::kChildClick);
    fList = dynamic_cast<AGlobalVariablesList*>(fDialog->FindChild("Globals*GlobalVariablesList"));
    assert(fList != nullptr);
    fDialog->SetChildHandler("Copy*TButton", this, &AEditGlobalsCommand::CopyRows, AOIWidget::kChildClick);
    fDialog->SetChildHandler("Paste*TButton", this, &AEditGlobalsCommand::PasteRows, AOIWidget::kChildClick);
    fDialog->SetChildHandler("Import*TButton", this, &AEditGlobalsCommand::ImportFile, AOIWidget::kChildClick);
    fDialog->SetChildHandler("Export*TButton", this, &AEditGlobalsCommand::ExportFile, AOIWidget::kChildClick);
    fList->SetDocument(fDocument);
    fOpeningNames.clear();
    fRemovedNames.clear();
    AStringBlock names;
    fVariables->ListNames(names);
    for (std::int32_t i = 0; i < names.Count(); ++i) {
        const std::string& name = names[i];
        const ADataHandler* handler = ADataHandlerManager::FindByCode(fVariables->TypeCode(name));
        std::string layer = fVariables->LayerName(name);
        // A layer name the manager does not know is shown as no layer, and OK then stores it that
        // way.
        if (fLayers == nullptr || !fLayers->HasLayerNamed(layer)) layer = AGlobalVariablesList::kNoLayer;
        // The name goes in twice: the cell may get an altered name to stay unique, while the
        // opening name must remain the variable's own for the lookup in ApplyRows.
        AppendRow(name, handler != nullptr ? handler->GetTypeName() : kRealTypeName, fVariables->ValueText(name),
                  layer, name);
    }
    UpdateRemoveButton();
    fDialog->Show();
}

void AEditGlobalsCommand::CloseDialog() {
    if (fDialog == nullptr) return;
    ADialogBox* dialog = fDialog;
    // Both pointers are cleared before the close, so a repeated call, or one made while the dialog
    // closes, returns at once.
    fDialog = nullptr;
    fList = nullptr;
    dialog->Close(0);
}

// ApplyRows, FormatRows and the insert, remove and append steps call this first, because they work
// on stored cell texts and would miss text still being typed. The edited cell is made current for
// the commit, and the former current cell is then put back.
void AEditGlobalsCommand::EndEditing() {
    kit::Widget* list = fList->GetKitWidget();
    ACell edited;
    if (!LBOX_QueryEditedCell(list, edited)) return;
    const ACell here = LBOX_CurQueryCell(list);
    LBOX_GoCell(list, edited);
    fList->CommitEdit(edited, 0);
    LBOX_GoCell(list, here);
}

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
    // The new row goes below the current one: with 5 rows and row 2 current it becomes row 3, with
    // row 5 current it becomes row 6 at the end. The clamp keeps a current row outside the list
    // from giving a position outside fOpeningNames.
    const int row = rows == 0 ? 1 : std::clamp(current + 1, 1, rows + 1);
    fOpeningNames.insert(fOpeningNames.begin() + (row - 1), std::string());
    LBOX_InsertRow(list, row);
    fList->SetCellText(AGlobalVariablesList::kNameColumn, row, kNewVariableName);
    fList->SetCellText(AGlobalVariablesList::kTypeColumn, row, "Real");
    fList->SetCellText(AGlobalVariablesList::kValueColumn, row, "0");
    fList->SetCellText(AGlobalVariablesList::kLayerColumn, row, AGlobalVariablesList::kNoLayer);
    // SetCellText moves the current cell, so the new row's name is made current and selected only
    // after the texts are in.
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
    if (row < 1 || row > rows) return;
    const auto index = static_cast<std::size_t>(row - 1);
    assert(index < fOpeningNames.size());
    // The removal is only noted here, so Cancel leaves the variable in place; a row added since
    // has no variable to remove.
    if (!fOpeningNames[index].empty()) fRemovedNames.push_back(fOpeningNames[index]);
    fOpeningNames.erase(fOpeningNames.begin() + static_cast<std::ptrdiff_t>(index));
    // The texts are freed cell by cell while the row can still be reached.
    for (int column = AGlobalVariablesList::kNameColumn; column <= AGlobalVariablesList::kLayerColumn; ++column) {
        LBOX_GoColRow(list, column, row);
        fList->FreeCurrentText(LBOX_CurQueryCell(list));
    }
    LBOX_GoColRow(list, AGlobalVariablesList::kNameColumn, row);
    LBOX_DeleteRow(list);
    if (fList->CountRows() > 0) {
        LBOX_AllUnselect(list);
        // The row above is selected next: after deleting row 4 it is row 3, after deleting row 1
        // it is the new row 1.
        LBOX_GoColRow(list, AGlobalVariablesList::kNameColumn, std::max(1, row - 1));
        LBOX_CurSelect(list);
        fDialog->FocusChild("Globals*GlobalVariablesList");
    }
    UpdateRemoveButton();
}

void AEditGlobalsCommand::AppendRow(const std::string& name, const std::string& type, const std::string& value,
                                    const std::string& layer, const std::string& openingName) {
    const int row = fList->CountRows() + 1;
    LBOX_InsertRow(fList->GetKitWidget(), row);
    fOpeningNames.push_back(openingName);
    fList->SetCellText(AGlobalVariablesList::kNameColumn, row, name);
    fList->SetCellText(AGlobalVariablesList::kTypeColumn, row, type);
    fList->SetCellText(AGlobalVariablesList::kValueColumn, row, value);
    fList->SetCellText(AGlobalVariablesList::kLayerColumn, row, layer);
}

std::string AEditGlobalsCommand::FormatRows(const std::string& lineEnd) {
    EndEditing();
    AStringBlock names;
    AStringBlock types;
    AStringBlock layers;
    AStringBlock values;
    for (int row = 1; row <= fList->CountRows(); ++row) {
        names.InsertAt(fList->CellText(AGlobalVariablesList::kNameColumn, row), -1);
        types.InsertAt(fList->CellText(AGlobalVariablesList::kTypeColumn, row), -1);
        layers.InsertAt(fList->CellText(AGlobalVariablesList::kLayerColumn, row), -1);
        values.InsertAt(fList->CellText(AGlobalVariablesList::kValueColumn, row), -1);
    }
    std::string text;
    FormatGlobalVariables(text, names, types, layers, values, lineEnd);
    return text;
}

void AEditGlobalsCommand::AppendRowsFromText(const std::string& text) {
    EndEditing();
    AStringBlock names;
    AStringBlock types;
    AStringBlock layers;
    AStringBlock values;
    ParseGlobalVariables(text, names, types, layers, values);
    // The empty opening name makes each row a new variable: a name that is already listed is
    // altered to stay unique and does not overwrite the existing row.
    for (std::int32_t i = 0; i < names.Count(); ++i) AppendRow(names[i], types[i], values[i], layers[i], {});
    WGT_Inval(fList->GetKitWidget(), nullptr);
    UpdateRemoveButton();
}

void AEditGlobalsCommand::CopyRows(AOIWidget*, std::intptr_t) { PutClipboardText(FormatRows("\r\n")); }

void AEditGlobalsCommand::PasteRows(AOIWidget*, std::intptr_t) { AppendRowsFromText(GetClipboardText()); }

void AEditGlobalsCommand::ImportFile(AOIWidget*, std::intptr_t) {
    const std::unique_ptr<AFile> file = VariablesFile();
    if (file->ChooseExistingFile("Choose Global Variables file to load:", {}) == 0) return;
    const std::string path = file->GetPath();
    std::string text;
    std::string reason;
    if (!ReadTextFile(path, text, &reason)) {
        CriticalOkAlert("The global variables file \"" + path + "\" could not be opened." +
                        (reason.empty() ? "" : " " + reason + "."));
        return;
    }
    AppendRowsFromText(text);
}

void AEditGlobalsCommand::ExportFile(AOIWidget*, std::intptr_t) {
    const std::unique_ptr<AFile> file = VariablesFile();
    if (file->ChooseNewFile("Enter Global Variables file name:", "Globals.var") == 0) return;
    const std::string path = file->GetPath();
    // The file stores each line end as carriage return and line feed.
    const std::string text = FormatRows("\r\n");
    // Binary mode keeps the stream from adding a second carriage return on platforms that
    // translate line ends.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    // Tested after the close, since buffered text may fail only when it is flushed. A failed open
    // leaves the stream in the same state, so one test covers opening, writing and closing.
    if (!out) CriticalOkAlert("The global variables could not be written to the file \"" + path + "\".");
}
