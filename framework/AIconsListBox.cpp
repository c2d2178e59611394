/*
 * Fills a list box with one row for each icon resource that matches the list's own resource path,
 * and draws a row as the icon, with its name below when there is room. SetUp builds the rows and
 * hangs a heap-allocated pair on each as client data; DrawCell and GetIconName read it back, and
 * FreePairs deletes it. Client data is reached through the kit list's current cell, so that cell
 * has to be right before a pair is read, set or deleted.
 */
#include "framework/AIconsListBox.h"

#include <new>

#include "kit/draw/Port.h"
#include "kit/draw/color.h"
#include "kit/draw/draw.h"
#include "kit/draw/font.h"
#include "kit/draw/icon.h"
#include "kit/objects/wgt.h"
#include "kit/res/res.h"

namespace {

AOIWidget* CreateIconsList(ACommandHandler* nextHandler, AOIWidget* parent, kit::Widget* child, std::intptr_t) {
    return new (std::nothrow) AIconsListBox(nextHandler, parent, child);
}

const AWidgetClassRegistrar gIconsListClass("IconsList", &CreateIconsList);

// The row height and the names' placement of an icon list.
constexpr std::int32_t kIconRowOption = 32;
constexpr std::int32_t kIconAlignOption = 68;
constexpr std::size_t kMaxResPath = 100;
// Room above the icon and between it and its name.
constexpr int kNameGap = 2;

}  // namespace

AIconNamePair::AIconNamePair(const std::string& module, const std::string& iconName, std::string name)
    : fIcon(module, iconName), fName(std::move(name)) {}

AIconsListBox::~AIconsListBox() { FreePairs(); }

// The pairs are recorded nowhere but in the rows' client data, so the rows must still exist here:
// SetUp calls this before Reset. Setting the value to null after the delete keeps a second walk
// from deleting the same pair again.
void AIconsListBox::FreePairs() {
    kit::Widget* list = GetKitWidget();
    if (list == nullptr) return;
    for (int row = 1; row <= LBOX_GetUsedRows(list); ++row) {
        LBOX_GoColRow(list, 1, row);
        delete static_cast<AIconNamePair*>(LBOX_CurGetClientData(list));
        LBOX_CurSetClientData(list, nullptr);
    }
}

void AIconsListBox::SetUp() {
    AListBox::SetUp();
    FreePairs();
    Reset();
    kit::Widget* list = GetKitWidget();
    // A path "Mod.Panel.Arrow*IconsList" gives the module "Mod" and the key "Arrow", so an icon
    // "Left*ArrowIcon" matches and is named "Left". With fewer than two dots the key stays empty
    // and no rows are added.
    const std::string path = WGT_GetResPath(list).substr(0, kMaxResPath);
    const std::size_t firstDot = path.find('.');
    const std::size_t secondDot = firstDot == std::string::npos ? std::string::npos : path.find('.', firstDot + 1);
    const std::string module = path.substr(0, firstDot);
    std::string key = secondDot == std::string::npos ? std::string() : path.substr(secondDot + 1);
    key = key.substr(0, key.find('*'));
    if (!key.empty()) {
        const std::string wanted = "*" + key + "Icon";
        int row = 0;
        for (const kit::res::Resource* resource : kit::res::Enumerate(module)) {
            if (resource->node.kind != ICON_Class || resource->node.name.find(wanted) == std::string::npos) continue;
            const std::string& name = resource->node.name;
            auto* pair = new (std::nothrow) AIconNamePair(module, name, name.substr(0, name.find('*')));
            // The row number advances only once a pair exists, so a failed allocation leaves no
            // gap between rows.
            if (pair == nullptr) continue;
            LBOX_GoColRow(list, 1, ++row);
            LBOX_CurSetClientData(list, pair);
        }
    }
    LBOX_AllUnselect(list);
    LBOX_GoColRow(list, 1, 1);
    SelectCurrentRow();
    const int rows = LBOX_GetUsedRows(list);
    if (rows > 0) {
        kit::CellContext context;
        context.font = AFont("CommonResources", "fStdTextFont").Get();
        context.option1 = kIconRowOption;
        context.option2 = kIconAlignOption;
        LBOX_SetCellRangeCx(list, {1, 1}, {1, rows}, context);
    }
}

// Ignores the cell it is given and reads pair, font and selection from the list's current cell,
// which must therefore be the one being drawn.
void AIconsListBox::DrawCell(ACell, int, const kit::Rect& cellRect) {
    kit::Widget* list = GetKitWidget();
    const auto* pair = static_cast<const AIconNamePair*>(LBOX_CurGetClientData(list));
    if (pair != nullptr) {
        std::int16_t width = 0, height = 0;
        pair->GetIcon().GetSize(width, height);
        kit::Font* font = LBOX_CurGetCx(list).font;
        std::int16_t ascent = 0, descent = 0, leading = 0;
        if (font != nullptr) FONT_QuerySize(font, &ascent, &descent, &leading);
        const int line = ascent + descent + leading;
        // With an icon 32 high and a text line of 14, the name needs a row of at least 32 + 2 + 14
        // = 48; in a lower row the icon goes alone to the top left corner.
        if (font != nullptr && cellRect.h >= height + kNameGap + line) {
            // A row tall enough shows the name under its icon, both in the
            // middle of the row.
            DrawIcon(pair->GetIcon(), {static_cast<std::int16_t>(cellRect.x + (cellRect.w - width) / 2),
                                       static_cast<std::int16_t>(cellRect.y + kNameGap)});
            DRAW_SetFont(list, font);
            DRAW_SetColors(list, COLOR_Black, COLOR_White);
            const kit::Rect name{cellRect.x, static_cast<std::int16_t>(cellRect.y + kNameGap + height),
                                 cellRect.w, static_cast<std::int16_t>(line + 2)};
            DRAW_MultiLineText(list, pair->GetName(), name, kit::kTextCenter | kit::kTextTop);
        } else {
            DrawIcon(pair->GetIcon(), {cellRect.x, cellRect.y});
        }
    }
    // Inverting comes last, so that it covers the icon and the name already drawn.
    if (LBOX_IsCurSelected(list)) LBOX_CurSelInvert(list);
}

int AIconsListBox::GetIconCount() { return LBOX_GetUsedRows(GetKitWidget()); }

// Puts the current cell back after the lookup, so a caller in the middle of work on another cell
// is not disturbed.
std::string AIconsListBox::GetIconName(int index) {
    kit::Widget* list = GetKitWidget();
    if (index < 0 || index >= LBOX_GetUsedRows(list)) return std::string();
    const kit::Cell saved = LBOX_CurQueryCell(list);
    LBOX_GoColRow(list, 1, index + 1);
    const auto* pair = static_cast<const AIconNamePair*>(LBOX_CurGetClientData(list));
    LBOX_GoCell(list, saved);
    return pair != nullptr ? pair->GetName() : std::string();
}
