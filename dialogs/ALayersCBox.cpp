#include "dialogs/ALayersCBox.h"

#include "document/layers/ALayer.h"
#include "document/layers/ALayerManager.h"
#include "document/project/ADoLayersDialogCommand.h"
#include "document/project/AMeshDocument.h"
#include "framework/AListWindow.h"
#include "framework/AOIResource.h"
#include "framework/Commands.h"
#include "kit/backend/dsply.h"

#include <new>
#include <vector>

namespace {

AOIWidget* CreateLayersCBox(ACommandHandler* nextHandler, AOIWidget* parent, kit::Widget* child, std::intptr_t) {
    return new (std::nothrow) ALayersCBox(nextHandler, parent, child);
}

const AWidgetClassRegistrar gLayersCBoxClass("LayersCBox", &CreateLayersCBox);

const char* const kMoreLayersText = "More layers...";
const char* const kLayersDialogText = "Layers...";
const char* const kSeparatorText = "----------";

bool IsGroup(const ALayer* layer) { return !layer->GetLayerInfoConst().Kind().selectable; }

}  // namespace

ALayersCBox::ALayersCBox(ACommandHandler* nextHandler, AView* superView, kit::Widget* combo)
    : ACBoxView(nextHandler, superView, combo), fDocument(dynamic_cast<AMeshDocument*>(nextHandler)) {
    fLayerManager = fDocument != nullptr ? fDocument->GetLayerManager() : nullptr;
    if (fLayerManager != nullptr) fLayerManager->AddDependent(this);
}

ALayerManager* ALayersCBox::GetLayerManager() {
    // A project's manager goes while the project is read again (Revert):
    // only the document knows whether there is one.
    if (fDocument != nullptr) return fDocument->GetLayerManager();
    return fLayerManager;
}

ALayer* ALayersCBox::LayerOfItem(std::intptr_t clientData) {
    // The items hold layers of the manager they were built from; until the
    // box is built again they may name layers that are gone.
    ALayerManager* manager = GetLayerManager();
    const auto* wanted = reinterpret_cast<const ALayer*>(clientData);
    for (std::int32_t i = 0; manager != nullptr && wanted != nullptr && i < manager->CountLayers(); ++i) {
        if (manager->GetLayer(i) == wanted) return manager->GetLayer(i);
    }
    return nullptr;
}

void ALayersCBox::Update(std::int32_t what, AObject* sender, AChangeData) {
    if (what != ALayerManager::kLayersChanged && what != ALayerManager::kVisibilityChanged &&
        what != ALayerManager::kCurrentLayerChanged)
        return;
    // A project read again has a new manager, which registers the box.
    if (auto* manager = dynamic_cast<ALayerManager*>(sender); manager != nullptr && fDocument == nullptr)
        fLayerManager = manager;
    Rebuild();
}

std::string ALayersCBox::ItemText(std::intptr_t clientData, int) {
    switch (clientData) {
        case kMoreLayersItem: return kMoreLayersText;
        case kLayersDialogItem: return kLayersDialogText;
        case kSeparatorItem: return kSeparatorText;
        default: break;
    }
    const ALayer* layer =
        fAdding != nullptr && clientData == reinterpret_cast<std::intptr_t>(fAdding) ? fAdding : LayerOfItem(clientData);
    if (layer == nullptr) return std::string();
    std::string name = layer->GetName();
    if (name.size() > kLongestName) name = name.substr(0, kCutName) + "...";
    return name;
}

void ALayersCBox::Rebuild() {
    ALayerManager* manager = GetLayerManager();
    RemoveAllItems();
    fRememberedLayer = nullptr;
    if (manager == nullptr) return;
    ALayer* current = manager->GetCurrentLayer();
    int chosen = -1;
    for (std::int32_t i = 0; i < manager->CountLayers(); ++i) {
        ALayer* layer = manager->GetLayer(i);
        if (layer == nullptr || layer->IsVisible() == 0 || IsGroup(layer)) continue;
        if (layer == current) chosen = GetItemCount();
        // A layer of the manager now: its item's text is its name, without
        // a search of the manager's layers for every item.
        fAdding = layer;
        AddItemForData(reinterpret_cast<std::intptr_t>(layer), -1);
        fAdding = nullptr;
    }
    for (std::intptr_t special : {kSeparatorItem, kMoreLayersItem, kLayersDialogItem}) AddItemForData(special, -1);
    SetFont(AFont("CommonResources", "fStdSmallTextFont"));
    if (chosen >= 0) {
        CBOX_GoIndex(GetKitWidget(), chosen);
        TakeChoice();
        fRememberedLayer = current;
    }
}

void ALayersCBox::SelectRemembered() {
    // Chosen again without telling ItemChosen, which would choose again.
    const auto remembered = reinterpret_cast<std::intptr_t>(fRememberedLayer);
    for (int i = 0; fRememberedLayer != nullptr && i < GetItemCount(); ++i) {
        if (GetItemData(i) != remembered) continue;
        CBOX_GoIndex(GetKitWidget(), i);
        TakeChoice();
        return;
    }
    // Without a layer item to fall back to (the current layer is hidden)
    // the items are made again: the box then shows no choice rather than
    // the special item the person picked.
    Rebuild();
}

void ALayersCBox::ItemChosen(std::intptr_t clientData, int index, const std::string& label, int code) {
    ACBoxView::ItemChosen(clientData, index, label, code);
    switch (clientData) {
        case kSeparatorItem: SelectRemembered(); return;
        case kLayersDialogItem:
            SelectRemembered();
            if (fDocument != nullptr)
                PostCommand(new (std::nothrow) ADoLayersDialogCommand(cmd::kLayersDialog, fDocument));
            return;
        case kMoreLayersItem: ChooseAmongAllLayers(); return;
        default: ChooseLayer(LayerOfItem(clientData)); return;
    }
}

void ALayersCBox::ChooseAmongAllLayers() {
    ALayerManager* manager = GetLayerManager();
    if (manager == nullptr) return;
    // Every layer, the hidden ones too: the box itself lists the visible
    // ones, and a hidden layer chosen here is shown.
    std::vector<ALayer*> layers;
    std::vector<std::string> names;
    for (std::int32_t i = 0; i < manager->CountLayers(); ++i) {
        ALayer* layer = manager->GetLayer(i);
        if (layer == nullptr) continue;
        layers.push_back(layer);
        names.push_back(layer->GetName());
    }
    std::string picked;
    std::int32_t index = -1;
    auto* picker = new AListWindow(names, "More Layers", "The layer to work on; a hidden layer is shown:", 0);
    if (picker->RunForChoice(picked, index) == 0 || index < 0 || index >= static_cast<std::int32_t>(layers.size())) {
        SelectRemembered();
        return;
    }
    ChooseLayer(LayerOfItem(reinterpret_cast<std::intptr_t>(layers[static_cast<std::size_t>(index)])));
}

void ALayersCBox::ChooseLayer(ALayer* layer) {
    ALayerManager* manager = GetLayerManager();
    if (manager == nullptr || layer == nullptr) {
        SelectRemembered();
        return;
    }
    if (IsGroup(layer)) {
        DSPLY_Beep();
        SelectRemembered();
        return;
    }
    if (layer == fRememberedLayer && layer == manager->GetCurrentLayer()) {
        SelectRemembered();
        return;
    }
    if (layer->IsVisible() == 0) manager->SetLayerVisible(layer, 1);
    manager->SetCurrentLayer(layer);
    manager->InvalidateDrawing();
}
