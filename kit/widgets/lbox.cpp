/*
 * Keeps, draws and operates a table of cells in two forms: an ordinary list stores a record per
 * cell in cells_, row by row, while a virtual list stores counts, sizes and the selection but no
 * cells. HandleInput places the cursor and notifies; the default handling selects or starts an
 * edit. Draw moves the cursor to each cell in view and asks for its drawing, so the cursor is
 * shared state that the LBOX_Cur functions work on. Geometry builds up from ScrollBars through
 * CellsBox to CellRect and CellAt. Addresses count from 1, and row 0 is the title row.
 */
#include "kit/widgets/lbox.h"

#include "kit/draw/Look.h"
#include "kit/draw/draw.h"
#include "kit/draw/font.h"
#include "kit/draw/icon.h"
#include "kit/events/event.h"
#include "kit/objects/wgt.h"
#include "kit/widgets/sbar.h"
#include "kit/widgets/ted.h"

#include <cairo.h>
#include <algorithm>
#include <climits>
#include <iterator>

namespace kit {
namespace {

// Must stay above gRegistered: statics of one source file are initialised in the order written,
// and the registration reads this name. LBOX_Class also hands out a reference to it.
const std::string kListClass = "listbox";

[[maybe_unused]] const bool gRegistered = RegisterWidgetClassOf<ListBox>(kListClass);

// The in-place editor: a text field that leaves the keys that end or move
// an edit (Tab, Return, Enter, Up, Down) to its list.
class ListEditor : public TextField {
public:
    // The five keys go to the parent as navigation keys and are refused as plain keys, so they
    // never enter the text. ListBox::HandleInput has a case for each of the five; its default case
    // hands keys back to this editor, so a key added here needs a case there too.
    std::intptr_t HandleInput(int code) override {
        if (code == kNfyNavKey || code == kNfyKey) {
            const int key = EVENT_KbUserGetCode();
            if (key == kKeyTab || key == kKeyReturn || key == kKeyEnter || key == kKeyUp || key == kKeyDown) {
                if (code == kNfyKey || !parent) return 0;
                return static_cast<Widget*>(parent)->Notify(kNfyNavKey);
            }
        }
        return TextField::HandleInput(code);
    }
};

ListBox* AsList(Widget* lb) { return dynamic_cast<ListBox*>(lb); }

// CellAt and LBOX_GoCell can yield addresses outside the table, so a cell is tested here before it
// is selected or taken as an anchor.
bool IsUsed(ListBox* list, Cell cell) {
    return cell.row >= 1 && cell.row <= list->Rows() && cell.col >= 1 && cell.col <= list->Columns();
}

void SelectRow(ListBox* list, int row, bool on) { list->SelectRows(row, row, on); }

void Unselect(ListBox* list) { list->SelectRows(1, list->Rows(), false); }

bool CellMode(const ListBox* list) { return (list->selFlags & kSelCells) != 0; }

void SelectRect(ListBox* list, Cell a, Cell b, bool on) { list->SelectRectangle(a, b, on); }

// An ordinary list is copied flag by flag, row by row, which is the order Restore reads. A virtual
// list has no flags; its state lies in keptRanges and keptCells, and the returned vector stays
// empty.
std::vector<bool> Snapshot(ListBox* list) {
    std::vector<bool> selection;
    list->keptRanges = list->selectedRanges;
    list->keptCells = list->selectedCells;
    if (list->IsVirtual()) return selection;
    for (int r = 1; r <= list->Rows(); ++r)
        for (int c = 1; c <= list->Columns(); ++c)
            selection.push_back(list->At({c, r})->selected);
    return selection;
}

// Flags beyond the end of the vector count as unselected, so an empty snapshot clears an ordinary
// list, just as empty kept ranges clear a virtual one.
void Restore(ListBox* list, const std::vector<bool>& selection) {
    if (list->IsVirtual()) {
        list->selectedRanges = list->keptRanges;
        list->selectedCells = list->keptCells;
        return;
    }
    std::size_t i = 0;
    for (int r = 1; r <= list->Rows(); ++r)
        for (int c = 1; c <= list->Columns(); ++c, ++i)
            list->At({c, r})->selected =
                i < selection.size() && selection[i];
}

// The default of a cell click: the row (or, in a list that selects cells,
// the cell) of a used cell becomes the selection.  In a list of multiple
// selection Shift selects the rectangle from the anchor to the cell and
// Control keeps what was selected (alone, it toggles the clicked row or
// cell, which becomes the anchor).
void ClickSelect(ListBox* list) {
    const Cell cell = list->cursor;
    if (!IsUsed(list, cell)) return;
    const int mods = EVENT_KbUserGetMods();
    const bool multiple = (list->selFlags & kSelMultiple) != 0;
    const bool keep = multiple && (mods & kModControl) != 0;
    // Extending needs a used anchor. Without one, for instance after rows were deleted, a Shift
    // click falls through to the cases below and sets a new anchor.
    const bool extend = multiple && (mods & kModShift) != 0 && IsUsed(list, list->anchor);
    list->keptRanges.clear();
    list->keptCells.clear();
    // Taken before the selection changes, because DragSelect goes back to this state at each move.
    // Without Control nothing is kept, and the drag alone makes the selection.
    list->keptSelection = keep ? Snapshot(list) : std::vector<bool>();
    // The anchor stays where it is when extending: with the anchor on row 3, a Shift click on row
    // 6 selects 3 to 6, and a following one on row 1 selects 1 to 3.
    if (extend) {
        if (!keep) Unselect(list);
        SelectRect(list, list->anchor, cell, true);
    } else if (keep) {
        SelectRect(list, cell, cell, !list->IsSelected(cell));
        list->anchor = cell;
    } else {
        Unselect(list);
        SelectRect(list, cell, cell, true);
        list->anchor = cell;
    }
    WGT_Inval(list, nullptr);
}

// Drags a selection in a list of multiple selection: the rectangle from the
// anchor to the cell under the pointer, over what Control kept; the list
// scrolls a row at a time while the pointer is above or below it.
void DragSelect(ListBox* list) {
    // A used anchor also proves that the list has at least one row, which the clamp to 1..Rows()
    // in the loop depends on.
    if ((list->selFlags & kSelMultiple) == 0 || !IsUsed(list, list->anchor)) return;
    const Cell start = list->cursor;
    bool moved = false;
    EVENT_TrackDownBegin(list);
    while (EVENT_TrackDown()) {
        const Point at = WGT_QueryUserEventLoc(list);
        int firstCol = 0, firstRow = 0, cols = 0, rows = 0;
        LBOX_QueryViewRange(list, firstCol, firstRow, cols, rows);
        const int top = list->TitleHeight();
        if (at.y < top && list->firstRow > 1) --list->firstRow;
        const Rect cells = list->CellsBox();
        // Scrolls down while there is a row beyond the fully visible ones. Taking at least one row
        // as visible keeps this working in a list lower than a single row.
        if (at.y >= cells.h && list->firstRow + std::max(rows, 1) <= list->Rows()) ++list->firstRow;
        if (at.x < 0) list->SetScrollX(list->ScrollX() - kListColumnWidth / 4);
        if (at.x >= cells.w) list->SetScrollX(list->ScrollX() + kListColumnWidth / 4);
        // A pointer outside the cells is pulled to their nearest edge, so the selection runs to
        // the border cell while the list scrolls under it.
        Cell cell = list->CellAt({static_cast<std::int16_t>(std::clamp<int>(at.x, 0, std::max(0, cells.w - 1))),
                                  static_cast<std::int16_t>(std::clamp<int>(at.y, top, std::max(top, cells.h - 1)))});
        // CellAt may answer with a cell past the table, as when the pointer is in the empty space
        // below the last row; such a cell counts as the last row or column.
        cell.row = std::clamp<int>(cell.row, 1, list->Rows());
        cell.col = std::clamp<int>(cell.col, 1, list->Columns());
        // Until the pointer leaves the pressed cell, the click's own
        // selection (a row Control toggled off) stands.
        if (!moved && cell == start) continue;
        moved = true;
        // Each move starts again from the kept state, so that cells the rectangle no longer covers
        // lose the selection it gave them.
        Restore(list, list->keptSelection);
        SelectRect(list, list->anchor, cell, true);
        list->cursor = cell;
        WGT_Inval(list, nullptr);
    }
    EVENT_TrackDownEnd();
}

// The cursor stands on the edited cell during the notification, so a handler can use the LBOX_Cur
// functions on it, and goes back afterwards. The editor is still open then and its text can be
// read; it is closed here unless the handler has done so.
void EndEditing(ListBox* list) {
    if (!list->editing) return;
    const Cell saved = list->cursor;
    list->cursor = list->edited;
    NotifyRecord record;
    record.cell = list->edited;
    list->Notify(kNfyListEndEdit, record);
    list->cursor = saved;
    if (list->editing) LBOX_EndEdit(list);
}

// The keys that move the cursor: the new row selected and shown.
std::intptr_t StepRow(ListBox* list, int step) {
    EndEditing(list);
    // The upper bound is at least 1, as clamp needs its low bound not above its high one. In an
    // empty list this gives row 1, and the test below then refuses it. A step past an end stops at
    // the last row there.
    const int row = std::clamp(list->cursor.row + step, 1, std::max(1, list->Rows()));
    if (row != list->cursor.row && row <= list->Rows()) {
        list->cursor.row = row;
        Unselect(list);
        SelectRow(list, row, true);
        LBOX_CurShow(list);
        WGT_Inval(list, nullptr);
    }
    // Reported as handled even when the cursor could not move.
    WGT_KeyHandled(list);
    return 1;
}

}  // namespace

ListBox::ListBox() : ListBox(kListClass) {}

// The editor is made once, hidden, as a child of the list and is used again for each edit;
// LBOX_StartEdit places and shows it.
ListBox::ListBox(std::string className) : Panel(std::move(className)) {
    auto field = std::make_unique<ListEditor>();
    field->visible = false;
    editor = Add(std::move(field));
}

// Gives back the references that SetTitle and the title font functions hold.
ListBox::~ListBox() {
    for (ColumnTitle& title : titles_) Unref(title.icon);
    Unref(titleFont_);
}

// Splits the text at each bar: "Name||Size" titles column 1 "Name", column 2 with nothing and
// column 3 "Size". SetTitle drops titles past the column count, so the style that holds this count
// must be set before.
void ListBox::ReadResource(const res::Node& node) {
    if (!node.Has("titles")) return;
    const std::string titles = node.Text("titles");
    SetTitleRow(true);
    int col = 1;
    for (std::size_t start = 0;; ++col) {
        const std::size_t bar = titles.find('|', start);
        SetTitle(col, titles.substr(start, bar == std::string::npos ? std::string::npos : bar - start), nullptr);
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
}

void ListBox::SetTitleRow(bool shown) {
    if (titleRow_ == shown) return;
    titleRow_ = shown;
    WGT_Inval(this, nullptr);
}

const ColumnTitle* ListBox::Title(int col) const {
    if (col < 1 || col > static_cast<int>(titles_.size())) return nullptr;
    return &titles_[static_cast<std::size_t>(col - 1)];
}

// The title vector grows only as far as the highest column titled, so Title answers null for
// columns behind it. Setting a title replaces text and icon together.
void ListBox::SetTitle(int col, const std::string& text, Icon* icon) {
    if (col < 1 || col > Columns()) return;
    if (static_cast<int>(titles_.size()) < col) titles_.resize(static_cast<std::size_t>(col));
    ColumnTitle& title = titles_[static_cast<std::size_t>(col - 1)];
    // The new icon is taken before the old one is released; otherwise setting the same icon again
    // could free it in between.
    Ref(icon);
    Unref(title.icon);
    title = {text, icon};
    WGT_Inval(this, nullptr);
}

Font* ListBox::TitleFont() {
    // A font made here is made anew once the list's own font differs from it in family or size. A
    // font given through SetTitleFont is left alone.
    if (!titleFont_ || (ownTitleFont_ && font && (titleFont_->Family() != font->Family() ||
                                                  titleFont_->sizeTenths != font->sizeTenths))) {
        // A bold form of the list's own font (or of the kit's).
        const Font* base = look::FontOf(this);
        Unref(titleFont_);
        titleFont_ = base ? CreateFont(base->Family()->name, base->sizeTenths, base->style | kStyleBold) : nullptr;
        ownTitleFont_ = true;
    }
    return titleFont_;
}

// After a null font titleFont_ is empty, and TitleFont builds the bold form again at its next
// call.
void ListBox::SetTitleFont(Font* titleFont) {
    Ref(titleFont);
    Unref(titleFont_);
    titleFont_ = titleFont;
    ownTitleFont_ = false;
    WGT_Inval(this, nullptr);
}

void ListBox::DrawTitles(cairo_t* cr, const std::vector<int>& shownColumns) {
    const Rect cells = CellsBox();
    const int height = TitleHeight();
    cairo_save(cr);
    cairo_rectangle(cr, cells.x, cells.y, cells.w, height);
    cairo_clip(cr);
    look::FillBox(cr, cells.x, cells.y, cells.w, height, look::kFaceColor);
    // ShowText is given the widget and no font, so the list's font is exchanged for the title font
    // while the titles are drawn. It must be put back before returning, or the cells would be
    // drawn bold.
    Font* saved = font;
    font = TitleFont();
    for (int c : shownColumns) {
        const Rect rect = CellRect({c, 0});
        if (const ColumnTitle* title = Title(c)) {
            // An icon with a picture takes the place of the text; an icon whose image is empty
            // lets the text show.
            if (title->icon && !title->icon->image.IsEmpty()) {
                const int w = title->icon->image.Width(), h = title->icon->image.Height();
                DRAW_Icon(this, title->icon,
                          Point{static_cast<std::int16_t>(rect.x + (rect.w - w) / 2),
                                static_cast<std::int16_t>(rect.y + (rect.h - h) / 2)});
            } else if (!title->text.empty()) {
                look::Set(cr, look::kTextColor);
                look::ShowText(cr, this, title->text, rect.x + kFieldTextInset, rect.y, rect.w - 2 * kFieldTextInset,
                               rect.h, look::Align::Left, true);
            }
        }
        // A line between the titles of two columns.
        look::FillBox(cr, rect.x + rect.w - 1, rect.y + 2, 1, rect.h - 4, look::kLineColor);
    }
    font = saved;
    look::FillBox(cr, cells.x, cells.y + height - 1, cells.w, 1, look::kBorderColor);
    cairo_restore(cr);
}

// An ordinary list keeps its column count in the low byte of the style: 0x103 means 3 columns and
// 0 counts as 1. A virtual list uses that byte too until SetVirtualColumns gives it a count of its
// own.
int ListBox::Columns() const {
    if (virtual_ && virtualColumns_ > 0) return virtualColumns_;
    return std::max<int>(1, static_cast<int>(style & 0xFF));
}

namespace {

// Whether a virtual list's columns all have the fixed width (none was given
// one of its own): their edges are then computed, not summed.
bool FixedColumns(const ListBox& list, const std::vector<int>& widths) {
    return list.IsVirtual() && widths.empty();
}

}  // namespace

// The x of a column's left edge in the view; it is negative for a column scrolled out to the left.
// With fixed widths it comes from one multiplication, otherwise from adding up the columns before
// it.
int ListBox::ColumnX(int col) const {
    if (virtual_ && virtualColumns_ > 0 && FixedColumns(*this, widths_))
        return (col - 1) * kListColumnWidth - scrollX_;
    int x = -scrollX_;
    for (int c = 1; c < col; ++c) x += ColumnWidth(c);
    return x;
}

// The corners may come in either order and are cut to the table. A list that does not select cells
// takes whole rows, whatever the columns are.
void ListBox::SelectRectangle(Cell a, Cell b, bool on) {
    const int top = std::max(1, std::min<int>(a.row, b.row)), bottom = std::min(rows_, std::max<int>(a.row, b.row));
    if (!CellMode(this)) {
        SelectRows(top, bottom, on);
        return;
    }
    const int left = std::max(1, std::min<int>(a.col, b.col));
    const int right = std::min(Columns(), std::max<int>(a.col, b.col));
    if (top > bottom || left > right) return;
    if (virtual_) {
        // Taking off what nothing holds leaves the selection as it is.
        if (!on && selectedCells.empty()) return;
        // A virtual list adds each change to the end of a record of rectangles, where later ones
        // overrule earlier ones. Taking a part off therefore adds an off rectangle and leaves the
        // others unchanged.
        selectedCells.push_back({top, left, bottom, right, on});
        return;
    }
    for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c)
            At({c, r})->selected = on;
}

namespace {

bool SameContext(const CellContext& a, const CellContext& b) {
    return a.font == b.font && a.option1 == b.option1 && a.option2 == b.option2 && a.textGrey == b.textGrey;
}

bool SameStyle(const CellStyle& a, const CellStyle& b) { return a.words == b.words && a.grey == b.grey; }

}  // namespace

// The reference points into contexts_ (or to the shared empty context), so it must not be held
// across a SetContext, which may move the vector.
const CellContext& ListBox::ContextOf(const CellData& cell) const {
    static const CellContext none;
    return cell.context >= 0 ? contexts_[static_cast<std::size_t>(cell.context)] : none;
}

// Equal contexts are stored once, and cells hold their index. A thousand cells given the same font
// and options share one entry. Entries stay until Clear, since taking one out would shift the
// indexes in the cells.
void ListBox::SetContext(CellData& cell, const CellContext& context) {
    for (std::size_t i = 0; i < contexts_.size(); ++i) {
        if (!SameContext(contexts_[i], context)) continue;
        cell.context = static_cast<std::int32_t>(i);
        return;
    }
    cell.context = static_cast<std::int32_t>(contexts_.size());
    contexts_.push_back(context);
}

std::optional<CellStyle> ListBox::StyleOf(const CellData& cell) const {
    if (cell.style < 0) return std::nullopt;
    return styles_[static_cast<std::size_t>(cell.style)];
}

void ListBox::SetStyle(CellData& cell, const std::optional<CellStyle>& style) {
    if (!style) {
        cell.style = -1;
        return;
    }
    for (std::size_t i = 0; i < styles_.size(); ++i) {
        if (!SameStyle(styles_[i], *style)) continue;
        cell.style = static_cast<std::int16_t>(i);
        return;
    }
    // The index has 16 signed bits, which leaves 32767 entries, 0 to 32766. Once they are used up,
    // a new style leaves the cell with the one it had.
    if (styles_.size() >= 0x7FFF) return;  // more styles than any list has
    cell.style = static_cast<std::int16_t>(styles_.size());
    styles_.push_back(*style);
}

// Null for a virtual list and for an address outside the table, so callers test the result. Cells
// lie row by row: with 3 columns, row 2 column 1 is index 3. The pointer is good until rows or
// columns change.
ListBox::CellData* ListBox::At(Cell cell) {
    if (virtual_ || cell.row < 1 || cell.row > rows_ || cell.col < 1 || cell.col > Columns()) return nullptr;
    return &cells_[static_cast<std::size_t>((cell.row - 1) * Columns() + (cell.col - 1))];
}

// Grows an ordinary list so that `row` exists; it does not shrink one. Whole rows can be added at
// the end because cells_ is stored row by row.
void ListBox::EnsureRow(int row) {
    if (virtual_ || row <= rows_) return;
    cells_.resize(static_cast<std::size_t>(row * Columns()));
    rows_ = row;
}

void ListBox::InsertRow(int row) {
    // Row rows_ + 1 appends; a row further out is pulled back to that.
    row = std::clamp(row, 1, rows_ + 1);
    if (virtual_) {
        if (rows_ >= kMaxListRows) return;
        for (auto& [first, last] : selectedRanges) {
            if (first >= row) ++first;
            if (last >= row) ++last;
        }
        ++rows_;
        return;
    }
    cells_.insert(cells_.begin() + (row - 1) * Columns(), static_cast<std::size_t>(Columns()), CellData{});
    // Heights are stored only as far as they were set. A 0 stands for the default height and keeps
    // the heights of the following rows with their rows.
    if (static_cast<int>(heights_.size()) >= row) heights_.insert(heights_.begin() + (row - 1), 0);
    ++rows_;
}

void ListBox::DeleteRow(int row) {
    if (row < 1 || row > rows_) return;
    if (virtual_) {
        // The row leaves the selection first. After that no range begins or ends on it, and the
        // loop can simply move the bounds behind it up by one.
        SelectRows(row, row, false);
        for (auto& [first, last] : selectedRanges) {
            if (first > row) --first;
            if (last > row) --last;
        }
        --rows_;
        return;
    }
    auto first = cells_.begin() + (row - 1) * Columns();
    cells_.erase(first, first + Columns());
    if (static_cast<int>(heights_.size()) >= row) heights_.erase(heights_.begin() + (row - 1));
    --rows_;
}

namespace {

// A column of a cell address after a column was inserted (+1) or deleted
// (-1) at `col`.
void ShiftColumn(std::int32_t& at, int col, int step) {
    // Inserting at column 3 turns 3 into 4 and leaves 2. Deleting column 3 turns 4 into 3 and
    // leaves 3, which then names the column that moved in; DeleteColumn cuts it back if there is
    // none.
    if (at > col || (step > 0 && at == col)) at = std::max(1, at + step);
}

}  // namespace

void ListBox::InsertColumn(int col) {
    const int before = Columns();
    if (virtual_ && virtualColumns_ > 0) {
        // A virtual list keeps no cells: only the count, the widths and the
        // cell addresses move.
        if (before >= kMaxListColumns) return;
        col = std::clamp(col, 1, before + 1);
        ++virtualColumns_;
        // An empty widths_ means that the fixed width applies throughout and lets column edges be
        // computed, so it is left empty here.
        if (!widths_.empty()) {
            widths_.resize(static_cast<std::size_t>(before), 0);
            widths_.insert(widths_.begin() + (col - 1), 0);
        }
        // The new column is not selected: a rectangle across it splits.
        std::vector<CellRectangle> moved;
        for (CellRectangle r : selectedCells) {
            // Columns 2 to 5 with a new column at 4 become 2 to 3 and 5 to 6. On and off
            // rectangles are split alike and keep their order, on which IsSelected depends.
            if (r.left < col && r.right >= col) {
                moved.push_back({r.top, r.left, r.bottom, col - 1, r.on});
                moved.push_back({r.top, col + 1, r.bottom, r.right + 1, r.on});
                continue;
            }
            if (r.left >= col) ++r.left;
            if (r.right >= col) ++r.right;
            moved.push_back(r);
        }
        selectedCells = std::move(moved);
        for (Cell* cell : {&cursor, &anchor, &edited}) ShiftColumn(cell->col, col, +1);
        if (static_cast<int>(titles_.size()) >= col) titles_.insert(titles_.begin() + (col - 1), ColumnTitle{});
        return;
    }
    if (before >= 255) return;  // the style's low byte holds the count
    col = std::clamp(col, 1, before + 1);
    // The cells are built anew in one pass: of each row the part before the new column, an empty
    // cell, then the rest. Inserting in place would move the tail of the vector once per row.
    std::vector<CellData> grown;
    grown.reserve(cells_.size() / static_cast<std::size_t>(before) * static_cast<std::size_t>(before + 1));
    for (int r = 0; !virtual_ && r < rows_; ++r) {
        const auto row = cells_.begin() + r * before;
        grown.insert(grown.end(), row, row + (col - 1));
        grown.emplace_back();
        grown.insert(grown.end(), row + (col - 1), row + before);
    }
    cells_ = std::move(grown);
    if (static_cast<int>(titles_.size()) >= col) titles_.insert(titles_.begin() + (col - 1), ColumnTitle{});
    // The low byte of the style is the column count and must follow the cells, as At multiplies by
    // it.
    style = (style & ~0xFFu) | static_cast<std::uint32_t>(before + 1);
    if (!widths_.empty()) {
        widths_.resize(static_cast<std::size_t>(before), 0);
        widths_.insert(widths_.begin() + (col - 1), 0);
    }
    for (Cell* cell : {&cursor, &anchor, &edited}) ShiftColumn(cell->col, col, +1);
}

void ListBox::DeleteColumn(int col) {
    const int before = Columns();
    // The last remaining column cannot be deleted.
    if (before <= 1 || col < 1 || col > before) return;
    if (static_cast<int>(titles_.size()) >= col) {
        Unref(titles_[static_cast<std::size_t>(col - 1)].icon);
        titles_.erase(titles_.begin() + (col - 1));
    }
    if (virtual_ && virtualColumns_ > 0) {
        --virtualColumns_;
        if (static_cast<int>(widths_.size()) >= col) widths_.erase(widths_.begin() + (col - 1));
        std::vector<CellRectangle> kept;
        // Columns 3 to 5 without column 4 become 3 to 4. A rectangle that held just the deleted
        // column ends up with left above right and is dropped.
        for (CellRectangle r : selectedCells) {
            if (r.left > col) --r.left;
            if (r.right >= col) --r.right;
            if (r.left <= r.right) kept.push_back(r);
        }
        selectedCells = std::move(kept);
        for (Cell* cell : {&cursor, &anchor, &edited}) {
            ShiftColumn(cell->col, col, -1);
            cell->col = std::min(cell->col, before - 1);
        }
        return;
    }
    // Goes from the last row up, so that an erased cell does not shift the ones still to be
    // erased: with 2 rows of 3 columns, deleting column 2 erases index 4 and then index 1. A
    // virtual list has no cells and starts at -1.
    for (int r = virtual_ ? -1 : rows_ - 1; r >= 0; --r) cells_.erase(cells_.begin() + r * before + (col - 1));
    style = (style & ~0xFFu) | static_cast<std::uint32_t>(before - 1);
    if (static_cast<int>(widths_.size()) >= col) widths_.erase(widths_.begin() + (col - 1));
    for (Cell* cell : {&cursor, &anchor, &edited}) {
        ShiftColumn(cell->col, col, -1);
        cell->col = std::min(cell->col, before - 1);
    }
}

// Clear comes first because it switches the virtual form off and empties the counts. With 0 rows
// or fewer the list is an ordinary, empty one afterwards.
void ListBox::SetVirtualRows(int rows) {
    Clear();
    virtual_ = rows > 0;
    rows_ = std::clamp(rows, 0, kMaxListRows);
}

// Works on a virtual list only and has to follow SetVirtualRows, whose Clear sets the column count
// back to 0. A count of 0 returns to the columns of the style. Widths and selected rectangles are
// dropped with the old columns.
void ListBox::SetVirtualColumns(int columns) {
    if (!virtual_) return;
    virtualColumns_ = std::clamp(columns, 0, kMaxListColumns);
    widths_.clear();
    selectedCells.clear();
    keptCells.clear();
    scrollX_ = 0;
}

bool ListBox::IsSelected(Cell cell) {
    if (!virtual_) {
        const CellData* data = At(cell);
        return data && data->selected;
    }
    if (cell.col < 1 || cell.col > Columns() || cell.row < 1 || cell.row > rows_) return false;
    if (CellMode(this)) {
        // Searched from the newest rectangle back: the first one that holds the cell decides, on
        // or off.
        for (auto r = selectedCells.rbegin(); r != selectedCells.rend(); ++r)
            if (r->Holds(cell.row, cell.col)) return r->on;
        return false;
    }
    // The ranges are sorted and do not overlap, so the last one starting at or before the row is
    // the only one that can hold it. INT_MAX as the second part places the search behind a range
    // that starts on the row itself.
    const auto after = std::upper_bound(selectedRanges.begin(), selectedRanges.end(), std::pair<int, int>(cell.row, INT_MAX));
    return after != selectedRanges.begin() && std::prev(after)->second >= cell.row;
}

void ListBox::SelectRows(int top, int bottom, bool on) {
    top = std::max(top, 1);
    bottom = std::min(bottom, rows_);
    if (top > bottom) return;
    if (!virtual_) {
        for (int r = top; r <= bottom; ++r)
            for (int c = 1; c <= Columns(); ++c)
                At({c, r})->selected = on;
        return;
    }
    if (CellMode(this)) {
        // Taking everything off empties the record instead of adding to it, which keeps it from
        // growing with each click.
        if (!on && top <= 1 && bottom >= rows_) {
            selectedCells.clear();
        } else if (on || !selectedCells.empty()) {
            selectedCells.push_back({top, 1, bottom, Columns(), on});
        }
        return;
    }
    // The ranges outside top..bottom stay (cut where they reach into it);
    // when selecting, top..bottom joins the ranges it touches.
    std::vector<std::pair<int, int>> kept;
    int first = top, last = bottom;
    for (const auto& [a, b] : selectedRanges) {
        // Touching ranges count as well: with 2..4 and 8..9, selecting 5..6 gives 2..6 and 8..9.
        // Unselecting row 3 then leaves 2..2, 4..6 and 8..9.
        if (b < top - 1 || a > bottom + 1) {
            kept.emplace_back(a, b);
            continue;
        }
        if (on) {
            first = std::min(first, a);
            last = std::max(last, b);
        } else {
            if (a < top) kept.emplace_back(a, top - 1);
            if (b > bottom) kept.emplace_back(bottom + 1, b);
        }
    }
    if (on) kept.emplace_back(first, last);
    // A joined range is appended last and may belong further forward; IsSelected and the functions
    // that look for the first selected row need the ranges in order.
    std::sort(kept.begin(), kept.end());
    selectedRanges = std::move(kept);
}

// Empties the list and makes it an ordinary one. Cells go together with the contexts and styles,
// as they hold indexes into them. Column widths, titles and the cursor stay.
void ListBox::Clear() {
    selectedRanges.clear();
    keptRanges.clear();
    selectedCells.clear();
    keptCells.clear();
    virtual_ = false;
    virtualColumns_ = 0;
    cells_.clear();
    contexts_.clear();
    styles_.clear();
    heights_.clear();
    rows_ = 0;
    firstRow = 1;
    scrollX_ = 0;
}

int ListBox::ColumnWidth(int col) const {
    if (col >= 1 && col <= static_cast<int>(widths_.size()) && widths_[static_cast<std::size_t>(col - 1)] > 0)
        return widths_[static_cast<std::size_t>(col - 1)];
    if (virtual_ && virtualColumns_ > 0) return kListColumnWidth;
    // Columns without a width of their own get an equal share of the visible width: 3 columns in
    // 200 pixels are 66 wide each. A list that has no width yet uses the fixed width.
    const int width = CellsBox().w;
    return width > 0 ? std::max(1, width / Columns()) : kListColumnWidth;
}

// The first width set fills widths_ with zeros for the other columns, which keeps their default.
// From then on column edges in a virtual list are added up instead of computed.
void ListBox::SetColumnWidth(int col, int width) {
    if (col < 1 || col > Columns()) return;
    if (static_cast<int>(widths_.size()) < Columns()) widths_.resize(static_cast<std::size_t>(Columns()), 0);
    widths_[static_cast<std::size_t>(col - 1)] = std::max(1, width);
}

int ListBox::RowHeight(int row) const {
    if (row >= 1 && row <= static_cast<int>(heights_.size()) && heights_[static_cast<std::size_t>(row - 1)] > 0)
        return heights_[static_cast<std::size_t>(row - 1)];
    return kListRowHeight;
}

// At least 1, since 0 stands for the default height. Once heights_ is filled, CellRect and
// RowsOverflow add heights up row by row instead of multiplying.
void ListBox::SetRowHeight(int row, int height) {
    if (row < 1 || row > rows_) return;
    if (static_cast<int>(heights_.size()) < rows_) heights_.resize(static_cast<std::size_t>(rows_), 0);
    heights_[static_cast<std::size_t>(row - 1)] = std::max(1, height);
}

bool ListBox::RowsOverflow(int height) const {
    height -= TitleHeight();
    // Multiplied in 64 bits, as the rows of a long virtual list times their height may not fit in
    // 32.
    if (heights_.empty()) return static_cast<long long>(rows_) * kListRowHeight > height;
    int y = 0;
    for (int r = 1; r <= rows_; ++r) {
        y += RowHeight(r);
        if (y > height) return true;
    }
    return false;
}

// Takes the width as a parameter and repeats the sharing rule of ColumnWidth instead of calling
// it: ColumnWidth asks CellsBox, which asks ScrollBars, which asks this function, and the calls
// would not end.
int ListBox::ColumnsWidthIn(int width) const {
    if (virtual_ && virtualColumns_ > 0 && FixedColumns(*this, widths_)) return Columns() * kListColumnWidth;
    int total = 0;
    for (int c = 1; c <= Columns(); ++c) {
        const bool set = c <= static_cast<int>(widths_.size()) && widths_[static_cast<std::size_t>(c - 1)] > 0;
        total += set ? widths_[static_cast<std::size_t>(c - 1)] : std::max(1, width / Columns());
    }
    return total;
}

ListBox::Bars ListBox::ScrollBars() const {
    Bars bars;
    // A list too small for a bar and a row shows none.
    if (box.w < 3 * kScrollBarWidth || box.h < 3 * kScrollBarWidth) return bars;
    // The bars depend on each other. A vertical bar narrows the cells and can make the columns
    // overflow; a horizontal bar then lowers them and can make the rows overflow, so the rows are
    // tested a second time.
    bars.vertical = RowsOverflow(box.h);
    const int width = box.w - (bars.vertical ? kScrollBarWidth : 0);
    bars.horizontal = ColumnsWidthIn(width) > width;
    if (bars.horizontal && !bars.vertical) bars.vertical = RowsOverflow(box.h - kScrollBarWidth);
    return bars;
}

Rect ListBox::CellsBox() const {
    const Bars bars = ScrollBars();
    return {0, 0, static_cast<std::int16_t>(box.w - (bars.vertical ? kScrollBarWidth : 0)),
            static_cast<std::int16_t>(box.h - (bars.horizontal ? kScrollBarWidth : 0))};
}

Rect ListBox::BarBox(bool vertical) const {
    const Bars bars = ScrollBars();
    const Rect cells = CellsBox();
    if (vertical) return bars.vertical ? Rect{cells.w, 0, kScrollBarWidth, cells.h} : Rect{};
    return bars.horizontal ? Rect{0, cells.h, cells.w, kScrollBarWidth} : Rect{};
}

int ListBox::ColumnsWidth() const { return ColumnsWidthIn(CellsBox().w); }

void ListBox::SetScrollX(int x) {
    // The offset ends where the last column touches the right edge; columns that fit leave 0 as
    // the one possible value.
    const int now = std::clamp(x, 0, std::max(0, ColumnsWidth() - CellsBox().w));
    if (now == scrollX_) return;
    scrollX_ = now;
    WGT_Inval(this, nullptr);
}

void ListBox::TrackBar(bool vertical, Point press) {
    scrollbar::Gesture g;
    g.owner = this;
    g.bar = BarBox(vertical);
    g.vertical = vertical;
    if (vertical) {
        int firstCol = 0, first = 0, cols = 0, shown = 0;
        LBOX_QueryViewRange(this, firstCol, first, cols, shown);
        g.step = 1;
        g.page = std::max(1, shown - 1);
        // Asked anew through a function, so the gesture sees the state after its own scrolling.
        // With 100 equal rows of which 10 fit, the highest first row is 91, so the range is 90 +
        // 10 = 100 with a page of 10. Positions count from 0, rows from 1.
        g.range = [this] {
            int col = 0, top = 0, count = 0, rows = 0;
            LBOX_QueryViewRange(this, col, top, count, rows);
            const int room = LBOX_QueryScrollRange(this) - 1;
            return scrollbar::Range{room + std::max(rows, 1), std::max(rows, 1), firstRow - 1};
        };
        g.scrollTo = [this](std::int32_t v) { LBOX_SetViewOrigin(this, v + 1); };
    } else {
        g.step = kDefaultScrollStep;
        g.page = std::max(g.step, CellsBox().w - g.step);
        g.range = [this] { return scrollbar::Range{ColumnsWidth(), CellsBox().w, scrollX_}; };
        g.scrollTo = [this](std::int32_t v) { SetScrollX(v); };
    }
    scrollbar::Track(g, press);
}

// The cell's place in the list, not cut to the visible part: a cell scrolled out has a negative or
// a too large position. Row 0 gives the title cell, which scrolls sideways with its column but not
// up or down.
Rect ListBox::CellRect(Cell cell) const {
    constexpr int kFar = 32000;
    const int x = ColumnX(cell.col);
    // Rows are counted from the first one shown, below the title row; a
    // row far away lies far outside (the distance is cut to 16 bits).
    long long y = TitleHeight();
    if (cell.row == 0) {
        y = 0;
    } else if (heights_.empty()) {
        y += static_cast<long long>(cell.row - firstRow) * kListRowHeight;
    } else {
        // Rows of differing height are added up from the first row shown, downwards or upwards.
        // The loops stop once the sum is past kFar, where the result is cut anyway.
        for (int r = firstRow; r < cell.row && y <= kFar; ++r) y += RowHeight(r);
        for (int r = cell.row; r < firstRow && y >= -kFar; ++r) y -= RowHeight(r);
    }
    return {static_cast<std::int16_t>(std::clamp(x, -kFar, kFar)),
            static_cast<std::int16_t>(std::clamp<long long>(y, -kFar, kFar)),
            static_cast<std::int16_t>(ColumnWidth(cell.col)),
            static_cast<std::int16_t>(cell.row == 0 ? TitleHeight() : RowHeight(cell.row))};
}

// The reverse of CellRect. A point on the edge between two cells belongs to the later one. The
// answer may lie past the last row or column, which callers have to test or clamp.
Cell ListBox::CellAt(Point pos) const {
    int col = 1;
    if (virtual_ && virtualColumns_ > 0 && FixedColumns(*this, widths_))
        col = std::clamp((pos.x + scrollX_) / kListColumnWidth + 1, 1, kMaxListColumns);
    else
        for (int x = ColumnWidth(1) - scrollX_; x <= pos.x && col < kMaxListColumns; x += ColumnWidth(col)) ++col;
    // Above the rows: the title row.
    if (pos.y < TitleHeight()) return {col, 0};
    int row = firstRow;
    for (int y = TitleHeight() + RowHeight(row); y <= pos.y && row < kMaxListRows; y += RowHeight(row)) ++row;
    return {col, row};
}

// Children are reached by the pointer only through this answer, so the editor counts just while an
// edit is open; other points belong to the list itself.
Widget* ListBox::WidgetAt(Point pos) {
    if (editing && editor->visible && editor->box.Contains(pos)) return editor;
    return nullptr;
}

void ListBox::Draw() {
    const Cell saved = cursor;
    const Rect cells = CellsBox();
    // Only the columns in view: a virtual list may have thousands.
    int firstCol = 1;
    int x = ColumnX(1);
    // With fixed widths the first visible column comes from a division; otherwise the columns that
    // end at or left of the edge are passed one by one.
    if (virtual_ && virtualColumns_ > 0 && FixedColumns(*this, widths_)) {
        firstCol = std::clamp(scrollX_ / kListColumnWidth + 1, 1, Columns());
        x = ColumnX(firstCol);
    } else {
        while (firstCol < Columns() && x + ColumnWidth(firstCol) <= 0) x += ColumnWidth(firstCol++);
    }
    std::vector<int> shownColumns;
    for (int c = firstCol; c <= Columns() && x < cells.w; x += ColumnWidth(c++)) shownColumns.push_back(c);
    const int top = TitleHeight();
    // Background and selection come first, so that what is drawn for the cells afterwards lies on
    // top of them.
    look::InPort(this, [&](cairo_t* cr) {
        look::DrawField(cr, this);
        cairo_save(cr);
        cairo_rectangle(cr, cells.x, cells.y + top, cells.w, cells.h - top);
        cairo_clip(cr);
        for (int r = firstRow; r <= rows_; ++r) {
            const Rect row = CellRect({1, r});
            if (row.y >= cells.h) break;
            for (int c : shownColumns) {
                const Cell cell{c, r};
                const Rect rect = CellRect(cell);
                if (IsSelected(cell)) look::FillBox(cr, rect.x, rect.y, rect.w, rect.h, look::kSelectionColor);
            }
        }
        cairo_restore(cr);
    });
    // Done outside the port, since the drawing functions that a handler calls open it themselves.
    // The cursor names the cell to draw, as LBOX_DefCellDrawStr reads it, and is put back after
    // the loop.
    for (int r = firstRow; r <= rows_; ++r) {
        if (CellRect({1, r}).y >= cells.h) break;
        for (int c : shownColumns) {
            cursor = {c, r};
            NotifyRecord record;
            record.cell = cursor;
            Notify(kNfyListDrawCell, record);
        }
    }
    cursor = saved;
    // Titles, bars and frame come last and cover what the drawing of a cell may have left outside
    // its area.
    look::InPort(this, [&](cairo_t* cr) {
        if (titleRow_) DrawTitles(cr, shownColumns);
        const Bars bars = ScrollBars();
        if (bars.vertical) {
            int firstCol = 0, first = 0, cols = 0, shown = 0;
            LBOX_QueryViewRange(this, firstCol, first, cols, shown);
            const int room = LBOX_QueryScrollRange(this) - 1;
            scrollbar::Draw(cr, BarBox(true), true, {room + std::max(shown, 1), std::max(shown, 1), firstRow - 1});
        }
        if (bars.horizontal) scrollbar::Draw(cr, BarBox(false), false, {ColumnsWidth(), cells.w, scrollX_});
        if (bars.vertical && bars.horizontal)
            look::FillBox(cr, cells.w, cells.h, kScrollBarWidth, kScrollBarWidth, look::kFaceColor);
        look::FrameBox(cr, 0, 0, box.w, box.h, look::kBorderColor);
    });
}

std::intptr_t ListBox::HandleInput(int code) {
    switch (code) {
        case kNfyPress: {
            if (!WGT_HasFocus(this, 0)) WGT_GainFocus(this);
            const Point at = WGT_QueryUserEventLoc(this);
            // The bars are tested before the cells, because CellAt does not know about them and
            // would name a cell underneath.
            for (bool vertical : {true, false}) {
                if (!BarBox(vertical).Contains(at)) continue;
                WGT_MouseHandled(this);
                TrackBar(vertical, at);
                return 1;
            }
            // The title row takes no clicks.
            if (at.y < TitleHeight()) {
                WGT_MouseHandled(this);
                return 1;
            }
            // The cursor is moved before the notification, as ClickSelect and other handlers take
            // the clicked cell from it.
            cursor = CellAt(at);
            NotifyRecord record;
            record.cell = cursor;
            Notify(kNfyListClick, record);
            WGT_MouseHandled(this);
            // A handler of the click may have opened an edit, or the button may be up again by
            // now; in both cases there is nothing to drag.
            if (!editing && (EVENT_KbGetMods() & kModButton1) != 0) DragSelect(this);
            return 1;
        }
        case kNfyNavKey:
            switch (EVENT_KbUserGetCode()) {
                case kKeyUp:
                    return StepRow(this, -1);
                case kKeyDown:
                    return StepRow(this, +1);
                case kKeyPageUp:
                case kKeyPageDown: {
                    int firstCol = 0, first = 0, cols = 0, shown = 0;
                    LBOX_QueryViewRange(this, firstCol, first, cols, shown);
                    // One row less than fits, so that a row of the old page stays in view: 10
                    // visible rows give a step of 9.
                    const int page = std::max(1, shown - 1);
                    return StepRow(this, EVENT_KbUserGetCode() == kKeyPageUp ? -page : page);
                }
                case kKeyHome:
                    // Expressed as a step: from row 7 it is -6. End does the same towards the last
                    // row.
                    return StepRow(this, 1 - cursor.row);
                case kKeyEnd:
                    return StepRow(this, rows_ - cursor.row);
                case kKeyReturn:
                case kKeyEnter:
                case kKeyTab:
                    // Without an open edit these keys are left unhandled by returning 0.
                    if (!editing) return 0;
                    EndEditing(this);
                    WGT_KeyHandled(this);
                    return 1;
                default:
                    // Other navigation keys belong to the text while a cell is edited.
                    return editing ? editor->HandleInput(code) : 0;
            }
        case kNfyKey:
            return editing ? editor->HandleInput(code) : 0;
        default:
            return Panel::HandleInput(code);
    }
}

std::intptr_t ListBox::DefaultNotify(int code) {
    switch (code) {
        case kNfyListClick:
            ClickSelect(this);
            return 1;
        case kNfyListStartEdit:
            return LBOX_StartEdit(this) ? 1 : 0;
        default:
            return Panel::DefaultNotify(code);
    }
}

}  // namespace kit

using kit::Cell;
using kit::ListBox;

const std::string& LBOX_Class() { return kit::kListClass; }

Cell LBOX_CurQueryCell(kit::Widget* lb) {
    ListBox* list = kit::AsList(lb);
    return list ? list->cursor : Cell{};
}

// Negative parts become 0, but the address is not held to the table: the cursor may stand on the
// title row or past the end, and the functions that use it test for that.
void LBOX_GoCell(kit::Widget* lb, Cell cell) {
    if (ListBox* list = kit::AsList(lb))
        list->cursor = {std::max(cell.col, 0), std::max(cell.row, 0)};
}

void LBOX_GoColRow(kit::Widget* lb, int col, int row) {
    LBOX_GoCell(lb, {std::clamp(col, 0, kit::kMaxListColumns), std::clamp(row, 0, kit::kMaxListRows)});
}

void LBOX_GoUp(kit::Widget* lb) {
    if (ListBox* list = kit::AsList(lb); list && list->cursor.row > 1) --list->cursor.row;
}

void LBOX_GoDown(kit::Widget* lb) {
    if (ListBox* list = kit::AsList(lb); list && list->cursor.row < list->Rows()) ++list->cursor.row;
}

int LBOX_GetUsedRows(kit::Widget* lb) {
    ListBox* list = kit::AsList(lb);
    return list ? list->Rows() : 0;
}

int LBOX_GetUsedCols(kit::Widget* lb) {
    ListBox* list = kit::AsList(lb);
    return list ? list->Columns() : 0;
}

void* LBOX_CurGetClientData(kit::Widget* lb) {
    ListBox* list = kit::AsList(lb);
    auto* cell = list ? list->At(list->cursor) : nullptr;
    return cell ? cell->data : nullptr;
}

// Setting data on a row past the end makes an ordinary list grow to it, while a column past the
// end is refused. The list stores just the pointer and does not free it.
void LBOX_CurSetClientData(kit::Widget* lb, void* data) {
    ListBox* list = kit::AsList(lb);
    if (!list || list->cursor.row < 1 || list->cursor.col < 1 || list->cursor.col > list->Columns()) return;
    list->EnsureRow(list->cursor.row);
    if (auto* cell = list->At(list->cursor)) cell->data = data;  // a virtual list stores nothing
    WGT_Inval(list, nullptr);
}

// Gives the whole cell and its visible part, cut by the title row and the scroll bars. A cell from
// 80 to 120 in an area 100 wide has a clip 20 wide; one that is out of view gets a clip of width
// or height 0, which callers test with Empty.
void LBOX_CurQueryRects(kit::Widget* lb, kit::Rect& cellRect, kit::Rect& clipRect) {
    ListBox* list = kit::AsList(lb);
    if (!list) {
        cellRect = clipRect = {};
        return;
    }
    cellRect = list->CellRect(list->cursor);
    // A row's visible part ends at the title row.
    const int top = std::max<int>(cellRect.y, list->cursor.row == 0 ? 0 : list->TitleHeight());
    const int left = std::max<int>(cellRect.x, 0);
    const kit::Rect cells = list->CellsBox();
    const int right = std::min<int>(cellRect.x + cellRect.w, cells.w);
    const int bottom = std::min<int>(cellRect.y + cellRect.h, cells.h);
    clipRect = {static_cast<std::int16_t>(left), static_cast<std::int16_t>(top),
                static_cast<std::int16_t>(std::max(0, right - left)), static_cast<std::int16_t>(std::max(0, bottom - top))};
}

// Meant for the drawing of a cell: the text is laid out in the full cell and clipped to the
// visible part, so it does not shift when the cell is partly scrolled out. A virtual list has no
// cell record, so font and grey stay those of the list.
void LBOX_DefCellDrawStr(kit::Widget* lb, const std::string& text) {
    ListBox* list = kit::AsList(lb);
    if (!list) return;
    kit::Rect cell, clip;
    LBOX_CurQueryRects(list, cell, clip);
    if (clip.Empty()) return;
    kit::Font* font = list->At(list->cursor) ? list->ContextOf(*list->At(list->cursor)).font : nullptr;
    kit::look::InPort(list, [&](cairo_t* cr) {
        cairo_rectangle(cr, clip.x, clip.y, clip.w, clip.h);
        cairo_clip(cr);
        kit::Font* saved = list->font;
        if (font) list->font = font;
        const auto* data = list->At(list->cursor);
        std::optional<double> grey;
        // The grey of a style comes before the text grey of the context, which is read only when
        // there is no style. 0 is black and 65535 is white.
        if (data != nullptr && data->style >= 0) grey = list->StyleOf(*data)->grey / 65535.0;
        if (data != nullptr && list->ContextOf(*data).textGrey >= 0 && !grey)
            grey = std::min(list->ContextOf(*data).textGrey, 0xFFFF) / 65535.0;
        if (grey) {
            // A styled or greyed cell draws its text in its grey: ShowText
            // draws a disabled widget's text dimmed, so the colour is laid
            // after.
            cairo_push_group(cr);
            kit::look::ShowText(cr, list, text, cell.x + kit::kFieldTextInset, cell.y,
                                cell.w - 2 * kit::kFieldTextInset, cell.h, kit::look::Align::Left, true);
            cairo_pattern_t* mask = cairo_pop_group(cr);
            cairo_set_source_rgb(cr, *grey, *grey, *grey);
            cairo_mask(cr, mask);
            cairo_pattern_destroy(mask);
        } else {
            kit::look::ShowText(cr, list, text, cell.x + kit::kFieldTextInset, cell.y,
                                cell.w - 2 * kit::kFieldTextInset, cell.h, kit::look::Align::Left, true);
        }
        list->font = saved;
    });
}

namespace kit {
namespace {

// Changes the rows or columns of a list: an open edit ends first, and the
// whole list is drawn again.
template <typename Change>
void Reshape(Widget* lb, Change change) {
    if (ListBox* list = AsList(lb)) {
        // The editor lies over a cell that may move or vanish. It is closed without the end
        // notification, so text not fetched before is lost.
        if (list->editing) LBOX_EndEdit(list);
        change(*list);
        WGT_Inval(list, nullptr);
    }
}

}  // namespace
}  // namespace kit

void LBOX_Reset(kit::Widget* lb) {
    kit::Reshape(lb, [](ListBox& list) {
        list.Clear();
        list.cursor = {1, 1};
    });
}

void LBOX_InsertRow(kit::Widget* lb, int row) {
    kit::Reshape(lb, [row](ListBox& list) { list.InsertRow(row); });
}

void LBOX_DeleteRow(kit::Widget* lb) {
    kit::Reshape(lb, [](ListBox& list) { list.DeleteRow(list.cursor.row); });
}

void LBOX_SetVirtualRows(kit::Widget* lb, int rows) {
    kit::Reshape(lb, [rows](ListBox& list) {
        list.SetVirtualRows(rows);
        // The old cursor and anchor may lie beyond the new rows, so both start again at the first
        // cell.
        list.cursor = list.anchor = {1, 1};
    });
}

void LBOX_SetVirtualCols(kit::Widget* lb, int cols) {
    kit::Reshape(lb, [cols](ListBox& list) { list.SetVirtualColumns(cols); });
}

void LBOX_InsertCol(kit::Widget* lb, int col) {
    kit::Reshape(lb, [col](ListBox& list) { list.InsertColumn(col); });
}

void LBOX_DeleteCol(kit::Widget* lb) {
    kit::Reshape(lb, [](ListBox& list) { list.DeleteColumn(list.cursor.col); });
}

void LBOX_CurInval(kit::Widget* lb) {
    if (ListBox* list = kit::AsList(lb)) {
        kit::Rect cell, clip;
        LBOX_CurQueryRects(list, cell, clip);
        if (!clip.Empty()) WGT_Inval(list, &clip);
    }
}

void LBOX_SetCellRangeCx(kit::Widget* lb, Cell first, Cell last, const kit::CellContext& context) {
    ListBox* list = kit::AsList(lb);
    if (!list) return;
    // The range is cut to the used cells, which is why At needs no test here. Virtual lists skip
    // this loop, as they have no cells to hold a context.
    for (int r = std::max<int>(first.row, 1); !list->IsVirtual() && r <= std::min<int>(last.row, list->Rows()); ++r)
        for (int c = std::max<int>(first.col, 1); c <= std::min<int>(last.col, list->Columns()); ++c)
            list->SetContext(*list->At({c, r}), context);
    // The first option word is the rows' height (icon rows).
    if (context.option1 > 0)
        for (int r = std::max<int>(first.row, 1); r <= std::min<int>(last.row, list->Rows()); ++r)
            list->SetRowHeight(r, context.option1);
    WGT_Inval(list, nullptr);
}

kit::CellContext LBOX_CurGetCx(kit::Widget* lb) {
    ListBox* list = kit::AsList(lb);
    auto* cell = list ? list->At(list->cursor) : nullptr;
    return cell ? list->ContextOf(*cell) : kit::CellContext{};
}

void LBOX_SetRowHeight(kit::Widget* lb, int row, int height) {
    if (ListBox* list = kit::AsList(lb)) {
        list->SetRowHeight(row, height);
        WGT_Inval(list, nullptr);
    }
}

void LBOX_SetTitleRow(kit::Widget* lb, bool shown) {
    if (ListBox* list = kit::AsList(lb)) list->SetTitleRow(shown);
}

bool LBOX_HasTitleRow(kit::Widget* lb) {
    ListBox* list = kit::AsList(lb);
    return list && list->HasTitleRow();
}

void LBOX_SetColTitle(kit::Widget* lb, int col, const std::string& text) {
    if (ListBox* list = kit::AsList(lb)) list->SetTitle(col, text, nullptr);
}

void LBOX_SetColTitleIcon(kit::Widget* lb, int col, kit::Icon* icon) {
    ListBox* list = kit::AsList(lb);
    if (!list) return;
    const kit::ColumnTitle* title = list->Title(col);
    // SetTitle replaces both parts, so the present text is passed along. It goes as a copy,
    // because the title vector may be moved while it grows.
    list->SetTitle(col, title ? title->text : std::string(), icon);
}

std::string LBOX_GetColTitle(kit::Widget* lb, int col) {
    ListBox* list = kit::AsList(lb);
    const kit::ColumnTitle* title = list ? list->Title(col) : nullptr;
    return title ? title->text : std::string();
}

void LBOX_SetTitleFont(kit::Widget* lb, kit::Font* font) {
    if (ListBox* list = kit::AsList(lb)) list->SetTitleFont(font);
}

namespace kit {
namespace {

// Selects or unselects the current cell (a virtual list: its row).
void SelectCurrent(Widget* lb, bool on) {
    ListBox* list = AsList(lb);
    if (!list || !IsUsed(list, list->cursor)) return;
    // In a virtual list that selects rows, SelectRectangle takes the cursor's whole row. In an
    // ordinary list the flag is set directly, as SelectRectangle would widen to the row unless the
    // list selects cells.
    if (list->IsVirtual()) {
        list->SelectRectangle(list->cursor, list->cursor, on);
    } else {
        list->At(list->cursor)->selected = on;
    }
    WGT_Inval(list, nullptr);
}

// The bounds of the cells a virtual list's rectangles put on: top, left,
// bottom, right; false when none is on.
bool VirtualCellBounds(const ListBox& list, int& top, int& left, int& bottom, int& right) {
    bool any = false;
    // Off rectangles are passed over and not subtracted, so the bounds may be wider than what is
    // still selected. The outputs are untouched when no rectangle is on.
    for (const ListBox::CellRectangle& r : list.selectedCells) {
        if (!r.on) continue;
        top = any ? std::min(top, r.top) : r.top;
        left = any ? std::min(left, r.left) : r.left;
        bottom = any ? std::max(bottom, r.bottom) : r.bottom;
        right = any ? std::max(right, r.right) : r.right;
        any = true;
    }
    return any;
}

// The first selected cell from `from` on (row by row, `from` included).
bool NextSelected(ListBox* list, Cell from, Cell& found) {
    int top = 1, left = 1, bottom = list->Rows(), right = list->Columns();
    // The bounds limit the search to the rectangles, so that a large virtual list is not tested
    // cell by cell from end to end.
    if (list->IsVirtual() && CellMode(list) && !VirtualCellBounds(*list, top, left, bottom, right)) return false;
    if (list->IsVirtual() && !CellMode(list)) {
        // Whole rows: the first range that reaches the row.
        for (const auto& [first, last] : list->selectedRanges) {
            if (last < from.row || (last == from.row && from.col > list->Columns())) continue;
            const int row = std::max(first, static_cast<int>(from.row));
            const int col = row == from.row ? std::max(1, static_cast<int>(from.col)) : 1;
            if (col > list->Columns()) continue;
            found = {col, row};
            return true;
        }
        return false;
    }
    // The first row starts at the column of `from`, the following ones at the left bound.
    for (int r = std::max<int>(top, from.row); r <= bottom; ++r)
        for (int c = r == from.row ? std::max<int>(left, from.col) : left; c <= right; ++c) {
            const Cell cell{c, r};
            if (list->IsSelected(cell)) {
                found = cell;
                return true;
            }
        }
    return false;
}

}  // namespace
}  // namespace kit

void LBOX_CurSelect(kit::Widget* lb) { kit::SelectCurrent(lb, true); }

void LBOX_CurUnselect(kit::Widget* lb) { kit::SelectCurrent(lb, false); }

void LBOX_CurSelectRow(kit::Widget* lb) {
    ListBox* list = kit::AsList(lb);
    if (!list || !kit::IsUsed(list, list->cursor)) return;
    kit::SelectRow(list, list->cursor.row, true);
    WGT_Inval(list, nullptr);
}

void LBOX_CurSelectCol(kit::Widget* lb) {
    ListBox* list = kit::AsList(lb);
    if (!list || !kit::IsUsed(list, list->cursor)) return;
    if (list->IsVirtual()) {
        list->SelectRectangle({list->cursor.col, 1}, {list->cursor.col, list->Rows()}, true);
    } else {
        for (int r = 1; r <= list->Rows(); ++r)
            list->At({list->cursor.col, r})->selected = true;
    }
    WGT_Inval(list, nullptr);
}

void LBOX_AllSelect(kit::Widget* lb) {
    ListBox* list = kit::AsList(lb);
    if (!list) return;
    list->SelectRows(1, list->Rows(), true);
    WGT_Inval(list, nullptr);
}

void LBOX_AllUnselect(kit::Widget* lb) {
    ListBox* list = kit::AsList(lb);
    if (!list) return;
    kit::Unselect(list);
    WGT_Inval(list, nullptr);
}

bool LBOX_IsCurSelected(kit::Widget* lb) {
    ListBox* list = kit::AsList(lb);
    return list && list->IsSelected(list->cursor);
}

// Without a selection the cursor stays where it is and nothing tells so; LBOX_IsCurSelected shows
// whether a selected cell was reached.
void LBOX_GoSelFirst(kit::Widget* lb) {
    ListBox* list = kit::AsList(lb);
    Cell found;
    if (list && kit::NextSelected(list, {1, 1}, found)) list->cursor = found;
}

bool LBOX_GoSelNext(kit::Widget* lb) {
    ListBox* list = kit::AsList(lb);
    if (!list) return false;
    Cell from = list->cursor;
    // The search begins one cell after the cursor: with 3 columns, column 3 of row 4 goes on at
    // column 1 of row 5. When nothing follows, the cursor stays on the last cell found.
    if (from.col >= list->Columns()) {
        from = {1, from.row + 1};
    } else {
        ++from.col;
    }
    if (from.row < 1) from = {1, 1};
    Cell found;
    if (from.row > list->Rows() || !kit::NextSelected(list, from, found)) return false;
    list->cursor = found;
    return true;
}

void LBOX_SelectRect(kit::Widget* lb, Cell a, Cell b, bool on) {
    if (ListBox* list = kit::AsList(lb)) {
        list->SelectRectangle(a, b, on);
        WGT_Inval(list, nullptr);
    }
}

void LBOX_CurSelInvert(kit::Widget* lb) {
    ListBox* list = kit::AsList(lb);
    if (!list || !LBOX_IsCurSelected(list)) return;
    kit::Rect cell, clip;
    LBOX_CurQueryRects(list, cell, clip);
    if (clip.Empty()) return;
    kit::look::InPort(list, [&](cairo_t* cr) {
        // Darken keeps the darker value of each colour component, so dark text stays readable
        // under the selection colour.
        cairo_set_operator(cr, CAIRO_OPERATOR_DARKEN);
        kit::look::Set(cr, kit::look::kSelectionColor);
        cairo_rectangle(cr, clip.x, clip.y, clip.w, clip.h);
        cairo_fill(cr);
    });
}

std::uint32_t LBOX_GetSelFlags(kit::Widget* lb) {
    ListBox* list = kit::AsList(lb);
    return list ? list->selFlags : 0;
}

void LBOX_SetSelFlags(kit::Widget* lb, std::uint32_t flags) {
    if (ListBox* list = kit::AsList(lb)) list->selFlags = flags;
}

bool LBOX_QueryEditedCell(kit::Widget* lb, Cell& cell) {
    ListBox* list = kit::AsList(lb);
    if (!list || !list->editing) return false;
    cell = list->edited;
    return true;
}

bool LBOX_IsCurEdited(kit::Widget* lb) {
    ListBox* list = kit::AsList(lb);
    return list && list->editing && list->edited == list->cursor;
}

// Needs a cell record, so it fails for a virtual list and for a cursor outside the table. On the
// cell already being edited it changes nothing and keeps the typed text; an edit of another cell
// is closed first, without a notification. The editor starts empty, and LBOX_SetEditStr can fill
// it from then on.
bool LBOX_StartEdit(kit::Widget* lb) {
    ListBox* list = kit::AsList(lb);
    if (!list || !list->At(list->cursor)) return false;
    if (list->editing && list->edited == list->cursor) return true;
    if (list->editing) LBOX_EndEdit(list);
    // Scrolling comes before the rectangle is asked for, or the editor would be placed where the
    // cell was.
    LBOX_CurShow(list);
    list->editing = true;
    list->edited = list->cursor;
    kit::Rect cell, clip;
    LBOX_CurQueryRects(list, cell, clip);
    list->editor->box = clip;
    kit::Font* cellFont = list->ContextOf(*list->At(list->cursor)).font;
    list->editor->font = cellFont ? cellFont : list->font;
    list->editor->visible = true;
    TED_SetStr(list->editor, "");
    WGT_StealFocus(list->editor);
    WGT_Inval(list, nullptr);
    return true;
}

// Goes through the notification, so that a handler can prepare or refuse the edit; the default
// handling calls LBOX_StartEdit.
void LBOX_CurStartEdit(kit::Widget* lb) {
    ListBox* list = kit::AsList(lb);
    if (!list || !list->At(list->cursor)) return;
    kit::NotifyRecord record;
    record.cell = list->cursor;
    list->Notify(kit::kNfyListStartEdit, record);
}

void LBOX_SetEditStr(kit::Widget* lb, const std::string& text) {
    ListBox* list = kit::AsList(lb);
    if (!list || !list->editing) return;
    TED_SetStr(list->editor, text);
    TED_SelectAll(list->editor);
}

std::string LBOX_GetEditStr(kit::Widget* lb) {
    ListBox* list = kit::AsList(lb);
    return list && list->editing ? TED_GetStr(list->editor) : std::string();
}

// Closes the editor without storing or announcing its text. LBOX_GetEditStr gives an empty text
// afterwards, so the text has to be fetched before.
void LBOX_EndEdit(kit::Widget* lb) {
    ListBox* list = kit::AsList(lb);
    if (!list || !list->editing) return;
    list->editing = false;
    list->editor->visible = false;
    // The focus goes back to the list only if the editor still holds it; a widget that has taken
    // it meanwhile keeps it.
    if (kit::Window* window = list->GetWindow(); window && window->focus == list->editor) WGT_StealFocus(list);
    WGT_Inval(list, nullptr);
}

kit::Widget* LBOX_GetCloneEditWgt(kit::Widget* lb) {
    ListBox* list = kit::AsList(lb);
    return list ? list->editor : nullptr;
}

// Counts the rows that fit completely from the first one shown: 100 pixels hold 3 rows of 30. The
// count goes on past the last row into empty space and can be 0, so callers take at least 1. The
// columns are the whole table's, not those in view.
void LBOX_QueryViewRange(kit::Widget* lb, int& firstCol, int& firstRow, int& cols, int& rows) {
    ListBox* list = kit::AsList(lb);
    firstCol = 1;
    firstRow = list ? list->firstRow : 1;
    cols = list ? list->Columns() : 0;
    rows = 0;
    if (!list) return;
    const int height = list->CellsBox().h - list->TitleHeight();
    for (int y = 0, r = list->firstRow; y + list->RowHeight(r) <= height && r <= kit::kMaxListRows;
         y += list->RowHeight(r), ++r)
        ++rows;
}

void LBOX_CurShow(kit::Widget* lb) {
    ListBox* list = kit::AsList(lb);
    if (!list || list->cursor.row < 1) return;
    if (list->cursor.row < list->firstRow) {
        list->firstRow = list->cursor.row;
    } else {
        int firstCol = 0, firstRow = 0, cols = 0, rows = 0;
        LBOX_QueryViewRange(list, firstCol, firstRow, cols, rows);
        // A cursor below the view becomes the last full row: with 10 rows shown from row 1, a
        // cursor on row 15 makes row 6 the first.
        if (list->cursor.row >= firstRow + std::max(rows, 1))
            list->firstRow = list->cursor.row - std::max(rows, 1) + 1;
    }
    WGT_Inval(list, nullptr);
}

void LBOX_SetCurColWidth(kit::Widget* lb, int width) {
    if (ListBox* list = kit::AsList(lb)) {
        list->SetColumnWidth(list->cursor.col, width);
        WGT_Inval(list, nullptr);
    }
}

// The extent is given as further columns and rows, so a single cell has 0 and 0, and rows 3 to 6
// have 3. The outputs are 0 when the result is false.
bool LBOX_SelQueryBounds(kit::Widget* lb, int& firstCol, int& firstRow, int& moreCols, int& moreRows) {
    firstCol = firstRow = moreCols = moreRows = 0;
    ListBox* list = kit::AsList(lb);
    if (!list) return false;
    if (list->IsVirtual() && kit::CellMode(list)) {
        int top = 0, left = 0, bottom = 0, right = 0;
        if (!kit::VirtualCellBounds(*list, top, left, bottom, right)) return false;
        // The bounds of the rectangles put on, narrowed to selected cells.
        Cell first;
        if (!kit::NextSelected(list, {1, 1}, first)) return false;
        firstRow = first.row;
        firstCol = left;
        moreCols = right - left;
        moreRows = bottom - firstRow;
        return true;
    }
    if (list->IsVirtual()) {
        if (list->selectedRanges.empty()) return false;
        firstCol = firstRow = 1;
        // The ranges are kept in order, so the first and the last one give the bounds.
        firstRow = list->selectedRanges.front().first;
        moreCols = list->Columns() - 1;
        moreRows = list->selectedRanges.back().second - firstRow;
        return true;
    }
    int left = 0, top = 0, right = 0, bottom = 0;
    for (int r = 1; r <= list->Rows(); ++r)
        for (int c = 1; c <= list->Columns(); ++c) {
            if (!list->At({c, r})->selected) continue;
            // Rows count from 1, so a top of 0 means that no selected cell has been met yet.
            if (top == 0) {
                left = right = c;
                top = bottom = r;
            }
            left = std::min(left, c);
            right = std::max(right, c);
            bottom = r;
        }
    if (top == 0) return false;
    firstCol = left;
    firstRow = top;
    moreCols = right - left;
    moreRows = bottom - top;
    return true;
}

int LBOX_QueryViewOrigin(kit::Widget* lb) {
    ListBox* list = kit::AsList(lb);
    return list ? list->firstRow : 1;
}

// The highest first row that still fills the view: 100 equal rows of which 10 fit give 91. The
// answer is 1 when everything fits, which Wheel takes as nothing to scroll.
int LBOX_QueryScrollRange(kit::Widget* lb) {
    ListBox* list = kit::AsList(lb);
    if (!list) return 1;
    // From the last row up, as many rows as fit.
    int first = std::max(list->Rows(), 1);
    const int height = list->CellsBox().h - list->TitleHeight();
    for (int y = list->RowHeight(first); first > 1 && y + list->RowHeight(first - 1) <= height;
         y += list->RowHeight(first - 1), --first) {
    }
    return first;
}

namespace kit {

// The result tells whether the list can scroll in that direction at all; at the end of the range
// it is still true. One notch down from first row 5 asks for row 8, which LBOX_SetViewOrigin holds
// to the range.
bool ListBox::Wheel(int dx, int dy) {
    constexpr int kWheelRows = 3;
    // Shift turns a vertical turn of the wheel into a horizontal one.
    if ((EVENT_KbUserGetMods() & kModShift) != 0 && dx == 0) std::swap(dx, dy);
    if (dx != 0) {
        if (!ScrollBars().horizontal) return false;
        SetScrollX(scrollX_ + dx * kWheelRows * kDefaultScrollStep);
        return true;
    }
    if (dy == 0 || LBOX_QueryScrollRange(this) <= 1) return false;
    LBOX_SetViewOrigin(this, firstRow + dy * kWheelRows);
    return true;
}

}  // namespace kit

void LBOX_SetViewOrigin(kit::Widget* lb, int firstRow) {
    if (ListBox* list = kit::AsList(lb)) {
        list->firstRow = std::clamp(firstRow, 1, LBOX_QueryScrollRange(lb));
        WGT_Inval(list, nullptr);
    }
}

// Without a cell record, as in a virtual list, nothing is stored. Redrawing the one cell is
// enough, as a style does not change sizes.
void LBOX_CurSetStyle(kit::Widget* lb, const kit::CellStyle& style) {
    ListBox* list = kit::AsList(lb);
    if (auto* cell = list ? list->At(list->cursor) : nullptr) {
        list->SetStyle(*cell, style);
        LBOX_CurInval(list);
    }
}

void LBOX_CurRemoveStyle(kit::Widget* lb) {
    ListBox* list = kit::AsList(lb);
    if (auto* cell = list ? list->At(list->cursor) : nullptr) {
        list->SetStyle(*cell, std::nullopt);
        LBOX_CurInval(list);
    }
}

std::optional<kit::CellStyle> LBOX_CurGetStyle(kit::Widget* lb) {
    ListBox* list = kit::AsList(lb);
    auto* cell = list ? list->At(list->cursor) : nullptr;
    return cell ? list->StyleOf(*cell) : std::nullopt;
}
