/*
 * Draws and edits the table of global variables: names and values are typed, types and layers come
 * from pop-up menus, and a value can also go through the expression editor. PutText keeps names
 * unique, and SetCurrentText stands before it to refuse unfit names. Many list calls work on the
 * list's current cell: CellText puts it back after reading, while SetCellText leaves it on the
 * cell written. SetDocument fills both menus and the layer lookup, so it belongs before the first
 * click.
 */
#include "document/project/AGlobalVariablesList.h"

#include "document/layers/ALayer.h"
#include "document/layers/ALayerManager.h"
#include "document/layers/GlobalVariablesText.h"
#include "document/project/AMeshDocument.h"
#include "document/project/XDialogServices.h"
#include "framework/AIcon.h"
#include "framework/AKitResources.h"
#include "framework/base/ADataHandlerManager.h"
#include "kit/events/event.h"
#include "kit/objects/menu.h"
#include "kit/objects/wgt.h"

#include <vector>

namespace {

AOIWidget* CreateGlobalVariablesList(ACommandHandler* nextHandler, AOIWidget* parent, kit::Widget* child,
                                     std::intptr_t) {
    return new AGlobalVariablesList(nextHandler, parent, child);
}

// The dialog child "Globals*GlobalVariablesList" carries this class name, and the command that
// edits the variables casts that child to this type.
const AWidgetClassRegistrar sRegistrar("GlobalVariablesList", &CreateGlobalVariablesList);

// Only a to z are changed, so x1 and X1 come out equal, while accented letters that differ in case
// stay different.
std::string UpperCased(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

void AddMenuItem(kit::Menu* menu, const std::string& label, int id, kit::Font* font) {
    MENU_AddItem(menu, label, id);
    MENU_CurSetFont(menu, font);
    MENU_CurSetCheckedMode(menu, 1);
    MENU_CurSetChecked(menu, 0);
}

}  // namespace

AGlobalVariablesList::AGlobalVariablesList(ACommandHandler* nextHandler, AView* superView, kit::Widget* list)
    : AListBox(nextHandler, superView, list),
      fTypeMenu(std::make_unique<APopUpMenu>(nextHandler)),
      fLayerMenu(std::make_unique<APopUpMenu>(nextHandler)) {
    fTypeMenu->RemoveAllItems();
    fLayerMenu->RemoveAllItems();
}

AGlobalVariablesList::~AGlobalVariablesList() = default;

void AGlobalVariablesList::SetUp() {
    AListBox::SetUp();
    SetEditable(1);
}

int AGlobalVariablesList::CountRows() { return LBOX_GetUsedRows(GetKitWidget()); }

// The current cell is put back after reading, so PutText can search all the names without losing
// the cell it is about to write.
std::string AGlobalVariablesList::CellText(int column, int row) {
    kit::Widget* list = GetKitWidget();
    const ACell here = LBOX_CurQueryCell(list);
    LBOX_GoColRow(list, column, row);
    std::string text = TextOrEmpty(LBOX_CurQueryCell(list));
    LBOX_GoCell(list, here);
    return text;
}

// Goes straight to PutText: a name set by code is made unique but does not face the refusal in
// SetCurrentText.
void AGlobalVariablesList::SetCellText(int column, int row, const std::string& text) {
    LBOX_GoColRow(GetKitWidget(), column, row);
    PutText(LBOX_CurQueryCell(GetKitWidget()), text);
}

bool AGlobalVariablesList::NameInOtherRow(const std::string& name, int row) {
    const std::string key = UpperCased(name);
    for (int r = 1; r <= CountRows(); ++r) {
        if (r != row && UpperCased(CellText(kNameColumn, r)) == key) return true;
    }
    return false;
}

void AGlobalVariablesList::SetCurrentText(ACell cell, const std::string& text) {
    // A typed name that the variables' text would not give back (it would
    // read as a comment or break its line) is refused: the cell keeps its
    // name.
    if (cell.col == kNameColumn && cell.row >= 1 && !IsGlobalVariableName(text)) return;
    PutText(cell, text);
}

void AGlobalVariablesList::PutText(ACell cell, const std::string& text) {
    if (cell.col == kNameColumn && cell.row >= 1) {
        // The row itself is left out of the search, so storing its own name again is no clash; a
        // name that differs from another row's only in case is one.
        const std::string name = UniqueName(text, [&](const std::string& n) { return NameInOtherRow(n, cell.row); });
        AListBox::SetCurrentText(cell, name);
        return;
    }
    AListBox::SetCurrentText(cell, text);
}

// Types and layers answer 0 because they are chosen from menus, not typed.
int AGlobalVariablesList::IsCellEditable(ACell cell) {
    return cell.row >= 1 && (cell.col == kNameColumn || cell.col == kValueColumn) ? 1 : 0;
}

void AGlobalVariablesList::SetDocument(AMeshDocument* document) {
    ALayerManager* layers = document != nullptr ? document->GetLayerManager() : nullptr;
    fLayers = layers;
    const AFont font("CommonResources", "fStdTextFont");
    kit::Menu* types = fTypeMenu->GetKitMenu();
    kit::Menu* layerMenu = fLayerMenu->GetKitMenu();
    fTypeMenu->RemoveAllItems();
    fLayerMenu->RemoveAllItems();
    std::vector<std::string> names;
    ADataHandlerManager::ListTypeNames(names);
    int id = 1;
    for (const std::string& name : names) {
        // Type names that begin with a star stay out of the menu; the id grows only for items
        // added, so ids run from 1 without gaps.
        if (!name.starts_with("*")) AddMenuItem(types, name, id++, font.Get());
    }
    id = 1;
    AddMenuItem(layerMenu, kNoLayer, id++, font.Get());
    if (layers != nullptr) {
        for (std::int32_t i = 0; i < layers->CountLayers(); ++i) {
            if (const ALayer* layer = layers->GetLayer(i)) AddMenuItem(layerMenu, layer->GetName(), id++, font.Get());
        }
    }
    // The separator goes in front of the item after "No Layer" (at the end
    // when there is none).
    MENU_GoIndex(layerMenu, 1);
    MENU_AddSeparator(layerMenu);
}

void AGlobalVariablesList::ChooseFromMenu(APopUpMenu& menu, ACell cell, const kit::Rect& cellRect) {
    kit::Menu* items = menu.GetKitMenu();
    const std::string present = TextOrEmpty(cell);
    // One menu serves all rows, so the check mark of an earlier row is taken off first. A present
    // text that matches no item gets the first item checked instead.
    for (int i = 0; i < MENU_GetNumItems(items); ++i) {
        MENU_GoIndex(items, i);
        MENU_CurSetChecked(items, 0);
    }
    MENU_GoLabel(items, present);
    if (!MENU_IsCurOk(items)) MENU_GoIndex(items, 0);
    MENU_CurSetChecked(items, 1);
    kit::Point corner{cellRect.x, cellRect.y};
    WGT_ConvertWgtToAbs(GetKitWidget(), corner);
    menu.PopUp(corner, static_cast<std::int16_t>(MENU_GetCurIndex(items)));
    if (menu.GetChosenId() == -1) return;
    const std::string chosen = menu.GetChosenLabel();
    if (!chosen.empty()) SetCurrentText(cell, chosen);
}

void AGlobalVariablesList::EditValue(ACell cell) {
    // The expression is edited for the layer named in the row; when none is found, the root layer
    // stands in.
    ALayer* layer = fLayers != nullptr ? fLayers->FindLayerByName(CellText(kLayerColumn, cell.row)) : nullptr;
    if (layer == nullptr && fLayers != nullptr) layer = fLayers->GetRootLayer();
    ADataHandler* type = ADataHandlerManager::FindByName(CellText(kTypeColumn, cell.row));
    AExpressionEditRequest request;
    request.text = TextOrEmpty(cell);
    request.layers = fLayers;
    request.layer = layer;
    request.kinds = 16;
    request.resultHandler = type;
    if (XDialogServices::RunExpressionEditor(request)) SetCurrentText(cell, request.text);
}

bool AGlobalVariablesList::OnEditorButton(const kit::Rect& cellRect) {
    const kit::Event* event = EVENT_GetCurEvent();
    if (event == nullptr) return false;
    kit::Point at = event->abs;
    WGT_ConvertAbsToWgt(GetKitWidget(), at);
    // Only a strip at the right end counts, its right edge left out: in a cell at x 100 and 80
    // wide, a button width of 16 would take 164 to 179.
    return at.x >= cellRect.x + cellRect.w - kEditorButtonWidth && at.x < cellRect.x + cellRect.w;
}

void AGlobalVariablesList::HandleClick(ACell cell, int code, const kit::Rect& cellRect) {
    kit::Widget* list = GetKitWidget();
    const bool inRow = cell.row >= 1 && cell.row <= CountRows();
    if (inRow && (cell.col == kTypeColumn || cell.col == kLayerColumn)) {
        // The edit is committed before the current cell moves, because the call takes the cell
        // that is still current.
        CommitEdit(LBOX_CurQueryCell(list), 0);
        LBOX_GoCell(list, cell);
        ChooseFromMenu(cell.col == kTypeColumn ? *fTypeMenu : *fLayerMenu, cell, cellRect);
    } else if (inRow && cell.col == kValueColumn && OnEditorButton(cellRect)) {
        CommitEdit(LBOX_CurQueryCell(list), 0);
        LBOX_GoCell(list, cell);
        EditValue(cell);
    } else {
        AListBox::HandleClick(cell, code, cellRect);
    }
    // Makes the clicked cell current whichever branch ran, so that the redraw is asked for that
    // cell.
    LBOX_GoCell(list, cell);
    LBOX_CurInval(list);
}

void AGlobalVariablesList::DrawCell(ACell cell, int code, const kit::Rect& cellRect) {
    kit::Widget* list = GetKitWidget();
    const bool selected = LBOX_IsCurSelected(list);
    if (cell.row >= 1 && (cell.col == kTypeColumn || cell.col == kLayerColumn)) {
        DrawCellText("  " + TextOrEmpty(cell));
        if (selected) DrawIcon(AIcon("DialogMod", "iPopUpButton"), {cellRect.x, cellRect.y});
    } else if (cell.row >= 1 && cell.col == kValueColumn) {
        DrawCellText(TextOrEmpty(cell));
        if (selected) {
            const AIcon calculator("IconsMod", "iCalculatorButton");
            std::int16_t width = 0;
            std::int16_t height = 0;
            calculator.GetSize(width, height);
            // Right-aligned with a gap of 2: x 100, a cell width of 80 and an icon 14 wide give
            // 100 + 80 - 14 - 2 = 164.
            DrawIcon(calculator, {static_cast<std::int16_t>(cellRect.x + cellRect.w - width - 2), cellRect.y});
        }
    } else if (HasCurrentText(cell)) {
        DrawCellText(TextOrEmpty(cell));
    } else {
        AListBox::DrawCell(cell, code, cellRect);
    }
}

void AGlobalVariablesList::HandleListKey(ACell cell, int code) {
    kit::Widget* list = GetKitWidget();
    // Read before the base class handles the key, since that may move the current cell and the row
    // left could no longer be told.
    const int before = LBOX_CurQueryCell(list).row;
    AListBox::HandleListKey(cell, code);
    const int key = EVENT_KbUserGetCode();
    const int after = LBOX_CurQueryCell(list).row;
    if ((key == kit::kKeyUp || key == kit::kKeyDown) && after != before) {
        const ACell here = LBOX_CurQueryCell(list);
        // DrawCell shows the icons only in selected cells, so both the row left and the row
        // entered are redrawn, from the name to the layer column.
        for (int row : {before, after}) {
            for (int column = kNameColumn; column <= kLayerColumn; ++column) {
                LBOX_GoColRow(list, column, row);
                LBOX_CurInval(list);
            }
        }
        LBOX_GoCell(list, here);
    }
}
