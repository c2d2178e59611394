/*
 * Runs the separate layers window, which follows the document's layer manager. A change sent by
 * the manager reaches Update, which refills the list, restores the scroll position, selects rows
 * again and sets the tool bar to match. The buttons work the other way: they change layers or post
 * a command, then bring the main window forward. List rows count from 1 over the shown layers,
 * while layer indexes run over all layers, so each step between them needs a conversion. The list
 * and tool bar are found only in OpenWindow, and until then the pointer to the list is tested
 * before use.
 */
#include "dialogs/ALayersWindow.h"

#include "dialogs/ALayersWindowList.h"
#include "document/layers/ALayer.h"
#include "document/layers/ALayerManager.h"
#include "document/project/ADoLayersDialogCommand.h"
#include "document/project/AShowLayersWindowCommand.h"
#include "document/project/ALoomwrightWindow.h"
#include "document/project/AMeshDocument.h"
#include "framework/AOIToolbar.h"
#include "kit/widgets/lbox.h"

#include <algorithm>

namespace {

// The wrapper of that name below the view: the project's name map holds
// the main window's children of the same names.
AOIWidget* FindBelow(AView* view, const std::string& name) {
    // Depth first: a view's whole subtree is searched before its next sibling, and the first match
    // wins.
    for (std::int32_t i = 0; i < view->CountSubViews(); ++i) {
        AView* sub = view->GetSubView(i);
        if (auto* wrapper = dynamic_cast<AOIWidget*>(sub); wrapper != nullptr && wrapper->GetName() == name)
            return wrapper;
        if (AOIWidget* found = FindBelow(sub, name)) return found;
    }
    return nullptr;
}

}  // namespace

ALayersWindow::ALayersWindow(AMeshDocument* document, AWindow* mainWindow)
    : AWindow(document, mainWindow, 0, kModule, kResourceName), fDocument(document) {
    // Being a dependent is what brings the manager's changes to Update.
    if (ALayerManager* manager = document->GetLayerManager()) manager->AddDependent(this);
    constexpr int kClick = AOIWidget::kChildClick;
    SetChildHandlerSelf("ShowAll*TButton", &ALayersWindow::ShowAll, kClick);
    SetChildHandlerSelf("HideAll*TButton", &ALayersWindow::HideAll, kClick);
    SetChildHandlerSelf("Dialog*TButton", &ALayersWindow::OpenLayersDialog, kClick);
    SetChildHandlerSelf(kToolbar, &ALayersWindow::ToolbarChosen, kClick);
}

// The layer manager forgets its dependents when it goes, before the windows
// close; the project's own bookkeeping of this window is its own.
void ALayersWindow::DocumentRenamed(const std::string& name) {
    const std::string title = AShowLayersWindowCommand::kTitlePrefix + name;
    SetTitle(title, title);
}

// Uses the document, which must therefore outlive this window.
ALayersWindow::~ALayersWindow() { fDocument->RemoveWindow(this); }

void ALayersWindow::OpenWindow() {
    AWindow::OpenWindow();
    fToolbar = dynamic_cast<AOIToolbar*>(FindBelow(this, kToolbar));
    fList = dynamic_cast<ALayersWindowList*>(FindBelow(this, kList));
    if (fList != nullptr) fList->Fill(fDocument);
    // The filling lets the first layer set up the tool bar, but no row is
    // selected yet, and a tool acts on the selected row's layer: until one
    // is selected the tools are off rather than doing nothing.
    UpdateToolbar();
}

void ALayersWindow::Update(std::int32_t what, AObject* sender, AChangeData data) {
    AWindow::Update(what, sender, data);
    ALayerManager* manager = fDocument->GetLayerManager();
    // Other senders get only the base class's handling. Before OpenWindow there is no list to
    // refresh.
    if (fList == nullptr || manager == nullptr || sender != manager) return;
    kit::Widget* list = fList->GetKitWidget();
    const ACell current = LBOX_CurQueryCell(list);
    const int origin = LBOX_QueryViewOrigin(list);
    int col = 0, firstRow = 0, moreCols = 0, moreRows = 0;
    const bool anySelected = LBOX_SelQueryBounds(list, col, firstRow, moreCols, moreRows);
    LBOX_GoColRow(list, ALayersWindowList::kCurrentColumn, anySelected ? firstRow : current.row);
    // The client data holds the layer index plus one, so a cell without data reads as -1. No index
    // is below that, and the selection then falls on row 1. This must be read before Fill replaces
    // the rows.
    const std::intptr_t previous = reinterpret_cast<std::intptr_t>(LBOX_CurGetClientData(list)) - 1;

    fList->Fill(fDocument);
    LBOX_GoCell(list, current);
    LBOX_SetViewOrigin(list, origin);

    const std::int32_t rows = LBOX_GetUsedRows(list);
    // An empty list has no row to select, and the clamp below needs an upper bound of at least 1.
    if (rows == 0) return;
    if (what == ALayerManager::kVisibilityChanged && anySelected) {
        // Showing and hiding keeps the selected rows.
        const int last = std::min(firstRow + moreRows, rows);
        // The bounds give the rows beyond the first: first row 3 with 2 more selects 3 to 5, cut
        // off at the last row.
        LBOX_SelectRect(list, ACell{1, firstRow}, ACell{ALayersWindowList::kNameColumn, last}, true);
        UpdateToolbar();
        return;
    }
    std::int32_t layer = previous;
    if (what == ALayerManager::kCurrentLayerChanged) layer = manager->IndexOfLayer(manager->GetCurrentLayer());
    // The rows that precede the layer, closed groups hiding their members.
    const std::vector<std::int32_t> shown = ALayersWindowList::ShownLayers(*manager);
    // With layers 0, 1, 4 and 5 shown, layer 4 has two before it and lands on row 3. An index past
    // them all would give row 5, which the clamp brings back to 4.
    const auto before = std::count_if(shown.begin(), shown.end(), [layer](std::int32_t i) { return i < layer; });
    const int row = std::clamp(static_cast<int>(before) + 1, 1, rows);
    LBOX_AllUnselect(list);
    LBOX_GoColRow(list, ALayersWindowList::kCurrentColumn, row);
    fList->SelectCurrentRow();
    UpdateToolbar();
}

void ALayersWindow::UpdateToolbar() {
    if (fList == nullptr) return;
    const std::int32_t row = fList->SelectedRow();
    int col = 0, firstRow = 0, moreCols = 0, moreRows = 0;
    // The bounds start at zero; more rows than the first mean a multiple selection, for which the
    // tools are off, as they act on one layer.
    LBOX_SelQueryBounds(fList->GetKitWidget(), col, firstRow, moreCols, moreRows);
    ALayerManager* manager = fDocument->GetLayerManager();
    ALayer* layer = row >= 0 && moreRows == 0 && manager != nullptr ? manager->GetLayer(fList->LayerIndexOfRow(row))
                                                                     : nullptr;
    if (layer != nullptr) {
        fList->SetUpToolbar(layer);
    } else {
        fList->DisableToolbar();
    }
}

void ALayersWindow::SelectLayer(ALayer* layer) {
    if (fList != nullptr) fList->SelectLayer(layer);
}

void ALayersWindow::SetAllVisible(int visible) {
    ALayerManager* manager = fDocument->GetLayerManager();
    if (manager == nullptr) return;
    bool changed = false;
    for (std::int32_t i = 0; i < manager->CountLayers(); ++i) {
        ALayer* layer = manager->GetLayer(i);
        // Any lock flag at all exempts a layer, not one particular lock. Comparing both sides with
        // zero treats every nonzero value as visible.
        if (layer == nullptr || layer->GetLockFlags() != 0 || (layer->IsVisible() != 0) == (visible != 0)) continue;
        layer->SetVisible(visible);
        changed = true;
    }
    // One redraw and one message cover the whole run, and none is sent if no layer changed. The
    // message comes back through Update, which keeps the selected rows.
    if (changed) {
        manager->InvalidateDrawing();
        manager->Changed(ALayerManager::kVisibilityChanged);
    }
    RaiseMainWindow();
}

void ALayersWindow::ShowAll(AOIWidget*, std::intptr_t) { SetAllVisible(1); }

void ALayersWindow::HideAll(AOIWidget*, std::intptr_t) { SetAllVisible(0); }

void ALayersWindow::OpenLayersDialog(AOIWidget*, std::intptr_t) {
    fDocument->PostCommand(new ADoLayersDialogCommand(kLayersDialogCommand, fDocument));
    RaiseMainWindow();
}

void ALayersWindow::ToolbarChosen(AOIWidget* toolbar, std::intptr_t) {
    auto* bar = dynamic_cast<AOIToolbar*>(toolbar);
    ALayerManager* manager = fDocument->GetLayerManager();
    // Without a list the row is -1, the same as no selection, so the layer lookup below is
    // skipped.
    const std::int32_t row = fList != nullptr ? fList->SelectedRow() : -1;
    if (bar != nullptr && manager != nullptr && row >= 0) {
        // The button's id doubles as the layer's menu command.
        if (ALayer* layer = manager->GetLayer(fList->LayerIndexOfRow(row))) layer->DoMenuCommand(bar->GetLastButtonId());
    }
    // Runs even when no layer was acted on, so the tools match the selection again.
    UpdateToolbar();
}

void ALayersWindow::RaiseMainWindow() {
    AWindow* main = fDocument->GetMainWindow();
    if (main == nullptr) return;
    main->Show();
    main->BringToFront();
}
