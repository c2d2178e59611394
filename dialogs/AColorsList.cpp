/*
 * Shows and edits a table of colour ranges, one range to a row, with a swatch, two bounds and two
 * comparisons as columns. SetRanges fills fRows, and from then on the cells are drawn from it: the
 * swatch by DrawCell, the other columns through GetCurrentText. Typed bounds come in through
 * SetCurrentText, while a click on the swatch or a comparison opens a menu whose choice
 * ApplyMenuItem puts into the row. Each change goes to fRows first and then invalidates the cells,
 * so that they are drawn anew from the changed row.
 */
#include "dialogs/AColorsList.h"

#include "document/layers/ALayer.h"
#include "framework/AOIResource.h"
#include "framework/APopUpMenu.h"
#include "framework/base/NumberText.h"
#include "kit/draw/draw.h"
#include "kit/draw/icon.h"
#include "kit/objects/wgt.h"
#include "kit/widgets/lbox.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// Gives null instead of throwing when there is no memory for the list object itself.
AOIWidget* CreateColorsList(ACommandHandler* nextHandler, AOIWidget* parent, kit::Widget* child, std::intptr_t) {
    return new (std::nothrow) AColorsList(nextHandler, parent, child);
}

const AWidgetClassRegistrar gColorsListClass("ColorsList", &CreateColorsList);

// The kit's stock colours of the swatch column.
constexpr int kPaperColor = 0;
constexpr int kInkColor = 3;
// Colour kinds 3 to 10 are not a colour of the row's own.
constexpr std::int32_t kFirstInkMode = 3;
constexpr std::int32_t kLastInkMode = 10;
// The full saturation and value of the colour scale's colours.
constexpr std::uint16_t kFullLevel = 65535;
constexpr int kBoundWidth = 9;
constexpr int kBoundPrecision = 6;

// The widths of the five columns.
constexpr int kColumnWidths[] = {44, 104, 36, 36, 104};

// An open side (an infinite bound) shows no bound and no comparison: the
// first row of a scale whose ends reach beyond the range reads "< 1", its
// last "99 <=".
std::string BoundText(double value) {
    return std::isinf(value) ? std::string() : numtext::PrintGeneral(value, kBoundWidth, kBoundPrecision);
}

// Read across, a row says lower, comparison, comparison, upper: bounds 1 (inclusive) and 2
// (exclusive) show as 1, <=, <, 2.
const char* ComparisonText(double bound, std::int32_t inclusive) {
    if (std::isinf(bound)) return "";
    return inclusive != 0 ? "<=" : "<";
}

}  // namespace

AColorsList::AColorsList(ACommandHandler* nextHandler, AView* superView, kit::Widget* list)
    : AListBox(nextHandler, superView, list),
      fNoneIcon(kModule, "iNone*Icon"),
      fColorIcon(kModule, "iColor*Icon"),
      fGradientIcon(kModule, "iGradient*Icon"),
      fColorMenu(std::make_unique<APopUpMenu>(this, kModule, "mColors*Menu")),
      fInclusionMenu(std::make_unique<APopUpMenu>(this, kModule, "mInclusive*Menu")) {}

// The menus were made with this list as their handler, so they go first, while the list is still
// whole.
AColorsList::~AColorsList() {
    fColorMenu.reset();
    fInclusionMenu.reset();
    fRows.FreeStorage();
}

// List rows count from 1 and fRows from 0: with three ranges, row 3 is fRows[2], and rows 0 and 4
// give null. The pointer leads into fRows, so it must not be kept across SetRanges.
AColorRange* AColorsList::RowOf(ACell cell) {
    if (cell.row < 1 || cell.row > fRows.Count()) return nullptr;
    return &fRows[cell.row - 1];
}

void AColorsList::SetUp() {
    AListBox::SetUp();
    kit::Widget* list = GetKitWidget();
    if (list == nullptr) return;
    // The width is set on the list's current column, hence the move before each one. The second
    // limit keeps the index within the width table when the list has more columns.
    for (int col = 1; col <= LBOX_GetUsedCols(list) && col <= kUpperColumn; ++col) {
        LBOX_GoColRow(list, col, 1);
        LBOX_SetCurColWidth(list, kColumnWidths[col - 1]);
    }
}

bool AColorsList::HasCurrentText(ACell cell) {
    return cell.col >= kLowerColumn && cell.col <= kUpperColumn;
}

std::string AColorsList::GetCurrentText(ACell cell) {
    const AColorRange* row = RowOf(cell);
    if (row == nullptr) return std::string();
    switch (cell.col) {
        case kLowerColumn: return BoundText(row->lower);
        case kLowerComparisonColumn: return ComparisonText(row->lower, row->lowerInclusive);
        case kUpperComparisonColumn: return ComparisonText(row->upper, row->upperInclusive);
        case kUpperColumn: return BoundText(row->upper);
        default: return std::string();
    }
}

// Text that does not scan as a number leaves the old bound in place, and the other columns are
// ignored. The redraw goes to the list's current cell, which is expected to be the edited one.
void AColorsList::SetCurrentText(ACell cell, const std::string& text) {
    AColorRange* row = RowOf(cell);
    if (row == nullptr) return;
    double value = 0.0;
    if (cell.col == kLowerColumn && numtext::ScanReal(text, value)) row->lower = value;
    if (cell.col == kUpperColumn && numtext::ScanReal(text, value)) row->upper = value;
    if (kit::Widget* list = GetKitWidget()) LBOX_CurInval(list);
}

// Only the bounds are typed; the comparisons and the colour change through the menus.
int AColorsList::IsCellEditable(ACell cell) { return cell.col == kLowerColumn || cell.col == kUpperColumn ? 1 : 0; }

void AColorsList::DrawCell(ACell cell, int, const kit::Rect& cellRect) {
    const AColorRange* row = RowOf(cell);
    kit::Widget* list = GetKitWidget();
    if (cell.col != kSwatchColumn || row == nullptr || list == nullptr) return;
    const AIcon popUp("DialogMod", "PopUpIcon");
    const AColor paper = AColor::AColorById(kPaperColor);
    const AColor ink = AColor::AColorById(kInkColor);
    const bool inkMode = row->mode >= kFirstInkMode && row->mode <= kLastInkMode;
    // Ink stands in for a row whose kind has no colour of its own or whose colour is empty.
    const AColor& swatch = inkMode || row->color.IsEmpty() ? ink : row->color;
    DRAW_SetColors(list, swatch.Get(), paper.Get());
    if (row->HasColor()) {
        // The swatch fills the icon's square, which the icon then frames.
        std::int16_t width = 0;
        std::int16_t height = 0;
        if (!fColorIcon.IsEmpty()) ICON_QuerySize(fColorIcon.Get(), &width, &height);
        DRAW_FillRect(list, kit::Rect{cellRect.x, cellRect.y, width, height});
        DrawIcon(fColorIcon, {cellRect.x, cellRect.y});
    } else {
        // A row without a colour shows the crossed box, not a black one.
        DrawIcon(fNoneIcon, {cellRect.x, cellRect.y});
    }
    // Back to ink on paper, or the pop-up mark would be drawn in the swatch's colour.
    DRAW_SetColors(list, ink.Get(), paper.Get());
    std::int16_t popUpWidth = 0;
    std::int16_t popUpHeight = 0;
    if (!popUp.IsEmpty()) ICON_QuerySize(popUp.Get(), &popUpWidth, &popUpHeight);
    // Sets the mark against the right edge, one unit short of it: a cell at x 0, 44 wide, with a
    // mark 10 wide puts it at 44 - 10 - 1 = 33.
    DrawIcon(popUp, {static_cast<std::int16_t>(cellRect.x + cellRect.w - popUpWidth - 1),
                     static_cast<std::int16_t>(cellRect.y + 2)});
    // Comes last so that the inversion covers everything drawn in the cell.
    if (LBOX_IsCurSelected(list)) LBOX_CurSelInvert(list);
}

void AColorsList::HandleClick(ACell cell, int code, const kit::Rect& cellRect) {
    AListBox::HandleClick(cell, code, cellRect);
    kit::Widget* list = GetKitWidget();
    if (RowOf(cell) == nullptr || list == nullptr) return;
    APopUpMenu* menu = nullptr;
    if (cell.col == kSwatchColumn) {
        menu = fColorMenu.get();
    } else if (cell.col == kLowerComparisonColumn || cell.col == kUpperComparisonColumn) {
        menu = fInclusionMenu.get();
    }
    if (menu == nullptr) return;
    kit::Point at{static_cast<std::int16_t>(cellRect.x + cellRect.w + 1), static_cast<std::int16_t>(cellRect.y + 2)};
    // The point starts in the list's own coordinates; the converted one places the menu and is
    // later handed to the colour chooser as well.
    WGT_ConvertWgtToAbs(list, at);
    menu->PopUp(at, -1);
    const int item = menu->GetChosenId();
    // The cell is made current because LBOX_CurInval works on the current cell. An id that matches
    // no menu item changes nothing in ApplyMenuItem.
    LBOX_GoCell(list, cell);
    ApplyMenuItem(cell, item, at);
    LBOX_CurInval(list);
}

void AColorsList::ApplyMenuItem(ACell cell, int item, kit::Point at) {
    AColorRange* row = RowOf(cell);
    if (row == nullptr) return;
    switch (item) {
        case kNoColorItem:
            row->mode = AColorRange::kNoColor;
            row->color = AColor();
            break;
        case kChooseColorItem: {
            // A new colour of the row's own: the layer's colour changes only
            // when the table is confirmed.
            AColor chosen;
            // Without a chooser, or when it returns false, the row keeps its mode and colour.
            if (!fChooser || !fChooser(at, chosen)) return;
            row->mode = chosen.IsEmpty() ? AColorRange::kNoColor : AColorRange::kChosenColor;
            row->color = chosen;
            break;
        }
        case kScaleColorItem: {
            // Row 1 takes step 0 of the scale, row 2 step 1, and rows past the last step all share
            // that one.
            const std::int32_t step = std::clamp<std::int32_t>(cell.row - 1, 0, ALayer::kColorCount - 1);
            AColor scale = AColor::AColorNew();
            scale.SetHsv(ALayer::ScaleHue(step), kFullLevel, kFullLevel);
            row->mode = AColorRange::kScaleColor;
            row->color = scale;
            break;
        }
        case kLessItem:
        case kLessOrEqualItem: {
            const std::int32_t inclusive = item == kLessOrEqualItem ? 1 : 0;
            // The menu is the same for both comparisons, so the clicked column decides which side
            // changes.
            if (cell.col == kLowerComparisonColumn) row->lowerInclusive = inclusive;
            if (cell.col == kUpperComparisonColumn) row->upperInclusive = inclusive;
            break;
        }
        default: return;
    }
    if (kit::Widget* list = GetKitWidget()) {
        // Invalidating a cell means making it current, so the walk over the row ends by returning
        // to the clicked cell.
        for (int col = kSwatchColumn; col <= kUpperColumn; ++col) {
            LBOX_GoColRow(list, col, cell.row);
            LBOX_CurInval(list);
        }
        LBOX_GoCell(list, cell);
    }
}

void AColorsList::Reset() {
    // The cells hold row numbers, not texts.
    if (kit::Widget* list = GetKitWidget()) LBOX_Reset(list);
}

void AColorsList::SetRanges(AColorRangeBlock* ranges) {
    fSourceRows = ranges;
    // A null block gives an empty table.
    fRows = ranges != nullptr ? *ranges : AColorRangeBlock();
    kit::Widget* list = GetKitWidget();
    if (list == nullptr) return;
    Reset();
    for (std::int32_t i = 1; i <= fRows.Count(); ++i) {
        LBOX_GoColRow(list, kUpperColumn, i);
        // The client data is the row number itself, 1 for the first range, cast to a pointer; it
        // must not be followed.
        LBOX_CurSetClientData(list, reinterpret_cast<void*>(static_cast<std::intptr_t>(i)));
    }
    Invalidate(nullptr);
}
