// The table of a values window ("Values*DataValuesListBox", widget class
// "DataValuesListBox"): a virtual kit list of cells that stores no text.
// Table cell (row, column), row 0 the column titles and column 0 the row
// titles, is kit cell (column + 1, row + 1); whenever the kit draws a cell
// the list asks its window for the text.  Dragging selects rectangles of
// cells (Control keeps, Shift extends from the anchor); Ctrl+C copies the
// selected cells as tab-separated text, Ctrl+A selects every cell, Ctrl+V
// and Ctrl+X beep: the table is read-only.
#pragma once

#include <cstdint>
#include <string>

#include "framework/AListBox.h"

class ADataValuesWindow;

class ADataValuesList : public AListBox {
public:
    // The shortcuts the table answers, of module "KdbShortcutsMod".
    static constexpr const char* kShortcutModule = "KdbShortcutsMod";

    ADataValuesList(ACommandHandler* nextHandler, AView* superView, kit::Widget* list);

    // The shortcut keys first; the rest as any list.
    std::intptr_t Notify(int code) override;
    // Clears the selection anchor.
    void SetUp() override;
    bool HasCurrentText(ACell cell) override;
    // The window's text of the table cell.
    std::string GetCurrentText(ACell cell) override;
    // The title row in the small title font, the rest in the small text font.
    void DrawCellText(const std::string& text) override;
    // The table is never edited in place.
    int IsCellEditable(ACell) override { return 0; }
    // Type-ahead does not search a table of numbers.
    int HandleTypedKey(int character, int keyCode, int modifiers) override;

    // The window asked for the cell texts, with the table's data rows and
    // columns (the title row and column come on top).
    virtual void SetSource(ADataValuesWindow* window, std::int32_t rows, std::int32_t columns);
    // Marks every cell of the rectangle between two table cells.
    virtual void SelectRectangle(int select, ACell cornerA, ACell cornerB);
    // The selected cells' bounding box (selectedOnly), or every row from the
    // title row and every column from 1, as lines of tab-separated texts, to
    // the clipboard.  Nothing selected with selectedOnly: a beep.
    virtual void CopySelection(int selectedOnly);
    // The text CopySelection puts on the clipboard; empty when nothing is
    // selected and selectedOnly is set.
    std::string SelectionText(int selectedOnly);

    // Table cells (row and column from 0) and kit cells.
    static ACell ToKit(std::int32_t row, std::int32_t column);
    static std::int32_t TableRow(ACell cell) { return cell.row - 1; }
    static std::int32_t TableColumn(ACell cell) { return cell.col - 1; }

    std::int32_t GetRows() const { return fRows; }
    std::int32_t GetColumns() const { return fColumns; }

private:
    // Whether the key being delivered is the shortcut of that name.
    static bool IsShortcut(const char* name);

    ADataValuesWindow* fWindow = nullptr;
    std::int32_t fRows = 0;
    std::int32_t fColumns = 0;
    ACell fAnchor{-1, -1};
};
