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
class AOIWidget;

class AEditGlobalsCommand : public ACommand {
public:
    static constexpr std::int32_t kCommandNumber = 185;
    static constexpr const char* kNewVariableName = "New Variable";

    AEditGlobalsCommand(ACommandHandler* document, ALayerManager* layers);
    ~AEditGlobalsCommand() override;

    void DoIt() override;

    // The dialog opened and filled from the variables, not yet run.
    void OpenDialog();
    void CloseDialog();

    virtual void InsertRow(AOIWidget* button = nullptr, std::intptr_t value = 0);
    virtual void RemoveRow(AOIWidget* button = nullptr, std::intptr_t value = 0);

    ADialogBox* Dialog() const { return fDialog; }
    AGlobalVariablesList* List() const { return fList; }
    // One entry per row: the row's name when the dialog opened, "" for a row
    // added since.
    const std::vector<std::string>& OpeningNames() const { return fOpeningNames; }
    // The opening names of the rows the user removed.
    const std::vector<std::string>& RemovedNames() const { return fRemovedNames; }

protected:
    // Stores the text of a cell still being edited and leaves edit mode.
    void EndEditing();
    // Enables "Remove*TButton" while there are rows.
    void UpdateRemoveButton();
    // Appends a row of the four texts; names are made unique.
    void AppendRow(const std::string& name, const std::string& type, const std::string& value,
                   const std::string& layer, const std::string& openingName);

private:
    ALayerManager* fLayers;
    ADialogBox* fDialog = nullptr;
    AGlobalVariablesList* fList = nullptr;
    std::vector<std::string> fOpeningNames;
    std::vector<std::string> fRemovedNames;
};
