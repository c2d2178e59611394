// Editing the project's global variables in the dialog "dGlobalsDialogBox":
// a row per variable, Insert, Remove, Copy, Paste, Import and Export.  OK
// applies the rows: removed variables go, renamed ones are renamed in every
// expression of the project first, new rows become new variables; problems
// found by the checks are reported together and the user may correct them.
// The command cannot be undone.
#pragma once

#include "framework/ACommand.h"

#include <cstdint>
#include <string>
#include <vector>

class ADialogBox;
class AGlobalVariablesList;
class ALayerManager;
class AMeshDocument;
class AOIWidget;
class AVariableFunCx;

class AEditGlobalsCommand : public ACommand {
public:
    static constexpr std::int32_t kCommandNumber = 185;
    static constexpr const char* kNewVariableName = "New Variable";

    static constexpr const char* kProblemsHeading =
        "While checking the global variables, the following problems were detected:\n";
    static constexpr const char* kProblemsQuestion = "\nPress 'OK' to correct the problems, or 'Cancel' to leave as is.";

    explicit AEditGlobalsCommand(AMeshDocument* document);
    ~AEditGlobalsCommand() override;

    // Runs the dialog until the user cancels, or presses OK and either no
    // variable has a problem or the user leaves the problems as they are.
    void DoIt() override;

    // The dialog opened and filled from the variables, not yet run.
    void OpenDialog();
    void CloseDialog();
    // One OK: removes, renames, adds and sets the variables of the rows;
    // answers the problem text of the checks ("" when there is none).  Each
    // pass leaves the rows matched with the variables as they now are.
    std::string ApplyRows();

    virtual void InsertRow(AOIWidget* button = nullptr, std::intptr_t value = 0);
    virtual void RemoveRow(AOIWidget* button = nullptr, std::intptr_t value = 0);
    // The text form of the rows, each line ended by the separator.
    virtual std::string FormatRows(const std::string& lineEnd);
    // The variables of a text form as new rows, names made unique.
    virtual void AppendRowsFromText(const std::string& text);
    virtual void CopyRows(AOIWidget* button = nullptr, std::intptr_t value = 0);
    virtual void PasteRows(AOIWidget* button = nullptr, std::intptr_t value = 0);
    // A "*.var" file chosen by the user, appended as rows; a file that
    // cannot be read is reported.
    virtual void ImportFile(AOIWidget* button = nullptr, std::intptr_t value = 0);
    // The rows into a "*.var" file named by the user, lines ended by
    // carriage return and line feed; a file that cannot be written is
    // reported.
    virtual void ExportFile(AOIWidget* button = nullptr, std::intptr_t value = 0);

    ADialogBox* Dialog() const { return fDialog; }
    AGlobalVariablesList* List() const { return fList; }
    // One entry per row: the row's name when the dialog opened, "" for a row
    // added since.
    const std::vector<std::string>& OpeningNames() const { return fOpeningNames; }
    // The opening names of the rows the user removed.
    const std::vector<std::string>& RemovedNames() const { return fRemovedNames; }

protected:
    // The three steps of renaming a variable inside every expression of the
    // project.
    virtual void RenameReferences(const std::string& oldName, const std::string& newName);
    // Stores the text of a cell still being edited and leaves edit mode.
    void EndEditing();
    // Enables "Remove*TButton" while there are rows.
    void UpdateRemoveButton();
    // Appends a row of the four texts; names are made unique.
    void AppendRow(const std::string& name, const std::string& type, const std::string& value,
                   const std::string& layer, const std::string& openingName);

private:
    AMeshDocument* fDocument;
    AVariableFunCx* fVariables;
    ALayerManager* fLayers;
    ADialogBox* fDialog = nullptr;
    AGlobalVariablesList* fList = nullptr;
    std::vector<std::string> fOpeningNames;
    std::vector<std::string> fRemovedNames;
};
