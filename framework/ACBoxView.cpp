/*
 * Wraps a kit combo box as a framework widget and, for the menu styles, keeps the last choice in
 * its own fields. Kit events enter through Notify. A press in a menu style goes to OpenMenu, which
 * shows either the kit's own menu or a copy split into "More" submenus, selects the matching
 * element and tells the parent through ChildNotify; choices the kit reports itself go through
 * ItemChosen instead. Cur calls act on whichever element was last made current, so the searching
 * methods move state that later calls depend on.
 */
#include "framework/ACBoxView.h"

#include "framework/base/AScopeGuard.h"

#include <new>

#include "kit/draw/font.h"
#include "kit/events/event.h"
#include "kit/objects/menu.h"
#include "kit/objects/wgt.h"
#include "kit/widgets/lbox.h"
#include "kit/widgets/ted.h"

namespace {

constexpr int kNfyFontChanged = 120;
constexpr int kGroupSize = 20;
const char* const kMoreLabel = "More";

// Set while TakeChoice chooses in the kit, so that the kit's notice of the
// choice does not come back as the user's.
bool gChoiceNoticeSuppressed = false;

// Answers null when the allocation fails, because of the nothrow new; the caller has to allow for
// that.
AOIWidget* CreateCBoxView(ACommandHandler* nextHandler, AOIWidget* parent, kit::Widget* child, std::intptr_t) {
    return new (std::nothrow) ACBoxView(nextHandler, parent, child);
}

const AWidgetClassRegistrar gCBoxClass("CBox", &CreateCBoxView);

// Appends a copy of item `index` of `from` to `to`.
void CopyItem(kit::Menu* from, int index, kit::Menu* to) {
    MENU_GoIndex(from, index);
    MENU_AddItem(to, MENU_CurGetLabel(from), MENU_CurGetId(from));
    // The calls on `to` rely on MENU_AddItem leaving the new item current. A separator takes only
    // its style, so the rest is skipped.
    if (MENU_CurIsSeparator(from)) {
        MENU_CurMakeSeparator(to, MENU_CurGetSepStyle(from));
        return;
    }
    MENU_CurSetVisibility(to, MENU_CurIsVisible(from) ? 1 : 0);
    MENU_CurSetEnabled(to, MENU_CurIsEnabled(from) ? 1 : 0);
    MENU_CurSetCheckedMode(to, MENU_CurGetCheckedMode(from));
    MENU_CurSetChecked(to, MENU_CurIsChecked(from) ? 1 : 0);
    // A submenu is copied item by item to any depth, so the copy shares no menu with the source.
    // An item with a submenu does not get its client data copied; only a leaf does.
    if (kit::Menu* sub = MENU_CurGetSubMenu(from)) {
        kit::Menu* copy = MENU_Create();
        for (int i = 0; i < MENU_GetNumItems(sub); ++i) CopyItem(sub, i, copy);
        MENU_CurSetSubMenu(to, copy);
        MENU_GoIndex(from, index);
    } else {
        MENU_CurSetClientData(to, MENU_CurGetClientData(from));
    }
}

}  // namespace

ACBoxView::ACBoxView(ACommandHandler* nextHandler, AView* superView, kit::Widget* combo) {
    AttachKitWidget(nextHandler, superView, combo);
}

ACBoxView::~ACBoxView() = default;

// Subclasses up to 2 open a menu; ApplyFont treats 3 to 5 as the styles with a list.
bool ACBoxView::IsMenuStyle() { return CBOX_GetSubClass(GetKitWidget()) <= 2; }

void ACBoxView::SetFont(const AFont& font) { ApplyFont(font.Get()); }

std::intptr_t ACBoxView::Notify(int code) {
    kit::Widget* combo = GetKitWidget();
    const kit::NotifyRecord& record = kit::CurrentNotify();
    switch (code) {
        case kNfyFontChanged:
            ApplyFont(WGT_GetFont(combo));
            return AOIWidget::Notify(code);
        case kit::kNfyPress:
            ApplyFont(WGT_GetFont(combo));
            // The other styles leave the press to the base class. A menu style handles it whole in
            // OpenMenu, and the base class never sees it.
            if (!IsMenuStyle()) return AOIWidget::Notify(code);
            OpenMenu();
            return 1;
        case kit::kNfyComboChosen: {
            // Read before the base class runs, so that ItemChosen does not depend on what the
            // record holds afterwards.
            const int index = record.index;
            const std::intptr_t answer = AOIWidget::Notify(code);
            if (!gChoiceNoticeSuppressed) ItemChosen(CBOX_CurGetClientData(combo), index, GetChosenLabel(), code);
            return answer;
        }
        case kit::kNfyComboText:
            // The answer goes back through the record's pointer, so it has to be written before
            // the handler returns.
            if (record.text != nullptr) *record.text = ItemText(CBOX_CurGetClientData(combo), record.index);
            return AOIWidget::Notify(code);
        case kit::kNfyComboSize:
            // Only the height is reported; the width that MeasureItem finds is dropped.
            if (record.size != nullptr) {
                kit::Point size;
                MeasureItem(CBOX_CurGetClientData(combo), record.index, size);
                *record.size = size.y;
            }
            return AOIWidget::Notify(code);
        case kit::kNfyComboDraw: {
            const int index = record.index;
            AOIWidget::Notify(code);
            CBOX_CurDefDrawStr(combo, ItemText(CBOX_CurGetClientData(combo), index));
            return AOIWidget::Notify(code);
        }
        case kit::kNfyComboHook:
            ItemHook(CBOX_CurGetClientData(combo), record.index);
            return AOIWidget::Notify(code);
        case kit::kNfyComboClosed:
            return 0;
        case kit::kNfyComboCreate: {
            kit::Object* created = record.object;
            const int kind = record.kind;
            const std::intptr_t answer = AOIWidget::Notify(code);
            kit::Font* font = WGT_GetFont(combo);
            // Only parts of the combo box are styled here, each as the kit creates it. The base
            // class has already had the notice, so its answer is returned on every path.
            if (kind != kit::kCreateKindPart || created == nullptr || font == nullptr) return answer;
            const std::string& kitClass = WGT_GetClassName(created);
            if (kitClass == "MItem") {
                MENU_CurSetFont(CBOX_GetMenu(combo), font);
            } else if (kitClass == LBOX_Class()) {
                ApplyFontToList(created->AsWidget(), font);
            } else if (created->AsWidget() != nullptr) {
                WGT_SetFont(created->AsWidget(), font);
            }
            return answer;
        }
        default:
            return AOIWidget::Notify(code);
    }
}

void ACBoxView::OpenMenu() {
    // Fills fGroupedPopUp only when the items need a "More" submenu; otherwise the kit's own menu
    // opens below.
    kit::Widget* combo = GetKitWidget();
    EVENT_CxtCurSetMouseEvHandled(1);
    BuildPopUp(GetPinnedItemCount());
    kit::Menu* opened = nullptr;
    if (fGroupedPopUp) {
        opened = fGroupedPopUp->GetKitMenu();
        WGT_StealFocus(combo);
        MENU_GoIndex(opened, 0);
        const kit::Rect first = MENU_CurGetBox(opened);
        const kit::Rect box = WGT_GetBox(combo);
        // Lines up the right edges of the first item and the box, just below the box: with a box
        // 100 wide and an item 140 wide, x is -40.
        kit::Point at{static_cast<std::int16_t>(box.w - first.w), box.h};
        WGT_ConvertWgtToAbs(combo, at);
        fGroupedPopUp->SetPositionMode();
        fGroupedPopUp->PopUp(at, -1);
    } else {
        opened = CBOX_GetMenu(combo);
        kit::Point at{0, WGT_GetBox(combo).h};
        WGT_ConvertWgtToAbs(combo, at);
        MENU_SetPosMode(opened, 4);
        MENU_SetMenuOrigin(opened, at);
        MENU_OpenProcess(opened);
    }
    // An id of -1 means nothing was chosen: the earlier choice stays and the parent hears nothing.
    if (opened == nullptr || MENU_ChosenGetId(opened) == -1) return;
    fChosenLabel = MENU_ChosenGetLabel(opened);
    fChosenClientData = MENU_ChosenGetClientData(opened);
    // The element chosen: the first with that label and client value (an
    // item of a "More" submenu or a pinned item has another index in the
    // pop-up than in the combo box); else the label's index in the menu.
    int index = -1;
    for (int i = 0; i < CBOX_GetMaxElts(combo) && index < 0; ++i) {
        CBOX_GoIndex(combo, i);
        if (CBOX_CurGetLabel(combo) == fChosenLabel && CBOX_CurGetClientData(combo) == fChosenClientData) index = i;
    }
    if (index < 0 && MENU_GoLabel(opened, fChosenLabel)) index = MENU_GetCurIndex(opened);
    if (index >= 0) {
        fChosenIndex = index;
        CBOX_GoIndex(combo, index);
        CBOX_CurSelect(combo);
    } else {
        // No element matched: the index falls back to 0 and nothing is selected, while the label
        // and client data remain those of the menu item.
        fChosenIndex = 0;
    }
    AOIWidget::ChildNotify(GetName(), this, kit::kNfyPress, kChildClick);
}

void ACBoxView::RemoveAllItems() {
    kit::Widget* combo = GetKitWidget();
    // From the last: each removal then moves no other item.
    for (int count = CBOX_GetMaxElts(combo); count > 0; count = CBOX_GetMaxElts(combo)) {
        CBOX_GoIndex(combo, count - 1);
        CBOX_CurRemoveElt(combo);
    }
}

void ACBoxView::AddItemForData(std::intptr_t clientData, int position) {
    AddItem(ItemText(clientData, position), clientData, position);
}

void ACBoxView::AddItem(const std::string& label, std::intptr_t clientData, int position) {
    kit::Widget* combo = GetKitWidget();
    // With no element current (an empty box, -1, or beyond the last) the
    // kit adds after the last element.
    CBOX_GoIndex(combo, position);
    CBOX_CurAddElt(combo);
    // The element's menu item, at the element's own index, takes the
    // client data with it: a search of the menu for the label would cost
    // every item a pass over the others, and give the data of an item to
    // the first one of the same label.
    CBOX_CurSetClientData(combo, clientData);
    CBOX_CurSetLabel(combo, label);
}

// Removes only the first element with this value; later duplicates stay, and no match changes no
// element.
void ACBoxView::RemoveItemByData(std::intptr_t clientData) {
    kit::Widget* combo = GetKitWidget();
    for (int i = 0; i < CBOX_GetMaxElts(combo); ++i) {
        CBOX_GoIndex(combo, i);
        if (CBOX_CurGetClientData(combo) == clientData) {
            CBOX_CurRemoveElt(combo);
            return;
        }
    }
}

std::intptr_t ACBoxView::GetItemData(int index) {
    kit::Widget* combo = GetKitWidget();
    // An index out of range gives 0, which a caller cannot tell from an element whose client data
    // is 0.
    if (index < 0 || index >= CBOX_GetMaxElts(combo)) return 0;
    CBOX_GoIndex(combo, index);
    return CBOX_CurGetClientData(combo);
}

int ACBoxView::GetItemCount() { return CBOX_GetMaxElts(GetKitWidget()); }

void ACBoxView::ApplyFontToList(kit::Widget* list, kit::Font* font) {
    if (list == nullptr || font == nullptr) return;
    const int rows = LBOX_GetUsedRows(list), cols = LBOX_GetUsedCols(list);
    if (rows > 0 && cols > 0) {
        // The current cell's context serves as the pattern for the whole range, so its other
        // attributes spread to every cell along with the font. Cells count from 1, column before
        // row.
        kit::CellContext context = LBOX_CurGetCx(list);
        context.font = font;
        LBOX_SetCellRangeCx(list, {1, 1}, {cols, rows}, context);
    }
    std::int16_t ascent = 0, descent = 0, leading = 0;
    FONT_QuerySize(font, &ascent, &descent, &leading);
    // Four units are added to the font's height: ascent 12, descent 3 and leading 1 give rows of
    // 20.
    for (int row = 1; row <= rows; ++row) LBOX_SetRowHeight(list, row, ascent + descent + leading + 4);
}

void ACBoxView::ApplyFont(kit::Font* font) {
    kit::Widget* combo = GetKitWidget();
    if (combo == nullptr || font == nullptr) return;
    const int sub = CBOX_GetSubClass(combo);
    if (sub >= 3 && sub <= 5) ApplyFontToList(CBOX_GetList(combo), font);
    if (kit::Widget* editor = CBOX_GetTEd(combo)) TED_SetIndexRangeStyle(editor, 0, TED_GetStrLen(editor), font);
    if (sub <= 2) {
        kit::Menu* menu = CBOX_GetMenu(combo);
        // Menu items take the font of the shared pop-up style, not the one passed in.
        kit::Font* shared = WGT_GetFont(PopUpMenuStyle());
        for (int i = 0; i < MENU_GetNumItems(menu); ++i) {
            MENU_GoIndex(menu, i);
            MENU_CurSetFont(menu, shared);
        }
    }
    // Comes last, so that the kit recalculates the widget with all the new fonts in place.
    WGT_ProcessRecal(combo);
}

void ACBoxView::SetJustification(int mode) {
    if (kit::Widget* editor = CBOX_GetTEd(GetKitWidget())) TED_SetJustif(editor, mode);
}

// Splits the items into levels of kGroupSize, each level's "More" leading to the next; the last
// pinnedCount items stay on the first level. With 45 items and 2 pinned, 43 are grouped: 0 to 19
// on the first level, 20 to 39 under "More", 40 to 42 under a second "More" inside that. Items 43
// and 44 then follow the first "More".
void ACBoxView::BuildPopUp(int pinnedCount) {
    kit::Menu* part = CBOX_GetMenu(GetKitWidget());
    fGroupedPopUp.reset();
    if (part == nullptr) return;
    fGroupedPopUp = std::make_unique<APopUpMenu>(this);
    kit::Menu* first = fGroupedPopUp->GetKitMenu();
    const int n = MENU_GetNumItems(part);
    // The two limits keep the count in range: a negative pinnedCount counts as 0, and one above n
    // leaves nothing to group.
    const int grouped = std::max(0, n - std::max(0, pinnedCount));
    kit::Menu* target = first;
    bool more = false;
    for (int i = 0; i < grouped; ++i) {
        if (i != 0 && i % kGroupSize == 0) {
            kit::Menu* next = MENU_Create();
            MENU_AddItem(target, kMoreLabel, 0);
            // Must directly follow the adding of "More", since it acts on the current item of
            // `target`.
            MENU_CurSetSubMenu(target, next);
            target = next;
            more = true;
        }
        CopyItem(part, i, target);
    }
    for (int i = grouped; i < n; ++i) CopyItem(part, i, first);
    // Without a "More" the copy has no use, and an empty fGroupedPopUp tells OpenMenu to open the
    // kit's menu. With 22 items and 2 pinned, 20 are grouped, which still fit one level.
    if (!more) fGroupedPopUp.reset();
}

void ACBoxView::ItemChosen(std::intptr_t, int index, const std::string&, int code) {
    fChosenIndex = index;
    AOIWidget::ChildNotify(GetName(), this, code, kChildClick);
}

void ACBoxView::MeasureItem(std::intptr_t clientData, int index, kit::Point& size) {
    size = CBOX_CurDefSizeStr(GetKitWidget(), ItemText(clientData, index));
}

// The one source of text for drawing, measuring, the kit's text request and AddItemForData, so
// that an item is measured with the same text it is drawn with.
std::string ACBoxView::ItemText(std::intptr_t, int) { return std::string(); }

// Takes the first element with this value and updates all three chosen fields. Without a match the
// earlier choice stays.
void ACBoxView::SelectByClientData(std::intptr_t clientData) {
    kit::Widget* combo = GetKitWidget();
    for (int i = 0; i < CBOX_GetMaxElts(combo); ++i) {
        CBOX_GoIndex(combo, i);
        if (CBOX_CurGetClientData(combo) != clientData) continue;
        CBOX_CurSelect(combo);
        fChosenLabel = CBOX_CurGetLabel(combo);
        fChosenClientData = clientData;
        fChosenIndex = i;
        return;
    }
}

// Only makes an element current, the first one when no label matches. The chosen fields do not
// change until TakeChoice selects the current element.
void ACBoxView::SelectByLabel(const std::string& label) {
    kit::Widget* combo = GetKitWidget();
    for (int i = 0; i < CBOX_GetMaxElts(combo); ++i) {
        CBOX_GoIndex(combo, i);
        if (CBOX_CurGetLabel(combo) == label) return;
    }
    CBOX_GoIndex(combo, 0);
}

void ACBoxView::TakeChoice() {
    kit::Widget* combo = GetKitWidget();
    gChoiceNoticeSuppressed = true;
    {
        // Clears the flag even when the selection throws; left set, it would keep later choices in
        // every combo box from reaching ItemChosen.
        AScopeGuard restore([] { gChoiceNoticeSuppressed = false; });
        CBOX_CurSelect(combo);
    }
    // Read back from the kit after the selection, so the fields hold what it really chose.
    fChosenClientData = CBOX_ChosenGetClientData(combo);
    fChosenIndex = CBOX_ChosenGetIndex(combo);
    fChosenLabel = CBOX_ChosenGetLabel(combo);
}

std::string ACBoxView::GetChosenLabel() {
    kit::Widget* combo = GetKitWidget();
    return CBOX_IsCurOk(combo) ? CBOX_ChosenGetLabel(combo) : std::string();
}

std::intptr_t ACBoxView::GetChosenClientData() {
    // A menu style answers from the field that OpenMenu, SelectByClientData and TakeChoice fill;
    // the other styles ask the kit each time.
    return IsMenuStyle() ? fChosenClientData : CBOX_ChosenGetClientData(GetKitWidget());
}

int ACBoxView::GetChosenIndex() { return IsMenuStyle() ? fChosenIndex : CBOX_ChosenGetIndex(GetKitWidget()); }

kit::Menu* ACBoxView::GetKitMenu() { return CBOX_GetMenu(GetKitWidget()); }

kit::Widget* ACBoxView::GetKitTextEditor() { return CBOX_GetTEd(GetKitWidget()); }
