// The list of the parameter-values dialog ("LayersData*LayersDataList"):
// one row per parameter with six columns, the "Set" mark, the clock of a
// timed value, the name, the calculator of a value the user may not edit,
// the value (framed while it is overridden) and the units.  It keeps no
// data: every cell is asked of the dialog, and every change told to it.  A
// value typed into a row and left (by moving on, a click elsewhere or OK)
// overrides the parameter; a cleared cell gives the evaluated value back.
// The clock of a timed row opens the timed-values dialog.
#pragma once

#include "document/project/XParamDataList.h"
#include "framework/AIcon.h"
#include "framework/AListBox.h"

class AInfoDialog;
class ATimeManager;

class AParamDataList : public AListBox, public XParamDataList {
public:
    AParamDataList(ACommandHandler* nextHandler, AView* superView, kit::Widget* list);

    void SetUp() override;
    bool HasCurrentText(ACell cell) override;
    std::string GetCurrentText(ACell cell) override;
    void SetCurrentText(ACell cell, const std::string& text) override;
    int IsCellEditable(ACell cell) override;
    void DrawCell(ACell cell, int code, const kit::Rect& cellRect) override;
    void DrawCellText(const std::string& text) override;
    void HandleClick(ACell cell, int code, const kit::Rect& cellRect) override;

    void AttachDialog(AInfoDialog* dialog, AObject* owner, std::intptr_t word) override;
    int ColumnWidth(int column) override;
    void SetColumnWidth(int column, int width) override;

    // Runs the timed-values dialog on the row's value; on OK the row takes
    // the edited value and is overridden.
    virtual void EditTimedValue(int row);

    AInfoDialog* GetDialog() const { return fDialog; }
    ATimeManager* GetTimeManager() const { return fTimeManager; }
    std::intptr_t GetWord() const { return fWord; }

private:
    bool IsRow(int row) const;

    AIcon fClockIcon;
    AIcon fCheckIcon;
    AIcon fCalculatorIcon;
    AInfoDialog* fDialog = nullptr;
    AObject* fOwner = nullptr;
    std::intptr_t fWord = 0;
    ATimeManager* fTimeManager = nullptr;
};
