// The plug-in list dialog: one row per recorded plug-in library, its file
// name; rows of removed libraries are grey.  Picking a row shows the
// library's information text.
#pragma once

#include "framework/ADialogBox.h"
#include "framework/AListBox.h"

#include <set>

class APIEManager;

// The list of the dialog: draws the rows of removed libraries in kit
// colour 4.
class APIEsListBox : public AListBox {
public:
    static constexpr int kRemovedColor = 4;

    using AListBox::AListBox;
    void DrawCellText(const std::string& text) override;
    void SetRemovedRows(std::set<int> rows) { fRemovedRows = std::move(rows); }
    // The kit colour a row is drawn in; -1 for the list's own colour.
    int RowColor(int row) const { return fRemovedRows.contains(row) ? kRemovedColor : -1; }

private:
    std::set<int> fRemovedRows;
};

class AAboutPIEsDialog : public ADialogBox {
public:
    // The dialog "dPIEsListDBox" of "DialogMod" over the manager's modules,
    // its list wrapped as an APIEsListBox.
    static AAboutPIEsDialog* Make(const APIEManager& manager);

    APIEsListBox* ModuleList() const { return fList; }

protected:
    // Lists the modules in file-name order.
    void RestoreValues() override;
    // The row's module information into "Information*TField".
    void RowPicked(AOIWidget* child, std::intptr_t value);

private:
    explicit AAboutPIEsDialog(const APIEManager& manager);

    const APIEManager* fManager;
    APIEsListBox* fList = nullptr;
};

// Opens the plug-in list dialog (of the program's manager by default) and
// runs it.
void ShowAboutPIEsDialog();
void ShowAboutPIEsDialog(const APIEManager& manager);
