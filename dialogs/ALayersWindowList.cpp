/*
 * Shows a project's layers as rows and turns clicks and keys into changes of those layers and of
 * their manager. Fill takes the manager from the document and stores the shown layer indexes in
 * fRows; drawing, clicks and selection then find their layer through LayerOfRow, so fRows must be
 * rebuilt whenever layers move or a group opens or closes. Click handlers change the layer first
 * and notify the manager afterwards. The kit counts rows from 1, while SelectedRow and
 * LayerIndexOfRow count from 0.
 */
#include "dialogs/ALayersWindowList.h"

#include "dialogs/ALayersWindow.h"
#include "dialogs/ListCells.h"
#include "document/layers/ALayer.h"
#include "document/layers/ALayerInfo.h"
#include "document/layers/ALayerManager.h"
#include "document/project/AMeshDocument.h"
#include "framework/AOIResource.h"
#include "framework/AOIToolbar.h"
#include "framework/base/GeneralValue.h"
#include "kit/backend/dsply.h"
#include "kit/core/keys.h"
#include "kit/draw/draw.h"
#include "kit/events/event.h"
#include "kit/objects/wgt.h"
#include "kit/widgets/lbox.h"
#include "kit/widgets/tbar.h"

#include <algorithm>
#include <new>
#include <string>

namespace {

AOIWidget* CreateLayersWindowList(ACommandHandler* nextHandler, AOIWidget* parent, kit::Widget* child,
                                  std::intptr_t) {
    // Several rows may be selected: the eye shows or hides them all.
    LBOX_SetSelFlags(child, LBOX_GetSelFlags(child) | kit::kSelMultiple);
    // When memory runs out this returns null instead of throwing.
    return new (std::nothrow) ALayersWindowList(nextHandler, parent, child);
}

const AWidgetClassRegistrar sRegistrar("LayersWindowList", &CreateLayersWindowList);

// The picture pitch in the kind column.
constexpr int kIconPitch = 18;
// The modifier that keeps the selection when the eye is clicked.
constexpr int kKeepSelection = kit::kModShift;

bool IsGroup(const ALayer& layer) { return layer.GetLayerInfoConst().Kind().gathersFollowing; }
// False for a plain layer as well, so callers that need to tell a closed group from a member must
// ask IsGroup too.
bool IsOpenGroup(const ALayer& layer) { return IsGroup(layer) && layer.GetLayerInfoConst().GetGroupFlag() != 0; }

// An empty icon draws nothing and leaves the cell blank.
void DrawIconAt(kit::Widget* list, const AIcon& icon, int x, int y) {
    if (!icon.IsEmpty()) DRAW_Icon(list, icon.Get(), kit::Point{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)});
}

}  // namespace

// The check and eye pictures are kept as members, while the arrows and the kind pictures are
// looked up by name at each draw. Until Fill runs there is no manager, and LayerOfRow gives null
// for each row.
ALayersWindowList::ALayersWindowList(ACommandHandler* nextHandler, AView* superView, kit::Widget* list)
    : AListBox(nextHandler, superView, list),
      fCheckIcon("LayersMod", "Check*Icon"),
      fEyeIcon("LayersMod", "Eye*Icon"),
      fEyeClosedIcon("LayersMod", "EyeClosed*Icon"),
      fLockIcon("LayersMod", "Lock*Icon") {}

// Walks the manager once, remembering whether the last group met was closed. With a closed group
// at 0, members at 1 and 2, an open group at 3 and a member at 4, the result is 0, 3, 4. Layers
// before the first group have rows, as the flag starts false.
std::vector<std::int32_t> ALayersWindowList::ShownLayers(const ALayerManager& manager) {
    std::vector<std::int32_t> rows;
    bool inClosedGroup = false;
    for (std::int32_t i = 0; i < manager.CountLayers(); ++i) {
        const ALayer* layer = manager.GetLayer(i);
        if (layer == nullptr) continue;
        if (IsGroup(*layer)) {
            rows.push_back(i);
            inClosedGroup = !IsOpenGroup(*layer);
        } else if (!inClosedGroup) {
            rows.push_back(i);
        }
    }
    return rows;
}

void ALayersWindowList::SetUp() {
    AListBox::SetUp();
    kit::Widget* list = GetKitWidget();
    listcells::EnsureColumns(list, kNameColumn);
    constexpr int kMark = 18, kArrow = 14, kKinds = 3 * kIconPitch + 2;
    const int width = WGT_GetBox(list).w;
    // The first four columns take 18 + 18 + 14 + 56 = 106 pixels and the name gets the rest: 194
    // in a list 300 wide. Below a width of 146 the name column stays at 40 instead of shrinking to
    // nothing or going negative.
    listcells::SetColumnWidths(list, {kMark, kMark, kArrow, kKinds, std::max(width - 2 * kMark - kArrow - kKinds, 40)});
}

void ALayersWindowList::Fill(AMeshDocument* document) {
    fDocument = document;
    fManager = document != nullptr ? document->GetLayerManager() : nullptr;
    kit::Widget* list = GetKitWidget();
    Reset();
    // Must be set before the rows are inserted, since each row's client value is read from it.
    // Without a manager it becomes empty and the list has no rows.
    fRows = fManager != nullptr ? ShownLayers(*fManager) : std::vector<std::int32_t>{};
    for (int row = 1; row <= static_cast<int>(fRows.size()); ++row) {
        LBOX_InsertRow(list, row);
        LBOX_GoColRow(list, kCurrentColumn, row);
        // Adding 1 keeps layer 0 from being stored as a null pointer.
        LBOX_CurSetClientData(list, reinterpret_cast<void*>(static_cast<std::intptr_t>(fRows[row - 1] + 1)));
    }
    SetUp();
    WGT_Inval(list, nullptr);
    // The tool bar starts out set for the first layer; a null layer disables its buttons.
    SetUpToolbar(fManager != nullptr ? fManager->GetLayer(0) : nullptr);
}

// Takes a kit row, from 1, and looks it up in fRows as last filled. The title row 0 and rows past
// the end give null, which callers use as the test for a row without a layer.
ALayer* ALayersWindowList::LayerOfRow(int row) const {
    if (fManager == nullptr || row < 1 || row > static_cast<int>(fRows.size())) return nullptr;
    return fManager->GetLayer(fRows[static_cast<std::size_t>(row - 1)]);
}

// Null when the list stands in a window of another class, so each caller checks the result.
ALayersWindow* ALayersWindowList::Window() { return dynamic_cast<ALayersWindow*>(GetWindow()); }

std::string ALayersWindowList::GetCurrentText(ACell cell) {
    ALayer* layer = LayerOfRow(cell.row);
    if (cell.col != kNameColumn || layer == nullptr) return {};
    const std::string& name = layer->GetLayerInfoConst().GetName();
    // Two spaces indent whatever is not a group, including layers that come before the first
    // group.
    return IsGroup(*layer) ? name : "  " + name;
}

void ALayersWindowList::SelectLayer(ALayer* layer) {
    if (fManager == nullptr || layer == nullptr) return;
    const std::int32_t index = fManager->IndexOfLayer(layer);
    const auto found = std::find(fRows.begin(), fRows.end(), index);
    // A layer hidden in a closed group has no row; returning here, before anything is unselected,
    // leaves the old selection in place.
    if (found == fRows.end()) return;
    kit::Widget* list = GetKitWidget();
    LBOX_AllUnselect(list);
    LBOX_GoColRow(list, kCurrentColumn, static_cast<int>(found - fRows.begin()) + 1);
    // The base method is named explicitly so that this class's override, which also sets the tool
    // bar, does not run.
    AListBox::SelectCurrentRow();
    LBOX_CurShow(list);
}

void ALayersWindowList::DisableToolbar() {
    ALayersWindow* window = Window();
    AOIToolbar* toolbar = window != nullptr ? window->GetToolbar() : nullptr;
    kit::Widget* bar = toolbar != nullptr ? toolbar->GetKitWidget() : nullptr;
    if (bar == nullptr) return;
    // Button indexes start at 0, unlike the list's rows.
    for (int i = 0; i < TBAR_GetNumButtons(bar); ++i) {
        TBAR_GoIndex(bar, i);
        TBAR_CurSetEnabled(bar, false);
    }
}

void ALayersWindowList::SetUpToolbar(ALayer* layer) {
    ALayersWindow* window = Window();
    AOIToolbar* toolbar = window != nullptr ? window->GetToolbar() : nullptr;
    if (toolbar == nullptr) return;
    if (layer == nullptr) {
        DisableToolbar();
        return;
    }
    // The layer itself sets up the buttons, so the choice of commands lies with its class and not
    // with the list.
    layer->SetUpLayersToolbar(*toolbar);
}

// Turns the kit's first selected row into a count from 0, so kit row 1 gives 0. The result fits
// LayerIndexOfRow, but needs 1 added before it goes to LayerOfRow.
std::int32_t ALayersWindowList::SelectedRow() {
    int col = 0, row = 0, moreCols = 0, moreRows = 0;
    if (!LBOX_SelQueryBounds(GetKitWidget(), col, row, moreCols, moreRows)) return -1;
    return row - 1;
}

std::int32_t ALayersWindowList::LayerIndexOfRow(std::int32_t row) {
    if (fManager == nullptr) return -1;
    // Worked out afresh from the manager instead of read from fRows, so the answer follows the
    // manager's present state even if the list has not been filled again since.
    const std::vector<std::int32_t> rows = ShownLayers(*fManager);
    return row >= 0 && row < static_cast<std::int32_t>(rows.size()) ? rows[static_cast<std::size_t>(row)] : -1;
}

// ---- drawing

void ALayersWindowList::DrawCell(ACell cell, int code, const kit::Rect& cellRect) {
    ALayer* layer = LayerOfRow(cell.row);
    kit::Widget* list = GetKitWidget();
    // Names and rows without a layer are left to the base class; the code below may rely on a
    // layer, and hence on fManager, being there.
    if (layer == nullptr || cell.col == kNameColumn) {
        AListBox::DrawCell(cell, code, cellRect);
        return;
    }
    const AColor foreground("LBox", "DefFgColor");
    DRAW_SetColors(list, foreground.Get(), nullptr);
    // Centres a picture 16 pixels high: a cell of height 20 moves it down by 2, and a cell lower
    // than 16 keeps it at the top.
    const int y = cellRect.y + std::max((cellRect.h - 16) / 2, 0);
    switch (cell.col) {
        case kCurrentColumn:
            if (fManager->GetCurrentLayer() == layer) DrawIconAt(list, fCheckIcon, cellRect.x + 1, y);
            break;
        case kEyeColumn:
            if (layer->IsVisible() != 0) {
                DrawIconAt(list, fEyeIcon, cellRect.x + 1, y);
            } else {
                const AColor dimmed("DialogMod", "DimmedIconColor");
                // On a monochrome display a pattern does the dimming; elsewhere the pattern stays
                // empty and the colour does it. Both are put back after the icon so that later
                // drawing is not dimmed.
                const APattern pattern =
                    DSPLY_IsMonochrome() ? APattern("DialogMod", "DimmedIconPattern") : APattern();
                DRAW_SetColors(list, dimmed.Get(), nullptr);
                DRAW_SetPattern(list, pattern.Get());
                DrawIconAt(list, fEyeClosedIcon, cellRect.x + 1, y);
                DRAW_SetPattern(list, nullptr);
                DRAW_SetColors(list, foreground.Get(), nullptr);
            }
            break;
        case kGroupColumn:
            if (IsGroup(*layer))
                DrawIconAt(list, AIcon("MItem", IsOpenGroup(*layer) ? "DownArrowIcon" : "DefArrowIcon"), cellRect.x,
                           y);
            break;
        case kKindColumn: DrawKindIcons(*layer, cellRect); break;
        default: break;
    }
    // The icons keep their colours on a selected row.
    if (LBOX_IsCurSelected(list)) LBOX_CurSelInvert(list);
}

std::vector<std::string> ALayersWindowList::KindIcons(ALayer& layer) {
    const ALayerInfo& info = layer.GetLayerInfoConst();
    const ALayerTypeInfo& kind = info.Kind();
    const bool dimmed = layer.IsEmpty() != 0;
    // Puts "Dimmed" before the ending, so "iTypeCIExactIcon" becomes "iTypeCIExactDimmedIcon". The
    // last four characters are cut without a look at them, so each name passed here must end in
    // "Icon".
    auto named = [dimmed](const std::string& name) {
        constexpr std::string_view kSuffix = "Icon";
        return dimmed ? name.substr(0, name.size() - kSuffix.size()) + "DimmedIcon" : name;
    };
    std::vector<std::string> names{named(kind.windowIcon)};
    if (!kind.showsInterpolation) return names;
    // An interpolation method of a plug-in has no picture.
    static constexpr const char* kMethods[] = {"iTypeCINearestIcon", "iTypeCIExactIcon", "iTypeCIInterpolateIcon"};
    const std::int32_t method = info.GetInterpretationMethod();
    if (method >= 0 && method < 3) names.push_back(named(kMethods[method]));
    GeneralValue allow;
    // A layer that does not know the property gets no mark. With this one there are at most three
    // pictures, which is what the kind column has room for.
    if (layer.GetLayerProperty("ALLOW INTERSECTION", allow) != 0 && allow.IntegerValue() != 0)
        names.push_back(named("iTypeAllowIntersectionIcon"));
    return names;
}

void ALayersWindowList::DrawKindIcons(ALayer& layer, const kit::Rect& cellRect) {
    kit::Widget* list = GetKitWidget();
    const int y = cellRect.y + std::max((cellRect.h - 16) / 2, 0);
    int x = cellRect.x + 1;
    // With a pitch of 18 the pictures start 1, 19 and 37 pixels from the cell's left edge.
    for (const std::string& name : KindIcons(layer)) {
        DrawIconAt(list, AIcon("IconsMod", name), x, y);
        x += kIconPitch;
    }
}

// ---- clicks and keys

void ALayersWindowList::HandleClick(ACell cell, int code, const kit::Rect& cellRect) {
    ALayer* layer = LayerOfRow(cell.row);
    // The kind and name columns, the arrow cell of a layer that is no group, and rows without a
    // layer take the base class's click, which handles the selection. The mark, the eye and a
    // group's arrow bypass it.
    if (layer == nullptr || cell.col > kGroupColumn || (cell.col == kGroupColumn && !IsGroup(*layer))) {
        AListBox::HandleClick(cell, code, cellRect);
        ALayersWindow* window = Window();
        if (window == nullptr) return;
        window->UpdateToolbar();
        // A double click on a layer's kind or name opens the layers dialog.
        if (layer != nullptr && cell.col >= kKindColumn && EVENT_MouseUserIsClickDouble() &&
            EVENT_MouseUserGetButton() == 1)
            window->OpenLayersDialog(this, 0);
        return;
    }
    switch (cell.col) {
        case kCurrentColumn: ClickCurrent(layer); break;
        case kEyeColumn: ClickEye(cell.row); break;
        default: ClickGroup(layer); break;
    }
    // The handlers above notify the manager, which can lead to the list being filled again, so
    // neither the row nor its cell is used from here on.
    if (ALayersWindow* window = Window()) {
        window->UpdateToolbar();
        window->RaiseMainWindow();
    }
}

void ALayersWindowList::ClickCurrent(ALayer* layer) {
    // A group cannot be the current layer; the click beeps and changes nothing.
    if (IsGroup(*layer)) {
        DSPLY_Beep();
        return;
    }
    // A hidden layer is shown before it is made current, so dependents told of the new current
    // layer find it visible already.
    if (layer->IsVisible() == 0) {
        layer->SetVisible(1);
        fManager->Changed(ALayerManager::kVisibilityChanged);
    }
    // Tells the manager's dependents of the new current layer (5204).
    fManager->SetCurrentLayer(layer);
    fManager->InvalidateDrawing();
    if (fDocument != nullptr) fDocument->Changed(0);
}

// Tests each row by moving the list's current cell to it, and leaves that cell on the last row. A
// caller that needs its former position must go back there itself.
std::vector<int> ALayersWindowList::SelectedRows() {
    std::vector<int> rows;
    kit::Widget* list = GetKitWidget();
    for (int row = 1; row <= static_cast<int>(fRows.size()); ++row) {
        LBOX_GoColRow(list, kNameColumn, row);
        if (LBOX_IsCurSelected(list)) rows.push_back(row);
    }
    return rows;
}

void ALayersWindowList::ClickEye(int row) {
    kit::Widget* list = GetKitWidget();
    ALayer* clicked = LayerOfRow(row);
    LBOX_GoColRow(list, kNameColumn, row);
    // A plain click on an unselected row first makes it the only selected one; a click on a row
    // already selected keeps the whole selection, so that the eye acts on all of it.
    if ((EVENT_KbUserGetMods() & kKeepSelection) == 0 && !LBOX_IsCurSelected(list)) {
        LBOX_AllUnselect(list);
        LBOX_GoColRow(list, kCurrentColumn, row);
        AListBox::SelectCurrentRow();
    }
    // The clicked layer decides for all, and is read before anything changes. With a visible layer
    // clicked and a hidden one also selected, both end up hidden. HandleClick has made sure that
    // the row has a layer.
    const std::int32_t visible = clicked->IsVisible() != 0 ? 0 : 1;
    bool lockedMet = false;
    bool changed = false;
    // Returns false only for a locked layer. One that already has the wanted state counts as done
    // but does not set changed.
    auto apply = [&](ALayer* layer) {
        if (layer->GetLockFlags() != 0) return false;
        if ((layer->IsVisible() != 0 ? 1 : 0) == visible) return true;
        layer->SetVisible(visible);
        changed = true;
        return true;
    };
    for (const int selected : SelectedRows()) {
        ALayer* layer = LayerOfRow(selected);
        if (!apply(layer)) {
            // A locked group is passed over together with its members, unless they are selected
            // themselves.
            lockedMet = true;
            continue;
        }
        if (!IsGroup(*layer)) continue;
        const std::int32_t index = fManager->IndexOfLayer(layer);
        // Members are taken from the manager and not from the rows, so those of a closed group
        // follow too. A member that is also selected is met twice, and the second time nothing is
        // left to do. Locked members are skipped without a beep.
        for (std::int32_t i = index + 1; i < fManager->CountLayers(); ++i) {
            ALayer* member = fManager->GetLayer(i);
            if (member == nullptr || IsGroup(*member)) break;
            apply(member);
        }
    }
    // The beep comes only when nothing changed and a selected layer was locked; a partly
    // successful click stays silent.
    if (!changed) {
        if (lockedMet) DSPLY_Beep();
        return;
    }
    // Told once, after the loop, so dependents see the final state and a refill of fRows cannot
    // disturb the rows being walked.
    fManager->InvalidateDrawing();
    fManager->Changed(ALayerManager::kVisibilityChanged);
    if (fDocument != nullptr) fDocument->Changed(0);
}

void ALayersWindowList::ClickGroup(ALayer* layer) {
    ALayerInfo& info = layer->GetLayerInfo();
    // Any flag other than 0 counts as open and becomes 0. The members keep their own visibility;
    // only their rows come and go, which is why the manager reports a change of the layers.
    info.SetGroupFlag(info.GetGroupFlag() != 0 ? 0 : 1);
    fManager->Changed(ALayerManager::kLayersChanged);
}

void ALayersWindowList::SelectCurrentRow() {
    kit::Widget* list = GetKitWidget();
    int col = 0, row = 0, moreCols = 0, moreRows = 0;
    LBOX_SelQueryBounds(list, col, row, moreCols, moreRows);
    const ACell current = LBOX_CurQueryCell(list);
    AListBox::SelectCurrentRow();
    ALayer* layer = LayerOfRow(current.row);
    // The tool bar serves a single layer, so a selection spanning several rows disables it, as
    // does a row without a layer.
    if (layer == nullptr || moreRows > 0) {
        DisableToolbar();
        return;
    }
    LBOX_GoColRow(list, kCurrentColumn, current.row);
    LBOX_CurShow(list);
    // The kit row is lowered by 1 because LayerIndexOfRow counts from 0.
    SetUpToolbar(fManager->GetLayer(LayerIndexOfRow(current.row - 1)));
}

void ALayersWindowList::HandleListKey(ACell cell, int code) {
    kit::Widget* list = GetKitWidget();
    const int key = EVENT_KbUserGetCode();
    if (key != kit::kKeyUp && key != kit::kKeyDown) {
        LBOX_GoColRow(list, kCurrentColumn, cell.row);
        AListBox::HandleListKey(cell, code);
        return;
    }
    const std::int32_t selected = SelectedRow();
    // SelectedRow counts from 0, so with kit row 4 selected it gives 3, and Down leads to 3 + 1 +
    // 1 = 5. Without a selection the step starts at the cell that got the key.
    const int row = (selected >= 0 ? selected + 1 : cell.row) + (key == kit::kKeyUp ? -1 : 1);
    // Marked as handled before the range check, so Up on the first row and Down on the last are
    // used up as well.
    WGT_KeyHandled(list);
    if (row < 1 || row > static_cast<int>(fRows.size())) return;
    // Clearing first reduces a multiple selection to the one new row, so this class's
    // SelectCurrentRow can set the tool bar for it.
    LBOX_AllUnselect(list);
    LBOX_GoColRow(list, kCurrentColumn, row);
    SelectCurrentRow();
    if (ALayersWindow* window = Window()) window->UpdateToolbar();
}
