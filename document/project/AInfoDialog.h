// The parameter-values dialog of one object or of several in turn: its
// list "LayersData*LayersDataList" shows a row for each parameter that
// applies (name, value, units), and the rows it was given come back with
// what the user typed.  The override editing of AOverrideValues drives it.
//
// This is the program's plain form of the dialog: the rows are kept here;
// the list's own cells and their editing (typing a value, marking a row as
// overridden, the "Set" column) belong to the layer dialogs, which build on
// these operations.
#pragma once

#include "document/layers/ALayerManager.h"
#include "framework/ADialogBox.h"

#include <string>
#include <vector>

class AInfoDialog : public ADialogBox {
public:
    static constexpr const char* kRowsList = "LayersData*LayersDataList";

    // Made with no next handler the dialog keeps its children to itself,
    // and its OK and Cancel buttons end it; with the project as next handler
    // its children would be entered in the project's registry instead.
    AInfoDialog(ACommandHandler* nextHandler, const std::string& module, const std::string& resourceName);

    // The dialog takes a copy of the rows and shows them.
    virtual void SetRows(const std::vector<AParameterEntry>& rows);
    // The edited rows back into the caller's rows; nothing after Cancel.
    virtual void GetRows(std::vector<AParameterEntry>& rows);
    // The dialog's own rows, as the user edits them.
    std::vector<AParameterEntry>& Rows() { return fRows; }
    // Ends the editing of the list's current cell and unselects the list.
    virtual void EndRowEditing();
    // Draws the rows again.
    virtual void RedrawRows();

    void DoCancel(AOIWidget* child, std::intptr_t value) override;
    int WasCancelled() const { return fCancelled; }

private:
    std::vector<AParameterEntry> fRows;
    int fCancelled = 0;
};
