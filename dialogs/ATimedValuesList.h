// The list of the timed-values dialog ("dTimedValuesDBox", child
// "List*TimedValuesList"): the entries of a value that changes with model
// time, one a row (time, value, interpolation kind, interpolation parameter),
// and an empty row after the last entry.  Time, value and (for the
// exponential and logarithmic kinds) the parameter are typed in place; the
// kind is chosen from a pop-up menu.  The dialog's buttons insert and delete
// entries, copy and paste the whole value as timed-values text, and import
// and export that text from and to a file.  The list edits its own copy; the
// opener reads it back with GetTimedValue when the dialog ends with OK.
#pragma once

#include "document/layers/ATimedValue.h"
#include "framework/AListBox.h"
#include "framework/APopUpMenu.h"
#include "framework/base/GeneralValue.h"

#include <memory>
#include <string>

class ADataHandler;
class ADialogBox;
struct ANumberFormat;

class ATimedValuesList : public AListBox {
public:
    static constexpr int kTimeColumn = 1;
    static constexpr int kValueColumn = 2;
    static constexpr int kKindColumn = 3;
    static constexpr int kParameterColumn = 4;
    static constexpr const char* kDialog = "dTimedValuesDBox";
    static constexpr const char* kList = "List*TimedValuesList";
    static constexpr const char* kDeleteButton = "Delete*TButton";

    ATimedValuesList(ACommandHandler* nextHandler, AView* superView, kit::Widget* list);
    ~ATimedValuesList() override;

    void SetUp() override;
    bool HasCurrentText(ACell cell) override;
    std::string GetCurrentText(ACell cell) override;
    void SetCurrentText(ACell cell, const std::string& text) override;
    int IsCellEditable(ACell cell) override;
    void DrawCell(ACell cell, int code, const kit::Rect& cellRect) override;
    void HandleClick(ACell cell, int code, const kit::Rect& cellRect) override;
    void HandleListKey(ACell cell, int code) override;

    // Takes a copy of the value to edit (a plain value becomes a timed value
    // of one entry) and binds the dialog's buttons.
    virtual void Attach(AObject* fileSource, ADataHandler* element, const GeneralValue& value, ADialogBox* dialog,
                        const ANumberFormat* format);
    // A copy of the edited value.
    virtual void GetTimedValue(GeneralValue& out);

    // The buttons "New", "Delete", "Copy", "Paste", "Import" and "Export".
    virtual void InsertValue(AOIWidget* button, std::intptr_t value);
    virtual void DeleteValue(AOIWidget* button, std::intptr_t value);
    virtual void CopyValue(AOIWidget* button, std::intptr_t value);
    virtual void PasteValue(AOIWidget* button, std::intptr_t value);
    virtual void ImportValue(AOIWidget* button, std::intptr_t value);
    virtual void ExportValue(AOIWidget* button, std::intptr_t value);

    // The label of an interpolation kind ("???" for an unknown one).
    static std::string KindLabel(std::int32_t kind);
    // The edited value as timed-values text, with 15 significant digits.
    std::string ValueText();
    // Reads timed-values text into the edited value.
    void ReadValueText(const std::string& text);
    std::int32_t CountEntries() const;
    std::string CellText(int column, int row);

private:
    ATimedValueBlock* Entries() const { return TimedValuesOf(fValue); }
    ATimedValue* EntryAt(int row);
    // The edited value made timed, when it is not.
    void KeepTimed();
    void ShowRows();
    void EndCellEdit();
    // "Delete" is enabled while the current row holds an entry.
    void UpdateDeleteButton();

    GeneralValue fValue;
    ADataHandler* fElement = nullptr;
    const ANumberFormat* fFormat = nullptr;
    AObject* fFileSource = nullptr;
    std::unique_ptr<APopUpMenu> fKindMenu;
    ADialogBox* fDialog = nullptr;
};
