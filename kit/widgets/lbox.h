// LBOX_ list boxes.
//
// A list box is a grid of cells addressed by column and row, both counted
// from 1; row 0 is the title row, which a list shows when it is given one
// (the resource's "titles", or LBOX_SetTitleRow): a title per column, a
// text in the title font or a picture, above the rows; it stays while the
// rows scroll and moves sideways with the columns, and takes no clicks.
// The columns come from the resource (style: the number of columns, 0
// meaning 1); the rows (32-bit) grow as the program stores data in them.  Each cell holds a
// pointer-sized client value, a selection flag and a context (font and two
// option words).  The list has a current-cell cursor: the LBOX_Cur
// functions act on it; it may stand beyond the used rows.
//
// Default handling:
//  - a press (104) takes the keyboard focus, makes the cell under the
//    pointer current and tells 215 (a cell click) with the cell in the
//    record; the default of 215 selects the clicked row (or cell, with the
//    flag kSelCells) when the cell is a used one.  In a list of multiple
//    selection Shift selects the rectangle from the anchor (the cell
//    clicked last without Shift) and Control keeps the selection (alone it
//    toggles the clicked row or cell); dragging with the button down
//    selects the rectangle from the anchor to the pointer, scrolling while
//    the pointer is above or below the list;
//  - Up and Down (106) move the cursor one row within the used rows and
//    select that row; Page Up and Page Down a page, Home and End to the
//    first and the last row; the list scrolls to keep the cursor's row in
//    view;
//  - the list shows its own scroll bars where its rows are taller or its
//    columns wider than the list (a virtual list's too): the vertical bar
//    scrolls by rows, the horizontal one by pixels; the wheel scrolls three
//    rows (with Shift, sideways);
//  - drawing (109) tells 212 for each visible used cell with the cell
//    current; the default of 212 draws nothing, the program draws the text
//    with LBOX_DefCellDrawStr;
//  - editing: LBOX_CurStartEdit tells 221 (start); its default opens the
//    in-place editor (LBOX_StartEdit).  Return or Tab in the editor tell
//    the list 106; their default ends the edit, telling 222 (end) first.
//    The editor is a text field laid over the cell; it has the keyboard
//    focus while it is open.
//  - widget alarms arrive as 119.
#pragma once

#include "kit/objects/object.h"

#include <cstdint>
#include <array>
#include <string>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// Cairo's context, as cairo.h declares it (its drawing stays in lbox.cpp).
typedef struct _cairo cairo_t;

namespace kit {

// Notification codes of list boxes.
inline constexpr int kNfyListRefreshWidths = 105;
inline constexpr int kNfyListNotify = 210;
inline constexpr int kNfyListDrawCell = 212;
inline constexpr int kNfyListClick = 215;
inline constexpr int kNfyListDrawSelection = 216;
inline constexpr int kNfyListFocusMark = 218;
inline constexpr int kNfyListFocusErase = 219;
inline constexpr int kNfyListStartEdit = 221;
inline constexpr int kNfyListEndEdit = 222;
inline constexpr int kNfyListSelectionOp = 225;
inline constexpr int kNfyListCellChanged = 229;
inline constexpr int kNfyListCellNotify = 230;

inline constexpr int kListRowHeight = 18;

// Selection flags: several rows (or cells) may be selected; the selection
// is made of cells (rectangles) instead of whole rows.
inline constexpr std::uint32_t kSelMultiple = 0x1;
inline constexpr std::uint32_t kSelCells = 0x2;

// A cell style: four words and a text colour (a grey level, 0 to 0xFFFF).
// A cell with a style draws its text in that grey: the dimmed look.
struct CellStyle {
    std::array<std::int16_t, 4> words{};
    std::uint16_t grey = 0;
};
inline constexpr int kListColumnWidth = 100;

// The most rows a list holds, stored or virtual.
inline constexpr int kMaxListRows = 0x7FFFFFFE;
// The most columns of a virtual list.
inline constexpr int kMaxListColumns = 32767;

// Font, text colour and option words of a range of cells; the first option
// word, when not 0, is the height of the rows.  A grey level of 0 to 0xFFFF
// draws the cells' texts in that grey (the dimmed look of an entry that
// cannot be chosen); -1 keeps the list's text colour.
struct CellContext {
    Font* font = nullptr;
    std::int32_t option1 = 0;
    std::int32_t option2 = 0;
    std::int32_t textGrey = -1;
};

// The title of a column in the list's title row: a text, or a picture drawn
// in the middle of the title cell.
struct ColumnTitle {
    std::string text;
    Icon* icon = nullptr;
};

class ListBox : public Panel {
public:
    ListBox();
    // A list box of another registered class (the outline form).
    explicit ListBox(std::string className);
    ~ListBox() override;
    void Draw() override;
    std::intptr_t HandleInput(int code) override;
    std::intptr_t DefaultNotify(int code) override;
    // "titles" gives the list a title row: the columns' titles, "|" between
    // two.
    void ReadResource(const res::Node& node) override;
    // A notch of the wheel scrolls three rows; a list with every row in
    // view passes it on.
    bool Wheel(int dx, int dy) override;
    // The open editor takes the pointer over itself; the list the rest.
    Widget* WidgetAt(Point pos) override;

    // A stored cell: its client value and selection, and its context and
    // style as indexes into the list's (few, shared) contexts and styles, so
    // that a list of many rows stays small.
    struct CellData {
        void* data = nullptr;
        std::int32_t context = -1;  // -1: the default context
        std::int16_t style = -1;    // -1: no style
        bool selected = false;
    };
    // The stored cell; none outside the used cells and in a virtual list.
    CellData* At(Cell cell);
    const CellContext& ContextOf(const CellData& cell) const;
    void SetContext(CellData& cell, const CellContext& context);
    std::optional<CellStyle> StyleOf(const CellData& cell) const;
    void SetStyle(CellData& cell, const std::optional<CellStyle>& style);
    int Columns() const;
    // Makes the list virtual with that many rows (at most kMaxListRows) and no
    // storage per row: the owner draws each visible cell when told 212, the
    // cells hold no client value, context or style, and the selection is of
    // whole rows, kept as ranges (with kSelCells: of cells, kept as
    // rectangles).  0 rows: back to stored rows, empty.
    void SetVirtualRows(int rows);
    // The columns of a virtual list, up to kMaxListColumns, independent of the
    // style's byte; 0 takes the style's count again.  Columns without a
    // width of their own are kListColumnWidth wide in a list of its own
    // columns.
    void SetVirtualColumns(int columns);
    bool IsVirtual() const { return virtual_; }
    bool IsSelected(Cell cell);
    // Selects or unselects whole rows, from `top` to `bottom`.
    void SelectRows(int top, int bottom, bool on);
    int Rows() const { return rows_; }
    // Grows the rows to hold `row`.
    void EnsureRow(int row);
    void DeleteRow(int row);
    void InsertRow(int row);
    // Inserts an empty column before `col` (beyond the last: after it), up
    // to 255 columns; the cells, widths, cursor and selection move right.
    void InsertColumn(int col);
    // Deletes a column (never the last one left); what stood right of it
    // moves left.
    void DeleteColumn(int col);
    void Clear();
    int ColumnWidth(int col) const;
    void SetColumnWidth(int col, int width);
    int RowHeight(int row) const;
    void SetRowHeight(int row, int height);
    // The cell's box in list coordinates (it may lie outside the view).
    Rect CellRect(Cell cell) const;
    // The cell under a point of the list (row or column may be beyond the
    // used ones).
    Cell CellAt(Point pos) const;

    // The scroll bars the list shows now, and the part of the list that
    // shows cells (the list less its bars).
    struct Bars {
        bool vertical = false;
        bool horizontal = false;
    };
    Bars ScrollBars() const;
    Rect CellsBox() const;
    Rect BarBox(bool vertical) const;
    // The width of every column together.
    int ColumnsWidth() const;
    // Pixels of the columns scrolled out at the left, and scrolling them
    // (kept within the columns).
    int ScrollX() const { return scrollX_; }
    void SetScrollX(int x);

    // The title row: shown above the rows (it stays while they scroll, and
    // scrolls sideways with the columns) when the list has one.  Each
    // column's title is a text in the title font or a picture; the list
    // holds a reference on the pictures and the font.
    bool HasTitleRow() const { return titleRow_; }
    void SetTitleRow(bool shown);
    int TitleHeight() const { return titleRow_ ? kListRowHeight : 0; }
    const ColumnTitle* Title(int col) const;
    void SetTitle(int col, const std::string& text, Icon* icon);
    // The title font; a bold form of the list's font until one is given.
    Font* TitleFont();
    void SetTitleFont(Font* font);

    Cell cursor{1, 1};
    Cell anchor{1, 1};
    std::int32_t firstRow = 1;  // first visible row
    std::uint32_t selFlags = 0;
    bool editing = false;
    Cell edited;
    Widget* editor = nullptr;  // a child text field, shown while editing
    std::vector<bool> keptSelection;  // what Control kept while a selection is dragged
    // The selected rows of a virtual list, as sorted, separate ranges (first
    // and last row); what Control kept of them.
    std::vector<std::pair<int, int>> selectedRanges, keptRanges;
    // The selection of a virtual list that selects cells: rectangles put on
    // or taken off in order, the last one holding a cell deciding for it;
    // what Control kept of them.
    struct CellRectangle {
        int top = 0, left = 0, bottom = 0, right = 0;
        bool on = true;
        bool Holds(int row, int col) const { return row >= top && row <= bottom && col >= left && col <= right; }
    };
    std::vector<CellRectangle> selectedCells, keptCells;
    // Selects (or unselects) the cells of the rectangle between two corners
    // (whole rows in a list that selects rows).
    void SelectRectangle(Cell a, Cell b, bool on);
    // The left edge of a column in list coordinates (the view's scroll
    // counted).
    int ColumnX(int col) const;

private:
    // Whether the rows are taller than `height`.
    bool RowsOverflow(int height) const;
    int ColumnsWidthIn(int width) const;
    void TrackBar(bool vertical, Point press);

    void DrawTitles(cairo_t* cr, const std::vector<int>& shownColumns);

    bool virtual_ = false;
    bool titleRow_ = false;
    std::vector<ColumnTitle> titles_;  // by column, from column 1
    Font* titleFont_ = nullptr;
    bool ownTitleFont_ = false;  // made from the list's font
    int virtualColumns_ = 0;
    int rows_ = 0;
    int scrollX_ = 0;
    std::vector<CellData> cells_;  // rows_ × Columns(), row by row
    std::vector<CellContext> contexts_;  // the contexts the cells name
    std::vector<CellStyle> styles_;      // the styles the cells name
    std::vector<int> widths_;
    std::vector<int> heights_;
};

}  // namespace kit

// ---- the class and the cursor
const std::string& LBOX_Class();
kit::Cell LBOX_CurQueryCell(kit::Widget* lb);
void LBOX_GoCell(kit::Widget* lb, kit::Cell cell);
void LBOX_GoColRow(kit::Widget* lb, int col, int row);
// One row up or down (no further than row 1 or the last used row).
void LBOX_GoUp(kit::Widget* lb);
void LBOX_GoDown(kit::Widget* lb);
int LBOX_GetUsedRows(kit::Widget* lb);
int LBOX_GetUsedCols(kit::Widget* lb);

// ---- cells
// The client value of the current cell; storing one grows the rows to the
// cursor's row.
void* LBOX_CurGetClientData(kit::Widget* lb);
void LBOX_CurSetClientData(kit::Widget* lb, void* data);
// Draws a text in the current cell (the kit's cell look: left, centred
// vertically, in the cell's font).
void LBOX_DefCellDrawStr(kit::Widget* lb, const std::string& text);
// The current cell's box and its visible part, in list coordinates.
void LBOX_CurQueryRects(kit::Widget* lb, kit::Rect& cellRect, kit::Rect& clipRect);
// Empties the list (the program frees what its cells hold first).
void LBOX_Reset(kit::Widget* lb);
void LBOX_InsertRow(kit::Widget* lb, int row);
// Deletes the current row.
void LBOX_DeleteRow(kit::Widget* lb);
// Makes the list virtual with that many rows, without storage per row
// (ListBox::SetVirtualRows); 0 makes it a list of stored rows again.
void LBOX_SetVirtualRows(kit::Widget* lb, int rows);
// The columns of a virtual list (ListBox::SetVirtualColumns).
void LBOX_SetVirtualCols(kit::Widget* lb, int cols);
// Inserts an empty column before `col` (after the last when beyond it).
void LBOX_InsertCol(kit::Widget* lb, int col);
// Deletes the current column (a list keeps at least one).
void LBOX_DeleteCol(kit::Widget* lb);
void LBOX_CurInval(kit::Widget* lb);
void LBOX_SetCellRangeCx(kit::Widget* lb, kit::Cell first, kit::Cell last, const kit::CellContext& context);
kit::CellContext LBOX_CurGetCx(kit::Widget* lb);
void LBOX_SetRowHeight(kit::Widget* lb, int row, int height);

// ---- the title row
// Shows or hides the title row.
void LBOX_SetTitleRow(kit::Widget* lb, bool shown);
bool LBOX_HasTitleRow(kit::Widget* lb);
// The title of a column: a text, or a picture (the list takes a reference;
// none: the text).
void LBOX_SetColTitle(kit::Widget* lb, int col, const std::string& text);
void LBOX_SetColTitleIcon(kit::Widget* lb, int col, kit::Icon* icon);
std::string LBOX_GetColTitle(kit::Widget* lb, int col);
// The titles' font (the list takes a reference); a bold form of the list's
// font until one is given.
void LBOX_SetTitleFont(kit::Widget* lb, kit::Font* font);

// ---- selection
void LBOX_CurSelect(kit::Widget* lb);
void LBOX_CurUnselect(kit::Widget* lb);
void LBOX_CurSelectRow(kit::Widget* lb);
void LBOX_CurSelectCol(kit::Widget* lb);
void LBOX_AllSelect(kit::Widget* lb);
void LBOX_AllUnselect(kit::Widget* lb);
bool LBOX_IsCurSelected(kit::Widget* lb);
// Goes to the first selected cell (row by row); nowhere when none is.
void LBOX_GoSelFirst(kit::Widget* lb);
// Goes to the next selected cell after the current one (row by row);
// false, and the cursor unmoved, when none follows.
bool LBOX_GoSelNext(kit::Widget* lb);
// Selects or unselects the rectangle between two cells (whole rows in a
// list that selects rows).
void LBOX_SelectRect(kit::Widget* lb, kit::Cell a, kit::Cell b, bool on);
// Gives the current cell the selected look after the program drew it: the
// selection colour laid over what was drawn (darkening it).
void LBOX_CurSelInvert(kit::Widget* lb);
std::uint32_t LBOX_GetSelFlags(kit::Widget* lb);
void LBOX_SetSelFlags(kit::Widget* lb, std::uint32_t flags);

// ---- in-place editing
bool LBOX_QueryEditedCell(kit::Widget* lb, kit::Cell& cell);
// Whether the current cell is the one being edited.
bool LBOX_IsCurEdited(kit::Widget* lb);
// Opens the editor on the current cell; false when the cell is not a used
// one.
bool LBOX_StartEdit(kit::Widget* lb);
// Asks to edit the current cell: tells 221, whose default is LBOX_StartEdit.
void LBOX_CurStartEdit(kit::Widget* lb);
void LBOX_SetEditStr(kit::Widget* lb, const std::string& text);
std::string LBOX_GetEditStr(kit::Widget* lb);
// Closes the editor (the program has stored its text).
void LBOX_EndEdit(kit::Widget* lb);
kit::Widget* LBOX_GetCloneEditWgt(kit::Widget* lb);

// ---- view and columns
// First visible column and row, and how many columns and rows the box shows.
void LBOX_QueryViewRange(kit::Widget* lb, int& firstCol, int& firstRow, int& cols, int& rows);
// Scrolls the current row into view.
void LBOX_CurShow(kit::Widget* lb);
void LBOX_SetCurColWidth(kit::Widget* lb, int width);

// The bounds of the selection: the first selected column and row and how
// many columns and rows further the selection reaches (0 and 0 for one
// cell or one row); false, and all 0, when nothing is selected.
bool LBOX_SelQueryBounds(kit::Widget* lb, int& firstCol, int& firstRow, int& moreCols, int& moreRows);
// The first row shown; the largest first row that still fills the view.
int LBOX_QueryViewOrigin(kit::Widget* lb);
void LBOX_SetViewOrigin(kit::Widget* lb, int firstRow);
int LBOX_QueryScrollRange(kit::Widget* lb);
// A style on the current cell (the dimmed look), and taking it off.
void LBOX_CurSetStyle(kit::Widget* lb, const kit::CellStyle& style);
void LBOX_CurRemoveStyle(kit::Widget* lb);
std::optional<kit::CellStyle> LBOX_CurGetStyle(kit::Widget* lb);
