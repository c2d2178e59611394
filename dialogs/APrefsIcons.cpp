/*
 * Switches the pages of a window from an icon list: a row's icon name followed by "*Panel" names
 * its panel. SetUp hides the panels of the later rows and remembers the first one; after that
 * HandleClick swaps the remembered panel for the clicked row's.
 */
#include "dialogs/APrefsIcons.h"

#include <new>

#include "kit/objects/wgt.h"
#include "kit/widgets/lbox.h"

namespace {

AOIWidget* CreatePrefsIcons(ACommandHandler* nextHandler, AOIWidget* parent, kit::Widget* child, std::intptr_t) {
    return new (std::nothrow) APrefsIcons(nextHandler, parent, child);
}

const AWidgetClassRegistrar gPrefsIconsClass("PrefsIcons", &CreatePrefsIcons);

const char* const kPanelSuffix = "*Panel";
// A page's row: its 32-pixel picture and its name.
constexpr int kPageRowHeight = 52;

}  // namespace

// Takes an icon index counted from 0, one less than the list's row number: a click on row 3 asks
// for index 2. An unnamed row, a missing list or a missing window gives null.
kit::Widget* APrefsIcons::PanelOfRow(int index) {
    const std::string name = GetIconName(index);
    kit::Widget* list = GetKitWidget();
    if (name.empty() || list == nullptr) return nullptr;
    kit::Window* window = WGT_GetWindow(list);
    return window != nullptr ? PANEL_FindChild(window, name + kPanelSuffix) : nullptr;
}

void APrefsIcons::SetUp() {
    AIconsListBox::SetUp();
    // Each page's picture with its name under it.
    kit::Widget* list = GetKitWidget();
    for (int row = 1; row <= GetIconCount(); ++row) LBOX_SetRowHeight(list, row, kPageRowHeight);
    for (int index = GetIconCount() - 1; index >= 1; --index) {
        if (kit::Widget* panel = PanelOfRow(index)) WGT_SetInvisible(panel);
    }
    fShownPanel = PanelOfRow(0);
}

void APrefsIcons::HandleClick(ACell cell, int code, const kit::Rect& cellRect) {
    AIconsListBox::HandleClick(cell, code, cellRect);
    kit::Widget* panel = PanelOfRow(cell.row - 1);
    if (panel == nullptr || panel == fShownPanel) return;
    if (fShownPanel != nullptr) WGT_SetInvisible(fShownPanel);
    WGT_SetVisible(panel);
    fShownPanel = panel;
}
