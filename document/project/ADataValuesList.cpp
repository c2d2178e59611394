/*
 * Shows the cells of a values window as a virtual kit list: no text is kept, and drawing and
 * copying both ask the window's CellText for it. SetSource has to run first, as it names the
 * window and sizes the list; until then the cells read as empty. Keys arrive in Notify, which
 * answers the table's own shortcuts and passes the others to AListBox. Kit cells count from 1 and
 * table cells from 0, and ToKit, TableRow and TableColumn convert between the two.
 */
#include "document/project/ADataValuesList.h"

#include <algorithm>
#include <cctype>
#include <new>

#include "framework/AOIResource.h"
#include "framework/SystemServices.h"
#include "document/project/ADataValuesWindow.h"
#include "kit/backend/dsply.h"
#include "kit/core/keys.h"
#include "kit/events/event.h"
#include "kit/objects/wgt.h"
#include "kit/res/res.h"

namespace {

AOIWidget* CreateDataValuesList(ACommandHandler* nextHandler, AOIWidget* parent, kit::Widget* child,
                                std::intptr_t) {
    return new (std::nothrow) ADataValuesList(nextHandler, parent, child);
}

const AWidgetClassRegistrar gDataValuesListClass("DataValuesListBox", &CreateDataValuesList);

constexpr int kModifierKeys = kit::kModShift | kit::kModControl | kit::kModAlt;

}  // namespace

ADataValuesList::ADataValuesList(ACommandHandler* nextHandler, AView* superView, kit::Widget* list)
    : AListBox(nextHandler, superView, list) {}

ACell ADataValuesList::ToKit(std::int32_t row, std::int32_t column) {
    // ACell takes the column first: table row 2, column 0 becomes kit cell {1, 3}.
    return {column + 1, row + 1};
}

bool ADataValuesList::IsShortcut(const char* name) {
    const std::optional<kit::res::Key> key = kit::res::Shortcut(kShortcutModule, name);
    if (!key) return false;
    // The three modifiers must match exactly, so a shortcut with Control alone does not answer to
    // Control and Shift together.
    if ((EVENT_KbUserGetMods() & kModifierKeys) != (key->mods & kModifierKeys)) return false;
    if (EVENT_KbUserGetCode() != key->code) return false;
    // A key that is no character is settled by its code; characters compare without case, so Caps
    // Lock makes no difference.
    if (key->code != kit::kKeyChar) return true;
    return std::tolower(EVENT_KbUserGetAsciiChar()) == std::tolower(key->ch);
}

std::intptr_t ADataValuesList::Notify(int code) {
    if (code == kit::kNfyKey || code == kit::kNfyNavKey) {
        if (IsShortcut("KeyCtrlC")) {
            CopySelection(1);
        } else if (IsShortcut("KeyCtrlV") || IsShortcut("KeyCtrlX")) {
            DSPLY_Beep();
        } else if (IsShortcut("KeyCtrlA")) {
            LBOX_AllSelect(GetKitWidget());
        } else {
            return AListBox::Notify(code);
        }
        WGT_KeyHandled(GetKitWidget());
        return 1;
    }
    return AListBox::Notify(code);
}

void ADataValuesList::SetUp() {
    AListBox::SetUp();
    fAnchor = {-1, -1};
}

int ADataValuesList::HandleTypedKey(int, int, int) { return 0; }

bool ADataValuesList::HasCurrentText(ACell) { return fWindow != nullptr; }

std::string ADataValuesList::GetCurrentText(ACell cell) {
    return fWindow != nullptr ? fWindow->CellText(TableRow(cell), TableColumn(cell)) : std::string();
}

void ADataValuesList::DrawCellText(const std::string& text) {
    static const AFont title("CommonResources", "fStdSmallTitleFont");
    static const AFont plain("CommonResources", "fStdSmallTextFont");
    kit::Widget* list = GetKitWidget();
    kit::Font* saved = list->font;
    kit::Font* font = LBOX_CurQueryCell(list).row == 1 ? title.Get() : plain.Get();
    // The font is swapped on the list only for this one draw and put back below, so that the next
    // cell starts from the list's own.
    if (font != nullptr) list->font = font;
    LBOX_DefCellDrawStr(list, text);
    list->font = saved;
}

void ADataValuesList::SetSource(ADataValuesWindow* window, std::int32_t rows, std::int32_t columns) {
    fWindow = window;
    fRows = std::clamp(rows, 0, ADataValuesWindow::kMaxRows);
    fColumns = std::clamp(columns, 0, ADataValuesWindow::kMaxCount);
    kit::Widget* list = GetKitWidget();
    LBOX_SetSelFlags(list, kit::kSelMultiple | kit::kSelCells);
    // One more for the titles: 10 data rows make 11 kit rows.
    LBOX_SetVirtualRows(list, fRows + 1);
    LBOX_SetVirtualCols(list, fColumns + 1);
    fAnchor = {-1, -1};
}

void ADataValuesList::SelectRectangle(int select, ACell cornerA, ACell cornerB) {
    LBOX_SelectRect(GetKitWidget(), ToKit(cornerA.row, cornerA.col), ToKit(cornerB.row, cornerB.col), select != 0);
}

std::string ADataValuesList::SelectionText(int selectedOnly) {
    kit::Widget* list = GetKitWidget();
    int top = 0, left = 1, bottom = fRows, right = fColumns;
    if (selectedOnly != 0) {
        // The bounding box of the selected cells; a row title widens it to
        // the left only as the first selected cell.
        bool any = false;
        bool first = true;
        LBOX_GoColRow(list, 0, 1);
        LBOX_GoSelFirst(list);
        // Nothing is selected: the empty text tells CopySelection to beep.
        if (!LBOX_IsCurSelected(list)) return {};
        do {
            const ACell cell = LBOX_CurQueryCell(list);
            const int row = TableRow(cell), column = TableColumn(cell);
            // Here continue still evaluates the loop's condition, so the walk goes on to the next
            // selected cell.
            if (column == 0 && !first) continue;
            first = false;
            // Cells (2, 1) and (4, 3) give rows 2 to 4 and columns 1 to 3: nine texts, the
            // unselected ones between them included.
            top = any ? std::min(top, row) : row;
            bottom = any ? std::max(bottom, row) : row;
            left = any ? std::min(left, column) : column;
            right = any ? std::max(right, column) : column;
            any = true;
        } while (LBOX_GoSelNext(list));
        if (!any) return {};
    }
    std::string text;
    for (int row = top; row <= bottom; ++row) {
        for (int column = left; column <= right; ++column) {
            if (column > left) text += '\t';
            if (fWindow != nullptr) text += fWindow->CellText(row, column);
        }
        text += '\n';
    }
    return text;
}

void ADataValuesList::CopySelection(int selectedOnly) {
    const std::string text = SelectionText(selectedOnly);
    // Even one blank selected cell yields a line end, so an empty text means that nothing is
    // selected; the clipboard then stays as it was.
    if (text.empty() && selectedOnly != 0) {
        DSPLY_Beep();
        return;
    }
    PutClipboardText(text);
}
