// Dialog boxes loaded from the resource file.
//
// ADialogBox binds the standard buttons of a dialog ("Ok*TButton",
// "Cancel*TButton", "Revert*TButton", "Done*TButton" with "Apply*TButton",
// "Help*TButton"), handles Escape and the confirming keys, ends a modal run
// with 1 (OK) or 0 (Cancel), opens the dialog's help page, and reaches its
// children by name through typed accessors.  Subclasses fill the dialog in
// RestoreValues, check it in ValidateValues, store it in ApplyValues and
// stop editing in EndEditing.
//
// A typical use: construct, OpenWindow, RunModal, read the values when the
// answer is 1, Close (0).
//
// The accessors take a child's name without its class and add the class of
// the kind of child they work on ("*TArea", "*TField", "*TButton",
// "*CBox", "*ListBox", "*Slider"); those on whole children take the full resource name.  An
// accessor whose child does not exist does nothing and answers 0 or an
// empty text.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "framework/AListBox.h"
#include "framework/AWindow.h"

class ACBoxView;

// Opens a help page by its file name ("dSearchDBox.html").  The program
// installs its opener at start-up; without one a help button does nothing.
using AHelpPageOpener = void (*)(const std::string& page);
// Installs the opener and answers the one it replaces.
AHelpPageOpener SetHelpPageOpener(AHelpPageOpener opener);
AHelpPageOpener GetHelpPageOpener();

// The text of a real in a dialog: printed with the format (printf style,
// one conversion of a double: %f, %e, %g with flags, width and precision,
// "l" allowed), or "%9lg" without one; when the text has a "." and no
// exponent its trailing zeros go, and the "." when nothing follows it; then
// the leading blanks go.  2.5 shows as "2.5", 3.0 as "3".
std::string DialogRealText(double value, const char* format = nullptr);

class ADialogBox : public AWindow {
public:
    // The value is not used.  Without next handler the children are
    // recorded in the dialog's own map, where the standard buttons are
    // looked up.
    ADialogBox(ACommandHandler* nextHandler, std::intptr_t unused, const std::string& module,
               const std::string& resourceName);

    // The window's opening, then the standard buttons and the values.
    void OpenWindow() override;
    // Keys go to HandleDialogKey first; after a redraw DrawContent runs.
    std::intptr_t Notify(int code) override;

    // Binds the standard buttons present in the dialog's own map, then
    // RestoreValues.
    virtual void InstallStandardButtons();
    // Escape cancels; Return, Enter (and code 34) confirm while the default
    // button flag is set; Tab and Shift+Tab go to the next or previous text
    // field, check box or radio button.  Answers 1 when the key was used.
    virtual int HandleDialogKey(int character, int keyCode, int modifiers);
    // The keyboard focus to the shown, enabled text field, check box or
    // radio button `step` places on from the focused one, in the order of
    // the resource (round the end); without a focused one, the first (step
    // 1) or the last.  A field so reached has its text selected.  Answers
    // whether the dialog has such a child.
    bool FocusNextField(int step);
    // A dialog that nobody gave a focus starts with its first text field
    // focused (else its first check box or radio button), its text selected.
    int RunModal() override;
    // The dialog's own drawing after the kit has drawn the window.
    virtual void DrawContent() {}
    // Validates, applies and ends the modal run with 1; a dialog that does
    // not validate, or a number field that holds no number, keeps it open.
    virtual void DoOK(AOIWidget* child, std::intptr_t value);
    // Ends editing and the modal run with 0.
    virtual void DoCancel(AOIWidget* child, std::intptr_t value);
    // Applies the values when they validate; the dialog stays open.
    virtual void DoApply(AOIWidget* child, std::intptr_t value);
    // Ends editing and puts the values back into the children.
    virtual void DoRevert(AOIWidget* child, std::intptr_t value);
    // Opens the page named after the dialog's resource name + ".html".
    virtual void DoHelp(AOIWidget* child, std::intptr_t value);
    // 1 when the values in the children may be applied.
    virtual int ValidateValues() { return 1; }
    virtual void RestoreValues() {}
    virtual void ApplyValues() {}
    virtual void EndEditing() {}

    // ---- accessors on whole children (full resource names)
    virtual void ShowChild(const std::string& fullName);
    virtual void HideChild(const std::string& fullName);
    virtual void EnableChild(const std::string& fullName);
    virtual void DisableChild(const std::string& fullName);
    virtual void InvalidateChild(const std::string& fullName);
    virtual void FocusChild(const std::string& fullName);

    // ---- text areas ("*TArea")
    virtual void SetAreaText(const std::string& name, const std::string& text);
    virtual void SetAreaInteger(const std::string& name, std::int32_t value);
    virtual void SetAreaReal(const std::string& name, double value);
    // A measure (an area, a length, a position) without an exponent, as
    // numtext::PrintMeasure writes it.
    void SetAreaMeasure(const std::string& name, double value);
    virtual void GetAreaText(const std::string& name, std::string& text);

    // ---- text fields ("*TField")
    // A field given a number (SetFieldInteger, SetFieldReal) is a number
    // field: OK refuses it with "Please type a valid number" unless it holds
    // one, finite (or nothing, which the dialog judges), until it is given a
    // text that is no number.
    virtual void SetFieldText(const std::string& name, const std::string& text);
    // Replaces the field's selection (at the insertion point).
    virtual void InsertFieldText(const std::string& name, const std::string& text);
    virtual void SetFieldInteger(const std::string& name, std::int32_t value);
    virtual void SetFieldReal(const std::string& name, double value, const char* format = nullptr);
    virtual void GetFieldText(const std::string& name, std::string& text);
    // The number the field holds, blanks around it aside; 0 stored and
    // answered when its text is anything else ("1o0", "12 m").
    virtual int GetFieldInteger(const std::string& name, std::int32_t& value);
    virtual int GetFieldReal(const std::string& name, double& value);
    virtual std::string GetFieldSelection(const std::string& name);
    virtual void SelectAllOfField(const std::string& name);
    // Selects the characters from first to last (both included).
    virtual void SelectFieldRange(const std::string& name, std::int32_t first, std::int32_t last);
    // The field's label, redrawn.
    virtual void SetFieldLabel(const std::string& name, const std::string& label);

    // ---- buttons ("*TButton")
    virtual void SetButtonSelected(const std::string& name, int selected);
    virtual int IsButtonSelected(const std::string& name);
    virtual void SetButtonLabel(const std::string& name, const std::string& label);

    // ---- combo boxes ("*CBox")
    // Goes to the element at the index (the first when there is none) and
    // takes it as the choice.
    virtual void SelectComboIndex(const std::string& name, int index);
    // Goes to the first element with that label (the first element when
    // none has it) and takes it as the choice.
    virtual void SelectComboLabel(const std::string& name, const std::string& label);
    virtual int GetComboIndex(const std::string& name);
    virtual std::string GetComboLabel(const std::string& name);
    virtual std::intptr_t GetComboClientData(const std::string& name);
    // Adds an item at position 0.
    virtual void AddComboItem(const std::string& name, const std::string& label, std::intptr_t clientData);
    // Adds an item "-" at position 0 shown as a separator in the menu.
    virtual void AddComboSeparator(const std::string& name, std::intptr_t clientData);
    // Removes the first element with that label (the first element when
    // none has it).
    virtual void RemoveComboItem(const std::string& name, const std::string& label);
    virtual void RemoveAllComboItems(const std::string& name);
    virtual void SelectFirstComboItem(const std::string& name);

    // ---- list boxes ("*ListBox")
    virtual void ResetList(const std::string& name);
    // Fills rows 1, 2 ... column by column, one string a cell.
    virtual void SetListStrings(const std::string& name, const std::vector<std::string>& strings);
    virtual void SetListCellSelected(const std::string& name, ACell cell, int selected);
    virtual void SelectListRow(const std::string& name, int row);
    virtual void SelectAllInList(const std::string& name);
    virtual void UnselectAllInList(const std::string& name);
    // The texts of every used cell (or of the selected ones), row by row; 1
    // when at least one was appended.  A cell without text reads as "".
    virtual int GetListStrings(const std::string& name, std::vector<std::string>& strings, int selectedOnly);
    // The next selected cell after `cell` (column 0 counts as column 1).
    virtual int NextSelectedCell(const std::string& name, ACell& cell);
    // The next row after `row` (0: from the top) whose column-1 cell is selected.
    virtual int NextSelectedRow(const std::string& name, int& row);

    // ---- sliders ("*Slider")
    virtual void SetSliderValue(const std::string& name, std::int32_t value);
    virtual std::int32_t GetSliderValue(const std::string& name);

    // ---- any child (full resource names)
    // Whether the dialog (or its document) has a child of that name.
    virtual int ChildExists(const std::string& fullName);
    // The text the child shows: a text area's text, a field's text, a
    // button's label, another widget's label.
    virtual void SetChildText(const std::string& fullName, const std::string& text);

    int HasDefaultButton() const { return fDefaultButton; }
    void SetDefaultButton(bool on) { fDefaultButton = on ? 1 : 0; }

protected:
    // The kit widget of the child called name + suffix, or none.
    kit::Widget* ChildWidget(const std::string& name, const char* suffix);
    ACBoxView* ComboChild(const std::string& name);
    AListBox* ListChild(const std::string& name);

    std::int32_t fDefaultButton = 1;

private:
    // The first shown, enabled number field whose text is no number (the
    // alert shown, the field focused with its text selected); false when
    // every one holds a number or nothing.
    bool RefuseBadNumberField();

    // Number fields by name: true for an integer, false for a real.
    std::map<std::string, bool> fNumberFields;
};
