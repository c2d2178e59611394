/*
 * Shows the layers' names in a list box, one row a layer, when the window opens and again on
 * RefreshLayerList.
 */
#include "document/project/ALayersWindow.h"

#include "document/layers/ALayer.h"
#include "document/layers/ALayerManager.h"
#include "document/project/AMeshDocument.h"
#include "framework/AListBox.h"
#include "kit/widgets/lbox.h"

#include <string>
#include <vector>

ALayersWindow::ALayersWindow(AMeshDocument* document, AWindow*)
    : AWindow(document, nullptr, 0, kModule, kResourceName), fDocument(document) {}

void ALayersWindow::OpenWindow() {
    AWindow::OpenWindow();
    RefreshLayerList(0);
}

int ALayersWindow::RefreshLayerList(std::intptr_t) {
    AOIWidget* list = FindChild(kList);
    ALayerManager* manager = fDocument->GetLayerManager();
    kit::Widget* widget = list != nullptr ? list->GetKitWidget() : nullptr;
    if (widget == nullptr || manager == nullptr) return 0;
    LBOX_Reset(widget);
    const std::int32_t count = manager->CountLayers();
    fNames.clear();
    for (std::int32_t i = 0; i < count; ++i) fNames.push_back(manager->GetLayer(i)->GetName());
    // A second loop, because the cells point into fNames: adding a name can move the strings, so
    // all must stand before an address is handed out. Rows count from 1, so layer 0 fills row 1.
    for (std::size_t i = 0; i < fNames.size(); ++i) {
        LBOX_GoColRow(widget, 1, static_cast<int>(i) + 1);
        LBOX_CurSetClientData(widget, &fNames[i]);
    }
    list->Invalidate();
    return count;
}
