// "*LayersCBox": the layer choice of the project window, kept in step with
// the project's layer manager.  Its items are the visible layers that are
// not groups, in the manager's order (names longer than 28 characters cut
// to 25 and "..."), then a separator, "More layers..." (every layer,
// hidden ones and groups too, in the list picker) and "Layers..." (the
// layers dialog).  The current layer is the chosen item.  Choosing a layer makes
// it visible and current; a group only beeps.
#pragma once

#include "framework/ACBoxView.h"

#include <cstdint>
#include <string>

class ALayer;
class ALayerManager;
class AMeshDocument;

class ALayersCBox : public ACBoxView {
public:
    // Client values of the special items.
    static constexpr std::intptr_t kSeparatorItem = -1;
    static constexpr std::intptr_t kLayersDialogItem = -2;
    static constexpr std::intptr_t kMoreLayersItem = -3;
    // Names longer than this are cut.
    static constexpr std::size_t kLongestName = 28;
    static constexpr std::size_t kCutName = 25;

    // The next handler is the project; the box follows its layer manager.
    ALayersCBox(ACommandHandler* nextHandler, AView* superView, kit::Widget* combo);

    // Layers added, removed, renamed, shown, hidden, or another current
    // layer: the items are made again.
    void Update(std::int32_t what, AObject* sender, AChangeData data) override;
    void ItemChosen(std::intptr_t clientData, int index, const std::string& label, int code) override;
    std::string ItemText(std::intptr_t clientData, int index) override;

    // The items again from the manager's layers; the current layer chosen.
    virtual void Rebuild();
    // The manager the box follows now (the project's, when it has one).
    ALayerManager* GetLayerManager();
    // The layer an item names, while it is a layer of the manager.
    ALayer* LayerOfItem(std::intptr_t clientData);
    // The layer a cancelled or refused choice falls back to.
    ALayer* GetRememberedLayer() const { return fRememberedLayer; }

private:
    // Makes the layer visible and current, or beeps for a group.
    void ChooseLayer(ALayer* layer);
    void ChooseAmongAllLayers();
    void SelectRemembered();

    ALayer* fRememberedLayer = nullptr;
    // The layer whose item Rebuild is adding: its text needs no search.
    const ALayer* fAdding = nullptr;
    ALayerManager* fLayerManager = nullptr;
    AMeshDocument* fDocument = nullptr;
};
