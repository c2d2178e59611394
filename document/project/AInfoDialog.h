// The parameter-values dialog of one object or of several in turn: its
// list "LayersData*LayersDataList" shows a row for each parameter (the "Set"
// mark, the clock of a timed value, the name, the calculator of a value the
// user may not edit, the value, the units).  The caller hands it records,
// runs it and reads the records back: a value typed into a row marks the row
// overridden; clearing it gives the value evaluated at the dialog's position
// back.  The override editing of AOverrideValues drives it.
//
// Rows are numbered from 1; row i shows record i - 1.
#pragma once

#include "document/layers/ALayerManager.h"
#include "expression/AGeneralValueTable.h"
#include "framework/ADialogBox.h"
#include "geometry/ARealPoint.h"

#include <cstdint>
#include <string>
#include <vector>

class AEvaluateContext;
class AListBox;
class AOverrideValues;

// One row: `expression` the parameter, `handler` its value type, `second`
// the row's value, `word1` the overridden flag, `flag` the "Set" mark,
// `lockFlags` the parameter's lock bits (0x100: the user may not edit it).
using ParameterDataHandlersRec = AParameterEntry;
using ParamDHBlock = std::vector<AParameterEntry>;

class AInfoDialog : public ADialogBox {
public:
    static constexpr const char* kRowsList = "LayersData*LayersDataList";
    // The row flag of a value the user may not edit.
    static constexpr std::int32_t kNotEditable = 0x100;
    // The list's columns.
    static constexpr int kSetColumn = 1;
    static constexpr int kClockColumn = 2;
    static constexpr int kNameColumn = 3;
    static constexpr int kCalculatorColumn = 4;
    static constexpr int kValueColumn = 5;
    static constexpr int kUnitsColumn = 6;

    // Made with no parent the dialog keeps its children to itself, and its
    // OK and Cancel buttons end it.  The owner (a layer or the project)
    // gives evaluations their project and model time; the override values
    // and the context object are what a cleared value is evaluated with;
    // `showSet` 1 uses the "Set" column (several objects at once).
    AInfoDialog(ACommandHandler* parent, std::int32_t options, const std::string& module,
                const std::string& resourceName, AObject* owner = nullptr, const ARealPoint& position = {},
                AOverrideValues* overrides = nullptr, AObject* caller = nullptr, std::int32_t showSet = 0,
                AObject* context = nullptr);

    void OpenWindow() override;
    void DoCancel(AOIWidget* child, std::intptr_t value) override;

    // The dialog takes a copy of the records and shows a row for each.
    virtual void SetRecords(const ParamDHBlock& records);
    // The edited records back into the caller's block; nothing after Cancel.
    virtual void GetRecords(ParamDHBlock& records);
    // Ends the list's cell editing at the current cell, then OK.
    virtual void FinishAndClose();
    // Stores the value being typed into a cell, as moving on would.
    virtual void EndRowEditing();
    virtual int IsTimed(int row);
    // The "Set" mark; always 0 while the "Set" column is not used.
    virtual int IsSelected(int row);
    virtual void SetSelected(int row, int flag);
    virtual std::string RowName(int row);
    virtual std::string RowUnits(int row);
    virtual std::int32_t RowFlags(int row);
    virtual int IsOverridden(int row);
    // Marks the row; a row given up (0) shows the value evaluated at the
    // dialog's position again.
    virtual void SetOverridden(int row, int flag);
    // Draws the row's value cell again (its frame follows the flag).
    virtual void RefreshRow(int row);
    virtual ADataHandler* RowHandler(int row);
    // The value formatted by the row's handler at the owner's model time.
    virtual std::string ValueText(int row);
    virtual GeneralValue CopyValue(int row);
    virtual void SetValue(int row, const GeneralValue& value);
    // Parses the text with the row's handler; a text that parses becomes
    // the value.  Answers whether it parsed.
    virtual int SetValueFromText(int row, const std::string& text);
    // A text typed into the row's value cell: the row's value and marked
    // overridden when its type holds it; otherwise the row stays as it was
    // and an alert says why (TypedValueRefusal).  Answers whether it was
    // taken.
    int TakeTypedValue(int row, const std::string& text);
    // Why the row cannot take the typed text, as the alert says it; empty
    // when it can, with the value in `value`.  A number is the whole text,
    // finite (a project cannot save another), and whole for an integer; a
    // formula is named as such.
    std::string TypedValueRefusal(int row, const std::string& text, GeneralValue& value);
    // "VelmoMessages" entries of the refusals.
    static constexpr std::int32_t kTypedFormulaMessage = 10;
    static constexpr std::int32_t kTypedNotOfTheTypeMessage = 11;
    static constexpr std::int32_t kTypedNotFiniteMessage = 12;
    virtual void SelectAll(AOIWidget* child, std::intptr_t value);
    virtual void SelectNone(AOIWidget* child, std::intptr_t value);
    // The list "LayersData*LayersDataList", or null.
    virtual AListBox* GetList();

    // What a cleared value is evaluated with: the position and the object
    // (the override editing sets them for each object it shows).
    void SetEvaluation(const ARealPoint& position, AValueKey key) {
        fPosition = position;
        fKey = key;
    }
    void SetOverrideValues(AOverrideValues* overrides) { fOverrides = overrides; }
    void SetOwner(AObject* owner) { fOwner = owner; }
    AObject* GetOwner() const { return fOwner; }
    // The project of the owner, or null.
    ADocument* OwnerDocument() const;
    AObject* GetCaller() const { return fCaller; }
    AObject* GetContext() const { return fContext; }
    std::int32_t ShowsSet() const { return fShowSet; }
    // Before the window opens: whether the "Set" column is used.
    void SetShowsSet(std::int32_t showSet) { fShowSet = showSet; }
    int CountRows() const { return static_cast<int>(fRecords.size()); }
    // The dialog's own records, as the user edits them.
    ParamDHBlock& Records() { return fRecords; }
    int WasCancelled() const { return fCancelled; }

private:
    AParameterEntry* Record(int row);
    // An evaluation context at the position, with the owner's project and
    // model time, the object and the override values.
    void PrepareContext(AEvaluateContext& context);

    ParamDHBlock fRecords;
    ARealPoint fPosition;
    AValueKey fKey{0, -1};
    AObject* fContext = nullptr;
    AOverrideValues* fOverrides = nullptr;
    AObject* fOwner = nullptr;
    std::int32_t fCancelled = 0;
    AObject* fCaller = nullptr;
    std::int32_t fShowSet = 0;
};
