/*
 * Turns the notification codes of a kit list into calls of virtual methods, so that a subclass
 * changes one step of drawing, editing, searching or clicking by overriding it. The kit list has a
 * single current cell, and the default text accessors ignore their cell argument and work on that
 * one. Code that reads or writes a cell therefore moves there first, and moves back where the
 * cursor must stay. The configured search mode is kept apart from the active one, which lasts from
 * a typed key until the alarm or a Tab step ends the search.
 */
#include "framework/AListBox.h"

#include <cassert>
#include <new>

#include "framework/AOIResource.h"
#include "framework/base/CharClasses.h"
#include "kit/draw/draw.h"
#include "kit/events/event.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"
#include "kit/widgets/ted.h"

namespace {

// Notify tests these codes in its default branch, so a code that also got a case of its own there
// would no longer reach Clicked.
constexpr int kClickCodes[] = {kit::kNfyListClick, 232, 233, 234, 235};
// HandleTypedKey restarts the alarm with this time at each key it accepts, so the typed prefix
// lasts while the keys keep coming.
constexpr int kTypeAheadMs = 1000;
// In this mode a search runs down the rows of one column; any other nonzero mode runs across the
// columns of one row.
constexpr int kSearchByRows = 2;

AOIWidget* CreateListBox(ACommandHandler* nextHandler, AOIWidget* parent, kit::Widget* child, std::intptr_t) {
    return new (std::nothrow) AListBox(nextHandler, parent, child);
}

const AWidgetClassRegistrar gListBoxClass("ListBox", &CreateListBox);

// Lists of multiple selection ("Parameters*MAListBox" of the read-from-layer
// dialog), where the dialogs' multiple-add list is not linked.
AOIWidget* CreateMultipleListBox(ACommandHandler* nextHandler, AOIWidget* parent, kit::Widget* child, std::intptr_t) {
    // The flag is added to those already set, so the list keeps its other selection settings.
    LBOX_SetSelFlags(child, LBOX_GetSelFlags(child) | kit::kSelMultiple);
    return new (std::nothrow) AListBox(nextHandler, parent, child);
}

const AWidgetClassDefaultRegistrar gMultipleListBoxClass("MAListBox", &CreateMultipleListBox);

ACell MakeCell(int col, int row) { return {col, row}; }

// The in-place editor invalidates itself on each key under Hebrew, so that
// right-to-left text is drawn whole.
std::intptr_t HebrewEditKey(kit::Object* editor, int code) {
    if (kit::Widget* widget = editor->AsWidget()) WGT_Inval(widget, nullptr);
    // The key still goes on to the default handling, so the editor takes it as usual after the
    // invalidation.
    return editor->AsWidget() != nullptr ? TED_DefNfy(editor->AsWidget(), code) : WGT_DefNfy(editor, code);
}

}  // namespace

AListBox::AListBox(ACommandHandler* nextHandler, AView* superView, kit::Widget* list) {
    AttachChildren(nextHandler, superView, list);
}

AListBox::~AListBox() { FreeOwnTexts(); }

void AListBox::FreeOwnTexts() {
    for (std::string* holder : fOwnTexts) delete holder;
    fOwnTexts.clear();
}

ACell AListBox::NotifiedCell() { return kit::CurrentNotify().cell; }

// Makes "  Layer 1" into "LAYER 1". Blanks at the end and characters outside a to z stay as they
// are.
std::string AListBox::SearchKey(const std::string& text) {
    std::size_t first = 0;
    while (first < text.size() && (text[first] == ' ' || text[first] == '\t')) ++first;
    std::string key = text.substr(first);
    for (char& c : key)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return key;
}

// Asks HasCurrentText first, because the default GetCurrentText asserts that the cell holds a
// text.
std::string AListBox::TextOrEmpty(ACell cell) { return HasCurrentText(cell) ? GetCurrentText(cell) : std::string(); }

std::intptr_t AListBox::Notify(int code) {
    kit::Widget* list = GetKitWidget();
    switch (code) {
        case kit::kNfyCreated: {
            const std::intptr_t answer = AOIWidget::Notify(code);
            // SetUp is called from here and not from the constructor, where a virtual call would
            // not reach a subclass's override.
            SetUp();
            return answer;
        }
        case kit::kNfyPress: {
            ACell edited;
            if (LBOX_QueryEditedCell(list, edited)) {
                const kit::Point at = WGT_QueryUserEventLoc(list);
                kit::Rect cell, clip;
                LBOX_CurQueryRects(list, cell, clip);
                // A press outside the edited cell commits the edit before the press is handled.
                // The right and bottom edges count as outside: with x = 10 and w = 50 the cell
                // covers 10 to 59, and a press at 60 commits.
                if (at.x < cell.x || at.y < cell.y || at.x >= cell.x + cell.w || at.y >= cell.y + cell.h)
                    CommitEdit(edited, code);
            }
            return AOIWidget::Notify(code);
        }
        case kit::kNfyListRefreshWidths:
            RefreshColumnWidths();
            return AOIWidget::Notify(code);
        case kit::kNfyNavKey:
            // HandleListKey decides for each key whether the default handling runs, so it is not
            // called again here.
            HandleListKey(LBOX_CurQueryCell(list), code);
            return 0;
        case kit::kNfyKey:
            // Zero lets the key go on to the default handling, also when HandleTypedKey has just
            // opened the editor.
            if (HandleTypedKey(EVENT_KbUserGetAsciiChar(), EVENT_KbUserGetCode(), EVENT_KbUserGetMods()) != 0) {
                WGT_KeyHandled(list);
                return 1;
            }
            return AOIWidget::Notify(code);
        case kit::kNfyAlarm:
            // The pause has ended the search, so the next key starts a new prefix.
            fTypedText.clear();
            fActiveSearchMode = 0;
            return 0;
        case kit::kNfyListNotify:
            OnListNotify(code);
            return 0;
        case kit::kNfyListDrawCell:
            DrawNotifiedCell(code);
            return 0;
        case kit::kNfyListDrawSelection:
            DrawSelectionMark(NotifiedCell(), code);
            return 0;
        case kit::kNfyListFocusMark:
            DrawFocusMark(NotifiedCell(), code);
            return 0;
        case kit::kNfyListFocusErase:
            EraseFocusMark(NotifiedCell(), code);
            return 0;
        case kit::kNfyListStartEdit:
            StartEditing(NotifiedCell(), code);
            return 0;
        case kit::kNfyListEndEdit:
            CommitEdit(NotifiedCell(), code);
            return 0;
        case kit::kNfyListSelectionOp:
            SelectionOperation(NotifiedCell(), code);
            return 0;
        case kit::kNfyListCellChanged:
            CellChanged(NotifiedCell(), code);
            return 0;
        case kit::kNfyListCellNotify:
            OnCellNotify(NotifiedCell(), code);
            return 0;
        default:
            for (int click : kClickCodes) {
                if (code == click) {
                    Clicked(code);
                    return 1;
                }
            }
            return AOIWidget::Notify(code);
    }
}

int AListBox::WantsDefaultHandling() {
    return LBOX_GetUsedRows(GetKitWidget()) > 0 && LBOX_GetUsedCols(GetKitWidget()) > 0 ? 1 : 0;
}

void AListBox::ShowTitles(const std::vector<std::string>& texts) {
    kit::Widget* list = GetKitWidget();
    const AFont title("CommonResources", "fStdTitleFont");
    if (title.Get() != nullptr) LBOX_SetTitleFont(list, title.Get());
    LBOX_SetTitleRow(list, true);
    // Titles count from 0 in the vector and columns from 1 in the list, so texts[0] goes to column
    // 1.
    for (std::size_t i = 0; i < texts.size(); ++i) LBOX_SetColTitle(list, static_cast<int>(i) + 1, texts[i]);
}

void AListBox::SetTitlePicture(int col, const AIcon& icon) {
    if (!icon.IsEmpty()) LBOX_SetColTitleIcon(GetKitWidget(), col, icon.Get());
}

void AListBox::SetUp() {
    kit::Widget* editor = LBOX_GetCloneEditWgt(GetKitWidget());
    if (IsHebrewOn() && editor != nullptr) WIN_SetWgtNfyHandler(editor, kit::kNfyKey, &HebrewEditKey);
}

// A client value that is not null counts as a text. A subclass that stores something else there
// must override this and GetCurrentText.
bool AListBox::HasCurrentText(ACell) { return LBOX_CurGetClientData(GetKitWidget()) != nullptr; }

std::string AListBox::GetCurrentText(ACell) {
    const auto* holder = static_cast<const std::string*>(LBOX_CurGetClientData(GetKitWidget()));
    // Without assertions, a cell that holds no text gives the empty string.
    assert(holder != nullptr);
    return holder != nullptr ? *holder : std::string();
}

// A holder already in the cell is overwritten in place, whoever made it, so its ownership stays as
// it was. Only a holder made here enters fOwnTexts.
void AListBox::SetCurrentText(ACell, const std::string& text) {
    kit::Widget* list = GetKitWidget();
    if (auto* holder = static_cast<std::string*>(LBOX_CurGetClientData(list))) {
        *holder = text;
        // The client value is still the same pointer, so the changed text needs an explicit
        // redraw.
        LBOX_CurInval(list);
        return;
    }
    auto* holder = new (std::nothrow) std::string(text);
    if (holder != nullptr) fOwnTexts.insert(holder);
    // If the allocation failed this stores null, and the cell counts as one without a text.
    LBOX_CurSetClientData(list, holder);
}

void AListBox::FreeCurrentText(ACell) {
    kit::Widget* list = GetKitWidget();
    auto* holder = static_cast<std::string*>(LBOX_CurGetClientData(list));
    // The erase succeeds only for holders made by SetCurrentText. One that a subclass put there is
    // detached from the cell but not deleted.
    if (holder != nullptr && fOwnTexts.erase(holder) != 0) delete holder;
    LBOX_CurSetClientData(list, nullptr);
}

// Picks the alphabetically smallest text that starts with the typed prefix, not the first one in
// list order. With "LA" typed and the rows "Layer 2", "Lamp" and "Line", row 2 wins, since "LAMP"
// sorts before "LAYER 2". Without a match the cursor returns to where it started and the selection
// stays.
void AListBox::TypeAheadSearch() {
    kit::Widget* list = GetKitWidget();
    LBOX_GoSelFirst(list);
    const ACell start = LBOX_CurQueryCell(list);
    const bool byRows = fActiveSearchMode == kSearchByRows;
    const int count = byRows ? LBOX_GetUsedRows(list) : LBOX_GetUsedCols(list);
    int best = 0;
    std::string bestText;
    for (int i = 1; i <= count; ++i) {
        // Only the low 16 bits of fSearchIndex name the fixed column or row. The cursor must move
        // to the candidate before its text can be read.
        const ACell candidate = byRows ? MakeCell(fSearchIndex & 0xFFFF, i) : MakeCell(i, fSearchIndex & 0xFFFF);
        LBOX_GoCell(list, candidate);
        std::string whole = TextOrEmpty(candidate);
        for (char& c : whole)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        const std::string key = SearchKey(whole);
        if (key.compare(0, fTypedText.size(), fTypedText) != 0 || key.size() < fTypedText.size()) continue;
        // The prefix is matched without leading blanks, but the ranking uses the whole text, so an
        // indented text sorts before the same text without indent. Of equal texts the first one
        // stays.
        if (best == 0 || whole < bestText) {
            best = i;
            bestText = whole;
        }
    }
    if (best == 0) {
        LBOX_GoCell(list, start);
        return;
    }
    SelectFoundCell(byRows ? MakeCell(start.col, best) : MakeCell(best, start.row));
}

// Finds the nearest key strictly after the reference, or strictly before it for a negative
// direction. With the keys B, D, A, C and the cursor on B, a forward step goes to C in row 4.
// Entries with the same key as the reference are passed over, and there is no wrap at either end.
void AListBox::StepAlphabetically(int direction) {
    kit::Widget* list = GetKitWidget();
    LBOX_GoSelFirst(list);
    const ACell start = LBOX_CurQueryCell(list);
    const bool byRows = fSearchMode == kSearchByRows;
    const int fixed = fSearchIndex & 0xFFFF;
    const int count = byRows ? LBOX_GetUsedRows(list) : LBOX_GetUsedCols(list);
    const auto at = [&](int i) { return byRows ? MakeCell(fixed, i) : MakeCell(i, fixed); };
    LBOX_GoCell(list, at(byRows ? start.row : start.col));
    // The reference comes from the searched column or row, which need not be the one the cursor
    // was in.
    const std::string reference = SearchKey(TextOrEmpty(at(byRows ? start.row : start.col)));
    int best = 0;
    std::string bestKey;
    for (int i = 1; i <= count; ++i) {
        LBOX_GoCell(list, at(i));
        const std::string key = SearchKey(TextOrEmpty(at(i)));
        const bool qualifies = direction > 0 ? key > reference : key < reference;
        if (!qualifies) continue;
        // Going forward the smallest qualifying key is the nearest, going backward the largest.
        if (best == 0 || (direction > 0 ? key < bestKey : key > bestKey)) {
            best = i;
            bestKey = key;
        }
    }
    if (best == 0) {
        LBOX_GoCell(list, start);
    } else {
        SelectFoundCell(byRows ? MakeCell(start.col, best) : MakeCell(best, start.row));
    }
    // The step ends any type-ahead in progress, so the next typed key begins a new prefix.
    fTypedText.clear();
    fActiveSearchMode = 0;
}

void AListBox::SelectFoundCell(ACell cell) {
    kit::Widget* list = GetKitWidget();
    int firstCol = 1, firstRow = 1, cols = 0, rows = 0;
    LBOX_QueryViewRange(list, firstCol, firstRow, cols, rows);
    LBOX_AllUnselect(list);
    // The active mode counts only when no mode is configured, as when a subclass's
    // GetTypeAheadMode supplies one for the cell.
    const int mode = fSearchMode != 0 ? fSearchMode : fActiveSearchMode;
    if (mode == kSearchByRows) {
        // The cursor goes to the first visible column, so showing the found row need not scroll
        // the list sideways. The other branch does the same with the first visible row.
        cell.col = firstCol;
        LBOX_GoCell(list, cell);
        SelectCurrentRow();
    } else {
        cell.row = firstRow;
        LBOX_GoCell(list, cell);
        LBOX_CurSelectCol(list);
    }
    LBOX_CurShow(list);
}

void AListBox::SetTypeAhead(int mode, int index) {
    fSearchMode = mode;
    fSearchIndex = index;
}

// Measures each column at its cell in row 1 and sets that width explicitly, then puts the cursor
// back.
void AListBox::RefreshColumnWidths() {
    kit::Widget* list = GetKitWidget();
    const ACell saved = LBOX_CurQueryCell(list);
    for (int c = 1; c <= LBOX_GetUsedCols(list); ++c) {
        LBOX_GoColRow(list, c, 1);
        kit::Rect cell, clip;
        LBOX_CurQueryRects(list, cell, clip);
        LBOX_SetCurColWidth(list, cell.w);
    }
    LBOX_GoCell(list, saved);
}

void AListBox::GetColumnWidths(ASortedBlock& widths) {
    kit::Widget* list = GetKitWidget();
    const ACell saved = LBOX_CurQueryCell(list);
    widths.Clear();
    for (int c = 1; c <= LBOX_GetUsedCols(list); ++c) {
        LBOX_GoColRow(list, c, 1);
        kit::Rect cell, clip;
        LBOX_CurQueryRects(list, cell, clip);
        widths.InsertAt(cell.w);
    }
    LBOX_GoCell(list, saved);
}

void AListBox::SetColumnWidths(const ASortedBlock& widths) {
    kit::Widget* list = GetKitWidget();
    const ACell saved = LBOX_CurQueryCell(list);
    // Stops at the shorter of the two: with three widths and five columns, columns 4 and 5 keep
    // theirs. Column c takes widths[c - 1].
    for (int c = 1; c <= LBOX_GetUsedCols(list) && c <= widths.Count(); ++c) {
        LBOX_GoColRow(list, c, 1);
        LBOX_SetCurColWidth(list, widths[c - 1]);
    }
    LBOX_GoCell(list, saved);
}

// An override is called with the clip already set by DrawNotifiedCell, which also ends it.
void AListBox::DrawCell(ACell, int code, const kit::Rect&) { AOIWidget::Notify(code); }

void AListBox::DrawCellText(const std::string& text) { LBOX_DefCellDrawStr(GetKitWidget(), text); }

void AListBox::DrawFocusMark(ACell, int code) { AOIWidget::Notify(code); }

void AListBox::EraseFocusMark(ACell, int code) { AOIWidget::Notify(code); }

void AListBox::OnListNotify(int code) { AOIWidget::Notify(code); }

void AListBox::DrawSelectionMark(ACell, int code) { AOIWidget::Notify(code); }

void AListBox::SelectionOperation(ACell, int code) { AOIWidget::Notify(code); }

void AListBox::OnCellNotify(ACell, int code) { AOIWidget::Notify(code); }

void AListBox::DrawNotifiedCell(int code) {
    kit::Widget* list = GetKitWidget();
    const ACell cell = LBOX_CurQueryCell(list);
    // Only the upper bounds are tested, so cells in row 0 or column 0 are still drawn once the
    // list has rows.
    if (LBOX_GetUsedRows(list) == 0 || cell.col > LBOX_GetUsedCols(list) || cell.row > LBOX_GetUsedRows(list)) return;
    if (HasCurrentText(cell) && !DrawsTextCells()) {
        DrawCellText(GetCurrentText(cell));
        return;
    }
    kit::Rect rect, clip;
    LBOX_CurQueryRects(list, rect, clip);
    // An empty clip skips the drawing only; the clip is ended on both paths.
    if (DRAW_ClipRect(list, clip)) DrawCell(cell, code, rect);
    DRAW_ClipEnd(list);
}

// The rectangle and cell are read before the handlers run, because HandleClick or the superview
// may move the cursor. The cursor is put back on the clicked cell before an edit can start there.
void AListBox::Clicked(int code) {
    kit::Widget* list = GetKitWidget();
    kit::Rect rect, clip;
    LBOX_CurQueryRects(list, rect, clip);
    const ACell cell = LBOX_CurQueryCell(list);
    HandleClick(cell, code, rect);
    ChildNotify(GetName(), this, code, kChildClick);
    WGT_MouseHandled(list);
    LBOX_GoCell(list, cell);
    // Compares with the row of the previous click or selection, so fLastRow may change only after
    // this test. If it is 1, a click on row 3 only stores 3, and the next click on row 3 opens the
    // editor.
    if (cell.row == fLastRow && IsCellEditable(cell) != 0) LBOX_CurStartEdit(list);
    fLastRow = cell.row;
}

void AListBox::HandleClick(ACell cell, int code, const kit::Rect&) {
    kit::Widget* list = GetKitWidget();
    if (cell.row >= 1 && cell.row <= LBOX_GetUsedRows(list) && cell.col >= 1 && cell.col <= LBOX_GetUsedCols(list)) {
        AOIWidget::Notify(code);
    } else {
        // A click outside the used cells, such as on a title or below the last row, closes an open
        // edit and keeps its text.
        CommitEdit(cell, 0);
    }
}

// Handles keys in three stages: those left alone, those pressed while a cell is edited, and those
// that move through the list. WGT_KeyHandled marks a key as used up; other keys go to the default
// handling.
void AListBox::HandleListKey(ACell cell, int code) {
    kit::Widget* list = GetKitWidget();
    const int key = EVENT_KbUserGetCode();
    const int ch = EVENT_KbUserGetAsciiChar();
    const int mods = EVENT_KbUserGetMods();
    // These combinations, and those on the next line, return without being marked as handled or
    // passed to the default handling.
    if ((mods & kit::kModControl) != 0 && (ch == 13 || ch == 27 || ch == 5)) return;
    if (key == kit::kKeyEscape || ch == 96) return;
    if (key == kit::kKeyChar) {
        // HandleTypedKey swallows the blank under the same condition, so a typed prefix cannot
        // contain one.
        if (ch == ' ' && (fSearchMode != 0 || fActiveSearchMode != 0)) {
            WGT_KeyHandled(list);
            return;
        }
        AOIWidget::Notify(code);
        return;
    }
    ACell edited;
    if (LBOX_QueryEditedCell(list, edited)) {
        const ACell current = LBOX_CurQueryCell(list);
        if (key == kit::kKeyReturn || key == kit::kKeyEnter) {
            CommitEdit(current, 0);
            WGT_KeyHandled(list);
        } else if (key == kit::kKeyTab) {
            // The commit must come before the cursor moves, because the text is written to the
            // current cell.
            CommitEdit(current, 0);
            // Tab looks only to the right within the row. If no editable column follows, the edit
            // is already committed and the default handling gets the key.
            for (int c = current.col + 1; c <= LBOX_GetUsedCols(list); ++c) {
                const ACell next = MakeCell(c, current.row);
                if (IsCellEditable(next) == 0) continue;
                LBOX_AllUnselect(list);
                LBOX_GoCell(list, next);
                SelectCurrentRow();
                LBOX_CurStartEdit(list);
                WGT_KeyHandled(list);
                return;
            }
            AOIWidget::Notify(code);
        } else if (key == kit::kKeyUp || key == kit::kKeyDown) {
            const bool up = key == kit::kKeyUp;
            // At the first or last row the key is used up and the edit stays open.
            if ((up && current.row <= 1) || (!up && current.row >= LBOX_GetUsedRows(list))) {
                WGT_KeyHandled(list);
                return;
            }
            LBOX_AllUnselect(list);
            CommitEdit(current, 0);
            if (up) {
                LBOX_GoUp(list);
            } else {
                LBOX_GoDown(list);
            }
            SelectCurrentRow();
            // Editability is asked again for the new cell, since an override may answer
            // differently for each cell.
            if (IsCellEditable(LBOX_CurQueryCell(list)) != 0) LBOX_CurStartEdit(list);
            WGT_KeyHandled(list);
        } else {
            AOIWidget::Notify(code);
        }
        return;
    }
    if (key == kit::kKeyTab) {
        if (GetTypeAheadMode(LBOX_CurQueryCell(list)) != 0 && WGT_HasFocus(list, 1)) {
            StepAlphabetically((mods & kit::kModShift) != 0 ? -1 : +1);
            WGT_KeyHandled(list);
        } else {
            AOIWidget::Notify(code);
        }
    } else if (key == kit::kKeyUp || key == kit::kKeyDown) {
        const int row = cell.row;
        // Up in row 1 and Down in the last used row are used up here, so the superview hears
        // nothing of them.
        const bool moves = key == kit::kKeyUp ? row > 1 : row < LBOX_GetUsedRows(list);
        if (!moves) {
            WGT_KeyHandled(list);
            return;
        }
        AOIWidget::Notify(code);
        // The superview gets the key code here, not the notification code, and only after the
        // default handling has run.
        ChildNotify(GetName(), this, key, kChildClick);
    } else {
        AOIWidget::Notify(code);
    }
}

// Answers 1 when the key is used up by the search. A key that opens an editor, or finds nothing to
// do, answers 0 and goes on to the default handling.
int AListBox::HandleTypedKey(int character, int keyCode, int modifiers) {
    kit::Widget* list = GetKitWidget();
    ACell edited;
    if (LBOX_QueryEditedCell(list, edited)) return 0;
    // Only characters type: the other keys reach 108 after the navigation.
    if (keyCode != kit::kKeyChar || (modifiers & (kit::kModControl | kit::kModAlt | kit::kModSuper)) != 0) return 0;
    if (character == ' ' && (fSearchMode != 0 || fActiveSearchMode != 0)) return 1;
    // The search mode and the edit start from the current cell, so a cursor off the selection
    // first moves to the selected cell.
    if (!LBOX_IsCurSelected(list)) LBOX_GoSelFirst(list);
    fActiveSearchMode = GetTypeAheadMode(LBOX_CurQueryCell(list));
    if (fActiveSearchMode != 0) {
        char typed = static_cast<char>(character);
        // SearchKey gives upper case, so the prefix must be upper case too or it would never match
        // a letter.
        if (typed >= 'a' && typed <= 'z') typed = static_cast<char>(typed - 'a' + 'A');
        fTypedText += typed;
        // The running alarm is stopped first, so the pause counts from the latest key.
        WGT_StopAlarm(list, 0);
        WGT_StartAlarm(list, 0, kTypeAheadMs);
        TypeAheadSearch();
        return 1;
    }
    const ACell current = LBOX_CurQueryCell(list);
    const int cols = LBOX_GetUsedCols(list);
    int found = 0;
    // Tries the columns from the current one to the right, then from column 1 up to the current
    // one. With the cursor in column 3 of 4 the order is 3, 4, 1, 2, 3.
    for (int c = current.col; c <= cols && found == 0; ++c)
        if (IsCellEditable(MakeCell(c, current.row)) != 0) found = c;
    for (int c = 1; c <= current.col && c <= cols && found == 0; ++c)
        if (IsCellEditable(MakeCell(c, current.row)) != 0) found = c;
    if (found != 0) {
        LBOX_GoCell(list, MakeCell(found, current.row));
        LBOX_CurStartEdit(list);
    }
    return 0;
}

void AListBox::StartEditing(ACell cell, int) {
    kit::Widget* list = GetKitWidget();
    // The text can be set only once the kit has opened the editor; if it refuses, nothing changes.
    if (LBOX_GetUsedRows(list) == 0 || !LBOX_StartEdit(list)) return;
    LBOX_SetEditStr(list, TextOrEmpty(cell));
}

void AListBox::CommitEdit(ACell cell, int) {
    kit::Widget* list = GetKitWidget();
    // Without an open edit this does nothing, so callers need not check first. The cell argument
    // only rules out negative rows; the text goes to the current cell.
    if (cell.row < 0 || !LBOX_IsCurEdited(list)) return;
    // The text must be taken from the editor before LBOX_EndEdit closes it.
    SetCurrentText(cell, LBOX_GetEditStr(list));
    LBOX_EndEdit(list);
}

void AListBox::CellChanged(ACell, int code) {
    AOIWidget::Notify(code);
    ChildNotify(GetName(), this, code, kChildClick);
}

void AListBox::Reset() {
    // The list drops its cells before the holders are deleted, so no cell is left with a pointer
    // to a freed text.
    LBOX_Reset(GetKitWidget());
    FreeOwnTexts();
}

void AListBox::SelectCurrentRow() {
    kit::Widget* list = GetKitWidget();
    // Recording the row makes a following click on it count as the second one, which may start an
    // edit.
    fLastRow = LBOX_CurQueryCell(list).row;
    LBOX_CurSelectRow(list);
}
