/*
 * Draws list cells that carry icons or pop-up markers, runs the menus opened from them, and
 * converts between cell text and numbers. The drawing functions compute positions from the cell
 * rectangle and the icon's size and pass through DrawIconAt, except the pop-up marker, which is
 * drawn directly. Many toolkit calls act on a current cell or current menu item, so the code first
 * moves there and, where the list's own position matters, puts it back afterwards. Number texts go
 * through the data handlers of the expression types, apart from RealText, which uses the text
 * field's format.
 */
#include "dialogs/ListCells.h"

#include "expression/ExpressionValues.h"
#include "framework/AIcon.h"
#include "framework/ATextField.h"
#include "framework/base/ADataHandler.h"
#include "framework/base/GeneralValue.h"
#include "framework/APopUpMenu.h"
#include "framework/AOIResource.h"
#include "kit/backend/dsply.h"
#include "kit/draw/draw.h"
#include "kit/objects/menu.h"
#include "kit/objects/wgt.h"
#include "kit/widgets/lbox.h"

#include <algorithm>

namespace listcells {

// The label is drawn first, so the marker lies on top of a long one, and the inversion comes last
// so that it covers both. With a cell at x 10, 100 wide, and a marker 12 wide, the marker starts
// at 97 and leaves one pixel free at the right edge.
void DrawPopUpCell(AListBox& list, const std::string& label, const kit::Rect& cellRect) {
    kit::Widget* widget = list.GetKitWidget();
    list.DrawCellText("  " + label);
    const AIcon marker("DialogMod", "PopUpIcon");
    std::int16_t width = 0;
    std::int16_t height = 0;
    marker.GetSize(width, height);
    if (!marker.IsEmpty()) {
        DRAW_Icon(widget, marker.Get(),
                  kit::Point{static_cast<std::int16_t>(cellRect.x + cellRect.w - width - 1),
                             static_cast<std::int16_t>(cellRect.y + (cellRect.h - height) / 2)});
    }
    if (LBOX_IsCurSelected(widget)) LBOX_CurSelInvert(widget);
}

// The font and checked mode calls take no item: they act on the menu's current item, which has to
// be the one just added. They must therefore follow their own MENU_AddItem directly.
void FillCheckableMenu(APopUpMenu& menu, const std::vector<MenuItem>& items, const AFont* font) {
    menu.RemoveAllItems();
    kit::Menu* kitMenu = menu.GetKitMenu();
    if (kitMenu == nullptr) return;
    for (const MenuItem& item : items) {
        MENU_AddItem(kitMenu, item.label, item.id);
        if (font != nullptr) MENU_CurSetFont(kitMenu, font->Get());
        MENU_CurSetCheckedMode(kitMenu, 1);
    }
}

// Sets every item's check anew, so a mark left from an earlier cell does not survive. An index
// that matches no item, such as -1, opens the menu with nothing checked.
int PopUpAtCell(AListBox& list, APopUpMenu& menu, const kit::Rect& cellRect, int checkedIndex) {
    kit::Menu* items = menu.GetKitMenu();
    if (items == nullptr) return -1;
    for (int i = 0; i < MENU_GetNumItems(items); ++i) {
        MENU_GoIndex(items, i);
        MENU_CurSetCheckedMode(items, 1);
        MENU_CurSetChecked(items, i == checkedIndex ? 1 : 0);
    }
    return PopUpMenuAtCell(list, menu, cellRect);
}

// The corner is computed in the list's coordinates and converted to absolute ones before the menu
// opens there. The menu answers with an item id, which the loop turns into a position; if two
// items shared an id, the first position would be returned.
int PopUpMenuAtCell(AListBox& list, APopUpMenu& menu, const kit::Rect& cellRect) {
    kit::Menu* items = menu.GetKitMenu();
    if (items == nullptr) return -1;
    kit::Point corner{cellRect.x, static_cast<std::int16_t>(cellRect.y + cellRect.h)};
    WGT_ConvertWgtToAbs(list.GetKitWidget(), corner);
    menu.PopUp(corner, -1);
    const int chosen = menu.GetChosenId();
    if (chosen == -1 || menu.GetChosenLabel().empty()) return -1;
    for (int i = 0; i < MENU_GetNumItems(items); ++i) {
        MENU_GoIndex(items, i);
        if (MENU_CurGetId(items) == chosen) return i;
    }
    return -1;
}

void DrawIconAt(kit::Widget* list, const AIcon& icon, int x, int y) {
    if (!icon.IsEmpty())
        DRAW_Icon(list, icon.Get(), kit::Point{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)});
}

namespace {

// Centres the icon in the cell's height, but never above the cell's top: a 16 high icon in a 10
// high cell would get an offset of -3, which becomes 0.
int IconTop(const AIcon& icon, const kit::Rect& cellRect) {
    std::int16_t width = 0;
    std::int16_t height = 0;
    icon.GetSize(width, height);
    return cellRect.y + std::max((cellRect.h - height) / 2, 0);
}

}  // namespace

void DrawIconInCell(kit::Widget* list, const AIcon& icon, const kit::Rect& cellRect) {
    DrawIconAt(list, icon, cellRect.x + 1, IconTop(icon, cellRect));
}

// Colour and pattern are settings of the widget that outlast this call, so both are put back after
// the icon; otherwise later drawing in the list would come out dimmed as well.
void DrawDimmedIconInCell(kit::Widget* list, const AIcon& icon, const kit::Rect& cellRect) {
    const AColor dimmed("DialogMod", "DimmedIconColor");
    const APattern pattern = DSPLY_IsMonochrome() ? APattern("DialogMod", "DimmedIconPattern") : APattern();
    DRAW_SetColors(list, dimmed.Get(), nullptr);
    DRAW_SetPattern(list, pattern.Get());
    DrawIconInCell(list, icon, cellRect);
    DRAW_SetPattern(list, nullptr);
    const AColor foreground("LBox", "DefFgColor");
    DRAW_SetColors(list, foreground.Get(), nullptr);
}

void DrawButtonAtRight(kit::Widget* list, const AIcon& icon, const kit::Rect& cellRect) {
    std::int16_t width = 0;
    std::int16_t height = 0;
    icon.GetSize(width, height);
    DrawIconAt(list, icon, cellRect.x + cellRect.w - width - 1, IconTop(icon, cellRect));
}

// The text loses the icon's width and two pixels more: in a 100 wide cell with a 16 wide icon it
// gets 82, and the button starts at 83. The clip has to end before the button is drawn, since the
// button lies outside the clipped area. A cell narrower than the button gives the text a width of
// 0.
void DrawTextBeforeButton(AListBox& list, const std::string& text, const AIcon& icon, const kit::Rect& cellRect) {
    kit::Widget* widget = list.GetKitWidget();
    std::int16_t width = 0;
    std::int16_t height = 0;
    icon.GetSize(width, height);
    kit::Rect textRect = cellRect;
    textRect.w = static_cast<decltype(textRect.w)>(std::max(0, cellRect.w - width - 2));
    if (DRAW_ClipRect(widget, textRect)) list.DrawCellText(text);
    DRAW_ClipEnd(widget);
    DrawButtonAtRight(widget, icon, cellRect);
}

// Columns are added behind the last used one; surplus columns stay.
void EnsureColumns(kit::Widget* list, int columns) {
    while (LBOX_GetUsedCols(list) < columns) LBOX_InsertCol(list, LBOX_GetUsedCols(list) + 1);
}

// A width can be set only for the current column, so the current cell is moved through row 1 and
// restored at the end.
void SetColumnWidths(kit::Widget* list, std::initializer_list<int> widths) {
    const kit::Cell saved = LBOX_CurQueryCell(list);
    int column = 1;
    for (int width : widths) {
        LBOX_GoColRow(list, column++, 1);
        LBOX_SetCurColWidth(list, width);
    }
    LBOX_GoCell(list, saved);
}

// Cell and origin must be read before SetUp, which may change them. The origin is restored last,
// so that moving to the cell cannot have the final say on the scroll position.
void RebuildKeepingView(AListBox& list) {
    kit::Widget* widget = list.GetKitWidget();
    const kit::Cell cell = LBOX_CurQueryCell(widget);
    const int origin = LBOX_QueryViewOrigin(widget);
    list.SetUp();
    LBOX_GoCell(widget, cell);
    LBOX_SetViewOrigin(widget, origin);
}

// Without a handler, or when the handler leaves no text in the result, the answer is an empty
// string.
std::string FormatWith(ADataHandler* handler, const GeneralValue& value) {
    if (handler == nullptr) return {};
    GeneralValue text;
    handler->Format(value, text, nullptr, nullptr);
    const std::string* shown = text.TextValue();
    return shown != nullptr ? *shown : std::string();
}

std::string RealText(double value) { return FieldRealText(value); }

std::string IntegerText(std::int32_t value) {
    return FormatWith(expr::IntegerHandler(), GeneralValue::Integer(value));
}

// Text that converts to a special value counts as a failure, just like text that does not convert.
// The output is assigned only after both tests, so callers can keep a previous value in it.
bool ParseReal(const std::string& text, double& value) {
    GeneralValue parsed;
    if (expr::RealHandler()->FromString(text, parsed, nullptr) == 0 || parsed.IsSpecial()) return false;
    value = parsed.RealValue();
    return true;
}

bool ParseInteger(const std::string& text, std::int32_t& value) {
    GeneralValue parsed;
    if (expr::IntegerHandler()->FromString(text, parsed, nullptr) == 0 || parsed.IsSpecial()) return false;
    value = parsed.IntegerValue();
    return true;
}

}  // namespace listcells
