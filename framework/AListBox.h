// The wrapper of a kit list box and the base of every list of the program.
//
// Each cell may hold a text (a heap holder of one String as the cell's
// client value; the list owns the holders its subclasses put there).  The
// list draws its cells, edits them in place (a second click on the selected
// row, typing, Tab to the next editable column, Up and Down), searches its
// rows or columns as the user types (type-ahead), steps alphabetically with
// Tab, and saves and restores its column widths.  Its superview hears of
// clicks, changes and cursor moves through ChildNotify with kind 2.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "framework/AIcon.h"
#include "framework/AOIPanel.h"
#include "framework/base/ABlock.h"
#include "kit/widgets/lbox.h"

using ACell = kit::Cell;

class AListBox : public AOIPanel {
public:
    AListBox(ACommandHandler* nextHandler, AView* superView, kit::Widget* list);
    // Frees the cell texts that SetCurrentText made (whatever subclasses put
    // into cells is theirs to free).
    ~AListBox() override;

    std::intptr_t Notify(int code) override;
    int WantsDefaultHandling() override;

    virtual void SetUp();
    virtual bool HasCurrentText(ACell cell);
    // The current cell's text (the cell must hold one: HasCurrentText).
    virtual std::string GetCurrentText(ACell cell);
    virtual void SetCurrentText(ACell cell, const std::string& text);
    virtual void FreeCurrentText(ACell cell);
    virtual std::int32_t GetLastRow() { return fLastRow; }
    virtual void SetEditable(int editable) { fEditable = editable != 0 ? 1 : 0; }
    virtual int IsEditable() { return fEditable; }
    virtual int IsCellEditable(ACell) { return fEditable; }
    virtual int AcceptsPair(std::intptr_t, std::intptr_t) { return 1; }
    virtual int GetTypeAheadMode(ACell) { return fSearchMode; }
    virtual void TypeAheadSearch();
    virtual void StepAlphabetically(int direction);
    virtual void SelectFoundCell(ACell cell);
    virtual void SetTypeAhead(int mode, int index);
    virtual void RefreshColumnWidths();
    virtual void GetColumnWidths(ASortedBlock& widths);
    virtual void SetColumnWidths(const ASortedBlock& widths);
    virtual void DrawCell(ACell cell, int code, const kit::Rect& cellRect);
    virtual void DrawCellText(const std::string& text);
    // Whether DrawCell draws the cells that hold a text as well; otherwise
    // such a cell is drawn as its text alone.
    virtual bool DrawsTextCells() const { return false; }
    virtual void DrawFocusMark(ACell cell, int code);
    virtual void EraseFocusMark(ACell cell, int code);
    virtual void OnListNotify(int code);
    virtual void DrawSelectionMark(ACell cell, int code);
    virtual void SelectionOperation(ACell cell, int code);
    virtual void HandleClick(ACell cell, int code, const kit::Rect& cellRect);
    virtual void HandleListKey(ACell cell, int code);
    virtual int HandleTypedKey(int character, int keyCode, int modifiers);
    virtual void StartEditing(ACell cell, int code);
    virtual void CommitEdit(ACell cell, int code);
    virtual void CellChanged(ACell cell, int code);
    virtual void OnCellNotify(ACell cell, int code);
    virtual void Reset();
    virtual void SelectCurrentRow();

    // Gives the list its title row: a title per column, in the standard
    // title font; a column with a picture shows the picture instead.
    void ShowTitles(const std::vector<std::string>& texts);
    void SetTitlePicture(int col, const AIcon& icon);

    const std::string& GetTypedText() const { return fTypedText; }

protected:
    // The cell of the notification being delivered.
    static ACell NotifiedCell();
    // Upper-cased (a to z only), without leading blanks and tabs.
    static std::string SearchKey(const std::string& text);
    // The current cell's text, or the empty text for a cell without one.
    std::string TextOrEmpty(ACell cell);
    void Clicked(int code);
    void DrawNotifiedCell(int code);
    void FreeOwnTexts();

    std::int32_t fLastRow = 1;
    std::int32_t fEditable = 0;
    std::string fTypedText;
    std::int32_t fActiveSearchMode = 0;
    std::int32_t fSearchMode = 0;
    std::int32_t fSearchIndex = 0;
    // The text holders this list made; Reset and the destructor free them.
    std::unordered_set<std::string*> fOwnTexts;
};
